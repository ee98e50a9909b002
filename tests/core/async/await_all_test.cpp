#include "core/async/async_primitives.h"
#include "core/async/await_all.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

template <typename T> QCoro::Task<T> valueOf(std::shared_ptr<AsyncCompletion<T>> completion)
{
    co_return co_await wait(completion);
}

std::exception_ptr errorNamed(const char *name)
{
    return std::make_exception_ptr(std::runtime_error(name));
}

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST(AwaitAll, AnswersEveryValueInArgumentOrder)
{
    auto number = AsyncCompletion<int>::create();
    auto text = AsyncCompletion<QString>::create();
    auto outcome = start(awaitAll(valueOf(number), valueOf(text)));
    // The second ends first: the answer still keeps the argument order.
    text->complete(QStringLiteral("b"));
    number->complete(7);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(*outcome->value, std::make_tuple(7, QStringLiteral("b")));
}

TEST(AwaitAll, FailsWithTheFirstFailureOnlyOnceEveryTaskHasEnded)
{
    auto first = AsyncCompletion<int>::create();
    auto second = AsyncCompletion<int>::create();
    auto third = AsyncCompletion<int>::create();
    auto outcome = start(awaitAll(valueOf(first), valueOf(second), valueOf(third)));
    // A later argument failing earlier does not win, and no failure ends the wait while a task
    // still runs.
    third->fail(errorNamed("third"));
    first->fail(errorNamed("first"));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    second->complete(2);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(messageOf(outcome->error), QStringLiteral("first"));
}

namespace {
template <typename T> QCoro::Task<T> takenFrom(std::shared_ptr<AsyncCompletion<T>> completion)
{
    co_return co_await takeWhenDone(completion);
}
} // namespace

// The one waiter that takes the value gets it whole: a list that shared its data with the copy
// kept in the completion would be copied element by element at its first change.
TEST(AsyncCompletion, TheWaiterThatTakesGetsTheValueNotASharedCopy)
{
    auto completion = AsyncCompletion<QList<int>>::create();
    QList<int> sent{1, 2, 3};
    const int *data = sent.constData();
    auto taken = start(takenFrom(completion));
    completion->complete(std::move(sent));
    ASSERT_TRUE(spinUntil([&] { return taken->done; }));
    ASSERT_TRUE(taken->value);
    EXPECT_EQ(*taken->value, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(taken->value->isDetached());
    EXPECT_EQ(taken->value->constData(), data);

    auto shared = AsyncCompletion<QList<int>>::create();
    shared->complete(QList<int>{4, 5});
    const QList<int> waited = wait(valueOf(shared));
    EXPECT_EQ(waited, (QList<int>{4, 5}));
}
