/*
 * Stores the play queue in two columns of local_song and rebuilds it by joining those rows to
 * song. The queue has no table of its own, so old positions must be wiped before new ones are
 * numbered, or songs from both queues would come back mixed.
 */
#include "store/queue/last_queue_rows.h"

#include "store/library_database.h"
#include "store/store_records.h"

QCoro::Task<void> saveLastQueueRows(QStringList ids, QList<qsizetype> order)
{
    auto db = requireLibraryDatabase();
    Batch batch;
    batch.execute(
        QStringLiteral("UPDATE local_song SET last_queue_order = NULL, last_queue_indices = NULL"));
    const QString sql = QStringLiteral(
        "UPDATE local_song SET last_queue_order = ?, last_queue_indices = ? WHERE _id = ?");
    // Stops at the shorter list. An id that occurs twice keeps its later position, since the
    // second update overwrites the first.
    for (qsizetype j = 0; j < ids.size() && j < order.size(); ++j)
        batch.execute(sql, {qint64(j), qint64(order.at(j)), ids.at(j)});
    co_await db->commit(std::move(batch));
}

QCoro::Task<QList<SongRecord>> lastQueueSongs()
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a inner join local_song b on a._id = b._id where 1 = 1")
        + QStringLiteral(" and b.last_queue_order is not null order by b.last_queue_order");
    const QVariantList params;
    co_return co_await db->queryAs(sql, params, songRecordFromRow);
}
