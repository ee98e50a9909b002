/*
 * Sends requests over local sockets and checks what the client puts on the wire, what it returns
 * and how it fails. The fixture points the client at a recording server and gives it a hand-driven
 * clock, so a time-out strikes when a test fires its timer. Answers come back through wait(),
 * failures through failureOf(), which hands over the HttpFailure. Tests that interrupt a running
 * request first spin until the server has it, since an earlier strike would test another stage.
 * Interceptor tests compare logs of the stages passed, and the proxy rule has a table of its own.
 */
#include "core/http/http_request_client.h"

#include "core/http/proxy_rule.h"
#include "core/http/shared_http_client.h"
#include "http_test_helpers.h"

#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

class HttpRequestClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.on("/echo", TestHttpServer::Response{200, "ok", "text/plain", {{"X-Answer", "1"}}});
        // The slash lets tests name paths without a leading one, such as "echo".
        client.options().baseUrl = server.baseUrl() + "/";
        client.options().userAgent = "tonvale/1.0.0 (Macintosh)";
        // Time-outs now run on the manual clock, so none can strike by itself on a slow machine.
        client.setTimers(timers);
    }

    TestHttpServer server;
    HttpRequestClient client;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
};

// Records the stages it sees and can answer or fail at each.
class ProbeInterceptor : public HttpInterceptor
{
public:
    // The log is borrowed and can be shared by several probes, which shows their order. It must
    // outlive them.
    explicit ProbeInterceptor(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // An empty function, or one that returns nullopt, lets the stage go on as usual.
    std::function<std::optional<RequestAction>(const HttpRequestOptions &)> onRequestDo;
    std::function<std::optional<ErrorAction>(const HttpFailure &)> onErrorDo;

    QCoro::Task<RequestAction> onRequest(HttpRequestOptions options) override
    {
        *m_log << m_name + ":request";
        if (onRequestDo)
            if (auto action = onRequestDo(options))
                co_return *action;
        // Marks the request so that the server can tell which probes it passed. An early answer
        // above skips the mark.
        options.headers.set("X-Seen-" + m_name.toLatin1(), "1");
        co_return RequestAction::next(std::move(options));
    }
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override
    {
        *m_log << m_name + ":response";
        co_return ResponseAction::next(std::move(response));
    }
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override
    {
        *m_log << m_name + ":error";
        if (onErrorDo)
            if (auto action = onErrorDo(failure))
                co_return *action;
        co_return ErrorAction::next(std::move(failure));
    }

private:
    QString m_name;
    QStringList *m_log;
};

} // namespace

TEST_F(HttpRequestClientTest, QueryKeepsOrderAndIsPercentEncoded)
{
    // Client-wide parameters go between those written in the path and those of the call.
    client.options().query = {{"v", "1.15.0"}};
    // The repeated id must survive with its order, and the last two values hold characters that
    // have a meaning in a query.
    const HttpQuery query = {{"id", "2"}, {"id", "1"}, {"q", "a b&c=d/é中"}, {"plus", "1+1"}};
    const HttpResponse response = wait(client.get("echo?fixed=x", query));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.text(), "ok");
    EXPECT_EQ(response.header("x-answer"), QByteArray("1"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &seen = server.requests().first();
    // A space becomes %20, and a real plus becomes %2B, since many servers read a bare plus as a
    // space.
    EXPECT_EQ(seen.query.query(QUrl::FullyEncoded),
        "fixed=x&v=1.15.0&id=2&id=1&q=a%20b%26c%3Dd%2F%C3%A9%E4%B8%AD&plus=1%2B1");
    EXPECT_EQ(seen.query.allQueryItemValues("q", QUrl::FullyDecoded), QStringList({"a b&c=d/é中"}));
    EXPECT_EQ(seen.header("User-Agent"), "tonvale/1.0.0 (Macintosh)");
}

TEST_F(HttpRequestClientTest, FormAndJsonBodies)
{
    struct Case
    {
        HttpBody body;
        QByteArray contentType;
        QByteArray wire;
    };
    // In the form body, & and = inside a value are escaped so they don't split fields. QJsonObject
    // keeps its keys sorted, so n comes before username on the wire although it was added second.
    const Case cases[] = {
        {HttpBody::formFields({{"account", "bob smith"}, {"passwd", "p&w=é"}}),
            "application/x-www-form-urlencoded", "account=bob%20smith&passwd=p%26w%3D%C3%A9"},
        {HttpBody::jsonValue(QJsonDocument(QJsonObject{{"username", "bob"}, {"n", 1}})),
            "application/json", R"({"n":1,"username":"bob"})"},
        {HttpBody::bytes("<x/>", "text/xml"), "text/xml", "<x/>"},
    };
    for (const Case &c : cases) {
        // Makes first() below the request of this case and not of the one before.
        server.clearRequests();
        wait(client.post("echo", c.body));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().method, QHttpServerRequest::Method::Post);
        EXPECT_EQ(server.requests().first().header("Content-Type"), c.contentType);
        EXPECT_EQ(server.requests().first().body, c.wire);
    }
}

