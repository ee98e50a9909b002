#pragma once

#include <QList>
#include <QString>

#include <optional>

struct XmlElement;

// One line of a structured lyric answer (OpenSubsonic, Navidrome).
struct LyricsLine
{
    std::optional<qint64> start; // milliseconds
    QString value;

    bool operator==(const LyricsLine &) const = default;
};

// The one writer of LRC time tags, "[mm:ss.SSS]". Minutes count on past the hour ([62:03.000])
// so that a long recording keeps its times, and the milliseconds always take three digits, so
// that every reader that takes the fraction as a decimal fraction of a second reads back the
// same time. A negative time is written as 0.
QString lrcTimeTag(qint64 milliseconds);

// "[mm:ss.SSS] value\n" per line; a line without a start is its value and a line feed.
QString structuredLyricsToLrc(const QList<LyricsLine> &lines);

// The "Line" elements of a Plex lyric stream document: "[time] text" per line, the text being
// the "text" attributes of the line's children; joined by line feeds without a final one. A
// "startOffset" that is missing or not a whole number of milliseconds counts as 0.
QString lyricLinesToLrc(const QList<const XmlElement *> &lines);
