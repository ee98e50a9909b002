/*
 * Raises a stored song's play count in place, then reads the row back so that the caller gets the
 * updated record.
 */
#include "store/song_play_count.h"

#include "store/library_database.h"
#include "store/library_store.h"
#include "store/store_records.h"

QCoro::Task<std::optional<SongRecord>> countSongPlay(QString rowId, QDateTime when)
{
    auto db = requireLibraryDatabase();
    // NULL + 1 would stay NULL in SQL; coalesce makes the first play count 1.
    const QString sql = QStringLiteral(
        "UPDATE song SET play_count = coalesce(play_count, 0) + 1, last_play_time = ? "
        "WHERE _id = ?");
    const QVariantList params{toDateText(when), rowId};
    const ExecResult result = co_await db->execute(sql, params);
    if (result.changes == 0)
        co_return std::nullopt;
    co_return co_await songRecordById(rowId);
}
