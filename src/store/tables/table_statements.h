#pragma once

#include "store/database.h"

#include <QCoroTask>

#include <optional>
#include <utility>

// Statement pieces that the table files share. Every value is a bound parameter; table and
// column names are the store's own.

// SQLite's limit of bound values in one statement is 32766 here; id lists are cut well below it.
constexpr int kMaxIdsPerStatement = 500;
// "?,?,…" with `count` marks, for an IN list of bound values.
QString marks(qsizetype count);
// Id lists cut to at most kMaxIdsPerStatement bound values per statement.
QList<QStringList> chunks(const QStringList &ids);
// "UPDATE <table> SET <column> = ?, ... WHERE _id = ?" for every column of the row, and its
// values followed by the id.
std::pair<QString, QVariantList> updateByIdStatement(
    const QString &table, const RowValues &row, const QString &id);
// "server_id = ?" and, with a section, " and section_id = ?", with their values.
void serverCondition(QString &condition, QVariantList &params, const QString &serverId,
    const std::optional<QString> &sectionId);

// Runs the statement on the open library database; does nothing while none is open.
QCoro::Task<void> executeIfOpen(QString sql, QVariantList params);
// On the open library database (a DatabaseError without one): deletes the rows matching the
// condition; deletes the rows whose column is in the list, in chunks, in one transaction.
// Each answers the number of rows deleted.
QCoro::Task<qint64> deleteWhere(QString table, QString condition, QVariantList params);
QCoro::Task<qint64> deleteIn(QString table, QString column, QStringList ids);
// The rows of one server, or of one of its sections.
QCoro::Task<qint64> deleteRowsOfServer(
    QString table, QString serverId, std::optional<QString> sectionId);
// Writes one row per record in one transaction; the rows are made from the records on the
// database thread.
template <typename T, typename F>
QCoro::Task<void> writeRecords(std::shared_ptr<Database> db, QString table, QList<T> records,
    F toRow, ConflictResolution conflict)
{
    auto job = [table = std::move(table), records = std::move(records), toRow = std::move(toRow),
                   conflict](DatabaseConnection &c) {
        for (const T &record : records) {
            const RowValues row = toRow(record);
            c.execute(insertSql(table, row, conflict), rowParams(row));
        }
    };
    co_await db->transaction(std::move(job));
}
