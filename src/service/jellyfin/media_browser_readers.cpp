/*
 * Turns the JSON items of Jellyfin and Emby answers into the program's entities, and holds the
 * helpers for lyric text and version comparison. The small accessors at the top set the
 * strictness: an absent or null member becomes "no value", and a member of the wrong kind throws
 * ModelReadError through fail(). The entity readers combine them and decide per field between a
 * default and a refusal. Views and users are read leniently instead and fall back to empty or
 * false values. The readers share no state; what an item does not carry comes in through the
 * context.
 */
#include "service/jellyfin/media_browser_readers.h"

#include "core/util/utils.h"
#include "service/service_log.h"

#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// Stops at the first character that is not a digit, so "0-rc1" gives 0 and "12b" gives 12. A part
// without leading digits, or an empty one, gives 0.
qint64 leadingNumber(const QString &part)
{
    qint64 value = 0;
    for (const QChar c : part.trimmed()) {
        // The bound is tested before the multiplication, so value * 10 + 9 still fits into 64
        // bits. Digits beyond it are ignored rather than overflowing.
        if (!c.isDigit() || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// Ends the reading of the whole item. Being noreturn, it lets the callers go on to use the value
// below the check without a branch of their own.
[[noreturn]] void fail(const QString &key)
{
    throw ModelReadError(u"item: \"" % key % u"\" missing or of the wrong kind");
}

// A member that must be a text when present; null counts as absent.
std::optional<QString> optionalText(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(key);
    return value.toString();
}

// An absent member becomes an empty string, but a number or an object in its place still throws.
QString text(const QJsonObject &item, const QString &key)
{
    return optionalText(item, key).value_or(QString());
}

QString requiredText(const QJsonObject &item, const QString &key)
{
    const std::optional<QString> value = optionalText(item, key);
    if (!value)
        fail(key);
    return *value;
}

// JSON numbers are doubles: an integer member holds a whole number in range.
std::optional<qint64> optionalInteger(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        fail(key);
    const double number = value.toDouble();
    // The limit of 9.0e15 lies below 2^53 (about 9.007e15), up to which a double holds each whole
    // number exactly, so the cast below loses nothing. A value such as 3.5 is refused, not
    // rounded.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        fail(key);
    return qint64(number);
}

std::optional<bool> optionalFlag(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        fail(key);
    return value.toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        fail(key);
    return value.toObject();
}

QJsonObject requiredObject(const QJsonObject &item, const QString &key)
{
    const std::optional<QJsonObject> value = optionalObject(item, key);
    if (!value)
        fail(key);
    return *value;
}

// A date member; a text that does not parse counts as missing, a UTC time comes in local time.
std::optional<QDateTime> optionalDate(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    // More lenient than the other accessors: a date of the wrong kind counts as absent and does
    // not cost the item.
    if (!value.isString())
        return std::nullopt;
    return parseLocalDateTime(value.toString());
}

// The names and ids of a person list ("ArtistItems", "AlbumArtists"), in list order. A person
// without a name or an id is left out of both, so the two lists stay paired and no "null"
// becomes a name.
std::pair<QStringList, QStringList> people(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        fail(key);
    QStringList names;
    QStringList ids;
    for (const QJsonValue &entry : value.toArray()) {
        // An entry that is not an object converts to an empty one here, and the check below then
        // skips it.
        const QJsonObject person = entry.toObject();
        const QJsonValue name = person.value(QStringLiteral("Name"));
        const QJsonValue id = person.value(QStringLiteral("Id"));
        if (!name.isString() || !id.isString())
            continue;
        names << name.toString();
        ids << id.toString();
    }
    return {names, ids};
}

// The item only says whether it is a favourite, not since when, so the moment of reading stands in
// for the date. Missing user data or a missing flag means no favourite.
std::optional<QDateTime> favouriteSince(
    const std::optional<QJsonObject> &userData, const MediaBrowserContext &context)
{
    if (userData && optionalFlag(*userData, QStringLiteral("IsFavorite")).value_or(false))
        return context.now;
    return std::nullopt;
}

std::optional<QString> primaryImageTag(const QJsonObject &item)
{
    const std::optional<QJsonObject> tags = optionalObject(item, QStringLiteral("ImageTags"));
    return tags ? optionalText(*tags, QStringLiteral("Primary")) : std::nullopt;
}

// "itemId,tag": the primary image of another item; a missing part is written "null" and names
// no image.
QString otherItemImage(const QJsonObject &item, const QString &idKey, const QString &tagKey)
{
    // With an id "a1" and no tag the result is "a1,null". The comma is the separator coverUrl
    // splits at to find the item and its tag.
    const QString null = QStringLiteral("null");
    return optionalText(item, idKey).value_or(null) % QLatin1Char(',')
        % optionalText(item, tagKey).value_or(null);
}

} // namespace

// Adding one less than the divisor before the integer division rounds up: 10,000,001 ticks become
// 20,000,000 / 10,000,000 = 2 seconds, while exactly 10,000,000 stay 1. Zero and negative run
// times give 0.
qint64 secondsOfTicks(qint64 ticks)
{
    if (ticks <= 0)
        return 0;
    return (ticks + 9'999'999) / 10'000'000;
}

// Rounds up in the same way: 320,000 bit/s give 320 and 320,001 give 321.
qint64 kilobitsOf(qint64 bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 0;
    return (bitsPerSecond + 999) / 1000;
}

// Of the item's members only "Id" and "UserData" are indispensable. Most others have a default,
// such as disc 1 and track 1 where the numbers are missing, so a sparsely tagged song still
// appears in its list.
Song songFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context)
{
    Song song;
    song.setOrigin(context.isEmby ? MusicServerType::emby : MusicServerType::jellyfin,
        context.serverId, context.sectionId);
    song.id = requiredText(item, QStringLiteral("Id"));
    song.title = text(item, QStringLiteral("Name"));
    song.album = text(item, QStringLiteral("Album"));
    song.albumId = text(item, QStringLiteral("AlbumId"));
    std::tie(song.artists, song.artistIds) = people(item, QStringLiteral("ArtistItems"));
    std::tie(song.albumArtists, song.albumArtistIds) = people(item, QStringLiteral("AlbumArtists"));
    song.discNumber = optionalInteger(item, QStringLiteral("ParentIndexNumber")).value_or(1);
    song.track = optionalInteger(item, QStringLiteral("IndexNumber")).value_or(1);
    song.year = optionalInteger(item, QStringLiteral("ProductionYear"));
    song.duration
        = secondsOfTicks(optionalInteger(item, QStringLiteral("RunTimeTicks")).value_or(0));

    // The list of sources may be missing, but when present it must be an array. Only its first
    // entry is read; bit rate, size, container and path all describe that one file.
    const QJsonValue sources = item.value(QStringLiteral("MediaSources"));
    if (!sources.isUndefined() && !sources.isNull() && !sources.isArray())
        fail(QStringLiteral("MediaSources"));
    if (!sources.toArray().isEmpty()) {
        const QJsonValue first = sources.toArray().first();
        if (!first.isObject())
            fail(QStringLiteral("MediaSources"));
        const QJsonObject source = first.toObject();
        song.bitRate = kilobitsOf(optionalInteger(source, QStringLiteral("Bitrate")).value_or(0));
        song.size = optionalInteger(source, QStringLiteral("Size")).value_or(0);
        song.suffix = text(source, QStringLiteral("Container"));
        song.path = optionalText(source, QStringLiteral("Path"));
        std::optional<qint64> lyricIndex;
        // Looks for lyrics among the subtitle streams. A stream titled "Lyrics" carries its text
        // in the item itself, whereas an "lrc" stream is only remembered by its index and fetched
        // later. When several streams match, the last one wins.
        for (const QJsonValue &entry : source.value(QStringLiteral("MediaStreams")).toArray()) {
            const QJsonObject stream = entry.toObject();
            if (stream.value(QStringLiteral("Type")).toString() != QLatin1String("Subtitle"))
                continue;
            if (stream.value(QStringLiteral("Title")).toString() == QLatin1String("Lyrics"))
                song.lyric = optionalText(stream, QStringLiteral("Extradata"));
            else if (stream.value(QStringLiteral("Codec")).toString() == QLatin1String("lrc"))
                lyricIndex = optionalInteger(stream, QStringLiteral("Index"));
        }
        const QString sourceId = text(source, QStringLiteral("Id"));
        // Packs the stream index behind the source id: source "abc" with lyric stream 2 becomes
        // "abc,2". embyLyrics splits the text at the comma again, so both places must keep the
        // same form.
        song.mediaSourceId
            = lyricIndex ? sourceId % QLatin1Char(',') % QString::number(*lyricIndex) : sourceId;
    } else {
        song.suffix = QString();
        song.mediaSourceId = QString();
    }

    song.contentType = optionalText(item, QStringLiteral("Type"));
    song.type = song.contentType.value_or(QString());
    // The song's own image comes first; failing that, the album's image is named in the "id,tag"
    // form.
    song.coverArtId = primaryImageTag(item);
    if (!song.coverArtId)
        song.coverArtId = otherItemImage(
            item, QStringLiteral("AlbumId"), QStringLiteral("AlbumPrimaryImageTag"));

    const QJsonObject userData = requiredObject(item, QStringLiteral("UserData"));
    song.starred = favouriteSince(userData, context);
    song.playCount = optionalInteger(userData, QStringLiteral("PlayCount")).value_or(0);
    if (song.playCount == 0) {
        // Marked as played but never counted: shown as played once.
        const std::optional<bool> played = optionalFlag(userData, QStringLiteral("Played"));
        // The flag is demanded only when the count is 0, since only then does it decide anything.
        if (!played)
            fail(QStringLiteral("UserData.Played"));
        if (*played)
            song.playCount = 1;
    }
    song.lastPlayTime = optionalDate(userData, QStringLiteral("LastPlayedDate"));
    song.createTime = optionalDate(item, QStringLiteral("DateCreated"));
    song.removeId = optionalText(item, QStringLiteral("PlaylistItemId"));
    song.canDelete = optionalFlag(item, QStringLiteral("CanDelete")).value_or(false);
    song.rating = 0;
    // Kept as the last step, after the fields are filled, as in both album readers.
    song.computeSortKeys();
    return song;
}

namespace {

// The part both kinds of server share. The cover, the resume flag and the sort keys are left to
// the caller, which must set them before the album is handed on.
Album albumBase(const QJsonObject &item, const MediaBrowserContext &context, MusicServerType type)
{
    Album album;
    album.setOrigin(type, context.serverId, context.sectionId);
    album.id = requiredText(item, QStringLiteral("Id"));
    album.title = text(item, QStringLiteral("Name"));
    std::tie(album.artists, album.artistIds) = people(item, QStringLiteral("ArtistItems"));
    std::tie(album.albumArtists, album.albumArtistIds)
        = people(item, QStringLiteral("AlbumArtists"));
    album.year = optionalInteger(item, QStringLiteral("ProductionYear"));
    album.duration
        = secondsOfTicks(optionalInteger(item, QStringLiteral("RunTimeTicks")).value_or(0));
    album.songCount = optionalInteger(item, QStringLiteral("ChildCount")).value_or(0);
    album.createdTime = optionalDate(item, QStringLiteral("DateCreated")).value_or(context.now);
    const QJsonObject userData = requiredObject(item, QStringLiteral("UserData"));
    // Stricter than for songs: an album whose user data lacks the flag is refused, where a song
    // would simply count as no favourite.
    if (!optionalFlag(userData, QStringLiteral("IsFavorite")))
        fail(QStringLiteral("UserData.IsFavorite"));
    album.starred = favouriteSince(userData, context);
    album.rating = 0.0;
    return album;
}

} // namespace

Album albumFromEmby(const QJsonObject &item, const MediaBrowserContext &context)
{
    Album album = albumBase(item, context, MusicServerType::emby);
    // Emby albums may borrow another item's image, so the fallback is the id and tag pair that
    // names it.
    album.coverArtId = primaryImageTag(item);
    if (!album.coverArtId)
        album.coverArtId = otherItemImage(
            item, QStringLiteral("PrimaryImageItemId"), QStringLiteral("PrimaryImageTag"));
    album.supportResume = optionalFlag(item, QStringLiteral("SupportsResume")).value_or(false);
    album.computeSortKeys();
    return album;
}

Album albumFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context)
{
    Album album = albumBase(item, context, MusicServerType::jellyfin);
    // The album's own primary image, its id serving as the cache tag.
    album.coverArtId = album.id;
    album.supportResume = false;
    album.computeSortKeys();
    return album;
}

