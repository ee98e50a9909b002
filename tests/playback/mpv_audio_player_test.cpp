#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/playback_info_notifier.h"
#include "playback/stop_timer.h"
#include "support/coro.h"
#include "support/manual_clock.h"

#include "core/util/registered.h"
#include "playback/audio_queue_manager.h"
#include "playback/stream_source.h"
#include "playback_store_fixture.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"
#include "support/manual_clock.h"
#include "support/test_http_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <iostream>

using namespace std::chrono_literals;

namespace {

// A stereo sine tone made by ffmpeg, with tags and a track gain (and its peak when asked).
bool makeTone(const QString &path, double seconds, int frequency = 440, bool withPeak = false)
{
    QStringList peak;
    if (withPeak)
        peak << QStringLiteral("-metadata") << QStringLiteral("REPLAYGAIN_TRACK_PEAK=0.125");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=44100")
                .arg(frequency)
                .arg(seconds),
            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-metadata"),
            QStringLiteral("title=Tone %1").arg(frequency), QStringLiteral("-metadata"),
            QStringLiteral("REPLAYGAIN_TRACK_GAIN=-6.50 dB")}
            + peak + QStringList{path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

// Runs ffmpeg with `arguments` (after its quiet options); true when it succeeded.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y")}
            + arguments);
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

// Raw stereo s16 frames at 44.1 kHz encoded by ffmpeg into `path` (its suffix says how).
bool encodeFrames(const QByteArray &frames, const QString &path)
{
    const QString raw = path + QStringLiteral(".raw");
    QFile out(raw);
    if (!out.open(QIODevice::WriteOnly) || out.write(frames) != frames.size())
        return false;
    out.close();
    const bool done = runFfmpeg({QStringLiteral("-f"), QStringLiteral("s16le"),
        QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"), QStringLiteral("2"),
        QStringLiteral("-i"), raw, path});
    QFile::remove(raw);
    return done;
}

// The longest run of silent frames (both channels within +-2) in stereo s16 data.
qsizetype longestSilence(const QByteArray &data)
{
    const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i < data.size() / 4; ++i) {
        const bool quiet = std::abs(samples[2 * i]) <= 2 && std::abs(samples[2 * i + 1]) <= 2;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class MpvAudioPlayerTest : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        AppSettings::instance().transform.songCachePath = cache.path();
        AppSettings::instance().playMode.loopMode.setValue(false);
        queue = std::make_unique<AudioQueueManager>(
            std::function<void()>{}, std::make_unique<ManualTimer>());
    }
    void TearDown() override
    {
        player.reset();
        spinUntil([this] {
            QCoro::Task<void> *refresh = queue->pendingRefresh();
            return !refresh || refresh->isReady();
        });
        queue.reset();
        AppSettings::instance().transform.songCachePath.reset();
        PlaybackStoreTest::TearDown();
    }

    // The cached copies of the first `count` stored songs, `seconds` long each.
    QList<AudioInfo> cachedItems(int count, double seconds, bool withPeak = false)
    {
        QList<AudioInfo> items = audioItems(count);
        const QString dir = CustomCacheManager::instance().songCacheDirectory();
        QDir().mkpath(dir);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(makeTone(QDir(dir).filePath(items[i].id + QStringLiteral(".flac")), seconds,
                440 + 110 * i, withPeak));
        return items;
    }
    // Radio items whose direct address is a port on loopback that nobody listens on; `query`
    // follows the item id's "%1" in the address.
    QList<AudioInfo> deadUrlItems(int count, const QString &query)
    {
        QTcpServer closed;
        EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QList<AudioInfo> items = audioItems(count);
        for (AudioInfo &item : items) {
            item.id = QStringLiteral("radio-") + item.itemId;
            item.directUrl = QStringLiteral("http://127.0.0.1:%1/rest/stream?").arg(port)
                + query.arg(item.itemId);
        }
        return items;
    }
    void makePlayer(bool untimed, bool fades = false, std::chrono::milliseconds retryDelay = 500ms,
        MpvEngine::Options engine = {})
    {
        MpvAudioPlayer::Options options;
        options.engineOptions = {{"ao", "null"}, {"ao-null-untimed", untimed ? "yes" : "no"}};
        options.engineOptions << engine;
        options.localVolume = [this] { return localVolume; };
        options.retryDelay = retryDelay;
        options.streamUrl = streamUrl;
        options.stopTimer = sleepTimer;
        player = std::make_unique<MpvAudioPlayer>(queue.get(), false, fades, std::move(options));
        ASSERT_TRUE(player->engine()->isValid());
        QObject::connect(player.get(), &AudioPlayer::noticeRaised,
            [this](const QString &text) { notices << text; });
        QObject::connect(player.get(), &AudioPlayer::trackCompleted,
            [this](const PlaybackReport &r) { completed << r; });
        QObject::connect(
            player.get(), &MpvAudioPlayer::volumeSet, [this](double v) { volumes << v; });
    }
    void install(const QList<AudioInfo> &items, qsizetype current = 0)
    {
        queue->setQueue(PlayQueue::create(items, current, QStringLiteral("q"), PlayMode::all));
    }
    QString engineText(const char *name) { return player->engine()->property(name).value_or("-"); }

    TempDir cache;
    Registered<CustomCacheManager> caches;
    std::unique_ptr<AudioQueueManager> queue;
    std::unique_ptr<MpvAudioPlayer> player;
    StopTimer *sleepTimer = nullptr; // given to the next player made
    double localVolume = 1.0;
    StreamUrlFunction streamUrl;
    QList<PlaybackReport> completed;
    QList<double> volumes;
    QStringList notices;
};

