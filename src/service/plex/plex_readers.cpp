/*
 * Turns parsed Plex XML into the program's records. The PlexXml helpers read single attributes and
 * decide what a missing or malformed value means; the entity readers map elements through them,
 * and the search and related-artist readers apply those entity readers to each item of a hub.
 * Strict reads throw and so end the reading of the whole answer, while lenient ones fall back to
 * none or a default. Results copy their texts out of the XML, but the helpers that return element
 * pointers depend on the tree staying alive.
 */
#include "service/plex/plex_readers.h"

#include "core/util/utils.h"
#include "service/model/model_read_error.h"
#include "service/navidrome/navidrome_readers.h"
#include "service/service_log.h"

#include <QStringBuilder>

#include <cmath>
#include <stdexcept>

namespace {

// Never returns, so integer() can go on after the call knowing that its parsed value is present.
// The message names the element, the attribute and the bad text.
[[noreturn]] void formatError(QStringView element, QStringView name, const QString &value)
{
    throw ModelReadError(QString(u"FormatException: " % element % u" attribute \"" % name
        % u"\" is not an integer: \"" % value % u'"'));
}

QDateTime now()
{
    return QDateTime::currentDateTime();
}

} // namespace

// --- Attribute rules ---

std::optional<QString> PlexXml::text(const XmlElement &element, QStringView name)
{
    return element.attribute(name);
}

QString PlexXml::text(const XmlElement &element, QStringView name, const QString &fallback)
{
    return element.attribute(name).value_or(fallback);
}

bool PlexXml::flag(const XmlElement &element, QStringView name)
{
    // A missing attribute compares unequal to the text, so it gives false, as do "true" and "0".
    return element.attribute(name) == QStringLiteral("1");
}

std::optional<qint64> PlexXml::integer(const XmlElement &element, QStringView name)
{
    const auto value = element.attribute(name);
    if (!value)
        return std::nullopt;
    // Absence has already returned above, so a failed parse here can only mean a present,
    // malformed value.
    const auto parsed = tryParseIntOrNull(*value);
    if (!parsed)
        formatError(element.name, name, *value);
    return parsed;
}

qint64 PlexXml::integer(const XmlElement &element, QStringView name, qint64 fallback)
{
    // The fallback replaces a missing attribute only; a malformed one still throws from the call
    // inside.
    return integer(element, name).value_or(fallback);
}

std::optional<qint64> PlexXml::lenientInteger(const XmlElement &element, QStringView name)
{
    return tryParseIntOrNull(element.attribute(name));
}

