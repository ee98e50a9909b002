// The about, feedback, developer, log and latest-request pages loaded for real (offscreen) with
// their real controllers: a real preferences file, a real library database, real log files in
// a temporary folder, the mail and web links caught by recorded URL handlers. Any QML warning
// fails.
#include "core/event_bus/app_event_bus.h"
#include "core/http/request_record_interceptor.h"
#include "core/i18n/app_locale.h"
#include "pages/settings/about_page_controller.h"
#include "pages/settings/developer_page_controller.h"
#include "pages/settings/feedback_page_controller.h"
#include "pages/settings/latest_request_controller.h"
#include "pages/settings/log_viewer_controller.h"
#include "playback/playback_info_notifier.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/version_provider.h"
#include "store/library_database.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Loads the help and about pages in a QML engine, drives them by invoking signals on items found
// by object name, and checks texts, saved preferences, table rows and caught URLs. The fixture
// supplies the settings, router, theme, dialog host and toast host that the pages work with. A
// typical test makes a QmlHarness, shows a page, clicks, reads the result from an item or a host,
// checks that the harness gathered no warnings and deletes the page. Logic that needs no page,
// such as the mail address, the log tail or a failed clear, is called on the controllers directly.
const QString kSettingsPages = QStringLiteral("qrc:/Tonvale/Pages/qml/settings/");

// Catches what the app hands to the system for a scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The handler is looked up by the slot's name, so "handle" must stay a slot of a Q_OBJECT
    // class and match the string below. Registration holds for the whole process, one receiver per
    // scheme.
    explicit UrlRecorder(const QStringList &schemes)
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "handle");
    }
    // Without this QDesktopServices would go on pointing at a destroyed receiver, and a later test
    // opening the same scheme would call into it.
    ~UrlRecorder() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};

// Member order matters here: the folder comes first because the settings paths are built from it,
// and the clock comes before the two hosts that take its timer factory. Destruction runs the other
// way round, so the hosts go before the clock and the folder goes last.
class HelpAboutPagesTest : public ::testing::Test
{
protected:
    // The expected texts are mostly English, while some tests end in another language (the first
    // one ends in "es"). Setting English both before and after keeps a test from depending on the
    // one that ran before it.
    void SetUp() override { installAppTranslation(QStringLiteral("en")); }
    void TearDown() override { installAppTranslation(QStringLiteral("en")); }

    AppSettings &app() { return parts.settings(); }
    // Each preferences key holds a whole JSON object as one string. A missing key or broken JSON
    // gives an empty object, whose values are undefined and not equal to QJsonValue(false).
    // Comparing with false therefore also proves that the value was written.
    QJsonObject stored(const char *key)
    {
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        return QJsonDocument::fromJson(file.value(QString::fromLatin1(key)).toString().toUtf8())
            .object();
    }
    QQuickItem *show(QmlHarness &qml, const QString &url)
    {
        return qml.showFilling(url, {{QStringLiteral("arguments"), QVariantMap{}}});
    }
    QQuickItem *showSettings(QmlHarness &qml, const char *page)
    {
        return show(qml, kSettingsPages + QString::fromLatin1(page) + QStringLiteral(".qml"));
    }
    // Invokes the item's signal by name, with no mouse event, so position, size and visibility
    // play no part. A test that cares whether the user could reach the item must ask shown() too.
    static void click(QQuickItem *item) { QMetaObject::invokeMethod(item, "clicked"); }
    // Goes up the parent chain, so an item inside a hidden section counts as hidden. Null gives
    // false as well, which means EXPECT_FALSE(shown(x)) cannot tell a hidden item from one that
    // was not found.
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return item != nullptr;
    }

    TempDir dir;
    SettingsParts parts{
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets"))};
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
    // Time moves by hand: timers made by this factory wait for the test, so a dialog or toast does
    // not depend on how fast the machine is.
    ManualClock timers;
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<ToastHost> toasts{timers.factory()};
};

