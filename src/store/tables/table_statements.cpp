/*
 * Builds the pieces of SQL the table files share and runs simple updates and deletes with them.
 * Values travel as bound parameters, while table names, column names and conditions are pasted
 * into the text and so must come from the code, not from data. executeIfOpen quietly does nothing
 * without a database; the delete functions require one.
 */
#include "store/tables/table_statements.h"

#include "store/library_database.h"

// marks(3) gives "?,?,?" and marks(0) an empty text.
QString marks(qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text;
}

// Keeps each statement within kMaxIdsPerStatement ids. The last part may be shorter, and no ids
// give no parts.
QList<QStringList> chunks(const QStringList &ids)
{
    QList<QStringList> parts;
    for (qsizetype i = 0; i < ids.size(); i += kMaxIdsPerStatement)
        parts.append(ids.mid(i, kMaxIdsPerStatement));
    return parts;
}

std::pair<QString, QVariantList> updateByIdStatement(
    const QString &table, const RowValues &row, const QString &id)
{
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : row) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    // The id is bound last because the WHERE mark follows all the SET marks.
    params << id;
    return {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
            + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE _id = ?"),
        params};
}

// Replaces what both arguments held instead of adding to it, so further conditions must be
// appended after this call.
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

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call is a named local.

QCoro::Task<void> executeIfOpen(QString sql, QVariantList params)
{
    auto db = libraryDatabase();
    // Ends as a success: the caller cannot tell that nothing was written.
    if (!db)
        co_return;
    co_await db->execute(sql, params);
}

QCoro::Task<qint64> deleteWhere(QString table, QString condition, QVariantList params)
{
    auto db = requireLibraryDatabase();
    const QString sql
        = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + condition;
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

QCoro::Task<qint64> deleteIn(QString table, QString column, QStringList ids)
{
    auto db = requireLibraryDatabase();
    // An empty list would give "in ()", so it is answered here without a statement.
    if (ids.isEmpty())
        co_return 0;
    // The chunks run in one transaction and their counts are added up: a failure in a later chunk
    // also brings back the rows of the earlier ones.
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

QCoro::Task<qint64> deleteRowsOfServer(
    QString table, QString serverId, std::optional<QString> sectionId)
{
    QString condition;
    QVariantList params;
    serverCondition(condition, params, serverId, sectionId);
    co_return co_await deleteWhere(table, condition, params);
}
