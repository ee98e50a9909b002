// The renderer back end's own rules (end of track, believable positions, selection, search)
// over a stand-in control point whose renderer says what each case needs.
#include "playback/audio_queue_manager.h"
#include "playback/dlna/dlna_player.h"
#include "playback/global_blocs.h"
#include "playback/play_queue.h"
#include "playback_store_fixture.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include "core/util/registered.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Counts itself in and out of a counter that belongs to the control, so a test can see how many
// subscriptions are still held. The counter must outlive each subscription, since the destructor
// writes to it.
class FakeSubscription final : public DlnaSubscription
{
public:
    explicit FakeSubscription(int *alive)
        : m_alive(alive)
    {
        ++*m_alive;
    }
    ~FakeSubscription() override { --*m_alive; }

private:
    int *m_alive;
};

// A renderer that answers what the test set; loading media makes it the loaded one.
class FakeDlnaControl final : public DlnaControl
{
public:
    // What a search finds, as pairs of key and handle. The handle's id is 7, which is where the
    // name "Room 7" in the tests comes from.
    QList<QPair<QString, DlnaRenderer>> renderers{
        {QStringLiteral("uuid:room"), NativeLibrary::Handle::detached(7)}};
    // Empty until something is loaded; loadMedia() stores its argument here and mediaInfo()
    // reports it.
    std::optional<DlnaMediaInfo> loaded;
    RsPlaybackState state = RsPlaybackState::stopped;
    DlnaPosition reading;
    // Commands in the order they came in, with their arguments as text. Reading the state, the
    // media or the position leaves no entry, so a test can compare the whole list.
    QStringList calls;
    int searches = 0;
    int subscriptionsAlive = 0;
    Listener listener;
    // When set, a search is counted and then waits here until the test completes the gate, which
    // keeps it running as long as a case needs.
    std::shared_ptr<AsyncCompletion<bool>> searchGate;
    // Makes position() throw in place of an answer; the other calls go on working.
    bool failPosition = false;

    QCoro::Task<QList<QPair<QString, DlnaRenderer>>> search(int seconds) override
    {
        ++searches;
        calls << QStringLiteral("search(%1)").arg(seconds);
        if (searchGate)
            co_await wait(searchGate);
        const auto found = renderers; // a member given to co_return would be moved out
        co_return found;
    }
    QCoro::Task<std::optional<DlnaMediaInfo>> mediaInfo(DlnaRenderer) override
    {
        // Copied for the same reason as in search(): the member must keep its value for later
        // reads.
        const auto media = loaded;
        co_return media;
    }
    QCoro::Task<RsPlaybackState> playbackState(DlnaRenderer) override { co_return state; }
    QString rendererText(const DlnaRenderer &) override { return QStringLiteral("text"); }
    QString rendererName(const DlnaRenderer &renderer) override
    {
        return QStringLiteral("Room %1").arg(renderer.id());
    }
    QCoro::Task<void> pause(DlnaRenderer) override
    {
        calls << QStringLiteral("pause");
        co_return;
    }
    QCoro::Task<void> play(DlnaRenderer) override
    {
        calls << QStringLiteral("play");
        co_return;
    }
    QCoro::Task<DlnaPosition> position(DlnaRenderer) override
    {
        if (failPosition)
            throw std::runtime_error("the renderer's answer does not parse");
        co_return reading;
    }
    QCoro::Task<void> renewSubscription(DlnaRenderer) override
    {
        calls << QStringLiteral("renew");
        co_return;
    }
    QCoro::Task<void> seek(DlnaRenderer, qint64 seconds) override
    {
        calls << QStringLiteral("seek(%1)").arg(seconds);
        co_return;
    }
    QCoro::Task<void> loadMedia(DlnaRenderer, DlnaMediaInfo media) override
    {
        calls << QStringLiteral("load(%1)").arg(media.id.value_or(QString()));
        loaded = media;
        co_return;
    }
    QCoro::Task<void> setVolume(DlnaRenderer, float volume) override
    {
        calls << QStringLiteral("volume(%1)").arg(volume);
        co_return;
    }
    // Each call makes a new counted subscription, and subscriptionsAlive falls when the last
    // shared pointer to it is dropped.
    QCoro::Task<std::shared_ptr<DlnaSubscription>> subscribe(DlnaRenderer, Listener events) override
    {
        calls << QStringLiteral("subscribe");
        listener = std::move(events);
        co_return std::make_shared<FakeSubscription>(&subscriptionsAlive);
    }
    QCoro::Task<void> unsubscribe(DlnaRenderer) override
    {
        calls << QStringLiteral("unsubscribe");
        co_return;
    }
};

