/*
 * Drives a StopTimer through a hand-moved clock and a hand-fired ticker, so thirty minutes of
 * countdown run without waiting. The fixture hands the timer callbacks for the player and the
 * current item, and counts its change events from the app event bus. Tests start the timer, call
 * tick() once per simulated second, then check the notices, the pause calls on the fake player and
 * the armed stop that waits for a song's end.
 */
#include "playback/stop_timer.h"

#include "core/event_bus/app_event_bus.h"
#include "playback_fixtures.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class StopTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timer takes ownership of the ticker; the raw pointer kept here stays usable only as
        // long as the timer holds it.
        auto tick = std::make_unique<ManualTimer>();
        ticker = tick.get();
        timer = std::make_unique<StopTimer>(
            [this] { return &player; }, [this] { return item; }, &clock, std::move(tick));
        subscription = appEventBus().on<StopTimerChangedEvent>(
            &context, [this](const StopTimerChangedEvent &) { ++notices; });
        // Set after the timer exists, which works because the callback reads the field when
        // called; tests swap the item the same way.
        item = AudioInfo::fromSong(songRecord(1));
    }
    // One second passes and the tick runs; the notices it fired are delivered.
    void tick()
    {
        clock.advanceMs(1000);
        ASSERT_TRUE(ticker->isActive());
        EXPECT_EQ(ticker->delayMs(), 1000);
        ticker->fire();
        QCoreApplication::processEvents();
    }
    // Dereferences the end time, so call it only while the timer has one; that still holds at zero
    // seconds left.
    qint64 secondsLeft() const { return clock.now().msecsTo(*timer->endTime()) / 1000; }

    SettingsParts parts;
    ManualClock clock;
    ManualTimer *ticker = nullptr;
    FakeAudioPlayer player{PlayerType::local};
    std::optional<AudioInfo> item;
    std::unique_ptr<StopTimer> timer;
    QObject context;
    EventSubscription subscription;
    int notices = 0;
};

TEST_F(StopTimerTest, AThirtyMinuteTimerNoticesEveryTwentySecondsThenEverySecondAndStops)
{
    player.setPlaying(true);
    timer->start(30min);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1);

    QList<qint64> noticed;
    // 1800 ticks reach the end time exactly, leaving 0 seconds. The notices expected are 87 in the
    // coarse phase (1780 down to 60 in steps of 20) and 60 in the last minute (59 down to 0).
    for (int i = 0; i < 30 * 60; ++i) {
        const int before = notices;
        tick();
        if (notices != before)
            noticed << secondsLeft();
    }
    QList<qint64> expected;
    for (qint64 s = 1780; s >= 60; s -= 20)
        expected << s; // 29:40, 29:20, ... 1:00
    for (qint64 s = 59; s >= 0; --s)
        expected << s;
    EXPECT_EQ(noticed, expected);
    EXPECT_TRUE(player.calls().isEmpty());

    LogCapture log;
    const int before = notices;
    // Reaching zero does not stop playback; the first tick past the end time does, hence this
    // extra one.
    tick();
    EXPECT_TRUE(log.contains(QStringLiteral("到达预设定时停止时间")));
    EXPECT_TRUE(log.contains(QStringLiteral("自动停止播放")));
    EXPECT_EQ(player.calls(), QStringList{QStringLiteral("pause")});
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(ticker->isActive());
    EXPECT_EQ(notices - before, 2); // cancelled, stopped
}

TEST_F(StopTimerTest, AtTheEndTimeItStopsOrWaitsForTheSongToEnd)
{
    struct Case
    {
        const char *name;
        bool stopWhenSongFinished;
        bool playing;
        bool radio;
        bool hasItem;
        bool waitsForSongEnd;
    };
    const Case cases[] = {
        {"option off", false, true, false, true, false},
        {"song playing", true, true, false, true, true},
        {"paused", true, false, false, true, false},
        {"radio station", true, true, true, true, false},
        {"nothing current", true, true, false, false, true},
    };
    // One timer serves all rows, so a row that leaves a stop armed relies on the next start to
    // clear it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings::instance().player.stopWhenSongFinished = c.stopWhenSongFinished;
        player.setPlaying(c.playing);
        player.clearCalls();
        item = c.hasItem ? std::optional(AudioInfo::fromSong(songRecord(1))) : std::nullopt;
        if (item && c.radio)
            item->directUrl = QStringLiteral("http://127.0.0.1:9/live");
        timer->start(2s);
        // Two seconds take three ticks: 1 left, 0 left, then one second past the end, where the
        // timer acts.
        tick();
        tick();
        tick();
        EXPECT_FALSE(timer->isRunning());
        EXPECT_EQ(timer->pendingStopAfterSong(), c.waitsForSongEnd);
        EXPECT_EQ(player.calls().contains(QStringLiteral("pause")), !c.waitsForSongEnd);
    }
}

TEST_F(StopTimerTest, AnArmedStopSurvivesACancelAndANewStartDisarmsIt)
{
    AppSettings::instance().player.stopWhenSongFinished = true;
    player.setPlaying(true);
    timer->start(1s);
    tick();
    tick();
    ASSERT_TRUE(timer->pendingStopAfterSong());
    // The countdown is already over here, and what remains is the armed stop, which cancel()
    // leaves in place.
    timer->cancel();
    EXPECT_TRUE(timer->pendingStopAfterSong());
    timer->start(10min);
    EXPECT_FALSE(timer->pendingStopAfterSong());
    EXPECT_TRUE(timer->isRunning());

    // The song's end carries out an armed stop.
    timer->start(1s);
    tick();
    tick();
    ASSERT_TRUE(timer->pendingStopAfterSong());
    timer->stopNow();
    EXPECT_FALSE(timer->pendingStopAfterSong());
    // The exact match also shows that neither arming, cancelling nor restarting paused the player
    // earlier.
    EXPECT_EQ(player.calls(), QStringList{QStringLiteral("pause")});
}

TEST_F(StopTimerTest, TheRemainingTextIsHoursAndMinutes)
{
    EXPECT_FALSE(timer->remainingText());
    // Seconds are dropped, not rounded: 1h 5min 59s is 65 whole minutes, so "01:05", and 59s gives
    // "00:00". The clock stands still between start and read, so the text comes from exactly the
    // duration given.
    const struct
    {
        std::chrono::milliseconds left;
        const char *text;
    } cases[] = {
        {65min, "01:05"},
        {1h + 5min + 59s, "01:05"},
        {29min + 30s, "00:29"},
        {59s, "00:00"},
        {8h, "08:00"},
    };
    for (const auto &c : cases) {
        timer->start(c.left);
        EXPECT_EQ(timer->remainingText(), QString::fromLatin1(c.text));
    }
}

} // namespace
