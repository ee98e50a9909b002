// The music bar's side that talks to the player: a player manager on the fake back ends over a
// real library file; each control is checked by what reaches the back end or the queue.
#include "media_controls_fixture.h"
#include "playback/stop_timer.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/music_bar/music_bar_volume.h"
#include "support/manual_clock.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The condition is never true, so this runs the event loop for the whole time given. It is for
// checking that something does not happen, where there is no change to wait for.
void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

// Connects the model to the fixture's manager and answers its environment hooks from members. A
// test steers the model through those members and reads back what it asked for.
class MusicBar : public MediaControlsTest
{
protected:
    void SetUp() override
    {
        MediaControlsTest::SetUp();
        MusicBarModel::Environment env;
        env.rewindSeconds = [this] { return rewind; };
        env.longAudioMinMinutes = [] { return qint64(7); };
        // The server's answer comes when the test gives it (`answer`).
        env.setFavourite = [this](QStringList ids, bool on) -> QCoro::Task<bool> {
            // Noted before any waiting, so a test can see the request while its answer is still
            // open. Starring s0 is written "s0+", unstarring it "s0-".
            favourites << (ids.join(',') + (on ? "+" : "-"));
            // With an answer already set the loop is skipped and the coroutine finishes without
            // suspending, so a test may check the heart right after the tap. A test that empties
            // the answer must set it again before it ends, as the waiting coroutine reads it
            // through this fixture.
            while (!answer)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return *answer;
        };
        env.push = [this](const QString &location) { pushed << location; };
        bar = std::make_unique<MusicBarModel>(env);
        bar->attach(manager.get());
    }
    void TearDown() override
    {
        // The model was given a plain pointer to the manager, so it goes before the base TearDown
        // destroys that.
        bar.reset();
        MediaControlsTest::TearDown();
    }
    QString currentId() const
    {
        const std::optional<AudioInfo> item = manager->currentItem();
        return item ? item->itemId : QString();
    }
    bool seekedTo(qint64 ms) const
    {
        // Looks through all calls since the last clearCalls, not just the latest, so tests clear
        // the list first and use a different target for each seek.
        return local->calls().contains(QStringLiteral("seek(%1)").arg(ms));
    }

    qint64 rewind = 15;
    QStringList favourites;
    // Three states: empty means the server has not answered yet, true that it accepted the change,
    // false that it refused.
    std::optional<bool> answer = true;
    QStringList pushed;
    std::unique_ptr<MusicBarModel> bar;
};

TEST_F(MusicBar, ThePlainTransportButtonsChangeSongsAndSkipOnALongPress)
{
    playQueue(3, 1);
    EXPECT_EQ(bar->title(), manager->currentItem()->title);
    EXPECT_FALSE(bar->isLongAudio());
    const QString middle = currentId();
    bar->rightTapped();
    settleRefresh();
    EXPECT_NE(currentId(), middle);
    bar->leftTapped();
    settleRefresh();
    EXPECT_EQ(currentId(), middle);

    local->setPosition(std::chrono::seconds(60));
    local->setDuration(std::chrono::seconds(200));
    local->clearCalls();
    // Only the way back uses the rewind setting: 60 seconds less 15 gives 45000 milliseconds.
    bar->leftHeld();
    spinUntil([&] { return seekedTo(45000); });
    EXPECT_TRUE(seekedTo(45000)) << local->calls().join(' ').toStdString();
    // The back end is at 45 s now: 30 s ahead.
    bar->rightHeld();
    spinUntil([&] { return seekedTo(75000); });
    EXPECT_TRUE(seekedTo(75000)) << local->calls().join(' ').toStdString();
}

