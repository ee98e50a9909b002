#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer behind an interface, so code that waits for a delay can be driven by a test's own
// time instead of the event loop's.
class Timer
{
public:
    virtual ~Timer() = default;
    // Starts (or restarts) the timer: `action` runs once after `delay`, unless stopped first.
    virtual void startOnce(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    // Starts (or restarts) the timer: `action` runs after every `interval` until stopped.
    virtual void startRepeating(std::chrono::milliseconds interval, std::function<void()> action)
        = 0;
    // Stops the timer and drops its action. The action may stop or restart its own timer.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Makes the timers of a part that needs more than one.
using TimerFactory = std::function<std::unique_ptr<Timer>()>;
