/*
 * Returns the system TimeSource as a plain Clock, without its timers.
 */
#include "core/clock.h"

#include "core/util/time_source.h"

const Clock &Clock::system()
{
    return *TimeSource::system();
}
