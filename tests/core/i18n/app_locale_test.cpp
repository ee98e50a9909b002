#include "core/i18n/app_locale.h"
#include "core/net/network_type.h"

#include <gtest/gtest.h>

namespace {

TEST(AppLocale, ResolutionTable)
{
    struct Case
    {
        const char *setting;
        std::vector<const char *> preferred;
        bool noList;
        const char *variant;
    };
    const Case cases[] = {
        {"zhHant", {"en-US"}, false, "zh_Hant"},
        {"zhCn", {"zh-Hant-TW"}, false, "zh"},
        {"en", {"es-ES"}, false, "en"},
        {"es", {}, true, "es"},
        {"system", {"fr-FR", "es-ES"}, false, "es"},
        {"system", {"fr-FR", "de-DE"}, false, "en"},
        {"system", {"zh-Hant-HK"}, false, "zh_Hant"},
        {"system", {"zh-HK"}, false, "zh"},
        {"system", {"zh-Hans-CN"}, false, "zh"},
        {"system", {"es-MX"}, false, "es"},
        {"fr", {"es_ES.UTF-8"}, false, "es"},
        {"system", {}, true, "en"},
    };
    for (const Case &c : cases) {
        std::optional<QList<AppLocale>> preferred;
        if (!c.noList) {
            preferred = QList<AppLocale>();
            for (const char *name : c.preferred)
                preferred->append(AppLocale::parse(QString::fromLatin1(name)));
        }
        const auto locale = resolveAppLocale(QString::fromLatin1(c.setting), preferred);
        ASSERT_TRUE(locale) << c.setting;
        EXPECT_EQ(lookupAppLocalizations(*locale), QString::fromLatin1(c.variant))
            << c.setting << " " << (c.preferred.empty() ? "" : c.preferred.front());
    }
}

TEST(AppLocale, UnsupportedLocaleFailsWithItsText)
{
    try {
        lookupAppLocalizations(AppLocale::parse(QStringLiteral("fr-FR")));
        FAIL();
    } catch (const UnsupportedLocaleError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral(
            "AppLocalizations.delegate failed to load unsupported locale \"fr_FR\"")));
    }
}

TEST(Connectivity, PriorityOfReportedKinds)
{
    onConnectivityChanged({NetworkType::mobile, NetworkType::wifi});
    EXPECT_EQ(currentNetworkType(), NetworkType::wifi);
    onConnectivityChanged({});
    EXPECT_EQ(currentNetworkType(), NetworkType::none);
    onConnectivityChanged({NetworkType::other, NetworkType::vpn});
    EXPECT_EQ(currentNetworkType(), NetworkType::vpn);
}

} // namespace
