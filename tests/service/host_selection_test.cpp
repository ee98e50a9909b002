/*
 * Tests how a service chooses among several addresses and how the periodic tick of the hub
 * connects services. Requests go over real loopback sockets, while the hub's timers run on a
 * manual clock and pass only when a test fires them. A test starts the coroutine, spins the event
 * loop until the outcome is done, then checks the chosen address, the login flag and the
 * host-changed events.
 */
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An address on 127.0.0.1 that refuses connections: a port that was just free.
QString refusingUrl()
{
    // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so
    // a connection is refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Has to be read before close, since a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The test and the hub share one clock, so the test can see and fire the hub's timers. Host
// changes are collected in events in the order they arrive.
struct HostRace : ::testing::Test
{
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    MusicServerSettings settings;
    std::vector<OnHostChangedEvent> events;

    void SetUp() override
    {
        setMusicServiceLogger(&appLogger());
        settings.onHostChanged = [this](const OnHostChangedEvent &e) { events.push_back(e); };
    }

    std::shared_ptr<MusicService> serviceWith(const std::vector<QString> &urls)
    {
        // The service is made for the entry stored in settings, through the reference putServer
        // returns, and not for the temporary from configOf.
        ServerConfig &config = settings.putServer(configOf(MusicServerType::jellyfin, urls));
        return hub.createService(config);
    }
};

TEST_F(HostRace, LiveBackupWinsWhileDeadLinesWaitForTheMinimum)
{
    TestHttpServer late;
    late.on("/System/Ping", [](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
        // The responder can only be moved, but the timer callback must hold it until later, so it
        // goes into a shared pointer.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        // A real Qt timer, not the manual clock: the answer does arrive 300 ms later, well after
        // both dead lines have failed.
        QTimer::singleShot(300, [held] {
            TestHttpServer::respond(*held, {200, "ok", "text/plain"});
        });
    });
    TestHttpServer forbidden;
    forbidden.on("/System/Ping", TestHttpServer::Response{403, "no", "text/plain"});

    LogCapture log;
    const auto service
        = serviceWith({refusingUrl(), forbidden.baseUrl() + "/", late.baseUrl() + "/"});
    const auto outcome = start(service->selectHost());
    // The dead lines never get their minimum (the test fires no timer): the live one decides.
    ASSERT_TRUE(spinUntil([&] { return outcome->done; })) << log.lines().join('\n').toStdString();
    // There are two layers here: the outer value says that the coroutine returned, the inner one
    // that it found a host.
    ASSERT_TRUE(outcome->value && *outcome->value);
    EXPECT_EQ(**outcome->value, late.baseUrl() + "/");
    EXPECT_EQ(service->hostIndex(), 2);
    EXPECT_TRUE(service->loggedIn());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events.front().isFirst);
    // The probe carried the service's credential header and user agent.
    ASSERT_EQ(late.requestsTo("/System/Ping").size(), 1);
    EXPECT_TRUE(late.requestsTo("/System/Ping")
                    .front()
                    .header("authorization")
                    .startsWith("MediaBrowser "));
}

TEST_F(HostRace, AllDeadGivesNoneOnceTheMinimumHasPassed)
{
    LogCapture log;
    TestHttpServer forbidden;
    forbidden.on("/System/Ping", TestHttpServer::Response{403, "no", "text/plain"});
    const auto service = serviceWith({refusingUrl(), forbidden.baseUrl() + "/"});
    service->setLoggedIn(false);
    const auto outcome = start(service->selectHost());
    // Both probes fail at once and then wait for the rest of the five seconds.
    ASSERT_TRUE(spinUntil([&] { return timers->active().size() >= 2; }));
    EXPECT_FALSE(outcome->done);
    for (auto *timer : timers->active()) {
        // A timer with the delay of the hub's own tick is not a probe and is left alone.
        if (timer->delayMs() == static_cast<int>(MusicServiceHub::tickInterval.count()))
            continue;
        EXPECT_EQ(timer->delayMs(), 5000);
        timer->fire();
    }
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    // Finding no host is a normal result: the coroutine returns an empty value and does not throw.
    ASSERT_TRUE(outcome->value);
    EXPECT_FALSE(*outcome->value);
    EXPECT_FALSE(service->loggedIn());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.lines().join('\n').contains("No available host: [HostInfo{url: "));
}

