/*
 * Runs PlayerManager over two fake outputs and checks queue starts, the throttle, event
 * forwarding, switching between outputs and skipping. A play request passes the throttle, puts its
 * queue in place and then tells the active output to play; what the outputs signal comes back as
 * playerEvent and is collected by the fixture. Tests read the fakes' call lists, cleared first
 * where earlier calls would blur the result. The throttle stays set until a test fires it, so a
 * second start needs that step in between.
 */
#include "playback/player_manager.h"

#include "player_manager_fixture.h"
#include "service/settings/app_settings.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

namespace {

class PlayerManagerTest : public PlayerManagerFixture
{
protected:
    void SetUp() override
    {
        PlayerManagerFixture::SetUp();
        connect();
    }
    void connect()
    {
        // The connection belongs to this manager object, so a test that makes another one has to
        // call connect() again. It ends with the manager, which TearDown drops while events still
        // exists.
        QObject::connect(manager.get(), &PlayerManager::playerEvent,
            [this](const PlayerEvent &e) { events << e; });
    }
    QList<PlayerEventType> kinds() const
    {
        QList<PlayerEventType> result;
        for (const PlayerEvent &e : events)
            result << e.type;
        return result;
    }

    QList<PlayerEvent> events;
};

TEST_F(PlayerManagerTest, InitRunsOnceAndCreatesTheBackEndsInOrder)
{
    EXPECT_EQ(manager->currentPlayer(), nullptr);
    ready();
    // The second call answers false and makes no further players, so created stays at 2.
    EXPECT_FALSE(wait(manager->init()));
    EXPECT_EQ(created, 2);
    EXPECT_EQ(manager->currentPlayer(), local);
    EXPECT_EQ(manager->currentPlayer(PlayerType::dlna), dlna);
    // Replay gain goes to this computer only.
    EXPECT_TRUE(local->calls().join(',').contains(QStringLiteral("applyReplayGain")));
    EXPECT_EQ(dlna->calls(), QStringList{QStringLiteral("init")});
}

TEST_F(PlayerManagerTest, APlayRequestBeforeInitIsRefusedWithANotice)
{
    // The refusal still ends the caller's loading state, once, and leaves the manager without a
    // queue.
    wait(manager->playQueue(queueOf(3, 0)));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Connecting to the server")});
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(manager->queueManager()->queue());
}

TEST_F(PlayerManagerTest, StartingSongThreeOfFiveRotatesTheList)
{
    ready();
    wait(manager->playQueue(queueOf(5, 3)));
    // The list is rotated and not cut: starting at 3 of s0 to s4 puts s0, s1, s2 behind s4. The
    // chosen song is then at index 0.
    EXPECT_EQ(itemIds(manager->queueManager()->queue()->items), QStringLiteral("s3,s4,s0,s1,s2"));
    EXPECT_EQ(manager->currentIndex(), 0);
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s3"));
    // Initialising has already left calls in the list, so the comparison begins at the first
    // pause: the output is paused, then told to start anew.
    EXPECT_EQ(local->calls().mid(local->calls().indexOf("pause")),
        (QStringList{QStringLiteral("pause"), QStringLiteral("play(restart)")}));
}

TEST_F(PlayerManagerTest, AStartOutsideTheListStartsAtTheFirstSong)
{
    ready();
    // Index 9 lies past three songs, so the list keeps its order and starts at 0.
    wait(manager->playQueue(queueOf(3, 9)));
    EXPECT_EQ(itemIds(manager->queueItems()), QStringLiteral("s0,s1,s2"));
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s0"));
}

TEST_F(PlayerManagerTest, TheNewQueueIsInPlaceBeforeTheBackEndPlays)
{
    ready();
    QString seen;
    // The hook runs while the output is being told to play, so what it reads from the manager
    // shows that the queue was set before that.
    local->setOnPlay([this, &seen] { seen = manager->currentItem()->itemId; });
    wait(manager->playQueue(queueOf(5, 2)));
    EXPECT_EQ(seen, QStringLiteral("s2"));
}

TEST_F(PlayerManagerTest, TheSameQueueTogglesPlayAndPause)
{
    ready();
    wait(manager->playQueue(queueOf(5, 3)));
    // Without this, the guard of the first start would drop the repeated request.
    throttle->fire();
    local->clearCalls();
    // The stored queue is already rotated and stands at index 0, while this request again says
    // index 3 of the unrotated list. The manager must still see both as the same queue and toggle.
    wait(manager->playQueue(queueOf(5, 3)));
    EXPECT_EQ(local->calls(), QStringList{QStringLiteral("toggle")});
    EXPECT_FALSE(local->isPlaying());
    throttle->fire();
    wait(manager->playQueue(queueOf(5, 3)));
    EXPECT_TRUE(local->isPlaying());
    EXPECT_EQ(itemIds(manager->queueItems()), QStringLiteral("s3,s4,s0,s1,s2"));

    // Another list, or another start song, is a new queue.
    throttle->fire();
    local->clearCalls();
    // The id and the songs are unchanged; the start at s1 alone makes this a new start instead of
    // a toggle.
    wait(manager->playQueue(queueOf(5, 1)));
    EXPECT_TRUE(local->calls().contains(QStringLiteral("play(restart)")));
}

TEST_F(PlayerManagerTest, TheThrottleStartsOnceAndCompletesEveryCaller)
{
    ready();
    auto gate = AsyncCompletion<bool>::create();
    // Keeps the output's play call unfinished until the test completes the gate, so that the first
    // start is still running when the second request comes in.
    local->holdPlay(gate);
    QCoro::Task<void> first = manager->playQueue(queueOf(5, 1, QStringLiteral("a")));
    // 100 ms later: the guard is still set (the timer has not fired) and the start still runs.
    ASSERT_TRUE(throttle->isActive());
    EXPECT_EQ(throttle->delayMs(), 500);
    // This request is dropped, but its task waits for the running start. Both callers finish when
    // the gate opens, while the queue stays "a" and the output is started once.
    QCoro::Task<void> second = manager->playQueue(queueOf(5, 2, QStringLiteral("b")));
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());

