/*
 * Runs the lyric search against two sources a test controls: a fake server client that hands back
 * a preset list, and a loopback HTTP server in the role of the custom API. The fixture opens a new
 * library database in a temp dir, saves one song there, reads it back for its store id and makes
 * the fake queue report that song as playing. The tests then set the custom API settings and both
 * answers, run a search or a store update, and compare which side was asked, what the song's local
 * row holds and what the queue was given. Settings and the HTTP client are reached through shared
 * objects, so a test that changes the client's options has to put them back.
 */
#include "lyrics/lyric_sources.h"

#include "core/http/http_client_holder.h"
#include "core/http/shared_http_client.h"
#include "playback/audio_info.h"
#include "service/music_service.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_queries.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A stand-in for the song's server client: answers lyric searches from a list.
class FakeLyricsService : public MusicService
{
public:
    FakeLyricsService()
        : MusicService(config(), MusicServiceClients{})
    {
    }
    static ServerConfig config()
    {
        // The id and type match the serverId and serverType of the song saved in SetUp, so the
        // song and this service belong to the same server.
        ServerConfig c;
        c.id = QStringLiteral("srv");
        c.serverType = MusicServerType::jellyfin;
        c.username = QStringLiteral("u");
        return c;
    }
    MusicServerType serverType() const override { return MusicServerType::jellyfin; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query) override
    {
        // Recorded before the failure check, so a call that throws still counts as asked. The
        // exception is kept in the task and comes out where the task is awaited.
        queries << query;
        if (failing)
            throw std::runtime_error("server down");
        co_return answer;
    }

    QList<LyricsInfo> answer;
    QList<LyricsQuery> queries;
    bool failing = false;
};

LyricsInfo lyricOf(const QString &text, const QString &plugin = QStringLiteral("Jellyfin API"))
{
    LyricsInfo info;
    info.plugin = plugin;
    info.lyric = text;
    return info;
}

// The play queue's current item as the lyric search sees it.
struct FakeQueue : CurrentItemLyrics
{
    // Tests change songId in the middle of a search to play the part of a user who skips to
    // another song.
    std::optional<QString> currentSongId() const override { return songId; }
    QString currentLyricText() const override { return lyric; }
    void setCurrentLyricText(const QString &text) override { lyric = text; }
    void setCurrentSplitLyrics(const std::optional<SplitLyrics> &pair) override
    {
        split = pair;
        splitSet = true;
    }
    std::optional<QString> songId;
    QString lyric;
    std::optional<SplitLyrics> split;
    // Tells a call with an empty pair from no call at all, since split is empty in both cases.
    bool splitSet = false;
};

class LyricSourcesTest : public ::testing::Test
{
protected:
    // One HTTP client serves the whole suite. It is set up before the first test and released
    // after the last, so changes to its options carry over from test to test.
    static void SetUpTestSuite()
    {
        http = std::make_unique<HttpParts>();
        wait(http->get().init({}, QStringLiteral("tonvale/test (Macintosh)")));
    }
    static void TearDownTestSuite() { http.reset(); }
    static inline std::unique_ptr<HttpParts> http;
    void SetUp() override
    {
        // The store calls below take no database argument, so library has to be set up on the open
        // database before the first of them.
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        Song s;
        s.serverType = QStringLiteral("jellyfin");
        s.serverId = QStringLiteral("srv");
        s.id = QStringLiteral("7");
        s.title = QStringLiteral("晨光");
        s.album = QStringLiteral("早晨");
        s.artists = {QStringLiteral("李明"), QStringLiteral("Ann")};
        s.path = QStringLiteral("/music/a.flac");
        s.duration = 182;
        s.type = QStringLiteral("music");
        // Takes no arguments and works from the song's own fields, so it comes after they are
        // filled in.
        s.computeSortKeys();
        wait(saveSongRecord(songRecordFromSong(s)));
        // The record is read back by server id and item id because the rest of the tests need its
        // _id, the key of the local row and of the queue's current song. The dereference relies on
        // the save above having worked.
        song = *wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("7")));
        queue.songId = song._id;
    }
    // Ends library while the database and the temp dir still exist.
    void TearDown() override { library.reset(); }
    // Setting the address is what switches the custom side on. The flag only picks the order: true
    // asks the server first, false the custom API.
    void useCustomApi(bool preferServer)
    {
        AppSettings::instance().customApi.lyricUrl = api.url(QStringLiteral("/lyrics")).toString();
        AppSettings::instance().customApi.authentication = QStringLiteral("Bearer k");
        AppSettings::instance().customApi.preferServerApi = preferServer;
    }
    void customAnswers(
        const QByteArray &body, const QByteArray &type = "application/json", int status = 200)
    {
        // Calling this again replaces the earlier answer for the path, which lets one test go
        // through several answers.
        api.on("/lyrics", TestHttpServer::Response{status, body, type, {}});
    }
    // Gives nullopt both for a missing row and for a row without a saved lyric. A test that must
    // tell them apart looks up the row itself.
    std::optional<QString> storedLyric()
    {
        const std::optional<LocalSongInfo> row = wait(findLocalSongInfo(song._id));
        return row ? row->savedLyrics : std::nullopt;
    }
    // Without a source the settings decide the order; with one, that side goes first if it is
    // available.
    FetchedLyrics fetch(std::optional<LyricSource> source = std::nullopt)
    {
        LyricsFetch request;
        request.song = song;
        request.source = source;
        return wait(fetchLyrics(service, request));
    }

    SettingsParts parts;
    // Declared before db so that the directory is removed only after the fixture has let go of its
    // database pointer; members are destroyed in reverse order.
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    TestHttpServer api;
    std::shared_ptr<FakeLyricsService> service = std::make_shared<FakeLyricsService>();
    SongRecord song;
    FakeQueue queue;
};

