#pragma once

#include "core/clock.h"
#include "core/event_bus/app_event_bus.h"
#include "playback/play_queue.h"
#include "shell/mac_status_bar_channels.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PlayerManager;
class AudioPlayer;
struct AudioInfo;
struct LyricsLines;

enum class MediaProcessingState { idle, ready };
enum class MediaRepeatMode { none, one, all };
enum class MediaShuffleMode { none, all };
enum class MediaControl { skipToPrevious, play, pause, skipToNext, rewind, fastForward };

// The now-playing record the system media controls show.
struct MediaItem
{
    QString id; // the song's store id
    QString title;
    std::optional<QString> album;
    QString artist;
    std::chrono::milliseconds duration{0};
    std::optional<QUrl> artUri; // the cached cover's file URI, never a server address
    bool playable = true;
    QVariantMap extras; // "itemId", "starred", and "current_lyrics" while lyrics are shown

    bool operator==(const MediaItem &) const = default;
};

// What the system media controls know of playback.
struct MediaPlaybackState
{
    MediaProcessingState processingState = MediaProcessingState::idle;
    bool playing = false;
    QList<MediaControl> controls;
    QList<int> compactControls;
    std::chrono::milliseconds position{0};
    double speed = 1.0;
    std::optional<qsizetype> queueIndex;
    MediaRepeatMode repeatMode = MediaRepeatMode::all;
    MediaShuffleMode shuffleMode = MediaShuffleMode::none;

    bool operator==(const MediaPlaybackState &) const = default;
};

// Joins playback to the desktop: publishes the play state and the now-playing item for the
// system media controls, answers their commands through the active back end, keeps the main
// window's title in step and feeds the status-bar item. It exists from the start of the app
// (the window title binds to it) and follows the player once `start` has run.
class AudioHandler : public QObject, public StatusBarControls
{
    Q_OBJECT
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
public:
    // Changes the starred flag of songs (by server item id); the song-list operation of the
    // library side.
    using FavouriteSetter = std::function<QCoro::Task<bool>(bool starred, QStringList itemIds)>;

    explicit AudioHandler(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~AudioHandler() override;

    // Follows the player for the rest of its life; later calls do nothing.
    void start(PlayerManager &player);
    bool isStarted() const;
    void setFavouriteSetter(FavouriteSetter setter) { m_setFavourite = std::move(setter); }

    QString windowTitle() const { return m_windowTitle; }
    const MediaPlaybackState &playbackState() const { return m_state; }
    const std::optional<MediaItem> &mediaItem() const { return m_mediaItem; }
    // The active back end's position now (the published state only moves on events).
    std::chrono::milliseconds currentPosition() const;
    // The active back end's volume as the volume state has it (1 without one).
    double volume() const;
    void setVolume(double volume);
    // The current queue's mode, `all` without a queue.
    PlayMode playMode() const;
    QCoro::Task<void> setPlayMode(PlayMode mode);

    static MediaItem mediaItemOf(const AudioInfo &item);
    static QList<MediaControl> controlsFor(const std::optional<PlayQueue> &queue,
        const std::optional<AudioInfo> &current, bool playing, qint64 longAudioMinDuration);
    static QList<int> compactControlsOf(const QList<MediaControl> &controls);
    // The status item's buttons: previous, pause while playing (else play), next, then unlove
    // for a favourite (else love, also without a current item); a radio station has no love.
    static QStringList statusBarButtons(const std::optional<AudioInfo> &current, bool playing);

    // Commands of the system media controls, each answered by the active back end.
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    // Play when the published state is not playing, else pause (the media button).
    QCoro::Task<void> click();
    QCoro::Task<void> stop();
    QCoro::Task<void> seek(std::chrono::milliseconds position);
    QCoro::Task<void> setSpeed(double speed);
    QCoro::Task<void> skipToPrevious();
    QCoro::Task<void> skipToNext();
    QCoro::Task<void> rewind();
    QCoro::Task<void> fastForward();
    // Flips the current song's starred flag; nothing without a current item.
    QCoro::Task<void> toggleStarred();

    // StatusBarControls: the status-bar item's buttons.
    void playOrPause() override;
    void next() override;
    void previous() override;
    void toggleFavourite() override;

    void updatePlaybackState();
    void setIdle();
    // Starts a command whose caller does not wait (a system control, a status-bar button); a
    // failure is logged.
    void runCommand(QCoro::Task<void> task);

Q_SIGNALS:
    void windowTitleChanged();
    // The playback state, the media item, the volume or the speed changed.
    void changed();
    // The position jumped (a seek), not by playing on.
    void seeked(std::chrono::milliseconds position);

private:
    AudioPlayer *activePlayer() const;
    bool activePlaying() const;
    void publishMediaItem(std::optional<MediaItem> item);
    void updateTitleAndStatusBar();
    void onLyricLine(const LyricsLines &lines);
    void onPosition(std::chrono::milliseconds position);
    void markSeek(std::chrono::milliseconds position);
    void push(QCoro::Task<void> task);

    const Clock &m_clock;
    QPointer<PlayerManager> m_player;
    FavouriteSetter m_setFavourite;
    MediaPlaybackState m_state;
    std::optional<MediaItem> m_mediaItem;
    QString m_windowTitle;
    double m_speed = 1.0;
    std::optional<QString> m_lastStatusSongId;
    QStringList m_lastStatusButtons; // the buttons last sent while the lyric switch is off
    // The last position and when it came, to tell a seek from playing on.
    std::optional<std::chrono::milliseconds> m_lastPosition;
    qint64 m_lastPositionAt = 0;
    EventSubscription m_lyrics;
};
