/*
 * Stores playlists, their local order and their song relations, and writes whole playlists with
 * their songs in bulk. PlaylistRecord maps a "song_list" row, whose key is what the relations
 * refer to as song_list_id. savePlaylistSongs does the bulk work in one job: it replaces each
 * list's relations, adds folders, and writes songs whose values changed, using a map of row hashes
 * that a caller can share between calls. stopSongIndexesForPlaylists estimates beforehand whether
 * so many new songs are coming that the song indexes should be stopped. Some operations return an
 * empty result or 0 without an open database, while those using requireLibraryDatabase fail.
 */
#include "store/tables/playlist_table.h"

#include "store/library_database.h"
#include "store/library_schema.h"
#include "store/tables/folder_table.h"
#include "store/tables/local_song_table.h"
#include "store/tables/row_columns.h"
#include "store/tables/song_table.h"
#include "store/tables/table_statements.h"

#include <QHash>
#include <QSet>

#include <functional>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

LocalPlaylistRecord LocalPlaylistRecord::fromRow(const SqlRow &row)
{
    return {
        requiredText(row, QStringLiteral("_id")), requiredInt(row, QStringLiteral("order_index"))};
}

PlaylistRecord PlaylistRecord::fromPlaylist(const Playlist &playlist)
{
    PlaylistRecord r;
    r.playlist = playlist;
    // The key is computed from server type, server id and item id, so saving the same playlist
    // again meets its existing row. The sync id and the local order stay empty here.
    r._id = defaultRowKey(playlist.serverType, playlist.serverId, playlist.itemId);
    return r;
}

PlaylistRecord PlaylistRecord::fromRow(const SqlRow &row)
{
    PlaylistRecord r;
    Playlist &p = r.playlist;
    p.serverType = requiredText(row, QStringLiteral("server_type"));
    p.serverId = requiredText(row, QStringLiteral("server_id"));
    p.sectionId = requiredText(row, QStringLiteral("section_id"));
    p.itemId = requiredText(row, QStringLiteral("item_id"));
    // The key is computed afresh from the row's columns instead of being read from "_id". It
    // therefore has to use the same function and parts as fromPlaylist, or updates by key would
    // miss the stored row.
    r._id = defaultRowKey(p.serverType, p.serverId, p.itemId);
    p.name = optionalText(row, QStringLiteral("name")).value_or(QString());
    p.coverArtId = optionalText(row, QStringLiteral("cover_art_id"));
    p.songCount = requiredInt(row, QStringLiteral("songCount"));
    p.duration = requiredInt(row, QStringLiteral("duration"));
    p.rules = optionalText(row, QStringLiteral("rules"));
    p.isPublic = readFlag(row, QStringLiteral("public"));
    p.comment = optionalText(row, QStringLiteral("comment"));
    p.owner = optionalText(row, QStringLiteral("owner")).value_or(QString());
    // A missing or unreadable date becomes the time of the read. Such a playlist gets a different
    // value on each read and counts as newest where comparePlaylistOrder falls back to the
    // creation time.
    p.created = parseDateOrNull(row.value(QStringLiteral("create_time")))
                    .value_or(QDateTime::currentDateTime());
    p.updated = parseDateOrNull(row.value(QStringLiteral("update_time")))
                    .value_or(QDateTime::currentDateTime());
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    return r;
}

RowValues PlaylistRecord::toRow() const
{
    return {
        // Keyed with the server in the key, like songs: two servers may share item ids.
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), playlist.serverType},
        {QStringLiteral("server_id"), playlist.serverId},
        {QStringLiteral("section_id"), playlist.sectionId},
        {QStringLiteral("item_id"), playlist.itemId},
        {QStringLiteral("name"), playlist.name},
        {QStringLiteral("cover_art_id"), textOrNull(playlist.coverArtId)},
        {QStringLiteral("songCount"), qlonglong(playlist.songCount)},
        {QStringLiteral("duration"), qlonglong(playlist.duration)},
        {QStringLiteral("rules"), textOrNull(playlist.rules)},
        {QStringLiteral("public"), playlist.isPublic ? 1 : 0},
        {QStringLiteral("comment"), textOrNull(playlist.comment)},
        {QStringLiteral("owner"), playlist.owner.value_or(QString())},
        {QStringLiteral("create_time"), toDateText(playlist.created)},
        {QStringLiteral("update_time"), toDateText(playlist.updated)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
    };
}

