// Readers of the JSON objects of Navidrome's native API: songs, playlist tracks, albums,
// artists, playlists, radio stations, genres, the embedded structured lyrics and the login
// answer.

#include "service/navidrome/navidrome_readers.h"

#include "core/util/utils.h"
#include "service/model/entities.h"
#include "service/model/json_scalar_text.h"
#include "service/model/model_read_error.h"
#include "service/model/results.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Marked noreturn so that a reader may end in a call to it without a return value, as
// optionalDecimal does. A song without a title reports: Navidrome song: "title" missing or of the
// wrong type.
[[noreturn]] void fail(const QString &what, const QString &key)
{
    throw ModelReadError(what % u": \"" % key % u"\" missing or of the wrong type");
}

// QJsonObject::value gives undefined for a key that is not there, so a missing member and an
// explicit null are treated alike by the readers that use this.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Only absence is forgiven. A member that is there with another type, such as a number where text
// is expected, throws instead of reading as none.
std::optional<QString> optionalText(
    const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        fail(what, key);
    return value.toString();
}

// An empty text counts as present and passes; only a missing or null member is refused here, while
// a wrong type has already thrown in optionalText.
QString requiredText(const QJsonObject &json, const QString &key, const QString &what)
{
    auto text = optionalText(json, key, what);
    if (!text)
        fail(what, key);
    return *text;
}

// JSON numbers are doubles: a whole-number member must hold one in the 64-bit range.
std::optional<qint64> optionalInteger(
    const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isDouble())
        fail(what, key);
    const double number = value.toDouble();
    // The bound lies just under 2^53, about 9.007e15, so each accepted number is exact as a double
    // and the cast below cannot overflow. 3.0 gives 3, while 3.5 and 1e16 throw.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        fail(what, key);
    return qint64(number);
}

qint64 requiredInteger(const QJsonObject &json, const QString &key, const QString &what)
{
    auto number = optionalInteger(json, key, what);
    if (!number)
        fail(what, key);
    return *number;
}

// There is no default: a missing member, null, 1 and "true" all throw. Members that may be left
// out have to be tested by the caller, as the participants readers do for "starred".
bool requiredBool(const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        fail(what, key);
    return value.toBool();
}

// "Its text form read as a decimal number": a JSON number, or a text that holds one.
std::optional<double> optionalDecimal(
    const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return std::nullopt;
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // The text " 3.5 " gives 3.5. An empty text fails to parse, and the finite check refuses
        // texts such as "inf" that do parse, so both end in the failure below.
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    fail(what, key);
}

// Whole seconds, truncated toward zero; a value outside the 64-bit range cannot be a duration,
// and a negative one means none (0).
qint64 wholeSeconds(double seconds, const QString &what, const QString &key)
{
    // Checked before the cast, since converting a double beyond the range of qint64 is undefined
    // behaviour. 245.8 gives 245, and -3.2 truncates to -3 and then becomes 0.
    if (std::fabs(seconds) > 9.0e15)
        fail(what, key);
    return std::max<qint64>(qint64(std::trunc(seconds)), 0);
}

// A count or a size: a negative one means none and reads as 0.
qint64 amount(const QJsonObject &json, const QString &key, const QString &what)
{
    // Only the sign is forgiven: -1 reads as 0, but an absent member, a fraction or a text still
    // throws through requiredInteger.
    return std::max<qint64>(requiredInteger(json, key, what), 0);
}

// Replay-gain values: not numbers, or absent, read as 0 (never a failure).
double gain(const QJsonObject &json, const QString &key)
{
    // Accepts the same forms as optionalDecimal but ends in 0 instead of throwing, so a text with
    // a unit such as "-6.5 dB" reads as 0 and the song is kept.
    const QJsonValue value = json.value(key);
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return 0.0;
}

// The lenient counterpart of optionalText: a value of another type reads as none instead of
// throwing. It suits members whose loss must not cost the whole object, such as dates.
std::optional<QString> jsonTextOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<QDateTime> localDate(const QJsonObject &json, const QString &key)
{
    // A date that is absent or not a text gives none, so the callers decide whether to leave the
    // field empty or put the current time there.
    const auto text = jsonTextOf(json.value(key));
    return text ? parseLocalDateTime(*text) : std::nullopt;
}

// Parallel lists: names[i] and ids[i] belong to the same person, because readRole appends once to
// both for each entry.
struct Role
{
    QStringList names;
    QStringList ids;
};

