/*
 * Maps song records to rows and back, and runs the reads, writes and deletes of songs on top of
 * that mapping. Reads share one joined select to which each adds its condition, and
 * songRecordFromRow turns the resulting rows into records. Writes go through songRecordToRow, with
 * the local info going to its own table. Updates of existing rows go through executeIfOpen, while
 * the other operations first require an open database. Column names tie the two mapping functions
 * together, so a new column has to be added to both.
 */
#include "store/tables/song_table.h"

#include "core/util/pinyin.h"
#include "store/library_database.h"
#include "store/tables/local_song_table.h"
#include "store/tables/row_columns.h"
#include "store/tables/table_statements.h"

#include <algorithm>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

// Ends in "where ", so every use must append a condition. The left join keeps songs that have no
// local row. Conditions need the prefix a. for columns such as _id that both tables have.
const QString kSongSelect = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
    + QStringLiteral(" from song a left join local_song b on a._id = b._id where ");

} // namespace

// The sort keys are written as the record holds them: after a change of title, artists or album,
// computeSongRecordSortKeys has to run before the row is made. The remove id and the local info
// are not columns of this table and are left out.
RowValues songRecordToRow(const SongRecord &s)
{
    // Each column made once, in place: a braced list would build every value and then copy it.
    RowValues row;
    // Room for all 43 columns at once, so the vector does not grow while it is filled; the number
    // is a capacity, to be raised with each new column.
    row.reserve(43);
    const auto put = [&row](QString column, QVariant value) {
        row.emplace_back(std::move(column), std::move(value));
    };
    put(QStringLiteral("_id"), s._id);
    put(QStringLiteral("server_type"), s.serverType);
    put(QStringLiteral("server_id"), s.serverId);
    put(QStringLiteral("section_id"), s.sectionId);
    put(QStringLiteral("item_id"), s.id);
    put(QStringLiteral("title"), s.title);
    put(QStringLiteral("subtitle"), textOrNull(s.subtitle));
    put(QStringLiteral("album"), s.album);
    // An empty artist list is written as "//" here, while the album artist columns below take null
    // for an empty list.
    put(QStringLiteral("artist"), wrapList(s.artists));
    put(QStringLiteral("album_artist"), wrapListOrNull(s.albumArtists));
    put(QStringLiteral("disc_number"), intOrNull(s.discNumber));
    put(QStringLiteral("disc_subtitle"), textOrNull(s.discSubtitle));
    put(QStringLiteral("track"), intOrNull(s.track));
    put(QStringLiteral("year"), intOrNull(s.year));
    put(QStringLiteral("cover_art_id"), textOrNull(s.coverArtId));
    put(QStringLiteral("size"), qlonglong(s.size));
    put(QStringLiteral("content_type"), textOrNull(s.contentType));
    put(QStringLiteral("suffix"), textOrNull(s.suffix));
    put(QStringLiteral("starred"), dateOrNull(s.starred));
    put(QStringLiteral("duration"), qlonglong(s.duration));
    put(QStringLiteral("bit_rate"), qlonglong(s.bitRate));
    put(QStringLiteral("path"), textOrNull(s.path));
    put(QStringLiteral("play_count"), qlonglong(s.playCount));
    put(QStringLiteral("create_time"), dateOrNull(s.createTime));
    put(QStringLiteral("album_id"), s.albumId);
    put(QStringLiteral("artist_id"), wrapList(s.artistIds));
    put(QStringLiteral("album_artist_id"), wrapListOrNull(s.albumArtistIds));
    put(QStringLiteral("type"), s.type);
    put(QStringLiteral("last_play_time"), dateOrNull(s.lastPlayTime));
    put(QStringLiteral("lyric"), textOrNull(s.lyric));
    put(QStringLiteral("rating"), qlonglong(s.rating));
    put(QStringLiteral("title_alpha"), textOrNull(s.titleAlpha));
    put(QStringLiteral("artist_alpha"), textOrNull(s.artistAlpha));
    put(QStringLiteral("album_alpha"), textOrNull(s.albumAlpha));
    put(QStringLiteral("sync_id"), textOrNull(s.syncId));
    put(QStringLiteral("album_peak"), s.albumPeak);
    put(QStringLiteral("track_peak"), s.trackPeak);
    put(QStringLiteral("album_gain"), s.albumGain);
    put(QStringLiteral("track_gain"), s.trackGain);
    put(QStringLiteral("folder_id"), textOrNull(s.folderId));
    // Written as 1 or 0, since readFlag takes nothing but a stored 1 as true.
    put(QStringLiteral("can_delete"), s.canDelete ? 1 : 0);
    put(QStringLiteral("missing"), s.missing ? 1 : 0);
    put(QStringLiteral("media_source_id"), textOrNull(s.mediaSourceId));
    return row;
}

