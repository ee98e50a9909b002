// The heap trimmer: one trim after the last of a burst of requests, none without a trimmer.
#include "core/util/heap_trimmer.h"
#include "core/util/registered.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

TEST(HeapTrimmer, TrimsOnceAfterTheLastRequestOfABurst)
{
    auto owned = std::make_unique<ManualTimer>();
    ManualTimer *timer = owned.get();
    int trims = 0;
    Registered<HeapTrimmer> trimmer{std::move(owned), [&] { ++trims; }};
    requestHeapTrim();
    requestHeapTrim();
    trimmer->request();
    EXPECT_EQ(trims, 0) << "nothing while the work goes on";
    EXPECT_EQ(timer->delayMs(), HeapTrimmer::kDelayMs);
    EXPECT_EQ(timer->starts(), 3) << "each request waits the whole delay again";
    timer->fire();
    EXPECT_EQ(trims, 1);
    EXPECT_FALSE(trimmer->isPending());
    timer->fire();
    EXPECT_EQ(trims, 1);
    requestHeapTrim();
    timer->fire();
    EXPECT_EQ(trims, 2) << "a later burst trims again";
}

TEST(HeapTrimmer, ARequestWithoutATrimmerDoesNothing)
{
    requestHeapTrim();
    HeapTrimmer::systemTrim(); // the allocator's own: harmless at any time
    SUCCEED();
}
