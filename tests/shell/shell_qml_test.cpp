// The real root view with the desktop shell, on a player manager over the fake back ends: the
// sidebar of two server kinds, the music bar's controls clicked and keyed, the lyric pager,
// the long-audio form, the mini window and the URL viewer's QR code. Every state is saved as a
// screenshot beside the test program; any QML warning fails the test.
#include "media_controls_fixture.h"
#include "support/event_loop.h"

#include "core/i18n/app_locale.h"
#include "core/image/color_palette.h"
#include "core/util/current_instance.h"
#include "core/util/registered.h"
#include "playback/play_service_bloc.h"
#include "service/config/music_server_settings.h"
#include "service/music_service_hub.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/qml_engine.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "shell/version_provider.h"
#include "shell/window/window_bloc.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/picture_bytes.h"
#include "support/test_http_server.h"
#include "views/dialog_host.h"

#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

#include <gtest/gtest.h>

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

QString screenshot(const QImage &image, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

class ShellQml : public MediaControlsTest
{
protected:
    void SetUp() override
    {
        MediaControlsTest::SetUp();
        g_messages.clear();
        g_previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        engine.reset();
        managerSlot.reset();
        windowSlot.reset();
        windowBloc.reset();
        barSlot.reset();
        bar.reset();
        sidebarSlot.reset();
        sidebar.reset();
        qInstallMessageHandler(g_previous);
        QStringList warnings;
        for (const QString &m : std::as_const(g_messages)) {
            if (!m.contains(QLatin1String("XDG_RUNTIME_DIR"))
                && !m.contains(QLatin1String("GL context"))
                && !m.contains(QLatin1String("This plugin does not support")))
                warnings << m;
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        MediaControlsTest::TearDown();
    }

    // `playerLater`: the player manager comes after the root view, as at the app's start.
    void load(MusicServerType type, bool directMode, bool playerLater = false)
    {
        Sidebar::Environment env;
        env.hasService = [] { return true; };
        env.readInputs = [type, directMode] {
            SidebarInputs in;
            in.serverType = type;
            in.directMode = directMode;
            in.userName = QStringLiteral("ana");
            return in;
        };
        env.currentServerId = [] { return QStringLiteral("srv1"); };
        sidebar = std::make_unique<Sidebar>(env);
        sidebarSlot.emplace(*sidebar);
        Playlist mine;
        mine.itemId = QStringLiteral("p1");
        mine.name = QStringLiteral("通勤路上");
        mine.owner = QStringLiteral("ana");
        Playlist night = mine;
        night.itemId = QStringLiteral("p2");
        night.name = QStringLiteral("Late night jazz");
        sidebar->setPlaylists({mine, night});
        sidebar->setDownloadCount(150);

        MusicBarModel::Environment barEnv;
        barEnv.rewindSeconds = [] { return qint64(15); };
        barEnv.longAudioMinMinutes = [] { return qint64(7); };
        barEnv.darkAppearance = [this] { return barDark; };
        barEnv.setFavourite = [this](QStringList ids, bool on) -> QCoro::Task<bool> {
            favourites << ids.join(',') + (on ? "+" : "-");
            co_return true;
        };
        bar = std::make_unique<MusicBarModel>(barEnv);
        barSlot.emplace(*bar);
        if (!playerLater) {
            bar->attach(manager.get());
            managerSlot.emplace(*manager); // the transport buttons find the app's player
        }

        frame = {};
        windowBloc = std::make_unique<WindowBloc>(
            WindowBloc::Environment{&frame, [this] { ++frameSaves; }, {}});
        windowSlot.emplace(*windowBloc);

        engine = std::make_unique<QQmlApplicationEngine>();
        QObject::connect(
            engine.get(), &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
                for (const QQmlError &w : warnings)
                    g_messages << w.toString();
            });
        setUpQmlEngine(*engine);
        engine->load(rootViewUrl());
        ASSERT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        windowBloc->attach(window);
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (playerLater) {
            bar->attach(manager.get());
            managerSlot.emplace(*manager);
        }
    }
    QImage grab()
    {
        // Only for the picture a person looks at: the running transitions end before the
        // grab. No check reads the image.
        QTest::qWait(200);
        return window->grabWindow();
    }
    static void collectItems(QQuickItem *root, QList<QQuickItem *> &items)
    {
        for (QQuickItem *child : root->childItems()) {
            items << child;
            collectItems(child, items);
        }
    }
    QQuickItem *find(const QString &name, bool visibleOnly = true) const
    {
        QList<QQuickItem *> all;
        collectItems(window->contentItem(), all);
        for (QQuickItem *item : std::as_const(all)) {
            if (item->objectName() == name && (!visibleOnly || item->isVisible()))
                return item;
        }
        return nullptr;
    }
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint centre
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(window, centre);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    }
    void hover(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint centre
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(window, centre - QPoint(5, 0));
        QTest::mouseMove(window, centre);
        ::settle();
    }

    std::unique_ptr<Sidebar> sidebar;
    std::optional<CurrentInstance<Sidebar>> sidebarSlot;
    std::unique_ptr<MusicBarModel> bar;
    std::optional<CurrentInstance<MusicBarModel>> barSlot;
    WindowFrameSettings frame;
    int frameSaves = 0;
    std::unique_ptr<WindowBloc> windowBloc;
    std::optional<CurrentInstance<WindowBloc>> windowSlot;
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
    Registered<Router> router{nullptr};
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QStringList favourites;
    bool barDark = true;
};

