#pragma once

#include "service/model/song_record.h"
#include "store/database.h"

#include <QCoroTask>

#include <optional>

// Table "local_song": the local-only state of a song (LocalSongInfo lives with the song
// record), one row per song key. Without an open database the operations fail with a
// DatabaseError before any SQL runs.

LocalSongInfo localSongInfoFromRow(const SqlRow &row);
// The local columns of a row that holds them (a song read joined with "local_song"); a left
// join gives nulls for a song without a local row: an info holding the key `id` only.
LocalSongInfo localSongInfoFromColumns(const SqlRow &row, const QString &id);
RowValues localSongInfoToRow(const LocalSongInfo &info);

// The select list of the local columns a song read joins in ("b.cached_file_path,...").
QString localSongColumns(const QString &alias);

QCoro::Task<std::optional<LocalSongInfo>> findLocalSongInfo(QString id);
QCoro::Task<qint64> saveLocalSongInfo(LocalSongInfo info);
QCoro::Task<void> saveLocalSongInfos(QList<LocalSongInfo> infos);
// Gives the song its local info row, or one holding only the key; writes nothing.
QCoro::Task<SongRecord> loadLocalInfo(SongRecord song);
QCoro::Task<QList<LocalSongInfo>> localSongInfosByIds(QStringList ids);
QCoro::Task<qint64> deleteLocalSongInfos(QStringList ids);
// Deletes every row: the songs forget their cached files, saved lyrics, offsets and progress.
QCoro::Task<qint64> deleteAllLocalSongInfos();
