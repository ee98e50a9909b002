#include "lyrics/lyric_reader_model.h"

#include "lyrics/lrc_text.h"

#include <QHash>

#include <algorithm>
#include <limits>

LyricReaderModel::LyricReaderModel(const QString &mainLrc, const QString &translationLrc)
{
    QHash<qint64, QString> translations;
    // Every timed line of the given texts is a line, a blank one included: the texts were made
    // by splitLyricsTranslation, which already dropped the empty lines the user wants dropped.
    for (const LrcTime &entry : parseLrc(translationLrc, false).timedTexts)
        if (!entry.texts.first().trimmed().isEmpty())
            translations.insert(entry.time, entry.texts.first());
    for (const LrcTime &entry : parseLrc(mainLrc, false).timedTexts)
        for (const QString &text : entry.texts)
            m_lines << LyricReaderLine{entry.time, 0, text, translations.value(entry.time)};
    std::stable_sort(m_lines.begin(), m_lines.end(),
        [](const LyricReaderLine &a, const LyricReaderLine &b) { return a.start < b.start; });
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        m_lines[i].end
            = i + 1 < m_lines.size() ? m_lines[i + 1].start : std::numeric_limits<qint64>::max();
}

qsizetype LyricReaderModel::lineAt(qint64 ms) const
{
    if (m_lines.isEmpty())
        return -1;
    // The last line starting at or before `ms`; lines of one time hand over to the last of them.
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), ms,
        [](qint64 t, const LyricReaderLine &line) { return t < line.start; });
    if (after == m_lines.begin())
        return 0;
    return std::distance(m_lines.begin(), after) - 1;
}