TEST_F(HttpRequestClientTest, ErrorStatusIsABadResponseWithTheAnswer)
{
    server.on("/missing",
        TestHttpServer::Response{404, "no such thing", "text/plain", {{"X-Why", "gone"}}});
    const HttpFailure failure = failureOf(client.get("missing"));
    EXPECT_EQ(failure.kind, HttpFailureKind::badResponse);
    EXPECT_EQ(failure.statusCode(), 404);
    ASSERT_TRUE(failure.response);
    EXPECT_EQ(failure.response->text(), "no such thing");
    EXPECT_EQ(failure.response->header("X-Why"), QByteArray("gone"));
    // The server did answer, so the network is not to blame.
    EXPECT_FALSE(isNetworkError(failure));
}

TEST_F(HttpRequestClientTest, RedirectsAreNotFollowedByQt)
{
    server.on("/moved", TestHttpServer::Response{302, "", "text/plain", {{"Location", "/echo"}}});
    const HttpFailure failure = failureOf(client.get("moved"));
    // An unfollowed redirect is an error status like any other, and it is handed to the caller as
    // such.
    EXPECT_EQ(failure.statusCode(), 302);
    EXPECT_EQ(server.requestsTo("/echo").size(), 0);
}

TEST_F(HttpRequestClientTest, CookiesAreNeitherKeptNorSent)
{
    server.on("/login",
        TestHttpServer::Response{200, "", "text/plain", {{"Set-Cookie", "id=abc; Path=/"}}});
    // The answer sets a cookie for the whole site, so a client with a cookie jar would send it
    // with the next request.
    wait(client.get("login"));
    wait(client.get("echo"));
    EXPECT_TRUE(server.requestsTo("/echo").first().header("Cookie").isEmpty());
}

TEST_F(HttpRequestClientTest, RefusedConnectionIsANetworkError)
{
    quint16 closedPort;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The end of the block closes the listener, which
        // leaves a port number where a connection is refused.
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const HttpFailure failure
        = failureOf(client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
    EXPECT_EQ(failure.kind, HttpFailureKind::connectionError);
    EXPECT_TRUE(isNetworkError(failure));
    // The check also looks inside an exception pointer; an exception that is not an HttpFailure
    // counts as no network error.
    EXPECT_TRUE(isNetworkError(std::make_exception_ptr(failure)));
    EXPECT_FALSE(isNetworkError(std::make_exception_ptr(std::runtime_error("x"))));
}

TEST_F(HttpRequestClientTest, ReceiveTimeoutStrikesWhileTheServerIsSilent)
{
    HeldAnswers held;
    server.on("/slow", held.handler());
    client.options().receiveTimeout = std::chrono::milliseconds(800);
    // Different from the receive time-out, because activeFor() finds a timer by its length.
    client.options().connectTimeout = std::chrono::milliseconds(500);
    auto task = client.get("slow");
    // The server keeps the responder and says nothing, so the client is left waiting for an
    // answer.
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return timers->activeFor(800ms) != nullptr; }));
    EXPECT_EQ(timers->activeFor(500ms), nullptr) << "the connection is up once the request is sent";
    timers->activeFor(800ms)->fire();
    const HttpFailure failure = failureOf(std::move(task));
    EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
    EXPECT_TRUE(isNetworkError(failure));
    EXPECT_TRUE(failure.message.contains("800 ms"));
}

TEST_F(HttpRequestClientTest, ConnectTimeoutStrikesWhileTheHandshakeHangs)
{
    SilentTcpServer silent;
    client.options().connectTimeout = std::chrono::milliseconds(300);
    auto task = client.get(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.port()));
    // The connect timer runs as soon as the request is made, before the loop has turned.
    ASSERT_NE(timers->activeFor(300ms), nullptr);
    // Gives the TCP connection a chance to come up. The https handshake still gets no reply, so
    // the timer has to stay armed after it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_NE(timers->activeFor(300ms), nullptr);
    timers->activeFor(300ms)->fire();
    const HttpFailure failure = failureOf(std::move(task));
    EXPECT_EQ(failure.kind, HttpFailureKind::connectionTimeout);
    EXPECT_TRUE(isNetworkError(failure));
}

