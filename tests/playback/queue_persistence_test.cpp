/*
 * Checks that a play queue survives a restart by passing through two stores: the song order goes
 * to columns of the local_song table, while the current index, position, play mode and page go to
 * a group in the preferences file. Tests save either through QueuePersistence directly or through
 * AppSettings, then read both stores back or restore into a queue manager. Restoring reads the
 * group from AppSettings' in-memory lastPlaylist, so that field has to be filled before a manager
 * is made. Manual clocks and timers let the tests control when a scheduled save runs.
 */
#include "playback/queue_persistence.h"

#include "player_manager_fixture.h"
#include "store/queue/last_queue_rows.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

namespace {

using namespace std::chrono_literals;

// Owns the persistence object next to the fixture's manager. Since persistence is built from
// *manager, it is created after the manager and destroyed before it, both in TearDown and in
// restart().
class QueuePersistenceTest : public PlayerManagerFixture
{
public:
    // Public because the case lambdas call it through a QueuePersistenceTest reference. A test
    // body is a derived class, and C++ does not let it reach a protected member through a
    // base-class reference.
    void execute(const QString &sql) { wait(db->execute(sql)); }

protected:
    void SetUp() override
    {
        // Goes straight to PlaybackStoreTest, bypassing any SetUp of PlayerManagerFixture, because
        // the manager is made below with a restore callback. Preferences are opened and the timers
        // installed first, since that callback reads AppSettings.
        PlaybackStoreTest::SetUp();
        preferencesPath = dir.filePath(QStringLiteral("preferences.json"));
        parts.preferences->open(preferencesPath);
        setUpSettings();
        makeManager([](AudioQueueManager *queue) {
            return QueuePersistence::restore(queue, AppSettings::instance());
        });
        persistence = std::make_unique<QueuePersistence>(*manager, AppSettings::instance());
    }
    void TearDown() override
    {
        persistence.reset();
        PlayerManagerFixture::TearDown();
    }
    void setUpSettings()
    {
        AppSettings &settings = AppSettings::instance();
        settings.personalization.autoOpenPlayingPage = false;
        auto debounce = std::make_unique<ManualTimer>();
        auto window = std::make_unique<ManualTimer>();
        // Ownership moves to the settings below, so the raw pointers are taken before the moves.
        // They must be renewed whenever the settings are, which is why restart() calls this method
        // again.
        debounceTimer = debounce.get();
        windowTimer = window.get();
        settings.setTiming(&clock, std::move(debounce), std::move(window));
    }
    // Everything of this run goes, as when the process ends; the files stay.
    void restart()
    {
        // Users go before what they use: persistence, manager, library, then the database.
        persistence.reset();
        dropManager();
        library.reset();
        db.reset();
        // Opening an empty path first makes the next call a real change of file instead of a
        // repeat of the path already open.
        parts.preferences->open({});
        parts.preferences->open(preferencesPath);
        parts.renewSettings();
        setUpSettings();
        // Stands in for the load at program start. It must come before makeManager, whose callback
        // restores from this in-memory value and not from the file.
        AppSettings::instance().lastPlaylist = AppSettings::readLastPlaylist();
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        makeManager([](AudioQueueManager *queue) {
            return QueuePersistence::restore(queue, AppSettings::instance());
        });
        persistence = std::make_unique<QueuePersistence>(*manager, AppSettings::instance());
    }
    // The rows as (store id, last_queue_order, last_queue_indices), "-" for NULL.
    QStringList queueColumns()
    {
        const QList<SqlRow> rows = wait(db->query(QStringLiteral(
            "SELECT _id, last_queue_order, last_queue_indices FROM local_song ORDER BY _id")));
        QStringList result;
        for (const SqlRow &row : rows) {
            const auto text = [&row](const char *column) {
                const QVariant v = row.value(QString::fromLatin1(column));
                return v.isNull() ? QStringLiteral("-") : v.toString();
            };
            // Keeps the part after the last underscore, so navidrome_srv_s0 with order 0 and index
            // 2 becomes "s0:0/2".
            result << text("_id").section(QLatin1Char('_'), -1) + QLatin1Char(':')
                    + text("last_queue_order") + QLatin1Char('/') + text("last_queue_indices");
        }
        return result;
    }
    // Creates rows that carry just an id, so there is something for the queue columns to be stored
    // on.
    void writeLocalRows(int count)
    {
        QList<LocalSongInfo> rows;
        for (const SongRecord &song : songRecords(count)) {
            LocalSongInfo info;
            info._id = song._id;
            rows << info;
        }
        wait(saveLocalSongInfos(rows));
    }
    // The songs in play order, with the queue's order list applied, and not in the order they were
    // added.
    QList<AudioInfo> orderedQueue() { return manager->queueManager()->queue()->orderedItems(); }

