/*
 * Fires notices on the app-wide bus and checks who hears them, in what order and when. Listeners
 * are chosen by the C++ type of the notice, or hear all kinds through onAll(). fire() only queues,
 * so each test runs settle() before it reads its results. The bus is shared by the tests, and each
 * test ties its listeners to a local QObject whose end stops them.
 */
#include "core/event_bus/app_event_bus.h"

#include "support/event_loop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct ReportNotice
{
    int position;
};
struct ChangedNotice
{
    QString id;
};

TEST(AppEventBus, DeliversAsynchronouslyInOrderByKind)
{
    QObject ctx;
    QList<int> reports;
    QStringList changes;
    auto a = appEventBus().on<ReportNotice>(
        &ctx, [&](const ReportNotice &n) { reports << n.position; });
    auto b
        = appEventBus().on<ChangedNotice>(&ctx, [&](const ChangedNotice &n) { changes << n.id; });

    appEventBus().fire(ReportNotice{1});
    appEventBus().fire(ChangedNotice{"x"});
    appEventBus().fire(ReportNotice{2});
    // Both kinds were fired, yet nothing may arrive before the loop turns.
    EXPECT_TRUE(reports.isEmpty()) << "never delivered inside the call that fires";
    settle();
    EXPECT_EQ(reports, QList<int>({1, 2}));
    EXPECT_EQ(changes, QStringList({"x"}));
}

TEST(AppEventBus, NoticeBeforeAnyListenerIsLost)
{
    QObject ctx;
    appEventBus().fire(ReportNotice{7});
    // Delivers the notice while nobody listens, so the later listener finds nothing kept for it.
    settle();
    int got = 0;
    auto s = appEventBus().on<ReportNotice>(&ctx, [&](const ReportNotice &) { ++got; });
    settle();
    EXPECT_EQ(got, 0);
}

TEST(AppEventBus, CancelAndContextEndStopOnlyThatListener)
{
    int first = 0, second = 0, third = 0;
    QObject ctx;
    auto s1 = appEventBus().on<ReportNotice>(&ctx, [&](const ReportNotice &) { ++first; });
    auto s2 = appEventBus().on<ReportNotice>(&ctx, [&](const ReportNotice &) { ++second; });
    auto shortLived = std::make_unique<QObject>();
    auto s3
        = appEventBus().on<ReportNotice>(shortLived.get(), [&](const ReportNotice &) { ++third; });
    s1.cancel();
    // The end of the context object alone stops the third listener, without a cancel().
    shortLived.reset();
    appEventBus().fire(ReportNotice{1});
    settle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
}

TEST(AppEventBus, ListenerFiringDoesNotReenterOthers)
{
    QObject ctx;
    QStringList order;
    auto s1 = appEventBus().on<ReportNotice>(&ctx, [&](const ReportNotice &n) {
        order << QStringLiteral("a%1").arg(n.position);
        // The condition keeps the notice from firing itself again without end.
        if (n.position == 1)
            appEventBus().fire(ReportNotice{2});
    });
    auto s2 = appEventBus().on<ReportNotice>(
        &ctx, [&](const ReportNotice &n) { order << QStringLiteral("b%1").arg(n.position); });
    auto all = appEventBus().onAll(&ctx, [&](const std::any &) { order << QStringLiteral("*"); });
    appEventBus().fire(ReportNotice{1});
    settle();
    // Notice 2 is fired while the first listener handles notice 1, but b and * still get 1 before
    // anyone gets 2.
    EXPECT_EQ(order, QStringList({"a1", "b1", "*", "a2", "b2", "*"}));
}

} // namespace
