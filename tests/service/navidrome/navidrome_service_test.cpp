/*
 * Drives a NavidromeService over real HTTP requests against a scripted local server and checks
 * both what the calls return and what the server received. The fixture stores one configuration
 * for the user joe, builds two HTTP clients and gives the service a clock that is moved by hand. A
 * typical test calls login(), which also empties the request record, then scripts answers through
 * server.on or the FakeNavidrome helpers, runs a call to its end and reads the recorded requests.
 * Tests that need the state before a login leave login() out. The tests share the counters for
 * logins, refusals and saves, which tell a renewed session from a reused one.
 */
#include "service/service_test_support.h"
#include "navidrome_fake_server.h"

#include "core/http/token_refresh_interceptor.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/navidrome/navidrome_service.h"
#include "support/log_capture.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Runs the task to its end and returns its failure in readable form. A task that succeeds is
// reported as a test failure and gives std::nullopt, so callers assert the result before they
// dereference it. The checks are EXPECT because an ASSERT needs a function that returns void.
template <typename T> std::optional<MSErrorInfo> errorOf(QCoro::Task<T> task)
{
    auto outcome = finish(std::move(task));
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(outcome->error) << "the call was expected to fail";
    return outcome->error ? msErrorInfo(outcome->error) : std::nullopt;
}

// Returns the value with percent-encoding removed, so "Rock & Roll" can be compared as plain text.
// A missing key also gives an empty string; use hasQueryItem where absent and empty must be told
// apart.
QString q(const TestHttpServer::Request &request, const QString &key)
{
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

class NavidromeServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.clientName = QStringLiteral("tonvale-test");
        // Installed before putServer, so the tests that expect exactly 0 or 1 saves also require
        // that adding this server does not report a change.
        settings.onChanged = [this] { ++saves; };
        // The service is built on the reference that putServer returns, the entry held by the
        // settings, and not on the temporary made by init. Tokens and server information it stores
        // therefore land in the settings.
        ServerConfig &config
            = settings.putServer(ServerConfig::init({credentialOf("joe", "hunter2")},
                {HostInfo{server.baseUrl() + "/"}}, MusicServerType::navidrome));
        // This client gets no interceptors here. It is handed to the refresh interceptor as well
        // as to the service, so a request sent through it does not pass the refresh step again and
        // a refused login cannot set off another login.
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        client->addInterceptor(std::make_shared<NavidromeInterceptor>());
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<NavidromeService>(
            config, MusicServiceClients{client, second, timers});
    }

    // Brings the service into the logged-in state and forgets the login request, so that index 0
    // in a later requestsTo() is the test's own first request. The login count is not reset:
    // navidrome.logins is 1 afterwards, and tests that expect a renewal look for 2.
    void login()
    {
        ASSERT_TRUE(valueOf(service->connect()));
        server.clearRequests();
    }

    // Replaces the whole info object, so other members stored there are lost. A null version
    // leaves an object without serverVersion, which is a different case from an empty version
    // string.
    void setServerVersion(const char *version)
    {
        Json info = Json::object();
        if (version)
            info["serverVersion"] = version;
        service->config().info = info;
    }

    // The order of these members matters. FakeNavidrome takes the server in its initializer, so
    // the server must be declared first, and members are destroyed in reverse, so the service
    // reference goes before the settings whose entry it uses.
    TestHttpServer server;
    FakeNavidrome navidrome{server};
    MusicServerSettings settings;
    // Time stands still unless a test calls advanceMs, which is why session expiry can be compared
    // for exact equality.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<NavidromeService> service;
    // Number of times the settings reported a change since SetUp.
    int saves = 0;
};

} // namespace

// --- Login and session ---

TEST_F(NavidromeServiceTest, LoginStoresTheTokenAndAuthorisesBothApis)
{
    // Scripted directly on the server so that the answer does not depend on a token, because this
    // first request is sent before any login.
    server.on("/api/song", TestHttpServer::Response{200, "[]"});
    // Before any login there is no token: native requests go without the two headers.
    valueOf(service->songList(SongListQuery{}));
    ASSERT_EQ(server.requestsTo("/api/song").size(), 1);
    EXPECT_TRUE(server.requestsTo("/api/song")[0].header("x-nd-authorization").isEmpty());
    EXPECT_TRUE(server.requestsTo("/api/song")[0].header("x-nd-client-unique-id").isEmpty());

    ASSERT_TRUE(valueOf(service->connect()));
    const auto logins = server.requestsTo("/auth/login");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(logins[0].header("content-type"), "application/json");
    // Compared as parsed objects: member order does not matter, but an extra or missing member
    // fails.
    EXPECT_EQ(QJsonDocument::fromJson(logins[0].body).object(),
        (QJsonObject{{"username", "joe"}, {"password", "hunter2"}}));
    EXPECT_TRUE(service->loggedIn());
    EXPECT_EQ(service->user(), (MSUser{"joe", true}));
    // A login opens a session of 30 * 60 = 1800 seconds, counted from the service's clock and not
    // from the system time.
    EXPECT_EQ(service->sessionExpiry(), timers->now().addSecs(30 * 60));
    // The token is stored with a single save, although several values of the login answer are
    // kept.
    EXPECT_EQ(saves, 1);
    const auto &token = service->credential()->navidromeToken;
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, "jwt-1");
    EXPECT_EQ(token->subsonicSalt, "4be2f1");

    server.clearRequests();
    // Replaces the plain answer from the start of the test. From here the headers must carry the
    // token and the client id that the login returned.
    navidrome.list("/api/song", {}, 0);
    valueOf(service->songList(SongListQuery{}));
    const auto songs = server.requestsTo("/api/song");
    ASSERT_EQ(songs.size(), 1);
    EXPECT_EQ(songs[0].header("x-nd-authorization"), "Bearer jwt-1");
    EXPECT_EQ(songs[0].header("x-nd-client-unique-id"), "8f2a0c1e-user");

    // The Subsonic API gets the login's token pair, never the password, and asks for JSON.
    navidrome.subsonic("star", {});
    ASSERT_TRUE(valueOf(service->star(ItemTarget{QString("s1"), {}, {}})));
    const auto stars = server.requestsTo("/rest/star");
    ASSERT_EQ(stars.size(), 1);
    // Collects the keys in the order they were sent, because the order is part of the expectation:
    // the shared parameters u, t, s, f, v and c come first and the call's own id follows.
    const QStringList keys = [&] {
        QStringList list;
        for (const auto &[key, value] : stars[0].query.queryItems())
            list << key;
        return list;
    }();
    EXPECT_EQ(keys, (QStringList{"u", "t", "s", "f", "v", "c", "id"}));
    EXPECT_EQ(q(stars[0], "u"), "joe");
    EXPECT_EQ(q(stars[0], "t"), "0d8f5c0a4f3e7b1e");
    EXPECT_EQ(q(stars[0], "s"), "4be2f1");
    EXPECT_EQ(q(stars[0], "f"), "json");
    EXPECT_FALSE(stars[0].query.hasQueryItem("p"));
    EXPECT_TRUE(stars[0].header("x-nd-authorization").isEmpty());
}

