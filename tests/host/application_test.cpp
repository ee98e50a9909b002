// The app's owner built in this process, as the program builds it: its start-up wires the
// parts that the store, the settings and the services look up.
#include "app/application.h"
#include "app/desktop_integration.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_request_client.h"
#include "core/i18n/app_locale.h"
#include "core/net/network_type.h"
#include "pages/settings/network_settings_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/play_service_bloc.h"
#include "playback/stream_source.h"
#include "shell/audio_handler.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "shell/hotkeys/system_hotkey_service.h"
#include "shell/login_page_switch.h"
#include "shell/mpris_service.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "shell/theme.h"
#include "shell/theme/portal_color_scheme_watch.h"
#include "shell/theme_changed_notice.h"
#include "shell/window/exit_sequence.h"
#include "shell/window/window_bloc.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/portal_stand_in.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "support/tinyproxy.h"
#include "views/dialog_host.h"
#include "views/songs/song_actions.h"
#include "views/toast_host.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Tests that change a field of this song run it through songRecordFromSong again before they store
// it, so the record is rebuilt from its final values.
SongRecord storedSong()
{
    Song song;
    song.serverType = QStringLiteral("subsonic");
    song.serverId = QStringLiteral("s1");
    song.id = QStringLiteral("7");
    song.title = QStringLiteral("晨光");
    song.albumId = QStringLiteral("al1");
    song.type = QStringLiteral("music");
    return songRecordFromSong(song);
}

// Reads through the current PreferencesStore instance, so it is called only while an Application
// is alive.
QString savedText(const QString &key)
{
    return PreferencesStore::instance().value(key).toString();
}

// The saved queue is one text value. Tests search it for a queue id or a position, which keeps
// them independent of its layout.
QString savedPlaylist()
{
    return savedText(QStringLiteral("last_playlist"));
}

// The inner block ends the app's life before the last checks, so one test covers both the lookups
// while it runs and their state afterwards.
TEST(Application, TheRunningAppReadsAndWritesItsStore)
{
    {
        Application app;
        wait(app.start());
        ASSERT_NE(app.libraryDatabase(), nullptr);
        // Free lookup and owner must give the same database, or code that uses the lookup would
        // work on another one.
        EXPECT_EQ(libraryDatabase(), app.libraryDatabase()->database());

        const SongRecord song = storedSong();
        wait(saveSongRecords({song}));
        const std::optional<SongRecord> read = wait(songRecordById(song._id));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->title, QStringLiteral("晨光"));

        Album album;
        album.serverType = QStringLiteral("subsonic");
        album.serverId = QStringLiteral("s1");
        album.id = QStringLiteral("al1");
        album.title = QStringLiteral("早晨");
        // Runs after the last field is set, so that the record made from the album carries keys
        // for its final values.
        album.computeSortKeys();
        wait(albumDao().save(AlbumRecord::fromAlbum(album)));
        const std::optional<AlbumRecord> readAlbum
            = wait(albumDao().findByItemId(QStringLiteral("al1"), QStringLiteral("s1")));
        ASSERT_TRUE(readAlbum.has_value());
        EXPECT_EQ(readAlbum->album.title, QStringLiteral("早晨"));

        // Addresses are compared, not contents: an equal copy would pass a value check and still
        // miss later changes.
        EXPECT_EQ(&AppSettings::instance(), &app.settings());
        EXPECT_EQ(&MusicServiceHub::instance(), &app.hub());

        // The window title follows the media side once the player runs; here no bus is there.
        ASSERT_NE(app.mainWindow(), nullptr);
        EXPECT_EQ(app.mainWindow()->title(), QStringLiteral("Paused - Tonvale"));
        EXPECT_TRUE(app.audioHandler().isStarted());
        // An empty name is the expected state without a bus; start-up has to go on all the same.
        EXPECT_EQ(app.mediaControls()->busName(), QString());
        // Plays are reported once the player has its back ends.
        ASSERT_NE(app.playerManager(), nullptr);
        EXPECT_TRUE(app.playerManager()->isReady());
        EXPECT_NE(app.playStateReports(), nullptr);
    }
    // Gone with their owner: nothing finds them any more.
    EXPECT_EQ(libraryDatabase(), nullptr);
    EXPECT_EQ(CurrentInstance<AppSettings>::find(), nullptr);
    EXPECT_EQ(CurrentInstance<MusicServiceHub>::find(), nullptr);
    EXPECT_EQ(volumeBloc(), nullptr);
    // The lookups above answer with null, while the DAO accessor throws, because it has no
    // database to work on.
    EXPECT_THROW(albumDao(), DatabaseError);
}

// Two Application objects live one after the other in this process, so only what the first one
// stored can reach the second.
TEST(Application, ThePlayQueueIsSavedAtQuitAndRestoredAtTheNextStart)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 3; ++i) {
        SongRecord song = storedSong();
        song.id = QStringLiteral("q%1").arg(i);
        song.title = QStringLiteral("第%1首").arg(i);
        songs << songRecordFromSong(song);
    }
    {
        Application app;
        wait(app.start());
        ASSERT_NE(app.playerManager(), nullptr);
        ASSERT_NE(app.playServiceBloc(), nullptr);
        // The player side (and the queue's restore) starts after the window's first frame.
        ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
        // Each song gets a LocalSongInfo row under the same _id as its record, and both are stored
        // before the queue is set.
        wait(saveSongRecords(songs));
        QList<LocalSongInfo> rows;
        QList<AudioInfo> items;
        for (const SongRecord &song : songs) {
            LocalSongInfo info;
            info._id = song._id;
            rows << info;
            items << AudioInfo::fromSong(song);
        }
        wait(saveLocalSongInfos(rows));
        // The 1 is a position in the play order, not in the item list: order {2, 0, 1} has 0 at
        // position 1, so the current item is q0. The second start must come to the same song.
        app.playerManager()->queueManager()->setQueue(
            PlayQueue::create(items, 1, QStringLiteral("album=al1"), PlayMode::one, {2, 0, 1}));
        // The save has to finish inside the block, since the app that does the writing is
        // destroyed at its end.
        wait(app.saveBeforeQuit());
    }
    // Declared after the block, so the first app is gone before this one becomes the instance that
    // the lookups find.
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    const auto &queue = app.playerManager()->queueManager()->queue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->id, QStringLiteral("album=al1"));
    EXPECT_EQ(queue->playMode, PlayMode::one);
    EXPECT_EQ(queue->order, (QList<qsizetype>{2, 0, 1}));
    // Guards the dereference below: a restored queue without a current item ends the test here.
    ASSERT_TRUE(queue->currentItem());
    EXPECT_EQ(queue->currentItem()->itemId, QStringLiteral("q0"));
}

