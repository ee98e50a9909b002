/*
 * Keeps the play queue and its current position, and tells listeners when the list or the current
 * item changes. The queue has two layers: items holds the songs, and order lists indexes into
 * items in playing order, with currentIndex a position in order. Moves first report the track and
 * save its progress, then set currentIndex and start a refresh, which reloads the item from the
 * store, resolves its cover and palette and publishes it. Work here is suspended at each co_await,
 * so the queue, the current song and sometimes the manager itself are checked again afterwards.
 */
#include "playback/audio_queue_manager.h"

#include <QPointer>

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/log/app_logger.h"
#include "playback/audio_player.h"
#include "playback/cover_palette.h"
#include "service/settings/app_settings.h"
#include "store/cache/resolve_cover.h"
#include "store/library_store.h"

#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace {

const QString kTag = QStringLiteral("AudioQueueManager");

QString modeText(PlayMode mode)
{
    return QStringLiteral("PlayMode.") + enumName(mode);
}

PlayMode nextInCycle(PlayMode mode)
{
    switch (mode) {
    case PlayMode::all:
        return PlayMode::shuffle;
    case PlayMode::shuffle:
        return PlayMode::one;
    case PlayMode::one:
        return PlayMode::all;
    }
    return PlayMode::all;
}

// Lyrics and their offset stay; only what belongs to the picture is emptied.
void clearCover(AudioArtwork &artwork)
{
    artwork.coverFile.reset();
    artwork.coverUri.reset();
    artwork.coverUrl.reset();
    artwork.colours.reset();
}

} // namespace

// The clean-up is debounced by 1000 ms, so a run of quick track changes leads to one clean-up
// after the last of them. An empty cleanUp function is allowed and does nothing.
AudioQueueManager::AudioQueueManager(
    std::function<void()> cleanUp, std::unique_ptr<Timer> cleanUpTimer, QObject *parent)
    : QObject(parent)
    , m_cleanUpDebouncer(
          1000,
          [cleanUp = std::move(cleanUp)] {
              if (cleanUp)
                  cleanUp();
          },
          std::move(cleanUpTimer))
{
    m_songsChanged = appEventBus().on<SongsChangedEvent>(
        this, [this](const SongsChangedEvent &event) { onSongsChanged(event); });
    m_lifecycle = appEventBus().on<AppLifecycleEvent>(
        this, [this](const AppLifecycleEvent &event) { onLifecycle(event); });
}

std::optional<AudioInfo> AudioQueueManager::currentItem() const
{
    return m_queue ? m_queue->currentItem() : std::nullopt;
}

void AudioQueueManager::setQueue(PlayQueue queue)
{
    // Only the list is published here; no refresh of the current item is started.
    m_queue = std::move(queue);
    publishQueue();
}

bool AudioQueueManager::isSameQueue(const PlayQueue &queue) const
{
    // The queue id alone is not enough: the current songs must match too, and an incoming queue
    // without a current position counts as different.
    if (!m_queue || queue.id != m_queue->id || !queue.currentIndex)
        return false;
    const auto incoming = queue.currentItem();
    const auto current = m_queue->currentItem();
    return incoming && current && incoming->id == current->id;
}

void AudioQueueManager::publishQueue()
{
    Q_EMIT queueChanged(m_queue ? m_queue->orderedItems() : QList<AudioInfo>());
}

void AudioQueueManager::publishCurrent(const std::optional<AudioInfo> &item)
{
    Q_EMIT currentItemChanged(item);
}

void AudioQueueManager::startRefresh(std::optional<AudioInfo> replacement)
{
    // The task is kept but not awaited. It begins running at once and reads the current item
    // first, so currentIndex must be set before this call. With a replacement it finishes without
    // suspending.
    m_refresh.emplace(refreshCurrentItem(std::move(replacement)));
}