struct Participants
{
    Role artist;
    Role albumArtist;
};

Role readRole(const QJsonObject &participants, const QString &role, const QString &what)
{
    const QJsonValue value = participants.value(role);
    // An empty array is valid and gives empty lists, which the callers then fill from the flat
    // members. A missing role is a failure, and so is an entry that is not an object.
    if (!value.isArray())
        fail(what, QString(u"participants." % role));
    Role result;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            fail(what, QString(u"participants." % role));
        const QJsonObject person = entry.toObject();
        result.names.append(jsonScalarText(person.value(QStringLiteral("name"))));
        result.ids.append(jsonScalarText(person.value(QStringLiteral("id"))));
    }
    return result;
}

// Both roles must be there in a non-empty participants object; an empty object has none.
Participants readParticipants(const QJsonObject &json, const QString &what)
{
    const QJsonValue value = json.value(QStringLiteral("participants"));
    // Throws for an absent member too, so the participants readers can only be used on objects for
    // which hasParticipants holds.
    if (!value.isObject())
        fail(what, QStringLiteral("participants"));
    const QJsonObject participants = value.toObject();
    if (participants.isEmpty())
        return {};
    return {readRole(participants, QStringLiteral("artist"), what),
        readRole(participants, QStringLiteral("albumartist"), what)};
}

// Adapts the flat one-person members to the list fields. An absent member gives an empty list, but
// an empty text still gives a list with one empty entry.
QStringList oneOrNone(const QJsonObject &json, const QString &key, const QString &what)
{
    const auto text = optionalText(json, key, what);
    return text ? QStringList{*text} : QStringList{};
}

// Chooses between the two shapes of songs and albums. A null "participants" selects the flat
// shape, while an empty object selects the participants shape and its fallbacks.
bool hasParticipants(const QJsonObject &json)
{
    return !absent(json.value(QStringLiteral("participants")));
}

// The fields both album shapes share.
Album albumBase(const QJsonObject &json, const QString &serverId, const QString &what)
{
    Album album;
    album.setOrigin(MusicServerType::navidrome, serverId);
    album.id = requiredText(json, QStringLiteral("id"), what);
    album.coverArtId = album.id;
    album.title = requiredText(json, QStringLiteral("name"), what);
    // An album without a duration reads as 0 seconds, whereas songs and playlists fail without
    // one.
    album.duration
        = wholeSeconds(optionalDecimal(json, QStringLiteral("duration"), what).value_or(0.0), what,
            QStringLiteral("duration"));
    album.songCount = amount(json, QStringLiteral("songCount"), what);
    // A missing or unreadable creation date becomes the moment of reading, so the field is filled
    // in either case, but two reads of the same album may then differ.
    album.createdTime = parseUtcDateTime(jsonTextOf(json.value(QStringLiteral("createdAt"))))
                            .value_or(QDateTime::currentDateTimeUtc());
    album.rating = optionalDecimal(json, QStringLiteral("rating"), what).value_or(0.0);
    return album;
}

