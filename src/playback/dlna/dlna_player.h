#pragma once

#include "core/util/qt_timer.h"
#include "playback/audio_player.h"
#include "playback/dlna/dlna_control.h"
#include "playback/stream_source.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class StopTimer;

// The back end of a network renderer: the renderer fetches the item's stream itself; this
// player loads the media, starts, pauses, seeks and sets the volume, and follows the renderer
// through its events, a 3-second state poll and once-a-second position reads. Renderers
// report loosely, so the player decides by its own rules when a track has ended and which
// positions are believable.
class DlnaPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    struct Options
    {
        // The stream URL of an item; unset, the one its music service builds.
        StreamUrlFunction streamUrl;
        // The cover address of an item without one; unset, the cover cache's.
        std::function<QCoro::Task<std::optional<QString>>(AudioInfo)> coverUrl;
        // The renderer volume 0..1; unset, the volume state's.
        std::function<double()> dlnaVolume;
        TimerFactory timers = [] { return std::make_unique<QtTimer>(); };
        // The sleep timer that may stop playback at the end of a song; none never does.
        StopTimer *stopTimer = nullptr;
    };

    static constexpr int kSearchSeconds = 3;
    static constexpr std::chrono::milliseconds kPollInterval{3000};
    static constexpr std::chrono::milliseconds kRenewInterval{100000};
    static constexpr std::chrono::milliseconds kReadInterval{1000};

    DlnaPlayer(AudioQueueManager *queueManager, std::unique_ptr<DlnaControl> control,
        Options options, QObject *parent = nullptr);
    ~DlnaPlayer() override;

    QCoro::Task<void> init() override;
    QCoro::Task<void> play(bool restart = false) override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> toggle() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> setSpeed(double rate) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> fade(bool gradual = false) override;
    QCoro::Task<void> applyReplayGain(
        bool enable, bool preferAlbumGain, double preAmplification) override;
    QCoro::Task<void> setProperty(QString name, QString value) override;
    QCoro::Task<QList<OutputDevice>> devices() override;
    QList<OutputDevice> knownDevices() const override;
    QCoro::Task<bool> selectDevice(OutputDevice device) override;
    QCoro::Task<void> stopForSwitch() override;

    bool isPlaying() const override;
    std::optional<std::chrono::milliseconds> position() const override;
    std::optional<std::chrono::milliseconds> duration() const override;

    RsPlaybackState state() const { return m_state; }
    std::optional<QString> selectedKey() const { return m_selectedKey; }
    const DurationStateEvent &keptPosition() const { return m_kept; }
    bool isJustLoaded() const { return m_justLoaded; }
    bool isSubscribed() const { return m_subscription != nullptr; }

    // Internal steps, public for their tests.
    QCoro::Task<void> pollState();
    QCoro::Task<void> onState(DlnaRendererEvent event);
    QCoro::Task<void> updateProgress();
    QCoro::Task<void> renewSubscription();

private:
    QList<OutputDevice> devicesFromRenderers() const;
    std::optional<DlnaRenderer> selectedRenderer() const;
    DlnaRenderer requireRenderer() const;
    void onItemChanged(const std::optional<AudioInfo> &item);
    void cancelSubscription();
    void startPoll();
    void scheduleRead(std::chrono::milliseconds delay);
    // Handles the state stopped now (the test of a track's end runs before this returns).
    void onStoppedNow();
    QCoro::Task<void> playNextAfterEnd();
    double dlnaVolume() const;
    QCoro::Task<std::optional<QString>> coverUrlOf(AudioInfo item);

    std::unique_ptr<DlnaControl> m_control;
    Options m_options;
    bool m_searching = false;
    RsPlaybackState m_state = RsPlaybackState::stopped;
    bool m_justLoaded = false;
    // An end of track is being acted on (next song, sleep stop): a second report of the same
    // end while it runs does not skip another song.
    bool m_advancing = false;
    std::shared_ptr<DlnaSubscription> m_subscription;
    std::unique_ptr<Timer> m_renewTimer;
    std::unique_ptr<Timer> m_pollTimer;
    std::unique_ptr<Timer> m_readTimer;
    std::unique_ptr<Timer> m_resetTimer; // 3 s after a play
    std::unique_ptr<Timer> m_seekTimer; // 1 s after a seek
    std::unique_ptr<Timer> m_stopPauseTimer; // 3 s after a sleep stop
    bool m_reading = false;
    std::optional<QString> m_selectedKey;
    QList<QPair<QString, DlnaRenderer>> m_renderers;
    std::optional<QString> m_lastLoadedId;
    DurationStateEvent m_kept;
    std::optional<std::chrono::seconds> m_knownDuration;
};