bool comparePlaylistOrder(const PlaylistRecord &a, const PlaylistRecord &b)
{
    // A playlist without a local order counts as index 0 and so ties with one placed at 0. With
    // indexes 2, none and 0, the last two come before the first, and the more recently created of
    // them leads. Equal index and equal time give false both ways, as a sort requires.
    const qint64 ia = a.localOrder ? a.localOrder->orderIndex : 0;
    const qint64 ib = b.localOrder ? b.localOrder->orderIndex : 0;
    if (ia != ib)
        return ia < ib;
    return a.playlist.created > b.playlist.created;
}

RowValues PlaylistSongRelation::toRow() const
{
    return {
        {QStringLiteral("song_list_id"), songListId},
        {QStringLiteral("song_list_name"), songListName},
        {QStringLiteral("song_id"), songId},
        {QStringLiteral("song_title"), songTitle},
        {QStringLiteral("list_index"), qlonglong(listIndex)},
        {QStringLiteral("remove_id"), removeId},
    };
}

QCoro::Task<std::optional<PlaylistRecord>> playlistRecordByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId)
{
    // Without an open database this lookup reports "not found" instead of failing, so callers
    // cannot tell the two cases apart.
    auto db = libraryDatabase();
    if (!db)
        co_return std::nullopt;
    QString sql = QStringLiteral("SELECT * FROM song_list WHERE server_id = ? and item_id = ?");
    QVariantList params{serverId, itemId};
    // Without a section the match is on server and item id alone, and the first row found is
    // returned.
    if (sectionId) {
        sql += QStringLiteral(" and section_id = ?");
        params << *sectionId;
    }
    co_return co_await db->queryFirstAs(sql, params, PlaylistRecord::fromRow);
}

QCoro::Task<QList<PlaylistRecord>> playlistRecordsOfServer(
    std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString sql = QStringLiteral("SELECT * FROM song_list WHERE ") + condition;
    co_return co_await db->queryAs(sql, params, PlaylistRecord::fromRow);
}

QCoro::Task<qint64> savePlaylistRecord(PlaylistRecord record)
{
    auto db = libraryDatabase();
    // A closed database makes this save do nothing and return 0, unlike savePlaylistRecords, which
    // fails.
    if (!db)
        co_return 0;
    const QString table = QStringLiteral("song_list");
    const RowValues row = record.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> savePlaylistRecords(QList<PlaylistRecord> records)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("song_list");
    const auto toRow = [](const PlaylistRecord &record) { return record.toRow(); };
    co_await writeRecords(db, table, std::move(records), toRow, ConflictResolution::replace);
}

QCoro::Task<qint64> updatePlaylistRecord(PlaylistRecord record)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("song_list");
    // This changes an existing row and does not add one, so 0 changes means that no playlist has
    // this key.
    const auto [sql, params] = updateByIdStatement(table, record.toRow(), record._id);
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

QCoro::Task<std::optional<LocalPlaylistRecord>> findLocalPlaylist(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM local_playlist WHERE _id = ?");
    const QVariantList params{id};
    co_return co_await db->queryFirstAs(sql, params, LocalPlaylistRecord::fromRow);
}

QCoro::Task<void> saveLocalPlaylistOrder(QList<LocalPlaylistRecord> records)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("local_playlist");
    const auto toRow = [](const LocalPlaylistRecord &record) {
        return RowValues{{QStringLiteral("_id"), record._id},
            {QStringLiteral("order_index"), record.orderIndex}};
    };
    // Rows are replaced by key, and playlists not in the list keep their old index. When positions
    // shift, pass each playlist whose place changed.
    co_await writeRecords(db, table, std::move(records), toRow, ConflictResolution::replace);
}

QCoro::Task<void> savePlaylistRelations(QList<PlaylistSongRelation> relations)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("song_list_relation");
    const auto toRow = [](const PlaylistSongRelation &record) { return record.toRow(); };
    co_await writeRecords(db, table, std::move(relations), toRow, ConflictResolution::replace);
}

