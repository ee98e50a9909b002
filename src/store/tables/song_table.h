#pragma once

#include "service/model/song_record.h"
#include "store/database.h"

#include <QCoroTask>

#include <optional>

// Table "song": one row per song of a server section. Song reads join the "local_song" row, so
// the records come with their local info; the records are built on the database thread. Every
// value is a bound parameter. Without an open database the operations fail with a
// DatabaseError before any SQL runs, except where a comment says they do nothing.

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

QCoro::Task<std::optional<SongRecord>> songRecordById(QString id);
QCoro::Task<std::optional<SongRecord>> songRecordByItemId(QString serverId, QString itemId);
QCoro::Task<QList<SongRecord>> songRecordsByItemIds(QStringList itemIds, QString serverId);
// Writes the song row, and its local row when the record has local info.
QCoro::Task<qint64> saveSongRecord(SongRecord song);
QCoro::Task<void> saveSongRecords(QList<SongRecord> songs);
// No open database: these three do nothing.
QCoro::Task<void> updateSongRow(SongRecord song);
QCoro::Task<void> setSongStarredNow(QString itemId, QString serverId);
QCoro::Task<void> clearSongStarred(QString itemId, QString serverId);
// Every favourite mark of a server's section (before the favourites are read anew).
QCoro::Task<void> clearStarredMarks(QString serverId, QString sectionId);
QCoro::Task<qint64> deleteSongByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId);
QCoro::Task<qint64> deleteSongsOfServer(QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<qint64> deleteSongsByIds(QStringList ids);
