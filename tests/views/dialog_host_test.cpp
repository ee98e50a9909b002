/*
 * Drives the dialog host with a clock fired by hand and records the answer of each dialog as it
 * arrives. A show returns a result, watch waits for it in a detached coroutine, and close supplies
 * the value. An answer is read after settle has let the coroutine resume, while the exit of a
 * dialog is over only when the timers fire, so the two can be checked apart. The confirm tests
 * then turn raw results into outcomes and inspect the properties handed to the view.
 */
#include "core/async/detached.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"
#include "views/dialog_host.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    // Needed beside value: a dialog that ends with none leaves an invalid variant, which is also
    // what value holds before any answer.
    bool done = false;
    QVariant value;
};

// The outcome is shared between the caller and the coroutine, so a test may drop the returned
// pointer, or outlive the host, without leaving the other side a dangling one.
std::shared_ptr<Outcome> watch(DialogHost::Result result)
{
    auto outcome = std::make_shared<Outcome>();
    // The result and the outcome are passed as parameters, not captured: parameters are kept in
    // the coroutine's frame, whereas captures would die with the temporary lambda at the end of
    // this statement.
    runDetached(nullptr,
        [](DialogHost::Result result, std::shared_ptr<Outcome> outcome) -> QCoro::Task<void> {
            outcome->value = co_await wait(result);
            outcome->done = true;
        }(result, outcome));
    return outcome;
}

// The name alone picks the file: "A" becomes qrc:/Tonvale/Views/qml/A.qml.
DialogContent view(const char *name)
{
    return DialogContent{QString::fromLatin1(name), {}};
}

TEST(DialogHost, CloseCompletesWithTheResultAndClearsAfterTheExit)
{
    // Declared before the host, so the clock outlives the timers the host took from its factory.
    ManualClock timers;
    DialogHost host(timers.factory());
    const auto first = watch(host.show(view("A"), true, false));
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(host.isOpen());
    EXPECT_TRUE(host.centerWhenWide());
    EXPECT_FALSE(host.centerWhenTall());
    EXPECT_EQ(host.contentUrl().toString(), "qrc:/Tonvale/Views/qml/A.qml");

    host.close(true);
    settle();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(first->value, QVariant(true));
    // Open ends with the close itself, visible only with the exit timer, so between the two the
    // host is visible but not open.
    EXPECT_FALSE(host.isOpen());
    EXPECT_TRUE(host.isVisible()) << "still animating out";
    timers.fireAll();
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(host.hasContent());

    // A second close of the same dialog changes nothing.
    host.close(false);
    timers.fireAll();
    EXPECT_EQ(first->value, QVariant(true));
}

TEST(DialogHost, ShowingOverAnOpenDialogEndsTheFirstWithNoneAndKeepsTheLayer)
{
    ManualClock timers;
    DialogHost host(timers.factory());
    const auto first = watch(host.show(view("A")));
    const auto second = watch(host.show(view("B")));
    settle();
    // A is answered as soon as B is requested, although A's content stays until its exit has run.
    EXPECT_TRUE(first->done);
    EXPECT_FALSE(first->value.isValid());
    EXPECT_FALSE(second->done);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.content()->view, "A") << "B waits for A's exit";

    // A third show while B waits: B never appears and ends with none too.
    const auto third = watch(host.show(view("C")));
    settle();
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(second->value.isValid());

    // C took B's place in the queue, so running out A's exit installs C directly.
    timers.fireAll();
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(host.isOpen());
    EXPECT_EQ(host.content()->view, "C");
    host.close(QStringLiteral("picked"));
    settle();
    EXPECT_EQ(third->value.toString(), "picked");
}

TEST(DialogHost, ALateCloseNeverClearsTheDialogShownAfterIt)
{
    ManualClock timers;
    DialogHost host(timers.factory());
    watch(host.show(view("A")));
    const auto second = watch(host.show(view("B"))); // waits 200 ms
    host.close(); // dismisses A again while B waits
    timers.fireAll(); // B installed, then the close's clearing runs
    settle();
    ASSERT_TRUE(host.hasContent());
    EXPECT_EQ(host.content()->view, "B");
    EXPECT_TRUE(host.isVisible());
    EXPECT_FALSE(second->done) << "B's result is still to come";
    host.close(false);
    settle();
    EXPECT_TRUE(second->done);
    EXPECT_EQ(second->value, QVariant(false));
}

