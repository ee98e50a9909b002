/*
 * Checks how redirects are followed, at two levels. The fixture tests send real requests through a
 * client with a RedirectInterceptor and look at what the local servers received; the
 * RedirectedOptions tests call redirectedOptions directly, with no network, to cover addresses and
 * schemes a local server cannot offer. Both pin the same rules: the original query is used when
 * the new address has none, and credentials and bodies do not cross to another origin.
 */
#include "core/http/redirect_interceptor.h"

#include "http_test_helpers.h"

#include <QJsonObject>

namespace {

// Gives a test its own server and clients, so request counts start at zero. Follow-ups go out
// through `followUps`, which gets no interceptor here; the interceptor sits on `client` alone.
class RedirectInterceptorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        followUps = std::make_shared<HttpRequestClient>();
        // The base ends in a slash and the tests pass paths without a leading one, so "old"
        // reaches the server as "/old".
        client.options().baseUrl = server.baseUrl() + "/";
        client.addInterceptor(std::make_shared<RedirectInterceptor>(followUps));
        server.on("/target", TestHttpServer::Response{200, "arrived", "text/plain", {}});
    }

    // The location is sent as given: a path stays relative to the server that answers, a full
    // address may name another one.
    static TestHttpServer::Response redirect(int status, const QByteArray &location)
    {
        return {status, "", "text/plain", {{"Location", location}}};
    }

    TestHttpServer server;
    std::shared_ptr<HttpRequestClient> followUps;
    HttpRequestClient client;
};

} // namespace