// Runs the real DlnaPlayer over the fake control, with manual timers in place of real ones. Player
// and queue refer to each other: the player is built on the queue, and the queue reaches the
// player through a callback.
class DlnaPlayerTest : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        auto fake = std::make_unique<FakeDlnaControl>();
        // The player takes the control over below, so this pointer is good only as long as the
        // player lives.
        control = fake.get();
        DlnaPlayer::Options options;
        // The item's id and a token go into the query, so a test can tell which item was loaded
        // and look for the token in the log.
        options.streamUrl = [](AudioInfo item) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("http://10.0.0.1/rest/stream?id=%1&t=secret").arg(item.itemId);
        };
        options.coverUrl
            = [](AudioInfo) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        options.dlnaVolume = [] { return 0.25; };
        options.timers = timers.factory();
        player = std::make_unique<DlnaPlayer>(&queue, std::move(fake), std::move(options));
        // The first queue goes in before the queue has been given this player.
        queue.setQueue(
            PlayQueue::create(audioItems(3), 0, QStringLiteral("album=1"), PlayMode::all));
        // The pointer is looked up at each call, so after TearDown() has reset the player the
        // queue gets null and not a dangling pointer.
        queue.setPlayerSource([this] { return player.get(); });
    }
    void TearDown() override
    {
        // A queue refresh still running is finished first, since the player and then the base
        // fixture are taken down next.
        if (QCoro::Task<void> *refresh = queue.pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
        player.reset();
        PlaybackStoreTest::TearDown();
    }
    // The search has to come first, because selectDevice() is given an entry of the list which
    // that search filled.
    void selectRoom()
    {
        wait(player->devices());
        ASSERT_TRUE(wait(player->selectDevice(player->knownDevices().at(0))));
    }
    // Selected, the current item loaded and the renderer playing it.
    void playing(std::uint64_t duration, std::uint64_t position)
    {
        selectRoom();
        // The renderer is still stopped when play() runs; it turns to playing only after the load.
        control->state = RsPlaybackState::stopped;
        control->reading = {duration, position};
        wait(player->play());
        // Ends the time just after loading. Without this a later stop would still count as part of
        // the load and not as the end of the track, as StoppedRightAfterLoadingDoesNotSkip shows.
        timer(kReset)->fire();
        control->state = RsPlaybackState::playing;
        control->reading = {duration, position};
        // The id has to be the current item's, since media with another id counts as stopped. The
        // reading that follows makes the given position the kept one.
        wait(player->onState({queue.currentItem()->id, RsPlaybackState::playing}));
        wait(player->updateProgress());
    }
    QString currentId() const { return queue.currentItem()->id; }
    // The player's timers, in the order it makes them.
    enum Timer { kRenew, kPoll, kRead, kReset, kSeek, kStopPause };
    // The names index timers.started, so a timer added or moved in DlnaPlayer shifts them.
    ManualTimer *timer(Timer which) { return timers.started.at(which); }

    // Declared ahead of the player, which holds a pointer to it, so that it is destroyed later.
    AudioQueueManager queue;
    ManualClock timers;
    FakeDlnaControl *control = nullptr;
    std::unique_ptr<DlnaPlayer> player;
};

TEST_F(DlnaPlayerTest, PlayLoadsTheItemSetsTheVolumeAndMasksTheStreamUrl)
{
    LogCapture logs;
    selectRoom();
    // Drops what the selection recorded, so that the list below holds just the calls of play().
    control->calls.clear();
    wait(player->play());
    EXPECT_EQ(control->calls,
        (QStringList{QStringLiteral("load(%1)").arg(currentId()), QStringLiteral("volume(0.25)"),
            QStringLiteral("play")}));
    EXPECT_EQ(control->loaded->url, QStringLiteral("http://10.0.0.1/rest/stream?id=s0&t=secret"));
    EXPECT_TRUE(player->isJustLoaded());
    // The loaded URL does carry t=secret, but the log may name the URL only without it.
    EXPECT_FALSE(logs.contains(QStringLiteral("secret")));
    EXPECT_TRUE(logs.contains(QStringLiteral("stream Url ")));

    // The same media again while it plays is not loaded twice.
    control->calls.clear();
    // The fake now reports the item as playing, and its loaded media is still that of the first
    // play().
    control->state = RsPlaybackState::playing;
    control->reading = {200, 1};
    wait(player->onState({currentId(), RsPlaybackState::playing}));
    wait(player->play());
    EXPECT_FALSE(control->calls.join(',').contains(QStringLiteral("load")))
        << control->calls.join(',').toStdString();
}