QCoro::Task<bool> AudioQueueManager::insertSong(AudioInfo item, std::optional<qsizetype> position)
{
    logInfo(kTag,
        QStringLiteral("插入歌曲「") + item.title + QStringLiteral("」到播放队列: ")
            + (position ? QString::number(*position) : QStringLiteral("null")));
    if (!m_queue)
        co_return false;
    // A position equal to the size is valid and means the end.
    if (position && (*position < 0 || *position > m_queue->order.size())) {
        logWarning(kTag, QStringLiteral("插入位置超出播放队列：") + QString::number(*position));
        co_return false;
    }
    // The song goes to the end of items, so the indexes already in order stay right, and only
    // order decides when it plays. With three items and order 2, 0, 1, inserting at position 1
    // gives order 2, 3, 0, 1.
    const qsizetype k = m_queue->items.size();
    m_queue->items << item;
    m_queue->order.insert(position.value_or(m_queue->order.size()), k);
    publishQueue();
    co_return true;
}

QCoro::Task<void> AudioQueueManager::addSongToQueue(
    SongRecord song, bool afterCurrent, bool addedByRoaming)
{
    if (afterCurrent) {
        // "Next up" for the song that plays would skip it.
        const auto current = currentItem();
        if (current && current->id == song._id)
            co_return;
    }
    // An earlier copy is taken out first, so adding a queued song moves it instead of doubling it.
    if (m_queue) {
        if (const auto queued = m_queue->positionOf(song._id))
            co_await removeAt(*queued);
    }
    // A song without its local row could not be restored with the saved queue.
    if (!co_await findLocalSongInfo(song._id)) {
        LocalSongInfo info;
        info._id = song._id;
        co_await saveLocalSongInfo(info);
    }
    song = co_await loadLocalInfo(song);
    std::optional<qsizetype> position;
    // Worked out after the removal and the store calls, since these can shift the current position
    // or end the queue. With the current position 2 in an order of five the song goes to 3; the
    // cap keeps the result within an order that is shorter.
    if (afterCurrent && m_queue) {
        const qsizetype wanted = m_queue->currentIndex ? *m_queue->currentIndex + 1 : 1;
        position = std::min(wanted, m_queue->order.size());
    }
    AudioInfo item = AudioInfo::fromSong(song);
    item.addedByRoaming = addedByRoaming;
    co_await insertSong(std::move(item), position);
}

QCoro::Task<bool> AudioQueueManager::removeAt(qsizetype p)
{
    if (!m_queue)
        co_return false;
    if (p < 0 || p >= m_queue->order.size()) {
        logWarning(kTag, QStringLiteral("移除位置超出播放队列：") + QString::number(p));
        co_return false;
    }
    // p is a position in the playing order, k the index of that song in items.
    const qsizetype k = m_queue->order.at(p);
    const QString title
        = k >= 0 && k < m_queue->items.size() ? m_queue->items.at(k).title : QString();
    logInfo(kTag, QStringLiteral("从播放队列移除歌曲: ") + title);
    m_queue->order.removeAt(p);
    // Taking item k out of items moves the later ones down by one, so their indexes follow. From
    // order 2, 0, 1, removing position 1 drops item 0 and leaves 2, 1, which becomes 1, 0.
    for (qsizetype &entry : m_queue->order) {
        if (entry > k)
            --entry;
    }
    if (k >= 0 && k < m_queue->items.size())
        m_queue->items.removeAt(k);
    publishQueue();
    // A removal before the current position moves it down: current 3 and removed 1 give 2. When
    // the current song itself goes, the next one slides into its place and the position stays,
    // unless it was the last, where it wraps to 0.
    const qsizetype c = m_queue->currentIndex.value_or(0);
    if (p < c)
        m_queue->currentIndex = c - 1;
    else if (p == c && c >= m_queue->order.size())
        m_queue->currentIndex = 0;
    startRefresh();
    co_return true;
}

QCoro::Task<void> AudioQueueManager::clear()
{
    logInfo(kTag, QStringLiteral("清空播放队列"));
    // With no queue left, insertSong refuses songs until setQueue brings a new one.
    m_queue.reset();
    publishQueue();
    publishCurrent(std::nullopt);
    co_return;
}

