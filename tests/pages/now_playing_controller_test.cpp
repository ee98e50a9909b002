/*
 * Checks when a now-playing page or overlay keeps the display awake, how its disc behaves and
 * which tab it chooses, by driving a controller with a fake player. The fixture puts a
 * screen-saver service on a private D-Bus session, and the controller reaches it through a real
 * ScreenSaverInhibitor on a second connection, so the tests observe calls that have crossed the
 * bus. Playing state comes in through PlayerManager and the panel's open state through
 * MusicBarModel. The style, power-save and screen settings are plain flags read through callbacks.
 */
#include "pages/now_playing/now_playing_controller.h"

#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/window/screen_saver_inhibitor.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/fake_audio_player.h"
#include "support/manual_clock.h"
#include "support/private_session_bus.h"
#include "support/screen_saver_stand_in.h"
#include "support/temp_dir.h"
#include "views/covers/image_switcher_controller.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class NowPlayingControllerTest : public ::testing::Test
{
protected:
    // The service is on the bus before the inhibitor is made, and its object is registered before
    // its name, so a client that finds the name also finds something to call. A failed assertion
    // here makes GoogleTest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        serviceBus = bus.connect(QStringLiteral("screen-saver"));
        ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
            &screenSaver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        inhibitor = std::make_unique<ScreenSaverInhibitor>(bus.connect(QStringLiteral("app")));
        manager = std::make_unique<PlayerManager>(fakePlayerOptions(&local));
        ASSERT_TRUE(wait(manager->init()));
        bar = std::make_unique<MusicBarModel>(MusicBarModel::Environment{});
    }
    // The controller borrows the manager, bar and inhibitor as raw pointers, so it must go before
    // the fixture does; the tests keep it in a local variable. The callbacks capture the fixture,
    // so a flag changed after this call is seen at the next read. The image switcher is moved in
    // and belongs to the controller.
    std::unique_ptr<NowPlayingController> make()
    {
        NowPlayingController::Environment env;
        env.player = manager.get();
        env.bar = bar.get();
        env.inhibitor = inhibitor.get();
        env.circleStyle = [this] { return circle; };
        env.powerSaveMode = [this] { return powerSave; };
        env.autoKeepScreenOn = [this] { return autoKeepScreenOn; };
        ImageSwitcherController::Environment switcher;
        switcher.processor
            = std::make_unique<ImageProcessor>(dir.filePath(QStringLiteral("cache")));
        switcher.timers = timeline.factory();
        env.imageSwitcher = std::make_unique<ImageSwitcherController>(std::move(switcher));
        return std::make_unique<NowPlayingController>(std::move(env));
    }
    // The state is set before the signal goes out, so a slot that asks the player during the
    // signal gets the new value.
    void setPlaying(bool playing)
    {
        local->setPlaying(playing);
        Q_EMIT local->playingChanged(playing);
    }
    // Whether the stand-in keeps the display awake, once the calls have arrived.
    bool awake()
    {
        // The condition is never true, so the event loop runs for the full limit. That also gives
        // an unwanted call time to show up, which matters where a test expects false.
        spinUntil([] { return false; }, 60);
        return !screenSaver.active.isEmpty();
    }

    SettingsParts settings;
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so the member gets a connection here that SetUp
    // replaces by assignment.
    QDBusConnection serviceBus{QString()};
    ScreenSaverService screenSaver;
    std::unique_ptr<ScreenSaverInhibitor> inhibitor;
    // Not owned. fakePlayerOptions gets its address, and setPlaying dereferences it, so it is for
    // use after SetUp.
    FakeAudioPlayer *local = nullptr;
    std::unique_ptr<PlayerManager> manager;
    std::unique_ptr<MusicBarModel> bar;
    TempDir dir;
    ManualClock timeline;
    bool circle = true;
    bool powerSave = false;
    bool autoKeepScreenOn = true;
};

} // namespace

