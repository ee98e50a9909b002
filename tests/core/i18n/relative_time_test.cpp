// How long ago a moment was, in words: the unit steps and their edges, and clocks that
// disagree.
#include "core/i18n/app_locale.h"
#include "core/i18n/relative_time.h"

#include <gtest/gtest.h>

TEST(RelativeTime, EachUnitStartsAtItsFirstWholeStep)
{
    // The phrases depend on the installed translation, so the language is fixed before comparing
    // English text.
    installAppTranslation(QStringLiteral("en"));
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0));
    // The pairs sit on both sides of each step. A month counts as 30 days and a year as 365, so
    // 364 days is still "12 months ago" (364 / 30 = 12) and one day more is "1 year ago".
    const struct
    {
        qint64 secondsAgo;
        const char *phrase;
    } cases[] = {
        {0, "a moment ago"},
        {59, "a moment ago"},
        {60, "1 minute ago"},
        {59 * 60 + 59, "59 minutes ago"},
        {3600, "1 hour ago"},
        {23 * 3600, "23 hours ago"},
        {24 * 3600, "1 day ago"},
        {29 * 86400, "29 days ago"},
        {30 * 86400, "1 month ago"},
        {364 * 86400, "12 months ago"},
        {365 * 86400, "1 year ago"},
        {3 * 365 * 86400, "3 years ago"},
        // A moment after now (a server clock ahead of ours).
        {-7200, "a moment ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relativeTimePhrase(now.addSecs(-c.secondsAgo), now), QLatin1String(c.phrase))
            << c.secondsAgo;
    // An invalid time has no distance to now and gets the same phrase as a fresh one.
    EXPECT_EQ(relativeTimePhrase(QDateTime(), now), u"a moment ago");
}

TEST(RelativeTime, ThePhraseFollowsTheAppLanguage)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0));
    installAppTranslation(QStringLiteral("zhCn"));
    EXPECT_EQ(relativeTimePhrase(now.addDays(-3), now), u"3 天前");
    installAppTranslation(QStringLiteral("es"));
    EXPECT_EQ(relativeTimePhrase(now.addDays(-1), now), u"hace 1 día");
    EXPECT_EQ(relativeTimePhrase(now.addDays(-3), now), u"hace 3 días");
    // The translation is process-wide, so English is put back for the tests that follow.
    installAppTranslation(QStringLiteral("en"));
}
