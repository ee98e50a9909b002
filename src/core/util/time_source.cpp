/*
 * Supplies the system clock and event-loop timers. Both sleep and factory go through the virtual
 * createTimer, so a subclass that overrides it controls them too.
 */
#include "core/util/time_source.h"

#include "core/async/async_primitives.h"
#include "core/util/qt_timer.h"

QDateTime TimeSource::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> TimeSource::createTimer()
{
    return std::make_unique<QtTimer>();
}

TimerFactory TimeSource::factory()
{
    return [this] { return createTimer(); };
}

QCoro::Task<void> TimeSource::sleep(std::chrono::milliseconds delay)
{
    auto done = AsyncCompletion<bool>::create();
    // Lives in the coroutine's frame across the co_await; a timer destroyed earlier would never
    // complete `done`.
    std::shared_ptr<Timer> timer = createTimer();
    timer->startOnce(
        std::max(delay, std::chrono::milliseconds{0}), [done] { done->complete(true); });
    co_await wait(done);
}

std::shared_ptr<TimeSource> TimeSource::system()
{
    static const auto source = std::make_shared<TimeSource>();
    return source;
}
