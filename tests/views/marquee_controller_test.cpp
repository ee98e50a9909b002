/*
 * Checks the arithmetic of a scrolling text and then plays the controller through its passes
 * without waiting in real time. The controller alternates between a single timer, used for the
 * start delay and the pauses, and an animation that moves the offset. Tests fire the timer by hand
 * and set the animation's time directly; no event loop runs, so nothing moves in between. Sizes
 * are set before begin in each case, and the first fire is what measures them and decides whether
 * to scroll.
 */
#include "views/marquee/marquee_controller.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

TEST(MarqueeTiming, DistanceAndDurationOfOnePass)
{
    struct Case
    {
        std::optional<double> text, box;
        MarqueeMode mode;
        int baseMs;
        double distance;
        int durationMs;
    };
    // The durations follow baseMs * distance / 300 with the fraction dropped. In infinity mode 16
    // is added to the overshoot: 400 - 300 + 16 would be 116, but the distance is the whole text
    // plus 16, so 416, and 10000 * 416 / 300 gives 13866. The other modes travel just the
    // overshoot, 100, for 3333. A text that fits has distance 0 and 1000 ms, while an unmeasured
    // one keeps the base duration.
    const Case cases[] = {
        {400, 300, MarqueeMode::infinity, 10000, 416, 13866},
        {400, 300, MarqueeMode::toEnd, 10000, 100, 3333},
        {400, 300, MarqueeMode::reverse, 3000, 100, 1000},
        {450, 0, MarqueeMode::toEnd, 10000, 450, 15000},
        {450, 300, MarqueeMode::toEnd, 10000, 150, 5000},
        {300, 300, MarqueeMode::infinity, 10000, 0, 1000}, // fits
        {std::nullopt, 300, MarqueeMode::infinity, 10000, 0, 10000}, // not measured
        {400, std::nullopt, MarqueeMode::toEnd, 3000, 0, 3000},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(marqueeOverflow(c.text, c.box, c.mode), c.distance);
        // An unmeasured size is printed as -1 when a case fails.
        EXPECT_EQ(marqueeScrollDuration(c.baseMs, c.text, c.box, c.mode), c.durationMs)
            << c.text.value_or(-1) << " in " << c.box.value_or(-1);
    }
}

namespace {
struct Marquee
{
    // The raw pointer is kept before the controller takes ownership, so the test can still fire
    // the timer. This relies on timer being declared before controller, because members are
    // initialised in declaration order.
    explicit Marquee(MarqueeController::Mode mode, int repeat = -1)
        : timer(new ManualTimer)
        , controller(std::unique_ptr<Timer>(timer))
    {
        controller.setMode(mode);
        controller.setRepeatCount(repeat);
        controller.setStartDelay(2000);
        controller.setBaseDuration(10000);
    }
    void finishPass()
    {
        QVariantAnimation &animation = controller.animation();
        // Setting the time to the end of the current direction finishes the animation: that is the
        // full duration when running forward but 0 when running backward.
        animation.setCurrentTime(
            animation.direction() == QAbstractAnimation::Forward ? animation.duration() : 0);
    }
    ManualTimer *timer; // owned by the controller
    MarqueeController controller;
};
} // namespace

TEST(MarqueeController, ATextThatFitsNeverScrolls)
{
    Marquee m(MarqueeController::Mode::Infinity);
    m.controller.setSizes(200, 300);
    m.controller.begin();
    // The delay is started even for a text that fits; only the fire compares 200 with 300 and
    // finds nothing to scroll.
    ASSERT_TRUE(m.timer->isActive());
    m.timer->fire();
    EXPECT_FALSE(m.controller.overflowing());
    EXPECT_FALSE(m.controller.scrolling());
    EXPECT_FALSE(m.timer->isActive());
}

TEST(MarqueeController, ARepeatCountOfZeroNeverMeasures)
{
    Marquee m(MarqueeController::Mode::Infinity, 0);
    m.controller.setSizes(400, 300);
    m.controller.begin();
    // With no pass allowed, begin does not even start the delay, so there is no later moment at
    // which the sizes would be measured.
    EXPECT_FALSE(m.timer->isActive());
    EXPECT_FALSE(m.controller.scrolling());
}

