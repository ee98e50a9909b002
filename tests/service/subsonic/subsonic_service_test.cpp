/*
 * Runs the Subsonic service against a scripted loopback server and checks both directions: the
 * requests it sends and the values it builds from prepared envelopes. A test registers answers for
 * paths below /rest/, runs a call to its end and reads the recorded requests back by method name.
 * The fixture prepares ping and the extensions request but does not connect. Some operations send
 * nothing before a successful login, so their tests log in first, which also clears the recorded
 * requests. The rule for play reports is tested as a plain function, without the server.
 */
#include "coro_outcome.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/ms_error_info.h"
#include "service/subsonic/subsonic_service.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Wraps a payload into a complete answer. The default attributes describe a server with
// openSubsonic="true", the mark that makes the service fetch the extensions after a login; tests
// pass other attributes for other servers or for a failed status.
QByteArray envelope(const QByteArray &inner = {},
    const QByteArray &attributes
    = R"(status="ok" version="1.16.1" type="testsonic" serverVersion="1.0" openSubsonic="true")")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" )"
        + attributes + ">" + inner + "</subsonic-response>";
}

QByteArray plainEnvelope(const QByteArray &inner = {})
{
    // Leaving out type, serverVersion and openSubsonic is what makes this the answer of a plain
    // Subsonic server.
    return envelope(inner, R"(status="ok" version="1.15.0")");
}

QByteArray errorEnvelope(const QByteArray &code, const QByteArray &version = "1.16.1")
{
    return envelope("<error code=\"" + code + "\" message=\"refused " + code + "\"/>",
        "status=\"failed\" version=\"" + version + "\"");
}

TestHttpServer::Response xml(const QByteArray &body)
{
    return {200, body, "text/xml; charset=UTF-8", {}};
}

// Turns the event loop until the loopback answers arrived (network waits, not timers).
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    // Needed for work that goes on after run has returned, such as the extensions fetch. Each turn
    // handles events for at most about 20 ms before the condition is asked again, and it is asked
    // once more after the time is up, so a late success still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

std::optional<MSErrorInfo> errorOf(const std::optional<HttpFailure> &failure)
{
    // An empty result has two causes: there was no failure, or the failure carries no service
    // error, as with XML that cannot be parsed.
    return failure ? msErrorInfo(*failure) : std::nullopt;
}

// The service is built new for each test and is not logged in. The server and the settings are
// declared before it, so they are destroyed after the fixture has released its share in it.
class SubsonicServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.clientName = QStringLiteral("tonvale-test");
        ServerCredential credential;
        credential.username = QStringLiteral("joe");
        credential.password = QStringLiteral("hunter2");
        std::vector<HostInfo> hosts{HostInfo{server.baseUrl() + "/"}};
        // The service receives the entry stored in the settings, so a later change made through
        // settings reaches it too.
        ServerConfig &config = settings.putServer(
            ServerConfig::init({credential}, hosts, MusicServerType::subsonic));
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        server.on("/rest/ping", xml(envelope()));
        // Three extensions are announced and one of them is unknown to the client; it has to be
        // skipped without harming the other two.
        server.on("/rest/getOpenSubsonicExtensions",
            xml(envelope(
                R"(<openSubsonicExtensions name="transcodeOffset"><versions>1</versions></openSubsonicExtensions><openSubsonicExtensions name="someFutureThing"/><openSubsonicExtensions name="songLyrics"/>)")));
    }

    void login()
    {
        ASSERT_EQ(run(service->connect()).value, true);
        // Clearing removes the login ping, so index 0 is the first request of the test itself. The
        // extensions fetch may still be running and be recorded later, which is why requests are
        // looked up by method.
        server.clearRequests();
    }

    QList<TestHttpServer::Request> to(const QString &method) const
    {
        return server.requestsTo("/rest/" + method);
    }

    TestHttpServer server;
    MusicServerSettings settings;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

