/*
 * Keeps the play queue across runs in two places: the song ids and their play order go out through
 * saveLastQueueRows(), while the queue's own state goes into the settings record. A save takes one
 * copy of the queue, writes the rows first and the record after them. A restore reads both back
 * and installs a queue only if they agree, otherwise the player's queue stays as it is. Exceptions
 * in either direction are logged and end there, so the awaiting caller sees a normal completion.
 */
#include "playback/queue_persistence.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "store/queue/last_queue_rows.h"

#include <exception>

namespace {

const QString kQueueTag = QStringLiteral("AudioQueueManager");

} // namespace

QueuePersistence::QueuePersistence(PlayerManager &player, AppSettings &settings)
    : m_player(player)
    , m_settings(settings)
{
    m_settings.setLastPlaylistWriter({
        [this] {
            const std::optional<AudioInfo> item = m_player.queueManager()->currentItem();
            return !(item && item->directUrl); // nothing is saved while a radio station plays
        },
        [this] { return save(); },
    });
}

QueuePersistence::~QueuePersistence()
{
    // The callbacks set in the constructor capture this, so they must be dropped before the object
    // is gone.
    m_settings.setLastPlaylistWriter({});
}

QCoro::Task<void> QueuePersistence::save()
{
    try {
        AudioQueueManager *queueManager = m_player.queueManager();
        if (!queueManager->queue())
            co_return;
        // One snapshot: the rows and the group describe the same queue even when it changes
        // while the rows are written.
        PlayQueue queue = *queueManager->queue();
        // Each item needs one entry in the order list. With 3 items and 2 entries nothing is
        // written, and what was saved earlier stays.
        if (queue.items.size() != queue.order.size()) {
            logWarning(QStringLiteral("LocalSongProvider"),
                QStringLiteral("队列长度与索引列表长度不一致"));
            co_return;
        }
        // Read before the first co_await, so the position belongs to the same moment as the copied
        // queue.
        const std::optional<std::chrono::milliseconds> position = m_player.position();
        QStringList ids;
        for (const AudioInfo &item : queue.items)
            ids << item.id;
        QList<qsizetype> order = queue.order;
        co_await saveLastQueueRows(ids, order);
        // A back end that has not loaded the song yet knows no position: the restored one
        // stays, so quitting right after a start does not lose where the song was left.
        if (position)
            queue.position = position->count();
        m_settings.storeLastPlaylist(queue.toSaved());
        if (position)
            co_await queueManager->saveLongAudioProgress(QStringLiteral("AppSettings"));
    } catch (...) {
        logError(QStringLiteral("AppSettings"),
            QStringLiteral("保存播放队列失败：") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> QueuePersistence::restore(
    AudioQueueManager *queueManager, const AppSettings &settings)
{
    try {
        // A copy, so settings that change while the rows load cannot alter the record being
        // checked.
        const std::optional<SavedPlayQueue> saved = settings.lastPlaylist;
        const QList<SongRecord> songs = co_await lastQueueSongs();
        QList<qsizetype> indices;
        for (const SongRecord &song : songs) {
            // A song without an index is skipped here, which leaves indices shorter than songs: 3
            // songs with one index missing give 2 against 3, and the restore is refused below.
            if (song.localInfo && song.localInfo->lastQueueIndices)
                indices << qsizetype(*song.localInfo->lastQueueIndices);
        }
        const qsizetype rows = songs.size();
        const bool accepted = saved && !indices.isEmpty() && indices.size() == rows
            && saved->currentIndex && *saved->currentIndex >= 0 && *saved->currentIndex < rows;
        if (!accepted) {
            logWarning(kQueueTag,
                QStringLiteral("上次播放队列索引数量(%1)与歌曲数量(%2)不匹配")
                    .arg(indices.size())
                    .arg(rows));
            co_return;
        }
        logInfo(kQueueTag, QStringLiteral("上次播放队列歌曲数量：") + QString::number(rows));
        QList<AudioInfo> items;
        for (const SongRecord &song : songs)
            items << AudioInfo::fromSong(song);
        std::optional<PageInfo> page;
        if (saved->pageInfo)
            page = PageInfo::fromJson(*saved->pageInfo);
        PlayQueue queue = PlayQueue::create(std::move(items), qsizetype(*saved->currentIndex),
            saved->id, saved->playMode, indices, page, saved->position);
        // The check above compares counts, not index values: 0, 1 and 7 for three rows pass it.
        // The queue is installed only if its ordered view has one item per row.
        if (queue.orderedItems().size() != rows) {
            logWarning(kQueueTag, QStringLiteral("上次播放队列数据异常"));
            co_return;
        }
        queueManager->installRestored(std::move(queue));
        logInfo(kQueueTag, QStringLiteral("上次播放队列恢复完成"));
    } catch (...) {
        logError(kQueueTag,
            QStringLiteral("恢复上次播放队列失败：") + errorText(std::current_exception()));
    }
}

// Clears the copy in memory as well, because restore() reads lastPlaylist and refuses when it is
// empty, even if song rows still carry indices.
void resetPlayQueue(AppSettings &settings)
{
    settings.lastPlaylist.reset();
    settings.removeLastPlaylist();
}
