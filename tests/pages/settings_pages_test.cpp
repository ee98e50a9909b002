// The settings pages loaded for real (offscreen) with their real controllers, on a real
// preferences file (read back after each change), real cache folders and a Subsonic server
// configuration. Any QML warning fails.
#include "core/channel/method_channel.h"
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/settings/audio_quality_list.h"
#include "pages/settings/custom_api_controller.h"
#include "pages/settings/custom_content_controller.h"
#include "pages/settings/lyric_settings_controller.h"
#include "pages/settings/settings_main_controller.h"
#include "pages/settings/storage_settings_controller.h"
#include "playback/player_manager.h"
#include "playback/stop_timer.h"
#include "playback/stream_source.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "settings_page_parts.h"
#include "shell/list_end_tips_notifier.h"
#include "shell/mac_status_bar_channels.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/cache/custom_cache_manager.h"
#include "store/download/download_task.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The folder of the pages in the resource system; show() adds the page's name and ".qml" to it.
const QString kPages = QStringLiteral("qrc:/Tonvale/Pages/qml/settings/");

// The parts are a base class, so they are all built and registered before SetUp runs and stay so
// until after TearDown. Each test gets a fixture of its own, hence an empty folder, default
// settings and no server until addServer() is called. Tests act through the QML items or a
// controller and then check two places: the settings in memory through app(), and the saved group
// through stored().
class SettingsPagesTest : public ::testing::Test, protected SettingsPageParts
{
protected:
    void SetUp() override
    {
        // The tests compare visible labels with English texts, so the language is fixed first
        // rather than taken from the machine.
        installAppTranslation(QStringLiteral("en"));
        // At this point no server is configured. A test that needs the hub to hold the service of
        // a server it added has to call init again after addServer().
        finish(hub->init(&app().musicServer));
    }
    // A test may end in another language; the next one must not inherit it.
    void TearDown() override { installAppTranslation(QStringLiteral("en")); }

    AppSettings &app() { return parts.settings(); }
    // The group as it stands in the preferences file.
    QJsonObject stored(const char *key)
    {
        // Passes by the settings objects and opens the ini file itself, where each group is one
        // JSON text under its own key. A key never written gives an empty object, whose values are
        // undefined; tests use that to tell "never stored" from a stored null or a stored false.
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        return QJsonDocument::fromJson(file.value(QString::fromLatin1(key)).toString().toUtf8())
            .object();
    }
    // Adds a Subsonic server on a loopback address and makes it current.
    QString addServer(MusicServerType type = MusicServerType::subsonic)
    {
        // Two addresses are configured, and the first is the one the address quality checks refer
        // to as hosts[0]. The tests here only read settings and built addresses, so they need no
        // answer from it.
        ServerConfig &config = app().musicServer.putServer(configOf(
            type, {QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("http://127.0.0.2:9/")}));
        // Adding a server does not make it current for these tests; this line does. Servers added
        // earlier in the same test stay configured.
        app().musicServer.currentServerId = config.id;
        return config.id;
    }
    // Loads a page by its name under kPages and hands over the route arguments as the page's
    // "arguments" property, as a map. The caller checks for null where a load can fail, and
    // deletes the page before the harness goes.
    QQuickItem *show(QmlHarness &qml, const QString &page, const QVariantMap &arguments = {})
    {
        return qml.showFilling(
            kPages + page + QStringLiteral(".qml"), {{QStringLiteral("arguments"), arguments}});
    }
    // Calls the item's signal directly, without a mouse event, so position, scrolling and the
    // enabled state play no part. It proves what the handler does, not that the item can be
    // reached by a pointer.
    static void click(QQuickItem *item) { QMetaObject::invokeMethod(item, "clicked"); }
    // The rows of that name under `page`, in their order on screen.
    static QList<QQuickItem *> rows(QQuickItem *page, const QString &name)
    {
        // The search gives no promise about screen order, so the items are sorted by their
        // vertical place in the scene. The sort is stable: items at the same height keep the order
        // in which they were found.
        QList<QQuickItem *> found = findItems(page, name);
        std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }
    // Reads the QML "label" property of each item, in the order given, so that a whole column can
    // be compared with one list.
    static QStringList labels(const QList<QQuickItem *> &items)
    {
        QStringList texts;
        for (QQuickItem *item : items)
            texts << item->property("label").toString();
        return texts;
    }
    // Finds a row by its visible text among those sharing an object name. The first match wins,
    // and null means that no row carries the label, which depends on the language installed.
    static QQuickItem *rowLabelled(QQuickItem *page, const QString &name, const QString &label)
    {
        for (QQuickItem *row : findItems(page, name))
            if (row->property("label").toString() == label)
                return row;
        return nullptr;
    }
};

} // namespace

TEST(SettingsRoutes, EachSettingsRouteShowsItsPage)
{
    // Each location is only looked up in the route table; no page is loaded. Most pages lie in the
    // settings folder, but the shortcuts and the log viewer do not, so their names carry no such
    // prefix.
    const struct
    {
        const char *location;
        const char *page;
    } cases[] = {
        {"/settings", "settings/SettingsPage"},
        {"/settings/audio_quality", "settings/OnlineQualityPage"},
        {"/settings/transform/auto_download", "settings/AutoDownloadPage"},
        {"/settings/libraries/7/http%3A%2F%2Fa%2F/audio_quality", "settings/HostQualityPage"},
        {"/settings/storage", "settings/StorageSettingsPage"},
        {"/settings/helps", "settings/HelpPage"},
        {"/settings/helps/hotkeys", "HotkeysPage"},
        {"/settings/about", "settings/AboutPage"},
        {"/settings/feedback", "settings/FeedbackPage"},
        {"/settings/developer", "settings/DeveloperPage"},
        {"/log_viewer", "LogViewerPage"},
        {"/http_info", "settings/LatestRequestPage"},
        {"/settings/lyrics", "settings/LyricSettingsPage"},
        {"/settings/custom_content", "settings/CustomContentPage"},
        {"/settings/custom_api", "settings/CustomApiPage"},
        {"/settings/personalization", "settings/PersonalizationPage"},
    };
    for (const auto &c : cases) {
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QString::fromLatin1(c.location));
        // A location without a route stops the test here, since the next line reads through the
        // optional.
        ASSERT_TRUE(route) << c.location;
        EXPECT_EQ(route->page, QString::fromLatin1(c.page)) << c.location;
    }
    const auto host = RouteTable::app().resolve(
        QStringLiteral("/settings/libraries/7/http%3A%2F%2Fa%2F/audio_quality"));
    EXPECT_EQ(
        host->arguments.value(QStringLiteral("host")).toString(), QStringLiteral("http://a/"));
}

TEST(AudioQualityList, HighestRankFirstWithoutUnknown)
{
    // The order goes by quality, not by the sound of the enum names: "high" stands above "higher",
    // and the labels below agree, with 320K for the first and 256K for the second.
    EXPECT_EQ(sortedAudioQualities(),
        (QList<AudioQuality>{AudioQuality::origin, AudioQuality::high, AudioQuality::higher,
            AudioQuality::standard, AudioQuality::low}));
    QStringList texts;
    // With "unknown" as the current choice the rows are the same five and none is selected, so a
    // quality never chosen does not show up as one of them.
    for (const QVariant &row : audioQualityRows(AudioQuality::unknown)) {
        texts << row.toMap().value(QStringLiteral("label")).toString();
        EXPECT_FALSE(row.toMap().value(QStringLiteral("selected")).toBool());
    }
    EXPECT_EQ(texts,
        (QStringList{"Lossless (No transcoding)", "Very High (320K)", "High (256K)",
            "Standard (192K)", "Low (128K)"}));
}