TEST_F(ShellQml, ASubsonicServerInDirectModeWithTheFavouritesHighlighted)
{
    load(MusicServerType::subsonic, true);
    EXPECT_NE(find(QStringLiteral("sidebarRow_16")), nullptr) << "Radio";
    EXPECT_EQ(find(QStringLiteral("sidebarRow_7")), nullptr) << "no Folders in direct mode";
    EXPECT_EQ(find(QStringLiteral("sidebarRow_6")), nullptr) << "no Album Artist";

    click(find(QStringLiteral("sidebarRow_10")));
    spinUntil([&] { return router.get().currentMap().value("name") == QStringLiteral("songs"); });
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("songs"));
    QQuickItem *favourites = find(QStringLiteral("sidebarRow_10"));
    ASSERT_NE(favourites, nullptr);
    EXPECT_TRUE(favourites->property("selected").toBool());
    QQuickItem *badge = find(QStringLiteral("downloadBadge"));
    ASSERT_NE(badge, nullptr) << "150 downloads waiting";
    screenshot(grab(), QStringLiteral("shell_subsonic_direct"));
}

// A playlist row shows the playlist's own cover where its server kind gives playlists covers
// (loaded from the server through the cover cache; the placeholder when the server has none) and
// the placeholder where the kind has none.
TEST_F(ShellQml, PlaylistRowsShowTheirCoversWhereTheKindHasThem)
{
    HttpParts http;
    Registered<CustomCacheManager> caches;
    Registered<MusicServiceHub> hub;
    wait(http->init({}, QStringLiteral("tonvale-test")));
    TestHttpServer server;
    // A picture for the cover the server named, none for an id of its own making.
    server.on(QStringLiteral("/rest/getCoverArt"),
        [](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
            if (request.query.queryItemValue(QStringLiteral("id")) == u"pl-1")
                TestHttpServer::respond(
                    responder, {200, pictureBytes(QStringLiteral("road")), "image/png", {}});
            else
                TestHttpServer::respond(responder, {404, "Not Found", "text/plain", {}});
        });
    ServerCredential login;
    login.username = QStringLiteral("ana");
    login.password = QStringLiteral("secret");
    MusicServerSettings servers;
    const QString subsonicId
        = servers
              .putServer(ServerConfig::init(
                  {login}, {HostInfo{server.baseUrl() + "/"}}, MusicServerType::subsonic))
              .id;
    const QString stationId
        = servers
              .putServer(ServerConfig::init(
                  {login}, {HostInfo{server.baseUrl() + "/"}}, MusicServerType::audioStation))
              .id;
    servers.currentServerId = subsonicId;
    wait(hub->init(&servers));
    const auto stopHub = qScopeGuard([&] { wait(hub->init(nullptr)); });

    load(MusicServerType::subsonic, false);
    Playlist road;
    road.setOrigin(MusicServerType::subsonic, subsonicId);
    road.itemId = QStringLiteral("p1");
    road.name = QStringLiteral("Road");
    road.owner = QStringLiteral("ana");
    road.coverArtId = QStringLiteral("pl-1");
    Playlist bare = road;
    bare.itemId = QStringLiteral("p2");
    bare.name = QStringLiteral("No cover of its own");
    bare.coverArtId.reset();
    Playlist station;
    station.setOrigin(MusicServerType::audioStation, stationId);
    station.itemId = QStringLiteral("playlist_personal_normal/1");
    station.name = QStringLiteral("Station");
    station.owner = QStringLiteral("ana");
    sidebar->setPlaylists({road, bare, station});

    const auto items = [&](const char *name) {
        QList<QQuickItem *> all;
        collectItems(window->contentItem(), all);
        QList<QQuickItem *> named;
        for (QQuickItem *item : std::as_const(all))
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                named << item;
        return named;
    };
    const auto sourceOf = [](QQuickItem *cover) {
        QObject *controller = cover->property("controller").value<QObject *>();
        return controller ? controller->property("source").toString() : QString();
    };
    QList<QQuickItem *> covers;
    ASSERT_TRUE(spinUntil([&] {
        covers = items("sidebarPlaylistCover");
        return covers.size() == 2
            && std::any_of(covers.cbegin(), covers.cend(),
                [&](QQuickItem *c) { return !sourceOf(c).isEmpty(); });
    })) << "the Subsonic playlists' rows hold cover views, one loads its picture";
    EXPECT_EQ(items("sidebarPlaylistPlaceholder").size(), 1) << "Audio Station has no covers";
    // The loads have ended: the cover the server named shows, the other row keeps its
    // placeholder; the Audio Station playlist was never asked for.
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(covers.cbegin(), covers.cend(), [](QQuickItem *c) {
            QObject *controller = c->property("controller").value<QObject *>();
            return controller && controller->property("loaded").toBool();
        });
    }));
    EXPECT_EQ(std::count_if(covers.cbegin(), covers.cend(),
                  [&](QQuickItem *c) { return !sourceOf(c).isEmpty(); }),
        1);
    QStringList asked;
    for (const auto &r : server.requestsTo(QStringLiteral("/rest/getCoverArt")))
        asked << r.query.queryItemValue(QStringLiteral("id"));
    EXPECT_TRUE(asked.contains(QStringLiteral("pl-1"))) << asked.join(' ').toStdString();
    EXPECT_FALSE(asked.contains(station.itemId)) << asked.join(' ').toStdString();
    screenshot(grab(), QStringLiteral("sidebar_playlist_covers"));
}

