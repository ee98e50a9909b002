/*
 * Sends requests through the hub's client to local servers and checks how raw answers become typed
 * failure records. The "type" entry in the extra options tells the client which kind of server it
 * is talking to; the address plays no part in that. Both tests walk a table with one hub for all
 * rows and new servers for each row, spin until the outcome is done, and rethrow its stored
 * exception to look inside. Rows without an expected kind cover answers that no stage turns into a
 * record.
 */
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "service/subsonic/subsonic_response_info.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

namespace {

// One answer and the record expected from it. Code and message are compared only when kind is set,
// so the rows that pass through leave them empty.
struct ErrorCase
{
    const char *name;
    const char *type;
    TestHttpServer::Response answer;
    std::optional<MSExceptionType> kind; // none: passed on unchanged
    QString code;
    QString message;
};

TEST(ServerKindInterceptors, ErrorStagesMakeTheRecords)
{
    // The code that matters stands second, after another one, so looking at the first error
    // element alone would miss it.
    const QByteArray plex1029
        = R"(<?xml version="1.0"?><errors><error code="1001" message="other"/><error code="1029" message="Please enter the verification code"/></errors>)";
    // Navidrome's 401 is recognised by status alone, its 500 only when the body has an error
    // member, whose text becomes the message. For a Subsonic page the message comes from a
    // heading: in the split row the h1 closed by an h2 is passed over and "Gateway" is taken. A
    // line end after the closing html tag is enough for the page to pass unchanged. Jellyfin's 401
    // passes too.
    const ErrorCase cases[] = {
        {"navidrome 401", "navidrome", {401, "{}", "application/json"},
            MSExceptionType::invalidUsernameOrPassword, "CU_0002", "Invalid username or password"},
        {"navidrome error member", "navidrome",
            {500, R"({"error":"db locked"})", "application/json"}, MSExceptionType::unknown,
            "SU_0001", "db locked"},
        {"navidrome 500 plain", "navidrome", {500, R"({"x":1})", "application/json"}, std::nullopt,
            {}, {}},
        {"subsonic 404", "subsonic", {404, "", "text/plain"}, MSExceptionType::notFound, "SU_0004",
            "Not found"},
        {"subsonic html", "subsonic", {502, "<html><h1>Bad Gateway</h1></html>", "text/html"},
            MSExceptionType::unknown, "SU_0001", "Bad Gateway"},
        {"subsonic html, heading split over lines", "subsonic",
            {502, "<html><p>Split\n</p><h1>x</h2><h2>Gateway</h2></html>", "text/html"},
            MSExceptionType::unknown, "SU_0001", "Gateway"},
        // 720 KB of unclosed tags: a backtracking search takes minutes over it.
        {"subsonic html, huge page", "subsonic",
            {502, "<html>" + QByteArray("<p><h1>").repeated(100000) + "<h3>End</h3></html>",
                "text/html"},
            MSExceptionType::unknown, "SU_0001", "End"},
        {"subsonic html with line end", "subsonic",
            {502, "<html><h1>Bad Gateway</h1></html>\n", "text/html"}, std::nullopt, {}, {}},
        {"plex 1029", "plex", {401, plex1029, "text/xml"}, MSExceptionType::twoFactorRequired,
            "CU_0008", "Please enter the verification code"},
        {"plex other codes", "plex",
            {401, R"(<?xml version="1.0"?><errors><error code="1001" message="x"/></errors>)",
                "text/xml"},
            std::nullopt, {}, {}},
        {"other kind", "jellyfin", {401, "{}", "application/json"}, std::nullopt, {}, {}},
    };
    MusicServiceHub hub(std::make_shared<ManualClock>());
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.on("/x", c.answer);
        HttpRequestOptions options;
        options.path = server.baseUrl() + "/x";
        options.extra = {{"type", QString::fromLatin1(c.type)}};
        const auto outcome = start(hub.client()->request(options));
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
        // Rows that pass through fail as well, since every answer here has an error status. They
        // differ only in what the failure holds.
        ASSERT_TRUE(outcome->error);
        // The outcome keeps the error as an exception pointer, so it has to be thrown again to be
        // read. An error of another type would escape this handler and fail the test.
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpFailure &failure) {
            const auto info = msErrorInfo(failure);
            // Unchanged means no record is attached, and the kind and the status are those of the
            // plain HTTP failure.
            if (!c.kind) {
                EXPECT_FALSE(info);
                EXPECT_EQ(failure.kind, HttpFailureKind::badResponse);
                EXPECT_EQ(failure.statusCode(), c.answer.status);
                continue;
            }
            ASSERT_TRUE(info);
            EXPECT_EQ(info->type, *c.kind);
            EXPECT_EQ(info->code, c.code);
            EXPECT_EQ(failure.message, c.message);
            // A converted failure gives up its HTTP side: the kind becomes unknown and the
            // response is gone. Code that handles it must read the record, because there is no
            // status left to ask for.
            EXPECT_EQ(failure.kind, HttpFailureKind::unknown);
            EXPECT_FALSE(failure.response);
        }
    }
}

