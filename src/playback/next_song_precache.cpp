/*
 * Downloads the song after the current one into the cache once a SongCachedEvent names the current
 * song. Each event runs precacheNextSong as a detached coroutine, which picks the next item, gets
 * its URL, downloads to a ".temp" file and renames it. m_copies keeps the file and cancel token
 * per song id, so that the destructor or a newer run for the same song can stop a download. The
 * object and the queue can change during a wait, so the coroutine checks that the object still
 * exists after the URL and the download arrive, and then looks at the current song again.
 */
#include "playback/next_song_precache.h"

#include "core/async/detached.h"
#include "core/http/http_request_options.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/embedded_lyrics_notice.h"
#include "playback/stream_source.h"
#include "service/custom/custom_music_service.h"
#include "store/cache/custom_cache_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kTag = QStringLiteral("ServerDataNotify");

} // namespace

NextSongPrecache::NextSongPrecache(AudioQueueManager &queue, Options options, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_options(std::move(options))
{
    if (!m_options.download) {
        m_options.download = [](std::shared_ptr<HttpCancelToken> token, QString file,
                                 QString url) -> QCoro::Task<bool> {
            // The service is a local of the coroutine, so it lives until the download has ended.
            CustomMusicServiceImpl service;
            co_return co_await service.downloadSong(std::move(token), file, url);
        };
    }
    if (!m_options.streamUrl)
        m_options.streamUrl = audioStreamUrl;
}

NextSongPrecache::~NextSongPrecache()
{
    for (const auto &[id, copy] : m_copies)
        if (copy.second)
            copy.second->cancel();
}

void NextSongPrecache::start(CustomCacheManager &caches, AppEventBus &bus)
{
    runDetached(
        this, caches.deleteTempSongFiles(), [](const QString &error) { logError(kTag, error); });
    m_subscription = bus.on<SongCachedEvent>(this, [this](const SongCachedEvent &event) {
        runDetached(
            this, precacheNextSong(event), [](const QString &error) { logError(kTag, error); });
    });
}

// Gives the ".temp" path while the download runs and the final path after the rename. A failed
// copy has no entry left.
std::optional<QString> NextSongPrecache::copyOf(const QString &songId) const
{
    const auto it = m_copies.find(songId);
    if (it == m_copies.end())
        return std::nullopt;
    return it->second.first;
}

QCoro::Task<void> NextSongPrecache::precacheNextSong(SongCachedEvent event)
{
    // Turns null when the object is destroyed during a wait; members must not be touched after
    // that.
    const QPointer<NextSongPrecache> self(this);
    const std::optional<AudioInfo> current = m_queue.currentItem();
    // The event may name a song that is no longer current, and then the next item is not the one
    // following it.
    if (!current || current->id != event.songId)
        co_return;
    const std::optional<PlayQueue> &queue = m_queue.queue();
    const std::optional<AudioInfo> next = queue ? queue->nextItem() : std::nullopt;
    // A station plays from its own address, and the same song again is already here.
    if (!next || next->directUrl || next->id == current->id)
        co_return;
    const AudioInfo upcoming = *next;
    const std::optional<QString> url = co_await m_options.streamUrl(upcoming);
    if (!self)
        co_return;
    const QString finalFile = audioCacheFilePath(*next);
    const QString temp = finalFile + QStringLiteral(".temp");
    // A second event for the same song stops here once the first download has created its file.
    if (!url || url->isEmpty() || QFileInfo::exists(finalFile) || QFileInfo::exists(temp))
        co_return;
    logDebug(kTag, QStringLiteral("开始缓存：") + next->title);
    const QString id = next->id;
    // An earlier run may have registered without having created its file yet. It is cancelled so
    // that two downloads do not write to one path.
    if (const auto running = m_copies.find(id); running != m_copies.end() && running->second.second)
        running->second.second->cancel();
    auto token = std::make_shared<HttpCancelToken>();
    m_copies[id] = {temp, token};

    const QString address = *url;
    const bool ok = co_await m_options.download(token, temp, address);
    if (!self)
        co_return;
    const bool finalExists = QFileInfo::exists(finalFile);
    const std::optional<AudioInfo> now = m_queue.currentItem();
    const bool becameCurrent = now && now->id == id;
    if (!ok) {
        // A failed copy is no song: nothing of it stays.
        QFile::remove(temp);
        // A newer run may have put its own token into the entry, so only an entry still holding
        // this run's token is erased.
        if (const auto entry = m_copies.find(id);
            entry != m_copies.end() && entry->second.second == token)
            m_copies.erase(entry);
        co_return;
    }
    if (finalExists || becameCurrent) {
        // The player fetched the song itself meanwhile.
        logDebug(kTag, QStringLiteral("删除缓存：") + next->title);
        QFile::remove(temp);
        co_return;
    }
    logDebug(kTag, QStringLiteral("缓存完成：") + next->title);
    // The final name appears only for a whole copy. QFile::rename does not overwrite, so it also
    // fails if the file has turned up since the check.
    if (!QFile::rename(temp, finalFile)) {
        logError(kTag, QStringLiteral("缓存文件改名失败: ") + finalFile);
        co_return;
    }
    m_copies[id] = {finalFile, token};
    co_await postEmbeddedLyrics(id, finalFile, kTag);
}
