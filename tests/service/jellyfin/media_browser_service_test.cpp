/*
 * Drives the Jellyfin and Emby clients over real HTTP against a fake server on the loopback and
 * checks both sides: what an operation returns or leaves in the service, and which requests
 * arrived. A fixture builds the clock, settings, server and service; make() swaps in a service of
 * either kind, and login() opens a session and then clears the request list and save counter, so
 * request counts after it belong to the test alone. The fake's token and password are changed to
 * force refusals. A derived fixture adds a generated library for the list and lookup tests.
 */
#include "service/service_test_support.h"
#include "media_browser_fake_server.h"

#include "core/http/token_refresh_interceptor.h"
#include "core/redact.h"
#include "core/util/utils.h"
#include "service/jellyfin/media_browser_auth.h"
#include "service/jellyfin/media_browser_readers.h"
#include "service/jellyfin/media_browser_service.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Takes an error that is there: rethrowing a null pointer is undefined, which is why the callers
// assert the error first. An exception of another type gives nullopt, and value() on that fails
// the test.
std::optional<HttpFailure> failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

// Matches the key's case exactly, unlike queryValue() of the fake, so a test also pins the
// spelling the client sends.
QString q(const TestHttpServer::Request &request, const QString &key)
{
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

QStringList keysOf(const QUrlQuery &query)
{
    QStringList keys;
    for (const auto &[key, value] : query.queryItems())
        keys << key;
    return keys;
}

QUrlQuery queryOf(const QString &address)
{
    return QUrlQuery(QUrl(address));
}

// Local time in another zone while it lives, so a local time passed off as UTC shows.
struct TimeZoneScope
{
    // Changing TZ alone does not reach a process that has already read it; tzset() makes the C
    // library take the new value, here and again on the way out.
    explicit TimeZoneScope(const char *zone)
        : previous(qgetenv("TZ"))
        , had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        // qgetenv() gives an empty value both for an unset and for an empty variable, so had
        // decides whether TZ is put back or removed.
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray previous;
    bool had;
};

const char *kindName(MusicServerType kind)
{
    return kind == MusicServerType::emby ? "emby" : "jellyfin";
}

class MediaBrowserServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The milliseconds matter: play session ids are made from this time, so the first one is
        // 20250304050607089.
        timers->set(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89)));
        settings.clientName = QStringLiteral("Tonvale");
        settings.clientVersion = QStringLiteral("1.0.0");
        settings.deviceId = QStringLiteral("dev-1");
        settings.deviceName = QStringLiteral("Desk");
        settings.onChanged = [this] { ++saves; };
        make(MusicServerType::jellyfin);
    }

    // Replaces the service, so a test can call it again for the other kind or other addresses.
    // Without hosts there is one line, the test server. The new service starts without a token,
    // while the fake keeps its own and its login count.
    void make(MusicServerType kind, std::vector<QString> hosts = {})
    {
        if (hosts.empty())
            hosts = {server.baseUrl() + "/"};
        std::vector<HostInfo> lines;
        for (const QString &host : hosts)
            lines.push_back(HostInfo{host});
        ServerConfig &config = settings.putServer(
            ServerConfig::init({credentialOf("alice", "secret")}, lines, kind));
        configId = config.id;
        // The interceptor sits on client and is given second, which has none itself, so what is
        // sent through second is not renewed in turn.
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        if (kind == MusicServerType::emby)
            service = std::make_shared<EmbyService>(
                config, MusicServiceClients{client, second, timers});
        else
            service = std::make_shared<JellyfinService>(
                config, MusicServiceClients{client, second, timers});
    }

    // fake.logins is not reset, so a test that renews the session once after this ends at 2. An
    // ASSERT in a helper only leaves the helper; after a failed login the test runs on.
    void login()
    {
        ASSERT_TRUE(valueOf(service->loginStep()));
        server.clearRequests();
        saves = 0;
    }

    // Replaces the whole info object. Without a version the object stays empty, which the version
    // checks take as unknown.
    void setServerVersion(std::optional<QString> version)
    {
        Json info = Json::object();
        if (version)
            info["serverVersion"] = version->toStdString();
        service->config().info = info;
    }

    // Members are destroyed in reverse order: the service goes first, then the clock and settings,
    // and the server last, after the fake that refers to it.
    TestHttpServer server;
    FakeMediaBrowser fake{server};
    MusicServerSettings settings;
    QString configId;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<MediaBrowserService> service;
    int saves = 0;
};

} // namespace

// --- Authorization header ---

TEST(MediaBrowserAuthorization, ValuesRoundTripThroughTheServersParserAndCannotAddPairs)
{
    // Each device name goes through the client's encoding and back through the server-style
    // parser. The second one would close the quotes and add a Token pair of its own if it were
    // sent as it is.
    const struct
    {
        const char *name;
        QString deviceName;
    } cases[] = {
        {"plain", "Desk"},
        {"quote and comma", R"(Anna's "PC", Token="evil")"},
        {"percent and plus", "50% + more"},
        {"backslash", R"(C:\box)"},
        {"non-ASCII", QStringLiteral(u"张三的电脑 🎵")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MusicServerSettings settings;
        settings.clientName = "Tonvale";
        settings.clientVersion = "1.0.0";
        settings.deviceId = "dev-1";
        settings.deviceName = c.deviceName;
        const QString header = mediaBrowserAuthorization(settings, QString("tok"));
        // Kestrel refuses header bytes outside ASCII.
        for (const QChar ch : header)
            EXPECT_LT(ch.unicode(), 0x80);
        const auto pairs = mediaBrowserPairs(header.toUtf8());
        // QMap sorts its keys, so this is alphabetical order with the scheme under the empty key
        // first, not the order of the header. A pair with a new name would lengthen the list; a
        // second Token would show in the value checked below.
        EXPECT_EQ(
            pairs.keys(), (QStringList{"", "Client", "Device", "DeviceId", "Token", "Version"}));
        EXPECT_EQ(pairs.value(""), "MediaBrowser");
        EXPECT_EQ(pairs.value("Device"), c.deviceName);
        EXPECT_EQ(pairs.value("Token"), "tok");
    }
}

TEST(MediaBrowserAuthorization, PairsInOrderWithTokenLast)
{
    MusicServerSettings settings;
    settings.clientName = "Tonvale";
    settings.clientVersion = "1.0.0";
    settings.deviceId = "dev-1";
    settings.deviceName = "Desk";
    // Without a token the pair is left out altogether rather than sent empty.
    EXPECT_EQ(mediaBrowserAuthorization(settings, std::nullopt),
        R"(MediaBrowser Client="Tonvale", Device="Desk", DeviceId="dev-1", Version="1.0.0")");
    EXPECT_EQ(mediaBrowserAuthorization(settings, QString("t1")),
        R"(MediaBrowser Client="Tonvale", Device="Desk", DeviceId="dev-1", Version="1.0.0", Token="t1")");
    // A line break never reaches the header.
    settings.deviceName = "Desk\r\nX-Injected: 1";
    EXPECT_FALSE(mediaBrowserAuthorization(settings, std::nullopt).contains('\n'));
}

TEST_F(MediaBrowserServiceTest, ALineBreakInTheDeviceNameIsRefusedBeforeAnyRequest)
{
    settings.deviceName = "Desk\nX-Injected: 1";
    // The step ends in an error of its own type, not an HTTP failure, and the empty request list
    // shows that the check comes before sending.
    auto outcome = finish(service->loginStep());
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), InvalidClientIdentityError);
    EXPECT_TRUE(server.requests().isEmpty());
}

// --- Session ---

TEST_F(MediaBrowserServiceTest, LoginStoresTheSessionAndLaterRequestsCarryTheToken)
{
    // make() starts each kind without a session, but the fake and its counters carry on, so the
    // token is compared with fake.token and not with a fixed text.
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        SCOPED_TRACE(kindName(kind));
        make(kind);
        server.clearRequests();
        saves = 0;
        ASSERT_TRUE(valueOf(service->loginStep()));
        const auto logins = server.requestsTo("/Users/AuthenticateByName");
        ASSERT_EQ(logins.size(), 1);
        EXPECT_EQ(logins[0].method, QHttpServerRequest::Method::Post);
        EXPECT_EQ(logins[0].header("content-type"), "application/json");
        EXPECT_EQ(bodyOf(logins[0]), (QJsonObject{{"Username", "alice"}, {"Pw", "secret"}}));
        const auto pairs = mediaBrowserPairs(logins[0].header("authorization"));
        EXPECT_EQ(pairs.value("Client"), "Tonvale");
        EXPECT_EQ(pairs.value("DeviceId"), "dev-1");
        EXPECT_FALSE(pairs.contains("Token"));

        EXPECT_TRUE(service->loggedIn());
        // One save for the whole session: token, user id and avatar are stored together.
        EXPECT_EQ(saves, 1);
        const ServerCredential *credential = service->credential();
        EXPECT_EQ(credential->token, fake.token);
        EXPECT_EQ(credential->userId, QString(FakeMediaBrowser::userId));
        EXPECT_EQ(credential->avatar, QString("8c2e91"));

        // The session is reused: the keep-alive pings with the token and does not log in.
        ASSERT_TRUE(valueOf(service->connect()));
        ASSERT_EQ(server.requestsTo("/System/Ping").size(), 1);
        EXPECT_EQ(FakeMediaBrowser::tokenOf(server.requestsTo("/System/Ping")[0]), fake.token);
        // Still the one login from before, so the ping did its work without a new session.
        EXPECT_EQ(server.requestsTo("/Users/AuthenticateByName").size(), 1);
    }
}

TEST_F(MediaBrowserServiceTest, WithoutATokenTheKeepAliveLogsIn)
{
    ASSERT_TRUE(valueOf(service->connect()));
    EXPECT_EQ(server.requestsTo("/Users/AuthenticateByName").size(), 1);
    EXPECT_TRUE(server.requestsTo("/System/Ping").isEmpty());
    EXPECT_TRUE(service->loggedIn());
}

