#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class Batch;
class Database;
class DatabaseConnection;

// The schema of "tonvale.db" at its current version.
constexpr int kLibraryDatabaseVersion = 37;

// The tables in the order a new file creates them.
QStringList libraryTables();
// The CREATE TABLE statement of a table of the current schema, optionally under another name
// (the album rebuild creates "temp_table" first).
QString libraryTableCreateSql(const QString &table, const QString &createAs = {});
// The four unique indexes, each with the table it belongs to and its CREATE statement.
struct LibraryIndex
{
    QString name;
    QString table;
    QString sql;
};
const std::vector<LibraryIndex> &libraryIndexes();
// The indexes of the list queries; a new file and every upgrade end with all of them.
const std::vector<LibraryIndex> &libraryQueryIndexes();

// The keyword indexes of the songs: table "song_search" (the trigrams of title, artist, album and
// album artist of every song row), table "song_gram" (their characters beyond ASCII and the
// pairs holding one: the keywords of one or two characters) and the triggers that keep them. A
// new file gets them; every upgrade drops them and makes them again from the rows.
const QStringList &songSearchSchema();
// The same indexes of the albums (tables "album_search" and "album_gram" over title and artist)
// and of the artists ("artist_search" and "artist_gram" over the name), with their triggers. The
// sync leaves them running.
const QStringList &nameSearchSchema();
// The artists of the songs: table "song_artist", one row for each id of a song's artist and
// album-artist lists (an id named in both once), with the song's server and section, keyed by
// the song's row id, and the triggers that keep it in step with every write of a song row. A new
// file gets it; every upgrade makes it again from the rows (a rebuilt table renumbers its rows).
// With it goes table "song_count": the songs of each server and section, kept by triggers of
// its own, stopped, resumed and made again from the rows together with the artists.
const QStringList &songArtistSchema();

// Whether the keyword indexes follow the song rows (their triggers are there).
bool songSearchIsCurrent(DatabaseConnection &connection);
// A run that writes most of a library at once stops the index (its triggers go: keeping it row
// by row costs several times the writes themselves) and resumes it at its end: the triggers
// come back and the index is made again from the rows, in one pass. Meanwhile keyword
// searches read the rows themselves. Resuming a current index does nothing.
void stopSongSearch(DatabaseConnection &connection);
void resumeSongSearch(DatabaseConnection &connection);
// The same for the list indexes of the song rows and the artist rows of the songs: each written
// row costs an entry in a dozen indexes, which a run that writes most of a library makes once
// at its end instead (sorting the rows is several times cheaper than placing them one by one).
// Meanwhile the lists read the rows themselves. Resuming makes what is missing (true when it made
// something); an open resumes what a run that ended with the process left stopped.
void stopSongListIndexes(DatabaseConnection &connection);
bool songListIndexesAreStopped(DatabaseConnection &connection);
bool resumeSongListIndexes(DatabaseConnection &connection);
// The kept number of songs of a server's section; none while the list indexes are stopped (the
// count is made again from the rows when they resume).
std::optional<qint64> keptSongCount(
    DatabaseConnection &connection, const QString &serverId, const QString &sectionId);

// Create callback of the versioned open: each table with its unique index, then the query
// indexes.
void createLibraryDatabase(Batch &batch, int version);

// Upgrade callback: the numbered steps above the stored version, then the step that brings every
// table to the exact current layout and re-keys the album and playlist rows that survived.
// `currentServerIsAudioStation` is read once, when the batch is built.
void upgradeLibraryDatabase(
    Batch &batch, int oldVersion, int newVersion, bool currentServerIsAudioStation);

// Rebuilds every table whose stored CREATE text differs from the current one (columns added by
// ALTER TABLE land at the end of a table), keeping the rows; recreates missing or different
// indexes; re-keys album and playlist rows from the bare item id to server type, server id and
// item id joined with "_". Runs inside the upgrade's transaction.
void normalizeLibrarySchema(DatabaseConnection &connection);

// The base of the table accessors: the database they work on and the statements each table
// adds to the upgrade step of a version.
class TableAccessor
{
public:
    explicit TableAccessor(std::shared_ptr<Database> db)
        : m_db(std::move(db))
    {
    }
    virtual ~TableAccessor() = default;
    QStringList migrationsFor(int version) const
    {
        const auto it = m_migrations.find(version);
        return it == m_migrations.end() ? QStringList() : it->second;
    }
    const std::shared_ptr<Database> &database() const { return m_db; }

protected:
    std::shared_ptr<Database> m_db;
    std::map<int, QStringList> m_migrations;
};

// The upgrade statements of table "album" and of table "download_task".
std::map<int, QStringList> albumMigrations();
std::map<int, QStringList> downloadTaskMigrations();
