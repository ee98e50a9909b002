/*
 * Checks which requests end up in the process-wide latest request record, and with what content. A
 * client with the recording interceptor talks to a local test server, and each test then reads the
 * record back with latestRequestRecord(). SetUp puts a placeholder record in place first, so a
 * test can tell "nothing was recorded" from a leftover of an earlier test. The lyric address
 * decides what is recorded, and tests change it between requests.
 */
#include "core/http/request_record_interceptor.h"

#include "core/http/shared_http_client.h"
#include "http_test_helpers.h"

using namespace std::chrono_literals;

namespace {

class RequestRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record outlives a single test, so it is reset to a known URL; finding "untouched"
        // later proves that nothing was written.
        setLatestRequestRecord(RequestRecord{"untouched", "GET", {}, {}, {}, {}});
        lyricUrl = server.baseUrl() + "/lyric";
        server.on("/lyric/search",
            TestHttpServer::Response{200, "[lrc]", "text/plain", {{"X-A", "1"}, {"X-A", "2"}}});
        server.on("/lyric/bad", TestHttpServer::Response{500, "oops", "text/plain", {}});
        server.on("/other", TestHttpServer::Response{200, "other", "text/plain", {}});
        client.requestClient().setTimers(timers);
    }

    TestHttpServer server;
    std::optional<QString> lyricUrl;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    // The interceptor gets a callback that reads the fixture's field, not a copy of the address,
    // so a test can change lyricUrl after the client has been built.
    SharedHttpClient client{"tonvale/1.0.0 (Macintosh)",
        {std::make_shared<RequestRecordInterceptor>([this] { return lyricUrl; })}};
};

} // namespace

TEST_F(RequestRecordTest, ResponseOfTheLyricApiIsRecordedRedacted)
{
    wait(client.get(lyricUrl.value() + "/search?key=secret", {{"title", "x"}},
        {{"Authorization", "Bearer k"}, {"Accept", "text/plain"}}));
    const auto record = latestRequestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->url, lyricUrl.value() + "/search?key=***");
    EXPECT_EQ(record->method, "GET");
    EXPECT_EQ(record->requestHeaders,
        (QMap<QString, QString>{{"Authorization", "***"}, {"Accept", "text/plain"}}));
    EXPECT_EQ(record->statusCode, 200);
    ASSERT_TRUE(record->responseHeaders);
    // Qt joins a repeated response header into one value before the record sees it.
    EXPECT_EQ(record->responseHeaders->value("X-A"), "1, 2");
    EXPECT_EQ(record->body, "[lrc]");
}

TEST_F(RequestRecordTest, OtherAddressesLeaveTheRecord)
{
    wait(client.get(server.url("/other").toString()));
    EXPECT_EQ(latestRequestRecord()->url, "untouched");
}

TEST_F(RequestRecordTest, ErrorStatusIsRecordedWithItsAnswer)
{
    failureOf(client.get(lyricUrl.value() + "/bad"));
    const auto record = latestRequestRecord();
    EXPECT_EQ(record->statusCode, 500);
    EXPECT_EQ(record->body, "oops");
    EXPECT_TRUE(record->requestHeaders.isEmpty());
}

TEST_F(RequestRecordTest, EmptyAddressRecordsFailuresButNoResponses)
{
    // An address that is set but empty matches no response, yet failures are still recorded:
    // "/other" leaves the placeholder, while "/missing" replaces it.
    lyricUrl = QString();
    wait(client.get(server.url("/other").toString()));
    EXPECT_EQ(latestRequestRecord()->url, "untouched");
    failureOf(client.get(server.url("/missing").toString()));
    EXPECT_EQ(latestRequestRecord()->url, server.url("/missing").toString());
    // With no address at all, failures are skipped too, so the record still shows "/missing" after
    // "/missing2" has failed.
    lyricUrl.reset();
    failureOf(client.get(server.url("/missing2").toString()));
    EXPECT_EQ(latestRequestRecord()->url, server.url("/missing").toString()) << "no address at all";
}

TEST_F(RequestRecordTest, TimedOutRequestIsRecordedWithTheFailureText)
{
    HeldAnswers held;
    server.on("/lyric/slow", held.handler());
    HttpRequestOptions options;
    options.path = lyricUrl.value() + "/slow";
    options.receiveTimeout = std::chrono::milliseconds(5000);
    auto task = client.requestClient().request(options);
    // The timer exists only once the request is under way; asserting on it here keeps the next
    // line from dereferencing null. Firing it by hand replaces five seconds of real waiting.
    ASSERT_TRUE(spinUntil([&] { return timers->activeFor(5000ms) != nullptr; }));
    timers->activeFor(5000ms)->fire();
    const HttpFailure failure = failureOf(std::move(task));
    const auto record = latestRequestRecord();
    // No answer arrived, so status and headers stay unset and the body carries the failure's text
    // instead.
    EXPECT_FALSE(record->statusCode);
    EXPECT_FALSE(record->responseHeaders);
    EXPECT_EQ(record->body, failure.toString());
    EXPECT_TRUE(record->body->contains("receiveTimeout"));
}