double PlexXml::decimal(const XmlElement &element, QStringView name)
{
    const auto value = element.attribute(name);
    if (!value)
        return 0.0;
    bool ok = false;
    const double number = value->trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

double PlexXml::userRating(const XmlElement &element)
{
    // Plex rates from 0 to 10 (two per star); anything else is no rating.
    const double rating = decimal(element, u"userRating");
    // Values outside the range are not clamped: 12 becomes 0, not 10, and so cannot pass for a
    // favourite.
    return rating >= 0.0 && rating <= 10.0 ? rating : 0.0;
}

std::optional<QDateTime> PlexXml::epoch(const XmlElement &element, QStringView name)
{
    return parsePlexEpochSeconds(element.attribute(name));
}

std::optional<QDateTime> PlexXml::isoTime(const XmlElement &element, QStringView name)
{
    const auto value = element.attribute(name);
    if (!value)
        return std::nullopt;
    auto parsed = parseLocalDateTime(*value);
    if (parsed)
        parsed = parsed->toLocalTime();
    return parsed;
}

QStringList PlexXml::list(const XmlElement &element, QStringView name)
{
    const auto value = element.attribute(name);
    // Empty parts are kept: "a,,b" gives three entries, and a present but empty attribute gives
    // one empty entry rather than an empty list.
    return value ? value->split(QLatin1Char(',')) : QStringList();
}

// The pointers refer to the element's own children, so they hold only while that element lives and
// its child list is unchanged.
QList<const XmlElement *> PlexXml::children(const XmlElement &element)
{
    QList<const XmlElement *> all;
    all.reserve(element.children.size());
    // Looping by reference matters: the address of a loop copy would dangle.
    for (const XmlElement &child : element.children)
        all.append(&child);
    return all;
}

std::optional<QDateTime> parsePlexEpochSeconds(const std::optional<QString> &text)
{
    // An empty text counts as missing here, whereas integer() takes absence alone as missing.
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto seconds = tryParseIntOrNull(*text);
    if (!seconds)
        throw ModelReadError(QString(u"FormatException: not an epoch time: \"" % *text % u'"'));
    // The date-time range is ±8.64e15 ms; checked before multiplying so nothing overflows.
    constexpr qint64 limitSeconds = 8'640'000'000'000LL;
    // Both limits themselves pass. At the limit the product is 8.64e15, far inside 64 bits; an
    // ordinary 1700000000 becomes 1700000000000 ms.
    if (*seconds > limitSeconds || *seconds < -limitSeconds)
        throw ModelReadError(QString(u"RangeError: epoch time out of range: " % *text));
    // A range error from the conversion is rethrown as ModelReadError, so callers have one
    // exception type to handle for a bad time.
    try {
        return utcFromMilliseconds(*seconds * 1000);
    } catch (const std::range_error &) {
        throw ModelReadError(QString(u"RangeError: epoch time out of range: " % *text));
    }
}

using namespace PlexXml;

// --- Entities ---

Song songFromPlex(const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    Song song;
    song.setOrigin(MusicServerType::plex, serverId, sectionId);
    // Both nested elements are required and are looked up before the fields are filled, because
    // the format, path, size and streams below are read through these pointers. Lists go through
    // listedSongFromPlex to skip such a track instead of throwing.
    const XmlElement *media = e.child(u"Media");
    if (!media)
        throw ModelReadError(QStringLiteral("Plex track: no \"Media\" element"));
    const XmlElement *part = media->child(u"Part");
    if (!part)
        throw ModelReadError(QStringLiteral("Plex track: no \"Part\" element"));

    song.id = text(e, u"ratingKey", QString());
    song.title = text(e, u"title", QString());
    song.album = text(e, u"parentTitle", QString());
    song.albumId = text(e, u"parentRatingKey", QStringLiteral("unknown"));
    // A track's grandparent is its artist and its parent the album. The one name fills both artist
    // lists; when it is missing, both stay as constructed.
    if (const auto artist = text(e, u"grandparentTitle"))
        song.artists = song.albumArtists = QStringList{*artist};
    if (const auto artistId = text(e, u"grandparentRatingKey"))
        song.artistIds = song.albumArtistIds = QStringList{*artistId};
    // These numbers are read leniently, so a malformed disc or track number costs only that value.
    // The duration and play count below are strict and make the read fail.
    song.discNumber = lenientInteger(e, u"parentIndex").value_or(0);
    song.track = lenientInteger(e, u"index").value_or(0);
    song.year = lenientInteger(e, u"parentYear");
    song.coverArtId = text(e, u"parentThumb");
    // Milliseconds become whole seconds, with the remainder dropped: 215999 gives 215.
    song.duration = integer(e, u"duration", 0) / 1000;
    song.bitRate = lenientInteger(*media, u"bitrate").value_or(0);
    song.suffix = text(*media, u"container");
    song.path = text(*part, u"file");
    song.size = lenientInteger(*part, u"size").value_or(0);

    // The part key always takes the first place, even when empty, so stream ids start at the
    // second. A key "/parts/5" with type "4" streams 12 and 13 gives "/parts/5,12,13".
    QStringList source{text(*part, u"key", QString())};
    const XmlElement *audio = nullptr;
    for (const XmlElement *stream : part->childrenNamed(u"Stream")) {
        const auto type = text(*stream, u"streamType");
        // Only the first stream of type "2" supplies the gain and peak values; later ones are
        // ignored.
        if (type == QStringLiteral("2") && !audio)
            audio = stream;
        if (type == QStringLiteral("4"))
            if (const auto id = text(*stream, u"id"))
                source.append(*id);
    }
    song.mediaSourceId = source.join(QLatin1Char(','));
    // Without such a stream the four values keep their defaults; with one, a missing attribute
    // reads as 0.
    if (audio) {
        song.trackGain = decimal(*audio, u"gain");
        song.trackPeak = decimal(*audio, u"peak");
        song.albumGain = decimal(*audio, u"albumGain");
        song.albumPeak = decimal(*audio, u"albumPeak");
    }

    const double rating = userRating(e);
    // The fraction is cut, not rounded: 9.9 is stored as 9. The favourite test below uses the
    // uncut value, so only an exact 10 counts.
    song.rating = qint64(std::trunc(rating));
    // A favourite without a rating time gets the current time, so starred is set either way.
    if (rating == 10.0)
        song.starred = epoch(e, u"lastRatedAt").value_or(now());
    song.lastPlayTime = epoch(e, u"lastViewedAt");
    song.createTime = epoch(e, u"addedAt");
    song.playCount = integer(e, u"viewCount", 0);
    // A playlist entry is removed by its own id; the song's id would name nothing there, or
    // another entry of the same song.
    song.removeId = text(e, u"playlistItemID");
    song.type = text(e, u"type", QStringLiteral("track"));
    song.canDelete = true;
    // Runs after the fields above are filled, so that the keys can be built from their final
    // values; set new fields before it.
    song.computeSortKeys();
    return song;
}

std::optional<Song> listedSongFromPlex(
    const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    // Makes the same two checks as songFromPlex ahead of time, which turns its exception into a
    // skipped entry. Other failures, such as a malformed duration, still throw.
    const XmlElement *media = e.child(u"Media");
    // Media is tested first, so the lookup of Part never goes through a null pointer; the log
    // names the first element found missing.
    const char *missing = !media ? "Media" : !media->child(u"Part") ? "Part" : nullptr;
    if (missing) {
        serviceLog(LogLevel::warning,
            u"track left out (ratingKey: " % text(e, u"ratingKey", QString()) % u", title: "
                % text(e, u"title", QString()) % u"): no \"" % QLatin1String(missing)
                % u"\" element");
        return std::nullopt;
    }
    return songFromPlex(e, sectionId, serverId);
}

Artist artistFromPlex(const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    Artist artist;
    artist.setOrigin(MusicServerType::plex, serverId, sectionId);
    artist.itemId = text(e, u"ratingKey", QString());
    artist.name = text(e, u"title", QString());
    // The title is passed on as an optional, so the helper can tell a missing title from an empty
    // one, unlike the name above.
    artist.indexLetter = artistIndexLetter(text(e, u"title"));
    artist.biography = text(e, u"summary");
    artist.artistImageUrl = text(e, u"thumb");
    const double rating = userRating(e);
    artist.rating = qint64(std::trunc(rating));
    if (rating == 10.0)
        artist.starred = epoch(e, u"lastRatedAt");
    // Not read from the element; this reader always sets zero.
    artist.albumCount = 0;
    return artist;
}

Album albumFromPlex(const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    Album album;
    album.setOrigin(MusicServerType::plex, serverId, sectionId);
    album.id = text(e, u"ratingKey", QString());
    album.title = text(e, u"title", QStringLiteral("unknown"));
    // For an album the artist is the direct parent, one level nearer than for a track.
    if (const auto artist = text(e, u"parentTitle"))
        album.artists = album.albumArtists = QStringList{*artist};
    if (const auto artistId = text(e, u"parentRatingKey"))
        album.artistIds = album.albumArtistIds = QStringList{*artistId};
    album.rating = userRating(e);
    if (album.rating == 10.0)
        album.starred = epoch(e, u"lastRatedAt");
    album.year = lenientInteger(e, u"year");
    album.coverArtId = text(e, u"thumb", QString());
    // A missing time becomes the moment of reading, so such an album gets a new value on every
    // read; a malformed time throws.
    album.createdTime = epoch(e, u"addedAt").value_or(now());
    album.songCount = integer(e, u"leafCount", 0);
    // Always zero here, as no duration is read from the album element.
    album.duration = 0;
    album.computeSortKeys();
    return album;
}

Playlist playlistFromPlex(const XmlElement &e, const QString &sectionId, const QString &serverId,
    const std::optional<QString> &owner)
{
    Playlist playlist;
    playlist.setOrigin(MusicServerType::plex, serverId, sectionId);
    playlist.itemId = text(e, u"ratingKey", QString());
    playlist.name = text(e, u"title", QString());
    playlist.coverArtId = text(e, u"composite");
    playlist.songCount = integer(e, u"leafCount", 0);
    playlist.duration = integer(e, u"duration", 0) / 1000;
    playlist.isPublic = false;
    // The owner comes from the caller, not from the element.
    playlist.owner = owner;
    // Each missing time asks the clock separately, so two filled-in values can differ slightly.
    playlist.created = epoch(e, u"addedAt").value_or(now());
    playlist.updated = epoch(e, u"updatedAt").value_or(now());
    return playlist;
}

MediaFolder mediaFolderFromPlex(
    const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    MediaFolder folder;
    folder.setOrigin(MusicServerType::plex, serverId, sectionId);
    const QString key = text(e, u"key", QString());
    // A key ending in "?parent=42" gives "42". Without any "=" the search returns -1, the start
    // becomes 0 and the whole key is kept as the id.
    folder.id = key.mid(key.lastIndexOf(QLatin1Char('=')) + 1);
    folder.title = folder.path = text(e, u"title", QString());
    return folder;
}

Genre genreFromPlex(const XmlElement &e, const QString &sectionId, const QString &serverId)
{
    // The two zeros are fixed arguments; nothing in the element supplies them.
    return Genre(MusicServerType::plex, serverId, text(e, u"key", QString()),
        text(e, u"title", QString()), 0, 0, sectionId);
}

MSSection sectionFromPlex(const XmlElement &e)
{
    MSSection section;
    section.key = text(e, u"key", QString());
    section.type = text(e, u"type", QString());
    section.title = text(e, u"title", QString());
    section.refreshing = flag(e, u"refreshing");
    // A section without a scan time is given the current time.
    section.scannedAt = epoch(e, u"scannedAt").value_or(now());
    return section;
}

SearchResult searchResultFromPlex(
    const XmlElement &root, const QString &sectionId, const QString &serverId)
{
    SearchResult result;
    for (const XmlElement &hub : root.children) {
        // The hub's type decides the reader for all its items; an item's own type is not looked
        // at.
        const auto type = text(hub, u"type");
        for (const XmlElement &item : hub.children) {
            if (type == QStringLiteral("track")) {
                // A track lacking media is dropped and the loop goes on, but an exception from any
                // reader ends the whole search result.
                if (std::optional<Song> song = listedSongFromPlex(item, sectionId, serverId))
                    result.songs.append(std::move(*song));
            } else if (type == QStringLiteral("album"))
                result.albums.append(albumFromPlex(item, sectionId, serverId));
            else if (type == QStringLiteral("artist"))
                result.artists.append(artistFromPlex(item, sectionId, serverId));
        }
    }
    return result;
}

// The result points into the given artist element and must not outlive it. The first hub of the
// type wins even if it has no items; null means there is none.
const XmlElement *relatedArtistHub(const XmlElement &artist)
{
    const XmlElement *related = artist.child(u"Related");
    if (!related)
        return nullptr;
    for (const XmlElement &hub : related->children)
        if (text(hub, u"type") == QStringLiteral("artist"))
            return &hub;
    return nullptr;
}

QList<Artist> relatedArtistsFromPlex(
    const XmlElement &artist, const QString &sectionId, const QString &serverId)
{
    QList<Artist> similar;
    // A missing hub and an empty one both give an empty list.
    if (const XmlElement *hub = relatedArtistHub(artist))
        for (const XmlElement &item : hub->children)
            similar.append(artistFromPlex(item, sectionId, serverId));
    return similar;
}

LyricsInfo lyricsFromPlex(const XmlElement &root, const std::optional<QString> &title,
    const std::optional<QString> &artist, const QString &streamId)
{
    LyricsInfo info;
    info.title = title;
    info.artist = artist;
    info.id = streamId;
    // This source name stays when the answer has no stream; the lyric is then left unset and the
    // info returned with just its title, artist and id.
    info.plugin = QStringLiteral("plex");
    if (root.children.isEmpty())
        return info;
    // Only the first child is read; further streams in the answer are ignored.
    const XmlElement &stream = root.children.first();
    info.plugin = text(stream, u"provider", QStringLiteral("plex"));
    QStringList lines;
    for (const XmlElement &line : stream.children) {
        QString spoken;
        // Spans are joined with nothing between them, so "Hel" and "lo" become "Hello"; any spaces
        // must come from the spans themselves.
        for (const XmlElement &span : line.children)
            spoken += text(span, u"text", QString());
        // A missing or malformed offset puts the line at 0 instead of failing. A line without
        // spans still yields its time tag and a space, which keeps timed pauses.
        lines.append(lrcTimeTag(lenientInteger(line, u"startOffset").value_or(0)) % u' ' % spoken);
    }
    info.lyric = lines.join(QLatin1Char('\n'));
    return info;
}
