/*
 * Works through the download queue one task at a time: it picks the next waiting row, streams the
 * song to a temporary file, renames it, records it with lyrics and cover, and deletes the row.
 * Songs enter through addSongs, directly or from autoDownload, and refreshQueue starts the chain
 * that runs until no task can be taken. Progress goes out through the environment's publish
 * function, and the count of tasks through the report function. The running flag, the stop counter
 * and the cancel token are shared between stop() and the chain, and keep two chains from running
 * at once.
 */
#include "store/download/download_task_repository.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/audio_content_type.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/redact.h"
#include "service/config/music_server_settings.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/background/background_task_bloc.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace {

const QString repositoryTag = QString::fromLatin1(DownloadTaskRepository::tag);
const QString transferTag = QStringLiteral("CustomMusicServiceImpl");
const QString partSuffix = QStringLiteral(".part");

// Subsonic servers cut the body at their estimate when asked for one: a download takes the
// whole answer instead.
QString withoutLengthEstimate(const QString &address)
{
    // An address without the item is returned untouched, so it is not encoded again. Otherwise
    // "?id=5&estimateContentLength=true" becomes "?id=5".
    QUrl url(address);
    QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("estimateContentLength")))
        return address;
    query.removeAllQueryItems(QStringLiteral("estimateContentLength"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Header names are compared without regard to case, the first match wins, and a missing header
// reads the same as an empty one.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Thrown and caught within downloadWithProgress, to leave the transfer from any depth with a text
// for the log.
struct TransferFailure
{
    QString message;
};

} // namespace

DownloadEnvironment DownloadEnvironment::app(
    MusicServiceHub &hub, AppSettings &settings, const CustomCacheManager &caches, AppEventBus &bus)
{
    DownloadEnvironment env;
    // The functions hold references, so the hub, settings, caches and bus must outlive this
    // environment and the repository that takes it.
    env.currentService = [&hub] { return hub.currentService(); };
    env.serviceOfServer = [&hub](const QString &serverId) -> std::shared_ptr<MusicService> {
        MusicServerSettings *servers = hub.settings();
        ServerConfig *config = servers ? servers->server(serverId) : nullptr;
        // An unknown server, one without a service and one not logged in all answer null, which
        // makes the queue leave the task waiting rather than fail it.
        if (!config || !config->service || !config->service->loggedIn())
            return nullptr;
        return config->service;
    };
    env.transform = [&settings] { return &settings.transform; };
    env.sort = [&settings] { return &settings.sort; };
    env.musicSaveDirectory = [&caches] { return caches.musicSaveDirectory(); };
    env.networkType = [] { return currentNetworkType(); };
    env.database = [] { return requireLibraryDatabase(); };
    env.httpClient = [] { return sharedHttpClient(); };
    env.fetchCover = [](QString url) -> QCoro::Task<void> {
        const QStringList refused{QStringLiteral(".txt")};
        co_await fetchCoverFile(url, refused);
    };
    env.publish = [&bus](const DownloadTask &task) { bus.fire(task); };
    // findLyric and songDownloaded are left unset here; complete() tests each before calling it,
    // so whoever wants them assigns them afterwards.
    return env;
}

// The DAO is made from the stored environment, as the argument has been moved from by then; m_env
// must therefore be declared before m_dao.
DownloadTaskRepository::DownloadTaskRepository(DownloadEnvironment environment)
    : m_env(std::move(environment))
    , m_dao(m_env.database())
{
}

QString DownloadTaskRepository::downloadFolder() const
{
    const TransformSettings *transform = m_env.transform();
    // An empty path counts as not set and falls back to the music folder.
    if (transform && transform->lastDownloadPath && !transform->lastDownloadPath->isEmpty())
        return *transform->lastDownloadPath;
    return m_env.musicSaveDirectory();
}

void DownloadTaskRepository::publish(const DownloadTask &task) const
{
    if (m_env.publish)
        m_env.publish(task);
}

// A count of 0 removes the entry; any higher count sends it with the running flag as it is at this
// moment.
void DownloadTaskRepository::reportEntry(const ReportFunction &report, int count) const
{
    if (!report)
        return;
    if (count < 1)
        report(RemoveBackgroundTaskEvent{BackgroundTaskType::downloadAudio});
    else
        report(AddBackgroundTaskEvent{BackgroundTask::downloadAudio(m_running, count)});
}

QCoro::Task<int> DownloadTaskRepository::addSongs(QList<SongRecord> songs, AudioQuality quality)
{
    const TransformSettings *transform = m_env.transform();
    const AudioFormat format = transform ? transform->transcodeFormats : AudioFormat::mp3;
    QList<DownloadTask> tasks;
    for (const SongRecord &listed : songs) {
        const SongRecord song = co_await loadLocalInfo(listed);
        const std::optional<QString> file
            = song.localInfo ? song.localInfo->cachedFilePath : std::nullopt;
        // QDir::filePath leaves an absolute path unchanged, so both a full path and a name
        // relative to the music folder can be checked. A recorded file that has since been deleted
        // does not block a new download.
        if (file && !file->isEmpty()
            && QFileInfo::exists(QDir(m_env.musicSaveDirectory()).filePath(*file)))
            continue; // its file is still on disk
        tasks.append(DownloadTask::forSong(song, quality, format));
    }
    // Songs that already have a task are ignored by the insert but still counted in the answer and
    // the log.
    const int n = co_await m_dao.insertTasks(tasks);
    logInfo(repositoryTag, QStringLiteral("已添加 %1 个下载任务").arg(n));
    co_return n;
}

QCoro::Task<int> DownloadTaskRepository::refreshQueue(ReportFunction report)
{
    const int n = co_await m_dao.countTasks();
    reportEntry(report, n);
    // m_running says that work is under way and m_chainActive that a chain has not returned yet.
    // After stop() the first is false at once while the second stays true until the current step
    // ends.
    if (n > 0 && !m_running) {
        if (m_chainActive) {
            // A stopped chain is still finishing its step: the new one starts after it.
            m_restart = true;
            m_restartReport = report;
        } else {
            // A QCoro task runs at once up to its first wait, so m_chainActive is set before
            // another refresh can look at it.
            runDetached(nullptr, runQueue(report));
        }
    }
    co_return n;
}

QCoro::Task<void> DownloadTaskRepository::runQueue(ReportFunction report)
{
    if (m_chainActive)
        co_return;
    auto self = shared_from_this(); // the chain keeps the queue alive
    m_chainActive = true;
    // A counter is compared instead of a flag, so a stop is noticed even if the queue has been
    // asked to run again since. With 3 remembered here, one stop makes it 4 and the loop ends
    // after its current step.
    const quint64 stops = m_stops;
    // The list lives as long as this chain, so tasks left waiting for a login get another chance
    // when the next chain starts.
    QStringList skipped;
    try {
        while (stops == m_stops) {
            const std::optional<DownloadTask> task = co_await m_dao.nextTask(skipped);
            if (!task) {
                logTrace(repositoryTag, QStringLiteral("没有等待中的下载任务"));
                break;
            }
            if (!m_env.currentService()) {
                logWarning(repositoryTag, QStringLiteral("音乐服务未初始化，无法下载"));
                break;
            }
            m_running = true;
            // A step that returns has deleted the row, found it deleted, marked it paused or
            // failed, or added it to `skipped`. A new way out of runTask must do the same, or the
            // loop takes the same row again and again.
            co_await runTask(*task, report, skipped);
        }
    } catch (...) {
        // An error ends the chain but not the queue: the flags below are still reset, so a later
        // refresh can start a new chain.
        logError(
            repositoryTag, QStringLiteral("下载队列出错：") + errorText(std::current_exception()));
    }
    m_running = false;
    m_chainActive = false;
    // m_chainActive must be false by now, or refreshQueue would only ask for another restart and
    // nothing would run.
    if (m_restart) {
        m_restart = false;
        ReportFunction next = std::exchange(m_restartReport, {});
        co_await refreshQueue(next);
    }
}

// `skipped` is a reference into runQueue's frame, which stays alive because runQueue waits for
// this call.
QCoro::Task<void> DownloadTaskRepository::runTask(
    DownloadTask task, ReportFunction report, QStringList &skipped)
{
    const std::optional<SongRecord> song = co_await songRecordById(task._id);
    if (!song) {
        logError(repositoryTag, QStringLiteral("下载任务对应的歌曲不存在: ") + task._id);
        // Without its song the task can never finish, and left in the table it would be picked
        // again.
        co_await m_dao.deleteTask(task._id);
        co_return;
    }
    // A song is fetched only from its own server: the same item id means another song elsewhere.
    std::shared_ptr<MusicService> service = m_env.serviceOfServer(song->serverId);
    if (!service) {
        logWarning(
            repositoryTag, QStringLiteral("歌曲所在的服务器未登录，任务等待中: ") + task._id);
        skipped.append(task._id);
        co_return;
    }

    // The folder is read once and passed on, so a setting changed during the transfer does not
    // split the check and the download over two folders.
    const QString folder = downloadFolder();
    const QString path = QDir(folder).filePath(downloadFileName(task.title, task.suffix));
    // A file under its final name is taken as this song's finished download and recorded without a
    // transfer.
    if (QFileInfo::exists(path)) {
        logWarning(repositoryTag, QStringLiteral("文件已存在，取消下载: ") + path);
        co_await complete(task, path, service, report);
        co_return;
    }

    logInfo(repositoryTag, QStringLiteral("开始下载任务: ") + path);
    // This status is only published, not stored: the row keeps its waiting status during the
    // transfer, so after an interruption nextTask finds it again.
    task.download_status = DownloadStatus::downloading;
    publish(task);

    const TransformSettings *transform = m_env.transform();
    StreamUrlQuery query;
    query.songId = song->id;
    query.format = transform ? transform->transcodeFormats : AudioFormat::mp3;
    query.mediaSourceId = song->mediaSourceId;
    query.quality = task.quality;
    task.download_url = withoutLengthEstimate(co_await service->streamUrl(query));

    // stop() cancels and replaces m_token, so the transfer keeps its own copy. Reading the member
    // later could give it a new token that nobody has cancelled.
    m_token->cancel();
    m_token = std::make_shared<HttpCancelToken>();
    const std::shared_ptr<HttpCancelToken> token = m_token;
    const std::optional<QString> file = co_await downloadWithProgress(token, task, folder);
    // The address carries credentials: it never reaches the table.
    task.download_url.clear();
    if (!file) {
        // The page changes rows directly while the transfer runs, so the table and not the copy in
        // `task` tells whether the task was paused or deleted.
        const std::optional<DownloadTask> row = co_await m_dao.findTask(task._id);
        if (!row)
            co_return; // cancelled on the page meanwhile
        // A pause stops the transfer; the task stays paused, not failed.
        task.download_status = row->download_status == DownloadStatus::paused
            ? DownloadStatus::paused
            : DownloadStatus::failed;
        co_await m_dao.updateTask(task);
        co_return;
    }
    co_await complete(task, *file, service, report);
}

QCoro::Task<void> DownloadTaskRepository::complete(
    DownloadTask task, QString path, std::shared_ptr<MusicService> service, ReportFunction report)
{
    // The song is read again because its row may have changed or gone during a long transfer;
    // saving the earlier copy would undo such changes.
    std::optional<SongRecord> stored = co_await songRecordById(task._id);
    if (!stored) {
        logError(repositoryTag, QStringLiteral("下载任务对应的歌曲不存在: ") + task._id);
        co_await m_dao.deleteTask(task._id);
        co_return;
    }
    SongRecord song = co_await loadLocalInfo(*stored);
    // Existing local details are kept and only the path is replaced; a song without any starts
    // from an empty record, which needs the id set.
    LocalSongInfo info = song.localInfo.value_or(LocalSongInfo{});
    info._id = song._id;
    info.cachedFilePath = path;

    // Lyrics from the server, saved lyrics or lyrics switched off for the song each make the
    // search unnecessary.
    const bool hasLyric = (song.lyric && !song.lyric->isEmpty())
        || (info.savedLyrics && !info.savedLyrics->isEmpty()) || info.lyricsDisabled;
    if (!hasLyric && m_env.findLyric) {
        // A failed search is only logged: the audio is already on disk and must still be recorded.
        try {
            const std::optional<QString> lyric = co_await m_env.findLyric(song);
            if (lyric && !lyric->isEmpty())
                info.savedLyrics = lyric;
        } catch (...) {
            logError(repositoryTag,
                QStringLiteral("下载歌词失败: ") + errorText(std::current_exception()));
        }
    }

    // The cover is optional in the same way, so an error here does not keep the song from being
    // saved.
    try {
        CoverUrlQuery cover;
        cover.itemId = song.id;
        cover.album = song.album;
        cover.artist = song.artists.join(QLatin1Char('/'));
        cover.coverArtId = song.coverArtId;
        const std::optional<QString> url = co_await service->coverUrl(cover);
        if (url && !url->isEmpty() && m_env.fetchCover)
            co_await m_env.fetchCover(*url);
    } catch (...) {
        logError(
            repositoryTag, QStringLiteral("下载封面失败: ") + errorText(std::current_exception()));
    }

    song.localInfo = info;
    // The song is saved before the task is deleted. If saving fails, the exception leaves the task
    // in the table instead of losing track of the file.
    co_await saveSongRecord(song);
    if (m_env.songDownloaded)
        m_env.songDownloaded(task._id);
    co_await m_dao.deleteTask(task._id);
    // Counted after the delete, so finishing the last task gives 0 and removes the background
    // entry.
    reportEntry(report, co_await m_dao.countTasks());
    task.download_status = DownloadStatus::completed;
    // Published last, since the downloads page reloads its list on this report and would still
    // find the row if it had not been deleted.
    publish(task);
}

// Answers the final path, or none after any failure, which is logged here. `task` is a reference,
// so the byte counts reached are there for the caller to store. Data goes to a ".part" file that
// is renamed only after the checks below, because runTask treats a file under the final name as
// complete.
QCoro::Task<std::optional<QString>> DownloadTaskRepository::downloadWithProgress(
    std::shared_ptr<HttpCancelToken> token, DownloadTask &task, QString folder)
{
    const QString address = task.download_url;
    const QString partPath
        = QDir(folder).filePath(downloadFileName(task.title, task.suffix) + partSuffix);
    QFile file(partPath);
    try {
        std::shared_ptr<SharedHttpClient> client = co_await m_env.httpClient();
        const HttpHeaders noHeaders; // the client adds the user agent
        std::unique_ptr<HttpByteStream> stream
            = co_await client->getStream(address, noHeaders, token);
        // The token may have been cancelled while the request was waiting; leaving here avoids
        // creating any file.
        if (token->isCancelled())
            throw TransferFailure{QStringLiteral("cancelled")};
        // Servers of the Subsonic family answer errors with status 200: an answer that is
        // text, JSON, XML or HTML is no song.
        const QString contentType
            = QString::fromLatin1(headerOf(stream->headers(), "Content-Type"));
        // Checked before the file is opened, so an error answer is never written to disk as a
        // song.
        if (!mayBeAudioContentType(contentType))
            throw TransferFailure{QStringLiteral("the answer is no audio: ") + contentType};
        const QByteArray lengthHeader = headerOf(stream->headers(), "Content-Length");
        bool hasLength = false;
        // A missing or unreadable header leaves hasLength false, and the total is then reported as
        // -1.
        qint64 length = lengthHeader.trimmed().toLongLong(&hasLength);
        // A chunked answer has no length of its own, whatever the transport adds.
        if (headerOf(stream->headers(), "Transfer-Encoding").toLower().contains("chunked")) {
            hasLength = false;
            length = -1;
        }

        if (!QDir().mkpath(folder))
            throw TransferFailure{QStringLiteral("cannot create the folder ") + folder};
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw TransferFailure{file.errorString()};

        task.downloaded_bytes = 0;
        // From here the page can tell the cases apart: a positive total gives a percentage, -1
        // just the bytes received.
        task.total_bytes = hasLength ? length : -1;
        publish(task);
        QElapsedTimer sinceReport;
        sinceReport.start();
        while (std::optional<QByteArray> chunk = co_await stream->nextChunk()) {
            if (file.write(*chunk) != chunk->size())
                throw TransferFailure{file.errorString()};
            task.downloaded_bytes += chunk->size();
            // Reports are limited to one per interval, as each of them becomes a new state on the
            // page; the bytes themselves are counted for every chunk.
            if (sinceReport.elapsed() >= progressIntervalMs) {
                publish(task);
                sinceReport.restart();
            }
        }
        // Without a length there is nothing to compare the size with, so a cancelled body that
        // simply ends would pass for a whole song.
        if (token->isCancelled())
            throw TransferFailure{QStringLiteral("cancelled")};
        // QFile buffers its writes, so an error such as a full disk may show up only here, after
        // write() has succeeded.
        if (!file.flush())
            throw TransferFailure{file.errorString()};
        // Closed before the rename, which Windows can refuse for an open file.
        file.close();
        if (task.downloaded_bytes == 0)
            throw TransferFailure{QStringLiteral("the answer is empty")};
        // An early end is not an error of the stream itself: 1000 bytes received of 4000 announced
        // is caught only by this comparison.
        if (hasLength && task.downloaded_bytes != length)
            throw TransferFailure{QStringLiteral("the answer was cut: %1 of %2 bytes")
                                      .arg(task.downloaded_bytes)
                                      .arg(length)};
        // The last chunks may have fallen within the interval, so this report brings the page to
        // the final count.
        publish(task);

        // The server may answer in another format than the task expected, so the type of the
        // answer decides the suffix and the task's own is the fallback.
        QString suffix = suffixForContentType(contentType).value_or(task.suffix);
        // Opus and Vorbis share the Ogg type: the song's own name of it stays.
        if (suffix == QStringLiteral("ogg")
            && (task.suffix == QStringLiteral("opus") || task.suffix == QStringLiteral("oga")))
            suffix = task.suffix;
        // "origin" is a quality setting and no file type, so it must not end up as a suffix.
        if (suffix == QStringLiteral("origin"))
            suffix = QStringLiteral("mp3");
        const QString finalPath = QDir(folder).filePath(downloadFileName(task.title, suffix));
        // QFile::rename does not overwrite, so a file already at the final path has to go first.
        // It can exist in spite of the check in runTask when the suffix has changed.
        QFile::remove(finalPath);
        if (!QFile::rename(partPath, finalPath))
            throw TransferFailure{QStringLiteral("cannot rename ") + partPath};
        co_return finalPath;
    } catch (...) {
        QString message;
        try {
            // Rethrowing inside the handler sorts the failures raised here, which carry their own
            // text, from all other exceptions.
            throw;
        } catch (const TransferFailure &failure) {
            message = failure.message;
        } catch (...) {
            message = errorText(std::current_exception());
        }
        // Error texts may quote the address with its credentials, so it is redacted before
        // logging. The test is needed because replacing an empty string would insert text between
        // all characters.
        if (!address.isEmpty())
            message.replace(address, redactUrl(address));
        logError(transferTag, QStringLiteral("下载歌曲失败：") + message);
    }
    // Reached only after a failure. Closing a file that was never opened does nothing, and
    // removing a missing one just answers false.
    file.close();
    QFile::remove(partPath);
    co_return std::nullopt;
}

// Only adds tasks; onStart calls refreshQueue afterwards to start them.
QCoro::Task<void> DownloadTaskRepository::autoDownload()
{
    std::shared_ptr<MusicService> service = m_env.currentService();
    if (!service)
        co_return;
    // Only the automatic choice of songs is held back on a mobile network; tasks already in the
    // queue are not checked for it.
    if (m_env.networkType() == NetworkType::mobile) {
        logWarning(repositoryTag, QStringLiteral("当前为移动网络，跳过自动下载"));
        co_return;
    }
    const TransformSettings *transform = m_env.transform();
    const SortSettings *sort = m_env.sort();
    if (!transform)
        co_return;
    // Copied before the first wait, so the loop is not disturbed when the settings change while
    // songs are being fetched.
    const AudioQuality quality = transform->autoDownloadAudioQuality;
    const QStringList sources = transform->autoDownloadSongTypes;
    for (const QString &entry : sources) {
        QList<SongRecord> songs;
        if (entry == QStringLiteral("starred_music")) {
            const QList<ListFilter> favourites{ListFilter{FilterType::favorite, qint64(1)}};
            const QList<SortType> order{sort ? sort->starredSongSortType : SortType::starTimeDesc};
            const PagedResult<SongRecord> page
                = co_await MusicServiceExt::songs(service, 0, favourites, false, 1, order);
            songs = page.items;
        } else if (entry == QStringLiteral("frequently_song")) {
            const QList<ListFilter> none;
            const QList<SortType> order{SortType::playCountDesc};
            const PagedResult<SongRecord> page
                = co_await MusicServiceExt::songs(service, 20, none, false, 1, order);
            songs = page.items;
        } else {
            // Takes what follows the last "=": an entry "x=42" gives "42", and an entry without
            // "=" is used whole.
            const QString playlistId = entry.section(QLatin1Char('='), -1);
            const QString name;
            const QList<SortType> order{sort ? sort->songListSongSortType : SortType::idAsc};
            const PagedResult<SongRecord> page
                = co_await MusicServiceExt::songsInPlaylist(service, playlistId, name, 0, order);
            songs = page.items;
        }
        // Each source is queued before the next is fetched. A song found in two sources gets one
        // task, as the second insert is ignored.
        co_await addSongs(songs, quality);
    }
}

// Returns at once, while the chain ends later: the token breaks off the transfer, the counter ends
// the loop, and the cleared running flag lets refreshQueue ask for a restart. The new token keeps
// the next transfer from starting out cancelled.
void DownloadTaskRepository::stop()
{
    m_token->cancel();
    m_token = std::make_shared<HttpCancelToken>();
    m_running = false;
    ++m_stops;
}

QCoro::Task<void> DownloadTaskRepository::onStart(bool checkDownloadPlaylist, ReportFunction report)
{
    // Holds the repository for the whole coroutine, which requires that it is owned by a
    // shared_ptr.
    auto self = shared_from_this();
    try {
        if (checkDownloadPlaylist)
            co_await autoDownload();
        co_await refreshQueue(report);
    } catch (...) {
        logError(
            repositoryTag, QStringLiteral("自动下载失败：") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> DownloadTaskRepository::onCancel(ReportFunction report)
{
    auto self = shared_from_this();
    // Called before the first wait, so the transfer is told to stop even if the database is slow
    // to answer.
    stop();
    try {
        // With tasks left, paused or failed ones included, the background entry stays.
        if (co_await m_dao.countTasks() == 0 && report)
            report(RemoveBackgroundTaskEvent{BackgroundTaskType::downloadAudio});
    } catch (...) {
        logError(repositoryTag, errorText(std::current_exception()));
    }
}

void installDownloadQueue(
    BackgroundTaskBloc &bloc, const std::shared_ptr<DownloadTaskRepository> &repository)
{
    // The handler shares ownership of the repository, so it lives at least as long as the handler
    // is kept. Events other than start and cancel are ignored.
    bloc.setDownloadEventHandler(
        [repository](const BackgroundTaskEvent &event, ReportFunction report) {
            if (const auto *start = std::get_if<StartDownloadAudioEvent>(&event))
                runDetached(
                    nullptr, repository->onStart(start->checkDownloadPlaylist, std::move(report)));
            else if (std::holds_alternative<CancelDownloadAudioEvent>(event))
                runDetached(nullptr, repository->onCancel(std::move(report)));
        });
}
