/*
 * Compares the results of the text, date, size, number and address helpers with fixed literals, in
 * several tests through small tables whose failing row is printed with the message. Bad input
 * shows up in different ways, and the cases pin which one each helper uses: an empty string,
 * nullopt or std::range_error. A second block does the same for splitting a device model and
 * spelling names in pinyin. The tests share no state, so their order does not matter.
 */
#include "core/util/utils.h"

#include "support/temp_dir.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Utils, Md5HexOfTextAndFile)
{
    EXPECT_EQ(md5Hex(QStringLiteral("")), "d41d8cd98f00b204e9800998ecf8427e");
    // The Subsonic token example: md5("sesame" + "c19b2d").
    EXPECT_EQ(md5Hex(QStringLiteral("sesamec19b2d")), "26719a1196d2a940705a59634eb18eab");
    // The three bytes are the character's UTF-8 form, so text is hashed as UTF-8 and not as
    // QString's own UTF-16.
    EXPECT_EQ(md5Hex(QStringLiteral("周")), md5Hex(QByteArray("\xe5\x91\xa8")));
    TempDir dir;
    EXPECT_EQ(md5HexOfFile(dir.write("a.bin", "sesamec19b2d")), "26719a1196d2a940705a59634eb18eab");
    // An unreadable file gives empty text, which differs from the digest of empty content in the
    // first check.
    EXPECT_EQ(md5HexOfFile(dir.filePath("missing")), "");
}

TEST(Utils, RandomStringUsesTheAlphabetAndDiffers)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString s = randomString(24);
        ASSERT_EQ(s.size(), 24);
        // isLetterOrNumber alone would also accept letters outside ASCII; the bound of 128 rules
        // those out.
        for (QChar c : s)
            ASSERT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << s.toStdString();
        seen.insert(s);
    }
    // The set drops duplicates, so a size of 50 means that no two draws were alike.
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(randomString(0), "");
}

TEST(Utils, FormatDatePatterns)
{
    // Every part below the year has one significant digit, so padded and unpadded patterns give
    // different text.
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 3, 7));
    struct Case
    {
        const char *pattern;
        const char *expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-03-07 09:05:03"},
        {"yy/M/d H:m", "24/3/7 9:5"},
        {"mm:ss.SSS", "05:03.007"},
        {"s.S", "3.7"},
        {"yyyy年M月d日", "2024年3月7日"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDate(t, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern;
    EXPECT_EQ(formatDate(t), "2024-03-07 09:05:03");
    EXPECT_EQ(formatDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 500)), "SSS"), "500");
    EXPECT_EQ(formatDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 50)), "SSS"), "050");
}

TEST(Utils, UtcFromMillisecondsAsTimeOfDay)
{
    // 123456 ms is 2 min, 3 s and 456 ms. Reading it as UTC keeps the machine's zone out of the
    // result.
    EXPECT_EQ(formatDate(utcFromMilliseconds(123'456), "mm:ss.SSS"), "02:03.456");
    EXPECT_THROW(utcFromMilliseconds(8'640'000'000'000'001LL), std::range_error);
}

TEST(Utils, ParseLocalDateTime)
{
    const auto local = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    };
    // Expected values with an offset are built in UTC and then made local, so the table holds in
    // whatever zone the test runs.
    const auto fromUtc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toLocalTime();
    };
    struct Case
    {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // Offsets are subtracted: 12:00 at +08:00 is 04:00 UTC, and 12:00 at -0130 is 13:30. Fractions
    // are read to the millisecond, so .123456789 gives 123 and ",25" gives 250. Dates that do not
    // exist and hour 24 are refused, not rolled over.
    const Case cases[] = {
        {"2026-12-16T18:33:26", local(2026, 12, 16, 18, 33, 26)},
        {"2026-12-16 18:33:26.5", local(2026, 12, 16, 18, 33, 26, 500)},
        {"2026-12-16", local(2026, 12, 16, 0, 0, 0)},
        {"2023-01-01T12:00:00.123456789Z", fromUtc(2023, 1, 1, 12, 0, 0, 123)},
        {"2023-01-01T12:00:00+08:00", fromUtc(2023, 1, 1, 4, 0, 0)},
        {"2023-01-01T12:00:00-0130", fromUtc(2023, 1, 1, 13, 30, 0)},
        {"2023-01-01T12:00:00+08", fromUtc(2023, 1, 1, 4, 0, 0)},
        {"2023-01-01 12:00:00,25z", fromUtc(2023, 1, 1, 12, 0, 0, 250)},
        {" 2023-01-01T12:00:00Z ", fromUtc(2023, 1, 1, 12, 0, 0)},
        {"20230101T1200", local(2023, 1, 1, 12, 0, 0)},
        {"2023-01-01T12:00:00+08:0", std::nullopt},
        {"2023-01-01T12:00:00.Z", std::nullopt},
        {"2023-01-01T12:00:00Zx", std::nullopt},
        {"2023-02-30T00:00:00Z", std::nullopt},
        {"2023-01-01T24:00:00", std::nullopt},
        {"not a date", std::nullopt},
        {"2023-13-01T00:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = parseLocalDateTime(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so the branch below can read the expected value whenever a
        // result is present.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.text;
            // Equal milliseconds only prove the same instant; the local time spec needs a check of
            // its own.
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.text;
        }
    }
}

TEST(Utils, FormatFileSizeAndCount)
{
    struct SizeCase
    {
        double bytes;
        int decimals;
        const char *expected;
    };
    // Units step by 1000, not 1024: 1,536,000 / 1000 / 1000 = 1.536, which two decimals round to
    // 1.54.
    const SizeCase sizes[] = {
        {0, 0, "0 B"},
        {999, 0, "999 B"},
        {1000, 0, "1 KB"},
        {1'536'000, 2, "1.54 MB"},
        {1e9, 0, "1 GB"},
        {1e12, 1, "1.0 TB"},
    };
    for (const SizeCase &c : sizes)
        EXPECT_EQ(formatFileSize(c.bytes, c.decimals), c.expected) << c.bytes;
    EXPECT_THROW(formatFileSize(1e15), std::range_error);

    struct CountCase
    {
        qint64 count;
        const char *expected;
    };
    // The unit is chosen before rounding: 999,999 is still below a million, so 999.999 becomes
    // "1000.0k" and not "1.0m".
    const CountCase counts[] = {{999, "999"}, {1000, "1.0k"}, {1500, "1.5k"}, {999'999, "1000.0k"},
        {1'000'000, "1.0m"}, {2'500'000, "2.5m"}};
    for (const CountCase &c : counts)
        EXPECT_EQ(formatCount(c.count), c.expected) << c.count;
}

TEST(Utils, TryParseIntOrNull)
{
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("-7")), -7);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("+7")), 7);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("4.2")), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(QString()), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("99999999999999999999")), std::nullopt);
    // Around the length read without the pattern: 18 digits, 19 (the largest value), one more.
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("123456789012345678")), 123456789012345678LL);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
    // One more than the largest qint64 gives nullopt; it neither wraps nor stops at the limit.
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("9223372036854775808")), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("007")), 7);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(tryParseIntOrNull(QStringLiteral("1\u0663")), std::nullopt); // Arabic-Indic three
}