// Covers a quit soon after a start, when the queue is restored but its song has not reached the
// player.
TEST(Application, AQueuePositionIsSavedAsItIsWhileTheSongHasNotLoaded)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 2; ++i) {
        SongRecord song = storedSong();
        song.id = QStringLiteral("p%1").arg(i);
        songs << songRecordFromSong(song);
    }
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    wait(saveSongRecords(songs));
    QList<LocalSongInfo> rows;
    QList<AudioInfo> items;
    for (const SongRecord &song : songs) {
        LocalSongInfo info;
        info._id = song._id;
        rows << info;
        items << AudioInfo::fromSong(song);
    }
    wait(saveLocalSongInfos(rows));
    // A restored queue before its song (no server here) could load: the player knows no
    // position, and the saved one stays.
    app.playerManager()->queueManager()->setQueue(PlayQueue::create(
        items, 1, QStringLiteral("album=al2"), PlayMode::all, {0, 1}, std::nullopt, 83000));
    EXPECT_EQ(app.playerManager()->position(), std::nullopt);
    // With no position from the player, the 83000 given to the queue must be what is written. A
    // save that put zero in its place would pass the id check and fail the one for the number.
    wait(app.saveBeforeQuit());
    const QString saved = savedPlaylist();
    EXPECT_TRUE(saved.contains(QStringLiteral("album=al2"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("83000"))) << saved.toStdString();
}

// `count` stored songs whose copies in the song cache are tones of `seconds`, with their rows.
QList<AudioInfo> playableSongs(int count, double seconds)
{
    QList<AudioInfo> items;
    // The folder comes from the current cache manager, so an Application must be running when this
    // helper is called.
    const QString dir = CustomCacheManager::instance().songCacheDirectory();
    // ffmpeg does not create missing folders for its output file.
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        SongRecord song = storedSong();
        song.id = QStringLiteral("t%1").arg(i);
        // Set before the record is rebuilt and the AudioInfo is made, since the tone is later
        // written to the cache path of that AudioInfo.
        song.suffix = QStringLiteral("flac");
        song = songRecordFromSong(song);
        wait(saveSongRecords({song}));
        LocalSongInfo info;
        info._id = song._id;
        wait(saveLocalSongInfos({info}));
        items << AudioInfo::fromSong(song);
        QProcess ffmpeg;
        // The songs sound at 440, 550, 660 Hz and so on. Ids repeat between tests, so a tone may
        // already be there; -y overwrites it, where ffmpeg with -nostdin could not ask and would
        // give up.
        ffmpeg.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=%1:duration=%2").arg(440 + 110 * i).arg(seconds),
                QStringLiteral("-f"), QStringLiteral("flac"), audioCacheFilePath(items.last())});
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. A missing ffmpeg or a run of over 30 s fails here.
        EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    }
    return items;
}