TEST_F(RedirectInterceptorTest, PostAnswered302IsRepeatedOnceAtTheNewLocation)
{
    server.on("/old", redirect(302, "/target"));
    const HttpResponse response
        = wait(client.post("old", HttpBody::formFields({{"a", "1"}})));
    EXPECT_EQ(response.text(), "arrived");
    const auto repeated = server.requestsTo("/target");
    ASSERT_EQ(repeated.size(), 1);
    // Many HTTP clients turn a POST answered by 302 into a GET; within one origin this one repeats
    // method and body unchanged.
    EXPECT_EQ(repeated.first().method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(repeated.first().body, "a=1");
}

TEST_F(RedirectInterceptorTest, EveryRedirectStatusIsFollowed)
{
    for (const int status : {301, 302, 303, 307, 308}) {
        // Registering "/old" again replaces the answer for the next round. The location is a full
        // address here, where other tests send only a path.
        server.on("/old", redirect(status, server.url("/target").toString().toUtf8()));
        EXPECT_EQ(wait(client.get("old")).text(), "arrived") << status;
    }
}

TEST_F(RedirectInterceptorTest, RedirectWithoutLocationPassesOnUnchanged)
{
    server.on("/old", TestHttpServer::Response{301, "moved", "text/plain", {}});
    const HttpFailure failure = failureOf(client.get("old"));
    EXPECT_EQ(failure.statusCode(), 301);
    EXPECT_EQ(failure.response->text(), "moved");
    // A single request in total shows that no follow-up was tried; the 301 itself becomes the
    // failure, with its body kept.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(RedirectInterceptorTest, EndlessChainStopsAfterFiveFollowUps)
{
    server.on("/loop", redirect(302, "/loop"));
    const HttpFailure failure = failureOf(client.get("loop"));
    EXPECT_EQ(failure.message, "Maximum redirects exceeded (5)");
    // One original request plus five follow-ups make six; the sixth redirect answer is the one
    // that gives up.
    EXPECT_EQ(server.requestsTo("/loop").size(), 6) << "the request and five follow-ups";
}

TEST_F(RedirectInterceptorTest, FollowUpFailingBeforeTheFifthIsPassedOn)
{
    // The chain runs /a, /b, /gone, and nothing is registered for the last, so the second
    // follow-up gets a 404. The failure names the address that failed, not the one first asked
    // for.
    server.on("/a", redirect(302, "/b"));
    server.on("/b", redirect(307, "/gone"));
    const HttpFailure failure = failureOf(client.get("a"));
    EXPECT_EQ(failure.statusCode(), 404);
    EXPECT_EQ(failure.request.uri().path(), "/gone");
}

TEST_F(RedirectInterceptorTest, LocationCarriesItsOwnQuery)
{
    server.on("/rest/ping", redirect(301, "/target?u=alice&t=tok&v=1"));
    wait(client.get("rest/ping", {{"u", "alice"}, {"t", "tok"}, {"v", "1"}}));
    EXPECT_EQ(server.requestsTo("/target").first().query.query(), "u=alice&t=tok&v=1")
        << "the old query is not appended a second time";
}

TEST_F(RedirectInterceptorTest, LocationWithoutQueryKeepsTheRequestsQuery)
{
    server.on("/rest/ping", redirect(301, "/target"));
    // The parameters must arrive in their original order, as the comparison is on the whole query
    // string.
    wait(client.get("rest/ping", {{"u", "alice"}, {"t", "tok"}, {"s", "salt"}}));
    ASSERT_EQ(server.requestsTo("/target").size(), 1);
    EXPECT_EQ(server.requestsTo("/target").first().query.query(), "u=alice&t=tok&s=salt");
}

TEST_F(RedirectInterceptorTest, CredentialsStayBehindWhenTheOriginChanges)
{
    // A second server on a port of its own is enough to count as another origin.
    TestHttpServer other;
    other.on("/elsewhere", TestHttpServer::Response{200, "other", "text/plain", {}});
    server.on("/same", redirect(302, "/target?token=abc&id=1"));
    server.on(
        "/away", redirect(302, other.url("/elsewhere?token=abc&_sid=s&id=1").toString().toUtf8()));
    // Four headers that carry a session, in mixed case, and one that does not: Accept must survive
    // the change of origin, which shows that headers are filtered rather than dropped wholesale.
    const HttpHeaders headers = {{"Authorization", "Bearer x"}, {"x-nd-authorization", "Bearer y"},
        {"X-Emby-Token", "z"}, {"Cookie", "id=1"}, {"Accept", "application/json"}};

    wait(client.get("same", {}, headers));
    const auto same = server.requestsTo("/target").first();
    EXPECT_EQ(same.header("Authorization"), "Bearer x") << "same origin keeps the session";
    EXPECT_EQ(same.query.queryItemValue("token"), "abc");

    EXPECT_EQ(wait(client.get("away", {}, headers)).text(), "other");
    const auto away = other.requestsTo("/elsewhere").first();
    for (const char *name : {"Authorization", "x-nd-authorization", "X-Emby-Token", "Cookie"})
        EXPECT_TRUE(away.header(name).isEmpty()) << name;
    EXPECT_EQ(away.header("Accept"), "application/json");
    // Credentials are also taken out of the location's own query: of token, _sid and id only id=1
    // is left.
    EXPECT_EQ(away.query.query(), "id=1");
}

TEST(RedirectedOptions, SchemeHostAndPortChanges)
{
    HttpRequestOptions request;
    request.baseUrl = "https://music.example/";
    request.path = "rest/getSong";
    request.query = {{"id", "1"}, {"t", "tok"}};
    request.headers = {{"Authorization", "secret"}};
    struct Case
    {
        const char *location;
        bool refused;
        bool keepsCredentials;
        const char *address;
    };
    // A location with its own query replaces the request's, so the first row has no "t".
    // "getSong2" resolves beside "rest/getSong" and inherits id=1&t=tok. Port 443 is the https
    // default, so writing it out keeps the origin; 8443 changes it, and dropping "t" there leaves
    // no query at all. The other host inherits the query without "t", giving id=1. Going from
    // https to http is refused.
    const Case cases[] = {
        {"/navidrome/rest/getSong?id=1", false, true,
            "https://music.example/navidrome/rest/getSong?id=1"},
        {"getSong2", false, true, "https://music.example/rest/getSong2?id=1&t=tok"},
        {"https://music.example:443/x", false, true, "https://music.example:443/x?id=1&t=tok"},
        {"https://music.example:8443/x?t=tok", false, false, "https://music.example:8443/x"},
        {"https://cdn.example/x", false, false, "https://cdn.example/x?id=1"},
        {"http://music.example/x", true, false, ""},
    };
    for (const Case &c : cases) {
        const auto copy = redirectedOptions(request, 302, QString::fromLatin1(c.location)).options;
        // Refusal shows as empty options, so this must hold before `copy` is dereferenced below.
        ASSERT_EQ(!copy, c.refused) << c.location;
        if (!copy)
            continue;
        EXPECT_EQ(copy->uri().toString(), c.address) << c.location;
        EXPECT_EQ(copy->headers.contains("Authorization"), c.keepsCredentials) << c.location;
    }
}

TEST(RedirectedOptions, ABodyNeverTravelsToAnotherOrigin)
{
    HttpRequestOptions request;
    request.method = "POST";
    request.baseUrl = "http://music.example/";
    request.path = "auth/login";
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = HttpBody::jsonValue(QJsonDocument(QJsonObject{{"password", "hunter2"}}));
    struct Case
    {
        int status;
        const char *location;
        // "POST" (repeated as it is), "GET" (without the body) or nullptr (refused).
        const char *method;
    };
    // Within the origin the POST is repeated, body included. Elsewhere 301, 302 and 303 may become
    // a GET, so the request goes on without its body; 307 and 308 require the method and body to
    // be kept, which leaves only refusal. The 303 row differs in the port alone.
    const Case cases[] = {
        {302, "/auth/login2", "POST"},
        {307, "/auth/login2", "POST"},
        {301, "http://other.example/auth/login", "GET"},
        {302, "http://other.example/auth/login", "GET"},
        {303, "http://music.example:8080/auth/login", "GET"},
        {307, "http://other.example/auth/login", nullptr},
        {308, "http://other.example/auth/login", nullptr},
    };
    for (const Case &c : cases) {
        const RedirectFollowUp followUp
            = redirectedOptions(request, c.status, QString::fromLatin1(c.location));
        const std::string what = std::to_string(c.status) + " " + c.location;
        if (!c.method) {
            EXPECT_FALSE(followUp.options) << what;
            EXPECT_EQ(
                followUp.refusal, "Refused redirect of a request with a body to another origin")
                << what;
            continue;
        }
        ASSERT_TRUE(followUp.options) << what;
        EXPECT_EQ(followUp.options->method, c.method) << what;
        // Body and Content-Type go together: a repeated POST keeps both, a GET loses both, while
        // Accept stays either way.
        const bool repeated = QByteArray(c.method) == "POST";
        EXPECT_EQ(followUp.options->body == request.body, repeated) << what;
        EXPECT_EQ(followUp.options->body.kind == HttpBody::Kind::none, !repeated) << what;
        EXPECT_EQ(followUp.options->headers.contains("Content-Type"), repeated) << what;
        EXPECT_TRUE(followUp.options->headers.contains("Accept")) << what;
    }
}

TEST_F(RedirectInterceptorTest, APostSentToAnotherOriginArrivesAsAGetWithoutItsBody)
{
    TestHttpServer other;
    other.on("/elsewhere", TestHttpServer::Response{200, "other", "text/plain", {}});
    const QByteArray away = other.url("/elsewhere").toString().toUtf8();
    for (const int status : {301, 302, 303, 307, 308}) {
        // Without this the count of one below would include requests from earlier rounds.
        other.clearRequests();
        server.on("/login", redirect(status, away));
        // The task is moved into exactly one of the two waits below, as it can be consumed only
        // once.
        auto task = client.post("login", HttpBody::formFields({{"passwd", "hunter2"}}));
        if (status == 307 || status == 308) {
            const HttpFailure failure = failureOf(std::move(task));
            // The failure carries the status of the redirect answer but the refusal's message, so
            // a caller can tell it from a plain 307 or 308.
            EXPECT_EQ(failure.statusCode(), status);
            EXPECT_EQ(
                failure.message, "Refused redirect of a request with a body to another origin");
            // Refusing must happen before anything is sent: the other server sees no request, not
            // even one without a body.
            EXPECT_TRUE(other.requests().isEmpty()) << status;
            continue;
        }
        EXPECT_EQ(wait(std::move(task)).text(), "other") << status;
        ASSERT_EQ(other.requests().size(), 1) << status;
        EXPECT_EQ(other.requests().first().method, QHttpServerRequest::Method::Get) << status;
        EXPECT_TRUE(other.requests().first().body.isEmpty()) << status;
        EXPECT_TRUE(other.requests().first().header("Content-Type").isEmpty()) << status;
    }
}
