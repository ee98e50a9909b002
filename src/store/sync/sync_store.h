#pragma once

#include "service/model/entities.h"
#include "store/database.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// The store writes of a library sync. Each call is one transaction on the database thread, and
// the records are built there too (sort keys, pinyin, folder levels), so a page of 2000 songs
// costs the UI loop nothing but the hand-over.

// The folder rows of every song's path (kept when present) and the song rows (replaced), with
// each song's folder id set to its deepest folder.
QCoro::Task<void> saveSyncedSongs(
    std::shared_ptr<Database> db, QList<Song> songs, std::optional<QString> syncId);
QCoro::Task<void> saveSyncedAlbums(
    std::shared_ptr<Database> db, QList<Album> albums, std::optional<QString> syncId);
QCoro::Task<void> saveSyncedArtists(
    std::shared_ptr<Database> db, QList<Artist> artists, std::optional<QString> syncId);

// While a run writes its pages, the write-ahead log is copied into the database file after
// about 64 MB instead of after every 4 MB (which is every commit of a page batch); ending the
// bulk writes restores that and copies the log once.
QCoro::Task<void> setBulkWrites(std::shared_ptr<Database> db, bool bulk);

// The keyword index, the song rows' list indexes and the artist rows of the songs stopped for a
// run that writes most of a library, and resumed (made again from the rows when they were
// stopped) at the run's end, whatever the end.
QCoro::Task<void> stopSongIndexes(std::shared_ptr<Database> db);
QCoro::Task<void> resumeSongIndexes(std::shared_ptr<Database> db);

// The songs of a server's section: the count the file keeps, or while a large run has the list
// indexes stopped "select count(*) a from song where server_id = ? and section_id = ?"
QCoro::Task<qint64> countLocalSongs(
    std::shared_ptr<Database> db, QString serverId, QString sectionId);
// Which of a run's sets are complete: every page read, none failed, the run not cancelled.
struct SyncedSets
{
    bool songs = false;
    bool albums = false;
    bool artists = false;
};

// At the end of a finished run, in one transaction: for each complete set, removes the rows of
// the server's section that the run with `syncId` did not write; with the songs go the folders
// that no song of the section lies in any more. Returns the rows removed.
QCoro::Task<qint64> deleteRowsTheRunDidNotSee(std::shared_ptr<Database> db, QString syncId,
    QString serverId, QString sectionId, SyncedSets sets);