Album albumFromMediaBrowser(const QJsonObject &item, const MediaBrowserContext &context)
{
    return context.isEmby ? albumFromEmby(item, context) : albumFromJellyfin(item, context);
}

Artist artistFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context)
{
    Artist artist;
    artist.setOrigin(context.isEmby ? MusicServerType::emby : MusicServerType::jellyfin,
        context.serverId, context.sectionId);
    artist.itemId = requiredText(item, QStringLiteral("Id"));
    // An artist needs a name as well as an id, because the index letter is taken from it. User
    // data is optional here, unlike for songs and albums.
    artist.name = requiredText(item, QStringLiteral("Name"));
    artist.indexLetter = artistIndexLetter(artist.name);
    artist.biography = optionalText(item, QStringLiteral("Overview"));
    artist.albumCount = optionalInteger(item, QStringLiteral("AlbumCount")).value_or(0);
    artist.songCount = optionalInteger(item, QStringLiteral("SongCount")).value_or(0);
    artist.playCount = 0;
    artist.starred = favouriteSince(optionalObject(item, QStringLiteral("UserData")), context);
    return artist;
}

Playlist playlistFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context)
{
    Playlist playlist;
    playlist.setOrigin(context.isEmby ? MusicServerType::emby : MusicServerType::jellyfin,
        context.serverId, context.sectionId);
    playlist.itemId = requiredText(item, QStringLiteral("Id"));
    playlist.name = requiredText(item, QStringLiteral("Name"));
    playlist.coverArtId = primaryImageTag(item);
    playlist.songCount = optionalInteger(item, QStringLiteral("ChildCount")).value_or(0);
    playlist.duration
        = secondsOfTicks(optionalInteger(item, QStringLiteral("RunTimeTicks")).value_or(0));
    playlist.isPublic = false;
    // The owner is the signed-in user, never a member of the item.
    playlist.owner = context.owner;
    playlist.created = optionalDate(item, QStringLiteral("DateCreated")).value_or(context.now);
    playlist.updated = optionalDate(item, QStringLiteral("DateLastSaved")).value_or(context.now);
    return playlist;
}