TEST_F(ShellQml, AnEmbyServerWithItsOwnEntries)
{
    load(MusicServerType::emby, false);
    EXPECT_NE(find(QStringLiteral("sidebarRow_6")), nullptr) << "Album Artist";
    EXPECT_NE(find(QStringLiteral("sidebarRow_7")), nullptr) << "Folders";
    EXPECT_EQ(find(QStringLiteral("sidebarRow_16")), nullptr) << "no Radio";
    click(find(QStringLiteral("sidebarRow_4")));
    spinUntil([&] { return router.get().currentMap().value("name") == QStringLiteral("albums"); });
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("albums"));
    EXPECT_TRUE(find(QStringLiteral("sidebarRow_4"))->property("selected").toBool());
    // A page that the sidebar does not lead to: nothing stays highlighted.
    router.get().push(QStringLiteral("/settings"));
    spinUntil([&] { return !find(QStringLiteral("sidebarRow_4"))->property("selected").toBool(); });
    EXPECT_FALSE(find(QStringLiteral("sidebarRow_4"))->property("selected").toBool());
    router.get().pop();
    screenshot(grab(), QStringLiteral("shell_emby"));
}

TEST_F(ShellQml, TheMusicBarControlsActOnThePlayer)
{
    load(MusicServerType::navidrome, false);
    playQueue(3, 0);
    setPlaying(true);
    ASSERT_TRUE(bar->hasSong());

    click(find(QStringLiteral("playModeButton")));
    EXPECT_TRUE(spinUntil([&] { return bar->playMode() == int(PlayMode::shuffle); }));
    click(find(QStringLiteral("favouriteButton")));
    EXPECT_EQ(favourites.size(), 1);

    // Over the middle the texts and the transport buttons replace the pager.
    EXPECT_NE(find(QStringLiteral("queueTitlePager")), nullptr);
    hover(find(QStringLiteral("musicBarMiddle")));
    QQuickItem *title = nullptr;
    spinUntil([&] { return (title = find(QStringLiteral("musicBarTitle"))) != nullptr; });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), manager->currentItem()->title);
    const QString first = manager->currentItem()->itemId;
    click(find(QStringLiteral("rightButton")));
    settleRefresh();
    EXPECT_TRUE(spinUntil([&] { return manager->currentItem()->itemId != first; }));
    local->clearCalls();
    click(find(QStringLiteral("playButton")));
    EXPECT_TRUE(spinUntil([&] { return local->calls().contains(QStringLiteral("pause")); }))
        << local->calls().join(' ').toStdString();
    screenshot(grab(), QStringLiteral("music_bar_hovered"));

    // The keyboard: Tab reaches the buttons, Space presses them.
    QQuickItem *mode = find(QStringLiteral("playModeButton"));
    mode->forceActiveFocus(Qt::TabFocusReason);
    const int before = bar->playMode();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return bar->playMode() != before; }));
    QQuickItem *seek = find(QStringLiteral("seekBar"));
    ASSERT_NE(seek, nullptr);
    seek->forceActiveFocus(Qt::TabFocusReason);
    local->clearCalls();
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(spinUntil([&] {
        for (const QString &c : local->calls())
            if (c.startsWith(QStringLiteral("seek(")))
                return true;
        return false;
    })) << "the seek line moves with the arrow keys";
}

TEST_F(ShellQml, TheMusicBarTintFollowsThePlayingSongsCover)
{
    load(MusicServerType::navidrome, false);
    playQueue(2, 0);
    settleRefresh();
    QQuickItem *host = find(QStringLiteral("coverAccentBackground"));
    QQuickItem *background = find(QStringLiteral("musicBarBackground"));
    ASSERT_NE(host, nullptr);
    ASSERT_NE(background, nullptr);
    const auto hostColour = [&] { return host->property("colour").value<QColor>(); };
    const QColor seed = QColor::fromRgba(coverAccentColour(std::nullopt));
    EXPECT_TRUE(spinUntil([&] { return hostColour() == seed; }));

    // Covers of each kind: a muted grey-green one, a vivid red one without muted parts, one
    // whose palette is empty; each item carries the palette the queue worked out for it.
    const auto picture = [](QColor colour) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        return ColorPalette::fromImage(image);
    };
    struct Case
    {
        const char *name;
        std::optional<ColorPalette> palette;
        double hue; // of the tint, in degrees; below 0: the seed's
    };
    const Case cases[] = {
        {"muted", picture(QColor(0x70, 0x90, 0x70)), 120},
        {"vibrant", picture(QColor(0xE0, 0x10, 0x10)), 0},
        {"no swatch", picture(Qt::white), -1},
        {"no palette", std::nullopt, -1},
    };
    for (const Case &c : cases) {
        std::optional<AudioInfo> item = manager->currentItem();
        ASSERT_TRUE(item);
        item->artwork.colours = c.palette;
        Q_EMIT manager->currentItemChanged(item);
        const QColor target = QColor::fromRgba(coverAccentColour(c.palette));
        EXPECT_TRUE(spinUntil([&] { return hostColour() == target; })) << c.name;
        EXPECT_NEAR(target.lightnessF(), 0.32, 0.01) << c.name;
        const QColor tint = background->property("color").value<QColor>();
        const double hue = c.hue < 0 ? seed.hslHueF() * 360 : c.hue;
        EXPECT_NEAR(tint.hslHueF() * 360, hue, 4) << c.name;
        screenshot(grab(), QStringLiteral("music_bar_tint_") + QString::fromLatin1(c.name));
    }
}