// The fields both song shapes share.
Song songBase(const QJsonObject &json, const QString &serverId, const QString &what)
{
    Song song;
    song.setOrigin(MusicServerType::navidrome, serverId);
    // A playlist entry carries two ids. With "id" "7" and "mediaFileId" "abc", the song's id
    // becomes "abc", its removeId "7" and its cover "mf-abc". A song without a mediaFileId uses
    // "id" for both. The id must be settled before the cover below is derived from it.
    const auto mediaFileId = jsonTextOf(json.value(QStringLiteral("mediaFileId")));
    const auto entryId = jsonTextOf(json.value(QStringLiteral("id")));
    song.id = mediaFileId.value_or(entryId.value_or(QString()));
    song.removeId = optionalText(json, QStringLiteral("id"), what);
    song.title = requiredText(json, QStringLiteral("title"), what);
    song.album = requiredText(json, QStringLiteral("album"), what);
    song.albumId = requiredText(json, QStringLiteral("albumId"), what);
    // The cover is the media file's: a playlist entry's "id" is its number in the list.
    if (requiredBool(json, QStringLiteral("hasCoverArt"), what))
        song.coverArtId = QString(u"mf-" % song.id);

    const QJsonValue tags = json.value(QStringLiteral("tags"));
    // The subtitle is taken from the first element of the tag's array. Any other shape on the way
    // leaves it unset without failing the song.
    if (tags.isObject()) {
        const QJsonValue subtitles = tags.toObject().value(QStringLiteral("subtitle"));
        if (subtitles.isArray() && !subtitles.toArray().isEmpty())
            song.subtitle = jsonTextOf(subtitles.toArray().first());
    }
    song.discNumber = optionalInteger(json, QStringLiteral("discNumber"), what);
    song.discSubtitle = optionalText(json, QStringLiteral("discSubtitle"), what);
    song.track = optionalInteger(json, QStringLiteral("trackNumber"), what);
    song.year = optionalInteger(json, QStringLiteral("year"), what);
    song.size = amount(json, QStringLiteral("size"), what);
    song.suffix = optionalText(json, QStringLiteral("suffix"), what);
    const auto duration = optionalDecimal(json, QStringLiteral("duration"), what);
    if (!duration)
        fail(what, QStringLiteral("duration"));
    song.duration = wholeSeconds(*duration, what, QStringLiteral("duration"));
    song.bitRate = amount(json, QStringLiteral("bitRate"), what);
    song.playCount
        = std::max<qint64>(optionalInteger(json, QStringLiteral("playCount"), what).value_or(0), 0);
    song.lastPlayTime = localDate(json, QStringLiteral("playDate"));
    song.createTime = localDate(json, QStringLiteral("createdAt"));
    // Read as a whole number, unlike an album's rating: 4.5 is accepted for an album but makes a
    // song fail.
    song.rating = optionalInteger(json, QStringLiteral("rating"), what).value_or(0);
    song.lyric = navidromeLyricsToLrc(optionalText(json, QStringLiteral("lyrics"), what));
    song.albumPeak = gain(json, QStringLiteral("rgAlbumPeak"));
    song.trackPeak = gain(json, QStringLiteral("rgTrackPeak"));
    song.albumGain = gain(json, QStringLiteral("rgAlbumGain"));
    song.trackGain = gain(json, QStringLiteral("rgTrackGain"));
    song.type = QStringLiteral("navidrome");
    return song;
}

} // namespace