TEST_F(SubsonicServiceTest, TokenLoginOnAnOpenSubsonicServerFetchesTheExtensionsOnce)
{
    ASSERT_EQ(run(service->connect()).value, true);
    EXPECT_TRUE(service->loggedIn());
    const auto pings = to("ping");
    ASSERT_EQ(pings.size(), 1);
    EXPECT_EQ(pings[0].query.queryItemValue("u"), "joe");
    EXPECT_EQ(pings[0].query.queryItemValue("v"), "1.15.0");
    EXPECT_EQ(pings[0].query.queryItemValue("c"), "tonvale-test");
    // The token login sends t and s; p would carry the password and must be absent.
    EXPECT_TRUE(pings[0].query.hasQueryItem("t") && pings[0].query.hasQueryItem("s"));
    EXPECT_FALSE(pings[0].query.hasQueryItem("p"));

    // More OpenSubsonic answers while the fetch runs start no second one.
    for (int i = 0; i < 10; ++i)
        service->ensureExtensions();
    // connect does not wait for the extensions, so the event loop has to be turned until the list
    // is there.
    ASSERT_TRUE(waitUntil([&] { return service->openSubsonicExtensions().has_value(); }));
    EXPECT_EQ(*service->openSubsonicExtensions(),
        (QList<OpenSubsonicAbility>{
            OpenSubsonicAbility::transcodeOffset, OpenSubsonicAbility::songLyrics}));
    const auto fetches = to("getOpenSubsonicExtensions");
    // The login and the ten calls above give eleven occasions for a fetch, and one request is
    // sent.
    ASSERT_EQ(fetches.size(), 1);
    // The extensions request goes out without any query, so it carries no login data either.
    EXPECT_TRUE(fetches[0].query.isEmpty());
}

TEST_F(SubsonicServiceTest, AServiceDroppedDuringTheExtensionsFetchLivesUntilItEnds)
{
    // Holding the responder back keeps the fetch unanswered until the test decides to reply.
    std::optional<QHttpServerResponder> pending;
    server.on("/rest/getOpenSubsonicExtensions",
        [&](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            pending.emplace(std::move(responder));
        });
    ASSERT_EQ(run(service->connect()).value, true);
    ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }));

    // The server is removed while its fetch waits for the answer.
    const std::weak_ptr<SubsonicService> watched = service;
    service.reset();
    EXPECT_FALSE(watched.expired()) << "the running fetch holds the service";

    TestHttpServer::respond(
        *pending, xml(envelope(R"(<openSubsonicExtensions name="songLyrics"/>)")));
    // Once the answer is handled the fetch ends and gives up its share; if the service still lived
    // after that, it would be leaked.
    EXPECT_TRUE(waitUntil([&] { return watched.expired(); }));
}

TEST_F(SubsonicServiceTest, PlainSubsonicServerIsNeverAskedForExtensions)
{
    // Registering the path again replaces the answer the fixture had set up.
    server.on("/rest/ping", xml(plainEnvelope()));
    ASSERT_EQ(run(service->connect()).value, true);
    // Gives a fetch that was wrongly started the chance to go out before the requests are looked
    // at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(to("getOpenSubsonicExtensions").isEmpty());
    // No list at all means the server was not asked, which is different from an empty list of
    // extensions.
    EXPECT_FALSE(service->openSubsonicExtensions());
}

TEST_F(SubsonicServiceTest, OldServersGetTheLegacyPasswordAfterAFailedTokenPing)
{
    // Codes 41 and 10 lead to the fallback even at version 1.16.1. Code 70 does so with the old
    // version 1.10.2; the test of refused logins shows that the same code at 1.16.1 does not.
    const struct
    {
        QByteArray code;
        QByteArray version;
    } cases[] = {{"41", "1.16.1"}, {"10", "1.16.1"}, {"70", "1.10.2"}};
    for (const auto &c : cases) {
        SetUp(); // a fresh credential: the legacy switch lives as long as its credential
        server.clearRequests();
        // The handler accepts a request with p and refuses one without it, so the first ping with
        // a token fails and the second one succeeds. The row is captured by value because the
        // server keeps the handler.
        server.on("/rest/ping",
            [c](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    xml(request.query.hasQueryItem("p") ? plainEnvelope()
                                                        : errorEnvelope(c.code, c.version)));
            });
        ASSERT_EQ(run(service->connect()).value, true) << c.code.constData();
        const auto pings = to("ping");
        ASSERT_EQ(pings.size(), 2);
        // The legacy form is the prefix enc: followed by the hex digits of the password's bytes:
        // hunter2 becomes enc:68756e74657232. Hex only hides the text from a casual look, it does
        // not encrypt it.
        EXPECT_EQ(pings[1].query.queryItemValue("p", QUrl::FullyDecoded),
            "enc:" + QByteArray("hunter2").toHex());
        EXPECT_FALSE(pings[1].query.hasQueryItem("t"));
        EXPECT_FALSE(pings[1].query.hasQueryItem("s"));

        server.on("/rest/getGenres", xml(plainEnvelope("<genres/>")));
        // A later call must use the password at once, without trying the token again, since the
        // switch is remembered on the credential.
        run(service->genres());
        EXPECT_TRUE(to("getGenres").last().query.hasQueryItem("p"));
    }
}

