/*
 * Checks how the holder replaces its HTTP client while callers go on using it. The fixture plugs
 * in a factory that counts its calls, keeps the clients it makes, and can be held at a gate or
 * told to fail. That lets a test stop a recreation half way, ask for a client, and then see which
 * one the caller gets. Clients are told apart by their place in the list: index 0 is the one made
 * by init(), later ones come from recreations. The last test uses a client directly to measure how
 * much a stream buffers.
 */
#include "core/http/http_client_holder.h"

#include "http_test_helpers.h"

namespace {

class HttpClientHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.on("/ua", TestHttpServer::Response{200, "ok", "text/plain", {}});
        holder.setClientFactory(
            [this](QString ua, QList<std::shared_ptr<HttpInterceptor>> interceptors)
                -> QCoro::Task<std::shared_ptr<SharedHttpClient>> {
                // Counted before the gate and the failure, so attempts that yield no client count
                // too.
                ++created;
                // With no gate set, creation does not pause. A completed gate stays open, so later
                // creations pass it as well.
                if (gate)
                    co_await wait(gate);
                if (failCreation)
                    throw std::runtime_error("native side refused");
                auto client = std::make_shared<SharedHttpClient>(ua, interceptors);
                // Holds a second reference, so a test can still ask a replaced client whether it
                // was disposed.
                made.append(client);
                co_return client;
            });
        // Makes the first client, so each test starts with created at 1 and one entry in the list.
        wait(holder.init({}, appUserAgent("1.0.0")));
    }

    std::shared_ptr<SharedHttpClient> current() { return wait(holder.client()); }

    TestHttpServer server;
    HttpClientHolder holder;
    int created = 0;
    bool failCreation = false;
    std::shared_ptr<AsyncCompletion<bool>> gate;
    QList<std::shared_ptr<SharedHttpClient>> made;
};

} // namespace

TEST_F(HttpClientHolderTest, ServerSeesTheUserAgent)
{
    EXPECT_EQ(appUserAgent("2.3.4"), "tonvale/2.3.4 (Macintosh)");
    wait(current()->get(server.url("/ua").toString()));
    EXPECT_EQ(server.requests().first().header("User-Agent"), "tonvale/1.0.0 (Macintosh)");
}

TEST_F(HttpClientHolderTest, CurrentClientComesAtOnce)
{
    auto task = holder.client();
    // Must be read before wait(), which would run the loop and hide a late completion.
    EXPECT_TRUE(task.isReady()) << "no recreation runs: already completed";
    EXPECT_EQ(wait(std::move(task)), made.first());
}

TEST_F(HttpClientHolderTest, CallerDuringARecreationGetsTheNewClient)
{
    // Set after SetUp(), so it holds back the recreation and not the first client.
    gate = AsyncCompletion<bool>::create();
    auto recreation = holder.recreate();
    EXPECT_TRUE(holder.isRebuilding());
    // The recreation is stuck at the gate, so this caller has to wait although the old client
    // still exists.
    auto asked = holder.client();
    EXPECT_FALSE(asked.isReady());
    gate->complete(true);
    const auto got = wait(std::move(asked));
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(got, made[1]);
    EXPECT_FALSE(got->isDisposed());
    // The old client is disposed once its successor is there.
    EXPECT_TRUE(made[0]->isDisposed());
    EXPECT_FALSE(holder.isRebuilding());
}

TEST_F(HttpClientHolderTest, TimerTicksRecreateEveryThirtySeconds)
{
    ManualClock clock;
    std::unique_ptr<Timer> timer = clock.createTimer();
    // A plain pointer for looking at the timer; ownership moves to the holder in the next line.
    ManualTimer *ticks = clock.started.back();
    holder.startPeriodicRecreation(std::move(timer));
    EXPECT_TRUE(ticks->repeating());
    EXPECT_EQ(ticks->delay(), std::chrono::seconds(30));
    // Sixty seconds are two ticks of thirty, which with the first client makes three.
    clock.advance(std::chrono::seconds(60));
    // Ticks only start recreations; the loop has to run until both are through.
    spinUntil([&] { return made.size() == 3 && !holder.isRebuilding(); });
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(current(), made[2]);
    EXPECT_TRUE(made[0]->isDisposed());
    EXPECT_TRUE(made[1]->isDisposed());
}

TEST_F(HttpClientHolderTest, PausedStateChangesRecreateOncePerChange)
{
    struct Step
    {
        bool paused;
        int clientsAfter;
    };
    // The holder starts unpaused, so the first false changes nothing. Then true, false and true
    // each add a client, giving 2, 3 and 4, while the repeated values add none.
    const Step steps[] = {{false, 1}, {true, 2}, {true, 2}, {false, 3}, {false, 3}, {true, 4}};
    for (const Step &s : steps) {
        holder.setPaused(s.paused);
        spinUntil([&] { return !holder.isRebuilding(); });
        EXPECT_EQ(created, s.clientsAfter) << "paused " << s.paused;
    }
}

