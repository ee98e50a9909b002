/*
 * Converts two shapes of timed lyrics, structured lines and Plex line elements, into LRC text,
 * with lrcTimeTag writing the time tags for both.
 */
#include "service/model/structured_lyrics.h"

#include "service/model/xml_element.h"

#include <QStringBuilder>

namespace {
QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

QString lrcTimeTag(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    // Minutes are not reduced to hours: 3723045 ms gives 62 minutes, 3 seconds and 45
    // milliseconds, written "[62:03.045]".
    return u'[' % padded(ms / 60000, 2) % u':' % padded(ms / 1000 % 60, 2) % u'.'
        % padded(ms % 1000, 3) % u']';
}

QString structuredLyricsToLrc(const QList<LyricsLine> &lines)
{
    QString lrc;
    for (const LyricsLine &line : lines) {
        if (line.start)
            lrc += lrcTimeTag(*line.start) % u' ' % line.value % u'\n';
        else
            lrc += line.value % u'\n';
    }
    return lrc;
}

QString lyricLinesToLrc(const QList<const XmlElement *> &lines)
{
    QStringList out;
    for (const XmlElement *line : lines) {
        bool ok = false;
        qint64 start
            = line->attribute(u"startOffset").value_or(QStringLiteral("0")).toLongLong(&ok);
        if (!ok)
            start = 0;
        QString text;
        // The pieces are joined without a separator, so spaces between words must come from the
        // attributes themselves; a child without text adds nothing.
        for (const XmlElement &child : line->children)
            text += child.attribute(u"text").value_or(QString());
        out << lrcTimeTag(start) % u' ' % text;
    }
    return out.join(u'\n');
}
