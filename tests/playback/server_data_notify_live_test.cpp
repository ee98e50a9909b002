// The reporter against the real supysonic of the test fixture. That server answers a scrobble
// of a known track with ok (and error 70 for an unknown id) but keeps no play count of its own,
// so the server side is checked by what was sent and how it was answered, and the count on the
// library store.
#include "playback/server_data_notify.h"

#include "fake_play_state.h"

#include "core/http/http_interceptor.h"
#include "playback/audio_queue_manager.h"
#include "playback_store_fixture.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/service_test_support.h"
#include "service/subsonic/subsonic_service.h"
#include "support/log_capture.h"
#include "support/supysonic_peer.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Keeps every scrobble request the service sent and the server's answer to it. It is the first
// link of the chain, so it sees the answer as it came.
class ScrobbleLog final : public HttpInterceptor
{
public:
    // One answered scrobble. Query and answer stay together, so a test can check by index what was
    // sent and what came back for it.
    struct Entry
    {
        QUrlQuery query;
        QString answer;
        // The answer is matched as plain text, and the pattern takes either kind of quote around
        // the value.
        bool ok() const { return answer.contains(QRegularExpression(R"(status=["']ok["'])")); }
        // The code goes into the pattern unescaped, so pass plain digits: "70" matches an error
        // tag with code="70". The [^>]* keeps the match inside that one tag.
        bool hasErrorCode(const QString &code) const
        {
            return answer.contains(
                QRegularExpression(QStringLiteral(R"(<error[^>]*code=["']%1["'])").arg(code)));
        }
    };

    // Copies what the tests need and hands the response on unchanged. The move has to come last,
    // because the entry is read from the same response.
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override
    {
        if (response.request.path.endsWith(QLatin1String("scrobble")))
            entries.push_back({QUrlQuery(response.request.uri()), response.text()});
        co_return ResponseAction::next(std::move(response));
    }

    // In order of the answers, not of the requests. A test that indexes it waits for one answer
    // before it causes the next request.
    std::vector<Entry> entries;
};

class ServerDataNotifyLive : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        peer = SupysonicPeer::running();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with an empty peer.
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        settings.clientName = QStringLiteral("tonvale-live");
        ServerCredential credential;
        credential.username = peer->user;
        credential.password = peer->password;
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credential}, {HostInfo{peer->baseUrl + "/"}}, MusicServerType::subsonic));
        // The id comes from the stored config. The library rows and the service lookup below both
        // have to use this same id.
        serverId = config.id;
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(scrobbles);
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        ASSERT_TRUE(valueOf(service->connect()));

        auto state = std::make_unique<FakePlayState>();
        // The raw pointer is taken before the move. The reporter owns the state afterwards, so the
        // pointer is good as long as the reporter lives.
        player = state.get();
        ServerDataNotify::Options options;
        options.findService
            = [this](const QString &id) { return id == serverId ? service : nullptr; };
        // With a manual clock the scrobble window ends when a test fires its timer, not after real
        // seconds.
        options.timers = timers;
        options.ticker = nullptr;
        notify = std::make_unique<ServerDataNotify>(std::move(state), std::move(options));
        notify->init();
    }

    // The server's song of that title, stored in the library as a sync would store it.
    SongRecord storedSong(const QString &title)
    {
        SearchQuery query;
        query.query = title;
        const SearchResult found = valueOf(service->search(query));
        for (Song song : found.songs) {
            // A search can also return songs that merely resemble the title, so the title has to
            // match exactly.
            if (song.title != title)
                continue;
            // The origin must be set before the record is built from the song, or the row could
            // not be found again under this server's id.
            song.setOrigin(MusicServerType::subsonic, serverId);
            const SongRecord record(song);
            wait(saveSongRecords({record}));
            return record;
        }
        // This failure does not stop the caller, which gets an empty record and has to check the
        // id itself.
        ADD_FAILURE() << "no song " << title.toStdString();
        return {};
    }

    // Gives -1 for a song that is not in the store, to tell it from a stored song that was never
    // played (0).
    qint64 playCountOf(const QString &itemId)
    {
        const auto song = wait(songRecordByItemId(serverId, itemId));
        return song ? song->playCount : -1;
    }

    // Ends the running scrobble window by hand. The timer starts some time after the scrobble
    // does, so the helper first waits for it, fires it, and then waits until the reporter is idle.
    void endWindow()
    {
        ASSERT_TRUE(spinUntil([&] { return !timers->active().empty(); }));
        for (auto *timer : timers->active())
            timer->fire();
        ASSERT_TRUE(spinUntil([&] { return !notify->scrobbling(); }));
    }

    std::optional<SupysonicPeer> peer;
    MusicServerSettings settings;
    QString serverId;
    std::shared_ptr<ScrobbleLog> scrobbles = std::make_shared<ScrobbleLog>();
    std::shared_ptr<SubsonicService> service;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    FakePlayState *player = nullptr;
    // Declared last, so it is destroyed before the service, the clock and the log it works with.
    std::unique_ptr<ServerDataNotify> notify;
};

} // namespace