TEST_F(ShellQml, ThePlayButtonFollowsAPlayerThatStartsAfterTheBar)
{
    load(MusicServerType::navidrome, false, true);
    playQueue(3, 0);
    setPlaying(true);
    hover(find(QStringLiteral("musicBarMiddle")));
    QQuickItem *play = nullptr;
    spinUntil([&] { return (play = find(QStringLiteral("playButton"))) != nullptr; });
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(spinUntil([&] {
        return play->property("iconSource").toString().endsWith(QStringLiteral("pause.svg"));
    })) << play->property("iconSource").toString().toStdString();
    setPlaying(false);
    EXPECT_TRUE(spinUntil([&] {
        return play->property("iconSource").toString().endsWith(QStringLiteral("play.svg"));
    }));
    // The button acts on the player too.
    local->clearCalls();
    click(play);
    EXPECT_TRUE(spinUntil([&] { return local->calls().contains(QStringLiteral("play")); }))
        << local->calls().join(' ').toStdString();
}

// The contrast ratio of two colours (WCAG): 4.5 and more reads well.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(ShellQml, TheQueueSheetPlaysRemovesAndClosesInTheDarkTheme)
{
    Registered<Theme> theme{nullptr};
    ThemeSettings dark;
    dark.themeType = ThemeType::darkTheme;
    applyThemeSettings(theme.get(), dark, true);
    PlayQueueBloc queueBloc(manager.get());
    CurrentInstance<PlayQueueBloc> queueSlot(queueBloc);
    load(MusicServerType::navidrome, false);
    playQueue(4, 1);
    setPlaying(true);

    click(find(QStringLiteral("queueButton")));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("queueRow_3")) != nullptr; }));
    // The sheet turns its list to the current entry once it has a height (a later call).
    spinUntil([&] {
        QQuickItem *mark = find(QStringLiteral("queuePlayingMark"));
        return mark && mark->parentItem()->parentItem()->objectName() == u"queueRow_0"
            && find(QStringLiteral("queueCount"))->property("text").toString() == u"(4)";
    });
    EXPECT_EQ(find(QStringLiteral("queueCount"))->property("text").toString(), u"(4)");
    // The current entry is marked as playing; the text of the others reads on the sheet.
    QQuickItem *sheet = find(QStringLiteral("queueSheet"));
    ASSERT_NE(sheet, nullptr);
    QQuickItem *playing = find(QStringLiteral("queuePlayingMark"));
    ASSERT_NE(playing, nullptr);
    // The player starts a queue at its first entry (the list turned to the chosen song).
    EXPECT_EQ(playing->parentItem()->parentItem()->objectName(), u"queueRow_0");
    const QColor background = sheet->property("color").value<QColor>();
    EXPECT_LT(background.lightnessF(), 0.3) << "a dark sheet in the dark theme";
    QQuickItem *title = find(QStringLiteral("queueRowTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(contrast(title->property("color").value<QColor>(), background), 4.5);
    screenshot(grab(), QStringLiteral("queue_sheet_dark"));

    // A tap plays that entry.
    local->clearCalls();
    click(find(QStringLiteral("queueRow_3")));
    EXPECT_TRUE(spinUntil([&] { return manager->currentIndex() == 3; }));
    EXPECT_TRUE(spinUntil([&] { return local->calls().contains(QStringLiteral("play")); }))
        << local->calls().join(' ').toStdString();
    // The cross takes an entry out.
    QQuickItem *firstRow = find(QStringLiteral("queueRow_0"));
    ASSERT_NE(firstRow, nullptr);
    QQuickItem *remove = nullptr;
    QList<QQuickItem *> all;
    collectItems(firstRow, all);
    for (QQuickItem *item : std::as_const(all))
        if (item->objectName() == u"queueRemoveButton")
            remove = item;
    click(remove);
    EXPECT_TRUE(spinUntil([&] { return manager->queueItems().size() == 3; }));
    EXPECT_TRUE(spinUntil(
        [&] { return find(QStringLiteral("queueCount"))->property("text").toString() == u"(3)"; }));
    EXPECT_EQ(find(QStringLiteral("queueRow_3")), nullptr);

    // Esc closes it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("queueSheet")) == nullptr; }));
}

// What the eye sees of a colour with alpha laid over another.
QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a),
        top.greenF() * a + below.greenF() * (1 - a), top.blueF() * a + below.blueF() * (1 - a));
}

TEST_F(ShellQml, TheQueuePagerReadsOnTheBarWhateverLiesUnderIt)
{
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        barDark = dark;
        load(MusicServerType::navidrome, false);
        playQueue(3, 0);
        QQuickItem *background = find(QStringLiteral("musicBarBackground"));
        QQuickItem *pager = find(QStringLiteral("queueTitlePager"));
        ASSERT_NE(background, nullptr);
        ASSERT_NE(pager, nullptr);
        const QColor tint = background->property("color").value<QColor>();
        // What lies under the bar (a row's dark text on a light page) does not read through.
        EXPECT_LT(contrast(over(tint, Qt::white), over(tint, Qt::black)), 1.5);
        for (const QColor &page : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor seen = over(tint, page);
            EXPECT_GE(contrast(pager->property("textColor").value<QColor>(), seen), 4.5);
            EXPECT_GE(
                contrast(over(pager->property("secondaryColor").value<QColor>(), seen), seen), 4.5);
        }
        screenshot(
            grab(), dark ? QStringLiteral("music_bar_dark") : QStringLiteral("music_bar_light"));
        engine.reset();
    }
}

