#include "service/throttle.h"

Throttle::Throttle(std::chrono::milliseconds window, std::unique_ptr<Timer> timer)
    : m_window(window)
    , m_timer(std::move(timer))
{
}

void Throttle::run(const std::function<void()> &action)
{
    if (m_busy)
        return;
    m_busy = true;
    // Armed before the action runs, so an action that throws still leaves the window running.
    m_timer->startOnce(m_window, [this] { m_busy = false; });
    if (action)
        action();
}
