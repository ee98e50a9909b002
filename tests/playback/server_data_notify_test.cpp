/*
 * Checks when the reporter tells a server about playback and when it counts a play in the library.
 * Most tests set the fields of a fake play state, call the reporter's handler for that event and
 * read what a recording service was asked to send. Time is manual: ticks move the clock second by
 * second, and the window after a count stays open until a test fires its timer. Two tests replace
 * the recorder with real Jellyfin and Subsonic services on loopback servers, and the last fixture
 * drives the reporter through the player manager's signals. State must be set before the handler
 * is called, because the reporter reads it there.
 */
#include "playback/server_data_notify.h"

#include "fake_play_state.h"

#include "core/async/async_primitives.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "playback_store_fixture.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/jellyfin/media_browser_fake_server.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/service_test_support.h"
#include "service/subsonic/subsonic_service.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// The fixed start of the line written for a failed report; the reason follows it.
const QString kFailureLine = QStringLiteral("上报播放状态失败: ");

// A service that keeps what it is asked to report; it can fail or keep the caller waiting.
class RecordingService final : public MusicService
{
public:
    // It gets no HTTP clients, since the calls the reporter makes are answered here and nothing
    // goes over the network.
    RecordingService(const ServerConfig &config, MusicServerType kind)
        : MusicService(config, MusicServiceClients{})
        , m_kind(kind)
    {
    }
    MusicServerType serverType() const override { return m_kind; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    // The report is stored before the first suspension, so an attempt shows up at once even while
    // the gate is closed. The failure is thrown after the gate, as a server would fail late.
    QCoro::Task<void> reportPlayState(PlayStateReport report) override
    {
        reports.push_back(report);
        if (hold) {
            // The local copy keeps the gate alive while this call waits, even if the test puts
            // another one in the member.
            const auto gate = hold;
            co_await wait(gate);
        }
        // Counted before the throw, so a failed call is finished too.
        ++finished;
        if (fail)
            throw std::runtime_error("the server is down");
    }

    // Picks the counted plays out of all reports, leaving out the now-playing and progress ones.
    std::vector<PlayStateReport> submissions() const
    {
        std::vector<PlayStateReport> out;
        for (const PlayStateReport &r : reports)
            if (r.submission)
                out.push_back(r);
        return out;
    }

    std::vector<PlayStateReport> reports;
    // While this is set, new calls wait on it; completing it lets all the waiting calls go on.
    std::shared_ptr<AsyncCompletion<bool>> hold;
    bool fail = false;
    std::size_t finished = 0;

private:
    MusicServerType m_kind;
};

// A report for song n of server "srv" with its last flag true, which is what a finished track
// carries. Tests that need the flag false build the report themselves.
PlaybackReport leftAt(int song, milliseconds position, milliseconds duration)
{
    return PlaybackReport{
        QStringLiteral("srv"), QStringLiteral("s%1").arg(song), position, duration, true};
}

class ServerDataNotifyTest : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        make(MusicServerType::navidrome);
    }

    // Starts over with a new recorder and reporter. The old reporter goes first, before the
    // service it reports to is replaced. The address is never called.
    void make(MusicServerType kind)
    {
        notify.reset();
        service = std::make_shared<RecordingService>(
            configOf(kind, {QStringLiteral("http://127.0.0.1:9/")}), kind);
        use(service);
    }

    // A reporter that reports to `target` for the server "srv".
    void use(std::shared_ptr<MusicService> target)
    {
        notify.reset();
        auto state = std::make_unique<FakePlayState>();
        // Points into the state the new reporter will own, so it has to be taken again each time a
        // reporter is made.
        player = state.get();
        ServerDataNotify::Options options;
        // The target is captured by value, so the reporter's options share ownership of the
        // service. Other server ids get null, as for a server that is not configured.
        options.findService = [target](const QString &serverId) {
            return serverId == QLatin1String("srv") ? target : nullptr;
        };
        options.timers = timers;
        options.ticker = nullptr;
        notify = std::make_unique<ServerDataNotify>(std::move(state), std::move(options));
        notify->init();
    }

    ManualClock &clock() { return *timers; }

    // Song n is the current item and plays from `position`.
    void playing(int n, milliseconds position = 0ms)
    {
        // This changes the state alone; the reporter learns of it when the test calls one of its
        // handlers.
        player->item = AudioInfo::fromSong(songRecord(n));
        player->playing = true;
        player->at = position;
        player->length = milliseconds(player->item->duration);
    }

    // Moves the clock by whole seconds, one tick per second.
    void tickFor(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // The clock moves before the tick, so the tenth tick sees a full 10 seconds gone by.
            clock().advanceMs(1000);
            notify->onTick();
        }
    }

    // Ends the 10-second window of the scrobble that runs.
    void endWindow()
    {
        // The timer appears after the asynchronous part of the scrobble, so it has to be waited
        // for before it can be fired.
        ASSERT_TRUE(spinUntil([&] { return !timers->active().empty(); }));
        for (auto *timer : timers->active())
            timer->fire();
        ASSERT_TRUE(spinUntil([&] { return !notify->scrobbling(); }));
    }

    // Gives -1 when the song has no row, which differs from a row with no plays.
    qint64 playCountOf(int n)
    {
        const auto song
            = wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("s%1").arg(n)));
        return song ? song->playCount : -1;
    }

    // True once that many counts have reached the service, whether or not those calls have
    // finished; false if the wait runs out.
    bool settledSubmissions(std::size_t count)
    {
        return spinUntil([&] { return service->submissions().size() >= count; });
    }

    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingService> service;
    FakePlayState *player = nullptr;
    // Last member, so it goes before the service and the clock it uses.
    std::unique_ptr<ServerDataNotify> notify;
};

} // namespace

