#pragma once

#include "core/util/single_shot_timer.h"

#include <functional>
#include <memory>

// Runs its action once the delay has passed without a newer call: every call cancels the
// pending run and starts the wait again.
class Debouncer
{
public:
    Debouncer(int delayMs, std::function<void()> action,
        std::unique_ptr<SingleShotTimer> timer = std::make_unique<QtSingleShotTimer>())
        : m_delayMs(delayMs)
        , m_action(std::move(action))
        , m_timer(std::move(timer))
    {
    }

    void call()
    {
        m_timer->cancel();
        m_timer->start(m_delayMs, m_action);
    }
    void cancel() { m_timer->cancel(); }
    bool isPending() const { return m_timer->isActive(); }

private:
    int m_delayMs;
    std::function<void()> m_action;
    std::unique_ptr<SingleShotTimer> m_timer;
};