TEST_F(NavidromeServiceTest, LoginBeforeTheConfigurationIsAddedSurvivesAddingIt)
{
    // The login page logs in with a configuration that is not in the settings yet, then adds it.
    ServerConfig fresh = ServerConfig::init({credentialOf("joe", "hunter2")},
        {HostInfo{server.baseUrl() + "/"}}, MusicServerType::navidrome);
    fresh.setSettings(&settings);
    // A second service on the local configuration, sharing the fixture's clients and clock. The
    // fixture's own service takes no part in the login here.
    const auto added = serviceFor(
        fresh, MusicServiceClients{service->client(), service->secondClient(), timers});
    ASSERT_TRUE(valueOf(added->connect()));
    ASSERT_EQ(navidrome.logins, 1);

    // The login result sits in the local configuration at this point, so putServer has to carry
    // the token over into the stored entry.
    ServerConfig &live = settings.putServer(fresh);
    ASSERT_TRUE(live.currentCredential()->navidromeToken);
    EXPECT_EQ(live.currentCredential()->navidromeToken->token, "jwt-1");
    // Compares addresses, not contents: the service must now work on the stored entry. If it
    // stayed on the local object, a later token would never reach the settings.
    EXPECT_EQ(&added->config(), &live);

    // This answer checks the token. No refusal and a login count still at 1 show that the service
    // went on with the token it got before the configuration was added.
    navidrome.list("/api/song", {}, 0);
    valueOf(added->songList(SongListQuery{}));
    EXPECT_EQ(navidrome.logins, 1);
    EXPECT_EQ(navidrome.refused, 0);
}

TEST_F(NavidromeServiceTest, WrongPasswordFailsAsInvalidCredentialsAndChangesNothing)
{
    // The stored password stays "hunter2", so the server now refuses it. The login counter counts
    // attempts, including refused ones, which is why it reaches 1 below.
    navidrome.password = "other";
    const auto error = errorOf(service->connect());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::invalidUsernameOrPassword);
    EXPECT_EQ(navidrome.logins, 1); // a login's 401 is not refreshed
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(service->credential()->navidromeToken);
    // A refused login must not report a change, otherwise unchanged settings would be written.
    EXPECT_EQ(saves, 0);
}

TEST_F(NavidromeServiceTest, MalformedLoginAnswerIsAParseErrorAndKeepsTheOldState)
{
    // Status 200 with a number where the token text belongs. The call must fail while reading the
    // body, before any part of it is stored.
    server.on("/auth/login",
        TestHttpServer::Response{200, json(QJsonObject{{"id", "u"}, {"token", 42}})});
    const auto error = errorOf(service->connect());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(service->credential()->navidromeToken);
}

TEST_F(NavidromeServiceTest, ConnectKeepsTheSessionAliveForThirtyMinutesThenLogsInAgain)
{
    login();
    // 29 minutes is still inside the 30-minute session, so connect() sends a keepalive and no
    // login.
    timers->advanceMs(29 * 60 * 1000);
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(server.requestsTo("/api/keepalive/keepalive").size(), 1);
    EXPECT_TRUE(server.requestsTo("/auth/login").isEmpty());

    server.clearRequests();
    // The keepalive at 29 minutes did not extend the session. If it had, the session would last
    // until minute 59 and this connect() would send another keepalive in place of the login.
    timers->advanceMs(2 * 60 * 1000); // 31 minutes after the login
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(server.requestsTo("/auth/login").size(), 1);
    EXPECT_TRUE(server.requestsTo("/api/keepalive/keepalive").isEmpty());
    EXPECT_EQ(service->credential()->navidromeToken->token, "jwt-2");
}

TEST_F(NavidromeServiceTest, TestingAnAddressAnswersWithoutChangingTheSession)
{
    login();
    // With an address given, connect() only reports whether that address answers. The dead one,
    // port 1 on this machine, gives false and not an error, and the running session and login
    // count stay as they were.
    EXPECT_TRUE(valueOf(service->connect(server.baseUrl() + "/api/keepalive/keepalive")));
    EXPECT_FALSE(valueOf(service->connect(QStringLiteral("http://127.0.0.1:1/"))));
    EXPECT_TRUE(service->loggedIn());
    EXPECT_EQ(navidrome.logins, 1);
}

TEST_F(NavidromeServiceTest, KeepAliveNetworkErrorSwitchesToTheReachableAddress)
{
    login();
    // The first line stops answering; the second is this server under another name.
    service->config().hosts
        = {HostInfo{QStringLiteral("http://127.0.0.1:1/")}, HostInfo{server.baseUrl() + "/"}};
    // Makes the dead address the current one, so the keepalive fails at network level and never
    // appears in the server's record.
    service->setHostIndex(0);
    server.on("/", TestHttpServer::Response{200, "<html/>", "text/html", {}});
    // The clock has not moved, so the session is still valid. After the switch to index 1 it is
    // simply kept: neither a second keepalive nor a login reaches the server.
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(service->hostIndex(), 1);
    EXPECT_TRUE(service->loggedIn());
    EXPECT_TRUE(server.requestsTo("/api/keepalive/keepalive").isEmpty());
    EXPECT_TRUE(server.requestsTo("/auth/login").isEmpty());
}

