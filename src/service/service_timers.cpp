/*
 * Makes a pause awaitable: the timer's callback completes the completion that the suspended
 * coroutine waits on, and the frame keeps the timer alive until then.
 */
#include "service/service_timers.h"

#include "core/async/async_primitives.h"

QCoro::Task<void> ServiceTimers::sleep(std::chrono::milliseconds delay)
{
    auto done = AsyncCompletion<bool>::create();
    std::shared_ptr<SingleShotTimer> timer = createTimer();
    // A negative delay counts as zero.
    timer->start(
        static_cast<int>(std::max<qint64>(0, delay.count())), [done] { done->complete(true); });
    co_await wait(done);
}

std::shared_ptr<ServiceTimers> ServiceTimers::system()
{
    static const auto timers = std::make_shared<ServiceTimers>();
    return timers;
}