namespace {
// The insert of a song row; a stored row with the same key takes the new values only where one
// differs, so an unchanged row is not written at all.
QString changedSongUpsertSql(const RowValues &row)
{
    // The condition added below belongs to the upsert's DO UPDATE part, so it has to come last.
    // For the columns "_id" and "name" it reads: WHERE song._id IS NOT excluded._id OR song.name
    // IS NOT excluded.name.
    QString sql = insertSql(QStringLiteral("song"), row, ConflictResolution::update);
    sql += QStringLiteral(" WHERE ");
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            sql += QStringLiteral(" OR ");
        // IS NOT compares nulls as values: null against "x" is a difference, null against null is
        // none. With <> a comparison with null yields null, and a field going from null to a value
        // would not trigger the update.
        sql += QStringLiteral("song.") + row[i].first + QStringLiteral(" IS NOT excluded.")
            + row[i].first;
    }
    return sql;
}

// One statement of a table's rows, prepared for the first row of a job: every row of a table has
// the same columns.
class PlaylistRowWriter
{
public:
    PlaylistRowWriter(DatabaseConnection &connection, std::function<QString(const RowValues &)> sql)
        : m_connection(connection)
        , m_sql(std::move(sql))
    {
    }
    void write(const RowValues &row)
    {
        // The SQL is built from the first row's columns, and later rows supply just their values
        // to that statement. A writer that gets no row prepares nothing.
        if (!m_statement.isValid())
            m_statement = m_connection.prepareStatement(m_sql(row));
        m_connection.execute(m_statement, row);
    }

private:
    // Held by reference, so a writer must not outlive the database job that was given the
    // connection.
    DatabaseConnection &m_connection;
    std::function<QString(const RowValues &)> m_sql;
    DatabaseConnection::Statement m_statement;
};

// A hash of a row's values: two rows of a song with the same hash hold the same values.
size_t playlistSongRowHash(const RowValues &row)
{
    size_t seed = 0;
    for (const auto &[column, value] : row) {
        // Column, type and null flag go in before the value. The flag separates a null text from
        // an empty one, since both turn into an empty string below; the type separates the number
        // 1 from the text "1". Each result seeds the next step, so column order counts too.
        seed = qHashMulti(seed, column, value.typeId(), value.isNull());
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            seed = qHashMulti(seed, value.toLongLong());
            break;
        case QMetaType::Double:
            seed = qHashMulti(seed, value.toDouble());
            break;
        default:
            seed = qHashMulti(seed, value.toString());
        }
    }
    return seed;
}

std::function<QString(const RowValues &)> playlistInsertSqlOf(
    QString table, ConflictResolution conflict)
{
    // The table name is moved into the lambda because the returned function is called after this
    // function has ended.
    return [table = std::move(table), conflict](
               const RowValues &row) { return insertSql(table, row, conflict); };
}
} // namespace

