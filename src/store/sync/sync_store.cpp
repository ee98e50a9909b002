#include "store/sync/sync_store.h"

#include "store/library_schema.h"
#include "store/library_store.h"
#include "store/store_records.h"

#include <QSet>

namespace {

// The insert of one table's rows, prepared once per job: every row of a table has the same
// columns, so the statement of the first row serves all of them.
class RowInserter
{
public:
    RowInserter(DatabaseConnection &connection, QString table, ConflictResolution conflict)
        : m_connection(connection)
        , m_table(std::move(table))
        , m_conflict(conflict)
    {
    }
    void insert(const RowValues &row)
    {
        if (!m_statement.isValid())
            m_statement = m_connection.prepareStatement(insertSql(m_table, row, m_conflict));
        m_connection.execute(m_statement, row);
    }

private:
    DatabaseConnection &m_connection;
    QString m_table;
    ConflictResolution m_conflict;
    DatabaseConnection::Statement m_statement;
};

// The page cache of a connection at `kSortingCacheKib` for the guard's life, then at the size
// it had again.
class SmallerPageCacheWhileSorting
{
public:
    explicit SmallerPageCacheWhileSorting(DatabaseConnection &connection)
        : m_connection(connection)
    {
        const QList<SqlRow> rows = connection.query(QStringLiteral("PRAGMA cache_size"));
        if (rows.isEmpty())
            return;
        m_before = rows.first().value(0).toLongLong();
        connection.executeScript(QStringLiteral("PRAGMA cache_size = -%1").arg(kSortingCacheKib));
    }
    ~SmallerPageCacheWhileSorting()
    {
        if (!m_before)
            return;
        try {
            m_connection.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(*m_before));
        } catch (...) {
            // The connection keeps the smaller cache: slower lists, nothing lost.
        }
    }
    SmallerPageCacheWhileSorting(const SmallerPageCacheWhileSorting &) = delete;
    SmallerPageCacheWhileSorting &operator=(const SmallerPageCacheWhileSorting &) = delete;

private:
    static constexpr int kSortingCacheKib = 4096;
    DatabaseConnection &m_connection;
    std::optional<qint64> m_before;
};

} // namespace

QCoro::Task<void> saveSyncedSongs(
    std::shared_ptr<Database> db, QList<Song> songs, std::optional<QString> syncId)
{
    auto job = [songs = std::move(songs), syncId = std::move(syncId)](
                   DatabaseConnection &connection) mutable {
        RowInserter folderRows(connection, QStringLiteral("folder"), ConflictResolution::ignore);
        // A song stored already keeps its row (and its place in the keyword index when its
        // texts stay the same).
        RowInserter songRows(connection, QStringLiteral("song"), ConflictResolution::update);
        QSet<QString> folderIds;
        // The folder of each directory seen in this job: the songs of an album share one, and
        // its chain of folders is built and written once.
        QHash<QString, std::optional<QString>> folderOfDirectory;
        for (Song &song : songs) {
            SongRecord record(std::move(song), syncId);
            const QString directory = record.serverId + QChar(0x1f) + record.sectionId + QChar(0x1f)
                + directoryOfPath(record.path);
            const auto known = folderOfDirectory.constFind(directory);
            if (known != folderOfDirectory.constEnd()) {
                record.folderId = known.value();
            } else {
                const QList<Folder> folders = foldersOfPath(record);
                for (const Folder &folder : folders) {
                    if (folderIds.contains(folder._id))
                        continue;
                    folderIds.insert(folder._id);
                    folderRows.insert(folder.toRow());
                }
                if (!folders.isEmpty())
                    record.folderId = folders.last()._id;
                folderOfDirectory.insert(directory, record.folderId);
            }
            songRows.insert(songRecordToRow(record));
        }
        return 0;
    };
    co_await db->transaction(std::move(job));
}

QCoro::Task<void> saveSyncedAlbums(
    std::shared_ptr<Database> db, QList<Album> albums, std::optional<QString> syncId)
{
    auto job
        = [albums = std::move(albums), syncId = std::move(syncId)](DatabaseConnection &connection) {
              RowInserter rows(connection, QStringLiteral("album"), ConflictResolution::replace);
              for (const Album &album : albums)
                  rows.insert(AlbumRecord::fromAlbum(album, syncId).toRow());
              return 0;
          };
    co_await db->transaction(std::move(job));
}

