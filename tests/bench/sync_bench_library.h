#pragma once

// What the sync benchmarks share: an empty store, the server's configuration and a sync
// repository on them, and the peak memory of the process.
#include "service/config/music_server_settings.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"

#include <sys/resource.h>

// Turns the loop until `done`, sleeping while no event is due, as the app's loop does: a loop that
// polls would take a core from the threads that do the work.
template <typename Predicate> void turnLoopUntil(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

template <typename T> T awaitLong(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    turnLoopUntil([&] { return outcome->done; });
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

struct BenchLibrary
{
    TempDir dir;
    std::shared_ptr<Database> db;
    MusicServerSettings settings;
    std::shared_ptr<MusicService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
    std::optional<LibraryParts> library;

    // The server "bench" of `type` at `url`, current; the caller gives it its service.
    BenchLibrary(MusicServerType type, const QString &url)
    {
        db = awaitLong(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        ServerConfig config = configOf(type, {url});
        config.id = QStringLiteral("bench");
        ServerConfig &stored = settings.putServer(config);
        settings.currentServerId = stored.id;
    }
    ServerConfig &config() { return *settings.currentServer(); }

    // Closes the store and opens it again, as a start of the app does: nothing read before is
    // kept in memory.
    void reopen()
    {
        library.reset();
        db.reset();
        db = awaitLong(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
    }

    void useService(std::shared_ptr<MusicService> serverService)
    {
        service = std::move(serverService);
        config().service = service;
        const MusicServerType type = service->serverType();
        SyncEnvironment env;
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return service; };
        env.currentServerType = [type] { return type; };
        env.incrementalSync = [] { return true; };
        env.database = [this] { return db; };
        repository = std::make_shared<SyncServerDataRepository>(env);
    }

    void sync()
    {
        auto handle = std::make_shared<SyncRunHandle>();
        repository->registerRun(QStringLiteral("bench"), handle);
        ReportFunction report = [](const BackgroundTaskReport &) {};
        awaitLong(repository->sync(report, false, std::nullopt));
        repository->unregisterRun(QStringLiteral("bench"), handle);
    }

    qint64 songRows()
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM song");
        const std::optional<SqlRow> row = awaitLong(db->queryFirst(sql));
        return row ? row->value(0).toLongLong() : 0;
    }
};

inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