TEST(Utils, TextTests)
{
    EXPECT_TRUE(isNullOrEmpty(QStringLiteral("   ")));
    EXPECT_TRUE(isNullOrEmpty(QString()));
    EXPECT_TRUE(isNullOrEmpty(std::optional<QString>()));
    EXPECT_FALSE(isNullOrEmpty(QStringLiteral(" a ")));
    EXPECT_EQ(joinWithDash("Artist", ""), "Artist");
    EXPECT_EQ(joinWithDash(QString(), "Title"), "Title");
    EXPECT_EQ(joinWithDash("Artist", "Title"), "Artist - Title");
    // A blank second part counts as empty, so no dash is added, yet the parts are joined
    // untrimmed.
    EXPECT_EQ(joinWithDash("Artist", "  "), "Artist  ") << "blanks stay in the result";
}

TEST(Utils, PreferredLocalAddresses)
{
    // The preferred address moves to the front, and the other two come out in the opposite order
    // to the input, so the rest is ranked too.
    EXPECT_EQ(preferredLocalAddresses(
                  QStringLiteral("192.168.1.20"), {"10.0.0.1", "192.168.1.20", "172.16.0.5"}),
        QStringList({"192.168.1.20", "172.16.0.5", "10.0.0.1"}));
    // The preferred address is added even though the list lacks it, but here it does not come
    // first; loopback stays last.
    EXPECT_EQ(preferredLocalAddresses(QStringLiteral("192.168.1.1"), {"10.0.0.7", "127.0.0.1"}),
        QStringList({"10.0.0.7", "192.168.1.1", "127.0.0.1"}));
    EXPECT_EQ(
        preferredLocalAddresses(std::nullopt, {"10.0.0.7", "10.0.0.7"}), QStringList({"10.0.0.7"}));
}

} // namespace

#include "core/util/device_identity.h"
#include "core/util/pinyin.h"

namespace {

TEST(DeviceIdentity, SplitsTheModelAndWritesTheNameInPinyin)
{
    struct Case
    {
        const char *model;
        const char *name;
        DeviceIdentity expected;
    };
    const Case cases[] = {
        {"MacBookPro18,3", "李明的MacBook", {"MacBookPro", "18,3", "limingdeMacBook"}},
        {"debian12", "studio", {"debian", "12", "studio"}},
        {"ubuntu22.04", "", {"ubuntu.", "22.04", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            makeDeviceIdentity(QString::fromUtf8(c.model), QString::fromUtf8(c.name)), c.expected)
            << c.model;
    // The first character has another common reading, zhong; as part of this city name it must be
    // chong. Digits and the space pass through.
    EXPECT_EQ(fullPinyin(QStringLiteral("重庆 2023年")), "chongqing 2023nian");
}

} // namespace
