#include "service/music_service_hub.h"

#include "core/http/http_test_helpers.h"

#include <optional>

// A server that takes the request and never answers is given up, on both clients.
TEST(MusicServiceHubClients, AStalledServerIsGivenUpAfterTheReceiveTimeout)
{
    MusicServiceHub hub;
    for (const auto &client : {hub.client(), hub.secondClient()}) {
        auto timers = std::make_shared<ManualClock>();
        client->setTimers(timers);
        TestHttpServer server;
        HeldAnswers held;
        server.on("/rest/ping", held.handler());
        HttpRequestOptions options;
        options.path = server.baseUrl() + "/rest/ping";
        auto task = client->request(options);
        ASSERT_TRUE(spinUntil([&] { return timers->activeFor(MusicServiceHub::receiveTimeout); }));
        timers->activeFor(MusicServiceHub::receiveTimeout)->fire();
        const HttpFailure failure = failureOf(std::move(task));
        EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
        EXPECT_EQ(failure.message, "The answer took longer than 30000 ms");
    }
}

// A server that keeps the answer trickling in is given up at the deadline, on both clients.
TEST(MusicServiceHubClients, ATricklingAnswerIsGivenUpAtTheDeadline)
{
    MusicServiceHub hub;
    for (const auto &client : {hub.client(), hub.secondClient()}) {
        auto timers = std::make_shared<ManualClock>();
        client->setTimers(timers);
        TricklingTcpServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx");
        HttpRequestOptions options;
        options.path = trickling.url("/rest/ping");
        auto task = client->request(options);
        ASSERT_TRUE(spinUntil([&] { return trickling.answering(); }));
        trickling.drip();
        ASSERT_NE(timers->activeFor(MusicServiceHub::deadline), nullptr);
        timers->activeFor(MusicServiceHub::deadline)->fire();
        const HttpFailure failure = failureOf(std::move(task));
        EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
        EXPECT_EQ(failure.message, "The request took longer than 120000 ms");
    }
}

// A request still running when the hub goes (its task awaited by nothing any more) ends with
// the hub, as cancelled, on both clients; it never resumes later against parts that are gone.
TEST(MusicServiceHubClients, ARequestStillRunningEndsWithTheHub)
{
    TestHttpServer server;
    HeldAnswers held;
    server.on("/rest/getPlaylists", held.handler());
    std::optional<MusicServiceHub> hub;
    hub.emplace();
    HttpRequestOptions options;
    options.path = server.baseUrl() + "/rest/getPlaylists";
    auto first = hub->client()->request(options);
    auto second = hub->secondClient()->request(options);
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 2; }));
    hub.reset();
    ASSERT_TRUE(first.isReady());
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(failureOf(std::move(first)).kind, HttpFailureKind::cancel);
    EXPECT_EQ(failureOf(std::move(second)).kind, HttpFailureKind::cancel);
}
