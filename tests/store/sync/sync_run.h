#pragma once

// A whole-library sync run into a real store file, as the sync tests of each server kind do it.

#include "service/config/music_server_settings.h"
#include "store/database.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/coro.h"

#include <QSet>

#include <gtest/gtest.h>

template <typename T> T awaitSync(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// The sync of `settings`' current server through `service` into `db`, incremental.
inline std::shared_ptr<SyncServerDataRepository> syncRepositoryOf(MusicServerSettings &settings,
    std::function<std::shared_ptr<MusicService>()> service, std::shared_ptr<Database> db)
{
    SyncEnvironment env;
    env.serverSettings = [&settings] { return &settings; };
    env.currentService = service;
    env.currentServerType = [service] { return service()->serverType(); };
    env.incrementalSync = [] { return true; };
    env.database = [db] { return db; };
    return std::make_shared<SyncServerDataRepository>(env);
}

// One run for `serverId`, to its end.
inline SyncOutcome runLibrarySync(
    SyncServerDataRepository &repository, const QString &serverId, bool force)
{
    auto handle = std::make_shared<SyncRunHandle>();
    repository.registerRun(serverId, handle);
    ReportFunction report = [](const BackgroundTaskReport &) {};
    const SyncOutcome outcome = awaitSync(repository.sync(report, force, std::nullopt));
    repository.unregisterRun(serverId, handle);
    return outcome;
}

// The item ids a table holds.
inline QSet<QString> storedItemIds(Database &db, const QString &table)
{
    QSet<QString> ids;
    for (const SqlRow &row : wait(db.query(QStringLiteral("SELECT item_id FROM ") + table)))
        ids.insert(row.value(0).toString());
    return ids;
}