TEST_F(MpvAudioPlayerTest, AQueuePlaysThroughWithOneCompletionPerTrack)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(3, 1.0);
    makePlayer(false); // in real time, as the advance happens in use
    install(items);
    wait(player->init());
    // The engine holds the current song and the next one, preloaded.
    EXPECT_EQ(player->engineItemIds(), (QStringList{items[0].id, items[1].id}));
    QStringList playlists;
    QObject::connect(player.get(), &AudioPlayer::trackCompleted,
        [&] { playlists << player->engineItemIds().join(QLatin1Char('+')); });
    wait(player->play());
    ASSERT_TRUE(
        spinUntil([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
    ASSERT_EQ(completed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(completed[i].itemId, items[i].itemId);
        EXPECT_TRUE(completed[i].finished);
    }
    // The advance keeps the engine on the preloaded entry: [s0, s1] became [s1, s2], and
    // the last one ran alone.
    EXPECT_EQ(playlists.first(), items[0].id + QLatin1Char('+') + items[1].id);
    EXPECT_TRUE(log.contains(QStringLiteral("更新播放列表")));
    EXPECT_EQ(log.count(QStringLiteral("替换播放列表")), 1);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(MpvAudioPlayerTest, AQueueEndsOnceAfterItsLastSongAndANewQueueStartedThenPlaysOn)
{
    // In real time with the app's fades on: the last song is heard to its end and completes
    // once, is not heard again from its start, and a queue started as it ends plays on.
    const QList<AudioInfo> items = cachedItems(3, 1.0);
    for (const bool startAtOnce : {false, true}) {
        SCOPED_TRACE(startAtOnce ? "a new queue started as the last one ends" : "nothing after");
        LogCapture log;
        completed.clear();
        makePlayer(false, true);
        install(items.mid(0, 2));
        bool ended = false;
        qint64 heardAfterEnd = 0;
        QObject::connect(
            player.get(), &AudioPlayer::trackCompleted, [&] { ended = completed.size() == 2; });
        QObject::connect(
            player.get(), &AudioPlayer::positionChanged, [&](const DurationStateEvent &e) {
                // Past its start and short of its end: the song heard again.
                if (ended && e.progress > 0ms && e.progress < e.total - 100ms)
                    heardAfterEnd = std::max<qint64>(heardAfterEnd, e.progress.count());
            });
        wait(player->play());
        ASSERT_TRUE(spinUntil([&] { return ended; }, 15000));
        EXPECT_EQ(completed[1].itemId, items[1].itemId);
        // The audio still buffered when the engine read the end of the file is heard too.
        EXPECT_GE(completed[1].position.count(), completed[1].duration.count() - 60)
            << "completed at " << completed[1].position.count() << " of "
            << completed[1].duration.count() << " ms";
        if (startAtOnce) {
            ended = false;
            queue->setQueue(
                PlayQueue::create({items[2]}, 0, QStringLiteral("next"), PlayMode::all));
            wait(player->play(true));
            EXPECT_TRUE(spinUntil([&] { return player->position().value_or(0ms) >= 600ms; }, 15000))
                << "position " << player->position().value_or(-1ms).count() << " ms, playing "
                << player->isPlaying();
            EXPECT_TRUE(player->isPlaying() || completed.size() == 3);
            EXPECT_LE(log.count(QStringLiteral("队列播放完毕，停止播放")), 1);
        } else {
            ASSERT_TRUE(spinUntil(
                [&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
            ASSERT_TRUE(spinUntil([&] { return !player->isPlaying(); }, 15000));
            EXPECT_EQ(log.count(QStringLiteral("队列播放完毕，停止播放")), 1);
            EXPECT_EQ(completed.size(), 2);
        }
        EXPECT_EQ(heardAfterEnd, 0)
            << "the ended song was heard again up to " << heardAfterEnd << " ms";
        player.reset();
    }
}

TEST_F(MpvAudioPlayerTest, APlayWhileAPauseStillFadesOutKeepsTheSongPlaying)
{
    // With fades on, a pause takes a moment to fade out; a play in that moment wins.
    const QList<AudioInfo> items = cachedItems(1, 5.0);
    makePlayer(false, true);
    install(items);
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return !volumes.isEmpty() && volumes.last() == 1.0; }, 15000));
    const auto pausing = start(player->pause());
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return pausing->done; }, 5000));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(volumes.last(), 1.0);
}

TEST_F(MpvAudioPlayerTest, AnArmedSleepTimerStopsAtTheEndOfTheSongInsteadOfMovingOn)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(3, 1.0);
    ManualClock clock;
    auto tick = std::make_unique<ManualTimer>();
    ManualTimer *ticker = tick.get();
    StopTimer timer([this] { return player.get(); }, [this] { return queue->currentItem(); },
        &clock, std::move(tick));
    sleepTimer = &timer;
    makePlayer(false);
    install(items);
    wait(player->init());
    AppSettings::instance().player.stopWhenSongFinished = true;
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return player->isPlaying(); }, 15000));
    timer.start(1ms); // runs out in the middle of the song
    clock.advanceMs(5);
    ticker->fire();
    ASSERT_TRUE(timer.pendingStopAfterSong());
    EXPECT_TRUE(player->isPlaying());

    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("自动停止播放")); }, 15000));
    AppSettings::instance().player.stopWhenSongFinished = false;
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].itemId, items[0].itemId);
    EXPECT_FALSE(timer.pendingStopAfterSong());
    EXPECT_TRUE(spinUntil([&] { return !player->isPlaying(); }, 15000));
    EXPECT_EQ(queue->currentItem()->itemId, items[0].itemId); // the queue did not move on
}

