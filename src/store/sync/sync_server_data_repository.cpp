#include "store/sync/sync_server_data_repository.h"
#include "core/util/error_text.h"

#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/sync/sync_store.h"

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
    if (count == status->end() || !count->is_number_integer())
        return std::nullopt;
    return count->get<qint64>();
}

QString withId(const char *text, const QString &syncId)
{
    return QString::fromUtf8(text) + syncId + QLatin1Char(')');
}
} // namespace

struct SyncServerDataRepository::Run
{
    QString serverId;
    QString sectionId;
    QString syncId;
    ServerConfig config;
    std::shared_ptr<MusicService> service;
    std::shared_ptr<Database> db;
    ReportFunction report;
    qint64 pageSize = 2000;
    bool incremental = true;
};

SyncEnvironment SyncEnvironment::app()
{
    SyncEnvironment env;
    env.serverSettings = [] { return MusicServiceHub::instance().settings(); };
    env.currentService = [] { return MusicServiceHub::instance().currentService(); };
    env.currentServerType = [] { return MusicServiceHub::instance().currentServerType(); };
    env.incrementalSync = [] { return AppSettings::instance().dataFetch.incrementalSync; };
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
    run->db = m_env.database();
    run->report = std::move(report);
    run->pageSize = pageSize();
    run->incremental = m_env.incrementalSync();
    m_syncId = run->syncId;

    try {
        std::optional<qint64> serverCount = storedScanCount(*config);
        if (!serverCount) {
            const MusicServerInfo info = co_await service->serverInfo();
            if (info.scanStatus)
                serverCount = info.scanStatus->count;
        }
        const qint64 count = serverCount.value_or(0);
        const qint64 localCount = co_await countLocalSongs(run->db, run->serverId, run->sectionId);
        logInfo(kTag,
            QStringLiteral("服务器歌曲数量：") + QString::number(count)
                + QStringLiteral("，本地歌曲数量：") + QString::number(localCount));
        if (!isActive(*run)) {
            finishCancelled(*run);
            co_return SyncOutcome::cancelled;
        }

        // A server that reports no count (supysonic's scan count is 0 while it is idle) tells
        // nothing; a store without a song of it must still get its first copy.
        const bool noCount = count <= 0 && localCount < 1;
        if (!force && !noCount && localCount >= count) {
            logInfo(kTag, QStringLiteral("服务端歌曲数量少于本地歌曲数量，无需同步"));
        } else if (run->incremental || force || localCount < 1) {
            co_await syncSongs(run, localCount, force);
            if (!isActive(*run)) {
                finishCancelled(*run);
                co_return SyncOutcome::cancelled;
            }
            co_await syncAlbums(run);
            if (!isActive(*run)) {
                finishCancelled(*run);
                co_return SyncOutcome::cancelled;
            }
            co_await syncArtists(run);
            if (!isActive(*run)) {
                finishCancelled(*run);
                co_return SyncOutcome::cancelled;
            }
        } else {
            logWarning(kTag, QStringLiteral("增量同步未开启，无需同步数据"));
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        finishRun(*run);
        std::rethrow_exception(error);
    }
    finishRun(*run);
    logInfo(kTag, QStringLiteral("服务器数据同步完成"));
    co_return SyncOutcome::completed;
}

QCoro::Task<void> SyncServerDataRepository::syncSongs(
    std::shared_ptr<Run> run, qint64 localCount, bool force)
{
    if (!canFetchAllSongs(*run)) {
        logWarning(kTag, QStringLiteral("服务器不支持直接获取歌曲数据"));
        co_return;
    }
    logInfo(kTag, withId("同步歌曲数据中(id: ", run->syncId));
    run->report(AddBackgroundTaskEvent{BackgroundTask::loadingSong(0)});

    qint64 page = 1;
    if (force) {
        const std::optional<QString> section = run->sectionId;
        co_await deleteSongsOfServer(run->serverId, section);
        co_await deleteFoldersOfServer(run->serverId, section);
        if (!isActive(*run)) {
            run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingSong});
            co_return;
        }
    } else {
        page = localCount / run->pageSize + 1;
    }

    while (true) {
        const auto [songs, more] = co_await fetchSongPages(run, page);
        if (songs.isEmpty())
            break;
        const std::optional<QString> noSyncId;
        co_await saveSyncedSongs(run->db, songs, noSyncId);
        run->report(
            AddBackgroundTaskEvent{BackgroundTask::loadingSong((page + 1) * run->pageSize)});
        if (!more || !isActive(*run))
            break;
        page += 2;
    }

    logInfo(kTag, withId("歌曲数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingSong});
}

QCoro::Task<std::pair<QList<Song>, bool>> SyncServerDataRepository::fetchSongPages(
    std::shared_ptr<Run> run, qint64 page)
{
    SongListQuery first;
    first.page = page;
    first.size = run->pageSize;
    // Oldest first when resuming by position: songs added since the last run come at the end,
    // where the resumed run reads, instead of pushing the stored ones to later pages.
    if (run->incremental)
        first.sorts = {SortOption{Sort::recentAdd, false}};
    else
        first.sorts = {SortOption{Sort::title, true}};
    SongListQuery second = first;
    second.page = page + 1;

    // Both requests are in flight together.
    QCoro::Task<PagedResult<Song>> a = run->service->songList(std::move(first));
    QCoro::Task<PagedResult<Song>> b = run->service->songList(std::move(second));
    const PagedResult<Song> pageA = co_await a;
    const PagedResult<Song> pageB = co_await b;
    QList<Song> songs = pageA.items;
    songs.append(pageB.items);
    const bool more = promisesMore(pageA) && promisesMore(pageB);
    co_return std::make_pair(std::move(songs), more);
}

QCoro::Task<void> SyncServerDataRepository::syncAlbums(std::shared_ptr<Run> run)
{
    const bool perAlbum = !canFetchAllSongs(*run);
    if (perAlbum) {
        const std::optional<QString> section = run->sectionId;
        co_await deleteSongsOfServer(run->serverId, section);
        if (!isActive(*run))
            co_return;
    }
    logInfo(kTag, withId("同步专辑数据中(id: ", run->syncId));
    run->report(AddBackgroundTaskEvent{BackgroundTask::loadingAlbum(0)});

    qint64 page = 1;
    bool exhausted = false;
    bool leftOut = false;
    while (true) {
        AlbumBatch batch = co_await fetchAlbumPages(run, page);
        leftOut = leftOut || batch.leftOut;
        if (batch.albums.isEmpty()) {
            exhausted = !batch.failed;
            break;
        }
        const std::optional<QString> syncId = run->syncId;
        co_await saveSyncedAlbums(run->db, batch.albums, syncId);
        if (perAlbum) {
            for (const Album &album : std::as_const(batch.albums)) {
                AlbumSongsQuery query;
                query.albumId = album.id;
                query.size = 0;
                const PagedResult<Song> songs = co_await run->service->albumSongs(std::move(query));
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

    // An album the server sent but that could not be read is still there: its row stays.
    if (exhausted && !leftOut)
        co_await deleteStaleAlbums(run->db, run->syncId, run->serverId, run->sectionId);
    logInfo(kTag, withId("专辑数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingAlbum});
}

QCoro::Task<SyncServerDataRepository::AlbumBatch> SyncServerDataRepository::fetchAlbumPages(
    std::shared_ptr<Run> run, qint64 page)
{
    AlbumListQuery first;
    first.page = page;
    first.size = run->pageSize;
    first.sorts = {SortOption{Sort::recentAdd, false}};
    AlbumListQuery second = first;
    second.page = page + 1;
    AlbumBatch batch;
    try {
        QCoro::Task<PagedResult<Album>> a = run->service->albums(std::move(first));
        QCoro::Task<PagedResult<Album>> b = run->service->albums(std::move(second));
        const PagedResult<Album> pageA = co_await a;
        const PagedResult<Album> pageB = co_await b;
        batch.albums = pageA.items;
        batch.albums.append(pageB.items);
        batch.more = promisesMore(pageA) && promisesMore(pageB);
        batch.leftOut = pageA.leftOut > 0 || pageB.leftOut > 0;
    } catch (...) {
        logError(kTag, QStringLiteral("获取专辑数据失败：") + errorText(std::current_exception()));
        co_return AlbumBatch{{}, false, true};
    }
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
    bool leftOut = false;
    while (true) {
        ArtistListQuery query;
        query.page = page;
        query.size = run->pageSize;
        const PagedResult<Artist> answer = co_await run->service->artists(std::move(query));
        leftOut = leftOut || answer.leftOut > 0;
        if (answer.answered() == 0)
            break;
        const std::optional<QString> syncId = run->syncId;
        co_await saveSyncedArtists(run->db, answer.items, syncId);
        if (!isActive(*run)) {
            cancelled = true;
            break;
        }
        if (!promisesMore(answer))
            break;
        ++page;
    }

    if (!cancelled && !leftOut)
        co_await deleteStaleArtists(run->db, run->syncId, run->serverId, run->sectionId);
    logInfo(kTag, withId("歌手数据同步完成(id: ", run->syncId));
    run->report(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingArtist});
}
