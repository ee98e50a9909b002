/*
 * Drives the token refresh interceptor against a local server that refuses stale tokens with a
 * 401. A refused call runs the refresh operation carried in the request's extras, which logs in
 * and returns the new headers, and the request is then repeated with them. The fixture counts
 * logins and notices, and the server logs its requests, so tests can tell a renewal from a failure
 * passed on. The fixture's current token is shared between the server handler and the refresh
 * operation, which is how a login makes the repeat succeed.
 */
#include "core/http/token_refresh_interceptor.h"

#include "core/log/app_logger.h"
#include "http_test_helpers.h"

namespace {

// A server session: "/api" wants the current token, "/login" hands out the next one.
class TokenRefreshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This second client has no interceptor of its own. It carries the login, and it is handed
        // to the interceptor, so a 401 met on it does not start another refresh.
        repeats = std::make_shared<HttpRequestClient>();
        interceptor = std::make_shared<TokenRefreshInterceptor>(repeats, [this] { ++notices; });
        client.options().baseUrl = server.baseUrl() + "/";
        client.addInterceptor(interceptor);
        // The token is compared when the request arrives, so changing currentToken affects later
        // requests only. A mismatch is answered with 401 at once, or, while held is set, kept open
        // for the test to answer.
        server.on("/api", [this](const TestHttpServer::Request &r, QHttpServerResponder &&resp) {
            if (r.header("x-nd-authorization") == "Bearer " + currentToken)
                TestHttpServer::respond(resp, {200, "data", "text/plain", {}});
            else if (!held)
                TestHttpServer::respond(resp, {401, "expired", "text/plain", {}});
            else
                parked.append(std::make_shared<QHttpServerResponder>(std::move(resp)));
        });
    }

    QVariantMap serviceExtras(bool withRefresh = true)
    {
        QVariantMap extra{{"type", "navidrome"}};
        // Repeats the header and value that callApi sends, so the extras describe the credential
        // the request went out with.
        extra.insert("credentialHeader",
            QVariantMap{{QStringLiteral("x-nd-authorization"),
                QVariant(QByteArray("Bearer ") + sentToken)}});
        if (withRefresh) {
            const TokenRefreshOperation refresh
                = [this]() -> QCoro::Task<std::optional<HttpRequestOptions>> {
                // Counted before the login is awaited, so a login that fails counts as well.
                ++logins;
                HttpResponse login = co_await repeats->get(server.baseUrl() + "/login");
                // The login's body becomes the token the server accepts from now on, and the same
                // value goes into the renewed headers.
                currentToken = login.body;
                HttpRequestOptions renewed;
                renewed.headers = {{"x-nd-authorization", "Bearer " + currentToken}};
                co_return renewed;
            };
            extra.insert("tokenRefresh", QVariant::fromValue(refresh));
        }
        return extra;
    }

    QCoro::Task<HttpResponse> callApi(bool withRefresh = true)
    {
        return client.get(
            "api", {}, {{"x-nd-authorization", "Bearer " + sentToken}}, serviceExtras(withRefresh));
    }

    TestHttpServer server;
    std::shared_ptr<HttpRequestClient> repeats;
    std::shared_ptr<TokenRefreshInterceptor> interceptor;
    HttpRequestClient client;
    QByteArray currentToken = "t2";
    // Differs from currentToken on purpose: "Bearer t1" is refused, and after a login answering
    // "t2" the repeat matches.
    QByteArray sentToken = "t1";
    int logins = 0;
    int notices = 0;
    bool held = false;
    // A responder can be moved but not copied, so shared pointers let the list hold it.
    QList<std::shared_ptr<QHttpServerResponder>> parked;
};

} // namespace

TEST_F(TokenRefreshTest, RenewedRequestIsRepeatedOnceWithTheNewHeaders)
{
    server.on("/login", TestHttpServer::Response{200, "t2", "text/plain", {}});
    QStringList lines;
    appLogger().init(true);
    // Declared after lines and therefore destroyed before it, which ends the connection before the
    // list that the lambda writes to is gone.
    QObject receiver;
    QObject::connect(
        &appLogger(), &AppLogger::output, &receiver, [&](const QStringList &l) { lines << l; });
    const HttpResponse response = wait(callApi());
    EXPECT_EQ(response.text(), "data");
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(notices, 1);
    const auto calls = server.requestsTo("/api");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].header("x-nd-authorization"), "Bearer t2");
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("成功获取到新的 token")));
}

