#pragma once

#include "service/model/entities.h"
#include "service/model/song_record.h"
#include "store/database.h"

#include <QCoroTask>
#include <QHash>

#include <memory>
#include <optional>

// Tables "song_list" (the server playlists), "local_playlist" (the user's own order of them)
// and "song_list_relation" (their entries). Reads build their records on the database thread.
// No open database: saving a playlist answers 0, the lookup by item id none, deleting a
// playlist's relations nothing; the others fail with a DatabaseError.

// One "local_playlist" row: the user's own place of a playlist.
struct LocalPlaylistRecord
{
    QString _id;
    qint64 orderIndex = 0;
    static LocalPlaylistRecord fromRow(const SqlRow &row);
    bool operator==(const LocalPlaylistRecord &) const = default;
};

// A playlist as the store keeps it: the playlist with the store's own fields.
struct PlaylistRecord
{
    Playlist playlist;
    QString _id; // always server type, server id and item id joined with "_"
    std::optional<QString> syncId;
    std::optional<LocalPlaylistRecord> localOrder;
    QList<SongRecord> songs;

    static PlaylistRecord fromPlaylist(const Playlist &playlist);
    static PlaylistRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const PlaylistRecord &) const = default;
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

QCoro::Task<std::optional<PlaylistRecord>> playlistRecordByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId);
QCoro::Task<QList<PlaylistRecord>> playlistRecordsOfServer(
    std::optional<QString> sectionId, QString serverId);
QCoro::Task<qint64> savePlaylistRecord(PlaylistRecord record);
QCoro::Task<void> savePlaylistRecords(QList<PlaylistRecord> records);
QCoro::Task<qint64> updatePlaylistRecord(PlaylistRecord record);
QCoro::Task<std::optional<LocalPlaylistRecord>> findLocalPlaylist(QString id);
// Writes the user's own places of the playlists in one transaction (insert or replace).
QCoro::Task<void> saveLocalPlaylistOrder(QList<LocalPlaylistRecord> records);
QCoro::Task<void> savePlaylistRelations(QList<PlaylistSongRelation> relations);
QCoro::Task<void> deletePlaylistRelations(QString playlistId);
// The entries of one playlist as the server holds them, with the songs they name.
struct PlaylistSongsWrite
{
    QString listKey;
    QList<PlaylistSongRelation> relations;
    QList<SongRecord> songs;
};
// Many playlists in one transaction: each playlist's stored entries give way to its new ones,
// the songs' folders are stored and the songs written (a stored song row whose values are all
// the same is left as it is, so its index pages are not written again).
// `written`, when given, holds the songs written by the calls before (their ids and a hash of
// their values) and is kept up to date: a sync of many playlists that share songs writes each
// song once. It is read and changed on the database thread only.
using PlaylistSongsWritten = QHash<QString, size_t>;
QCoro::Task<void> savePlaylistSongs(
    QList<PlaylistSongsWrite> writes, std::shared_ptr<PlaylistSongsWritten> written = nullptr);
// Stops the song indexes (the keyword index, the list indexes and the artist rows' triggers)
// when a playlist step is expected to write many new songs: `firstSongs` are the songs of its
// first write, `entries` the count of every entry it will write. They are stopped when the new
// share of the first songs, taken over every entry, reaches `newSongsFrom` and at least the
// songs stored already (making the indexes again then costs no more than the writes save).
// Indexes stopped already (a library sync in flight) are left to their owner. True when this
// call stopped them: the caller makes them again with resumeSongIndexes however its run ends.
QCoro::Task<bool> stopSongIndexesForPlaylists(
    QStringList firstSongs, qint64 entries, qint64 newSongsFrom);
QCoro::Task<qint64> deletePlaylistsOfServer(
    QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<qint64> deletePlaylistRelationsOfServer(QString serverId);
QCoro::Task<qint64> deletePlaylistRow(QString playlistId);
// Deletes every "local_playlist" row: the user's own order of the playlists is gone.
QCoro::Task<qint64> deleteAllLocalPlaylists();
QCoro::Task<qint64> deleteRelationsOfSongs(QStringList ids);
// The number of playlists that hold the song with row key `songRowId`; 0 when the library
// database is not open.
QCoro::Task<qint64> playlistCountOfSong(QString songRowId);

// One entry of a playlist with the server's id of its song (none when the song row is gone).
struct PlaylistEntryItem
{
    QString removeId;
    std::optional<QString> itemId;
    bool operator==(const PlaylistEntryItem &) const = default;
};
// The entries of playlist `playlistKey` whose remove id, read as a whole number, lies from
// `low` to `high`, in that order; entries whose remove id is no number are not among them.
QCoro::Task<QList<PlaylistEntryItem>> playlistEntriesInRange(
    QString playlistKey, qint64 low, qint64 high);
