#include "core/util/qt_timer.h"

#include <algorithm>

QtTimer::QtTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { strike(); });
}

void QtTimer::startOnce(std::chrono::milliseconds delay, std::function<void()> action)
{
    arm(delay, std::move(action), true);
}

void QtTimer::startRepeating(std::chrono::milliseconds interval, std::function<void()> action)
{
    arm(interval, std::move(action), false);
}

void QtTimer::stop()
{
    m_timer.stop();
    m_action.reset();
}

void QtTimer::arm(std::chrono::milliseconds delay, std::function<void()> action, bool once)
{
    m_action = std::make_shared<std::function<void()>>(std::move(action));
    m_timer.setSingleShot(once);
    // A delay already past runs in the next turn of the loop.
    m_timer.start(std::max(delay, std::chrono::milliseconds{0}));
}

void QtTimer::strike()
{
    // The action is held here: it may stop, restart or destroy this timer while it runs.
    std::shared_ptr<std::function<void()>> action
        = m_timer.isSingleShot() ? std::move(m_action) : m_action;
    if (action && *action)
        (*action)();
}

TimerFactory QtTimer::factory()
{
    return [] { return std::make_unique<QtTimer>(); };
}
