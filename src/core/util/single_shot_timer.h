#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// A one-shot timer behind an interface, so code that waits for a delay can be driven by hand
// in tests instead of sleeping.
class SingleShotTimer
{
public:
    virtual ~SingleShotTimer() = default;
    // Starts (or restarts) the timer; `action` runs once after `delayMs` unless cancelled.
    virtual void start(int delayMs, std::function<void()> action) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The event-loop timer.
class QtSingleShotTimer final : public SingleShotTimer
{
public:
    QtSingleShotTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto action = std::move(m_action);
            m_action = nullptr;
            if (action)
                action();
        });
    }
    void start(int delayMs, std::function<void()> action) override
    {
        m_action = std::move(action);
        m_timer.start(delayMs);
    }
    void cancel() override
    {
        m_timer.stop();
        m_action = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};
