/*
 * Drives the output device picker over a real player manager whose local and DLNA players are
 * fakes. A refresh asks the players for their devices and fills the picker's list, and a choice by
 * id goes through the manager to the player that owns the device. The fakes record their calls, so
 * the tests can tell how often a search ran and whether a choice reached a player.
 */
#include "views/controls/output_device_picker.h"

#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/fake_audio_player.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
class OutputDevicePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<PlayerManager>(fakePlayerOptions(&local, &dlna));
        ASSERT_TRUE(wait(manager->init()));
        // The fakes exist only once init has run, as the manager's factory fills both pointers.
        local->setDevices(localOutputDevices());
        dlna->setDevices({renderer});
    }

    SettingsParts parts;
    FakeAudioPlayer *local = nullptr;
    FakeAudioPlayer *dlna = nullptr;
    std::unique_ptr<PlayerManager> manager;
    const OutputDevice renderer{PlayerType::dlna, ConnectingState::disconnected,
        QStringLiteral("uuid:room"), QStringLiteral("Living Room")};
};

TEST_F(OutputDevicePickerTest, ARefreshWhileOneRunsStartsNoSecondSearch)
{
    OutputDevicePicker picker([this] { return manager.get(); });
    // The gate keeps the DLNA search open, so the second refresh surely falls into the first.
    auto gate = AsyncCompletion<bool>::create();
    dlna->holdDevices(gate);
    dlna->clearCalls();
    picker.refresh();
    EXPECT_TRUE(picker.isBusy());
    picker.refresh();
    EXPECT_EQ(dlna->calls().count(QStringLiteral("devices")), 1);

    gate->complete(true);
    ASSERT_TRUE(spinUntil([&picker] { return !picker.isBusy(); }));
    // This computer first, then the renderers.
    ASSERT_EQ(picker.deviceList().size(), 2);
    EXPECT_EQ(picker.deviceList().at(0).id, QStringLiteral("local"));
    EXPECT_EQ(picker.deviceList().at(1), renderer);
    EXPECT_EQ(picker.devices().at(1).toMap().value(QStringLiteral("name")).toString(),
        QStringLiteral("Living Room"));
}

TEST_F(OutputDevicePickerTest, AChoiceSwitchesTheOutput)
{
    OutputDevicePicker picker([this] { return manager.get(); });
    // Chosen without a refresh before it.
    picker.choose(QStringLiteral("uuid:room"));
    ASSERT_TRUE(spinUntil([this] { return manager->currentType() == PlayerType::dlna; }));
    EXPECT_TRUE(dlna->calls().contains(QStringLiteral("selectDevice(uuid:room)")));
    // An id nobody lists changes nothing.
    dlna->clearCalls();
    picker.choose(QStringLiteral("uuid:elsewhere"));
    EXPECT_TRUE(dlna->calls().isEmpty());
}
} // namespace
