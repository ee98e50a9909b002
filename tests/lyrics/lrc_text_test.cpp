/*
 * Checks the free functions that read, write, split and shift LRC lyric text, along with the
 * converters that turn structured lines and Plex XML into LRC. Most tests walk a table of named
 * rows and compare whole results, so the tables serve as the written specification of the format.
 * Two things run through them: times are qint64 milliseconds, and tags that are rewritten come out
 * with a three-digit fraction. Reading also depends on the shared ignoreEmptyLine setting, which
 * the fixture sets before each test and some tests then change.
 */
#include "lyrics/lrc_text.h"

#include "service/model/structured_lyrics.h"
#include "service/model/xml_element.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The aliases below give groups of tests their own suite names while all of them run on this one
// fixture.
class LrcTextTest : public ::testing::Test
{
protected:
    // Functions called without an explicit flag read this shared setting, so each test starts from
    // true whatever the test before it left behind. A test that needs false sets it in its own
    // body.
    void SetUp() override { AppSettings::instance().theme.ignoreEmptyLine = true; }
    // As a member, this is constructed before SetUp touches the settings and lives until the test
    // has ended.
    SettingsParts parts;
};
using LrcTimeTags = LrcTextTest;
using LrcLatinRatio = LrcTextTest;
using LrcShift = LrcTextTest;
using StructuredLyrics = LrcTextTest;

// Covers both directions of the tag conversion. The reader is lenient about how a tag is written,
// the writer has a single form, and -1 stands for anything that is not a time.
TEST_F(LrcTimeTags, FractionsAreDecimalAndWrittenTagsReadBack)
{
    struct Case
    {
        const char *tag;
        qint64 ms;
    };
    // The fraction is a decimal part, not a count of milliseconds: .5 is 500 ms and .034 is 34 ms.
    // So [1:2.3] gives 60000 + 2000 + 300 = 62300. The row with 153722867280913 minutes parses as
    // a number, but times 60000 it just exceeds the qint64 maximum, so it must be refused instead
    // of wrapping.
    const Case cases[] = {
        {"[00:12.5]", 12500}, {"[00:12.34]", 12340}, {"[00:12.034]", 12034}, {"[00:12.340]", 12340},
        {"[00:12.34567]", 12345}, // digits past the millisecond are cut
        {"[00:12:34]", 12340}, // a colon before the fraction
        {"[00:12]", 12000}, {"[1:2.3]", 62300}, {"[62:03.000]", 3723000}, // minutes do not wrap
        {"[00:75.00]", 75000}, // seconds are taken as written
        {"[99999999999999999999:00.00]", -1}, {"[00:99999999999999999999]", -1},
        {"[153722867280913:00]", -1}, // minutes that overflow the millisecond count
        {"[00:12.]", -1}, {"[00:xx]", -1}, {"[ar:Artist]", -1}, {"[]", -1},
        {"[٠٠:١٢.٠٠]", -1}, // other digit systems are not time
    };
    for (const Case &c : cases)
        EXPECT_EQ(lrcTagTime(QString::fromUtf8(c.tag)), c.ms) << c.tag;

    // The values include 7 ms, which needs leading zeros in the fraction, and 36000000 ms, which
    // needs three minute digits (600:00.000).
    for (const qint64 ms : {0LL, 7LL, 12034LL, 12340LL, 59999LL, 3723007LL, 36000000LL}) {
        const QString tag = lrcTimeTag(ms);
        EXPECT_EQ(lrcTagTime(tag), ms) << tag.toStdString();
    }
    EXPECT_EQ(lrcTimeTag(12005), "[00:12.005]");
    EXPECT_EQ(lrcTimeTag(3723000), "[62:03.000]");
    // Negative times are written as zero, so the round trip above holds only from 0 upwards.
    EXPECT_EQ(lrcTimeTag(-5), "[00:00.000]");
}