TEST_F(NavidromeServiceTest, ParallelUnauthorisedRequestsCauseExactlyOneLogin)
{
    login();
    navidrome.list("/api/album", {albumJson("al1")}, 1);
    navidrome.list("/api/artist", {artistJson("a1", "Artist")}, 1);
    navidrome.list("/api/song", {songJson("s1")}, 1);
    // Changes what the server accepts while the service still holds jwt-1, so the next native
    // requests are refused.
    navidrome.token = "revoked"; // the server forgot the session

    // start() is used in place of valueOf() so that all three calls are under way before any
    // result is awaited. Awaiting them one by one would renew the token in the first call and
    // leave the others nothing to renew.
    auto albums = start(service->albums(AlbumListQuery{}));
    auto artists = start(service->artists(ArtistListQuery{}));
    auto songs = start(service->songList(SongListQuery{}));
    spinUntil([&] { return albums->done && artists->done && songs->done; });
    ASSERT_FALSE(albums->error);
    ASSERT_FALSE(artists->error);
    ASSERT_FALSE(songs->error);
    EXPECT_EQ(albums->value->items.size(), 1);
    EXPECT_EQ(artists->value->items.size(), 1);
    EXPECT_EQ(songs->value->items.size(), 1);
    EXPECT_EQ(navidrome.logins, 2); // the first login and exactly one renewal
    // Each of the three requests is refused once and then repeated with the new token, which makes
    // two requests per path and no refusal of a repeat.
    EXPECT_EQ(navidrome.refused, 3);
    for (const QString path : {"/api/album", "/api/artist", "/api/song"}) {
        const auto sent = server.requestsTo(path);
        ASSERT_EQ(sent.size(), 2) << path.toStdString();
        EXPECT_EQ(sent[1].header("x-nd-authorization"), "Bearer jwt-2");
    }
    // The refresh restarted the session.
    EXPECT_EQ(service->sessionExpiry(), timers->now().addSecs(30 * 60));
}

TEST_F(NavidromeServiceTest, FailedRefreshPassesTheRefusalOn)
{
    login();
    navidrome.list("/api/album", {}, 0);
    navidrome.token = "revoked";
    // The renewal logs in with the stored password, so changing it on the server makes the renewal
    // fail too. The caller must then get an error and not wait or retry without end.
    navidrome.password = "changed";
    const auto error = errorOf(service->albums(AlbumListQuery{}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::invalidUsernameOrPassword);
}

// --- Lists and details ---

TEST_F(NavidromeServiceTest, AlbumListSendsPagingSortAndFiltersAndReadsTheTotal)
{
    login();
    navidrome.list("/api/album", {albumJson("al1", "First"), albumJson("al2", "Second")}, 152);
    AlbumListQuery query;
    // Pages count from 1 and _end is exclusive: page 3 of size 50 starts at (3 - 1) * 50 = 100 and
    // ends at 150. The second value of the sort option asks for descending order, and a title sort
    // becomes "name" for albums.
    query.page = 3;
    query.size = 50;
    query.sorts = {SortOption{Sort::title, true}};
    query.keyword = QStringLiteral("abc");
    const auto page = valueOf(service->albums(query));
    const auto sent = server.requestsTo("/api/album");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(QUrl::FullyDecoded),
        "_start=100&_end=150&_order=DESC&_sort=name&name=abc");
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[1].title, "Second");
    // The total comes from the count sent with the answer, not from the number of items: two
    // albums are returned but 152 exist.
    EXPECT_EQ(page.total, 152);
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.pageSize, 50);

    // Sort values whose field name on the server has to be looked up, with the name expected for
    // each.
    const struct
    {
        Sort sort;
        const char *field;
    } sorts[] = {{Sort::random, "random"}, {Sort::recentAdd, "createdAt"}};
    for (const auto &c : sorts) {
        server.clearRequests();
        AlbumListQuery sorted;
        sorted.sorts = {SortOption{c.sort, false}};
        valueOf(service->albums(sorted));
        // value(0) gives an empty request when nothing was sent, so a missing request shows up as
        // a failed comparison and not as an index out of range.
        EXPECT_EQ(q(server.requestsTo("/api/album").value(0), "_sort"), c.field);
    }
}

TEST_F(NavidromeServiceTest, TotalCountHeaderIsReadStrictly)
{
    login();
    // The total is read from a header. Without one it is 0, but text that is no number or two
    // headers that differ only in letter case make the whole call fail, because either could give
    // a wrong page count.
    const struct
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        std::optional<qint64> total; // none: the call fails
    } cases[] = {
        {{}, 0},
        {{{"X-Total-Count", "17"}}, 17},
        {{{"X-Total-Count", "abc"}}, std::nullopt},
        {{{"X-Total-Count", "3"}, {"x-total-count", "4"}}, std::nullopt},
    };
    for (const auto &c : cases) {
        // The body is an empty list in every case, so the outcome depends on the headers alone.
        // The captured reference is valid because the call finishes inside the same loop pass.
        navidrome.native("/api/playlist", [&c](const TestHttpServer::Request &) {
            return TestHttpServer::Response{200, "[]", "application/json", c.headers};
        });
        // Uses finish() directly because the table decides whether success or failure is right;
        // valueOf() and errorOf() each expect one of them.
        auto outcome = finish(service->playlists(20));
        if (c.total) {
            ASSERT_FALSE(outcome->error);
            EXPECT_EQ(outcome->value->total, *c.total);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(msErrorInfo(outcome->error)->type, MSExceptionType::responseParseError);
        }
    }
}

TEST_F(NavidromeServiceTest, MalformedAnswersGiveTheParseErrorNeverACrash)
{
    login();
    // Starts from a complete song and removes one member, so that the missing duration is the sole
    // reason for the failure.
    QJsonObject noDuration = songJson("s2");
    noDuration.remove("duration");
    QJsonObject noAlbumArtistRole = songJson("s3");
    // Replaces the participants with an object that has the artist role but no albumartist role.
    noAlbumArtistRole["participants"]
        = QJsonObject{{"artist", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}}}}};
    // Answers that arrive with status 200 but cannot be read. In the duration case the first song
    // is valid, so the list must fail as a whole and not drop the one bad entry.
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"not JSON", "<html>oops</html>"},
        {"an object instead of a list", json(QJsonObject{{"id", "s1"}})},
        {"a list of numbers", "[1,2,3]"},
        {"a song without duration", json(QJsonArray{songJson("s1"), noDuration})},
        {"participants without albumartist", json(QJsonArray{noAlbumArtistRole})},
    };
    for (const auto &c : cases) {
        server.on("/api/song", TestHttpServer::Response{200, c.body});
        const auto error = errorOf(service->songList(SongListQuery{}));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->type, MSExceptionType::responseParseError) << c.name;
    }
}

