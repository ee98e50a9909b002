// Play start of a song: from the play call to its first audible sample, through the app's
// player with its defaults (fades on), beside libmpv's own load of the same file (or stream)
// with the engine unpaused, in the same run. The first audible sample is the engine's report
// that the song's audio starts (and, with a fade, the first volume step above 0 after it).
// The player's runs also count the first position it publishes ("first_position_ms") and the
// end of the play call's task ("task_end_ms"). A stream comes from a loopback server, through
// the streaming proxy as the app plays a song that is not cached.
#include "core/async/detached.h"
#include "playback/audio_queue_manager.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/stream_source.h"
#include "store/cache/custom_cache_manager.h"

#include "support/app_parts.h"
#include "support/coro.h"
#include "support/loopback_only_interceptor.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

double medianMs(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0.0 : seconds[seconds.size() / 2] * 1000;
}

// The median of a run's times, in milliseconds, as the counter "median_ms".
struct StartTimes
{
    std::vector<double> seconds;
    void add(benchmark::State &state, double value)
    {
        seconds.push_back(value);
        state.SetIterationTime(value);
    }
    void report(benchmark::State &state) { state.counters["median_ms"] = medianMs(seconds); }
};

// Two cached songs (a new song for every play) and what the player needs to find them.
struct CachedSongs
{
    CachedSongs()
    {
        settings.settings().transform.songCachePath = dir.path();
        caches.emplace();
        const QString folder = CustomCacheManager::instance().songCacheDirectory();
        QDir().mkpath(folder);
        for (int i = 0; i < 2; ++i) {
            AudioInfo item;
            item.serverType = QStringLiteral("subsonic");
            item.serverId = QStringLiteral("s1");
            item.id = QStringLiteral("subsonic_s1_bench%1").arg(i);
            item.itemId = QStringLiteral("bench%1").arg(i);
            item.title = QStringLiteral("Bench %1").arg(i);
            item.suffix = QStringLiteral("flac");
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:duration=30:sample_rate=44100").arg(440 + i),
                    QStringLiteral("-ac"), QStringLiteral("2"), audioCacheFilePath(item)});
            ffmpeg.waitForFinished(30000);
            items << item;
            QFile song(audioCacheFilePath(item));
            song.open(QIODevice::ReadOnly);
            const QByteArray bytes = song.readAll();
            server.on(QStringLiteral("/song%1").arg(i),
                TestHttpServer::Response{200, bytes, "audio/flac", {}});
        }
    }
    QString streamUrl(int i) const
    {
        return server.url(QStringLiteral("/song%1").arg(i)).toString();
    }
    // The song as a stream: its cached copy goes.
    void uncache(int i) const { QFile::remove(audioCacheFilePath(items[i])); }
    SettingsParts settings;
    TempDir dir;
    std::optional<Registered<CustomCacheManager>> caches;
    QList<AudioInfo> items;
    TestHttpServer server;
};

MpvEngine::Options nullOutput()
{
    // A sink that takes the audio in real time, as a sound device does.
    return {{"ao", "null"}, {"ao-null-untimed", "no"}};
}

// Arg 0: the cached file; arg 1: the same song from the loopback server.
void BM_LibmpvPlayStart(benchmark::State &state)
{
    CachedSongs songs;
    const bool stream = state.range(0) == 1;
    MpvEngine::Options options = nullOutput();
    options << MpvEngine::Options{{"vo", "null"}, {"video", "no"}, {"keep-open", "yes"}};
    MpvEngine engine(options);
    StartTimes times;
    int n = 0;
    for (auto _ : state) {
        const int i = n++ % 2;
        const QString media = stream
            ? songs.streamUrl(i)
            : QUrl::fromLocalFile(audioCacheFilePath(songs.items[i])).toString();
        bool restarted = false;
        const QMetaObject::Connection seen
            = QObject::connect(&engine, &MpvEngine::playbackRestarted, [&] { restarted = true; });
        QElapsedTimer clock;
        clock.start();
        engine.setFlag("pause", false);
        engine.command({QStringLiteral("loadfile"), media, QStringLiteral("replace")});
        spinUntil([&] { return restarted; }, 10000);
        times.add(state, clock.nsecsElapsed() / 1e9);
        QObject::disconnect(seen);
        engine.setFlag("pause", true);
    }
    times.report(state);
}
BENCHMARK(BM_LibmpvPlayStart)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Runs a call and notes the time on `clock` when its task ends.
QCoro::Task<void> timedCall(QCoro::Task<void> call, const QElapsedTimer *clock, double *ended)
{
    co_await std::move(call);
    *ended = clock->nsecsElapsed() / 1e9;
}