TEST_F(LrcTextTest, ReadingLines)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool ignoreEmptyLine;
        QStringList untimed;
        QList<LrcTime> timed;
    };
    // Trimming happens before bracketed words are removed, which is why "Hello [Chorus]" keeps its
    // trailing blank. A header such as [ti:Song] has no text left after its tag and is dropped
    // like an empty line. Timed entries keep first-seen order here, so 20000 may precede 10000;
    // sorting shows up only when translations are split.
    const Case cases[] = {
        {"header dropped while empty lines are ignored", "[ti:Song]\n[00:01.00]A", true, {},
            {{1000, {"A"}}}},
        {"header kept otherwise", "[ti:Song]\n[00:01.00]A", false, {"[ti:Song]"}, {{1000, {"A"}}}},
        {"header with text after it kept whole", "[ar:Someone] x", true, {"[ar:Someone] x"}, {}},
        {"several tags: the first time only", "[00:01.00][00:31.00]Chorus", true, {},
            {{1000, {"Chorus"}}}},
        {"word marks removed", "[00:05.10]<00:05.10>Hel<00:05.60>lo", true, {},
            {{5100, {"Hello"}}}},
        {"bracketed words removed, not trimmed again", "[00:05.10]Hello [Chorus]", true, {},
            {{5100, {"Hello "}}}},
        {"empty lines dropped", "[00:01.00]\n[00:02.00]   \n[00:03.00]x", true, {},
            {{3000, {"x"}}}},
        {"empty lines as one blank", "[00:01.00]\n[00:02.00]   ", false, {},
            {{1000, {" "}}, {2000, {" "}}}},
        {"one time collects its lines in order; keys in first-seen order",
            "[00:20.00]b\n[00:10.00]a\n[00:20.00]c", true, {},
            {{20000, {"b", "c"}}, {10000, {"a"}}}},
        {"text trimmed, carriage returns included", "[00:01.00]  A  \r\n[00:02.00]B\r", true, {},
            {{1000, {"A"}}, {2000, {"B"}}}},
        {"lines not starting with a bracket are ignored", "plain\n  [00:01.00]x\n\n[00:02.00]y",
            true, {}, {{2000, {"y"}}}},
        {"unclosed bracket", "[00:01.00\n[", false, {"[00:01.00", "["}, {}},
        {"unclosed bracket dropped as empty", "[00:01.00\n[", true, {}, {}},
        {"a time too long for a number is untimed", "[99999999999999999999:00.00]x", true,
            {"[99999999999999999999:00.00]x"}, {}},
    };
    for (const Case &c : cases) {
        // The flag is passed explicitly, so these rows do not depend on the fixture's setting.
        const ParsedLrc parsed = parseLrc(QString::fromUtf8(c.text), c.ignoreEmptyLine);
        EXPECT_EQ(parsed.untimedLines, c.untimed) << c.name;
        EXPECT_EQ(parsed.timedTexts, c.timed) << c.name;
    }
}

// Without the second argument the setting is looked up on every call, so a change takes effect at
// once. The same text first loses its header, then keeps it and gains a blank timed line.
TEST_F(LrcTextTest, ReaderTakesTheEmptyLineSettingAtEachCall)
{
    const QString text = QStringLiteral("[ti:Song]\n[00:01.00]");
    EXPECT_TRUE(parseLrc(text).untimedLines.isEmpty());
    AppSettings::instance().theme.ignoreEmptyLine = false;
    EXPECT_EQ(parseLrc(text).untimedLines, QStringList{"[ti:Song]"});
    EXPECT_EQ(parseLrc(text).timedTexts, (QList<LrcTime>{{1000, {" "}}}));
}

TEST_F(LrcTextTest, SplittingTranslations)
{
    struct Case
    {
        const char *name;
        const char *text;
        bool ignoreEmptyLine;
        const char *main;
        const char *translation;
    };
    // A translation is recognised either as the second of exactly two texts at one time, from 1000
    // ms on, or as a closing 【】 part. Below 1000 ms pairs stay as lines, since songs often open
    // with title and credits at zero. In the decimal row, fractions read as plain millisecond
    // counts would give 12005 and 12034 and reverse the two lines.
    const Case cases[] = {
        {"two lines at 0 stay lines", "[00:00.00]Title\n[00:00.00]Credit", true,
            "[00:00.000]Title\n[00:00.000]Credit", ""},
        {"second text at 999 ms stays a line", "[00:00.999]a\n[00:00.999]b", true,
            "[00:00.999]a\n[00:00.999]b", ""},
        {"second text from 1000 ms is the translation", "[00:01.00]a\n[00:01.00]甲", true,
            "[00:01.000]a", "[00:01.000]甲"},
        {"three texts are three lines", "[00:20.00]a\n[00:20.00]b\n[00:20.00]c", true,
            "[00:20.000]a\n[00:20.000]b\n[00:20.000]c", ""},
        {"marks at the end", "[00:20.00]你好【hello】", true, "[00:20.000]你好",
            "[00:20.000]hello"},
        {"marks not at the end", "[00:20.00]【hello】你好", true, "[00:20.000]【hello】你好", ""},
        {"marks translation untrimmed", "[00:20.00]你好 【 hi 】", true, "[00:20.000]你好",
            "[00:20.000] hi "},
        {"times sorted, header first", "[ti:T]\n[00:30.00]B\n[00:10.00]A\n[00:30.00]乙", false,
            "[ti:T]\n[00:10.000]A\n[00:30.000]B", "[00:30.000]乙"},
        {"decimal fractions keep their place", "[00:12.5]a\n[00:12.34]b", true,
            "[00:12.340]b\n[00:12.500]a", ""},
        {"past the hour", "[62:03.5]x", true, "[62:03.500]x", ""},
        {"only untimed lines", "[ti:x]\n[ar:y]", false, "[ti:x]\n[ar:y]", ""},
        {"no tags at all", "just words\nand more", true, "just words\nand more", ""},
    };
    for (const Case &c : cases) {
        // The split function takes no flag, so the setting has to be in place before the call.
        AppSettings::instance().theme.ignoreEmptyLine = c.ignoreEmptyLine;
        const SplitLyrics split = splitLyricsTranslation(QString::fromUtf8(c.text));
        EXPECT_EQ(split.first, QString::fromUtf8(c.main)) << c.name;
        EXPECT_EQ(split.second, QString::fromUtf8(c.translation)) << c.name;
    }
}

