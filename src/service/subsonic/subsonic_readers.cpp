// Readers of the Subsonic API's records: XML elements (the Subsonic form) and the JSON objects
// of the same API (asked for by the Navidrome client).

#include "service/subsonic/subsonic_readers.h"

#include "core/util/utils.h"
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/results.h"
#include "service/model/structured_lyrics.h"
#include "service/model/xml_element.h"
#include "service/subsonic/subsonic_song_attributes.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Marked noreturn because the callers go on to use the parsed number right after the check. The
// message names record, attribute and value, as in: Subsonic song: "track" is not a number: abc.
[[noreturn]] void failNumber(const QString &what, const QString &key, const QString &value)
{
    throw ModelReadError(what % u": \"" % key % u"\" is not a number: " % value);
}

// The attribute readers take an XmlElement or the attributes a stream reader collected
// (SubsonicSongAttributes): anything that answers `attribute` by name.
template <typename Source>
QString text(const Source &e, const char16_t *key, const QString &fallback = QString())
{
    return e.attribute(key).value_or(fallback);
}

// Keeps a missing attribute apart from an empty one, which `text` merges when its fallback is the
// default empty string.
template <typename Source> std::optional<QString> optionalText(const Source &e, const char16_t *key)
{
    return e.attribute(key);
}

// A whole number where the API promises one: anything else fails the whole answer, so a server
// that changed its format is noticed instead of filling the library with zeros.
template <typename Source>
qint64 integer(const Source &e, const char16_t *key, qint64 fallback, const QString &what)
{
    const auto value = e.attribute(key);
    // The fallback is for a missing attribute only. With a fallback of 1, a song without "track"
    // gets 1, while track="abc" throws and ends the read of the record.
    if (!value)
        return fallback;
    const auto number = tryParseIntOrNull(*value);
    if (!number)
        failNumber(what, QString::fromUtf16(key), *value);
    return *number;
}

template <typename Source>
double decimal(const Source &e, const char16_t *key, double fallback, const QString &what)
{
    const auto value = e.attribute(key);
    if (!value)
        return fallback;
    bool ok = false;
    const double number = value->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        failNumber(what, QString::fromUtf16(key), *value);
    return number;
}

// A count, a size or a duration: a negative one means nothing and reads as 0.
template <typename Source> qint64 amount(const Source &e, const char16_t *key, const QString &what)
{
    // Only the sign is forgiven: "-5" becomes 0, but "abc" still throws inside `integer`.
    return std::max<qint64>(integer(e, key, 0, what), 0);
}

// Whole seconds of a decimal duration; one beyond any clock fails like a non-number.
template <typename Source> qint64 seconds(const Source &e, const char16_t *key, const QString &what)
{
    const double value = decimal(e, key, 0, what);
    // Must come before the cast below, since converting a double outside the range of qint64 is
    // undefined. The bound also lies under 2^53, about 9.007e15, up to which a double holds each
    // whole number exactly.
    if (std::fabs(value) > 9.0e15)
        failNumber(what, QString::fromUtf16(key), e.attribute(key).value_or(QString()));
    // Drops the fraction towards zero, then clamps: "245.9" gives 245, "-3.2" gives -3 and so 0.
    return std::max<qint64>(qint64(std::trunc(value)), 0);
}

// Dates are read more leniently than numbers: a missing one and one the parser gives up on both
// end as no value, and nothing is thrown here.
template <typename Source> std::optional<QDateTime> dateTime(const Source &e, const char16_t *key)
{
    const auto value = e.attribute(key);
    return value ? parseLocalDateTime(*value) : std::nullopt;
}

// The time of creation: the server's when it sends one, else the time of reading.
QDateTime creationTime(const std::optional<QString> &value)
{
    if (!value)
        return QDateTime::currentDateTime();
    // A date that was sent but cannot be parsed becomes an invalid QDateTime, not the current
    // time, so a garbled record does not pass for one created just now.
    return parseLocalDateTime(*value).value_or(QDateTime());
}

// All character data of an element and its descendants, in document order; a walk with a
// list of its own, so that deep nesting costs no stack.
QString innerText(const XmlElement &e)
{
    QString all;
    // Used as a stack: the last entry is taken first, so children are pushed in reverse to come
    // out in order. For a root "a" with children "b" (holding "c") and "d", the result is "abcd".
    // The pointers refer into the tree of `e`, which must stay unchanged during the walk.
    QList<const XmlElement *> pending{&e};
    while (!pending.isEmpty()) {
        const XmlElement *next = pending.takeLast();
        all += next->text;
        for (auto child = next->children.crbegin(); child != next->children.crend(); ++child)
            pending.append(&*child);
    }
    return all;
}

// JSON members of a fixed type: null and absent are the same, another type fails the read.
std::optional<QString> jsonText(const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw ModelReadError(what % u": \"" % key % u"\" is not a text");
    return value.toString();
}

