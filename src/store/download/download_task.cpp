/*
 * Turns a download task into a database row and back, creates one from a song, and works out the
 * names its file can have. forSong picks a title and suffix, toRow and fromRow carry the task
 * through storage, and downloadFileName later makes a legal file name from the two. The title is
 * therefore free text and may hold separators until that last step. suffixForContentType offers a
 * suffix from a server's content type instead. None of the functions touches the disk or the
 * database.
 */
#include "store/download/download_task.h"

#include "core/util/utils.h"

#include <QCoreApplication>

// Translated at each call, so the label follows the translator installed at that moment. A value
// outside the enum gives an empty text.
QString downloadStatusLabel(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::pending:
        return QCoreApplication::translate("DownloadStatus", "Pending");
    case DownloadStatus::downloading:
        return QCoreApplication::translate("DownloadStatus", "Downloading");
    case DownloadStatus::paused:
        return QCoreApplication::translate("DownloadStatus", "Paused");
    case DownloadStatus::failed:
        return QCoreApplication::translate("DownloadStatus", "Failed");
    case DownloadStatus::completed:
        return QCoreApplication::translate("DownloadStatus", "Completed");
    }
    return {};
}

QString audioQualityLabel(AudioQuality quality)
{
    switch (quality) {
    case AudioQuality::origin:
        return QCoreApplication::translate("AudioQuality", "Lossless (No transcoding)");
    case AudioQuality::high:
        return QCoreApplication::translate("AudioQuality", "Very High (320K)");
    case AudioQuality::standard:
        return QCoreApplication::translate("AudioQuality", "Standard (192K)");
    case AudioQuality::low:
        return QCoreApplication::translate("AudioQuality", "Low (128K)");
    case AudioQuality::higher:
        return QCoreApplication::translate("AudioQuality", "High (256K)");
    // An unknown quality reads as plain "Standard", without the bit rate that the real standard
    // quality shows.
    case AudioQuality::unknown:
        return QCoreApplication::translate("AudioQuality", "Standard");
    }
    return {};
}

// The column names must match those in fromRow. Enums are stored by position, so reordering their
// values would change the meaning of rows already written. The time is stored as milliseconds
// since the epoch, which does not depend on the time zone.
RowValues DownloadTask::toRow() const
{
    return {{QStringLiteral("_id"), _id}, {QStringLiteral("title"), title},
        {QStringLiteral("quality"), enumPosition(quality)},
        {QStringLiteral("download_url"), download_url}, {QStringLiteral("suffix"), suffix},
        {QStringLiteral("create_time"), create_time.toMSecsSinceEpoch()},
        {QStringLiteral("downloaded_bytes"), downloaded_bytes},
        {QStringLiteral("total_bytes"), total_bytes},
        {QStringLiteral("download_status"), enumPosition(download_status)}};
}

DownloadTask DownloadTask::fromRow(const SqlRow &row)
{
    DownloadTask task;
    task._id = row.value(QStringLiteral("_id")).toString();
    task.title = row.value(QStringLiteral("title")).toString();
    // A stored position outside the enum falls back to standard instead of failing the whole row.
    task.quality = enumFromPosition<AudioQuality>(row.value(QStringLiteral("quality")).toLongLong())
                       .value_or(AudioQuality::standard);
    task.download_url = row.value(QStringLiteral("download_url")).toString();
    task.suffix = row.value(QStringLiteral("suffix")).toString();
    task.create_time = QDateTime::fromMSecsSinceEpoch(
        row.value(QStringLiteral("create_time")).toLongLong(), Qt::LocalTime);
    task.downloaded_bytes = row.value(QStringLiteral("downloaded_bytes")).toLongLong();
    task.total_bytes = row.value(QStringLiteral("total_bytes")).toLongLong();
    // A position this release does not know is a task to try again, not a lost one.
    task.download_status = enumFromPosition<DownloadStatus>(
        row.value(QStringLiteral("download_status")).toLongLong())
                               .value_or(DownloadStatus::pending);
    return task;
}

// Leaves this task as it is and stores nothing; the byte counts carry over unchanged into the
// copy.
DownloadTask DownloadTask::withStatus(DownloadStatus status) const
{
    DownloadTask copy = *this;
    copy.download_status = status;
    return copy;
}