// The app's own mpv player, turned to an output that needs no sound device.
MpvAudioPlayer *silentEngine(Application &app)
{
    // The cast gives null when the current player is of another kind; the caller has to check the
    // result.
    auto *mpv = qobject_cast<MpvAudioPlayer *>(app.playerManager()->currentPlayer());
    if (mpv)
        wait(mpv->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    return mpv;
}

double engineVolume(MpvAudioPlayer *mpv)
{
    // The fallback of -1 keeps an unreadable property from passing for a muted volume of 0.
    return mpv->engine()->property("volume").value_or(QStringLiteral("-1")).toDouble();
}

// Runs the same steps with fades on and off, as a fade-in is one thing that could raise the volume
// of a muted player.
TEST(Application, AMutedSongStaysMutedAcrossNextPreviousAndANewQueue)
{
    for (const bool fades : {true, false}) {
        SCOPED_TRACE(fades ? "fades on" : "fades off");
        {
            // The player takes the fades setting when it is made: it is stored for the next start.
            Application app;
            wait(app.start());
            ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
            app.settings().player.volumeFadeInOut = fades;
            // Saving is what carries the value to the second app of this round; the change in
            // memory ends with the first.
            app.settings().savePlayerSettings();
        }
        Application app;
        wait(app.start());
        ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
        app.loginSwitch()->hide();
        MpvAudioPlayer *mpv = silentEngine(app);
        ASSERT_NE(mpv, nullptr);
        // Makes sure the stored setting reached the player; otherwise both rounds could test the
        // same case without notice.
        ASSERT_EQ(mpv->volumeFadeInOut(), fades);
        // Five seconds leave room for the 700 ms checks below before a song could end and move the
        // queue on by itself.
        const QList<AudioInfo> items = playableSongs(3, 5.0);
        wait(app.playerManager()->playQueue(
            PlayQueue::create(items, 0, QStringLiteral("album=mute"), PlayMode::all)));
        // Waits for full volume first, so that the 0 after muting cannot be the start of a
        // fade-in.
        ASSERT_TRUE(spinUntil([&] { return mpv->isPlaying() && engineVolume(mpv) == 100; }));

        app.musicBar()->setMuted(true);
        ASSERT_TRUE(spinUntil([&] { return engineVolume(mpv) == 0; }));
        EXPECT_TRUE(app.musicBar()->muted());
        QList<double> volumes;
        // Notes each volume set from here on, which catches a short rise that the single readings
        // of the engine would miss.
        QObject::connect(mpv, &MpvAudioPlayer::volumeSet, [&](double v) { volumes << v; });
        // Each change plays on, silent: no fade brings the volume back while the bar shows muted.
        for (const auto &[step, itemIndex] : {std::pair{"next", 1}, std::pair{"previous", 0}}) {
            SCOPED_TRACE(step);
            // step is a plain character pointer; the QByteArray makes this a comparison of text
            // and not of addresses.
            if (QByteArray(step) == "next")
                app.musicBar()->next();
            else
                app.musicBar()->previous();
            ASSERT_TRUE(spinUntil([&] {
                // The id is checked along with the position, so that the old song's progress is
                // not taken for the new one's.
                const std::optional<AudioInfo> now = app.playerManager()->currentItem();
                // Past the moment any fade-in would have ended.
                return now && now->id == items[itemIndex].id && mpv->isPlaying()
                    && mpv->position().value_or(0ms) > 700ms;
            }));
            EXPECT_EQ(engineVolume(mpv), 0);
        }
        // A new queue replaces the items without next or previous, so the mute has to survive this
        // way of starting a song as well.
        wait(app.playerManager()->playQueue(
            PlayQueue::create(items, 2, QStringLiteral("album=mute2"), PlayMode::all)));
        EXPECT_EQ(engineVolume(mpv), 0);
        // An empty list passes: leaving the volume alone is as good as setting it to 0.
        EXPECT_TRUE(std::all_of(volumes.begin(), volumes.end(), [](double v) { return v == 0; }))
            << volumes.size() << " volumes, the highest "
            << (volumes.isEmpty() ? 0.0 : *std::max_element(volumes.begin(), volumes.end()));
        EXPECT_TRUE(app.musicBar()->muted());

        // The volume from before the mute must come back: the zeros seen meanwhile may not replace
        // the 100.
        app.musicBar()->setMuted(false);
        EXPECT_TRUE(spinUntil([&] { return engineVolume(mpv) == 100; }));
        wait(app.playerManager()->currentPlayer()->stop());
    }
    // The last round stored fades as off. One more app stores them as on, since the preferences
    // outlive each app and later tests read them.
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    app.settings().player.volumeFadeInOut = true;
    app.settings().savePlayerSettings();
}

TEST(Application, ThePlayersNoticesLoadingAndNowPlayingPageReachTheWindow)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    app.loginSwitch()->hide();
    ToastHost *toasts = ToastHost::currentSlot();
    ASSERT_NE(toasts, nullptr);
    // The other player must exist, so that the switch below fails for want of the device and not
    // for want of a player.
    ASSERT_NE(app.playerManager()->currentPlayer(PlayerType::dlna), nullptr);

    // A renderer that is gone since the list was made: the user is told.
    wait(app.playerManager()->switchPlayer(OutputDevice{
        PlayerType::dlna, ConnectingState::disconnected, QStringLiteral("gone"), "Gone"}));
    EXPECT_TRUE(toasts->noticeShown());
    EXPECT_EQ(toasts->notice(), QStringLiteral("device not found"));
    // A failed switch leaves the local player in charge, so the rest of the test can play on it.
    EXPECT_EQ(app.playerManager()->currentType(), PlayerType::local);

    // A started queue takes the loading layer down and, when asked to, opens the panel.
    app.settings().personalization.autoOpenPlayingPage = true;
    // The layer is put up by hand; its disappearance can then be traced to the start of the queue.
    showLoading(std::nullopt);
    ASSERT_TRUE(toasts->loadingShown());
    wait(app.playerManager()->playQueue(
        PlayQueue::create(playableSongs(1, 1.0), 0, QStringLiteral("album=np"), PlayMode::all)));
    EXPECT_FALSE(toasts->loadingShown());
    EXPECT_TRUE(app.musicBar()->nowPlayingPanelShown());
    // The flag is put back in memory; the test calls no save for either value.
    app.settings().personalization.autoOpenPlayingPage = false;
    wait(app.playerManager()->currentPlayer()->stop());
}