TEST_F(HttpRequestClientTest, CancelledRequestIsNotANetworkError)
{
    HeldAnswers held;
    server.on("/slow", held.handler());
    HttpRequestOptions options;
    options.path = "slow";
    // Shared by pointer, so cancelling through this options object reaches the request even if
    // that holds its own copy of the options.
    options.cancelToken = std::make_shared<HttpCancelToken>();
    auto task = client.request(options);
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
    options.cancelToken->cancel();
    const HttpFailure failure = failureOf(std::move(task));
    EXPECT_EQ(failure.kind, HttpFailureKind::cancel);
    EXPECT_FALSE(isNetworkError(failure));
}

TEST_F(HttpRequestClientTest, AStrikeEndsTheRequestInALaterTurnNotInsideTheStriker)
{
    struct Case
    {
        HttpFailureKind kind;
    };
    // One strike from a timer and one from the caller's token; both have to be put off to a later
    // turn.
    const Case cases[] = {{HttpFailureKind::receiveTimeout}, {HttpFailureKind::cancel}};
    for (const Case &c : cases) {
        HeldAnswers held;
        // The held answers are new in each pass, so the route has to be set again to lead to them.
        server.on("/slow", held.handler());
        HttpRequestOptions options;
        options.path = "slow";
        options.receiveTimeout = std::chrono::milliseconds(800);
        options.cancelToken = std::make_shared<HttpCancelToken>();
        auto task = client.request(options);
        ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
        ASSERT_TRUE(spinUntil([&] { return timers->activeFor(800ms) != nullptr; }));
        if (c.kind == HttpFailureKind::cancel)
            options.cancelToken->cancel();
        else
            timers->activeFor(800ms)->fire();
        // Resuming inside the striker would end the request, and destroy its timers, before
        // the striker returns.
        EXPECT_FALSE(task.isReady()) << int(c.kind);
        // Waiting lets the loop run, and the request then ends with the kind of the strike.
        EXPECT_EQ(failureOf(std::move(task)).kind, c.kind);
    }
}

TEST_F(HttpRequestClientTest, ADeadlineEndsAnAnswerThatTricklesIn)
{
    // Promises 1000 bytes but brings one, so the answer stays unfinished however many drips
    // follow.
    TricklingTcpServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx");
    client.options().receiveTimeout = std::chrono::milliseconds(800);
    client.options().deadline = std::chrono::milliseconds(5000);
    auto task = client.get(trickling.url("/slow"));
    ASSERT_TRUE(spinUntil([&] { return trickling.answering(); }));
    ASSERT_NE(timers->activeFor(5000ms), nullptr);
    // Every byte restarts the receive time-out, which so never strikes; the deadline does.
    for (int i = 0; i < 3; ++i) {
        trickling.drip();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The receive timer has been started again and is still waiting.
        EXPECT_NE(timers->activeFor(800ms), nullptr);
    }
    ASSERT_NE(timers->activeFor(5000ms), nullptr);
    timers->activeFor(5000ms)->fire();
    EXPECT_FALSE(task.isReady());
    const HttpFailure failure = failureOf(std::move(task));
    // A deadline shares its kind with the receive time-out; the message tells them apart by naming
    // the full 5000 ms.
    EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
    EXPECT_TRUE(isNetworkError(failure));
    EXPECT_EQ(failure.message, "The request took longer than 5000 ms");
}

TEST_F(HttpRequestClientTest, ACancelStillEndsARequestThatHasADeadline)
{
    HeldAnswers held;
    server.on("/slow", held.handler());
    HttpRequestOptions options;
    options.path = "slow";
    options.deadline = std::chrono::milliseconds(5000);
    options.cancelToken = std::make_shared<HttpCancelToken>();
    auto task = client.request(options);
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
    options.cancelToken->cancel();
    EXPECT_EQ(failureOf(std::move(task)).kind, HttpFailureKind::cancel);
    // The deadline timer must go with the request, or it could strike after the end.
    EXPECT_EQ(timers->activeFor(5000ms), nullptr);
}

