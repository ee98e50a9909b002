/*
 * Checks how a music service is built for a server configuration, how it stays tied to that
 * configuration while a settings group stores it, replaces it or is destroyed, and what each
 * server kind derives from a credential. Most tests make a detached ServerConfig with configOf,
 * obtain its service from serviceFor, then change one side and read the other. Calling putServer
 * after serviceFor moves the service over to the stored entry, so the order of these two calls is
 * part of what is tested. The last tests cover the throttle window and the mapping of error types
 * to codes and texts.
 */
#include "service/audio_station/audio_station_service.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "service/throttle.h"
#include "service/unsupported_music_service.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Builds new clients and a new manual clock at each call, so services from different calls share
// none of them. The two HTTP clients are separate objects, which lets a test tell client() from
// secondClient() by pointer.
MusicServiceClients plainClients()
{
    return {std::make_shared<HttpRequestClient>(), std::make_shared<HttpRequestClient>(),
        std::make_shared<ManualClock>()};
}

// Every row gets the same credential, Navidrome token included, so the user column shows where
// each kind looks. Navidrome answers "nd-alice" as admin from the token, Audio Station answers the
// login name "alice" without admin rights, and the other kinds answer no user even though both
// names are at hand.
TEST(MusicServiceFactory, CreatesOneServicePerKindWithItsProbeAndUser)
{
    struct Case
    {
        MusicServerType type;
        QString pingPath;
        std::optional<MSUser> user;
    };
    // An empty pingPath means the probe adds no path of its own. A new server kind needs a row
    // here with its probe path and its expected user.
    const Case cases[] = {
        {MusicServerType::subsonic, "rest/ping", std::nullopt},
        {MusicServerType::navidrome, "", MSUser{"nd-alice", true}},
        {MusicServerType::jellyfin, "System/Ping", std::nullopt},
        {MusicServerType::emby, "System/Ping", std::nullopt},
        {MusicServerType::audioStation, "webman/pingpong.cgi?quickconnect=true",
            MSUser{"alice", false}},
        {MusicServerType::plex, "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        ServerCredential credential = credentialOf("alice", "secret");
        NavidromeToken token;
        token.username = "nd-alice";
        token.isAdmin = true;
        credential.navidromeToken = token;
        ServerConfig config = configOf(c.type, {"http://a/"}, credential);
        // Kept in a variable because the pointers are compared with the service's own further
        // down; a second plainClients() call would give different objects.
        const auto clients = plainClients();
        const auto service = serviceFor(config, clients);
        // Asserted, not just expected, because the checks after it dereference the pointer.
        ASSERT_TRUE(service);
        EXPECT_EQ(service->serverType(), c.type);
        EXPECT_EQ(service->pingRequest().path, c.pingPath);
        EXPECT_EQ(service->user(), c.user);
        EXPECT_FALSE(service->loggedIn());
        EXPECT_EQ(service->hostIndex(), 0);
        EXPECT_FALSE(service->sessionExpiry());
        EXPECT_EQ(service->client(), clients.client);
        EXPECT_EQ(service->secondClient(), clients.secondClient);
        // Created once: the second call answers the stored service.
        EXPECT_EQ(serviceFor(config, clients), service);
        EXPECT_EQ(service->toJson().value("type").toString(), enumName(c.type));
    }
}

// The Navidrome user is read from the login token and not from the configured user name, so before
// a login the result is an empty optional.
TEST(MusicServiceFactory, NavidromeWithoutTokenHasNoUser)
{
    ServerConfig config = configOf(MusicServerType::navidrome, {"http://a/"});
    EXPECT_FALSE(serviceFor(config, plainClients())->user());
}

// Operations a kind lacks behave in one of two ways: they end with UnsupportedOperationError, or
// they succeed with an empty answer that callers can show as it is. This test holds one example of
// each.
TEST(MusicServiceFactory, PlaceholderOperationsReportUnsupported)
{
    ServerConfig config = configOf(MusicServerType::plex, {"http://a/"});
    const auto service = serviceFor(config, plainClients());
    // Plex has no radio stations.
    const auto stations = start(service->radioStations(RadioStationQuery{}));
    // The wait is asserted because the error is read right after it, and rethrow_exception needs
    // an exception to be there. Rethrowing is what lets the test check the type behind the
    // exception pointer.
    ASSERT_TRUE(spinUntil([&] { return stations->done; }));
    EXPECT_THROW(std::rethrow_exception(stations->error), UnsupportedOperationError);
    // The operations with a neutral answer give it.
    const auto similar = start(service->similarSongs("1"));
    ASSERT_TRUE(spinUntil([&] { return similar->done; }));
    // The value is tested for presence first, so an operation that ended in an error fails the
    // check instead of being dereferenced.
    EXPECT_TRUE(similar->value && similar->value->isEmpty());
}

// Three rules for putServer are checked in turn: login results gathered before the first put are
// carried over, a later put takes the caller's values as they are, and results are dropped when
// the password no longer matches.
TEST(MusicService, LoginStateOfADetachedConfigurationSurvivesPutServer)
{
    MusicServerSettings settings;
    ServerConfig config = configOf(MusicServerType::subsonic, {"http://a/"});
    const auto service = serviceFor(config, plainClients());
    // What a login writes before the configuration is added.
    service->credential()->useLegacyPassword = true;
    service->credential()->userId = QStringLiteral("u-7");
    service->config().info = Json{{"serverVersion", "1.2"}};

    // putServer returns a reference to the stored entry. The address comparison below proves that
    // the service now works on this very object, so later writes on either side are seen by the
    // other.
    ServerConfig &live = settings.putServer(config);
    EXPECT_TRUE(live.currentCredential()->useLegacyPassword);
    EXPECT_EQ(live.currentCredential()->userId, "u-7");
    EXPECT_EQ(live.info, (Json{{"serverVersion", "1.2"}}));
    EXPECT_EQ(&service->config(), &live);

    // Once stored, a configuration put again keeps what it says; nothing stale comes back.
    ServerConfig changed = live;
    changed.currentCredential()->userId.reset();
    changed.currentCredential()->useLegacyPassword = false;
    // The cleared user id and flag must stay cleared. If the carry-over of the first put ran again
    // here, the old "u-7" would return and a reset login could never be stored.
    ServerConfig &again = settings.putServer(changed);
    EXPECT_FALSE(again.currentCredential()->userId);
    EXPECT_FALSE(service->credential()->useLegacyPassword);

    // A login won with another password is not handed to a configuration with a new one.
    ServerConfig other = configOf(MusicServerType::subsonic, {"http://b/"});
    const auto otherService = serviceFor(other, plainClients());
    otherService->credential()->userId = QStringLiteral("u-8");
    // The password changes after the service has recorded "u-8", so the recorded login and the
    // configuration being put disagree on it. That mismatch is what keeps the user id out of the
    // stored entry.
    other.currentCredential()->password = QStringLiteral("changed");
    EXPECT_FALSE(settings.putServer(other).currentCredential()->userId);
}

// The service follows the stored entry while the group lives and falls back to a configuration of
// its own once the group is destroyed. The inner blocks set the exact moment at which each group
// ends.
TEST(MusicService, AServiceOutlivingItsSettingsGroupWorksOnItsOwnCopy)
{
    ServerConfig config = configOf(MusicServerType::subsonic, {"http://a/"});
    const auto service = serviceFor(config, plainClients());
    {
        auto settings = std::make_unique<MusicServerSettings>();
        // The nickname is set after the put and on the returned reference, so reading it through
        // the service shows that the service looks at the stored entry and not at the local
        // variable.
        settings->putServer(config).nickname = QStringLiteral("stored");
        EXPECT_EQ(service->config().nickname, QStringLiteral("stored"));
        // A copy of the group going away changes nothing.
        {
            // The copy holds an entry with the same id as the original. A group that detached
            // services by id alone when destroyed would cut this one off from the original that is
            // still alive.
            const MusicServerSettings copy = *settings;
        }
        EXPECT_EQ(service->config().nickname, QStringLiteral("stored"));
    }
    // A request that ends after the app's parts are gone reads no freed group.
    EXPECT_EQ(service->config().id, config.id);
    // A null settings pointer marks a configuration that belongs to no group; a pointer left from
    // before would refer to freed memory.
    EXPECT_EQ(service->config().settings, nullptr);
}

// A request that is still running when the app's settings go (a page's load at quit) goes on
// with a copy of the configuration, not with the destroyed group.
TEST(MusicService, OutlivesTheSettingsThatHeldItsConfiguration)
{
    // Held by pointer so that reset() can destroy the group at a chosen point while the local
    // service variable keeps the service alive.
    auto settings = std::make_unique<MusicServerSettings>();
    ServerConfig config = configOf(MusicServerType::subsonic, {"http://a/"});
    const auto service = serviceFor(config, plainClients());
    ServerConfig &live = settings->putServer(config);
    // The stored entry now refers to the service, as it does in normal use, so the teardown has
    // this link to deal with as well.
    live.service = service;
    live.currentCredential()->userId = QStringLiteral("u-9");
    ASSERT_EQ(&service->config(), &live);
    settings.reset();
    EXPECT_EQ(service->config().id, config.id);
    EXPECT_EQ(service->config().currentCredential()->userId, "u-9");
    EXPECT_EQ(service->config().settings, nullptr);
    // The surviving copy belongs to the service, so it must not refer back to it: a shared pointer
    // there would keep the service alive for good.
    EXPECT_EQ(service->config().service, nullptr);
}

// Each secret is a distinct text, so a failure names the one that leaked. All of them are set for
// every kind, including kinds that do not use them, because a description must not show an unused
// secret either.
TEST(MusicService, RequestDescriptionCarriesNoCredential)
{
    for (const MusicServerType type :
        {MusicServerType::subsonic, MusicServerType::navidrome, MusicServerType::jellyfin,
            MusicServerType::emby, MusicServerType::audioStation, MusicServerType::plex}) {
        SCOPED_TRACE(enumName(type).toStdString());
        ServerCredential credential = credentialOf("alice", "pw-secret-1");
        credential.token = QStringLiteral("tok-secret-2");
        NavidromeToken token;
        token.token = QStringLiteral("jwt-secret-3");
        token.subsonicToken = QStringLiteral("st-secret-4");
        token.subsonicSalt = QStringLiteral("salt-secret-5");
        credential.navidromeToken = token;
        ServerConfig config = configOf(type, {"http://a/"}, credential);
        const auto service = serviceFor(config, plainClients());
        const QVariantMap description = service->toJson();
        QVariantMap values = description;
        // This entry holds a callable, which has no JSON form, so it is taken out before the map
        // becomes text.
        values.remove("tokenRefresh"); // the renewal operation, no value
        const QString text = QString::fromUtf8(QJsonDocument::fromVariant(values).toJson());
        // Guards the search that follows: without this entry the secrets would be absent simply
        // because the credential was not described at all.
        EXPECT_TRUE(text.contains("credentialData")) << text.toStdString();
        for (const char *secret :
            {"pw-secret-1", "tok-secret-2", "jwt-secret-3", "st-secret-4", "salt-secret-5"})
            EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;

        // A new credential is told apart from the old one: the digests differ where the values
        // they stand for differ.
        const HttpHeaders oldHeaders = service->authHeaders();
        // The password, the token and the JWT are all replaced because the kinds build their login
        // data and headers from different ones. Changing a single one would leave some kinds with
        // an unchanged digest.
        service->credential()->password = QStringLiteral("pw-new");
        service->credential()->token = QStringLiteral("tok-new");
        service->credential()->navidromeToken->token = QStringLiteral("jwt-new");
        const QVariantMap renewed = service->toJson();
        EXPECT_NE(renewed.value("credentialData"), description.value("credentialData"));
        // Compares two yes/no answers: the header digest may stay equal exactly when the real
        // headers stay equal. A kind whose headers ignore the changed values must keep its digest,
        // and a changed header must show up in it.
        EXPECT_EQ(renewed.value("credentialHeader") == description.value("credentialHeader"),
            service->authHeaders() == oldHeaders);
    }
}

// With three hosts, index 1 selects the second. Index 5 is out of range, so the first host is used
// and the index reads 0 afterwards instead of staying at 5. An empty host list gives an empty
// address.
TEST(MusicService, BaseUrlFollowsHostIndex)
{
    ServerConfig config
        = configOf(MusicServerType::subsonic, {"http://a/", "http://b/", "http://c/"});
    const auto service = serviceFor(config, plainClients());
    service->setHostIndex(1);
    EXPECT_EQ(service->baseUrl(), "http://b/");
    service->setHostIndex(5);
    EXPECT_EQ(service->baseUrl(), "http://a/");
    EXPECT_EQ(service->hostIndex(), 0);

    ServerConfig bare = configOf(MusicServerType::subsonic, {});
    EXPECT_EQ(serviceFor(bare, plainClients())->baseUrl(), "");
}

TEST(MusicService, SectionIdAndDescriptionWithoutCredential)
{
    ServerConfig config = configOf(MusicServerType::plex, {"http://a/"});
    const auto service = serviceFor(config, plainClients());
    EXPECT_EQ(service->sectionId(), "default");
    service->config().selectedSectionKey = "7";
    EXPECT_EQ(service->sectionId(), "7");

    // No credential goes with this user name. The description must still list the same four keys,
    // with null for the two credential entries, so that readers need not test whether a key
    // exists.
    service->config().username = "nobody";
    const QVariantMap description = service->toJson();
    // QVariantMap keeps its keys sorted, so the expected list has to be in alphabetical order.
    EXPECT_EQ(description.keys(),
        (QStringList{"credentialData", "credentialHeader", "tokenRefresh", "type"}));
    EXPECT_TRUE(description.value("credentialData").isNull());
    EXPECT_TRUE(description.value("credentialHeader").isNull());
    EXPECT_FALSE(service->toJsonWithoutRefresh().contains("tokenRefresh"));
}

// The refresh operation can be kept by whoever received the description, for longer than the
// service exists. It has to notice that the service has ended and answer with an empty optional.
TEST(MusicService, TheRefreshOperationOfAServiceThatIsGoneRenewsNothing)
{
    ServerConfig config = configOf(MusicServerType::jellyfin, {"http://a/"});
    // Declared outside the block so that it outlives the service created inside.
    TokenRefreshOperation refresh;
    {
        // Not shared: nothing but the service's own lifetime bounds the operation.
        UnsupportedMusicService service(MusicServerType::jellyfin, config, plainClients());
        refresh = service.toJson()
                      .value(QString::fromLatin1(RequestDescription::tokenRefresh))
                      .value<TokenRefreshOperation>();
        // Makes sure a real operation was extracted, so the empty answer below comes from running
        // it.
        ASSERT_TRUE(refresh);
    }
    EXPECT_FALSE(wait(refresh()).has_value());
}

// One row of the header table. The prepare function edits the credential before it is stored, and
// expected lists the headers in order, since the entries are compared as a list.
struct HeaderCase
{
    const char *name;
    MusicServerType type;
    std::function<void(ServerCredential &)> prepare;
    QList<QPair<QByteArray, QByteArray>> expected;
};

TEST(CredentialHeaders, PerKind)
{
    // The device name holds quotation marks on purpose. Jellyfin and Emby place it inside a quoted
    // field, so the marks become %22 there, while Plex sends the name in a header of its own with
    // the marks unchanged.
    const HeaderCase cases[] = {
        {"subsonic", MusicServerType::subsonic, [](ServerCredential &) {}, {}},
        {"navidrome without token", MusicServerType::navidrome, [](ServerCredential &) {}, {}},
        {"navidrome", MusicServerType::navidrome,
            [](ServerCredential &c) {
                NavidromeToken t;
                t.token = "jwt";
                t.id = "uid";
                c.navidromeToken = t;
            },
            {{"x-nd-authorization", "Bearer jwt"}, {"x-nd-client-unique-id", "uid"}}},
        {"jellyfin without token", MusicServerType::jellyfin, [](ServerCredential &) {},
            {{"authorization",
                R"(MediaBrowser Client="Tonvale", Device="My %22PC%22", DeviceId="dev1", Version="1.0.0")"}}},
        {"emby with token", MusicServerType::emby, [](ServerCredential &c) { c.token = "tok"; },
            {{"authorization",
                R"(MediaBrowser Client="Tonvale", Device="My %22PC%22", DeviceId="dev1", Version="1.0.0", Token="tok")"}}},
        {"audio station with did", MusicServerType::audioStation,
            [](ServerCredential &c) {
                // The device id is put in front of the existing cookies, so "id=abc" and "D1" give
                // "did=D1; id=abc".
                c.cookies = "id=abc";
                c.audioStationToken = AudioStationToken{"sid", QString("D1")};
            },
            {{"cookie", "did=D1; id=abc"}, {"content-type", "application/x-www-form-urlencoded"}}},
        {"audio station cookies hold did", MusicServerType::audioStation,
            [](ServerCredential &c) {
                // Cookies that already carry a did win: "X" stays and "D1" is not added, so the
                // name never appears twice in this header.
                c.cookies = "did=X; id=abc";
                c.audioStationToken = AudioStationToken{"sid", QString("D1")};
            },
            {{"cookie", "did=X; id=abc"}, {"content-type", "application/x-www-form-urlencoded"}}},
        {"audio station no cookies with did", MusicServerType::audioStation,
            [](ServerCredential &c) {
                // With no cookies to follow it, the did part keeps its separator, giving "did=D1;
                // " with the trailing space.
                c.audioStationToken = AudioStationToken{"sid", QString("D1")};
            },
            {{"cookie", "did=D1; "}, {"content-type", "application/x-www-form-urlencoded"}}},
        {"audio station nothing", MusicServerType::audioStation, [](ServerCredential &) {},
            {{"cookie", ""}, {"content-type", "application/x-www-form-urlencoded"}}},
        {"plex", MusicServerType::plex, [](ServerCredential &c) { c.token = "ptok"; },
            {{"X-Plex-Client-Identifier", "dev1"}, {"X-Plex-Platform", "MacOSX"},
                {"X-Plex-Provides", "player"}, {"X-Plex-Product", "Tonvale"},
                {"X-Plex-Version", "1.0.0"}, {"X-Plex-Device", "Linux"},
                {"X-Plex-Device-Name", "My \"PC\""}, {"X-Plex-Token", "ptok"}}},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The client and device values in the headers come from the settings group, so the
        // configuration must be put into this one before its service is asked for headers.
        MusicServerSettings settings;
        settings.clientName = "Tonvale";
        settings.clientVersion = "1.0.0";
        settings.deviceId = "dev1";
        settings.device = "Linux";
        settings.deviceName = "My \"PC\"";
        ServerCredential credential = credentialOf("alice", "secret");
        c.prepare(credential);
        ServerConfig &config = settings.putServer(configOf(c.type, {"http://a/"}, credential));
        // Default clients are enough because the headers are built from stored values without
        // sending a request.
        const auto service = serviceFor(config, MusicServiceClients{});
        EXPECT_EQ(service->credentialHeaders(*config.currentCredential()).entries(), c.expected);
    }
}

// The same credential is turned into login data for several kinds, whose field names differ. The
// test works on one stored credential and adds to it step by step, so the order of the checks
// matters.
TEST(CredentialData, PerKind)
{
    MusicServerSettings settings;
    settings.deviceName = "desk";
    ServerCredential credential = credentialOf("alice", "secret");
    ServerConfig &config
        = settings.putServer(configOf(MusicServerType::audioStation, {"http://a/"}, credential));
    // A reference into the stored entry, so the edits further down are seen by the later calls.
    ServerCredential &held = *config.currentCredential();
    // Each kind's service answers for a credential of any configuration.
    const auto dataOf = [&](MusicServerType type) {
        ServerConfig other = configOf(type, {"http://b/"}, credential);
        return serviceFor(other, MusicServiceClients{})->credentialData(held);
    };

    EXPECT_EQ(dataOf(MusicServerType::subsonic),
        (QVariantMap{{"username", "alice"}, {"password", "secret"}}));
    EXPECT_EQ(
        dataOf(MusicServerType::emby), (QVariantMap{{"Username", "alice"}, {"Pw", "secret"}}));
    held.otpCode = "123456";
    EXPECT_EQ(dataOf(MusicServerType::plex),
        (QVariantMap{{"login", "alice"}, {"password", "secret"}, {"rememberMe", true},
            {"verificationCode", "123456"}}));

    // The stored device token goes in "passwd", never together with the password.
    held.token = "devtoken";
    held.audioStationToken = AudioStationToken{"sid", QString("D1")};
    // The code set for the Plex check is still present, so it appears here as "otp_code". "D1"
    // from the token becomes "device_id", and "desk" comes from the settings group.
    const HttpQuery fields = audioStationLoginFields(held);
    const HttpQuery expected{{"account", "alice"}, {"passwd", "devtoken"}, {"api", "SYNO.API.Auth"},
        {"session", "audiostation"}, {"version", "6"}, {"method", "login"}, {"device_name", "desk"},
        {"enable_device_token", "yes"}, {"otp_code", "123456"}, {"device_id", "D1"}};
    EXPECT_EQ(fields, expected);
    // Looks through all values and not just "passwd", so the password cannot slip in under another
    // name.
    EXPECT_FALSE(serviceFor(config, MusicServiceClients{})
                     ->credentialData(held)
                     .values()
                     .contains(QVariant("secret")));
}

TEST(Throttle, RunsOncePerWindow)
{
    auto timer = std::make_unique<ManualTimer>();
    // The throttle takes ownership of the timer, so this plain pointer is kept to drive it and
    // stays valid as long as the throttle lives.
    ManualTimer *window = timer.get();
    Throttle throttle(std::chrono::seconds(2), std::move(timer));
    int runs = 0;
    // The first call runs at once and opens the window; the other two fall inside it, so the count
    // is 1 after three calls.
    for (int i = 0; i < 3; ++i)
        throttle.run([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window->delayMs(), 2000);
    // Firing the timer closes the window, which is why the next call runs immediately and the
    // count becomes 2.
    window->fire();
    throttle.run([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

// A given code replaces the default of its type: serverError alone yields "SU", and with "SU_70"
// it yields "SU_70".
TEST(MSErrorInfo, CodesAndTextForm)
{
    EXPECT_EQ(MSErrorInfo::init(MSExceptionType::serverError).code, "SU");
    EXPECT_EQ(MSErrorInfo::init(MSExceptionType::serverError, QString("SU_70")).code, "SU_70");
    EXPECT_EQ(MSErrorInfo::init(MSExceptionType::twoFactorRequired).code, "CU_0008");
    EXPECT_EQ(MSErrorInfo::init(MSExceptionType::notFound).toString(),
        "MSErrorInfo{type: notFound, code: SU_0004}");
    EXPECT_EQ(loginErrorText(MSExceptionType::pleaseSelectPlexServer),
        "Please select the Plex server to connect");
    // The error info travels inside the general HTTP failure and is read back with msErrorInfo. A
    // failure that was made without it gives an empty result, so callers must test before using
    // it.
    const HttpFailure failure = msFailure({}, MSErrorInfo::init(MSExceptionType::unknown), "boom");
    EXPECT_EQ(failure.kind, HttpFailureKind::unknown);
    EXPECT_EQ(msErrorInfo(failure)->code, "SU_0001");
    EXPECT_FALSE(msErrorInfo(HttpFailure{}));
}

} // namespace