    gate->complete(true);
    wait(std::move(first));
    wait(std::move(second));
    EXPECT_EQ(local->calls().count(QStringLiteral("play(restart)")), 1);
    EXPECT_EQ(manager->queueManager()->queue()->id, QStringLiteral("a"));

    // Dropped while nothing runs: completes at once.
    local->holdPlay(nullptr);
    // The timer has not fired, so "c" is dropped. With no start running there is nothing to wait
    // for, and the call ends without changing the queue.
    wait(manager->playQueue(queueOf(5, 2, QStringLiteral("c"))));
    EXPECT_EQ(manager->queueManager()->queue()->id, QStringLiteral("a"));
    // After the window a request is accepted again.
    throttle->fire();
    wait(manager->playQueue(queueOf(5, 2, QStringLiteral("c"))));
    EXPECT_EQ(manager->queueManager()->queue()->id, QStringLiteral("c"));
}

TEST_F(PlayerManagerTest, AFailingBackEndStillCompletesItsWaiters)
{
    LogCapture log;
    ready();
    auto gate = AsyncCompletion<bool>::create();
    local->holdPlay(gate);
    local->setFailOnPlay(true);
    QCoro::Task<void> first = manager->playQueue(queueOf(3, 0));
    QCoro::Task<void> second = manager->playQueue(queueOf(3, 1));
    // Both callers are waiting before the output fails, so the failure has to release the two of
    // them; were one left out, its wait below would not end.
    gate->complete(true);
    wait(std::move(first));
    wait(std::move(second));
    EXPECT_EQ(dismissed, 1); // the loading state ends
    EXPECT_TRUE(log.contains(QStringLiteral("output failed")));
    // The next start is not stuck behind the failed one.
    local->setFailOnPlay(false);
    throttle->fire();
    wait(manager->playQueue(queueOf(3, 2, QStringLiteral("x"))));
    EXPECT_EQ(manager->queueManager()->queue()->id, QStringLiteral("x"));
}