QCoro::Task<void> savePlaylistSongs(
    QList<PlaylistSongsWrite> writes, std::shared_ptr<PlaylistSongsWritten> written)
{
    auto db = requireLibraryDatabase();
    // With no map from the caller, repeated songs are recognised within this call only. Passing
    // the same map to several calls extends that to songs shared between their playlists.
    if (!written)
        written = std::make_shared<PlaylistSongsWritten>();
    auto job = [writes = std::move(writes), written](DatabaseConnection &c) {
        PlaylistRowWriter relationRows(c,
            playlistInsertSqlOf(QStringLiteral("song_list_relation"), ConflictResolution::replace));
        PlaylistRowWriter folderRows(
            c, playlistInsertSqlOf(QStringLiteral("folder"), ConflictResolution::ignore));
        PlaylistRowWriter songRows(c, changedSongUpsertSql);
        PlaylistRowWriter localRows(
            c, playlistInsertSqlOf(QStringLiteral("local_song"), ConflictResolution::replace));
        const QString deleteSql
            = QStringLiteral("DELETE FROM song_list_relation WHERE song_list_id = ?");
        // A folder is inserted (or ignored) once per job; the folder of a directory is worked out
        // once; a song whose row was written already with the same values is not written again.
        QSet<QString> folderIds;
        // Maps a directory to its deepest folder id. A present entry with an empty value means the
        // directory was worked out and has no folder, which differs from an absent entry.
        QHash<QString, std::optional<QString>> folderOfDirectory;
        for (const PlaylistSongsWrite &write : writes) {
            // The old relations go first, so write.relations has to be the playlist's full
            // content. Entries dropped from the list disappear, and an empty list of relations
            // leaves the playlist without entries.
            c.execute(deleteSql, QVariantList{write.listKey});
            for (const PlaylistSongRelation &relation : write.relations)
                relationRows.write(relation.toRow());
            for (SongRecord song : write.songs) {
                // The separator 0x1f keeps the parts apart: without it, server "a" with section
                // "bc" and server "ab" with section "c" would share a key. Songs without a path
                // share one entry per server and section.
                const QString directory = song.serverId + QChar(0x1f) + song.sectionId + QChar(0x1f)
                    + directoryOfPath(song.path);
                const auto known = folderOfDirectory.constFind(directory);
                if (known != folderOfDirectory.constEnd()) {
                    // A directory known to have no folder leaves the song's own folder id alone,
                    // just as the first song of that directory was treated.
                    if (known.value())
                        song.folderId = known.value();
                } else {
                    const QList<Folder> folders = foldersOfPath(song);
                    for (const Folder &folder : folders) {
                        // Neighbouring directories share their upper levels. After "/Music/A", the
                        // directory "/Music/B" adds just its last level, because "/" and "/Music"
                        // are already in the set.
                        if (folderIds.contains(folder._id))
                            continue;
                        folderIds.insert(folder._id);
                        folderRows.write(folder.toRow());
                    }
                    std::optional<QString> folderId;
                    if (!folders.isEmpty())
                        folderId = folders.last()._id;
                    if (folderId)
                        song.folderId = folderId;
                    folderOfDirectory.insert(directory, folderId);
                }
                // The row is built after the folder id is settled, so that the hash and the stored
                // song both reflect it.
                const RowValues row = songRecordToRow(song);
                const size_t hash = playlistSongRowHash(row);
                const auto stored = written->constFind(song._id);
                // A song met again with other values is written again and its hash replaced, so
                // the latest values win. This check saves running the statement at all; the
                // condition in changedSongUpsertSql covers rows stored earlier that the map does
                // not know.
                if (stored == written->constEnd() || stored.value() != hash) {
                    songRows.write(row);
                    written->insert(song._id, hash);
                }
                // Local state is written outside the hash check, so it is saved even when the song
                // row was skipped. A song without it leaves its "local_song" row untouched.
                if (song.localInfo)
                    localRows.write(localSongInfoToRow(*song.localInfo));
            }
        }
    };
    co_await db->transaction(std::move(job));
}

QCoro::Task<bool> stopSongIndexesForPlaylists(
    QStringList firstSongs, qint64 entries, qint64 newSongsFrom)
{
    auto db = requireLibraryDatabase();
    auto job = [firstSongs = std::move(firstSongs), entries, newSongsFrom](DatabaseConnection &c) {
        // The check for an empty sample also protects the division by distinct.size() further
        // down.
        if (firstSongs.isEmpty() || entries < newSongsFrom)
            return false;
        // If the list indexes are stopped already, or the search is not current, nothing is
        // changed and the caller gets false.
        if (songListIndexesAreStopped(c) || !songSearchIsCurrent(c))
            return false;
        const QString known = QStringLiteral("SELECT 1 FROM song WHERE _id = ?");
        // Repeated ids are merged so that one new song appearing often in the sample does not
        // raise the share of new songs.
        const QSet<QString> distinct(firstSongs.cbegin(), firstSongs.cend());
        qint64 fresh = 0;
        for (const QString &id : distinct) {
            if (c.query(known, QVariantList{id}).isEmpty())
                ++fresh;
        }
        // Scales the sample's share of unknown songs up to all entries. With 10000 entries and 40
        // unknown among 50 distinct ids, 10000 * 40 / 50 gives 8000. Multiplying first matters,
        // because 40 / 50 in integers is 0.
        const qint64 expected = entries * fresh / qint64(distinct.size());
        const QList<SqlRow> stored = c.query(QStringLiteral("SELECT count(*) FROM song"));
        const qint64 storedSongs = stored.isEmpty() ? 0 : stored.first().value(0).toLongLong();
        // The estimate has to reach the threshold and at least equal the number of songs already
        // stored. With a threshold of 5000, an estimate of 8000 passes against 6000 stored songs
        // but not against 9000.
        if (expected < newSongsFrom || expected < storedSongs)
            return false;
        stopSongSearch(c);
        stopSongListIndexes(c);
        // True tells the caller that this very call stopped both the search and the list indexes.
        return true;
    };
    co_return co_await db->transaction(std::move(job));
}

