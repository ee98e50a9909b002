/*
 * Turns albums into rows of the album table and back, and runs the queries that read, write and
 * delete those rows. An AlbumRecord stands between the two forms: fromAlbum gives an album its
 * key, toRow lays it out as column values and fromRow rebuilds it from a query result. The finders
 * hand fromRow to the database, so callers get records, not raw rows. Writes replace a row with
 * the same key; the single save first reads the stored row to carry its cover fields over, while
 * the batch write takes the records as they are.
 */
#include "store/tables/album_table.h"

#include "store/library_database.h"
#include "store/tables/row_columns.h"
#include "store/tables/table_statements.h"

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

AlbumRecord AlbumRecord::fromAlbum(const Album &album, const std::optional<QString> &syncId)
{
    // The two cached cover fields stay unset here, which is what lets save fill them from the
    // stored row.
    AlbumRecord r;
    r.album = album;
    // The key is built from server type, server id and album id alone, so converting the same
    // album again gives the same key and a write replaces its row. The section takes no part in
    // it.
    r._id = defaultRowKey(album.serverType, album.serverId, album.id);
    // deleteRowsTheRunDidNotSee removes album rows whose sync id is null or another run's, so this
    // value decides whether the row outlives a completed album sync.
    r.syncId = syncId;
    return r;
}

AlbumRecord AlbumRecord::fromRow(const SqlRow &row)
{
    AlbumRecord r;
    Album &a = r.album;
    a.serverType = requiredText(row, QStringLiteral("server_type"));
    a.serverId = requiredText(row, QStringLiteral("server_id"));
    a.sectionId = requiredText(row, QStringLiteral("section_id"));
    // Rows are keyed with the server in the key, so the item id comes from its own column.
    a.id = requiredText(row, QStringLiteral("item_id"));
    // value_or evaluates its argument even when the row has an _id, so the three fields the
    // fallback key needs must be filled before this.
    r._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(a.serverType, a.serverId, a.id));
    a.title = requiredText(row, QStringLiteral("title"));
    a.artists = unwrapList(row.value(QStringLiteral("artist")));
    a.albumArtists = unwrapList(row.value(QStringLiteral("album_artist")));
    a.year = optionalInt(row, QStringLiteral("year"));
    a.coverArtId = requiredText(row, QStringLiteral("cover_art_id"));
    a.rating = optionalReal(row, QStringLiteral("rating")).value_or(0.0);
    a.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    a.duration = requiredInt(row, QStringLiteral("duration"));
    // A missing date becomes the moment of reading, so two reads of such a row can give records
    // that compare unequal.
    a.createdTime = parseDateOrNull(row.value(QStringLiteral("create_time")))
                        .value_or(QDateTime::currentDateTime());
    a.artistIds = unwrapList(row.value(QStringLiteral("artist_id")));
    a.albumArtistIds = unwrapList(row.value(QStringLiteral("album_artist_id")));
    a.songCount = requiredInt(row, QStringLiteral("song_count"));
    r.cachedCoverArtPath = optionalText(row, QStringLiteral("cached_cover_art_path"));
    r.cachedCoverArtMd5 = optionalText(row, QStringLiteral("cached_cover_art_md5"));
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    a.supportResume = readFlag(row, QStringLiteral("support_resume"));
    // Runs after the fields are filled: the title_alpha and artist_alpha columns that toRow writes
    // are not read back, the keys are computed again instead.
    a.computeSortKeys();
    return r;
}