TEST_F(ShellQml, StockControlsTakeTheDarkThemesColours)
{
    Registered<Theme> theme{nullptr};
    ThemeSettings dark;
    dark.themeType = ThemeType::darkTheme;
    applyThemeSettings(theme.get(), dark, true);
    load(MusicServerType::navidrome, false);
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport QtQuick.Controls\nColumn { Button { text: \"Back\" }"
                      " ItemDelegate { text: \"https://a\"; highlighted: true } }",
        QUrl());
    auto *made = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    made->setParentItem(window->contentItem());
    const QList<QQuickItem *> controls = made->childItems();
    ASSERT_EQ(controls.size(), 2);
    for (QQuickItem *control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        QObject *palette = control->property("palette").value<QObject *>();
        ASSERT_NE(palette, nullptr);
        const QColor button = palette->property("button").value<QColor>();
        const QColor text = palette->property("buttonText").value<QColor>();
        EXPECT_LT(button.lightnessF(), 0.4) << "a dark button on a dark page";
        EXPECT_GE(contrast(text, button), 4.5);
        EXPECT_GE(contrast(palette->property("highlightedText").value<QColor>(),
                      palette->property("highlight").value<QColor>()),
            4.5);
        EXPECT_GE(contrast(palette->property("text").value<QColor>(),
                      palette->property("light").value<QColor>()),
            4.5);
    }
    screenshot(grab(), QStringLiteral("stock_controls_dark"));
    delete made;
}

// The texts of the key hints of the menu rows now shown, by the rows' texts.
QMap<QString, QString> shownHints(QQuickItem *root)
{
    QMap<QString, QString> hints;
    QList<QQuickItem *> all;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            all << child;
            walk(child);
        }
    };
    walk(root);
    for (QQuickItem *item : std::as_const(all)) {
        if (item->objectName() != QLatin1String("shortcutHint") || !item->isVisible())
            continue;
        QQuickItem *row = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
        hints.insert(
            row ? row->property("text").toString() : QString(), item->property("text").toString());
    }
    return hints;
}

TEST_F(ShellQml, RightClicksOpenTheMenusAndMenusShowTheirKeys)
{
    load(MusicServerType::navidrome, false);
    playQueue(3, 0);
    setPlaying(true);
    ASSERT_TRUE(bar->hasSong());
    const auto rightClick = [&](QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        const QPoint centre
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(window, centre);
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centre);
        ::settle(); // the click is delivered at once; a menu opens from its handler
    };
    QObject *root = engine->rootObjects().constFirst();

    // The music bar's menu, with the keys of the same actions.
    auto *barMenu = root->findChild<QObject *>(QStringLiteral("musicBarMenu"));
    ASSERT_NE(barMenu, nullptr);
    rightClick(find(QStringLiteral("musicBarCover")));
    spinUntil([&] {
        return barMenu->property("opened").toBool() || barMenu->property("visible").toBool();
    });
    ASSERT_TRUE(barMenu->property("opened").toBool() || barMenu->property("visible").toBool());
    QMap<QString, QString> hints = shownHints(window->contentItem());
    EXPECT_EQ(hints.value(QStringLiteral("Play/Pause")), QStringLiteral("Space"));
    EXPECT_EQ(hints.value(QStringLiteral("Previous")), QStringLiteral("Ctrl+Left"));
    EXPECT_EQ(hints.value(QStringLiteral("Next")), QStringLiteral("Ctrl+Right"));
    EXPECT_EQ(hints.value(QStringLiteral("Add to Favorites")), QStringLiteral("Ctrl+L"));
    screenshot(grab(), QStringLiteral("music_bar_menu"));
    click(find(QStringLiteral("musicBarMenu_favourite")));
    EXPECT_EQ(favourites, QStringList{bar->itemId() + QLatin1Char('+')});
    EXPECT_TRUE(spinUntil([&] { return !barMenu->property("visible").toBool(); }));

    // The playlists' menu opens from their header and from a playlist's row.
    auto *addMenu = root->findChild<QObject *>(QStringLiteral("playlistAddMenu"));
    ASSERT_NE(addMenu, nullptr);
    QQuickItem *header = find(QStringLiteral("sidebarRow_14"));
    if (!header)
        header = find(QStringLiteral("sidebarRow_13"));
    rightClick(header);
    EXPECT_TRUE(addMenu->property("visible").toBool()) << "right click on the playlists' header";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !addMenu->property("visible").toBool(); }));
    rightClick(find(QStringLiteral("sidebarRow_15")));
    EXPECT_TRUE(addMenu->property("visible").toBool()) << "right click on a playlist";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !addMenu->property("visible").toBool(); }));
    rightClick(find(QStringLiteral("sidebarRow_10")));
    EXPECT_FALSE(addMenu->property("visible").toBool()) << "no menu on the other entries";

    // The window's menu bar shows the keys of its items.
    MenuBarController::Environment menuEnv;
    menuEnv.playMode = [] { return PlayMode::all; };
    menuEnv.switchPlayMode = [](PlayMode) {};
    // Lives as long as the window, as in the app.
    auto *menus = new MenuBarController(menuEnv, window);
    window->setProperty("menuBarController", QVariant::fromValue(menus));
    QQuickItem *playControl = nullptr;
    spinUntil([&] {
        QList<QQuickItem *> all;
        collectItems(window->contentItem(), all);
        for (QQuickItem *item : std::as_const(all)) {
            if (QString::fromLatin1(item->metaObject()->className()).contains("MenuBarItem")
                && item->property("text").toString() == QLatin1String("Play Control"))
                playControl = item;
        }
        return playControl != nullptr;
    });
    ASSERT_NE(playControl, nullptr);
    auto *playMenu = playControl->property("menu").value<QObject *>();
    ASSERT_NE(playMenu, nullptr);
    click(playControl);
    spinUntil([&] {
        return playMenu->property("opened").toBool()
            && !shownHints(window->contentItem()).value(QStringLiteral("Play/Pause")).isEmpty();
    });
    hints = shownHints(window->contentItem());
    EXPECT_EQ(hints.value(QStringLiteral("Play/Pause")), QStringLiteral("Space"));
    EXPECT_EQ(hints.value(QStringLiteral("Volume Up")), QStringLiteral("Ctrl+Up"));
    EXPECT_EQ(hints.value(QStringLiteral("Like Song")), QStringLiteral("Ctrl+L"));
    EXPECT_FALSE(hints.contains(QStringLiteral("Play Mode"))) << "a submenu has no keys";
    screenshot(grab(), QStringLiteral("menu_bar_play_control"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !playMenu->property("visible").toBool(); }));
}