QCoro::Task<void> deletePlaylistRelations(QString playlistId)
{
    const QString sql = QStringLiteral("DELETE FROM song_list_relation WHERE song_list_id = ?");
    const QVariantList params{playlistId};
    co_await executeIfOpen(sql, params);
}

QCoro::Task<qint64> deletePlaylistsOfServer(QString serverId, std::optional<QString> sectionId)
{
    const QString table = QStringLiteral("song_list");
    co_return co_await deleteRowsOfServer(table, serverId, sectionId);
}

QCoro::Task<qint64> deletePlaylistRelationsOfServer(QString serverId)
{
    const QString table = QStringLiteral("song_list_relation");
    // Relations carry no server id, so their playlists are looked up in "song_list". Run this
    // before deletePlaylistsOfServer for the same server; once those rows are gone, the subquery
    // finds nothing and the relations stay.
    const QString condition
        = QStringLiteral("song_list_id IN (SELECT _id FROM song_list WHERE server_id = ?)");
    const QVariantList params{serverId};
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deletePlaylistRow(QString playlistId)
{
    const QString table = QStringLiteral("song_list");
    // The statement names the playlist row alone; deletePlaylistRelations is the call that deletes
    // relations by playlist key.
    const QString condition = QStringLiteral("_id = ?");
    const QVariantList params{playlistId};
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deleteRelationsOfSongs(QStringList ids)
{
    const QString table = QStringLiteral("song_list_relation");
    const QString column = QStringLiteral("song_id");
    co_return co_await deleteIn(table, column, ids);
}

namespace {
qint64 playlistCountOfRow(const SqlRow &row)
{
    return requiredInt(row, QStringLiteral("n"));
}
QString playlistCountSql()
{
    // DISTINCT counts a playlist once even if it holds the song several times. The alias "n" is
    // the name playlistCountOfRow reads.
    return QStringLiteral(
        "SELECT COUNT(DISTINCT song_list_id) AS n FROM song_list_relation WHERE song_id = ?");
}
} // namespace

QCoro::Task<qint64> playlistCountOfSong(QString songRowId)
{
    const std::shared_ptr<Database> db = libraryDatabase();
    if (!db)
        co_return 0;
    const QVariantList params{songRowId};
    const QList<qint64> counts
        = co_await db->queryAs(playlistCountSql(), params, playlistCountOfRow);
    co_return counts.isEmpty() ? 0 : counts.first();
}

QCoro::Task<QList<PlaylistEntryItem>> playlistEntriesInRange(
    QString playlistKey, qint64 low, qint64 high)
{
    auto db = requireLibraryDatabase();
    // Only remove ids made of digits are places; the cast alone would read "x" as 0.
    const QString sql = QStringLiteral(
        "SELECT b.remove_id, a.item_id FROM song_list_relation b LEFT JOIN song a ON a._id = "
        "b.song_id WHERE b.song_list_id = ? AND b.remove_id <> '' AND b.remove_id NOT GLOB "
        "'*[^0-9]*' AND CAST(b.remove_id AS INTEGER) BETWEEN ? AND ? ORDER BY "
        "CAST(b.remove_id AS INTEGER)");
    const QVariantList params{playlistKey, low, high};
    co_return co_await db->queryAs(sql, params, [](const SqlRow &row) {
        return PlaylistEntryItem{requiredText(row, QStringLiteral("remove_id")),
            optionalText(row, QStringLiteral("item_id"))};
    });
}

QCoro::Task<qint64> deleteAllLocalPlaylists()
{
    auto db = requireLibraryDatabase();
    // Once the stored order is gone, playlists read without a local order count as index 0 in
    // comparePlaylistOrder and so sort newest first.
    const ExecResult result = co_await db->execute(QStringLiteral("DELETE FROM local_playlist"));
    co_return result.changes;
}
