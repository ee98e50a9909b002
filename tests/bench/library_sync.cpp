// The sync's own steps and the store alone: 100,000 generated songs from an in-process stand-in
// that answers each page in a later loop turn (no HTTP, no XML, ASCII titles, no dates), then a
// second, incremental run with no change. It leaves out what a real server costs; the figures
// of a real sync come from subsonic_sync.cpp.
#include "bench/sync_bench_library.h"
#include "core/util/utils.h"
#include "store/sync/fake_library_service.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSongs = 100000;

struct Library : BenchLibrary
{
    std::shared_ptr<FakeLibraryService> fake;

    Library()
        : BenchLibrary(MusicServerType::jellyfin, QStringLiteral("http://127.0.0.1:9"))
    {
        fake = std::make_shared<FakeLibraryService>(config(), MusicServerType::jellyfin);
        fake->generate(kSongs, 0, true);
        useService(fake);
    }
};

void BM_FirstSync(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>();
        state.ResumeTiming();
        library->sync();
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kSecond)->Iterations(1);

void BM_IncrementalSyncWithoutChange(benchmark::State &state)
{
    Library library;
    library.sync();
    for (auto _ : state)
        library.sync();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_IncrementalSyncWithoutChange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