TEST_F(NavidromeServiceTest, ArtistListSendsTheRoleOnlyToServersThatKnowRoles)
{
    login();
    navidrome.list("/api/artist", {artistJson("a1", "Artist")}, 1);
    // The role is sent from version 0.55.0 on. Text after the number, as in "0.55.0 (abc123)",
    // does not disturb the comparison, and an unknown version counts as too old.
    const struct
    {
        const char *version;
        bool role;
    } cases[] = {{"0.55.0 (abc123)", true}, {"0.56.1", true}, {"0.54.3", false}, {nullptr, false}};
    for (const auto &c : cases) {
        setServerVersion(c.version);
        server.clearRequests();
        ArtistListQuery query;
        query.keyword = QStringLiteral("x y");
        query.starred = true;
        const auto page = valueOf(service->artists(query));
        EXPECT_EQ(page.items.size(), 1);
        const auto sent = server.requestsTo("/api/artist").value(0);
        // q() gives an empty string for an absent key, which is what the versions without roles
        // must show.
        EXPECT_EQ(q(sent, "role"), c.role ? "artist" : "") << (c.version ? c.version : "none");
        EXPECT_EQ(q(sent, "name"), "x y");
        EXPECT_EQ(q(sent, "starred"), "true");
    }
    setServerVersion("0.55.2");
    server.clearRequests();
    valueOf(service->albumArtists(ArtistListQuery{}));
    const auto sent = server.requestsTo("/api/artist").value(0);
    EXPECT_EQ(q(sent, "role"), "albumartist");
    // A query without a size uses a page of 500 for artists.
    EXPECT_EQ(q(sent, "_end"), "500");

    server.clearRequests();
    // A genre filter on artists gives an empty page without asking the server at all.
    ArtistListQuery genre;
    genre.genre = QStringLiteral("Rock");
    const auto empty = valueOf(service->artists(genre));
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NavidromeServiceTest, SongListAlbumSongsAndSongsByGenre)
{
    login();
    navidrome.list("/api/song", {songJson("s1"), songJson("s2", "Other")}, 2);
    // Page 2 of size 10 becomes the window 10 to 20, and the random flag becomes the sort field.
    // The expected string lists the keys alphabetically, unlike the album list, where they follow
    // another fixed order.
    SongListQuery query;
    query.size = 10;
    query.page = 2;
    query.albumId = QStringLiteral("al9");
    query.artistId = QStringLiteral("a1");
    query.rating = 4;
    query.suffix = QStringLiteral("flac");
    query.random = true;
    const auto page = valueOf(service->songList(query));
    EXPECT_EQ(server.requestsTo("/api/song").value(0).query.toString(QUrl::FullyDecoded),
        "_end=20&_order=ASC&_sort=random&_start=10&album_id=al9&artist_id=a1&rating=4&suffix=flac");
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].artists, (QStringList{"Artist", "Guest"}));
    EXPECT_EQ(page.total, 2);

    server.clearRequests();
    // Songs of an album use the same native list, narrowed by album_id and sorted by album in
    // ascending order.
    const auto album = valueOf(service->albumSongs(AlbumSongsQuery{QStringLiteral("al9")}));
    EXPECT_EQ(album.items.size(), 2);
    const auto sent = server.requestsTo("/api/song").value(0);
    EXPECT_EQ(q(sent, "album_id"), "al9");
    EXPECT_EQ(q(sent, "_sort"), "album");
    EXPECT_EQ(q(sent, "_order"), "ASC");
    EXPECT_EQ(q(sent, "_start"), "0");

    server.clearRequests();
    navidrome.subsonic("getSongsByGenre",
        {{"songsByGenre",
            QJsonObject{{"song",
                QJsonArray{QJsonObject{
                    {"id", "g1"}, {"title", "Rocker"}, {"album", "A"}, {"duration", 100}}}}}}});
    SongListQuery genre;
    // A genre moves the query to the Subsonic API. The ampersand must be encoded on the way, or
    // the server would read the value as ending after "Rock ". Page 2 of size 30 becomes offset (2
    // - 1) * 30 = 30.
    genre.genre = QStringLiteral("Rock & Roll");
    genre.size = 30;
    genre.page = 2;
    const auto genrePage = valueOf(service->songList(genre));
    const auto genreSent = server.requestsTo("/rest/getSongsByGenre");
    ASSERT_EQ(genreSent.size(), 1);
    EXPECT_EQ(q(genreSent[0], "genre"), "Rock & Roll");
    EXPECT_EQ(q(genreSent[0], "offset"), "30");
    ASSERT_EQ(genrePage.items.size(), 1);
    EXPECT_EQ(genrePage.items[0].title, "Rocker");
    // This answer carries no total, so the page reports the number of songs it holds, without
    // adding the offset of 30.
    EXPECT_EQ(genrePage.total, 1);
}

TEST_F(NavidromeServiceTest, DetailsReadTheNativeObjects)
{
    login();
    navidrome.native("/api/song/s1", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(songJson("s1"))};
    });
    navidrome.native("/api/album/al1", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(albumJson("al1"))};
    });
    const auto song = valueOf(service->songInfo(QStringLiteral("s1")));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->id, "s1");
    // The cover id is the song id with the prefix "mf-", not the bare id.
    EXPECT_EQ(song->coverArtId, "mf-s1");
    EXPECT_EQ(song->path, "/music/Artist/Album/Song.flac");
    EXPECT_EQ(song->duration, 245);
    const auto album = valueOf(service->albumDetail(QStringLiteral("al1")));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->songCount, 12);
    EXPECT_EQ(album->createdTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
}

