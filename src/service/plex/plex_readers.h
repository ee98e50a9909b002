#pragma once

#include "service/model/entities.h"
#include "service/model/results.h"
#include "service/model/xml_element.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How Plex answers are read. A Plex Media Server and the account service answer XML; every
// reader here takes one element and builds one record, without requests or state. Readers throw
// ModelReadError where an answer must fail as a whole (an integer attribute that is not one, an
// epoch time out of range); lenient values fall back instead.

namespace PlexXml {
// The text of an attribute, or none.
std::optional<QString> text(const XmlElement &element, QStringView name);
QString text(const XmlElement &element, QStringView name, const QString &fallback);
// True exactly when the attribute is "1".
bool flag(const XmlElement &element, QStringView name);
// A decimal integer; a present value that is not one throws ModelReadError.
std::optional<qint64> integer(const XmlElement &element, QStringView name);
qint64 integer(const XmlElement &element, QStringView name, qint64 fallback);
// A decimal integer, none when missing or not one.
std::optional<qint64> lenientInteger(const XmlElement &element, QStringView name);
// A decimal number; missing or not a number gives 0.
double decimal(const XmlElement &element, QStringView name);
// The user's rating "userRating", 0 to 10; 0 when missing or outside.
double userRating(const XmlElement &element);
// An epoch time by parsePlexEpochSeconds.
std::optional<QDateTime> epoch(const XmlElement &element, QStringView name);
// An ISO-8601 time, in local time; none when missing or not a date.
std::optional<QDateTime> isoTime(const XmlElement &element, QStringView name);
// The attribute split at every ","; the empty list when missing.
QStringList list(const XmlElement &element, QStringView name);
// The element children, or those with a name, in document order.
QList<const XmlElement *> children(const XmlElement &element);
} // namespace PlexXml

// Seconds since 1970 UTC as a UTC date-time; none for a missing or empty text. Throws
// ModelReadError for a text that is not an integer or a time beyond the date-time range.
std::optional<QDateTime> parsePlexEpochSeconds(const std::optional<QString> &text);

// The entity readers of Plex answers. `sectionId` is the selected library section ("default"
// when none), `serverId` the configuration's id.
Song songFromPlex(const XmlElement &element, const QString &sectionId, const QString &serverId);
// A track of a list: none, with a warning in the log, for a track without a "Media" element or
// without a "Part" in it (nothing to play); the list goes on without it.
std::optional<Song> listedSongFromPlex(
    const XmlElement &element, const QString &sectionId, const QString &serverId);
Artist artistFromPlex(const XmlElement &element, const QString &sectionId, const QString &serverId);
Album albumFromPlex(const XmlElement &element, const QString &sectionId, const QString &serverId);
Playlist playlistFromPlex(const XmlElement &element, const QString &sectionId,
    const QString &serverId, const std::optional<QString> &owner);
// A folder of a folder listing; the id is the key's "parent" value (after its last "=").
MediaFolder mediaFolderFromPlex(
    const XmlElement &element, const QString &sectionId, const QString &serverId);
Genre genreFromPlex(const XmlElement &element, const QString &sectionId, const QString &serverId);
MSSection sectionFromPlex(const XmlElement &element);
// The hubs of a search answer: tracks, albums and artists in hub order; other hubs are skipped.
SearchResult searchResultFromPlex(
    const XmlElement &root, const QString &sectionId, const QString &serverId);
// The first artist hub of an artist element's first "Related" child, or null.
const XmlElement *relatedArtistHub(const XmlElement &artist);
// The similar artists of an artist element: the artists of relatedArtistHub.
QList<Artist> relatedArtistsFromPlex(
    const XmlElement &artist, const QString &sectionId, const QString &serverId);
// A lyric stream answer as LRC text with its source.
LyricsInfo lyricsFromPlex(const XmlElement &root, const std::optional<QString> &title,
    const std::optional<QString> &artist, const QString &streamId);