// Each row fixes the settings, both answers and the number of calls expected on each side. The
// counts matter as much as the lyric: a first side that delivers must leave the other at 0, while
// a fallback shows as 1 and 1.
TEST_F(LyricSourcesTest, OrderOfTheServerAndTheCustomApi)
{
    struct Case
    {
        const char *name;
        bool customOn;
        bool preferServer;
        std::optional<LyricSource> requested;
        QList<LyricsInfo> serverAnswer;
        QByteArray customBody;
        // The side whose answer is returned, which after a fallback is not the side asked first.
        LyricSource source;
        int serverCalls;
        int customCalls;
        const char *firstLyric; // nullptr: empty answer
    };
    const QList<LyricsInfo> serverLrc{lyricOf("[00:01.000]server")};
    // The second entry has a lyric on purpose: only the first entry decides whether the server's
    // answer counts, so this list still leads to the custom API.
    const QList<LyricsInfo> emptyFirst{lyricOf(""), lyricOf("[00:01.000]second")};
    const Case cases[] = {
        {"no custom address, server not preferred: the server only", false, false, std::nullopt,
            serverLrc, R"([{"lyrics":"custom"}])", LyricSource::server, 1, 0, "[00:01.000]server"},
        {"no custom address even when the custom side is asked for", false, true,
            LyricSource::custom, {}, R"([{"lyrics":"custom"}])", LyricSource::server, 1, 0,
            nullptr},
        {"server first with a lyric", true, true, std::nullopt, serverLrc,
            R"([{"lyrics":"custom"}])", LyricSource::server, 1, 0, "[00:01.000]server"},
        {"server first, empty first lyric: the custom answer even when empty", true, true,
            std::nullopt, emptyFirst, "[]", LyricSource::custom, 1, 1, nullptr},
        {"custom first with a lyric", true, false, std::nullopt, serverLrc,
            R"([{"lyrics":"custom"}])", LyricSource::custom, 0, 1, "custom"},
        {"custom first without one: the server", true, false, std::nullopt, serverLrc,
            R"([{"lyrics":""}])", LyricSource::server, 1, 1, "[00:01.000]server"},
        {"the requested side goes first", true, true, LyricSource::custom, serverLrc,
            R"([{"lyrics":"custom"}])", LyricSource::custom, 0, 1, "custom"},
    };
    for (const Case &c : cases) {
        // Starts from default settings so that an address set by an earlier case does not switch
        // the custom side on here.
        AppSettings::instance().customApi = CustomApiSettings{};
        if (c.customOn)
            useCustomApi(c.preferServer);
        else
            AppSettings::instance().customApi.preferServerApi = c.preferServer;
        service->answer = c.serverAnswer;
        // Both call records are emptied so that the counts below belong to this case alone.
        service->queries.clear();
        api.clearRequests();
        customAnswers(c.customBody);
        const FetchedLyrics found = fetch(c.requested);
        EXPECT_EQ(found.first, c.source) << c.name;
        EXPECT_EQ(service->queries.size(), c.serverCalls) << c.name;
        EXPECT_EQ(api.requests().size(), c.customCalls) << c.name;
        if (c.firstLyric) {
            // Stops here on an empty list, because first() needs an element.
            ASSERT_FALSE(found.second.isEmpty()) << c.name;
            EXPECT_EQ(found.second.first().lyric, QString::fromUtf8(c.firstLyric)) << c.name;
        } else {
            // An empty list and a first entry without text both count as no lyric.
            EXPECT_TRUE(found.second.isEmpty() || found.second.first().lyric.isEmpty()) << c.name;
        }
    }
}