// Accepts lyrics either as plain text or as a JSON array of structured entries. A shape that is
// not recognised returns the input untouched instead of throwing, so the song keeps its lyrics in
// whatever form they came.
std::optional<QString> navidromeLyricsToLrc(const std::optional<QString> &lyrics)
{
    if (!lyrics || lyrics->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(lyrics->toUtf8());
    // Plain or LRC text such as "[00:12.00]Hello" starts like an array but does not parse as JSON,
    // so it leaves here unchanged.
    if (!document.isArray())
        return lyrics;
    const QJsonArray entries = document.array();
    // An empty array is the structured way of having no lyrics; returning the input would show its
    // brackets as text.
    if (entries.isEmpty())
        return std::nullopt;
    if (!entries.first().isObject())
        return lyrics;
    // Only the first entry is converted; further ones in the array are ignored.
    const QJsonValue lines = entries.first().toObject().value(QStringLiteral("line"));
    if (!lines.isArray())
        return lyrics;
    QList<LyricsLine> structured;
    for (const QJsonValue &entry : lines.toArray()) {
        if (!entry.isObject())
            return lyrics;
        const QJsonObject line = entry.toObject();
        const QJsonValue value = line.value(QStringLiteral("value"));
        if (!value.isString())
            return lyrics;
        const QJsonValue start = line.value(QStringLiteral("start"));
        // A line without a start time stays in the list as an untimed one, so unsynchronised
        // lyrics take the same path.
        if (absent(start)) {
            structured << LyricsLine{std::nullopt, value.toString()};
            continue;
        }
        // A start that is not a number reads as -1 and is refused by the next check. 12500 is kept
        // as it is, while -1 or 12.5 makes the function give back the original text as a whole,
        // not only skip the line.
        const double ms = start.toDouble(-1);
        if (!start.isDouble() || ms < 0 || std::trunc(ms) != ms || ms > 9.0e15)
            return lyrics;
        structured << LyricsLine{qint64(ms), value.toString()};
    }
    return structuredLyricsToLrc(structured);
}

std::optional<QDateTime> parseUtcDateTime(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // The form with milliseconds is tried first, then the plain ISO form. An offset is converted
    // at the end: 2024-03-01T10:00:00+02:00 becomes 08:00 UTC. A text without an offset is taken
    // as local time.
    QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

// Every member is required, so a login answer lacking any of them throws and no half-filled token
// reaches the caller. Empty texts pass.
NavidromeToken navidromeTokenFromLogin(const QJsonObject &json)
{
    const QString what = QStringLiteral("Navidrome login");
    NavidromeToken token;
    token.id = requiredText(json, QStringLiteral("id"), what);
    token.isAdmin = requiredBool(json, QStringLiteral("isAdmin"), what);
    token.name = requiredText(json, QStringLiteral("name"), what);
    token.subsonicSalt = requiredText(json, QStringLiteral("subsonicSalt"), what);
    token.subsonicToken = requiredText(json, QStringLiteral("subsonicToken"), what);
    token.token = requiredText(json, QStringLiteral("token"), what);
    token.username = requiredText(json, QStringLiteral("username"), what);
    return token;
}

// The entry point for both album shapes: with "participants" the other reader takes over,
// otherwise the flat one-person members are used and may be missing.
Album albumFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    if (hasParticipants(json))
        return albumFromNavidromeParticipants(json, serverId);
    const QString what = QStringLiteral("Navidrome album");
    Album album = albumBase(json, serverId, what);
    album.artists = oneOrNone(json, QStringLiteral("artist"), what);
    album.artistIds = oneOrNone(json, QStringLiteral("artistId"), what);
    album.albumArtists = oneOrNone(json, QStringLiteral("albumArtist"), what);
    album.albumArtistIds = oneOrNone(json, QStringLiteral("albumArtistId"), what);
    album.year = optionalInteger(json, QStringLiteral("maxYear"), what);
    // The star is stored as its time, not as a flag. In this shape the "starred" member itself is
    // mandatory and must be a bool.
    if (requiredBool(json, QStringLiteral("starred"), what))
        album.starred = parseUtcDateTime(jsonTextOf(json.value(QStringLiteral("starredAt"))));
    album.computeSortKeys();
    return album;
}

Album albumFromNavidromeParticipants(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome album");
    Album album = albumBase(json, serverId, what);
    const Participants people = readParticipants(json, what);
    // Both fallbacks are lambdas so that the flat members are required only when a role is empty.
    // Read up front, they would make an album with full participants fail for lacking them.
    const auto albumArtist
        = [&] { return QStringList{requiredText(json, QStringLiteral("albumArtist"), what)}; };
    const auto albumArtistId
        = [&] { return QStringList{requiredText(json, QStringLiteral("albumArtistId"), what)}; };
    // Track artists fall back to the album artist here, not to a flat "artist". Names and ids are
    // tested separately, but readRole fills them together, so they come from the same source.
    album.artists = people.artist.names.isEmpty() ? albumArtist() : people.artist.names;
    album.artistIds = people.artist.ids.isEmpty() ? albumArtistId() : people.artist.ids;
    album.albumArtists
        = people.albumArtist.names.isEmpty() ? albumArtist() : people.albumArtist.names;
    album.albumArtistIds
        = people.albumArtist.ids.isEmpty() ? albumArtistId() : people.albumArtist.ids;
    const auto year = optionalInteger(json, QStringLiteral("maxYear"), what);
    // A year of 0 counts as unknown in this shape and leaves the field empty; the flat shape keeps
    // the number as sent.
    if (year && *year != 0)
        album.year = year;
    const QJsonValue starred = json.value(QStringLiteral("starred"));
    // More lenient than the flat shape: an absent "starred", or one that is not a bool, simply
    // means not starred.
    if (starred.isBool() && starred.toBool())
        album.starred = parseUtcDateTime(jsonTextOf(json.value(QStringLiteral("starredAt"))));
    album.computeSortKeys();
    return album;
}

Song songFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    if (hasParticipants(json))
        return songFromNavidromeParticipants(json, serverId);
    const QString what = QStringLiteral("Navidrome song");
    Song song = songBase(json, serverId, what);
    song.artists = oneOrNone(json, QStringLiteral("artist"), what);
    song.artistIds = oneOrNone(json, QStringLiteral("artistId"), what);
    song.albumArtists = oneOrNone(json, QStringLiteral("albumArtist"), what);
    song.albumArtistIds = oneOrNone(json, QStringLiteral("albumArtistId"), what);
    // The flat shape keeps "path" as sent, or none; the participants shape joins it to the
    // library's path.
    song.path = optionalText(json, QStringLiteral("path"), what);
    if (requiredBool(json, QStringLiteral("starred"), what))
        song.starred = localDate(json, QStringLiteral("starredAt"));
    song.missing = false;
    song.computeSortKeys();
    return song;
}