Genre genreFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context)
{
    return Genre(context.isEmby ? MusicServerType::emby : MusicServerType::jellyfin,
        context.serverId, requiredText(item, QStringLiteral("Id")),
        requiredText(item, QStringLiteral("Name")), 0, 0, context.sectionId);
}

// Never throws: a missing or wrongly typed member turns into an empty string. The caller selects
// views by their type, so one without a type drops out there.
MSSection sectionFromJellyfinView(const QJsonObject &item, const QDateTime &now)
{
    MSSection section;
    section.key = item.value(QStringLiteral("Id")).toString();
    section.type = item.value(QStringLiteral("CollectionType")).toString();
    section.title = item.value(QStringLiteral("Name")).toString();
    section.refreshing = false;
    section.scannedAt = now;
    return section;
}

MediaFolder mediaFolderFromEmby(const QJsonObject &item, const MediaBrowserContext &context)
{
    MediaFolder folder;
    folder.setOrigin(MusicServerType::emby, context.serverId, context.sectionId);
    // A folder without an id is still accepted; only its name is required. The name also serves as
    // the path.
    folder.id = text(item, QStringLiteral("Id"));
    folder.title = requiredText(item, QStringLiteral("Name"));
    folder.path = folder.title;
    return folder;
}

MSUser userFromJellyfin(const QJsonObject &item)
{
    MSUser user;
    user.username = item.value(QStringLiteral("Name")).toString();
    // Each step of the chain yields an empty object or false when its member is missing, so a user
    // without a policy is no administrator.
    user.admin = item.value(QStringLiteral("Policy"))
                     .toObject()
                     .value(QStringLiteral("IsAdministrator"))
                     .toBool(false);
    return user;
}

