#pragma once

#include <QCoroTask>

#include <cstddef>
#include <exception>
#include <optional>
#include <tuple>

// Awaits tasks that already run side by side (QCoro tasks start at once) and answers all their
// values, or rethrows the first failure in argument order once every task has ended, so no task
// is left running into a frame that is gone.

namespace AwaitAllDetail {

template <std::size_t I, typename Pending, typename Results>
QCoro::Task<void> settleFrom(Pending &pending, Results &results, std::exception_ptr &error)
{
    if constexpr (I < std::tuple_size_v<Pending>) {
        try {
            auto value = co_await std::get<I>(pending);
            std::get<I>(results) = std::move(value);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        co_await settleFrom<I + 1>(pending, results, error);
    }
    co_return;
}

} // namespace AwaitAllDetail

template <typename... T> QCoro::Task<std::tuple<T...>> awaitAll(QCoro::Task<T>... tasks)
{
    std::tuple<QCoro::Task<T>...> pending(std::move(tasks)...);
    std::tuple<std::optional<T>...> results;
    std::exception_ptr error;
    co_await AwaitAllDetail::settleFrom<0>(pending, results, error);
    if (error)
        std::rethrow_exception(error);
    co_return std::apply(
        [](auto &...value) { return std::tuple<T...>(std::move(*value)...); }, results);
}