TEST_F(NavidromeServiceTest, ArtistDetailJoinsTheNativeArtistAndTheSubsonicArtistInfo)
{
    login();
    navidrome.native("/api/artist/a1", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(artistJson("a1", "Artist"))};
    });
    navidrome.subsonic("getArtistInfo",
        {{"artistInfo",
            QJsonObject{{"biography", "From Last.fm"},
                {"similarArtist",
                    QJsonArray{
                        QJsonObject{{"id", "a7"}, {"name", "Friend"}, {"albumCount", 2}}}}}}});
    // The result is put together from two requests: the name comes from the native artist, the
    // biography and the similar artists from the Subsonic answer.
    const auto artist = valueOf(service->artistDetail(QStringLiteral("a1")));
    ASSERT_TRUE(artist);
    EXPECT_EQ(artist->name, "Artist");
    EXPECT_EQ(artist->biography, "From Last.fm");
    ASSERT_TRUE(artist->similarArtists);
    ASSERT_EQ(artist->similarArtists->size(), 1);
    EXPECT_EQ(artist->similarArtists->at(0).name, "Friend");
    const auto info = server.requestsTo("/rest/getArtistInfo").value(0);
    EXPECT_EQ(info.query.queryItems().last().first, "id");

    // An artistInfo without members is a valid answer. The list of similar artists is then present
    // but empty, in contrast to the failure below, where artistInfo itself is absent.
    navidrome.subsonic("getArtistInfo", {{"artistInfo", QJsonObject{}}});
    const auto bare = valueOf(service->artistDetail(QStringLiteral("a1")));
    ASSERT_TRUE(bare && bare->similarArtists);
    EXPECT_TRUE(bare->similarArtists->isEmpty());

    // An unknown artist: Navidrome answers 404 with its error member.
    EXPECT_TRUE(errorOf(service->artistDetail(QStringLiteral("nobody"))));
    // A Subsonic error envelope has no artistInfo.
    navidrome.subsonic(
        "getArtistInfo", {{"status", "failed"}, {"error", QJsonObject{{"code", 70}}}});
    const auto error = errorOf(service->artistDetail(QStringLiteral("a1")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
}

TEST_F(NavidromeServiceTest, SearchRunsThreeUnlimitedListsAtOnce)
{
    login();
    navidrome.list("/api/song", {songJson("s1")}, 1);
    navidrome.list("/api/album", {albumJson("al1")}, 1);
    navidrome.list("/api/artist", {artistJson("a1", "Artist")}, 1);
    const auto result = valueOf(service->search(SearchQuery{QStringLiteral("abc")}));
    EXPECT_EQ(result.songs.size(), 1);
    EXPECT_EQ(result.albums.size(), 1);
    EXPECT_EQ(result.artists.size(), 1);
    // The three requests differ in the filter key: songs are matched by title, albums and artists
    // by name. Each sends 0 for both ends of the window in place of a page.
    const struct
    {
        const char *path;
        const char *filter;
    } lists[] = {{"/api/song", "title"}, {"/api/album", "name"}, {"/api/artist", "name"}};
    for (const auto &l : lists) {
        const auto sent = server.requestsTo(l.path).value(0);
        EXPECT_EQ(q(sent, "_start"), "0") << l.path;
        EXPECT_EQ(q(sent, "_end"), "0") << l.path;
        EXPECT_EQ(q(sent, l.filter), "abc") << l.path;
    }
    // One failing list fails the search.
    server.on("/api/album", TestHttpServer::Response{500, json(QJsonObject{{"error", "boom"}})});
    EXPECT_TRUE(errorOf(service->search(SearchQuery{QStringLiteral("abc")})));
}

TEST_F(NavidromeServiceTest, SimilarSongsAndGenresComeFromTheSubsonicApi)
{
    login();
    // An empty similarSongs object means no similar songs and is no error. For genres the outer
    // member is required, so the bare envelope further down is a parse error.
    navidrome.subsonic("getSimilarSongs", {{"similarSongs", QJsonObject{}}});
    EXPECT_TRUE(valueOf(service->similarSongs(QStringLiteral("s1"))).isEmpty());
    const auto similar = server.requestsTo("/rest/getSimilarSongs").value(0);
    EXPECT_EQ(similar.query.queryItems().first().first, "u");
    EXPECT_EQ(q(similar, "count"), "20");

    navidrome.subsonic("getGenres",
        {{"genres",
            QJsonObject{{"genre",
                QJsonArray{
                    QJsonObject{{"value", "Rock"}, {"songCount", 3}, {"albumCount", 1}}}}}}});
    const auto genres = valueOf(service->genres());
    ASSERT_EQ(genres.size(), 1);
    EXPECT_EQ(genres[0].title, "Rock");
    navidrome.subsonic("getGenres", {});
    const auto error = errorOf(service->genres());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
}

// --- Playlists ---

TEST_F(NavidromeServiceTest, PlaylistListInfoAndTracks)
{
    login();
    navidrome.list("/api/playlist", {playlistJson("p1", 3)}, 1);
    const auto lists = valueOf(service->playlists(20));
    ASSERT_EQ(lists.items.size(), 1);
    EXPECT_EQ(lists.items[0].duration, 1234);
    EXPECT_EQ(lists.items[0].owner, "joe");
    EXPECT_EQ(server.requestsTo("/api/playlist").value(0).query.toString(),
        "_start=0&_end=20&_sort=name");

    // In a playlist the entry's own id and the song's id differ: "7" names the entry and
    // mediaFileId names the song.
    QJsonObject track = songJson("7");
    track["mediaFileId"] = "m1";
    navidrome.list("/api/playlist/p1/tracks", {track}, 3);
    PlaylistSongsQuery query{QStringLiteral("p1"), 1, 50, {SortOption{Sort::title, false}}};
    const auto songs = valueOf(service->playlistSongs(query));
    ASSERT_EQ(songs.items.size(), 1);
    // The song takes its id and cover from mediaFileId, so playing and cover lookup address the
    // real song, while the entry id is kept as removeId. Mixing them up would address the wrong
    // song or remove the wrong entry.
    EXPECT_EQ(songs.items[0].id, "m1");
    EXPECT_EQ(songs.items[0].removeId, "7");
    EXPECT_EQ(songs.items[0].coverArtId, "mf-m1");
    EXPECT_EQ(songs.total, 3);
    EXPECT_EQ(server.requestsTo("/api/playlist/p1/tracks").value(0).query.toString(),
        "_end=50&_order=ASC&_sort=title&_start=0&playlist_id=p1");

    // Without mediaFileId the song cannot be identified. The entry id must not be used in its
    // place, so the call fails.
    QJsonObject noMediaFile = songJson("8");
    navidrome.list("/api/playlist/p1/tracks", {noMediaFile}, 1);
    const auto error = errorOf(service->playlistSongs(query));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
}

TEST_F(NavidromeServiceTest, RandomPlaylistPageAsksAWindowAtARandomStart)
{
    login();
    QJsonArray tracks;
    for (int i = 0; i < 5; ++i) {
        QJsonObject track = songJson(QString::number(i + 1));
        track["mediaFileId"] = QString("m" + QString::number(i));
        tracks.append(track);
    }
    // The two sizes pick the two branches for a page size of 100: 500 tracks leave room for a
    // random window, 50 do not fill even one page.
    for (const qint64 count : {500, 50}) {
        server.clearRequests();
        // The track count is read from the playlist itself before the tracks are requested, since
        // the range of possible starts depends on it.
        navidrome.native("/api/playlist/p1", [count](const TestHttpServer::Request &) {
            return TestHttpServer::Response{200, json(playlistJson("p1", count))};
        });
        navidrome.list("/api/playlist/p1/tracks", tracks, count);
        PlaylistSongsQuery query{QStringLiteral("p1"), 2, 100, {SortOption{Sort::random, false}}};
        const auto page = valueOf(service->playlistSongs(query));
        EXPECT_EQ(page.items.size(), 5);
        const auto sent = server.requestsTo("/api/playlist/p1/tracks").value(0);
        // The request sorts by id and not by random, so the randomness lies in the start of the
        // window, whatever page number was asked.
        EXPECT_EQ(q(sent, "_sort"), "id");
        EXPECT_EQ(q(sent, "_order"), "ASC");
        const qint64 first = q(sent, "_start").toLongLong();
        const qint64 end = q(sent, "_end").toLongLong();
        if (count == 500) {
            // The start is random, so the test checks its range: with a largest start of 399 the
            // window ends at 499 and stays within the 500 tracks. The end must always be the start
            // plus 100.
            EXPECT_GE(first, 0);
            EXPECT_LE(first, 399);
            EXPECT_EQ(end, first + 100);
        } else {
            EXPECT_EQ(first, 100); // the ordinary window of page 2
            EXPECT_EQ(end, 200);
        }
    }
    // With no tracks there is no window to choose, so the track request is left out and the page
    // is empty.
    navidrome.native("/api/playlist/p1", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(playlistJson("p1", 0))};
    });
    server.clearRequests();
    const auto empty = valueOf(service->playlistSongs(
        PlaylistSongsQuery{QStringLiteral("p1"), 1, 100, {SortOption{Sort::random, false}}}));
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_TRUE(server.requestsTo("/api/playlist/p1/tracks").isEmpty());
}

