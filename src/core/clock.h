#pragma once

#include <QDateTime>

// Source of "now" for code whose behaviour depends on the time of day or on elapsed time.
// Production code uses Clock::system(); tests hand in a clock they move by hand. A part that
// also waits takes a TimeSource, which is a Clock with timers on the same time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    static const Clock &system();
};