TEST_F(MediaBrowserServiceTest, RefusedOrOddLoginChangesNothing)
{
    fake.password = "other";
    auto refused = finish(service->loginStep());
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(failureOf(refused->error).value().statusCode(), 401);
    EXPECT_EQ(fake.logins, 1); // a login's 401 is not renewed
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(service->credential()->token);
    EXPECT_EQ(saves, 0);

    fake.password = "secret";
    // The body is a complete login result, so only the status sets this case apart: 202 is a plain
    // false, not an error, and the token in the body is not taken.
    fake.loginStatus = 202;
    EXPECT_FALSE(valueOf(service->loginStep()));
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(service->credential()->token);

    // An answer that is not the login result is a parse error, not a session.
    server.on("/Users/AuthenticateByName",
        TestHttpServer::Response{200, "<html>Sign in</html>", "text/html", {}});
    auto odd = finish(service->loginStep());
    ASSERT_TRUE(odd->error);
    // Distinct from the 401 above: HTML with status 200 is a failure to read the answer, and
    // neither token nor save results from it.
    EXPECT_EQ(msErrorInfo(odd->error).value().type, MSExceptionType::responseParseError);
    EXPECT_FALSE(service->loggedIn());
    EXPECT_FALSE(service->credential()->token);
    EXPECT_EQ(saves, 0);
}

TEST_F(MediaBrowserServiceTest, TestingAnAddressLeavesTheSessionAlone)
{
    login();
    EXPECT_TRUE(valueOf(service->connect(server.baseUrl() + "/")));
    // An address that refuses the connection gives false instead of an error. The session, the
    // chosen line and the one ping that arrived stay as the good address left them.
    EXPECT_FALSE(valueOf(service->connect(QStringLiteral("http://127.0.0.1:1/"))));
    EXPECT_TRUE(service->loggedIn());
    EXPECT_EQ(service->hostIndex(), 0);
    EXPECT_EQ(server.requestsTo("/System/Ping").size(), 1);
}

TEST_F(MediaBrowserServiceTest, RefusedConnectionMovesToTheOtherLineAndLogsInThere)
{
    // The first line refuses the connection, so the login moves on to index 1 and keeps using it;
    // the single login request shows that the step was not repeated on the good line.
    make(MusicServerType::jellyfin, {"http://127.0.0.1:1/", server.baseUrl() + "/"});
    ASSERT_TRUE(valueOf(service->loginStep()));
    EXPECT_EQ(service->hostIndex(), 1);
    EXPECT_TRUE(service->loggedIn());
    EXPECT_EQ(server.requestsTo("/Users/AuthenticateByName").size(), 1);
    EXPECT_EQ(service->baseUrl(), server.baseUrl() + "/");

    // With one line the failure reaches the caller unchanged.
    make(MusicServerType::jellyfin, {"http://127.0.0.1:1/"});
    auto outcome = finish(service->loginStep());
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(isNetworkError(outcome->error));
    EXPECT_FALSE(service->loggedIn());
}

TEST_F(MediaBrowserServiceTest, ABurstOfUnauthorisedRequestsLogsInOnce)
{
    login();
    fake.authed(
        "/Users/" + QString(FakeMediaBrowser::userId) + "/FavoriteItems/s1", userData(true));
    fake.authed(
        "/Users/" + QString(FakeMediaBrowser::userId) + "/FavoriteItems/al1", userData(true));
    fake.authed(
        "/Users/" + QString(FakeMediaBrowser::userId) + "/FavoriteItems/ar1", userData(true));
    fake.token = "revoked"; // the server forgot the session

    // Started without waiting for one another, so each is sent with the revoked session's token
    // and the three refusals meet one renewal.
    auto song = start(service->star(ItemTarget{QString("s1"), {}, {}}));
    auto album = start(service->star(ItemTarget{{}, QString("al1"), {}}));
    auto artist = start(service->star(ItemTarget{{}, {}, QString("ar1")}));
    spinUntil([&] { return song->done && album->done && artist->done; });
    for (const auto *outcome : {song.get(), album.get(), artist.get()}) {
        ASSERT_FALSE(outcome->error);
        EXPECT_TRUE(*outcome->value);
    }
    EXPECT_EQ(fake.logins, 2); // the first login and exactly one renewal
    // Each request is refused once and then passes on its repeat, which therefore carries the new
    // token.
    EXPECT_EQ(fake.refused, 3);
    EXPECT_EQ(service->credential()->token, QString("tok-2"));
    // login() set the counter to 0, so this is the save of the renewed session.
    EXPECT_EQ(saves, 1);
}

TEST_F(MediaBrowserServiceTest, ConcurrentRefreshesShareOneLogin)
{
    login();
    ServiceLogCapture log;
    // The second call finds the first still under way and waits for its result. The log shows it:
    // one line from the caller that joined, one from the refresh that finished.
    auto first = start(service->refreshToken());
    auto second = start(service->refreshToken());
    spinUntil([&] { return first->done && second->done; });
    // The values are optionals inside optionals: the outer one says that the operation ended with
    // a value, the inner one that there are new headers.
    ASSERT_TRUE(first->value && *first->value);
    ASSERT_TRUE(second->value && *second->value);
    EXPECT_EQ(fake.logins, 2);
    EXPECT_EQ(**first->value, **second->value);
    EXPECT_EQ(
        mediaBrowserPairs((*first->value)->headers.value("authorization")).value("Token"), "tok-2");
    EXPECT_EQ(log.count("正在重试，取消发送"), 1);
    EXPECT_EQ(log.count("刷新token完成"), 1);
}

TEST_F(MediaBrowserServiceTest, AFailedRefreshFailsEveryWaiterAlike)
{
    login();
    fake.password = "changed";
    auto first = start(service->refreshToken());
    auto second = start(service->refreshToken());
    spinUntil([&] { return first->done && second->done; });
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    // A failed refresh is a value without content, not an error: the outer optional is set and the
    // inner one is empty, for both callers.
    ASSERT_TRUE(first->value && second->value);
    EXPECT_FALSE(*first->value);
    EXPECT_FALSE(*second->value);
    EXPECT_EQ(fake.logins, 2); // one attempt, and the refusal did not start another

    // A request refused meanwhile keeps its 401.
    fake.authed("/Sessions/Playing", noContent);
    fake.token = "revoked";
    // A report for a song without a stream address sends nothing, so the address is asked for
    // first; the text itself is not needed.
    const QString url = valueOf(service->streamUrl(StreamUrlQuery{"s1"}));
    (void)url;
    auto report = finish(asBool(service->reportPlayState(PlayStateReport{"s1"})));
    ASSERT_TRUE(report->error);
    // The password is still the changed one, so the renewal fails and the first refusal is what
    // the caller gets.
    EXPECT_EQ(failureOf(report->error).value().statusCode(), 401);
}

// --- Stream and cover addresses ---

TEST_F(MediaBrowserServiceTest, StreamAddressesAskForWhatTheStreamEndpointHonours)
{
    login();
    // Origin quality asks for the file as it is, whatever format is given. The other qualities
    // name container, codec and bit rate; the origin format then becomes mp3, and an unknown
    // quality gets 192000 like standard.
    const struct
    {
        MusicServerType kind;
        AudioQuality quality;
        AudioFormat format;
        QString expected; // the query without deviceId, playSessionId and the token
        // The query key for the token differs by kind; looking under the wrong one would give an
        // empty text and not the token.
        const char *tokenKey;
    } cases[] = {
        {MusicServerType::jellyfin, AudioQuality::origin, AudioFormat::mp3, "static=true",
            "ApiKey"},
        {MusicServerType::jellyfin, AudioQuality::high, AudioFormat::mp3,
            "container=mp3&audioCodec=mp3&audioBitRate=320000", "ApiKey"},
        {MusicServerType::jellyfin, AudioQuality::higher, AudioFormat::aac,
            "container=aac&audioCodec=aac&audioBitRate=256000", "ApiKey"},
        {MusicServerType::jellyfin, AudioQuality::standard, AudioFormat::opus,
            "container=opus&audioCodec=opus&audioBitRate=192000", "ApiKey"},
        {MusicServerType::jellyfin, AudioQuality::unknown, AudioFormat::mp3,
            "container=mp3&audioCodec=mp3&audioBitRate=192000", "ApiKey"},
        {MusicServerType::jellyfin, AudioQuality::low, AudioFormat::origin,
            "container=mp3&audioCodec=mp3&audioBitRate=128000", "ApiKey"},
        {MusicServerType::emby, AudioQuality::origin, AudioFormat::origin, "static=true",
            "api_key"},
        {MusicServerType::emby, AudioQuality::low, AudioFormat::aac,
            "container=aac&audioCodec=aac&audioBitRate=128000", "api_key"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3")
                         .arg(kindName(c.kind), enumName(c.quality), enumName(c.format))
                         .toStdString());
        make(c.kind);
        login();
        // The id holds a blank and a slash. Unencoded, the slash would add a path segment and the
        // route would name another item.
        const QString address
            = valueOf(service->streamUrl(StreamUrlQuery{"s 1/2", c.format, {}, c.quality}));
        const QUrl url(address);
        EXPECT_EQ(url.path(QUrl::FullyEncoded), "/Audio/s%201%2F2/stream");
        QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("deviceId"), "dev-1");
        // The clock's time with milliseconds: 2025-03-04 05:06:07.089.
        EXPECT_EQ(query.queryItemValue("playSessionId"), "20250304050607089");
        EXPECT_EQ(query.queryItemValue(c.tokenKey), fake.token);
        // Log lines show the address without its token.
        EXPECT_FALSE(redactUrl(address).contains(fake.token));
        // These three are checked above and differ by run or kind; without them the rest can be
        // compared as one text, order included.
        query.removeQueryItem("deviceId");
        query.removeQueryItem("playSessionId");
        query.removeQueryItem(c.tokenKey);
        EXPECT_EQ(query.toString(), c.expected);
        // The service remembers per song whether its address asked for transcoding; the PlayMethod
        // of a later play-state report follows the same choice.
        EXPECT_EQ(
            service->playSessions().value("s 1/2").transcoded, c.quality != AudioQuality::origin);
    }
}

TEST_F(MediaBrowserServiceTest, StreamAddressWithoutTokenOrCredential)
{
    const QString address = valueOf(service->streamUrl(StreamUrlQuery{"s1"}));
    EXPECT_EQ(keysOf(queryOf(address)), (QStringList{"static", "deviceId", "playSessionId"}));

    // A user name that matches no stored credential is another matter and fails with
    // NullValueError.
    service->config().username = "nobody";
    auto outcome = finish(service->streamUrl(StreamUrlQuery{"s1"}));
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), NullValueError);
}

