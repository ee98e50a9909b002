#pragma once

#include "core/util/qt_timer.h"

#include <chrono>
#include <functional>
#include <memory>

// Runs an action unless one ran within the window; calls inside the window are dropped, not
// deferred. The first call of a burst runs at once.
class Throttle
{
public:
    explicit Throttle(std::chrono::milliseconds window,
        std::unique_ptr<Timer> timer = std::make_unique<QtTimer>());

    // The action is started, not waited for: a coroutine action runs on its own.
    void run(const std::function<void()> &action);

    bool isBusy() const { return m_busy; }
    std::chrono::milliseconds window() const { return m_window; }

private:
    std::chrono::milliseconds m_window;
    bool m_busy = false;
    std::unique_ptr<Timer> m_timer;
};