TEST_F(SubsonicServiceTest, RefusedLoginsFailWithTheirKind)
{
    // A row without an error code leaves that part unchecked. The server's code 70 is reported
    // with a prefix, as SU_70.
    const struct
    {
        QByteArray code;
        MSExceptionType kind;
        QString errorCode;
    } cases[] = {
        {"40", MSExceptionType::invalidUsernameOrPassword, {}},
        {"50", MSExceptionType::insufficientPermissions, {}},
        {"70", MSExceptionType::serverError, "SU_70"},
    };
    for (const auto &c : cases) {
        // The pings are counted per row, so those of the row before have to go first.
        server.clearRequests();
        server.on("/rest/ping", xml(errorEnvelope(c.code)));
        const auto outcome = run(service->connect());
        ASSERT_FALSE(outcome.value) << c.code.constData();
        const auto info = errorOf(outcome.failure);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->type, c.kind);
        if (!c.errorCode.isEmpty()) {
            EXPECT_EQ(info->code, c.errorCode);
        }
        EXPECT_EQ(outcome.failure->message, "refused " + c.code);
        // One ping means that the refusal was final and no second attempt with the legacy password
        // followed.
        EXPECT_EQ(to("ping").size(), 1);
        EXPECT_FALSE(service->loggedIn());
    }
}

TEST_F(SubsonicServiceTest, ResponseThatIsNotAnEnvelopeIsAParseError)
{
    // Status 200 alone is not enough: JSON is no envelope here, and the failure then carries a
    // general message, as there is none from the server to pass on.
    server.on("/rest/ping",
        TestHttpServer::Response{200, R"({"subsonic-response":{}})", "application/json", {}});
    const auto outcome = run(service->connect());
    const auto info = errorOf(outcome.failure);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, MSExceptionType::responseParseError);
    EXPECT_EQ(outcome.failure->message, "Response parse error");
}

TEST_F(SubsonicServiceTest, TestingAnAddressChangesNothing)
{
    server.on("/rest/ping", xml(errorEnvelope("40")));
    // With an address given, a refusal by the server is the answer false. Without one the same
    // refusal is a failure, as the test of refused logins shows.
    EXPECT_EQ(run(service->connect(server.baseUrl() + "/")).value, false);
    // An address where no server answers gives false as well, so the caller need not tell the two
    // apart.
    EXPECT_EQ(run(service->connect(QStringLiteral("http://127.0.0.1:9/"))).value, false);
    EXPECT_FALSE(service->loggedIn());
}

TEST_F(SubsonicServiceTest, ListPagingFollowsTheServersLists)
{
    login();
    server.on("/rest/getAlbumList2",
        xml(envelope(
            R"(<albumList2><album id="1" name="A"/><album id="2" name="B"/></albumList2>)")));
    AlbumListQuery albums;
    albums.size = 50;
    // Pages count from 1, so page 3 of 50 albums starts at offset (3 - 1) * 50 = 100.
    albums.page = 3;
    const auto page = run(service->albums(albums)).value;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items.size(), 2);
    EXPECT_EQ(page->page, 3);
    // The album answer says nothing about the number of albums, so the total stays unset instead
    // of being guessed from the two items.
    EXPECT_EQ(page->total, std::nullopt);
    EXPECT_EQ(to("getAlbumList2")[0].query.queryItemValue("offset"), "100");
    EXPECT_EQ(to("getAlbumList2")[0].query.queryItemValue("type"), "newest");

    server.on("/rest/getArtists",
        xml(envelope(
            R"(<artists ignoredArticles=""><index name="A"><artist id="1" name="Ann"/></index><index name="B"><artist id="2" name="Bob"/><artist id="3" name="Bea"/></index></artists>)")));
    ArtistListQuery artists;
    // The artists come as one whole list: the index groups are flattened to three artists, the
    // page size is 0, and the page asked for is passed back unchanged.
    artists.page = 2;
    const auto index = run(service->artists(artists)).value;
    ASSERT_TRUE(index);
    EXPECT_EQ(index->items.size(), 3);
    EXPECT_EQ(index->pageSize, 0);
    EXPECT_EQ(index->page, 2);

    server.on(
        "/rest/getRandomSongs", xml(envelope(R"(<randomSongs><song id="1"/></randomSongs>)")));
    SongListQuery random;
    random.random = true;
    // A request for 1000 random songs is cut to 500, and the page reports the 500 that were really
    // asked for.
    random.size = 1000;
    const auto songs = run(service->songList(random)).value;
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->pageSize, 500);
    EXPECT_EQ(to("getRandomSongs")[0].query.queryItemValue("size"), "500");

    server.on("/rest/search3",
        xml(envelope(R"(<searchResult3><song id="9" title="x"/></searchResult3>)")));
    // A song list without any filter goes through search3. Page 2 of 30 gives the song offset 30,
    // and the album count of 0 keeps albums out of the answer.
    SongListQuery plain;
    plain.size = 30;
    plain.page = 2;
    const auto found = run(service->songList(plain)).value;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->items.size(), 1);
    const auto search = to("search3")[0].query;
    // Presence is checked apart from the value, because queryItemValue returns an empty string for
    // a missing item too.
    EXPECT_TRUE(search.hasQueryItem("query"));
    EXPECT_EQ(search.queryItemValue("query", QUrl::FullyDecoded), "");
    EXPECT_EQ(search.queryItemValue("songCount"), "30");
    EXPECT_EQ(search.queryItemValue("songOffset"), "30");
    EXPECT_EQ(search.queryItemValue("albumCount"), "0");
}

