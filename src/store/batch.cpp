/*
 * Writes INSERT statements with bound values and runs a batch's steps in order on one connection.
 * insertSql() and rowParams() walk the row in the same order, which is what pairs each "?" with
 * its value. runOn() opens no transaction itself.
 */
#include "store/batch.h"

#include <QRegularExpression>

// A row of id and title for table song with ignore gives "INSERT OR IGNORE INTO song (id,title)
// VALUES (?,?)". Names are inserted unquoted, so they must be plain identifiers.
QString insertSql(const QString &table, const RowValues &row, ConflictResolution conflict)
{
    QString sql = QStringLiteral("INSERT ");
    if (conflict == ConflictResolution::replace)
        sql += QStringLiteral("OR REPLACE ");
    else if (conflict == ConflictResolution::ignore)
        sql += QStringLiteral("OR IGNORE ");
    sql += QStringLiteral("INTO ") + table + QStringLiteral(" (");
    QString marks;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) {
            sql += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        sql += row[i].first;
        marks += QLatin1Char('?');
    }
    sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    if (conflict == ConflictResolution::update) {
        // Any key the row shares with a stored one: that row takes every value of this one.
        sql += QStringLiteral(" ON CONFLICT DO UPDATE SET ");
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                sql += QLatin1Char(',');
            sql += row[i].first + QStringLiteral(" = excluded.") + row[i].first;
        }
    }
    return sql;
}

QVariantList rowParams(const RowValues &row)
{
    QVariantList params;
    params.reserve(qsizetype(row.size()));
    for (const auto &column : row)
        params.append(column.second);
    return params;
}

void Batch::insert(const QString &table, const RowValues &row, ConflictResolution conflict)
{
    execute(insertSql(table, row, conflict), rowParams(row));
}

QList<ExecResult> Batch::runOn(DatabaseConnection &connection) const
{
    static const QRegularExpression addColumn(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ADD\s+(?:COLUMN\s+)?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Holds results of executed statements only. Function steps and skipped columns add none, so
    // positions can differ from those of the steps: statement, function, statement gives two
    // results.
    QList<ExecResult> results;
    for (const Step &step : m_steps) {
        if (step.function) {
            step.function(connection);
            continue;
        }
        // Lets a schema change be run again. "ALTER TABLE song ADD year" captures song and year;
        // quoted names do not match and are executed. Columns are looked up at each step, so one
        // added earlier in the batch counts.
        if (m_skipExistingColumns) {
            const QRegularExpressionMatch m = addColumn.match(step.sql);
            if (m.hasMatch()
                && connection.columnsOf(m.captured(1)).contains(m.captured(2), Qt::CaseInsensitive))
                continue;
        }
        results.append(connection.execute(step.sql, step.params));
    }
    return results;
}