TEST_F(PlayerManagerTest, EventsComeInOrderAndOnlyFromTheActiveOutput)
{
    ready();
    // The signal is sent from inside the play call, which makes playing the first event of the
    // list.
    local->setOnPlay([this] { Q_EMIT local->playingChanged(true); });
    wait(manager->playQueue(queueOf(3, 0)));
    // The refresh of the current item runs on its own and can add an audioInfo event. Waiting for
    // it keeps that event ahead of the duration; otherwise the order would depend on timing.
    spinUntil([this] { return manager->queueManager()->pendingRefresh()->isReady(); });
    Q_EMIT local->durationChanged(std::chrono::milliseconds(200000));
    Q_EMIT local->positionChanged(DurationStateEvent{std::chrono::milliseconds(1000)});
    Q_EMIT dlna->positionChanged(DurationStateEvent{std::chrono::milliseconds(5000)});
    Q_EMIT dlna->playingChanged(false);
    Q_EMIT dlna->durationChanged(std::chrono::milliseconds(9000));
    Q_EMIT dlna->trackCompleted(PlaybackReport{QStringLiteral("srv"), QStringLiteral("s9")});
    Q_EMIT dlna->speedChanged(1.5);

    // Of the five signals from the inactive dlna output, position, playing and duration are
    // filtered out, while trackCompleted and speed pass from either output.
    const QList<PlayerEventType> expected{PlayerEventType::playing, PlayerEventType::audioInfo,
        PlayerEventType::audioInfo, PlayerEventType::duration, PlayerEventType::position,
        PlayerEventType::trackCompleted, PlayerEventType::speed};
    EXPECT_EQ(kinds(), expected);
    EXPECT_EQ(events.at(1).as<std::optional<AudioInfo>>()->itemId, QStringLiteral("s0"));
    EXPECT_EQ(events.at(4).as<DurationStateEvent>().progress, std::chrono::milliseconds(1000));
    EXPECT_EQ(events.at(5).as<PlaybackReport>().itemId, QStringLiteral("s9"));
}

TEST_F(PlayerManagerTest, SwitchingOutputsResumesAtThePosition)
{
    ready();
    local->setPlaying(true);
    local->setPosition(std::chrono::milliseconds(42000));
    // The device has to be disconnected for the switch to happen; one marked as connected is
    // ignored.
    const OutputDevice renderer{
        PlayerType::dlna, ConnectingState::disconnected, QStringLiteral("r1"), "Room"};
    QSignalSpy switched(manager.get(), &PlayerManager::playerSwitched);
    local->clearCalls();
    dlna->clearCalls();
    // The local output is paused first. The renderer is then selected, told to play and moved to
    // 42000 ms, the position the local output had reached.
    wait(manager->switchPlayer(renderer));
    EXPECT_EQ(manager->currentType(), PlayerType::dlna);
    EXPECT_EQ(manager->currentPlayer(), dlna);
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(local->calls(), QStringList{QStringLiteral("pause")});
    EXPECT_EQ(dlna->calls(),
        (QStringList{QStringLiteral("selectDevice(r1)"), QStringLiteral("play"),
            QStringLiteral("seek(42000)")}));

    // Now the old output's position is filtered, the new one's passes.
    events.clear();
    // The filter follows the active output: of these two positions only the second is recorded, so
    // one event is left.
    Q_EMIT local->positionChanged(DurationStateEvent{std::chrono::milliseconds(1)});
    Q_EMIT dlna->positionChanged(DurationStateEvent{std::chrono::milliseconds(2)});
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().as<DurationStateEvent>().progress, std::chrono::milliseconds(2));

    // Back to this computer: the renderer is stopped for the switch.
    wait(manager->switchPlayer(localOutputDevices().first()));
    EXPECT_EQ(manager->currentType(), PlayerType::local);
    EXPECT_TRUE(dlna->calls().contains(QStringLiteral("stopForSwitch")));
}

TEST_F(PlayerManagerTest, ARefusedOrConnectedDeviceKeepsTheOutput)
{
    ready();
    local->setPlaying(true);
    // A device marked as connected makes the switch end before the local output is paused.
    OutputDevice renderer{
        PlayerType::dlna, ConnectingState::connected, QStringLiteral("r1"), "Room"};
    wait(manager->switchPlayer(renderer));
    EXPECT_TRUE(local->calls().indexOf(QStringLiteral("pause")) < 0);
    EXPECT_EQ(manager->currentType(), PlayerType::local);

    renderer.connectingState = ConnectingState::disconnected;
    // The refusal comes after the local output has been paused, so the manager has to start it
    // again. That is the single "play" counted below, and the renderer gets none.
    dlna->setSelectAnswer(false);
    wait(manager->switchPlayer(renderer));
    EXPECT_EQ(manager->currentType(), PlayerType::local);
    EXPECT_TRUE(local->isPlaying()) << "the music paused for the switch goes on here";
    // Exactly "play": "applyReplayGain" holds the text too.
    EXPECT_EQ(local->calls().count(QStringLiteral("play")), 1);
    EXPECT_FALSE(dlna->calls().contains(QStringLiteral("play")));
    EXPECT_EQ(notices, QStringList{QStringLiteral("device not found")});
}

