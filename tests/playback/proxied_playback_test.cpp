/*
 * Plays and copies songs from a loopback server to check how the player, its local proxy, the
 * next-song copier and the song cache work together. The fixture makes three FLAC tones with a
 * lyric in each, serves them under /stream/ and gives player and copier one function that resolves
 * a song to its address. A test installs the queue, then starts the player or calls the copier
 * directly. What happened is read from the cached files, the requests the server counted and the
 * two event lists. The settings and the event bus are global, so the order in SetUp and TearDown
 * has to be kept.
 */
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_request_options.h"
#include "playback/audio_queue_manager.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/next_song_precache.h"
#include "playback/stream_source.h"
#include "playback_store_fixture.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "store/lyrics_update_event.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"
#include "support/manual_clock.h"
#include "support/test_http_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// A FLAC tone with its lyric in its Xiph comment.
bool makeLyricTone(const QString &path, const QString &lyric)
{
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=1:sample_rate=44100"), QStringLiteral("-ac"),
        QStringLiteral("2")};
    // ffmpeg applies output options to the path that follows them, so the metadata has to stand
    // before the path, which is appended last.
    if (!lyric.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("LYRICS=") + lyric;
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

// The hex digest keeps a failed comparison short, where the audio bytes themselves would flood the
// output.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class ProxiedPlaybackTest : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        // SetUp runs for each test, while the native library is initialised once per process.
        if (!NativeLibrary::isInitialized())
            NativeLibrary::init();
        QList<std::shared_ptr<HttpInterceptor>> interceptors;
        interceptors << std::make_shared<LoopbackOnlyInterceptor>();
        wait(http->init(interceptors, QStringLiteral("tonvale/test (Macintosh)")));
        // These settings are shared by the whole process. The cache goes to a fresh temporary
        // folder, and the original format is asked for because the tests compare the cached file
        // byte for byte with the one served.
        AppSettings::instance().transform.songCachePath = cache.path();
        AppSettings::instance().transform.saveWhenStreaming = true;
        AppSettings::instance().transform.transcodeFormats = AudioFormat::origin;
        AppSettings::instance().playMode.loopMode.setValue(false);
        queue = std::make_unique<AudioQueueManager>(
            std::function<void()>{}, std::make_unique<ManualTimer>());
        items = audioItems(3);
        // Changes the items in place, so the queue built from them later has the flac suffix that
        // cacheFileOf() also assumes. A failed ASSERT in this loop ends SetUp, and gtest then
        // skips the test body.
        for (AudioInfo &item : items) {
            item.suffix = QStringLiteral("flac");
            const QString file = cache.filePath(QStringLiteral("up/") + item.id + ".flac");
            QDir().mkpath(QFileInfo(file).absolutePath());
            ASSERT_TRUE(makeLyricTone(file, QStringLiteral("[00:00.100]lyric of ") + item.id));
            upstream.on(QStringLiteral("/stream/") + item.itemId,
                TestHttpServer::Response{200, bytesOf(file), "audio/flac", {}});
        }
        // The coroutine finishes inside the call, as a QCoro task starts at once and this one has
        // no co_await. A body that suspended would need the closure, which holds the captured
        // pointer, to stay alive until it resumed.
        streamUrl = [this](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
            co_return upstream.url(QStringLiteral("/stream/") + item.itemId).toString();
        };
        lyricEvents = appEventBus().on<LyricsUpdateEvent>(
            &context, [this](const LyricsUpdateEvent &e) { lyrics << e; });
        cachedEvents = appEventBus().on<SongCachedEvent>(
            &context, [this](const SongCachedEvent &e) { cached << e.songId; });
    }
    void TearDown() override
    {
        // The copier holds a reference to the queue and the player a pointer to it, so both go
        // before the queue does.
        precache.reset();
        player.reset();
        // The player's last events and the proxy's sockets go in later turns.
        ::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A refresh may still be running on the queue when the test ends, so the queue is kept
        // until there is none or it is ready. The pointer is fetched anew in each turn, so one
        // from an earlier turn is not used again.
        spinUntil([this] {
            QCoro::Task<void> *refresh = queue->pendingRefresh();
            return !refresh || refresh->isReady();
        });
        queue.reset();
        // Leaves no path into the temporary folder behind in the global settings.
        AppSettings::instance().transform.songCachePath.reset();
        PlaybackStoreTest::TearDown();
    }
    void install(qsizetype current = 0)
    {
        queue->setQueue(PlayQueue::create(items, current, QStringLiteral("q"), PlayMode::all));
    }
    QString cacheFileOf(const AudioInfo &item) const
    {
        return QDir(CustomCacheManager::instance().songCacheDirectory())
            .filePath(item.id + QStringLiteral(".flac"));
    }
    QString sourceFileOf(const AudioInfo &item) const
    {
        return cache.filePath(QStringLiteral("up/") + item.id + ".flac");
    }
    qsizetype upstreamRequests(const AudioInfo &item) const
    {
        return upstream.requestsTo(QStringLiteral("/stream/") + item.itemId).size();
    }
    // Without an argument the download option stays empty, and the copier fetches the song itself
    // from the address streamUrl gives. A test passes its own function when it has to act in the
    // middle of a copy.
    void makePrecache(NextSongPrecache::Downloader download = {})
    {
        NextSongPrecache::Options options;
        options.download = std::move(download);
        options.streamUrl = streamUrl;
        precache = std::make_unique<NextSongPrecache>(*queue, std::move(options));
    }

    HttpParts http;
    TempDir cache;
    Registered<CustomCacheManager> caches;
    TestHttpServer upstream;
    StreamUrlFunction streamUrl;
    std::unique_ptr<AudioQueueManager> queue;
    std::unique_ptr<MpvAudioPlayer> player;
    std::unique_ptr<NextSongPrecache> precache;
    QList<AudioInfo> items;
    QObject context;
    EventSubscription lyricEvents;
    EventSubscription cachedEvents;
    QList<LyricsUpdateEvent> lyrics;
    QStringList cached;
};