Song songFromNavidromeParticipants(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome song");
    Song song = songBase(json, serverId, what);
    const Participants people = readParticipants(json, what);
    // Evaluated only for an empty role, so the flat members may be missing when participants
    // supply the people. Each field falls back to the flat member of its own role, unlike the
    // album reader.
    const auto one = [&](const QString &key) { return QStringList{requiredText(json, key, what)}; };
    song.artists
        = people.artist.names.isEmpty() ? one(QStringLiteral("artist")) : people.artist.names;
    song.artistIds
        = people.artist.ids.isEmpty() ? one(QStringLiteral("artistId")) : people.artist.ids;
    song.albumArtists = people.albumArtist.names.isEmpty() ? one(QStringLiteral("albumArtist"))
                                                           : people.albumArtist.names;
    song.albumArtistIds = people.albumArtist.ids.isEmpty() ? one(QStringLiteral("albumArtistId"))
                                                           : people.albumArtist.ids;
    // "path" is relative to the library; the separator follows the library path's own style.
    const QString libraryPath
        = optionalText(json, QStringLiteral("libraryPath"), what).value_or(QString());
    // The library "/music" with the path "a/b.mp3" gives "/music/a/b.mp3", while "D:\Music" holds
    // no slash and is joined with a backslash.
    const QString separator
        = libraryPath.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
    song.path = QString(libraryPath % separator
        % optionalText(json, QStringLiteral("path"), what).value_or(QString()));
    const QJsonValue starred = json.value(QStringLiteral("starred"));
    if (starred.isBool() && starred.toBool())
        song.starred = localDate(json, QStringLiteral("starredAt"));
    const QJsonValue missing = json.value(QStringLiteral("missing"));
    // Absent means not missing, but a value of another type fails, in contrast to "starred" just
    // above, where it is ignored.
    if (!absent(missing) && !missing.isBool())
        fail(what, QStringLiteral("missing"));
    song.missing = missing.toBool(false);
    song.computeSortKeys();
    return song;
}

Playlist playlistFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome playlist");
    Playlist playlist;
    playlist.setOrigin(MusicServerType::navidrome, serverId);
    playlist.itemId = requiredText(json, QStringLiteral("id"), what);
    playlist.name = requiredText(json, QStringLiteral("name"), what);
    playlist.songCount = amount(json, QStringLiteral("songCount"), what);
    const auto duration = optionalDecimal(json, QStringLiteral("duration"), what);
    if (!duration)
        fail(what, QStringLiteral("duration"));
    playlist.duration = wholeSeconds(*duration, what, QStringLiteral("duration"));
    const QJsonValue rules = json.value(QStringLiteral("rules"));
    // QJsonDocument can hold only an object or an array at its root, so those two are serialised
    // as compact JSON and a scalar goes through jsonScalarText. Without rules the field stays
    // unset.
    if (!absent(rules)) {
        playlist.rules = rules.isObject()
            ? QString::fromUtf8(QJsonDocument(rules.toObject()).toJson(QJsonDocument::Compact))
            : rules.isArray()
            ? QString::fromUtf8(QJsonDocument(rules.toArray()).toJson(QJsonDocument::Compact))
            : jsonScalarText(rules);
    }
    playlist.isPublic = requiredBool(json, QStringLiteral("public"), what);
    playlist.comment = optionalText(json, QStringLiteral("comment"), what);
    playlist.owner = requiredText(json, QStringLiteral("ownerName"), what);
    // Both dates fall back to the moment of reading, so a playlist with an unreadable date is
    // still listed.
    playlist.created
        = localDate(json, QStringLiteral("createdAt")).value_or(QDateTime::currentDateTime());
    playlist.updated
        = localDate(json, QStringLiteral("updatedAt")).value_or(QDateTime::currentDateTime());
    return playlist;
}

RadioStation radioStationFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome radio");
    RadioStation station;
    station.setOrigin(MusicServerType::navidrome, serverId);
    // All four members are required, so a station without a homePageUrl member is refused even
    // though its stream is known; an empty text is enough to pass.
    station.id = requiredText(json, QStringLiteral("id"), what);
    station.name = requiredText(json, QStringLiteral("name"), what);
    station.homePageUrl = requiredText(json, QStringLiteral("homePageUrl"), what);
    station.streamUrl = requiredText(json, QStringLiteral("streamUrl"), what);
    return station;
}

