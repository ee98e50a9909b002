#include "playback/mpv/mpv_audio_player.h"
#include "playback/playback_info_notifier.h"
#include "playback/stop_timer.h"
#include "support/manual_clock.h"

#include "core/util/registered.h"
#include "playback/audio_queue_manager.h"
#include "playback/stream_source.h"
#include "playback_store_fixture.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "support/log_capture.h"
#include "support/manual_timer.h"
#include "support/test_http_server.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>

using namespace std::chrono_literals;

namespace {

// A stereo sine tone made by ffmpeg, with tags and a track gain.
bool makeTone(const QString &path, double seconds, int frequency = 440)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=44100")
                .arg(frequency)
                .arg(seconds),
            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-metadata"),
            QStringLiteral("title=Tone %1").arg(frequency), QStringLiteral("-metadata"),
            QStringLiteral("REPLAYGAIN_TRACK_GAIN=-6.50 dB"), path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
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
        settle([this] {
            QCoro::Task<void> *refresh = queue->pendingRefresh();
            return !refresh || refresh->isReady();
        });
        queue.reset();
        AppSettings::instance().transform.songCachePath.reset();
        PlaybackStoreTest::TearDown();
    }

    // The cached copies of the first `count` stored songs, `seconds` long each.
    QList<AudioInfo> cachedItems(int count, double seconds)
    {
        QList<AudioInfo> items = audioItems(count);
        const QString dir = CustomCacheManager::instance().songCacheDirectory();
        QDir().mkpath(dir);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(makeTone(
                QDir(dir).filePath(items[i].id + QStringLiteral(".flac")), seconds, 440 + 110 * i));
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
    static bool settleLong(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, 15000);
    }

    TempDir cache;
    Registered<CustomCacheManager> caches;
    std::unique_ptr<AudioQueueManager> queue;
    std::unique_ptr<MpvAudioPlayer> player;
    double localVolume = 1.0;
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
    ASSERT_TRUE(settleLong([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }));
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

TEST_F(MpvAudioPlayerTest, AnArmedSleepTimerStopsAtTheEndOfTheSongInsteadOfMovingOn)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(3, 1.0);
    makePlayer(false);
    install(items);
    wait(player->init());
    ManualClock clock;
    auto tick = std::make_unique<ManualTimer>();
    ManualTimer *ticker = tick.get();
    StopTimer timer([this] { return player.get(); }, [this] { return queue->currentItem(); },
        &clock, std::move(tick));
    setStopTimer(&timer);
    AppSettings::instance().player.stopWhenSongFinished = true;
    wait(player->play());
    ASSERT_TRUE(settleLong([&] { return player->isPlaying(); }));
    timer.start(1ms); // runs out in the middle of the song
    clock.advanceMs(5);
    ticker->fire();
    ASSERT_TRUE(timer.pendingStopAfterSong());
    EXPECT_TRUE(player->isPlaying());

    ASSERT_TRUE(settleLong([&] { return log.contains(QStringLiteral("自动停止播放")); }));
    setStopTimer(nullptr);
    AppSettings::instance().player.stopWhenSongFinished = false;
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].itemId, items[0].itemId);
    EXPECT_FALSE(timer.pendingStopAfterSong());
    EXPECT_TRUE(settleLong([&] { return !player->isPlaying(); }));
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
    ASSERT_TRUE(settleLong([&] { return log.contains(QStringLiteral("队列播放完毕，停止播放")); }));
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
    ASSERT_TRUE(settleLong([&] {
        return player->isPlaying() && player->duration() > 5s && !playing.isEmpty();
    }));
    EXPECT_EQ(playing.last().at(0).toBool(), true);

    wait(player->pause());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(engineText("pause"), QStringLiteral("yes"));

    // A file seeks at once, to the exact place.
    wait(player->seek(4000ms));
    ASSERT_TRUE(settleLong([&] { return player->position() == 4000ms; }));
    ASSERT_TRUE(settleLong([&] {
        return !positions.isEmpty()
            && positions.last().at(0).value<DurationStateEvent>().progress == 4000ms;
    }));
    // A seek past the end goes to the end, never beyond.
    wait(player->seek(60s));
    ASSERT_TRUE(settleLong([&] { return player->position() >= 5900ms; }));
    EXPECT_LE(*player->position(), 6000ms);

    wait(player->setSpeed(1.5));
    ASSERT_TRUE(
        settleLong([&] { return !speed.isEmpty() && speed.last().at(0).toDouble() == 1.5; }));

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