TEST_F(MpvAudioPlayerTest, TheSeamBetweenTwoSongsHasNoGap)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    const QString pcm = cache.filePath(QStringLiteral("out.pcm"));
    makePlayer(true, false, 500ms,
        MpvEngine::Options{{"ao", "pcm"}, {"ao-pcm-file", pcm.toUtf8()},
            {"ao-pcm-waveheader", "no"}, {"gapless-audio", "yes"}, {"audio-format", "s16"}});
    install(items);
    wait(player->play());
    ASSERT_TRUE(
        spinUntil([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
    ASSERT_EQ(completed.size(), 2);
    player.reset(); // closes the output file
    QFile out(pcm);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray data = out.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
    const qsizetype frames = data.size() / 4;
    // Two seconds of tone, and nowhere a silence longer than 5 ms (220 frames at 44.1 kHz).
    EXPECT_NEAR(frames, 2 * 44100, 2205);
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const bool quiet = std::abs(samples[2 * i]) <= 2 && std::abs(samples[2 * i + 1]) <= 2;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 220);
}

TEST_F(MpvAudioPlayerTest, ASongSplitInTwoPlaysBackAsItsSourceStreamedDirectAndThroughTheProxy)
{
    // Two seconds of a stereo tone, split one frame short of a second plus 1234 frames: inside
    // a FLAC block and an MP3 frame alike.
    const QString sourceFile = cache.filePath(QStringLiteral("source.raw"));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=2:sample_rate=44100"), QStringLiteral("-ac"),
        QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("s16le"), sourceFile}));
    const QByteArray source = bytesOf(sourceFile);
    const qsizetype split = (44100 + 1234) * 4;
    struct Case
    {
        const char *suffix;
        QByteArray type;
        bool lossless;
        int rate; // of the decoded output
    };
    const Case cases[] = {{"flac", "audio/flac", true, 44100}, {"wav", "audio/wav", true, 44100},
        {"mp3", "audio/mpeg", false, 44100}, {"opus", "audio/ogg", false, 48000}};
    const QList<AudioInfo> items = audioItems(2);
    // The proxy fetches through the app's shared client.
    HttpParts http;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    interceptors << std::make_shared<LoopbackOnlyInterceptor>();
    wait(http->init(interceptors, QStringLiteral("tonvale/test")));
    for (const Case &c : cases) {
        QList<QByteArray> bodies;
        for (int i = 0; i < 2; ++i) {
            const QString file = cache.filePath(QStringLiteral("part%1.%2").arg(i).arg(c.suffix));
            ASSERT_TRUE(encodeFrames(i == 0 ? source.left(split) : source.mid(split), file));
            bodies << bytesOf(file);
        }
        for (const bool viaProxy : {false, true}) {
            SCOPED_TRACE(std::string(c.suffix) + (viaProxy ? " through the proxy" : " direct"));
            for (const AudioInfo &item : items)
                QFile::remove(audioCacheFilePath(item)); // streamed, not read from the cache
            AppSettings::instance().transform.saveWhenStreaming = viaProxy;
            TestHttpServer server;
            server.on(QStringLiteral("/0"), TestHttpServer::Response{200, bodies[0], c.type, {}});
            server.on(QStringLiteral("/1"), TestHttpServer::Response{200, bodies[1], c.type, {}});
            const QList<QUrl> urls{
                server.url(QStringLiteral("/0")), server.url(QStringLiteral("/1"))};
            streamUrl = [items, urls](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
                co_return urls[item.id == items[0].id ? 0 : 1].toString();
            };
            LogCapture log;
            const QString pcm = cache.filePath(QStringLiteral("out.pcm"));
            // The stored gapless mode, set as the app sets it. The output is written as fast
            // as it is decoded, so a fade's steps (in real time) would land anywhere in it:
            // fades are off here; that an automatic advance leaves the volume alone and that a
            // play's fade-in starts with its first audio is checked in real time below.
            makePlayer(true, false, 500ms,
                MpvEngine::Options{{"ao", "pcm"}, {"ao-pcm-file", pcm.toUtf8()},
                    {"ao-pcm-waveheader", "no"}, {"audio-format", "s16"}});
            wait(player->setProperty(QStringLiteral("gapless-audio"),
                enumName(AppSettings::instance().player.mpvGaplessMode)));
            install(items);
            wait(player->play());
            ASSERT_TRUE(spinUntil(
                [&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
            player.reset(); // closes the output file
            const QByteArray out = bytesOf(pcm);
            if (c.lossless) {
                // Every sample is the source's, across the seam too.
                ASSERT_EQ(out.size(), source.size());
                const auto differs = std::mismatch(out.begin(), out.end(), source.begin()).first;
                EXPECT_TRUE(differs == out.end())
                    << "first difference at frame " << (differs - out.begin()) / 4;
            } else {
                // Lossy: the whole length, and no silence at the seam or anywhere (5 ms).
                EXPECT_NEAR(double(out.size() / 4), 2.0 * c.rate, c.rate * 0.01);
                EXPECT_LT(longestSilence(out), c.rate / 200);
            }
        }
    }
    AppSettings::instance().transform.saveWhenStreaming = true;
}

TEST_F(MpvAudioPlayerTest, AnAutomaticAdvanceWithFadesLeavesTheVolumeAlone)
{
    // In real time with the app's fades on and mpv's own gapless mode: once the first song has
    // faded in, the seam to the second one never touches the volume.
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    makePlayer(false, true, 500ms, MpvEngine::Options{{"gapless-audio", "weak"}});
    install(items);
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return !volumes.isEmpty() && volumes.last() == 1.0; }, 15000));
    volumes.clear();
    ASSERT_TRUE(
        spinUntil([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
    EXPECT_EQ(completed.size(), 2);
    EXPECT_TRUE(volumes.isEmpty()) << volumes.size() << " volume changes, the lowest "
                                   << *std::min_element(volumes.begin(), volumes.end());
}

TEST_F(MpvAudioPlayerTest, NoPositionBeforeTheStartIsPublishedAfterAnAdvance)
{
    // Just after a gapless advance the engine counts the previous song's buffered audio as
    // before the start of the new one; the seek line never sees those.
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    makePlayer(false);
    install(items);
    QList<qint64> published;
    QObject::connect(player.get(), &AudioPlayer::positionChanged,
        [&](const DurationStateEvent &e) { published << e.progress.count(); });
    qint64 lowestRead = 0;
    QObject::connect(player->engine(), &MpvEngine::positionChanged, [&] {
        if (const auto at = player->position())
            lowestRead = std::min<qint64>(lowestRead, at->count());
    });
    wait(player->play());
    ASSERT_TRUE(
        spinUntil([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
    ASSERT_EQ(completed.size(), 2);
    ASSERT_FALSE(published.isEmpty());
    EXPECT_GE(*std::min_element(published.begin(), published.end()), 0);
    EXPECT_GE(lowestRead, 0);
}

TEST_F(MpvAudioPlayerTest, AFadeInStartsWithTheSongsFirstAudio)
{
    // The engine starts at volume 0 and the ramp begins when the engine reports the new
    // song's audio: no step of silence after that, however quick the load.
    const QList<AudioInfo> items = cachedItems(2, 3.0);
    makePlayer(false, true);
    QStringList steps;
    QElapsedTimer clock;
    qint64 firstSound = -1;
    QObject::connect(player->engine(), &MpvEngine::playbackRestarted,
        [&] { steps << QStringLiteral("restart"); });
    QObject::connect(player.get(), &MpvAudioPlayer::volumeSet, [&](double v) {
        steps << QString::number(v);
        if (v > 0 && firstSound < 0)
            firstSound = clock.elapsed();
    });
    for (qsizetype current : {0, 1}) {
        steps.clear();
        firstSound = -1;
        install(items, current);
        clock.start();
        wait(player->play());
        ASSERT_TRUE(spinUntil([&] { return !volumes.isEmpty() && volumes.last() == 1.0; }, 15000));
        const qsizetype restart = steps.indexOf(QStringLiteral("restart"));
        ASSERT_GT(restart, 0) << steps.join(' ').toStdString();
        EXPECT_EQ(steps[restart - 1], QStringLiteral("0")) << steps.join(' ').toStdString();
        EXPECT_FALSE(steps.mid(restart + 1).contains(QStringLiteral("0")))
            << steps.join(' ').toStdString();
        std::cout << "first volume step after play: " << firstSound << " ms\n";
    }
}

TEST_F(MpvAudioPlayerTest, TheDiskCacheLivesInTheAppsCacheFolder)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(1, 1.0);
    makePlayer(true);
    install(items);
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return !completed.isEmpty(); }, 15000));
    EXPECT_FALSE(log.contains(QStringLiteral("Failed to create file cache")));
    EXPECT_EQ(engineText("cache-dir"),
        QDir(CustomCacheManager::instance().cachesDirectory()).filePath(QStringLiteral("mpv")));
}

TEST_F(MpvAudioPlayerTest, AStreamedNextSongIsOpenedBeforeTheCurrentOneEnds)
{
    // A streamed seam has no gap only when the next song's bytes are in when the current one
    // ends: the engine asks for it while the first is still playing, early enough for a
    // server whose first byte takes 300 ms, direct and through the proxy.
    const QString file = cache.filePath(QStringLiteral("tone.flac"));
    ASSERT_TRUE(makeTone(file, 1.0));
    const QByteArray body = bytesOf(file);
    HttpParts http;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    interceptors << std::make_shared<LoopbackOnlyInterceptor>();
    wait(http->init(interceptors, QStringLiteral("tonvale/test")));
    const QList<AudioInfo> items = audioItems(2);
    for (const bool viaProxy : {false, true}) {
        for (const int delayMs : {0, 300}) {
            SCOPED_TRACE(std::string(viaProxy ? "through the proxy" : "direct")
                + ", first byte after " + std::to_string(delayMs) + " ms");
            for (const AudioInfo &item : items)
                QFile::remove(audioCacheFilePath(item));
            AppSettings::instance().transform.saveWhenStreaming = viaProxy;
            TestHttpServer server;
            server.on(QStringLiteral("/a"), TestHttpServer::Response{200, body, "audio/flac", {}});
            bool nextAnswered = false;
            server.on(QStringLiteral("/b"),
                [&, delayMs](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
                    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
                    QTimer::singleShot(delayMs, held->socket(), [&, held] {
                        TestHttpServer::respond(
                            *held, TestHttpServer::Response{200, body, "audio/flac", {}});
                        nextAnswered = true;
                    });
                });
            const QList<QUrl> urls{
                server.url(QStringLiteral("/a")), server.url(QStringLiteral("/b"))};
            streamUrl = [items, urls](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
                co_return urls[item.id == items[0].id ? 0 : 1].toString();
            };
            completed.clear();
            makePlayer(false); // in real time: the seam is reached as a listener reaches it
            std::optional<bool> nextInAtEnd;
            QObject::connect(player->engine(), &MpvEngine::endFile,
                [&](MpvEngine::EndReason reason, qint64, const QString &) {
                    if (reason == MpvEngine::EndReason::eof && !nextInAtEnd)
                        nextInAtEnd = nextAnswered;
                });
            install(items);
            wait(player->play());
            ASSERT_TRUE(spinUntil([&] { return completed.size() == 2; }, 15000));
            ASSERT_TRUE(nextInAtEnd.has_value());
            EXPECT_TRUE(*nextInAtEnd);
            player.reset();
        }
    }
    AppSettings::instance().transform.saveWhenStreaming = true;
}

TEST_F(MpvAudioPlayerTest, ANewQueueNeverPlaysOnThePausedSong)
{
    // A song restored paused, then a play of another queue: what comes out is the new song
    // alone, not a moment of the paused one first (the output writes as fast as it decodes).
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    const QString pcm = cache.filePath(QStringLiteral("out.pcm"));
    makePlayer(true, false, 500ms,
        MpvEngine::Options{{"ao", "pcm"}, {"ao-pcm-file", pcm.toUtf8()},
            {"ao-pcm-waveheader", "no"}, {"audio-format", "s16"}});
    QSignalSpy loaded(player->engine(), &MpvEngine::fileLoaded);
    install(items.mid(0, 1));
    wait(player->init());
    ASSERT_TRUE(spinUntil([&] { return loaded.size() == 1; }, 15000));
    install(items.mid(1, 1));
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return completed.size() == 1; }, 15000));
    player.reset(); // closes the output file
    const qsizetype frames = bytesOf(pcm).size() / 4;
    EXPECT_NEAR(frames, 44100, 2205) << "frames of the paused song came first";
}