TEST_F(LrcTextTest, SeparatingTranslationsAfterABlank)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *result; // nullptr: unchanged
    };
    // A separated translation goes on its own line under the original, with the same tag. In the
    // unsplit row two of three lines have no translation, so even the first line stays whole; in
    // the marks row only one of three is unsplit, and the result is rewritten.
    const Case cases[] = {
        {"latin then chinese", "[00:01.00]Hello world 你好世界\n[00:02.00]Good night 晚安",
            "[00:01.000]Hello world\n[00:01.000]你好世界\n[00:02.000]Good night\n[00:02.000]晚安"},
        {"chinese then latin", "[00:01.00]你好世界 Hello world\n[00:02.00]晚安 Good night",
            "[00:01.000]你好世界\n[00:01.000]Hello world\n[00:02.000]晚安\n[00:02.000]Good night"},
        {"more than half unsplit",
            "[00:01.00]Hello world 你好世界\n[00:02.00]只有中文\n[00:03.00]也是中文", nullptr},
        {"marks and second texts count as split",
            "[00:01.00]你好【hello】\n[00:02.00]a\n[00:02.00]乙\n[00:03.00]单独",
            "[00:01.000]你好\n[00:01.000]hello\n[00:02.000]a\n[00:02.000]乙\n[00:03.000]单独"},
        {"no timed lines", "words only", nullptr},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // An unchanged result means the input character for character, including its two-digit
        // fractions.
        const QString expected = c.result ? QString::fromUtf8(c.result) : text;
        EXPECT_EQ(separateTranslationLines(text), expected) << c.name;
    }
}

// Lines of tens of thousands of words split as short ones do (in one pass over the words).
TEST_F(LrcTextTest, SeparatingTranslationsOfVeryLongLines)
{
    // The language changes after 10000 of 20000 words, so the split point lies far from both ends
    // of the line.
    const QString lyric = QStringList(10000, QStringLiteral("word")).join(u' ');
    const QString translation = QStringList(10000, QStringLiteral("词语")).join(u' ');
    const QString text = u"[00:01.00]"_qs + lyric + u' ' + translation + u"\n[00:02.00]"_qs + lyric
        + u' ' + translation;
    const QString expected = u"[00:01.000]"_qs + lyric + u"\n[00:01.000]"_qs + translation
        + u"\n[00:02.000]"_qs + lyric + u"\n[00:02.000]"_qs + translation;
    EXPECT_EQ(separateTranslationLines(text), expected);
}

