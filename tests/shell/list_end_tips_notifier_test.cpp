#include "shell/list_end_tips_notifier.h"

#include "core/settings/settings_groups.h"
#include "service/custom/custom_music_service.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/test_http_server.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ListEndTipsNotifier, QuoteOnlyWhenSentenceTypesAreChosen)
{
    SettingsParts parts;
    QStringList asked;
    ListEndTipsNotifier notifier([&](QStringList types) -> QCoro::Task<std::optional<QString>> {
        asked = types;
        co_return QStringLiteral("一言");
    });
    QSignalSpy changed(&notifier, &ListEndTipsNotifier::changed);
    AppSettings::instance().customContent.hitokotoForList = QStringList{"a", "k"};
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), "一言");
    EXPECT_EQ(asked, QStringList({"a", "k"}));

    AppSettings::instance().customContent.hitokotoForList.reset();
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}

// The app's own source: the sentence service at the endpoint of the quote-service settings (here
// a loopback server), asked only while sentence types are chosen.
TEST(ListEndTipsNotifier, AsksTheConfiguredEndpointOnlyWhenSwitchedOn)
{
    SettingsParts parts;
    HttpParts http;
    wait(http.get().init({}, QStringLiteral("tonvale/test")));
    TestHttpServer server;
    server.on(QStringLiteral("/quote"),
        TestHttpServer::Response{200, R"({"hitokoto":"山高水长"})", "application/json", {}});
    AppSettings &settings = AppSettings::instance();
    settings.quoteService.endpoint = server.url(QStringLiteral("/quote")).toString();
    ListEndTipsNotifier notifier;

    // Off by default: no request at all.
    ASSERT_FALSE(settings.customContent.hitokotoForList.has_value());
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());

    settings.customContent.hitokotoForList = QStringList{QStringLiteral("a"), QStringLiteral("k")};
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quoteText(), QStringLiteral("山高水长"));
    ASSERT_EQ(server.requestsTo(QStringLiteral("/quote")).size(), 1);
    const TestHttpServer::Request r = server.requestsTo(QStringLiteral("/quote")).first();
    EXPECT_EQ(r.query.allQueryItemValues(QStringLiteral("c")), QStringList({"a", "k"}));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("max_length")), QStringLiteral("15"));

    // A broken answer leaves no quote (and no stale one).
    server.on(QStringLiteral("/quote"), TestHttpServer::Response{500, "oops", "text/plain", {}});
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), std::nullopt);

    // Without an endpoint setting the public service is the one meant.
    settings.quoteService.endpoint.reset();
    EXPECT_EQ(
        ListEndTipsNotifier::endpoint(), OfficialWebsiteServiceImpl::defaultHitokotoEndpoint());
    settings.customContent.hitokotoForList.reset();
}
