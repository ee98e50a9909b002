#include "store/sync/sync_server_data_repository.h"
#include "core/async/detached.h"
#include "core/async/error_text.h"

#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/sync/sync_store.h"

#include <QTimer>

#include <chrono>
#include <deque>

namespace {
const QString kTag = QStringLiteral("SyncServerDataRepository");

// The scan count kept in the configuration's server information, when it has one.
std::optional<qint64> storedScanCount(const ServerConfig &config)
{
    if (!config.info || !config.info->is_object())
        return std::nullopt;
    const auto status = config.info->find("scanStatus");
    if (status == config.info->end() || !status->is_object())
        return std::nullopt;
    const auto count = status->find("count");
    // A negative count (-1 from a server that does not count) is no count.
    if (count == status->end() || !count->is_number_integer() || count->get<qint64>() < 0)
        return std::nullopt;
    return count->get<qint64>();
}

// What a request of a run ends with once the run is cancelled.
class SyncCancelled : public std::runtime_error
{
public:
    SyncCancelled()
        : std::runtime_error("The sync was cancelled")
    {
    }
};

template <typename T>
QCoro::Task<void> feed(QCoro::Task<T> task, std::shared_ptr<AsyncCompletion<T>> done)
{
    try {
        done->complete(co_await std::move(task));
    } catch (...) {
        done->fail(std::current_exception());
    }
}

// How long a cancelled run still waits for the answers in flight, so that a batch that is
// about to arrive is written whole.
constexpr std::chrono::milliseconds kCancelGrace{500};

// The answer of a run's request, or SyncCancelled once the run has been cancelled for
// kCancelGrace: a stalled server never keeps a cancelled run waiting. The request itself ends
// on its own (its answer or the receive timeout), and its answer is dropped.
template <typename T>
QCoro::Task<T> untilCancelled(std::shared_ptr<SyncRunHandle> handle, QCoro::Task<T> task)
{
    if (!handle)
        co_return co_await std::move(task);
    auto done = AsyncCompletion<T>::create();
    runDetached(nullptr, feed(std::move(task), done));
    auto abandon = [weak = std::weak_ptr(done)] {
        QTimer::singleShot(kCancelGrace, [weak] {
            if (const auto completion = weak.lock())
                completion->fail(std::make_exception_ptr(SyncCancelled()));
        });
    };
    if (handle->isCancelled())
        abandon();
    else
        handle->onCancel(std::move(abandon));
    co_return co_await takeWhenDone(done); // the one waiter: its pages are not copied
}

// A run expected to write this many songs or more stops the keyword index and makes it again
// at its end (see stopSongSearch).
constexpr qint64 kKeywordIndexStoppedFrom = 20'000;

// More than any library holds: the bound of a run whose server gave no count.
constexpr qint64 kUnboundedItems = 10'000'000;

QString withId(const char *text, const QString &syncId)
{
    return QString::fromUtf8(text) + syncId + QLatin1Char(')');
}
} // namespace

// Ends a paging run that does not move on: a page holding the same items as the page before
// (a server that ignores the offset), or more items than the server can hold.
class SyncServerDataRepository::PagingGuard
{
public:
    explicit PagingGuard(qint64 limit)
        : m_limit(limit)
    {
    }

    template <typename T, typename Id> void check(const PagedResult<T> &page, Id idOf)
    {
        QStringList ids;
        ids.reserve(page.items.size());
        for (const T &item : page.items)
            ids << idOf(item);
        if (!ids.isEmpty() && ids == m_previous)
            throw std::runtime_error(
                QStringLiteral("Page %1 repeats the page before: the server ignores the offset")
                    .arg(page.page)
                    .toStdString());
        m_seen += ids.size();
        if (m_seen > m_limit)
            throw std::runtime_error(
                QStringLiteral("The server sent more than %1 items").arg(m_limit).toStdString());
        m_previous = std::move(ids);
    }

private:
    qint64 m_limit;
    qint64 m_seen = 0;
    QStringList m_previous;
};

