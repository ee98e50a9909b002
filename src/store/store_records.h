#pragma once

#include "service/model/entities.h"
#include "service/model/enums.h"
#include "service/model/song_record.h"
#include "store/database.h"

#include <optional>

// Text forms of the stored values.

// Items joined with "/" and wrapped in "/" (/A/B/), so a list query can match one whole item.
QString wrapList(const QStringList &items);
// Null when the list is empty (the columns that may be null).
QVariant wrapListOrNull(const QStringList &items);
// Null gives an empty list; else the first and last character are dropped and the rest split at
// "/". A name holding "/" (AC/DC) therefore comes back as two names: the stored form cannot
// tell them apart.
QStringList unwrapList(const QVariant &value);
// ISO 8601 with milliseconds, "Z" only for UTC (2024-03-05T10:07:09.120Z); a time with another
// offset is written as local time.
QString toDateText(const QDateTime &time);
QVariant dateOrNull(const std::optional<QDateTime> &time);
// No value for null, empty or malformed text; a time with a zone is converted to local time.
std::optional<QDateTime> parseDateOrNull(const QVariant &value);
// Every run of decimal digits left-padded with "0" to ten characters (Track 2 → Track 0000000002).
QString padDigitRuns(const QString &text);

// Readers of one column; a required column that is null or of another type throws DatabaseError.
QString requiredText(const SqlRow &row, const QString &column);
qint64 requiredInt(const SqlRow &row, const QString &column);
std::optional<QString> optionalText(const SqlRow &row, const QString &column);
std::optional<qint64> optionalInt(const SqlRow &row, const QString &column);
std::optional<double> optionalReal(const SqlRow &row, const QString &column);
// Flags read as true exactly when the stored value is 1.
bool readFlag(const SqlRow &row, const QString &column);

// `maxRatingFor` (the top of a server kind's rating scale) comes with the enumerations.

// One "local_song" row (LocalSongInfo lives with the song record).
LocalSongInfo localSongInfoFromRow(const SqlRow &row);
RowValues localSongInfoToRow(const LocalSongInfo &info);

// The select list of the local columns a song read joins in ("b.cached_file_path,...").
QString localSongColumns(const QString &alias);

// The 43 columns of a "song" row, in table order.
RowValues songRecordToRow(const SongRecord &song);
// A record from a song row (also a join row with "remove_id"); the sort keys are computed. When
// the row has the local columns (a join with "local_song"), the local info is built from them.
SongRecord songRecordFromRow(const SqlRow &row);
// Title padded for number order, artists joined with "/", album: lower-case short pinyin.
void computeSongRecordSortKeys(SongRecord &song);
// A stored record of a service song; `_id` takes the default key.
SongRecord songRecordFromSong(const Song &song, const std::optional<QString> &syncId = {});
bool isNotPlayed(const Song &song);

struct AlbumRecord : Album
{
    QString _id;
    std::optional<QString> cachedCoverArtPath;
    std::optional<QString> cachedCoverArtMd5;
    std::optional<QString> syncId;

    // Every field of the album (sort keys and supportResume too); `_id` gets the default key.
    static AlbumRecord fromAlbum(const Album &album, const std::optional<QString> &syncId = {});
    static AlbumRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const AlbumRecord &other) const
    {
        return Album::operator==(other) && _id == other._id
            && cachedCoverArtPath == other.cachedCoverArtPath
            && cachedCoverArtMd5 == other.cachedCoverArtMd5 && syncId == other.syncId;
    }
};

// The artist of a row of table "artist" (the columns without "sync_id").
Artist artistFromRow(const SqlRow &row);

struct ArtistRecord : Artist
{
    QString _id;
    std::optional<QString> syncId;

    static ArtistRecord fromArtist(const Artist &artist, const std::optional<QString> &syncId = {});
    static ArtistRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const ArtistRecord &other) const
    {
        return Artist::operator==(other) && _id == other._id && syncId == other.syncId;
    }
};

// One "local_playlist" row: the user's own place of a playlist.
struct LocalPlaylistRecord
{
    QString _id;
    qint64 orderIndex = 0;
    static LocalPlaylistRecord fromRow(const SqlRow &row);
    bool operator==(const LocalPlaylistRecord &) const = default;
};

struct PlaylistRecord : Playlist
{
    QString _id; // always server type, server id and item id joined with "_"
    std::optional<QString> syncId;
    std::optional<LocalPlaylistRecord> localOrder;
    QList<SongRecord> songs;

    static PlaylistRecord fromPlaylist(const Playlist &playlist);
    static PlaylistRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const PlaylistRecord &other) const
    {
        return Playlist::operator==(other) && _id == other._id && syncId == other.syncId
            && localOrder == other.localOrder && songs == other.songs;
    }
};

// Playlists by local order index ascending (none counts as 0), then newer creation first.
bool comparePlaylistOrder(const PlaylistRecord &a, const PlaylistRecord &b);

// One entry of a playlist: row of "song_list_relation".
struct PlaylistSongRelation
{
    QString songListId; // the playlist's row key
    QString songListName;
    QString songId; // the song's row key
    QString songTitle;
    qint64 listIndex = 0;
    QString removeId;
    RowValues toRow() const;
    bool operator==(const PlaylistSongRelation &) const = default;
};

// One "folder" row: a folder level derived from song paths.
struct Folder
{
    QString _id;
    QString serverId;
    QString serverType;
    QString sectionId;
    QString folderName;
    std::optional<QString> folderNameAlpha;
    QString folderPath;
    std::optional<QString> parentId;

    static Folder fromRow(const SqlRow &row);
    RowValues toRow() const;
    bool operator==(const Folder &) const = default;
};