void computeSongRecordSortKeys(SongRecord &song)
{
    // Digits are padded before the pinyin step, so that "Track 2" sorts ahead of "Track 10".
    // Artists and album are not padded.
    song.titleAlpha = shortPinyin(padDigitRuns(song.title)).toLower();
    song.artistAlpha
        = shortPinyin(song.artists.join(QLatin1Char('/')), PinyinStyle::name).toLower();
    song.albumAlpha = shortPinyin(song.album).toLower();
}

// The columns read with requiredText must hold text, or the whole record fails with a
// DatabaseError. Null in an optional column becomes no value, and in a count, size, peak or gain
// it becomes 0. A malformed date does not throw; it reads as no date.
SongRecord songRecordFromRow(const SqlRow &row)
{
    SongRecord s;
    s.serverType = requiredText(row, QStringLiteral("server_type"));
    s.serverId = requiredText(row, QStringLiteral("server_id"));
    s.sectionId = requiredText(row, QStringLiteral("section_id"));
    s.id = requiredText(row, QStringLiteral("item_id"));
    // The fallback key is made from the server type, server id and item id, so those three must be
    // read before this line. value_or builds it even when the row has its own _id.
    s._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(s.serverType, s.serverId, s.id));
    s.title = requiredText(row, QStringLiteral("title"));
    s.subtitle = optionalText(row, QStringLiteral("subtitle"));
    s.album = requiredText(row, QStringLiteral("album"));
    s.artists = unwrapList(row.value(QStringLiteral("artist")));
    s.albumArtists = unwrapList(row.value(QStringLiteral("album_artist")));
    s.discNumber = optionalInt(row, QStringLiteral("disc_number"));
    s.discSubtitle = optionalText(row, QStringLiteral("disc_subtitle"));
    s.track = optionalInt(row, QStringLiteral("track"));
    s.year = optionalInt(row, QStringLiteral("year"));
    s.coverArtId = optionalText(row, QStringLiteral("cover_art_id"));
    s.size = optionalInt(row, QStringLiteral("size")).value_or(0);
    s.contentType = optionalText(row, QStringLiteral("content_type"));
    s.suffix = optionalText(row, QStringLiteral("suffix"));
    s.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    s.duration = optionalInt(row, QStringLiteral("duration")).value_or(0);
    s.bitRate = optionalInt(row, QStringLiteral("bit_rate")).value_or(0);
    s.path = optionalText(row, QStringLiteral("path"));
    s.playCount = optionalInt(row, QStringLiteral("play_count")).value_or(0);
    s.createTime = parseDateOrNull(row.value(QStringLiteral("create_time")));
    s.albumId = requiredText(row, QStringLiteral("album_id"));
    s.artistIds = unwrapList(row.value(QStringLiteral("artist_id")));
    s.albumArtistIds = unwrapList(row.value(QStringLiteral("album_artist_id")));
    s.type = requiredText(row, QStringLiteral("type"));
    s.lastPlayTime = parseDateOrNull(row.value(QStringLiteral("last_play_time")));
    s.lyric = optionalText(row, QStringLiteral("lyric"));
    s.rating = optionalInt(row, QStringLiteral("rating")).value_or(0);
    s.syncId = optionalText(row, QStringLiteral("sync_id"));
    s.albumPeak = optionalReal(row, QStringLiteral("album_peak")).value_or(0.0);
    s.trackPeak = optionalReal(row, QStringLiteral("track_peak")).value_or(0.0);
    s.albumGain = optionalReal(row, QStringLiteral("album_gain")).value_or(0.0);
    s.trackGain = optionalReal(row, QStringLiteral("track_gain")).value_or(0.0);
    s.folderId = optionalText(row, QStringLiteral("folder_id"));
    s.canDelete = readFlag(row, QStringLiteral("can_delete"));
    s.missing = readFlag(row, QStringLiteral("missing"));
    s.mediaSourceId = optionalText(row, QStringLiteral("media_source_id"));
    // Only a query that selects the column, such as a join with playlist entries, sets the remove
    // id; from other rows it keeps its default.
    if (row.contains(QStringLiteral("remove_id")))
        s.removeId = optionalText(row, QStringLiteral("remove_id"));
    // The test is on the column, not on its value: after a left join the column is there even for
    // a song without a local row, and localSongInfoFromColumns then gets nulls.
    if (row.contains(QStringLiteral("cached_file_path")))
        s.localInfo = localSongInfoFromColumns(row, s._id);
    // Must come after title, artists and album are set. The stored title_alpha, artist_alpha and
    // album_alpha are not read, so a row with old or null keys still gives a record with current
    // ones.
    computeSongRecordSortKeys(s);
    return s;
}

