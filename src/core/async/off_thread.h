#pragma once

#include "core/async/async_primitives.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>

// Runs `work` on the global thread pool and resumes the awaiting coroutine on the GUI thread
// with its value (or its exception). For work that would stall the window: image decoding,
// scaling, blurring. `work` must not touch objects of the GUI thread.
template <typename T> QCoro::Task<T> offThread(std::function<T()> work)
{
    auto completion = AsyncCompletion<T>::create();
    QThreadPool::globalInstance()->start([work = std::move(work), completion] {
        std::exception_ptr error;
        std::optional<T> value;
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        // The completion belongs to the GUI thread: it is finished there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [completion, value = std::move(value), error]() mutable {
                if (error)
                    completion->fail(error);
                else
                    completion->complete(std::move(*value));
            },
            Qt::QueuedConnection);
    });
    co_return co_await takeWhenDone(completion); // this coroutine is the one waiting
}
