#include "core/async/async_primitives.h"
#include "core/async/detached.h"
#include "core/http/http_failure.h"
#include "core/log/app_logger.h"

#include "support/coro.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

QCoro::Task<int> failingAfter(std::shared_ptr<AsyncCompletion<int>> gate)
{
    co_return co_await wait(gate);
}

HttpFailure notFound()
{
    HttpFailure failure;
    failure.kind = HttpFailureKind::badResponse;
    failure.message = QStringLiteral("no such song");
    return failure;
}

// Every line the app's logger puts out while the object lives.
struct LoggedLines
{
    LoggedLines()
    {
        if (!appLogger().isInitialized())
            appLogger().init(false);
        QObject::connect(&appLogger(), &AppLogger::output, &receiver,
            [this](const QStringList &lines) { text += lines.join(QLatin1Char('\n')); });
    }
    QObject receiver;
    QString text;
};

} // namespace

// A task nobody awaits tells its failure: to the handler while the object it works for lives,
// to the log when there is no handler or the object has gone. HTTP failures, which are not
// standard exceptions, come through with their own text.
TEST(RunDetached, AFailureReachesTheHandlerWhileItsObjectLivesAndTheLogOtherwise)
{
    enum class Ending { handlerLive, noHandler, objectGone };
    struct Case
    {
        const char *name;
        Ending ending;
        bool http;
    };
    const Case cases[] = {
        {"a live object's handler hears a standard failure", Ending::handlerLive, false},
        {"a live object's handler hears an HTTP failure", Ending::handlerLive, true},
        {"without a handler the HTTP failure is logged", Ending::noHandler, true},
        {"after the object went the failure is logged", Ending::objectGone, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoggedLines log;
        auto gate = AsyncCompletion<int>::create();
        auto owner = std::make_unique<QObject>();
        QString heard;
        DetachedFailure handler;
        if (c.ending != Ending::noHandler)
            handler = [&heard](const QString &error) { heard = error; };
        runDetached(owner.get(), failingAfter(gate), handler);
        if (c.ending == Ending::objectGone)
            owner.reset();
        gate->fail(c.http ? std::make_exception_ptr(notFound())
                          : std::make_exception_ptr(std::runtime_error("disk full")));
        const QString expected = c.http ? QStringLiteral("no such song") : QStringLiteral("disk full");
        if (c.ending == Ending::handlerLive) {
            ASSERT_TRUE(spinUntil([&] { return !heard.isEmpty(); }));
            EXPECT_TRUE(heard.contains(expected)) << heard.toStdString();
        } else {
            ASSERT_TRUE(spinUntil([&] { return log.text.contains(expected); }))
                << log.text.toStdString();
            EXPECT_TRUE(heard.isEmpty()) << heard.toStdString();
        }
    }
}

// A task that ends well says nothing, whatever its value, and holds nothing of its object.
TEST(RunDetached, ATaskThatEndsWellIsSilent)
{
    LoggedLines log;
    auto gate = AsyncCompletion<int>::create();
    QObject owner;
    bool failed = false;
    runDetached(&owner, failingAfter(gate), [&failed](const QString &) { failed = true; });
    gate->complete(5);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
    EXPECT_FALSE(log.text.contains(QStringLiteral("failed"))) << log.text.toStdString();
}
