/*
 * Checks how the language setting and the system's preferences lead to one of the app's
 * translations, and how Qt's default locale follows that choice. The table test passes the
 * preferences in directly. The system test needs a fresh process for each environment, so it
 * starts this program again and reads the child's output. Installing a translation also changes
 * the process-wide default locale. The last test is separate and covers which network type wins
 * when several are reported.
 */
#include "core/i18n/app_locale.h"
#include "core/net/network_type.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(AppLocale, ResolutionTable)
{
    struct Case
    {
        const char *setting;
        std::vector<const char *> preferred;
        // Tells "no list was given" (nullopt) apart from a list, since an empty preferred vector
        // alone could mean either.
        bool noList;
        const char *variant;
    };
    // An explicit setting beats the preferences. With "system", or an unknown setting such as
    // "fr", the first supported preference wins: fr-FR, es-ES gives "es", and fr-FR, de-DE falls
    // back to "en". For Chinese the script decides here, not the region: zh-Hant-HK gives
    // "zh_Hant", but plain zh-HK gives "zh".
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
        // Must throw; reaching FAIL() means that an unsupported locale was accepted. The text
        // names the locale with an underscore, although it was parsed from "fr-FR".
        lookupAppLocalizations(AppLocale::parse(QStringLiteral("fr-FR")));
        FAIL();
    } catch (const UnsupportedLocaleError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral(
            "AppLocalizations.delegate failed to load unsupported locale \"fr_FR\"")));
    }
}

// The system's locale comes from the environment the program starts with: each case runs this
// test program again, asking only for the variant the "system" setting gives there.
TEST(AppLocale, TheSystemsLocaleChoosesTheVariantAndTheFormats)
{
    // The child's branch: it prints what it found and returns. Without this variable the child
    // would take the parent's path and start children of its own.
    if (qEnvironmentVariableIsSet("TONVALE_LOCALE_PROBE")) {
        const QString variant = installAppTranslation(QStringLiteral("system"));
        std::cout << "variant=" << variant.toStdString()
                  << " formats=" << QLocale().name().toStdString()
                  << " script=" << int(QLocale().script()) << std::endl;
        return;
    }
    struct Case
    {
        const char *lcAll;
        const char *language;
        const char *variant;
        const char *formats;
    };
    // Here the region is enough: zh_HK gives "zh_Hant", unlike the bare zh-HK entry in the table
    // above. LANGUAGE outranks LC_ALL in the fifth case, and an unsupported fr_FR changes the
    // formats to en_US along with the text.
    const Case cases[] = {
        {"zh_TW.UTF-8", "", "zh_Hant", "zh_TW"},
        {"zh_HK.UTF-8", "", "zh_Hant", "zh_HK"},
        {"zh_CN.UTF-8", "", "zh", "zh_CN"},
        {"zh_SG.UTF-8", "", "zh", "zh_SG"},
        {"en_US.UTF-8", "zh_TW:en", "zh_Hant", "zh_TW"},
        {"es_MX.UTF-8", "", "es", "es_MX"},
        {"fr_FR.UTF-8", "", "en", "en_US"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + " / " + c.language);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TONVALE_LOCALE_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.lcAll));
        // The caller's own language variables would otherwise leak into the child and decide the
        // result in place of the case's values.
        env.remove(QStringLiteral("LANG"));
        env.remove(QStringLiteral("LANGUAGE"));
        // Run under ctest's sharding, the child would otherwise run only its shard's share.
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
        if (*c.language)
            env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral(
                "--gtest_filter=AppLocale.TheSystemsLocaleChoosesTheVariantAndTheFormats")});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        // The trailing space ends the value, so an expected "zh" does not match an output of
        // "variant=zh_Hant".
        EXPECT_TRUE(
            out.contains(QStringLiteral("variant=") + QString::fromLatin1(c.variant) + u' '))
            << out.toStdString();
        EXPECT_TRUE(
            out.contains(QStringLiteral("formats=") + QString::fromLatin1(c.formats) + u' '))
            << out.toStdString();
    }
}

TEST(AppLocale, TheFormatsFollowTheLanguageSetting)
{
    // Installing a translation replaces the default locale for the whole process. The checks in
    // the loop are non-fatal, so the restore at the end is reached even when one fails.
    const QLocale before;
    const struct
    {
        const char *setting;
        QLocale::Language language;
        QLocale::Script script;
    } cases[] = {
        {"es", QLocale::Spanish, QLocale::LatinScript},
        {"zhHant", QLocale::Chinese, QLocale::TraditionalHanScript},
        {"zhCn", QLocale::Chinese, QLocale::SimplifiedHanScript},
        {"en", QLocale::English, QLocale::LatinScript},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        installAppTranslation(QString::fromLatin1(c.setting));
        EXPECT_EQ(QLocale().language(), c.language);
        EXPECT_EQ(QLocale().script(), c.script);
    }
    QLocale::setDefault(before);
}

TEST(Connectivity, PriorityOfReportedKinds)
{
    // The preferred kind is listed second here and below, so simply taking the first entry would
    // fail. An empty report means no network.
    onConnectivityChanged({NetworkType::mobile, NetworkType::wifi});
    EXPECT_EQ(currentNetworkType(), NetworkType::wifi);
    onConnectivityChanged({});
    EXPECT_EQ(currentNetworkType(), NetworkType::none);
    onConnectivityChanged({NetworkType::other, NetworkType::vpn});
    EXPECT_EQ(currentNetworkType(), NetworkType::vpn);
}

} // namespace