// Plays a 200 s song and pauses it at 120 s, past the half at 100 s. That gives two requests: the
// announcement first, then the count.
TEST_F(ServerDataNotifyLive, APlayedSongIsAnnouncedAndCountedAndTheServerTakesBoth)
{
    LogCapture log;
    const SongRecord song = storedSong(QString::fromUtf8("晨光"));
    ASSERT_FALSE(song.id.isEmpty());
    const qint64 before = playCountOf(song.id);

    player->item = AudioInfo::fromSong(song);
    player->playing = true;
    player->length = 200s;
    notify->onItemChanged(player->item);
    // The announcement has to be answered before the pause, or the order of the two entries would
    // not be certain.
    ASSERT_TRUE(spinUntil([&] { return scrobbles->entries.size() == 1; }));

    player->at = 120s;
    player->playing = false;
    notify->onPlayingChanged(false); // the pause counts it: past its half
    ASSERT_TRUE(spinUntil([&] { return scrobbles->entries.size() == 2; }));
    endWindow();

    const auto &nowPlaying = scrobbles->entries[0];
    EXPECT_TRUE(nowPlaying.ok()) << nowPlaying.answer.toStdString();
    EXPECT_EQ(nowPlaying.query.queryItemValue("id"), song.id);
    EXPECT_EQ(nowPlaying.query.queryItemValue("submission"), "False");
    EXPECT_FALSE(nowPlaying.query.hasQueryItem("time"));
    const auto &counted = scrobbles->entries[1];
    EXPECT_TRUE(counted.ok()) << counted.answer.toStdString();
    EXPECT_EQ(counted.query.queryItemValue("id"), song.id);
    EXPECT_EQ(counted.query.queryItemValue("submission"), "True");
    // The clock is not moved in this test, so its present time is still the moment of the count.
    EXPECT_EQ(counted.query.queryItemValue("time"), QString::number(timers->nowMs()));
    EXPECT_FALSE(log.contains(QStringLiteral("上报播放状态失败")));

    const auto stored = wait(songRecordByItemId(serverId, song.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->playCount, before + 1);
    ASSERT_TRUE(stored->lastPlayTime);
    // Compared in whole seconds; the exact milliseconds are checked on the query above.
    EXPECT_EQ(stored->lastPlayTime->toSecsSinceEpoch(), timers->now().toSecsSinceEpoch());
}

// The song is put in the library but not on the server, so the local count has a row to go to
// while the server refuses the id.
TEST_F(ServerDataNotifyLive, ASongTheServerDoesNotKnowIsRefusedLoggedOnceAndStillCounted)
{
    LogCapture log;
    Song unknown;
    unknown.setOrigin(MusicServerType::subsonic, serverId);
    unknown.id = QStringLiteral("00000000-0000-0000-0000-000000000000");
    unknown.title = QStringLiteral("Gone");
    unknown.duration = 200;
    const SongRecord record(unknown);
    wait(saveSongRecords({record}));

    // No item was announced before, so the count is the first entry. 150 s of 200 s is past the
    // half.
    notify->onPlaybackReport(PlaybackReport{serverId, unknown.id, 150s, 200s, true});
    ASSERT_TRUE(spinUntil([&] { return scrobbles->entries.size() == 1; }));
    // The interceptor keeps the answer before the service has judged it, so the log line can come
    // later and needs its own wait.
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("上报播放状态失败: ")); }));
    endWindow();
    EXPECT_FALSE(scrobbles->entries[0].ok());
    EXPECT_TRUE(scrobbles->entries[0].hasErrorCode(QStringLiteral("70")))
        << scrobbles->entries[0].answer.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("上报播放状态失败: ")), 1);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(peer->password)) << line.toStdString();
    // The new row started at 0, so one refused scrobble still leaves a count of 1.
    EXPECT_EQ(playCountOf(unknown.id), 1);
}
