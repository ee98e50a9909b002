/*
 * Turns library records into rows of the song, album, artist, playlist and folder tables and back,
 * as awaitable coroutines. A call gets the open database, binds its values to a statement or fills
 * a Batch, awaits the result and converts the rows into records; the album and download task
 * accessors use the database they hold instead. Calls that go through requireLibraryDatabase()
 * throw when none is open, while those that test libraryDatabase() themselves quietly do nothing.
 * Server deletes have an order: playlist relations go before playlists and download tasks before
 * songs, because the first of each pair finds its rows through the second.
 */
#include "store/library_store.h"

#include "core/log/app_logger.h"
#include "core/util/pinyin.h"
#include "store/library_database.h"

// Builds the placeholder list of an IN clause: marks(3) gives "?,?,?" and marks(0) an empty
// string. The caller must bind exactly as many values as it asked marks for.
QString marks(qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text;
}

// Splits a list so that no statement binds more ids than kMaxIdsPerStatement. The last part holds
// the remainder, since mid() stops at the end of the list; an empty list gives no parts, so
// callers never build an empty IN clause from it.
QList<QStringList> chunks(const QStringList &ids)
{
    QList<QStringList> parts;
    for (qsizetype i = 0; i < ids.size(); i += kMaxIdsPerStatement)
        parts.append(ids.mid(i, kMaxIdsPerStatement));
    return parts;
}

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

// Ends in "where ", so each user must append a condition, with columns qualified by "a." for the
// song row. The left join keeps songs that have no local_song row; an inner join would drop them
// from every lookup below.
const QString kSongSelect = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
    + QStringLiteral(" from song a left join local_song b on a._id = b._id where ");

// Table and condition are pasted into the SQL text, so they must come from code and carry values
// only as "?" with a matching entry in params. The parameters are taken by value because the
// coroutine outlives the call expression, and references to the caller's temporaries could dangle
// after the first suspension.
QCoro::Task<qint64> deleteWhere(QString table, QString condition, QVariantList params)
{
    auto db = requireLibraryDatabase();
    const QString sql
        = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + condition;
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

// Deletes the rows whose column is in the list, in chunks, in one transaction.
QCoro::Task<qint64> deleteIn(QString table, QString column, QStringList ids)
{
    auto db = requireLibraryDatabase();
    if (ids.isEmpty())
        co_return 0;
    // The job owns copies of the names and ids, so it does not depend on the frame that created
    // it. The total adds up the rows deleted by each chunk; an id listed twice counts once,
    // because its row is already gone the second time.
    auto job = [table, column, ids](DatabaseConnection &c) {
        qint64 total = 0;
        for (const QStringList &part : chunks(ids)) {
            QVariantList params;
            for (const QString &id : part)
                params.append(id);
            total += c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 in (%3)")
                                   .arg(table, column, marks(part.size())),
                          params)
                         .changes;
        }
        return total;
    };
    co_return co_await db->transaction(job);
}

// Overwrites both outputs, so it has to be called before anything else is added to them. With
// server "s1" and section "2" it gives "server_id = ? and section_id = ?" and the values s1, 2;
// without a section the condition covers the whole server. A section that is set but empty still
// counts as a section and is compared as such.
void serverCondition(QString &condition, QVariantList &params, const QString &serverId,
    const std::optional<QString> &sectionId)
{
    condition = QStringLiteral("server_id = ?");
    params = {serverId};
    if (sectionId) {
        condition += QStringLiteral(" and section_id = ?");
        params.append(*sectionId);
    }
}

} // namespace

// --- songs ---------------------------------------------------------------------------------

QCoro::Task<std::optional<SongRecord>> songRecordById(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = kSongSelect + QStringLiteral("a._id = ?");
    const QVariantList params{id};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return songRecordFromRow(*row);
}

// An item id is looked up together with its server, because it is the server's own id and not the
// row's _id.
QCoro::Task<std::optional<SongRecord>> songRecordByItemId(QString serverId, QString itemId)
{
    auto db = requireLibraryDatabase();
    const QString sql = kSongSelect + QStringLiteral("a.server_id = ? and a.item_id = ?");
    const QVariantList params{serverId, itemId};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return songRecordFromRow(*row);
}