// The two gestures swap their meaning compared with ordinary songs, so the same buttons are
// checked again with tap and long press exchanged.
TEST_F(MusicBar, TheLongAudioFormSkipsOnATapAndChangesSongsOnALongPress)
{
    // Exactly the minimum length counts as long audio.
    playQueue(3, 1, PlayMode::all, std::chrono::minutes(7));
    ASSERT_TRUE(bar->isLongAudio());
    local->setPosition(std::chrono::seconds(100));
    local->setDuration(std::chrono::minutes(7));
    local->clearCalls();
    bar->leftTapped();
    spinUntil([&] { return seekedTo(85000); });
    EXPECT_TRUE(seekedTo(85000)) << "15 s back: " << local->calls().join(' ').toStdString();
    // Starts from where the first tap left the back end: 85 seconds plus 30 gives 115000
    // milliseconds.
    bar->rightTapped();
    spinUntil([&] { return seekedTo(115000); });
    EXPECT_TRUE(seekedTo(115000)) << local->calls().join(' ').toStdString();
    const QString middle = currentId();
    bar->rightHeld();
    settleRefresh();
    EXPECT_NE(currentId(), middle);
}

TEST_F(MusicBar, JustUnderTheMinimumIsNoLongAudio)
{
    // 419 seconds against a minimum of 420, one second short of the case above.
    playQueue(1, 0, PlayMode::all, std::chrono::seconds(7 * 60 - 1));
    EXPECT_FALSE(bar->isLongAudio());
}

TEST_F(MusicBar, TheSeekLineSeeksTheCurrentPlayer)
{
    playQueue(2, 0);
    local->clearCalls();
    bar->seek(42000);
    spinUntil([&] { return seekedTo(42000); });
    EXPECT_TRUE(seekedTo(42000));
    DurationStateEvent position;
    position.progress = std::chrono::milliseconds(5000);
    position.total = std::chrono::milliseconds(200000);
    // Sent straight from the manager, without the engine. Both values are multiples of 250
    // milliseconds, so the model's quarter-second steps show them unchanged.
    Q_EMIT manager->positionChanged(position);
    EXPECT_EQ(bar->position(), 5000);
    EXPECT_EQ(bar->duration(), 200000);
}

TEST_F(MusicBar, TheSeekLineMovesAtMostFourTimesASecondOfPlayedTime)
{
    playQueue(1, 0);
    QSignalSpy moves(bar.get(), &MusicBarModel::positionChanged);
    // The engine reports every 20 ms of played time for 10 s, the buffered end moving too.
    DurationStateEvent position;
    position.total = std::chrono::milliseconds(200000);
    // 500 reports over 10 seconds of played time, of which only every quarter second may move the
    // line: 10000 / 250 gives 40 moves, with one more allowed.
    for (int ms = 20; ms <= 10000; ms += 20) {
        position.progress = std::chrono::milliseconds(ms);
        // The remainder makes the buffered end advance unevenly, so that it changes with every
        // report and would show if it alone moved the line.
        position.buffered = std::chrono::milliseconds(ms + 30000 + ms % 7);
        Q_EMIT manager->positionChanged(position);
    }
    EXPECT_LE(moves.count(), 41);
    EXPECT_GE(moves.count(), 40) << "it follows every quarter second";
    EXPECT_EQ(bar->position(), 10000);
    // A seek back shows at once.
    position.progress = std::chrono::milliseconds(2130);
    Q_EMIT manager->positionChanged(position);
    // Rounded down to the quarter second: 2130 / 250 is 8 whole steps, which is 2000. Rounding to
    // the nearest step would give 2250.
    EXPECT_EQ(bar->position(), 2000);
    EXPECT_EQ(bar->duration(), 200000);
}

TEST_F(MusicBar, ThePlayModeButtonCyclesAllShuffleOne)
{
    EXPECT_EQ(bar->playMode(), int(PlayMode::all)) << "also without a queue";
    playQueue(3, 0);
    const PlayMode expected[] = {PlayMode::shuffle, PlayMode::one, PlayMode::all};
    for (PlayMode mode : expected) {
        bar->switchPlayMode();
        // The mode is changed asynchronously, so each press is awaited before the next one;
        // otherwise two presses could start from the same mode.
        spinUntil([&] { return bar->playMode() == int(mode); });
        EXPECT_EQ(bar->playMode(), int(mode));
    }
}

TEST_F(MusicBar, ThePagerMovesThroughTheQueue)
{
    playQueue(3, 1); // the queue starts with the chosen song
    ASSERT_EQ(bar->queueIndex(), 0);
    ASSERT_EQ(bar->queueTitles().size(), 3);
    const QString first = currentId();
    // A pager can report the page it already shows, and that must not start the song again or move
    // the queue.
    bar->pageChanged(0);
    settleRefresh();
    EXPECT_EQ(currentId(), first) << "the page already shown: nothing";
    bar->pageChanged(1);
    settleRefresh();
    EXPECT_NE(currentId(), first);
    EXPECT_EQ(bar->queueIndex(), 1);
    bar->pageChanged(0);
    settleRefresh();
    EXPECT_EQ(currentId(), first);
}

