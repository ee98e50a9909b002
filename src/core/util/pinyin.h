#pragma once

#include <QString>

// How the first Han character of a text is read. Surnames have readings of their own
// (曾 zēng rather than céng, 单 shàn rather than dān), so names of people take `name`.
enum class PinyinStyle { plain, name };

// The short pinyin of a text: every Han character (and "〇") becomes the first letter of its
// pinyin reading, lower case; every other character stays as it is. Readings come from ICU's
// Han-Latin transliterator, a run of Han characters at a time, so that a character with several
// readings gets the one its neighbours call for (重庆 gives "cq").
// Sort keys are made of it, so it reads at most the first `shortPinyinLimit` characters.
QString shortPinyin(const QString &text, PinyinStyle style = PinyinStyle::plain);
inline constexpr qsizetype shortPinyinLimit = 1000;

// The full pinyin of every Han character, without tones and without separators; every other
// character stays as it is ("李明的Mac" gives "limingdeMac").
QString fullPinyin(const QString &text);
