/*
 * Checks how long audio keeps its place and its speed across plays. Progress is stored in whole
 * seconds in a song's local row, while the player works in milliseconds, so 725 in the row becomes
 * a seek to 725000. The tests set position and duration on the fake local player, emit its signals
 * by hand, and then look at the stored row, the recorded calls or the debounce timer. A duration
 * has to be set before its signal is emitted wherever the restore may read it back.
 */
#include "playback/long_audio.h"

#include "player_manager_fixture.h"
#include "support/manual_clock.h"

namespace {

using namespace std::chrono_literals;

class LongAudioTest : public PlayerManagerFixture
{
protected:
    void SetUp() override
    {
        PlayerManagerFixture::SetUp();
        AppSettings &settings = AppSettings::instance();
        settings.player.saveLongAudioProgress = true;
        auto debounce = std::make_unique<ManualTimer>();
        // The pointer is taken before the move: the settings own the timer afterwards, and the
        // test only watches it.
        saveDebounce = debounce.get();
        settings.setTiming(&clock, std::move(debounce), std::make_unique<ManualTimer>());
        ready();
    }
    // Song n stored with a duration, with a local row holding `progress`.
    AudioInfo storeSong(int n, std::chrono::seconds duration, std::optional<qint64> progress = {})
    {
        // Song and local row share one id, so storing the same n again replaces the progress an
        // earlier case left behind.
        SongRecord song = songRecord(n);
        song.duration = duration.count();
        wait(saveSongRecord(song));
        LocalSongInfo info;
        info._id = song._id;
        info.lastPlayProgress = progress;
        wait(saveLocalSongInfo(info));
        return AudioInfo::fromSong(song);
    }
    // Gives nullopt both when there is no row and when the row holds no progress.
    std::optional<qint64> storedProgress(int n)
    {
        const auto info = wait(findLocalSongInfo(songRecord(n)._id));
        return info ? info->lastPlayProgress : std::nullopt;
    }
    void play(const AudioInfo &item)
    {
        throttle->fire();
        wait(manager->playQueue(PlayQueue::create({item}, 0, item.id, PlayMode::all)));
        settleRefresh();
        // The look-up of the stored progress can outlast the play call; without this wait a test
        // could check for the seek before the row was read. A null pointer means no look-up is
        // under way.
        if (QCoro::Task<void> *lookUp = manager->longAudioRestore()->pendingLookUp())
            spinUntil([lookUp] { return lookUp->isReady(); });
    }
    bool seeked(qint64 ms) const
    {
        return local->calls().contains(QStringLiteral("seek(%1)").arg(ms));
    }

