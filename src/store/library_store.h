#pragma once

#include "store/database.h"
#include "store/download/download_task_dao.h"
#include "store/library_schema.h"
#include "store/store_records.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// Single-row reads and writes of the library store. Every value is a bound parameter. The
// operations run on `libraryDatabase()`; without an open database they fail with a
// DatabaseError before any SQL runs, except where a comment says they do nothing.

// SQLite's limit of bound values in one statement is 32766 here; id lists are cut well below it.
constexpr int kMaxIdsPerStatement = 500;
// "?,?,…" with `count` marks, for an IN list of bound values.
QString marks(qsizetype count);
// Id lists cut to at most kMaxIdsPerStatement bound values per statement.
QList<QStringList> chunks(const QStringList &ids);
// "UPDATE <table> SET <column> = ?, ... WHERE _id = ?" for every column of the row, and its
// values followed by the id.
std::pair<QString, QVariantList> updateByIdStatement(
    const QString &table, const RowValues &row, const QString &id);

// Songs.
// Song reads join the "local_song" row: the records come with their local info.
QCoro::Task<std::optional<SongRecord>> songRecordById(QString id);
QCoro::Task<std::optional<SongRecord>> songRecordByItemId(QString serverId, QString itemId);
QCoro::Task<QList<SongRecord>> songRecordsByItemIds(QStringList itemIds, QString serverId);
QCoro::Task<std::optional<LocalSongInfo>> findLocalSongInfo(QString id);
// Writes the song row, and its local row when the record has local info.
QCoro::Task<qint64> saveSongRecord(SongRecord song);
QCoro::Task<void> saveSongRecords(QList<SongRecord> songs);
// No open database: does nothing.
QCoro::Task<void> updateSongRow(SongRecord song);
QCoro::Task<void> setSongStarredNow(QString itemId, QString serverId);
QCoro::Task<void> clearSongStarred(QString itemId, QString serverId);
QCoro::Task<qint64> deleteSongByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId);
QCoro::Task<qint64> saveLocalSongInfo(LocalSongInfo info);
QCoro::Task<void> saveLocalSongInfos(QList<LocalSongInfo> infos);
// Gives the song its local info row, or one holding only the key; writes nothing.
QCoro::Task<SongRecord> loadLocalInfo(SongRecord song);

// The accessor of table "album"; the one the store uses lives in `albumDao()`.
class AlbumDao : public TableAccessor
{
public:
    explicit AlbumDao(std::shared_ptr<Database> db);
    QCoro::Task<std::optional<AlbumRecord>> findById(QString id);
    QCoro::Task<std::optional<AlbumRecord>> findByItemId(QString itemId, QString serverId);
    QCoro::Task<qint64> save(AlbumRecord record);
    QCoro::Task<int> saveAll(QList<AlbumRecord> records);
    QCoro::Task<bool> deleteById(QString id);
    QCoro::Task<qint64> deleteByServer(QString serverId);
};
// The accessor of the open library database; throws when none is open.
AlbumDao &albumDao();


// Artists.
QCoro::Task<std::optional<ArtistRecord>> artistRecordByItemId(QString itemId, QString serverId);
QCoro::Task<qint64> saveArtistRecord(ArtistRecord record);
QCoro::Task<void> saveArtistRecords(QList<ArtistRecord> records);
QCoro::Task<qint64> deleteArtistById(QString id);

// Playlists. No open database: saving answers 0, the lookup none, deleting relations nothing.
QCoro::Task<std::optional<PlaylistRecord>> playlistRecordByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId);
QCoro::Task<QList<PlaylistRecord>> playlistRecordsOfServer(
    std::optional<QString> sectionId, QString serverId);
QCoro::Task<qint64> savePlaylistRecord(PlaylistRecord record);
QCoro::Task<void> savePlaylistRecords(QList<PlaylistRecord> records);
QCoro::Task<qint64> updatePlaylistRecord(PlaylistRecord record);
QCoro::Task<std::optional<LocalPlaylistRecord>> findLocalPlaylist(QString id);
QCoro::Task<void> savePlaylistRelations(QList<PlaylistSongRelation> relations);
QCoro::Task<void> deletePlaylistRelations(QString playlistId);

// Deleting a server's data; each answers the number of rows deleted.
struct ServerCleanupCounts
{
    qint64 artists = 0;
    qint64 albums = 0;
    qint64 playlistRelations = 0;
    qint64 playlists = 0;
    qint64 downloadTasks = 0;
    qint64 folders = 0;
    qint64 songs = 0;
    bool operator==(const ServerCleanupCounts &) const = default;
};
// Every record of one server, in the order the selections need (relations before their
// playlists, download tasks before their songs), in ONE transaction: a failing step leaves the
// server's data whole instead of half deleted. Logs each count ("Database"). The local-only
// tables are kept.
QCoro::Task<ServerCleanupCounts> deleteServerData(QString serverId);
QCoro::Task<qint64> deleteSongsOfServer(QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<qint64> deleteFoldersOfServer(QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<qint64> deletePlaylistsOfServer(
    QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<qint64> deleteArtistsOfServer(QString serverId);
QCoro::Task<qint64> deletePlaylistRelationsOfServer(QString serverId);
QCoro::Task<qint64> deletePlaylistRow(QString playlistId);
QCoro::Task<qint64> deleteSongsByIds(QStringList ids);
QCoro::Task<qint64> deleteRelationsOfSongs(QStringList ids);

// Folders from song paths: writes the folder rows of every song and sets each song's folder id.
QCoro::Task<QList<SongRecord>> saveFoldersOfSongs(QList<SongRecord> songs);
QCoro::Task<qint64> saveFolderRow(Folder folder);
// The folder levels of one song path, root first (the rows saveFoldersOfSongs writes).
QList<Folder> foldersOfPath(const SongRecord &song);