// A page of the library is large enough to be read on a worker thread: it comes back whole and
// in order, Chinese titles, sort keys and dates included, and an error envelope of that size is
// still an error.
TEST_F(SubsonicServiceTest, ALargeSongPageIsReadWholeAndInOrder)
{
    // The path of 200 letters pads each song, so 600 of them make more than 120,000 bytes. Titles
    // alternate between Chinese and Latin, and the seconds of the date follow the last digit of
    // the index.
    QByteArray songs;
    for (int i = 0; i < 600; ++i)
        songs += "<song id=\"s" + QByteArray::number(i) + "\" title=\""
            + (i % 2 ? "Song " : "晴天 ") + QByteArray::number(i)
            + "\" album=\"专辑\" artist=\"周杰伦\" created=\"2015-01-01T00:00:0"
            + QByteArray::number(i % 10) + ".000Z\" type=\"music\" path=\"" + QByteArray(200, 'p')
            + "\"/>";
    server.on("/rest/search3", xml(envelope("<searchResult3>" + songs + "</searchResult3>")));
    SongListQuery all;
    all.size = 600;
    const auto page = run(service->songList(all)).value;
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.size(), 600);
    EXPECT_EQ(page->items.first().id, "s0");
    EXPECT_EQ(page->items.last().id, "s599");
    EXPECT_EQ(page->items.first().title, QStringLiteral("晴天 0"));
    // The sort key holds the initials of the pinyin, qt for the two characters, and the number
    // padded to ten digits, so that 2 sorts before 10 when compared as text.
    EXPECT_EQ(page->items.first().titleAlpha, QStringLiteral("qt 0000000000"));
    EXPECT_EQ(page->items.at(1).albumAlpha, QStringLiteral("zj"));
    // Song 3 was created at second 3 in UTC; the service hands the time out in local time, so the
    // expected value is converted in the same way.
    EXPECT_EQ(page->items.at(3).createTime,
        QDateTime(QDate(2015, 1, 1), QTime(0, 0, 3), Qt::UTC).toLocalTime());

    // The message of 70,000 letters keeps the refusal as large as a page of songs, so it is read
    // on the same path.
    server.on("/rest/search3",
        xml(envelope("<error code=\"50\" message=\"" + QByteArray(70000, 'x') + "\"/>",
            R"(status="failed" version="1.16.1")")));
    const auto failed = run(service->songList(all));
    ASSERT_TRUE(failed.failure);
    const auto error = errorOf(failed.failure);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->type, MSExceptionType::insufficientPermissions);
}

TEST_F(SubsonicServiceTest, IdsAndTextsArePercentEncoded)
{
    login();
    server.on("/rest/search3", xml(envelope("<searchResult3/>")));
    SearchQuery query;
    // Sent raw, the ampersand would start a new parameter and the hash would end the query, so the
    // text only arrives whole if it is encoded.
    query.query = QStringLiteral("a&b=c d#é");
    run(service->search(query));
    const auto request = to("search3")[0];
    EXPECT_EQ(
        request.query.queryItemValue("query", QUrl::FullyDecoded), QStringLiteral("a&b=c d#é"));
    EXPECT_EQ(request.query.queryItemValue("artistCount"), "20");
}