TEST(NowPlayingRules, TheDiscTurnsStopsOrResetsOnThePageAndTheOverlay)
{
    using R = CoverRotation;
    struct Case
    {
        bool playing, circle, powerSave;
        R page, overlay;
    };
    // Power-save mode outranks the style: in the fourth row it resets the overlay's disc, while
    // the last two rows, square without power saving, stop it.
    const Case cases[] = {
        {true, true, false, R::running, R::running},
        {false, true, false, R::stopped, R::stopped},
        {true, true, true, R::reset, R::reset},
        {false, false, true, R::reset, R::reset},
        // The square style resets the page's disc and only stops the overlay's.
        {true, false, false, R::reset, R::stopped},
        {false, false, false, R::reset, R::stopped},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pageCoverRotation(c.playing, c.circle, c.powerSave), c.page)
            << c.playing << c.circle << c.powerSave;
        EXPECT_EQ(overlayCoverRotation(c.playing, c.circle, c.powerSave), c.overlay)
            << c.playing << c.circle << c.powerSave;
    }
    // An empty answer is not the same as false: it leaves the display's state alone, while false
    // asks for it to be released.
    EXPECT_EQ(overlayKeepsScreenOn(false, true, true), std::nullopt);
    EXPECT_EQ(overlayKeepsScreenOn(true, true, true), true);
    EXPECT_EQ(overlayKeepsScreenOn(true, false, true), false);
    EXPECT_EQ(overlayKeepsScreenOn(true, true, false), false);
    EXPECT_EQ(nowPlayingTabTitle(0), QStringLiteral("Suggestion"));
    EXPECT_EQ(nowPlayingTabTitle(1), QStringLiteral("Song"));
    EXPECT_EQ(nowPlayingTabTitle(2), QStringLiteral("Lyrics"));
    // An index past the last tab takes the last title, so 5 reads as 2 does.
    EXPECT_EQ(nowPlayingTabTitle(5), QStringLiteral("Lyrics"));
}

TEST_F(NowPlayingControllerTest, TheDisplayStaysAwakeOnlyOnTheLastTabOfTheOpenPageWhilePlaying)
{
    auto page = make();
    bar->setNowPlayingPanelShown(true);
    setPlaying(true);
    EXPECT_FALSE(awake()) << "the first tab";
    page->setTwoTabIndex(1); // the large layout's last tab
    EXPECT_TRUE(awake());
    setPlaying(false);
    EXPECT_FALSE(awake()) << "paused";
    setPlaying(true);
    EXPECT_TRUE(awake());
    page->setTwoTabIndex(0);
    EXPECT_FALSE(awake()) << "another tab";
    // Back on the last tab while still playing, so closing the panel is the one change that can
    // let the display sleep.
    page->setTwoTabIndex(1);
    bar->setNowPlayingPanelShown(false);
    EXPECT_FALSE(awake()) << "the page closed";

    // Three tabs outside the large layout: the lyrics tab is the last.
    page->setLargeLayout(false);
    bar->setNowPlayingPanelShown(true);
    // The two-tab index is still 1 from above, so this also shows that the index of the layout in
    // use decides.
    page->setThreeTabIndex(1);
    EXPECT_FALSE(awake());
    page->setThreeTabIndex(2);
    EXPECT_TRUE(awake());
    // The page goes while it keeps the display awake: the display may sleep again.
    QPointer<ImageSwitcherController> switcher = page->imageSwitcher();
    // The QPointer is taken before this because it turns null by itself when its QObject is
    // destroyed.
    page.reset();
    EXPECT_FALSE(awake());
    EXPECT_TRUE(switcher.isNull()) << "the switcher goes with its controller";
}

TEST_F(NowPlayingControllerTest, WithTheSettingOffOpeningThePageChangesNothing)
{
    autoKeepScreenOn = false;
    const auto page = make();
    bar->setNowPlayingPanelShown(true);
    setPlaying(true);
    page->setTwoTabIndex(1);
    EXPECT_FALSE(awake());
    // awake() could not show this: an inhibit followed by a release would also leave the active
    // list empty.
    EXPECT_TRUE(screenSaver.calls.isEmpty());
}

