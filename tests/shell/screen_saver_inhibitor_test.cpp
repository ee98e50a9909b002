#include "shell/window/screen_saver_inhibitor.h"

#include "support/coro.h"
#include "support/log_capture.h"
#include "support/private_session_bus.h"
#include "support/screen_saver_stand_in.h"

#include <gtest/gtest.h>

namespace {

class ScreenSaverInhibitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        serviceBus = bus.connect(QStringLiteral("screen-saver"));
        ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
            &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    PrivateSessionBus bus;
    QDBusConnection serviceBus{QString()};
    ScreenSaverService service;
};

} // namespace

TEST_F(ScreenSaverInhibitorTest, KeepsTheDisplayAwakeUntilReleased)
{
    ScreenSaverInhibitor inhibitor(bus.connect(QStringLiteral("app")));
    inhibitor.setKeepAwake(true);
    ASSERT_TRUE(spinUntil([&] { return inhibitor.cookie().has_value(); }));
    EXPECT_EQ(service.calls, QStringList{QStringLiteral("Inhibit(Tonvale, Playing music)")});
    EXPECT_TRUE(service.active.contains(*inhibitor.cookie()));
    inhibitor.setKeepAwake(true); // already awake: no second inhibit
    inhibitor.setKeepAwake(false);
    EXPECT_FALSE(inhibitor.cookie());
    ASSERT_TRUE(spinUntil([&] { return service.active.isEmpty(); }));
    EXPECT_EQ(service.calls.size(), 2);
}

TEST_F(ScreenSaverInhibitorTest, AReleaseWhileTheInhibitIsOnItsWayAndAtTheEnd)
{
    {
        ScreenSaverInhibitor inhibitor(bus.connect(QStringLiteral("app")));
        inhibitor.setKeepAwake(true);
        inhibitor.setKeepAwake(false); // before the cookie came
        ASSERT_TRUE(spinUntil([&] { return service.calls.size() == 2; }));
        EXPECT_TRUE(service.active.isEmpty());
        EXPECT_FALSE(inhibitor.cookie());

        inhibitor.setKeepAwake(true);
        ASSERT_TRUE(spinUntil([&] { return inhibitor.cookie().has_value(); }));
    }
    // Gone while keeping the display awake: it lets it sleep.
    ASSERT_TRUE(spinUntil([&] { return service.active.isEmpty(); }));
}

TEST(ScreenSaverInhibitor, WithoutTheServiceNothingIsKeptAndNothingBreaks)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    LogCapture log;
    ScreenSaverInhibitor inhibitor(bus.connect(QStringLiteral("app")));
    inhibitor.setKeepAwake(true);
    ASSERT_TRUE(spinUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_FALSE(inhibitor.cookie());
    inhibitor.setKeepAwake(false);
    EXPECT_FALSE(inhibitor.keepAwake());
}
