/*
 * Builds and runs the SQL for the download_task table, which is both the queue's order of work and
 * the list on the downloads page. Rows become tasks through DownloadTask::fromRow and go back
 * through toRow. Pause and resume share one update helper, and picking the next task and listing
 * them all share one sort order. Values are bound as parameters, in the order of their
 * placeholders.
 */
#include "store/download/download_task_dao.h"

#include "store/tables/table_statements.h"

namespace {

// Shared so that the page lists waiting tasks in the order the queue takes them. The leading space
// is needed because the text is appended to a statement.
const QString orderByStatus = QStringLiteral(" ORDER BY download_status, create_time");

// With an id that one row is set whatever its status, and `first` and `second` are unused; without
// one, the rows in either status are set.
QCoro::Task<int> setStatus(Database &db, DownloadStatus to, std::optional<QString> id,
    DownloadStatus first, DownloadStatus second)
{
    // The statement is built before the wait: GCC 12 cannot keep a string literal's storage
    // inside a co_await expression.
    QString sql = QStringLiteral("UPDATE download_task SET download_status = ? WHERE ");
    // The new status goes first, as its placeholder in SET comes before those in WHERE.
    QVariantList params{enumPosition(to)};
    if (id) {
        sql += QStringLiteral("_id = ?");
        params << *id;
    } else {
        sql += QStringLiteral("download_status in (?, ?)");
        params << enumPosition(first) << enumPosition(second);
    }
    const ExecResult result = co_await db.execute(sql, params);
    co_return int(result.changes);
}

} // namespace

DownloadTaskDao::DownloadTaskDao(std::shared_ptr<Database> db)
    : TableAccessor(std::move(db))
{
    m_migrations = downloadTaskMigrations();
}

QCoro::Task<int> DownloadTaskDao::countTasks()
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM download_task");
    const std::optional<SqlRow> row = co_await m_db->queryFirst(sql);
    co_return row ? row->value(0).toInt() : 0;
}

QCoro::Task<std::optional<DownloadTask>> DownloadTaskDao::nextTask(QStringList skip)
{
    // A row stored as downloading is eligible too, so an interrupted transfer is not stranded.
    QString sql = QStringLiteral("SELECT * FROM download_task WHERE download_status in (?, ?)");
    QVariantList params{
        enumPosition(DownloadStatus::pending), enumPosition(DownloadStatus::downloading)};
    // The ids follow the two statuses in `params`: with two skipped tasks, four values are bound.
    if (!skip.isEmpty()) {
        sql += QStringLiteral(" AND _id NOT IN (") + marks(skip.size()) + QLatin1Char(')');
        for (const QString &id : skip)
            params << id;
    }
    sql += orderByStatus + QStringLiteral(" LIMIT 1");
    co_return co_await m_db->queryFirstAs(sql, params, DownloadTask::fromRow);
}

QCoro::Task<QList<DownloadTask>> DownloadTaskDao::allTasks()
{
    const QString sql = QStringLiteral("SELECT * FROM download_task") + orderByStatus;
    const QVariantList params;
    co_return co_await m_db->queryAs(sql, params, DownloadTask::fromRow);
}

QCoro::Task<std::optional<DownloadTask>> DownloadTaskDao::findTask(QString id)
{
    const QString sql = QStringLiteral("SELECT * FROM download_task WHERE _id = ?");
    const QVariantList params{id};
    co_return co_await m_db->queryFirstAs(sql, params, DownloadTask::fromRow);
}

QCoro::Task<int> DownloadTaskDao::insertTasks(QList<DownloadTask> tasks)
{
    Batch batch;
    const QString table = QStringLiteral("download_task");
    for (const DownloadTask &task : tasks)
        batch.insert(table, task.toRow(), ConflictResolution::ignore);
    if (batch.isEmpty())
        co_return 0;
    const QList<ExecResult> results = co_await m_db->commit(std::move(batch));
    // Ignored duplicates count too: three submitted tasks, one of them already queued, answer 3.
    co_return int(results.size());
}

QCoro::Task<bool> DownloadTaskDao::updateTask(DownloadTask task)
{
    const QString table = QStringLiteral("download_task");
    // Every column is overwritten, so the caller must clear the download address first. A row
    // deleted meanwhile is not created again; the answer is then false.
    const auto [sql, params] = updateByIdStatement(table, task.toRow(), task._id);
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes > 0;
}

QCoro::Task<bool> DownloadTaskDao::deleteTask(QString id)
{
    const QString sql = QStringLiteral("DELETE FROM download_task WHERE _id = ?");
    const QVariantList params{id};
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes > 0;
}

QCoro::Task<int> DownloadTaskDao::resumeTasks(std::optional<QString> id)
{
    co_return co_await setStatus(*m_db, DownloadStatus::pending, std::move(id),
        DownloadStatus::paused, DownloadStatus::failed);
}

QCoro::Task<int> DownloadTaskDao::pauseTasks(std::optional<QString> id)
{
    co_return co_await setStatus(*m_db, DownloadStatus::paused, std::move(id),
        DownloadStatus::pending, DownloadStatus::downloading);
}

QCoro::Task<qint64> DownloadTaskDao::deleteDownloadTasksOfServer(
    QString serverId, std::optional<QString> sectionId)
{
    // A task has no server column, so its server is found through the song table. A task without a
    // song row is therefore not matched.
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    const QString sql = QStringLiteral("DELETE FROM download_task WHERE _id IN (SELECT _id FROM "
                                       "song WHERE ")
        + condition + QLatin1Char(')');
    const ExecResult result = co_await m_db->execute(sql, params);
    co_return result.changes;
}