TEST_F(LrcLatinRatio, LettersAmongNonBlankCharacters)
{
    struct Case
    {
        const char *text;
        double ratio;
    };
    // Blanks are left out of the total, so "ab 你好" is 2 of 4. Accented letters count as characters
    // but not as Latin letters, giving 1 of 3 for "Ünï". Text with nothing but blanks yields 0
    // instead of dividing by zero. Counting UTF-16 units would turn the last row into 1 of 3.
    const Case cases[] = {
        {"", 0.0}, {"   ", 0.0}, {"abc", 1.0}, {"ab 你好", 0.5}, {"a1", 0.5}, {"Ünï", 1.0 / 3.0},
        {"𝐀a", 0.5}, // a letter outside the basic plane counts once
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(latinLetterRatio(QString::fromUtf8(c.text)), c.ratio) << c.text;
}

TEST_F(LrcShift, OffsetsMoveFractionTagsWithAFloor)
{
    struct Case
    {
        const char *name;
        const char *text;
        qint64 offset;
        const char *result;
    };
    // The offset is subtracted, so a positive one moves lines earlier. In the first row 300 - 500
    // and 400 - 500 both fall below zero, yet they become 0 and 1 so that distinct times stay
    // distinct and in order. Equal tags still move together: both 5000 ms tags become 4750. In the
    // one-pass row, replacing tag by tag over the whole text would move the first line to 2 s and
    // then on to 3 s.
    const Case cases[] = {
        {"below zero lands on 0, 1", "[00:00.30]a\n[00:00.40]b", 500, "[00:00.000]a\n[00:00.001]b"},
        {"negative offset moves later", "[00:01.00]a\n[00:02.00]b", -1000,
            "[00:02.000]a\n[00:03.000]b"},
        {"one pass: a written tag is not shifted again", "[00:01.000]a\n[00:02.000]b", -1000,
            "[00:02.000]a\n[00:03.000]b"},
        {"the same tag twice, and tags inside lines", "[00:05.00]a [00:06.5]b\n[00:05.00]c", 250,
            "[00:04.750]a [00:06.250]b\n[00:04.750]c"},
        {"tags without a fraction stay", "[00:05]a\n[00:06.00]b", 1000, "[00:05]a\n[00:05.000]b"},
        {"only tags without a fraction", "[00:05]a", 1000, "[00:05]a"},
        {"zero offset leaves the text", "[00:05.5]a", 0, "[00:05.5]a"},
        {"past the hour", "[59:59.500]x", -1000, "[60:00.500]x"},
        {"no tags", "plain", 300, "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            shiftLyricTimeTags(QString::fromUtf8(c.text), c.offset), QString::fromUtf8(c.result))
            << c.name;

    // Saving an offset and taking it back keeps every time.
    const QString lyric = QStringLiteral("[00:02.5]a\n[00:12.34]b\n[01:02.034]c");
    // This works because the earliest time, 2500 ms, is larger than the offset of 1200. A time
    // that hit the floor could not be restored.
    const QString back = shiftLyricTimeTags(shiftLyricTimeTags(lyric, 1200), -1200);
    EXPECT_EQ(back, "[00:02.500]a\n[00:12.340]b\n[01:02.034]c");
}

TEST_F(StructuredLyrics, LinesAndPlexDocumentsToLrc)
{
    // This converter puts a blank after the tag and ends every line with a newline; a line without
    // a time gets no tag.
    EXPECT_EQ(structuredLyricsToLrc({{0, "Zero"}, {3723007, "Two"}, {std::nullopt, "Plain"}}),
        "[00:00.000] Zero\n[62:03.007] Two\nPlain\n");
    EXPECT_EQ(structuredLyricsToLrc({}), QString());

    const std::optional<XmlElement> doc = XmlElement::parse(
        R"(<MediaContainer><Lyrics><Line startOffset="1500"><Span text="Hel"/><Span text="lo"/></Line><Line><Span/></Line><Line startOffset="x"><Span text="b"/></Line></Lyrics></MediaContainer>)");
    ASSERT_TRUE(doc);
    const XmlElement *lyrics = doc->child(u"Lyrics");
    ASSERT_TRUE(lyrics);
    // Span texts are joined without a separator, and a missing or unreadable startOffset counts as
    // 0. Unlike the converter above, there is no newline after the last line.
    EXPECT_EQ(lyricLinesToLrc(lyrics->childrenNamed(u"Line")),
        "[00:01.500] Hello\n[00:00.000] \n[00:00.000] b");
    EXPECT_EQ(lyricLinesToLrc({}), QString());
}

// Only the absence of exceptions is checked here; the returned values are ignored.
TEST_F(LrcTextTest, MalformedTextNeverThrows)
{
    // The inputs mix empty and unclosed brackets, a NUL character ahead of the first tag,
    // translation marks in the wrong order, minutes at the qint64 maximum, and a long run of
    // opening brackets that never close.
    const QString texts[] = {
        QStringLiteral("[[[[]]]]\n[:]\n[00:]\n[:00.00]\n]\n[\n"),
        QString(QChar(0)) + QStringLiteral("[00:01.00]\0x"),
        QStringLiteral("[00:01.00]<unclosed\n[00:02.00]【\n[00:03.00]】【"),
        QStringLiteral("[9223372036854775807:59.999]x\n[00:00.00]y"),
        QString(20000, QLatin1Char('[')),
    };
    for (const QString &text : texts) {
        EXPECT_NO_THROW(parseLrc(text));
        EXPECT_NO_THROW(splitLyricsTranslation(text));
        EXPECT_NO_THROW(separateTranslationLines(text));
        EXPECT_NO_THROW(shiftLyricTimeTags(text, 1000));
        // One above the minimum is the lowest qint64 that can still be negated without overflow.
        EXPECT_NO_THROW(shiftLyricTimeTags(text, std::numeric_limits<qint64>::min() + 1));
    }
}

} // namespace
