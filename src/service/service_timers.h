#pragma once

#include "core/clock.h"
#include "core/util/single_shot_timer.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

// The clock and the timers of the service layer (the host race's minimum, the hub's tick, the
// throttle), behind one interface so tests move time by hand instead of sleeping.
class ServiceTimers
{
public:
    virtual ~ServiceTimers() = default;
    virtual const Clock &clock() const { return Clock::system(); }
    virtual std::unique_ptr<SingleShotTimer> createTimer()
    {
        return std::make_unique<QtSingleShotTimer>();
    }

    // Resumes after `delay` (in a later turn of the loop even for a delay of zero).
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    static std::shared_ptr<ServiceTimers> system();
};