TEST_F(LyricSourcesTest, WhatTheSearchesAreAskedWith)
{
    // The server goes first and its answer list is empty, so a single fetch asks both sides and
    // both queries can be checked.
    useCustomApi(true);
    customAnswers("[]");
    LyricsFetch request;
    request.song = song;
    request.count = 3;
    wait(fetchLyrics(service, request));
    ASSERT_EQ(service->queries.size(), 1);
    const LyricsQuery &q = service->queries.first();
    // Several artists are joined with a slash, and both sides get the same joined text.
    EXPECT_EQ(q.artist, QString::fromUtf8("李明/Ann"));
    EXPECT_EQ(q.title, QString::fromUtf8("晨光"));
    // The server is asked with its own item id, not with the store's _id.
    EXPECT_EQ(q.songId, "7");
    EXPECT_EQ(q.limit, 3);
    ASSERT_EQ(api.requests().size(), 1);
    const TestHttpServer::Request &r = api.requests().first();
    // Titles travel percent-encoded in the address, so the value is fully decoded before it is
    // compared.
    EXPECT_EQ(r.query.queryItemValue("title", QUrl::FullyDecoded), QString::fromUtf8("晨光"));
    EXPECT_EQ(r.query.queryItemValue("artist", QUrl::FullyDecoded), QString::fromUtf8("李明/Ann"));
    EXPECT_EQ(r.query.queryItemValue("album", QUrl::FullyDecoded), QString::fromUtf8("早晨"));
    EXPECT_EQ(r.query.queryItemValue("path", QUrl::FullyDecoded), "/music/a.flac");
    EXPECT_EQ(r.query.queryItemValue("duration"), "182");
    EXPECT_EQ(r.query.queryItemValue("limit"), "3");
    // The authentication setting is sent as the header value unchanged, "Bearer" included.
    EXPECT_EQ(r.header("authorization"), "Bearer k");

    // The given artist and title replace the song's.
    service->queries.clear();
    request.artist = QStringLiteral("Other");
    request.title = QStringLiteral("Name");
    wait(fetchLyrics(service, request));
    EXPECT_EQ(service->queries.first().artist, "Other");
    // The API's request list was not cleared, so the new request is the last of two.
    EXPECT_EQ(api.requests().last().query.queryItemValue("title"), "Name");

    // Without a service nothing is asked.
    const FetchedLyrics none = wait(fetchLyrics(nullptr, request));
    // The source tells this case from a server that was asked and had nothing, which reports
    // LyricSource::server with an empty list.
    EXPECT_EQ(none.first, LyricSource::none);
    EXPECT_TRUE(none.second.isEmpty());
}

