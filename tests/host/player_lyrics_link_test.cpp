/*
 * Drives a real PlayerManager over a fake audio player and checks the lyric lines that
 * PlayerLyricsLink publishes. The fixture stores a timed lyric for song 0, play() starts a
 * three-song queue, and at() emits a position as the fake player. Publication is asynchronous, so
 * the tests spin until the item or its lines appear before comparing them. The settings are shared
 * by the whole process, so a test that changes them puts them back.
 */
#include "app/player_lyrics_link.h"

#include "playback/playback_store_fixture.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "store/library_store.h"
#include "support/fake_audio_player.h"

#include <QScopeGuard>

namespace {

const QString lyric = QStringLiteral("[00:01.00]one\n[00:02.00]two\n[00:03.00]three\n"
                                     "[00:04.00]four\n[00:05.00]five\n[00:06.00]six");

class PlayerLyricsLinkTest : public PlaybackStoreTest
{
protected:
    // The lyric is saved before the manager and the link exist, so playback finds it in the store.
    // The link comes after the manager because it is built on a reference to it.
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        AppSettings::instance().personalization.autoOpenPlayingPage = false;
        SongRecord first = songRecord(0);
        LocalSongInfo info{first._id};
        info.savedLyrics = lyric;
        first.localInfo = info;
        wait(saveSongRecord(first));

        manager = std::make_unique<PlayerManager>(fakePlayerOptions(&local));
        link = std::make_unique<PlayerLyricsLink>(*manager, AppSettings::instance(), appEventBus());
        ASSERT_TRUE(wait(manager->init()));
    }
    // Takes things down in reverse: the link before the manager it refers to, the store fixture
    // last. A refresh still pending in the queue is waited for in between, so it does not run on
    // into a destroyed manager.
    void TearDown() override
    {
        link.reset();
        if (QCoro::Task<void> *refresh = manager->queueManager()->pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
        manager.reset();
        PlaybackStoreTest::TearDown();
    }
    void play(qsizetype current)
    {
        wait(manager->playQueue(
            PlayQueue::create(audioItems(3), current, QStringLiteral("album=1"), PlayMode::all)));
    }
    // Plays the part of the audio backend: emits a position of `ms` in a song of 200 seconds. Call
    // it after SetUp, since `local` is null until the manager's options have been made.
    void at(qint64 ms)
    {
        DurationStateEvent position;
        position.progress = std::chrono::milliseconds(ms);
        position.total = std::chrono::seconds(200);
        Q_EMIT local->positionChanged(position);
    }

    Registered<MusicServiceHub> hub;
    std::unique_ptr<PlayerManager> manager;
    std::unique_ptr<PlayerLyricsLink> link;
    FakeAudioPlayer *local = nullptr;
};

TEST_F(PlayerLyricsLinkTest, ThePlayingSongsStoredLyricFollowsThePosition)
{
    play(0);
    ASSERT_TRUE(spinUntil([this] {
        const auto item = link->currentItem();
        return item && item->splitLyrics.has_value();
    }));
    EXPECT_EQ(link->currentItem()->songId, songRecord(0)._id);
    // 2500 ms lies between the stamps 00:02.00 and 00:03.00, so the current line is "two".
    at(2500);
    ASSERT_TRUE(spinUntil([this] { return link->bloc().lines().has_value(); }));
    EXPECT_EQ(link->bloc().lines()->songId, songRecord(0)._id);
    EXPECT_EQ(link->bloc().lines()->currentLine, QStringLiteral("two"));
    EXPECT_EQ(link->nextItem()->title, QStringLiteral("Song 1"));
}

TEST_F(PlayerLyricsLinkTest, ASongWithoutLyricsShowsNoLinesAfterOneWithLyrics)
{
    play(0);
    ASSERT_TRUE(
        spinUntil([this] { return link->currentItem() && link->currentItem()->splitLyrics; }));
    at(2500);
    ASSERT_TRUE(spinUntil([this] { return link->bloc().lines().has_value(); }));

    // Moves from song 0, which has lyrics, to song 1, for which the fixture stores none.
    wait(manager->next());
    ASSERT_TRUE(spinUntil([this] {
        return link->currentItem() && link->currentItem()->songId == songRecord(1)._id;
    }));
    // The new song's publication clears the lines; its positions bring none.
    ASSERT_TRUE(spinUntil([this] { return !link->bloc().lines().has_value(); }));
    // The same position that gave "two" for song 0. Events are processed once so that a wrongly
    // published line would have a chance to show.
    at(2500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(link->bloc().lines().has_value());
}

// "Ignore empty line" switched while a song plays: its lyric is split again at once, so the
// blank line shows (or goes) without a new song.
TEST_F(PlayerLyricsLinkTest, SwitchingIgnoreEmptyLineSplitsThePlayingLyricAgain)
{
    // Replaces the record saved by SetUp with one whose line at 00:03.00 is empty.
    SongRecord song = songRecord(0);
    LocalSongInfo info{song._id};
    info.savedLyrics = QStringLiteral("[00:01.00]one\n[00:02.00]two\n[00:03.00]\n"
                                      "[00:04.00]four\n[00:05.00]five\n[00:06.00]six");
    song.localInfo = info;
    wait(saveSongRecord(song));
    ThemeSettings &theme = AppSettings::instance().theme;
    theme.ignoreEmptyLine = true;
    // Puts the shared setting back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&theme] { theme.ignoreEmptyLine = true; });
    play(0);
    ASSERT_TRUE(
        spinUntil([this] { return link->currentItem() && link->currentItem()->splitLyrics; }));
    // Sends a position and tells three outcomes apart: the text of the line, "(blank)" when there
    // are lines but the current one has no text, and "none" when no lines came before the spin
    // gave up.
    const auto lineAt = [this](qint64 ms) {
        at(ms);
        spinUntil([this] { return link->bloc().lines().has_value(); });
        // A blank line shows no text of its own.
        return link->bloc().lines()
            ? link->bloc().lines()->currentLine.value_or(QStringLiteral("(blank)"))
            : QStringLiteral("none");
    };
    // 3500 ms is past the empty line at 3000 ms, but that line was dropped in the split, so "two"
    // lasts until 4000 ms.
    EXPECT_EQ(lineAt(3500), QStringLiteral("two"));

    theme.ignoreEmptyLine = false;
    AppSettings::instance().saveThemeSettings();
    // Published again: the lines shown go until the next position.
    ASSERT_TRUE(spinUntil([this] { return !link->bloc().lines().has_value(); }));
    // With the empty line kept, 3600 ms falls in its span of 3000 to 4000 ms.
    EXPECT_EQ(lineAt(3600), QStringLiteral("(blank)"));
    theme.ignoreEmptyLine = true;
    AppSettings::instance().saveThemeSettings();
    ASSERT_TRUE(spinUntil([this] { return !link->bloc().lines().has_value(); }));
    EXPECT_EQ(lineAt(3700), QStringLiteral("two"));
}

} // namespace
