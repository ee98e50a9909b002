#pragma once

#include "playback/player_types.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class AudioQueueManager;

// An output back end: this computer through the media engine, or a network renderer. The
// player manager sends every playback command to the back end of the current player type;
// nothing else holds one. A back end publishes what happens on its signals.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    AudioPlayer(AudioQueueManager *queueManager, bool allowPlayWithOtherApps, bool volumeFadeInOut,
        QObject *parent = nullptr)
        : QObject(parent)
        , m_queueManager(queueManager)
        , m_allowPlayWithOtherApps(allowPlayWithOtherApps)
        , m_volumeFadeInOut(volumeFadeInOut)
    {
    }

    virtual QCoro::Task<void> init() = 0;
    virtual QCoro::Task<void> play(bool restart = false) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> toggle() = 0;
    virtual QCoro::Task<void> seek(std::chrono::milliseconds position) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> setSpeed(double rate) = 0;
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    virtual QCoro::Task<void> fade(bool gradual = false) = 0;
    virtual QCoro::Task<void> applyReplayGain(
        bool enable, bool preferAlbumGain, double preAmplification)
        = 0;
    virtual QCoro::Task<void> setProperty(QString name, QString value) = 0;
    // Searches where the back end has to (a renderer search), then lists.
    virtual QCoro::Task<QList<OutputDevice>> devices() = 0;
    // What the last search found, without searching.
    virtual QList<OutputDevice> knownDevices() const = 0;
    virtual QCoro::Task<bool> selectDevice(OutputDevice device) = 0;
    virtual QCoro::Task<void> stopForSwitch() = 0;

    // Whether sound is running or about to (a renderer that is transitioning counts).
    virtual bool isPlaying() const = 0;
    virtual std::optional<std::chrono::milliseconds> position() const = 0;
    virtual std::optional<std::chrono::milliseconds> duration() const = 0;
    // The playback rate; a renderer plays at its own pace and counts as 1.0.
    virtual double speed() const { return 1.0; }

    AudioQueueManager *queueManager() const { return m_queueManager; }
    bool allowPlayWithOtherApps() const { return m_allowPlayWithOtherApps; }
    bool volumeFadeInOut() const { return m_volumeFadeInOut; }
    // Fades from the next play, pause or mute on (a fade running now ends as it began).
    void setFadeEnabled(bool enabled) { m_volumeFadeInOut = enabled; }

Q_SIGNALS:
    void playingChanged(bool playing);
    void trackCompleted(const PlaybackReport &report);
    void speedChanged(double speed);
    void durationChanged(std::chrono::milliseconds duration);
    void positionChanged(const DurationStateEvent &position);
    // A failure the user is to be told of (the player manager shows it as a notice).
    void noticeRaised(const QString &text);

private:
    AudioQueueManager *m_queueManager;
    bool m_allowPlayWithOtherApps;
    bool m_volumeFadeInOut;
};
