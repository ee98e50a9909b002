#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>

// `co_await nextTurn();` resumes the coroutine in a later turn of the event loop of the
// calling thread (it needs a running loop). Used where an answer must never arrive inside
// the call that asked for it.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

inline NextTurn nextTurn()
{
    return {};
}
