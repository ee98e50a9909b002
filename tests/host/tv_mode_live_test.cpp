// The TV layout of the running app, worked as with a remote: the real start-up on fresh folders,
// a login to the real Subsonic peer, then the connect page's long press of Enter that turns the
// TV layout on (a short press only says how), and from there only key events: the tab header,
// the exit question, every entry of the libraries tab with its page, an album and an artist
// opened and left with Escape, a song played from the all-songs list with the arrow keys and
// Enter (real libmpv, ao=null), the search tab's history chip; then the Playing tab: its queue
// strip plays another entry, the seek bar seeks, the page turns immersive after a shortened
// rest, the card's title opens the song details, and a queue started with the setting that
// opens the playing page opens the TV now-playing page. It fails on any QML warning.
// Screenshots of each TV page go to <build>/tv/.
#include "app/application.h"
#include "core/event_bus/app_event_bus.h"
#include "core/util/current_instance.h"
#include "pages/login/login_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/router.h"
#include "shell/tv_mode.h"
#include "shell/window/screen_saver_inhibitor.h"
#include "store/background/background_task_bloc.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/private_session_bus.h"
#include "support/supysonic_peer.h"
#include "tv_remote.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList toastTexts()
{
    QStringList texts;
    if (ToastHost *host = ToastHost::currentSlot())
        for (const QVariant &toast : host->toasts())
            texts << toast.toMap().value(QStringLiteral("message")).toString();
    return texts;
}

} // namespace

