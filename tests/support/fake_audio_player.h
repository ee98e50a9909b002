#pragma once

#include "core/async/async_primitives.h"
#include "playback/audio_player.h"
#include "playback/player_manager.h"

#include <QStringList>

#include <functional>

// A back end that plays nothing: it records every command it gets ("play(restart)", "pause",
// "seek(1500)", ...) and keeps a play state, position and duration the test can set. Tests
// emit its signals to act as the engine or the renderer.
class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit FakeAudioPlayer(PlayerType type, AudioQueueManager *queue = nullptr);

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
    QList<OutputDevice> knownDevices() const override { return m_devices; }
    QCoro::Task<bool> selectDevice(OutputDevice device) override;
    QCoro::Task<void> stopForSwitch() override;

    bool isPlaying() const override { return m_playing; }
    std::optional<std::chrono::milliseconds> position() const override { return m_position; }
    std::optional<std::chrono::milliseconds> duration() const override { return m_duration; }
    double speed() const override { return m_speed; }

    PlayerType type() const { return m_type; }
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    void setPlaying(bool playing) { m_playing = playing; }
    void setPosition(std::optional<std::chrono::milliseconds> p) { m_position = p; }
    void setDuration(std::optional<std::chrono::milliseconds> d) { m_duration = d; }
    void setDevices(QList<OutputDevice> devices) { m_devices = std::move(devices); }
    void setSelectAnswer(bool answer) { m_selectAnswer = answer; }
    // Makes `play` throw, as a back end that fails inside a start.
    void setFailOnPlay(bool fail) { m_failOnPlay = fail; }
    // `play` waits until the gate completes (a start that is still running).
    void holdPlay(std::shared_ptr<AsyncCompletion<bool>> gate) { m_playGate = std::move(gate); }
    // `devices` waits until the gate completes (a search that is still running).
    void holdDevices(std::shared_ptr<AsyncCompletion<bool>> gate)
    {
        m_devicesGate = std::move(gate);
    }
    // Runs inside `play`, before it returns (a test can look at the queue then).
    void setOnPlay(std::function<void()> hook) { m_onPlay = std::move(hook); }

private:
    PlayerType m_type;
    QStringList m_calls;
    bool m_playing = false;
    std::optional<std::chrono::milliseconds> m_position;
    std::optional<std::chrono::milliseconds> m_duration;
    double m_speed = 1.0;
    QList<OutputDevice> m_devices;
    bool m_selectAnswer = true;
    bool m_failOnPlay = false;
    std::function<void()> m_onPlay;
    std::shared_ptr<AsyncCompletion<bool>> m_playGate;
    std::shared_ptr<AsyncCompletion<bool>> m_devicesGate;
};

// A player manager's options with fake back ends (each one created is kept in `local` or `dlna`
// when given) and timers that fire only when the test says so.
PlayerManager::Options fakePlayerOptions(FakeAudioPlayer **local, FakeAudioPlayer **dlna = nullptr);