TEST_F(HttpRequestClientTest, AnAnswerBeyondTheLimitFailsClearly)
{
    EXPECT_EQ(HttpRequestOptions{}.maxAnswerBytes, 64 * 1024 * 1024);
    // The chunked answer below announces this length in hex, 1388 for 5000, so the two have to
    // change together.
    const QByteArray body(5000, 'x');
    server.on("/big", TestHttpServer::Response{200, body, "application/json", {}});
    // Without a stated length the limit is found while the bytes come.
    ScriptedTcpServer chunked(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + body + "\r\n0\r\n\r\n");
    struct Case
    {
        const char *name;
        QString url;
        qint64 limit;
        bool fails;
    };
    // The limit itself is still allowed: 5000 bytes pass a limit of 5000, and 1000 is exceeded
    // whether or not the length was known beforehand.
    const Case cases[] = {
        {"stated length", server.baseUrl() + "/big", 1000, true},
        {"chunked", chunked.url("/big"), 1000, true},
        {"at the limit", server.baseUrl() + "/big", 5000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequestOptions options;
        // A full address in the path is used as it is and not put behind the base address.
        options.path = c.url;
        options.maxAnswerBytes = c.limit;
        if (!c.fails) {
            EXPECT_EQ(wait(client.request(options)).body, body);
            continue;
        }
        const HttpFailure failure = failureOf(client.request(options));
        EXPECT_EQ(failure.kind, HttpFailureKind::unknown);
        // Trying again would bring the same oversized answer, so this does not count as a network
        // error.
        EXPECT_FALSE(isNetworkError(failure));
        EXPECT_EQ(
            failure.message, QStringLiteral("The answer is larger than %1 bytes").arg(c.limit));
    }
}

TEST_F(HttpRequestClientTest, HeaderWithLineBreakIsRefused)
{
    // On the wire the line break would start a second header, so the request fails before anything
    // is sent.
    const HttpFailure failure = failureOf(client.get("echo", {}, {{"X-Name", "a\r\nX-Evil: 1"}}));
    EXPECT_EQ(failure.kind, HttpFailureKind::unknown);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpRequestClientTest, ChainRunsInOrderAndExtrasTravel)
{
    QStringList log;
    auto first = std::make_shared<ProbeInterceptor>("a", &log);
    auto second = std::make_shared<ProbeInterceptor>("b", &log);
    client.addInterceptor(first);
    client.addInterceptor(second);
    client.options().extra = {{"type", "navidrome"}};
    // The tag given with the call joins the client-wide type, and both can be read from the
    // request inside the response.
    const HttpResponse response = wait(client.get("echo", {}, {}, {{"tag", 7}}));
    EXPECT_EQ(log, QStringList({"a:request", "b:request", "a:response", "b:response"}));
    EXPECT_EQ(response.request.extra.value("type"), "navidrome");
    EXPECT_EQ(response.request.extra.value("tag"), 7);
    EXPECT_EQ(server.requests().first().header("X-Seen-a"), "1");
    EXPECT_EQ(server.requests().first().header("X-Seen-b"), "1");

    log.clear();
    server.on("/bad", TestHttpServer::Response{500, "boom", "text/plain", {}});
    first->onErrorDo = [](const HttpFailure &f) -> std::optional<ErrorAction> {
        HttpFailure changed = f;
        changed.payload = QStringLiteral("service error");
        // Going on with next() passes the changed failure to b and then to the caller, with the
        // response and its status 500 still in it.
        return ErrorAction::next(changed);
    };
    const HttpFailure failure = failureOf(client.get("bad"));
    // Failures pass the interceptors in the order they were added, the same as requests, and a
    // failed request has no response stage here.
    EXPECT_EQ(log, QStringList({"a:request", "b:request", "a:error", "b:error"}));
    EXPECT_EQ(failure.payload, "service error");
    EXPECT_EQ(failure.statusCode(), 500);
}

TEST_F(HttpRequestClientTest, StagesCanResolveAndReject)
{
    QStringList log;
    auto first = std::make_shared<ProbeInterceptor>("a", &log);
    auto second = std::make_shared<ProbeInterceptor>("b", &log);
    client.addInterceptor(first);
    client.addInterceptor(second);
    server.on("/bad", TestHttpServer::Response{500, "boom", "text/plain", {}});

    first->onErrorDo = [](const HttpFailure &f) -> std::optional<ErrorAction> {
        HttpResponse r;
        r.request = f.request;
        // The server never sends 299, so seeing it proves that the answer came from the
        // interceptor.
        r.statusCode = 299;
        return ErrorAction::resolve(r);
    };
    EXPECT_EQ(wait(client.get("bad")).statusCode, 299);
    EXPECT_EQ(log, QStringList({"a:request", "b:request", "a:error", "a:response", "b:response"}))
        << "resolving ends the error stage; the answer passes every answer check";

    log.clear();
    first->onErrorDo = [](const HttpFailure &f) -> std::optional<ErrorAction> {
        HttpFailure other = f;
        other.message = "rejected";
        // Unlike next(), this ends the error stage at once, so b is not asked and its entry is
        // missing from the log.
        return ErrorAction::reject(other);
    };
    EXPECT_EQ(failureOf(client.get("bad")).message, "rejected");
    EXPECT_EQ(log, QStringList({"a:request", "b:request", "a:error"}));

    log.clear();
    server.clearRequests();
    first->onRequestDo = [](const HttpRequestOptions &o) -> std::optional<RequestAction> {
        HttpFailure f;
        f.request = o;
        f.message = "not sent";
        // Rejecting here sends nothing and also skips the error stage. The error function set
        // above is still in place, and a:error would be in the log if it had been asked.
        return RequestAction::reject(f);
    };
    EXPECT_EQ(failureOf(client.get("echo")).message, "not sent");
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(log, QStringList({"a:request"}));
}

namespace {

// Parks every failure until the test lets it go, and notes how many it holds at once.
class ParkingInterceptor : public QueuedHttpInterceptor
{
public:
    int inside = 0;
    // Would reach 2 if a second failure were let in while the first is still parked.
    int mostInside = 0;
    QList<int> order;
    // One gate for all failures. Once completed it stays open, so a failure that arrives later
    // passes without stopping.
    std::shared_ptr<AsyncCompletion<bool>> gate = AsyncCompletion<bool>::create();

    QCoro::Task<ErrorAction> onError(HttpFailure failure) override
    {
        ++inside;
        mostInside = std::max(mostInside, inside);
        // The number each test request carries in its extras tells which failure came in.
        order << failure.request.extra.value("n").toInt();
        co_await wait(gate);
        --inside;
        co_return ErrorAction::next(std::move(failure));
    }
};

// A success whose body breaks off is a failure, never a short answer.
TEST_F(HttpRequestClientTest, ABodyCutAfterTheStatusFailsTheRequest)
{
    const QByteArray part(1000, 'x');
    struct Case
    {
        const char *name;
        QByteArray answer;
        bool complete;
    };
    // Both answers bring the same 1000 bytes; only the promised length differs, 5000 against 1000.
    const Case cases[] = {
        {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + part, false},
        // No chunked case: when Qt 6.4 sees the close before it has read the last bytes, it
        // ends a chunked reply in its data state as a whole one (inside a chunk or at its
        // boundary alike), which no client above QNetworkReply can tell from a complete body.
        {"whole", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + part, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case, since its answer is fixed when it is made.
        ScriptedTcpServer scripted(c.answer);
        HttpRequestOptions options;
        options.path = scripted.url("/cover.jpg");
        options.responseType = HttpResponseType::bytes;
        if (c.complete) {
            EXPECT_EQ(wait(client.request(options)).body, part);
            continue;
        }
        const HttpFailure failure = failureOf(client.request(options));
        EXPECT_EQ(failure.kind, HttpFailureKind::connectionError);
        // The 200 already received is not handed on, so a caller can't mistake the 1000 bytes for
        // a complete body.
        EXPECT_FALSE(failure.response);
    }
}

} // namespace

TEST_F(HttpRequestClientTest, QueuedInterceptorTakesOneFailureAtATime)
{
    auto parking = std::make_shared<ParkingInterceptor>();
    client.addInterceptor(parking);
    server.on("/bad", TestHttpServer::Response{500, "", "text/plain", {}});
    auto a = client.get("bad", {}, {}, {{"n", 1}});
    // Request 1 must be parked before request 2 is sent, or their order in the queue would be left
    // to chance.
    ASSERT_TRUE(spinUntil([&] { return parking->inside == 1; }));
    auto b = client.get("bad", {}, {}, {{"n", 2}});
    // Sent while a failure is parked, to show that the queue holds up failures and not successes.
    auto c = client.get("echo");
    EXPECT_EQ(wait(std::move(c)).statusCode, 200) << "responses pass at once";
    // Looked at while the gate is still shut, so a second failure let in by now would show.
    EXPECT_EQ(parking->inside, 1);
    parking->gate->complete(true);
    // Both tasks have to end before the counters are read. The second failure enters once the
    // first has left.
    failureOf(std::move(a));
    failureOf(std::move(b));
    EXPECT_EQ(parking->mostInside, 1);
    EXPECT_EQ(parking->order, QList<int>({1, 2}));
}

TEST_F(HttpRequestClientTest, ClosedClientFailsNewRequestsButFinishesRunningOnes)
{
    HeldAnswers held;
    server.on("/slow", held.handler());
    auto running = client.get("slow");
    // Without this the request might not have started when the client closes, and it would be the
    // wrong case.
    ASSERT_TRUE(spinUntil([&] { return held.responders.size() == 1; }));
    client.close();
    EXPECT_TRUE(client.isClosed());
    // Fails with the general kind and not as a network error, as nothing was tried on the network.
    EXPECT_EQ(failureOf(client.get("echo")).kind, HttpFailureKind::unknown);
    held.releaseAll({200, "late", "text/plain", {}});
    EXPECT_EQ(wait(std::move(running)).text(), "late");
}

TEST(ProxyRule, Table)
{
    struct Case
    {
        bool enable;
        std::optional<QString> address;
        const char *expected;
    };
    // An address needs a colon to count as a proxy, so "barehost" goes direct. The text is taken
    // as it stands: the spaces around " proxy.lan:3128 " come back in the rule.
    const Case cases[] = {
        {true, QString("10.0.0.1:8080"), "PROXY 10.0.0.1:8080; DIRECT"},
        {true, QString(" proxy.lan:3128 "), "PROXY  proxy.lan:3128 ; DIRECT"},
        {true, QString("barehost"), "DIRECT"},
        {true, QString(""), "DIRECT"},
        {true, std::nullopt, "DIRECT"},
        {false, QString("10.0.0.1:8080"), "DIRECT"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proxyRule(c.enable, c.address), c.expected)
            << c.address.value_or("<none>").toStdString();

    // The way back from rule text to a Qt proxy uses the PROXY entry; the DIRECT after it does not
    // change the result.
    const QNetworkProxy proxy = proxyFromRule("PROXY 10.0.0.1:8080; DIRECT");
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), "10.0.0.1");
    EXPECT_EQ(proxy.port(), 8080);
    EXPECT_EQ(proxyFromRule("DIRECT").type(), QNetworkProxy::NoProxy);
    // A port that is not a number turns the whole rule into a direct connection.
    EXPECT_EQ(proxyFromRule("PROXY host:notaport; DIRECT").type(), QNetworkProxy::NoProxy);
}

TEST_F(HttpRequestClientTest, ProxyFunctionIsAskedForEveryRequest)
{
    // A "proxy" that is the test server itself: it sees the absolute address in the request line.
    int asked = 0;
    // Called when a request is made and not when it is set, so a changed setting would apply to
    // the next request.
    client.setProxyFunction([&] {
        ++asked;
        return proxyRule(true, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    });
    // The path /rest/ping has no route of its own, so the fallback answers.
    server.otherwise([](const TestHttpServer::Request &, QHttpServerResponder &&r) {
        TestHttpServer::respond(r, {200, "via proxy", "text/plain", {}});
    });
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    const HttpResponse response = wait(client.get("http://music.invalid/rest/ping"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(response.text(), "via proxy");
}

TEST(SharedHttpClientDeadline, ATricklingAnswerIsGivenUpAtTheDeadline)
{
    SharedHttpClient shared(QStringLiteral("tonvale/1.0.0 (Macintosh)"), {});
    auto timers = std::make_shared<ManualClock>();
    // Has to come before the request, which would otherwise start its deadline on a real clock.
    shared.requestClient().setTimers(timers);
    TricklingTcpServer trickling("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx");
    auto task = shared.get(trickling.url("/lyric"));
    ASSERT_TRUE(spinUntil([&] { return trickling.answering(); }));
    // No deadline was set here, so these two minutes are what the shared client brings by itself.
    ASSERT_NE(timers->activeFor(120000ms), nullptr);
    // The byte already received does not save the request: the deadline counts the whole time, not
    // the silence.
    timers->activeFor(120000ms)->fire();
    const HttpFailure failure = failureOf(std::move(task));
    EXPECT_EQ(failure.kind, HttpFailureKind::receiveTimeout);
    EXPECT_EQ(failure.message, "The request took longer than 120000 ms");
}
