/*
 * Checks the helpers around service results: version comparison, the empty page and the text
 * forms. The texts are compared whole, so field order, punctuation and the word null for a missing
 * value are all fixed here.
 */
#include "service/model/results.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultsTest, CompareVersions)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Parts compare as numbers, so 100 is above 99 although "1" sorts before "9". Missing or
    // non-numeric parts count as 0, which makes "0.56" equal "0.56.0" and "x.y" equal "0.0.0".
    const Case cases[] = {
        {"0.56.1", "0.56.0", 1},
        {"0.55.9", "0.56.0", -1},
        {"1.0.0", "1.0.0", 0},
        {"0.100.0", "0.99.0", 1},
        {"0.56", "0.56.0", 0},
        {"0.56.0.1", "0.56.0", 1},
        {"1", "0.99.99", 1},
        {"0.55", "0.55.1", -1},
        {"", "0.0.0", 0},
        {"x.y", "0.0.0", 0},
        {"0.0.0", "0.56.0", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected);
        // Swapping the arguments must flip the sign, and the result must be exactly -1, 0 or 1.
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.expected);
    }
}

TEST(ResultsTest, EmptyPage)
{
    const auto page = PagedResult<Album>::empty(50);
    EXPECT_TRUE(page.items.isEmpty());
    // The total is unknown, which differs from a known total of 0. Pages count from 1.
    EXPECT_EQ(page.total, std::nullopt);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.pageSize, 50);
}

TEST(ResultsTest, TextForms)
{
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((LyricsInfo{std::nullopt, u"A"_qs, u"1"_qs, u"Navidrome API"_qs, u"[00:01.00]x"_qs})
                  .toString(),
        u"LyricsInfo{title: null, artist: A, id: 1, plugin: Navidrome API, lyric: "
        u"[00:01.00]x}");
    EXPECT_EQ((MSUser{u"alice"_qs, true}).toString(), u"MSUser: alice, admin: true");
    const ScanStatus scan{true, 12, 0, std::nullopt};
    EXPECT_EQ(
        scan.toString(), u"ScanStatus{scanning: true, count: 12, folderCount: 0, lastScan: null}");
    EXPECT_EQ(
        (MusicServerInfo{u"ok"_qs, u"navidrome"_qs, u"0.55.2"_qs, u"1.16.1"_qs, scan}).toString(),
        u"MusicServerInfo{status: ok, type: navidrome, serverVersion: 0.55.2, version: "
        u"1.16.1, scanStatus: ScanStatus{scanning: true, count: 12, folderCount: 0, "
        u"lastScan: null}}");
    EXPECT_EQ((MusicServerInfo{}).toString(),
        u"MusicServerInfo{status: null, type: null, serverVersion: null, version: null, "
        u"scanStatus: null}");
    // The last two fields do not appear in the text.
    EXPECT_EQ((MSSection{u"1"_qs, u"artist"_qs, u"Music"_qs, false, std::nullopt}).toString(),
        u"MSSection{key: 1, type: artist, title: Music}");
    // 65250 ms is 1 minute and 5.25 seconds, printed with six decimals as 0:01:05.250000.
    const PlayingSession session{u"s1"_qs, true, false, std::chrono::milliseconds(65250), 1.0};
    EXPECT_EQ(session.toString(),
        u"PlayingSession{itemId: s1, isPlaying: true, position: "
        u"0:01:05.250000, speed: 1.0, submission: false}");
}

} // namespace
