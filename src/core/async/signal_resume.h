#pragma once

#include "core/async/next_turn.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

// Resumes `handle` in a later turn once the first of `signals` of `sender` fires. The
// connections belong to a child of `sender`, so they go with it; `QObject::destroyed` may be
// one of the signals, since a sender's children outlive its `destroyed`. A burst of signals
// resumes once (QCoro 0.8's signal awaiter breaks on signals that fire in bursts).
template <typename Sender, typename... Signals>
void resumeOnFirstSignal(Sender *sender, std::coroutine_handle<> handle, Signals... signals)
{
    auto *context = new QObject(sender);
    auto done = std::make_shared<bool>(false);
    auto fire = [context, done, handle] {
        if (*done)
            return;
        *done = true;
        context->deleteLater();
        resumeInLaterTurn(handle);
    };
    (QObject::connect(sender, signals, context, fire), ...);
}

// Awaited, resumes in a later turn once `signal` of `sender` fires or `limit` has passed,
// whichever comes first, exactly once. QCoro 0.8's signal awaiter with a time limit may still be
// called by a signal that was queued before its time ran out, after its frame is gone. When
// `sender` goes first, the waiting coroutine is never resumed (its callers may be gone with it).
// Await it by name (see the GCC 12 rule in README.md).
template <typename Sender, typename Signal> class FirstSignalWithin
{
public:
    FirstSignalWithin(Sender *sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender)
        , m_signal(signal)
        , m_limit(limit)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        auto *context = new QObject(m_sender);
        auto done = std::make_shared<bool>(false);
        auto fire = [context, done, handle] {
            if (*done)
                return;
            *done = true;
            context->deleteLater();
            resumeInLaterTurn(handle);
        };
        QObject::connect(m_sender, m_signal, context, fire);
        QTimer::singleShot(m_limit, context, fire);
    }
    void await_resume() const noexcept { }

private:
    Sender *m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
};