SongRecord songRecordFromSong(const Song &song, const std::optional<QString> &syncId)
{
    return SongRecord(song, std::nullopt, syncId);
}

// A count of 0 or below is unplayed.
bool isNotPlayed(const Song &song)
{
    return song.playCount < 1;
}

// No matching row answers none, but a row that songRecordFromRow cannot read fails the task with a
// DatabaseError.
QCoro::Task<std::optional<SongRecord>> songRecordById(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = kSongSelect + QStringLiteral("a._id = ?");
    const QVariantList params{id};
    co_return co_await db->queryFirstAs(sql, params, songRecordFromRow);
}

// The section is not part of the match: server and item id alone select the row.
QCoro::Task<std::optional<SongRecord>> songRecordByItemId(QString serverId, QString itemId)
{
    auto db = requireLibraryDatabase();
    const QString sql = kSongSelect + QStringLiteral("a.server_id = ? and a.item_id = ?");
    const QVariantList params{serverId, itemId};
    co_return co_await db->queryFirstAs(sql, params, songRecordFromRow);
}

// Ids without a song are simply missing from the answer, and its order is by creation time, not
// that of the ids. An id given twice within one chunk yields one record; in two chunks it yields
// two.
QCoro::Task<QList<SongRecord>> songRecordsByItemIds(QStringList itemIds, QString serverId)
{
    auto db = requireLibraryDatabase();
    // Comes after the database check, so an empty list still fails when no database is open.
    if (itemIds.isEmpty())
        co_return QList<SongRecord>();
    auto job = [itemIds, serverId](DatabaseConnection &c) {
        QList<SongRecord> songs;
        for (const QStringList &part : chunks(itemIds)) {
            // The server id goes first because its mark stands before the list's; each statement
            // thus binds one value more than its chunk has ids.
            QVariantList params{serverId};
            for (const QString &id : part)
                params.append(id);
            songs += rowsAs(c.query(kSongSelect
                                    + QStringLiteral("a.server_id = ? and a.item_id in (%1)")
                                          .arg(marks(part.size())),
                                params),
                songRecordFromRow);
        }
        // Newest first over all chunks; rows without a time come last, as in SQL's descending
        // order.
        std::stable_sort(songs.begin(), songs.end(), [](const SongRecord &a, const SongRecord &b) {
            // True only when a has a time and b has none or an older one. Two rows without a time
            // compare as equal, and the stable sort keeps them in the order they were read.
            return a.createTime && (!b.createTime || *a.createTime > *b.createTime);
        });
        return songs;
    };
    co_return co_await db->run(job);
}