TEST_F(SubsonicServiceTest, StreamAndCoverAddresses)
{
    // Origin quality overrides the format: mp3 becomes raw with bit rate 0. Origin format with
    // high quality is raw too but keeps the limit of 320. An unknown quality gets 192, the same as
    // standard.
    const struct
    {
        AudioQuality quality;
        AudioFormat format;
        QString formatText;
        QString bitRate;
    } streams[] = {
        {AudioQuality::origin, AudioFormat::mp3, "raw", "0"},
        {AudioQuality::high, AudioFormat::mp3, "mp3", "320"},
        {AudioQuality::high, AudioFormat::origin, "raw", "320"},
        {AudioQuality::unknown, AudioFormat::opus, "opus", "192"},
        {AudioQuality::higher, AudioFormat::aac, "aac", "256"},
        {AudioQuality::low, AudioFormat::mp3, "mp3", "128"},
        {AudioQuality::standard, AudioFormat::mp3, "mp3", "192"},
    };
    for (const auto &s : streams) {
        // The address is only built, no request is sent. The space in the id shows that it is
        // encoded on the way in and comes back when decoded.
        const QUrl url(service->streamAddress("s 1", s.format, s.quality));
        const QUrlQuery query(url);
        EXPECT_EQ(url.path(), "/rest/stream");
        EXPECT_EQ(query.queryItemValue("id", QUrl::FullyDecoded), "s 1");
        EXPECT_EQ(query.queryItemValue("format"), s.formatText);
        EXPECT_EQ(query.queryItemValue("maxBitRate"), s.bitRate);
        EXPECT_EQ(query.queryItemValue("estimateContentLength"), "true");
        EXPECT_TRUE(query.hasQueryItem("t"));
    }
    // A prefix is added just once, so ar-12 stays as it is, and it depends on the type: ar- for
    // artists, al- for albums, while songs and playlists keep the bare id.
    const struct
    {
        std::optional<QString> itemId;
        std::optional<QString> coverArtId;
        CoverType type;
        QString sent;
    } covers[] = {
        // The server's cover id wins over anything built from the item id.
        {"12", "c-12", CoverType::artist, "c-12"},
        {"7", "9b05", CoverType::album, "9b05"},
        {std::nullopt, "9b05", CoverType::album, "9b05"},
        // Without one, old servers' prefixed ids.
        {"12", std::nullopt, CoverType::artist, "ar-12"},
        {"ar-12", std::nullopt, CoverType::artist, "ar-12"},
        {"7", "", CoverType::album, "al-7"},
        {"7", std::nullopt, CoverType::song, "7"},
        {"7", std::nullopt, CoverType::playlist, "7"},
    };
    for (const auto &c : covers) {
        const auto address = run(service->coverUrl(
            CoverUrlQuery{c.itemId, std::nullopt, std::nullopt, c.coverArtId, c.type}));
        ASSERT_TRUE(address.value && *address.value);
        EXPECT_EQ(QUrlQuery(QUrl(**address.value)).queryItemValue("id"), c.sent);
    }
    EXPECT_NE(service->coverAddress("7"), service->coverAddress("7")); // a fresh salt each time
}

TEST_F(SubsonicServiceTest, PlaylistChangesInBatchesRemoveTheChosenSongs)
{
    login();
    server.on("/rest/updatePlaylist", xml(envelope()));
    PlaylistChange change;
    change.playlistId = QStringLiteral("p1");
    // A request carries at most 20 entries: 45 songs give requests of 20, 20 and 5, and the 25
    // positions give 20 and 5, five in all. The additions go out before the removals.
    for (int i = 0; i < 45; ++i)
        change.songIdsToAdd.append(QString::number(i));
    for (qint64 i = 0; i < 25; ++i)
        change.indexesToRemove.append(i * 2);
    change.name = QStringLiteral("Renamed");
    // The copy lets the end of the test show that sorting and splitting did not touch the caller's
    // change.
    const PlaylistChange original = change;
    ASSERT_EQ(run(service->changePlaylistItems(change)).value, true);
    const auto requests = to("updatePlaylist");
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].query.allQueryItemValues("songIdToAdd").size(), 20);
    EXPECT_EQ(requests[1].query.allQueryItemValues("songIdToAdd").size(), 20);
    EXPECT_EQ(requests[2].query.allQueryItemValues("songIdToAdd").size(), 5);
    // The first removal takes the 20 highest positions, so the second one's (0..8) still point
    // at the songs they meant.
    const QStringList first = requests[3].query.allQueryItemValues("songIndexToRemove");
    const QStringList second = requests[4].query.allQueryItemValues("songIndexToRemove");
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.first(), "48");
    EXPECT_EQ(first.last(), "10");
    EXPECT_EQ(second, (QStringList{"8", "6", "4", "2", "0"}));
    // Each batch has to stand on its own, so the list id, the new name and the login are repeated
    // in every one.
    for (const auto &r : requests) {
        EXPECT_EQ(r.query.queryItemValue("playlistId"), "p1");
        EXPECT_EQ(r.query.queryItemValue("name"), "Renamed");
        EXPECT_TRUE(r.query.hasQueryItem("t"));
    }
    EXPECT_EQ(change.songIdsToAdd, original.songIdsToAdd);
    EXPECT_EQ(change.indexesToRemove, original.indexesToRemove);
}

