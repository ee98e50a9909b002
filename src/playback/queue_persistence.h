#pragma once

#include <QCoroTask>

class AppSettings;
class AudioQueueManager;
class PlayerManager;

// The play queue across restarts: the settings group "last_playlist" holds which queue, its
// current position, play position, mode and page; the local rows of the queued songs hold the
// list and the play order. While it lives, the settings' last-queue saves go through it.
class QueuePersistence
{
public:
    QueuePersistence(PlayerManager &player, AppSettings &settings);
    ~QueuePersistence();
    QueuePersistence(const QueuePersistence &) = delete;
    QueuePersistence &operator=(const QueuePersistence &) = delete;

    // One save: the rows first, then the group, then the long-audio progress. A queue whose
    // item count and order length differ writes nothing, so a restore never mixes an old list
    // with a new order.
    QCoro::Task<void> save();

    // Run once at start, before any back end exists. Checks that fail leave the manager
    // without a queue and touch nothing stored.
    static QCoro::Task<void> restore(AudioQueueManager *queue, const AppSettings &settings);

private:
    PlayerManager &m_player;
    AppSettings &m_settings;
};

// Forgets the remembered last queue and removes its group; the live queue stays (callers
// clear it themselves).
void resetPlayQueue(AppSettings &settings);
