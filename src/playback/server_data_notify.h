#pragma once

#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/util/qt_timer.h"
#include "core/util/time_source.h"
#include "playback/player_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MusicService;
class PlayerManager;
class ServerDataNotify;

// What the reporter reads of the player at the moment it reports.
class PlayStateSource
{
public:
    virtual ~PlayStateSource() = default;
    virtual std::optional<AudioInfo> currentItem() const = 0;
    // False before the player manager has its back ends.
    virtual bool hasPlayer() const = 0;
    virtual bool isPlaying() const = 0;
    // 0 where the player gives no value.
    virtual std::chrono::milliseconds position() const = 0;
    virtual std::chrono::milliseconds duration() const = 0;
    virtual double speed() const = 0;
    // Connects the player's streams to the reporter's handlers; a stand-in may leave it empty
    // and call the handlers itself.
    virtual void follow(ServerDataNotify &) { }
};

// Tells the music servers what the user plays: a now-playing or progress report when a song
// starts, pauses, resumes or changes speed and at most every 10 seconds while it plays, and a
// scrobble once a song of more than 30 seconds was heard past its half or past 3 minutes. Each
// report goes to the service of the song's own server, which decides whether the change is
// worth a request in its protocol. A scrobble counts the play in the library store whether the
// server took it or not. A failing report is logged and never holds playback up.
class ServerDataNotify : public QObject
{
    Q_OBJECT
public:
    using ServiceFinder = std::function<std::shared_ptr<MusicService>(const QString &serverId)>;

    struct Options
    {
        // The service of a configured server; unset: the one the server's configuration holds.
        ServiceFinder findService;
        // The clock and the timer of the 10-second scrobble window.
        std::shared_ptr<TimeSource> timers = TimeSource::system();
        // The one-second tick; none: the tick only runs when `onTick` is called.
        std::unique_ptr<Timer> ticker = std::make_unique<QtTimer>();
    };

    static constexpr std::chrono::seconds reportInterval{10};
    static constexpr std::chrono::seconds scrobbleWindow{10};
    static constexpr std::chrono::seconds tickInterval{1};

    ServerDataNotify(
        std::unique_ptr<PlayStateSource> player, Options options, QObject *parent = nullptr);
    ~ServerDataNotify() override;

    // Follows the player's streams and the event bus's play reports and starts the tick; once.
    void init();

    // The reporter of the app's player: reads its state and follows its streams.
    static std::unique_ptr<ServerDataNotify> forPlayer(PlayerManager &player);
    static std::unique_ptr<ServerDataNotify> forPlayer(PlayerManager &player, Options options);

    void onTrackCompleted(const PlaybackReport &report);
    void onPlaybackReport(const PlaybackReport &report);
    void onPlayingChanged(bool playing);
    void onItemChanged(const std::optional<AudioInfo> &item);
    void onSpeedChanged(double speed);
    void onTick();

    QCoro::Task<void> reportState();
    QCoro::Task<void> scrobble(PlaybackReport report);

    const std::optional<QString> &songId() const { return m_songId; }
    const std::optional<QString> &serverId() const { return m_serverId; }
    bool trackPending() const { return m_trackPending; }
    bool scrobbling() const { return m_scrobbling; }

private:
    std::shared_ptr<MusicService> serviceOf(const std::optional<QString> &serverId) const;
    void track(const std::optional<AudioInfo> &item);
    QDateTime now() const { return m_options.timers->now(); }
    void logFailure(const QString &error) const;

    std::unique_ptr<PlayStateSource> m_player;
    Options m_options;
    bool m_started = false;
    bool m_trackPending = false;
    bool m_scrobbling = false;
    std::optional<QString> m_serverId;
    std::optional<QString> m_songId;
    std::optional<QString> m_lastScrobbledSongId;
    QDateTime m_lastReportTime;
    EventSubscription m_reports;
};