TEST_F(ShellQml, TheKeyboardReachesTheCoverTheTitleAndTheTransport)
{
    load(MusicServerType::navidrome, false);
    playQueue(3, 0);
    setPlaying(true);
    ASSERT_TRUE(bar->hasSong());

    QQuickItem *cover = find(QStringLiteral("musicBarCover"));
    ASSERT_NE(cover, nullptr);
    cover->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return bar->nowPlayingPanelShown(); }));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !bar->nowPlayingPanelShown(); }));

    // Tab from the cover enters the middle: the texts and the transport buttons replace the
    // pager without the pointer, and the next stops are the title and the buttons.
    QQuickItem *middle = cover->nextItemInFocusChain(true);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->objectName(), QStringLiteral("musicBarMiddle"));
    middle->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("rightButton")) != nullptr; }))
        << "the transport buttons show while the focus is in the middle";
    EXPECT_EQ(find(QStringLiteral("queueTitlePager")), nullptr);
    QStringList stops;
    QQuickItem *item = middle;
    for (int i = 0; i < 5 && item; ++i) {
        item = item->nextItemInFocusChain(true);
        if (item)
            stops << item->objectName();
    }
    EXPECT_TRUE(stops.contains(QStringLiteral("musicBarTitle"))) << stops.join(' ').toStdString();
    EXPECT_TRUE(stops.contains(QStringLiteral("rightButton"))) << stops.join(' ').toStdString();

    const QString first = manager->currentItem()->itemId;
    find(QStringLiteral("rightButton"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    settleRefresh();
    EXPECT_TRUE(spinUntil([&] { return manager->currentItem()->itemId != first; }));

    find(QStringLiteral("musicBarTitle"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return bar->nowPlayingPanelShown(); }))
        << "the title opens the panel";
}

TEST_F(ShellQml, TheLyricPagerAndTheLongAudioForm)
{
    load(MusicServerType::subsonic, false);
    playQueue(3, 1, PlayMode::all, std::chrono::minutes(40));
    ASSERT_TRUE(bar->isLongAudio());
    LyricsLines lines;
    lines.songId = manager->currentItem()->id;
    lines.prevLine = QStringLiteral("窗外的麻雀 在电线杆上多嘴");
    lines.currentLine = QStringLiteral("你说这一句 很有夏天的感觉");
    lines.nextLine = QStringLiteral("手中的铅笔 在纸上来来回回");
    bar->setLines(lines);
    QQuickItem *top = nullptr;
    spinUntil([&] {
        top = find(QStringLiteral("pagerTopLine"));
        return top && top->property("text").toString() == *lines.currentLine;
    });
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->property("text").toString(), *lines.currentLine);
    screenshot(grab(), QStringLiteral("music_bar_lyrics"));

    hover(find(QStringLiteral("musicBarMiddle")));
    QQuickItem *left = nullptr;
    spinUntil([&] { return (left = find(QStringLiteral("leftButton"))) != nullptr; });
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->property("iconSource").toString().endsWith(QStringLiteral("replay.svg")))
        << "the rewind icon of a rewind other than 10 s";
    screenshot(grab(), QStringLiteral("music_bar_long_audio"));
}

