/*
 * Drives PlexService from the first sign-in to a connected media server, against a fake account
 * server and two fake media servers on the loopback address. A sign-in brings the account token
 * and the list of servers; the chosen name turns that server's connections into hosts, and
 * connect() then uses the server's own token. The fakes record requests and tokens and the fixture
 * keeps each saved form of the settings, so tests check what was sent and stored besides what was
 * returned. The order of the candidate addresses is tested apart, without requests.
 */
#include "../service_test_support.h"
#include "plex_fakes.h"

#include "core/settings/settings_json.h"
#include "core/async/error_text.h"
#include "service/music_service_hub.h"
#include "service/plex/plex_service.h"
#include "support/loopback_only_interceptor.h"

#include <gtest/gtest.h>

namespace {

// Sign-ins and probes go over TLS on a busy machine: a longer limit than the default.
template <typename T> std::shared_ptr<Outcome<T>> finish20(QCoro::Task<T> task)
{
    // The limit is 20000 ms. Running out of it is reported but does not end the test, and the
    // outcome comes back unfinished.
    auto outcome = finish(std::move(task), 20000);
    EXPECT_TRUE(outcome->done);
    return outcome;
}

// A call that did not fail is reported here and gives none, so msErrorInfo is not handed an empty
// pointer.
std::optional<MSErrorInfo> errorOf(const std::exception_ptr &error)
{
    EXPECT_TRUE(error) << "the call was expected to fail";
    return error ? msErrorInfo(error) : std::nullopt;
}

// Gives empty text when there is no error, so it can be streamed into an assertion message whether
// or not the call failed.
QString failureText(const std::exception_ptr &error)
{
    return error ? errorText(error) : QString();
}

class PlexServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fakes are reached over https, so the clients have to accept their certificates
        // before the first request goes out.
        TestTls::trustInClients();
        hub.client()->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        hub.secondClient()->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        settings.deviceId = QStringLiteral("device-1");
        settings.clientName = QStringLiteral("Tonvale");
        settings.clientVersion = QStringLiteral("1.0.0");
        settings.device = QStringLiteral("Mac");
        settings.deviceName = QStringLiteral("Anna's Mac");
        // Sends sign-ins to the fake account instead of the public Plex service.
        settings.plexAccountBase = account.base();
        // Keeps a copy of the settings at each save, so a test can search all the stored forms for
        // a secret and not just the last one.
        settings.onChanged = [this] {
            ++saves;
            stored.push_back(settings.toJson(SecretForm::blanked));
        };
        // Phone is no server and has to be filtered out. Cellar is shared, and its home connection
        // leads to Attic on purpose: if the client tried that address, Attic would record a token.
        account.resources = {
            {QStringLiteral("Attic"), QStringLiteral("server"), true, false,
                QStringLiteral("attic"), attic.connection("local=\"1\" relay=\"0\"")},
            {QStringLiteral("Phone"), QStringLiteral("client,player"), true, false,
                QStringLiteral("phone"), QString()},
            {QStringLiteral("Cellar"), QStringLiteral("server,player"), false, false,
                QStringLiteral("cellar"),
                cellar.connection("local=\"0\" relay=\"0\"")
                    + attic.connection("local=\"1\" relay=\"0\"")},
        };
        ServerConfigOptions options;
        options.username = account.login;
        // The service works on the configuration held by the settings, not on a copy, so what a
        // sign-in changes is part of the next save.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credentialOf(account.login, account.password)}, {}, MusicServerType::plex, options));
        serviceBase = hub.createService(config);
        service = std::dynamic_pointer_cast<PlexService>(serviceBase);
    }

    void TearDown() override
    {
        // Probes of a lost race wait out their minimum on the hand-moved clock.
        for (auto *timer : timers->active())
            timer->fire();
        // The condition is never true, so this simply runs the event loop for 50 ms. The probes
        // released by the timers can then end before the members they use are destroyed.
        spinUntil([] { return false; }, 50);
    }

    ServerConfig &config() { return service->config(); }

    // The first sign-in, then the choice of `name`, then connect.
    void signInAndChoose(const QString &name)
    {
        auto first = finish20(service->signIn());
        // The first sign-in is meant to fail: the need to choose a server is reported as an error
        // of its own type, after the list has been loaded.
        ASSERT_EQ(errorOf(first->error)->type, MSExceptionType::pleaseSelectPlexServer);
        // The choice is made by name and has to match exactly; "attic" would not find "Attic", as
        // the candidates test shows.
        config().selectedPlexResourceName = name;
        auto connected = finish20(service->connect());
        ASSERT_TRUE(connected->value.value_or(false))
            << failureText(connected->error).toStdString();
    }

    // Members are destroyed in reverse order, so the service goes before the settings, the fakes
    // and the hub it works with.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    FakePlexAccount account;
    FakePlexMediaServer attic;
    FakePlexMediaServer cellar;
    MusicServerSettings settings;
    std::shared_ptr<MusicService> serviceBase;
    std::shared_ptr<PlexService> service;
    int saves = 0;
    std::vector<Json> stored;
};

} // namespace