// Arg 0: the cached file opened directly; arg 1: through the streaming proxy, as the app plays
// a cached song by default; arg 2: a stream from the loopback server through the proxy.
void BM_PlayerPlayStart(benchmark::State &state)
{
    CachedSongs songs;
    const bool stream = state.range(0) == 2;
    // The proxy fetches a stream with the app's HTTP client.
    HttpParts http;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    interceptors << std::make_shared<LoopbackOnlyInterceptor>();
    wait(http->init(interceptors, QStringLiteral("tonvale/bench")));
    songs.settings.settings().transform.saveWhenStreaming = state.range(0) >= 1;
    AudioQueueManager queue(std::function<void()>{}, std::make_unique<ManualTimer>());
    MpvAudioPlayer::Options options;
    options.engineOptions = nullOutput();
    options.localVolume = [] { return 1.0; };
    options.streamUrl = [&songs](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
        co_return songs.streamUrl(item.id == songs.items[0].id ? 0 : 1);
    };
    MpvAudioPlayer player(&queue, false, true, std::move(options));
    bool restarted = false;
    bool audible = false;
    QElapsedTimer clock;
    double firstPosition = -1;
    QObject::connect(player.engine(), &MpvEngine::playbackRestarted, [&] { restarted = true; });
    QObject::connect(&player, &MpvAudioPlayer::volumeSet, [&](double volume) {
        if (restarted && volume > 0)
            audible = true;
    });
    QObject::connect(&player, &AudioPlayer::positionChanged, [&](const DurationStateEvent &e) {
        if (restarted && firstPosition < 0 && e.progress.count() > 0)
            firstPosition = clock.nsecsElapsed() / 1e9;
    });
    StartTimes times;
    std::vector<double> positions;
    std::vector<double> taskEnds;
    int n = 0;
    for (auto _ : state) {
        const int i = n++ % 2;
        if (stream) {
            state.PauseTiming();
            songs.uncache(i);
            state.ResumeTiming();
        }
        queue.setQueue(
            PlayQueue::create({songs.items[i]}, 0, QStringLiteral("bench"), PlayMode::all));
        restarted = false;
        audible = false;
        firstPosition = -1;
        double taskEnd = -1;
        clock.start();
        runDetached(nullptr, timedCall(player.play(), &clock, &taskEnd));
        spinUntil([&] { return restarted && audible; }, 10000);
        times.add(state, clock.nsecsElapsed() / 1e9);
        spinUntil([&] { return firstPosition >= 0 && taskEnd >= 0; }, 10000);
        positions.push_back(firstPosition < 0 ? 10.0 : firstPosition);
        taskEnds.push_back(taskEnd < 0 ? 10.0 : taskEnd);
        wait(player.stop());
    }
    times.report(state);
    state.counters["first_position_ms"] = medianMs(positions);
    // The first play of the run, on a fresh engine.
    if (!positions.empty())
        state.counters["fresh_first_position_ms"] = positions.front() * 1000;
    state.counters["task_end_ms"] = medianMs(taskEnds);
}
BENCHMARK(BM_PlayerPlayStart)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessParts parts;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
