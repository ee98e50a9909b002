/*
 * Drives a ToastHost with no window and no real waiting: the ManualClock's factory records the
 * timers the host makes, and the tests fire them by hand. The notice's timer exists as soon as the
 * host does, and each toast then adds its own, so timers.started[n] belongs to the nth toast
 * shown. The tests that pass a null factory fire no timer.
 */
#include "support/manual_clock.h"
#include "views/toast_host.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QStringList messages(const ToastHost &host)
{
    QStringList list;
    for (const QVariant &toast : host.toasts())
        list << toast.toMap().value("message").toString();
    return list;
}

TEST(ToastHost, EachToastKeepsItsOwnTime)
{
    ManualClock timers;
    ToastHost host(timers.factory());
    host.showSuccessToast(QStringLiteral("one"));
    host.showWarningToast(QStringLiteral("two"));
    host.showErrorToast(QStringLiteral("three"));
    ASSERT_EQ(timers.started.size(), 4u); // the notice's, then one per toast
    EXPECT_EQ(messages(host), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(host.toasts()[1].toMap().value("kind").toInt(), int(ToastKind::warning));
    // The notice's timer is exempt: no notice has been shown, so its delay need not be kToastMs.
    for (ManualTimer *timer : timers.started)
        EXPECT_TRUE(timer == timers.started[0] || timer->delayMs() == ToastHost::kToastMs);

    ManualTimer *first = timers.started[1];
    first->fire(); // the first toast's 2.5 s are over: it fades
    EXPECT_TRUE(host.toasts()[0].toMap().value("closing").toBool());
    EXPECT_FALSE(host.toasts()[1].toMap().value("closing").toBool());
    // One timer serves both stages: its first shot marks the toast as closing and sets the timer
    // to kFadeMs, and its second removes the toast.
    EXPECT_EQ(first->delayMs(), ToastHost::kFadeMs);
    first->fire();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(host), (QStringList{"two", "three"})) << "the others stay";
}

TEST(ToastHost, AnErrorWithoutAMessageReadsUnknownError)
{
    ToastHost host(nullptr);
    host.showErrorToast();
    ASSERT_EQ(host.toasts().size(), 1);
    EXPECT_EQ(host.toasts()[0].toMap().value("message").toString(), "Unknown Error");
    EXPECT_EQ(host.toasts()[0].toMap().value("kind").toInt(), int(ToastKind::error));
}

TEST(ToastHost, ASecondNoticeTakesOverTheFirstAndStartsItsTimeAgain)
{
    ManualClock timers;
    ToastHost host(timers.factory());
    // Fetched before any notice is shown; both calls below run on this same timer.
    ManualTimer *notice = timers.started[0];
    host.showNotice(QStringLiteral("Connecting to the server"));
    EXPECT_TRUE(host.noticeShown());
    EXPECT_EQ(notice->delayMs(), ToastHost::kNoticeMs);
    host.showNotice(QStringLiteral("second"));
    EXPECT_EQ(host.notice(), "second");
    EXPECT_TRUE(notice->isActive());
    // A single shot ends the notice, where a toast needs two.
    notice->fire();
    EXPECT_FALSE(host.noticeShown());
    EXPECT_TRUE(host.toasts().isEmpty()) << "a notice is no toast";
}

TEST(ToastHost, LoadingIsReplacedInPlaceAndOneDismissalEndsIt)
{
    ToastHost host(nullptr);
    host.dismissLoading(); // nothing shown: nothing happens
    EXPECT_FALSE(host.loadingShown());
    host.showLoading();
    EXPECT_EQ(host.loadingMessage(), "Loading...");
    // Called without a fraction, the progress reads below 0, outside the range a given fraction is
    // held to.
    EXPECT_LT(host.loadingProgress(), 0);
    host.showLoading(QStringLiteral("1/3"), 0.25);
    EXPECT_TRUE(host.loadingShown());
    EXPECT_EQ(host.loadingMessage(), "1/3");
    EXPECT_DOUBLE_EQ(host.loadingProgress(), 0.25);
    host.showLoading(QStringLiteral("x"), 7.0);
    EXPECT_DOUBLE_EQ(host.loadingProgress(), 1.0) << "a fraction stays within 0..1";
    // showLoading has run three times by now, yet one dismissal is enough: the calls are not
    // counted.
    host.dismissLoading();
    EXPECT_FALSE(host.loadingShown());
}

} // namespace