QCoro::Task<void> AudioQueueManager::switchPlayMode(std::optional<PlayMode> mode, bool cycle)
{
    // An explicit mode wins over cycle, and naming the mode already in use returns early, so it
    // does not reshuffle. With neither given, the order is rebuilt for the present mode.
    if (mode) {
        if (m_queue && m_queue->playMode == *mode)
            co_return;
        logInfo(kTag, QStringLiteral("切换播放模式：") + modeText(*mode));
        if (m_queue)
            m_queue->playMode = *mode;
    } else if (cycle && m_queue) {
        const PlayMode next = nextInCycle(m_queue->playMode);
        logInfo(kTag, QStringLiteral("切换播放模式：") + modeText(next));
        m_queue->playMode = next;
    }
    if (!m_queue || m_queue->items.isEmpty())
        co_return;

    QList<qsizetype> order = identityOrder(m_queue->items.size());
    if (m_queue->playMode == PlayMode::shuffle) {
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        // The current song moves to the front, so it stays current at position 0 and the others
        // follow it. With item 2 current, a shuffle of 3, 0, 2, 1 becomes 2, 3, 0, 1.
        if (const auto c = m_queue->currentItemIndex()) {
            order.removeOne(*c);
            order.prepend(*c);
        }
        m_queue->currentIndex = 0;
    } else {
        // In the identity order a position equals the item index, so the index of the current song
        // is its new position. It must be read before order is replaced, because it is found
        // through the old one.
        m_queue->currentIndex = m_queue->currentItemIndex().value_or(0);
    }
    m_queue->order = std::move(order);
    publishQueue();
    startRefresh();
}

QCoro::Task<bool> AudioQueueManager::next(bool forced, bool automatic)
{
    logInfo(kTag, QStringLiteral("切换到下一首歌曲"));
    // Reported before the move, while the current item and the player still belong to the track
    // being left.
    reportTrack();
    const std::optional<qsizetype> next
        = m_queue ? m_queue->nextIndex(forced) : std::optional<qsizetype>();
    AudioPlayer *player = activePlayer();
    // At the end of the queue the track is rewound and paused, and false tells the caller that
    // nothing was skipped to.
    if (!next) {
        if (player) {
            co_await player->seek(std::chrono::milliseconds(0));
            co_await player->pause();
        }
        co_return false;
    }
    // Staying on the same position needs no reload, so the player just starts the track again.
    if (next == m_queue->currentIndex) {
        if (player)
            co_await player->play(true);
    } else {
        // Progress is saved under the current item, so this has to come before currentIndex
        // changes.
        co_await saveLongAudioProgress();
        // An automatic move has no fade-out; only a requested skip gets one.
        if (!automatic && player)
            co_await player->fade(true);
        // The queue can be cleared while the save or the fade is awaited.
        if (!m_queue)
            co_return false;
        m_queue->currentIndex = *next;
        startRefresh();
    }
    Q_EMIT skippedNext();
    co_return true;
}

QCoro::Task<void> AudioQueueManager::previous()
{
    logInfo(kTag, QStringLiteral("切换到上一首歌曲"));
    reportTrack();
    const std::optional<qsizetype> previous
        = m_queue ? m_queue->previousIndex() : std::optional<qsizetype>();
    AudioPlayer *player = activePlayer();
    // Works as in next: no earlier track means rewind and pause, and the same position means a
    // restart. A real move here fades in every case, and skippedNext is not sent.
    if (!previous) {
        if (player) {
            co_await player->seek(std::chrono::milliseconds(0));
            co_await player->pause();
        }
        co_return;
    }
    if (previous == m_queue->currentIndex) {
        if (player)
            co_await player->play(true);
        co_return;
    }
    co_await saveLongAudioProgress();
    if (player)
        co_await player->fade(true);
    if (!m_queue)
        co_return;
    m_queue->currentIndex = *previous;
    startRefresh();
}

QCoro::Task<void> AudioQueueManager::switchToIndex(qsizetype position)
{
    logInfo(kTag, QStringLiteral("切换到指定索引：") + QString::number(position));
    // position counts in playing order, the same numbering as currentIndex. Anything out of range
    // is ignored without a report.
    if (!m_queue || position < 0 || position >= m_queue->items.size()
        || position >= m_queue->order.size())
        co_return;
    co_await saveLongAudioProgress();
    reportTrack();
    if (!m_queue)
        co_return;
    m_queue->currentIndex = position;
    startRefresh();
}

QCoro::Task<void> AudioQueueManager::playSongById(QString id)
{
    logInfo(kTag, QStringLiteral("播放歌曲：") + id);
    // The id is the song's store id; positionOf turns it into the playing position that
    // switchToIndex expects.
    const std::optional<qsizetype> position
        = m_queue ? m_queue->positionOf(id) : std::optional<qsizetype>();
    if (!position) {
        logWarning(kTag, QStringLiteral("歌曲不在播放队列中"));
        co_return;
    }
    co_await switchToIndex(*position);
}

