#pragma once

#include <QList>
#include <QString>

// The timed lines a lyric reader shows: built from a main LRC text and a translation LRC text.
// A line spans from its start to the next line's start; the translation of a line is the
// translation text at the same time.
struct LyricReaderLine
{
    qint64 start = 0; // milliseconds
    qint64 end = 0; // the next line's start; the last line never ends
    QString mainText;
    QString extText; // translation, empty when none

    bool operator==(const LyricReaderLine &) const = default;
};

class LyricReaderModel
{
public:
    LyricReaderModel() = default;
    LyricReaderModel(const QString &mainLrc, const QString &translationLrc);

    const QList<LyricReaderLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The index of the line whose span holds `ms`; past the last line the last one, before the
    // first line the first one. -1 without lines.
    qsizetype lineAt(qint64 ms) const;

    bool operator==(const LyricReaderModel &) const = default;

private:
    QList<LyricReaderLine> m_lines;
};
