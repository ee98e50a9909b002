#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <stdexcept>

// The object a coroutine waited for went away while it waited.
class ContextGone : public std::runtime_error
{
public:
    ContextGone()
        : std::runtime_error("the object waited for is gone")
    {
    }
};

// Resumes `handle` in a later turn of the calling thread's event loop: the one way the async
// kit hands control back, so whoever completes, releases or answers never runs the waiter's
// code inside its own call.
inline void resumeInLaterTurn(std::coroutine_handle<> handle)
{
    QTimer::singleShot(0, [handle] { handle.resume(); });
}

// `co_await nextTurn(context);` resumes the coroutine in a later turn of the event loop of the
// calling thread (it needs a running loop). Used where an answer must never arrive inside the
// call that asked for it. When `context` (the object the coroutine goes on working on) is
// destroyed meanwhile, the await throws ContextGone instead of going on into it. Without a
// context (free functions working on their own frame) it just resumes.
struct NextTurn
{
    QPointer<QObject> context;
    bool guarded = false;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { resumeInLaterTurn(handle); }
    void await_resume() const
    {
        if (guarded && !context)
            throw ContextGone();
    }
};

inline NextTurn nextTurn(QObject *context = nullptr)
{
    return NextTurn{QPointer<QObject>(context), context != nullptr};
}
