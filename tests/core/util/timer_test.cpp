#include "core/util/qt_timer.h"
#include "core/util/time_source.h"

#include "support/coro.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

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
    auto real = start(TimeSource::system()->sleep(-5ms));
    EXPECT_FALSE(real->done);
    ASSERT_TRUE(spinUntil([&] { return real->done; }));
}

} // namespace