TEST_F(LyricSourcesTest, FirstAnswerIsStoredForThePlayingSong)
{
    // Custom first, a plain-text answer: the body becomes the stored lyric and the split pair.
    useCustomApi(false);
    customAnswers("[00:01.00]Hello\n[00:01.00]你好", "text/plain; charset=utf-8");
    wait(saveLyricOffset(song._id, 0)); // no row yet: nothing written
    EXPECT_FALSE(wait(findLocalSongInfo(song._id)));

    wait(loadLyricsForCurrent(&queue, song, song._id, service));
    // The row and the queue keep the body exactly as it came, with two-digit fractions; only the
    // split pair is rewritten.
    EXPECT_EQ(storedLyric(), QString::fromUtf8("[00:01.00]Hello\n[00:01.00]你好"));
    EXPECT_EQ(queue.lyric, QString::fromUtf8("[00:01.00]Hello\n[00:01.00]你好"));
    ASSERT_TRUE(queue.split);
    // Two lines share one time, so the first goes to the first half and the second to the other.
    // Splitting also writes times with three digits: 00:01.00 becomes 00:01.000.
    EXPECT_EQ(queue.split->first, "[00:01.000]Hello");
    EXPECT_EQ(queue.split->second, QString::fromUtf8("[00:01.000]你好"));
    // The custom answer had a lyric, so the search ended before reaching the server.
    EXPECT_TRUE(service->queries.isEmpty());

    // The offset goes into the existing row and keeps the lyric; a given lyric replaces it.
    EXPECT_TRUE(wait(saveLyricOffset(song._id, 1500)));
    std::optional<LocalSongInfo> row = wait(findLocalSongInfo(song._id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lyricOffset, 1500);
    EXPECT_EQ(row->savedLyrics, QString::fromUtf8("[00:01.00]Hello\n[00:01.00]你好"));
    // The optional third argument overwrites the saved lyric in the same call as the offset.
    // Negative offsets are kept as given.
    EXPECT_TRUE(wait(saveLyricOffset(song._id, -250, QStringLiteral("[00:02.000]edited"))));
    row = wait(findLocalSongInfo(song._id));
    EXPECT_EQ(row->lyricOffset, -250);
    EXPECT_EQ(row->savedLyrics, "[00:02.000]edited");
    // An unknown song gives false; saving an offset does not create a row.
    EXPECT_FALSE(wait(saveLyricOffset(QStringLiteral("no-such-song"), 10)));
}

TEST_F(LyricSourcesTest, AnItemWithALyricIsNeverSearched)
{
    useCustomApi(true);
    customAnswers(R"([{"lyrics":"custom"}])");
    // Both sources could be asked here, so the empty request lists below show that the queue's own
    // lyric alone ended the search.
    queue.lyric = QStringLiteral("[00:01.00]own\n[00:05.00]lyric");
    wait(loadLyricsForCurrent(&queue, song, song._id, service));
    EXPECT_TRUE(service->queries.isEmpty());
    EXPECT_TRUE(api.requests().isEmpty());
    ASSERT_TRUE(queue.split);
    // No time occurs twice, so both lines stay in the first half. The lyric is split for display
    // but not written to the store.
    EXPECT_EQ(queue.split->first, "[00:01.000]own\n[00:05.000]lyric");
    EXPECT_FALSE(storedLyric());

    // No lyric anywhere: the split pair is cleared.
    queue.lyric.clear();
    // An old pair is planted so that clearing can be seen: without a call it would still hold x
    // and y.
    queue.split = SplitLyrics{"x", "y"};
    service->answer = {};
    customAnswers("[]");
    wait(loadLyricsForCurrent(&queue, song, song._id, service));
    EXPECT_TRUE(queue.splitSet);
    EXPECT_FALSE(queue.split);
}

TEST_F(LyricSourcesTest, WrongAnswersAreNeverStored)
{
    // The custom side goes first and the server has nothing to add, so whatever ends up stored
    // could only come from the bad answer.
    useCustomApi(false);
    struct Case
    {
        const char *name;
        TestHttpServer::Response response;
    };
    // The error page carries a timed line and would pass for a lyric if the status were ignored.
    // The number 5 is valid JSON but not text, so that entry is refused as well.
    const Case cases[] = {
        {"not a list", {200, R"({"lyrics":"x"})", "application/json", {}}},
        {"broken JSON", {200, R"([{"lyrics":)", "application/json", {}}},
        {"an entry of the wrong kind", {200, R"([{"lyrics":5}])", "application/json", {}}},
        {"an error status", {500, "[00:01.00]error page", "text/plain", {}}},
        {"an empty plain body", {200, "", "text/plain", {}}},
    };
    service->answer = {};
    for (const Case &c : cases) {
        api.on("/lyrics", c.response);
        // A lyric left in the queue would end the search before the request is made.
        queue.lyric.clear();
        wait(loadLyricsForCurrent(&queue, song, song._id, service));
        EXPECT_FALSE(storedLyric()) << c.name;
        EXPECT_TRUE(queue.lyric.isEmpty()) << c.name;
    }
    // A failing server call reaches the caller; nothing is stored.
    service->failing = true;
    EXPECT_THROW(wait(loadLyricsForCurrent(&queue, song, song._id, service)), std::runtime_error);
    EXPECT_FALSE(storedLyric());
}

TEST_F(LyricSourcesTest, ASlowAnswerIsDroppedWhenTheSongChanged)
{
    useCustomApi(false);
    std::shared_ptr<QHttpServerResponder> held;
    // The handler returns without answering and moves the responder out, which keeps the request
    // open until the test decides to reply.
    api.on("/lyrics", [&held](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
        held = std::make_shared<QHttpServerResponder>(std::move(responder));
    });
    // The task runs up to its first wait and is not awaited yet, so the test can act while the
    // request is under way.
    QCoro::Task<void> search = loadLyricsForCurrent(&queue, song, song._id, service);
    // The song may change only once the request has arrived; otherwise the search could see the
    // new song before asking anything.
    ASSERT_TRUE(spinUntil([&] { return held != nullptr; }));
    queue.songId = QStringLiteral("another-song");
    TestHttpServer::respond(*held, {200, "[00:01.00]late", "text/plain", {}});
    // The search has to finish before the checks, or they would pass simply because nothing had
    // happened yet.
    wait(std::move(search));
    // The late lyric is not stored for the song it was asked for either.
    EXPECT_FALSE(storedLyric());
    EXPECT_TRUE(queue.lyric.isEmpty());
    EXPECT_FALSE(queue.splitSet); // the new item's lyric is its own search's business
}

TEST_F(LyricSourcesTest, ACustomApiThatNeverAnswersGivesUp)
{
    // The shared client gives up on a silent server, so the playing item is not held for good.
    const auto client = wait(sharedHttpClient());
    // The regular limits are checked first, because the next step shortens one of them on this
    // same client.
    EXPECT_EQ(client->requestClient().options().receiveTimeout, SharedHttpClient::receiveTimeout);
    EXPECT_EQ(client->requestClient().options().connectTimeout, SharedHttpClient::connectTimeout);
    // A short limit keeps the test quick. The options are changed in place, so the search below
    // runs into it.
    client->requestClient().options().receiveTimeout = std::chrono::milliseconds(200);

    useCustomApi(false);
    std::shared_ptr<QHttpServerResponder> held; // never answered
    api.on("/lyrics", [&held](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
        held = std::make_shared<QHttpServerResponder>(std::move(responder));
    });
    service->answer = {lyricOf("[00:01.000]server")};
    // Has to exist before the search starts in order to catch its log line.
    LogCapture log;
    wait(loadLyricsForCurrent(&queue, song, song._id, service));
    // Put back before the checks, since a failing ASSERT would leave the test early and the later
    // ones share this client.
    client->requestClient().options().receiveTimeout = SharedHttpClient::receiveTimeout;
    // Exactly one logged failure means the custom API was tried once and not again.
    EXPECT_EQ(log.count(QString::fromUtf8("[CustomMusicServiceImpl] 获取歌词失败：")), 1);
    // The server is asked next, and its lyric is the one stored.
    EXPECT_EQ(storedLyric(), "[00:01.000]server");
    ASSERT_TRUE(queue.split);
    EXPECT_EQ(queue.split->first, "[00:01.000]server");
}

// A song can have a lyric in two places: saved in its local row, or its own in the song record. A
// timed lyric in either one blocks an update that is not forced, while text without times, such as
// "plain words", gives way.
TEST_F(LyricSourcesTest, LyricUpdatesReplaceOnlyWhatTheyMay)
{
    struct Case
    {
        const char *name;
        std::optional<QString> saved;
        std::optional<QString> own;
        bool force;
        bool applies;
        const char *storedAfter; // nullptr: no row
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, false, true, "[00:09.000]new"},
        {"a timed saved lyric stays", QStringLiteral("[00:01.00]old"), std::nullopt, false, false,
            "[00:01.00]old"},
        {"a timed own lyric stays", std::nullopt, QStringLiteral("[00:01.00]own"), false, false,
            nullptr},
        {"an untimed saved lyric is replaced", QStringLiteral("plain words"), std::nullopt, false,
            true, "[00:09.000]new"},
        {"forced replaces a timed lyric", QStringLiteral("[00:01.00]old"), std::nullopt, true, true,
            "[00:09.000]new"},
    };
    for (const Case &c : cases) {
        // The event carries only the song id, so the own lyric has to be written to the stored
        // record for the update to find it.
        SongRecord record = song;
        record.lyric = c.own;
        record.localInfo.reset();
        wait(saveSongRecord(record));
        // Removes the row an earlier case may have left, so that "nothing stored" really starts
        // without one.
        wait(deleteLocalSongInfos({song._id}));
        if (c.saved) {
            LocalSongInfo row{song._id};
            row.savedLyrics = c.saved;
            wait(saveLocalSongInfo(row));
        }
        const bool applies = wait(storeLyricsUpdate(
            LyricsUpdateEvent{song._id, c.force, QStringLiteral("[00:09.000]new")}));
        // The result says whether the update was accepted, which is checked apart from what the
        // row holds afterwards.
        EXPECT_EQ(applies, c.applies) << c.name;
        const std::optional<QString> after = storedLyric();
        if (c.storedAfter)
            EXPECT_EQ(after, QString::fromUtf8(c.storedAfter)) << c.name;
        else
            EXPECT_FALSE(after) << c.name;
    }
    // Force overrides a timed lyric but not a missing song.
    EXPECT_FALSE(wait(storeLyricsUpdate(LyricsUpdateEvent{QStringLiteral("missing"), true, "x"})));
}