TEST_F(PlexServiceTest, FirstSignInEndsInTheServerChoiceWithTheFirstServerPreselected)
{
    ASSERT_TRUE(service) << "a Plex configuration creates the Plex client";
    auto outcome = finish20(service->signIn());
    const auto info = errorOf(outcome->error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, MSExceptionType::pleaseSelectPlexServer);
    EXPECT_EQ(info->code, u"CU_0007");
    EXPECT_EQ(
        failureText(outcome->error).contains(u"Please select the Plex server to connect"), true);

    // The sign-in is a form with the X-Plex identity, and no token yet.
    const auto signIns = account.server.requestsTo(u"/api/v2/users/signin"_qs);
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns[0].method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(signIns[0].header("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(signIns[0].body));
    // FullyDecoded undoes the percent-encoding, so login and password are compared as they were
    // typed.
    EXPECT_EQ(form.queryItemValue(u"login"_qs, QUrl::FullyDecoded), account.login);
    EXPECT_EQ(form.queryItemValue(u"password"_qs, QUrl::FullyDecoded), account.password);
    EXPECT_EQ(form.queryItemValue(u"rememberMe"_qs), u"true");
    EXPECT_FALSE(form.hasQueryItem(u"verificationCode"_qs));
    EXPECT_EQ(signIns[0].header("X-Plex-Client-Identifier"), "device-1");
    EXPECT_EQ(signIns[0].header("X-Plex-Platform"), "MacOSX");
    EXPECT_EQ(signIns[0].header("X-Plex-Provides"), "player");
    EXPECT_EQ(signIns[0].header("X-Plex-Product"), "Tonvale");
    EXPECT_EQ(signIns[0].header("X-Plex-Version"), "1.0.0");
    EXPECT_EQ(signIns[0].header("X-Plex-Device"), "Mac");
    EXPECT_EQ(signIns[0].header("X-Plex-Device-Name"), "Anna's Mac");
    // The token header has to be absent because nothing has been signed in yet; the token goes out
    // first with the resource request below.
    EXPECT_TRUE(signIns[0].header("X-Plex-Token").isEmpty());

    const auto lists = account.server.requestsTo(u"/api/v2/resources"_qs);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].query.queryItemValue(u"includeHttps"_qs), u"1");
    EXPECT_EQ(lists[0].query.queryItemValue(u"includeRelay"_qs), u"1");
    EXPECT_EQ(lists[0].header("X-Plex-Token"), account.accountToken().toUtf8());

    // Media servers only, the first preselected; the account is in memory.
    const QList<PlexResource> servers = service->resources();
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0].name, u"Attic");
    EXPECT_EQ(servers[1].name, u"Cellar");
    // The call ended in an error, yet its results stay: servers, preselection and token are in
    // place, and the next connect can go on without another sign-in.
    EXPECT_EQ(config().selectedPlexResourceName, u"Attic"_qs);
    EXPECT_EQ(service->credential()->token, account.accountToken());
    EXPECT_EQ(service->credential()->avatar,
        u"https://plex.tv/users/dae343c1f45beb4f/avatar?c=1700000000"_qs);
    EXPECT_EQ(service->user(), (MSUser{u"anna"_qs, true}));
    ASSERT_TRUE(service->account());
    EXPECT_EQ(service->account()->id, 13692262);
    // Token, account and server list are saved together in one go.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(service->loggedIn());
    // No media server is contacted until the user has chosen one.
    EXPECT_TRUE(attic.tokensSeen.isEmpty());
}

