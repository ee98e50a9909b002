/*
 * Keeps per-song local state in "local_song" and converts it between rows and LocalSongInfo. The
 * same column names appear in the reader, the writer and the select list for joins, so a new
 * column has to be added to all of them. Saving replaces a whole row, while loadLocalInfo supplies
 * an empty info in memory when no row is stored. Lookups and deletes for lists of ids work on the
 * song's key, which is also the key here.
 */
#include "store/tables/local_song_table.h"

#include "store/library_database.h"
#include "store/tables/row_columns.h"
#include "store/tables/table_statements.h"

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

LocalSongInfo localSongInfoFromColumns(const SqlRow &row, const QString &id)
{
    LocalSongInfo info;
    // The key comes from the caller because localSongColumns leaves "_id" out of its list; a
    // joined row does not offer the local table's own key.
    info._id = id;
    info.cachedFilePath = optionalText(row, QStringLiteral("cached_file_path"));
    info.recommendDate = optionalText(row, QStringLiteral("recommend_date"));
    info.lastQueueOrder = optionalInt(row, QStringLiteral("last_queue_order"));
    info.lastQueueIndices = optionalInt(row, QStringLiteral("last_queue_indices"));
    info.lyricOffset = optionalInt(row, QStringLiteral("lyric_offset"));
    info.savedLyrics = optionalText(row, QStringLiteral("saved_lyrics"));
    info.lastPlayProgress = optionalInt(row, QStringLiteral("last_play_progress"));
    // A null, as from a song without a local row, counts as 0 and so means lyrics are not
    // disabled; any other number than 0 reads as true.
    info.lyricsDisabled = optionalInt(row, QStringLiteral("lyrics_disabled")).value_or(0) != 0;
    return info;
}

LocalSongInfo localSongInfoFromRow(const SqlRow &row)
{
    return localSongInfoFromColumns(row, requiredText(row, QStringLiteral("_id")));
}

RowValues localSongInfoToRow(const LocalSongInfo &i)
{
    return {
        {QStringLiteral("_id"), i._id},
        {QStringLiteral("cached_file_path"), textOrNull(i.cachedFilePath)},
        {QStringLiteral("recommend_date"), textOrNull(i.recommendDate)},
        {QStringLiteral("last_queue_order"), intOrNull(i.lastQueueOrder)},
        {QStringLiteral("last_queue_indices"), intOrNull(i.lastQueueIndices)},
        {QStringLiteral("lyric_offset"), intOrNull(i.lyricOffset)},
        {QStringLiteral("saved_lyrics"), textOrNull(i.savedLyrics)},
        {QStringLiteral("last_play_progress"), intOrNull(i.lastPlayProgress)},
        {QStringLiteral("lyrics_disabled"), i.lyricsDisabled ? 1 : 0},
    };
}

QString localSongColumns(const QString &alias)
{
    // These must be the names that localSongInfoFromColumns reads. "_id" is absent so that it
    // cannot clash with the song's own "_id" in a join.
    static const char *const columns[]
        = {"cached_file_path", "recommend_date", "last_queue_order", "last_queue_indices",
            "lyric_offset", "saved_lyrics", "last_play_progress", "lyrics_disabled"};
    QStringList parts;
    for (const char *column : columns)
        parts << alias + QLatin1Char('.') + QLatin1String(column);
    return parts.join(QLatin1Char(','));
}

QCoro::Task<std::optional<LocalSongInfo>> findLocalSongInfo(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM local_song WHERE _id = ?");
    const QVariantList params{id};
    co_return co_await db->queryFirstAs(sql, params, localSongInfoFromRow);
}

QCoro::Task<qint64> saveLocalSongInfo(LocalSongInfo info)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("local_song");
    const RowValues row = localSongInfoToRow(info);
    // The row holds every column, with null for an empty field, so replacing also erases stored
    // values the info lacks. To change a single field, start from the stored info, for example one
    // obtained through loadLocalInfo.
    co_return co_await db->insert(table, row, ConflictResolution::replace);
}

QCoro::Task<void> saveLocalSongInfos(QList<LocalSongInfo> infos)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("local_song");
    co_await writeRecords(
        db, table, std::move(infos), localSongInfoToRow, ConflictResolution::replace);
}

QCoro::Task<SongRecord> loadLocalInfo(SongRecord song)
{
    // An info already on the song wins over the table, so values set in memory are not overwritten
    // by older stored ones.
    if (song.localInfo)
        co_return song;
    const QString id = song._id;
    std::optional<LocalSongInfo> info = co_await findLocalSongInfo(id);
    // A song that has no row still leaves with an info, so callers can read localInfo after this
    // without testing it.
    if (!info) {
        info = LocalSongInfo();
        info->_id = id;
    }
    song.localInfo = info;
    co_return song;
}

QCoro::Task<QList<LocalSongInfo>> localSongInfosByIds(QStringList ids)
{
    auto db = requireLibraryDatabase();
    auto job = [ids](DatabaseConnection &c) {
        QList<LocalSongInfo> infos;
        // SQLite limits the number of bound parameters in a statement, so a long id list is
        // queried in parts and the results are appended. With no ORDER BY, the infos need not
        // follow the order of ids, and an id without a row adds nothing. Callers should match
        // results by _id and not by position.
        for (const QStringList &part : chunks(ids)) {
            QVariantList params;
            for (const QString &id : part)
                params << id;
            infos += rowsAs(c.query(QStringLiteral("SELECT * FROM local_song WHERE _id IN (%1)")
                                        .arg(marks(part.size())),
                                params),
                localSongInfoFromRow);
        }
        return infos;
    };
    co_return co_await db->run(job);
}

QCoro::Task<qint64> deleteLocalSongInfos(QStringList ids)
{
    const QString table = QStringLiteral("local_song");
    const QString column = QStringLiteral("_id");
    co_return co_await deleteIn(table, column, ids);
}

QCoro::Task<qint64> deleteAllLocalSongInfos()
{
    auto db = requireLibraryDatabase();
    const ExecResult result = co_await db->execute(QStringLiteral("DELETE FROM local_song"));
    co_return result.changes;
}