// Follows a failing output from the first attempt to the last notice, then checks that the player,
// the window title and the queue agree on the outcome.
TEST(Application, WithNoSoundDeviceTheSongStopsAfterItsRetriesAndTheUserIsTold)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    app.loginSwitch()->hide();
    const TempDir dir;
    AudioPlayer *local = app.playerManager()->currentPlayer();
    // An output that cannot open: its file would lie in a folder that does not exist.
    wait(local->setProperty(QStringLiteral("ao-pcm-file"), dir.filePath("missing/out.wav")));
    // The output is switched only after its file path is set, so it meets the unusable path on its
    // first attempt.
    wait(local->setProperty(QStringLiteral("ao"), QStringLiteral("pcm")));
    // Two songs are queued so that a skip to the next one would show: the last check expects t0
    // still.
    wait(app.playerManager()->playQueue(
        PlayQueue::create(playableSongs(2, 2.0), 0, QStringLiteral("album=nd"), PlayMode::all)));
    ToastHost *toasts = ToastHost::currentSlot();
    const QString stopped
        = QStringLiteral("Playback stopped: no audio output device could be opened");
    // What the window says at the moment the user is told. (A queue restored at start from an
    // earlier test's save fails to open the output first, and says so.)
    QString titleAtNotice;
    // Starts as true so that a handler that did not run cannot pass for a stopped player. The
    // empty title plays the same part: it means that the user has not been told yet.
    bool playingAtNotice = true;
    // Title and state are read inside the signal, because by the time the polling below sees the
    // notice they may have moved on.
    QObject::connect(local, &AudioPlayer::noticeRaised, [&](const QString &text) {
        if (text != stopped)
            return;
        titleAtNotice = app.mainWindow()->title();
        playingAtNotice = local->isPlaying();
    });
    // Three retries wait 0.5, 1 and 2 s.
    ASSERT_TRUE(spinUntil([&] { return !titleAtNotice.isEmpty(); }, 15000));
    // The retries wait 0.5 + 1 + 2 = 3.5 s in all, so the 15 s limit above leaves more than 11 s
    // for the attempts themselves.
    EXPECT_TRUE(toasts->noticeShown());
    EXPECT_EQ(toasts->notice(), stopped);
    EXPECT_FALSE(playingAtNotice);
    EXPECT_TRUE(titleAtNotice.startsWith(u"Paused")) << titleAtNotice.toStdString();
    // The engine lets go of the songs; nothing that arrives meanwhile starts them again.
    MpvEngine *engine = static_cast<MpvAudioPlayer *>(local)->engine();
    // mpv reports idle-active as "yes" once it has no file loaded, which goes further than being
    // paused.
    ASSERT_TRUE(spinUntil([&] { return engine->property("idle-active") == u"yes"; }));
    // Lets events still queued be handled first; the checks after it would otherwise miss a late
    // restart.
    settle();
    EXPECT_FALSE(local->isPlaying());
    EXPECT_TRUE(app.mainWindow()->title().startsWith(u"Paused"))
        << app.mainWindow()->title().toStdString();
    // The failure belongs to the output and not to the song, so the queue must not have moved to
    // t1.
    EXPECT_EQ(app.playerManager()->currentItem()->itemId, QStringLiteral("t0"));
}

// Takes the three ways out of the prompt in turn: dismissed, allowed once, allowed for good. One
// app serves all three, so each step has to leave the dialog gone for the next.
TEST(Application, OnAMobileNetworkThePlayRequestAsksInTheWindowsDialog)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    app.loginSwitch()->hide();
    // Both conditions are needed for the prompt: streaming on mobile data is not allowed, and the
    // network is a mobile one.
    app.settings().transform.allowMobileStream = false;
    // Reports the network type directly, so the test does not depend on the machine's real
    // connection.
    onConnectivityChanged({NetworkType::mobile});
    DialogHost *dialogs = DialogHost::currentSlot();
    ASSERT_NE(dialogs, nullptr);
    QList<SongRecord> songs;
    for (int i = 0; i < 2; ++i) {
        SongRecord song = storedSong();
        song.id = QStringLiteral("m%1").arg(i);
        songs << songRecordFromSong(song);
    }
    wait(saveSongRecords(songs));
    // The page type "album" and its last field "mobile" become the queue id "album=mobile", which
    // the steps below use to tell whether this request was played.
    const auto request = [&] {
        app.playServiceBloc()->add(PlayServicePlayEvent{songs,
            PageInfo{QStringLiteral("album"), {}, {}, QStringLiteral("mobile")}, PlayMode::all, 0});
    };
    const auto queueId = [&] {
        const auto &queue = app.playerManager()->queueManager()->queue();
        return queue ? queue->id : QString();
    };
    // Waits for the dialog and then finds a named item inside it, the title as well as the
    // buttons. The result is null when either is missing. The return type is spelled out because
    // nullptr and a pointer would not deduce to one type.
    const auto dialogButton = [&](const char *name) -> QQuickItem * {
        QQuickItem *dialog = nullptr;
        if (!spinUntil([&] {
                dialog = findItem(app.mainWindow()->contentItem(), "mobileDataPromptDialog");
                return dialog != nullptr;
            }))
            return nullptr;
        return findItem(dialog, QString::fromLatin1(name));
    };

    // Dismissed (a tap beside it): nothing plays, and nothing waits.
    request();
    ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
    EXPECT_EQ(dialogs->content()->view, QStringLiteral("MobileDataPromptDialog"));
    EXPECT_NE(dialogButton("mobileDataLiftOnce"), nullptr);
    dialogs->close();
    // Waits until the layer is gone and not merely closed, so that the next search cannot find the
    // old dialog's items.
    ASSERT_TRUE(spinUntil([&] { return !dialogs->isVisible(); }));
    EXPECT_NE(queueId(), QStringLiteral("album=mobile"));

    // "Lift this time only" plays this once; the next request asks again.
    request();
    QQuickItem *once = dialogButton("mobileDataLiftOnce");
    ASSERT_NE(once, nullptr);
    QQuickItem *title = dialogButton("mobileDataTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Tips"));
    // Emits the button's signal by name, so neither the layout nor a pointer position matters.
    QMetaObject::invokeMethod(once, "clicked");
    ASSERT_TRUE(spinUntil([&] { return queueId() == QStringLiteral("album=mobile"); }));
    // Allowing it once must leave the setting alone, or the next request would play without
    // asking.
    EXPECT_FALSE(app.settings().transform.allowMobileStream);
    ASSERT_TRUE(spinUntil([&] { return !dialogs->isVisible(); }));

    // "Lift" lifts it for good (this play falls within the play throttle of the last one).
    request();
    QQuickItem *lift = dialogButton("mobileDataLift");
    ASSERT_NE(lift, nullptr);
    QMetaObject::invokeMethod(lift, "clicked");
    ASSERT_TRUE(spinUntil([&] { return app.settings().transform.allowMobileStream; }));
    // The setting must reach the store as well as memory, or the next start would ask again.
    EXPECT_TRUE(
        savedText(QStringLiteral("transform_settings")).contains(u"\"allowMobileStream\":true"))
        << savedText(QStringLiteral("transform_settings")).toStdString();
    ASSERT_TRUE(spinUntil([&] { return !dialogs->isVisible(); }));
    // Undoes the mobile network and the saved permission, both of which could reach the tests that
    // follow.
    onConnectivityChanged({NetworkType::wifi});
    app.settings().transform.allowMobileStream = false;
    app.settings().saveTransformSettings();
    wait(app.playerManager()->currentPlayer()->stop());
}

