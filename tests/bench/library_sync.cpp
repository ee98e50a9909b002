// Library sync of 100,000 generated songs into an empty store, then a second, incremental run
// with no change. Goals: the first run under 20 s on 2 cores (taskset -c 0,1), peak memory
// under 300 MB; the second run under 2 s. The server is an in-process stand-in that answers
// each page in a later loop turn, so the figures are those of the sync and the store.
#include "service/config/music_server_settings.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/sync/fake_library_service.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kSongs = 100000;

template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    spinUntil([&] { return outcome->done; }, 600000);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

struct Library
{
    TempDir dir;
    std::shared_ptr<Database> db;
    MusicServerSettings settings;
    std::shared_ptr<FakeLibraryService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
    std::optional<LibraryParts> library;

    Library()
    {
        db = await(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        ServerConfig config
            = configOf(MusicServerType::jellyfin, {QStringLiteral("http://127.0.0.1:9")});
        config.id = QStringLiteral("bench");
        ServerConfig &stored = settings.putServer(config);
        settings.currentServerId = stored.id;
        service = std::make_shared<FakeLibraryService>(stored, MusicServerType::jellyfin);
        stored.service = service;
        service->generate(kSongs, 0, true);
        SyncEnvironment env;
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return std::static_pointer_cast<MusicService>(service); };
        env.currentServerType = [] { return MusicServerType::jellyfin; };
        env.incrementalSync = [] { return true; };
        env.database = [this] { return db; };
        repository = std::make_shared<SyncServerDataRepository>(env);
    }

    void sync()
    {
        auto handle = std::make_shared<SyncRunHandle>();
        repository->registerRun(QStringLiteral("bench"), handle);
        ReportFunction report = [](const BackgroundTaskReport &) {};
        await(repository->sync(report, false, std::nullopt));
        repository->unregisterRun(QStringLiteral("bench"), handle);
    }
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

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
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