TEST_F(MpvAudioPlayerTest, PauseSeekSpeedAndVolumeActAndReport)
{
    const QList<AudioInfo> items = cachedItems(1, 6.0);
    makePlayer(false);
    install(items);
    QSignalSpy playing(player.get(), &AudioPlayer::playingChanged);
    QSignalSpy speed(player.get(), &AudioPlayer::speedChanged);
    QSignalSpy positions(player.get(), &AudioPlayer::positionChanged);
    wait(player->play());
    // The playing state is told in its own event, which may come a turn after the engine's.
    ASSERT_TRUE(spinUntil(
        [&] { return player->isPlaying() && player->duration() > 5s && !playing.isEmpty(); },
        15000));
    EXPECT_EQ(playing.last().at(0).toBool(), true);

    wait(player->pause());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(engineText("pause"), QStringLiteral("yes"));

    // A file seeks at once, to the exact place.
    wait(player->seek(4000ms));
    ASSERT_TRUE(spinUntil([&] { return player->position() == 4000ms; }, 15000));
    ASSERT_TRUE(spinUntil(
        [&] {
            return !positions.isEmpty()
                && positions.last().at(0).value<DurationStateEvent>().progress == 4000ms;
        },
        15000));
    // A seek past the end goes to the end, never beyond.
    wait(player->seek(60s));
    ASSERT_TRUE(spinUntil([&] { return player->position() >= 5900ms; }, 15000));
    EXPECT_LE(*player->position(), 6000ms);

    wait(player->setSpeed(1.5));
    ASSERT_TRUE(
        spinUntil([&] { return !speed.isEmpty() && speed.last().at(0).toDouble() == 1.5; }, 15000));

    struct Case
    {
        double volume;
        double engine;
    };
    for (const Case c : {Case{0.4, 40}, Case{1.7, 100}, Case{-0.2, 0}}) {
        wait(player->setVolume(c.volume));
        EXPECT_DOUBLE_EQ(engineText("volume").toDouble(), c.engine) << c.volume;
    }
}

