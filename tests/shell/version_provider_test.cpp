// The version check against a loopback https server (its certificate trusted by the test), the
// comparison of build numbers and the notes in the app's language.
#include "shell/version_provider.h"

#include "core/i18n/app_locale.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"
#include "support/test_tls.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The two lists are the Chinese and the English notes, in that order.
VersionInfo release(int build)
{
    return {QStringLiteral("1.4.2"), build, {QStringLiteral("修复")}, {QStringLiteral("Fixed")}};
}

// The own build must parse as a whole number above zero, so "0", "-3", "abc" and an empty text
// never report an update, even against 150. Equal builds are no update either, and neither is an
// unknown latest version.
TEST(VersionProviderCompare, OnlyAWholeOwnBuildBelowTheLatestIsAnUpdate)
{
    const struct
    {
        const char *own;
        std::optional<int> latest;
        bool update;
    } cases[] = {
        {"142", 150, true},
        {"142", 142, false},
        {"142", 100, false},
        {"1", 2, true},
        {"0", 150, false},
        {"-3", 150, false},
        {"abc", 150, false},
        {"", 150, false},
        {"142", std::nullopt, false},
    };
    for (const auto &c : cases) {
        const std::optional<VersionInfo> latest
            = c.latest ? std::optional(release(*c.latest)) : std::nullopt;
        // A missing latest build is printed as -1 in the failure text.
        EXPECT_EQ(VersionProvider::updateAvailable(latest, QString::fromLatin1(c.own)), c.update)
            << c.own << " vs " << c.latest.value_or(-1);
    }
}

// The HTTP client is set up once and shared by the suite, while each test gets a server of its
// own, so recorded requests don't carry over.
class VersionProviderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        http = std::make_unique<HttpParts>();
        wait(http->get().init({}, QStringLiteral("tonvale/test")));
        TestTls::trustInClients();
    }
    static void TearDownTestSuite() { http.reset(); }
    // The language is set for the whole process, so a test that changes it must not leave it to
    // the next one.
    void TearDown() override { installAppTranslation(QStringLiteral("en")); }
    static inline std::unique_ptr<HttpParts> http;
    TestHttpServer secure{TestTls::instance().server};
    QString address() const
    {
        return secure.url(QStringLiteral("/tonvale/latest_version.json")).toString();
    }
};

TEST_F(VersionProviderTest, ANewerServedBuildIsAnUpdateAndSaysSo)
{
    secure.on("/tonvale/latest_version.json",
        TestHttpServer::Response{200,
            R"({"version": "1.5.0", "build": 150, "updateAt": "2026-12-01",
                "list": ["中文说明"], "enList": ["English note"]})"});
    // The own build of 142 is below the served 150, which makes this an update.
    VersionProvider provider(address(), QStringLiteral("142"));
    QSignalSpy changed(&provider, &VersionProvider::changed);
    LogCapture log;
    wait(provider.fetchLatest());
    EXPECT_TRUE(provider.hasUpdate());
    EXPECT_EQ(provider.latestVersion(), QStringLiteral("1.5.0"));
    EXPECT_EQ(provider.latestBuild(), 150);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(log.contains("[VersionProvider] 最新版本: 1.5.0"));

    // The notes: Chinese for both Chinese scripts, English for every other language.
    const struct
    {
        const char *language;
        const char *note;
    } languages[] = {{"zhHant", "中文说明"}, {"zhCn", "中文说明"}, {"es", "English note"},
        {"en", "English note"}};
    // The notes are fetched once and chosen when they are read, so a change of language shows
    // without another request.
    for (const auto &l : languages) {
        installAppTranslation(QString::fromLatin1(l.language));
        EXPECT_EQ(provider.releaseNotes(), QStringList{QString::fromUtf8(l.note)}) << l.language;
    }
}

// The build is a text here, not a number, and that rejects the whole answer, including its
// version. Had "999" been accepted, it would exceed 142 and count as an update, so the check on
// hasUpdate would notice.
TEST_F(VersionProviderTest, AFailedCheckKnowsNoVersionAndShowsNothing)
{
    secure.on("/tonvale/latest_version.json",
        TestHttpServer::Response{200, R"({"version": "9", "build": "999"})"});
    VersionProvider provider(address(), QStringLiteral("142"));
    LogCapture log;
    wait(provider.fetchLatest());
    EXPECT_FALSE(provider.latest());
    EXPECT_FALSE(provider.hasUpdate());
    EXPECT_TRUE(log.contains("[VersionProvider] 最新版本: null"));
}

// An empty address ends the check before any request. The server's empty request list shows this,
// since a missing version alone could also come from a failed request.
TEST_F(VersionProviderTest, WithoutAFileHostNothingIsAsked)
{
    VersionProvider provider(QString(), QStringLiteral("142"));
    wait(provider.fetchLatest());
    EXPECT_FALSE(provider.latest());
    EXPECT_TRUE(secure.requests().isEmpty());
}

} // namespace