QCoro::Task<void> saveSyncedArtists(
    std::shared_ptr<Database> db, QList<Artist> artists, std::optional<QString> syncId)
{
    auto job = [artists = std::move(artists), syncId = std::move(syncId)](
                   DatabaseConnection &connection) {
        RowInserter rows(connection, QStringLiteral("artist"), ConflictResolution::replace);
        for (const Artist &artist : artists)
            rows.insert(ArtistRecord::fromArtist(artist, syncId).toRow());
        return 0;
    };
    co_await db->transaction(std::move(job));
}

QCoro::Task<void> setBulkWrites(std::shared_ptr<Database> db, bool bulk)
{
    auto job = [bulk](DatabaseConnection &connection) {
        if (bulk) {
            // About 64 MB of log between checkpoints instead of 4 MB: a page that many commits
            // rewrite is copied once per checkpoint, not once per commit.
            connection.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = 16384"));
            return;
        }
        connection.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
        // Moves the run's pages into the database file once, instead of at every commit.
        connection.executeScript(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    };
    co_await db->run(std::move(job));
}

QCoro::Task<void> stopSongIndexes(std::shared_ptr<Database> db)
{
    auto job = [](DatabaseConnection &connection) {
        stopSongSearch(connection);
        stopSongListIndexes(connection);
    };
    co_await db->transaction(std::move(job));
}

QCoro::Task<void> resumeSongIndexes(std::shared_ptr<Database> db)
{
    // The lists' indexes first: the pages of the songs read them. Making an index sorts every
    // song row, and SQLite's sorter holds as much in memory as the page cache may, besides the
    // cache itself: the two together made the peak of a large library's first sync. A smaller
    // cache while the indexes are made, the sort spilling to its files sooner.
    auto lists = [](DatabaseConnection &connection) {
        SmallerPageCacheWhileSorting smaller(connection);
        resumeSongListIndexes(connection);
    };
    co_await db->transaction(std::move(lists));
    auto keywords = [](DatabaseConnection &connection) { resumeSongSearch(connection); };
    co_await db->transaction(std::move(keywords));
}

QCoro::Task<qint64> countLocalSongs(
    std::shared_ptr<Database> db, QString serverId, QString sectionId)
{
    // Kept in the file by the writes of the song rows: a run that finds nothing to do reads
    // one row, after a start too. While a large run has the list indexes stopped, the rows are
    // counted, and that count is kept while no song row comes or goes.
    auto job = [serverId, sectionId](DatabaseConnection &c) {
        if (const std::optional<qint64> kept = keptSongCount(c, serverId, sectionId))
            return *kept;
        const QString sql
            = QStringLiteral("select count(*) a from song where server_id = ? and section_id = ?");
        return c.cachedCount(sql, {serverId, sectionId});
    };
    co_return co_await db->run(job);
}

QCoro::Task<qint64> deleteRowsTheRunDidNotSee(std::shared_ptr<Database> db, QString syncId,
    QString serverId, QString sectionId, SyncedSets sets)
{
    const QVariantList params{syncId, serverId, sectionId};
    const QString stale = QStringLiteral(
        " WHERE (sync_id IS NULL OR sync_id != ?) AND server_id = ? AND section_id = ?");
    Batch batch;
    if (sets.songs) {
        batch.execute(QStringLiteral("DELETE FROM song") + stale, params);
        // A folder stays while a song lies in it or in one of its sub-folders.
        batch.execute(
            QStringLiteral("WITH RECURSIVE used(id) AS (SELECT folder_id FROM song WHERE "
                           "server_id = ?1 AND section_id = ?2 AND folder_id IS NOT NULL "
                           "UNION SELECT f.parent_id FROM folder f JOIN used ON f._id = used.id "
                           "WHERE f.parent_id IS NOT NULL) "
                           "DELETE FROM folder WHERE server_id = ?1 AND section_id = ?2 "
                           "AND _id NOT IN (SELECT id FROM used)"),
            QVariantList{serverId, sectionId});
    }
    if (sets.albums)
        batch.execute(QStringLiteral("DELETE FROM album") + stale, params);
    if (sets.artists)
        batch.execute(QStringLiteral("DELETE FROM artist") + stale, params);
    if (batch.isEmpty())
        co_return 0;
    qint64 removed = 0;
    for (const ExecResult &result : co_await db->commit(std::move(batch)))
        removed += result.changes;
    co_return removed;
}