TEST_F(NavidromeServiceTest, PlaylistChangesCreateAndDelete)
{
    // Not logged in: nothing is sent.
    EXPECT_FALSE(valueOf(service->createPlaylist(CreatePlaylistRequest{QStringLiteral("x")})));
    EXPECT_FALSE(valueOf(service->deletePlaylist(QStringLiteral("p1"))));
    EXPECT_FALSE(valueOf(service->changePlaylistItems(PlaylistChange{QStringLiteral("p1")})));
    EXPECT_TRUE(server.requests().isEmpty());
    login();

    navidrome.native("/api/playlist", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(QJsonObject{{"id", "new-1"}})};
    });
    CreatePlaylistRequest create{QStringLiteral("Road trip")};
    EXPECT_EQ(valueOf(service->createPlaylist(create)), "new-1");
    const auto created = server.requestsTo("/api/playlist").value(0);
    EXPECT_EQ(created.header("content-type"), "application/json");
    // Creating a playlist sends all three members, with an explicit null for the missing comment,
    // in contrast to the rename further down.
    EXPECT_EQ(QJsonDocument::fromJson(created.body).object(),
        (QJsonObject{{"name", "Road trip"}, {"comment", QJsonValue()}, {"public", false}}));

    navidrome.native("/api/playlist/p1/tracks", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(QJsonObject{{"added", 1}})};
    });
    PlaylistChange add{QStringLiteral("p1")};
    // Ids are sent in batches of 25, so 45 songs need two requests with 25 and 20 ids. The last id
    // of the second batch shows that the order is kept.
    for (int i = 0; i < 45; ++i)
        add.songIdsToAdd << QString("s" + QString::number(i));
    add.indexesToRemove = {1, 2};
    ASSERT_TRUE(valueOf(service->changePlaylistItems(add)));
    auto sent = server.requestsTo("/api/playlist/p1/tracks");
    ASSERT_EQ(sent.size(), 2); // adds only, even with removals given
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("ids").toArray().size(), 25);
    EXPECT_EQ(QJsonDocument::fromJson(sent[1].body).object().value("ids").toArray().size(), 20);
    EXPECT_EQ(QJsonDocument::fromJson(sent[1].body).object().value("ids").toArray().last(), "s44");

    server.clearRequests();
    PlaylistChange remove{QStringLiteral("p1")};
    remove.indexesToRemove = {3, 7, 9};
    ASSERT_TRUE(valueOf(service->changePlaylistItems(remove)));
    sent = server.requestsTo("/api/playlist/p1/tracks");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Delete);
    // The indexes 3, 7 and 9 go out in one request, largest first.
    EXPECT_EQ(sent[0].query.toString(), "id=9&id=7&id=3");

    server.clearRequests();
    navidrome.native("/api/playlist/p1", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(playlistJson("p1", 3))};
    });
    PlaylistChange rename{QStringLiteral("p1")};
    rename.name = QStringLiteral("Renamed");
    ASSERT_TRUE(valueOf(service->changePlaylistItems(rename)));
    sent = server.requestsTo("/api/playlist/p1");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Put);
    // Only the name: a null "public" or "comment" would reset them on the server.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), (QJsonObject{{"name", "Renamed"}}));

    server.clearRequests();
    // A change with nothing in it succeeds without a request. The same call gave false at the
    // start of the test, where no session existed.
    EXPECT_TRUE(valueOf(service->changePlaylistItems(PlaylistChange{QStringLiteral("p1")})));
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_TRUE(valueOf(service->deletePlaylist(QStringLiteral("p1"))));
    EXPECT_EQ(
        server.requestsTo("/api/playlist/p1").value(0).method, QHttpServerRequest::Method::Delete);
}

// --- Radio, lyrics, server information ---