TEST_F(ProxiedPlaybackTest, ASongPlaysThroughTheProxyIntoTheCacheWithItsLyric)
{
    // Starts before the player exists, so the token check at the end also covers the lines written
    // while the proxy starts.
    LogCapture log;
    MpvAudioPlayer::Options options;
    // The null output drops the sound, and untimed lets the song run faster than real time.
    options.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}};
    // Longer than the proxy takes to put a finished download in place, as in the app.
    options.songCachedDelay = 4 * std::chrono::milliseconds(ProxyStreamSource::kRenameDelayMs);
    options.streamUrl = streamUrl;
    player = std::make_unique<MpvAudioPlayer>(queue.get(), false, false, std::move(options));
    ASSERT_TRUE(player->engine()->isValid());
    install();
    wait(player->play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cached.contains(items[0].id); }, 15000));
    // The engine read the song from the proxy, which kept a whole copy.
    EXPECT_TRUE(player->proxy()->isStarted());
    EXPECT_EQ(digestOf(bytesOf(cacheFileOf(items[0]))), digestOf(bytesOf(sourceFileOf(items[0]))));
    // One request shows that playback and the cached copy were fed by the same download.
    EXPECT_EQ(upstreamRequests(items[0]), 1);
    ASSERT_FALSE(lyrics.isEmpty());
    EXPECT_EQ(lyrics.first(),
        (LyricsUpdateEvent{
            items[0].id, false, QStringLiteral("[00:00.100]lyric of ") + items[0].id}));
    // No line of the log shows the proxy's token.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QString::fromLatin1(player->proxy()->token())))
            << line.toStdString();
}

TEST_F(ProxiedPlaybackTest, ASecondPlayOfACachedSongAsksTheServerNothing)
{
    MpvAudioPlayer::Options options;
    options.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}};
    options.songCachedDelay = 4 * std::chrono::milliseconds(ProxyStreamSource::kRenameDelayMs);
    options.streamUrl = streamUrl;
    // QFile::copy() does not create folders, so the cache folder has to exist first.
    QDir().mkpath(CustomCacheManager::instance().songCacheDirectory());
    ASSERT_TRUE(QFile::copy(sourceFileOf(items[0]), cacheFileOf(items[0])));
    player = std::make_unique<MpvAudioPlayer>(queue.get(), false, false, std::move(options));
    install();
    wait(player->play());
    // The cached event also comes for a song that was in the cache from the start. The position
    // check shows that the song really played, so zero requests cannot just mean that nothing
    // happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cached.contains(items[0].id); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0ms; }, 15000));
    EXPECT_EQ(upstreamRequests(items[0]), 0);
}

