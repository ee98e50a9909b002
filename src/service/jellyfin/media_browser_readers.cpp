#include "service/jellyfin/media_browser_readers.h"

#include <QJsonObject>
#include <QStringList>

namespace {

qint64 leadingNumber(const QString &part)
{
    qint64 value = 0;
    for (const QChar c : part.trimmed()) {
        if (!c.isDigit() || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

} // namespace

QString lyricTimeTag(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const qint64 minutes = ms / 60000;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 millis = ms % 1000;
    return QStringLiteral("[%1:%2.%3] ")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

QString mediaBrowserLyricsToLrc(const QJsonArray &lines, const QString &startMember)
{
    QStringList out;
    for (const QJsonValue &entry : lines) {
        if (!entry.isObject())
            continue;
        const QJsonObject line = entry.toObject();
        const QString text = line.value(QStringLiteral("Text")).toString();
        const QJsonValue start = line.value(startMember);
        if (!start.isDouble()) {
            out.append(text);
            continue;
        }
        // Ticks of 100 ns; whole milliseconds, the rest dropped.
        const qint64 ticks = static_cast<qint64>(start.toDouble());
        out.append(lyricTimeTag(ticks / 10000) + text);
    }
    return out.join(QLatin1Char('\n'));
}

bool isVersionOlder(const QString &version, const QString &reference)
{
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = reference.split(QLatin1Char('.'));
    const qsizetype count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = i < a.size() ? leadingNumber(a[i]) : 0;
        const qint64 y = i < b.size() ? leadingNumber(b[i]) : 0;
        if (x != y)
            return x < y;
    }
    return false;
}
