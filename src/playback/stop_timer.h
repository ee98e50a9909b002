#pragma once

#include "core/clock.h"
#include "core/util/qt_timer.h"
#include "playback/audio_info.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioPlayer;

// Fired on the event bus whenever the sleep timer starts, ticks a notice, stops or is
// cancelled; the views that show the time left redraw on it.
struct StopTimerChangedEvent
{
    bool operator==(const StopTimerChangedEvent &) const = default;
    QString toString() const { return QStringLiteral("StopTimerChangedEvent"); }
};

// The sleep timer: stops playback at its end time, or, with "stop when the song is finished"
// on, arms a stop that the back ends carry out when the playing song ends.
class StopTimer
{
public:
    using PlayerSource = std::function<AudioPlayer *()>;
    using ItemSource = std::function<std::optional<AudioInfo>()>;

    StopTimer(PlayerSource player, ItemSource currentItem, const Clock *clock = &Clock::system(),
        std::unique_ptr<Timer> tick = std::make_unique<QtTimer>());

    // Replaces a running timer and clears an armed stop.
    void start(std::chrono::milliseconds duration);
    // Clears the end time; an armed stop stays armed.
    void cancel();
    // Pauses the active back end (not waited for) and disarms.
    void stopNow();
    void onTick();

    bool pendingStopAfterSong() const { return m_pendingStopAfterSong; }
    std::optional<QDateTime> endTime() const { return m_endTime; }
    bool isRunning() const { return m_endTime.has_value(); }
    // "hh:mm" of the time left, none while no timer runs.
    std::optional<QString> remainingText() const;
    // "Remaining 5 minutes", "About to stop" under a minute, empty while no timer runs.
    QString remainingMinutesText() const;
    // Milliseconds to the end time (never below 0), none while no timer runs.
    std::optional<qint64> remainingMs() const;

    // Tests: the clock and the tick timer.
    void setTiming(const Clock *clock, std::unique_ptr<Timer> tick);

private:
    void armTick();

    PlayerSource m_player;
    ItemSource m_currentItem;
    const Clock *m_clock;
    std::unique_ptr<Timer> m_tick;
    std::optional<QDateTime> m_endTime;
    bool m_pendingStopAfterSong = false;
};