std::optional<qint64> jsonInteger(const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number
        || std::fabs(number) > 9.0e15)
        throw ModelReadError(what % u": \"" % key % u"\" is not an integer");
    return qint64(number);
}

// Absent, null and negative all give 0; a wrong type or a fraction still throws.
qint64 jsonAmount(const QJsonObject &json, const QString &key, const QString &what)
{
    return std::max<qint64>(jsonInteger(json, key, what).value_or(0), 0);
}

// The OpenSubsonic "artists" children of a song element, (name, id) each; false for none.
bool appendArtistCredits(const XmlElement &e, Song &song)
{
    // Both lists grow by one entry per element, with an empty string for a missing name or id, so
    // that artists[i] and artistIds[i] describe the same artist. The result tells readSubsonicSong
    // whether to fall back to the single "artist" attribute.
    const auto artistElements = e.childrenNamed(u"artists");
    for (const XmlElement *a : artistElements) {
        song.artists.append(text(*a, u"name"));
        song.artistIds.append(text(*a, u"id"));
    }
    return !artistElements.isEmpty();
}

// The counterpart for attributes collected by a stream reader. The compiler picks the overload
// from the source type, so both have to fill the lists alike, or the same song would differ by the
// way it was read.
bool appendArtistCredits(const SubsonicSongAttributes &e, Song &song)
{
    for (const auto &[name, id] : e.artistCredits) {
        song.artists.append(name);
        song.artistIds.append(id);
    }
    return !e.artistCredits.isEmpty();
}

// One body serves the XML tree and the stream reader's attributes, so a field added here is read
// on both paths. Malformed numbers throw ModelReadError, except for the year; missing attributes
// take the fallback given at each field.
template <typename Source> Song readSubsonicSong(const Source &e, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic song");
    Song song;
    song.setOrigin(MusicServerType::subsonic, serverId);
    song.id = text(e, u"id");
    song.title = text(e, u"title");
    song.album = text(e, u"album");
    // "parent" stands in only when "albumId" is missing, not when it is empty; without either the
    // id is an empty string.
    song.albumId = e.attribute(u"albumId").value_or(text(e, u"parent"));
    // With no credits one name and one id are appended even if the attributes are missing, so both
    // lists hold at least one entry and stay equally long. songFromSubsonicJson leaves them as
    // they are in that case.
    if (!appendArtistCredits(e, song)) {
        song.artists.append(text(e, u"artist"));
        song.artistIds.append(text(e, u"artistId"));
    }
    // A missing disc number reads as 1 here, whereas the JSON reader keeps it unset.
    song.discNumber = integer(e, u"discNumber", 1, what);
    song.track = integer(e, u"track", 1, what);
    // Does not go through `integer`: a year that cannot be parsed leaves the field without a value
    // and does not fail the song.
    song.year = tryParseIntOrNull(e.attribute(u"year"));
    // Servers send the cover id as "coverArt"; "coverArtId" is read where it appears.
    song.coverArtId = e.attribute(u"coverArt");
    if (!song.coverArtId)
        song.coverArtId = e.attribute(u"coverArtId");
    song.size = amount(e, u"size", what);
    song.rating = integer(e, u"userRating", 0, what);
    song.contentType = optionalText(e, u"contentType");
    song.suffix = optionalText(e, u"suffix");
    song.starred = dateTime(e, u"starred");
    song.duration = amount(e, u"duration", what);
    song.bitRate = amount(e, u"bitRate", what);
    song.path = optionalText(e, u"path");
    song.playCount = amount(e, u"playCount", what);
    song.type = text(e, u"type");
    song.createTime = creationTime(e.attribute(u"created"));
    // Has to stay behind the assignments above: it works on the song as filled so far and cannot
    // see a field that is set later.
    song.computeSortKeys();
    return song;
}

} // namespace

Song songFromSubsonic(const XmlElement &element, const QString &serverId)
{
    return readSubsonicSong(element, serverId);
}

Song songFromSubsonic(const SubsonicSongAttributes &attributes, const QString &serverId)
{
    return readSubsonicSong(attributes, serverId);
}