RowValues AlbumRecord::toRow() const
{
    // Unset values go in as null instead of being left out, so every row has the same columns.
    // RowInserter relies on that when it prepares one statement from the first row and reuses it.
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), album.serverType},
        {QStringLiteral("server_id"), album.serverId},
        {QStringLiteral("section_id"), album.sectionId},
        {QStringLiteral("item_id"), album.id},
        {QStringLiteral("title"), album.title},
        {QStringLiteral("artist"), wrapList(album.artists)},
        {QStringLiteral("album_artist"), wrapListOrNull(album.albumArtists)},
        {QStringLiteral("year"), intOrNull(album.year)},
        // A cover id is required by the table; an album without one stores empty text.
        {QStringLiteral("cover_art_id"), album.coverArtId.value_or(QString())},
        {QStringLiteral("rating"), album.rating},
        {QStringLiteral("starred"), dateOrNull(album.starred)},
        {QStringLiteral("duration"), qlonglong(album.duration)},
        {QStringLiteral("create_time"), toDateText(album.createdTime)},
        {QStringLiteral("artist_id"), wrapList(album.artistIds)},
        {QStringLiteral("album_artist_id"), wrapListOrNull(album.albumArtistIds)},
        {QStringLiteral("song_count"), qlonglong(album.songCount)},
        {QStringLiteral("cached_cover_art_path"), textOrNull(cachedCoverArtPath)},
        {QStringLiteral("cached_cover_art_md5"), textOrNull(cachedCoverArtMd5)},
        {QStringLiteral("title_alpha"), textOrNull(album.titleAlpha)},
        {QStringLiteral("artist_alpha"), textOrNull(album.artistAlpha)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
        {QStringLiteral("support_resume"), album.supportResume ? 1 : 0},
    };
}

AlbumDao::AlbumDao(std::shared_ptr<Database> db)
    : TableAccessor(std::move(db))
{
    // The member is inherited, so it cannot stand in this constructor's initializer list.
    m_migrations = albumMigrations();
}

AlbumDao &albumDao()
{
    requireLibraryDatabase(); // throws when none is open
    return CurrentInstance<LibraryDatabaseHandle>::get().albumDao();
}

QCoro::Task<std::optional<AlbumRecord>> AlbumDao::findById(QString id)
{
    const QString sql = QStringLiteral("SELECT * FROM album WHERE _id = ?");
    const QVariantList params{id};
    co_return co_await m_db->queryFirstAs(sql, params, AlbumRecord::fromRow);
}

QCoro::Task<std::optional<AlbumRecord>> AlbumDao::findByItemId(QString itemId, QString serverId)
{
    const QString sql = QStringLiteral("SELECT * FROM album WHERE server_id = ? AND item_id = ?");
    // Both values are strings and bind by position: the server comes first here, although it is
    // the second parameter.
    const QVariantList params{serverId, itemId};
    co_return co_await m_db->queryFirstAs(sql, params, AlbumRecord::fromRow);
}

QCoro::Task<qint64> AlbumDao::save(AlbumRecord record)
{
    // A server answer knows nothing of the cover kept on this computer: keep the stored one.
    const QString id = record._id;
    // Has to precede the insert, because replacing drops the whole old row and its cover fields
    // with it.
    const std::optional<AlbumRecord> stored = co_await findById(id);
    if (stored) {
        // Only an unset field is filled, so a value in the record wins, and passing an unset one
        // cannot clear what is stored.
        if (!record.cachedCoverArtPath)
            record.cachedCoverArtPath = stored->cachedCoverArtPath;
        if (!record.cachedCoverArtMd5)
            record.cachedCoverArtMd5 = stored->cachedCoverArtMd5;
    }
    const QString table = QStringLiteral("album");
    const RowValues row = record.toRow();
    co_return co_await m_db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<int> AlbumDao::saveAll(QList<AlbumRecord> records)
{
    // Taken before the list is moved away. It counts records handed in, not rows left: two records
    // with one key count as 2 but end as one row.
    const int count = int(records.size());
    const QString table = QStringLiteral("album");
    const auto toRow = [](const AlbumRecord &record) { return record.toRow(); };
    co_await writeRecords(m_db, table, std::move(records), toRow, ConflictResolution::replace);
    co_return count;
}

QCoro::Task<bool> AlbumDao::deleteById(QString id)
{
    const QString sql = QStringLiteral("DELETE FROM album WHERE _id = ?");
    const QVariantList params{id};
    const ExecResult result = co_await m_db->execute(sql, params);
    // An id without a row is no error, it gives false.
    co_return result.changes > 0;
}

QCoro::Task<qint64> AlbumDao::deleteByServer(QString serverId)
{
    const QString sql = QStringLiteral("DELETE FROM album WHERE server_id = ?");
    const QVariantList params{serverId};
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes;
}