// The table fixes the rule in whole seconds. A song of 30 s or less does not count: 30.9 s is
// still 30. A longer one must be heard for more than its half, so 150 s of 300 s is too little and
// 151 s is enough. From 240 s on it counts anyway, as for the 600 s song whose half would be 300
// s.
TEST_F(ServerDataNotifyTest, ASongCountsWhenHeardPastItsHalfOrPastThreeMinutes)
{
    const struct
    {
        const char *name;
        milliseconds duration;
        milliseconds position;
        bool counts;
    } cases[] = {
        {"30 s song played through", 30s, 30s, false},
        {"30.9 s song played through (whole seconds)", 30'900ms, 30'900ms, false},
        {"31 s song past its half", 31s, 16s, true},
        {"31 s song at its half", 31s, 15'900ms, false},
        {"5 min song at 2:30", 300s, 150s, false},
        {"5 min song at 2:31", 300s, 151s, true},
        {"10 min song at 3:59", 600s, 239s, false},
        {"10 min song at 4:00", 600s, 240s, true},
        {"10 min song at 4:10", 600s, 250s, true},
        {"nothing known of the song", 0ms, 0ms, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reporter for each case, so that neither an open window nor an already counted song
        // carries over.
        make(MusicServerType::navidrome);
        // Ten cases share five stored songs. Song 2 counts in the third and in the eighth case, so
        // the count is compared with its value before the case and not with 1.
        const int song = n++ % 5;
        const qint64 before = playCountOf(song);
        notify->onPlaybackReport(leftAt(song, c.position, c.duration));
        // The reporter decides within the call: the flag is already set when it returns, though
        // the sending happens later.
        EXPECT_EQ(notify->scrobbling(), c.counts);
        if (!c.counts) {
            EXPECT_TRUE(service->reports.empty());
            EXPECT_EQ(playCountOf(song), before);
            continue;
        }
        ASSERT_TRUE(settledSubmissions(1));
        const PlayStateReport sent = service->submissions().front();
        EXPECT_EQ(sent.songId, QStringLiteral("s%1").arg(song));
        // The duration comes from the report, for example 31 s, not from the stored song.
        EXPECT_EQ(sent.duration, c.duration);
        EXPECT_EQ(sent.time, clock().nowMs());
        EXPECT_EQ(playCountOf(song), before + 1);
        // The clock is shared by all the reporters of this test, so the timer must be gone before
        // the next case looks for its own.
        endWindow();
    }
}

TEST_F(ServerDataNotifyTest, ThePlayCountAndLastPlayTimeFollowEveryCountedPlayAndAreAnnounced)
{
    SongRecord stored = songRecord(2);
    stored.playCount = 7;
    // Saved before the subscription below, so nothing this save may announce can end up in the
    // list.
    wait(saveSongRecords({stored}));
    QObject context;
    std::vector<SongsChangedEvent> announced;
    // Declared after the context and the list, so the subscription ends before the objects its
    // callback uses.
    auto subscription = appEventBus().on<SongsChangedEvent>(
        &context, [&](const SongsChangedEvent &event) { announced.push_back(event); });

    notify->onPlaybackReport(leftAt(2, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(1));
    ASSERT_TRUE(spinUntil([&] { return !announced.empty(); }));
    const auto song = wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("s2")));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->playCount, 8);
    ASSERT_TRUE(song->lastPlayTime);
    EXPECT_EQ(song->lastPlayTime->toSecsSinceEpoch(), clock().now().toSecsSinceEpoch());
    // The rest of the row stays as it was.
    EXPECT_EQ(song->title, stored.title);
    EXPECT_EQ(song->duration, stored.duration);
    ASSERT_TRUE(announced.front().songs);
    ASSERT_EQ(announced.front().songs->size(), 1);
    // The event carries the stored row itself, found by its row key, already with the raised
    // count: 7 before, 8 now.
    EXPECT_EQ(announced.front().songs->front()._id, stored._id);
    EXPECT_EQ(announced.front().songs->front().playCount, 8);
}