TEST_F(MpvAudioPlayerTest, TheEngineOutputsReachTheAppWideRecordAndTheChoiceMovesIt)
{
    PlaybackInfoNotifier info;
    CurrentInstance<PlaybackInfoNotifier> slot(info);
    makePlayer(true);
    ASSERT_TRUE(settleLong([&] { return !info.audioDevices().isEmpty(); }));
    // mpv always offers its own choice first.
    EXPECT_EQ(info.audioDevices().first().name, QStringLiteral("auto"));
    EXPECT_FALSE(info.audioDevices().first().description.isEmpty());
    ASSERT_TRUE(settleLong([&] { return info.audioDevice() == QStringLiteral("auto"); }));

    const QString other = info.audioDevices().size() > 1 ? info.audioDevices().at(1).name
                                                         : QStringLiteral("null/none");
    player->setAudioDevice(other);
    EXPECT_TRUE(settleLong([&] { return info.audioDevice() == other; }));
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
             Case{MpvAudioOutDriver::openAL, "pipewire,pulse,alsa,"}})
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
    ASSERT_TRUE(settleLong([&] { return player->duration() > 1900ms; }));
    ASSERT_TRUE(settleLong([&] { return player->position() > 0ms; }));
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
    ASSERT_TRUE(settleLong([&] { return !notices.isEmpty(); }));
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
    QTest::qWait(100);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(MpvAudioPlayerTest, AFileThatLoadsButCannotPlayStopsAtTheRetryLimit)
{
    LogCapture log;
    const QList<AudioInfo> items = cachedItems(2, 1.0);
    // The file opens; the audio output cannot (its file lies in a folder that does not exist).
    makePlayer(true, false, 20ms,
        {{"ao", "pcm"},
            {"ao-pcm-file", cache.filePath(QStringLiteral("missing/out.wav")).toUtf8()}});
    install(items);
    wait(player->play());
    ASSERT_TRUE(settleLong([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(log.count(QStringLiteral("播放异常，即将重试")), MpvAudioPlayer::kMaxRetries);
    EXPECT_EQ(notices,
        QStringList{QStringLiteral("Playback stopped: no audio output device could be opened")});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(queue->currentItem()->id, items[0].id);
}

TEST_F(MpvAudioPlayerTest, PlayAfterAFailedLoadWhilePausedLoadsTheSongAgain)
{
    LogCapture log;
    const QList<AudioInfo> items = deadUrlItems(1, QStringLiteral("id=%1"));
    makePlayer(true, false, 20ms);
    install(items);
    wait(player->init());
    ASSERT_TRUE(
        settleLong([&] { return log.contains(QStringLiteral("播放异常：playing: false")); }));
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
    ASSERT_TRUE(settleLong([&] { return player->position().has_value(); }));
    EXPECT_NEAR(double(player->position()->count()), 2500, 250);
    EXPECT_FALSE(player->isPlaying());

    // A seek while paused answers none until it has landed, then the new place.
    wait(player->seek(4000ms));
    EXPECT_EQ(player->position(), std::nullopt);
    ASSERT_TRUE(settleLong([&] { return player->position().has_value(); }));
    EXPECT_NEAR(double(player->position()->count()), 4000, 250);
}

TEST_F(MpvAudioPlayerTest, PlayFadesInToTheLocalVolume)
{
    const QList<AudioInfo> items = cachedItems(1, 3.0);
    localVolume = 0.3;
    makePlayer(false, true);
    install(items);
    wait(player->play());
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_DOUBLE_EQ(volumes.first(), 0.0);
    EXPECT_DOUBLE_EQ(volumes.last(), 0.3);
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