// Looks the ids up chunk by chunk in a single job and converts the rows afterwards. Ids that are
// not stored are simply missing from the result, so it can be shorter than the input and does not
// follow its order. An id repeated within one chunk yields its row once, but repeated in two
// chunks it yields the row twice.
QCoro::Task<QList<SongRecord>> songRecordsByItemIds(QStringList itemIds, QString serverId)
{
    auto db = requireLibraryDatabase();
    if (itemIds.isEmpty())
        co_return QList<SongRecord>();
    auto job = [itemIds, serverId](DatabaseConnection &c) {
        QList<SqlRow> rows;
        for (const QStringList &part : chunks(itemIds)) {
            // The server id is bound anew for every chunk and comes first, because its "?" stands
            // before those of the IN list.
            QVariantList params{serverId};
            for (const QString &id : part)
                params.append(id);
            rows += c.query(kSongSelect
                    + QStringLiteral("a.server_id = ? and a.item_id in (%1)")
                          .arg(marks(part.size())),
                params);
        }
        return rows;
    };
    QList<SqlRow> rows = co_await db->run(job);
    QList<SongRecord> songs;
    for (const SqlRow &row : rows)
        songs.append(songRecordFromRow(row));
    // Newest first over all chunks; rows without a time come last, as in SQL's descending order.
    std::stable_sort(songs.begin(), songs.end(), [](const SongRecord &a, const SongRecord &b) {
        // Times 5, none and 9 come out as 9, 5, none. Two songs without a time, or with equal
        // times, compare as equal in both directions, which the sort requires, and being stable it
        // then keeps them in the order they were read.
        return a.createTime && (!b.createTime || *a.createTime > *b.createTime);
    });
    co_return songs;
}

QCoro::Task<std::optional<LocalSongInfo>> findLocalSongInfo(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM local_song WHERE _id = ?");
    const QVariantList params{id};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return localSongInfoFromRow(*row);
}

// Writes the song row and, only when the record carries local info, its local_song row; without it
// a stored local_song row stays untouched. The id returned is the one of the song insert, not of
// the second one.
QCoro::Task<qint64> saveSongRecord(SongRecord song)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("song");
    const RowValues row = songRecordToRow(song);
    const qint64 id = co_await db->insert(table, row, ConflictResolution::replace);
    if (song.localInfo) {
        const QString local = QStringLiteral("local_song");
        const RowValues localRow = localSongInfoToRow(*song.localInfo);
        co_await db->insert(local, localRow, ConflictResolution::replace);
    }
    co_return id;
}

// Collects the rows of all songs in one batch and commits it once, instead of awaiting an insert
// for each song. As in saveSongRecord, a song without local info adds no local_song statement.
QCoro::Task<void> saveSongRecords(QList<SongRecord> songs)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    for (const SongRecord &song : songs) {
        batch.insert(QStringLiteral("song"), songRecordToRow(song), ConflictResolution::replace);
        if (song.localInfo)
            batch.insert(QStringLiteral("local_song"), localSongInfoToRow(*song.localInfo),
                ConflictResolution::replace);
    }
    co_await db->commit(std::move(batch));
}

// Builds an UPDATE that sets just the columns present in the row. Columns a and b give "SET a =
// ?,b = ? WHERE _id = ?" with the values of a, b and then the id. The row must have at least one
// column, or the SET list is empty and the statement is not valid SQL.
std::pair<QString, QVariantList> updateByIdStatement(
    const QString &table, const RowValues &row, const QString &id)
{
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : row) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    // The id is bound last because its "?" follows those of the SET list.
    params << id;
    return {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
            + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE _id = ?"),
        params};
}

// Changes an existing row in place: unlike saveSongRecord it adds nothing when the id is not
// stored, and it leaves local_song alone. Without an open database it returns quietly.
QCoro::Task<void> updateSongRow(SongRecord song)
{
    auto db = libraryDatabase();
    if (!db)
        co_return;
    const QString table = QStringLiteral("song");
    const auto [sql, params] = updateByIdStatement(table, songRecordToRow(song), song._id);
    co_await db->execute(sql, params);
}