// Reads the same record from JSON, with Navidrome as its origin. The rules are stricter on types
// than in XML, where everything is text: "track": "3" throws, as a JSON string is not a number.
// Missing or null members are tolerated.
Song songFromSubsonicJson(const QJsonObject &json, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic JSON song");
    auto textOr = [&](const char *key) {
        return jsonText(json, QString::fromLatin1(key), what).value_or(QString());
    };
    Song song;
    song.setOrigin(MusicServerType::navidrome, serverId);
    song.id = textOr("id");
    song.title = textOr("title");
    song.album = textOr("album");
    song.albumId = textOr("albumId");
    // Name and id are taken independently, and a missing one adds no empty entry, so the two lists
    // can differ in length here.
    if (auto artist = jsonText(json, QStringLiteral("artist"), what))
        song.artists = {*artist};
    if (auto artistId = jsonText(json, QStringLiteral("artistId"), what))
        song.artistIds = {*artistId};
    song.discNumber = jsonInteger(json, QStringLiteral("discNumber"), what);
    song.track = jsonInteger(json, QStringLiteral("track"), what).value_or(1);
    song.year = jsonInteger(json, QStringLiteral("year"), what);
    song.coverArtId = jsonText(json, QStringLiteral("coverArt"), what);
    if (!song.coverArtId)
        song.coverArtId = jsonText(json, QStringLiteral("coverArtId"), what);
    song.size = jsonAmount(json, QStringLiteral("size"), what);
    song.contentType = jsonText(json, QStringLiteral("contentType"), what);
    song.suffix = jsonText(json, QStringLiteral("suffix"), what);
    song.path = jsonText(json, QStringLiteral("path"), what);
    if (auto starred = jsonText(json, QStringLiteral("starred"), what))
        song.starred = parseLocalDateTime(*starred);
    song.duration = jsonAmount(json, QStringLiteral("duration"), what);
    song.bitRate = jsonAmount(json, QStringLiteral("bitRate"), what);
    song.playCount = jsonAmount(json, QStringLiteral("playCount"), what);
    if (auto played = jsonText(json, QStringLiteral("played"), what))
        song.lastPlayTime = parseLocalDateTime(*played);
    song.type = textOr("type");
    // The Subsonic API names the user's rating "userRating"; "rating" wins where both appear.
    auto rating = jsonInteger(json, QStringLiteral("rating"), what);
    // Tests for presence, not for zero: rating 0 beside userRating 4 yields 0, and userRating
    // counts only when "rating" is absent or null.
    if (!rating)
        rating = jsonInteger(json, QStringLiteral("userRating"), what);
    song.rating = rating.value_or(0);
    song.createTime = creationTime(jsonText(json, QStringLiteral("created"), what));
    song.computeSortKeys();
    return song;
}

Album albumFromSubsonic(const XmlElement &e, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic album");
    Album album;
    album.setOrigin(MusicServerType::subsonic, serverId);
    // Read before the cover id, which falls back to it.
    album.id = text(e, u"id");
    // The server's cover id; servers that send none resolve the album's own id.
    album.coverArtId = e.attribute(u"coverArt").value_or(album.id);
    // "title" wins over "name" where both are sent; with neither the title is empty.
    album.title = e.attribute(u"title").value_or(text(e, u"name"));
    const auto artist = e.attribute(u"artist");
    const auto artistId = e.attribute(u"artistId");
    // Kept as optionals because they serve twice: as the artist, and as the album artist when the
    // server names none. With artist="A" and no "albumArtist" both lists hold "A".
    if (artist)
        album.artists = {*artist};
    if (artistId)
        album.artistIds = {*artistId};
    if (auto albumArtist = e.attribute(u"albumArtist"))
        album.albumArtists = {*albumArtist};
    else if (artist)
        album.albumArtists = {*artist};
    if (auto albumArtistId = e.attribute(u"albumArtistId"))
        album.albumArtistIds = {*albumArtistId};
    else if (artistId)
        album.albumArtistIds = {*artistId};
    album.year = tryParseIntOrNull(e.attribute(u"year"));
    // Read as a decimal, unlike a song's duration: "1834.7" gives 1834 seconds.
    album.duration = seconds(e, u"duration", what);
    album.songCount = amount(e, u"songCount", what);
    album.starred = dateTime(e, u"starred");
    // A fractional rating such as "4.5" is kept for an album, while a song's rating has to be a
    // whole number.
    album.rating = decimal(e, u"userRating", 0, what);
    album.createdTime = creationTime(e.attribute(u"created"));
    album.computeSortKeys();
    return album;
}

Artist artistFromSubsonic(const XmlElement &e, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic artist");
    Artist artist;
    artist.setOrigin(MusicServerType::subsonic, serverId);
    artist.itemId = text(e, u"id");
    // Stays optional so that artistIndexLetter below can tell a missing name from an empty one;
    // the name field itself cannot.
    const auto name = e.attribute(u"name");
    artist.name = name.value_or(QString());
    artist.albumCount = amount(e, u"albumCount", what);
    // The song count is added up from the "album" children: two albums with 10 and 12 songs give
    // 22. An artist element without such children ends with 0, and one malformed count fails the
    // whole artist.
    qint64 songs = 0;
    for (const XmlElement *album : e.childrenNamed(u"album"))
        songs += amount(*album, u"songCount", what);
    artist.songCount = songs;
    artist.rating = integer(e, u"userRating", 0, what);
    artist.artistImageUrl = e.attribute(u"artistImageUrl");
    artist.starred = dateTime(e, u"starred");
    artist.indexLetter = artistIndexLetter(name);
    return artist;
}