// One stored song as the queue `queueId`, with no saved queue yet.
void queueOneSong(Application &app, const QString &songId, const QString &queueId, PlayMode mode)
{
    SongRecord song = storedSong();
    song.id = songId;
    song = songRecordFromSong(song);
    wait(saveSongRecords({song}));
    LocalSongInfo info;
    info._id = song._id;
    wait(saveLocalSongInfos({info}));
    // Removed before the queue is set, so that whatever the tests find under this key was written
    // after this point.
    PreferencesStore::instance().remove(QStringLiteral("last_playlist"));
    app.playerManager()->queueManager()->setQueue(
        PlayQueue::create({AudioInfo::fromSong(song)}, 0, queueId, mode));
}

TEST(Application, TheExitSequenceWritesTheLastPlaylist)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    ASSERT_NE(app.exitSequence(), nullptr);
    queueOneSong(app, QStringLiteral("x1"), QStringLiteral("album=al9"), PlayMode::shuffle);
    // Waits for the whole sequence, so the text can be read at once. The tests that only start an
    // exit have to poll for it.
    wait(app.exitSequence()->run());
    const QString saved = savedPlaylist();
    EXPECT_TRUE(saved.contains(QStringLiteral("album=al9"))) << saved.toStdString();
}

TEST(Application, TheHotkeysSwitchTheMiniWindowAndOpenTheNowPlayingPanel)
{
    Application app;
    wait(app.start());
    // The player side (and the queue it restores) is ready before the app goes away.
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    ASSERT_NE(app.windowBloc(), nullptr);
    ASSERT_NE(app.musicBar(), nullptr);
    // A first start opens on the login page; the mini window shows only its bar and the page
    // comes back with the normal window.
    QQuickItem *login = findItem(app.mainWindow()->contentItem(), QStringLiteral("loginLayer"));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    // The loaded page object is remembered, so that the later comparison shows it was hidden and
    // not built anew.
    QObject *page = login->property("item").value<QObject *>();
    EXPECT_NE(page, nullptr);
    auto *menuBar = app.mainWindow()->property("menuBar").value<QQuickItem *>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(menuBar->isVisible());
    // Performs the action directly; no key is pressed and no hotkey has to be registered.
    performHotkeyAction(app, HotKeyAction::miniMode);
    EXPECT_TRUE(app.windowBloc()->isMini());
    EXPECT_FALSE(menuBar->isVisible()) << "the mini window is only its bar";
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->property("item").value<QObject *>(), page) << "what was typed stays";
    performHotkeyAction(app, HotKeyAction::miniMode);
    EXPECT_FALSE(app.windowBloc()->isMini()) << "the same key brings the normal window back";
    EXPECT_TRUE(menuBar->isVisible());
    EXPECT_TRUE(login->isVisible());

    // The panel must start closed, or the check after the action would prove nothing.
    EXPECT_FALSE(app.musicBar()->nowPlayingPanelShown());
    performHotkeyAction(app, HotKeyAction::pushPlayingPage);
    EXPECT_TRUE(app.musicBar()->nowPlayingPanelShown());
}

TEST(Application, WithNoServerTheSidebarRaisesTheLoginPage)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    ASSERT_NE(app.sidebar(), nullptr);
    ASSERT_TRUE(app.loginSwitch()->showLogin()) << "a first start opens on the login page";
    // Hidden by hand, so that the page seen after the selection was raised by the sidebar and not
    // left over from the start.
    app.loginSwitch()->hide();
    app.sidebar()->select(1);
    EXPECT_TRUE(app.loginSwitch()->showLogin());
    EXPECT_FALSE(app.sidebar()->connectPageShown()) << "the next entry raises it again";
    app.loginSwitch()->hide();
    // A different entry is chosen the second time: raising the page must not work only once.
    app.sidebar()->select(2);
    EXPECT_TRUE(app.loginSwitch()->showLogin());
}

TEST(Application, TheSongsRouteShowsTheSongsPage)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    app.loginSwitch()->hide();
    ASSERT_NE(Router::currentSlot(), nullptr);
    ASSERT_TRUE(
        Router::currentSlot()->push(QStringLiteral("/songs?type=all_music&pageTitle=Songs")));
    // The page is built some time after the push, so it is searched for until it appears.
    QQuickItem *page = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        page = findItem(app.mainWindow()->contentItem(), QStringLiteral("songListPage"));
        return page != nullptr;
    }));
    // Follows pageTitle from the route's query to the page's controller, which shows that the
    // arguments arrived and not just the page.
    EXPECT_EQ(page->property("controller").value<QObject *>()->property("pageTitle").toString(),
        u"Songs");
    Router::currentSlot()->pop();
}

TEST(Application, TheMenuBarsQuitRunsTheExitSequence)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
    queueOneSong(app, QStringLiteral("m1"), QStringLiteral("album=al7"), PlayMode::all);
    ASSERT_NE(app.desktop(), nullptr);
    app.desktop()->menuBar().quit();
    // Checked without waiting: the sequence has to be under way by the time quit() returns.
    EXPECT_TRUE(app.exitSequence()->running());
    app.desktop()->menuBar().quit(); // a second Quit while it runs changes nothing
    // quit() does not wait for the save, so the store is polled. queueOneSong removed the old
    // value, so a match can only come from this run.
    ASSERT_TRUE(spinUntil([] { return savedPlaylist().contains(QStringLiteral("album=al7")); }));
}

