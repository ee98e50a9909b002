/*
 * Tests VolumeBloc against a fake output that records the volumes and mutes it receives. Events
 * are added to the bloc, settle() lets them run, and the outcome is compared in up to three
 * places: the bloc's state, the stored settings and the output. The last test covers looking up
 * the global blocs while their owner is registered.
 */
#include "playback/global_blocs.h"
#include "playback/volume_bloc.h"
#include "service/settings/app_settings.h"

#include "support/app_parts.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Records calls instead of playing sound. Clearing ready simulates having no current player.
class FakeOutput : public VolumeOutput
{
public:
    bool ready = true;
    QList<double> volumes;
    int fades = 0;
    bool hasCurrentPlayer() const override { return ready; }
    void setVolume(double v) override { volumes << v; }
    void mute() override { ++fades; }
};

class VolumeBlocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both volumes get known, different values, so a change to the wrong one is noticed.
        AppSettings::instance().player.localVolume = 1.0;
        AppSettings::instance().player.dlnaVolume = 0.5;
    }
    SettingsParts parts;
    FakeOutput output;
};

TEST_F(VolumeBlocTest, StepsSnapToTheEnds)
{
    struct Case
    {
        double start;
        bool increase;
        double expected;
    };
    // A step is 0.1, cut off at the ends: 0.95 + 0.1 gives 1.0 and 0.05 - 0.1 gives 0.0.
    // Neighbouring rows expect different volumes, so the check on the last output value proves
    // that a call was made even where the volume was already at its end.
    const Case cases[] = {{0.95, true, 1.0}, {0.05, false, 0.0}, {1.0, true, 1.0},
        {0.5, false, 0.4}, {0.0, false, 0.0}};
    for (const Case &c : cases) {
        AppSettings::instance().player.localVolume = c.start;
        VolumeBloc bloc(&output, AppSettings::instance());
        // With no volume given, the flag picks the direction of the step.
        bloc.add(ChangePlayerVolumeEvent{std::nullopt, c.increase});
        settle();
        EXPECT_DOUBLE_EQ(volumeFields(bloc.state()).localVolume, c.expected) << c.start;
        EXPECT_DOUBLE_EQ(AppSettings::instance().player.localVolume, c.expected) << c.start;
        EXPECT_DOUBLE_EQ(output.volumes.last(), c.expected) << c.start;
    }
}

TEST_F(VolumeBlocTest, DlnaChangeLeavesLocalAloneAndUnmutes)
{
    VolumeBloc bloc(&output, AppSettings::instance());
    bloc.playerSwitched(PlayerType::dlna);
    bloc.add(MutePlayerVolumeEvent{true});
    settle();
    EXPECT_FALSE(volumeFields(bloc.state()).isLocalPlayer);
    EXPECT_TRUE(volumeFields(bloc.state()).muted);
    EXPECT_EQ(output.fades, 1);

    // An explicit volume goes to the player type in use, here DLNA, and lifts the mute as well.
    bloc.add(ChangePlayerVolumeEvent{0.3, std::nullopt});
    settle();
    const VolumeFields &f = volumeFields(bloc.state());
    EXPECT_FALSE(f.muted);
    EXPECT_DOUBLE_EQ(f.dlnaVolume, 0.3);
    EXPECT_DOUBLE_EQ(f.localVolume, 1.0);
    EXPECT_DOUBLE_EQ(AppSettings::instance().player.dlnaVolume, 0.3);
    EXPECT_DOUBLE_EQ(AppSettings::instance().player.localVolume, 1.0);
}

TEST_F(VolumeBlocTest, OutOfRangeVolumeIsClampedEverywhere)
{
    VolumeBloc bloc(&output, AppSettings::instance());
    bloc.add(ChangePlayerVolumeEvent{1.7, std::nullopt});
    settle();
    EXPECT_DOUBLE_EQ(volumeFields(bloc.state()).localVolume, 1.0);
    EXPECT_DOUBLE_EQ(AppSettings::instance().player.localVolume, 1.0);
    // Local volume was 1.0 from the start, so this is the check that shows 1.7 was cut before
    // being sent.
    EXPECT_DOUBLE_EQ(output.volumes.last(), 1.0);
    bloc.add(ChangePlayerVolumeEvent{-2.0, std::nullopt});
    settle();
    EXPECT_DOUBLE_EQ(volumeFields(bloc.state()).localVolume, 0.0);
    EXPECT_DOUBLE_EQ(output.volumes.last(), 0.0);
}

TEST_F(VolumeBlocTest, NothingHappensWithoutVolumeOrPlayer)
{
    LogCapture log;
    VolumeBloc bloc(&output, AppSettings::instance());
    // Carries neither a volume nor a direction, so there is nothing to apply.
    bloc.add(ChangePlayerVolumeEvent{});
    output.ready = false;
    bloc.add(ChangePlayerVolumeEvent{0.2, std::nullopt});
    settle();
    EXPECT_TRUE(std::holds_alternative<VolumeInitial>(bloc.state()));
    EXPECT_TRUE(output.volumes.isEmpty());
    // The event is logged although it changes nothing, with the unset field written as null.
    EXPECT_TRUE(log.contains("[VolumeBloc] ChangePlayerVolumeEvent {volume: 0.2, increase: null}"));
}

TEST_F(VolumeBlocTest, GlobalBlocsAreFoundWhileTheirOwnerHasThem)
{
    EXPECT_EQ(volumeBloc(), nullptr);
    EXPECT_EQ(userTipsBloc(), nullptr);
    {
        const std::unique_ptr<GlobalBlocs> blocs
            = createGlobalBlocs(&output, AppSettings::instance());
        // Declared after the owner, so it is destroyed first and the lookups stop finding the
        // blocs before these are deleted.
        const CurrentInstance<GlobalBlocs> registered(*blocs);
        EXPECT_EQ(volumeBloc(), &blocs->volume());
        EXPECT_EQ(userTipsBloc(), &blocs->userTips());
    }
    EXPECT_EQ(volumeBloc(), nullptr);
    EXPECT_EQ(userTipsBloc(), nullptr);
}

} // namespace