TEST_F(NavidromeServiceTest, RadioStationsPageByTwoHundredAndFailSoftly)
{
    // Without a session the station list is empty and nothing is sent.
    EXPECT_TRUE(valueOf(service->radioStations(RadioStationQuery{})).items.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    login();
    navidrome.list("/api/radio",
        {QJsonObject{{"id", "r1"}, {"name", "Jazz"}, {"homePageUrl", "http://jazz"},
            {"streamUrl", "http://jazz/stream"}, {"createdAt", "2024-01-01T00:00:00Z"}}},
        1);
    // The page size is fixed at 200, so page 2 asks for the window 200 to 400.
    const auto page = valueOf(service->radioStations(RadioStationQuery{QStringLiteral("ja"), 2}));
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items[0].streamUrl, "http://jazz/stream");
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.pageSize, 200);
    EXPECT_EQ(server.requestsTo("/api/radio").value(0).query.toString(),
        "_start=200&_end=400&_sort=name&_order=ASC&name=ja");

    server.on("/api/radio", TestHttpServer::Response{500, "{}"});
    // Must exist before the call, because the log line is the one sign of the failure: the caller
    // gets an ordinary empty page, with the total unset and not 0.
    LogCapture log;
    const auto failed = valueOf(service->radioStations(RadioStationQuery{}));
    EXPECT_EQ(failed, (PagedResult<RadioStation>{{}, std::nullopt, 1, 200}));
    EXPECT_TRUE(log.contains("radio stations failed: ")) << log.lines().join('\n').toStdString();
}

TEST_F(NavidromeServiceTest, LyricsComeFromTheSongsLyricsMember)
{
    login();
    const QJsonArray entries{QJsonObject{{"lang", "eng"}, {"synced", true},
                                 {"line",
                                     QJsonArray{QJsonObject{{"start", 0}, {"value", "First"}},
                                         QJsonObject{{"start", 3723000}, {"value", "Late"}},
                                         QJsonObject{{"value", "Plain"}}}}},
        QJsonObject{{"displayTitle", "Other title"}, {"line", QJsonArray{}}}};
    QJsonObject song = songJson("s1");
    // The lyrics member is a string that itself contains JSON, so it has to be parsed a second
    // time after the song was read.
    song["lyrics"] = QString::fromUtf8(json(entries));
    // The handler holds its own copy of the song. Changing song later has no effect on it, which
    // is why the handler is set again further down.
    navidrome.native("/api/song/s1", [song](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(song)};
    });
    const auto lyrics = valueOf(service->lyrics(
        LyricsQuery{QStringLiteral("Artist"), 1, std::nullopt, "s1", QStringLiteral("Song")}));
    ASSERT_EQ(lyrics.size(), 2);
    // Start times are milliseconds: 3723000 is 3723 seconds, or 62 minutes and 3 seconds, and the
    // minutes run past 59 without an hour field. A line without a start gets no time mark. The
    // title comes from the query because this entry has no displayTitle.
    EXPECT_EQ(lyrics[0],
        (LyricsInfo{QString("Song"), QString("Artist"), QString("s1"), "Navidrome API",
            "[00:00.000] First\n[62:03.000] Late\nPlain\n"}));
    // A displayTitle wins over the title in the query, and an entry without lines gives an empty
    // text and is still listed.
    EXPECT_EQ(lyrics[1].title, "Other title");
    EXPECT_EQ(lyrics[1].lyric, "");

    // Plain words are not JSON, so the second parse fails and the call reports it.
    song["lyrics"] = "just some words";
    navidrome.native("/api/song/s1", [song](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(song)};
    });
    const auto error = errorOf(service->lyrics(LyricsQuery{{}, 1, std::nullopt, "s1", {}}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
}

TEST_F(NavidromeServiceTest, ServerInfoTakesTheScanStateAndTheSongTotal)
{
    login();
    navidrome.subsonic("getScanStatus",
        {{"scanStatus",
            QJsonObject{{"scanning", true}, {"count", 77}, {"folderCount", 12},
                {"lastScan", "2025-01-01T10:00:00Z"}, {"scanType", "quick"}}}});
    navidrome.list("/api/song", {songJson("s1")}, 12345);
    // The login has already saved once, so the count is compared with this value and not with a
    // fixed number.
    const int savesBefore = saves;
    const auto info = valueOf(service->serverInfo());
    EXPECT_EQ(info.type, "navidrome");
    EXPECT_EQ(info.serverVersion, "0.55.2 (a1b2c3d)");
    ASSERT_TRUE(info.scanStatus);
    EXPECT_TRUE(info.scanStatus->scanning);
    // The total of the song list replaces the scan's own count of 77, while the folder count stays
    // as the scan reported it.
    EXPECT_EQ(info.scanStatus->count, 12345);
    EXPECT_EQ(info.scanStatus->folderCount, 12);
    EXPECT_EQ(saves, savesBefore + 1);
    // The version is also written to the stored configuration, where the checks for roles and
    // playlist covers can find it. That is the one extra save.
    EXPECT_EQ(service->config().info->at("serverVersion"), "0.55.2 (a1b2c3d)");
    // Asks for a single song, because the request is made for the total that comes with the
    // answer.
    EXPECT_EQ(server.requestsTo("/api/song").value(0).query.toString(),
        "_end=1&_order=ASC&_sort=title&_start=0");

    navidrome.subsonic("getScanStatus", {{"status", "failed"}});
    const auto error = errorOf(service->serverInfo());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::responseParseError);
}

// --- Addresses, marks, reports ---

