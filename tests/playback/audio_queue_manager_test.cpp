/*
 * Drives the play queue through moves, mode switches, removals, insertions and clearing, and
 * checks the resulting order, current song, signals and calls on a fake player. A test sets a
 * queue of songs s0, s1 and so on, awaits an edit and reads the queue back. Moving to another song
 * can leave a refresh from the store pending after the edit has returned, so it has to be settled
 * before the published item is judged or the store is torn down.
 */
#include "playback/audio_queue_manager.h"

#include "playback_store_fixture.h"
#include "service/settings/app_settings.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

namespace {

class AudioQueueManagerTest : public PlaybackStoreTest
{
protected:
    AudioQueueManagerTest()
        : manager({}, std::make_unique<ManualTimer>())
        , player(PlayerType::local, &manager)
    {
        manager.setPlayerSource([this] { return &player; });
    }
    // The loop setting is shared through AppSettings::instance(), so it is put back to false. The
    // refresh reads the store and therefore has to end before the base class tears down.
    void TearDown() override
    {
        AppSettings::instance().playMode.loopMode.setValue(false);
        settleRefresh();
        PlaybackStoreTest::TearDown();
    }

    void install(int count, qsizetype current, PlayMode mode = PlayMode::all)
    {
        manager.setQueue(PlayQueue::create(audioItems(count), current, QStringLiteral("q"), mode));
    }
    // Spins until no refresh is pending or the pending one is ready. The pointer is fetched anew
    // on each pass, so a task replaced or dropped meanwhile is not read through an old pointer.
    void settleRefresh()
    {
        spinUntil([this] {
            QCoro::Task<void> *refresh = manager.pendingRefresh();
            return !refresh || refresh->isReady();
        });
    }
    QString current() const
    {
        const auto item = manager.currentItem();
        return item ? item->itemId : QStringLiteral("none");
    }
    // The ids in play order, which differs from the order of the items once the queue is shuffled
    // or edited. A queue has to be set before this is called.
    QString ordered() const { return itemIds(manager.queue()->orderedItems()); }

    // Declared before the player because the player's constructor takes its address; members are
    // built in this order and destroyed in reverse.
    AudioQueueManager manager;
    FakeAudioPlayer player;
};

TEST_F(AudioQueueManagerTest, NextAndPreviousPerModeAndLoop)
{
    struct Case
    {
        const char *name;
        PlayMode mode;
        bool loop;
        qsizetype start;
        bool forced;
        bool automatic;
        bool moved; // answer of next
        const char *after; // current song afterwards
        // What next asked of the player, joined by commas; empty means that it made no call.
        const char *calls;
    };
    // A forced move overrides both the repeat of one song and the missing loop: from position 4 of
    // 5 it goes to (4 + 1) mod 5 = 0. The same position without force or loop stays on s4, seeks
    // to 0 and pauses. The fade belongs to the moves that are not automatic.
    const Case cases[] = {
        {"all moves on with a fade", PlayMode::all, false, 1, false, false, true, "s2",
            "fade(gradual)"},
        {"automatic advance does not fade", PlayMode::all, false, 1, false, true, true, "s2", ""},
        {"end without loop pauses at 0", PlayMode::all, false, 4, false, true, false, "s4",
            "seek(0),pause"},
        {"end with loop wraps", PlayMode::all, true, 4, false, true, true, "s0", ""},
        {"one repeats at the track end", PlayMode::one, false, 2, false, true, true, "s2",
            "play(restart)"},
        {"one forced moves on", PlayMode::one, false, 2, true, false, true, "s3", "fade(gradual)"},
        {"forced at the end wraps", PlayMode::all, false, 4, true, false, true, "s0",
            "fade(gradual)"},
    };
    for (const Case &c : cases) {
        AppSettings::instance().playMode.loopMode.setValue(c.loop);
        install(5, c.start, c.mode);
        // Cleared after the install, so that only the calls made by next are compared.
        player.clearCalls();
        QSignalSpy skipped(&manager, &AudioQueueManager::skippedNext);
        EXPECT_EQ(wait(manager.next(c.forced, c.automatic)), c.moved) << c.name;
        EXPECT_EQ(current(), QString::fromLatin1(c.after)) << c.name;
        EXPECT_EQ(player.calls().join(QLatin1Char(',')), QString::fromLatin1(c.calls)) << c.name;
        // Repeating the same song counts as a move and is signalled too; only the pause at the end
        // is not.
        EXPECT_EQ(skipped.count(), c.moved ? 1 : 0) << c.name;
        settleRefresh();
    }

    install(5, 0);
    wait(manager.previous());
    EXPECT_EQ(current(), QStringLiteral("s4")); // the first goes back to the last
    // With a single song there is no other to go back to, so previous restarts it.
    install(1, 0);
    player.clearCalls();
    wait(manager.previous());
    EXPECT_EQ(player.calls(), QStringList{QStringLiteral("play(restart)")});
}

TEST_F(AudioQueueManagerTest, ModeSwitchesKeepTheCurrentSong)
{
    install(6, 4);
    wait(manager.switchPlayMode(PlayMode::shuffle));
    // The order holds item indexes, while currentIndex is a position in that order. Shuffling puts
    // the playing item 4 first, so its position becomes 0; leaving shuffle restores the plain
    // order, where position and item index are both 4 again.
    EXPECT_EQ(manager.queue()->order.first(), 4);
    EXPECT_EQ(manager.queue()->currentIndex, 0);
    EXPECT_EQ(current(), QStringLiteral("s4"));
    QList<qsizetype> sorted = manager.queue()->order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, identityOrder(6)); // still a permutation

