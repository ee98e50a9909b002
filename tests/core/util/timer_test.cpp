#include "core/util/qt_timer.h"
#include "core/util/time_source.h"

#include "support/coro.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(ManualClockTimers, ARepeatingTimerStrikesOncePerIntervalPassedAtItsOwnTimes)
{
    ManualClock clock;
    std::unique_ptr<Timer> tick = clock.createTimer();
    std::unique_ptr<Timer> once = clock.createTimer();
    std::vector<std::pair<char, qint64>> seen;
    tick->startRepeating(300ms, [&] { seen.push_back({'r', clock.elapsedMs()}); });
    once->startOnce(450ms, [&] { seen.push_back({'o', clock.elapsedMs()}); });
    const QDateTime start = clock.now();

    clock.advanceMs(1000);
    const std::vector<std::pair<char, qint64>> expected{
        {'r', 300}, {'o', 450}, {'r', 600}, {'r', 900}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(clock.now(), start.addMSecs(1000));
    EXPECT_TRUE(tick->isActive());
    EXPECT_FALSE(once->isActive());
    // The next tick is due 1200 ms after the start, not 300 ms after the move.
    clock.advanceMs(199);
    EXPECT_EQ(seen.size(), 4u);
    clock.advanceMs(1);
    EXPECT_EQ(seen.back(), std::make_pair('r', qint64(1200)));
}

TEST(ManualClockTimers, StopAndRestartInsideTheActionTakeEffect)
{
    struct Case
    {
        const char *name;
        bool repeating;
        bool restart; // restart for 100 ms, else stop
        std::vector<qint64> expected;
    };
    const Case cases[] = {
        {"repeating, stopped", true, false, {200}},
        {"repeating, restarted", true, true, {200, 300, 400, 500}},
        {"one-shot, restarted", false, true, {200, 300, 400, 500}},
    };
    for (const Case &c : cases) {
        ManualClock clock;
        std::unique_ptr<Timer> timer = clock.createTimer();
        std::vector<qint64> seen;
        std::function<void()> again = [&] {
            seen.push_back(clock.elapsedMs());
            if (c.restart)
                timer->startOnce(100ms, again);
            else
                timer->stop();
        };
        if (c.repeating)
            timer->startRepeating(200ms, again);
        else
            timer->startOnce(200ms, again);
        clock.advanceMs(500);
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(timer->isActive(), c.restart) << c.name;
    }
}

TEST(ManualClockTimers, ARestartMovesTheDeadlineAndATimerDestroyedInItsActionIsLeftAlone)
{
    ManualClock clock;
    std::unique_ptr<Timer> timer = clock.createTimer();
    int runs = 0;
    timer->startOnce(500ms, [&] { ++runs; });
    clock.advanceMs(400);
    timer->startOnce(500ms, [&] { ++runs; });
    clock.advanceMs(400);
    EXPECT_EQ(runs, 0) << "the restart counts from its own start";
    clock.advanceMs(100);
    EXPECT_EQ(runs, 1);

    timer->startRepeating(100ms, [&] {
        ++runs;
        timer.reset();
    });
    clock.advanceMs(1000);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clock.activeCount(), 0);
}

TEST(ManualClockTimers, SettingTheTimeOfDayStrikesNothing)
{
    ManualClock clock;
    std::unique_ptr<Timer> timer = clock.createTimer();
    int runs = 0;
    timer->startOnce(1000ms, [&] { ++runs; });
    const QDateTime later = clock.now().addDays(1);
    clock.set(later);
    EXPECT_EQ(clock.now(), later);
    EXPECT_EQ(runs, 0);
    clock.advanceMs(1000);
    EXPECT_EQ(runs, 1);
}

TEST(QtTimerTest, RunsOnceOrRepeatsOnTheEventLoopUntilStoppedInsideItsAction)
{
    QtTimer once;
    int onceRuns = 0;
    once.startOnce(0ms, [&] { ++onceRuns; });
    EXPECT_TRUE(once.isActive());
    ASSERT_TRUE(spinUntil([&] { return onceRuns == 1; }));
    EXPECT_FALSE(once.isActive());

    QtTimer repeating;
    int ticks = 0;
    repeating.startRepeating(0ms, [&] {
        if (++ticks == 3)
            repeating.stop();
    });
    ASSERT_TRUE(spinUntil([&] { return !repeating.isActive(); }));
    EXPECT_EQ(ticks, 3);
    settle();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(onceRuns, 1);
}

TEST(QtTimerTest, ARestartInsideTheActionRunsTheNewActionAndADestroyedTimerIsSafe)
{
    QtTimer timer;
    std::vector<int> seen;
    timer.startRepeating(0ms, [&] {
        seen.push_back(1);
        timer.startOnce(0ms, [&] { seen.push_back(2); });
    });
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(timer.isActive());

    auto owned = std::make_unique<QtTimer>();
    bool ran = false;
    owned->startOnce(0ms, [&] {
        ran = true;
        owned.reset();
    });
    ASSERT_TRUE(spinUntil([&] { return ran; }));
    EXPECT_EQ(owned, nullptr);
}

TEST(TimeSourceTest, SleepResumesInALaterTurnEvenForNoDelay)
{
    ManualClock clock;
    auto outcome = start(clock.sleep(0ms));
    EXPECT_FALSE(outcome->done);
    ASSERT_EQ(clock.activeCount(), 1);
    clock.advanceMs(0);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));

    auto real = start(TimeSource::system()->sleep(-5ms));
    EXPECT_FALSE(real->done);
    ASSERT_TRUE(spinUntil([&] { return real->done; }));
}

} // namespace