    QString preferencesPath;
    ManualClock clock;
    ManualTimer *debounceTimer = nullptr;
    ManualTimer *windowTimer = nullptr;
    std::unique_ptr<QueuePersistence> persistence;
};

TEST_F(QueuePersistenceTest, AShuffledQueueComesBackWithItsSongAndPositionAfterARestart)
{
    writeLocalRows(3);
    ready();
    PlayQueue queue = PlayQueue::create(audioItems(3), 1, QStringLiteral("album=al1"),
        PlayMode::shuffle, {}, PageInfo{QStringLiteral("album"), QStringLiteral("Album")});
    wait(manager->playQueue(queue));
    settleRefresh();
    // No order was given to create(), so the test records the one in use and compares against it
    // after the restart.
    const QString order = itemIds(orderedQueue());
    ASSERT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
    local->setPosition(83000ms); // 1:23 into B
    wait(AppSettings::instance().saveLastPlaylistNow());

    restart();
    ready();
    settleRefresh();
    const auto &restored = manager->queueManager()->queue();
    ASSERT_TRUE(restored);
    EXPECT_EQ(itemIds(orderedQueue()), order);
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
    EXPECT_EQ(restored->position, 83000);
    EXPECT_EQ(restored->playMode, PlayMode::shuffle);
    EXPECT_EQ(restored->id, QStringLiteral("album=al1"));
    ASSERT_TRUE(restored->pageInfo);
    EXPECT_EQ(restored->pageInfo->type, QStringLiteral("album"));

    // Quitting again before the song has loaded keeps where it was left.
    ASSERT_FALSE(local->position());
    // The player has no position yet, so the 83000 expected below can only come from the restored
    // queue. A save that took the missing position as zero would lose the listener's place.
    wait(AppSettings::instance().saveLastPlaylistNow());
    EXPECT_EQ(AppSettings::readLastPlaylist()->position, 83000);
}

TEST_F(QueuePersistenceTest, TheOrderIsStoredOnTheRowsOfTheQueuedSongsOnly)
{
    writeLocalRows(5);
    ready();
    // [A, B, C] in shuffle with the order [2, 0, 1]; s3 and s4 had been queued before.
    wait(saveLastQueueRows(
        {QStringLiteral("navidrome_srv_s3"), QStringLiteral("navidrome_srv_s4")}, {1, 0}));
    manager->queueManager()->setQueue(
        PlayQueue::create(audioItems(3), 0, QStringLiteral("q"), PlayMode::shuffle, {2, 0, 1}));
    wait(persistence->save());
    // Row i holds i and order[i]: with [2, 0, 1], s0 gets 0/2, s1 gets 1/0 and s2 gets 2/1, which
    // plays as C, A, B. The earlier values of s3 and s4 must be cleared, or those songs would join
    // the next restored queue.
    EXPECT_EQ(queueColumns(), (QStringList{"s0:0/2", "s1:1/0", "s2:2/1", "s3:-/-", "s4:-/-"}));
    EXPECT_EQ(AppSettings::readLastPlaylist()->currentIndex, 0);
}

TEST_F(QueuePersistenceTest, AQueueWhoseOrderDoesNotFitItsItemsWritesNothing)
{
    LogCapture log;
    writeLocalRows(3);
    ready();
    manager->queueManager()->setQueue(
        PlayQueue::create(audioItems(3), 0, QStringLiteral("q"), PlayMode::all));
    // A good save first, so that both stores hold known data to compare with.
    wait(persistence->save());
    const QStringList before = queueColumns();
    const std::optional<SavedPlayQueue> saved = AppSettings::readLastPlaylist();

    PlayQueue broken = PlayQueue::create(audioItems(3), 1, QStringLiteral("other"), PlayMode::all);
    // Two entries for three items. The id and current index also differ from the saved queue, so a
    // write of the preferences group alone would show up too.
    broken.order = {0, 1};
    manager->queueManager()->setQueue(broken);
    wait(persistence->save());
    EXPECT_TRUE(log.contains(QStringLiteral("队列长度与索引列表长度不一致")));
    EXPECT_EQ(queueColumns(), before);
    EXPECT_EQ(AppSettings::readLastPlaylist(), saved);
}

TEST_F(QueuePersistenceTest, NothingIsSavedWhileARadioStationPlays)
{
    writeLocalRows(3);
    ready();
    QList<AudioInfo> items = audioItems(1);
    items[0].directUrl = QStringLiteral("http://127.0.0.1:9/radio");
    manager->queueManager()->setQueue(
        PlayQueue::create(items, 0, QStringLiteral("radio"), PlayMode::all));
    wait(AppSettings::instance().saveLastPlaylistNow());
    AppSettings::instance().saveLastPlaylist(); // the check comes before anything is started
    // Nothing was saved earlier in this test, so an empty read shows that neither call wrote a
    // group.
    EXPECT_FALSE(AppSettings::readLastPlaylist());
}

TEST_F(QueuePersistenceTest, TheSaveAtQuitIsNotHeldBackByTheTenSecondWindow)
{
    writeLocalRows(3);
    ready();
    wait(manager->playQueue(queueOf(3, 0)));
    local->setPosition(5000ms);
    AppSettings::instance().scheduleLastPlaylistSave();
    debounceTimer->fire();
    // Firing the timer merely starts the save, which finishes later in the event loop.
    spinUntil([] { return AppSettings::readLastPlaylist().has_value(); });
    EXPECT_EQ(AppSettings::readLastPlaylist()->position, 5000);

    // Three seconds is still inside the ten-second window, so a scheduled save would have to wait.
    clock.advanceMs(3000);
    local->setPosition(8000ms);
    AppSettings::instance().scheduleLastPlaylistSave(); // the pause just before quitting
    wait(AppSettings::instance().saveLastPlaylistNow());
    EXPECT_EQ(AppSettings::readLastPlaylist()->position, 8000);
    // The immediate save also cancels the scheduled one, leaving no timer to fire after quitting.
    EXPECT_FALSE(debounceTimer->isActive());
    EXPECT_FALSE(windowTimer->isActive());
}

TEST_F(QueuePersistenceTest, ARestoreThatFailsItsChecksStartsEmptyAndKeepsTheStoredData)
{
    struct Case
    {
        const char *name;
        std::function<void(QueuePersistenceTest &)> arrange;
        const char *warning;
    };
    // A group that is sound apart from its index, so each case below breaks one thing.
    const auto savedGroup = [](std::optional<qint64> currentIndex) {
        return SavedPlayQueue::create(0, currentIndex, QStringLiteral("q"), PlayMode::all);
    };
    // The mismatch warning also covers a missing or out-of-range current index, which is why the
    // first case reports equal counts, 3 and 3. With three rows the valid indices are 0 to 2.
    const Case cases[] = {
        {"no remembered queue", [](QueuePersistenceTest &) {}, "索引数量(3)与歌曲数量(3)不匹配"},
        {"no current index",
            [&](QueuePersistenceTest &) {
                AppSettings::instance().lastPlaylist = savedGroup(std::nullopt);
            },
            "不匹配"},
        {"current index past the rows",
            [&](QueuePersistenceTest &) { AppSettings::instance().lastPlaylist = savedGroup(3); },
            "不匹配"},
        {"negative current index",
            [&](QueuePersistenceTest &) { AppSettings::instance().lastPlaylist = savedGroup(-1); },
            "不匹配"},
        {"a row without its play-order entry",
            [&](QueuePersistenceTest &t) {
                AppSettings::instance().lastPlaylist = savedGroup(0);
                // The row still counts as a song through last_queue_order but no longer supplies
                // an index, giving 2 against 3.
                t.execute((QStringLiteral("UPDATE local_song SET last_queue_indices = "
                                          "NULL WHERE _id = 'navidrome_srv_s2'")));
            },
            "索引数量(2)与歌曲数量(3)不匹配"},
        {"an order entry outside the list",
            [&](QueuePersistenceTest &t) {
                AppSettings::instance().lastPlaylist = savedGroup(0);
                // The counts agree here, 3 and 3, so it takes the separate range check to reject
                // 7.
                t.execute((QStringLiteral("UPDATE local_song SET last_queue_indices = 7 "
                                          "WHERE _id = 'navidrome_srv_s2'")));
            },
            "上次播放队列数据异常"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeLocalRows(3);
        wait(saveLastQueueRows(
            {QStringLiteral("navidrome_srv_s0"), QStringLiteral("navidrome_srv_s1"),
                QStringLiteral("navidrome_srv_s2")},
            {0, 1, 2}));
        // Clears what the previous case left; the first case relies on this alone.
        AppSettings::instance().lastPlaylist.reset();
        c.arrange(*this);
        // Read after the damage is done, so the later comparison shows whether restore itself
        // changed the rows.
        const QStringList columns = queueColumns();
        // A new capture for each case, so a warning from an earlier one cannot satisfy the check.
        LogCapture log;
        AudioQueueManager queue;
        wait(QueuePersistence::restore(&queue, AppSettings::instance()));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.warning)));
        EXPECT_FALSE(queue.queue());
        EXPECT_EQ(queueColumns(), columns);
        EXPECT_EQ(wait(db->query(QStringLiteral("SELECT _id FROM song"))).size(), 5);
    }
}