// Writes one group into the app's preferences before the app starts.
void storeGroup(const QString &key, const QString &json)
{
    // This store lives for the call only; the Application started next reads the group back
    // through its own.
    Registered<PreferencesStore> store;
    store->openDefault();
    store->setText(key, json);
}

TEST(Application, TheStoredThemeIsShownAndEveryThemeChangeFollows)
{
    // The test depends on 1 standing for the light theme, which the first check on the running app
    // confirms.
    storeGroup(QStringLiteral("theme_settings"), QStringLiteral(R"({"themeType":1})"));
    {
        Application app;
        wait(app.start());
        ASSERT_TRUE(
            spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
        Theme *theme = Theme::currentSlot();
        ASSERT_NE(theme, nullptr);
        EXPECT_FALSE(theme->dark()) << "the stored light theme";
        // A save alone recolours nothing: the theme page's notice does.
        app.settings().theme.themeType = ThemeType::darkTheme;
        app.settings().saveThemeSettings();
        ::settle();
        EXPECT_FALSE(theme->dark());
        // The notice carries a state made from the settings at this moment, so the new type has to
        // be assigned before it is fired.
        appEventBus().fire(ThemeChangedNotice{createThemeState(app.settings().theme)});
        EXPECT_TRUE(spinUntil([theme] { return theme->dark(); }));
        app.settings().theme.themeType = ThemeType::lightTheme;
        app.settings().saveThemeSettings();
        appEventBus().fire(ThemeChangedNotice{createThemeState(app.settings().theme)});
        EXPECT_TRUE(spinUntil([theme] { return !theme->dark(); }));
    }
    // Opened once the app is gone, to remove the group so that later tests start without a stored
    // theme.
    PreferencesStore store;
    store.openDefault();
    store.remove(QStringLiteral("theme_settings"));
}

TEST(Application, TheStoredLanguageSetsTheTextsAndTheFormats)
{
    // A default-constructed QLocale copies the present default, which the app is about to replace
    // for the whole process.
    const QLocale before;
    storeGroup(QStringLiteral("other"), QStringLiteral(R"({"language":"es"})"));
    {
        Application app;
        wait(app.start());
        ASSERT_TRUE(
            spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
        EXPECT_EQ(QLocale().language(), QLocale::Spanish);
        EXPECT_EQ(QCoreApplication::translate("Global", "Re-logging in..."), u"Reconectando...");
        // The event below carries no language, so the setting must hold the new one before it is
        // fired.
        app.settings().other.language = QStringLiteral("zhHant");
        appEventBus().fire(LanguageChangedEvent{});
        // The script is compared because simplified and traditional Chinese share one language
        // value in QLocale.
        EXPECT_TRUE(spinUntil([] { return QLocale().script() == QLocale::TraditionalHanScript; }));
        app.settings().other.language = QStringLiteral("en");
        // Stores English over the Spanish group written at the top, then installs its texts
        // directly, without another event.
        app.settings().saveOtherSettings();
        installAppTranslation(QStringLiteral("en"));
    }
    QLocale::setDefault(before);
}

TEST(Application, ADatabaseThatCannotOpenLeavesOnlyTheStoreOut)
{
    // The database path must be free before a folder can take its place. SQLite keeps its -wal and
    // -shm files beside the database, so they go too.
    const QString path = libraryDatabasePath();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file belongs
    {
        Application app;
        // Set up before the start, because the messages looked for are written during it.
        LogCapture log(LogLevel::info);
        wait(app.start());
        EXPECT_EQ(app.libraryDatabase(), nullptr);
        // The first message says that opening the database failed, the second that the app
        // finished initialising: the start reports the failure and still runs to its end.
        EXPECT_TRUE(log.contains(QStringLiteral("打开数据库失败：")));
        EXPECT_TRUE(log.contains(QStringLiteral("应用初始化完毕")));
        EXPECT_NE(volumeBloc(), nullptr);
        ASSERT_NE(app.playerManager(), nullptr);
        EXPECT_TRUE(spinUntil([&] { return app.playerManager()->isReady(); }));
        EXPECT_TRUE(app.caches().musicSaveDirectory().size() > 0);
        ASSERT_NE(app.mainWindow(), nullptr);
        EXPECT_TRUE(app.mainWindow()->isVisible());
    }
    // Removes the folder after the app is gone, so that the next test can create its database at
    // this path again.
    QDir(path).removeRecursively();
}

// The messages of the toasts shown now.
QStringList toastMessages(const Application &app)
{
    QStringList messages;
    // Each toast is a variant map; one without a message adds an empty text, so the list keeps one
    // entry per toast.
    for (const QVariant &toast : app.toastHost()->toasts())
        messages << toast.toMap().value(QStringLiteral("message")).toString();
    return messages;
}

TEST(Application, AnExpiredSessionShowsTheReloginNotice)
{
    TestHttpServer server;
    server.on(
        QStringLiteral("/rest/ping"), TestHttpServer::Response{401, "expired", "text/plain", {}});
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    ASSERT_NE(app.toastHost(), nullptr);
    // A renewal that yields no new options leaves the client nothing to repeat the request with,
    // so the 401 must come back as a failure.
    const TokenRefreshOperation noRenewal
        = []() -> QCoro::Task<std::optional<HttpRequestOptions>> { co_return std::nullopt; };
    // The renewal travels with this single request, in its extra map, so the hub needs no account
    // set up.
    const QVariantMap extra{{QStringLiteral("tokenRefresh"), QVariant::fromValue(noRenewal)}};
    EXPECT_THROW(wait(app.hub().client()->get(
                     server.url(QStringLiteral("/rest/ping")).toString(), {}, {}, extra)),
        HttpFailure);
    // No polling here: the notice must be up by the time the request has failed.
    EXPECT_TRUE(toastMessages(app).contains(QStringLiteral("Re-logging in...")))
        << toastMessages(app).join(u'|').toStdString();
}

TEST(Application, WithoutAServerRefreshingASongWarnsTheUser)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    const SongRecord song = storedSong();
    EXPECT_EQ(wait(refreshStoredSong(song)).title, song.title) << "the same song comes back";
    // The warning may appear after the refresh has returned, so it is polled for.
    EXPECT_TRUE(spinUntil([&] {
        return toastMessages(app).contains(QStringLiteral("Not connected to the music service"));
    }));
}

TEST(Application, TheAlbumOfASongOpensWithItsYearInTheUsersLanguage)
{
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    app.loginSwitch()->hide();
    // The expected subtitles hold the Spanish word for year and the one for unknown, so the
    // translation must be in place before a page is opened.
    installAppTranslation(QStringLiteral("es"));
    // A song without a year says so; an album of 1970 keeps its year.
    const struct
    {
        // 1970 is also the year of the Unix epoch, which makes it easy to mistake for a missing
        // date; nullopt is the only value that means unknown.
        std::optional<qint64> year;
        const char *subtitle;
    } cases[] = {{2001, "Año: 2001"}, {1970, "Año: 1970"}, {std::nullopt, "Año: Desconocido"}};
    Router *router = Router::currentSlot();
    // Depth is measured from here, whatever pages the start has already put on the router.
    const int depth = router->depth();
    for (const auto &c : cases) {
        SongRecord song = storedSong();
        song.album = QStringLiteral("早晨");
        song.year = c.year;
        SongActions::openAlbumSongs(song);
        ASSERT_TRUE(spinUntil([&] { return router->depth() == depth + 1; }));
        // A missing key at either level yields an empty map, so a wrong structure ends as a failed
        // text comparison below.
        const QVariantMap info
            = router->currentMap().value("arguments").toMap().value("pageInfo").toMap();
        EXPECT_EQ(
            info.value(QStringLiteral("pageSubTitle")).toString(), QString::fromUtf8(c.subtitle))
            << c.year.value_or(-1);
        // The page shows it.
        QQuickItem *page = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            page = findItem(app.mainWindow()->contentItem(), QStringLiteral("songListPage"));
            return page != nullptr;
        }));
        router->pop();
        // Each round must begin at the same depth, or the depth + 1 check could pass before the
        // next page is pushed.
        ASSERT_TRUE(spinUntil([&] { return router->depth() == depth; }));
    }
    installAppTranslation(QStringLiteral("en"));
}