TEST_F(PlexServiceTest, ChoosingAServerSelectsItsHostWithItsOwnToken)
{
    attic.expectedToken = u"attic-1"_qs;
    signInAndChoose(u"Attic"_qs);
    EXPECT_TRUE(service->loggedIn());
    // Attic is owned and allows http at home: its https address first, then the plain one.
    ASSERT_EQ(config().hosts.size(), 2u);
    EXPECT_EQ(config().hosts[0].url, attic.server.baseUrl() + u"/");
    EXPECT_EQ(config().hosts[1].url, u"http://127.0.0.1:%1/"_qs.arg(attic.server.port()));
    EXPECT_FALSE(config().hosts[0].canModify);
    EXPECT_FALSE(config().hosts[0].cellularPreferred);
    EXPECT_EQ(service->baseUrl(), attic.server.baseUrl() + u"/");
    ASSERT_FALSE(attic.tokensSeen.isEmpty());

    // The account token never reaches a media server.
    for (const QString &token : attic.tokensSeen + cellar.tokensSeen)
        EXPECT_NE(token, account.accountToken());

    // The other server now: the candidates follow the choice, the shared server's home
    // connection is skipped, and the old server's lines go.
    cellar.expectedToken = u"cellar-1"_qs;
    // Emptied before the switch, so any later entry would mean that Attic was still asked, either
    // as the old server or through Cellar's home connection.
    attic.tokensSeen.clear();
    config().selectedPlexResourceName = u"Cellar"_qs;
    auto connected = finish20(service->connect());
    ASSERT_TRUE(connected->value.value_or(false));
    // Cellar has two connections, but one of them is local and the server is not owned, so a
    // single host remains.
    ASSERT_EQ(config().hosts.size(), 1u);
    EXPECT_EQ(config().hosts[0].url, cellar.server.baseUrl() + u"/");
    auto probe = finish20(service->connect(service->baseUrl()));
    EXPECT_TRUE(probe->value.value_or(false));
    EXPECT_EQ(cellar.tokensSeen.last(), u"cellar-1");
    EXPECT_TRUE(attic.tokensSeen.isEmpty());
    // No sign-in was sent for either connect.
    EXPECT_EQ(account.server.requestsTo(u"/api/v2/users/signin"_qs).size(), 1);
}

TEST_F(PlexServiceTest, ASecondSignInOfAConfiguredServerIsOneRequest)
{
    attic.expectedToken = u"attic-1"_qs;
    signInAndChoose(u"Attic"_qs);
    account.server.clearRequests();
    auto again = finish20(service->signIn());
    EXPECT_TRUE(again->value.value_or(false)) << failureText(again->error).toStdString();
    // The server list is already known, so just the sign-in itself is sent. It still carries the
    // old token acct-1, and its answer replaces that with acct-2.
    EXPECT_EQ(account.server.requests().size(), 1);
    EXPECT_EQ(account.server.requests()[0].header("X-Plex-Token"), "acct-1");
    EXPECT_EQ(service->credential()->token, u"acct-2"_qs);
}

TEST_F(PlexServiceTest, TwoStepSignInUsesTheCodeOnceAndNeverStoresIt)
{
    account.code = u"123456"_qs;
    auto first = finish20(service->signIn());
    const auto info = errorOf(first->error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, MSExceptionType::twoFactorRequired);
    EXPECT_TRUE(failureText(first->error).contains(u"Please enter the verification code"));
    // A sign-in that stops at the code must not leave a token behind, or the service would look
    // signed in.
    EXPECT_EQ(service->credential()->token, std::nullopt);

    // The code entry: the code goes with the next sign-in only.
    service->credential()->otpCode = u"123456"_qs;
    auto second = finish20(service->signIn());
    EXPECT_EQ(errorOf(second->error)->type, MSExceptionType::pleaseSelectPlexServer);
    const auto signIns = account.server.requestsTo(u"/api/v2/users/signin"_qs);
    ASSERT_EQ(signIns.size(), 2);
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(signIns[1].body)).queryItemValue(u"verificationCode"_qs),
        u"123456");
    // The code is cleared once it has been sent, although this sign-in too ends in an error, the
    // one that asks for the server.
    EXPECT_EQ(service->credential()->otpCode, std::nullopt);
    ASSERT_FALSE(stored.empty());
    for (const Json &json : stored)
        EXPECT_EQ(QString::fromStdString(json.dump()).contains(u"123456"), false);
    // The key stays in the JSON with a null value, so the form keeps its shape while the code
    // itself is left out.
    EXPECT_EQ(service->credential()->toJson()["otpCode"], nullptr);
}