TEST_F(ShellQml, TheMiniWindowAndBack)
{
    load(MusicServerType::subsonic, false);
    playQueue(2, 0);
    window->resize(1200, 800);
    ASSERT_TRUE(spinUntil([&] { return window->width() == 1200; }));
    const int saves = frameSaves;
    windowBloc->windowSizeChanged(); // the save runs from a zero timer
    spinUntil([&] { return frameSaves > saves; });
    EXPECT_EQ(frame.width, 1200.0);
    click(find(QStringLiteral("miniWindowButton")));
    spinUntil([&] { return windowBloc->isMini() && window->size() == QSize(300, 50); });
    EXPECT_TRUE(windowBloc->isMini());
    EXPECT_EQ(window->size(), QSize(300, 50));
    QQuickItem *miniBar = find(QStringLiteral("miniWindowBar"));
    ASSERT_NE(miniBar, nullptr);
    EXPECT_FALSE(find(QStringLiteral("shellLayout"))) << "the shell is hidden";
    screenshot(grab(), QStringLiteral("mini_window"));

    click(find(QStringLiteral("miniClose")));
    spinUntil([&] { return !window->isVisible(); });
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(windowBloc->isMini());
    windowBloc->showAndRaise();
    EXPECT_EQ(window->size(), QSize(1200, 800));
}

TEST_F(ShellQml, TheNowPlayingPanelsTopBarHoldsTheOutputDeviceButton)
{
    load(MusicServerType::subsonic, false);
    playQueue(2, 0);
    EXPECT_EQ(find(QStringLiteral("outputDeviceButton")), nullptr) << "not in the music bar";
    click(find(QStringLiteral("musicBarCover")));
    spinUntil([&] { return bar->nowPlayingPanelShown(); });
    ASSERT_TRUE(bar->nowPlayingPanelShown());
    // The layer's content is made the first time it opens, and slides in over 200 ms.
    spinUntil([&] { return find(QStringLiteral("nowPlayingTopBar")) != nullptr; });
    QQuickItem *topBar = find(QStringLiteral("nowPlayingTopBar"));
    ASSERT_NE(topBar, nullptr);
    QQuickItem *device = find(QStringLiteral("outputDeviceButton"));
    ASSERT_NE(device, nullptr);
    QQuickItem *mini = find(QStringLiteral("nowPlayingMiniWindowButton"));
    ASSERT_NE(mini, nullptr);
    // At the right of the bar: the device button, then the mini-window button.
    const qreal deviceX = device->mapToScene({0, 0}).x();
    EXPECT_GT(deviceX, window->width() / 2.0);
    EXPECT_LT(deviceX, mini->mapToScene({0, 0}).x());
    // Nothing of a page toolbar is drawn over the panel's own buttons.
    const QRectF deviceRect
        = device->mapRectToScene(QRectF(0, 0, device->width(), device->height()));
    for (const char *name : {"themeSettingsButton", "settingsButton", "miniWindowButton"}) {
        QList<QQuickItem *> all;
        collectItems(find(QStringLiteral("nowPlayingPanel")), all);
        for (QQuickItem *item : std::as_const(all)) {
            if (item->objectName() != QLatin1String(name) || !item->isVisible())
                continue;
            EXPECT_FALSE(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                             .intersects(deviceRect))
                << name << " over the output-device button";
        }
    }
    screenshot(grab(), QStringLiteral("now_playing_panel"));

    click(mini);
    spinUntil([&] { return windowBloc->isMini(); });
    EXPECT_TRUE(windowBloc->isMini());
    windowBloc->restoreWindow();
    QQuickItem *close = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return !windowBloc->isMini()
            && (close = find(QStringLiteral("nowPlayingCloseButton"))) != nullptr;
    }));
    click(close);
    spinUntil([&] { return !bar->nowPlayingPanelShown(); });
    EXPECT_FALSE(bar->nowPlayingPanelShown());
}

// Whatever pushes a page while the now-playing layer is up (a link of the layer, a menu, a
// hotkey), the layer makes way and the page is seen; pushing the layer's own route keeps it.
TEST_F(ShellQml, APagePushedFromTheNowPlayingLayerIsShown)
{
    load(MusicServerType::subsonic, false);
    playQueue(2, 0);
    click(find(QStringLiteral("musicBarCover")));
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *layer = find(QStringLiteral("nowPlayingOverlayLayer"));
        return bar->nowPlayingPanelShown() && layer && layer->y() == 0;
    }));
    ASSERT_TRUE(router.get().push(QStringLiteral("/now_playing")));
    EXPECT_TRUE(bar->nowPlayingPanelShown()) << "the layer's own route leaves it up";
    router.get().pop();

    const QString url = QStringLiteral("http://127.0.0.1:4533/share/8Jd2");
    ASSERT_TRUE(
        router.get().push(QStringLiteral("/url_viewer?url=") + QUrl::toPercentEncoding(url)));
    EXPECT_FALSE(bar->nowPlayingPanelShown());
    QQuickItem *page = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        page = find(QStringLiteral("urlViewerPage"));
        return page && !find(QStringLiteral("nowPlayingOverlay"));
    })) << "the page is on top, the layer gone";
    ASSERT_NE(page, nullptr);
    // Asked again for the page on top, the router keeps it: the layer still makes way.
    bar->setNowPlayingPanelShown(true);
    ASSERT_TRUE(
        router.get().push(QStringLiteral("/url_viewer?url=") + QUrl::toPercentEncoding(url)));
    EXPECT_FALSE(bar->nowPlayingPanelShown());
}

