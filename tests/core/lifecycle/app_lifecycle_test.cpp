#include "core/lifecycle/app_lifecycle.h"

#include "core/event_bus/app_event_bus.h"
#include "support/log_capture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(LifecycleHandler, RecreatesOnlyWhenThePausedFlagChanges)
{
    LogCapture log(LogLevel::debug);
    int recreations = 0;
    LifecycleHandler handler([&] { ++recreations; });
    QObject ctx;
    QStringList fired;
    auto sub = appEventBus().on<AppLifecycleEvent>(
        &ctx, [&](const AppLifecycleEvent &e) { fired << e.state; });

    struct Step
    {
        Qt::ApplicationState state;
        int recreationsAfter;
    };
    const Step steps[] = {
        {Qt::ApplicationActive, 1}, // the first message always recreates
        {Qt::ApplicationInactive, 1}, // not paused either: nothing
        {Qt::ApplicationSuspended, 2}, // paused
        {Qt::ApplicationSuspended, 2}, {Qt::ApplicationActive, 3}, // left the paused state
    };
    for (const Step &s : steps) {
        const QString message = LifecycleHandler::messageFor(s.state);
        EXPECT_EQ(handler.onLifecycleMessage(message), message) << "answered with itself";
        EXPECT_EQ(recreations, s.recreationsAfter) << message.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(fired.size(), 5);
    EXPECT_EQ(fired.first(), "AppLifecycleState.resumed");
    EXPECT_TRUE(log.contains("[Global] 应用生命周期：AppLifecycleState.paused"));
}
