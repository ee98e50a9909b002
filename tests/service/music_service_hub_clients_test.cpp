#include "service/music_service_hub.h"

#include "core/http/http_test_helpers.h"

// A server that takes the request and never answers is given up, on both clients.
TEST(MusicServiceHubClients, AStalledServerIsGivenUpAfterTheReceiveTimeout)
{
    MusicServiceHub hub;
    for (const auto &client : {hub.client(), hub.secondClient()}) {
        auto timers = std::make_shared<ManualHttpTimers>();
        client->setTimers(timers);
        TestHttpServer server;
        HeldAnswers held;
        server.on("/rest/ping", held.handler());
        HttpRequestOptions options;
        options.path = server.baseUrl() + "/rest/ping";
        auto task = client->request(options);
        ASSERT_TRUE(spinUntil([&] { return timers->running(HttpFailureKind::receiveTimeout); }));
        timers->strike(HttpFailureKind::receiveTimeout);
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
        auto timers = std::make_shared<ManualHttpTimers>();
        client->setTimers(timers);
        TricklingTcpServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx");
        HttpRequestOptions options;
        options.path = trickling.url("/rest/ping");
        auto task = client->request(options);
        ASSERT_TRUE(spinUntil([&] { return trickling.answering(); }));
        trickling.drip();
        timers->strikeDeadline();
        const HttpFailure failure = failureOf(std::move(task));
        EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
        EXPECT_EQ(failure.message, "The request took longer than 120000 ms");
    }
}