TEST_F(NowPlayingControllerTest, TheDiscFollowsPlayingAndTheLyricOffsetTheItem)
{
    powerSave = false;
    const auto page = make();
    EXPECT_EQ(page->rotation(), CoverRotation::stopped);
    setPlaying(true);
    EXPECT_EQ(page->rotation(), CoverRotation::running);
    setPlaying(false);
    EXPECT_EQ(page->rotation(), CoverRotation::stopped);

    // A new song while paused leaves the disc where it stopped.
    AudioInfo item;
    item.id = QStringLiteral("s1");
    item.artwork.lyricOffsetMs = 300;
    // Emitted on the manager directly, so the item changes without a queue and without touching
    // the paused state.
    Q_EMIT manager->currentItemChanged(item);
    EXPECT_EQ(page->rotation(), CoverRotation::stopped);
    EXPECT_EQ(page->lyricOffset(), 300);
    Q_EMIT manager->currentItemChanged(std::nullopt);
    EXPECT_EQ(page->lyricOffset(), 0);
    EXPECT_EQ(page->coverSource().toString(),
        QStringLiteral("qrc:/Tonvale/Shell/assets/icons/app_icon.svg"));

    // The square style resets it at the next check.
    circle = false;
    // Changing the flag notifies nobody; the playing signal is what makes the controller read the
    // style again.
    setPlaying(true);
    EXPECT_EQ(page->rotation(), CoverRotation::reset);
}

TEST_F(NowPlayingControllerTest, TheInitialTabAndTheLyricViewsSwipeSwitch)
{
    const auto page = make();
    // One call sets the index of both layouts, so a later change of layout finds its tab already
    // chosen.
    page->applyInitialTab();
    EXPECT_EQ(page->threeTabIndex(), 1);
    EXPECT_EQ(page->twoTabIndex(), 1);
    page->setTwoTabIndex(0);
    page->applyInitialTab(); // once per controller
    EXPECT_EQ(page->twoTabIndex(), 0);
    EXPECT_TRUE(page->initialTabApplied());

    EXPECT_TRUE(page->tabSwipeEnabled());
    page->lyricViewWorking(false); // not what it is: no change
    EXPECT_TRUE(page->tabSwipeEnabled());
    page->lyricViewWorking(true);
    EXPECT_FALSE(page->tabSwipeEnabled());
    page->lyricViewWorking(false);
    EXPECT_TRUE(page->tabSwipeEnabled());
}

TEST_F(NowPlayingControllerTest, TheOverlayStaysAwakeWhileShownAndPlayingAndShowsTheCoverAgainAfter)
{
    const auto overlay = make();
    overlay->setOverlay(true);
    bar->setNowPlayingPanelShown(true);
    setPlaying(true);
    EXPECT_TRUE(awake()) << "any tab: the overlay has none";
    EXPECT_EQ(overlay->rotation(), CoverRotation::running);
    overlay->setLeftView(1);
    setPlaying(false);
    EXPECT_FALSE(awake());
    EXPECT_EQ(overlay->leftView(), 1) << "pausing keeps the suggestions";
    // Playing again before the panel closes, so the closing itself has to release the display.
    setPlaying(true);
    bar->setNowPlayingPanelShown(false);
    EXPECT_FALSE(awake());
    EXPECT_EQ(overlay->leftView(), 0) << "the cover shows the next time it opens";

    // The square style stops the overlay's disc where it is; only power-save mode resets it.
    circle = false;
    // The player already plays; the repeated signal serves to have the changed flag read.
    setPlaying(true);
    EXPECT_EQ(overlay->rotation(), CoverRotation::stopped);
    powerSave = true;
    setPlaying(true);
    EXPECT_EQ(overlay->rotation(), CoverRotation::reset);
}