TEST(MarqueeController, ThreePassesPausingOneSecondAndEndingAtTheStart)
{
    Marquee m(MarqueeController::Mode::Infinity, 3);
    m.controller.setSizes(400, 300);
    m.controller.begin();
    ASSERT_TRUE(m.timer->isActive());
    EXPECT_EQ(m.timer->delayMs(), 2000); // the start delay
    m.timer->fire();
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(m.controller.scrolling()) << pass;
        EXPECT_TRUE(m.controller.overflowing());
        EXPECT_EQ(m.controller.animation().duration(), 13866);
        // Half of 13866 ms, so the offset is half of 416, 208.
        m.controller.animation().setCurrentTime(6933);
        EXPECT_NEAR(m.controller.offset(), 208, 0.5);
        m.finishPass();
        EXPECT_EQ(m.controller.passCount(), pass);
        if (pass < 3) {
            ASSERT_TRUE(m.timer->isActive());
            EXPECT_EQ(m.timer->delayMs(), 1000); // the pause before the next pass
            // During the pause the text rests at the far end; it jumps back to 0 only when the
            // next pass starts.
            EXPECT_NEAR(m.controller.offset(), 416, 0.5);
            m.timer->fire();
            EXPECT_EQ(m.controller.offset(), 0.0);
        }
    }
    // The last pass differs from the others: no pause follows and the offset returns to 0 at once
    // instead of resting at 416.
    EXPECT_FALSE(m.controller.scrolling());
    EXPECT_FALSE(m.timer->isActive());
    EXPECT_EQ(m.controller.offset(), 0.0);
}

TEST(MarqueeController, ToEndScrollsOnceAndStaysAtTheEnd)
{
    Marquee m(MarqueeController::Mode::ToEnd);
    m.controller.setStartDelay(1000);
    m.controller.setBaseDuration(3000);
    m.controller.setSizes(400, 300);
    m.controller.begin();
    EXPECT_EQ(m.timer->delayMs(), 1000);
    m.timer->fire();
    // 3000 * 100 / 300 gives 1000 ms for the overshoot of 100.
    EXPECT_EQ(m.controller.animation().duration(), 1000);
    m.finishPass();
    EXPECT_DOUBLE_EQ(m.controller.offset(), 100);
    EXPECT_FALSE(m.timer->isActive());
    EXPECT_FALSE(m.controller.scrolling());
}

TEST(MarqueeController, ReverseRunsBackAndCountsAtTheStart)
{
    Marquee m(MarqueeController::Mode::Reverse, 2);
    m.controller.setSizes(400, 300);
    m.controller.begin();
    m.timer->fire();
    m.finishPass(); // at the end: no pass counted yet
    EXPECT_EQ(m.controller.passCount(), 0);
    // The timer also separates the two halves of a pass, so a full trip there and back takes two
    // fires and two finishes.
    m.timer->fire(); // runs back
    EXPECT_EQ(m.controller.animation().direction(), QAbstractAnimation::Backward);
    m.finishPass();
    EXPECT_EQ(m.controller.passCount(), 1);
    m.timer->fire();
    m.finishPass();
    m.timer->fire();
    m.finishPass();
    // With a repeat count of 2, four runs of the animation are needed. The last one ends at the
    // start, so the offset is already 0.
    EXPECT_EQ(m.controller.passCount(), 2);
    EXPECT_FALSE(m.timer->isActive());
    EXPECT_EQ(m.controller.offset(), 0.0);
}

