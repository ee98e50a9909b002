/*
 * Calls handlers across a named channel with two sides, app and host, and checks the answers, the
 * errors and the timing. The side passed to setHandler() is the one that answers, while the side
 * passed to invoke() is the caller, so a call from app runs the host's handler. Handlers are
 * coroutines, and their results or exceptions come back through the returned task.
 */
#include "core/channel/method_channel.h"

#include "support/coro.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The code and text of the error the task fails with, or "no error".
QCoro::Task<QString> errorCodeOf(QCoro::Task<QVariant> task)
{
    try {
        co_await std::move(task);
    } catch (const MethodChannelError &e) {
        // The code is joined with the text so that one comparison checks both.
        co_return e.code() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("no error");
}

TEST(MethodChannel, RoundTripBetweenTheTwoSides)
{
    // One name gives one channel object, handlers included, so each test takes a name of its own.
    auto &channel = MethodChannel::named(QStringLiteral("test/round-trip"));
    QStringList hostCalls;
    channel.setHandler(
        MethodChannel::Side::host, [&](QString method, QVariantMap args) -> QCoro::Task<QVariant> {
            hostCalls << method;
            co_return QVariant(args.value("width").toDouble() * 2);
        });
    channel.setHandler(
        MethodChannel::Side::app, [](QString method, QVariantMap args) -> QCoro::Task<QVariant> {
            co_return QVariant(method + ":" + args.value("type").toString());
        });
    EXPECT_EQ(&channel, &MethodChannel::named(QStringLiteral("test/round-trip")));

    // The app calls, the host's handler answers: 300.0 doubled is 600.0.
    const QVariant fromHost = wait(
        channel.invoke(MethodChannel::Side::app, "showStatusItems", QVariantMap{{"width", 300.0}}));
    EXPECT_EQ(fromHost.toDouble(), 600.0);
    EXPECT_EQ(hostCalls, QStringList({"showStatusItems"}));

    const QVariant fromApp = wait(
        channel.invoke(MethodChannel::Side::host, "playControl", QVariantMap{{"type", "next"}}));
    EXPECT_EQ(fromApp.toString(), "playControl:next");
}

TEST(MethodChannel, MissingHandlerAndHandlerErrorsAreReported)
{
    auto &channel = MethodChannel::named(QStringLiteral("test/errors"));
    // No handler is set on this channel yet, so the call fails through its task and not at
    // invoke().
    EXPECT_TRUE(wait(errorCodeOf(channel.invoke(MethodChannel::Side::app, "nothing")))
                    .startsWith("missingPlugin: No implementation found for method nothing"));
    channel.setHandler(MethodChannel::Side::app, [](QString, QVariantMap) -> QCoro::Task<QVariant> {
        throw std::runtime_error("broken");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the handler's call directly and not through the task.
        co_return QVariant();
    });
    EXPECT_EQ(wait(errorCodeOf(channel.invoke(MethodChannel::Side::host, "call"))),
        "error: broken");
}

TEST(MethodChannel, AnswerNeverArrivesInsideTheCall)
{
    auto &channel = MethodChannel::named(QStringLiteral("test/later"));
    bool ran = false;
    channel.setHandler(
        MethodChannel::Side::host, [&](QString, QVariantMap) -> QCoro::Task<QVariant> {
            ran = true;
            co_return QVariant(1);
        });
    // The handler must not have run when invoke() returns; waiting on the task lets the loop run
    // it.
    auto task = channel.invoke(MethodChannel::Side::app, "x");
    EXPECT_FALSE(ran);
    EXPECT_EQ(wait(std::move(task)).toInt(), 1);
    EXPECT_TRUE(ran);
}

} // namespace
