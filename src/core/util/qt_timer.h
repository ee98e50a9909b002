/*
 * Runs a stored action on a QTimer: both start calls go through arm, which replaces the action,
 * and each timeout reaches strike, which runs it.
 */
#pragma once

#include "core/util/timer.h"

#include <QTimer>

// The event loop's timer.
class QtTimer final : public Timer
{
public:
    QtTimer();
    void startOnce(std::chrono::milliseconds delay, std::function<void()> action) override;
    void startRepeating(std::chrono::milliseconds interval, std::function<void()> action) override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }

    // A factory of event-loop timers.
    static TimerFactory factory();

private:
    void arm(std::chrono::milliseconds delay, std::function<void()> action, bool once);
    void strike();

    QTimer m_timer;
    // Shared so that strike can keep the action alive while it runs.
    std::shared_ptr<std::function<void()>> m_action;
};