// The local count does not depend on the server's answer. The failure is logged once, and the
// window is kept as after a success.
TEST_F(ServerDataNotifyTest, APlayCountsEvenWhenTheServerRefusesTheScrobble)
{
    LogCapture log;
    service->fail = true;
    notify->onPlaybackReport(leftAt(1, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(1));
    ASSERT_TRUE(spinUntil([&] { return log.contains(kFailureLine); }));
    EXPECT_EQ(log.count(kFailureLine), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("the server is down")));
    EXPECT_EQ(playCountOf(1), 1);
    // The window still holds: a second song within it is not counted.
    notify->onPlaybackReport(leftAt(3, 200s, 200s));
    EXPECT_EQ(playCountOf(3), 0);
    endWindow();
}

TEST_F(ServerDataNotifyTest, TwoSongsCompletedWithinTenSecondsCountOnlyTheFirst)
{
    playing(0);
    notify->onTrackCompleted(leftAt(0, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(1));
    clock().advanceMs(5000);
    notify->onTrackCompleted(leftAt(1, 200s, 200s));
    // The second completion comes 5 s into the window and is dropped, not put off: its count is
    // still 0 after the window has ended.
    EXPECT_EQ(service->submissions().size(), 1u);
    endWindow();
    EXPECT_EQ(playCountOf(0), 1);
    EXPECT_EQ(playCountOf(1), 0);

    // Once the window is over the next completion counts again.
    notify->onTrackCompleted(leftAt(2, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(2));
    EXPECT_EQ(service->submissions().back().songId, "s2");
    endWindow();
}

TEST_F(ServerDataNotifyTest, ALeftTrackThatDidNotFinishIsNotCountedByTheCompletion)
{
    // The position is at the very end, 200 s of 200 s, so the false flag alone keeps this from
    // counting.
    notify->onTrackCompleted(PlaybackReport{"srv", "s0", 200s, 200s, false});
    EXPECT_FALSE(notify->scrobbling());
    EXPECT_FALSE(notify->trackPending());
}

TEST_F(ServerDataNotifyTest, ASongPausedPastItsMarkCountsAtThePauseAndNotAgainWhenLeft)
{
    player->item = AudioInfo::fromSong(songRecord(0));
    player->playing = true;
    notify->onPlayingChanged(true);
    ASSERT_EQ(notify->songId(), "s0");

    player->playing = false;
    // 250 s is short of the half (300 s) but past 240 s, so the pause counts it by the fixed mark.
    player->at = 250s; // 4:10
    player->length = 600s;
    notify->onPlayingChanged(false);
    ASSERT_TRUE(settledSubmissions(1));
    endWindow();

    // Pausing it again, or leaving it later even at its end, does not count it twice.
    player->playing = true;
    notify->onPlayingChanged(true);
    player->playing = false;
    player->at = 400s;
    // 400 s is past both marks. It is the memory of the earlier count that stops a second one,
    // since the window has already ended here.
    notify->onPlayingChanged(false);
    EXPECT_FALSE(notify->scrobbling());
    notify->onPlaybackReport(leftAt(0, 600s, 600s));
    EXPECT_FALSE(notify->scrobbling());
    EXPECT_EQ(service->submissions().size(), 1u);
    EXPECT_EQ(playCountOf(0), 1);
}

TEST_F(ServerDataNotifyTest, RepeatOneTracksTheSameSongAnewAndCountsItAgain)
{
    playing(0);
    notify->onItemChanged(player->item);
    ASSERT_EQ(service->reports.size(), 1u); // now playing
    notify->onTrackCompleted(leftAt(0, 200s, 200s));
    // The completion leaves this flag behind. It makes the next item change start a new play even
    // though the id is the same.
    EXPECT_TRUE(notify->trackPending());
    ASSERT_TRUE(settledSubmissions(1));
    endWindow();

    // The same song again: a new play, reported at once.
    player->at = 0ms;
    notify->onItemChanged(player->item);
    EXPECT_FALSE(notify->trackPending());
    // Now playing, the count, and now playing again for the new round.
    ASSERT_EQ(service->reports.size(), 3u);
    EXPECT_FALSE(service->reports.back().submission);
    EXPECT_EQ(service->reports.back().position, 0ms);

    // A whole song's time passes, as in a real second round. Progress reports go out meanwhile, so
    // from here on the test looks at the submissions.
    tickFor(200);
    notify->onTrackCompleted(leftAt(0, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(2));
    endWindow();
    EXPECT_EQ(playCountOf(0), 2);
}

// The counterpart to repeat one: without a completion in between, a second item change for the
// same song is ignored and sends nothing.
TEST_F(ServerDataNotifyTest, TheSameSongWithoutACompletionIsNotTrackedAgain)
{
    playing(0);
    notify->onItemChanged(player->item);
    notify->onItemChanged(player->item);
    EXPECT_EQ(service->reports.size(), 1u);
}

// Tracking from the playing flag sends nothing by itself but starts the 10-second interval. Nine
// ticks are too few, the tenth reports, and the next report again needs ten.
TEST_F(ServerDataNotifyTest, AStartFromAStopReportsAtTheFirstTickTenSecondsAfterTheLastAttempt)
{
    // The item arrives while the player is still loading: nothing is tracked yet.
    player->item = AudioInfo::fromSong(songRecord(1));
    notify->onItemChanged(player->item);
    EXPECT_FALSE(notify->songId());

    // The playing flag turns: tracked without a report.
    player->playing = true;
    notify->onPlayingChanged(true);
    EXPECT_EQ(notify->songId(), "s1");
    EXPECT_EQ(notify->serverId(), "srv");
    EXPECT_TRUE(service->reports.empty());

    tickFor(9);
    EXPECT_TRUE(service->reports.empty());
    // Set before the tenth tick, because the report takes the position the player has at that
    // tick.
    player->at = 10s;
    tickFor(1);
    ASSERT_EQ(service->reports.size(), 1u);
    const PlayStateReport first = service->reports.front();
    EXPECT_EQ(first.songId, "s1");
    EXPECT_FALSE(first.submission);
    EXPECT_TRUE(first.isPlaying);
    EXPECT_EQ(first.position, 10s);
    EXPECT_EQ(first.duration, 200s);
    EXPECT_FALSE(first.time);

    tickFor(9);
    EXPECT_EQ(service->reports.size(), 1u);
    tickFor(1);
    EXPECT_EQ(service->reports.size(), 2u);
}

// Each of these events reports without waiting for a tick; the clock does not move at all in this
// test.
TEST_F(ServerDataNotifyTest, PauseResumeAndSpeedReportAtOnce)
{
    playing(0, 30s);
    notify->onItemChanged(player->item);
    ASSERT_EQ(service->reports.size(), 1u);

    player->playing = false;
    player->at = 42s;
    notify->onPlayingChanged(false);
    ASSERT_EQ(service->reports.size(), 2u);
    EXPECT_FALSE(service->reports.back().isPlaying);
    EXPECT_EQ(service->reports.back().position, 42s);

    player->playing = true;
    notify->onPlayingChanged(true);
    ASSERT_EQ(service->reports.size(), 3u);
    EXPECT_TRUE(service->reports.back().isPlaying);

    player->rate = 1.5;
    notify->onSpeedChanged(1.5);
    ASSERT_EQ(service->reports.size(), 4u);
    EXPECT_EQ(service->reports.back().speed, 1.5);
    EXPECT_TRUE(service->submissions().empty()); // 42 s of 200 s: not counted
}

// The interval runs from the attempt, not from the answer. With no answer for 25 s there are
// attempts at 10 s and 20 s, not one on each tick after the tenth.
TEST_F(ServerDataNotifyTest, ASlowServerGetsOneAttemptPerIntervalNotOnePerTick)
{
    service->hold = AsyncCompletion<bool>::create();
    playing(0);
    notify->onPlayingChanged(true);
    tickFor(25);
    EXPECT_EQ(service->reports.size(), 2u); // at 10 s and at 20 s
    // Both calls wait on the same gate, so one completion frees them. The wait below lets them
    // finish before the fixture goes.
    service->hold->complete(true);
    ASSERT_TRUE(spinUntil([&] { return service->finished == 2; }));
}

TEST_F(ServerDataNotifyTest, WhatIsNeverReported)
{
    // A radio station plays its own address.
    playing(0);
    player->item->directUrl = QStringLiteral("http://127.0.0.1:9/radio");
    notify->onItemChanged(player->item);
    // Thirty seconds would be enough for three progress reports if the station were tracked.
    tickFor(30);
    EXPECT_TRUE(service->reports.empty());

    // The tracked song is no longer the current item.
    playing(1);
    notify->onItemChanged(player->item);
    ASSERT_EQ(service->reports.size(), 1u);
    // The item changes without the item handler being called, so the reporter still tracks s1
    // while the player holds s2. The speed change must not be reported for either.
    player->item = AudioInfo::fromSong(songRecord(2));
    notify->onSpeedChanged(2.0);
    EXPECT_EQ(service->reports.size(), 1u);

    // A song whose server is no longer configured.
    SongRecord foreign = songRecord(3);
    // The service lookup gives null for this id. The later playback report is long enough to
    // count, so the missing service is what keeps the window from opening.
    foreign.serverId = QStringLiteral("gone");
    player->item = AudioInfo::fromSong(foreign);
    notify->onItemChanged(player->item);
    tickFor(30);
    notify->onPlaybackReport(PlaybackReport{"gone", "s3", 200s, 200s, true});
    EXPECT_EQ(service->reports.size(), 1u);
    EXPECT_FALSE(notify->scrobbling());

    // Without a player nothing is tracked.
    player->player = false;
    playing(4);
    notify->onItemChanged(player->item);
    // A song tracked earlier may still be held, so the test asks just that s4 was not taken up.
    EXPECT_NE(notify->songId(), "s4");
}

// Whether the song is stored is found out asynchronously, so the reporter is busy at first. It
// then gives up without starting the window timer, and the next song need not wait.
TEST_F(ServerDataNotifyTest, ASongMissingFromTheStoreSendsNothingAndLeavesNoWindow)
{
    notify->onPlaybackReport(leftAt(9, 200s, 200s));
    EXPECT_TRUE(notify->scrobbling());
    ASSERT_TRUE(spinUntil([&] { return !notify->scrobbling(); }));
    EXPECT_TRUE(timers->active().empty());
    EXPECT_TRUE(service->reports.empty());

    // The next song counts at once.
    notify->onPlaybackReport(leftAt(1, 200s, 200s));
    ASSERT_TRUE(settledSubmissions(1));
    endWindow();
}

// The reporter is destroyed while its report is held at the gate. The gate is opened afterwards,
// so the waiting code resumes without its reporter.
TEST_F(ServerDataNotifyTest, AReporterThatGoesWhileAReportWaitsIsNotTouchedAfterwards)
{
    service->hold = AsyncCompletion<bool>::create();
    notify->onPlaybackReport(leftAt(1, 200s, 200s));
    ASSERT_TRUE(spinUntil([&] { return !service->reports.empty(); }));
    notify.reset();
    service->hold->complete(true);
    ASSERT_TRUE(spinUntil([&] { return service->finished == 1; }));
    // Lets whatever was queued by the finished call run while the test is still there to notice a
    // crash.
    QCoreApplication::processEvents();
    // The play was stored before the answer came, so losing the reporter does not lose the count.
    EXPECT_EQ(playCountOf(1), 1);
}

// The timeline of a Plex server is built from what the reporter hands over: every report
// carries the song's duration and the player's position; the count carries the duration and
// the time but no position, so the server's last position stands.
TEST_F(ServerDataNotifyTest, WhatAPlexTimelineIsBuiltFrom)
{
    make(MusicServerType::plex);
    // The steps build on each other: each starts from the player state the one before left, so
    // their order matters. The time in the last expected report just marks that a time must be
    // there; its value is not compared.
    const struct
    {
        const char *step;
        std::function<void()> act;
        PlayStateReport expected;
    } steps[] = {
        {"a new song while playing",
            [&] {
                playing(2, 0ms);
                notify->onItemChanged(player->item);
            },
            PlayStateReport{"s2", false, true, 0ms, 1.0, 200s, std::nullopt}},
        {"progress at the tick",
            [&] {
                player->at = 10'500ms;
                tickFor(10);
            },
            PlayStateReport{"s2", false, true, 10'500ms, 1.0, 200s, std::nullopt}},
        {"a pause",
            [&] {
                player->playing = false;
                player->at = 12s;
                notify->onPlayingChanged(false);
            },
            PlayStateReport{"s2", false, false, 12s, 1.0, 200s, std::nullopt}},
        {"a resume at another speed",
            [&] {
                player->playing = true;
                player->rate = 0.75;
                notify->onPlayingChanged(true);
            },
            PlayStateReport{"s2", false, true, 12s, 0.75, 200s, std::nullopt}},
        {"the count when the song is left",
            [&] {
                // 150 s is past the half of 200 s. The player stands at 12 s with speed 0.75, yet
                // the count is expected with position 0 and speed 1.0.
                notify->onPlaybackReport(leftAt(2, 150s, 200s));
                settledSubmissions(1);
            },
            PlayStateReport{"s2", true, true, 0ms, 1.0, 200s, 0}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        const std::size_t before = service->reports.size();
        s.act();
        // Exactly one report per step; a second one from the same event would fail here.
        ASSERT_EQ(service->reports.size(), before + 1);
        const PlayStateReport &sent = service->reports.back();
        EXPECT_EQ(sent.songId, s.expected.songId);
        EXPECT_EQ(sent.submission, s.expected.submission);
        EXPECT_EQ(sent.isPlaying, s.expected.isPlaying);
        EXPECT_EQ(sent.position, s.expected.position);
        EXPECT_EQ(sent.speed, s.expected.speed);
        EXPECT_EQ(sent.duration, s.expected.duration);
        // Only the count carries a time: the moment it was counted.
        if (s.expected.time)
            EXPECT_EQ(sent.time, clock().nowMs());
        else
            EXPECT_FALSE(sent.time);
        EXPECT_TRUE(sent.remember);
    }
    endWindow();
}

// --- Through the real clients, on loopback servers ---

TEST_F(ServerDataNotifyTest, JellyfinProgressFollowsSeeksOfMoreThanFiveSecondsInTicks)
{
    TestHttpServer server;
    FakeMediaBrowser fake{server};
    for (const char *path :
        {"/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped"})
        fake.authed(path, noContent);
    MusicServerSettings settings;
    settings.clientName = QStringLiteral("Tonvale");
    settings.clientVersion = QStringLiteral("1.0.0");
    settings.deviceId = QStringLiteral("dev-1");
    settings.deviceName = QStringLiteral("Desk");
    ServerConfig &config = settings.putServer(ServerConfig::init({credentialOf("alice", "secret")},
        {HostInfo{server.baseUrl() + "/"}}, MusicServerType::jellyfin));
    auto second = std::make_shared<HttpRequestClient>();
    auto jellyfin = std::make_shared<JellyfinService>(
        config, MusicServiceClients{std::make_shared<HttpRequestClient>(), second, timers});
    ASSERT_TRUE(valueOf(jellyfin->loginStep()));
    valueOf(jellyfin->streamUrl(StreamUrlQuery{"s0"}));
    // From here the reporter talks to the Jellyfin service. The recorder in the fixture's own
    // member is left unused.
    use(jellyfin);
    auto sent = [&](const char *path) { return server.requestsTo(path); };

    // The report numbers are running totals. The distance is taken in whole seconds from the last
    // reported position, not from the last tick: 5.9 s counts as 5 and is not enough, 6 s is.
    // After the report at 12.345 s, 7.345 s is 5 s back and stays silent, while 6 s is 6.345 s
    // back and is sent.
    const struct
    {
        const char *step;
        milliseconds position;
        int progressReports;
    } steps[] = {
        {"5.9 s on from the last report", 5'900ms, 0},
        {"6 s on from the last report", 6s, 1},
        {"12.3456 s", 12'345ms, 2},
        {"back by 5 s", 7'345ms, 2},
        {"back by 6.3 s", 6s, 3},
    };
    playing(0, 0ms);
    notify->onItemChanged(player->item);
    ASSERT_TRUE(spinUntil([&] { return sent("/Sessions/Playing").size() == 1; }));
    EXPECT_EQ(bodyOf(sent("/Sessions/Playing")[0]).value("PositionTicks"), 0);
    int before = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        player->at = s.position;
        // Ten ticks make one progress report from the reporter; the service then decides whether
        // to send it on.
        tickFor(10);
        // The service decides at once and remembers what it reported.
        const bool due = s.progressReports > before;
        ASSERT_TRUE(jellyfin->playingSession());
        // Where nothing is due the session must still hold the older position. This check matters
        // because the wait below succeeds at once when the total is not meant to change.
        EXPECT_EQ(jellyfin->playingSession()->position == s.position, due);
        ASSERT_TRUE(spinUntil(
            [&] { return int(sent("/Sessions/Playing/Progress").size()) == s.progressReports; }));
        if (due) {
            const auto progress = sent("/Sessions/Playing/Progress");
            // A tick is 100 ns, so one millisecond is 10,000 ticks: 12,345 ms becomes 123,450,000.
            EXPECT_EQ(bodyOf(progress.back()).value("PositionTicks").toInteger(),
                qint64(s.position.count()) * 10'000);
        }
        before = s.progressReports;
    }

    // Counted: "Stopped" with the kept body.
    notify->onPlaybackReport(leftAt(0, 150s, 200s));
    // The song was left at 150 s, but the stop carries the last reported position: 6 s, which is
    // 60,000,000 ticks.
    ASSERT_TRUE(spinUntil([&] { return sent("/Sessions/Playing/Stopped").size() == 1; }));
    EXPECT_EQ(bodyOf(sent("/Sessions/Playing/Stopped")[0]).value("PositionTicks").toInteger(),
        60'000'000);
    endWindow();
}

TEST_F(
    ServerDataNotifyTest, ASubsonicServerHearsOfNewSongsAndCountsButNotOfPausesAndFailuresAreMasked)
{
    TestHttpServer server;
    server.on("/rest/ping",
        TestHttpServer::Response{200,
            R"(<subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1"/>)",
            "text/xml", {}});
    // The ping succeeds so that the service can connect, while the scrobbles get a 500 and must
    // appear in the log.
    server.on("/rest/scrobble", TestHttpServer::Response{500, "boom", "text/plain", {}});
    ServerConfig config = configOf(
        MusicServerType::subsonic, {server.baseUrl() + "/"}, credentialOf("alice", "pa55-secret"));
    auto client = std::make_shared<HttpRequestClient>();
    client->addInterceptor(std::make_shared<SubsonicInterceptor>());
    auto subsonic = std::make_shared<SubsonicService>(
        config, MusicServiceClients{client, std::make_shared<HttpRequestClient>(), timers});
    ASSERT_TRUE(valueOf(subsonic->connect()));
    use(subsonic);
    LogCapture log;

    playing(0, 0ms);
    notify->onItemChanged(player->item); // now playing
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/rest/scrobble").size() == 1; }));
    player->playing = false;
    notify->onPlayingChanged(false); // a pause: nothing
    player->playing = true;
    notify->onPlayingChanged(true); // a resume of the remembered song: nothing
    // Long enough for a progress report to come due, yet no request follows. The second scrobble
    // below is the count.
    tickFor(10);
    notify->onPlaybackReport(leftAt(0, 150s, 200s));
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/rest/scrobble").size() == 2; }));
    // One line for the failed announcement and one for the failed count.
    ASSERT_TRUE(spinUntil([&] { return log.count(kFailureLine) == 2; }));
    endWindow();

    const auto sent = server.requestsTo("/rest/scrobble");
    EXPECT_EQ(sent[0].query.queryItemValue("id"), "s0");
    EXPECT_EQ(sent[0].query.queryItemValue("submission"), "False");
    EXPECT_FALSE(sent[0].query.hasQueryItem("time"));
    EXPECT_EQ(sent[1].query.queryItemValue("submission"), "True");
    EXPECT_EQ(sent[1].query.queryItemValue("time"), QString::number(clock().nowMs()));
    EXPECT_EQ(playCountOf(0), 1);
    // Each failure is written once, without the password or its token.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains("pa55-secret")) << line.toStdString();
        const QString token = sent[1].query.queryItemValue("t");
        // An empty text is contained in every line, so the check makes sense only for a parameter
        // the request really carried. The same holds for the password below.
        if (!token.isEmpty()) {
            EXPECT_FALSE(line.contains(token)) << line.toStdString();
        }
        const QString password = sent[1].query.queryItemValue("p");
        if (!password.isEmpty()) {
            EXPECT_FALSE(line.contains(password)) << line.toStdString();
        }
    }
}

// --- Following the app's player ---

namespace {

// Here the reporter gets its events from a real player manager over a fake audio player, so the
// tests emit player signals instead of calling the handlers.
class ServerDataNotifyOnThePlayer : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        AppSettings &settings = AppSettings::instance();
        settings.personalization.autoOpenPlayingPage = false;
        ServerConfig config
            = configOf(MusicServerType::navidrome, {QStringLiteral("http://127.0.0.1:9/")});
        // The stored songs belong to "srv", so the id has to be replaced before the config goes
        // into the settings.
        config.id = QStringLiteral("srv");
        service = std::make_shared<RecordingService>(config, MusicServerType::navidrome);
        // The recorder is hung on the stored config. No lookup function is passed to the reporter
        // in this fixture.
        settings.musicServer.putServer(config).service = service;

        manager = std::make_unique<PlayerManager>(fakePlayerOptions(&local));
        ASSERT_TRUE(wait(manager->init()));
        ServerDataNotify::Options reporting;
        reporting.timers = timers;
        reporting.ticker = nullptr;
        // The reporter is built on a reference to the manager, so it must not outlive it.
        notify = ServerDataNotify::forPlayer(*manager, std::move(reporting));
        notify->init();
    }
    void TearDown() override
    {
        // The reporter goes first, then a queue refresh still under way is waited for, and then
        // the manager goes. Dropping the manager sooner would take the queue manager away while
        // that refresh runs.
        notify.reset();
        if (QCoro::Task<void> *refresh = manager->queueManager()->pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
        manager.reset();
        PlaybackStoreTest::TearDown();
    }

    qint64 playCountOf(int n)
    {
        const auto song
            = wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("s%1").arg(n)));
        return song ? song->playCount : -1;
    }

    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingService> service;
    std::unique_ptr<PlayerManager> manager;
    std::unique_ptr<ServerDataNotify> notify;
    // Filled in when the manager's options are made; null before that.
    FakeAudioPlayer *local = nullptr;
};

} // namespace

TEST_F(ServerDataNotifyOnThePlayer, APlayedQueueIsReportedAndItsFinishedSongCountedOnce)
{
    wait(manager->playQueue(
        PlayQueue::create(audioItems(3), 0, QStringLiteral("album=1"), PlayMode::all)));
    // The fake's state is set first and the signal sent by hand afterwards, so whoever handles the
    // signal reads the new values.
    local->setPlaying(true);
    local->setPosition(0ms);
    local->setDuration(200s);
    Q_EMIT local->playingChanged(true);
    ASSERT_TRUE(spinUntil([&] { return notify->songId() == QStringLiteral("s0"); }));
    EXPECT_EQ(notify->serverId(), QStringLiteral("srv"));

    wait(local->setSpeed(1.25));
    Q_EMIT local->speedChanged(1.25);
    ASSERT_TRUE(spinUntil([&] { return !service->reports.empty(); }));
    EXPECT_EQ(service->reports.back().songId, "s0");
    EXPECT_EQ(service->reports.back().speed, 1.25);

    // The song ends: the back end completes it, then the queue leaves it.
    local->setPosition(200s);
    Q_EMIT local->trackCompleted(PlaybackReport{"srv", "s0", 200s, 200s, true});
    // The count has to reach the service before the queue moves on, which fixes the order of
    // completion and leaving.
    ASSERT_TRUE(spinUntil([&] { return !service->submissions().empty(); }));
    wait(manager->next(false));
    ASSERT_TRUE(spinUntil([&] { return notify->songId() == QStringLiteral("s1"); }));
    ASSERT_TRUE(spinUntil([&] { return !timers->active().empty(); }));
    for (auto *timer : timers->active())
        timer->fire();
    ASSERT_TRUE(spinUntil([&] { return !notify->scrobbling(); }));

    // The song was both completed and left by the queue, and still counts once. The song after it
    // has only been started, so its count stays 0.
    EXPECT_EQ(service->submissions().size(), 1u);
    EXPECT_EQ(playCountOf(0), 1);
    EXPECT_EQ(playCountOf(1), 0);
    const PlayStateReport last = service->reports.back();
    // The last report is the announcement of the next song, not another count.
    EXPECT_EQ(last.songId, "s1");
    EXPECT_FALSE(last.submission);
}
