#include "core/util/pinyin.h"

#include <gtest/gtest.h>

namespace {

TEST(PinyinTest, ShortPinyinTable)
{
    struct Case
    {
        const char16_t *text;
        PinyinStyle style;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"", PinyinStyle::plain, u""},
        {u"Abba 7", PinyinStyle::plain, u"Abba 7"},
        {u"周杰伦", PinyinStyle::plain, u"zjl"},
        {u"周杰伦 - 七里香", PinyinStyle::plain, u"zjl - qlx"},
        {u"張學友", PinyinStyle::plain, u"zxy"},
        // 重 reads chóng in 重庆: the run is read as a whole, not character by character.
        {u"重庆", PinyinStyle::plain, u"cq"},
        // Polyphonic surnames: 曾 céng / zēng, 单 dān / shàn.
        {u"曾经", PinyinStyle::plain, u"cj"},
        {u"曾一鸣", PinyinStyle::name, u"zym"},
        {u"单田芳", PinyinStyle::plain, u"dtf"},
        {u"单田芳", PinyinStyle::name, u"stf"},
        // The surname reading is for the leading characters only.
        {u"Live 单田芳", PinyinStyle::name, u"Live dtf"},
        {u"〇", PinyinStyle::plain, u"l"},
        {u"二〇二三", PinyinStyle::plain, u"eles"},
        {u"2023年", PinyinStyle::plain, u"2023n"},
        {u"ABC周", PinyinStyle::plain, u"ABCz"},
        // Other scripts and accented Latin stay as they are.
        {u"Björk", PinyinStyle::plain, u"Björk"},
        {u"宇多田ヒカル", PinyinStyle::plain, u"ydtヒカル"},
        {u"아이유", PinyinStyle::plain, u"아이유"},
        {u"１２３", PinyinStyle::plain, u"１２３"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(shortPinyin(text, c.style), QString::fromUtf16(c.expected));
    }
}

TEST(PinyinTest, NullTextGivesEmptyText)
{
    EXPECT_TRUE(shortPinyin(QString()).isEmpty());
}

TEST(PinyinTest, LongTextsAreReadInLinearTimeUpToTheLimit)
{
    // A 1 MB title: only its beginning makes the key.
    const QString huge = QString::fromUtf16(u"重庆").repeated(170000);
    const QString key = shortPinyin(huge);
    EXPECT_EQ(key, QStringLiteral("cq").repeated(shortPinyinLimit / 2));
    EXPECT_EQ(shortPinyin(QStringLiteral("x").repeated(5000)).size(), shortPinyinLimit);
    // A character outside the BMP at the limit is not cut in half.
    const QString astral = QString(shortPinyinLimit - 1, QLatin1Char('a')) + QStringLiteral("😀z");
    EXPECT_EQ(shortPinyin(astral), QString(shortPinyinLimit - 1, QLatin1Char('a')));
    // Long runs are read in pieces: the readings stay those of the characters.
    const QString run = QString::fromUtf16(u"周杰伦").repeated(40);
    EXPECT_EQ(fullPinyin(run), QStringLiteral("zhoujielun").repeated(40));
}

} // namespace