TEST_F(PlexServiceTest, ConcurrentRefusalsCauseOneSignInAndRenewTheServerToken)
{
    attic.expectedToken = u"attic-1"_qs;
    signInAndChoose(u"Attic"_qs);
    account.server.clearRequests();
    // The server's token changed on the account's side.
    attic.expectedToken = u"attic-2"_qs;
    attic.tokensSeen.clear();
    const QString page = service->baseUrl() + u"library/sections"_qs;
    // Both calls are started before either is awaited, so both run into the refusal with the old
    // token and have to share one renewal.
    auto a = start(service->connect(page));
    auto b = start(service->connect(page));
    ASSERT_TRUE(spinUntil([&] { return a->done && b->done; }, 20000));
    EXPECT_TRUE(a->value.value_or(false));
    EXPECT_TRUE(b->value.value_or(false));
    EXPECT_EQ(account.server.requestsTo(u"/api/v2/users/signin"_qs).size(), 1);
    EXPECT_EQ(service->credential()->token, u"acct-2"_qs);
    // A sign-in alone would renew just the account token. The server's token is part of the
    // resource list, so that has been loaded again too.
    EXPECT_EQ(service->selectedResource()->accessToken, u"attic-2");
    // Each of the two calls was repeated once with the new token. A count above two would mean
    // needless repeats.
    EXPECT_EQ(attic.tokensSeen.count(u"attic-2"_qs), 2);
    for (const QString &token : attic.tokensSeen)
        EXPECT_FALSE(token.startsWith(u"acct"));
}

TEST_F(PlexServiceTest, ARefusedRefreshAsksForANewSignIn)
{
    attic.expectedToken = u"attic-1"_qs;
    signInAndChoose(u"Attic"_qs);
    // The stored password no longer matches, so the sign-in behind the refresh is answered with
    // 401.
    account.password = u"changed"_qs;
    auto first = start(service->refreshToken());
    // The second call finds a refresh under way and waits for it instead of starting its own.
    auto waiting = start(service->refreshToken());
    ASSERT_TRUE(spinUntil([&] { return first->done && waiting->done; }, 20000));
    // The caller that started it gets none; the one that waited gets the failure itself.
    EXPECT_FALSE(first->error);
    ASSERT_TRUE(first->value);
    EXPECT_FALSE(first->value->has_value());
    ASSERT_TRUE(waiting->error);
    EXPECT_TRUE(failureText(waiting->error).contains(u"401"));
    // One sign-in is from signInAndChoose and one from the refresh; a refresh for each caller
    // would make it three.
    EXPECT_EQ(account.server.requestsTo(u"/api/v2/users/signin"_qs).size(), 2);
    EXPECT_FALSE(service->loggedIn());
}

TEST_F(PlexServiceTest, MalformedAccountAnswersFailAndStoreNothing)
{
    account.answerGarbage = true;
    auto outcome = finish20(service->signIn());
    EXPECT_EQ(errorOf(outcome->error)->type, MSExceptionType::responseParseError);
    EXPECT_EQ(service->credential()->token, std::nullopt);
    // The failure comes before anything is saved, so the stored settings keep their earlier state.
    EXPECT_EQ(saves, 0);

    // From here on the sign-in itself succeeds, and just the answer with the resources is varied.
    account.answerGarbage = false;
    account.server.on(
        u"/api/v2/resources"_qs, TestHttpServer::Response{200, "", "application/xml", {}});
    auto empty = finish20(service->signIn());
    EXPECT_EQ(errorOf(empty->error)->type, MSExceptionType::responseParseError);
    EXPECT_TRUE(failureText(empty->error).contains(u"Empty XML document"));
    EXPECT_EQ(config().plexResources, std::nullopt);

    account.server.on(u"/api/v2/resources"_qs,
        TestHttpServer::Response{200,
            "<resources><resource provides=\"server\" name=\"X\"><connections>"
            "<connection port=\"32400a\"/></connections></resource></resources>",
            "application/xml", {}});
    // The port "32400a" is not a number, and that one connection fails the whole list. Nothing of
    // it is kept, not even the parts that could be read.
    auto broken = finish20(service->signIn());
    EXPECT_EQ(errorOf(broken->error)->type, MSExceptionType::responseParseError);
    EXPECT_EQ(config().plexResources, std::nullopt);

    account.server.on(u"/api/v2/resources"_qs,
        TestHttpServer::Response{
            200, "<resources><resource provides=\"player\"/></resources>", "application/xml", {}});
    auto none = finish20(service->signIn());
    EXPECT_FALSE(none->error);
    // An account without media servers is no error: the sign-in gives false, and no list is
    // stored. Callers have to check the value as well as the error.
    EXPECT_EQ(none->value, false);
    EXPECT_EQ(config().plexResources, std::nullopt);
}

