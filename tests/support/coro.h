#include "core/async/detached.h"
#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// The one way tests run coroutines. QCoro 0.8 has no test helpers, and its waitFor never
// returns when the task throws (its nested loop is not quit), so every task is collected by a
// coroutine that catches.

// What became of a started task.
template <typename T> struct Outcome
{
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Starts the task and returns at its first wait; the outcome fills in when it ends.
template <typename T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    runDetached(nullptr, collect(std::move(task), outcome));
    return outcome;
}

// Turns the event loop until `done` or the real-time limit passes (network and thread waits,
// never timers: those are driven by hand). Between events the thread sleeps (a busy loop takes a
// core from the threads and peers it waits for); a short tick wakes it to ask `done` again when
// what it reads changes without an event.
template <typename Predicate> bool spinUntil(Predicate done, int limitMs = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(5);
    while (!done()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        // Asleep until something comes, then a turn of the loop as before: what is pending is
        // handled (up to 10 ms) before `done` is asked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the task to its end in a nested loop: its value, or its exception rethrown.
template <typename T> T wait(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    QCoro::waitFor(collect(std::move(task), outcome));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}
