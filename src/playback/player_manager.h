#pragma once

#include "core/async/async_primitives.h"
#include "playback/audio_player.h"
#include "playback/audio_queue_manager.h"
#include "playback/stop_timer.h"
#include "service/throttle.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The playback core, one per process: owns the output back ends and the queue manager,
// starts play queues, switches the output and publishes everything that happens during
// playback on `playerEvent` (and the typed signals derived from it). Views and controllers
// hold no back end; they go through this object.
class LongAudioRestore;
class PlaybackSpeedPlugin;

class PlayerManager : public QObject
{
    Q_OBJECT
public:
    // A back end plays the manager's queue and stops at the end of a song when the manager's
    // sleep timer asks it to.
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>(
        PlayerType type, AudioQueueManager *queue, StopTimer *stopTimer)>;

    struct Options
    {
        // Creates the back end of a type; none leaves that output out.
        PlayerFactory playerFactory;
        // The guard timer of the 500 ms play throttle.
        std::unique_ptr<Timer> throttleTimer = std::make_unique<QtTimer>();
        std::unique_ptr<Timer> cleanUpTimer = std::make_unique<QtTimer>();
        // Restores the last queue at init, before the back ends exist.
        std::function<QCoro::Task<void>(AudioQueueManager *)> restoreQueue;
        // The window's notice and loading overlay; unset, notices go to the log.
        std::function<void(const QString &)> showNotice;
        std::function<void()> dismissLoading;
        std::function<void()> showNowPlayingPage;
        std::function<void()> cleanSongCache;
    };

    static constexpr std::chrono::milliseconds kPlayThrottle{500};

    // Where the player manager tells the user something: the window's notice and loading
    // layers and the now-playing panel.
    struct Views
    {
        std::function<void(const QString &)> showNotice;
        std::function<void()> dismissLoading;
        std::function<void()> showNowPlayingPage;
    };

    explicit PlayerManager(Options options, QObject *parent = nullptr);
    // Replaces the three view hooks of the options (the app's owner sets its own).
    void setViews(Views views);
    ~PlayerManager() override;
    static PlayerManager *&currentSlot();

    // False when it already ran (or is running); true after the first, complete run.
    QCoro::Task<bool> init();
    bool isReady() const { return m_ready; }

    // None while not ready, or when that back end is missing.
    AudioPlayer *currentPlayer(std::optional<PlayerType> type = std::nullopt) const;
    PlayerType currentType() const { return m_currentType; }
    AudioQueueManager *queueManager() { return &m_queueManager; }
    std::optional<AudioInfo> currentItem() const;
    std::optional<qsizetype> currentIndex() const;
    QList<AudioInfo> queueItems() const;
    // The active back end's position, none without one.
    std::optional<std::chrono::milliseconds> position() const;
    StopTimer &stopTimer() { return m_stopTimer; }
    // Made at the end of `init`; none before.
    LongAudioRestore *longAudioRestore() const { return m_longAudio; }
    PlaybackSpeedPlugin *speedPlugin() const { return m_speedPlugin; }

    // Starts a queue through the throttle; completes when the start that runs (this one, or
    // the accepted one a dropped request fell into) has finished, at once when none runs.
    // A request while `init` runs waits for it and starts then; before `init` it is refused
    // with a notice.
    QCoro::Task<void> playQueue(PlayQueue queue);
    QCoro::Task<void> playSong(QString id);
    QCoro::Task<void> playInQueue(SongRecord song);
    QCoro::Task<void> next(bool forced = true);
    QCoro::Task<void> previous();
    QCoro::Task<void> skipForward();
    QCoro::Task<void> skipBackward(std::chrono::milliseconds step);
    QCoro::Task<void> switchPlayer(OutputDevice device);
    // The media-engine options of "player_settings", applied to the local player (also while
    // a renderer plays) without a restart; nothing before init.
    QCoro::Task<void> applyOutputDriver();
    QCoro::Task<void> applyGaplessMode();
    QCoro::Task<void> applyAudioFormat();
    // Every back end's devices in player order: this computer first, then the renderers.
    QCoro::Task<QList<OutputDevice>> outputDevices();
    // What every back end knows without searching, in player order.
    QList<OutputDevice> knownDevices() const;

Q_SIGNALS:
    void playerEvent(const PlayerEvent &event);
    void playingChanged(bool playing);
    void trackCompleted(const PlaybackReport &report);
    void speedChanged(double speed);
    void durationChanged(std::chrono::milliseconds duration);
    void positionChanged(const DurationStateEvent &position);
    void currentItemChanged(const std::optional<AudioInfo> &item);
    void playerSwitched(PlayerType type);

private:
    enum class EngineOption { outputDriver, gapless, audioFormat };
    static QCoro::Task<void> applyEngineOption(AudioPlayer *player, EngineOption option);
    QCoro::Task<void> startQueueNow(PlayQueue queue);
    void publish(const PlayerEvent &event);
    void subscribe(PlayerType type, AudioPlayer *player);
    void notice(const QString &text);
    void dismissLoading();

    Options m_options;
    AudioQueueManager m_queueManager;
    std::vector<std::pair<PlayerType, std::unique_ptr<AudioPlayer>>> m_players;
    PlayerType m_currentType = PlayerType::local;
    bool m_ready = false;
    bool m_initStarted = false;
    Throttle m_playThrottle;
    std::shared_ptr<AsyncCompletion<bool>> m_playCompleter = AsyncCompletion<bool>::create();
    // Completed when the first run of `init` ends: whether the player side became ready.
    std::shared_ptr<AsyncCompletion<bool>> m_initDone = AsyncCompletion<bool>::create();
    bool m_startRunning = false;
    std::optional<QCoro::Task<void>> m_start;
    StopTimer m_stopTimer;
    LongAudioRestore *m_longAudio = nullptr; // children of this object
    PlaybackSpeedPlugin *m_speedPlugin = nullptr;
};

// The instance its owner registers (CurrentInstance); none before the start-up made it.
PlayerManager *playerManager();

// The manager's sleep timer; none without a manager.
inline StopTimer *stopTimerOf(PlayerManager *manager)
{
    return manager ? &manager->stopTimer() : nullptr;
}