// System hotkeys that only note what the app asks of them.
class RecordingHotkeys : public SystemHotkeyService
{
public:
    // The list is shared because the app owns the service and destroys it, while the test still
    // needs the calls.
    explicit RecordingHotkeys(std::shared_ptr<QStringList> calls)
        : m_calls(std::move(calls))
    {
    }
    // Notes the identifier and drops the callback, so no recorded hotkey can fire. The co_return
    // makes this a coroutine that has finished by the time its task is returned.
    QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()>) override
    {
        *m_calls << QStringLiteral("register ") + hotkey.identifier;
        co_return;
    }
    QCoro::Task<void> unregisterHotkey(QString identifier) override
    {
        *m_calls << QStringLiteral("unregister ") + identifier;
        co_return;
    }
    QCoro::Task<void> unregisterAll() override
    {
        *m_calls << QStringLiteral("unregisterAll");
        co_return;
    }

private:
    std::shared_ptr<QStringList> m_calls;
};

TEST(Application, EveryHotkeyIsUnregisteredBeforeTheStoredOnesAreRegistered)
{
    // Two actions are stored, which makes three calls in all: one unregisterAll and two
    // registrations.
    storeGroup(QStringLiteral("desktop_settings"),
        QStringLiteral(R"({"systemHotkeyActions":["playOrPause","next"]})"));
    auto calls = std::make_shared<QStringList>();
    // Installed before the app is made, because the service is already used during start-up.
    setSystemHotkeyServiceFactory([calls] { return std::make_unique<RecordingHotkeys>(calls); });
    {
        Application app;
        wait(app.start());
        ASSERT_TRUE(
            spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
        ASSERT_TRUE(spinUntil([&] { return calls->size() >= 3; }))
            << calls->join(u'|').toStdString();
        EXPECT_EQ(calls->value(0), QStringLiteral("unregisterAll"))
            << calls->join(u'|').toStdString();
        // Compares the whole remainder, so an extra call, a missing one or a changed order fails.
        EXPECT_EQ(calls->mid(1),
            (QStringList{QStringLiteral("register playOrPause"), QStringLiteral("register next")}));
    }
    // An empty function takes the recording factory out again, so later apps do not write to this
    // list.
    setSystemHotkeyServiceFactory({});
    PreferencesStore store;
    store.openDefault();
    store.remove(QStringLiteral("desktop_settings"));
}

TEST(Application, WithoutAStatusAreaClosingTheWindowRunsTheExitSequence)
{
    // The test rests on this condition: with a status area, closing the window may mean something
    // else.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "no status area offscreen";
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] { return app.playerManager() && app.playerManager()->isReady(); }));
    queueOneSong(app, QStringLiteral("c1"), QStringLiteral("album=al5"), PlayMode::all);
    ASSERT_NE(app.mainWindow(), nullptr);
    app.mainWindow()->close();
    // Read right after close() returns, so the window's close itself must have started the
    // sequence.
    EXPECT_TRUE(app.exitSequence()->running());
    ASSERT_TRUE(spinUntil([] { return savedPlaylist().contains(QStringLiteral("album=al5")); }));
}