Artist artistFromSubsonicJson(const QJsonObject &json, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic JSON artist");
    Artist artist;
    artist.setOrigin(MusicServerType::navidrome, serverId);
    artist.itemId = jsonText(json, QStringLiteral("id"), what).value_or(QString());
    const auto name = jsonText(json, QStringLiteral("name"), what);
    // The name is the one required member: absent or null throws, while an empty string is
    // accepted. The XML reader takes an artist without a name.
    if (!name)
        throw ModelReadError(what % u": \"name\" missing");
    artist.name = *name;
    artist.albumCount = jsonInteger(json, QStringLiteral("albumCount"), what).value_or(0);
    artist.artistImageUrl = jsonText(json, QStringLiteral("artistImageUrl"), what);
    // No letter is derived from the name here, so artists read from JSON share this one index
    // entry.
    artist.indexLetter = QStringLiteral("#");
    return artist;
}

Playlist playlistFromSubsonic(const XmlElement &e, const QString &serverId)
{
    static const QString what = QStringLiteral("Subsonic playlist");
    Playlist playlist;
    playlist.setOrigin(MusicServerType::subsonic, serverId);
    playlist.itemId = text(e, u"id");
    playlist.name = text(e, u"name");
    playlist.songCount = amount(e, u"songCount", what);
    playlist.duration = amount(e, u"duration", what);
    // Only the exact text "true" makes a playlist public; a missing attribute, "True" or "1" reads
    // as private.
    playlist.isPublic = e.attribute(u"public") == QStringLiteral("true");
    playlist.comment = e.attribute(u"comment");
    playlist.coverArtId = e.attribute(u"coverArt");
    playlist.owner = text(e, u"owner");
    // A date that is missing or cannot be parsed becomes the time of reading, where creationTime
    // would give an invalid date for the latter. The clock is read once per call, so two missing
    // dates can differ slightly.
    const auto when = [&](const char16_t *key) {
        return dateTime(e, key).value_or(QDateTime::currentDateTime());
    };
    playlist.created = when(u"created");
    playlist.updated = when(u"changed");
    return playlist;
}

// Has no numeric attributes and so nothing that can fail as a number; missing texts become empty
// strings.
RadioStation radioStationFromSubsonic(const XmlElement &e, const QString &serverId)
{
    RadioStation station;
    station.setOrigin(MusicServerType::subsonic, serverId);
    station.id = text(e, u"id");
    station.name = text(e, u"name");
    // The API's attribute is "homePageUrl"; "homepageUrl" is read where a server writes it so.
    station.homePageUrl = e.attribute(u"homePageUrl").value_or(text(e, u"homepageUrl"));
    station.streamUrl = text(e, u"streamUrl");
    return station;
}

// The admin flag needs the exact text "true", so a missing or differently written role gives an
// ordinary user.
MSUser userFromSubsonic(const XmlElement &e)
{
    return MSUser{text(e, u"username"), e.attribute(u"adminRole") == QStringLiteral("true")};
}

// One LRC line per "line" element (see lrcTimeTag).
LyricsInfo lyricsFromOpenSubsonic(const XmlElement &e, const QString &songId)
{
    LyricsInfo info;
    info.title = text(e, u"displayTitle");
    info.artist = text(e, u"displayArtist");
    info.id = songId;
    info.plugin = QStringLiteral("OpenSubsonic API");
    QList<LyricsLine> structured;
    for (const XmlElement *line : e.childrenNamed(u"line")) {
        // A start that is missing, unparsable or negative costs the line only its time, not its
        // text: "1500" is kept, "-200" and "abc" become no value. Lyrics without timing therefore
        // still come through complete.
        std::optional<qint64> start = tryParseIntOrNull(line->attribute(u"start"));
        if (start && *start < 0)
            start.reset();
        structured << LyricsLine{start, innerText(*line)};
    }
    info.lyric = structuredLyricsToLrc(structured);
    return info;
}

// The genre's name is the element's own character data, not an attribute, and it fills both text
// arguments of Genre. A missing count is 0 and a malformed one throws; negative counts are not
// raised to 0 as `amount` would do.
Genre genreFromSubsonic(const XmlElement &element, const QString &serverId)
{
    auto count = [&](const QString &key) -> qint64 {
        const auto text = element.attribute(key);
        if (!text)
            return 0;
        const auto number = tryParseIntOrNull(*text);
        if (!number)
            throw ModelReadError(u"Subsonic genre: \"" % key % u"\" is not an integer");
        return *number;
    };
    return Genre(MusicServerType::subsonic, serverId, element.text, element.text,
        count(QStringLiteral("songCount")), count(QStringLiteral("albumCount")));
}