    wait(manager.switchPlayMode(PlayMode::one));
    EXPECT_EQ(manager.queue()->order, identityOrder(6));
    EXPECT_EQ(manager.queue()->currentIndex, 4);
    EXPECT_EQ(current(), QStringLiteral("s4"));

    // The cycle all -> shuffle -> one -> all.
    wait(manager.switchPlayMode(std::nullopt));
    EXPECT_EQ(manager.queue()->playMode, PlayMode::all);
    EXPECT_EQ(current(), QStringLiteral("s4"));
    wait(manager.switchPlayMode(std::nullopt));
    EXPECT_EQ(manager.queue()->playMode, PlayMode::shuffle);
    EXPECT_EQ(current(), QStringLiteral("s4"));
}

TEST_F(AudioQueueManagerTest, RemovingKeepsOrMovesTheCurrentSong)
{
    struct Case
    {
        const char *name;
        qsizetype current;
        qsizetype removed;
        const char *after;
        const char *order;
    };
    // The song has to survive, not its position: removing position 0 moves the current s2 from 2
    // to 1. When position 2 itself is removed, s3 moves up into it and becomes current; when the
    // last position, 4, is removed, nothing follows and the current song wraps to s0.
    const Case cases[] = {
        {"before the current one", 2, 0, "s2", "s1,s2,s3,s4"},
        {"after the current one", 2, 4, "s2", "s0,s1,s2,s3"},
        {"the current one: the next becomes current", 2, 2, "s3", "s0,s1,s3,s4"},
        {"the current last one: the first becomes current", 4, 4, "s0", "s0,s1,s2,s3"},
    };
    for (const Case &c : cases) {
        install(5, c.current);
        EXPECT_TRUE(wait(manager.removeAt(c.removed))) << c.name;
        EXPECT_EQ(current(), QString::fromLatin1(c.after)) << c.name;
        EXPECT_EQ(ordered(), QString::fromLatin1(c.order)) << c.name;
        settleRefresh();
    }
}

TEST_F(AudioQueueManagerTest, EditsOutsideTheQueueAreRefused)
{
    install(3, 1);
    QSignalSpy published(&manager, &AudioQueueManager::queueChanged);
    // Removal accepts positions 0 to 2 here, but insertion also accepts 3, the length of the
    // queue, which appends. That is why 3 is refused for one and only 4 for the other.
    EXPECT_FALSE(wait(manager.removeAt(3)));
    EXPECT_FALSE(wait(manager.removeAt(-1)));
    EXPECT_FALSE(wait(manager.insertSong(audioItems(1).first(), 4)));
    EXPECT_FALSE(wait(manager.insertSong(audioItems(1).first(), -1)));
    wait(manager.switchToIndex(7));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(ordered(), QStringLiteral("s0,s1,s2"));
    EXPECT_EQ(current(), QStringLiteral("s1"));

    EXPECT_TRUE(wait(manager.insertSong(AudioInfo::fromSong(songRecord(3)), 3)));
    EXPECT_EQ(ordered(), QStringLiteral("s0,s1,s2,s3"));

    // After clearing, even position 0 is outside the queue and next has nothing to move to, so
    // both answer false.
    wait(manager.clear());
    EXPECT_FALSE(wait(manager.removeAt(0)));
    EXPECT_FALSE(wait(manager.next()));
}

