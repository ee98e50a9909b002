/*
 * Runs the audio station service against a fake QuickConnect service and two fake DiskStations,
 * all on loopback ports. A test sets the functions that answer the lookup, builds the service with
 * make(), then drives a login or a lookup to its end with finish(). What the service did is read
 * back from its host list and base URL, from the login counters of the two stations and from the
 * requests the fake QuickConnect kept.
 */
#include "service/service_test_support.h"
#include "fake_dsm.h"

#include "core/http/token_refresh_interceptor.h"
#include "service/audio_station/audio_station_service.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"
#include "support/test_tls.h"

#include <gtest/gtest.h>

namespace {

// The QuickConnect service on a loopback HTTPS port with a certificate of the test authority:
// "get_server_info" and "request_tunnel" answered by the test's functions.
class FakeQuickConnect
{
public:
    using Reply = std::function<QJsonObject(const QJsonObject &request)>;

    FakeQuickConnect()
        : server(TestTls::instance().server)
    {
        server.on("/Serv.php",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                requests.append(body);
                // Commands other than "request_tunnel" go to serverInfo. A function that was not
                // set answers with errno 4, and since the members are read per request, a test may
                // swap them between two lookups.
                const Reply &reply
                    = body.value("command").toString() == u"request_tunnel" ? tunnel : serverInfo;
                TestHttpServer::respond(responder,
                    {200,
                        QJsonDocument(reply ? reply(body) : QJsonObject{{"errno", 4}})
                            .toJson(QJsonDocument::Compact)});
            });
    }

    // Keeps the order of arrival; the size of the result tells how often the service asked.
    QList<QJsonObject> commands(const char *command) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : requests)
            if (request.value("command").toString() == QLatin1String(command))
                out.append(request);
        return out;
    }

    TestHttpServer server;
    Reply serverInfo;
    Reply tunnel;
    QList<QJsonObject> requests;
};

// A connected server whose first interface and external address are loopback lines.
QJsonObject connectedAnswer(quint16 interfacePort, quint16 externalPort)
{
    return QJsonObject{{"command", "get_server_info"}, {"errno", 0},
        {"env", QJsonObject{{"control_host", "localhost"}, {"relay_region", "de"}}},
        {"server",
            QJsonObject{{"ds_state", "CONNECTED"}, {"external", QJsonObject{{"ip", "127.0.0.1"}}},
                {"interface", QJsonArray{QJsonObject{{"name", "eth0"}, {"ip", "127.0.0.1"}}}}}},
        {"service",
            QJsonObject{{"port", interfacePort}, {"ext_port", QString::number(externalPort)}}}};
}

// The temporary server goes away on return, which frees its port again: a connection to it should
// be refused. Nothing reserves the number afterwards.
quint16 closedPort()
{
    TestHttpServer gone;
    return gone.port();
}

class QuickConnectLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestTls::trustInClients();
        // The previous logger is kept so that TearDown() can put it back; otherwise the change
        // would leak into tests that run later in the same process.
        m_logger = musicServiceLogger();
        setMusicServiceLogger(&appLogger());
        // By default the tunnel is refused, so a test that says nothing about it sees only the
        // direct lines.
        qc.tunnel = [](const QJsonObject &) {
            return QJsonObject{{"errno", 3}, {"errinfo", "no relay here"}};
        };
    }
    void TearDown() override { setMusicServiceLogger(m_logger); }

    // Builds a fresh service for the given hosts and QuickConnect id. It may be called repeatedly
    // in one test, as the loop over redirections does; the server list is emptied first so that
    // hosts found in one round do not carry over.
    void make(const std::vector<QString> &urls, const QString &qcId = QStringLiteral("myqcid"))
    {
        settings.servers().clear();
        // Must match the default account and password of FakeDsm, or the logins are answered with
        // error 400.
        ServerCredential credential = credentialOf("alice", "secret");
        credential.qcId = qcId;
        std::vector<HostInfo> hosts;
        for (const QString &url : urls)
            hosts.push_back(HostInfo{url});
        ServerConfig &config = settings.putServer(
            ServerConfig::init({credential}, hosts, MusicServerType::audioStation));
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        // Both clients get the loopback limit, and get it before their other interceptors, because
        // the second one also sends requests of its own.
        for (const auto &c : {client, second})
            c->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        client->addInterceptor(std::make_shared<AudioStationInterceptor>());
        service = std::make_shared<AudioStationService>(
            config, MusicServiceClients{client, second, timers});
        // Points the lookup at the fake. The name "localhost" is used and not an address, as the
        // redirection test sends the service back to this same name.
        service->setQuickConnectEndpoint(QuickConnectEndpoint{"localhost", qc.server.port()});
    }

    // Waits up to ten seconds and then returns the outcome, finished or not. Callers must check
    // done before they read the value.
    template <typename T> std::shared_ptr<Outcome<T>> finish(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        spinUntil([&] { return outcome->done; }, 10000);
        return outcome;
    }

    FakeQuickConnect qc;
    // Two stations with the same default account and ids; a test tells which one was used by the
    // login counters and base URLs.
    FakeDsm lineA;
    FakeDsm lineB;
    MusicServerSettings settings;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    std::shared_ptr<AudioStationService> service;

private:
    AppLogger *m_logger = nullptr;
};

} // namespace

TEST_F(QuickConnectLookupTest, BareIdLogsInThroughTheFastestLine)
{
    qc.serverInfo = [&](const QJsonObject &) {
        return connectedAnswer(lineA.server.port(), lineB.server.port());
    };
    // Holds back the interface line's ping so that the external line answers first, although it
    // comes second in the host list.
    lineA.pingDelayMs = 700;
    make({});

    auto outcome = finish(service->loginStep());
    ASSERT_TRUE(outcome->done);
    ASSERT_FALSE(outcome->error);
    EXPECT_TRUE(*outcome->value);

    // The local line first, the external one after; both found by the app.
    const auto &hosts = service->config().hosts;
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].url, lineA.base());
    EXPECT_EQ(hosts[1].url, lineB.base());
    EXPECT_FALSE(hosts[0].canModify);
    // Speed picks the line in use but does not reorder the hosts: the slow line stays first in the
    // list while the login goes to the fast one, and to that one only.
    EXPECT_EQ(service->baseUrl(), lineB.base());
    EXPECT_EQ(lineB.logins, 1);
    EXPECT_EQ(lineA.logins, 0);
    EXPECT_TRUE(service->loggedIn());

    const QList<QJsonObject> lookups = qc.commands("get_server_info");
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0].value("serverID").toString(), u"myqcid");
    EXPECT_EQ(lookups[0].value("id").toString(), u"dsm");
    EXPECT_TRUE(lookups[0].value("get_ca_fingerprints").toBool());
    // Without a relay a tunnel is asked for; its refusal leaves the lines as they are.
    const QList<QJsonObject> tunnels = qc.commands("request_tunnel");
    ASSERT_EQ(tunnels.size(), 1);
    EXPECT_EQ(tunnels[0].value("serverID").toString(), u"myqcid");
}

// The configured host and the looked-up interface address are the same dead URL, so two hosts are
// expected and not three.
TEST_F(QuickConnectLookupTest, ALineDownGivesASecondLoginOnTheOther)
{
    const quint16 dead = closedPort();
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/").arg(dead);
    qc.serverInfo = [&](const QJsonObject &) { return connectedAnswer(dead, lineB.server.port()); };
    make({deadUrl});

    auto outcome = finish(service->loginStep());
    ASSERT_TRUE(outcome->done);
    ASSERT_FALSE(outcome->error);
    EXPECT_TRUE(*outcome->value);
    // One lookup is enough to reach the working line; a second request would mean the service asks
    // again after it has its answer.
    EXPECT_EQ(qc.commands("get_server_info").size(), 1);
    EXPECT_EQ(service->baseUrl(), lineB.base());
    EXPECT_EQ(lineB.logins, 1);
    ASSERT_EQ(service->config().hosts.size(), 2u);
}