TEST_F(HelpAboutPagesTest, EveryPageLoadsInTheFourLanguagesWithoutWarnings)
{
    // Address, method, headers, code and body are all filled, because the request page hides
    // sections that have nothing to show, and a hidden section would leave its texts unchecked.
    setLatestRequestRecord(RequestRecord{QStringLiteral("https://lyrics.example/api?q=1"),
        QStringLiteral("GET"), {{QStringLiteral("accept"), QStringLiteral("*/*")}}, 200,
        QMap<QString, QString>{{QStringLiteral("content-type"), QStringLiteral("text/plain")}},
        QStringLiteral("[00:01.00] la")});
    PlaybackInfoNotifier info;
    // With no known device the developer page leaves out its device section, so two are given to
    // have it loaded as well.
    info.setAudioDevices({{"auto", "Autoselect device"}, {"pulse/out", "Speakers"}});
    info.setAudioDevice(QStringLiteral("auto"));
    CurrentInstance<PlaybackInfoNotifier> infoSlot(info);
    app().other.debugMode = true;
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        installAppTranslation(QString::fromLatin1(language));
        for (const char *name :
            {"AboutPage", "FeedbackPage", "DeveloperPage", "LatestRequestPage", "LogViewerPage"}) {
            // A new harness for each of the 4 x 5 = 20 loads, so a warning is reported against the
            // page and language that caused it.
            QmlHarness qml;
            // The log viewer's QML lies one folder above the settings pages, so it needs its full
            // URL.
            QQuickItem *page = QByteArray(name) == "LogViewerPage"
                ? show(qml, QStringLiteral("qrc:/Tonvale/Pages/qml/LogViewerPage.qml"))
                : showSettings(qml, name);
            ASSERT_NE(page, nullptr) << name << qml.warningText().toStdString();
            QTest::qWait(50); // only for the picture (no check reads it)
            qml.screenshot(QString::fromLatin1(name) + QLatin1Char('_') + language);
            EXPECT_TRUE(qml.warnings.isEmpty()) << name << ": " << qml.warningText().toStdString();
            EXPECT_TRUE(richTextsUnder(page).isEmpty()) << name;
            delete page;
        }
    }
}