TEST(LyricsSearchQuery, MapFormHasTheSixKeys)
{
    SongRecord s;
    s._id = QStringLiteral("jellyfin_srv_7");
    s.id = QStringLiteral("7");
    s.title = QStringLiteral("T");
    s.artists = {QStringLiteral("A"), QStringLiteral("B")};
    s.album = QStringLiteral("Al");
    const LyricsSearchQuery q = LyricsSearchQuery::fromSong(s);
    const QVariantMap map = q.toMap();
    // QVariantMap keeps its keys sorted, so the expected list is alphabetical and not in field
    // order.
    EXPECT_EQ(map.keys(), (QStringList{"album", "artist", "id", "itemId", "path", "title"}));
    EXPECT_EQ(map.value("artist"), "A/B");
    // The song has no path, yet the key is still there with an empty value.
    EXPECT_EQ(map.value("path"), "");
    EXPECT_EQ(LyricsSearchQuery::fromMap(map), q);
}

} // namespace

// Lyrics the user turned off are a flag: a lyric the file or the server offers later never
// brings them back, none is searched for, and a lyric the user picks turns them on again.
TEST_F(LyricSourcesTest, TurnedOffLyricsStayOffUntilTheUserPicksOne)
{
    useCustomApi(false);
    // The custom API has a lyric ready, so an empty queue afterwards proves the search was skipped
    // and did not merely come back empty.
    customAnswers("[00:01.00]found", "text/plain; charset=utf-8");
    SongRecord record = song;
    record.lyric = QStringLiteral("[00:01.00]embedded");
    record.localInfo.reset();
    wait(saveSongRecord(record));
    LocalSongInfo row{song._id};
    row.lyricsDisabled = true;
    wait(saveLocalSongInfo(row));
    // lyricTextOf sees only the record it is given, so the stored flag has to be loaded into it
    // first.
    record.localInfo = wait(findLocalSongInfo(song._id));
    ASSERT_TRUE(record.localInfo && record.localInfo->lyricsDisabled) << "the flag is stored";

    EXPECT_EQ(lyricTextOf(record), QString()) << "not even the song's own lyric";
    EXPECT_EQ(AudioInfo::fromSong(record).artwork.lyricText, QString());
    wait(loadLyricsForCurrent(&queue, record, song._id, service));
    EXPECT_FALSE(queue.split);
    EXPECT_TRUE(queue.lyric.isEmpty()) << "nothing is searched for";
    EXPECT_FALSE(wait(findLocalSongInfo(song._id))->savedLyrics);

    // A lyric the audio file offers (not forced) is refused.
    EXPECT_FALSE(wait(storeLyricsUpdate(
        LyricsUpdateEvent{song._id, false, QStringLiteral("[00:02.00]from the file")})));
    EXPECT_TRUE(wait(findLocalSongInfo(song._id))->lyricsDisabled);
    // The forced empty update of the switch itself keeps it off.
    EXPECT_TRUE(wait(storeLyricsUpdate(LyricsUpdateEvent{song._id, true, QString()})));
    EXPECT_TRUE(wait(findLocalSongInfo(song._id))->lyricsDisabled);
    // A lyric the user picks turns them on.
    EXPECT_TRUE(wait(
        storeLyricsUpdate(LyricsUpdateEvent{song._id, true, QStringLiteral("[00:03.000]chosen")})));
    const std::optional<LocalSongInfo> after = wait(findLocalSongInfo(song._id));
    // A forced update with text does two things at once: it clears the flag and saves the lyric.
    EXPECT_FALSE(after->lyricsDisabled);
    EXPECT_EQ(after->savedLyrics, "[00:03.000]chosen");
}