TEST_F(MusicBar, FavouriteAndQueueButtonsNeedASong)
{
    // No queue has been started yet, so there is no song to star and no request may go out.
    bar->toggleFavourite();
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_FALSE(bar->canShowQueue()) << "an empty queue opens nothing";
    playQueue(2, 0);
    const QString id = currentId();
    bar->toggleFavourite();
    EXPECT_EQ(favourites, QStringList{id + "+"});
    // No waiting is needed, because the preset answer lets the request finish within the tap.
    EXPECT_TRUE(bar->starred());
    EXPECT_TRUE(bar->canShowQueue());
}

TEST_F(MusicBar, TheHeartChangesOnlyOnceTheServerAcceptedIt)
{
    playQueue(2, 0);
    const QString id = currentId();

    answer.reset();
    bar->toggleFavourite();
    EXPECT_EQ(favourites, QStringList{id + "+"});
    // Long enough for several passes of the 5 millisecond polling, so an early change of the heart
    // would show.
    spinFor(30);
    EXPECT_FALSE(bar->starred()) << "no answer yet: the heart stays";
    answer = true;
    EXPECT_TRUE(spinUntil([&] { return bar->starred(); }));

    // The song is starred by now, so this tap asks to unstar it, and the refusal must leave the
    // heart filled.
    answer = false;
    bar->toggleFavourite();
    spinFor(30);
    EXPECT_EQ(favourites, (QStringList{id + "+", id + "-"}));
    EXPECT_TRUE(bar->starred()) << "refused: the heart stays filled";

    // The answer arrives after the song changed: the new song's heart is left alone.
    answer.reset();
    bar->toggleFavourite();
    bar->rightTapped();
    settleRefresh();
    // Without a real song change the last check would be about the old song.
    ASSERT_NE(currentId(), id);
    answer = true;
    spinFor(30);
    EXPECT_FALSE(bar->starred());
}

// The first tap opens the panel. The second closes it and goes on to the details page, so one tap
// never does both.
TEST_F(MusicBar, TheTitleOpensTheNowPlayingPanelThenTheSongDetails)
{
    playQueue(1, 0);
    bar->openTitle();
    EXPECT_TRUE(bar->nowPlayingPanelShown());
    bar->openTitle();
    EXPECT_FALSE(bar->nowPlayingPanelShown());
    // The page is pushed some time after the panel has closed, so the location is waited for.
    spinUntil([&] { return !pushed.isEmpty(); });
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0], QStringLiteral("/song_info?id=") + currentId());
}

TEST(MusicBarTexts, TitleAndSecondRow)
{
    AudioInfo song;
    song.title = QStringLiteral("夜曲");
    song.artists = QStringLiteral("周杰伦");
    song.album = QStringLiteral("十一月的萧邦");
    // Without an album the second row is the artist alone, with no separator left hanging.
    AudioInfo artistOnly = song;
    artistOnly.album = std::nullopt;
    AudioInfo radio;
    radio.title = QStringLiteral("Radio One");
    radio.directUrl = QStringLiteral("http://127.0.0.1/stream");
    // An item with nothing filled in is treated like no item at all and shows the same two default
    // texts.
    AudioInfo untitled;
    struct Case
    {
        std::optional<AudioInfo> song;
        QString title;
        QString second;
    };
    const Case cases[] = {
        {std::nullopt, "Tonvale", "Connect your music"},
        {song, "夜曲", "周杰伦 - 十一月的萧邦"},
        {artistOnly, "夜曲", "周杰伦"},
        {radio, "Radio One", "Please enjoy the radio program"},
        {untitled, "Tonvale", "Connect your music"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MusicBarModel::titleOf(c.song), c.title);
        EXPECT_EQ(MusicBarModel::secondLineOf(c.song), c.second);
    }
}