// The starred column holds the time of starring as date text, taken from the clock at the call,
// and NULL for a song that is not starred. No section is compared, so the item is marked wherever
// it is stored for that server.
QCoro::Task<void> setSongStarredNow(QString itemId, QString serverId)
{
    auto db = libraryDatabase();
    if (!db)
        co_return;
    const QString sql
        = QStringLiteral("UPDATE song SET starred = ? WHERE server_id = ? and item_id = ?");
    const QVariantList params{toDateText(QDateTime::currentDateTime()), serverId, itemId};
    co_await db->execute(sql, params);
}

QCoro::Task<void> clearSongStarred(QString itemId, QString serverId)
{
    auto db = libraryDatabase();
    if (!db)
        co_return;
    const QString sql
        = QStringLiteral("UPDATE song SET starred = NULL WHERE server_id = ? and item_id = ?");
    const QVariantList params{serverId, itemId};
    co_await db->execute(sql, params);
}

// Without a section the song is deleted from every section of the server that holds the item. The
// result is the number of deleted rows, 0 when nothing matched.
QCoro::Task<qint64> deleteSongByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId)
{
    QString condition = QStringLiteral("server_id = ? and item_id = ?");
    QVariantList params{serverId, itemId};
    if (sectionId) {
        condition += QStringLiteral(" and section_id = ?");
        params << *sectionId;
    }
    const QString table = QStringLiteral("song");
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> saveLocalSongInfo(LocalSongInfo info)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("local_song");
    const RowValues row = localSongInfoToRow(info);
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> saveLocalSongInfos(QList<LocalSongInfo> infos)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    for (const LocalSongInfo &info : infos)
        batch.insert(
            QStringLiteral("local_song"), localSongInfoToRow(info), ConflictResolution::replace);
    co_await db->commit(std::move(batch));
}

// Returns the song with localInfo always set. Info that is already there is kept without a query;
// otherwise the stored row is used, or a blank one that carries only the song's id. Passing the
// result to saveSongRecord therefore writes a local_song row even for a song that had none.
QCoro::Task<SongRecord> loadLocalInfo(SongRecord song)
{
    if (song.localInfo)
        co_return song;
    const QString id = song._id;
    std::optional<LocalSongInfo> info = co_await findLocalSongInfo(id);
    if (!info) {
        info = LocalSongInfo();
        info->_id = id;
    }
    song.localInfo = info;
    co_return song;
}

// --- albums --------------------------------------------------------------------------------

AlbumDao::AlbumDao(std::shared_ptr<Database> db)
    : TableAccessor(std::move(db))
{
    // Assigned in the body because m_migrations belongs to the base class and cannot be named in
    // this initializer list.
    m_migrations = albumMigrations();
}

// The accessor comes from the library handle that is current at the call, so a reference kept by
// the caller does not follow a later change of the handle.
AlbumDao &albumDao()
{
    requireLibraryDatabase(); // throws when none is open
    return CurrentInstance<LibraryDatabaseHandle>::get().albumDao();
}

QCoro::Task<std::optional<AlbumRecord>> AlbumDao::findById(QString id)
{
    const QString sql = QStringLiteral("SELECT * FROM album WHERE _id = ?");
    const QVariantList params{id};
    const std::optional<SqlRow> row = co_await m_db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return AlbumRecord::fromRow(*row);
}

QCoro::Task<std::optional<AlbumRecord>> AlbumDao::findByItemId(QString itemId, QString serverId)
{
    const QString sql = QStringLiteral("SELECT * FROM album WHERE server_id = ? AND item_id = ?");
    const QVariantList params{serverId, itemId};
    const std::optional<SqlRow> row = co_await m_db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return AlbumRecord::fromRow(*row);
}

// Reads the stored row first because the replacing insert writes a whole new row, which would lose
// the cover columns. Path and checksum are filled in separately, and a value present in the record
// wins: a record without a path over a stored "a.jpg" is written with "a.jpg". This also means
// that leaving the fields unset cannot clear a stored cover.
QCoro::Task<qint64> AlbumDao::save(AlbumRecord record)
{
    // A server answer knows nothing of the cover kept on this computer: keep the stored one.
    const QString id = record._id;
    const std::optional<AlbumRecord> stored = co_await findById(id);
    if (stored) {
        if (!record.cachedCoverArtPath)
            record.cachedCoverArtPath = stored->cachedCoverArtPath;
        if (!record.cachedCoverArtMd5)
            record.cachedCoverArtMd5 = stored->cachedCoverArtMd5;
    }
    const QString table = QStringLiteral("album");
    const RowValues row = record.toRow();
    co_return co_await m_db->insert(table, row, ConflictResolution::replace);
}

