#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// QCoro::waitFor never returns when the task throws (its nested loop is not quit), so the
// store tests wait through this: the task's exception is caught inside a coroutine and
// rethrown once the loop has ended.
namespace detail {
template <typename T>
QCoro::Task<bool> catchingInto(
    QCoro::Task<T> *task, std::optional<T> *value, std::exception_ptr *error)
{
    try {
        value->emplace(co_await *task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
inline QCoro::Task<bool> catchingVoid(QCoro::Task<void> *task, std::exception_ptr *error)
{
    try {
        co_await *task;
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template <typename T> T wait(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::catchingVoid(&task, &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::catchingInto(&task, &value, &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}