TEST_F(MpvAudioPlayerTest, ReplayGainAndEngineOptionsReachMpv)
{
    makePlayer(true);
    struct Case
    {
        bool enable;
        bool album;
        double preamp;
        const char *mode;
    };
    for (const Case c : {Case{true, true, 2, "album"}, Case{true, false, -3.5, "track"},
             Case{false, true, 0, "no"}}) {
        wait(player->applyReplayGain(c.enable, c.album, c.preamp));
        EXPECT_EQ(engineText("replaygain"), QString::fromLatin1(c.mode));
        EXPECT_DOUBLE_EQ(engineText("replaygain-preamp").toDouble(), c.preamp);
    }
    using Setting = std::pair<const char *, const char *>;
    for (const auto &[name, value] : {Setting{"gapless-audio", "yes"},
             Setting{"gapless-audio", "no"}, Setting{"audio-format", "s32"}}) {
        wait(player->setProperty(QString::fromLatin1(name), QString::fromLatin1(value)));
        EXPECT_EQ(engineText(name), QString::fromLatin1(value));
    }
    EXPECT_EQ(engineText("audio-client-name"), QStringLiteral("Tonvale"));
    EXPECT_EQ(engineText("keep-open"), QStringLiteral("yes"));
    EXPECT_EQ(engineText("vo"), QStringLiteral("null"));
}