// The number returned is the count of results the committed batch gave back.
QCoro::Task<int> AlbumDao::saveAll(QList<AlbumRecord> records)
{
    Batch batch;
    for (const AlbumRecord &record : records)
        batch.insert(QStringLiteral("album"), record.toRow(), ConflictResolution::replace);
    const QList<ExecResult> results = co_await m_db->commit(std::move(batch));
    co_return int(results.size());
}

// True only when a row was really deleted, so an unknown id gives false.
QCoro::Task<bool> AlbumDao::deleteById(QString id)
{
    const QString sql = QStringLiteral("DELETE FROM album WHERE _id = ?");
    const QVariantList params{id};
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes > 0;
}

QCoro::Task<qint64> AlbumDao::deleteByServer(QString serverId)
{
    const QString sql = QStringLiteral("DELETE FROM album WHERE server_id = ?");
    const QVariantList params{serverId};
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes;
}

// A download task shares its _id with its song and is matched to a server only through the song
// table. It must run while the songs are still there: once deleteSongsOfServer has removed them,
// the subquery is empty and the tasks would stay behind.
QCoro::Task<qint64> DownloadTaskDao::deleteDownloadTasksOfServer(
    QString serverId, std::optional<QString> sectionId)
{
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString sql = QStringLiteral("DELETE FROM download_task WHERE _id IN (SELECT _id FROM "
                                       "song WHERE ")
        + condition + QLatin1Char(')');
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes;
}

// --- artists -------------------------------------------------------------------------------

QCoro::Task<std::optional<ArtistRecord>> artistRecordByItemId(QString itemId, QString serverId)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM artist WHERE server_id = ? and item_id = ?");
    const QVariantList params{serverId, itemId};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return ArtistRecord::fromRow(*row);
}

// Returns what the insert gives back. An artist row that conflicts on a unique key is replaced as
// a whole, so the record has to be complete.
QCoro::Task<qint64> saveArtistRecord(ArtistRecord record)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("artist");
    const RowValues row = record.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> saveArtistRecords(QList<ArtistRecord> records)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    for (const ArtistRecord &record : records)
        batch.insert(QStringLiteral("artist"), record.toRow(), ConflictResolution::replace);
    co_await db->commit(std::move(batch));
}

QCoro::Task<qint64> deleteArtistById(QString id)
{
    const QString table = QStringLiteral("artist");
    const QString condition = QStringLiteral("_id = ?");
    const QVariantList params{id};
    co_return co_await deleteWhere(table, condition, params);
}

// --- playlists -----------------------------------------------------------------------------

QCoro::Task<std::optional<PlaylistRecord>> playlistRecordByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId)
{
    auto db = libraryDatabase();
    if (!db)
        co_return std::nullopt;
    QString sql = QStringLiteral("SELECT * FROM song_list WHERE server_id = ? and item_id = ?");
    QVariantList params{serverId, itemId};
    if (sectionId) {
        sql += QStringLiteral(" and section_id = ?");
        params << *sectionId;
    }
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return PlaylistRecord::fromRow(*row);
}

// The query has no ORDER BY, so callers must not rely on the order of the records.
QCoro::Task<QList<PlaylistRecord>> playlistRecordsOfServer(
    std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString sql = QStringLiteral("SELECT * FROM song_list WHERE ") + condition;
    const QList<SqlRow> rows = co_await db->query(sql, params);
    QList<PlaylistRecord> records;
    for (const SqlRow &row : rows)
        records.append(PlaylistRecord::fromRow(row));
    co_return records;
}

// Returns 0 when no database is open, whereas savePlaylistRecords throws in that case.
QCoro::Task<qint64> savePlaylistRecord(PlaylistRecord record)
{
    auto db = libraryDatabase();
    if (!db)
        co_return 0;
    const QString table = QStringLiteral("song_list");
    const RowValues row = record.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> savePlaylistRecords(QList<PlaylistRecord> records)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    for (const PlaylistRecord &record : records)
        batch.insert(QStringLiteral("song_list"), record.toRow(), ConflictResolution::replace);
    co_await db->commit(std::move(batch));
}

