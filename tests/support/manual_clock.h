#pragma once

#include "core/util/time_source.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ManualClock;

// A timer that runs only when the test says so: `fire()` strikes it at once, and a timer made
// by a ManualClock also strikes when that clock is moved past its deadline.
class ManualTimer final : public Timer
{
public:
    ManualTimer() = default;
    explicit ManualTimer(ManualClock *clock);
    ~ManualTimer() override;

    void startOnce(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        arm(delay, std::move(action), false);
    }
    void startRepeating(std::chrono::milliseconds interval, std::function<void()> action) override
    {
        arm(interval, std::move(action), true);
    }
    void stop() override
    {
        m_active = false;
        m_action = nullptr;
    }
    bool isActive() const override { return m_active; }

    std::chrono::milliseconds delay() const { return m_delay; }
    qint64 delayMs() const { return m_delay.count(); }
    bool repeating() const { return m_repeating; }
    // How often the timer was started.
    int starts() const { return m_starts; }
    // When it strikes, in milliseconds of its clock's time line.
    qint64 deadline() const { return m_deadline; }

    // Strikes now, without moving any clock: a one-shot timer ends, a repeating one goes on.
    void fire()
    {
        if (!m_active)
            return;
        if (!m_repeating) {
            m_active = false;
            auto action = std::move(m_action);
            m_action = nullptr;
            if (action)
                action();
            return;
        }
        m_deadline += std::max<qint64>(1, m_delay.count());
        // Held here: the action may stop, restart or destroy this timer.
        auto action = m_action;
        if (action)
            action();
    }

private:
    friend class ManualClock;
    void arm(std::chrono::milliseconds delay, std::function<void()> action, bool repeating);

    ManualClock *m_clock = nullptr;
    std::chrono::milliseconds m_delay{0};
    qint64 m_deadline = 0;
    quint64 m_order = 0;
    int m_starts = 0;
    bool m_active = false;
    bool m_repeating = false;
    std::function<void()> m_action;
};

// A clock that stands still until the test moves it, with the timers that run on it: moving it
// strikes every timer due on the way at its own deadline, in order (a repeating timer once per
// interval passed).
class ManualClock final : public TimeSource
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(9, 5, 3, 7)))
        : m_start(std::move(start))
    {
    }
    ~ManualClock() override
    {
        for (ManualTimer *timer : m_timers)
            timer->m_clock = nullptr;
    }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    QDateTime now() const override { return m_start.addMSecs(m_elapsed); }
    // Sets the time of day without striking a timer (the system clock was set).
    void set(const QDateTime &time) { m_start = time.addMSecs(-m_elapsed); }

    std::unique_ptr<Timer> createTimer() override
    {
        auto timer = std::make_unique<ManualTimer>(this);
        started.push_back(timer.get());
        return timer;
    }
    // The timers made so far, in the order they were made (the test may clear the list; a
    // timer destroyed by its user stays in it).
    std::vector<ManualTimer *> started;
    // Strikes every timer made so far that is still running, once, and forgets them.
    void fireAll()
    {
        for (ManualTimer *timer : std::exchange(started, {}))
            timer->fire();
    }

    // The timers of this clock running now, in the order they were made.
    std::vector<ManualTimer *> active() const
    {
        std::vector<ManualTimer *> result;
        for (ManualTimer *timer : m_timers)
            if (timer->m_active)
                result.push_back(timer);
        return result;
    }
    int activeCount() const { return int(active().size()); }
    // The running timer started for `delay` (the first made), or null: the timers of one part
    // are told apart by their lengths.
    ManualTimer *activeFor(std::chrono::milliseconds delay) const
    {
        for (ManualTimer *timer : m_timers)
            if (timer->m_active && timer->m_delay == delay)
                return timer;
        return nullptr;
    }

    // Milliseconds moved since the start.
    qint64 elapsedMs() const { return m_elapsed; }
    void advance(std::chrono::milliseconds by) { advanceMs(by.count()); }
    void advanceMs(qint64 ms) { advanceToMs(m_elapsed + ms); }
    // Moves on to `ms` after the start, striking each timer due by then at its deadline.
    void advanceToMs(qint64 ms)
    {
        for (;;) {
            ManualTimer *next = nullptr;
            for (ManualTimer *t : m_timers)
                if (t->m_active && t->m_deadline <= ms
                    && (!next || t->m_deadline < next->m_deadline
                        || (t->m_deadline == next->m_deadline && t->m_order < next->m_order)))
                    next = t;
            if (!next)
                break;
            m_elapsed = std::max(m_elapsed, next->m_deadline);
            next->fire();
        }
        m_elapsed = std::max(m_elapsed, ms);
    }

private:
    friend class ManualTimer;
    QDateTime m_start;
    qint64 m_elapsed = 0;
    quint64 m_starts = 0;
    std::vector<ManualTimer *> m_timers;
};

inline ManualTimer::ManualTimer(ManualClock *clock)
    : m_clock(clock)
{
    m_clock->m_timers.push_back(this);
}

inline ManualTimer::~ManualTimer()
{
    if (m_clock)
        std::erase(m_clock->m_timers, this);
}

inline void ManualTimer::arm(
    std::chrono::milliseconds delay, std::function<void()> action, bool repeating)
{
    m_delay = delay;
    m_repeating = repeating;
    m_action = std::move(action);
    m_active = true;
    ++m_starts;
    if (m_clock) {
        // A repeating timer of no interval still lets time move on between its strikes.
        m_deadline = m_clock->m_elapsed + std::max<qint64>(repeating ? 1 : 0, delay.count());
        m_order = ++m_clock->m_starts;
    }
}