TEST_F(SubsonicServiceTest, FailedPlaylistChangeLogsARedactedLineAndAnswersFalse)
{
    login();
    server.on("/rest/updatePlaylist", xml(errorEnvelope("50")));
    // The capture has to exist before the call, or the line it looks for would be gone.
    LogCapture log;
    PlaylistChange change;
    change.playlistId = QStringLiteral("p1");
    change.songIdsToAdd = {QStringLiteral("s1")};
    // A refusal by the server is answered with false here and is not passed on as a failure.
    EXPECT_EQ(run(service->changePlaylistItems(change)).value, false);
    EXPECT_TRUE(log.contains("updatePlaylist error: "));
    // The token differs from request to request, so the real one is taken from the recorded
    // request and searched for in the log.
    const QString token = to("updatePlaylist")[0].query.queryItemValue("t");
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(SubsonicServiceTest, CreatePlaylistOnAnOldServerFindsTheNewestList)
{
    login();
    server.on("/rest/createPlaylist", xml(plainEnvelope()));
    // The creation answer holds no playlist, so the id has to be found in the list. Two lists are
    // called Road and the later date picks new; the list later is newer still but has another
    // name.
    server.on("/rest/getPlaylists",
        xml(plainEnvelope(
            R"(<playlists><playlist id="old" name="Road" created="2020-01-01T00:00:00"/><playlist id="new" name="Road" created="2024-01-01T00:00:00"/><playlist id="later" name="Someone else's" created="2024-01-01T00:00:01"/></playlists>)")));
    EXPECT_EQ(run(service->createPlaylist(CreatePlaylistRequest{"Road"})).value,
        std::optional<QString>(QStringLiteral("new")));
    EXPECT_EQ(to("createPlaylist")[0].query.queryItemValue("name"), "Road");
    // No list is called Other, so the call succeeds without an id: the outer optional is set and
    // the inner one is empty.
    EXPECT_EQ(run(service->createPlaylist(CreatePlaylistRequest{"Other"})).value,
        std::optional<std::optional<QString>>(std::optional<QString>()));
}

TEST_F(SubsonicServiceTest, PlaylistSongsCarryTheirPositions)
{
    // Song a stands in the list twice, so its id cannot say which entry to remove. The position
    // can, counted from 0: the third entry gets 2.
    server.on("/rest/getPlaylist",
        xml(envelope(
            R"(<playlist id="p"><entry id="a"/><entry id="b"/><entry id="a"/></playlist>)")));
    const auto page = run(service->playlistSongs(PlaylistSongsQuery{"p"})).value;
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.size(), 3);
    EXPECT_EQ(page->items[2].removeId, QStringLiteral("2"));
    // The server sends the whole list at once, so total and page size both equal the number of
    // entries.
    EXPECT_EQ(page->total, 3);
    EXPECT_EQ(page->pageSize, 3);
}

TEST_F(SubsonicServiceTest, RatingRetriesA404WithThePrefixedAlbumId)
{
    login();
    server.on("/rest/setRating",
        [](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
            // Plays an old server that knows albums by their prefixed id only and answers anything
            // else with 404.
            const bool prefixed = request.query.queryItemValue("id").startsWith("al-");
            TestHttpServer::respond(responder,
                prefixed ? xml(plainEnvelope())
                         : TestHttpServer::Response{404, "Not found", "text/plain", {}});
        });
    ItemTarget album;
    album.albumId = QStringLiteral("7");
    // The first request asks for 7 and gets 404, the second one asks for al-7 and succeeds.
    EXPECT_EQ(run(service->setRating(4, album)).value, true);
    ASSERT_EQ(to("setRating").size(), 2);
    EXPECT_EQ(to("setRating")[1].query.queryItemValue("id"), "al-7");

    server.clearRequests();
    ItemTarget song;
    song.id = QStringLiteral("7");
    // A song has no prefixed form to try, so the 404 is final after one request.
    EXPECT_FALSE(run(service->setRating(4, song)).value);
    EXPECT_EQ(to("setRating").size(), 1);

    server.clearRequests();
    // An error inside an envelope is a real answer from the server, unlike a 404, and must not
    // lead to a second attempt, not even for an album.
    server.on("/rest/setRating", xml(errorEnvelope("70")));
    EXPECT_FALSE(run(service->setRating(4, album)).value);
    EXPECT_EQ(to("setRating").size(), 1);
}

TEST_F(SubsonicServiceTest, PlayReportsSendOnlyChanges)
{
    server.on("/rest/scrobble", xml(envelope()));
    PlayStateReport report;
    report.songId = QStringLiteral("s1");
    // Without a login the report is dropped and not remembered either. Otherwise the same report
    // after the login would look like a known song and send nothing.
    runVoid(service->reportPlayState(report));
    EXPECT_TRUE(to("scrobble").isEmpty()); // not logged in
    EXPECT_FALSE(service->playingSession());

    login();
    runVoid(service->reportPlayState(report)); // a new song: now playing
    PlayStateReport pause = report;
    pause.isPlaying = false;
    runVoid(service->reportPlayState(pause)); // nothing
    // As the pause was not stored, the last known state is still playing and this report brings
    // nothing new.
    runVoid(service->reportPlayState(report)); // resume after a pause that was not remembered
    PlayStateReport done = report;
    done.submission = true;
    done.time = 1700000000000;
    runVoid(service->reportPlayState(done));
    // Of the four reports since the login two were sent: the new song and the submission.
    const auto sent = to("scrobble");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].query.queryItemValue("submission"), "False");
    EXPECT_EQ(sent[1].query.queryItemValue("submission"), "True");
    EXPECT_EQ(sent[1].query.queryItemValue("time"), "1700000000000");
    EXPECT_EQ(service->playingSession()->itemId, "s1");
    // The submission is sent but not kept in the session, which goes on describing the song as
    // playing.
    EXPECT_FALSE(service->playingSession()->submission);
}

TEST(ReasonForScrobble, OnlyANewSongAResumeAndASubmissionAreWorthARequest)
{
    using R = PlayingSessionChangedReason;
    // The two structs order their flags differently: here isPlaying comes before submission, in
    // the reports below submission comes first. A report that names just the song counts as
    // playing and not submitted.
    const PlayingSession playing{"s1", true, false, std::chrono::milliseconds(10'000), 1.0};
    PlayingSession paused = playing;
    paused.isPlaying = false;
    // The cases follow one order of precedence. A submission counts even without an earlier
    // session, another song counts even while paused, and for the same song only the step from
    // paused to playing counts. Seeking and a changed speed alone give no reason.
    const struct
    {
        const char *name;
        std::optional<PlayingSession> last;
        PlayStateReport report;
        std::optional<R> expected;
    } cases[] = {
        {"first", std::nullopt, {"s1"}, R::trackChange},
        {"first submission", std::nullopt, {"s1", true}, R::report},
        {"submission of the same song", playing, {"s1", true}, R::report},
        {"other song", playing, {"s2"}, R::trackChange},
        {"other song while paused", playing, {"s2", false, false}, R::trackChange},
        {"pause", playing, {"s1", false, false}, std::nullopt},
        {"resume", paused, {"s1"}, R::unpause},
        {"still paused", paused, {"s1", false, false}, std::nullopt},
        {"seek", playing, {"s1", false, true, std::chrono::milliseconds(90'000)}, std::nullopt},
        {"speed", playing, {"s1", false, true, std::chrono::milliseconds(10'000), 2.0},
            std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reasonForScrobble(c.last, c.report), c.expected);
    }
}

TEST_F(SubsonicServiceTest, LyricsUseTheStructuredFormWhenTheServerOffersIt)
{
    login();
    // The choice between the two kinds of lyrics depends on the announced extensions, and the
    // login does not wait for them, so the test has to.
    ASSERT_TRUE(waitUntil([&] { return service->openSubsonicExtensions().has_value(); }));
    server.on("/rest/getLyricsBySongId",
        xml(envelope(
            R"(<lyricsList><structuredLyrics displayTitle="T" synced="true"><line start="1500">Hi</line></structuredLyrics></lyricsList>)")));
    LyricsQuery query;
    query.songId = QStringLiteral("s1");
    const auto lyrics = run(service->lyrics(query)).value;
    ASSERT_TRUE(lyrics);
    ASSERT_EQ(lyrics->size(), 1);
    // The start is given in milliseconds: 1500 becomes the time stamp 00:01.500 in front of the
    // line.
    EXPECT_EQ(lyrics->first().lyric, "[00:01.500] Hi\n");
    // The older request must not be sent in addition once the structured lyrics are there.
    EXPECT_TRUE(to("getLyrics").isEmpty());
}

TEST_F(SubsonicServiceTest, ServerInfoStoresTheScanStateAndReadsTheUser)
{
    login();
    server.on("/rest/getScanStatus", xml(envelope(R"(<scanStatus scanning="true" count="42"/>)")));
    server.on("/rest/getUser", xml(envelope(R"(<user username="joe" adminRole="true"/>)")));
    int changed = 0;
    // The counter is attached after the login, so it sees just the changes made by serverInfo.
    settings.onChanged = [&] { ++changed; };
    const auto info = run(service->serverInfo()).value;
    ASSERT_TRUE(info && info->scanStatus);
    EXPECT_TRUE(info->scanStatus->scanning);
    EXPECT_EQ(info->scanStatus->count, 42);
    EXPECT_EQ(info->type, QStringLiteral("testsonic"));
    // The scan state is stored with a single notification, so listeners are not called once per
    // field.
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(settings.servers().front().info);
    EXPECT_EQ((*settings.servers().front().info)["scanStatus"]["count"], 42);
    ASSERT_TRUE(service->user());
    EXPECT_TRUE(service->user()->admin);
    // The user is kept after the first call, so a second one asks for the server's state but not
    // for the user again.
    run(service->serverInfo());
    EXPECT_EQ(to("getUser").size(), 1);
}

TEST_F(SubsonicServiceTest, NotLoggedInOperationsSendNothing)
{
    // Without a login, operations that change something answer false and those that list something
    // answer an empty list. None of them fails, so callers need no special case.
    EXPECT_EQ(run(service->star(ItemTarget{})).value, false);
    EXPECT_EQ(run(service->genres()).value->size(), 0);
    EXPECT_EQ(run(service->similarSongs("s")).value->size(), 0);
    EXPECT_EQ(run(service->deletePlaylist("p")).value, false);
    EXPECT_EQ(run(service->radioStations(RadioStationQuery{})).value->pageSize, 200);
    // Not even a ping goes out: these operations do not start a login by themselves.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SubsonicServiceTest, PingRequestWithoutCredentialHasNoQuery)
{
    // A credential is enough for the query; a completed login is not needed, since the ping is the
    // request that performs it.
    EXPECT_TRUE(service->pingRequest().query);
    // With this name the config no longer matches any stored credential. The service sees the
    // change at once because it works on the entry in the settings.
    settings.servers().front().username = QStringLiteral("nobody");
    EXPECT_FALSE(service->pingRequest().query);
    EXPECT_EQ(service->pingRequest().path, "rest/ping");
}

// The answers of many records are read from their bytes; every kind of answer still ends as it
// did when the whole tree was read first: a broken one fails with the parser's message, a refusal
// with the server's error, a failed status without an error element holds no records.
TEST_F(SubsonicServiceTest, RecordAnswersEndAsBefore)
{
    const QByteArray longPath(70000, 'p'); // read on a worker thread
    // Describes how a case has to end: broken stands for a parser failure, refusal for a server
    // error of that kind, and neither of them for a successful answer.
    struct Case
    {
        const char *name;
        QByteArray body;
        std::optional<MSExceptionType> refusal;
        bool broken;
    };
    const Case cases[] = {
        {"broken after the envelope",
            envelope(R"(<searchResult3><song id="1"/><song id="2"></searchResult3>)"), std::nullopt,
            true},
        {"broken, long", envelope("<searchResult3><song id=\"1\" path=\"" + longPath + "\">"),
            std::nullopt, true},
        {"a refusal", errorEnvelope("50"), MSExceptionType::insufficientPermissions, false},
        {"a failed status without an error element",
            envelope(R"(<searchResult3><song id="1"/></searchResult3>)", R"(status="failed")"),
            std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/rest/search3", xml(c.body));
        const auto outcome = run(service->search(SearchQuery{}));
        if (c.broken) {
            // In the first case song 1 is complete before the faulty tag is reached. The records
            // read so far must be thrown away, not returned as a short answer.
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->kind, HttpFailureKind::unknown);
            // The expected message comes from parsing the same bytes as a tree, so both ways of
            // reading are compared and no parser wording is fixed here.
            QString parseError;
            EXPECT_FALSE(XmlElement::parse(c.body, &parseError));
            EXPECT_EQ(outcome.failure->message, parseError);
            // Broken XML is not a refusal by the server, so no service error may be attached to
            // the failure.
            EXPECT_FALSE(errorOf(outcome.failure));
        } else if (c.refusal) {
            const auto error = errorOf(outcome.failure);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->type, *c.refusal);
        } else {
            ASSERT_TRUE(outcome.value);
            // As before: the failed envelope's payload is read like any other.
            EXPECT_EQ(outcome.value->songs.size(), 1);
        }
    }
    // A playlist's broken answer fails the same way.
    server.on("/rest/getPlaylist", xml(envelope(R"(<playlist id="p"><entry id="a">)")));
    const auto playlist = run(service->playlistSongs(PlaylistSongsQuery{"p"}));
    ASSERT_TRUE(playlist.failure);
    EXPECT_EQ(playlist.failure->kind, HttpFailureKind::unknown);
}
