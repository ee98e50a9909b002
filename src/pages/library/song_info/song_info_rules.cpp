/*
 * Turns a song's values into what a details page shows or opens: a duration text, a link to an
 * outside page carrying the song's path, and the cached file on disk. detailLink reads its
 * replacement setting through splitPathReplacement. The functions keep no state, and only
 * cachedPath looks at the disk.
 */
#include "pages/library/song_info/song_info_rules.h"

#include "playback/audio_info.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace SongInfoRules {

QString formatDuration(qint64 seconds)
{
    // A negative length counts as zero, so -5 gives 00:00.
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::pair<QString, QString> splitPathReplacement(const QString &text)
{
    // In the text a\,b,c the comma at index 2 follows a backslash and is passed over; the one at
    // index 4 splits, giving "a,b" and "c".
    qsizetype comma = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u',' && (i == 0 || text.at(i - 1) != u'\\')) {
            comma = i;
            break;
        }
    }
    const auto unescape
        = [](QString part) { return part.replace(QStringLiteral("\\,"), QStringLiteral(",")); };
    if (comma < 0)
        return {unescape(text), QString()};
    return {unescape(text.left(comma)), unescape(text.mid(comma + 1))};
}

std::optional<QUrl> detailLink(
    const QString &address, const std::optional<QString> &replacement, const QString &path)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;
    QString replaced = path;
    if (replacement && !replacement->trimmed().isEmpty()) {
        const auto [pattern, with] = splitPathReplacement(*replacement);
        // indexOf finds an empty pattern at 0, which would put the replacement in front of the
        // path, so an empty pattern counts as not found.
        const qsizetype at = pattern.isEmpty() ? -1 : replaced.indexOf(pattern);
        if (at >= 0)
            replaced.replace(at, pattern.size(), with);
    }
    QUrl url(address.trimmed());
    QList<std::pair<QString, QString>> items;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // Both are appended below; the address's own would otherwise appear twice.
        if (key != u"target" && key != u"path")
            items.append({key, value});
    }
    items.append({QStringLiteral("target"), QStringLiteral("detail")});
    items.append({QStringLiteral("path"), replaced});
    QStringList parts;
    for (const auto &[key, value] : items) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

std::optional<QString> cachedPath(
    const QString &cacheDirectory, const SongRecord &song, const QString &transcodeSuffix)
{
    if (cacheDirectory.isEmpty() || song._id.isEmpty())
        return std::nullopt;
    const QDir dir(cacheDirectory);
    const QString name = QFileInfo(song._id).fileName();
    const QString suffix = safeAudioSuffix(std::nullopt, song.suffix);
    const QString original = dir.filePath(name + QLatin1Char('.') + suffix);
    if (QFileInfo(original).isFile())
        return original;
    // An equal suffix would name the file just looked for.
    if (!transcodeSuffix.isEmpty() && transcodeSuffix != suffix) {
        const QString transcoded = dir.filePath(name + QLatin1Char('.') + transcodeSuffix);
        if (QFileInfo(transcoded).isFile())
            return transcoded;
    }
    return std::nullopt;
}

} // namespace SongInfoRules
