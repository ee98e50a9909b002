// The exit sequence with stand-ins for the parts it stops: the order of its steps, the forced
// queue save and the quit 1.3 seconds later.
#include "shell/window/exit_sequence.h"

#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Writes down each callback in the order it is called. The callbacks capture this object by
// address, so it must stay in place and outlive the sequence; the tests declare it first for that
// reason.
struct Recorder
{
    QStringList steps;
    // Not owned, and null until the sequence asks for a timer.
    ManualTimer *timer = nullptr;
    bool failStop = false;

    ExitSequence::Environment environment()
    {
        ExitSequence::Environment env;
        env.closeDialog = [this] { steps << "close dialog"; };
        env.showLoading = [this](const QString &text) { steps << "loading " + text; };
        env.stopPlayer = [this]() -> QCoro::Task<void> {
            steps << "stop player";
            // The step is noted before the throw, and the exception reaches the sequence only when
            // it awaits the task.
            if (failStop)
                throw std::runtime_error("renderer gone");
            co_return;
        };
        env.stopMediaControls = [this]() -> QCoro::Task<void> {
            steps << "stop media controls";
            co_return;
        };
        env.saveQueue = [this]() -> QCoro::Task<void> {
            steps << "save queue";
            co_return;
        };
        env.quit = [this] { steps << "quit"; };
        env.makeTimer = [this] {
            auto made = std::make_unique<ManualTimer>();
            // The address is kept before ownership passes to the sequence, so the test can still
            // fire the timer.
            timer = made.get();
            return made;
        };
        return env;
    }
};

TEST(ExitSequence, StopsSavesAndQuitsAfterTheDelay)
{
    Recorder r;
    ExitSequence exit(r.environment());
    wait(exit.run());
    EXPECT_TRUE(exit.running());
    // The exact list also shows that quit has not been called yet: it comes only once the timer
    // fires.
    EXPECT_EQ(r.steps,
        (QStringList{"close dialog", "loading Exiting app...", "stop player",
            "stop media controls", "save queue"}));
    ASSERT_TRUE(r.timer->isActive());
    EXPECT_EQ(r.timer->delayMs(), 1300);
    r.timer->fire();
    EXPECT_EQ(r.steps.last(), QStringLiteral("quit"));
}

TEST(ExitSequence, APlayerThatFailsToStopDoesNotKeepTheQueueUnsaved)
{
    LogCapture log;
    Recorder r;
    r.failStop = true;
    ExitSequence exit(r.environment());
    wait(exit.run());
    EXPECT_TRUE(r.steps.contains(QStringLiteral("save queue")));
    EXPECT_TRUE(r.timer->isActive());
    EXPECT_TRUE(log.contains(QStringLiteral("renderer gone")));
}

TEST(ExitSequence, RunsOnce)
{
    Recorder r;
    ExitSequence exit(r.environment());
    wait(exit.run());
    // Counted after the first run, so any step repeated by the second run or by exitApplication()
    // changes the number.
    const qsizetype steps = r.steps.size();
    wait(exit.run());
    exit.exitApplication();
    EXPECT_EQ(r.steps.size(), steps);
}

TEST(ExitSequence, WithoutAPlayerTheSequenceGoesOn)
{
    Recorder r;
    ExitSequence::Environment env = r.environment();
    // An empty callback means there is no player, so the sequence has to test it before calling.
    env.stopPlayer = nullptr;
    ExitSequence exit(env);
    wait(exit.run());
    EXPECT_TRUE(r.steps.contains(QStringLiteral("stop media controls")));
    EXPECT_TRUE(r.steps.contains(QStringLiteral("save queue")));
}

} // namespace