TEST_F(PlexServiceTest, ConnectWithoutAChoiceSignsInAndTakesTheFirstServer)
{
    attic.expectedToken = u"attic-1"_qs;
    // Here connect() signs in by itself and goes on with the preselected server, where signIn()
    // stops and asks for a choice.
    auto connected = finish20(service->connect());
    EXPECT_TRUE(connected->value.value_or(false)) << failureText(connected->error).toStdString();
    EXPECT_EQ(config().selectedPlexResourceName, u"Attic"_qs);
    EXPECT_TRUE(service->loggedIn());
}

TEST_F(PlexServiceTest, ServerTokensAreKeptOutOfTheStoredSettings)
{
    attic.expectedToken = u"attic-1"_qs;
    signInAndChoose(u"Attic"_qs);
    const std::string text = settings.toJson(SecretForm::blanked).dump();
    EXPECT_EQ(text.find("attic-1"), std::string::npos);
    EXPECT_EQ(text.find("acct-1"), std::string::npos);
    // The key is kept with empty text, so the stored form shows that a token belongs here without
    // giving it.
    EXPECT_NE(text.find("\"accessToken\":\"\""), std::string::npos);

    // The keychain slots carry them and put them back.
    auto slots = config().secretSlots();
    ASSERT_EQ(slots.size(), 2u);
    // The field name contains the id of the resource and not its place in the list, so a token
    // finds its server again even if the order changes.
    EXPECT_EQ(slots[0].field, u"plexResources.id-Attic.accessToken");
    EXPECT_EQ(slots[0].get(), u"attic-1"_qs);
    ServerConfig reread = ServerConfig::fromJson(config().toJson(SecretForm::blanked));
    auto blank = reread.secretSlots();
    // A blanked token reads as none instead of empty text, so a slot that still needs its secret
    // can be recognised.
    EXPECT_EQ(blank[0].get(), std::nullopt);
    // The slot writes into the configuration it came from, so that configuration has to outlive
    // its slots.
    blank[0].set(u"attic-1"_qs);
    EXPECT_EQ(plexResourcesFromJson(reread.plexResources)[0].accessToken, u"attic-1");
}

