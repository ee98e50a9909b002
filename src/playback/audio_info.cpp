/*
 * Converts a stored song into the flat item the play queue holds, and such an item into a
 * reference for finding its cover. Optional song fields get fixed fallbacks on the way, so later
 * code can use the suffix, year or cover id without testing them. Lyrics are chosen here too, with
 * the user's saved text ahead of the song's own.
 */
#include "playback/audio_info.h"

#include <QRegularExpression>

namespace {

bool isSafeSuffix(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return pattern.match(text).hasMatch();
}

std::optional<QString> extensionOfPath(const QString &path)
{
    // Without a separator both searches give -1 and the whole path is the name. "disc.1/track" has
    // the name "track" and so no extension, while a trailing dot gives an empty one, which
    // isSafeSuffix refuses.
    const qsizetype slash
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    return name.mid(dot + 1);
}

} // namespace

QString safeAudioSuffix(const std::optional<QString> &path, const std::optional<QString> &suffix)
{
    if (path && !path->isEmpty()) {
        // "song.flac" gives "flac"; "song.my_ext" fails on the underscore, and the song's own
        // suffix is tried next.
        if (const auto ext = extensionOfPath(*path); ext && isSafeSuffix(*ext))
            return *ext;
    }
    if (suffix && isSafeSuffix(*suffix))
        return *suffix;
    return QStringLiteral("mp3");
}

AudioInfo AudioInfo::fromSong(const SongRecord &song)
{
    AudioInfo a;
    a.serverType = song.serverType;
    a.serverId = song.serverId;
    a.sectionId = song.sectionId;
    a.id = song._id;
    a.itemId = song.id;
    a.title = song.title;
    a.subtitle = song.subtitle;
    a.artists = song.artists.join(QLatin1Char('/'));
    a.artistIds = song.artistIds.join(QLatin1Char('/'));
    a.album = song.album;
    a.albumId = song.albumId;
    a.duration = std::chrono::seconds(song.duration);
    a.suffix = safeAudioSuffix(song.path, song.suffix);
    a.year = song.year.value_or(1970);
    a.starred = song.starred.has_value();
    a.path = song.path.value_or(QString());
    // The song's store id stands in when it has no cover id.
    a.coverArtId = song.coverArtId.value_or(song._id);
    a.mediaSourceId = song.mediaSourceId;
    if (song.type == QLatin1String("live-radio"))
        a.directUrl = song.directUrl;
    if (song.localInfo) {
        a.cachedFilePath = song.localInfo->cachedFilePath;
        a.artwork.lyricOffsetMs = song.localInfo->lyricOffset.value_or(0);
        // Empty saved lyrics count as none, so the song's own lyric can still be used below.
        if (song.localInfo->savedLyrics && !song.localInfo->savedLyrics->isEmpty())
            a.artwork.lyricText = *song.localInfo->savedLyrics;
    }
    // Lyrics the user turned off: not even the server's or the file's.
    if (a.artwork.lyricText.isEmpty() && !(song.localInfo && song.localInfo->lyricsDisabled))
        a.artwork.lyricText = song.lyric.value_or(QString());
    return a;
}

CoverArtRef forQueueItem(const AudioInfo &item)
{
    CoverArtRef ref;
    ref.coverArtId = item.coverArtId;
    ref.album = item.album;
    ref.artist = item.artists;
    ref.serverId = item.serverId;
    // A missing album id leaves itemId empty; title and path stay unset on this branch.
    if (item.serverType == enumName(MusicServerType::subsonic)) {
        ref.coverType = CoverType::album;
        ref.itemId = item.albumId.value_or(QString());
        return ref;
    }
    ref.coverType = CoverType::song;
    ref.itemId = item.itemId;
    ref.title = item.title;
    ref.path = item.path;
    return ref;
}