TEST_F(PlayerManagerTest, ABackEndsNoticeIsShownByTheManager)
{
    ready();
    Q_EMIT local->noticeRaised(QStringLiteral("Playback stopped"));
    // Notices pass from the inactive output too, unlike its positions.
    Q_EMIT dlna->noticeRaised(QStringLiteral("renderer gone"));
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Playback stopped"), "renderer gone"}));
    // The app's owner puts its own views in place of the ones it was made with.
    QStringList shown;
    manager->setViews({[&](const QString &text) { shown << text; }, {}, {}});
    Q_EMIT local->noticeRaised(QStringLiteral("again"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("again")});
    // The earlier list stays at two entries, which shows that the new views replace the old ones
    // and are not added to them.
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(PlayerManagerTest, OutputDevicesListThisComputerFirst)
{
    ready();
    dlna->setDevices(
        {OutputDevice{PlayerType::dlna, ConnectingState::connected, QStringLiteral("r1"), "Room"}});
    const QList<OutputDevice> devices = wait(manager->outputDevices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices.at(0).id, QStringLiteral("local"));
    EXPECT_EQ(devices.at(0).connectingState, ConnectingState::disconnected);
    EXPECT_EQ(devices.at(1).id, QStringLiteral("r1"));

    // With no renderers found, the list still holds this computer, so it is not empty.
    dlna->setDevices({});
    const QList<OutputDevice> alone = wait(manager->outputDevices());
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone.first().id, QStringLiteral("local"));
}

TEST_F(PlayerManagerTest, SkippingStaysInsideTheTrack)
{
    ready();
    local->setDuration(std::chrono::milliseconds(200000));
    local->setPosition(std::chrono::milliseconds(190000));
    // The default step from 190 s reaches the end of the track, and the result is held at its
    // length of 200 s.
    wait(manager->skipForward());
    EXPECT_EQ(local->position(), std::chrono::milliseconds(200000));
    local->setPosition(std::chrono::milliseconds(3000));
    // 3 s minus 10 s would be -7 s; the result is held at 0.
    wait(manager->skipBackward(std::chrono::milliseconds(10000)));
    EXPECT_EQ(local->position(), std::chrono::milliseconds(0));
}

TEST_F(PlayerManagerTest, PlayingAStoredSongWithoutAQueueMakesAOneSongQueue)
{
    ready();
    // Rebuilds a song the fixture has stored. Its _id has to come out the same as the stored one,
    // because playSong finds the song by it.
    const SongRecord song = songRecord(2);
    wait(manager->playSong(song._id));
    ASSERT_TRUE(manager->queueManager()->queue());
    EXPECT_EQ(itemIds(manager->queueItems()), QStringLiteral("s2"));
    // Just the length of the new queue's id is fixed here, not its text.
    EXPECT_EQ(manager->queueManager()->queue()->id.size(), 10);
    EXPECT_TRUE(wait(findLocalSongInfo(song._id))); // restorable with the saved queue

    // With a queue the song is appended and played there.
    throttle->fire();
    local->clearCalls();
    wait(manager->playSong(songRecord(4)._id));
    EXPECT_EQ(itemIds(manager->queueItems()), QStringLiteral("s2,s4"));
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s4"));
    EXPECT_TRUE(local->calls().contains(QStringLiteral("play")));

    // An id without a stored song leaves the queue as it was.
    wait(manager->playSong(QStringLiteral("not stored")));
    EXPECT_EQ(itemIds(manager->queueItems()), QStringLiteral("s2,s4"));
}

TEST_F(PlayerManagerTest, NextMakesSureTheBackEndPlays)
{
    ready();
    wait(manager->playQueue(queueOf(3, 0)));
    // The output is made to stand still first, so a next() that only moved the index would fail
    // the last check.
    local->setPlaying(false);
    local->clearCalls();
    wait(manager->next());
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
    EXPECT_EQ(local->calls().last(), QStringLiteral("play"));
}

} // namespace