TEST_F(MpvAudioPlayerTest, ReplayGainSetWhileSongsAreLoadedReachesThemAndTheNextOne)
{
    // The loudest sample of each song's half of the output, with the gain off and then turned
    // on, before the songs are loaded or once both are in the engine (no rebuild, no
    // restart). The files are read as the app reads them, through the native library: mpv
    // itself reads a gain tag without its peak tag as no gain.
    if (!NativeLibrary::isInitialized())
        NativeLibrary::init();
    const auto peaks = [&](bool gain, bool withPeak, bool gainFirst) {
        LogCapture log;
        const QList<AudioInfo> items = cachedItems(2, 1.0, withPeak);
        const QString pcm = cache.filePath(QStringLiteral("gain.pcm"));
        makePlayer(true, false, 500ms,
            MpvEngine::Options{{"ao", "pcm"}, {"ao-pcm-file", pcm.toUtf8()},
                {"ao-pcm-waveheader", "no"}, {"gapless-audio", "yes"}, {"audio-format", "s16"}});
        install(items);
        if (gainFirst)
            wait(player->applyReplayGain(gain, false, 0));
        wait(player->init());
        EXPECT_EQ(player->engineItemIds().size(), 2);
        if (!gainFirst)
            wait(player->applyReplayGain(gain, false, 0));
        wait(player->play());
        EXPECT_TRUE(spinUntil(
            [&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }, 15000));
        player.reset(); // closes the output file
        QFile out(pcm);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray data = out.readAll();
        const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
        const qsizetype count = data.size() / 2;
        std::pair<int, int> loudest{0, 0};
        for (qsizetype i = 0; i < count; ++i) {
            int &half = i < count / 2 ? loudest.first : loudest.second;
            half = std::max(half, std::abs(int(samples[i])));
        }
        return loudest;
    };
    // The tags say -6.5 dB: a factor of 0.473.
    struct Case
    {
        const char *name;
        bool withPeak;
        bool gainFirst;
        double playing; // the factor on the song playing as the gain is turned on
    };
    for (const Case &c : {Case{"gain and peak tags", true, false, 0.473},
             Case{"a gain tag without a peak tag", false, true, 0.473},
             // mpv takes no filter while its file plays: this one keeps its level to its end.
             Case{"no peak tag, the gain turned on while it plays", false, false, 1.0}}) {
        SCOPED_TRACE(c.name);
        const std::pair<int, int> plain = peaks(false, c.withPeak, c.gainFirst);
        const std::pair<int, int> adjusted = peaks(true, c.withPeak, c.gainFirst);
        ASSERT_GT(plain.first, 1000);
        EXPECT_NEAR(double(adjusted.first) / plain.first, c.playing, 0.02);
        EXPECT_NEAR(double(adjusted.second) / plain.second, 0.473, 0.02);
    }
}

TEST(MpvAudioPlayerRules, AGainWithoutItsPeakGetsAFilterOfItsOwn)
{
    using Gain = NativeLibrary::FileReplayGain;
    struct Case
    {
        const char *name;
        Gain tags;
        bool enable;
        bool album;
        const char *filter;
    };
    const Case cases[] = {
        {"a track gain alone", Gain{-6.5, {}, {}, {}}, true, false, "lavfi=[volume=-6.50dB]"},
        {"the gain off", Gain{-6.5, {}, {}, {}}, false, false, ""},
        {"a whole pair, mpv's own", Gain{-6.5, 0.9, {}, {}}, true, false, ""},
        {"the album's when asked for", Gain{-6.5, 0.9, -3.25, {}}, true, true,
            "lavfi=[volume=-3.25dB]"},
        {"the album's whole pair", Gain{-6.5, {}, -3.25, 0.9}, true, true, ""},
        {"the track's without an album gain", Gain{-2, {}, {}, {}}, true, true,
            "lavfi=[volume=-2.00dB]"},
        {"the album's without a track gain", Gain{{}, {}, -4, {}}, true, false,
            "lavfi=[volume=-4.00dB]"},
        {"a raise: nothing says by how much it may go", Gain{3, {}, {}, {}}, true, false, ""},
        {"no tags", Gain{}, true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MpvAudioPlayer::gainFilter(c.tags, c.enable, c.album), QLatin1String(c.filter));
    }
    EXPECT_EQ(MpvAudioPlayer::gainFilter(std::nullopt, true, false), QString());
}

TEST_F(MpvAudioPlayerTest, TheEngineOutputsReachTheAppWideRecordAndTheChoiceMovesIt)
{
    PlaybackInfoNotifier info;
    CurrentInstance<PlaybackInfoNotifier> slot(info);
    makePlayer(true);
    ASSERT_TRUE(spinUntil([&] { return !info.audioDevices().isEmpty(); }, 15000));
    // mpv always offers its own choice first.
    EXPECT_EQ(info.audioDevices().first().name, QStringLiteral("auto"));
    EXPECT_FALSE(info.audioDevices().first().description.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return info.audioDevice() == QStringLiteral("auto"); }, 15000));

    const QString other = info.audioDevices().size() > 1 ? info.audioDevices().at(1).name
                                                         : QStringLiteral("null/none");
    player->setAudioDevice(other);
    EXPECT_TRUE(spinUntil([&] { return info.audioDevice() == other; }, 15000));
    EXPECT_EQ(engineText("audio-device"), other);
}

TEST(MpvAudioPlayerRules, OutputDriverLists)
{
    struct Case
    {
        MpvAudioOutDriver driver;
        const char *list;
    };
    for (const Case c : {Case{MpvAudioOutDriver::auto_, "pipewire,pulse,alsa,"},
             Case{MpvAudioOutDriver::coreAudio, "pipewire,pulse,alsa,"},
             Case{MpvAudioOutDriver::wasapi, "pipewire,pulse,alsa,"},
             Case{MpvAudioOutDriver::openAL, "pipewire,pulse,alsa,"},
             Case{MpvAudioOutDriver::pipewire, "pipewire,"},
             Case{MpvAudioOutDriver::pulse, "pulse,"}, Case{MpvAudioOutDriver::alsa, "alsa,"}})
        EXPECT_EQ(MpvAudioPlayer::outputDrivers(c.driver), QString::fromLatin1(c.list))
            << enumName(c.driver).toStdString();
}