TEST(StorageShares, WholePercentsRoundedUp)
{
    // With nothing measured there is no total to divide by; the last share then takes the full
    // 100, so the three still fill the bar.
    EXPECT_EQ(StorageSettingsController::sharesOf({}), (QList<int>{0, 0, 100}));
    EXPECT_EQ(StorageSettingsController::sharesOf({9, 1, 90}), (QList<int>{9, 1, 90}));
    // Each part is a third, 33.3 percent. The first two are rounded up to 34 and the last takes
    // what remains, 100 - 68 = 32, so the sum stays 100.
    EXPECT_EQ(StorageSettingsController::sharesOf({1, 1, 1}), (QList<int>{34, 34, 32}));
    // Two halves take 50 each, which leaves 0 for the last.
    EXPECT_EQ(StorageSettingsController::sharesOf({1, 1, 0}), (QList<int>{50, 50, 0}));
}

TEST_F(SettingsPagesTest, EveryPageLoadsInEnglishAndChineseWithoutWarnings)
{
    const QString id = addServer();
    // Every page gets the same arguments, though they are meant for the page of one address: the
    // server's id and an address that addServer() really configured.
    const QVariantMap hostArgs{{QStringLiteral("id"), id},
        {QStringLiteral("host"), QStringLiteral("http://127.0.0.1:9/")}};
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        installAppTranslation(QString::fromLatin1(language));
        for (const QString &name :
            {QStringLiteral("SettingsPage"), QStringLiteral("OnlineQualityPage"),
                QStringLiteral("AutoDownloadPage"), QStringLiteral("HostQualityPage"),
                QStringLiteral("StorageSettingsPage"), QStringLiteral("HelpPage"),
                QStringLiteral("LyricSettingsPage"), QStringLiteral("CustomContentPage"),
                QStringLiteral("CustomApiPage"), QStringLiteral("PersonalizationPage")}) {
            // A new harness for each page and language keeps the warnings apart, so a failure
            // names the page that caused it.
            QmlHarness qml;
            QQuickItem *page = show(qml, name, hostArgs);
            ASSERT_NE(page, nullptr) << name.toStdString() << qml.warningText().toStdString();
            QTest::qWait(50); // only for the picture (no check reads it)
            qml.screenshot(name + QLatin1Char('_') + QString::fromLatin1(language));
            EXPECT_TRUE(qml.warnings.isEmpty())
                << name.toStdString() << ": " << qml.warningText().toStdString();
            // The page goes first, while its harness and engine are still there.
            delete page;
        }
    }
    // The loop would pass even if no text were translated, as a missing translation need not warn.
    // So one known label is compared in Chinese. The language has to be installed again because
    // the loop ended with another one.
    installAppTranslation(QStringLiteral("zhCn"));
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("SettingsPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findItem(page, QStringLiteral("storageRow"))->property("label").toString(),
        QStringLiteral("存储管理"));
    delete page;
}

