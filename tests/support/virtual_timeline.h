#pragma once

#include "core/util/single_shot_timer.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A clock of the test's own with the one-shot timers that run on it: time stands still until
// the test moves it, and every timer due on the way fires at its own deadline, in order.
class VirtualTimeline
{
public:
    class Timer final : public SingleShotTimer
    {
    public:
        explicit Timer(VirtualTimeline *line)
            : m_line(line)
        {
            m_line->m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_line->m_timers, this); }
        void start(int delayMs, std::function<void()> action) override
        {
            m_deadline = m_line->m_now + delayMs;
            m_order = ++m_line->m_starts;
            m_action = std::move(action);
            m_active = true;
        }
        void cancel() override
        {
            m_active = false;
            m_action = nullptr;
        }
        bool isActive() const override { return m_active; }
        qint64 deadline() const { return m_deadline; }

    private:
        friend class VirtualTimeline;
        VirtualTimeline *m_line;
        qint64 m_deadline = 0;
        quint64 m_order = 0;
        bool m_active = false;
        std::function<void()> m_action;
    };

    qint64 now() const { return m_now; }
    std::function<std::unique_ptr<SingleShotTimer>()> factory()
    {
        return [this] { return std::make_unique<Timer>(this); };
    }
    // The timers waiting now.
    int activeCount() const
    {
        return int(std::count_if(
            m_timers.begin(), m_timers.end(), [](const Timer *t) { return t->m_active; }));
    }
    // Moves time on to `ms`, firing each timer due by then at its deadline.
    void advanceTo(qint64 ms)
    {
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers)
                if (t->m_active && t->m_deadline <= ms
                    && (!next || t->m_deadline < next->m_deadline
                        || (t->m_deadline == next->m_deadline && t->m_order < next->m_order)))
                    next = t;
            if (!next)
                break;
            m_now = std::max(m_now, next->m_deadline);
            next->m_active = false;
            auto action = std::move(next->m_action);
            next->m_action = nullptr;
            if (action)
                action();
        }
        m_now = std::max(m_now, ms);
    }
    void advance(qint64 ms) { advanceTo(m_now + ms); }

private:
    qint64 m_now = 0;
    quint64 m_starts = 0;
    std::vector<Timer *> m_timers;
};