TEST(MpvAudioPlayerRules, FadeTickKeepsAFadeShortAndInsideTheTrack)
{
    struct Case
    {
        qint64 remaining;
        double target;
        qint64 tick;
    };
    for (const Case c : {Case{10000, 0, 0}, Case{10000, 1.0, 3}, Case{10000, 0.5, 7},
             Case{100, 1.0, 1}, Case{0, 1.0, 0}})
        EXPECT_EQ(MpvAudioPlayer::fadeTick(c.remaining, c.target).count(), c.tick)
            << c.remaining << " " << c.target;
}

TEST(MpvAudioPlayerRules, LogTextsHaveTheirCredentialsMasked)
{
    const QString text = MpvAudioPlayer::redactedText(QStringLiteral(
        "Failed to open http://alice:pw@127.0.0.1:4040/rest/stream?id=1&u=alice&t=abc123&s=salt."));
    EXPECT_FALSE(text.contains(QStringLiteral("abc123")));
    EXPECT_FALSE(text.contains(QStringLiteral("pw@")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to open http://127.0.0.1:4040/rest/stream")))
        << text.toStdString();
}

TEST_F(MpvAudioPlayerTest, AStreamFromTheLoopbackServerPlays)
{
    const QString file = cache.filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(makeTone(file, 2.0));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TestHttpServer server;
    server.on(
        QStringLiteral("/stream"), TestHttpServer::Response{200, in.readAll(), "audio/mpeg", {}});
    // A station of its own address: not a stored song.
    QList<AudioInfo> items = audioItems(1);
    items[0].id = QStringLiteral("radio-0");
    items[0].directUrl = server.url(QStringLiteral("/stream")).toString();
    makePlayer(true);
    install(items);
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return player->duration() > 1900ms; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return player->position() > 0ms; }, 15000));
    ASSERT_FALSE(server.requestsTo(QStringLiteral("/stream")).isEmpty());
    EXPECT_FALSE(
        server.requestsTo(QStringLiteral("/stream")).first().header("User-Agent").isEmpty());
}

TEST_F(MpvAudioPlayerTest, ADeadUrlStopsAtTheRetryLimitWithMaskedLogLines)
{
    LogCapture log;
    const QList<AudioInfo> items = deadUrlItems(2, QStringLiteral("u=alice&t=sekrit&id=%1"));
    makePlayer(true, false, 20ms);
    install(items);
    wait(player->play());
    ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }, 15000));
    EXPECT_EQ(
        log.count(QStringLiteral("播放异常：playing: true")), 1 + MpvAudioPlayer::kMaxRetries);
    EXPECT_EQ(log.count(QStringLiteral("播放异常，即将重试")), MpvAudioPlayer::kMaxRetries);
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("sekrit"))) << line.toStdString();
        if (line.contains(QStringLiteral("播放异常："))) {
            EXPECT_TRUE(line.contains(QStringLiteral("t=***"))) << line.toStdString();
        }
    }
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(
        notices, QStringList{QStringLiteral("Playback stopped: the song could not be opened")});
    // The queue stays on its song; nothing moved on to the second one.
    EXPECT_EQ(queue->currentItem()->id, items[0].id);
    // The behaviour under test: no later notice. The stops come from mpv's own thread, so no
    // injected clock can stand for this wait (five retry delays).
    QTest::qWait(100);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(MpvAudioPlayerTest, AFileThatLoadsButCannotPlayStopsAtTheRetryLimit)
{
    // With fades and without: the wait for the song's first audio changes the order of the
    // engine's events and the player's volume and pause changes.
    for (const bool fades : {false, true}) {
        SCOPED_TRACE(fades ? "with fades" : "without fades");
        LogCapture log;
        notices.clear();
        const QList<AudioInfo> items = cachedItems(2, 1.0);
        // The file opens; the audio output cannot (its file lies in a folder that does not
        // exist).
        makePlayer(true, fades, 20ms,
            {{"ao", "pcm"},
                {"ao-pcm-file", cache.filePath(QStringLiteral("missing/out.wav")).toUtf8()}});
        std::optional<bool> announced;
        QObject::connect(
            player.get(), &AudioPlayer::playingChanged, [&](bool playing) { announced = playing; });
        install(items);
        wait(player->play());
        ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }, 15000));
        EXPECT_EQ(log.count(QStringLiteral("播放异常，即将重试")), MpvAudioPlayer::kMaxRetries);
        EXPECT_EQ(notices,
            QStringList{
                QStringLiteral("Playback stopped: no audio output device could be opened")});
        EXPECT_FALSE(player->isPlaying());
        // What the listeners were told last is the stopped state.
        EXPECT_EQ(announced, std::optional<bool>(false));
        EXPECT_EQ(queue->currentItem()->id, items[0].id);
        player.reset();
    }
}

TEST_F(MpvAudioPlayerTest, ARestoredSongWhoseOutputCannotOpenSaysSoAtOnce)
{
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    makePlayer(true, true, 20ms,
        {{"ao", "pcm"},
            {"ao-pcm-file", cache.filePath(QStringLiteral("missing/out.wav")).toUtf8()}});
    install(items);
    // Loaded paused, as at start: the output is opened all the same, and fails.
    wait(player->init());
    ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }, 15000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("No audio output device could be opened")});
    EXPECT_FALSE(player->isPlaying());
    // The engine lets go of both songs; the second one's failure says nothing more.
    ASSERT_TRUE(spinUntil([&] { return engineText("idle-active") == u"yes"; }, 15000));
    ::settle();
    EXPECT_EQ(notices.size(), 1);
}