// Sets every column that toRow() gives and returns the number of matching rows, so 0 means that
// the playlist is not stored; no row is added then. The values are bound in the order of the SET
// list, with the id at the end.
QCoro::Task<qint64> updatePlaylistRecord(PlaylistRecord record)
{
    auto db = requireLibraryDatabase();
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : record.toRow()) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    params << record._id;
    const QString sql = QStringLiteral("UPDATE song_list SET ") + sets.join(QLatin1Char(','))
        + QStringLiteral(" WHERE _id = ?");
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

QCoro::Task<std::optional<LocalPlaylistRecord>> findLocalPlaylist(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM local_playlist WHERE _id = ?");
    const QVariantList params{id};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return LocalPlaylistRecord::fromRow(*row);
}

QCoro::Task<void> savePlaylistRelations(QList<PlaylistSongRelation> relations)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    for (const PlaylistSongRelation &relation : relations)
        batch.insert(
            QStringLiteral("song_list_relation"), relation.toRow(), ConflictResolution::replace);
    co_await db->commit(std::move(batch));
}

// Removes the song entries of one playlist by its row id, not its item id, and keeps the song_list
// row itself; deletePlaylistRow removes that one.
QCoro::Task<void> deletePlaylistRelations(QString playlistId)
{
    auto db = libraryDatabase();
    if (!db)
        co_return;
    const QString sql = QStringLiteral("DELETE FROM song_list_relation WHERE song_list_id = ?");
    const QVariantList params{playlistId};
    co_await db->execute(sql, params);
}

// --- deleting a server's data --------------------------------------------------------------

