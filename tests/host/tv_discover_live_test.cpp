// The TV layout's Discover and Settings tabs in the running app, worked as with a remote: the
// real start-up on fresh folders, a login to the real Subsonic peer and its first sync, the TV
// layout turned on, and from there only key events: Discover's rows walked with Up and Down
// (each row's remembered column), a random album opened with Enter and played with its Play
// All (real libmpv, ao=null), back with Escape; then the Settings tab in its TV layout, the
// personalization, theme and about pages opened from it with Enter and left with Escape.
// It fails on any QML warning. Screenshots go to <build>/tv/ (named "discover-...").
#include "app/application.h"
#include "pages/login/login_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"
#include "shell/router.h"
#include "shell/tv_mode.h"
#include "store/background/background_task_bloc.h"
#include "support/coro.h"
#include "support/private_session_bus.h"
#include "support/supysonic_peer.h"
#include "tv_remote.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

TEST(TvModeLive, ARemotePlaysFromDiscoverAndReachesTheSettingsPages)
{
    using namespace tv_remote;
    const std::optional<SupysonicPeer> peer = SupysonicPeer::running();
    ASSERT_TRUE(peer) << "the supysonic fixture is not running";
    FreshFolders folders;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    const auto restoreBus = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus); });

    QStringList warnings;
    const QmlWarningHook hook(warnings);

    Application app;
    wait(app.start());
    ASSERT_NE(app.mainWindow(), nullptr);
    QObject::connect(app.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            warnings << e.toString();
    });
    app.mainWindow()->resize(1280, 720);
    app.settings().personalization.autoOpenPlayingPage = false;
    Remote keys(app, QStringLiteral("discover-"));

    // A new user logs in and the library syncs.
    ASSERT_NO_FATAL_FAILURE(logInAndWaitForTheFirstSync(app, keys, *peer));

    // The TV layout, as the connect page's long press turns it on (its own test shows that).
    app.tvModeFlag()->switchLayout();
    ASSERT_TRUE(app.tvMode());
    ASSERT_TRUE(keys.waitFor(QStringLiteral("tvMainPage")));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("tvTabBar"))) << keys.focusPath().toStdString();
    QQuickItem *bar = keys.find(QStringLiteral("tvTabBar"));
    ASSERT_EQ(bar->property("currentIndex").toInt(), 1);

    // Discover: Down into the shortcut cards; the random albums come with the home data.
    ASSERT_TRUE(keys.waitFor(QStringLiteral("homeTvRandomAlbums"), 30000))
        << "the home data shows no random albums";
    keys.press(Qt::Key_Down);
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("homeTvShortcuts")))
        << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("shortcuts"));
    // Right to the second card; Down keeps that column in the next rows, and a shorter row on
    // the way takes its last item, whose column goes on down. (Which rows lie on the way depends
    // on what the shared server holds: other programs' playlists come and go.)
    keys.press(Qt::Key_Right);
    QQuickItem *shortcuts = keys.find(QStringLiteral("homeTvShortcuts"));
    EXPECT_EQ(shortcuts->property("currentIndex").toInt(), 1);
    const QStringList rowNames
        = {QStringLiteral("homeTvPlaylists"), QStringLiteral("homeTvRecentPlayed"),
            QStringLiteral("homeTvOftenPlayed"), QStringLiteral("homeTvRandomAlbums")};
    int column = 1;
    for (int step = 0; step < 5 && !keys.focusIn(QStringLiteral("homeTvRandomAlbums")); ++step) {
        keys.press(Qt::Key_Down);
        for (const QString &name : rowNames) {
            if (!keys.focusIn(name))
                continue;
            QQuickItem *row = keys.find(name);
            column = std::min(column, row->property("count").toInt() - 1);
            EXPECT_EQ(row->property("currentIndex").toInt(), column) << name.toStdString();
        }
    }
    ASSERT_TRUE(keys.focusIn(QStringLiteral("homeTvRandomAlbums")))
        << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("random-albums"));
    // Down on the last row stays there.
    keys.press(Qt::Key_Down);
    EXPECT_TRUE(keys.focusIn(QStringLiteral("homeTvRandomAlbums")))
        << keys.focusPath().toStdString();

    // Enter opens the album; Down into its songs, Enter plays the first.
    PlayerManager *player = app.playerManager();
    ASSERT_TRUE(player && player->currentPlayer());
    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    Router &router = *app.router();
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("tvSongRow")))
        << router.location().toStdString() << " " << keys.focusPath().toStdString();
    EXPECT_EQ(router.currentMap().value(QStringLiteral("page")).toString(),
        QStringLiteral("library/TvSongListPage"));
    keys.shoot(QStringLiteral("album"));
    // The album's page opens on its Play All: Enter plays the album from its first song.
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("tvPlayAll"))) << keys.focusPath().toStdString();
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<AudioInfo> item = player->currentItem();
            return item && player->position().value_or(std::chrono::milliseconds(0)).count() >= 300;
        },
        20000))
        << "the album plays";
    keys.shoot(QStringLiteral("album-playing"));

    // Escape goes back to Discover, the album row still focused at its column; Up three rows
    // up at most reaches the shortcut cards again, and Up there the tab header.
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("homeTvRandomAlbums")))
        << "back on the row: " << keys.focusPath().toStdString();
    ASSERT_TRUE(keys.moveTo(Qt::Key_Up, QStringLiteral("homeTvShortcuts"), 5));
    keys.press(Qt::Key_Up);
    ASSERT_TRUE(keys.focusIn(QStringLiteral("tvTabBar"))) << keys.focusPath().toStdString();

    // The Settings tab: its list in the TV layout, the picture beside it, no library section.
    while (bar->property("currentIndex").toInt() < 4)
        keys.press(Qt::Key_Right);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("tvSettingsTab")));
    EXPECT_TRUE(keys.find(QStringLiteral("settingsDecoration")));
    EXPECT_FALSE(keys.find(QStringLiteral("libraryListRow")));
    keys.press(Qt::Key_Down);
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("cacheWhenPlayingRow")))
        << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("settings"));

    // Personalization, and the theme page from it; Escape back each time.
    ASSERT_TRUE(keys.moveTo(Qt::Key_Down, QStringLiteral("personalizationRow")))
        << keys.focusPath().toStdString();
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("personalizationPage")));
    EXPECT_FALSE(keys.find(QStringLiteral("lyricsRow")));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("themeRow"))) << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("personalization"));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("themeSettingsPage")));
    EXPECT_FALSE(keys.find(QStringLiteral("themeTypeRow")));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("primaryColorRow")))
        << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("theme"));
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("themeRow"))) << keys.focusPath().toStdString();
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("personalizationRow")))
        << "the back key that closed the page stays in the tab: " << keys.focusPath().toStdString();

    // Network Settings: no mouse-only buttons in its header; Up from the first row reaches its
    // Save.
    ASSERT_TRUE(keys.moveTo(Qt::Key_Down, QStringLiteral("networkRow")))
        << keys.focusPath().toStdString();
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("networkSettingsPage")));
    QQuickItem *network = keys.find(QStringLiteral("networkSettingsPage"));
    for (const char *name : {"backButton", "settingsButton", "themeSettingsButton",
             "miniWindowButton", "updateButton"}) {
        bool shown = false;
        Remote::visit(network, [&](QQuickItem *item) {
            shown = shown || (item->objectName() == QLatin1String(name) && Remote::shown(item));
        });
        EXPECT_FALSE(shown) << name;
    }
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("enableProxyRow")))
        << keys.focusPath().toStdString();
    keys.press(Qt::Key_Up);
    EXPECT_TRUE(keys.focusIn(QStringLiteral("networkSave"))) << keys.focusPath().toStdString();
    keys.shoot(QStringLiteral("network-header"));
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("networkRow"))) << keys.focusPath().toStdString();

    // About: no feedback entry in the TV layout.
    ASSERT_TRUE(keys.moveTo(Qt::Key_Down, QStringLiteral("aboutRow")));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(keys.waitFor(QStringLiteral("aboutPage")));
    EXPECT_FALSE(keys.find(QStringLiteral("feedbackRow")));
    keys.shoot(QStringLiteral("about"));
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    // The back key in the tab goes to the header.
    ASSERT_TRUE(keys.waitForFocus(QStringLiteral("aboutRow")));
    keys.press(Qt::Key_Escape);
    EXPECT_TRUE(keys.focusIn(QStringLiteral("tvTabBar"))) << keys.focusPath().toStdString();

    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->stop());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}
