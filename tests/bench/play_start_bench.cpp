// Play start of a cached song: from the play call to its first audible sample, through the
// app's player with its defaults (fades on), beside libmpv's own load of the same file with
// the engine unpaused, in the same run. The first audible sample is the engine's report that
// the song's audio starts (and, with a fade, the first volume step above 0 after it).
#include "playback/audio_queue_manager.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/stream_source.h"
#include "store/cache/custom_cache_manager.h"

#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_timer.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The median of a run's times, in milliseconds, as the counter "median_ms".
struct StartTimes
{
    std::vector<double> seconds;
    void add(benchmark::State &state, double value)
    {
        seconds.push_back(value);
        state.SetIterationTime(value);
    }
    void report(benchmark::State &state)
    {
        std::sort(seconds.begin(), seconds.end());
        if (!seconds.empty())
            state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    }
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
        }
    }
    SettingsParts settings;
    TempDir dir;
    std::optional<Registered<CustomCacheManager>> caches;
    QList<AudioInfo> items;
};

MpvEngine::Options nullOutput()
{
    // A sink that takes the audio in real time, as a sound device does.
    return {{"ao", "null"}, {"ao-null-untimed", "no"}};
}

void BM_LibmpvPlayStart(benchmark::State &state)
{
    CachedSongs songs;
    MpvEngine::Options options = nullOutput();
    options << MpvEngine::Options{{"vo", "null"}, {"video", "no"}, {"keep-open", "yes"}};
    MpvEngine engine(options);
    StartTimes times;
    int n = 0;
    for (auto _ : state) {
        const QString file = audioCacheFilePath(songs.items[n++ % 2]);
        bool restarted = false;
        const QMetaObject::Connection seen
            = QObject::connect(&engine, &MpvEngine::playbackRestarted, [&] { restarted = true; });
        QElapsedTimer clock;
        clock.start();
        engine.setFlag("pause", false);
        engine.command({QStringLiteral("loadfile"), QUrl::fromLocalFile(file).toString(),
            QStringLiteral("replace")});
        spinUntil([&] { return restarted; }, 10000);
        times.add(state, clock.nsecsElapsed() / 1e9);
        QObject::disconnect(seen);
        engine.setFlag("pause", true);
    }
    times.report(state);
}
BENCHMARK(BM_LibmpvPlayStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Arg 1: through the streaming proxy, as the app plays a cached song by default; arg 0: the
// file opened directly.
void BM_PlayerPlayStart(benchmark::State &state)
{
    CachedSongs songs;
    songs.settings.settings().transform.saveWhenStreaming = state.range(0) == 1;
    AudioQueueManager queue(std::function<void()>{}, std::make_unique<ManualTimer>());
    MpvAudioPlayer::Options options;
    options.engineOptions = nullOutput();
    options.localVolume = [] { return 1.0; };
    MpvAudioPlayer player(&queue, false, true, std::move(options));
    bool restarted = false;
    bool audible = false;
    QObject::connect(player.engine(), &MpvEngine::playbackRestarted, [&] { restarted = true; });
    QObject::connect(&player, &MpvAudioPlayer::volumeSet, [&](double volume) {
        if (restarted && volume > 0)
            audible = true;
    });
    StartTimes times;
    int n = 0;
    for (auto _ : state) {
        queue.setQueue(
            PlayQueue::create({songs.items[n++ % 2]}, 0, QStringLiteral("bench"), PlayMode::all));
        restarted = false;
        audible = false;
        QElapsedTimer clock;
        clock.start();
        start(player.play());
        spinUntil([&] { return restarted && audible; }, 10000);
        times.add(state, clock.nsecsElapsed() / 1e9);
        wait(player.stop());
    }
    times.report(state);
}
BENCHMARK(BM_PlayerPlayStart)
    ->Arg(0)
    ->Arg(1)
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
