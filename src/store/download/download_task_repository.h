#pragma once

#include "core/http/shared_http_client.h"
#include "core/net/network_type.h"
#include "service/music_service.h"
#include "service/settings/service_settings_groups.h"
#include "store/background/background_task.h"
#include "store/download/download_task_dao.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class AppEventBus;
class AppSettings;
class BackgroundTaskBloc;
class CustomCacheManager;
class MusicServiceHub;
struct StartDownloadAudioEvent;

// What the queue needs of the app; `app()` wires the app's own parts. The lyric search and the
// player's refresh sit above the store: the composition root fills them in.
struct DownloadEnvironment
{
    std::function<std::shared_ptr<MusicService>()> currentService;
    // The logged-in service of that server, or none.
    std::function<std::shared_ptr<MusicService>(const QString &serverId)> serviceOfServer;
    std::function<TransformSettings *()> transform;
    std::function<const SortSettings *()> sort;
    std::function<QString()> musicSaveDirectory;
    std::function<NetworkType()> networkType;
    std::function<std::shared_ptr<Database>()> database;
    std::function<QCoro::Task<std::shared_ptr<SharedHttpClient>>()> httpClient;
    // The first lyric text found for the song, or none.
    std::function<QCoro::Task<std::optional<QString>>(SongRecord song)> findLyric;
    // Puts the cover at `url` into the cover cache.
    std::function<QCoro::Task<void>(QString url)> fetchCover;
    // A song's file was recorded; the player picks it up when the song is its current item.
    std::function<void(const QString &songId)> songDownloaded;
    // Hands a task report to the pages (the app's event bus).
    std::function<void(const DownloadTask &task)> publish;

    // The app's own parts; each must outlive the queue.
    static DownloadEnvironment app(MusicServiceHub &hub, AppSettings &settings,
        const CustomCacheManager &caches, AppEventBus &bus);
};

// The download queue: one chain works the waiting tasks one at a time, streams each answer into
// "<name>.part" in the download folder, renames it when the whole song arrived, records the
// file in the song's local info, and goes on with the next task.
class DownloadTaskRepository : public std::enable_shared_from_this<DownloadTaskRepository>
{
public:
    static constexpr const char *tag = "DownloadTaskRepository";
    // Shortest gap between two progress reports of one task.
    static constexpr qint64 progressIntervalMs = 250;

    explicit DownloadTaskRepository(DownloadEnvironment environment);

    DownloadTaskDao &dao() { return m_dao; }
    bool running() const { return m_running; }
    // A chain is working (also while a stopped one winds down).
    bool chainActive() const { return m_chainActive; }

    // Queues the songs without a file on disk; answers the number of tasks submitted.
    QCoro::Task<int> addSongs(QList<SongRecord> songs, AudioQuality quality);
    // Reports the entry and starts a chain when tasks wait and none runs; answers the count.
    QCoro::Task<int> refreshQueue(ReportFunction report);
    // Works the queue until no task waits, no service is there, or `stop` ends it.
    QCoro::Task<void> runQueue(ReportFunction report = {});
    // Queues the songs of the sources chosen in the settings.
    QCoro::Task<void> autoDownload();
    // Cancels the transfer in progress and ends the chain.
    void stop();

    // The two events of the background-task machine that concern downloads.
    QCoro::Task<void> onStart(bool checkDownloadPlaylist, ReportFunction report);
    QCoro::Task<void> onCancel(ReportFunction report);

    // The folder new transfers write into.
    QString downloadFolder() const;

private:
    // Handles one waiting task; adds its id to `skipped` when it has to wait for its server.
    QCoro::Task<void> runTask(DownloadTask task, ReportFunction report, QStringList &skipped);
    QCoro::Task<void> complete(DownloadTask task, QString path,
        std::shared_ptr<MusicService> service, ReportFunction report);
    // The transfer; answers the final path, or none when it failed (the part file is gone).
    QCoro::Task<std::optional<QString>> downloadWithProgress(
        std::shared_ptr<HttpCancelToken> token, DownloadTask &task, QString folder);
    void reportEntry(const ReportFunction &report, int count) const;
    void publish(const DownloadTask &task) const;

    DownloadEnvironment m_env;
    DownloadTaskDao m_dao;
    bool m_running = false;
    bool m_chainActive = false;
    bool m_restart = false;
    ReportFunction m_restartReport;
    quint64 m_stops = 0;
    std::shared_ptr<HttpCancelToken> m_token = std::make_shared<HttpCancelToken>();
};

// Hands the two download events of the background-task machine to the queue.
void installDownloadQueue(
    BackgroundTaskBloc &bloc, const std::shared_ptr<DownloadTaskRepository> &repository);
