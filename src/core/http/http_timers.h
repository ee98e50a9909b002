#pragma once

#include "core/http/http_failure.h"

#include <chrono>
#include <functional>
#include <memory>

// The time-out timers of requests, injectable so tests can let a time-out strike at once.
class HttpTimer
{
public:
    virtual ~HttpTimer() = default;
    // (Re)starts the countdown; `onTimeout` runs once when it strikes.
    virtual void start(std::chrono::milliseconds timeout, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
};

class HttpTimers
{
public:
    virtual ~HttpTimers() = default;
    // One timer for the time-out of `kind` (connection, send or receive) of one request.
    virtual std::unique_ptr<HttpTimer> create(HttpFailureKind kind) = 0;
    // The timer of a request's overall deadline (its failure is a receive time-out).
    virtual std::unique_ptr<HttpTimer> createDeadline() = 0;

    // Timers on the event loop.
    static std::shared_ptr<HttpTimers> system();
};