QCoro::Task<qint64> deleteSongsOfServer(QString serverId, std::optional<QString> sectionId)
{
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString table = QStringLiteral("song");
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deleteFoldersOfServer(QString serverId, std::optional<QString> sectionId)
{
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString table = QStringLiteral("folder");
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deletePlaylistsOfServer(QString serverId, std::optional<QString> sectionId)
{
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString table = QStringLiteral("song_list");
    co_return co_await deleteWhere(table, condition, params);
}

// Takes no section: the artists of the whole server go, even when songs or playlists are deleted
// for one section only.
QCoro::Task<qint64> deleteArtistsOfServer(QString serverId)
{
    const QString table = QStringLiteral("artist");
    const QString condition = QStringLiteral("server_id = ?");
    const QVariantList params{serverId};
    co_return co_await deleteWhere(table, condition, params);
}

// The relations are found through the server's song_list rows, so this has to run before
// deletePlaylistsOfServer; afterwards the subquery would select nothing.
QCoro::Task<qint64> deletePlaylistRelationsOfServer(QString serverId)
{
    const QString table = QStringLiteral("song_list_relation");
    const QString condition
        = QStringLiteral("song_list_id IN (SELECT _id FROM song_list WHERE server_id = ?)");
    const QVariantList params{serverId};
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deletePlaylistRow(QString playlistId)
{
    const QString table = QStringLiteral("song_list");
    const QString condition = QStringLiteral("_id = ?");
    const QVariantList params{playlistId};
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deleteSongsByIds(QStringList ids)
{
    const QString table = QStringLiteral("song");
    const QString column = QStringLiteral("_id");
    co_return co_await deleteIn(table, column, ids);
}

// Matches on song_id, the song's row id, and so needs no song rows: it works before or after
// deleteSongsByIds with the same ids.
QCoro::Task<qint64> deleteRelationsOfSongs(QStringList ids)
{
    const QString table = QStringLiteral("song_list_relation");
    const QString column = QStringLiteral("song_id");
    co_return co_await deleteIn(table, column, ids);
}

// --- folders -------------------------------------------------------------------------------

QList<Folder> foldersOfPath(const SongRecord &song)
{
    QList<Folder> folders;
    if (!song.path || song.path->isEmpty())
        return folders;
    QString path = *song.path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The path now starts with a slash, so one is always found. Position 0 means the file lies in
    // the root, where cutting at the slash would leave an empty text.
    const QString directory = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    QStringList components{QStringLiteral("/")};
    // Skipping empty parts drops the leading slash's empty piece and those of doubled slashes, so
    // "/a//b.mp3" gives the same folders as "/a/b.mp3".
    for (const QString &part : directory.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components << part;

    // Server and section are part of each folder id, which keeps equal paths of two servers or
    // sections apart, while songs of the same folder arrive at the same id, such as "s1_2_/Music".
    const QString prefix = song.serverId + QLatin1Char('_') + song.sectionId + QLatin1Char('_');
    QString soFar;
    for (qsizetype j = 0; j < components.size(); ++j) {
        const QString &c = components.at(j);
        const QString previous = soFar;
        if (j == 0)
            soFar = c;
        else if (soFar.endsWith(QLatin1Char('/')))
            soFar = soFar + c;
        else
            soFar = soFar + QLatin1Char('/') + c;
        Folder f;
        f._id = prefix + soFar;
        f.serverId = song.serverId;
        f.serverType = song.serverType;
        f.sectionId = song.sectionId;
        f.folderName = c;
        f.folderNameAlpha = shortPinyin(padDigitRuns(c)).toUpper();
        f.folderPath = soFar;
        // The root keeps no parent id; every other folder points to the id built in the round
        // before it.
        if (j > 0)
            f.parentId = prefix + previous;
        folders << f;
    }
    return folders;
}

// Uses ignore rather than replace, because many songs share their folders: a row that is already
// stored stays as it is.
QCoro::Task<qint64> saveFolderRow(Folder folder)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("folder");
    const RowValues row = folder.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::ignore);
}

// Stores the folders of each song, parents before children, and returns the songs with folderId
// set to the deepest one. The song rows are not written here, so the caller has to save the
// returned copies for the link to last. A song without a path keeps the folderId it came with.
QCoro::Task<QList<SongRecord>> saveFoldersOfSongs(QList<SongRecord> songs)
{
    for (SongRecord &song : songs) {
        const QList<Folder> folders = foldersOfPath(song);
        for (const Folder &folder : folders)
            co_await saveFolderRow(folder);
        if (!folders.isEmpty())
            song.folderId = folders.last()._id;
    }
    co_return songs;
}

// --- clean-up of a server ------------------------------------------------------------------

QCoro::Task<ServerCleanupCounts> deleteServerData(QString serverId)
{
    auto db = requireLibraryDatabase();
    auto job = [serverId](DatabaseConnection &c) {
        const QVariantList params{serverId};
        // Binds the same single value each time, so every statement passed in must have exactly
        // one "?", the server id. It captures by reference, which holds because it is used only
        // while the job runs.
        auto run
            = [&](const char *sql) { return c.execute(QString::fromLatin1(sql), params).changes; };
        ServerCleanupCounts n;
        n.artists = run("DELETE FROM artist WHERE server_id = ?");
        n.albums = run("DELETE FROM album WHERE server_id = ?");
        // Relations and download tasks select through the tables emptied after them.
        n.playlistRelations = run("DELETE FROM song_list_relation WHERE song_list_id IN "
                                  "(SELECT _id FROM song_list WHERE server_id = ?)");
        n.playlists = run("DELETE FROM song_list WHERE server_id = ?");
        n.downloadTasks = run(
            "DELETE FROM download_task WHERE _id IN (SELECT _id FROM song WHERE server_id = ?)");
        n.folders = run("DELETE FROM folder WHERE server_id = ?");
        n.songs = run("DELETE FROM song WHERE server_id = ?");
        return n;
    };
    // The counts are logged after the transaction has returned; if it throws, no deletion is
    // reported.
    const ServerCleanupCounts counts = co_await db->transaction(job);
    const QString tag = QStringLiteral("Database");
    logInfo(tag, QStringLiteral("deleteArtistsOfServer: %1").arg(counts.artists));
    logInfo(tag, QStringLiteral("deleteAlbumsOfServer: %1").arg(counts.albums));
    logInfo(
        tag, QStringLiteral("deletePlaylistRelationsOfServer: %1").arg(counts.playlistRelations));
    logInfo(tag, QStringLiteral("deletePlaylistsOfServer: %1").arg(counts.playlists));
    logInfo(tag, QStringLiteral("deleteDownloadTasksOfServer: %1").arg(counts.downloadTasks));
    logInfo(tag, QStringLiteral("deleteFoldersOfServer: %1").arg(counts.folders));
    logInfo(tag, QStringLiteral("deleteSongsOfServer: %1").arg(counts.songs));
    co_return counts;
}