    ManualClock clock;
    ManualTimer *saveDebounce = nullptr;
};

TEST_F(LongAudioTest, ProgressIsKeptOnlyForLongAudioAndDroppedInItsLastMinute)
{
    struct Case
    {
        const char *name;
        std::chrono::seconds duration;
        std::chrono::milliseconds position;
        std::optional<qint64> expected;
    };
    // Each row starts at 100, so 100 means nothing was written and nullopt means the old value was
    // dropped. At 39:30 of 40:00 only 30 seconds remain, less than the last minute, so the
    // progress goes.
    const Case cases[] = {
        {"left at 12:05 of 40:00", 40min, 12min + 5s, 725},
        {"left at 39:30 of 40:00", 40min, 39min + 30s, std::nullopt},
        {"exactly 7:00 is not longer than the threshold", 7min, 5min, 100},
        {"ten seconds in", 40min, 10s, 100},
        {"eleven seconds in", 40min, 11s, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AudioInfo item = storeSong(0, c.duration, 100);
        manager->queueManager()->setQueue(
            PlayQueue::create({item}, 0, QStringLiteral("q"), PlayMode::all));
        local->setPosition(c.position);
        wait(manager->queueManager()->saveLongAudioProgress());
        EXPECT_EQ(storedProgress(0), c.expected);
    }
    AppSettings::instance().player.saveLongAudioProgress = false;
    local->setPosition(20min);
    wait(manager->queueManager()->saveLongAudioProgress());
    // With the setting off, the row still holds the 11 from the last case, although the position
    // is now 20 minutes.
    EXPECT_EQ(storedProgress(0), 11);
}

TEST_F(LongAudioTest, LeavingAChapterSavesItsProgressAndPlayingItAgainRestoresIt)
{
    const AudioInfo chapter = storeSong(0, 40min);
    const AudioInfo song = storeSong(1, 3min);
    play(chapter);
    local->setPosition(12min + 5s);
    play(song); // a new queue saves the progress of the item it replaces
    EXPECT_EQ(storedProgress(0), 725);

    local->clearCalls();
    local->setPosition(0ms);
    // Without a duration the track counts as not loaded yet, so the restore has to hold the 725
    // seconds instead of seeking.
    local->setDuration(std::nullopt);
    play(chapter);
    EXPECT_EQ(manager->longAudioRestore()->pendingProgress(), 725);
    EXPECT_FALSE(seeked(725000));
    local->setDuration(40min);
    Q_EMIT local->durationChanged(40min);
    EXPECT_TRUE(seeked(725000));
    // The held progress is used up by the seek, so a later duration change has nothing left to
    // restore.
    EXPECT_FALSE(manager->longAudioRestore()->pendingProgress());
}

TEST_F(LongAudioTest, WhenAStoredProgressIsRestored)
{
    struct Case
    {
        const char *name;
        std::chrono::seconds duration;
        qint64 stored;
        std::chrono::milliseconds position;
        bool loadedFirst; // the track's duration came before the row was read
        bool restored;
    };
    // The limit is inclusive here: a track of exactly 7:00 is restored, though the save test above
    // leaves one of that length alone.
    const Case cases[] = {
        {"a chapter", 40min, 725, 0ms, false, true},
        {"a track of exactly 7:00", 7min, 300, 0ms, false, true},
        {"a short song", 6min + 59s, 300, 0ms, false, false},
        {"eight seconds are never restored", 40min, 8, 0ms, false, false},
        {"already past ten seconds", 40min, 725, 12s, false, false},
        {"loaded before the row was read", 40min, 725, 0ms, true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sixth case comes round to song 0 again and stores it anew before playing.
        const AudioInfo item = storeSong(n % 5, c.duration, c.stored);
        ++n;
        local->clearCalls();
        local->setPosition(c.position);
        local->setDuration(std::nullopt);
        // No signal follows in this case, so the seek has to come from the look-up itself finding
        // the duration already there.
        if (c.loadedFirst)
            local->setDuration(c.duration);
        play(item);
        if (!c.loadedFirst) {
            local->setDuration(c.duration);
            Q_EMIT local->durationChanged(c.duration);
        }
        EXPECT_EQ(seeked(c.stored * 1000), c.restored);
    }
}

TEST_F(LongAudioTest, LongAudioGetsItsSpeedAndTheNextSongGoesBackToNormal)
{
    AppSettings &settings = AppSettings::instance();
    settings.personalization.rememberLongAudioSpeed = true;
    settings.player.longAudioSpeed = 1.5;
    Q_EMIT local->durationChanged(10min);
    EXPECT_EQ(local->speed(), 1.5);
    Q_EMIT local->durationChanged(3min);
    EXPECT_EQ(local->speed(), 1.0);
    Q_EMIT local->durationChanged(7min); // whole minutes at the threshold count
    EXPECT_EQ(local->speed(), 1.5);

    local->clearCalls();
    Q_EMIT local->durationChanged(0ms); // no duration yet: ignored
    settings.personalization.rememberLongAudioSpeed = false;
    Q_EMIT local->durationChanged(10min);
    // The speed was still 1.5 from the seven-minute track, so turning the setting off costs
    // exactly one call, even for long audio.
    EXPECT_EQ(local->calls(), QStringList{QStringLiteral("setSpeed(1)")});
    local->clearCalls();
    Q_EMIT local->durationChanged(10min); // already at normal speed: nothing to set
    EXPECT_TRUE(local->calls().isEmpty());
}

TEST_F(LongAudioTest, EveryWholeThirtySecondsOfPlayTriggersTheQueueSave)
{
    // The 400 ms added below are cut off: 30.4 seconds counts as 30 and triggers, while 0.4 counts
    // as 0, which is left out although it divides by thirty.
    const std::pair<std::chrono::seconds, bool> cases[]
        = {{29s, false}, {30s, true}, {31s, false}, {60s, true}, {0s, false}};
    for (const auto &[position, triggers] : cases) {
        // Stopped before each event, so a timer started by the previous case cannot pass for a new
        // trigger.
        saveDebounce->stop();
        Q_EMIT local->positionChanged(DurationStateEvent{position + 400ms});
        EXPECT_EQ(saveDebounce->isActive(), triggers) << position.count();
    }
}

} // namespace
