/*
 * Counts down to a fixed end time by comparing it with the clock on each tick, so late ticks don't
 * add up to a longer countdown. start sets the end time and arms the tick; onTick rearms it until
 * the end has passed, then either pauses playback or sets m_pendingStopAfterSong for the back
 * ends. start, cancel, stopNow and some of the ticks fire StopTimerChangedEvent.
 */
#include "playback/stop_timer.h"

#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "playback/audio_player.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>

namespace {

const QString kTag = QStringLiteral("StopTimer");
constexpr int kTickMs = 1000;

void changed()
{
    appEventBus().fire(StopTimerChangedEvent{});
}

} // namespace

StopTimer::StopTimer(
    PlayerSource player, ItemSource currentItem, const Clock *clock, std::unique_ptr<Timer> tick)
    : m_player(std::move(player))
    , m_currentItem(std::move(currentItem))
    , m_clock(clock ? clock : &Clock::system())
    , m_tick(std::move(tick))
{
}

void StopTimer::setTiming(const Clock *clock, std::unique_ptr<Timer> tick)
{
    // The old tick is stopped before it is replaced; a running countdown keeps its end time and
    // goes on with the new clock and timer.
    m_tick->stop();
    m_clock = clock ? clock : &Clock::system();
    m_tick = std::move(tick);
    if (m_endTime)
        armTick();
}

void StopTimer::armTick()
{
    // A one-shot armed again after every tick: a periodic tick of one second.
    m_tick->startOnce(std::chrono::milliseconds(kTickMs), [this] { onTick(); });
}

void StopTimer::start(std::chrono::milliseconds duration)
{
    m_tick->stop();
    m_pendingStopAfterSong = false;
    m_endTime = m_clock->now().addMSecs(duration.count());
    armTick();
    changed();
}

void StopTimer::cancel()
{
    m_tick->stop();
    m_endTime.reset();
    changed();
}

void StopTimer::stopNow()
{
    logInfo(kTag, QStringLiteral("自动停止播放"));
    if (AudioPlayer *player = m_player ? m_player() : nullptr) {
        QCoro::connect(player->pause(), player, [] {});
    }
    m_pendingStopAfterSong = false;
    changed();
}

void StopTimer::onTick()
{
    if (!m_endTime)
        return;
    const QDateTime now = m_clock->now();
    const qint64 remainingMs = now.msecsTo(*m_endTime);
    if (now > *m_endTime) {
        logInfo(kTag, QStringLiteral("到达预设定时停止时间"));
        // Clearing the end time first ends the ticking for both outcomes below.
        cancel();
        const AudioPlayer *player = m_player ? m_player() : nullptr;
        const std::optional<AudioInfo> item = m_currentItem ? m_currentItem() : std::nullopt;
        // The stop waits for the song's end only if something is playing; an item with a directUrl
        // is paused at once even with the setting on.
        if (AppSettings::instance().player.stopWhenSongFinished && player && player->isPlaying()
            && !(item && item->directUrl)) {
            m_pendingStopAfterSong = true;
            return;
        }
        stopNow();
        return;
    }
    armTick();
    const qint64 s = remainingMs / 1000;
    // Above 59 seconds only multiples of 20 notify: 125 is skipped, 120 fires. From 59 down, each
    // tick does.
    if (s > 59 && s % 20 != 0)
        return;
    changed();
}

std::optional<qint64> StopTimer::remainingMs() const
{
    if (!m_endTime)
        return std::nullopt;
    // The end can lie in the past until the next tick notices it, hence the floor of 0.
    return std::max<qint64>(0, m_clock->now().msecsTo(*m_endTime));
}

QString StopTimer::remainingMinutesText() const
{
    if (!m_endTime)
        return {};
    const qint64 minutes = m_clock->now().msecsTo(*m_endTime) / 60000;
    if (minutes > 0)
        return QCoreApplication::translate(
            "StopTimer", "Remaining %n minutes", nullptr, int(minutes));
    return QCoreApplication::translate("StopTimer", "About to stop");
}

std::optional<QString> StopTimer::remainingText() const
{
    if (!m_endTime)
        return std::nullopt;
    const qint64 left = std::max<qint64>(0, m_clock->now().msecsTo(*m_endTime));
    const qint64 hours = left / 3600000;
    // 5,430,000 ms gives 1 hour and 90 - 60 = 30 minutes, so "01:30"; the seconds are cut off.
    const qint64 minutes = left / 60000 - hours * 60;
    return QStringLiteral("%1:%2")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}