TEST_F(ShellQml, TheUrlViewerShowsACodeOfItsUrl)
{
    load(MusicServerType::subsonic, false);
    const QString url = QStringLiteral("http://127.0.0.1:4533/share/8Jd2");
    ASSERT_TRUE(
        router.get().push(QStringLiteral("/url_viewer?url=") + QUrl::toPercentEncoding(url)));
    QQuickItem *page = nullptr;
    spinUntil([&] { return (page = find(QStringLiteral("urlViewerPage"))) != nullptr; });
    ASSERT_NE(page, nullptr);
    EXPECT_NE(find(QStringLiteral("pageToolbar")), nullptr);
    EXPECT_NE(find(QStringLiteral("backButton")), nullptr);
    QQuickItem *card = find(QStringLiteral("qrCard"));
    ASSERT_NE(card, nullptr);
    const QString path = screenshot(grab(), QStringLiteral("url_viewer"));
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QProcess zbar;
    zbar.start(
        QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), url);
}

} // namespace

TEST_F(ShellQml, TheToolbarLeadsToTheSettingsAndOnToTheShortcuts)
{
    load(MusicServerType::navidrome, false);
    click(find(QStringLiteral("settingsButton")));
    spinUntil([&] { return find(QStringLiteral("settingsPage")) != nullptr; });
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("settings"));
    ASSERT_NE(find(QStringLiteral("settingsPage")), nullptr);
    screenshot(grab(), QStringLiteral("shell_settings"));

    // The rows of "More" lie below the fold: scripted clicks, as after scrolling.
    QQuickItem *storage = find(QStringLiteral("storageRow"));
    ASSERT_NE(storage, nullptr);
    QMetaObject::invokeMethod(storage, "clicked");
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("storageSettingsPage")) != nullptr; }));
    router.get().pop();
    QQuickItem *help = nullptr;
    EXPECT_TRUE(spinUntil([&] { return (help = find(QStringLiteral("helpRow"))) != nullptr; }));
    ASSERT_NE(help, nullptr);
    QMetaObject::invokeMethod(help, "clicked");
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("shortcutsRow")) != nullptr; }));
    click(find(QStringLiteral("shortcutsRow")));
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("hotkeysPage")) != nullptr; }));
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("hotkeysSettings"));
}

TEST_F(ShellQml, TheToolbarOffersTheUpdateOnlyWhileANewerBuildIsKnown)
{
    installAppTranslation(QStringLiteral("zhHant"));
    // English again for the cases after this one, also when a check below ends it early.
    const auto english = qScopeGuard([] { installAppTranslation(QStringLiteral("en")); });
    Registered<DialogHost> dialogs{nullptr};
    Registered<VersionProvider> versions{QString(), QStringLiteral("142")};
    load(MusicServerType::navidrome, false);
    EXPECT_EQ(find(QStringLiteral("updateButton")), nullptr) << "no check has ended";

    versions->setLatest(VersionInfo{QStringLiteral("1.4.2"), 142, {}, {}});
    ::settle(); // a newer build shows the button from this turn on (below)
    EXPECT_EQ(find(QStringLiteral("updateButton")), nullptr) << "the same build";

    versions->setLatest(VersionInfo{QStringLiteral("1.5.0"), 150,
        {QStringLiteral("修复播放"), QStringLiteral("新的歌词")}, {QStringLiteral("Fixed")}});
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("updateButton")) != nullptr; }));
    // A scripted click: the toolbar row places the button that just appeared at its next
    // polish, which a busy machine may not have reached yet.
    QMetaObject::invokeMethod(find(QStringLiteral("updateButton")), "clicked");
    QQuickItem *dialog = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (dialog = find(QStringLiteral("updateDialog"))) != nullptr; }));
    EXPECT_TRUE(dialogs->centerWhenWide());
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("最新版本: 1.5.0(150)"));
    EXPECT_EQ(dialog->property("bodyText").toString(),
        QStringLiteral("更新內容:\n- 修复播放\n- 新的歌词"));
    screenshot(grab(), QStringLiteral("update_dialog_zh_Hant"));

    // "Update Now" opens the version notes and leaves the dialog open.
    click(find(QStringLiteral("actionButton")));
    // A close or another dialog would end this one at once (the host's open flag drops
    // before its fade).
    ::settle();
    EXPECT_TRUE(dialogs->isOpen());
    EXPECT_NE(find(QStringLiteral("updateDialog")), nullptr);
    dialogs->close();
}

TEST_F(ShellQml, ANewLanguageReachesTheSidebarAndTheMusicBarAtOnce)
{
    installAppTranslation(QStringLiteral("zhCn"));
    load(MusicServerType::navidrome, false);
    QQuickItem *line = find(QStringLiteral("musicBarSecondLine"), false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("连接你的音乐"));

    installAppTranslation(QStringLiteral("zhHant"));
    engine->retranslate();
    sidebar->model()->retranslate();
    bar->retranslate();
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("連接你的音樂"));
    QQuickItem *pagerLine = find(QStringLiteral("pagerBottomLine"), false);
    ASSERT_NE(pagerLine, nullptr);
    EXPECT_EQ(pagerLine->property("text").toString(), QStringLiteral("連接你的音樂"));
    EXPECT_EQ(
        sidebar->model()->data(sidebar->model()->index(0), SidebarModel::LabelRole).toString(),
        QStringLiteral("推薦"));
    QQuickItem *home = find(QStringLiteral("sidebarRow_%1")
                                .arg(sidebar->model()
                                         ->data(sidebar->model()->index(0), SidebarModel::KindRole)
                                         .toInt()));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("label").toString(), QStringLiteral("推薦"));
    installAppTranslation(QStringLiteral("en"));
}