void logUnreadableItem(const QJsonValue &item, const ModelReadError &error)
{
    const QJsonObject object = item.toObject();
    // Goes through QVariant so that an id or name sent as a number is printed too, instead of
    // coming out empty.
    serviceLog(LogLevel::warning,
        u"item left out (Id: " % object.value(QStringLiteral("Id")).toVariant().toString()
            % u", Name: " % object.value(QStringLiteral("Name")).toVariant().toString() % u"): "
            % QString::fromUtf8(error.what()));
}

// 3,723,500 ms give 62 minutes, 3 seconds and 500 ms, written "[62:03.500] ". The widths are
// minimums, so from 100 minutes on the first field simply grows. A negative start is treated as 0.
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

// A start of 125,000,000 ticks is divided by 10,000 to 12,500 ms, and the line begins with
// "[00:12.500] ".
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
        const std::optional<qint64> ticks = wholeNumberOf(start.toDouble());
        // A start that is no whole number, or lies before the song, keeps its text without a tag,
        // so no words are lost.
        if (!ticks || *ticks < 0) {
            out.append(text);
            continue;
        }
        out.append(lyricTimeTag(*ticks / 10000) + text);
    }
    return out.join(QLatin1Char('\n'));
}

// Compares part by part as numbers, not as text: "10.10.0" is not older than "10.9.0", because 10
// exceeds 9 in the second part. The first differing part decides, and equal versions are not
// older.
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