TEST(Application, NoObjectOutlivesTheApplicationObject)
{
    // The count can only be taken after the Application is destroyed, so a separate program runs
    // that whole life and prints the result.
    QProcess probe;
    // Merges standard error into the output, so a failure message shows all that the program
    // wrote.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform and the software renderer let the program open its window without a
    // display or a GPU.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TONVALE_LIFETIME_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(90000)) << "the program did not end on its own";
    const QString output = QString::fromUtf8(probe.readAll());
    // The exit status is checked first, because the exit code means nothing after a crash.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("survivors: 0"))) << output.toStdString();
}

// "Follow System" follows the desktop while the app runs: the portal's SettingChanged turns the
// window dark and light again; a theme type of its own stays as it is. (Its own process: the
// app's session bus is this test's.)
TEST(AppFollowsTheDesktop, TheSystemThemeTakesTheNewColourSchemeAtOnce)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The address has to be exchanged before the session bus is first used: Qt opens that
    // connection once and keeps it for the process.
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    // Declared before the app, so on leaving the test it runs after the app is destroyed, even
    // when an assertion ends the test early.
    const auto restore = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus); });
    PortalThread portal(bus);
    ASSERT_TRUE(portal.registered());
    // The portal must have its answer ready before the app asks. As in the change helper below, 1
    // means dark and 2 means light.
    portal.answer(uint(2));
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString scheme = QStringLiteral("color-scheme");

    Application app;
    wait(app.start());
    Theme *theme = Theme::currentSlot();
    ASSERT_NE(theme, nullptr);
    app.settings().theme.themeType = ThemeType::systemTheme;
    app.settings().saveThemeSettings();
    // The theme page's notice reaches the colours through the event bus.
    appEventBus().fire(ThemeChangedNotice{createThemeState(app.settings().theme)});
    ASSERT_TRUE(spinUntil([&] { return !theme->dark(); })) << "the desktop is light";
    // A watch of the test's on the app's bus: it sees each change when the app does.
    PortalColorSchemeWatch seen(QDBusConnection::sessionBus());
    ASSERT_TRUE(seen.watching());
    // Returns once the test's own watch has seen the change and pending events are handled.
    // Without that wait, the last check, that nothing changed, could pass before the signal
    // arrived. A change that is not seen shows up in the theme checks after the call.
    const auto change = [&](uint value) {
        portal.change(appearance, scheme, value);
        const PortalColorScheme expected
            = value == 1 ? PortalColorScheme::preferDark : PortalColorScheme::preferLight;
        spinUntil([&] { return seen.scheme() == expected; });
        ::settle();
    };
    // The app asks the portal for the scheme again as it applies the theme: a reply of its own.
    change(1);
    EXPECT_TRUE(spinUntil([&] { return theme->dark(); })) << "the desktop turned dark";
    change(2);
    EXPECT_TRUE(spinUntil([&] { return !theme->dark(); })) << "the desktop turned light";

    app.settings().theme.themeType = ThemeType::lightTheme;
    app.settings().saveThemeSettings();
    // Fired before the portal changes, so that the app no longer follows the system when the dark
    // scheme arrives.
    appEventBus().fire(ThemeChangedNotice{createThemeState(app.settings().theme)});
    change(1);
    EXPECT_FALSE(theme->dark()) << "the light theme is the user's own";
}

} // namespace

TEST(Application, TheNetworkPagesProxyReachesTheAppsRequestsAtOnce)
{
    if (!Tinyproxy::installed())
        GTEST_SKIP() << "tinyproxy is not installed (tonvale.sh installs it)";
    // Declared before the proxy that uses the folder, so the folder is removed only after the
    // proxy is gone.
    TempDir dir;
    Tinyproxy proxy(dir.path());
    ASSERT_TRUE(proxy.ready()) << proxy.log().toStdString();
    TestHttpServer server;
    server.on(QStringLiteral("/rest/ping"), TestHttpServer::Response{200, "{}"});
    const QString ping = server.url(QStringLiteral("/rest/ping")).toString();
    {
        Application app;
        wait(app.start());
        // Made after the start, so the page works on the running app's settings; the requests
        // below go through that app's own client.
        NetworkSettingsController page;
        page.setEnableProxy(true);
        page.submitAddress(proxy.address());
        wait(app.hub().client()->get(ping));
        // The proxy writes its log in a process of its own, so the entry may come after the reply.
        EXPECT_TRUE(spinUntil([&] { return proxy.log().contains(ping); }))
            << proxy.log().toStdString();

        // A proxy that cannot be reached fails the requests; none goes direct.
        page.submitAddress(QStringLiteral("127.0.0.1:%1").arg(unusedLoopbackPort()));
        EXPECT_THROW(wait(app.hub().client()->get(ping)), HttpFailure);
        // Still the one request that came through the proxy; a fallback to a direct connection
        // would have made it two.
        EXPECT_EQ(server.requests().size(), 1);

        page.setEnableProxy(false);
        wait(app.hub().client()->get(ping));
        EXPECT_EQ(server.requests().size(), 2);
        // The server now counts 2 while the proxy's log still has 1, so the last request did not
        // pass through the proxy.
        EXPECT_EQ(proxy.log().count(ping), 1) << "off: direct";
    }
    PreferencesStore store;
    store.openDefault();
    // Removes the stored proxy settings, which would otherwise send the requests of later tests to
    // a port with nothing behind it if the proxy were enabled again.
    store.remove(QStringLiteral("network"));
}
