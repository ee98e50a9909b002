#pragma once

#include "core/async/error_text.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// Runs `task` to its end with nobody waiting for it. `context` is the object the task works
// on (typically `shared_from_this()` of the object whose member coroutine it is): it is held
// until the task ends, so the task never resumes into a destroyed object, whoever drops the
// object meanwhile. A failure goes to `onFailure` with its text (dropped when none is given).
//
// The task has already started when it is handed over (QCoro tasks start at once); it is only
// awaited here.
template <typename Context>
void runDetached(std::shared_ptr<Context> context, QCoro::Task<void> task,
    std::function<void(const QString &)> onFailure = {})
{
    [](std::shared_ptr<Context> keep, QCoro::Task<void> running,
        std::function<void(const QString &)> failed) -> QCoro::Task<void> {
        try {
            co_await running;
        } catch (...) {
            if (failed)
                failed(errorText(std::current_exception()));
        }
        keep.reset(); // the context goes, if this was the last hold, once the task is over
    }(std::move(context), std::move(task), std::move(onFailure));
}