TEST_F(TokenRefreshTest, FailuresThatAreNotRenewablePassUnchanged)
{
    server.on("/forbidden", TestHttpServer::Response{403, "no", "text/plain", {}});
    // Two ways to be left alone: a 401 without a refresh operation, and a 403 that has one.
    // Neither may cause a login or a notice.
    EXPECT_EQ(failureOf(callApi(false)).statusCode(), 401) << "401 without tokenRefresh";
    EXPECT_EQ(failureOf(client.get("forbidden", {}, {}, serviceExtras())).statusCode(), 403);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(notices, 0);
}

TEST_F(TokenRefreshTest, RefreshYieldingNothingPassesThe401On)
{
    QVariantMap extra = serviceExtras(false);
    // An operation that completes without new headers means no renewal: the caller gets the
    // original 401 with its body, and "/api" is not called a second time.
    const TokenRefreshOperation none
        = []() -> QCoro::Task<std::optional<HttpRequestOptions>> { co_return std::nullopt; };
    extra.insert("tokenRefresh", QVariant::fromValue(none));
    const HttpFailure failure = failureOf(client.get("api", {}, {}, extra));
    EXPECT_EQ(failure.statusCode(), 401);
    EXPECT_EQ(failure.response->text(), "expired");
    EXPECT_EQ(server.requestsTo("/api").size(), 1);
}

TEST_F(TokenRefreshTest, RefreshFailureReplacesThe401)
{
    server.on("/login", TestHttpServer::Response{500, "login broke", "text/plain", {}});
    // The 401 starts the refresh, whose login fails with 500. The caller sees that failure,
    // including the login's path, and not the 401 that led to it.
    const HttpFailure failure = failureOf(callApi());
    EXPECT_EQ(failure.statusCode(), 500);
    EXPECT_EQ(failure.request.uri().path(), "/login");
}

TEST_F(TokenRefreshTest, SecondRefusalOfTheRepeatIsTheAnswer)
{
    server.on("/login", TestHttpServer::Response{200, "t3", "text/plain", {}});
    currentToken = "never";
    // Replaces the fixture's handler, so the token no longer matters and the repeat is refused
    // too. Two requests and one login show that the refresh does not loop.
    server.on("/api", TestHttpServer::Response{401, "still no", "text/plain", {}});
    EXPECT_EQ(failureOf(callApi()).response->text(), "still no");
    EXPECT_EQ(server.requestsTo("/api").size(), 2);
    EXPECT_EQ(logins, 1);
}

TEST_F(TokenRefreshTest, ParallelRefusalsLeadToOneLogin)
{
    int loginCalls = 0;
    server.on("/login", [&](const TestHttpServer::Request &, QHttpServerResponder &&r) {
        ++loginCalls;
        TestHttpServer::respond(r, {200, "t2", "text/plain", {}});
    });
    // Any value other than "t1" makes the server refuse both calls, and held parks them instead of
    // answering.
    currentToken = "t1-expired";
    held = true;
    auto a = callApi();
    auto b = callApi();
    // Both requests must have arrived before either is refused; otherwise the second could be sent
    // after the renewal and the test would not cover parallel refusals.
    ASSERT_TRUE(spinUntil([&] { return parked.size() == 2; }));
    for (const auto &r : std::exchange(parked, {}))
        TestHttpServer::respond(*r, {401, "expired", "text/plain", {}});
    // Set before the waits below, so that the repeats are compared with "t2" and answered directly
    // instead of being parked.
    held = false;
    currentToken = "t2";
    EXPECT_EQ(wait(std::move(a)).text(), "data");
    EXPECT_EQ(wait(std::move(b)).text(), "data");
    EXPECT_EQ(loginCalls, 1);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(notices, 1);
    const auto calls = server.requestsTo("/api");
    // Two refused requests plus two repeats. Both repeats carry the token of the single login, so
    // the second refusal shared its result.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[2].header("x-nd-authorization"), "Bearer t2");
    EXPECT_EQ(calls[3].header("x-nd-authorization"), "Bearer t2");
}