// Fills in only what is known before the transfer: the download_url, byte counts and status keep
// the values of a new DownloadTask.
DownloadTask DownloadTask::forSong(
    const SongRecord &song, AudioQuality quality, AudioFormat transcode)
{
    QString suffix = enumName(transcode);
    // The song's own suffix is right only when the file arrives untouched. Any other quality, or a
    // song without a suffix, takes the name of the transcode format.
    if (quality == AudioQuality::origin && song.suffix && !song.suffix->isEmpty())
        suffix = *song.suffix;
    QString base = joinWithDash(song.artists.join(QLatin1Char('/')), song.title);
    // A known path wins over artists and title: "Music/01 Song.flac" gives the base "01 Song".
    if (song.path && !song.path->isEmpty())
        base = fileBaseName(*song.path);

    DownloadTask task;
    task._id = song._id;
    // The random tail keeps apart the titles of songs whose base names are equal.
    task.title = base + QLatin1Char('_') + randomString(6);
    task.quality = quality;
    task.suffix = suffix;
    task.create_time = QDateTime::currentDateTime();
    return task;
}

QString DownloadTask::toString() const
{
    return QStringLiteral("DownloadTask { _id: %1, title: %2, quality: %3, suffix: %4, "
                          "downloaded: %5, total: %6, status: %7 }")
        .arg(_id, title, enumName(quality), suffix)
        .arg(downloaded_bytes)
        .arg(total_bytes)
        .arg(enumName(download_status));
}

// Accepts both kinds of separator on every platform, and removes only the last extension:
// "C:\Music\song.flac" gives "song" and "a.tar.gz" gives "a.tar". A path that ends in a separator
// gives an empty text.
QString fileBaseName(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // Without this case the last dot of ".." would be taken for the start of an extension, leaving
    // ".".
    if (name == QStringLiteral(".."))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 starts a hidden file's name and not an extension, so ".nomedia" stays
    // whole.
    return dot > 0 ? name.left(dot) : name;
}

namespace {

// Replaces path separators and control characters one for one, so the text cannot name another
// folder and keeps its length.
QString safeComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    return out;
}

// Cuts to at most `bytes` bytes of UTF-8 without splitting a character.
QString cutToBytes(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units, which have to be measured
        // and kept together.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString piece = pair ? text.mid(i, 2) : text.mid(i, 1);
        const int size = int(piece.toUtf8().size());
        // Stops at the first character that does not fit, so the result is always a prefix: "né"
        // cut to 2 bytes is "n", since "é" needs two of its own.
        if (used + size > bytes)
            break;
        out += piece;
        used += size;
        if (pair)
            ++i;
    }
    return out;
}

} // namespace

// Always gives a usable name, whatever the title and suffix hold. The extension is settled first,
// because its length decides how much of the title fits.
QString downloadFileName(const QString &title, const QString &suffix)
{
    QString ext;
    for (const QChar c : suffix) {
        // One character other than an ASCII letter or digit rejects the whole suffix: "tar.gz"
        // does not become "targz" but falls back to "mp3", as do an empty suffix and one of more
        // than 10 characters.
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f) {
            ext.clear();
            break;
        }
        ext.append(c);
    }
    if (ext.isEmpty() || ext.size() > 10)
        ext = QStringLiteral("mp3");
    QString base = safeComponent(title);
    // A leading dot would hide the file (and "." or ".." would leave the folder).
    while (base.startsWith(QLatin1Char('.')))
        base[0] = QLatin1Char('_');
    // With "mp3" the title gets 200 - 1 - 3 - 5 = 191 bytes, so title, dot, extension and ".part"
    // together come to 200 at most. The limit is in bytes because many file systems measure names
    // that way.
    base = cutToBytes(base, 200 - 1 - int(ext.size()) - 5); // room for ".part"
    if (base.isEmpty())
        base = QStringLiteral("_");
    return base + QLatin1Char('.') + ext;
}

// Parameters and case are dropped before the comparison: "Audio/MPEG; charset=x" is matched as
// "audio/mpeg" and gives "mp3". A type that is not in the table, such as
// "application/octet-stream", gives nothing, which leaves the choice of suffix to the caller.
std::optional<QString> suffixForContentType(const QString &contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("audio/mp3"), QStringLiteral("mp3")},
        {QStringLiteral("audio/flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/x-flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/opus"), QStringLiteral("opus")},
        {QStringLiteral("audio/aac"), QStringLiteral("aac")},
        {QStringLiteral("audio/mp4"), QStringLiteral("m4a")},
        {QStringLiteral("audio/x-m4a"), QStringLiteral("m4a")},
        {QStringLiteral("audio/wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/x-wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/x-ms-wma"), QStringLiteral("wma")},
        {QStringLiteral("audio/x-aiff"), QStringLiteral("aiff")},
        {QStringLiteral("audio/aiff"), QStringLiteral("aiff")},
        {QStringLiteral("audio/x-ape"), QStringLiteral("ape")},
        {QStringLiteral("audio/dsf"), QStringLiteral("dsf")}};
    for (const auto &[name, suffix] : known) {
        if (type == name)
            return suffix;
    }
    return std::nullopt;
}
