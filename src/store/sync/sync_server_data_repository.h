#pragma once

#include "core/async/async_primitives.h"
#include "service/config/server_config.h"
#include "service/model/results.h"
#include "store/background/background_task.h"
#include "store/database.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppSettings;
class MusicServerSettings;
class MusicServiceHub;
class MusicService;

// The cancelable handle of one sync run: cancelling marks it, the run looks at the mark between
// its steps and page batches and stops waiting for the requests in flight; `finished` completes
// when the run has ended in any way.
class SyncRunHandle
{
public:
    void cancel()
    {
        m_cancelled = true;
        for (const auto &action : std::exchange(m_onCancel, {}))
            action();
    }
    bool isCancelled() const { return m_cancelled; }
    // Runs `action` once, when the handle is cancelled.
    void onCancel(std::function<void()> action) { m_onCancel.push_back(std::move(action)); }
    const std::shared_ptr<AsyncCompletion<bool>> &finished() const { return m_finished; }

private:
    bool m_cancelled = false;
    std::vector<std::function<void()>> m_onCancel;
    std::shared_ptr<AsyncCompletion<bool>> m_finished = AsyncCompletion<bool>::create();
};

// How a run ended, for the bloc: a refused run must not remove the running one's entry.
enum class SyncOutcome { completed, refused, cancelled };

// What a sync reads of the rest of the app; `app` gives the app's own.
struct SyncEnvironment
{
    std::function<MusicServerSettings *()> serverSettings;
    std::function<std::shared_ptr<MusicService>()> currentService;
    std::function<MusicServerType()> currentServerType;
    std::function<bool()> incrementalSync;
    std::function<std::shared_ptr<Database>()> database;

    // Reads the hub's servers and the settings' sync choice; both must outlive the sync.
    static SyncEnvironment app(MusicServiceHub &hub, const AppSettings &settings);
};

// Copies one server's library section into the store, page by page: songs (with their folder
// rows), albums, artists; albums and artists the run did not write are removed at the end of
// their step. One run at a time in the process.
class SyncServerDataRepository
{
public:
    explicit SyncServerDataRepository(SyncEnvironment environment);

    // Completes, is refused or is cancelled; a failing request or write throws.
    QCoro::Task<SyncOutcome> sync(
        ReportFunction report, bool force, std::optional<ServerConfig> server);

    bool isRunning(const QString &serverId) const;
    // Stores the run's handle; the bloc calls it before the run starts, so that every check of
    // the run already sees it.
    void registerRun(const QString &serverId, std::shared_ptr<SyncRunHandle> handle);
    // Cancels the registered handle, if any; the run notices at its next check.
    void cancel(const QString &serverId);
    std::shared_ptr<SyncRunHandle> handle(const QString &serverId) const;
    // Drops the entry of `serverId` when it still holds `handle` (the run has ended).
    void unregisterRun(const QString &serverId, const std::shared_ptr<SyncRunHandle> &handle);

    const std::optional<QString> &syncId() const { return m_syncId; }
    // 500 for a current Subsonic server, else 2000.
    int pageSize() const;

private:
    struct Run;
    class PagingGuard;
    struct AlbumBatch
    {
        QList<Album> albums;
        bool more = false;
        bool failed = false;
        // The server sent albums that could not be read: their rows are kept.
        bool leftOut = false;
    };

    bool isActive(const Run &run) const;
    void finishCancelled(const Run &run);
    void finishRun(const Run &run);
    bool canFetchAllSongs(const Run &run) const;
    QCoro::Task<void> syncSongs(std::shared_ptr<Run> run, qint64 localCount, bool force);
    // Reads and writes the songs page by page from `page` on; true when the server had no
    // more (not cancelled). A failing request or write throws after what came before it is
    // written.
    QCoro::Task<bool> readSongPages(
        std::shared_ptr<Run> run, qint64 page, std::optional<QString> syncId);
    QCoro::Task<PagedResult<Song>> fetchSongPage(std::shared_ptr<Run> run, qint64 page);
    QCoro::Task<void> syncAlbums(std::shared_ptr<Run> run);
    QCoro::Task<AlbumBatch> fetchAlbumPages(
        std::shared_ptr<Run> run, qint64 page, PagingGuard &guard);
    QCoro::Task<void> syncArtists(std::shared_ptr<Run> run);

    SyncEnvironment m_env;
    QHash<QString, std::shared_ptr<SyncRunHandle>> m_runs;
    std::optional<QString> m_syncId;
};
