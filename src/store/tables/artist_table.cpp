/*
 * Maps artists to rows of the artist table and back, and offers free functions that find, save and
 * delete those rows. Reading goes through artistFromRow for the plain artist, to which
 * ArtistRecord::fromRow adds the key and the sync id; writing goes through toRow. The finder and
 * the saves ask for the open library database on each call instead of keeping one, and the deletes
 * leave table access to deleteWhere. Saving replaces the row with the same key by exactly what the
 * record holds.
 */
#include "store/tables/artist_table.h"

#include "store/library_database.h"
#include "store/tables/row_columns.h"
#include "store/tables/table_statements.h"

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

Artist artistFromRow(const SqlRow &row)
{
    // Gives the artist without the store's own fields, the row key and the sync id, so it also
    // serves a caller that needs no record.
    Artist a;
    a.serverType = requiredText(row, QStringLiteral("server_type"));
    a.serverId = requiredText(row, QStringLiteral("server_id"));
    a.sectionId = requiredText(row, QStringLiteral("section_id"));
    a.itemId = requiredText(row, QStringLiteral("item_id"));
    a.name = requiredText(row, QStringLiteral("name"));
    a.biography = optionalText(row, QStringLiteral("biography"));
    a.albumCount = requiredInt(row, QStringLiteral("album_count"));
    // The counts read as optional stay unset when the column is null, which keeps an unknown
    // number apart from a real 0; album_count has no such state.
    a.songCount = optionalInt(row, QStringLiteral("song_count"));
    a.playCount = optionalInt(row, QStringLiteral("play_count"));
    a.rating = optionalInt(row, QStringLiteral("rating"));
    a.size = optionalReal(row, QStringLiteral("size"));
    a.artistImageUrl = optionalText(row, QStringLiteral("artist_image_url"));
    a.indexLetter = requiredText(row, QStringLiteral("index_type"));
    a.playDate = parseDateOrNull(row.value(QStringLiteral("play_date")));
    a.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    return a;
}

ArtistRecord ArtistRecord::fromArtist(const Artist &artist, const std::optional<QString> &syncId)
{
    ArtistRecord r;
    r.artist = artist;
    // Server type, server id and item id make the key, so an artist synced again lands on its
    // existing row instead of beside it.
    r._id = defaultRowKey(artist.serverType, artist.serverId, artist.itemId);
    // Left unset, the row counts as stale for deleteRowsTheRunDidNotSee and goes at the end of the
    // next run with a complete artist set, unless that run writes it again.
    r.syncId = syncId;
    return r;
}

ArtistRecord ArtistRecord::fromRow(const SqlRow &row)
{
    ArtistRecord r;
    r.artist = artistFromRow(row);
    // Refers to the record's own artist, already filled by the line above, since the fallback key
    // below is computed whether or not the row has an _id.
    const Artist &a = r.artist;
    r._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(a.serverType, a.serverId, a.itemId));
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    return r;
}

RowValues ArtistRecord::toRow() const
{
    // A default QVariant is stored as null, so an unset size keeps its column in the row and the
    // column set is the same for every artist.
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), artist.serverType},
        {QStringLiteral("server_id"), artist.serverId},
        {QStringLiteral("section_id"), artist.sectionId},
        {QStringLiteral("item_id"), artist.itemId},
        {QStringLiteral("name"), artist.name},
        {QStringLiteral("biography"), textOrNull(artist.biography)},
        {QStringLiteral("album_count"), qlonglong(artist.albumCount)},
        {QStringLiteral("song_count"), intOrNull(artist.songCount)},
        {QStringLiteral("play_count"), intOrNull(artist.playCount)},
        {QStringLiteral("rating"), intOrNull(artist.rating)},
        {QStringLiteral("size"), artist.size ? QVariant(*artist.size) : QVariant()},
        {QStringLiteral("artist_image_url"), textOrNull(artist.artistImageUrl)},
        {QStringLiteral("index_type"), artist.indexLetter},
        {QStringLiteral("play_date"), dateOrNull(artist.playDate)},
        {QStringLiteral("starred"), dateOrNull(artist.starred)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
    };
}

QCoro::Task<std::optional<ArtistRecord>> artistRecordByItemId(QString itemId, QString serverId)
{
    // Throws when no library is open; inside a coroutine that exception reaches the caller where
    // the task is awaited. The local keeps the database at hand across the suspension.
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM artist WHERE server_id = ? and item_id = ?");
    const QVariantList params{serverId, itemId};
    co_return co_await db->queryFirstAs(sql, params, ArtistRecord::fromRow);
}

QCoro::Task<qint64> saveArtistRecord(ArtistRecord record)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("artist");
    // Built before the await as a complete row: an optional field unset in the record overwrites a
    // stored value with null, as nothing is merged from the old row.
    const RowValues row = record.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> saveArtistRecords(QList<ArtistRecord> records)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("artist");
    // The conversion is passed along with the records, so writeRecords can build the rows itself.
    const auto toRow = [](const ArtistRecord &record) { return record.toRow(); };
    co_await writeRecords(db, table, std::move(records), toRow, ConflictResolution::replace);
}

QCoro::Task<qint64> deleteArtistById(QString id)
{
    const QString table = QStringLiteral("artist");
    const QString condition = QStringLiteral("_id = ?");
    const QVariantList params{id};
    co_return co_await deleteWhere(table, condition, params);
}

QCoro::Task<qint64> deleteArtistsOfServer(QString serverId)
{
    const QString table = QStringLiteral("artist");
    // Names no section, so the artists of all the server's sections go together.
    const QString condition = QStringLiteral("server_id = ?");
    const QVariantList params{serverId};
    co_return co_await deleteWhere(table, condition, params);
}