struct SyncServerDataRepository::Run
{
    QString serverId;
    QString sectionId;
    QString syncId;
    ServerConfig config;
    std::shared_ptr<MusicService> service;
    std::shared_ptr<SyncRunHandle> handle;
    std::shared_ptr<Database> db;
    ReportFunction report;
    qint64 pageSize = 2000;
    bool incremental = true;
    // The song count the server gave, 0 when it gave none.
    qint64 serverCount = 0;
    // The sets this run read whole; only their unseen rows go, once the run has finished.
    SyncedSets complete;
    // The server sent items of a set that could not be read: such a set is never whole, so
    // the stored rows of those items stay.
    SyncedSets leftOut;
};

SyncEnvironment SyncEnvironment::app(MusicServiceHub &hub, const AppSettings &settings)
{
    SyncEnvironment env;
    env.serverSettings = [&hub] { return hub.settings(); };
    env.currentService = [&hub] { return hub.currentService(); };
    env.currentServerType = [&hub] { return hub.currentServerType(); };
    env.incrementalSync = [&settings] { return settings.dataFetch.incrementalSync; };
    env.database = [] { return requireLibraryDatabase(); };
    return env;
}

SyncServerDataRepository::SyncServerDataRepository(SyncEnvironment environment)
    : m_env(std::move(environment))
{
}

int SyncServerDataRepository::pageSize() const
{
    return m_env.currentServerType() == MusicServerType::subsonic ? 500 : 2000;
}

bool SyncServerDataRepository::isRunning(const QString &serverId) const
{
    const auto it = m_runs.constFind(serverId);
    return it != m_runs.constEnd() && it.value() && !it.value()->isCancelled();
}

void SyncServerDataRepository::registerRun(
    const QString &serverId, std::shared_ptr<SyncRunHandle> handle)
{
    m_runs.insert(serverId, std::move(handle));
}

void SyncServerDataRepository::cancel(const QString &serverId)
{
    if (const auto handle = m_runs.value(serverId))
        handle->cancel();
}

std::shared_ptr<SyncRunHandle> SyncServerDataRepository::handle(const QString &serverId) const
{
    return m_runs.value(serverId);
}

void SyncServerDataRepository::unregisterRun(
    const QString &serverId, const std::shared_ptr<SyncRunHandle> &handle)
{
    const auto it = m_runs.find(serverId);
    if (it != m_runs.end() && it.value() == handle)
        m_runs.erase(it);
}

bool SyncServerDataRepository::isActive(const Run &run) const
{
    return isRunning(run.serverId);
}

void SyncServerDataRepository::finishRun(const Run &run)
{
    if (m_syncId == run.syncId)
        m_syncId.reset();
    m_runs.remove(run.serverId);
}

void SyncServerDataRepository::finishCancelled(const Run &run)
{
    finishRun(run);
    logWarning(kTag, QStringLiteral("同步任务已取消"));
    run.report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingData});
}

bool SyncServerDataRepository::canFetchAllSongs(const Run &run) const
{
    if (run.service->serverType() != MusicServerType::subsonic)
        return true;
    for (const ServerCredential &credential : run.config.credentials) {
        if (credential.username == run.config.username)
            return !credential.useLegacyPassword;
    }
    return true;
}