// Every change of the pause state is announced as it is set: a listener that read the state at
// any moment is told of the next change, also of a change the engine never got to report.
TEST(MpvEngine, APauseSetAndSetBackIsAnnouncedBothWays)
{
    MpvEngine engine({{"ao", "null"}, {"vo", "null"}});
    ASSERT_TRUE(engine.isValid());
    QList<bool> announced;
    QObject::connect(&engine, &MpvEngine::pausedChanged, [&](bool paused) { announced << paused; });
    // The engine starts paused.
    engine.setFlag("pause", false);
    EXPECT_EQ(announced, QList<bool>{false});
    EXPECT_FALSE(engine.paused());
    engine.setFlag("pause", true);
    EXPECT_EQ(announced, (QList<bool>{false, true}));
    // The engine's own reports of those changes, old ones included, come before that of a
    // later volume change: once that one is in, the pause has not been said to change again.
    engine.setDouble("volume", 50);
    ASSERT_TRUE(spinUntil([&] { return engine.volume() == 50; }));
    EXPECT_EQ(announced, (QList<bool>{false, true}));
    // A change the engine makes itself comes through its report.
    engine.command({QStringLiteral("cycle"), QStringLiteral("pause")});
    ASSERT_TRUE(spinUntil([&] { return announced.size() == 3; }));
    EXPECT_EQ(announced.last(), false);
    EXPECT_FALSE(engine.paused());
}

TEST_F(MpvAudioPlayerTest, PlayAfterAFailedLoadWhilePausedLoadsTheSongAgain)
{
    LogCapture log;
    const QList<AudioInfo> items = deadUrlItems(1, QStringLiteral("id=%1"));
    makePlayer(true, false, 20ms);
    install(items);
    wait(player->init());
    ASSERT_TRUE(
        spinUntil([&] { return log.contains(QStringLiteral("播放异常：playing: false")); }, 15000));
    const int builds = log.count(QStringLiteral("同步播放列表"));
    wait(player->play());
    EXPECT_EQ(log.count(QStringLiteral("同步播放列表")), builds + 1)
        << "the song is loaded again, not an empty engine unpaused";
}

TEST_F(MpvAudioPlayerTest, ARestoredPositionIsKnownOnlyOnceTheSeekToItHasLanded)
{
    const QList<AudioInfo> items = cachedItems(2, 6.0);
    makePlayer(false);
    queue->setQueue(PlayQueue::create(
        items, 0, QStringLiteral("q"), PlayMode::all, {0, 1}, std::nullopt, 2500));
    wait(player->init());
    // The engine reads 0 until the song is loaded and sought: that is not where it stands.
    EXPECT_EQ(player->position(), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return player->position().has_value(); }, 15000));
    EXPECT_NEAR(double(player->position()->count()), 2500, 250);
    EXPECT_FALSE(player->isPlaying());

    // A seek while paused answers none until it has landed, then the new place.
    wait(player->seek(4000ms));
    EXPECT_EQ(player->position(), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return player->position().has_value(); }, 15000));
    EXPECT_NEAR(double(player->position()->count()), 4000, 250);
}

TEST_F(MpvAudioPlayerTest, PlayFadesInToTheLocalVolume)
{
    const QList<AudioInfo> items = cachedItems(1, 3.0);
    localVolume = 0.3;
    makePlayer(false, true);
    install(items);
    wait(player->play());
    // The play call ends when the song is heard: the ramp goes on after it.
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_GT(volumes.last(), 0.0);
    EXPECT_LT(volumes.last(), 0.3);
    ASSERT_TRUE(spinUntil([&] { return volumes.last() == 0.3; }, 15000));
    EXPECT_DOUBLE_EQ(volumes.first(), 0.0);
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end()));
    volumes.clear();
    // A pause steps down to silence before the engine pauses.
    wait(player->pause());
    ASSERT_GE(volumes.size(), 2);
    EXPECT_DOUBLE_EQ(volumes.first(), 0.3);
    EXPECT_DOUBLE_EQ(volumes.last(), 0.0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(MpvAudioPlayerTest, CacheFilePathPrefersADownloadThenTheCachedCopy)
{
    TransformSettings &transform = AppSettings::instance().transform;
    const TransformSettings saved = transform;
    transform.transcodeFormats = AudioFormat::mp3;
    AudioInfo item = audioItems(1).first();
    const QString dir = CustomCacheManager::instance().songCacheDirectory();
    struct Case
    {
        const char *suffix;
        AudioQuality quality;
        const char *ending;
    };
    for (const Case c :
        {Case{"flac", AudioQuality::high, ".mp3"}, Case{"flac", AudioQuality::origin, ".flac"},
            Case{"mp3", AudioQuality::origin, ".mp3"}}) {
        item.suffix = QString::fromLatin1(c.suffix);
        transform.wifiOnlineAudioQuality = c.quality;
        transform.ngOnlineAudioQuality = c.quality;
        EXPECT_EQ(audioCacheFilePath(item), QDir(dir).filePath(item.id + QLatin1String(c.ending)))
            << c.suffix;
    }
    // A downloaded file wins over a copy in the cache.
    item.suffix = QStringLiteral("flac");
    const QString cached = cache.write(QStringLiteral("tn_caches/songs/") + item.id + ".flac", "x");
    EXPECT_EQ(audioCacheFilePath(item), cached);
    const QString download = cache.write(QStringLiteral("downloads/song.flac"), "x");
    item.cachedFilePath = download;
    EXPECT_EQ(audioCacheFilePath(item), download);
    transform = saved;
}

} // namespace
