#pragma once

#include "core/util/qt_timer.h"

#include <functional>
#include <memory>

// Runs its action once the delay has passed without a newer call: every call cancels the
// pending run and starts the wait again.
class Debouncer
{
public:
    Debouncer(int delayMs, std::function<void()> action,
        std::unique_ptr<Timer> timer = std::make_unique<QtTimer>())
        : m_delayMs(delayMs)
        , m_action(std::move(action))
        , m_timer(std::move(timer))
    {
    }

    void call()
    {
        m_timer->stop();
        m_timer->startOnce(std::chrono::milliseconds(m_delayMs), m_action);
    }
    void cancel() { m_timer->stop(); }
    bool isPending() const { return m_timer->isActive(); }

private:
    int m_delayMs;
    std::function<void()> m_action;
    std::unique_ptr<Timer> m_timer;
};