TEST(MusicBarTexts, TheBottomInsetLeavesRoomForTheBar)
{
    EXPECT_EQ(MusicBarModel::musicBarBottomInset(0, 0), 76);
    // The first inset is not added in full: 34 raises the result by 18, from 76 to 94. The second
    // one is, as 76 plus 20 gives 96.
    EXPECT_EQ(MusicBarModel::musicBarBottomInset(34, 0), 94);
    EXPECT_EQ(MusicBarModel::musicBarBottomInset(0, 20), 96);
}

} // namespace

// The time label's status follows the sleep timer: its time left while it runs, then nothing.
TEST_F(MusicBar, TheTimeStatusShowsTheSleepTimersTimeLeft)
{
    ManualClock timerClock;
    StopTimer &timer = manager->stopTimer();
    // The stop timer belongs to the manager and outlives this test body, while the clock is a
    // local. The timer is therefore cancelled before the end.
    timer.setTiming(&timerClock, std::make_unique<ManualTimer>());
    EXPECT_EQ(bar->timeStatus(), QString());
    QSignalSpy changed(bar.get(), &MusicBarModel::timeStatusChanged);
    timer.start(std::chrono::minutes(5));
    // A spy's wait only sees signals that come after it starts, so one already emitted during
    // start is looked for first.
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    EXPECT_EQ(bar->timeStatus(), u"Remaining 5 minutes");
    // Four and a half of the five minutes have passed. With 30 seconds left the text no longer
    // counts minutes.
    timerClock.advanceMs(4 * 60'000 + 30'000);
    EXPECT_EQ(bar->timeStatus(), u"About to stop");
    // Drops the signals of the start, so the next check can only be met by the cancel.
    changed.clear();
    timer.cancel();
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    EXPECT_EQ(bar->timeStatus(), QString());
}

// The volume block passes each volume on and previews it in percent: during the drag and for
// half a second after the last release, a new drag within that time keeping it.
TEST(MusicBarVolumePreview, ShowsThePercentDuringTheDragAndBrieflyAfter)
{
    QList<double> sent;
    auto timer = std::make_unique<ManualTimer>();
    // Ownership moves into the volume object on the next line; this pointer stays usable as long
    // as that object lives.
    ManualTimer *clear = timer.get();
    MusicBarVolume volume([&](double v) { sent << v; }, std::move(timer));
    EXPECT_FALSE(volume.previewing());
    volume.changed(0.29);
    EXPECT_TRUE(volume.previewing());
    EXPECT_EQ(volume.previewText(), u"29");
    // The preview has no time limit while the drag goes on; the countdown begins with the release.
    EXPECT_FALSE(clear->isActive());
    volume.changeEnded(0.759);
    EXPECT_EQ(volume.previewText(), u"75");
    EXPECT_TRUE(clear->isActive());
    EXPECT_EQ(clear->delayMs(), 500);
    volume.changed(0.5); // dragged again before the preview went
    volume.changeEnded(0.5);
    // One start for each release: the second drag kept the preview, and its end began a new half
    // second.
    EXPECT_EQ(clear->starts(), 2);
    clear->fire();
    EXPECT_FALSE(volume.previewing());
    EXPECT_EQ(volume.previewText(), QString());
    // The volumes go on unrounded, those of the releases included; only the preview text is cut to
    // whole percents.
    EXPECT_EQ(sent, (QList<double>{0.29, 0.759, 0.5, 0.5}));
}

TEST(MusicBarVolumePreview, PercentsAreWholeAndBounded)
{
    // Cutting to whole percents has a trap: 0.29 * 100 is slightly below 29 in floating point and
    // a bare cast gives 28; 0.57 behaves alike. Rounding to the nearest is ruled out too, since
    // 0.759 must give 75 and 0.999 must give 99. Values outside the range are held to 0 and 100,
    // and NaN, which no comparison catches, counts as 0.
    const struct
    {
        double volume;
        int percent;
    } cases[] = {{0.0, 0}, {0.01, 1}, {0.29, 29}, {0.57, 57}, {0.759, 75}, {0.999, 99}, {1.0, 100},
        {1.4, 100}, {-0.2, 0}, {std::nan(""), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(MusicBarVolume::percentOf(c.volume), c.percent) << c.volume;
}
