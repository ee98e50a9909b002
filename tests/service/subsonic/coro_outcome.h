#pragma once

#include "core/http/http_failure.h"

#include <QCoroTask>

#include <optional>

// Internal linkage: other test files of the same program have helpers of the same names.
namespace {

// A failure of a coroutine as a value: QCoro::waitFor never returns when its task throws.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::optional<HttpFailure> failure;
    bool otherError = false;
};

template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const HttpFailure &failure) {
        outcome.failure = failure;
    } catch (...) {
        outcome.otherError = true;
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<bool>> captureVoid(QCoro::Task<void> task)
{
    Outcome<bool> outcome;
    try {
        co_await std::move(task);
        outcome.value = true;
    } catch (const HttpFailure &failure) {
        outcome.failure = failure;
    } catch (...) {
        outcome.otherError = true;
    }
    co_return outcome;
}

template <typename T> inline Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

inline Outcome<bool> runVoid(QCoro::Task<void> task)
{
    return QCoro::waitFor(captureVoid(std::move(task)));
}

} // namespace