QCoro::Task<SyncOutcome> SyncServerDataRepository::sync(
    ReportFunction report, bool force, std::optional<ServerConfig> server)
{
    std::optional<ServerConfig> config = std::move(server);
    if (!config) {
        MusicServerSettings *settings = m_env.serverSettings();
        if (settings && settings->currentServerId) {
            if (ServerConfig *current = settings->server(*settings->currentServerId))
                config = *current;
        }
    }
    std::shared_ptr<MusicService> service;
    if (config)
        service = config->service ? config->service : m_env.currentService();
    if (!config || !service) {
        logWarning(kTag, QStringLiteral("未选择服务器或服务器未连接"));
        co_return SyncOutcome::completed;
    }
    if (m_syncId) {
        // Another server's run holds the repository: this start changes nothing, and its
        // registration must not keep the server marked as running.
        logWarning(kTag, QStringLiteral("同步数据任务正在进行"));
        co_return SyncOutcome::refused;
    }
    if (service->directMode()) {
        m_runs.remove(config->id);
        logInfo(kTag, QStringLiteral("服务器状态同步完成"));
        co_return SyncOutcome::completed;
    }

    auto run = std::make_shared<Run>();
    run->serverId = config->id;
    run->sectionId = service->sectionId();
    run->syncId = randomString(10);
    run->config = *config;
    run->service = service;
    run->handle = m_runs.value(config->id);
    run->db = m_env.database();
    run->report = std::move(report);
    run->pageSize = pageSize();
    run->incremental = m_env.incrementalSync();
    m_syncId = run->syncId;

    bool cancelledInFlight = false;
    bool cancelledBetweenSteps = false;
    bool bulkWrites = false;
    std::optional<QCoro::Task<void>> indexing;
    std::exception_ptr failure;
    try {
        // The server's count of now, also for a later run of the same session: songs added
        // since the last run must be seen. The count kept from an earlier answer stands in
        // only when the server gives none or cannot be asked.
        std::optional<qint64> serverCount;
        std::exception_ptr countFailure;
        try {
            QCoro::Task<MusicServerInfo> ask = service->serverInfo();
            const MusicServerInfo info = co_await untilCancelled(run->handle, std::move(ask));
            if (info.scanStatus)
                serverCount = info.scanStatus->count;
        } catch (const SyncCancelled &) {
            throw;
        } catch (...) {
            countFailure = std::current_exception();
        }
        if (!serverCount || *serverCount < 0)
            serverCount = storedScanCount(*config);
        if (countFailure) {
            if (!serverCount)
                std::rethrow_exception(countFailure);
            logWarning(kTag,
                QStringLiteral("The server's song count could not be read, the stored one is "
                               "used: ")
                    + errorText(countFailure));
        }
        const qint64 count = std::max<qint64>(serverCount.value_or(0), 0);
        run->serverCount = count;
        const qint64 localCount = co_await countLocalSongs(run->db, run->serverId, run->sectionId);
        logInfo(kTag,
            QStringLiteral("服务器歌曲数量：") + QString::number(count)
                + QStringLiteral("，本地歌曲数量：") + QString::number(localCount));
        if (!isActive(*run)) {
            finishCancelled(*run);
            co_return SyncOutcome::cancelled;
        }

        // A server that reports no count (supysonic's scan count is 0 while it is idle) tells
        // nothing: a store without a song of it must still get its first copy, and one with
        // songs must still look for the songs added since.
        const bool noCount = count <= 0;
        const bool firstCopy = localCount < 1;
        if (!force && !noCount && localCount >= count) {
            logInfo(kTag, QStringLiteral("服务端歌曲数量少于本地歌曲数量，无需同步"));
        } else if (run->incremental || force || firstCopy) {
            co_await setBulkWrites(run->db, true);
            bulkWrites = true;
            if (force || (noCount && firstCopy) || count - localCount >= kKeywordIndexStoppedFrom)
                co_await stopSongIndexes(run->db);
            // A cancel between the steps ends the run after the bulk writes are over.
            co_await syncSongs(run, localCount, force);
            // When the songs came through the song list, no later step writes songs: the
            // keyword index is made again now, while the albums and artists are fetched.
            if (canFetchAllSongs(*run))
                indexing = resumeSongIndexes(run->db);
            if (isActive(*run))
                co_await syncAlbums(run);
            if (isActive(*run))
                co_await syncArtists(run);
            if (isActive(*run))
                co_await deleteRowsTheRunDidNotSee(
                    run->db, run->syncId, run->serverId, run->sectionId, run->complete);
            else
                cancelledBetweenSteps = true;
        } else {
            logWarning(kTag, QStringLiteral("增量同步未开启，无需同步数据"));
        }
    } catch (const SyncCancelled &) {
        cancelledInFlight = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (bulkWrites) {
        if (indexing) {
            // Made after the songs; should that have failed, the call below tries again.
            QCoro::Task<void> made = std::move(*indexing);
            indexing.reset();
            try {
                co_await std::move(made);
            } catch (...) {
            }
        }
        try {
            // Made now when the songs came album by album or the making above failed; an index
            // made already is left as it is.
            co_await resumeSongIndexes(run->db);
        } catch (...) {
            logWarning(kTag,
                QStringLiteral("The keyword index could not be made again: ")
                    + errorText(std::current_exception()));
        }
        try {
            co_await setBulkWrites(run->db, false);
        } catch (...) {
            logWarning(kTag,
                QStringLiteral("The write-ahead log could not be checkpointed: ")
                    + errorText(std::current_exception()));
        }
    }
    if (failure) {
        finishRun(*run);
        std::rethrow_exception(failure);
    }
    if (cancelledBetweenSteps) {
        finishCancelled(*run);
        co_return SyncOutcome::cancelled;
    }
    if (cancelledInFlight) {
        // The step that waited drops its entry as a step ended by a cancel does.
        for (const auto type : {BackgroundTaskType::loadingSong, BackgroundTaskType::loadingAlbum,
                 BackgroundTaskType::loadingArtist})
            run->report(RemoveBackgroundTaskEvent{type});
        finishCancelled(*run);
        co_return SyncOutcome::cancelled;
    }
    finishRun(*run);
    logInfo(kTag, QStringLiteral("服务器数据同步完成"));
    co_return SyncOutcome::completed;
}

namespace {
// Awaits the write in flight, when there is one; its failure lands in `failure`.
QCoro::Task<void> settleWrite(
    std::optional<QCoro::Task<void>> &writing, std::exception_ptr &failure)
{
    if (!writing)
        co_return;
    try {
        co_await std::move(*writing);
    } catch (...) {
        failure = std::current_exception();
    }
    writing.reset();
}

// Songs are written in transactions of at least this many (whole pages; four Subsonic pages):
// fewer, larger commits, each index page written once per commit.
constexpr qsizetype kSongsPerCommit = 2000;
// Song pages asked for at once: the server answers the next ones while a page is read on a
// worker and the pages before are written.
constexpr qsizetype kPagesInFlight = 4;
// Albums received while a write runs wait for the next one, up to this many; then the loop
// waits for the write, so a large library is not held in memory whole.
constexpr qsizetype kAlbumsInHand = 4000;
} // namespace

QCoro::Task<void> SyncServerDataRepository::syncSongs(
    std::shared_ptr<Run> run, qint64 localCount, bool force)
{
    if (!canFetchAllSongs(*run)) {
        logWarning(kTag, QStringLiteral("服务器不支持直接获取歌曲数据"));
        co_return;
    }
    logInfo(kTag, withId("同步歌曲数据中(id: ", run->syncId));
    run->report(AddBackgroundTaskEvent{BackgroundTask::loadingSong(0)});

    // A forced run reads every song; the ones it did not see are removed when the whole run
    // has finished. Otherwise the run goes on after the pages stored already.
    const qint64 firstPage = force ? 1 : localCount / run->pageSize + 1;
    // A forced run marks its songs, so that the ones it did not see can go at its end.
    const std::optional<QString> syncId
        = force ? std::optional<QString>(run->syncId) : std::nullopt;
    bool exhausted = co_await readSongPages(run, firstPage, syncId);
    // Going on after the stored pages finds the songs added since only where the server sorts
    // them last: the order asked for is oldest first, but Audio Station has no such order for
    // songs and the Subsonic song list no order at all. There, when the store still holds
    // fewer songs than the server counts, the songs are read once more from the first page.
    const MusicServerType type = run->service->serverType();
    const bool addOrder
        = type != MusicServerType::audioStation && type != MusicServerType::subsonic;
    if (!addOrder && firstPage > 1 && exhausted && isActive(*run) && run->serverCount > 0) {
        const qint64 stored = co_await countLocalSongs(run->db, run->serverId, run->sectionId);
        if (stored < run->serverCount) {
            logInfo(kTag,
                QStringLiteral("Songs are still missing after the stored pages (%1 of %2): "
                               "reading every page")
                    .arg(stored)
                    .arg(run->serverCount));
            exhausted = co_await readSongPages(run, 1, syncId);
        }
    }
    run->complete.songs = force && exhausted && !run->leftOut.songs;

    logInfo(kTag, withId("歌曲数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingSong});
}

QCoro::Task<bool> SyncServerDataRepository::readSongPages(
    std::shared_ptr<Run> run, qint64 page, std::optional<QString> syncId)
{
    bool exhausted = false;
    // Twice the count the server gave, and a few pages for songs added meanwhile.
    PagingGuard guard(
        run->serverCount > 0 ? 2 * run->serverCount + 20 * run->pageSize : kUnboundedItems);
    const qint64 lastCountedPage
        = run->serverCount > 0 ? (run->serverCount + run->pageSize - 1) / run->pageSize : 0;
    // The pages asked for and not yet taken, in page order. Each is read into songs on a worker
    // as soon as it arrives, whatever the order of the answers; the loop takes them in page
    // order, so every commit ends at a page boundary that a later run resumes after.
    std::deque<QCoro::Task<PagedResult<Song>>> ahead;
    qint64 nextAsked = page;
    bool more = true;
    // Keeps the window full while the server says there is more: up to the count it gave (the
    // whole window when it gave none), and past it one page at a time.
    const auto askAhead = [&] {
        while (more && isActive(*run) && qsizetype(ahead.size()) < kPagesInFlight
            && (ahead.empty() || lastCountedPage == 0 || nextAsked <= lastCountedPage))
            ahead.push_back(fetchSongPage(run, nextAsked++));
    };
    askAhead();
    // The write in flight: the next pages are fetched and read while the database writes the
    // ones before. Writes run one after another, in page order.
    std::optional<QCoro::Task<void>> writing;
    QList<Song> pending;
    std::exception_ptr failure;
    std::exception_ptr fetchFailure;
    const auto songId = [](const Song &song) { return song.id; };
    while (!ahead.empty()) {
        QCoro::Task<PagedResult<Song>> next = std::move(ahead.front());
        ahead.pop_front();
        std::optional<PagedResult<Song>> answer;
        try {
            answer = co_await std::move(next);
            guard.check(*answer, songId);
        } catch (...) {
            fetchFailure = std::current_exception();
        }
        if (fetchFailure)
            break;
        if (answer->leftOut > 0)
            run->leftOut.songs = true;
        more = answer->hasMore();
        if (answer->items.isEmpty()) {
            exhausted = true;
            break;
        }
        askAhead();
        pending.append(std::move(answer->items));
        run->report(AddBackgroundTaskEvent{BackgroundTask::loadingSong(page * run->pageSize)});
        // A batch waits for the write before it, so no more than two are held at once.
        if (pending.size() >= kSongsPerCommit || !more || !isActive(*run)) {
            co_await settleWrite(writing, failure);
            if (failure)
                break;
            writing = saveSyncedSongs(run->db, std::exchange(pending, {}), syncId);
        }
        if (!isActive(*run))
            break;
        if (!more) {
            exhausted = true;
            break;
        }
        ++page;
    }
    co_await settleWrite(writing, failure);
    // The pages asked for ahead, in page order: a cancelled run still writes the pages that
    // arrive within the grace, up to the first that does not; after a failure, and past the
    // end of the list, they are dropped (a page after a missing one would leave a gap that a
    // resumed run never reads).
    bool keepLate = !failure && !fetchFailure && !exhausted;
    while (!ahead.empty()) {
        QCoro::Task<PagedResult<Song>> next = std::move(ahead.front());
        ahead.pop_front();
        std::optional<PagedResult<Song>> late;
        try {
            late = co_await std::move(next);
        } catch (...) {
        }
        keepLate = keepLate && late && !late->items.isEmpty();
        if (keepLate)
            pending.append(std::move(late->items));
    }
    if (!failure && !pending.isEmpty())
        co_await saveSyncedSongs(run->db, std::exchange(pending, {}), syncId);
    if (failure)
        std::rethrow_exception(failure);
    // What was received before the failed fetch is kept.
    if (fetchFailure)
        std::rethrow_exception(fetchFailure);
    co_return exhausted;
}

QCoro::Task<PagedResult<Song>> SyncServerDataRepository::fetchSongPage(
    std::shared_ptr<Run> run, qint64 page)
{
    SongListQuery query;
    query.page = page;
    query.size = run->pageSize;
    // Oldest first when resuming by position: songs added since the last run come at the end,
    // where the resumed run reads, instead of pushing the stored ones to later pages.
    if (run->incremental)
        query.sorts = {SortOption{Sort::recentAdd, false}};
    else
        query.sorts = {SortOption{Sort::title, true}};
    co_return co_await untilCancelled(run->handle, run->service->songList(std::move(query)));
}

QCoro::Task<void> SyncServerDataRepository::syncAlbums(std::shared_ptr<Run> run)
{
    // Without the song list the songs come album by album: the whole set once every album
    // has been read.
    const bool perAlbum = !canFetchAllSongs(*run);
    logInfo(kTag, withId("同步专辑数据中(id: ", run->syncId));
    run->report(AddBackgroundTaskEvent{BackgroundTask::loadingAlbum(0)});

    qint64 page = 1;
    bool exhausted = false;
    PagingGuard guard(kUnboundedItems);
    const std::optional<QString> syncId = run->syncId;
    // With the songs read already, a write runs while the next pages are fetched; the albums
    // that arrive meanwhile go in the next write (the database may still be making the keyword
    // index).
    std::optional<QCoro::Task<void>> writing;
    QList<Album> pending;
    std::exception_ptr failure;
    std::exception_ptr fetchFailure;
    while (true) {
        std::optional<AlbumBatch> fetched;
        try {
            fetched = co_await fetchAlbumPages(run, page, guard);
        } catch (...) {
            fetchFailure = std::current_exception();
        }
        if (fetchFailure)
            break;
        AlbumBatch &batch = *fetched;
        run->leftOut.albums = run->leftOut.albums || batch.leftOut;
        if (batch.albums.isEmpty()) {
            exhausted = !batch.failed;
            break;
        }
        if (!perAlbum) {
            pending.append(std::move(batch.albums));
            if (!writing || writing->isReady() || pending.size() >= kAlbumsInHand) {
                co_await settleWrite(writing, failure);
                if (failure)
                    break;
                writing = saveSyncedAlbums(run->db, std::exchange(pending, {}), syncId);
            }
        } else {
            co_await saveSyncedAlbums(run->db, batch.albums, syncId);
            for (const Album &album : std::as_const(batch.albums)) {
                AlbumSongsQuery query;
                query.albumId = album.id;
                query.size = 0;
                const PagedResult<Song> songs = co_await untilCancelled(
                    run->handle, run->service->albumSongs(std::move(query)));
                co_await saveSyncedSongs(run->db, songs.items, syncId);
            }
        }
        run->report(
            AddBackgroundTaskEvent{BackgroundTask::loadingAlbum((page + 1) * run->pageSize)});
        if (!isActive(*run))
            break;
        if (!batch.more) {
            exhausted = true;
            break;
        }
        page += 2;
    }
    // What was received is written, also before a failed fetch is passed on.
    co_await settleWrite(writing, failure);
    if (!failure && !pending.isEmpty())
        co_await saveSyncedAlbums(run->db, std::exchange(pending, {}), syncId);
    if (failure)
        std::rethrow_exception(failure);
    if (fetchFailure)
        std::rethrow_exception(fetchFailure);

    run->complete.albums = exhausted && !run->leftOut.albums;
    if (perAlbum)
        run->complete.songs = exhausted && !run->leftOut.albums;
    logInfo(kTag, withId("专辑数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingAlbum});
}

QCoro::Task<SyncServerDataRepository::AlbumBatch> SyncServerDataRepository::fetchAlbumPages(
    std::shared_ptr<Run> run, qint64 page, PagingGuard &guard)
{
    AlbumListQuery first;
    first.page = page;
    first.size = run->pageSize;
    first.sorts = {SortOption{Sort::recentAdd, false}};
    AlbumListQuery second = first;
    second.page = page + 1;
    AlbumBatch batch;
    PagedResult<Album> pageA;
    PagedResult<Album> pageB;
    try {
        QCoro::Task<PagedResult<Album>> a = run->service->albums(std::move(first));
        QCoro::Task<PagedResult<Album>> b = run->service->albums(std::move(second));
        pageA = co_await untilCancelled(run->handle, std::move(a));
        pageB = co_await untilCancelled(run->handle, std::move(b));
    } catch (const SyncCancelled &) {
        throw;
    } catch (...) {
        logError(kTag, QStringLiteral("获取专辑数据失败：") + errorText(std::current_exception()));
        co_return AlbumBatch{{}, false, true};
    }
    const auto albumId = [](const Album &album) { return album.id; };
    guard.check(pageA, albumId);
    guard.check(pageB, albumId);
    batch.leftOut = pageA.leftOut > 0 || pageB.leftOut > 0;
    batch.albums = pageA.items;
    batch.albums.append(pageB.items);
    batch.more = pageA.hasMore() && pageB.hasMore();
    if (run->service->serverType() == MusicServerType::audioStation) {
        // Audio Station has no time added: the server's order becomes one, a second apart.
        const QDateTime base(QDate(1997, 11, 12), QTime(0, 0), Qt::LocalTime);
        for (qsizetype j = 0; j < batch.albums.size(); ++j)
            batch.albums[j].createdTime = base.addSecs((page - 1) * run->pageSize + j);
    }
    co_return batch;
}

QCoro::Task<void> SyncServerDataRepository::syncArtists(std::shared_ptr<Run> run)
{
    logInfo(kTag, withId("同步歌手数据中(id: ", run->syncId));
    run->report(AddBackgroundTaskEvent{BackgroundTask::loadingArtist()});

    qint64 page = 1;
    bool cancelled = false;
    PagingGuard guard(kUnboundedItems);
    while (true) {
        ArtistListQuery query;
        query.page = page;
        query.size = run->pageSize;
        const PagedResult<Artist> answer
            = co_await untilCancelled(run->handle, run->service->artists(std::move(query)));
        guard.check(answer, [](const Artist &artist) { return artist.itemId; });
        run->leftOut.artists = run->leftOut.artists || answer.leftOut > 0;
        if (answer.answered() == 0)
            break;
        const std::optional<QString> syncId = run->syncId;
        co_await saveSyncedArtists(run->db, answer.items, syncId);
        if (!isActive(*run)) {
            cancelled = true;
            break;
        }
        if (!answer.hasMore())
            break;
        ++page;
    }

    run->complete.artists = !cancelled && !run->leftOut.artists;
    logInfo(kTag, withId("歌手数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingArtist});
}