// Reads one structured lyrics object. The caller supplies the id, and its title and artist stand
// in when the object has no display texts of its own.
LyricsInfo lyricsFromNavidrome(
    const QJsonObject &json, const QString &artist, const QString &songId, const QString &title)
{
    const QString what = QStringLiteral("Navidrome lyrics");
    LyricsInfo info;
    info.title = optionalText(json, QStringLiteral("displayTitle"), what).value_or(title);
    info.artist = optionalText(json, QStringLiteral("displayArtist"), what).value_or(artist);
    info.id = songId;
    info.plugin = QStringLiteral("Navidrome API");
    const QJsonValue lines = json.value(QStringLiteral("line"));
    // No lines is a valid answer: the result carries title, artist and id with its lyric unset.
    if (absent(lines))
        return info;
    if (!lines.isArray())
        fail(what, QStringLiteral("line"));
    QList<LyricsLine> structured;
    for (const QJsonValue &entry : lines.toArray()) {
        // Stricter than navidromeLyricsToLrc: there is no original text to fall back on, so a
        // malformed line throws for the whole object.
        if (!entry.isObject())
            fail(what, QStringLiteral("line"));
        const QJsonObject line = entry.toObject();
        // A line without text is kept as an empty one, so its start time still takes part in the
        // result.
        const QString value = optionalText(line, QStringLiteral("value"), what).value_or(QString());
        structured << LyricsLine{optionalInteger(line, QStringLiteral("start"), what), value};
    }
    info.lyric = structuredLyricsToLrc(structured);
    return info;
}

Artist artistFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome artist");
    Artist artist;
    artist.setOrigin(MusicServerType::navidrome, serverId);
    // An absent id reads as empty instead of failing, unlike the name, which is required.
    artist.itemId = optionalText(json, QStringLiteral("id"), what).value_or(QString());
    artist.name = requiredText(json, QStringLiteral("name"), what);
    artist.indexLetter = artistIndexLetter(artist.name);
    artist.biography = optionalText(json, QStringLiteral("biography"), what);

    // Navidrome 0.55 added "stats" and from then on leaves out albumCount and size when they are
    // 0; before, both were always there. Failing on their absence would drop the whole artist
    // list of a current server, so with "stats" an absent count or size reads as 0.
    const bool hasStats = json.contains(QStringLiteral("stats"));
    const auto albumCount = optionalInteger(json, QStringLiteral("albumCount"), what);
    // Only absence is forgiven with "stats"; an albumCount of the wrong type has already thrown in
    // optionalInteger.
    if (!albumCount && !hasStats)
        fail(what, QStringLiteral("albumCount"));
    artist.albumCount = albumCount.value_or(0);
    // These three stay optional, so an unknown count is kept apart from a real 0.
    artist.songCount = optionalInteger(json, QStringLiteral("songCount"), what);
    artist.playCount = optionalInteger(json, QStringLiteral("playCount"), what);
    artist.rating = optionalInteger(json, QStringLiteral("rating"), what);
    const auto size = optionalDecimal(json, QStringLiteral("size"), what);
    if (!size && !hasStats)
        fail(what, QStringLiteral("size"));
    artist.size = size ? size : std::optional<double>(0.0);
    artist.playDate = localDate(json, QStringLiteral("playDate"));

    const QJsonValue starred = json.value(QStringLiteral("starred"));
    bool isStarred = false;
    // With "stats" a "starred" of another type counts as not starred; without it such a value
    // fails, though absence is accepted in both cases.
    if (hasStats) {
        isStarred = starred.isBool() && starred.toBool();
    } else if (!starred.isUndefined() && !starred.isNull()) {
        if (!starred.isBool())
            fail(what, QStringLiteral("starred"));
        isStarred = starred.toBool();
    }
    if (isStarred)
        artist.starred = localDate(json, QStringLiteral("starredAt"));
    return artist;
}

Genre genreFromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome genre");
    // Genres are read with no separate id: the same text is passed for two of the constructor's
    // arguments, and both counts must be there.
    const QString value = requiredText(json, QStringLiteral("value"), what);
    return Genre(MusicServerType::navidrome, serverId, value, value,
        requiredInteger(json, QStringLiteral("songCount"), what),
        requiredInteger(json, QStringLiteral("albumCount"), what));
}