TEST_F(HttpClientHolderTest, RequestInFlightSurvivesPauseAndResume)
{
    HeldAnswers held;
    server.on("/slow", held.handler());
    auto running = current()->get(server.url("/slow").toString());
    // The request must have reached the server before the pause, or it would not be in flight when
    // its client is replaced.
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
    // Two changes in a row queue two recreations, so the client that carries the request is two
    // generations old at the end.
    holder.setPaused(true);
    holder.setPaused(false);
    spinUntil([&] { return made.size() == 3 && !holder.isRebuilding(); });
    ASSERT_EQ(made.size(), 3) << created;
    EXPECT_TRUE(made[0]->isDisposed());
    EXPECT_EQ(failureOf(made[0]->get(server.url("/ua").toString())).kind, HttpFailureKind::unknown)
        << "a disposed client takes no new requests";
    // The answer comes after the client was disposed and still reaches its caller.
    held.releaseAll({200, "finished", "text/plain", {}});
    EXPECT_EQ(wait(std::move(running)).text(), "finished");
    EXPECT_EQ(wait(current()->get(server.url("/ua").toString())).text(), "ok");
}

TEST_F(HttpClientHolderTest, OverlappingRecreationsLeakNoClient)
{
    gate = AsyncCompletion<bool>::create();
    auto first = holder.recreate();
    // Queued behind the first, which is still at the gate.
    auto second = holder.recreate();
    auto waiting = holder.client();
    gate->complete(true);
    spinUntil([&] { return made.size() == 3 && !holder.isRebuilding(); });
    ASSERT_EQ(made.size(), 3);
    EXPECT_TRUE(made[0]->isDisposed());
    EXPECT_TRUE(made[1]->isDisposed()) << "the first recreation's client is disposed by the second";
    EXPECT_FALSE(made[2]->isDisposed());
    EXPECT_EQ(wait(std::move(waiting)), made[2])
        << "a caller waits for the last queued recreation, not for a client about to go";
    EXPECT_EQ(current(), made[2]);
}

TEST_F(HttpClientHolderTest, FailedCreationHandsWaitersThePreviousClient)
{
    // Set after SetUp(), so the first client exists and there is something to fall back on.
    failCreation = true;
    gate = AsyncCompletion<bool>::create();
    auto recreation = holder.recreate();
    auto waiting = holder.client();
    gate->complete(true);
    const auto got = wait(std::move(waiting));
    EXPECT_EQ(got, made.first());
    EXPECT_FALSE(got->isDisposed()) << "the old client stays in service";
    EXPECT_FALSE(holder.isRebuilding());
    // Throws if the kept client no longer takes requests.
    wait(got->get(server.url("/ua").toString()));
}

TEST_F(HttpClientHolderTest, StreamComesInChunks)
{
    server.on("/blob",
        TestHttpServer::Response{200, QByteArray(100000, 'x'), "application/octet-stream", {}});
    server.on("/nope", TestHttpServer::Response{403, "denied", "text/plain", {}});
    auto read
        = [](std::shared_ptr<SharedHttpClient> client, QString url) -> QCoro::Task<QByteArray> {
        auto stream = co_await client->getStream(url);
        QByteArray all;
        // An empty optional marks the end of the stream.
        while (auto chunk = co_await stream->nextChunk())
            all += *chunk;
        co_return all;
    };
    EXPECT_EQ(wait(read(current(), server.url("/blob").toString())).size(), 100000);
    EXPECT_EQ(server.requests().first().header("User-Agent"), "tonvale/1.0.0 (Macintosh)");

    auto failing = [](std::shared_ptr<SharedHttpClient> client, QString url) -> QCoro::Task<int> {
        try {
            co_await client->getStream(url);
        } catch (const HttpFailure &f) {
            // Packs status and body size into one number: 403 * 1000 + 6 bytes of "denied" is
            // 403006. A success would give 0.
            co_return f.statusCode().value_or(0) * 1000 + int(f.response->body.size());
        }
        co_return 0;
    };
    EXPECT_EQ(wait(failing(current(), server.url("/nope").toString())), 403006);
}

// A stream whose reader takes nothing holds no more than its buffer, the rest waits at the
// server; an error answer's body is read only as far as that buffer.
TEST(SharedHttpClientStream, AStreamBuffersAtMostItsCap)
{
    constexpr qint64 cap = HttpByteStream::bufferBytes;
    // Ten times the buffer, so the transfer cannot fit in it and has to stall.
    const QByteArray body(10 * cap, 'x');
    TestHttpServer server;
    server.on("/song", TestHttpServer::Response{200, body, "audio/flac", {}});
    server.on("/nope", TestHttpServer::Response{500, body, "text/plain", {}});
    SharedHttpClient client(QStringLiteral("tonvale/1.0.0 (Macintosh)"), {});

    auto stream = wait(client.getStream(server.url("/song").toString()));
    // The buffer fills while nobody reads.
    ASSERT_TRUE(spinUntil([&] { return stream->bufferedBytes() >= cap; }));
    // Time for the transfer to run on; nothing more reaches the stream's buffer.
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(stream->bufferedBytes(), cap);
    qint64 total = 0;
    // Each chunk taken makes room for more, so the stalled transfer goes on to its end.
    while (auto chunk = wait(stream->nextChunk()))
        total += chunk->size();
    EXPECT_EQ(total, body.size()) << "a reader that catches up gets every byte";

    // The coroutine reaches client and server through the captures of this temporary lambda, so
    // failureOf() has to finish it within this one expression.
    const HttpFailure failure = failureOf([&]() -> QCoro::Task<HttpResponse> {
        co_await client.getStream(server.url("/nope").toString());
        co_return HttpResponse{};
    }());
    EXPECT_EQ(failure.statusCode(), 500);
    ASSERT_TRUE(failure.response);
    // The error body is kept in part: at least half the buffer, but less than the whole ten.
    EXPECT_GE(failure.response->body.size(), cap / 2);
    EXPECT_LT(failure.response->body.size(), body.size());
}