TEST_F(SettingsPagesTest, TheMainPageSavesEachSwitchAndTheCacheLimitAtOnce)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("SettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The row is looked up once and kept; it is the same item before and after the switches, and
    // only its visibility changes.
    QQuickItem *limitRow = findItem(page, QStringLiteral("maxCacheSizeRow"));
    EXPECT_TRUE(limitRow->isVisible());

    click(findItem(page, QStringLiteral("cacheWhenPlayingRow")));
    // The default of true makes this strict: were the value missing from the file, toBool(true)
    // would give true and the check would fail. Only a stored false passes.
    EXPECT_FALSE(stored("transform_settings").value("saveWhenStreaming").toBool(true));
    EXPECT_FALSE(limitRow->isVisible()) << "the limit hides with caching off";
    click(findItem(page, QStringLiteral("cacheWhenPlayingRow")));
    EXPECT_TRUE(stored("transform_settings").value("saveWhenStreaming").toBool());
    EXPECT_TRUE(limitRow->isVisible());

    QQuickItem *menu = findItem(page, QStringLiteral("cacheLimitMenu"));
    // Nothing has been chosen yet, so this is the default limit.
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("2 GB"));
    {
        LogCapture log;
        // The menu's signal is emitted by hand with the option's value, as if the user had picked
        // 8 in the list.
        QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(8)));
        EXPECT_TRUE(log.contains(QStringLiteral("修改缓存限额为：8 GB")));
        // An empty variant stands for a menu closed without a choice. The line is logged a second
        // time, yet the limit stays 8, as the checks after this block show.
        QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant()));
        EXPECT_EQ(log.count(QStringLiteral("修改缓存限额为：")), 2) << "no choice is logged too";
    }
    EXPECT_EQ(stored("transform_settings").value("downloadLimit").toInt(), 8);
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("8 GB"));

    click(findItem(page, QStringLiteral("loopPlaybackRow")));
    EXPECT_TRUE(stored("play_mode_settings").value("loopMode").toBool());
    // Besides the file, the setting in memory has to change, since that is what the running app
    // reads.
    EXPECT_TRUE(app().playMode.loopMode.value());
    click(findItem(page, QStringLiteral("playWhenLaunchedRow")));
    EXPECT_TRUE(stored("player_settings").value("autoPlayOnStart").toBool());

    // The settings file holds what the page shows after a new start.
    AppSettings &again = parts.renewSettings();
    // The renewed settings start without the values changed above; loadAll reads them from the
    // same preferences file. What is compared next therefore comes from storage and not from the
    // objects the page wrote to.
    wait(again.loadAll());
    EXPECT_EQ(again.transform.downloadLimit, 8);
    EXPECT_TRUE(again.player.autoPlayOnStart);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, TheMainPageLeadsToEverySettingsPageAndTheShortcuts)
{
    // The rows about the library and its connection concern the current server, so one has to
    // exist before the page is shown.
    addServer();
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("SettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The route is compared by the name the router reports. Some of these are paths and others
    // plain names, so the table holds exactly what each row is expected to push.
    const struct
    {
        const char *row;
        const char *route;
    } cases[] = {
        {"onlineQualityRow", "/settings/audio_quality"},
        {"autoDownloadRow", "/settings/transform/auto_download"},
        {"volumeRow", "volumeSettings"},
        {"longAudioRow", "/settings/long_audio"},
        {"libraryListRow", "libraryListSettings"},
        {"libraryRow", "librarySettings"},
        {"connectionRow", "libraryHostSettings"},
        {"personalizationRow", "/settings/personalization"},
        {"customApiRow", "/settings/custom_api"},
        {"storageRow", "/settings/storage"},
        {"networkRow", "networkSettings"},
        {"helpRow", "helpsSettings"},
        {"aboutRow", "/settings/about"},
    };
    for (const auto &c : cases) {
        QQuickItem *row = findItem(page, QString::fromLatin1(c.row));
        ASSERT_NE(row, nullptr) << c.row;
        click(row);
        EXPECT_EQ(router->currentMap().value(QStringLiteral("name")).toString(),
            QString::fromLatin1(c.route))
            << c.row;
        // Each row starts from the same stack; without the pop the pushed routes would pile up
        // behind one another.
        router->pop();
    }
    // The lines page gets a controller of the current server.
    click(findItem(page, QStringLiteral("connectionRow")));
    // The controller travels in the route's "extra" argument as a QObject pointer. It is read
    // while the route is still on the stack, before the pop below, and only through its
    // properties, so the test needs no knowledge of its class.
    auto *lines
        = router->stack().last().arguments.value(QStringLiteral("extra")).value<QObject *>();
    ASSERT_NE(lines, nullptr);
    // The controller must belong to the server that is current now; an object without a server
    // would also be non-null.
    EXPECT_EQ(lines->property("serverId").toString(), app().musicServer.currentServerId.value());
    EXPECT_TRUE(lines->property("hasServer").toBool());
    router->pop();

    // Help leads to the shortcuts.
    QQuickItem *help = show(qml, QStringLiteral("HelpPage"));
    ASSERT_NE(help, nullptr) << qml.warningText().toStdString();
    click(findItem(help, QStringLiteral("shortcutsRow")));
    // This looks at the page that the route resolved to, not at the route's name as above.
    EXPECT_EQ(router->stack().last().page, QStringLiteral("HotkeysPage"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete help;
    delete page;
}

TEST_F(SettingsPagesTest, TheChosenQualityAndFormatReachTheNextStreamAddress)
{
    const QString id = addServer();
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("OnlineQualityPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // A Subsonic server offers two formats; FormatsFollowTheServerKind covers other kinds.
    EXPECT_EQ(labels(rows(page, QStringLiteral("formatRow"))), (QStringList{"MP3", "AAC"}));

    click(rowLabelled(page, QStringLiteral("qualityRow"), QStringLiteral("Low (128K)")));
    click(rowLabelled(page, QStringLiteral("formatRow"), QStringLiteral("AAC")));
    // Enums are stored as their numbers, so the stored value is compared with the enum cast to
    // int.
    EXPECT_EQ(stored("transform_settings").value("wifiOnlineAudioQuality").toInt(),
        int(AudioQuality::low));
    EXPECT_EQ(
        stored("transform_settings").value("transcodeFormats").toInt(), int(AudioFormat::aac));
    EXPECT_TRUE(rowLabelled(page, QStringLiteral("qualityRow"), QStringLiteral("Low (128K)"))
                    ->property("checkMark")
                    .toBool());

    // A song known only by its ids: the server it belongs to, the id inside the app, which
    // contains the server's id, and the id on the server. That is enough to build a stream
    // address.
    AudioInfo item;
    item.serverId = id;
    item.id = QStringLiteral("0_") + id + QStringLiteral("_s1");
    item.itemId = QStringLiteral("s1");
    // The address is built from the settings as they are at the time of the call. It is only
    // parsed here and never opened, so no server has to answer.
    const std::optional<QString> address = wait(audioStreamUrl(item));
    ASSERT_TRUE(address);
    const QUrlQuery query{QUrl(*address)};
    // "Low (128K)" has to arrive as maxBitRate=128, and AAC as format=aac.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("maxBitRate")), QStringLiteral("128"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("format")), QStringLiteral("aac"));

    // A quality of the address itself wins over the general one.
    QQuickItem *host = show(qml, QStringLiteral("HostQualityPage"),
        {{QStringLiteral("id"), id},
            {QStringLiteral("host"), QStringLiteral("http://127.0.0.1:9/")}});
    ASSERT_NE(host, nullptr) << qml.warningText().toStdString();
    // An address without a quality of its own follows the general one: the default row carries the
    // mark and no quality row does.
    EXPECT_TRUE(findItem(host, QStringLiteral("defaultRow"))->property("checkMark").toBool());
    for (QQuickItem *row : findItems(host, QStringLiteral("qualityRow")))
        EXPECT_FALSE(row->property("checkMark").toBool()) << "unknown marks no quality";
    click(rowLabelled(host, QStringLiteral("qualityRow"), QStringLiteral("Very High (320K)")));
    EXPECT_FALSE(findItem(host, QStringLiteral("defaultRow"))->property("checkMark").toBool());
    // The same song again: the general choice is still 128, but the address now has 320 of its
    // own, and that is what the request carries.
    const auto stream = QUrlQuery{QUrl(*wait(audioStreamUrl(item)))};
    EXPECT_EQ(stream.queryItemValue(QStringLiteral("maxBitRate")), QStringLiteral("320"));
    QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
    // The quality of an address is kept with the server's configuration, in another group than the
    // general quality.
    EXPECT_TRUE(file.value(QStringLiteral("music_server")).toString().contains(u"audioQuality"));

    // Choosing the default removes the address's own quality, so the next address falls back to
    // the general 128.
    click(findItem(host, QStringLiteral("defaultRow")));
    EXPECT_EQ(
        QUrlQuery{QUrl(*wait(audioStreamUrl(item)))}.queryItemValue(QStringLiteral("maxBitRate")),
        QStringLiteral("128"));

    // An address no longer configured: the rows show, taps change nothing.
    QQuickItem *gone = show(qml, QStringLiteral("HostQualityPage"),
        {{QStringLiteral("id"), id}, {QStringLiteral("host"), QStringLiteral("http://gone/")}});
    // The id is valid but no such address is configured, so there is nowhere to store the choice.
    click(rowLabelled(gone, QStringLiteral("qualityRow"), QStringLiteral("Low (128K)")));
    // The click above on the default row had emptied this value, so a quality written to the wrong
    // address would show here.
    EXPECT_FALSE(app().musicServer.server(id)->hosts[0].audioQuality.has_value());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete gone;
    delete host;
    delete page;
}

TEST_F(SettingsPagesTest, FormatsFollowTheServerKind)
{
    const struct
    {
        MusicServerType type;
        QStringList formats;
    } cases[] = {
        {MusicServerType::navidrome, {"MP3", "OPUS", "AAC"}},
        {MusicServerType::jellyfin, {"MP3", "AAC"}},
        {MusicServerType::audioStation, {"MP3"}},
        {MusicServerType::plex, {"MP3"}},
    };
    for (const auto &c : cases) {
        // Each round adds one more server and makes it the current one; the page follows the
        // current server, not the first in the list.
        addServer(c.type);
        // The page is loaded anew for each kind, so this checks the formats found at load and not
        // a change while the page is open.
        QmlHarness qml;
        QQuickItem *page = show(qml, QStringLiteral("OnlineQualityPage"));
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        EXPECT_EQ(labels(rows(page, QStringLiteral("formatRow"))), c.formats);
        delete page;
    }
}

TEST_F(SettingsPagesTest, AutoDownloadSourcesAndQualityAreStoredByKey)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("AutoDownloadPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // Without a server: the two fixed sources, the description under the last.
    QList<QQuickItem *> sources = rows(page, QStringLiteral("sourceRow"));
    // This also fixes the order on screen, which the clicks by index below depend on.
    ASSERT_EQ(labels(sources), (QStringList{"Favorite Songs", "Frequently Played"}));
    EXPECT_TRUE(sources[0]->property("description").toString().isEmpty());
    EXPECT_FALSE(sources[1]->property("description").toString().isEmpty());

    // The rows are made again after each change: each click finds its row anew.
    const auto source = [&](int i) { return rows(page, QStringLiteral("sourceRow")).value(i); };
    // The second source is switched on before the first, so that the stored list shows the order
    // of choosing: "frequently_song" comes before "starred_music", the reverse of the order on the
    // page.
    click(source(1));
    click(source(0));
    EXPECT_EQ(
        stored("transform_settings").value("autoDownloadSongTypes").toVariant().toStringList(),
        (QStringList{"frequently_song", "starred_music"}));
    // A second click takes the source out again and leaves the other in place.
    click(source(1));
    EXPECT_EQ(
        stored("transform_settings").value("autoDownloadSongTypes").toVariant().toStringList(),
        (QStringList{"starred_music"}));
    // The row is looked up afresh, so this shows the switch as drawn from the stored choice after
    // the last change.
    EXPECT_TRUE(rows(page, QStringLiteral("sourceRow"))[0]->property("switchOn").toBool());

    click(rowLabelled(page, QStringLiteral("qualityRow"), QStringLiteral("Standard (192K)")));
    EXPECT_EQ(stored("transform_settings").value("autoDownloadAudioQuality").toInt(),
        int(AudioQuality::standard));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;

    // With this server kind only one of the fixed sources remains. The page is made after the
    // server is added, so that it loads with it.
    addServer(MusicServerType::audioStation);
    QQuickItem *station = show(qml, QStringLiteral("AutoDownloadPage"));
    EXPECT_EQ(labels(rows(station, QStringLiteral("sourceRow"))), (QStringList{"Favorite Songs"}));
    delete station;
}

TEST_F(SettingsPagesTest, TheStoragePageMeasuresCleansAndMovesTheCache)
{
    wait(caches->init());
    // Initialising leaves a trim of the cache pending. It is waited for before any file is
    // written, so that it cannot run in the middle of the measuring and moving below. The task is
    // moved out because it can be awaited only once.
    wait(std::move(*caches->pendingTrim()));
    // The default folder is remembered here, for the check that "Restore Default" comes back to
    // it.
    const QString songs = caches->songCacheDirectory();
    // The sizes are chosen for easy shares: songs 3000 + 1000 = 4000 bytes, pictures 500 and the
    // database 500, 5000 in all. That gives 80, 10 and 10 percent.
    dir.write(QStringLiteral("cache/tn_caches/songs/subsonic_1_a.flac"), QByteArray(3000, 'a'));
    dir.write(QStringLiteral("cache/tn_caches/songs/subsonic_1_b.mp3"), QByteArray(1000, 'b'));
    dir.write(QStringLiteral("cache/tn_caches/assets/c.jpg"), QByteArray(500, 'c'));
    dir.write(QStringLiteral("support/tonvale.db"), QByteArray(500, 'd'));

    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("StorageSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<StorageSettingsController *>();
    ASSERT_NE(controller, nullptr);
    QQuickItem *audioCard = findItem(page, QStringLiteral("audioCard"));
    // Measuring goes on after the page has loaded, so the card is polled. The text also fixes the
    // unit: 4000 bytes read "4.00 KB", so a KB is 1000 bytes here.
    ASSERT_TRUE(spinUntil([&] { return audioCard->property("size").toString() == "4.00 KB"; }));
    EXPECT_EQ(controller->shares(), (QList<int>{80, 10, 10}));
    qml.screenshot(QStringLiteral("StorageSettingsPage_sizes"));

    // The path dialog: "Restore Default" is disabled until a folder of one's own was chosen.
    QQuickItem *pathButton = findItem(page, QStringLiteral("cachePathButton"));
    click(pathButton);
    // The dialog appears through the event loop after the click, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_FALSE(dialogs->contentProperties().value("cancelEnabled").toBool());
    EXPECT_EQ(
        dialogs->contentProperties().value("message").toString(), QDir::toNativeSeparators(songs));
    // An empty answer closes the dialog without a choice, and the folder stays as it is.
    dialogs->close(QVariant());

    // Adjust: the cache goes into a folder of its own inside the chosen one, with its files; the
    // user's file beside it stays where it is and is never cleaned.
    QTemporaryDir memory(QStringLiteral("/dev/shm/tonvale-cache-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    // The user's file has an audio suffix on purpose: being a .flac in the chosen folder must not
    // make it part of the cache.
    const QString mine = memory.filePath(QStringLiteral("holiday.flac"));
    QFile::copy(dir.filePath(QStringLiteral("support/tonvale.db")), mine);
    wait(controller->changeCacheFolder(memory.path()));
    // The setting keeps the folder as the user chose it; the "tn_caches/songs" part is added when
    // the cache's path is formed.
    EXPECT_EQ(stored("transform_settings").value("songCachePath").toString(), memory.path());
    const QString moved = caches->songCacheDirectory();
    EXPECT_EQ(moved, memory.path() + QStringLiteral("/tn_caches/songs"));
    EXPECT_EQ(QDir(moved).entryList(QDir::Files, QDir::Name),
        (QStringList{"subsonic_1_a.flac", "subsonic_1_b.mp3"}));
    // The old folder must be empty, since a copy left behind would take up space that no later
    // measurement shows.
    EXPECT_TRUE(QDir(songs).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(controller->hasCustomPath());

    // A folder the cache cannot be made in (a file stands in its way) changes nothing.
    const QString blocked = dir.write(QStringLiteral("blocked"), "a file");
    // The path names an existing file, so no folder can be created under it. The folder in force,
    // the stored setting and both cached songs have to be as before.
    wait(controller->changeCacheFolder(blocked));
    EXPECT_EQ(caches->songCacheDirectory(), moved);
    EXPECT_EQ(stored("transform_settings").value("songCachePath").toString(), memory.path());
    EXPECT_EQ(QDir(moved).entryList(QDir::Files).size(), 2);

    // Clean empties the folder in force and spares the playing song's files.
    QFile part(moved + QStringLiteral("/subsonic_1_b.mp3.part"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.close();
    AudioInfo playing;
    playing.id = QStringLiteral("subsonic_1_b");
    playing.suffix = QStringLiteral("mp3");
    // The name of a cached song is its id, a dot and its suffix, in the folder given:
    // "subsonic_1_b" and "mp3" give "subsonic_1_b.mp3".
    const std::optional<QString> spared
        = StorageSettingsController::sparedCacheFile(playing, moved);
    EXPECT_EQ(spared, moved + QStringLiteral("/subsonic_1_b.mp3"));
    // Only the path of the finished file is passed, yet its ".part" file survives too, while the
    // .flac of the other song goes.
    wait(caches->deleteFiles({QStringLiteral("songs")}, spared));
    EXPECT_EQ(QDir(moved).entryList(QDir::Files, QDir::Name),
        (QStringList{"subsonic_1_b.mp3", "subsonic_1_b.mp3.part"}));
    // The same cleaning by way of the page's controller, which finds no playing song in this test
    // and so spares nothing.
    wait(controller->cleanSongCache());
    EXPECT_TRUE(QDir(moved).entryList(QDir::Files).isEmpty()) << "nothing plays: all go";
    EXPECT_TRUE(QFile::exists(mine));

    // Restore Default moves what is cached back, the user's file stays.
    QFile back(moved + QStringLiteral("/subsonic_1_c.ogg"));
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write("c");
    back.close();
    // No value means the default folder.
    wait(controller->changeCacheFolder(std::nullopt));
    // Both forms of "none" are accepted: the key missing from the group, or present with a null.
    EXPECT_FALSE(stored("transform_settings").contains("songCachePath")
        && !stored("transform_settings").value("songCachePath").isNull());
    EXPECT_EQ(caches->songCacheDirectory(), songs);
    EXPECT_EQ(QDir(songs).entryList(QDir::Files), QStringList{"subsonic_1_c.ogg"});
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_FALSE(controller->hasCustomPath());

    // Clean the metadata, then the page measures again.
    wait(controller->cleanMetadata());
    EXPECT_EQ(caches->sizes().metadata, 0);
    // No polling is needed here: once the task is finished, the new sizes have been measured and
    // shown.
    EXPECT_EQ(findItem(page, QStringLiteral("metadataCard"))->property("size").toString(), "0 B");
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, TheCacheLimitChosenOnThePageIsTheOneTheTrimApplies)
{
    wait(caches->init());
    // As in the test before, the trim left by init must be over before the big file exists.
    wait(std::move(*caches->pendingTrim()));
    const QString song = caches->songCacheDirectory() + QStringLiteral("/subsonic_1_big.flac");
    QFile big(song);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is 3 GB long, which lies between the two limits tried below: 4 GB keeps it and 2 GB
    // removes it.
    ASSERT_TRUE(big.resize(3 * CustomCacheManager::gigabyte)); // sparse: no disk used
    big.close();

    // The controller is used without its page; it finds the settings through the registered parts.
    SettingsMainController controller;
    controller.chooseDownloadLimit(4);
    // The trim is run by hand after each choice. Nothing hands the limit over, so the trim has to
    // take it from the settings.
    wait(caches->trimAudioCache());
    EXPECT_TRUE(QFile::exists(song)) << "under 4 GB";
    controller.chooseDownloadLimit(2);
    EXPECT_EQ(stored("transform_settings").value("downloadLimit").toInt(), 2);
    wait(caches->trimAudioCache());
    EXPECT_FALSE(QFile::exists(song)) << "over 2 GB";
}

TEST_F(SettingsPagesTest, TheSleepTimerRowShowsTheTimeLeftAndCancelsARunningTimer)
{
    // Declared before the manager, the clock outlives the timer that points to it.
    ManualClock clock(QDateTime::currentDateTime());
    PlayerManager manager(fakePlayerOptions(nullptr));
    // The page finds the player through the current instance, so the manager is registered before
    // the page is loaded.
    const CurrentInstance<PlayerManager> registered(manager);
    StopTimer &timer = manager.stopTimer();
    // Time stands still from here: the clock moves only when advanced, and the tick is called by
    // the test. This has to happen before the timer is started.
    timer.setTiming(&clock, std::make_unique<ManualTimer>());
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("SettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *row = findItem(page, QStringLiteral("sleepTimerRow"));
    EXPECT_EQ(row->property("trailingText").toString(), QString());
    click(row);
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); })) << "no timer: its dialog";
    EXPECT_EQ(
        dialogs->contentUrl(), QUrl(QStringLiteral("qrc:/Tonvale/Views/qml/SleepTimerDialog.qml")));
    // The page itself shows the time left, so the dialog is told not to show a toast as well.
    EXPECT_EQ(dialogs->contentProperties().value("showToast"), QVariant(false));
    dialogs->close();
    // Cleared once it has animated out: the next click's dialog is then a new one.
    ASSERT_TRUE(spinUntil([&] { return !dialogs->hasContent(); }));

    // With a full ten minutes left the row counts them exactly; it is told of the start by itself,
    // without a tick.
    timer.start(std::chrono::minutes(10));
    EXPECT_TRUE(spinUntil([&] {
        return row->property("trailingText").toString() == QStringLiteral("Remaining 10 minutes");
    }));
    // 9 * 60000 + 30000 = 570000 ms, or nine and a half minutes. Thirty seconds are left, less
    // than a whole minute, so the row gives no number but says "About to stop".
    clock.advanceMs(9 * 60000 + 30000);
    // Moving the clock alone notifies nobody; the tick makes the timer compare the new time.
    timer.onTick();
    EXPECT_TRUE(spinUntil([&] {
        return row->property("trailingText").toString() == QStringLiteral("About to stop");
    }));

    // The same row now asks a question instead of offering the timer's dialog, because a timer is
    // running.
    click(row);
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->contentProperties().value("message").toString(),
        QStringLiteral("The timer is currently running, do you want to cancel it?"));
    // The value given to close() is the dialog's answer: false for No, true for Yes.
    dialogs->close(false);
    EXPECT_TRUE(timer.isRunning()) << "No keeps it";
    ASSERT_TRUE(spinUntil([&] { return !dialogs->hasContent(); })) << "the fade ends";
    click(row);
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent() && dialogs->isOpen(); }));
    dialogs->close(true);
    // The answer reaches the row's code through the event loop, so the timer stops a little after
    // the dialog is closed.
    ASSERT_TRUE(spinUntil([&] { return !timer.isRunning(); }));
    EXPECT_TRUE(spinUntil([&] { return row->property("trailingText").toString().isEmpty(); }));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, TheHelpPageSavesTheLanguageAndSaysSo)
{
    // This is set before the page loads, so the page meets an unknown name in the settings as it
    // would in a damaged or foreign file.
    app().other.language = QStringLiteral("klingon");
    int changes = 0;
    QObject context;
    // The subscription is kept in a variable for as long as the count is needed. The event arrives
    // through the event loop, which is why it is waited for below.
    const EventSubscription listening = appEventBus().on<LanguageChangedEvent>(
        &context, [&changes](const LanguageChangedEvent &) { ++changes; });
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("HelpPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *menu = findItem(page, QStringLiteral("languageMenu"));
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("Use System Language"))
        << "a name of no language counts as the system's";

    // The choice is stored at once and announced by one event.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QStringLiteral("zhHant")));
    EXPECT_EQ(stored("other").value("language").toString(), QStringLiteral("zhHant"));
    EXPECT_TRUE(spinUntil([&] { return changes == 1; }));
    // A name that is no language is refused, and the earlier choice stays both in the file and on
    // the page.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QStringLiteral("xx")));
    EXPECT_EQ(stored("other").value("language").toString(), QStringLiteral("zhHant"));
    // The label is still in English although Chinese was chosen: saving the language only
    // announces it here, and no other translation has been installed.
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("Chinese(Traditional)"));
    // The maker's documentation: a build without its addresses shows the rows disabled.
    for (const char *row : {"guideRow", "faqRow"}) {
        QQuickItem *item = findItem(page, QString::fromLatin1(row));
        ASSERT_NE(item, nullptr) << row;
        EXPECT_FALSE(item->isEnabled()) << row;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

namespace {

// The host end of the status-bar channel, recording what the app pushes.
class StatusBarRecorder
{
public:
    // The host's handler is in place before the app's end is registered, so no call can be missed.
    // It records the method with its arguments and answers with an empty value. It captures this
    // object, which therefore has to remove it again.
    StatusBarRecorder()
    {
        channel().setHandler(MethodChannel::Side::host,
            [this](QString method, QVariantMap arguments) -> QCoro::Task<QVariant> {
                calls.append({method, arguments});
                co_return QVariant();
            });
        appSlot.emplace(app);
    }
    // The reverse order of the constructor: first the app's end is no longer current, so nothing
    // new is pushed; then the handler, which points into this object, is replaced by an empty one.
    ~StatusBarRecorder()
    {
        appSlot.reset();
        channel().setHandler(MethodChannel::Side::host, {});
    }
    // Both ends meet by the channel's name. Taking it from the app's own constant means that the
    // recorder listens where the app speaks.
    static MethodChannel &channel()
    {
        return MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName));
    }
    QStringList methods() const
    {
        QStringList names;
        for (const auto &call : calls)
            names << call.first;
        return names;
    }

    // The app's end of the channel. It is declared before the slot that refers to it, so it also
    // outlives that slot.
    MacStatusBarChannels app;
    // Optional, so that the registration can start after the handler is set and end before it is
    // removed.
    std::optional<CurrentInstance<MacStatusBarChannels>> appSlot;
    // Method and arguments in the order of arrival; the tests count on the position of each call.
    QList<QPair<QString, QVariantMap>> calls;
};

// Takes the messages out of the toast maps, so that a test can ask for a text without caring how
// many toasts there are.
QStringList toastTextsOf(const ToastHost &host)
{
    QStringList messages;
    for (const QVariant &toast : host.toasts())
        messages << toast.toMap().value(QStringLiteral("message")).toString();
    return messages;
}

} // namespace

TEST_F(SettingsPagesTest, TheMoreRowsAndThePersonalizationTilesOpenTheirPages)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("PersonalizationPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The routes are checked by name only, and each is popped again so that the next row starts
    // from the same stack.
    for (const auto &[row, route] :
        {std::pair{"themeRow", "themeSettings"}, std::pair{"lyricsRow", "/settings/lyrics"},
            std::pair{"customContentRow", "/settings/custom_content"}}) {
        QQuickItem *item = findItem(page, QString::fromLatin1(row));
        ASSERT_NE(item, nullptr) << row;
        click(item);
        EXPECT_EQ(router->currentMap().value(QStringLiteral("name")).toString(),
            QString::fromLatin1(route))
            << row;
        router->pop();
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, LyricSwitchesAndTheOffsetAreStoredAtOnce)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("LyricSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *offsetRow = findItem(page, QStringLiteral("notificationOffsetRow"));
    // With the notification lyrics off, which is the default, the offset has nothing to act on.
    EXPECT_FALSE(offsetRow->isVisible()) << "the offset belongs to the notification";

    click(findItem(page, QStringLiteral("lyricsNotifyRow")));
    EXPECT_TRUE(stored("player_settings").value("enableLockLyric").toBool());
    EXPECT_TRUE(offsetRow->isVisible());
    QQuickItem *menu = findItem(page, QStringLiteral("notificationOffsetMenu"));
    QStringList labels;
    // The options are read from the menu's own list, so this checks what the user is offered:
    // steps of half a second from 0 to 2.
    for (const QVariant &option : menu->property("options").toList())
        labels << option.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels, (QStringList{"0.0 s", "0.5 s", "1.0 s", "1.5 s", "2.0 s"}));
    {
        LogCapture log;
        QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(1.5)));
        EXPECT_TRUE(log.contains(QStringLiteral("修改歌词通知偏移量：1.5")));
    }
    // An empty choice changes nothing: the file, the app and the menu must all still show 1.5.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant()));
    EXPECT_EQ(stored("lyrics").value("lyricsNotificationOffset").toDouble(), 1.5);
    EXPECT_EQ(app().lyrics.lyricsNotificationOffset, 1.5) << "the running app reads this";
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("1.5 s"));

    // Off hides the choice; the offset stays and applies again when turned back on.
    click(findItem(page, QStringLiteral("lyricsNotifyRow")));
    EXPECT_FALSE(offsetRow->isVisible());
    // Hiding the row must not reset its value.
    EXPECT_EQ(stored("lyrics").value("lyricsNotificationOffset").toDouble(), 1.5);

    click(findItem(page, QStringLiteral("ignoreShortLyricsRow")));
    EXPECT_TRUE(stored("lyrics").value("ignoreShortLyrics").toBool());
    EXPECT_TRUE(app().lyrics.ignoreShortLyrics);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, TheStatusBarSwitchShowsAndHidesTheStripAndTheSliderResizesIt)
{
    // The recorder is created before the page, so that the app's end of the channel is registered
    // when the page looks for it, and it goes after the page.
    StatusBarRecorder host;
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("LyricSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *slider = findItem(page, QStringLiteral("statusBarWidthSlider"));
    EXPECT_FALSE(slider->isEnabled()) << "no width without the strip";
    QQuickItem *widthRow = findItem(page, QStringLiteral("statusBarWidthRow"));
    // The default width is shown even while the slider is disabled.
    EXPECT_EQ(widthRow->property("trailingText").toString(), QStringLiteral("300 pt"));

    // On while nothing plays: the play buttons and the stored width.
    click(findItem(page, QStringLiteral("statusBarLyricRow")));
    // The push to the host runs as a task, so its arrival is waited for. The exact count also
    // rules out a second push for the same click.
    ASSERT_TRUE(spinUntil([&] { return host.calls.size() == 1; }));
    EXPECT_TRUE(stored("player_settings").value("enableStatusBarLyric").toBool());
    EXPECT_EQ(host.calls[0].first, "showStatusItems");
    // The second button reads "play" because nothing is playing.
    EXPECT_EQ(host.calls[0].second.value("buttons").toStringList(),
        (QStringList{"previous", "play", "next", "love"}));
    EXPECT_EQ(host.calls[0].second.value("width").toDouble(), 300.0);
    EXPECT_TRUE(slider->isEnabled());

    // Each step of a drag resizes the strip; only the end of the drag stores the width.
    for (double width : {299.6, 150.0, 42.0})
        QMetaObject::invokeMethod(page->findChild<LyricSettingsController *>(),
            "moveStatusBarWidth", Q_ARG(double, width));
    // Three moves make only two more calls. 299.6 is sent as it is and 150 follows; 42 is raised
    // to 150, equals the last width sent and is dropped. With the call that showed the strip that
    // makes three.
    ASSERT_TRUE(spinUntil([&] { return host.calls.size() == 3; }));
    EXPECT_EQ(host.calls[1].second.value("width").toDouble(), 299.6);
    EXPECT_FALSE(host.calls[1].second.value("buttons").isValid()) << "the buttons stay";
    EXPECT_EQ(host.calls[2].second.value("width").toDouble(), 150.0)
        << "a value under the slider's end is held at 150, sent once";
    EXPECT_EQ(widthRow->property("trailingText").toString(), QStringLiteral("150 pt"));
    // The row already says 150 while the file still holds 300: a drag does not write on each step.
    EXPECT_EQ(stored("player_settings").value("macStatusBarWidth").toInt(), 300);
    // The end of the drag stores the width last moved to.
    page->findChild<LyricSettingsController *>()->finishStatusBarWidth();
    EXPECT_EQ(stored("player_settings").value("macStatusBarWidth").toInt(), 150);

    click(findItem(page, QStringLiteral("statusBarLyricRow")));
    ASSERT_TRUE(spinUntil([&] { return host.calls.size() == 4; }));
    EXPECT_EQ(host.calls[3].first, "hideStatusItems");
    EXPECT_FALSE(slider->isEnabled());
    // With the strip off the slider moves nothing.
    page->findChild<LyricSettingsController *>()->moveStatusBarWidth(200);
    // The condition is never true, so this simply runs the event loop for 50 ms. A call sent by
    // mistake would arrive in that time and raise the count above 4.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(host.calls.size(), 4);
    // Nor is the width remembered for later: it stays 150, not 200.
    EXPECT_EQ(app().player.macStatusBarWidth, 150);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SettingsPagesTest, CustomContentIsStoredOnlyBySave)
{
    // The toasts take their timers from this clock, which the test never advances, so a toast does
    // not vanish before it is looked for. The clock is declared first because the host uses its
    // factory.
    ManualClock toastTimers;
    Registered<ToastHost> toasts{toastTimers.factory()};
    QStringList asked;
    // In place of a request to the quote service, this notes the types asked for, joined by
    // commas, and answers with a fixed sentence. The list shows both whether a quote was fetched
    // and for which types.
    ListEndTipsNotifier tips([&asked](QStringList types) -> QCoro::Task<std::optional<QString>> {
        asked << types.join(u',');
        co_return QStringLiteral("a sentence");
    });
    // The slot holds a plain pointer to a local object, so it is set to null again at the end of
    // the test.
    ListEndTipsNotifier::currentSlot() = &tips;
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("CustomContentPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *content = page->findChild<CustomContentController *>();
    ASSERT_NE(content, nullptr);
    QQuickItem *lyricField = findItem(page, QStringLiteral("lyricTipField"));

    // Setting the property does not count as typing, so the field's signal is sent by hand; that
    // is how the controller learns of the text.
    lyricField->setProperty("text", QStringLiteral("Next: "));
    QMetaObject::invokeMethod(lyricField, "textEdited");
    // Each call adds the variable at the end of the text in the field, and the same one may be
    // added twice.
    content->appendVariable(QStringLiteral("{nTitle}"));
    content->appendVariable(QStringLiteral("{nTitle}"));
    EXPECT_EQ(lyricField->property("text").toString(), QStringLiteral("Next: {nTitle}{nTitle}"));
    EXPECT_TRUE(stored("custom_content_settings").value("lyricEndingTips").isUndefined())
        << "nothing is stored before Save";

    // The quote switch on, types chosen in the selector: still nothing stored.
    click(findItem(page, QStringLiteral("hitokotoRow")));
    EXPECT_TRUE(findItem(page, QStringLiteral("apiConfigurationRow"))->isVisible());
    // Step by step: "d" and "i" are added, "zz" is no known type and is ignored, "d" is removed
    // and "a" is added. This leaves "i", "a" in the order of choosing, not of the alphabet.
    content->setQuoteType(QStringLiteral("d"), true);
    content->setQuoteType(QStringLiteral("i"), true);
    content->setQuoteType(QStringLiteral("zz"), true);
    content->setQuoteType(QStringLiteral("d"), false);
    content->setQuoteType(QStringLiteral("a"), true);
    EXPECT_EQ(content->workingTypes(), (QStringList{"i", "a"}));
    // Changing the types asks for no quote, and the settings in memory are as untouched as the
    // file.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(app().customContent.hitokotoForList);

    QMetaObject::invokeMethod(findItem(page, QStringLiteral("saveButton")), "clicked");
    EXPECT_EQ(stored("custom_content_settings").value("lyricEndingTips").toString(),
        QStringLiteral("Next: {nTitle}{nTitle}"));
    // The list tip was never edited, so it is stored as an explicit null. An undefined value, for
    // a key left out, would not pass this check.
    EXPECT_TRUE(stored("custom_content_settings").value("listEndingTips").isNull());
    EXPECT_EQ(stored("custom_content_settings").value("hitokotoForList").toVariant().toStringList(),
        (QStringList{"i", "a"}));
    // Saving sets off the fetch, whose answer comes later through the event loop. It is made once,
    // with the saved types.
    EXPECT_TRUE(spinUntil([&] { return tips.quoteText() == u"a sentence"; }));
    EXPECT_EQ(asked, QStringList{"i,a"});
    EXPECT_TRUE(toastTextsOf(toasts.get()).contains(u"Save Success"));
    delete page;

    // A new visit, changed but left without Save: the stored settings stay.
    page = show(qml, QStringLiteral("CustomContentPage"));
    content = page->findChild<CustomContentController *>();
    // The switch has no stored value of its own: it is on because a list of types is stored.
    EXPECT_TRUE(content->quoteOn());
    content->setQuoteType(QStringLiteral("b"), true);
    content->setListTip(QStringLiteral("The end"));
    delete page;
    EXPECT_EQ(app().customContent.hitokotoForList, (QStringList{"i", "a"}));
    EXPECT_FALSE(app().customContent.listEndingTips);

    // Blank tips and an empty quote list store none: the built-in texts come back, and the
    // switch is off at the next visit.
    page = show(qml, QStringLiteral("CustomContentPage"));
    content = page->findChild<CustomContentController *>();
    content->setLyricTip(QStringLiteral("   "));
    content->setListTip(QString());
    // Switching off and on again leaves the switch on with no types chosen, which is the case of
    // the empty list to be saved.
    content->setQuoteOn(false);
    content->setQuoteOn(true);
    content->save();
    EXPECT_FALSE(app().customContent.lyricEndingTips);
    EXPECT_FALSE(app().customContent.hitokotoForList);
    for (const char *key : {"lyricEndingTips", "listEndingTips", "hitokotoForList"})
        EXPECT_TRUE(stored("custom_content_settings").value(QString::fromLatin1(key)).isNull())
            << key;
    EXPECT_TRUE(spinUntil([&] { return tips.quoteText().isEmpty(); })) << "the quote is cleared";
    delete page;
    page = show(qml, QStringLiteral("CustomContentPage"));
    // With no stored list the new page shows the switch off, although it was on when the last one
    // was saved.
    EXPECT_FALSE(page->findChild<CustomContentController *>()->quoteOn());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    ListEndTipsNotifier::currentSlot() = nullptr;
}

TEST(CustomApiPathReplacement, SplitsAtTheFirstUnescapedComma)
{
    const struct
    {
        const char *text;
        const char *pattern;
        const char *replacement;
    } cases[] = {
        {"a\\,b,c", "a,b", "c"},
        {",x", "", "x"},
        {"a\\,b", "a,b", ""},
        {"p,q,r", "p", "q,r"},
        {"p,q\\,r", "p", "q,r"},
        {"", "", ""},
    };
    // The texts are C++ literals, so "a\\,b,c" is a\,b,c as the user types it. The escaped comma
    // becomes part of the pattern "a,b" and the next one separates "c". Later commas belong to the
    // replacement, as in "p,q,r", which gives "q,r". Without a separator the whole text is the
    // pattern and the replacement is empty.
    for (const auto &c : cases) {
        const auto [pattern, replacement]
            = CustomApiController::splitPathReplacement(QString::fromUtf8(c.text));
        EXPECT_EQ(pattern, QString::fromUtf8(c.pattern)) << c.text;
        EXPECT_EQ(replacement, QString::fromUtf8(c.replacement)) << c.text;
    }
}

TEST_F(SettingsPagesTest, CustomApiStoresFieldsOnEnterOrSaveAndKeepsSecretsOutOfTheFile)
{
    // A clock that never moves keeps the toast on screen until it is checked.
    ManualClock toastTimers;
    Registered<ToastHost> toasts{toastTimers.factory()};
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("CustomApiPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The page is captured by reference, so after the pointer is given a new page further down,
    // the same helper finds the fields of that one.
    auto field = [&page](const char *key) {
        return findItem(page, QString::fromLatin1(key) + QStringLiteral("Field"));
    };

    // Typed without Enter or Save: nothing stored.
    field("lyricUrl")->setProperty("text", QStringLiteral("http://127.0.0.1:1/api/lyrics"));
    EXPECT_TRUE(stored("custom_api").value("lyricUrl").isUndefined());
    // This is the signal a text field sends on Enter; it stores this one field without Save.
    QMetaObject::invokeMethod(field("lyricUrl"), "accepted");
    EXPECT_EQ(stored("custom_api").value("lyricUrl").toString(),
        QStringLiteral("http://127.0.0.1:1/api/lyrics"));

    // The path replacement's description follows its text.
    QQuickItem *pathRow = findItem(page, QStringLiteral("pathReplacementRow"));
    EXPECT_TRUE(pathRow->property("description").toString().startsWith(u"After configuration"));
    // Setting the text is enough for the description to change, before anything is stored. The
    // pattern is shown without its escape: a\,b,c reads "a,b -> c".
    field("songDetailPathRegex")->setProperty("text", QStringLiteral("a\\,b,c"));
    EXPECT_EQ(pathRow->property("description").toString(), QStringLiteral("a,b -> c"));

    // Baidu shows its rows at once and hides the base address.
    QQuickItem *baseRow = findItem(page, QStringLiteral("baseUrlRow"));
    QQuickItem *appIdRow = findItem(page, QStringLiteral("appIdRow"));
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("translationTypeMenu")),
        "choiceChanged", Q_ARG(QVariant, QVariant(1)));
    // Type 1 is a service with a base address and no app id, and type 2 is the opposite. Going
    // from one to the other shows the rows really switching.
    EXPECT_TRUE(baseRow->isVisible());
    EXPECT_FALSE(appIdRow->isVisible());
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("translationTypeMenu")),
        "choiceChanged", Q_ARG(QVariant, QVariant(2)));
    EXPECT_EQ(stored("custom_api").value("translationType").toInt(), 2);
    EXPECT_FALSE(baseRow->isVisible());
    EXPECT_TRUE(appIdRow->isVisible());
    EXPECT_TRUE(findItem(page, QStringLiteral("appKeyRow"))->isVisible());

    // Save copies every field, hidden ones too; a blank base address is none, an empty app id
    // the empty text. The key and the authentication text go to the keychain only.
    field("authentication")->setProperty("text", QStringLiteral("Bearer tok-123"));
    field("translationAppKey")->setProperty("text", QStringLiteral("key-456"));
    field("googleTranslateBaseUrl")->setProperty("text", QStringLiteral("  "));
    field("baiduTranslateUrl")->setProperty("text", QStringLiteral("http://127.0.0.1:2/t"));
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("saveButton")), "clicked");
    EXPECT_TRUE(toastTextsOf(toasts.get()).contains(u"Save Success"));
    const QJsonObject group = stored("custom_api");
    EXPECT_TRUE(group.value("googleTranslateBaseUrl").isNull());
    // The fallback text tells an empty string from a missing or null value: only a stored string
    // passes as empty.
    EXPECT_EQ(group.value("translationAppId").toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(group.value("songDetailPathRegex").toString(), QStringLiteral("a\\,b,c"));
    EXPECT_FALSE(group.contains("baiduTranslateUrl")) << "the group keeps its earlier form";
    EXPECT_EQ(stored("translation_service_settings").value("baiduEndpoint").toString(),
        QStringLiteral("http://127.0.0.1:2/t"));
    // The group still has both secret fields, but with empty text in place of the secret.
    EXPECT_EQ(group.value("authentication").toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(group.value("translationAppKey").toString(QStringLiteral("absent")), QString());
    // The bytes of the whole file are searched, so a secret would be found under any key or group
    // and not only where it is expected.
    QFile preferences(dir.filePath(QStringLiteral("preferences.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    const QByteArray clear = preferences.readAll();
    EXPECT_FALSE(clear.contains("tok-123"));
    EXPECT_FALSE(clear.contains("key-456"));
    QCoreApplication::processEvents(); // the frame's first-frame call
    delete page;

    // After a new start the secrets come back from the keychain.
    {
        AppSettings &again = parts.renewSettings();
        // The secrets are not in the preferences file, so these values can only come from the
        // separate store that the parts keep in the test's folder.
        wait(again.loadAll());
        EXPECT_EQ(again.customApi.authentication, QStringLiteral("Bearer tok-123"));
        EXPECT_EQ(again.customApi.translationAppKey, QStringLiteral("key-456"));
        EXPECT_EQ(again.customApi.lyricUrl, QStringLiteral("http://127.0.0.1:1/api/lyrics"));
    }

    // An emptied authentication stays empty after the next start: the kept secret goes too.
    page = show(qml, QStringLiteral("CustomApiPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    EXPECT_EQ(
        field("authentication")->property("text").toString(), QStringLiteral("Bearer tok-123"));
    // Emptying the field and pressing Enter has to clear the stored secret as well; otherwise the
    // next start would bring the old one back.
    field("authentication")->setProperty("text", QString());
    QMetaObject::invokeMethod(field("authentication"), "accepted");
    QCoreApplication::processEvents(); // the frame's first-frame call
    delete page;
    // Runs the event loop for 50 ms, so that work still pending from the change can finish before
    // the settings are made again.
    spinUntil([] { return false; }, 50);
    AppSettings &third = parts.renewSettings();
    wait(third.loadAll());
    // The fallback "none" separates the two cases: the value has to be there and be empty, not be
    // absent.
    EXPECT_EQ(third.customApi.authentication.value_or(QStringLiteral("none")), QString());
    // Clearing one secret leaves the other alone.
    EXPECT_EQ(third.customApi.translationAppKey, QStringLiteral("key-456"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(SettingsPagesTest, PersonalizationSwitchesAreStoredAtOnceAndTheHomeKindFollowsTheServer)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("PersonalizationPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The third column is the default of each switch. One click has to store the opposite, so the
    // table covers switches that start on as well as off.
    const struct
    {
        const char *row;
        const char *key;
        bool before;
    } cases[] = {
        {"showTitleRow", "showTitleInControlBar", false},
        {"autoOpenPlayingRow", "autoOpenPlayingPage", true},
        {"musicRoamingRow", "musicRoamingMode", false},
        {"keepScreenOnRow", "autoKeepScreenOn", true},
        {"doubleClickRow", "doubleClickToPlay", false},
    };
    for (const auto &c : cases) {
        click(findItem(page, QString::fromLatin1(c.row)));
        EXPECT_EQ(stored("personalization").value(QString::fromLatin1(c.key)).toBool(), !c.before)
            << c.row;
    }
    // One of them is checked in memory too, as the running app reads it there.
    EXPECT_TRUE(app().personalization.musicRoamingMode);

    // Without a server the kind can be chosen.
    QQuickItem *menu = findItem(page, QStringLiteral("homeSuggestionMenu"));
    EXPECT_TRUE(menu->isEnabled());
    // The value 1 is the album kind, as the check in memory below shows.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(1)));
    EXPECT_EQ(stored("personalization").value("homeSuggestionType").toInt(), 1);
    // A menu closed without a choice sends an empty value, which must not fall back to kind 0.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant()));
    EXPECT_EQ(app().personalization.homeSuggestionType, HomeSuggestionType::album);
    delete page;

    // In direct mode a Subsonic server keeps the kind its login chose; a Navidrome one does not.
    for (const auto &[type, enabled] : {std::pair{MusicServerType::subsonic, false},
             std::pair{MusicServerType::navidrome, true}}) {
        const QString id = addServer(type);
        // Direct mode is set before the hub is initialised, so the service is created with it.
        app().musicServer.server(id)->directMode = true;
        // Initialising again makes the hub build the service of the server just added; the one in
        // SetUp ran without any.
        finish(hub->init(&app().musicServer));
        // Makes sure that the hub holds this round's server, since the page's answer depends on
        // it.
        ASSERT_TRUE(hub->currentService() && hub->currentService()->config().id == id);
        page = show(qml, QStringLiteral("PersonalizationPage"));
        menu = findItem(page, QStringLiteral("homeSuggestionMenu"));
        EXPECT_EQ(menu->isEnabled(), enabled) << int(type);
        // The signal is sent even when the menu is disabled, so the refusal has to come from the
        // code behind it. The Subsonic round runs first, while the kind is still album: choosing 0
        // leaves it so. The Navidrome round then really changes it to song.
        QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(0)));
        EXPECT_EQ(app().personalization.homeSuggestionType,
            enabled ? HomeSuggestionType::song : HomeSuggestionType::album)
            << int(type);
        delete page;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
