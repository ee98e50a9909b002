#pragma once

#include "core/async/error_text.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

using DetachedFailure = std::function<void(const QString &)>;

namespace detail {
// The failure of a task nobody awaits, when nobody takes it: logged, never lost.
void logDetachedFailure(const QString &error);

template <typename T> QCoro::Task<void> asVoid(QCoro::Task<T> task)
{
    co_await task;
}
} // namespace detail

// Runs `task` to its end with nobody waiting for it: the one way to start work that nobody
// awaits (the test build fails on a task that is dropped instead). `context` is the object the
// task works on (typically `shared_from_this()` of the object whose member coroutine it is): it
// is held until the task ends, so the task never resumes into a destroyed object, whoever drops
// the object meanwhile. A failure goes to `onFailure` with its text; without one it is logged.
//
// The task has already started when it is handed over (QCoro tasks start at once); it is only
// awaited here.
template <typename Context>
void runDetached(
    std::shared_ptr<Context> context, QCoro::Task<void> task, DetachedFailure onFailure = {})
{
    static_cast<void>([](std::shared_ptr<Context> keep, QCoro::Task<void> running,
                          DetachedFailure failed) -> QCoro::Task<void> {
        try {
            co_await running;
        } catch (...) {
            const QString error = errorText(std::current_exception());
            if (failed)
                failed(error);
            else
                detail::logDetachedFailure(error);
        }
        keep.reset(); // the context goes, if this was the last hold, once the task is over
    }(std::move(context), std::move(task), std::move(onFailure)));
}

// The same for work on behalf of a QObject, which is watched, not held: `onFailure` is called
// only while `context` lives (a failure after it went is logged instead). A coroutine that goes
// on into its object after an await still checks the object itself (a `QPointer` of its own or
// `nextTurn(this)`); this guard keeps the failure handler from running into a dead object.
// `context` is null for work on nobody's behalf (a free function on its own frame).
void runDetached(const QObject *context, QCoro::Task<void> task, DetachedFailure onFailure = {});

template <typename T>
requires(!std::is_void_v<T>) void runDetached(
    const QObject *context, QCoro::Task<T> task, DetachedFailure onFailure = {})
{
    runDetached(context, detail::asVoid(std::move(task)), std::move(onFailure));
}