TEST_F(QueuePersistenceTest, TheStoredModeAndAMissingModeRestore)
{
    struct Case
    {
        const char *group;
        PlayMode mode;
    };
    // A stored 2 reads back as PlayMode::one, and a group without playMode falls back to shuffle.
    const Case cases[] = {
        {R"({"id":"q","currentIndex":0,"position":0,"playMode":2,"pageInfo":null})", PlayMode::one},
        {R"({"id":"q","currentIndex":0,"position":0})", PlayMode::shuffle},
    };
    writeLocalRows(3);
    // s2 gets no queue columns and must stay out of the restored queue.
    wait(saveLastQueueRows(
        {QStringLiteral("navidrome_srv_s0"), QStringLiteral("navidrome_srv_s1")}, {1, 0}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        // Goes through the stored JSON instead of setting lastPlaylist directly, so the parsing is
        // tested as well.
        AppSettings::save(
            QStringLiteral("last_playlist"), parseJsonText(QString::fromUtf8(c.group)));
        AppSettings::instance().lastPlaylist = AppSettings::readLastPlaylist();
        AudioQueueManager queue;
        wait(QueuePersistence::restore(&queue, AppSettings::instance()));
        ASSERT_TRUE(queue.queue());
        EXPECT_EQ(queue.queue()->playMode, c.mode);
        EXPECT_EQ(itemIds(queue.queue()->orderedItems()), QStringLiteral("s1,s0"));
        // The queue manager lives for one iteration, so a refresh still running is finished before
        // it is destroyed.
        if (QCoro::Task<void> *refresh = queue.pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
        // The current index counts along the play order: index 0 of [1, 0] is item 1, which is s1,
        // not s0.
        EXPECT_EQ(queue.currentItem()->itemId, QStringLiteral("s1"));
    }
}

TEST_F(QueuePersistenceTest, ResettingForgetsTheSavedQueue)
{
    writeLocalRows(3);
    ready();
    wait(manager->playQueue(queueOf(3, 0)));
    wait(AppSettings::instance().saveLastPlaylistNow());
    ASSERT_TRUE(AppSettings::readLastPlaylist());
    // Both copies have to go: restore reads the one in memory, and the stored one would refill it
    // at the next start.
    resetPlayQueue(AppSettings::instance());
    EXPECT_FALSE(AppSettings::instance().lastPlaylist);
    EXPECT_FALSE(AppSettings::readLastPlaylist());
}

} // namespace