TEST_F(HostRace, OneLineIsAnsweredWithoutProbe)
{
    const QString dead = refusingUrl();
    const auto service = serviceWith({dead});
    const auto outcome = start(service->selectHost());
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    // With a single line there is nothing to choose, so even an address that refuses connections
    // is returned. As nothing was checked, the service is not marked as logged in.
    EXPECT_EQ(**outcome->value, dead);
    EXPECT_FALSE(service->loggedIn());
    // The answer is a copy: the configuration keeps its line.
    EXPECT_EQ(service->config().hosts[0].url, dead);
}

TEST_F(HostRace, PreferredLineOnMobileDataIsTakenWithoutRequest)
{
    settings.onCellular = true;
    const auto service = serviceWith({refusingUrl(), refusingUrl(), "http://127.0.0.1:9/b/"});
    // Set after the service was created, so the selection has to read the configuration when it
    // runs.
    service->config().hosts[2].cellularPreferred = true;
    const auto outcome = start(service->selectHost());
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    EXPECT_EQ(**outcome->value, "http://127.0.0.1:9/b/");
    EXPECT_EQ(service->config().hosts[2].url, "http://127.0.0.1:9/b/");
    EXPECT_EQ(service->hostIndex(), 2);
    // Unlike the single line, a preferred line marks the service as logged in and reports a host
    // change, although no request was made.
    EXPECT_TRUE(service->loggedIn());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events.front().isFirst);
}

// Turns hub.init into a task with an int result for use with start. It keeps plain pointers, so
// hub and settings must outlive it.
QCoro::Task<int> initHub(MusicServiceHub *hub, MusicServerSettings *settings)
{
    co_await hub->init(settings);
    co_return 0;
}

TEST(MusicServiceHubTick, OneTimerAndOnlyLoggedInSessionKinds)
{
    auto timers = std::make_shared<ManualClock>();
    MusicServiceHub hub(timers);
    TestHttpServer server;
    server.otherwise([](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
        TestHttpServer::respond(responder, {200, "{}", "application/json"});
    });
    MusicServerSettings settings;
    settings.clientName = "Tonvale";
    settings.clientVersion = "1.0.0";
    ServerConfig subsonic = configOf(MusicServerType::subsonic, {server.baseUrl() + "/sub/"});
    ServerConfig navidrome = configOf(MusicServerType::navidrome, {server.baseUrl() + "/nd/"});
    // Makes sure the two ids differ, because the current server is later selected by id.
    navidrome.id = subsonic.id + "x";
    settings.putServer(subsonic);
    settings.putServer(navidrome);
    // No entry has this id, so service, id and section are empty below, while the type still reads
    // as subsonic.
    settings.currentServerId = "missing";

    start(initHub(&hub, &settings));
    // A second init must not arm a second timer, hence exactly one active timer after both calls.
    start(initHub(&hub, &settings));
    EXPECT_EQ(timers->active().size(), 1u);
    EXPECT_EQ(hub.client()->options().userAgent, "tonvale/1.0.0 (Macintosh)");
    EXPECT_EQ(hub.secondClient()->options().userAgent, "tonvale/1.0.0 (Macintosh)");
    EXPECT_FALSE(hub.currentService());
    EXPECT_FALSE(hub.currentServerId());
    EXPECT_FALSE(hub.currentSectionId());
    EXPECT_EQ(hub.currentServerType(), MusicServerType::subsonic);

    // Both services are marked as logged in, so the flag cannot explain why only one of them sends
    // a request.
    for (ServerConfig &config : settings.servers())
        config.service->setLoggedIn(true);
    LogCapture log;
    timers->active().front()->fire();
    ASSERT_TRUE(spinUntil([&] { return !server.requests().isEmpty(); }));
    // The predicate is never true, so this spins for the whole 200 ms and gives an unwanted second
    // request time to show up before the count.
    spinUntil([] { return false; }, 200);
    // The login answer "{}" is no login: the failure is logged, not dropped.
    EXPECT_TRUE(log.contains("[MusicServiceHub] connect failed: "))
        << log.lines().join('\n').toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    // Navidrome's connect without a session logs in.
    EXPECT_EQ(server.requests().front().path, "/nd/auth/login");
    EXPECT_EQ(server.requests().front().header("user-agent"), "tonvale/1.0.0 (Macintosh)");
    // The tick re-armed itself.
    EXPECT_EQ(timers->active().size(), 1u);

    // Changing the setting is enough: the hub follows the id without another init.
    settings.currentServerId = navidrome.id;
    ASSERT_TRUE(hub.currentService());
    EXPECT_EQ(hub.currentServerType(), MusicServerType::navidrome);
    EXPECT_EQ(hub.currentSectionId(), "default");
}

} // namespace