TEST_F(HelpAboutPagesTest, SevenTapsOnTheVersionEnterDeveloperMode)
{
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "AboutPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *version = findItem(page, QStringLiteral("versionRow"));
    QQuickItem *developer = findItem(page, QStringLiteral("developerRow"));
    EXPECT_EQ(findItem(page, QStringLiteral("versionText"))->property("text").toString(),
        QStringLiteral(TONVALE_VERSION));
    EXPECT_FALSE(shown(developer));

    // Entry i is the notice expected after tap i + 1, and an empty entry means the tap must stay
    // silent. The fourth tap (i = 3) says 3 more, which makes 4 + 3 = 7; the seventh and later
    // ones say the mode is already on.
    const char *notices[] = {"", "", "", "Tap 3 more times to enter developer mode",
        "Tap 2 more times to enter developer mode", "Tap 1 more time to enter developer mode",
        "Already in developer mode", "Already in developer mode"};
    // The notice text stays in the host after it was shown, so the text alone could not prove that
    // a tap was silent. The spy, cleared before each tap, can.
    QSignalSpy noticed(&*toasts, &ToastHost::noticeChanged);
    for (int tap = 0; tap < 8; ++tap) {
        noticed.clear();
        click(version);
        const QString expected = QString::fromLatin1(notices[tap]);
        if (expected.isEmpty())
            EXPECT_TRUE(noticed.isEmpty()) << "tap " << tap + 1;
        else
            EXPECT_EQ(toasts->notice(), expected) << "tap " << tap + 1;
    }
    EXPECT_TRUE(shown(developer));
    // Entering the mode saves false, and the developer row is shown all the same: it is not the
    // DEBUG level that makes the row appear.
    EXPECT_EQ(stored("other").value("debugMode"), QJsonValue(false)) << "entered at level info";
    click(developer);
    EXPECT_EQ(router->currentMap().value(QStringLiteral("page")).toString(),
        QStringLiteral("settings/DeveloperPage"));
    // The harness is used again below, so the first page goes before another About page is shown
    // in it.
    delete page;

    // A level already chosen stays; with DEBUG on the first tap already says so.
    const struct
    {
        bool debug;
        int tapsToSay;
    } modes[] = {{true, 1}, {false, 7}};
    for (const auto &m : modes) {
        // Set in memory only. The file still holds the false saved above, so in the round with
        // true a tap that saved the settings would turn the stored value to true and fail the
        // check below.
        app().other.debugMode = m.debug;
        QQuickItem *again = showSettings(qml, "AboutPage");
        EXPECT_TRUE(shown(findItem(again, QStringLiteral("developerRow"))));
        int taps = 0;
        // The limit of 9 lies above the 7 taps that may be needed, so a notice that never comes
        // ends in a failed comparison and not in an endless loop.
        do {
            click(findItem(again, QStringLiteral("versionRow")));
            ++taps;
        } while (toasts->notice() != QStringLiteral("Already in developer mode") && taps < 9);
        EXPECT_EQ(taps, m.tapsToSay) << m.debug;
        EXPECT_EQ(app().other.debugMode, m.debug);
        EXPECT_EQ(stored("other").value("debugMode"), QJsonValue(false));
        // Clears the notice before the next round; otherwise its loop would stop after one tap on
        // this round's text instead of counting to 7.
        toasts->showNotice(QString());
        delete again;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(HelpAboutPagesTest, CheckForUpdatesFollowsTheVersionCheck)
{
    // 142 is the running build; the check result set further down carries 150, which is higher and
    // so counts as newer.
    Registered<VersionProvider> versions{QString(), QStringLiteral("142")};
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "AboutPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *row = findItem(page, QStringLiteral("checkUpdateRow"));
    EXPECT_EQ(
        row->property("description").toString(), QStringLiteral("Already the latest version"));
    click(row);
    EXPECT_FALSE(dialogs->hasContent()) << "nothing newer: nothing to show";

    // A check that ends while the page is shown.
    versions->setLatest(VersionInfo{QStringLiteral("1.5.0"), 150, {}, {}});
    // Read straight after setLatest with no waiting, so the row has to follow the provider's
    // change at once.
    EXPECT_EQ(row->property("description").toString(), QStringLiteral("New version available"));
    click(row);
    ASSERT_TRUE(dialogs->hasContent());
    EXPECT_EQ(dialogs->content()->view, QStringLiteral("UpdateDialog"));
    EXPECT_TRUE(dialogs->centerWhenWide());
    dialogs->close();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HelpAboutPagesTest, FeedbackMailCarriesTheVersionAndTheType)
{
    // The address is built by a static function, so fixed values can be checked here without a
    // page; the page's own mail, with the real version, is checked further down.
    const QUrl uri = FeedbackPageController::mailUri(QStringLiteral("team@tonvale.example"),
        QStringLiteral("1.2.0"), QStringLiteral("45"),
        FeedbackPageController::FeedbackType::suggestion);
    EXPECT_EQ(uri.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(uri.path(), QStringLiteral("team@tonvale.example"));
    const QUrlQuery query(uri);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("【Tonvalev1.2.0+45】【Feature Request】"));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("body")));
    // The decoded subject above would read the same with a raw plus or with %2B, since QUrlQuery
    // leaves a plus alone. Only the encoded form shows that the plus between version and build was
    // escaped for mail programs that take it as a blank.
    EXPECT_TRUE(uri.toString(QUrl::FullyEncoded).contains(u"%2B45")) << "a + would read as a blank";

    // https is caught together with mailto, so the check for no URLs covers web links too and
    // nothing reaches the system's browser.
    UrlRecorder mail({QStringLiteral("mailto"), QStringLiteral("https")});
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "FeedbackPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<FeedbackPageController *>();
    // A fixed address makes the send independent of the one the build carries.
    controller->setFeedbackEmail(QStringLiteral("team@tonvale.example"));
    QQuickItem *send = findItem(page, QStringLiteral("sendEmailButton"));
    QQuickItem *latestLog = findItem(page, QStringLiteral("latestLogButton"));

    // Three sends without a type: each says so, the third brings "Latest Log".
    for (int send_ = 1; send_ <= 3; ++send_) {
        // Looked at before each click, so the button must still be hidden after two failed sends
        // and may appear only with the third.
        EXPECT_FALSE(shown(latestLog)) << send_;
        click(send);
        EXPECT_EQ(toasts->notice(), QStringLiteral("Please select feedback type"));
    }
    EXPECT_TRUE(shown(latestLog));
    EXPECT_TRUE(mail.urls.isEmpty());

    // A language chosen while the page is open: its type rows follow at once.
    installAppTranslation(QStringLiteral("zhCn"));
    // Installing the translation changes what texts resolve to; the event is what tells the open
    // page to build its rows again.
    appEventBus().fire(LanguageChangedEvent{});
    QQuickItem *suggestion = nullptr;
    // The rows are searched afresh on each turn because the language change may replace them, and
    // a pointer taken earlier could be stale. The label is the only thing that tells one row from
    // another.
    ASSERT_TRUE(spinUntil([&] {
        for (QQuickItem *row : findItems(page, QStringLiteral("typeRow")))
            if (row->property("label").toString() == QStringLiteral("功能建议"))
                suggestion = row;
        return suggestion != nullptr;
    }));
    // Exactly three, so no rows in the old language are left beside the new ones.
    EXPECT_EQ(findItems(page, QStringLiteral("typeRow")).size(), 3);
    click(suggestion);
    EXPECT_TRUE(shown(latestLog)) << "a type chosen later does not hide it again";
    click(send);
    ASSERT_EQ(mail.urls.size(), 1);
    EXPECT_EQ(QUrlQuery(mail.urls[0]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("【Tonvalev") + TONVALE_VERSION + "+" + TONVALE_BUILD_NUMBER
            + QStringLiteral("】【功能建议】"))
        << "the label in the current language";

    click(latestLog);
    EXPECT_EQ(
        router->currentMap().value(QStringLiteral("name")).toString(), QStringLiteral("logViewer"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HelpAboutPagesTest, WithoutAMailAppTheFeedbackSaysSo)
{
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "FeedbackPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<FeedbackPageController *>();
    controller->setFeedbackEmail(QString()); // no address: nothing could be sent
    // A type has to be chosen first, or sending would stop at the request to select one and never
    // get to the mail app.
    controller->selectType(int(FeedbackPageController::FeedbackType::problem));
    controller->sendByEmail();
    // An ASSERT, because last() on an empty list is undefined behaviour and the test must stop
    // before it.
    ASSERT_FALSE(toasts->toasts().isEmpty());
    EXPECT_EQ(toasts->toasts().last().toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Cannot open email app"));
    delete page;
}

// Log files of `count` lines "<name> line <n>" padded to 100 characters, so the tail spans
// several read blocks.
QString writeLog(TempDir &dir, const QString &name, int count, const char *end = "\n")
{
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        // Each line is 100 bytes plus the break, so 1000 lines take 101000 bytes, more than one
        // block of 64 * 1024 = 65536. leftJustified pads but does not cut, so a longer name would
        // make longer lines.
        text += (name + QStringLiteral(" line %1 ").arg(i)).toUtf8().leftJustified(100, '.');
        // Any `end` other than "\n" leaves the last line without its break; the lines between keep
        // theirs.
        if (i < count || QByteArray(end) == "\n")
            text += '\n';
    }
    return dir.write(QStringLiteral("logs/") + name, text);
}

TEST_F(HelpAboutPagesTest, TheLogViewerShowsTheLastThousandLinesOfTheNewestDailyLog)
{
    writeLog(dir, QStringLiteral("tonvale-2026-12-16.log"), 1500);
    writeLog(dir, QStringLiteral("tonvale-2026-12-17.log"), 1500);
    // Not daily logs of this folder: never chosen, never read.
    writeLog(dir, QStringLiteral("tonvale-zzz.log"), 3);
    // Neither this name nor the one before it carries a date, yet both sort after the dated ones
    // ('z' comes after '2'), so picking the last name alone would choose wrongly.
    writeLog(dir, QStringLiteral("zz-other.log"), 3);
    // Here the folder itself is named like a daily log with a later date, so the choice must look
    // at files only; the next entry shows that subfolders are not searched.
    dir.write(QStringLiteral("logs/tonvale-2099-01-01.log/inside.log"), "a folder");
    dir.write(QStringLiteral("logs/old/tonvale-2099-01-02.log"), "a subfolder");
    const QString logs = dir.filePath(QStringLiteral("logs"));
    EXPECT_EQ(
        LogViewerController::newestLogFile(logs), logs + QStringLiteral("/tonvale-2026-12-17.log"));

    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("qrc:/Tonvale/Pages/qml/LogViewerPage.qml"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<LogViewerController *>();
    // The directory must be set before load(), which reads from it.
    controller->setDirectory(logs);
    controller->load();
    const QStringList lines = controller->text().split(u'\n');
    // 1500 - 1000 + 1 = 501 is the first line kept. The break at the end of the file must not
    // count as a line, or the split would give an empty last entry.
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_TRUE(lines.first().startsWith(u"tonvale-2026-12-17.log line 501 "));
    EXPECT_TRUE(lines.last().startsWith(u"tonvale-2026-12-17.log line 1500 "));

    QQuickItem *scroll = findItem(page, QStringLiteral("logScroll"));
    // Computed anew at each call, because the content height changes while the long text is being
    // laid out.
    const auto bottom
        = [&] { return scroll->property("contentHeight").toReal() - scroll->height(); };
    // The height must be above zero, since before the layout both sides could be 0 and the
    // comparison would pass with nothing scrolled.
    ASSERT_TRUE(spinUntil([&] {
        return bottom() > 0 && scroll->property("contentY").toReal() == bottom();
    })) << "scrolled to the newest line";
    qml.screenshot(QStringLiteral("LogViewerPage_tail"));

    // Arrow keys move by 100 on release; a held key's repeats and other keys do nothing here.
    qml.window.show();
    // Key events sent to the window go to the item with active focus, so without this the scroll
    // area would not see them.
    scroll->forceActiveFocus();
    const qreal end = bottom();
    const struct
    {
        QEvent::Type type;
        int key;
        bool repeat;
        qreal moved;
        bool handled;
    } keys[] = {
        {QEvent::KeyPress, Qt::Key_Up, false, 0, false},
        {QEvent::KeyRelease, Qt::Key_Up, false, -100, true},
        {QEvent::KeyRelease, Qt::Key_Up, true, 0, false},
        {QEvent::KeyRelease, Qt::Key_Up, false, -100, true},
        {QEvent::KeyRelease, Qt::Key_Down, false, 100, true},
        {QEvent::KeyRelease, Qt::Key_Space, false, 0, false},
    };
    for (const auto &k : keys) {
        const qreal before = scroll->property("contentY").toReal();
        QKeyEvent event(k.type, k.key, Qt::NoModifier, QString(), k.repeat);
        // A QKeyEvent starts out accepted. Clearing the flag makes isAccepted() tell whether
        // something took the key.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&qml.window, &event);
        EXPECT_EQ(scroll->property("contentY").toReal() - before, k.moved) << k.key;
        EXPECT_EQ(event.isAccepted(), k.handled) << k.key << " " << k.type;
    }
    // The moves add up to -100 - 100 + 100 = -100. The Down key is tried 200 above the end, so its
    // step is not cut short by the bottom edge.
    EXPECT_EQ(scroll->property("contentY").toReal(), end - 100);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HelpAboutPagesTest, TheTailOfALogIsItsLastLines)
{
    // A break ends a line and does not open another: "a\nb\n" is two lines, while in "a\nb\nc" the
    // unfinished c counts, so the last two are b and c. A carriage return before the break is
    // dropped, an empty file gives no lines rather than one empty line, and multi-byte characters
    // must come back whole.
    const struct
    {
        const char *what;
        QByteArray text;
        int count;
        QStringList lines;
    } cases[] = {
        {"fewer lines", "a\nb\n", 5, {"a", "b"}},
        {"no last break", "a\nb\nc", 2, {"b", "c"}},
        {"windows breaks", "a\r\nb\r\nc\r\n", 2, {"b", "c"}},
        {"empty", "", 5, {}},
        {"Chinese", "第一行\n第二行\n", 1, {"第二行"}},
    };
    for (const auto &c : cases) {
        const QString path = dir.write(QStringLiteral("tail.log"), c.text);
        EXPECT_EQ(LogViewerController::lastLines(path, c.count), c.lines) << c.what;
    }
    // A line break exactly at a read block's edge.
    QByteArray big(64 * 1024 - 1, 'x');
    // The file is now 65535 + 6 = 65541 bytes, with the first break at index 65535, the last byte
    // of the first 64 KiB.
    big += "\nlast\n";
    EXPECT_EQ(LogViewerController::lastLines(dir.write(QStringLiteral("big.log"), big), 1),
        QStringList{"last"});
    // Asking for two lines brings back the long one, which must have all its 65535 characters,
    // with none lost or doubled where blocks join.
    EXPECT_EQ(LogViewerController::lastLines(dir.write(QStringLiteral("big.log"), big), 2),
        (QStringList{QString(64 * 1024 - 1, u'x'), "last"}));
}

TEST_F(HelpAboutPagesTest, AnEmptyLogFolderSaysNoLogFile)
{
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    // Used without a page: the notice goes to the fixture's toast host.
    LogViewerController controller;
    controller.setDirectory(dir.filePath(QStringLiteral("empty")));
    controller.load();
    EXPECT_EQ(toasts->notice(), QStringLiteral("No log file"));
    EXPECT_TRUE(controller.text().isEmpty());
}

TEST_F(HelpAboutPagesTest, TheDeveloperPageSetsTheLevelAndClearsOnlyTheLocalTables)
{
    const std::shared_ptr<Database> db
        = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
    // Set up before the save calls, which take no database argument of their own.
    LibraryParts library{db};
    LocalSongInfo local;
    local._id = QStringLiteral("0_s1_a");
    local.cachedFilePath = dir.write(QStringLiteral("songs/a.flac"), "audio");
    local.savedLyrics = QStringLiteral("[00:01.00] la");
    wait(saveLocalSongInfo(local));
    // Each of the three tables gets one row: local_song and local_playlist are to be cleared,
    // song_list is the one that must survive.
    wait(saveLocalPlaylistOrder({LocalPlaylistRecord{QStringLiteral("0_s1_p1"), 3}}));
    Playlist playlist;
    playlist.serverId = QStringLiteral("s1");
    playlist.itemId = QStringLiteral("p1");
    playlist.name = QStringLiteral("通勤");
    wait(savePlaylistRecord(PlaylistRecord::fromPlaylist(playlist)));
    // The table name is joined into the SQL because a bound parameter cannot stand for a name;
    // pass literals only. COUNT(*) gives one row even for an empty table, so the result can be
    // dereferenced.
    const auto count = [&](const char *table) {
        return wait(db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
            ->value(QStringLiteral("n"))
            .toInt();
    };

    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "DeveloperPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *menu = findItem(page, QStringLiteral("logLevelMenu"));
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("INFO"));
    // Stands for picking an entry in the menu; true is the value behind DEBUG. The signal's
    // argument has to be wrapped as a QVariant to match.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(true)));
    EXPECT_EQ(stored("other").value("debugMode"), QJsonValue(true));
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("DEBUG"));
    EXPECT_EQ(toasts->toasts().last().toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Saved successfully, effective on next launch"));
    EXPECT_FALSE(shown(findItem(page, QStringLiteral("audioDeviceSection"))))
        << "no known device: no section";

    // Cancel keeps everything; the question says the files stay on disk.
    click(findItem(page, QStringLiteral("clearDatabaseRow")));
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    const QVariantMap question = dialogs->contentProperties();
    EXPECT_EQ(question.value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    EXPECT_TRUE(question.value(QStringLiteral("message")).toString().contains(u"stay on disk"));
    EXPECT_TRUE(
        question.value(QStringLiteral("message")).toString().endsWith(u"Continue Operation?"));
    dialogs->close(false);
    // Lets the work waiting on the answer run to its end; counting at once could pass simply
    // because a delete had not happened yet.
    settle();
    EXPECT_EQ(count("local_song"), 1);
    // Runs the timers the hosts have pending, so what the first question left behind is finished
    // before the second is asked.
    timers.fireAll();

    click(findItem(page, QStringLiteral("clearDatabaseRow")));
    // isOpen() is asked for as well, so that the answer goes to a dialog that is really open and
    // not to content left from the first one.
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent() && dialogs->isOpen(); }));
    dialogs->close(true);
    // The success message comes after the deletes, so waiting for it makes the counts below
    // meaningful. The check for an empty list guards last().
    ASSERT_TRUE(spinUntil([&] {
        return !toasts->toasts().isEmpty()
            && toasts->toasts().last().toMap().value(QStringLiteral("message")).toString()
            == QStringLiteral("Operation successful");
    }));
    EXPECT_EQ(count("local_song"), 0);
    EXPECT_EQ(count("local_playlist"), 0);
    EXPECT_EQ(count("song_list"), 1) << "the playlists themselves stay";
    EXPECT_TRUE(QFile::exists(*local.cachedFilePath)) << "no file is deleted";
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HelpAboutPagesTest, AFailedClearSaysSoAndNoSuccess)
{
    // No open database: the delete fails before any SQL runs.
    DeveloperPageController controller;
    // Must exist before the call, so that the log line written during it is caught.
    LogCapture log;
    // The failure comes back as false and does not leave the coroutine as an exception, so a
    // caller has to look at the result.
    EXPECT_FALSE(wait(controller.clearLocalTables()));
    EXPECT_TRUE(log.contains(QStringLiteral("[DeveloperPage] 清除数据库缓存失败：")));
}

TEST_F(HelpAboutPagesTest, TheDeveloperPageListsTheEngineDevicesWithTheSelectedOneMarked)
{
    PlaybackInfoNotifier info;
    CurrentInstance<PlaybackInfoNotifier> infoSlot(info);
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "DeveloperPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The list arrives after the page was loaded, so the section has to appear by itself. The
    // third device has no description, and its name "alsa/x" is expected as the label.
    info.setAudioDevices(PlaybackInfoNotifier::parseDeviceList(QStringLiteral(
        R"([{"name":"auto","description":"Autoselect device"},{"name":"pulse/out","description":"Speakers"},{"name":"alsa/x"}])")));
    info.setAudioDevice(QStringLiteral("pulse/out"));
    EXPECT_TRUE(shown(findItem(page, QStringLiteral("audioDeviceSection"))));
    QStringList labels;
    QStringList marked;
    for (QQuickItem *row : findItems(page, QStringLiteral("audioDeviceRow"))) {
        labels << row->property("label").toString();
        if (row->property("checkMark").toBool())
            marked << row->property("label").toString();
    }
    // Sorting makes the check independent of the row order. It goes by character code, which puts
    // capitals first and "alsa/x" last.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Autoselect device", "Speakers", "alsa/x"}));
    EXPECT_EQ(marked, QStringList{"Speakers"});
    // No local player in use: a tap changes nothing.
    click(findItems(page, QStringLiteral("audioDeviceRow")).first());
    EXPECT_EQ(info.audioDevice(), QStringLiteral("pulse/out"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HelpAboutPagesTest, TheLatestRequestPageShowsItsOwnCopyUntilRefreshed)
{
    // A request that failed without an answer: no code, no response headers, the failure's
    // text as the body.
    setLatestRequestRecord(
        RequestRecord{QStringLiteral("https://lyrics.example/api"), QStringLiteral("GET"),
            {{QStringLiteral("accept"), QStringLiteral("*/*")},
                {QStringLiteral("authorization"), QStringLiteral("***")}},
            std::nullopt, std::nullopt, QStringLiteral("Connection refused")});
    QmlHarness qml;
    QQuickItem *page = showSettings(qml, "LatestRequestPage");
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // Gives "(hidden)" for a section that is not shown, so that a hidden section cannot be
    // mistaken for a visible one with empty text.
    const auto sectionText = [&](const char *name) -> QString {
        QQuickItem *section = findItem(page, QString::fromLatin1(name));
        if (!shown(section))
            return QStringLiteral("(hidden)");
        return findItem(section, QStringLiteral("sectionText"))->property("text").toString();
    };
    EXPECT_EQ(sectionText("addressSection"), QStringLiteral("https://lyrics.example/api"));
    EXPECT_EQ(sectionText("methodSection"), QStringLiteral("GET"));
    // One "name: value" per line, with no break after the last.
    EXPECT_EQ(
        sectionText("requestHeaderSection"), QStringLiteral("accept: */*\nauthorization: ***"));
    EXPECT_EQ(sectionText("responseCodeSection"), QStringLiteral("(hidden)"));
    EXPECT_EQ(sectionText("responseHeaderSection"), QStringLiteral("(hidden)"));
    EXPECT_EQ(sectionText("responseBodySection"), QStringLiteral("Connection refused"));

    // The response headers are present but empty here, while the first record had none at all;
    // both must hide the section. The same goes for the empty request headers and the missing
    // body.
    setLatestRequestRecord(RequestRecord{QStringLiteral("https://lyrics.example/api?2"),
        QStringLiteral("POST"), {}, 404, QMap<QString, QString>{}, std::nullopt});
    EXPECT_EQ(sectionText("methodSection"), QStringLiteral("GET")) << "its own copy";
    click(findItem(page, QStringLiteral("refreshButton")));
    EXPECT_EQ(sectionText("methodSection"), QStringLiteral("POST"));
    EXPECT_EQ(sectionText("requestHeaderSection"), QStringLiteral("(hidden)"));
    EXPECT_EQ(sectionText("responseCodeSection"), QStringLiteral("404"));
    EXPECT_EQ(sectionText("responseHeaderSection"), QStringLiteral("(hidden)")) << "empty";
    EXPECT_EQ(sectionText("responseBodySection"), QStringLiteral("(hidden)"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

} // namespace

#include "help_about_pages_test.moc"