void AudioQueueManager::reportTrack()
{
    const auto item = currentItem();
    if (!item)
        return;
    const AudioPlayer *player = activePlayer();
    PlaybackReport report;
    report.serverId = item->serverId;
    report.itemId = item->itemId;
    if (player) {
        report.position = player->position().value_or(std::chrono::milliseconds(0));
        report.duration = player->duration().value_or(std::chrono::milliseconds(0));
    }
    // Set for skipped tracks as well; position and duration tell how far it got, and both are zero
    // without a player.
    report.finished = true;
    appEventBus().fire(report);
}

QCoro::Task<void> AudioQueueManager::saveLongAudioProgress(QString tag)
{
    const PlayerSettings &settings = AppSettings::instance().player;
    const AudioPlayer *player = activePlayer();
    const auto item = currentItem();
    if (!settings.saveLongAudioProgress || !player || !player->position() || !item)
        co_return;
    const qint64 p = std::chrono::duration_cast<std::chrono::seconds>(*player->position()).count();
    const qint64 d = item->duration.count();
    // The setting is in minutes and the duration in seconds: a minimum of 20 lets only tracks
    // longer than 1200 seconds through. The first 10 seconds are not worth resuming, and stopping
    // there leaves a stored progress as it is.
    if (d <= settings.longAudioMinDuration * 60 || p <= 10)
        co_return;
    std::optional<LocalSongInfo> info = co_await findLocalSongInfo(item->id);
    if (!info)
        co_return;
    // In a track of 1800 seconds, 1740 leaves 60 and is saved; 1741 leaves 59 and clears the
    // stored progress, so the next play starts from the beginning.
    if (d - p > 59) {
        info->lastPlayProgress = p;
        logDebug(tag, QStringLiteral("保存长音频播放进度：") + QString::number(p));
    } else {
        info->lastPlayProgress.reset();
        logDebug(tag, QStringLiteral("丢弃长音频播放进度"));
    }
    co_await saveLocalSongInfo(*info);
}

QCoro::Task<void> AudioQueueManager::refreshCurrentItem(std::optional<AudioInfo> replacement)
{
    std::optional<AudioInfo> current = currentItem();
    if (current) {
        // Fresh song data replaces the item, but the cover, palette and lyrics already loaded are
        // carried over, so nothing has to be fetched again.
        if (replacement) {
            replacement->artwork.coverFile = current->artwork.coverFile;
            replacement->artwork.coverUri = current->artwork.coverUri;
            replacement->artwork.coverUrl = current->artwork.coverUrl;
            replacement->artwork.colours = current->artwork.colours;
            replacement->artwork.lyricText = current->artwork.lyricText;
            m_queue->replaceCurrentItem(*replacement);
            publishCurrent(replacement);
            co_return;
        }
        // A radio station is played from its own address, so the store is not asked, and any cover
        // it carries is emptied.
        if (current->directUrl) {
            clearCover(current->artwork);
            m_queue->replaceCurrentItem(*current);
            publishCurrent(current);
            co_return;
        }
        // The manager can go (the app quits) while the store answers.
        QPointer<AudioQueueManager> self(this);
        // False means this refresh must not publish, because a newer one has taken over or the
        // song is not in the store.
        if (!co_await loadCurrentFromStore() || !self)
            co_return;
    }
    // Remembered so that the next song can show this cover until its own is ready.
    m_lastItem = currentItem();
    publishCurrent(m_lastItem);
    if (!AppSettings::instance().transform.saveWhenStreaming)
        m_cleanUpDebouncer.call();
}