TEST_F(DlnaPlayerTest, AMutedRendererLoadsTheNextSongSilent)
{
    // Registered for the length of the test, so that the player finds a volume state: no
    // dlnaVolume option is set below.
    Registered<GlobalBlocs> blocs{nullptr, AppSettings::instance()};
    auto fake = std::make_unique<FakeDlnaControl>();
    FakeDlnaControl *room = fake.get();
    DlnaPlayer::Options options;
    options.streamUrl = [](AudioInfo) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("http://10.0.0.1/rest/stream");
    };
    options.coverUrl
        = [](AudioInfo) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // Declared before the player made from its factory, so it outlives that player.
    ManualClock ownTimers;
    options.timers = ownTimers.factory();
    // Its volume is the volume state's.
    DlnaPlayer muted(&queue, std::move(fake), std::move(options));
    wait(muted.devices());
    ASSERT_TRUE(wait(muted.selectDevice(muted.knownDevices().at(0))));
    blocs->volume().add(MutePlayerVolumeEvent{true});
    // Lets the event loop deliver the mute before play() reads the volume.
    QCoreApplication::processEvents();
    room->calls.clear();
    wait(muted.play());
    EXPECT_TRUE(room->calls.contains(QStringLiteral("volume(0)")))
        << room->calls.join(',').toStdString();
    blocs->volume().add(MutePlayerVolumeEvent{false});
    QCoreApplication::processEvents();
    room->calls.clear();
    wait(muted.play());
    // Nothing here sets a volume, so 0.5 is what the state held before: muting hides the volume
    // without changing it.
    EXPECT_TRUE(room->calls.contains(QStringLiteral("volume(0.5)")))
        << room->calls.join(',').toStdString();
}

TEST_F(DlnaPlayerTest, StoppedRightAfterLoadingDoesNotSkip)
{
    selectRoom();
    wait(player->play());
    control->reading = {200, 2};
    // A known duration and a kept position near the start: the stopped rule would match.
    control->state = RsPlaybackState::playing;
    wait(player->updateProgress());
    // Unlike in playing(), nothing has fired the kReset timer, so the player is still in its
    // just-loaded time and the stop must not end the track.
    wait(player->onState({std::nullopt, RsPlaybackState::stopped}));
    EXPECT_EQ(queue.currentItem()->itemId, QStringLiteral("s0"));
    EXPECT_TRUE(player->isJustLoaded());
}

TEST_F(DlnaPlayerTest, TheStoppedRuleJudgesTheKeptPosition)
{
    struct Case
    {
        std::uint64_t duration;
        std::uint64_t position;
        bool ends;
    };
    // A kept position near either end of a long track counts as its end: 2 and 198 of 200 s do,
    // 100 does not. In the last row 0 is just as near the start, yet the track stays.
    const Case cases[] = {
        {200, 2, true}, // the renderer reset its position to 0 at the end
        {200, 198, true}, {200, 100, false},
        {2, 0, false}, // a 2-second track never ends by this rule
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.duration);
        // Each case starts over at s0, since the one before may have moved the queue on.
        queue.setQueue(
            PlayQueue::create(audioItems(3), 0, QStringLiteral("album=1"), PlayMode::all));
        spinUntil([this] { return queue.currentItem() && queue.currentItem()->itemId == "s0"; });
        int completed = 0;
        // The player lives on after the case, so the connection is cut at its end: the lambda
        // writes to completed, a local of this pass.
        const auto connection = QObject::connect(
            player.get(), &AudioPlayer::trackCompleted, [&completed] { ++completed; });
        playing(c.duration, c.position);
        wait(player->onState({std::nullopt, RsPlaybackState::stopped}));
        QObject::disconnect(connection);
        EXPECT_EQ(completed, c.ends ? 1 : 0);
        EXPECT_EQ(
            queue.currentItem()->itemId, c.ends ? QStringLiteral("s1") : QStringLiteral("s0"));
    }
}