TEST_F(MediaBrowserServiceTest, APlaySessionLastsFiveMinutesFromItsStart)
{
    login();
    auto sessionOf = [&](const QString &song) {
        return queryOf(valueOf(service->streamUrl(StreamUrlQuery{song})))
            .queryItemValue("playSessionId");
    };
    const QString first = sessionOf("s1");
    EXPECT_EQ(first, "20250304050607089");
    // The clock goes 100, 200 and 300 seconds past the start. The id holds at 200 and is new at
    // exactly 300, when the time reads 05:11:07.089; had each address extended it, the first id
    // would still be valid.
    timers->advanceMs(100'000);
    EXPECT_EQ(sessionOf("s1"), first);
    timers->advanceMs(100'000);
    EXPECT_EQ(sessionOf("s1"), first); // the earlier addresses did not extend it
    timers->advanceMs(100'000);
    EXPECT_EQ(sessionOf("s1"), "20250304051107089");

    // Two songs begun in the same millisecond get sessions of their own.
    const QString a = sessionOf("a");
    const QString b = sessionOf("b");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 17);
    EXPECT_EQ(b.size(), 17);
}

TEST_F(MediaBrowserServiceTest, CoverAddresses)
{
    const QString base = server.baseUrl() + "/";
    // A tag of exactly two parts, abc,def, carries an image item of its own and replaces the item
    // id. With one or three parts the whole text is the tag, its commas encoded as %2C. Without a
    // tag the query is left out, and without an item id, missing or empty, there is no address.
    const struct
    {
        std::optional<QString> item;
        std::optional<QString> tag;
        std::optional<QString> expected;
    } cases[] = {
        {QString("x"), QString("abc,def"), base + "Items/abc/Images/Primary?tag=def"},
        {QString("x"), QString("a,b,c"), base + "Items/x/Images/Primary?tag=a%2Cb%2Cc"},
        {QString("x"), QString("t1"), base + "Items/x/Images/Primary?tag=t1"},
        {QString("x"), std::nullopt, base + "Items/x/Images/Primary"},
        {QString(""), QString("t1"), std::nullopt},
        {std::nullopt, QString("t1"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            c.item.value_or("<none>").toStdString() + " " + c.tag.value_or("<none>").toStdString());
        CoverUrlQuery query;
        query.itemId = c.item;
        query.coverArtId = c.tag;
        EXPECT_EQ(valueOf(service->coverUrl(query)), c.expected);
    }
}

// --- Play-state reports and favourites ---

TEST(ReasonForEvent, ComparesWithTheLastReportedState)
{
    using R = PlayingSessionChangedReason;
    const PlayingSession last{"s1", true, false, std::chrono::milliseconds(10'000), 1.0};
    // A position counts from the sixth whole second of difference, in either direction: 15.9 s is
    // 5 whole seconds on and gives nothing, 16 s is 6 and gives a time update, and so does 4 s. A
    // submission is a report of its own, except when nothing was reported before it.
    const struct
    {
        const char *name;
        std::optional<PlayingSession> last;
        PlayStateReport report;
        std::optional<R> expected;
    } cases[] = {
        {"first", std::nullopt, {"s1"}, R::trackChange},
        {"first submission", std::nullopt, {"s1", true}, R::trackChange},
        {"submission", last, {"s1", true}, R::report},
        {"other song", last, {"s2"}, R::trackChange},
        {"pause", last, {"s1", false, false, std::chrono::milliseconds(10'000)}, R::pause},
        {"same", last, {"s1", false, true, std::chrono::milliseconds(10'000)}, std::nullopt},
        {"5.9 s on", last, {"s1", false, true, std::chrono::milliseconds(15'900)}, std::nullopt},
        {"6 s on", last, {"s1", false, true, std::chrono::milliseconds(16'000)}, R::timeUpdate},
        {"6 s back", last, {"s1", false, true, std::chrono::milliseconds(4'000)}, R::timeUpdate},
        {"rate", last, {"s1", false, true, std::chrono::milliseconds(10'000), 1.5},
            R::playbackRateChange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reasonForEvent(c.last, c.report), c.expected);
    }
    // A report that names only the song counts as playing, so against a paused state it is an
    // unpause.
    PlayingSession paused = last;
    paused.isPlaying = false;
    EXPECT_EQ(reasonForEvent(paused, PlayStateReport{"s1"}), R::unpause);
}

TEST_F(MediaBrowserServiceTest, OnePlayThroughReportsPlayingProgressAndStopped)
{
    login();
    for (const char *path :
        {"/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped"})
        fake.authed(path, noContent);
    // High quality means transcoding, which the bodies below show as PlayMethod. The call also
    // opens the play session whose id they carry.
    valueOf(service->streamUrl(StreamUrlQuery{"s1", AudioFormat::mp3, {}, AudioQuality::high}));
    const QString session = service->playSessionId(service->playSessions().value("s1"));

    // The arguments are in the order the test varies them, not in the order of PlayStateReport,
    // where submission comes second.
    auto report = [&](bool playing, qint64 ms, double rate = 1.0, bool submission = false) {
        PlayStateReport r{"s1", submission, playing, std::chrono::milliseconds(ms), rate};
        EXPECT_TRUE(valueOf(asBool(service->reportPlayState(r))));
    };
    auto sent = [&](const char *path) { return server.requestsTo(path); };

    report(true, 0);
    ASSERT_EQ(sent("/Sessions/Playing").size(), 1);
    // The first report of a song goes to Playing and not to Progress, with the full body that is
    // kept for the end of the listen.
    EXPECT_EQ(bodyOf(sent("/Sessions/Playing")[0]),
        (QJsonObject{{"ItemId", "s1"}, {"PositionTicks", 0}, {"IsPaused", false},
            {"PlaySessionId", session}, {"PlaybackRate", 1.0}, {"PlayMethod", "Transcode"}}));
    EXPECT_TRUE(FakeMediaBrowser::tokenOf(sent("/Sessions/Playing")[0]) == fake.token);

    report(false, 12'345); // pause: ticks from whole milliseconds
    report(true, 12'345); // resume
    report(true, 15'900); // not 5 whole seconds after 12 s: nothing
    // Held against the last report that was sent, at 12 s, and not against the silent one: 18 - 12
    // is 6, while 18 - 15 would be 3 and send nothing.
    report(true, 18'000); // 6 s: a time update
    report(true, 18'000, 1.25);
    const auto progress = sent("/Sessions/Playing/Progress");
    ASSERT_EQ(progress.size(), 4);
    // A millisecond is 10'000 ticks, so 12'345 ms are 123'450'000.
    EXPECT_EQ(bodyOf(progress[0]).value("PositionTicks"), 123'450'000);
    EXPECT_EQ(bodyOf(progress[0]).value("IsPaused"), true);
    EXPECT_EQ(bodyOf(progress[1]).value("IsPaused"), false);
    EXPECT_EQ(bodyOf(progress[2]).value("PositionTicks"), 180'000'000);
    EXPECT_EQ(bodyOf(progress[3]).value("PlaybackRate"), 1.25);

    // The listen: the kept body with the latest position, not paused.
    report(true, 0, 1.0, true);
    const auto stopped = sent("/Sessions/Playing/Stopped");
    ASSERT_EQ(stopped.size(), 1);
    // The submission's own position of 0 is not used; the 18 s come from the last progress report.
    // The rate is the 1.0 of the first body, not the 1.25 sent in between.
    EXPECT_EQ(bodyOf(stopped[0]),
        (QJsonObject{{"ItemId", "s1"}, {"PositionTicks", 180'000'000}, {"IsPaused", false},
            {"PlaySessionId", session}, {"PlaybackRate", 1.0}, {"PlayMethod", "Transcode"}}));
    EXPECT_FALSE(service->nowPlayingBody());

    // Reports after the listen go to Progress until the next song starts.
    report(false, 0);
    // The fifth one: the song was reported before, so it is not a start again, although the body
    // is gone.
    EXPECT_EQ(sent("/Sessions/Playing/Progress").size(), 5);
    EXPECT_EQ(sent("/Sessions/Playing").size(), 1);
}

TEST_F(MediaBrowserServiceTest, AFailedStoppedReportKeepsTheBody)
{
    login();
    fake.authed("/Sessions/Playing", noContent);
    fake.authed(
        "/Sessions/Playing/Stopped", TestHttpServer::Response{500, "boom", "text/plain", {}});
    valueOf(service->streamUrl(StreamUrlQuery{"s1"}));
    valueOf(asBool(service->reportPlayState(PlayStateReport{"s1"})));
    auto failed = finish(asBool(service->reportPlayState(PlayStateReport{"s1", true})));
    EXPECT_TRUE(failed->error);
    // In contrast to the play-through above, where the body is gone after a Stopped that
    // succeeded.
    ASSERT_TRUE(service->nowPlayingBody());
    // No quality was given, which means origin, so the song is played directly.
    EXPECT_EQ(service->nowPlayingBody()->value("PlayMethod"), "DirectPlay");
}

TEST_F(MediaBrowserServiceTest, ReportsNeedASessionAndAStreamedSong)
{
    // Not logged in: nothing, and nothing remembered.
    valueOf(asBool(service->reportPlayState(PlayStateReport{"s1"})));
    EXPECT_FALSE(service->playingSession());

    login();
    // Played from a file: no stream address, no request, but the state is remembered.
    valueOf(asBool(service->reportPlayState(PlayStateReport{"s1"})));
    EXPECT_TRUE(server.requests().isEmpty());
    // The state is remembered although nothing was sent, so it must not be read as a sign that the
    // server knows of the song.
    ASSERT_TRUE(service->playingSession());
    EXPECT_EQ(service->playingSession()->itemId, "s1");
}

TEST_F(MediaBrowserServiceTest, MarkingPlayedByHandSendsTheUtcTime)
{
    login();
    const QString path = "/Users/" + QString(FakeMediaBrowser::userId) + "/PlayedItems/s1";
    fake.authed(path, userData(false));
    // Opens a play session, so that a session report would be possible and its absence below means
    // something.
    valueOf(service->streamUrl(StreamUrlQuery{"s1"}));
    // Eight hours ahead of UTC: written in local time, the mark would read 20250702073005, on the
    // next day.
    const TimeZoneScope zone("Asia/Shanghai");
    PlayStateReport mark{"s1", true};
    // This makes it a mark by hand: it goes to PlayedItems with a time, and the playing state is
    // left alone.
    mark.remember = false;
    mark.time = QDateTime(QDate(2025, 7, 1), QTime(23, 30, 5), Qt::UTC).toMSecsSinceEpoch();
    valueOf(asBool(service->reportPlayState(mark)));
    const auto sent = server.requestsTo(path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(keysOf(sent[0].query), QStringList{"datePlayed"});
    EXPECT_EQ(q(sent[0], "datePlayed"), "20250701233005");
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(server.requests().size(), 1); // no session report, even though one would be due
    EXPECT_FALSE(service->playingSession());
}

TEST_F(MediaBrowserServiceTest, FavouritesOnAndOff)
{
    // Not logged in: false without a request.
    EXPECT_FALSE(valueOf(service->star(ItemTarget{QString("s1"), {}, {}})));
    EXPECT_TRUE(server.requests().isEmpty());

    login();
    const QString user = "/Users/" + QString(FakeMediaBrowser::userId) + "/FavoriteItems/";
    fake.authed(user + "s1", userData(true));
    fake.authed(user + "al1", userData(true));
    fake.authed(user + "ar1", noContent);
    // With several ids one request goes out: the song before the album, the album before the
    // artist. Three calls give three requests.
    EXPECT_TRUE(valueOf(service->star(ItemTarget{QString("s1"), QString("al1"), {}})));
    EXPECT_TRUE(valueOf(service->unstar(ItemTarget{{}, QString("al1"), QString("ar1")})));
    EXPECT_FALSE(valueOf(service->star(ItemTarget{{}, {}, QString("ar1")}))); // 2xx but not 200
    const auto &sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(sent[0].path, user + "s1");
    EXPECT_EQ(sent[1].method, QHttpServerRequest::Method::Delete);
    EXPECT_EQ(sent[1].path, user + "al1");
    EXPECT_EQ(sent[2].path, user + "ar1");
}

// --- Playlists ---

TEST_F(MediaBrowserServiceTest, CreatingAPlaylistPerKind)
{
    // The route wants a token, but without a session the call gives no id and sends nothing at
    // all.
    fake.authed("/Playlists",
        TestHttpServer::Response{200, json(QJsonObject{{"Id", "pl9"}, {"ItemAddedCount", 0}})});
    EXPECT_FALSE(valueOf(service->createPlaylist(CreatePlaylistRequest{"Road"})));
    EXPECT_TRUE(server.requests().isEmpty());

    login();
    EXPECT_EQ(
        valueOf(service->createPlaylist(CreatePlaylistRequest{"Road", {}, true})), QString("pl9"));
    auto sent = server.requestsTo("/Playlists");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].query.isEmpty());
    EXPECT_EQ(bodyOf(sent[0]),
        (QJsonObject{{"Name", "Road"}, {"Ids", QJsonArray{}}, {"UserId", FakeMediaBrowser::userId},
            {"MediaType", "Audio"}, {"IsPublic", true}}));

    // Emby takes name and media type in the query and gets an empty body. login() cleared the
    // request list, so one request is expected again.
    make(MusicServerType::emby);
    login();
    EXPECT_EQ(
        valueOf(service->createPlaylist(CreatePlaylistRequest{"Road & Rail"})), QString("pl9"));
    sent = server.requestsTo("/Playlists");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(QUrl::FullyDecoded), "Name=Road & Rail&MediaType=Audio");
    // The decoded text above cannot tell an ampersand in the name from one between pairs; reading
    // the value by its key shows that it was encoded.
    EXPECT_EQ(q(sent[0], "Name"), "Road & Rail");
    EXPECT_TRUE(sent[0].body.isEmpty());
}

TEST_F(MediaBrowserServiceTest, AddingAndRemovingGoInChunksOfFifty)
{
    login();
    fake.authed("/Playlists/p1/Items", noContent);
    QList<QString> songs;
    for (int i = 0; i < 120; ++i)
        songs << QString("s%1").arg(i);
    PlaylistChange change{"p1", songs};
    change.entryIdsToRemove = {"e1"}; // adding wins
    change.name = "ignored";
    EXPECT_TRUE(valueOf(service->changePlaylistItems(change)));
    auto sent = server.requestsTo("/Playlists/p1/Items");
    ASSERT_EQ(sent.size(), 3);
    // 120 songs make two full chunks and a rest; the first ids are s0, s50 and s100, so none is
    // skipped or sent twice at a seam.
    const int sizes[] = {50, 50, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].method, QHttpServerRequest::Method::Post);
        const QStringList ids = q(sent[i], "Ids").split(',');
        EXPECT_EQ(ids.size(), sizes[i]);
        EXPECT_EQ(ids.first(), QString("s%1").arg(i * 50));
        EXPECT_EQ(q(sent[i], "UserId"), FakeMediaBrowser::userId);
    }
    // No further request: neither the removal nor the new name in the same change was sent.
    EXPECT_EQ(server.requests().size(), 3);

    server.clearRequests();
    QList<QString> entries;
    // One more than a chunk holds, so the second request carries the single entry e50.
    for (int i = 0; i < 51; ++i)
        entries << QString("e%1").arg(i);
    PlaylistChange removal{"p1"};
    removal.entryIdsToRemove = entries;
    EXPECT_TRUE(valueOf(service->changePlaylistItems(removal)));
    sent = server.requestsTo("/Playlists/p1/Items");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Delete);
    EXPECT_EQ(keysOf(sent[0].query), QStringList{"entryIds"});
    EXPECT_EQ(q(sent[0], "entryIds").split(',').size(), 50);
    EXPECT_EQ(q(sent[1], "entryIds"), "e50");

    // Nothing to change: no request, and never a rename to an empty name.
    server.clearRequests();
    EXPECT_FALSE(valueOf(service->changePlaylistItems(PlaylistChange{"p1"})));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MediaBrowserServiceTest, AFailedChunkFailsTheChangeAndKeepsTheEarlierOnes)
{
    login();
    int calls = 0;
    // The handler is called only for requests with a valid token; the second chunk gets the 403,
    // and the count lives in the test, which outlasts the requests.
    fake.authed("/Playlists/p1/Items", [&](const TestHttpServer::Request &) {
        return ++calls == 2 ? TestHttpServer::Response{403, "Forbidden", "text/plain", {}}
                            : noContent;
    });
    QList<QString> songs;
    for (int i = 0; i < 120; ++i)
        songs << QString("s%1").arg(i);
    auto outcome = finish(service->changePlaylistItems(PlaylistChange{"p1", songs}));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(failureOf(outcome->error).value().statusCode(), 403);
    // The third chunk was not sent after the refusal, and nothing took back the first, so a failed
    // change can leave part of the songs added.
    EXPECT_EQ(calls, 2);
}

TEST_F(MediaBrowserServiceTest, RenamingNeverWipesThePlaylistsOtherFields)
{
    const QJsonObject stored{{"Name", "Old"}, {"Id", "p1"}, {"Type", "Playlist"},
        {"Overview", "Road trip songs"}, {"Genres", QJsonArray{"Rock"}}, {"LockData", false}};
    // From 10.9 on, and when the version is unknown, Jellyfin gets an update with the name alone.
    // Before that, and on Emby, the whole item is replaced, so it has to be read first and sent
    // back with the one field changed.
    const struct
    {
        const char *name;
        MusicServerType kind;
        std::optional<QString> version;
        bool byPlaylistUpdate;
    } cases[] = {
        {"jellyfin 10.9", MusicServerType::jellyfin, QString("10.9.0"), true},
        {"jellyfin 10.11 rc", MusicServerType::jellyfin, QString("10.11.0-rc1"), true},
        {"jellyfin, version unknown", MusicServerType::jellyfin, std::nullopt, true},
        {"jellyfin 10.8", MusicServerType::jellyfin, QString("10.8.13"), false},
        {"emby", MusicServerType::emby, QString("4.8.11.0"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.kind);
        login();
        setServerVersion(c.version);
        // Both write routes exist in each case, so the wrong choice shows in the request lists and
        // not as a 404.
        fake.authed("/Playlists/p1", noContent);
        fake.authed("/Items/p1", noContent);
        fake.authed("/Users/" + QString(FakeMediaBrowser::userId) + "/Items/p1",
            TestHttpServer::Response{200, json(stored)});
        PlaylistChange rename{"p1"};
        rename.name = "New";
        EXPECT_TRUE(valueOf(service->changePlaylistItems(rename)));
        if (c.byPlaylistUpdate) {
            const auto sent = server.requestsTo("/Playlists/p1");
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(bodyOf(sent[0]), (QJsonObject{{"Name", "New"}}));
            EXPECT_TRUE(server.requestsTo("/Items/p1").isEmpty());
        } else {
            const auto sent = server.requestsTo("/Items/p1");
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0].method, QHttpServerRequest::Method::Post);
            // Every stored field has to come back, Overview and Genres among them; what is missing
            // from the body would be wiped on the server.
            QJsonObject expected = stored;
            expected.insert("Name", "New");
            EXPECT_EQ(bodyOf(sent[0]), expected);
            EXPECT_TRUE(server.requestsTo("/Playlists/p1").isEmpty());
        }
    }
}

TEST_F(MediaBrowserServiceTest, DeletingAPlaylistCountsAnySuccess)
{
    EXPECT_FALSE(valueOf(service->deletePlaylist("p1")));
    login();
    // Both statuses count here, whereas star() takes 200 only.
    for (const int status : {204, 200}) {
        SCOPED_TRACE(status);
        fake.authed("/Items/p1", TestHttpServer::Response{status, {}, "text/plain", {}});
        EXPECT_TRUE(valueOf(service->deletePlaylist("p1")));
    }
    ASSERT_EQ(server.requestsTo("/Items/p1").size(), 2);
    EXPECT_EQ(server.requestsTo("/Items/p1")[0].method, QHttpServerRequest::Method::Delete);
}

TEST_F(MediaBrowserServiceTest, EmbyPlaylistWritesAreNotRenewedOnUnauthorised)
{
    make(MusicServerType::emby);
    login();
    fake.authed("/Items/p1", noContent);
    // Unlike the favourites in the burst test, this refusal starts no login; the caller gets the
    // 401 and the count stays at the first login.
    fake.token = "revoked";
    auto outcome = finish(service->deletePlaylist("p1"));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(failureOf(outcome->error).value().statusCode(), 401);
    EXPECT_EQ(fake.logins, 1);
}

// --- Lyrics ---

TEST(MediaBrowserLyrics, TimeTagsAndLines)
{
    // 3'723'500 ms are 62 minutes and 3.5 s. The tag ends in a blank, which belongs to the
    // expected text.
    const struct
    {
        qint64 ms;
        const char *tag;
    } tags[] = {
        {75'432, "[01:15.432] "},
        {10, "[00:00.010] "},
        {7, "[00:00.007] "},
        {3'723'500, "[62:03.500] "}, // minutes do not wrap at the hour
        {0, "[00:00.000] "},
    };
    for (const auto &c : tags)
        EXPECT_EQ(lyricTimeTag(c.ms), c.tag) << c.ms;

    // The four entries cover timed, untimed, text missing and no object at all. Start is in ticks:
    // 754'321'000 are 75'432 ms and 100'000 are 10 ms. An entry without text keeps its tag, and
    // the bare string junk gives no line.
    const QJsonArray lines{QJsonObject{{"Text", "First"}, {"Start", 754'321'000.0}},
        QJsonObject{{"Text", "Untimed"}}, QJsonObject{{"Start", 100'000}}, QJsonValue("junk")};
    EXPECT_EQ(mediaBrowserLyricsToLrc(lines, "Start"), "[01:15.432] First\nUntimed\n[00:00.010] ");
    // Under the other key none of the entries has a time, so the tags go; the third line is empty
    // and leaves the closing line break.
    EXPECT_EQ(mediaBrowserLyricsToLrc(lines, "StartPositionTicks"), "First\nUntimed\n");
    EXPECT_EQ(mediaBrowserLyricsToLrc(QJsonArray{}, "Start"), "");
}

TEST(MediaBrowserVersion, OlderThanReadsLeadingDigitsAndPadsParts)
{
    // Parts are compared as numbers, so 10.10.1 is newer than 10.9.0. 10.9 counts as 10.9.0,
    // 13-beta as 13, and an empty version as older.
    const struct
    {
        const char *version;
        bool older;
    } cases[] = {
        {"10.8.13", true},
        {"10.9.0", false},
        {"10.9", false},
        {"10.10.1", false},
        {"10.11.0-rc1", false},
        {"10.9.0.1", false},
        {"10.8.13-beta", true},
        {"9", true},
        {"12.0.0", false},
        {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isVersionOlder(c.version, "10.9.0"), c.older) << c.version;
}

TEST_F(MediaBrowserServiceTest, JellyfinLyricsBehindTheVersionGate)
{
    login();
    fake.authed("/Audio/s1/Lyrics",
        TestHttpServer::Response{200,
            json(QJsonObject{{"Metadata", QJsonObject{{"IsSynced", true}}},
                {"Lyrics",
                    QJsonArray{QJsonObject{{"Text", "First line"}, {"Start", 125'000'000}},
                        QJsonObject{{"Text", "Second line"}, {"Start", 162'300'000}}}}})});
    const struct
    {
        std::optional<QString> version;
        // Only a version known to be below 10.9 holds the request back; with an unknown one the
        // server is still asked.
        bool asks;
    } cases[] = {{QString("10.8.13"), false}, {QString("10.9.0"), true}, {QString("10.10.1"), true},
        {std::nullopt, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.value_or("<none>").toStdString());
        server.clearRequests();
        setServerVersion(c.version);
        const auto found = valueOf(service->lyrics(LyricsQuery{"Artist", 1, {}, "s1", "Title"}));
        EXPECT_EQ(server.requestsTo("/Audio/s1/Lyrics").size(), c.asks ? 1 : 0);
        if (!c.asks) {
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        ASSERT_EQ(found.size(), 1);
        // 125'000'000 ticks are 12.5 s and 162'300'000 are 16.23 s.
        EXPECT_EQ(found[0],
            (LyricsInfo{QString("Title"), QString("Artist"), QString("s1"), "Jellyfin API",
                "[00:12.500] First line\n[00:16.230] Second line"}));
    }
}

TEST_F(MediaBrowserServiceTest, JellyfinLyricsFailuresGiveNoLyrics)
{
    login();
    ServiceLogCapture log;
    // A song without lyrics is a 404: quietly none.
    EXPECT_TRUE(valueOf(service->lyrics(LyricsQuery{"A", 1, {}, "s2", "T"})).isEmpty());
    // No route is registered for s2, so the test server's own 404 is what comes back, and it
    // leaves no log line; the 500 for s3 leaves one.
    EXPECT_FALSE(log.contains("failed to fetch lyrics: "));
    fake.authed("/Audio/s3/Lyrics", TestHttpServer::Response{500, "boom", "text/plain", {}});
    EXPECT_TRUE(valueOf(service->lyrics(LyricsQuery{"A", 1, {}, "s3", "T"})).isEmpty());
    EXPECT_EQ(log.count("failed to fetch lyrics: "), 1);
    EXPECT_FALSE(log.contains(fake.token));
}

TEST_F(MediaBrowserServiceTest, EmbyLyricsFromTheSubtitleStreamWithTheTokenInAHeader)
{
    make(MusicServerType::emby);
    login();
    // The media source id may carry the stream after a comma: ms 1,2 is source ms 1 and stream 2.
    // This is the path after decoding, hence the blank.
    const QString path = "/Items/s1/ms 1/Subtitles/2/Stream.js";
    fake.authed(path,
        TestHttpServer::Response{200,
            json(QJsonObject{{"TrackEvents",
                QJsonArray{
                    QJsonObject{{"Id", "1"}, {"Text", "First line"},
                        {"StartPositionTicks", 125'000'000}, {"EndPositionTicks", 162'300'000}},
                    QJsonObject{{"Id", "2"}, {"Text", "Plain"}}}}})});

    // No lyric stream named: no request.
    EXPECT_TRUE(valueOf(service->lyrics(LyricsQuery{"A", 1, QString("ms1"), "s1", "T"})).isEmpty());
    // Neither a source id without a comma nor a missing one names a stream, so there is nothing to
    // ask for.
    EXPECT_TRUE(valueOf(service->lyrics(LyricsQuery{"A", 1, {}, "s1", "T"})).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    const auto found = valueOf(service->lyrics(LyricsQuery{"A", 1, QString("ms 1,2"), "s1", "T"}));
    const auto sent = server.requestsTo(path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].query.isEmpty());
    EXPECT_EQ(sent[0].header("X-Emby-Token"), fake.token.toUtf8());
    ASSERT_EQ(found.size(), 1);
    // Plain has no start position and so gets no tag.
    EXPECT_EQ(found[0],
        (LyricsInfo{QString("T"), QString("A"), QString("s1"), "Emby API",
            "[00:12.500] First line\nPlain"}));

    // Emby's failures reach the lyric lookup.
    fake.authed(path, TestHttpServer::Response{500, "boom", "text/plain", {}});
    // The Jellyfin lookup above turns the same status into an empty list.
    auto outcome = finish(service->lyrics(LyricsQuery{"A", 1, QString("ms 1,2"), "s1", "T"}));
    EXPECT_TRUE(outcome->error);
}

// --- Factory ---

TEST_F(MediaBrowserServiceTest, TheFactoryCreatesTheClientOfEachKind)
{
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        SCOPED_TRACE(kindName(kind));
        ServerConfig config = configOf(kind, {"http://a/"});
        const auto created = serviceFor(config,
            MusicServiceClients{std::make_shared<HttpRequestClient>(),
                std::make_shared<HttpRequestClient>(), timers});
        // The factory returns the general interface; the cast shows that both kinds share one
        // client class, which isEmby() then tells apart.
        const auto *client = dynamic_cast<MediaBrowserService *>(created.get());
        ASSERT_TRUE(client);
        EXPECT_EQ(client->isEmby(), kind == MusicServerType::emby);
        EXPECT_EQ(created->serverType(), kind);
    }
}

// --- Lists and lookups ---

namespace {

const QString uid = FakeMediaBrowser::userId;

QString usersPath(const QString &rest)
{
    return "/Users/" + uid + "/" + rest;
}

// Decoded but in the order sent, so comparing it with an expected text also fixes the order of the
// keys.
QString queryText(const TestHttpServer::Request &request)
{
    return request.query.toString(QUrl::FullyDecoded);
}

// A list fixture: a logged-in service in front of a small generated library.
class MediaBrowserListTest : public MediaBrowserServiceTest
{
protected:
    // The section is set after the login because make() starts a new configuration. Without one no
    // library is chosen.
    void use(MusicServerType kind, std::optional<QString> section = std::nullopt)
    {
        make(kind);
        login();
        service->config().selectedSectionKey = section;
    }
    // The requests to `path`, the library-view lookups left aside.
    QList<TestHttpServer::Request> to(const QString &path) const { return server.requestsTo(path); }

    // 6 songs, 2 to an album, by 2 artists: albums a0 and a2 are by r0, a1 by r1. It is built
    // after the base fixture's fake and destroyed before it.
    FakeMediaLibrary library{fake, 6, 2, 2};
};

} // namespace

TEST_F(MediaBrowserListTest, QueriesOfEveryListKindAsTheServersTakeThem)
{
    using Kind = MusicServerType;
    struct Case
    {
        const char *name;
        Kind kind;
        std::optional<QString> section;
        // Takes the service as an argument because the table is filled before use() makes the one
        // for the case.
        std::function<void(MediaBrowserService &)> run;
        QString path;
        QString query;
    };
    const QString jellyfinSongFields = "AudioInfo,SortName,MediaSources,DateCreated,CanDelete";
    const QString embySongFields
        = "AudioInfo,SortName,MediaSources,DateCreated,ProductionYear,CanDelete";
    const QString songTail = "&ImageTypeLimit=1&EnableImageTypes=Primary";
    const QString artistHead = "SortBy=SortName&SortOrder=Ascending&Recursive=true"
                               "&Fields=PrimaryImageAspectRatio,SortName,BasicSyncInfo"
                               "&ImageTypeLimit=1";
    // Pages start at 1, so StartIndex is (page - 1) times the size, 200 for page 3 of 100. A size
    // of 0 drops the Limit. The texts pin names, order and case of the keys, which are not the
    // same from list to list.
    const Case cases[] = {
        {"albums, page 3 of 100, default sort", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) {
                AlbumListQuery q;
                q.size = 100;
                q.page = 3;
                valueOf(s.albums(q));
            },
            usersPath("Items"),
            "SortBy=DateCreated,SortName&SortOrder=Descending&IncludeItemTypes=MusicAlbum"
            "&Recursive=true&Fields=SortName,BasicSyncInfo,ChildCount,DateCreated"
            "&ImageTypeLimit=1&EnableImageTypes=Primary,Backdrop,Banner,Thumb&StartIndex=200"
            "&Limit=100"},
        {"albums, every filter, size 0, two sorts", Kind::emby, QString("lib1"),
            [](MediaBrowserService &s) {
                AlbumListQuery q;
                q.size = 0;
                q.keyword = "night";
                q.artistId = "r1";
                // False is a filter of its own and is sent; leaving it unset is what drops the
                // key.
                q.starred = false;
                q.genre = "g1";
                q.rating = 4; // not used
                // The range includes both ends and is written out year by year.
                q.years = DecadeRange{1990, 1992};
                // The order is that of the first sort, so the descending title does not show.
                // SortName appears twice: once for the title, once as the closing key of album
                // lists.
                q.sorts = {{Sort::artist, false}, {Sort::title, true}};
                valueOf(s.albums(q));
            },
            usersPath("Items"),
            "SortBy=Artist,SortName,SortName&SortOrder=Ascending&IncludeItemTypes=MusicAlbum"
            "&Recursive=true&Fields=BasicSyncInfo,DateCreated,ProductionYear&ImageTypeLimit=1"
            "&EnableImageTypes=Primary,Backdrop,Thumb&StartIndex=0&ParentId=lib1&artistIds=r1"
            "&SearchTerm=night&Years=1990,1991,1992&isFavorite=false&GenreIds=g1"},
        {"songs, album ascending sends no order", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) {
                SongListQuery q;
                // In contrast to the next case, neither SortBy nor SortOrder is sent here, and the
                // default newest-first order is not put in their place.
                q.sorts = {{Sort::album, false}};
                valueOf(s.songList(q));
            },
            usersPath("Items"),
            "IncludeItemTypes=Audio&Recursive=true&Fields=" + jellyfinSongFields
                + "&StartIndex=0&Limit=20" + songTail},
        {"songs, album descending, album id before the section", Kind::emby, QString("lib1"),
            [](MediaBrowserService &s) {
                SongListQuery q;
                q.page = 2;
                q.sorts = {{Sort::album, true}, {Sort::trackNumber, false}};
                // ParentId can hold one value; with an album given it is a1, and the chosen
                // library lib1 is left out.
                q.albumId = "a1";
                q.artistId = "r1";
                q.genre = "g1";
                q.starred = true;
                q.keyword = "blue";
                q.years = DecadeRange{2019, 2019};
                valueOf(s.songList(q));
            },
            usersPath("Items"),
            "IncludeItemTypes=Audio&Recursive=true&Fields=" + embySongFields
                + "&StartIndex=20&Limit=20" + songTail
                + "&SortBy=Album,ParentIndexNumber,IndexNumber,SortName&SortOrder=Descending"
                  "&isFavorite=true&SearchTerm=blue&Years=2019&ParentId=a1&ArtistIds=r1"
                  "&GenreIds=g1"},
        {"songs, the section narrows by default", Kind::jellyfin, QString("lib1"),
            [](MediaBrowserService &s) { valueOf(s.songList(SongListQuery{})); },
            usersPath("Items"),
            "IncludeItemTypes=Audio&Recursive=true&Fields=" + jellyfinSongFields
                + "&StartIndex=0&Limit=20" + songTail
                + "&SortBy=DateCreated&SortOrder=Descending&ParentId=lib1"},
        {"artists, Jellyfin ignores the genre", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) {
                ArtistListQuery q;
                q.page = 2;
                q.keyword = "lamps";
                // Has no trace in the query for Jellyfin; the same field gives GenreIds in the
                // Emby case below.
                q.genre = "g1";
                q.starred = true;
                valueOf(s.artists(q));
            },
            "/Artists",
            artistHead + "&StartIndex=20&EnableImageTypes=Primary,Backdrop,Banner,Thumb&userId="
                + uid + "&Limit=20&SearchTerm=lamps&isFavorite=true"},
        {"album artists, fixed pages of 500", Kind::emby, QString("lib1"),
            [](MediaBrowserService &s) {
                ArtistListQuery q;
                q.page = 2;
                // Has no effect: StartIndex and Limit go by 500.
                q.size = 7;
                q.genre = "g1";
                valueOf(s.albumArtists(q));
            },
            "/Artists/AlbumArtists",
            artistHead + "&StartIndex=500&EnableImageTypes=Primary,Backdrop,Banner,Thumb&userId="
                + uid + "&Limit=500&ParentId=lib1&GenreIds=g1"},
        {"genres, Jellyfin under the first music library", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.genres()); }, "/Genres",
            "SortBy=SortName&SortOrder=Ascending&Recursive=true&StartIndex=0"
            "&Fields=PrimaryImageAspectRatio,ItemCounts&userId="
                + uid + "&ParentId=lib1"},
        {"genres, Jellyfin under the chosen library", Kind::jellyfin, QString("lib2"),
            [](MediaBrowserService &s) { valueOf(s.genres()); }, "/Genres",
            "SortBy=SortName&SortOrder=Ascending&Recursive=true&StartIndex=0"
            "&Fields=PrimaryImageAspectRatio,ItemCounts&userId="
                + uid + "&ParentId=lib2"},
        {"genres, Emby", Kind::emby, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.genres()); }, "/Genres",
            "SortBy=SortName&SortOrder=Ascending&Recursive=true&StartIndex=0"
            "&IncludeItemTypes=MusicAlbum&userId="
                + uid + "&ParentId="},
        {"playlists, Jellyfin, default size", Kind::jellyfin, QString("lib1"),
            [](MediaBrowserService &s) { valueOf(s.playlists()); }, usersPath("Items"),
            "sortBy=SortName&sortOrder=Ascending&recursive=true&includeItemTypes=Playlist"
            "&fields=PrimaryImageAspectRatio,SortName,CanDelete&startIndex=0&mediaTypes=Audio"
            "&limit=20"},
        {"playlists, Emby, all", Kind::emby, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.playlists(0)); }, usersPath("Items"),
            "sortBy=SortName&sortOrder=Ascending&ParentId=&IncludeItemTypes=Playlist"
            "&Recursive=true&fields=BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,"
            "ProductionYear,Status,EndDate,Prefix&startIndex=0&ImageTypeLimit=1"
            "&EnableImageTypes=Primary,Backdrop,Thumb"},
        {"playlist songs, from the entry list", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) {
                // The title sort does not reach the query; page 2 of 50 starts at entry 50.
                valueOf(s.playlistSongs(PlaylistSongsQuery{"p1", 2, 50, {{Sort::title, false}}}));
            },
            "/Playlists/p1/Items",
            "fields=SortName,CanDelete,MediaSources,DateCreated&userId=" + uid
                + "&startIndex=50&limit=50"},
        {"playlist songs, shuffled: the first 300 entries", Kind::emby, std::nullopt,
            [](MediaBrowserService &s) {
                // Page 3 is not used: the shuffle draws on the first 300 entries in one request.
                valueOf(s.playlistSongs(PlaylistSongsQuery{"p1", 3, 50, {{Sort::random, false}}}));
            },
            "/Playlists/p1/Items",
            "fields=PrimaryImageAspectRatio,Overview,PremiereDate,ProductionYear,MediaSources,"
            "CanDelete&userId="
                + uid + "&startIndex=0&limit=300"},
        {"album songs, all in disc and track order", Kind::emby, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.albumSongs(AlbumSongsQuery{"a1"})); },
            usersPath("Items"),
            "ParentId=a1&IncludeItemTypes=Audio&Recursive=true&Fields=ItemCounts,"
            "PrimaryImageAspectRatio,BasicSyncInfo,CanDelete,MediaSourceCount,MediaSources,"
            "ProductionYear&SortBy=ParentIndexNumber,IndexNumber,SortName"},
        {"similar songs", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.similarSongs("s1")); }, "/Items/s1/Similar",
            "Limit=20&Fields=AudioInfo,SortName,MediaSources,DateCreated,CanDelete&userId=" + uid},
        {"audiobook next up", Kind::emby, std::nullopt,
            [](MediaBrowserService &s) { valueOf(s.audiobookNextUp("a1")); }, "/AudioBooks/NextUp",
            "AlbumId=a1&Fields=BasicSyncInfo,AudioInfo,SortName,MediaSources,DateCreated,"
            "ProductionYear,CanDelete,PrimaryImageAspectRatio&UserId="
                + uid + "&Limit=1&EnableTotalRecordCount=false"},
        {"Emby folders at the top", Kind::emby, QString("lib1"),
            [](MediaBrowserService &s) {
                // Without a folder the chosen library is the parent, and page 2 of 30 starts at
                // 30.
                valueOf(s.folders(FolderQuery{2, std::nullopt, 30, {}}));
            },
            usersPath("Items"),
            "ParentId=lib1&EnableImageTypes=Primary,Backdrop,Thumb&ImageTypeLimit=1"
            "&SortBy=IsFolder,SortName&StartIndex=30&Limit=30&Fields=BasicSyncInfo,"
            "ProductionYear,AudioInfo,SortName,MediaSources,DateCreated,ProductionYear,CanDelete"},
        {"delete songs", Kind::jellyfin, std::nullopt,
            [](MediaBrowserService &s) {
                EXPECT_TRUE(valueOf(s.deleteSongs({"a", "b", "c"})));
            },
            "/Items", "Ids=a,b,c"},
    };
    // The generated library has no routes for these, so they answer with an empty list; only the
    // query matters here.
    fake.authed("/Genres", TestHttpServer::Response{200, R"({"Items":[]})"});
    fake.authed("/Playlists/p1/Items", TestHttpServer::Response{200, R"({"Items":[]})"});
    fake.authed("/Items/s1/Similar", TestHttpServer::Response{200, R"({"Items":[]})"});
    fake.authed("/AudioBooks/NextUp", TestHttpServer::Response{200, R"({"Items":[]})"});
    fake.authed("/Items", noContent);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.kind, c.section);
        c.run(*service);
        const auto requests = to(c.path);
        // Requests to other paths, such as the library views looked up on the way, do not count.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(queryText(requests[0]), c.query);
        EXPECT_EQ(FakeMediaBrowser::tokenOf(requests[0]), fake.token);
    }
}

TEST_F(MediaBrowserListTest, EverySortKeyBecomesItsServerText)
{
    // Star time and id have no server key of their own here and fall back to the name.
    const struct
    {
        Sort sort;
        const char *text;
    } cases[] = {
        {Sort::random, "Random"},
        {Sort::recentAdd, "DateCreated"},
        {Sort::productionYear, "PremiereDate,ProductionYear"},
        {Sort::recentPlay, "DatePlayed"},
        {Sort::oftenPlay, "PlayCount"},
        {Sort::title, "SortName"},
        {Sort::album, "Album"},
        {Sort::artist, "Artist"},
        {Sort::rating, "CommunityRating"},
        {Sort::starTime, "SortName"},
        {Sort::id, "SortName"},
        {Sort::trackNumber, "ParentIndexNumber,IndexNumber,SortName"},
    };
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        use(kind);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + " " + c.text);
            server.clearRequests();
            SongListQuery songs;
            // Descending for the songs because a song list sorted by album ascending sends no
            // SortBy that could be checked.
            songs.sorts = {{c.sort, true}};
            valueOf(service->songList(songs));
            AlbumListQuery albums;
            albums.sorts = {{c.sort, false}};
            valueOf(service->albums(albums));
            const auto requests = to(usersPath("Items"));
            ASSERT_EQ(requests.size(), 2);
            EXPECT_EQ(q(requests[0], "SortBy"), c.text);
            EXPECT_EQ(q(requests[0], "SortOrder"), "Descending");
            // Album lists close with SortName even where the key is SortName already, as for the
            // title.
            EXPECT_EQ(q(requests[1], "SortBy"), QString(c.text) + ",SortName");
            EXPECT_EQ(q(requests[1], "SortOrder"), "Ascending");
        }
    }
}

TEST_F(MediaBrowserListTest, PagesMapTheItemsAndCarryTheTotal)
{
    use(MusicServerType::jellyfin, QString("lib1"));
    SongListQuery songs;
    songs.size = 4;
    songs.page = 2;
    const PagedResult<Song> page = valueOf(service->songList(songs));
    // Page 2 of 4 starts at index 4, so of the 6 songs the last two are left.
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].id, "s00004");
    EXPECT_EQ(page.items[0].sectionId, "lib1");
    EXPECT_EQ(page.items[0].serverId, configId);
    EXPECT_EQ(page.total, 6);
    EXPECT_EQ(page.page, 2);
    EXPECT_EQ(page.pageSize, 4);

    const PagedResult<Song> album = valueOf(service->albumSongs(AlbumSongsQuery{"a1"}));
    EXPECT_EQ(album.items.size(), 2);
    EXPECT_EQ(album.page, 1);
    // 0 stands for no limit: an album is fetched whole.
    EXPECT_EQ(album.pageSize, 0);

    const PagedResult<Artist> albumArtists = valueOf(service->albumArtists(ArtistListQuery{}));
    EXPECT_EQ(albumArtists.items.size(), 2);
    EXPECT_EQ(albumArtists.pageSize, 500);
    // r0 is the one favourite of the generated artists; the flag has no date, so the clock's time
    // is taken, in local time.
    EXPECT_EQ(albumArtists.items[0].starred, timers->now().toLocalTime());

    // A Jellyfin genre filter answers an empty first page without asking.
    server.clearRequests();
    songs.genre = "g1";
    EXPECT_EQ(valueOf(service->songList(songs)), PagedResult<Song>::empty(4));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MediaBrowserListTest, AnUnreadableItemIsLeftOutAndThePageStands)
{
    use(MusicServerType::emby);
    // The library is edited after its routes are set up, which works because they read the lists
    // on each request. A song needs UserData, an album the favourite flag in it.
    library.songs[1].remove("UserData");
    library.albums[0].insert("UserData", QJsonObject{});
    ServiceLogCapture log;
    const PagedResult<Song> songs = valueOf(service->songList(SongListQuery{}));
    EXPECT_EQ(songs.items.size(), 5);
    // The total is the server's count and stays at 6, so it can be larger than the number of items
    // read.
    EXPECT_EQ(songs.total, 6);
    const PagedResult<Album> albums = valueOf(service->albums(AlbumListQuery{}));
    EXPECT_EQ(albums.items.size(), 2);
    EXPECT_EQ(log.count("item left out"), 2);
    EXPECT_TRUE(log.contains("s00001"));
}

TEST_F(MediaBrowserListTest, SearchGathersPagesUntilTheTotalOrAShortPage)
{
    // Pages hold 500: 1200 matches need 500, 500 and 200. At 500 the total is reached with the
    // first page, and 501 needs a second for one song. No match still costs one request.
    const struct
    {
        int matches;
        int pages;
    } cases[] = {{1200, 3}, {500, 1}, {501, 2}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.matches);
        // A server of its own per case, since the song count is set when the library is built. The
        // service from the round before is replaced before it could be used.
        TestHttpServer own;
        FakeMediaBrowser ownFake{own};
        FakeMediaLibrary big{ownFake, c.matches, 1, 3};
        make(MusicServerType::jellyfin, {own.baseUrl() + "/"});
        ASSERT_TRUE(valueOf(service->loginStep()));
        own.clearRequests();
        const SearchResult result = valueOf(service->search(SearchQuery{"Song"}));
        EXPECT_EQ(result.songs.size(), c.matches);
        EXPECT_EQ(result.albums.size(), 0); // album names do not hold "Song"
        EXPECT_EQ(result.artists.size(), 0);
        int songPages = 0;
        // Songs and albums share the path, so only the requests for Audio are counted.
        for (const auto &r : own.requestsTo(usersPath("Items")))
            songPages += q(r, "IncludeItemTypes") == "Audio";
        EXPECT_EQ(songPages, c.pages);
        const auto artists = own.requestsTo("/Artists");
        ASSERT_EQ(artists.size(), 1);
        EXPECT_FALSE(artists[0].query.hasQueryItem("Limit"));
    }
}

TEST_F(MediaBrowserListTest, LibrarySectionsKeepTheMusicLibrariesOfTheKind)
{
    // Emby keeps music and audiobook libraries, Jellyfin music alone; the films library is dropped
    // for both.
    const struct
    {
        MusicServerType kind;
        QStringList keys;
    } cases[] = {{MusicServerType::emby, {"lib1", "lib2"}}, {MusicServerType::jellyfin, {"lib1"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        use(c.kind);
        QStringList keys;
        for (const MSSection &s : valueOf(service->librarySections()))
            keys << s.key;
        EXPECT_EQ(keys, c.keys);
        // The sections are stored in the configuration with one save, and the later lookups are
        // spared once they are known.
        EXPECT_EQ(saves, 1);
        ASSERT_TRUE(service->config().sections);
        EXPECT_EQ(MSSection::listFromJson(*service->config().sections).size(), c.keys.size());
        // Known now: the next lists do not ask again, a forced call does.
        valueOf(service->albums(AlbumListQuery{}));
        valueOf(service->librarySections());
        EXPECT_EQ(to(usersPath("Views")).size(), 1);
        valueOf(service->librarySections(true));
        EXPECT_EQ(to(usersPath("Views")).size(), 2);
    }

    // No music library: nothing stored, genres and the top folder level are empty.
    use(MusicServerType::emby);
    // Assigned after use(), so this service has not yet seen the generated views and asks for
    // these.
    library.views = {QJsonObject{{"Id", "v"}, {"Name", "Films"}, {"CollectionType", "movies"}}};
    EXPECT_TRUE(valueOf(service->librarySections()).isEmpty());
    EXPECT_FALSE(service->config().sections);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(valueOf(service->genres()).isEmpty());
    const PagedResult<FolderEntry> top = valueOf(service->folders(FolderQuery{}));
    EXPECT_TRUE(top.items.isEmpty());
    EXPECT_EQ(top.total, 0);
    EXPECT_TRUE(to("/Genres").isEmpty());
    EXPECT_TRUE(server.requestsTo(usersPath("Items")).isEmpty());
}

TEST_F(MediaBrowserListTest, EmbyFoldersMixSongsAndFolders)
{
    use(MusicServerType::emby);
    fake.authed(usersPath("Items"),
        TestHttpServer::Response{200,
            json(QJsonObject{{"TotalRecordCount", 4},
                {"Items",
                    QJsonArray{QJsonObject{{"Id", "f1"}, {"Name", "Rock"}, {"IsFolder", true}},
                        library.songs[0], QJsonObject{{"Id", "x"}, {"Type", "Photo"}},
                        QJsonObject{{"Id", "f2"}, {"IsFolder", true}}}}})});
    const PagedResult<FolderEntry> page = valueOf(service->folders(FolderQuery{1, "lib1", 20, {}}));
    // Of the four items the folder and the song remain; the photo is neither, and the second
    // folder has no name. The total stays at the 4 the server gave.
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(std::get<MediaFolder>(page.items[0]).title, "Rock");
    EXPECT_EQ(std::get<Song>(page.items[1]).id, "s00000");
    EXPECT_EQ(page.total, 4);

    // Jellyfin has no folder listing.
    use(MusicServerType::jellyfin);
    // An error and not an empty page, so a caller can tell the two apart.
    EXPECT_TRUE(finish(service->folders(FolderQuery{}))->error);
}

TEST_F(MediaBrowserListTest, PlaylistEntriesCarryTheirEntryIdsInEveryOrder)
{
    QJsonArray entries;
    for (int i = 0; i < 5; ++i) {
        QJsonObject song = library.songs[i];
        // The entry id belongs to the place in the playlist, not to the song; the reader turns it
        // into removeId.
        song.insert("PlaylistItemId", QString("e%1").arg(i));
        entries.append(song);
    }
    fake.authed("/Playlists/p1/Items",
        TestHttpServer::Response{
            200, json(QJsonObject{{"Items", entries}, {"TotalRecordCount", 5}})});
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        SCOPED_TRACE(kindName(kind));
        use(kind);
        const PagedResult<Song> ordered
            = valueOf(service->playlistSongs(PlaylistSongsQuery{"p1", 1, 20, {}}));
        QStringList ids;
        for (const Song &s : ordered.items)
            ids << s.removeId.value_or("");
        EXPECT_EQ(ids, (QStringList{"e0", "e1", "e2", "e3", "e4"}));
        EXPECT_EQ(ordered.total, 5);

        // The shuffled list does not go by the page: page 2 still gives the five entries, and
        // without a total. The order is random, so the ids are sorted before comparing.
        const PagedResult<Song> shuffled = valueOf(
            service->playlistSongs(PlaylistSongsQuery{"p1", 2, 20, {{Sort::random, false}}}));
        QStringList shuffledIds;
        for (const Song &s : shuffled.items)
            shuffledIds << s.removeId.value_or("");
        shuffledIds.sort();
        EXPECT_EQ(shuffledIds, ids);
        EXPECT_FALSE(shuffled.total);
    }

    // Removing an entry without an id is refused before any request.
    server.clearRequests();
    PlaylistChange change;
    change.playlistId = "p1";
    // One empty id refuses the whole change; e1 is not removed either.
    change.entryIdsToRemove = {"e1", ""};
    EXPECT_FALSE(valueOf(service->changePlaylistItems(change)));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MediaBrowserListTest, LookupsByIdAndTheirStatusRules)
{
    use(MusicServerType::jellyfin);
    // The path says s1 but the answer is song 1 with the id s00001, so the test shows that the id
    // comes from the answer.
    fake.authed(usersPath("Items/s1"), TestHttpServer::Response{200, json(library.songs[1])});
    fake.authed(usersPath("Items/a0"), TestHttpServer::Response{200, json(library.albums[0])});
    fake.authed(
        usersPath("Items/gone"), TestHttpServer::Response{404, "Not Found", "text/plain", {}});
    fake.authed(usersPath("Items/odd"), noContent);
    fake.authed(usersPath("Items/p1"),
        TestHttpServer::Response{200, R"({"Id":"p1","Name":"Road","ChildCount":2})"});
    EXPECT_EQ(valueOf(service->songInfo("s1"))->id, "s00001");
    EXPECT_EQ(valueOf(service->albumDetail("a0"))->coverArtId, "a0");
    // A success without an item, here a 204, is an empty result; the 404 is an error.
    EXPECT_FALSE(valueOf(service->albumDetail("odd")));
    EXPECT_FALSE(valueOf(service->songInfo("odd")));
    const auto missing = finish(service->songInfo("gone"));
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(failureOf(missing->error)->statusCode(), 404);
    const std::optional<Playlist> playlist = valueOf(service->playlistInfo("p1"));
    EXPECT_EQ(playlist->owner, "alice");
    EXPECT_EQ(playlist->songCount, 2);
    // Jellyfin has no audiobook resume: nothing is asked.
    server.clearRequests();
    EXPECT_FALSE(valueOf(service->audiobookNextUp("a0")));
    EXPECT_TRUE(server.requests().isEmpty());

    // Logged out: similar songs and deleting answer at once.
    service->setLoggedIn(false);
    EXPECT_TRUE(valueOf(service->similarSongs("s1")).isEmpty());
    EXPECT_FALSE(valueOf(service->deleteSongs({"s1"})));
    EXPECT_TRUE(valueOf(service->genres()).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MediaBrowserListTest, ArtistDetailKeepsTheArtistWhateverItsSimilarArtistsDo)
{
    const QByteArray similar = json(QJsonObject{{"Items", QJsonArray{library.artists[1]}}});
    // The artist and the similar artists are two requests. When the second fails or answers 204,
    // similarArtists stays unset and the artist stands; when the first answers 204, the artist
    // still carries the id asked for, with an empty name.
    const struct
    {
        const char *name;
        TestHttpServer::Response item;
        TestHttpServer::Response similar;
        QString artistName;
        std::optional<int> similarCount;
    } cases[] = {
        {"both answer", {200, json(library.artists[0])}, {200, similar}, "Artist 0", 1},
        {"similar fails", {200, json(library.artists[0])}, {500, "boom", "text/plain", {}},
            "Artist 0", std::nullopt},
        {"similar answers 204", {200, json(library.artists[0])}, noContent, "Artist 0",
            std::nullopt},
        {"item answers 204", noContent, {200, similar}, "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        use(MusicServerType::emby);
        fake.authed(usersPath("Items/r0"), c.item);
        fake.authed("/Artists/r0/Similar", c.similar);
        const std::optional<Artist> artist = valueOf(service->artistDetail("r0"));
        ASSERT_TRUE(artist);
        EXPECT_EQ(artist->itemId, "r0");
        EXPECT_EQ(artist->name, c.artistName);
        EXPECT_EQ(artist->serverType, "emby");
        // Turned into a count so that an unset list, nullopt, differs from an empty one, 0.
        EXPECT_EQ(artist->similarArtists ? std::optional<int>(artist->similarArtists->size())
                                         : std::nullopt,
            c.similarCount);
        const auto asked = server.requestsTo("/Artists/r0/Similar");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(queryText(asked[0]),
            "limit=20&Fields=BasicSyncInfo,SortName,Overview,PrimaryImageAspectRatio");
    }

    // An error of the item request fails the lookup.
    fake.authed(usersPath("Items/r0"), TestHttpServer::Response{500, "boom", "text/plain", {}});
    EXPECT_TRUE(finish(service->artistDetail("r0"))->error);
}

TEST_F(MediaBrowserListTest, EmbyAudiobookNextUpIsTheFirstItem)
{
    use(MusicServerType::emby);
    fake.authed("/AudioBooks/NextUp", TestHttpServer::Response{200, R"({"Items":[]})"});
    EXPECT_FALSE(valueOf(service->audiobookNextUp("a0")));
    fake.authed("/AudioBooks/NextUp",
        TestHttpServer::Response{
            200, json(QJsonObject{{"Items", QJsonArray{library.songs[3], library.songs[4]}}})});
    EXPECT_EQ(valueOf(service->audiobookNextUp("a0"))->id, "s00003");
}

TEST_F(MediaBrowserListTest, ServerInformationWithTheScanStateForAdministrators)
{
    // The guide task runs as well, so the reader has to go by the key RefreshLibrary; the case
    // with another running task checks the reverse.
    const QJsonArray running = QJsonDocument::fromJson(R"([
        {"Key":"RefreshGuide","State":"Running"},
        {"Key":"RefreshLibrary","State":"Running","LastExecutionResult":
            {"StartTimeUtc":"2025-05-01T03:00:00.0000000Z","Status":"Completed"}}])")
                                   .array();
    // No LastExecutionResult, so there is no time of a last scan.
    const QJsonArray idleNeverRan
        = QJsonDocument::fromJson(R"([{"Key":"RefreshLibrary","State":"Idle"}])").array();
    const QJsonArray otherTasks
        = QJsonDocument::fromJson(R"([{"Key":"CleanCache","State":"Running"}])").array();
    // The same instant as StartTimeUtc above; QDateTime compares instants, so the zone of the
    // result does not matter.
    const QDateTime start(QDate(2025, 5, 1), QTime(3, 0), Qt::UTC);
    const struct
    {
        const char *name;
        MusicServerType kind;
        bool admin;
        QJsonArray tasks;
        bool scanning;
        std::optional<QDateTime> lastScan;
        // 0 for the account that is no administrator: its tasks are not asked for, so the fake's
        // 403 is not met.
        int taskRequests;
    } cases[] = {
        {"non-administrator", MusicServerType::jellyfin, false, running, false, std::nullopt, 0},
        {"running scan", MusicServerType::emby, true, running, true, start, 1},
        {"idle, never ran", MusicServerType::jellyfin, true, idleNeverRan, false, std::nullopt, 1},
        {"no library task", MusicServerType::emby, true, otherTasks, false, std::nullopt, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.kind, QString("lib1"));
        library.admin = c.admin;
        library.tasks = c.tasks;
        library.version = c.kind == MusicServerType::emby ? "4.8.11.0" : "10.11.11";
        ServiceLogCapture log;
        const MusicServerInfo info = valueOf(service->serverInfo());
        EXPECT_EQ(info.type, c.kind == MusicServerType::emby ? "Emby" : "Jellyfin");
        EXPECT_EQ(info.serverVersion, library.version);
        ASSERT_TRUE(info.scanStatus);
        // The count is the total of the song list request checked below, which asks for a single
        // item in random order for the sake of that total.
        EXPECT_EQ(info.scanStatus->count, 6);
        EXPECT_EQ(info.scanStatus->scanning, c.scanning);
        EXPECT_EQ(info.scanStatus->lastScan, c.lastScan);
        EXPECT_EQ(info.scanStatus->folderCount, 0);
        EXPECT_EQ(server.requestsTo("/ScheduledTasks").size(), c.taskRequests);
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(service->user(), (MSUser{"alice", c.admin}));
        // Stored in the configuration, sections fetched again.
        EXPECT_EQ(service->config().info, info.toJson());
        EXPECT_EQ(to(usersPath("Views")).size(), 1);
        EXPECT_GE(saves, 1);
        const auto counts = to(usersPath("Items"));
        ASSERT_EQ(counts.size(), 1);
        EXPECT_EQ(queryText(counts[0]),
            QString("SortBy=Random&SortOrder=Ascending&IncludeItemTypes=Audio&Recursive=true"
                    "&Fields=AudioInfo,SortName,MediaSources,DateCreated")
                + (c.kind == MusicServerType::emby ? ",ProductionYear" : "")
                + "&StartIndex=0&Limit=1&ImageTypeLimit=1&EnableImageTypes=Primary&ParentId=lib1");
    }
}

TEST_F(MediaBrowserListTest, ServerInformationSurvivesFailingSideRequests)
{
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        SCOPED_TRACE(kindName(kind));
        use(kind);
        // An administrator, so that the task request is made and its failure met.
        library.admin = true;
        fake.authed("/ScheduledTasks", TestHttpServer::Response{500, "boom", "text/plain", {}});
        fake.authed("/System/Info", TestHttpServer::Response{500, "boom", "text/plain", {}});
        ServiceLogCapture log;
        const MusicServerInfo info = valueOf(service->serverInfo());
        // A failed version request leaves the version unset, and a failed task request means not
        // scanning; the song count comes from another route and is still right.
        EXPECT_FALSE(info.serverVersion);
        EXPECT_EQ(info.scanStatus->count, 6);
        EXPECT_FALSE(info.scanStatus->scanning);
        EXPECT_EQ(log.count(kind == MusicServerType::emby ? "failed to fetch scheduled tasks: "
                                                          : "failed to fetch scan status"),
            1);
    }
    // The user lookup is needed: its failure fails the operation.
    use(MusicServerType::jellyfin);
    fake.authed("/Users/" + uid, TestHttpServer::Response{500, "boom", "text/plain", {}});
    EXPECT_TRUE(finish(service->serverInfo())->error);
}
