#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Every lyric travels as LRC text: lines of a time tag followed by a text. This is the one reader
// and the one rewriter of that text.
//
// A time tag is [m:s.f], [m:s:f] or [m:s]; each group is one or more digits. The fraction is a
// decimal fraction of a second ([00:12.5] is 12.500 s, [00:12.34] 12.340 s, [00:12.034]
// 12.034 s; digits past the third are cut), so a written tag ("[mm:ss.SSS]", lrcTimeTag) reads
// back as the same time. Minutes do not wrap at the hour. A tag whose minutes or seconds do not
// fit a 64-bit count of milliseconds is no time tag. No malformed text makes the reader throw.

// The timed texts of one time, in the order the lines stood.
struct LrcTime
{
    qint64 time = 0; // milliseconds
    QStringList texts;

    bool operator==(const LrcTime &) const = default;
};

struct ParsedLrc
{
    // Lines that begin with "[" without a time tag ([ar:Artist]), exactly as they stood.
    QStringList untimedLines;
    // One entry per time, in the order each time first occurs.
    QList<LrcTime> timedTexts;

    bool operator==(const ParsedLrc &) const = default;
};

// The main LRC text and the translation LRC text (which may be empty).
using SplitLyrics = std::pair<QString, QString>;

// Reads with the "theme_settings" choice `ignoreEmptyLine`, taken at each call.
ParsedLrc parseLrc(const QString &text);
ParsedLrc parseLrc(const QString &text, bool ignoreEmptyLine);

// The time a tag text stands for ("[01:02.5]" gives 62,500), or -1 when it is no time tag.
qint64 lrcTagTime(QStringView tag);

// Tells translations apart from their lines: the second text of a time of 1,000 ms or more,
// or the part in "【】" at the end of a line's only text.
SplitLyrics splitLyricsTranslation(const QString &text);

// Rewrites a lyric whose lines carry their translation after a blank ("Hello world 你好世界")
// into lines and translation lines; unchanged when most lines do not split.
QString separateTranslationLines(const QString &text);

// Share of the letters a-z and A-Z among the characters that are not white space; 0 for none.
double latinLetterRatio(const QString &text);

// Bakes an offset into the text: every tag with a fraction moves `offsetMs` earlier. Times
// never go below zero; tags pushed below zero land on 0, 1, 2 ms in their order.
QString shiftLyricTimeTags(const QString &text, qint64 offsetMs);
