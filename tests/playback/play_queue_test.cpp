/*
 * Drives PlayQueue as a value: each test creates one from numbered songs and then asks for
 * neighbouring positions, for items in play order or for the saved form. The current index is a
 * position in the play order, and the order list maps that position to a place in items. The loop
 * flag is no argument of create or nextIndex; it reaches the queue through the app-wide settings,
 * so the step tests set it before they ask.
 */
#include "playback/play_queue.h"

#include "playback_fixtures.h"
#include "service/settings/app_settings.h"
#include "service/settings/saved_play_queue.h"
#include "support/app_parts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

class PlayQueueTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so this exists before a test body touches
    // AppSettings.
    SettingsParts parts;
};

// One row for both step tests. current is a position in the play order, with nullopt for none, and
// next is the expected answer. forced matters to nextIndex alone, as previousIndex takes no
// argument.
struct StepCase
{
    const char *name;
    PlayMode mode;
    bool loop;
    bool forced;
    int count;
    std::optional<qsizetype> current;
    std::optional<qsizetype> next;
};

TEST_F(PlayQueueTest, NextIndexFollowsModeLoopAndForce)
{
    // With three songs the last position is 2. Unforced, mode all answers nullopt there, or 0 when
    // loop is on; a forced step wraps to 0 either way. Mode one answers 1 for 1 until forced, then
    // it moves to 2. An empty queue gives nullopt even with loop and force.
    const StepCase cases[] = {
        {"empty queue", PlayMode::all, true, true, 0, 0, std::nullopt},
        {"no current position starts at 0", PlayMode::all, false, false, 3, std::nullopt, 0},
        {"all moves on", PlayMode::all, false, false, 3, 1, 2},
        {"all at the end without loop finishes", PlayMode::all, false, false, 3, 2, std::nullopt},
        {"all at the end with loop wraps", PlayMode::all, true, false, 3, 2, 0},
        {"forced at the end wraps without loop", PlayMode::all, false, true, 3, 2, 0},
        {"one repeats the song", PlayMode::one, false, false, 3, 1, 1},
        {"one forced moves on", PlayMode::one, false, true, 3, 1, 2},
        {"one forced at the end wraps", PlayMode::one, false, true, 3, 2, 0},
        {"shuffle moves on in play order", PlayMode::shuffle, false, false, 3, 0, 1},
        {"one-song queue with loop wraps to itself", PlayMode::all, true, false, 1, 0, 0},
    };
    for (const StepCase &c : cases) {
        // The setting lives in a singleton, so each row writes it; otherwise the value of the row
        // before would still apply.
        AppSettings::instance().playMode.loopMode.setValue(c.loop);
        const PlayQueue q
            = PlayQueue::create(audioItems(c.count), c.current, QStringLiteral("q"), c.mode);
        EXPECT_EQ(q.nextIndex(c.forced), c.next) << c.name;
    }
}

TEST_F(PlayQueueTest, PreviousIndexIgnoresModeAndLoop)
{
    // Stepping back from 0 goes to count - 1, so four songs give 3 even with loop off. Without a
    // current position the answer is 0, not the last song.
    const StepCase cases[] = {
        {"empty queue", PlayMode::all, false, false, 0, 0, std::nullopt},
        {"no current position", PlayMode::one, false, false, 3, std::nullopt, 0},
        {"steps back", PlayMode::one, false, false, 3, 2, 1},
        {"first wraps to last without loop", PlayMode::all, false, false, 4, 0, 3},
        {"shuffle wraps to last", PlayMode::shuffle, true, false, 4, 0, 3},
    };
    for (const StepCase &c : cases) {
        AppSettings::instance().playMode.loopMode.setValue(c.loop);
        const PlayQueue q
            = PlayQueue::create(audioItems(c.count), c.current, QStringLiteral("q"), c.mode);
        EXPECT_EQ(q.previousIndex(), c.next) << c.name;
    }
}

TEST_F(PlayQueueTest, CurrentAndNextItemFollowThePlayOrder)
{
    // Position 1 of the order holds 0, so the current song is s0, and position 2 holds 3, so s3 is
    // next. positionOf goes the other way: the item at place 1 stands last in the order, at
    // position 3.
    const PlayQueue q = PlayQueue::create(
        audioItems(4), 1, QStringLiteral("q"), PlayMode::shuffle, QList<qsizetype>{2, 0, 3, 1});
    EXPECT_EQ(q.currentItemIndex(), 0);
    EXPECT_EQ(q.currentItem()->itemId, QStringLiteral("s0"));
    EXPECT_EQ(q.nextItem()->itemId, QStringLiteral("s3"));
    EXPECT_EQ(itemIds(q.orderedItems()), QStringLiteral("s2,s0,s3,s1"));
    EXPECT_EQ(q.positionOf(q.items.at(1).id), 3);
    EXPECT_EQ(q.positionOf(QStringLiteral("missing")), std::nullopt);
}

TEST_F(PlayQueueTest, OrderEntriesOutsideTheItemsAreSkippedAndLogged)
{
    LogCapture log;
    PlayQueue q = PlayQueue::create(audioItems(2), 0, QStringLiteral("q"), PlayMode::all);
    // Replaces the order after creation. With two items, entry 5 has nothing to point at, so the
    // ordered list shrinks to s1 and s0.
    q.order = {1, 5, 0};
    EXPECT_EQ(itemIds(q.orderedItems()), QStringLiteral("s1,s0"));
    EXPECT_TRUE(log.contains(QStringLiteral("[PlayingQueue] 索引 5 超出范围 2")));
    q.currentIndex = 1; // points at the bad entry
    EXPECT_EQ(q.currentItem(), std::nullopt);
}

TEST_F(PlayQueueTest, SavedFormKeepsOrderPositionAndPage)
{
    PageInfo page;
    page.type = QStringLiteral("album");
    page.id = QStringLiteral("al1");
    PlayQueue q = PlayQueue::create(audioItems(3), 2, QStringLiteral("album=al1"),
        PlayMode::shuffle, QList<qsizetype>{2, 0, 1}, page, 1500);
    // The saved currentIndex is the position in the play order, 2, and not the item place 1 that
    // this position maps to. Restoring it therefore needs playOrder beside it.
    const SavedPlayQueue saved = q.toSaved();
    EXPECT_EQ(saved.id, QStringLiteral("album=al1"));
    EXPECT_EQ(saved.currentIndex, 2);
    EXPECT_EQ(saved.position, 1500);
    EXPECT_EQ(saved.playMode, PlayMode::shuffle);
    EXPECT_EQ(saved.playOrder, (std::vector<qint64>{2, 0, 1}));
    ASSERT_TRUE(saved.pageInfo);
    EXPECT_EQ(PageInfo::fromJson(*saved.pageInfo), page);
}

} // namespace