// A redirected answer is read like a direct one: a refusal or a page that is no envelope fails
// the request, wherever the redirect led (another port, the same host adding ".view").
TEST(ServerKindInterceptors, RedirectedAnswersPassTheEnvelopeCheck)
{
    // The refusal is sent with status 200, so only the envelope says that it failed. Its code 40
    // is what becomes invalidUsernameOrPassword.
    const QByteArray refused
        = R"(<subsonic-response xmlns="http://subsonic.org/restapi" status="failed" version="1.16.1"><error code="40" message="Wrong username or password"/></subsonic-response>)";
    const QByteArray ok
        = R"(<subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1"><songsByGenre/></subsonic-response>)";
    struct Case
    {
        const char *name;
        bool otherPort;
        TestHttpServer::Response target;
        std::optional<MSExceptionType> kind; // none: the request succeeds
    };
    const Case cases[] = {
        {"refusal, same host", false, {200, refused, "text/xml"},
            MSExceptionType::invalidUsernameOrPassword},
        {"refusal, other port", true, {200, refused, "text/xml"},
            MSExceptionType::invalidUsernameOrPassword},
        {"html page, other port", true, {200, "<html><body>login</body></html>", "text/html"},
            MSExceptionType::responseParseError},
        {"good envelope", false, {200, ok, "text/xml"}, std::nullopt},
    };
    MusicServiceHub hub(std::make_shared<ManualClock>());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        TestHttpServer other;
        // Both servers exist in every row, and the flag only decides which one the redirect points
        // to. For the same host, /rest/ping leads to /rest/ping.view on the same port.
        TestHttpServer &target = c.otherPort ? other : server;
        target.on("/rest/ping.view", c.target);
        server.on("/rest/ping",
            TestHttpServer::Response{
                302, "", "text/plain", {{"Location", target.url("/rest/ping.view").toEncoded()}}});
        HttpRequestOptions options;
        options.path = server.baseUrl() + "/rest/ping";
        options.extra = {{"type", QStringLiteral("subsonic")}};
        // The body is requested as raw bytes, so the parsed envelope in the successful row must
        // come from the client's own stages.
        options.responseType = HttpResponseType::bytes;
        const auto outcome = start(hub.client()->request(options));
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
        // Shows that the redirect was followed exactly once, so the result below belongs to the
        // redirected answer and not to the 302.
        ASSERT_EQ(target.requestsTo("/rest/ping.view").size(), 1);
        if (!c.kind) {
            ASSERT_FALSE(outcome->error);
            // On success the data is no longer the bytes but the envelope already read into its
            // own type.
            EXPECT_TRUE(outcome->value->data.canConvert<SubsonicResponseInfo>());
            continue;
        }
        ASSERT_TRUE(outcome->error);
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpFailure &failure) {
            const auto info = msErrorInfo(failure);
            ASSERT_TRUE(info);
            // The login page also arrives with 200. Not being an envelope, it must end as
            // responseParseError and not pass as data.
            EXPECT_EQ(info->type, *c.kind);
        }
    }
}

} // namespace
