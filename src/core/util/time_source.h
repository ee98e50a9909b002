#pragma once

#include "core/clock.h"
#include "core/util/timer.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

// The time of a part that both reads the time and waits: its clock and its timers, one source,
// so tests move time by hand instead of sleeping. Parts that only read the time take the Clock.
class TimeSource : public Clock
{
public:
    QDateTime now() const override;
    virtual std::unique_ptr<Timer> createTimer();
    // A factory of this source's timers (the source must outlive it).
    TimerFactory factory();

    // Resumes after `delay` (in a later turn of the loop even for a delay of zero).
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    // The system clock with the event loop's timers.
    static std::shared_ptr<TimeSource> system();
};