TEST(PlexCandidatesTest, OrderAndSafety)
{
    struct Case
    {
        const char *name;
        bool owned;
        bool httpsRequired;
        QList<PlexConnection> connections;
        QStringList expected;
    };
    // The port is fixed at 32400 and shows up in plain addresses only; the port inside the uri is
    // independent of it.
    auto c = [](const char *uri, const char *address, bool local, bool relay) {
        return PlexConnection::init(u"https"_qs, QString::fromLatin1(address), 32400,
            QString::fromLatin1(uri), local, relay, false);
    };
    const std::vector<Case> cases{
        {"owned: local with its plain address, then relay", true, false,
            {c("https://l.plex.direct:32400", "10.0.0.2", true, false),
                c("https://r.plex.direct:8443", "198.51.100.9", false, true)},
            {u"https://l.plex.direct:32400/"_qs, u"http://10.0.0.2:32400/"_qs,
                u"https://r.plex.direct:8443/"_qs}},
        {"local before remote before relay, whatever the order", true, true,
            {c("https://relay:1", "1.1.1.1", false, true),
                c("https://remote:2", "2.2.2.2", false, false),
                c("https://local:3", "3.3.3.3", true, false)},
            {u"https://local:3/"_qs, u"https://remote:2/"_qs, u"https://relay:1/"_qs}},
        {"shared: the home connection is skipped", false, false,
            {c("https://l:1", "10.0.0.2", true, false),
                c("https://w:2", "203.0.113.7", false, false)},
            {u"https://w:2/"_qs}},
        {"local and relay counts as relay", true, false,
            {c("https://both:1", "10.0.0.2", true, true)}, {u"https://both:1/"_qs}},
        {"an empty or plain uri is no candidate", true, false,
            {c("", "10.0.0.2", true, false), c("http://plain:2", "2.2.2.2", false, false)}, {}},
        {"IPv6 goes in brackets", true, false,
            {PlexConnection::init(u"https"_qs, u"2001:db8::5"_qs, 32400,
                u"https://v6.plex.direct:32400"_qs, true, false, true)},
            {u"https://v6.plex.direct:32400/"_qs, u"http://[2001:db8::5]:32400/"_qs}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        PlexResource resource;
        resource.name = u"S"_qs;
        resource.owned = tc.owned;
        resource.httpsRequired = tc.httpsRequired;
        resource.connections = tc.connections;
        ServerConfig config = configOf(MusicServerType::plex, {});
        config.plexResources = plexResourcesToJson({resource});
        config.selectedPlexResourceName = u"S"_qs;
        // Empty clients are enough, because the candidates are worked out from the configuration
        // without a request.
        PlexService service(config, MusicServiceClients{});
        EXPECT_EQ(service.connectionCandidates(), tc.expected);
    }

    ServerConfig config = configOf(MusicServerType::plex, {});
    PlexService none(config, MusicServiceClients{});
    EXPECT_EQ(none.selectedResource(), std::nullopt);
    // With no choice made, selectedResource() answers none, but connectionCandidates() throws, so
    // a caller has to make sure of a choice first.
    EXPECT_THROW(none.connectionCandidates(), NullValueError);
    config.plexResources = plexResourcesToJson({PlexResource{.name = u"Attic"_qs}});
    // The name differs from the stored one just in its first letter's case, and it is not found.
    config.selectedPlexResourceName = u"attic"_qs;
    PlexService unknown(config, MusicServiceClients{});
    EXPECT_EQ(unknown.selectedResource(), std::nullopt);
}

TEST_F(PlexServiceTest, ALoginOnANewConfigurationKeepsItsServersWhenStored)
{
    // The login flow signs in before the configuration is stored.
    ServerConfigOptions options;
    options.username = account.login;
    ServerConfig fresh = ServerConfig::init(
        {credentialOf(account.login, account.password)}, {}, MusicServerType::plex, options);
    // Links the configuration to the settings, from which the client takes its device data and
    // account address, without adding it to the stored servers.
    fresh.setSettings(&settings);
    auto detached = std::dynamic_pointer_cast<PlexService>(hub.createService(fresh));
    ASSERT_TRUE(detached);
    attic.expectedToken = u"attic-1"_qs;
    auto first = finish20(detached->signIn());
    ASSERT_EQ(errorOf(first->error)->type, MSExceptionType::pleaseSelectPlexServer);
    // No name is set by the test: the preselection made during the sign-in is enough to connect.
    auto connected = finish20(detached->connect());
    ASSERT_TRUE(connected->value.value_or(false)) << failureText(connected->error).toStdString();

    // The stored entry has to carry over the selection, servers, hosts and token gathered before,
    // or the user would have to sign in again.
    const ServerConfig &kept = settings.putServer(fresh);
    EXPECT_EQ(kept.selectedPlexResourceName, u"Attic"_qs);
    EXPECT_EQ(plexResourcesFromJson(kept.plexResources).size(), 2);
    ASSERT_EQ(kept.hosts.size(), 2u);
    EXPECT_EQ(kept.hosts[0].url, attic.server.baseUrl() + u"/");
    EXPECT_EQ(kept.currentCredential()->token, u"acct-1"_qs);
    // The addresses are compared, not the contents: the service now works on the stored entry
    // instead of `fresh`, so its later changes reach the settings.
    EXPECT_EQ(&detached->config(), &kept);
}