TEST(MarqueeController, AnUpdateWithoutKeyRestartsAfterTheStartDelayAKeptKeyGoesOn)
{
    Marquee m(MarqueeController::Mode::Infinity);
    m.controller.setSizes(400, 300);
    m.controller.begin();
    m.timer->fire();
    m.controller.animation().setCurrentTime(5000);
    ASSERT_GT(m.controller.offset(), 0.0);

    // An invalid key counts as new content each time, so the running pass is dropped and the text
    // waits for the full start delay again.
    m.controller.setContentKey(QVariant()); // the parent rebuilt, no key
    EXPECT_FALSE(m.controller.scrolling());
    EXPECT_EQ(m.controller.offset(), 0.0);
    EXPECT_FALSE(m.controller.overflowing());
    ASSERT_TRUE(m.timer->isActive());
    EXPECT_EQ(m.timer->delayMs(), 2000);

    m.controller.setContentKey(QStringLiteral("song-1")); // a new key: restarts too
    m.timer->fire();
    m.controller.animation().setCurrentTime(5000);
    const double offset = m.controller.offset();
    m.controller.setContentKey(QStringLiteral("song-1")); // same key: keeps running
    EXPECT_TRUE(m.controller.scrolling());
    // Compared exactly, since even a restart that recomputed the position would show here.
    EXPECT_EQ(m.controller.offset(), offset);
    EXPECT_FALSE(m.timer->isActive());
}

// Sizes that change after the first measure: a text scrolling in a box that turns out wide
// enough stops at its start; a text that stops fitting scrolls after the start delay.
TEST(MarqueeController, SizesThatSettleLateDecideWhetherItScrolls)
{
    Marquee m(MarqueeController::Mode::Infinity);
    // Against a width of 0 the 95 wide text overflows, so the first measure starts a scroll that
    // the real width must undo.
    m.controller.setSizes(95, 0); // the box not laid out yet
    m.controller.begin();
    m.timer->fire();
    ASSERT_TRUE(m.controller.scrolling());
    m.controller.animation().setCurrentTime(500);
    m.controller.setSizes(95, 112);
    EXPECT_FALSE(m.controller.scrolling());
    EXPECT_FALSE(m.controller.overflowing());
    EXPECT_EQ(m.controller.offset(), 0);
    EXPECT_FALSE(m.timer->isActive());

    // 95 no longer fits in 60. The change itself only starts the delay; the scroll begins when the
    // timer fires.
    m.controller.setSizes(95, 60);
    ASSERT_TRUE(m.timer->isActive());
    m.timer->fire();
    EXPECT_TRUE(m.controller.scrolling());
    EXPECT_TRUE(m.controller.overflowing());
}

// Out of sight a line holds still: a pass under way pauses where it is, a pass that comes due
// starts paused, and both go on once the line is seen again.
TEST(MarqueeController, ALineOutOfSightHoldsStill)
{
    // The two modes continue differently after the first pass, from the start again or backward
    // from the end, and both must obey the pause.
    for (const auto mode : {MarqueeController::Mode::Infinity, MarqueeController::Mode::Reverse}) {
        SCOPED_TRACE(int(mode));
        Marquee m(mode);
        m.controller.setSizes(400, 300);
        m.controller.begin();
        m.timer->fire();
        ASSERT_TRUE(m.controller.scrolling());
        m.controller.animation().setCurrentTime(500);
        const double offset = m.controller.offset();
        m.controller.setShown(false);
        EXPECT_FALSE(m.controller.scrolling());
        EXPECT_EQ(m.controller.animation().state(), QAbstractAnimation::Paused);
        EXPECT_EQ(m.controller.offset(), offset);
        m.controller.setShown(true);
        EXPECT_TRUE(m.controller.scrolling());
        EXPECT_EQ(m.controller.animation().currentTime(), 500) << "on from where it stood";

        m.finishPass();
        ASSERT_TRUE(m.timer->isActive()); // the pause between passes
        // Hiding the line leaves the timer running. The pass that comes due is prepared but held,
        // so the text still counts as overflowing and showing it again is enough to start it.
        m.controller.setShown(false);
        m.timer->fire();
        EXPECT_FALSE(m.controller.scrolling()) << "the next pass waits";
        EXPECT_TRUE(m.controller.overflowing());
        m.controller.setShown(true);
        EXPECT_TRUE(m.controller.scrolling());
    }
}