TEST_F(DlnaPlayerTest, PositionReadingsMoveForwardUnlessTheDurationChanges)
{
    playing(200, 60);
    // The duration is unchanged, so a step back from 60 s to 50 s is not believed and 60 s is
    // kept.
    control->reading = {200, 50};
    wait(player->updateProgress());
    EXPECT_EQ(player->keptPosition().progress, 60s);
    // With another duration the same 50 s is taken, although it lies behind the kept 60 s.
    control->reading = {180, 50};
    wait(player->updateProgress());
    EXPECT_EQ(player->keptPosition(), (DurationStateEvent{50s, 50s, 180s}));
}

TEST_F(DlnaPlayerTest, MediaThisPlayerDidNotLoadCountsAsStopped)
{
    playing(200, 10);
    EXPECT_TRUE(player->isPlaying());
    // The state says playing, but the id is not the current item's, and the id decides.
    wait(player->onState({QStringLiteral("someone-else"), RsPlaybackState::playing}));
    EXPECT_EQ(player->state(), RsPlaybackState::stopped);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(DlnaPlayerTest, SelectingTwiceKeepsOneSubscriptionAndOneRenewal)
{
    selectRoom();
    ASSERT_TRUE(wait(player->selectDevice(player->knownDevices().at(0))));
    // The second selection replaces the first subscription, so one counted object is left and not
    // two.
    EXPECT_EQ(control->subscriptionsAlive, 1);
    EXPECT_EQ(player->knownDevices().at(0).connectingState, ConnectingState::connected);
    // The renewal is due every 100 s, from one timer, again after each renewal.
    EXPECT_EQ(timer(kRenew)->delayMs(), 100000);
    timer(kRenew)->fire();
    EXPECT_EQ(control->calls.count(QStringLiteral("renew")), 1);
    EXPECT_TRUE(timer(kRenew)->isActive());
}

TEST_F(DlnaPlayerTest, AVanishedRendererIsNotSelected)
{
    // Starts from a selected renderer, to show that a failed selection drops the old one and its
    // subscription too.
    selectRoom();
    const OutputDevice gone{PlayerType::dlna, ConnectingState::disconnected,
        QStringLiteral("uuid:gone"), QStringLiteral("Gone")};
    EXPECT_FALSE(wait(player->selectDevice(gone)));
    EXPECT_FALSE(player->selectedKey());
    EXPECT_EQ(control->subscriptionsAlive, 0);
    // Without a renderer a command fails clearly.
    EXPECT_THROW(wait(player->play()), std::runtime_error);
    EXPECT_THROW(wait(player->seek(1s)), std::runtime_error);
}

TEST_F(DlnaPlayerTest, ASecondSearchWhileOneRunsDoesNotSearch)
{
    control->searchGate = AsyncCompletion<bool>::create();
    // start() runs the search up to the gate and returns; wait() would not come back, since the
    // gate opens further down.
    auto first = start(player->devices());
    // Answered with the list known so far, which is empty because the first search has not ended.
    const QList<OutputDevice> second = wait(player->devices());
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(control->searches, 1);
    control->searchGate->complete(true);
    spinUntil([&first] { return first->value.has_value(); });
    ASSERT_EQ(first->value->size(), 1);
    EXPECT_EQ(first->value->at(0),
        (OutputDevice{PlayerType::dlna, ConnectingState::disconnected, QStringLiteral("uuid:room"),
            QStringLiteral("Room 7")}));
}

TEST_F(DlnaPlayerTest, StopForSwitchUnsubscribesAndForgetsTheRenderer)
{
    playing(200, 10);
    wait(player->stopForSwitch());
    // The unsubscribe may go out after stopForSwitch() has returned, so the test waits for it.
    spinUntil([this] { return control->calls.contains(QStringLiteral("unsubscribe")); });
    EXPECT_TRUE(control->calls.contains(QStringLiteral("pause")));
    EXPECT_FALSE(player->selectedKey());
    EXPECT_FALSE(player->isSubscribed());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(DlnaPlayerTest, AFailedReadLetsTheNextPlayingStateReadAgain)
{
    playing(200, 10);
    control->failPosition = true;
    // playing() leaves the next read scheduled; with an idle timer the failure below would test
    // nothing.
    ASSERT_TRUE(timer(kRead)->isActive());
    timer(kRead)->fire(); // the scheduled read fails
    control->failPosition = false;
    control->reading = {200, 12};
    wait(player->onState({currentId(), RsPlaybackState::playing}));
    // The state starts a read whose result may come in later. The kept position was 10 s, so 12 s
    // can only stem from a reading made after the failed one.
    spinUntil([this] { return player->keptPosition().progress == 12s; });
    EXPECT_EQ(player->keptPosition().progress, 12s);
}
} // namespace
