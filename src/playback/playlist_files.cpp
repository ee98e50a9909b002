/*
 * Turns M3U and plain-text playlists into entries, and songs back into the lines of either format.
 * Reading starts with the service chosen by extension: readPlaylist loads the whole file and hands
 * it to that service's parse, which cuts it up with decodedLines; bad UTF-8 or a malformed #EXTINF
 * line throws, so no partial list gets out. Writing runs through playlistLines, playlistFileName
 * and writePlaylistFile, which reports failure by its result instead of throwing. The two formats
 * order their fields differently: M3U puts the artists before the title, text puts them after it.
 */
#include "playback/playlist_files.h"

#include "core/log/app_logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString kSeparator = QStringLiteral(" - ");

// Every line trimmed at both ends (so "\r" of Windows line ends goes too). The whole file is
// decoded at once: a line is never cut where one read block ends.
QStringList decodedLines(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Invalid bytes decode to replacement characters without stopping the decoder, so the error
    // flag has to be asked for before the text is used.
    if (decoder.hasError())
        throw PlaylistFileError("the playlist file is not valid UTF-8");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

// A written field stays on its line: a line break inside a title would start a line of its
// own (a path, a tag) in the file.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

void logCount(const QString &tag, qsizetype count)
{
    logDebug(tag, QStringLiteral("共解析到") + QString::number(count) + QStringLiteral("首歌曲"));
}

// Keeps a missing artist apart from a written one: "#EXTINF:215, - Song" has nothing before the
// separator and yields no artist, not an empty one.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

QStringList playlistFileExtensions(PlaylistFileType type)
{
    if (type == PlaylistFileType::m3u8)
        return {QStringLiteral("m3u"), QStringLiteral("m3u8")};
    return {QStringLiteral("txt")};
}

std::unique_ptr<PlaylistFileService> PlaylistFileService::forExtension(const QString &extension)
{
    // The comparisons below are exact, so "M3U" needs lowering first. A leading dot is not
    // stripped: ".m3u" finds no service, and the caller has to handle the null result.
    const QString lower = extension.toLower();
    if (lower == QLatin1String("m3u") || lower == QLatin1String("m3u8"))
        return std::make_unique<M3uPlaylistFileService>();
    if (lower == QLatin1String("txt"))
        return std::make_unique<TxtPlaylistFileService>();
    return nullptr;
}

PlaylistFile PlaylistFileService::readPlaylist(const QString &filePath) const
{
    QFile file(filePath);
    // An unopenable file throws the same type as malformed content, so one catch covers both.
    if (!file.open(QIODevice::ReadOnly))
        throw PlaylistFileError(
            QString(QStringLiteral("cannot open the playlist file: ") + file.errorString())
                .toStdString());
    return parse(file.readAll());
}

PlaylistFile M3uPlaylistFileService::parse(const QByteArray &bytes) const
{
    const QString tag = QStringLiteral("M3uPlaylistFileService");
    PlaylistFile result;
    for (const QString &line : decodedLines(bytes)) {
        if (line.startsWith(QLatin1String("#EXTINF"))) {
            // Skips the eight characters of "#EXTINF:", so "#EXTINF:215,A - B" leaves "215,A - B".
            const QString info = line.mid(8);
            const qsizetype comma = info.indexOf(QLatin1Char(','));
            if (comma < 0)
                throw PlaylistFileError("an #EXTINF line without a title");
            // Lengths are often written with a fraction ("215.3") or as -1 (unknown).
            bool isNumber = false;
            // The parsed length is discarded; the conversion serves as a check on the line's form.
            info.left(comma).trimmed().toDouble(&isNumber);
            if (!isNumber)
                throw PlaylistFileError("an #EXTINF length that is not a number");
            // The title may hold commas itself: it is everything after the first one.
            const QString display = info.mid(comma + 1);
            PlaylistEntry entry;
            // The first separator splits here, the reverse of the text format: "A - B - C" gives
            // artist "A" and title "B - C".
            const qsizetype dash = display.indexOf(kSeparator);
            if (dash >= 0) {
                entry.artist = nonEmpty(display.left(dash).trimmed());
                entry.title = display.mid(dash + kSeparator.size()).trimmed();
            } else {
                entry.title = display;
            }
            result.entries << entry;
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            // A path completes the entry before it if that one still lacks a path, which pairs it
            // with its #EXTINF line even when other tags stand between. A second path in a row
            // finds the entry complete and opens one of its own.
            if (!result.entries.isEmpty() && !result.entries.last().path) {
                result.entries.last().path = line;
            } else {
                // A path of its own (an M3U made only of paths): titled by its file name.
                PlaylistEntry entry;
                // Splitting at both slash kinds handles Windows and Unix paths on either platform:
                // "C:\Music\a.b.flac" gives "a.b.flac", then the title "a.b".
                const QString fileName
                    = line.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
                const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
                // A dot in first place is no extension mark: ".flac" keeps its whole name instead
                // of getting an empty title.
                entry.title = dot > 0 ? fileName.left(dot) : fileName;
                entry.path = line;
                result.entries << entry;
            }
        } else if (line.startsWith(QLatin1String("#PLAYLIST:"))) {
            // Ten characters is the length of the tag. A later #PLAYLIST line replaces the name of
            // an earlier one; other tags match no branch and are ignored.
            result.name = line.mid(10);
            logDebug(tag, QStringLiteral("m3u文件歌单名：") + *result.name);
        }
    }
    logCount(tag, result.entries.size());
    return result;
}

QStringList M3uPlaylistFileService::playlistLines(
    const QString &name, const QList<Song> &songs) const
{
    QStringList lines{QStringLiteral("#EXTM3U"), QStringLiteral("#PLAYLIST:") + oneLine(name)};
    for (const Song &song : songs) {
        // A duration of 215 with artists A and B and title T becomes "#EXTINF:215,A/B - T". The
        // separator is written even without artists, and parse then reads no artist back.
        lines << QStringLiteral("#EXTINF:") + QString::number(song.duration) + QLatin1Char(',')
                + oneLine(song.artists.join(QLatin1Char('/'))) + kSeparator + oneLine(song.title);
        // A song without a path leaves its #EXTINF line alone, which parse accepts as an entry
        // without a path.
        if (song.path)
            lines << oneLine(*song.path);
    }
    return lines;
}

PlaylistFile TxtPlaylistFileService::parse(const QByteArray &bytes) const
{
    PlaylistFile result;
    for (const QString &line : decodedLines(bytes)) {
        if (line.isEmpty())
            continue;
        PlaylistEntry entry;
        // The artists come last; a title may hold " - " itself.
        const qsizetype dash = line.lastIndexOf(kSeparator);
        if (dash >= 0) {
            entry.title = line.left(dash).trimmed();
            entry.artist = nonEmpty(line.mid(dash + kSeparator.size()).trimmed());
        } else {
            entry.title = line;
        }
        result.entries << entry;
    }
    logCount(QStringLiteral("TxtPlaylistFileService"), result.entries.size());
    return result;
}

QStringList TxtPlaylistFileService::playlistLines(const QString &, const QList<Song> &songs) const
{
    QStringList lines;
    for (const Song &song : songs) {
        // The joined artists come back from parse as one string, "A/B", not as a list.
        const QString artists = oneLine(song.artists.join(QLatin1Char('/')));
        // Without artists the title stands alone: a trailing " - " would be read back into it.
        lines << (artists.isEmpty() ? oneLine(song.title)
                                    : oneLine(song.title) + kSeparator + artists);
    }
    return lines;
}

QString fileExtensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name ending in a dot gives an empty text, for which forExtension has no service.
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

QString playlistFileName(const QString &playlistName, PlaylistFileType type)
{
    QString base;
    for (const QChar c : playlistName) {
        const bool unsafe = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        base += unsafe ? QLatin1Char('_') : c;
    }
    // Runs of dots shrink from the left: "..." becomes "_." and "...." becomes "__".
    while (base.contains(QLatin1String("..")))
        base.replace(QLatin1String(".."), QLatin1String("_"));
    // Trimming comes before the fallback, so that a name of blanks alone also ends up as
    // "playlist".
    base = base.trimmed();
    if (base.isEmpty() || base == QLatin1String("."))
        base = QStringLiteral("playlist");
    const QString suffix = QLatin1Char('.')
        + (type == PlaylistFileType::m3u8 ? QStringLiteral("m3u8") : QStringLiteral("txt"));
    constexpr qsizetype kMaxBytes = 200;
    // The longest run of whole characters (never half a surrogate pair) that fits, counted
    // character by character in one pass.
    const qsizetype budget = kMaxBytes - suffix.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < base.size()) {
        const qsizetype width = base[kept].isHighSurrogate() && kept + 1 < base.size()
                && base[kept + 1].isLowSurrogate()
            ? 2
            : 1;
        const qsizetype size = QStringView(base).mid(kept, width).toUtf8().size();
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result stays a prefix of the name.
        if (bytes + size > budget)
            break;
        bytes += size;
        kept += width;
    }
    base.truncate(kept);
    return base + suffix;
}

bool writePlaylistFile(const QString &filePath, const QStringList &lines)
{
    QSaveFile file(filePath);
    // The chain stops at the first failure, so commit is not reached after a failed write;
    // QSaveFile then discards its temporary file and an older file at this path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0
        || !file.commit()) {
        logError(QStringLiteral("PlaylistFileService"),
            QStringLiteral("写入歌单文件失败：") + file.errorString());
        return false;
    }
    return true;
}