QCoro::Task<bool> AudioQueueManager::loadCurrentFromStore()
{
    const std::optional<AudioInfo> current = currentItem();
    if (!current)
        co_return true;
    // The reference is passed as a parameter, which the coroutine keeps for itself; a capture
    // would be gone with the temporary lambda at the first suspension.
    if (const auto next = m_queue->nextItem()) {
        // Fetched now so that the cover is cached when the song starts.
        runDetached(nullptr, [](CoverArtRef ref) -> QCoro::Task<void> {
            // A failure is dropped, because the cover is resolved again once that song is current.
            try {
                co_await resolveCover(ref);
            } catch (...) {
            }
        }(forQueueItem(*next)));
    }
    const QString id = current->id;
    QPointer<AudioQueueManager> self(this);
    try {
        const std::optional<SongRecord> song = co_await songRecordById(id);
        if (!self)
            co_return false;
        if (!song) {
            logError(kTag,
                QStringLiteral("数据库不存在此歌曲！id：") + id + QStringLiteral("， title：")
                    + current->title);
            co_return false;
        }
        AudioInfo loaded = AudioInfo::fromSong(*song);
        // coverUrl is not borrowed, so it stays empty until the new cover is known.
        if (m_lastItem) {
            // The previous cover stays in view while the new one loads.
            loaded.artwork.coverFile = m_lastItem->artwork.coverFile;
            loaded.artwork.coverUri = m_lastItem->artwork.coverUri;
            loaded.artwork.colours = m_lastItem->artwork.colours;
        }
        // Reads the manager, so self has to be tested first after each co_await.
        const auto stillCurrent = [this, &id] {
            const auto item = currentItem();
            return item && item->id == id;
        };
        // A newer move has started its own refresh.
        if (!stillCurrent())
            co_return false;
        // This first publish shows the new title and lyrics without waiting for the cover; the
        // caller publishes again when the cover is done.
        m_queue->replaceCurrentItem(loaded);
        publishCurrent(loaded);

        const CoverResult cover = co_await resolveCover(CoverArtRef::forSongRecord(*song));
        if (!self || !stillCurrent())
            co_return false;
        // The song has no cover file, so the borrowed one must go or it would stay with the wrong
        // song.
        if (!cover.second) {
            clearCover(loaded.artwork);
        } else {
            loaded.artwork.coverFile = cover.second;
            loaded.artwork.coverUri = QUrl::fromLocalFile(*cover.second);
            loaded.artwork.coverUrl
                = cover.first ? std::optional<QUrl>(QUrl(*cover.first)) : std::nullopt;
            // Without a palette the new cover still shows; the accent falls back to the seed
            // colour instead of keeping the previous song's colours.
            // Made before the co_await: g++ 12 miscompiles a conditional among its arguments.
            std::unique_ptr<Timer> limit = m_paletteTimers
                ? m_paletteTimers()
                : std::unique_ptr<Timer>(std::make_unique<QtTimer>());
            try {
                loaded.artwork.colours = co_await coverPalette(*cover.second, std::move(limit));
            } catch (...) {
                loaded.artwork.colours.reset();
                logError(kTag,
                    QStringLiteral("获取歌曲信息失败：") + errorText(std::current_exception()));
            }
            if (!self || !stillCurrent())
                co_return false;
        }
        // Only stored here; refreshCurrentItem publishes it after the return.
        m_queue->replaceCurrentItem(loaded);
    } catch (...) {
        logError(kTag, QStringLiteral("获取歌曲信息失败：") + errorText(std::current_exception()));
    }
    // Also reached after a logged error, so the caller still publishes what the queue holds.
    co_return true;
}

void AudioQueueManager::onSongsChanged(const SongsChangedEvent &event)
{
    if (!event.songs || !m_queue)
        return;
    const auto currentIndex = m_queue->currentItemIndex();
    for (qsizetype k = 0; k < m_queue->items.size(); ++k) {
        const QString &id = m_queue->items.at(k).id;
        const auto song = std::find_if(event.songs->begin(), event.songs->end(),
            [&id](const SongRecord &s) { return s._id == id; });
        if (song == event.songs->end())
            continue;
        const AudioInfo fresh = AudioInfo::fromSong(*song);
        // The current item goes through a refresh, which keeps its artwork and tells listeners;
        // the others are replaced in place without a signal.
        if (currentIndex == k)
            startRefresh(fresh);
        else
            m_queue->items[k] = fresh;
    }
}

void AudioQueueManager::onLifecycle(const AppLifecycleEvent &event)
{
    if (event.state != QLatin1String("AppLifecycleState.resumed"))
        return;
    // A palette is the last thing a refresh loads, so having one means there is nothing to make up
    // for. Without it the refresh is tried again when the app returns.
    const auto item = currentItem();
    if (item && item->artwork.colours)
        return;
    startRefresh();
}