TEST(TvModeLive, ARemoteReachesEveryLibraryPageAndPlaysASong)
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
    // The pages stay in sight while they play.
    app.settings().personalization.autoOpenPlayingPage = false;
    Remote remote(app);

    // A new user logs in and the library syncs.
    ASSERT_NO_FATAL_FAILURE(logInAndWaitForTheFirstSync(app, remote, *peer));
    ASSERT_FALSE(app.tvMode());
    auto *menuBar = app.mainWindow()->property("menuBar").value<QQuickItem *>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(menuBar->isVisible()) << "the desktop layout has its menu bar";

    // The connect page (the library list's Add): a short press of Enter says how to switch, a
    // long one switches. The clock moves by hand: the press lasts 1.1 s without a wait.
    ManualClock clock;
    app.tvModeFlag()->setClock(&clock);
    const auto realClock = qScopeGuard([&] { app.tvModeFlag()->setClock(nullptr); });
    app.loginSwitch()->showForAdding();
    ASSERT_TRUE(remote.waitFor(QStringLiteral("kind_subsonic")));
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("connectPage"));
    })) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Return);
    EXPECT_FALSE(app.tvMode()) << "a short press switches nothing";
    EXPECT_EQ(ToastHost::currentSlot()->notice(),
        QStringLiteral("Long press the confirm key to switch TV Mode"));
    QTest::keyPress(remote.window(), Qt::Key_Return);
    clock.advanceMs(1100);
    QTest::keyRelease(remote.window(), Qt::Key_Return);
    remote.settle();
    ASSERT_TRUE(app.tvMode()) << "a long press of Enter turns the TV layout on";
    EXPECT_TRUE(app.settings().personalization.tvMode) << "and stores it";
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("TV Mode enabled")));
    remote.shoot(QStringLiteral("connect-page-tv"));
    ASSERT_TRUE(remote.find(QStringLiteral("loginCancelButton")));
    QMetaObject::invokeMethod(remote.find(QStringLiteral("loginCancelButton")), "clicked");
    ASSERT_TRUE(spinUntil([&] { return !app.loginSwitch()->showLogin(); }));

    // The TV main page: the header on Discover, with the keyboard focus.
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvMainPage")));
    EXPECT_FALSE(remote.find(QStringLiteral("shellLayout"))) << "no desktop shell behind it";
    EXPECT_FALSE(menuBar->isVisible()) << "nor the desktop menu bar above it";
    QQuickItem *bar = remote.find(QStringLiteral("tvTabBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvTabBar"));
    })) << remote.focusPath().toStdString();
    EXPECT_EQ(bar->property("currentIndex").toInt(), 1);
    remote.shoot(QStringLiteral("discover"));

    // Back on the header asks for the exit; back again closes the question.
    DialogHost &dialogs = *app.dialogHost();
    remote.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return dialogs.isOpen(); }));
    remote.shoot(QStringLiteral("exit-question"));
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialogs.isOpen(); }));

    // Left to Playing, Right twice to Libraries; a held Right moves one tab only.
    remote.press(Qt::Key_Left);
    EXPECT_EQ(bar->property("currentIndex").toInt(), 0);
    remote.shoot(QStringLiteral("playing-tab"));
    QTest::keyPress(remote.window(), Qt::Key_Right);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(remote.window(), &repeat);
    remote.settle();
    QTest::keyRelease(remote.window(), Qt::Key_Right);
    remote.settle();
    EXPECT_EQ(bar->property("currentIndex").toInt(), 1);
    remote.press(Qt::Key_Right);
    ASSERT_EQ(bar->property("currentIndex").toInt(), 2);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvLibrariesTab")));

    // Down into the tab: the menu, on Songs (the page beside it shows all songs).
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvLibraryEntry_songs"));
    })) << remote.focusPath().toStdString();
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvSongRow")));
    remote.shoot(QStringLiteral("libraries-songs"));

    // Every entry, reached with Up and Down, chosen with Enter, entered with Right, left with
    // Left: each shows its page.
    QQuickItem *tab = remote.find(QStringLiteral("tvLibrariesTab"));
    const QVariantList entries = tab->property("entries").toList();
    QStringList kinds;
    for (const QVariant &entry : entries)
        kinds << entry.toMap().value(QStringLiteral("kind")).toString();
    // Subsonic: no album artists; radio; the folders only outside direct mode.
    QStringList expected{QStringLiteral("libraryList"), QStringLiteral("songs"),
        QStringLiteral("albums"), QStringLiteral("artists")};
    const ServerConfig *config = app.settings().musicServer.currentServer();
    const bool direct = config && config->directMode;
    if (!direct)
        expected << QStringLiteral("folders");
    expected << QStringLiteral("genres") << QStringLiteral("radio");
    EXPECT_EQ(kinds, expected) << kinds.join(u' ').toStdString();
    const std::map<QString, QString> shows{
        {QStringLiteral("libraryList"), QStringLiteral("tvLibraryRow")},
        {QStringLiteral("songs"), QStringLiteral("tvSongRow")},
        {QStringLiteral("albums"), QStringLiteral("tvAlbumTile")},
        {QStringLiteral("artists"), QStringLiteral("tvArtistTile")},
        {QStringLiteral("folders"), QStringLiteral("tvFolderRow")},
        {QStringLiteral("genres"), QStringLiteral("genreTile")},
        {QStringLiteral("radio"), QStringLiteral("tvLibraryPage_radio")}};
    ASSERT_TRUE(remote.find(QStringLiteral("tvLibraryEntry_songs")));
    int at = 1;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString &kind = kinds[i];
        while (at > i) {
            remote.press(Qt::Key_Up);
            --at;
        }
        while (at < i) {
            remote.press(Qt::Key_Down);
            ++at;
        }
        EXPECT_TRUE(remote.focusIn(QStringLiteral("tvLibraryEntry_") + kind))
            << kind.toStdString() << ": " << remote.focusPath().toStdString();
        remote.press(Qt::Key_Return);
        EXPECT_EQ(tab->property("selected").toInt(), i) << kind.toStdString();
        EXPECT_TRUE(remote.waitFor(shows.at(kind))) << kind.toStdString();
        remote.press(Qt::Key_Right);
        EXPECT_TRUE(spinUntil([&] {
            remote.settle();
            return remote.focusIn(QStringLiteral("tvLibraryPage_") + kind);
        })) << kind.toStdString()
            << " takes the focus: " << remote.focusPath().toStdString();
        remote.shoot(QStringLiteral("libraries-") + kind);
        remote.press(Qt::Key_Left);
        EXPECT_TRUE(spinUntil([&] {
            remote.settle();
            return remote.focusIn(QStringLiteral("tvLibraryMenu"));
        })) << kind.toStdString()
            << ": Left goes back to the menu, " << remote.focusPath().toStdString();
    }

    // An album from the albums grid: Enter opens its songs page (with its side panel), Escape
    // goes back to the grid.
    const auto choose = [&](const QString &kind) {
        const int i = int(kinds.indexOf(kind));
        while (at > i) {
            remote.press(Qt::Key_Up);
            --at;
        }
        while (at < i) {
            remote.press(Qt::Key_Down);
            ++at;
        }
        remote.press(Qt::Key_Return);
        remote.press(Qt::Key_Right);
    };
    Router &router = *app.router();
    choose(QStringLiteral("albums"));
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvAlbumTile")));
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvSongSidePanel")))
        << router.location().toStdString() << " " << remote.focusPath().toStdString();
    EXPECT_EQ(router.currentMap().value(QStringLiteral("page")).toString(),
        QStringLiteral("library/TvSongListPage"));
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvSongRow")));
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvSongSidePanel"));
    })) << remote.focusPath().toStdString();
    remote.shoot(QStringLiteral("album"));
    remote.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvLibraryPage_albums"));
    })) << "back in the grid: "
        << remote.focusPath().toStdString();

    // An artist from the artists grid: its page, and back.
    remote.press(Qt::Key_Left);
    choose(QStringLiteral("artists"));
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvArtistTile")));
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("artistInfoPage")));
    remote.shoot(QStringLiteral("artist"));
    remote.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));

    // A song from the all-songs list: Right into the page (its header), Down into the list,
    // Down to the second row, Enter plays it.
    PlayerManager *player = app.playerManager();
    ASSERT_TRUE(player && player->currentPlayer());
    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    remote.settle();
    remote.press(Qt::Key_Left);
    choose(QStringLiteral("songs"));
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvSongHeader"));
    })) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvSongRows"))) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Down);
    QQuickItem *rows = remote.find(QStringLiteral("tvSongRows"));
    ASSERT_EQ(rows->property("currentIndex").toInt(), 1);
    QQuickItem *second = rows->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(second, nullptr);
    const QString title = second->property("title").toString();
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<AudioInfo> item = player->currentItem();
            return item && item->title == title
                && player->position().value_or(std::chrono::milliseconds(0)).count() >= 500;
        },
        20000))
        << "the second row plays: " << title.toStdString();
    remote.shoot(QStringLiteral("playing-from-songs"));
    // Up from the first row goes back to the header's buttons.
    remote.press(Qt::Key_Up);
    remote.press(Qt::Key_Up);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvSongHeader")))
        << remote.focusPath().toStdString() << " at " << router.location().toStdString() << " rows "
        << (remote.find(QStringLiteral("tvSongRows")) != nullptr) << " login "
        << app.loginSwitch()->showLogin() << " dialog " << app.dialogHost()->isOpen();
    // Back inside the tab goes to the tab header.
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvTabBar"))) << remote.focusPath().toStdString();

    // The search tab: a keyword typed and finished goes into the history; its chip searches.
    remote.press(Qt::Key_Right);
    ASSERT_EQ(bar->property("currentIndex").toInt(), 3);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvSearchTab")));
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvSearchField"));
    })) << remote.focusPath().toStdString();
    for (const char letter : {'T', 'o', 'n', 'e'})
        QTest::keyClick(remote.window(), letter);
    remote.press(Qt::Key_Return);
    remote.settle();
    EXPECT_FALSE(remote.find(QStringLiteral("tvSearchSongRow"))) << "finishing does not search";
    remote.find(QStringLiteral("tvSearchField"))->setProperty("text", QString());
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("tvHistoryChip")));
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvHistoryChip")))
        << remote.focusPath().toStdString();
    remote.shoot(QStringLiteral("search-history"));
    remote.press(Qt::Key_Return);
    EXPECT_TRUE(remote.waitFor(QStringLiteral("tvSearchSongRow"), 20000));
    remote.shoot(QStringLiteral("search-results"));
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvTabBar"))) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Right);
    EXPECT_EQ(bar->property("currentIndex").toInt(), 4);
    remote.shoot(QStringLiteral("settings-tab"));

    // The Playing tab: Down goes into it, on play and pause; the card shows the current song.
    for (int i = 0; i < 4; ++i)
        remote.press(Qt::Key_Left);
    ASSERT_EQ(bar->property("currentIndex").toInt(), 0);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("nowPlayingSongCard")));
    QQuickItem *playing = remote.find(QStringLiteral("tvPlayingTab"));
    ASSERT_NE(playing, nullptr);
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvPlayButton"));
    })) << remote.focusPath().toStdString();
    remote.shoot(QStringLiteral("playing"));

    // Right to Play Queue, Enter: the strip lists the queue in the card's place. Up through
    // the seek bar and the top row goes into it, Right to the next card, Enter plays it.
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Right);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvPlayQueueButton")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("playQueueCard_0")));
    EXPECT_FALSE(remote.find(QStringLiteral("nowPlayingSongCard"))) << "the strip replaces it";
    const QList<AudioInfo> queued = player->queueItems();
    ASSERT_GE(queued.size(), 2);
    EXPECT_EQ(remote.find(QStringLiteral("playQueueStripList"))->property("count").toInt(),
        queued.size());
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("songCardCover"));
    })) << remote.focusPath().toStdString();
    QQuickItem *strip = remote.find(QStringLiteral("playQueueStrip"));
    ASSERT_NE(strip, nullptr);
    const int from = strip->property("selectedIndex").toInt();
    const int to = from + 1 < queued.size() ? from + 1 : from - 1;
    remote.press(to > from ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_EQ(strip->property("selectedIndex").toInt(), to);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("playQueueCard_%1").arg(to)))
        << remote.focusPath().toStdString();
    remote.shoot(QStringLiteral("playing-queue-strip"));
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<AudioInfo> item = player->currentItem();
            return item && item->id == queued.at(to).id && player->currentPlayer()->isPlaying();
        },
        20000))
        << "the chosen card plays: " << queued.at(to).title.toStdString();
    // Back closes the strip: the card is back, the queue button has the focus.
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(remote.waitFor(QStringLiteral("nowPlayingSongCard")));
    EXPECT_FALSE(remote.find(QStringLiteral("playQueueStrip")));
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvPlayQueueButton")))
        << remote.focusPath().toStdString();

    // Paused, the seek bar's Right and Left move a pending offset (the songs are short: one
    // second back) and Enter seeks there and plays.
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Left);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvPlayButton"))) << remote.focusPath().toStdString();
    // The songs last two or three seconds: when one ends while the key goes down, the toggle
    // meets the next song's start instead of a playing song; the key is then pressed once more.
    const auto playingId = [&] {
        const std::optional<AudioInfo> item = player->currentItem();
        return item ? item->id : QString();
    };
    const QString playingBefore = playingId();
    remote.press(Qt::Key_Return);
    if (!spinUntil([&] { return !player->currentPlayer()->isPlaying(); }, 5000)
        && playingId() != playingBefore)
        remote.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !player->currentPlayer()->isPlaying(); }, 5000));
    remote.press(Qt::Key_Up);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvSeekBar"))) << remote.focusPath().toStdString();
    QQuickItem *seek = remote.find(QStringLiteral("tvSeekBar"));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left})
        remote.press(key);
    EXPECT_EQ(seek->property("seekOffset").toInt(), -1);
    const qint64 before = player->position().value_or(std::chrono::milliseconds(0)).count();
    remote.press(Qt::Key_Return);
    EXPECT_EQ(seek->property("seekOffset").toInt(), 0);
    EXPECT_TRUE(spinUntil(
        [&] {
            return player->position().value_or(std::chrono::milliseconds(0)).count()
                <= std::max<qint64>(0, before - 1000) + 450;
        },
        5000))
        << "from " << before << " ms";
    EXPECT_TRUE(spinUntil([&] { return player->currentPlayer()->isPlaying(); }, 5000));
    // An offset is dropped when the focus moves on.
    remote.press(Qt::Key_Right);
    remote.press(Qt::Key_Down);
    EXPECT_EQ(seek->property("seekOffset").toInt(), 0);

    // Left alone (the wait shortened) the page turns immersive: the panel and the tab header
    // slide away; a key brings them back, on play and pause.
    QObject *idle = playing->property("idleTimer").value<QObject *>();
    ASSERT_NE(idle, nullptr);
    playing->setProperty("idleInterval", 300);
    remote.press(Qt::Key_Right);
    remote.press(Qt::Key_Left);
    ASSERT_TRUE(spinUntil(
        [&] {
            remote.settle();
            return playing->property("immersive").toBool();
        },
        5000));
    QQuickItem *main = remote.find(QStringLiteral("tvMainPage"));
    EXPECT_TRUE(main->property("headerHidden").toBool());
    EXPECT_TRUE(remote.waitFor(QStringLiteral("nowPlayingProgressLine")));
    // The panel has slid away and the line faded in.
    EXPECT_TRUE(spinUntil([&] {
        remote.settle();
        QQuickItem *line = remote.find(QStringLiteral("nowPlayingProgressLine"));
        QQuickItem *panel = remote.find(QStringLiteral("nowPlayingControlPanel"));
        return line && panel && line->opacity() >= 1.0 && panel->y() >= playing->height() - 1;
    }));
    remote.shoot(QStringLiteral("playing-immersive"));
    remote.press(Qt::Key_Down);
    EXPECT_FALSE(playing->property("immersive").toBool());
    EXPECT_FALSE(main->property("headerHidden").toBool());
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvPlayButton"))) << remote.focusPath().toStdString();
    // With the similar songs shown the rest runs out and the page stays as it is.
    for (int i = 0; i < 2; ++i)
        remote.press(Qt::Key_Right);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvSimilarSongsButton")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("similarSongsStrip")));
    QSignalSpy fired(idle, SIGNAL(triggered()));
    ASSERT_TRUE(spinUntil([&] { return fired.count() >= 1; }, 5000));
    remote.settle();
    EXPECT_FALSE(playing->property("immersive").toBool()) << "not with a strip open";
    remote.shoot(QStringLiteral("playing-similar-songs"));
    remote.press(Qt::Key_Return);
    EXPECT_TRUE(remote.waitFor(QStringLiteral("nowPlayingSongCard"))) << "its button closes it";
    playing->setProperty("idleInterval", 15000);
    // Up through the panel's rows into the card (on its artists: it has no tap action), up
    // through its album and title, and on to the tab header.
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("songCardArtists"));
    })) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Up);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("songCardAlbum")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Up);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("songCardTitle")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Up);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvTabBar"))) << remote.focusPath().toStdString();
    // Down from the header goes back in, on play and pause; the card's title opens the song's
    // details (with the TV layout's decoration beside them), back returns.
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvPlayButton"));
    })) << remote.focusPath().toStdString();
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("nowPlayingSongCard"));
    })) << remote.focusPath().toStdString();
    // The card may keep the row it was left on: up to the title.
    for (int i = 0; i < 2 && !remote.focusIn(QStringLiteral("songCardTitle")); ++i)
        remote.press(Qt::Key_Up);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("songCardTitle")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(remote.waitFor(QStringLiteral("songInfoDecoration")))
        << router.location().toStdString();
    EXPECT_TRUE(router.location().startsWith(QStringLiteral("/song_info?id=")))
        << router.location().toStdString();
    ASSERT_TRUE(remote.waitFor(QStringLiteral("infoRow_title")));
    remote.shoot(QStringLiteral("song-details"));
    remote.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !router.canPop(); }));
    // Down from the card's last row goes to the panel's first cell.
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvPlayButton"));
    })) << remote.focusPath().toStdString();
    for (int i = 0; i < 3; ++i)
        remote.press(Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("nowPlayingSongCard"));
    })) << remote.focusPath().toStdString();
    for (int i = 0; i < 2 && !remote.focusIn(QStringLiteral("songCardArtists")); ++i)
        remote.press(Qt::Key_Down);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("songCardArtists")))
        << remote.focusPath().toStdString();
    remote.press(Qt::Key_Down);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvFavouriteButton")))
        << remote.focusPath().toStdString();
    // Back on the page goes to the tab header.
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(remote.focusIn(QStringLiteral("tvTabBar"))) << remote.focusPath().toStdString();

    // The display stays awake while the Playing tab is in sight, and may sleep on another.
    ScreenSaverInhibitor *screen = CurrentInstance<ScreenSaverInhibitor>::find();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->keepAwake());
    // With the setting that opens the playing page, a song played from the songs list opens
    // the TV now-playing page over the main page (on play and pause); back closes it.
    app.settings().personalization.autoOpenPlayingPage = true;
    remote.press(Qt::Key_Right);
    remote.press(Qt::Key_Right);
    ASSERT_EQ(bar->property("currentIndex").toInt(), 2);
    EXPECT_FALSE(screen->keepAwake());
    // Down goes back where the tab was left: the songs page's header.
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvSongHeader"));
    })) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Down);
    ASSERT_TRUE(remote.focusIn(QStringLiteral("tvSongRows"))) << remote.focusPath().toStdString();
    remote.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil(
        [&] {
            remote.settle();
            return router.location().startsWith(QStringLiteral("/now_playing"));
        },
        20000))
        << router.location().toStdString();
    EXPECT_EQ(router.currentMap().value(QStringLiteral("page")).toString(),
        QStringLiteral("now_playing/NowPlayingTabPage"));
    ASSERT_TRUE(remote.waitFor(QStringLiteral("nowPlayingTabPage")));
    EXPECT_FALSE(remote.find(QStringLiteral("nowPlayingTabPage"))->property("embedded").toBool());
    EXPECT_TRUE(spinUntil([&] {
        remote.settle();
        return remote.focusIn(QStringLiteral("tvPlayButton"));
    })) << remote.focusPath().toStdString();
    EXPECT_TRUE(screen->keepAwake());
    remote.shoot(QStringLiteral("now-playing-page"));
    remote.press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !router.canPop(); }));
    EXPECT_FALSE(app.musicBar()->nowPlayingPanelShown()) << "its end clears the flag";
    app.settings().personalization.autoOpenPlayingPage = false;

    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->stop());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}
