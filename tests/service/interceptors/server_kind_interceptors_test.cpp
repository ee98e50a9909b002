#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "support/test_http_server.h"

#include <gtest/gtest.h>

namespace {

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
    const QByteArray plex1029
        = R"(<?xml version="1.0"?><errors><error code="1001" message="other"/><error code="1029" message="Please enter the verification code"/></errors>)";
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
    MusicServiceHub hub(std::make_shared<ManualServiceTimers>());
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.on("/x", c.answer);
        HttpRequestOptions options;
        options.path = server.baseUrl() + "/x";
        options.extra = {{"type", QString::fromLatin1(c.type)}};
        const auto outcome = start(hub.client()->request(options));
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->error);
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpFailure &failure) {
            const auto info = msErrorInfo(failure);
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
            EXPECT_EQ(failure.kind, HttpFailureKind::unknown);
            EXPECT_FALSE(failure.response);
        }
    }
}

} // namespace