TEST_F(NavidromeServiceTest, CoverAndStreamAddressesCarryTheLoginTokenPair)
{
    login();
    setServerVersion("0.55.2");
    const auto album = valueOf(
        service->coverUrl(CoverUrlQuery{QStringLiteral("7"), {}, {}, {}, CoverType::album}));
    ASSERT_TRUE(album);
    const QUrl albumUrl(*album);
    EXPECT_EQ(albumUrl.path(), "/rest/getCoverArt");
    EXPECT_EQ(QUrlQuery(albumUrl).queryItemValue("id"), "7");
    // The address has the same layout as a Subsonic request, with the shared parameters first and
    // the call's own id last.
    EXPECT_EQ(QUrlQuery(albumUrl).queryItems().last().first, "id");
    EXPECT_EQ(QUrlQuery(albumUrl).queryItemValue("t"), "0d8f5c0a4f3e7b1e");

    // Playlist covers depend on the stored version: 0.55.2 gives no address, and the same query
    // gives one once the version is 0.56.1, even with a leading "v" and a suffix.
    const CoverUrlQuery playlist{QStringLiteral("p1"), {}, {}, {}, CoverType::playlist};
    EXPECT_FALSE(valueOf(service->coverUrl(playlist)));
    setServerVersion("v0.56.1-SNAPSHOT");
    EXPECT_TRUE(valueOf(service->coverUrl(playlist)));

    const QUrl stream(valueOf(service->streamUrl(
        StreamUrlQuery{QStringLiteral("s1"), AudioFormat::mp3, std::nullopt, AudioQuality::high})));
    const QUrlQuery streamQuery(stream);
    EXPECT_EQ(stream.path(), "/rest/stream");
    EXPECT_EQ(streamQuery.queryItems().first().first, "u");
    EXPECT_EQ(streamQuery.queryItemValue("format"), "mp3");
    // High quality is sent as a limit of 320 beside the requested format.
    EXPECT_EQ(streamQuery.queryItemValue("maxBitRate"), "320");
}

TEST_F(NavidromeServiceTest, PlaylistCoverNeedsVersion0560)
{
    // The limit 0.56.0 is itself included. A leading "v" and anything after the number are
    // ignored, and a version that is empty, missing or not a number counts as unsupported. The
    // check needs no login.
    const struct
    {
        const char *version;
        bool supported;
    } cases[] = {{"0.56.1", true}, {"v0.56.1 (abc)", true}, {"0.56.1-SNAPSHOT", true},
        {"0.56.0", true}, {"0.55.2", false}, {"", false}, {"dev", false}, {nullptr, false}};
    for (const auto &c : cases) {
        setServerVersion(c.version);
        EXPECT_EQ(service->supportsPlaylistCoverArt(), c.supported)
            << (c.version ? c.version : "none");
    }
}

TEST_F(NavidromeServiceTest, StarsRatingsAndPlayReports)
{
    login();
    navidrome.subsonic("unstar", {});
    navidrome.subsonic("setRating", {});
    navidrome.subsonic("scrobble", {});
    EXPECT_TRUE(valueOf(service->unstar(ItemTarget{{}, QString("al1"), {}})));
    // For unstar an album goes under its own key, albumId. A rating, checked next, sends the same
    // album under the plain id.
    EXPECT_EQ(q(server.requestsTo("/rest/unstar").value(0), "albumId"), "al1");

    EXPECT_TRUE(valueOf(service->setRating(4, ItemTarget{{}, QString("al1"), {}})));
    const auto rating = server.requestsTo("/rest/setRating").value(0);
    EXPECT_EQ(q(rating, "id"), "al1");
    EXPECT_EQ(q(rating, "rating"), "4");
    // The envelope is an ordinary one, so the status alone decides: 202 does not count as success,
    // and the call returns false without an error.
    server.on("/rest/setRating", TestHttpServer::Response{202, subsonicEnvelope({})});
    EXPECT_FALSE(valueOf(service->setRating(4, ItemTarget{QString("s1"), {}, {}})));

    PlayStateReport report{QStringLiteral("s1")};
    valueOf(asBool(service->reportPlayState(report)));
    report.isPlaying = false; // a pause sends nothing
    valueOf(asBool(service->reportPlayState(report)));
    // A submission is sent although isPlaying is still false from the step before. Three reports
    // therefore lead to two requests.
    report.submission = true;
    report.time = 1700000000000;
    valueOf(asBool(service->reportPlayState(report)));
    const auto reports = server.requestsTo("/rest/scrobble");
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(q(reports[0], "submission"), "False");
    EXPECT_EQ(q(reports[1], "submission"), "True");
    // The time is passed on in milliseconds as given and comes last in the query.
    EXPECT_EQ(
        reports[1].query.queryItems().last(), (QPair<QString, QString>{"time", "1700000000000"}));
}

TEST_F(NavidromeServiceTest, RemovingMissingFilesSendsOneDeleteWithEveryId)
{
    login();
    navidrome.native("/api/missing", [](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, json(QJsonObject{{"ids", QJsonArray{"a", "b"}}})};
    });
    EXPECT_FALSE(valueOf(service->removeMissingFiles({})));
    EXPECT_TRUE(server.requests().isEmpty()); // without ids the server would delete them all
    EXPECT_TRUE(valueOf(service->removeMissingFiles({QStringLiteral("a"), QStringLiteral("b")})));
    const auto sent = server.requestsTo("/api/missing");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Delete);
    // The ids are repeated as separate id parameters in one query, not joined into a single value.
    EXPECT_EQ(sent[0].query.toString(), "id=a&id=b");
}

TEST_F(NavidromeServiceTest, FailedSubsonicFormRequestsAreLoggedWithoutTheTokenPair)
{
    login();
    LogCapture logs;
    // The logger is shared by the whole program, so the current one is remembered and put back at
    // the end; later tests would otherwise log through this test's choice.
    AppLogger *previous = musicServiceLogger();
    setMusicServiceLogger(&appLogger());
    server.on(
        "/rest/getGenres", TestHttpServer::Response{500, json(QJsonObject{{"error", "boom"}})});
    EXPECT_TRUE(errorOf(service->genres()));
    // The four checks below would also pass on an empty log. This one comes first to prove that
    // the failed request was logged at all.
    ASSERT_TRUE(logs.contains("rest/getGenres"));
    EXPECT_FALSE(logs.contains("0d8f5c0a4f3e7b1e"));
    EXPECT_FALSE(logs.contains("4be2f1"));
    EXPECT_FALSE(logs.contains("hunter2"));
    EXPECT_FALSE(logs.contains("jwt-1"));
    setMusicServiceLogger(previous);
}

TEST_F(NavidromeServiceTest, FactoryCreatesTheNavidromeClient)
{
    ServerConfig config = service->config();
    // The copied configuration may still refer to the fixture's service. Clearing that makes
    // serviceFor create a new one, so the test covers the choice of class by server type.
    config.service.reset();
    auto created
        = serviceFor(config, MusicServiceClients{service->client(), service->secondClient()});
    // The cast gives null for another class, so this checks the type of the object and not just
    // that one was created.
    EXPECT_TRUE(std::dynamic_pointer_cast<NavidromeService>(created));
}