TEST_F(ProxiedPlaybackTest, TheNextSongIsCopiedAheadOnceTheCurrentOneIsCached)
{
    makePrecache();
    // With item 0 current, item 1 is next and is the one to be copied.
    install(0);
    // Another song than the current one: nothing.
    wait(precache->precacheNextSong(SongCachedEvent{items[2].id}));
    EXPECT_EQ(upstreamRequests(items[1]), 0);

    wait(precache->precacheNextSong(SongCachedEvent{items[0].id}));
    EXPECT_EQ(digestOf(bytesOf(cacheFileOf(items[1]))), digestOf(bytesOf(sourceFileOf(items[1]))));
    EXPECT_FALSE(QFile::exists(cacheFileOf(items[1]) + ".temp"));
    EXPECT_EQ(precache->copyOf(items[1].id), cacheFileOf(items[1]));
    // The lyric event may arrive after the copy has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lyrics.isEmpty(); }, 5000));
    EXPECT_EQ(lyrics.first().songId, items[1].id);
    EXPECT_FALSE(lyrics.first().force);

    // Already cached: no second copy.
    wait(precache->precacheNextSong(SongCachedEvent{items[0].id}));
    // Still the one request made by the first copy.
    EXPECT_EQ(upstreamRequests(items[1]), 1);
}

TEST_F(ProxiedPlaybackTest, ACopyWhoseSongBecameCurrentMeanwhileIsDropped)
{
    install(0);
    // This downloader reports success and leaves a file behind, so the copier has no error to go
    // by: it has to look at the queue again after the download before it keeps the copy.
    makePrecache(
        [this](std::shared_ptr<HttpCancelToken>, QString file, QString) -> QCoro::Task<bool> {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("whole");
            out.close();
            // The player moved on to that song while it was being copied.
            queue->setQueue(PlayQueue::create(items, 1, QStringLiteral("q"), PlayMode::all));
            co_return true;
        });
    wait(precache->precacheNextSong(SongCachedEvent{items[0].id}));
    EXPECT_FALSE(QFile::exists(cacheFileOf(items[1])));
    EXPECT_FALSE(QFile::exists(cacheFileOf(items[1]) + ".temp"));
}

TEST_F(ProxiedPlaybackTest, AFailedCopyLeavesNoCachedSong)
{
    // A refused answer, and error pages sent with status 200.
    const TestHttpServer::Response answers[] = {
        {500, "broken", "text/plain", {}},
        {200, "<html><body>Service Unavailable</body></html>", "text/html", {}},
        {200, R"({"subsonic-response":{"status":"failed"}})", "application/json", {}},
    };
    for (const TestHttpServer::Response &answer : answers) {
        SCOPED_TRACE(answer.contentType.toStdString());
        install(0);
        // Takes the place of the tone that SetUp put on this route. The two answers with status
        // 200 differ from a song only by their type and content, so the status alone cannot
        // decide.
        upstream.on(QStringLiteral("/stream/") + items[1].itemId, answer);
        // A new copier for each answer, so nothing remembered from the last failure decides the
        // outcome.
        makePrecache();
        wait(precache->precacheNextSong(SongCachedEvent{items[0].id}));
        EXPECT_FALSE(QFile::exists(cacheFileOf(items[1])));
        EXPECT_FALSE(QFile::exists(cacheFileOf(items[1]) + ".temp"));
        EXPECT_FALSE(precache->copyOf(items[1].id));
        // The list is not cleared between the rounds, so a lyric event from an earlier answer
        // would fail here as well.
        EXPECT_TRUE(lyrics.isEmpty());
    }
}

} // namespace