TEST_F(AudioQueueManagerTest, AddingMovesAQueuedSongBehindTheCurrentOne)
{
    install(4, 1);
    // The song is moved, not added twice: s3 leaves position 3 and lands at 2, right behind s1.
    wait(manager.addSongToQueue(songRecord(3)));
    EXPECT_EQ(ordered(), QStringLiteral("s0,s1,s3,s2"));
    EXPECT_EQ(current(), QStringLiteral("s1"));

    // Taking s0 from in front of the current song shifts s1 from position 1 to 0, and the current
    // position has to follow it.
    wait(manager.addSongToQueue(songRecord(0), false)); // to the end
    EXPECT_EQ(ordered(), QStringLiteral("s1,s3,s2,s0"));
    EXPECT_EQ(current(), QStringLiteral("s1"));

    // "Next up" of the song that plays leaves the queue alone.
    wait(manager.addSongToQueue(songRecord(1)));
    EXPECT_EQ(ordered(), QStringLiteral("s1,s3,s2,s0"));
    EXPECT_EQ(current(), QStringLiteral("s1"));
}

TEST_F(AudioQueueManagerTest, ASongEnteringTheQueueGetsItsLocalRow)
{
    install(2, 0);
    const SongRecord song = songRecord(4);
    // Shows that the row is absent at first; otherwise finding it after the add would prove
    // nothing.
    ASSERT_FALSE(wait(findLocalSongInfo(song._id)));
    wait(manager.addSongToQueue(song));
    EXPECT_TRUE(wait(findLocalSongInfo(song._id)));
    EXPECT_EQ(ordered(), QStringLiteral("s0,s4,s1"));
}

TEST_F(AudioQueueManagerTest, TheCurrentItemIsReloadedFromTheStore)
{
    QList<AudioInfo> items = audioItems(3);
    // Only the queued copy gets this title, so "Song 1" below can come from nowhere but the store.
    items[1].title = QStringLiteral("stale title");
    manager.setQueue(PlayQueue::create(items, 0, QStringLiteral("q"), PlayMode::all));
    QSignalSpy published(&manager, &AudioQueueManager::currentItemChanged);
    wait(manager.switchToIndex(1));
    settleRefresh();
    ASSERT_GE(published.count(), 2); // the new item, then with its cover looked up
    const auto last = published.last().at(0).value<std::optional<AudioInfo>>();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title, QStringLiteral("Song 1"));
    // The reloaded item also replaces the queued copy, so later readers of the queue see the fresh
    // title.
    EXPECT_EQ(manager.currentItem()->title, QStringLiteral("Song 1"));
}

TEST_F(AudioQueueManagerTest, ACurrentSongMissingFromTheStorePublishesNothing)
{
    LogCapture log;
    QList<AudioInfo> items = audioItems(2);
    // The store is searched by id, so changing it alone makes the lookup fail while itemId stays
    // s1.
    items[1].id = QStringLiteral("gone");
    manager.setQueue(PlayQueue::create(items, 0, QStringLiteral("q"), PlayMode::all));
    QSignalSpy published(&manager, &AudioQueueManager::currentItemChanged);
    wait(manager.switchToIndex(1));
    settleRefresh();
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("数据库不存在此歌曲！id：gone")));
    // The switch itself stands: the missing song is current although nothing was published for it.
    EXPECT_EQ(manager.currentItem()->id, QStringLiteral("gone"));
}

TEST_F(AudioQueueManagerTest, MovingReportsTheSongBeingLeft)
{
    install(3, 0);
    // The report has to carry these values together with s0, the song being left, not s1, which is
    // current once next returns.
    player.setPosition(std::chrono::milliseconds(61000));
    player.setDuration(std::chrono::milliseconds(200000));
    std::optional<PlaybackReport> report;
    // The handler writes to report by reference; report is declared before the subscription and so
    // outlives it.
    auto sub = appEventBus().on<PlaybackReport>(
        &manager, [&report](const PlaybackReport &r) { report = r; });
    wait(manager.next(true));
    spinUntil([&report] { return report.has_value(); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->itemId, QStringLiteral("s0"));
    EXPECT_EQ(report->position, std::chrono::milliseconds(61000));
    EXPECT_EQ(report->duration, std::chrono::milliseconds(200000));
    // Expected after only 61 of 200 seconds, so the flag does not mean that the track was played
    // to its end.
    EXPECT_TRUE(report->finished);
}

} // namespace