TEST(DialogHost, ADismissalAndTheHostGoingAwayAnswerNone)
{
    // Lives outside the block, so B's answer can still be read after the host has been destroyed.
    std::shared_ptr<Outcome> pending;
    {
        ManualClock timers;
        DialogHost host(timers.factory());
        const auto dismissed = watch(host.show(view("A")));
        host.close(); // the barrier tap
        settle();
        EXPECT_TRUE(dismissed->done);
        EXPECT_FALSE(dismissed->value.isValid());
        EXPECT_FALSE(confirmOutcome(dismissed->value).confirmed);
        // Finishes A's exit first, so that B is shown on an empty host and not queued behind A.
        timers.fireAll();
        pending = watch(host.show(view("B")));
    }
    settle();
    EXPECT_TRUE(pending->done);
    EXPECT_FALSE(pending->value.isValid());
}

TEST(ConfirmDialog, OutcomesOfItsButtons)
{
    struct Case
    {
        QVariant result;
        ConfirmOutcome expected;
    };
    // Only a real bool true confirms, either bare or under "confirmed" in a map. The text "true",
    // the number 1 and "yes" would all convert to true with toBool(), so these rows pin down that
    // no conversion takes place. The option's state is kept even when the dialog was not
    // confirmed.
    const Case cases[] = {
        {QVariant(true), {true, false}},
        {QVariant(false), {false, false}},
        {QVariant(), {false, false}},
        {QVariantMap{{"confirmed", true}, {"optionChecked", true}}, {true, true}},
        {QVariantMap{{"confirmed", false}, {"optionChecked", true}}, {false, true}},
        {QVariantMap{{"confirmed", "true"}}, {false, false}},
        {QVariant(1), {false, false}},
        {QVariant(QStringLiteral("yes")), {false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(confirmOutcome(c.result), c.expected) << c.result.toString().toStdString();

    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QStringLiteral("Warning");
    dialog.confirmText = QStringLiteral("Remove");
    // A snapshot of the properties; the changes made to the dialog further down need a new call of
    // content().
    const QVariantMap single = dialog.content().properties;
    EXPECT_EQ(single.value("cancelText").toString(), "") << "no secondary button";
    EXPECT_EQ(single.value("type").toInt(), 2);
    dialog.cancelText = QStringLiteral("Cancel");
    dialog.cancelEnabled = false;
    EXPECT_EQ(dialog.content().properties.value("cancelText").toString(), "Cancel");
    EXPECT_FALSE(dialog.content().properties.value("cancelEnabled").toBool());
}

TEST(ConfirmDialog, IsAlwaysCentred)
{
    ManualClock timers;
    DialogHost host(timers.factory());
    // The optional stays empty until confirm returns, which tells "no answer yet" from "answered
    // with Cancel".
    auto outcome = std::make_shared<std::optional<ConfirmOutcome>>();
    runDetached(nullptr,
        [](DialogHost &host,
            std::shared_ptr<std::optional<ConfirmOutcome>> outcome) -> QCoro::Task<void> {
            ConfirmDialog dialog;
            dialog.title = QStringLiteral("Tips");
            *outcome = co_await confirm(host, dialog);
        }(host, outcome));
    // Can be checked without settle, because the coroutine runs up to its first wait inside
    // runDetached.
    EXPECT_TRUE(host.centerWhenWide());
    EXPECT_TRUE(host.centerWhenTall());
    EXPECT_EQ(host.content()->view, "ConfirmDialog");
    host.close(false); // the secondary button
    settle();
    ASSERT_TRUE(outcome->has_value());
    EXPECT_FALSE((*outcome)->confirmed) << "Cancel never confirms";
}

} // namespace
