#pragma once

#include "core/event_bus/app_event_bus.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/util/debouncer.h"
#include "playback/play_queue.h"
#include "playback/player_types.h"
#include "store/tables/artist_table.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AudioPlayer;

// Stored songs changed (details refreshed, starred, ...): the queue takes the new values.
// Without a list it is ignored. An artist's record that changed (its rating, its star) comes
// as `artist`: lists that show the artist take the new record.
struct SongsChangedEvent
{
    std::optional<QList<SongRecord>> songs;
    std::optional<ArtistRecord> artist;
};

// Owns the current play queue, moves through it, edits it and publishes each change. The
// current item is reloaded from the store after every move; that reload is started, not
// waited for, and its items follow on `currentItemChanged` when the store has answered.
class AudioQueueManager : public QObject
{
    Q_OBJECT
public:
    using PlayerSource = std::function<AudioPlayer *()>;

    // `cleanUp` runs one second after the last refresh while songs are not saved when
    // streaming (the song-cache trim).
    explicit AudioQueueManager(std::function<void()> cleanUp = {},
        std::unique_ptr<Timer> cleanUpTimer = std::make_unique<QtTimer>(),
        QObject *parent = nullptr);

    // The timers that limit how long the palette of a cover may take (tests drive them).
    void setPaletteTimers(TimerFactory timers) { m_paletteTimers = std::move(timers); }

    // The back end commands go to (the player manager's current one); may answer none.
    void setPlayerSource(PlayerSource source) { m_playerSource = std::move(source); }

    const std::optional<PlayQueue> &queue() const { return m_queue; }
    std::optional<AudioInfo> currentItem() const;
    const std::optional<AudioInfo> &lastItem() const { return m_lastItem; }

    // Installs a queue as it is (its order untouched) and publishes it.
    void setQueue(PlayQueue queue);
    // Installs the queue restored at start without publishing it and starts the refresh of
    // its current item, which publishes that item (cover and lyrics are not waited for).
    void installRestored(PlayQueue queue)
    {
        m_queue = std::move(queue);
        startRefresh();
    }
    bool isSameQueue(const PlayQueue &queue) const;

    // Inserts at a play-order position (none: the end); a position outside 0..size is refused.
    QCoro::Task<bool> insertSong(AudioInfo item, std::optional<qsizetype> position = std::nullopt);
    // Moves a queued song (or adds a new one) behind the current song, or to the end. The song
    // gets its local row written when it has none, so a saved queue always finds it.
    QCoro::Task<void> addSongToQueue(
        SongRecord song, bool afterCurrent = true, bool addedByRoaming = false);
    // A position outside the play order is refused.
    QCoro::Task<bool> removeAt(qsizetype position);
    QCoro::Task<void> clear();
    QCoro::Task<void> switchPlayMode(std::optional<PlayMode> mode, bool cycle = true);
    QCoro::Task<bool> next(bool forced = false, bool automatic = false);
    QCoro::Task<void> previous();
    QCoro::Task<void> switchToIndex(qsizetype position);
    QCoro::Task<void> playSongById(QString id);
    QCoro::Task<void> refreshCurrentItem(std::optional<AudioInfo> replacement = std::nullopt);
    void reportTrack();
    QCoro::Task<void> saveLongAudioProgress(QString tag = QStringLiteral("AudioQueueManager"));

    // The refresh started last (tests wait for it).
    QCoro::Task<void> *pendingRefresh() { return m_refresh ? &*m_refresh : nullptr; }

Q_SIGNALS:
    // The items in play order; empty after the queue was cleared.
    void queueChanged(const QList<AudioInfo> &items);
    void currentItemChanged(const std::optional<AudioInfo> &item);
    void skippedNext();

private:
    AudioPlayer *activePlayer() const { return m_playerSource ? m_playerSource() : nullptr; }
    void publishQueue();
    void publishCurrent(const std::optional<AudioInfo> &item);
    void startRefresh(std::optional<AudioInfo> replacement = std::nullopt);
    // False when the refresh has to stop without publishing.
    QCoro::Task<bool> loadCurrentFromStore();
    void onSongsChanged(const SongsChangedEvent &event);
    void onLifecycle(const AppLifecycleEvent &event);

    std::optional<PlayQueue> m_queue;
    std::optional<AudioInfo> m_lastItem;
    PlayerSource m_playerSource;
    TimerFactory m_paletteTimers;
    Debouncer m_cleanUpDebouncer;
    std::optional<QCoro::Task<void>> m_refresh;
    EventSubscription m_songsChanged;
    EventSubscription m_lifecycle;
};
