#pragma once

#include "core/http/http_failure.h"
#include "support/coro.h"

#include <optional>

// Internal linkage: other test files of the same program have helpers of the same names.
namespace {

// How a service call ended: its value, the HTTP failure it threw, or another error.
template <typename T> struct Settled
{
    std::optional<T> value;
    std::optional<HttpFailure> failure;
    bool otherError = false;
};

template <typename T> inline Settled<T> run(QCoro::Task<T> task)
{
    Settled<T> settled;
    try {
        settled.value = wait(std::move(task));
    } catch (const HttpFailure &failure) {
        settled.failure = failure;
    } catch (...) {
        settled.otherError = true;
    }
    return settled;
}

inline Settled<bool> runVoid(QCoro::Task<void> task)
{
    Settled<bool> settled;
    try {
        wait(std::move(task));
        settled.value = true;
    } catch (const HttpFailure &failure) {
        settled.failure = failure;
    } catch (...) {
        settled.otherError = true;
    }
    return settled;
}

} // namespace
