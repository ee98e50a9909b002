#pragma once

#include "core/util/single_shot_timer.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A one-shot timer that fires only when the test says so.
class ManualTimer : public SingleShotTimer
{
public:
    void start(int delayMs, std::function<void()> action) override
    {
        m_delay = delayMs;
        m_action = std::move(action);
        m_active = true;
        ++m_starts;
    }
    void cancel() override
    {
        m_active = false;
        m_action = nullptr;
    }
    bool isActive() const override { return m_active; }
    int delay() const { return m_delay; }
    // How often the timer was started.
    int starts() const { return m_starts; }
    void fire()
    {
        if (!m_active)
            return;
        m_active = false;
        auto action = std::move(m_action);
        if (action)
            action();
    }

private:
    int m_delay = 0;
    int m_starts = 0;
    bool m_active = false;
    std::function<void()> m_action;
};

// Hands out manual timers and keeps them in the order they were made.
struct ManualTimers
{
    std::vector<ManualTimer *> started;
    std::function<std::unique_ptr<SingleShotTimer>()> factory()
    {
        return [this] {
            auto timer = std::make_unique<ManualTimer>();
            started.push_back(timer.get());
            return timer;
        };
    }
    void fireAll()
    {
        for (ManualTimer *timer : std::exchange(started, {}))
            timer->fire();
    }
};