// The song row goes in first, and the id returned is the one of that insert, not of the local row.
// A record without local info leaves a stored local_song row as it is.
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

// All songs go in one transaction, so a failing row takes back those before it. Song rows use the
// conflict mode update here, while saveSongRecord uses replace; local rows use replace in both.
QCoro::Task<void> saveSongRecords(QList<SongRecord> songs)
{
    auto db = requireLibraryDatabase();
    // The list is moved into the job, and the job into the call, to avoid copying every record.
    auto job = [songs = std::move(songs)](DatabaseConnection &c) {
        const QString songTable = QStringLiteral("song");
        const QString localTable = QStringLiteral("local_song");
        for (const SongRecord &song : songs) {
            const RowValues row = songRecordToRow(song);
            // The statement's columns and its bound values both come from the same row, which
            // keeps their order in step.
            c.execute(insertSql(songTable, row, ConflictResolution::update), rowParams(row));
            if (song.localInfo) {
                const RowValues local = localSongInfoToRow(*song.localInfo);
                c.execute(
                    insertSql(localTable, local, ConflictResolution::replace), rowParams(local));
            }
        }
    };
    co_await db->transaction(std::move(job));
}

// Sets every column, so a field without a value overwrites the stored one with null. An _id that
// is not in the table changes nothing, and the local info is not written.
QCoro::Task<void> updateSongRow(SongRecord song)
{
    const QString table = QStringLiteral("song");
    auto [sql, params] = updateByIdStatement(table, songRecordToRow(song), song._id);
    co_await executeIfOpen(std::move(sql), std::move(params));
}

QCoro::Task<void> setSongStarredNow(QString itemId, QString serverId)
{
    const QString sql
        = QStringLiteral("UPDATE song SET starred = ? WHERE server_id = ? and item_id = ?");
    // The current time is local, so the mark is stored without a "Z".
    const QVariantList params{toDateText(QDateTime::currentDateTime()), serverId, itemId};
    co_await executeIfOpen(sql, params);
}

QCoro::Task<void> clearSongStarred(QString itemId, QString serverId)
{
    // Null is the stored form of "not starred": parseDateOrNull reads it as no value.
    const QString sql
        = QStringLiteral("UPDATE song SET starred = NULL WHERE server_id = ? and item_id = ?");
    const QVariantList params{serverId, itemId};
    co_await executeIfOpen(sql, params);
}

// The condition matches every song of the section, whether starred or not.
QCoro::Task<void> clearStarredMarks(QString serverId, QString sectionId)
{
    const QString sql
        = QStringLiteral("UPDATE song SET starred = NULL WHERE server_id = ? and section_id = ?");
    const QVariantList params{serverId, sectionId};
    co_await executeIfOpen(sql, params);
}

// Without a section the song is deleted by server and item id alone. The answer is the number of
// rows deleted, 0 when none matched; the local_song row is not touched.
QCoro::Task<qint64> deleteSongByItemId(
    QString itemId, std::optional<QString> sectionId, QString serverId)
{
    QString condition = QStringLiteral("server_id = ? and item_id = ?");
    QVariantList params{serverId, itemId};
    if (sectionId) {
        condition += QStringLiteral(" and section_id = ?");
        // Appended last, as its mark is the last one in the condition.
        params << *sectionId;
    }
    const QString table = QStringLiteral("song");
    co_return co_await deleteWhere(table, condition, params);
}

// Without a section the songs of all the server's sections go.
QCoro::Task<qint64> deleteSongsOfServer(QString serverId, std::optional<QString> sectionId)
{
    const QString table = QStringLiteral("song");
    co_return co_await deleteRowsOfServer(table, serverId, sectionId);
}

// deleteIn splits a long list over several statements in one transaction, so either all the listed
// songs go or none; an empty list answers 0.
QCoro::Task<qint64> deleteSongsByIds(QStringList ids)
{
    const QString table = QStringLiteral("song");
    const QString column = QStringLiteral("_id");
    co_return co_await deleteIn(table, column, ids);
}
