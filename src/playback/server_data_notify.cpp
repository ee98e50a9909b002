/*
 * Turns the player's signals into two kinds of server message: play-state reports and scrobbles.
 * Signals and the one-second tick enter through the handlers, which settle which song is tracked
 * and start reportState or scrobble as detached coroutines. reportState speaks only for the
 * tracked song while it is still the player's current item; scrobble works from the report it is
 * given, whatever song is tracked. After a wait, both check a QPointer before touching members,
 * because the reporter can be destroyed meanwhile.
 */
#include "playback/server_data_notify.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/settings/app_settings.h"
#include "store/library_store.h"
#include "store/song_play_count.h"

#include <QPointer>

#include <exception>

namespace {

const QString kTag = QStringLiteral("ServerDataNotify");

qint64 wholeSeconds(std::chrono::milliseconds value)
{
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

// The app's player as the reporter sees it: the current back end's state, and the player
// manager's streams.
class PlayerManagerState final : public PlayStateSource
{
public:
    explicit PlayerManagerState(PlayerManager &player)
        : m_player(player)
    {
    }

    std::optional<AudioInfo> currentItem() const override { return m_player.currentItem(); }
    bool hasPlayer() const override { return m_player.currentPlayer() != nullptr; }
    bool isPlaying() const override
    {
        const AudioPlayer *player = m_player.currentPlayer();
        return player && player->isPlaying();
    }
    std::chrono::milliseconds position() const override
    {
        const AudioPlayer *player = m_player.currentPlayer();
        return player ? player->position().value_or(std::chrono::milliseconds(0))
                      : std::chrono::milliseconds(0);
    }
    std::chrono::milliseconds duration() const override
    {
        const AudioPlayer *player = m_player.currentPlayer();
        // A missing back end and a back end without a value both read as 0, and a duration of 0
        // keeps scrobble from counting the play.
        return player ? player->duration().value_or(std::chrono::milliseconds(0))
                      : std::chrono::milliseconds(0);
    }
    double speed() const override
    {
        const AudioPlayer *player = m_player.currentPlayer();
        return player ? player->speed() : 1.0;
    }

    void follow(ServerDataNotify &notify) override
    {
        QObject::connect(&m_player, &PlayerManager::trackCompleted, &notify,
            &ServerDataNotify::onTrackCompleted);
        QObject::connect(&m_player, &PlayerManager::playingChanged, &notify,
            &ServerDataNotify::onPlayingChanged);
        QObject::connect(&m_player, &PlayerManager::currentItemChanged, &notify,
            &ServerDataNotify::onItemChanged);
        QObject::connect(
            &m_player, &PlayerManager::speedChanged, &notify, &ServerDataNotify::onSpeedChanged);
    }

private:
    PlayerManager &m_player;
};

} // namespace

ServerDataNotify::ServerDataNotify(
    std::unique_ptr<PlayStateSource> player, Options options, QObject *parent)
    : QObject(parent)
    , m_player(std::move(player))
    , m_options(std::move(options))
{
    if (!m_options.timers)
        m_options.timers = TimeSource::system();
    m_lastReportTime = now();
}

ServerDataNotify::~ServerDataNotify() = default;

std::unique_ptr<ServerDataNotify> ServerDataNotify::forPlayer(PlayerManager &player)
{
    return forPlayer(player, Options{});
}

std::unique_ptr<ServerDataNotify> ServerDataNotify::forPlayer(
    PlayerManager &player, Options options)
{
    return std::make_unique<ServerDataNotify>(
        std::make_unique<PlayerManagerState>(player), std::move(options));
}

void ServerDataNotify::init()
{
    // A second call would connect the signals again, and each pause or speed change would then be
    // reported twice.
    if (m_started)
        return;
    m_started = true;
    m_reports = appEventBus().on<PlaybackReport>(
        this, [this](const PlaybackReport &report) { onPlaybackReport(report); });
    m_player->follow(*this);
    if (m_options.ticker)
        m_options.ticker->startRepeating(tickInterval, [this] { onTick(); });
}

// An injected finder replaces the settings lookup entirely, even when it returns null; both
// coroutines end on null.
std::shared_ptr<MusicService> ServerDataNotify::serviceOf(
    const std::optional<QString> &serverId) const
{
    if (!serverId)
        return nullptr;
    if (m_options.findService)
        return m_options.findService(*serverId);
    ServerConfig *config = AppSettings::instance().musicServer.server(*serverId);
    return config ? config->service : nullptr;
}

void ServerDataNotify::track(const std::optional<AudioInfo> &item)
{
    m_serverId = item ? std::optional<QString>(item->serverId) : std::nullopt;
    m_songId = item ? std::optional<QString>(item->itemId) : std::nullopt;
    m_trackPending = false;
}

void ServerDataNotify::logFailure(const QString &error) const
{
    logError(kTag, QStringLiteral("上报播放状态失败: ") + error);
}

void ServerDataNotify::onTick()
{
    if (!m_songId)
        return;
    // At 9,999 ms the tick is still skipped, at 10,000 it reports. reportState moves the time, so
    // a report caused by a pause or a speed change also puts off the next tick report.
    if (m_lastReportTime.msecsTo(now()) < std::chrono::milliseconds(reportInterval).count())
        return;
    runDetached(this, reportState());
}

void ServerDataNotify::onSpeedChanged(double)
{
    runDetached(this, reportState());
}

void ServerDataNotify::onItemChanged(const std::optional<AudioInfo> &item)
{
    const std::optional<QString> itemId
        = item ? std::optional<QString>(item->itemId) : std::nullopt;
    // The same id is news only after a completed track, as when one song repeats.
    if (itemId == m_songId && !m_trackPending)
        return;
    // A change to an item that isn't playing yet is left untracked; onPlayingChanged(true) then
    // sees a different id and tracks it. Until then reportState stays silent, since the current
    // item doesn't match the tracked id.
    if (!m_player->hasPlayer() || !m_player->isPlaying())
        return;
    track(item);
    runDetached(this, reportState());
}

void ServerDataNotify::onPlayingChanged(bool playing)
{
    const std::optional<AudioInfo> item = m_player->currentItem();
    if (playing) {
        const std::optional<QString> itemId
            = item ? std::optional<QString>(item->itemId) : std::nullopt;
        if (itemId == m_songId && !m_trackPending)
            runDetached(this, reportState()); // resumed
        else
            track(item); // a start: its first report waits for the tick
        return;
    }
    runDetached(this, reportState());
    // A pause can count the play: the report carries the position at this moment, and scrobble
    // decides by its thresholds. The remembered song id is kept here, so pausing the same song
    // again counts nothing more.
    if (item) {
        runDetached(this,
            scrobble(PlaybackReport{
                item->serverId, item->itemId, m_player->position(), m_player->duration(), true}));
    }
}

void ServerDataNotify::onPlaybackReport(const PlaybackReport &report)
{
    runDetached(this, scrobble(report));
    // A QCoro task starts at once, so scrobble has already compared and set the id inside the call
    // above. Clearing it afterwards lets the next play of the same song count again.
    m_lastScrobbledSongId.reset();
}

void ServerDataNotify::onTrackCompleted(const PlaybackReport &report)
{
    if (!report.finished)
        return;
    // Marks the next start as a new play even if the id stays the same; track clears it.
    m_trackPending = true;
    // If a pause already counted this play, the id check in scrobble stops a second count.
    runDetached(this, scrobble(report));
    m_lastScrobbledSongId.reset();
}

QCoro::Task<void> ServerDataNotify::reportState()
{
    const QPointer<ServerDataNotify> self(this);
    const std::shared_ptr<MusicService> service = serviceOf(m_serverId);
    if (!service || !m_songId)
        co_return;
    const std::optional<AudioInfo> item = m_player->currentItem();
    // Items that play an address of their own (radio) are never reported.
    if (!item || item->itemId != *m_songId || item->directUrl)
        co_return;
    PlayStateReport report;
    report.songId = *m_songId;
    report.submission = false;
    report.isPlaying = m_player->isPlaying();
    report.position = m_player->position();
    report.speed = m_player->speed();
    report.duration = std::chrono::duration_cast<std::chrono::milliseconds>(item->duration);
    // The attempt counts from its start as well as from its end, so a server that takes long
    // to answer gets one attempt per interval, not one per tick while it is still busy.
    m_lastReportTime = now();
    try {
        co_await service->reportPlayState(report);
    } catch (...) {
        if (self)
            logFailure(errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    m_lastReportTime = now();
}

QCoro::Task<void> ServerDataNotify::scrobble(PlaybackReport report)
{
    const QPointer<ServerDataNotify> self(this);
    // m_scrobbling is one flag for all songs: while a scrobble runs or its window is held, a
    // report for another song is dropped, not queued.
    if (m_scrobbling || m_lastScrobbledSongId == report.itemId)
        co_return;
    const qint64 duration = wholeSeconds(report.duration);
    const qint64 position = wholeSeconds(report.position);
    if (duration <= 30)
        co_return;
    // Integer division makes the first test true from 240 seconds on. In a 600-second song, 239
    // gives 3 and 478 is below 600, so the play isn't counted; 240 gives 4 and is. In a 200-second
    // song the half decides: 100 fails, 101 passes.
    if (!(position / 60 > 3 || 2 * position > duration))
        co_return;
    const std::shared_ptr<MusicService> service = serviceOf(report.serverId);
    if (!service)
        co_return;
    // Both are set before the first co_await, so a second report arriving during the lookup
    // already sees them.
    m_scrobbling = true;
    m_lastScrobbledSongId = report.itemId;

    // A copy of its own keeps the time source alive through the sleep, even if the reporter and
    // its options are destroyed meanwhile.
    const std::shared_ptr<TimeSource> timers = m_options.timers;
    bool holdWindow = false;
    try {
        const QString serverId = report.serverId;
        const QString itemId = report.itemId;
        const std::optional<SongRecord> song = co_await songRecordByItemId(serverId, itemId);
        // A song without a row in the store is neither counted nor sent, and the flag is released
        // without the window.
        if (song && self) {
            const QDateTime when = now();
            // The play is counted before the server is asked: it counts whatever the server
            // answers, and a slow server can neither delay nor lose it.
            const QString rowId = song->_id;
            const std::optional<SongRecord> counted = co_await countSongPlay(rowId, when);
            if (counted)
                appEventBus().fire(SongsChangedEvent{QList<SongRecord>{*counted}});
            PlayStateReport submission;
            submission.songId = song->id;
            submission.submission = true;
            submission.time = when.toMSecsSinceEpoch();
            submission.duration = report.duration;
            // Caught here and not by the outer handler, so a server error still leads to the
            // 10-second window.
            try {
                co_await service->reportPlayState(submission);
            } catch (...) {
                if (self)
                    logFailure(errorText(std::current_exception()));
            }
            holdWindow = true;
        }
    } catch (...) {
        if (self)
            logFailure(errorText(std::current_exception()));
    }
    if (holdWindow && self)
        co_await timers->sleep(scrobbleWindow);
    if (self)
        m_scrobbling = false;
}