TEST_F(QuickConnectLookupTest, SiteRedirectionsAreFewAndNamed)
{
    struct Case
    {
        const char *site;
        int requests;
    };
    // "localhost" leads back to the fake itself, so following it is seen as one more recorded
    // request. The first case expects the original request plus the allowed hops; the other two
    // expect the original request alone.
    const Case cases[] = {
        {"localhost", 1 + AudioStationService::maxSiteHops},
        // An address from an answer is no site to follow.
        {"127.0.0.1", 1},
        {"localhost/evil?", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        // The fake is shared by the cases, so the requests of the last round must be dropped
        // before counting.
        qc.requests.clear();
        qc.serverInfo = [&](const QJsonObject &) {
            return QJsonObject{{"errno", 4}, {"sites", QJsonArray{QString::fromLatin1(c.site)}}};
        };
        make({});
        LogCapture log;
        auto outcome = finish(service->loginStep());
        ASSERT_TRUE(outcome->done);
        // The fallback is true, so a missing value fails the check just as a successful login
        // would.
        EXPECT_FALSE(outcome->value.value_or(true));
        EXPECT_EQ(qc.commands("get_server_info").size(), c.requests);
        EXPECT_TRUE(log.contains("failed to get audio station info: "));
        EXPECT_TRUE(service->config().hosts.empty());
    }
}

TEST_F(QuickConnectLookupTest, TunnelAnswersGiveTheRelayOverHttps)
{
    // Both ports are 5000, so interface and external address give the same URL, which is expected
    // once in the list below.
    qc.serverInfo = [&](const QJsonObject &) { return connectedAnswer(5000, 5000); };
    qc.tunnel = [&](const QJsonObject &request) {
        EXPECT_EQ(request.value("platform").toString(), u"MacOSX");
        QJsonObject answer = connectedAnswer(5000, 5000);
        answer["command"] = "request_tunnel";
        // toObject() gives a copy, so the relay fields reach the answer only through the
        // assignment back at the end.
        QJsonObject service = answer["service"].toObject();
        service["relay_ip"] = "198.51.100.3";
        service["relay_port"] = 39833;
        service["relay_dn"] = "synr-de1.myqcid.direct.quickconnect.to";
        service["https_port"] = 443;
        answer["service"] = service;
        return answer;
    };
    make({});
    auto outcome = finish(service->quickConnectLookup("myqcid"));
    ASSERT_TRUE(outcome->done);
    // The outer optional tells that the task returned a value, the inner one that the lookup found
    // something. Both must hold before the double dereference.
    ASSERT_TRUE(outcome->value && *outcome->value);
    EXPECT_EQ(quickConnectParts(**outcome->value),
        (QStringList{
            "http://127.0.0.1:5000/", "https://synr-de1.myqcid.direct.quickconnect.to:443/"}));

    // A refused tunnel is logged with the service's own number and text.
    qc.tunnel = [](const QJsonObject &) {
        return QJsonObject{{"errno", 3}, {"errinfo", "no relay here"}};
    };
    LogCapture log;
    auto refused = finish(service->quickConnectLookup("myqcid"));
    // A refused tunnel does not fail the lookup; the result is still there, just without a relay
    // URL.
    ASSERT_TRUE(refused->value && *refused->value);
    EXPECT_FALSE((*refused->value)->relayUrl);
    EXPECT_TRUE(log.contains("开启代理失败: 3 no relay here"));
}

// The dot alone keeps the id from being looked up. The login's own result is left unchecked; what
// counts is that no request reached the QuickConnect fake.
TEST_F(QuickConnectLookupTest, AnIdWithADotIsAnAddressNotALookup)
{
    make({}, QStringLiteral("nas.example.org"));
    auto outcome = finish(service->loginStep());
    ASSERT_TRUE(outcome->done);
    EXPECT_TRUE(qc.requests.isEmpty());
}
