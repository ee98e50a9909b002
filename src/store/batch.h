#pragma once

#include "store/database_connection.h"

#include <functional>

// Statements that run in order in one transaction when committed; a failing one fails the batch
// and none of its writes survive.
class Batch
{
public:
    struct Step
    {
        QString sql;
        QVariantList params;
        std::function<void(DatabaseConnection &)> function; // set instead of sql for a native step
    };

    void execute(const QString &sql, const QVariantList &params = {})
    {
        m_steps.push_back(Step{sql, params, {}});
    }
    void insert(const QString &table, const RowValues &row,
        ConflictResolution conflict = ConflictResolution::none);
    // A step that runs code on the database thread inside the batch's transaction.
    void call(std::function<void(DatabaseConnection &)> function)
    {
        m_steps.push_back(Step{{}, {}, std::move(function)});
    }
    // "ALTER TABLE t ADD c ..." steps for a column that the table already has are left out when
    // the batch runs (older files may already hold a column a later step adds again).
    void setSkipExistingColumns(bool skip) { m_skipExistingColumns = skip; }

    const std::vector<Step> &steps() const { return m_steps; }
    bool isEmpty() const { return m_steps.empty(); }
    int size() const { return int(m_steps.size()); }

    // Runs the steps on the connection (the caller holds the transaction). Returns one result per
    // SQL step that ran.
    QList<ExecResult> runOn(DatabaseConnection &connection) const;

private:
    std::vector<Step> m_steps;
    bool m_skipExistingColumns = false;
};

// SQL of an insert of one row into a table; the column names come from the record writers.
QString insertSql(const QString &table, const RowValues &row, ConflictResolution conflict);
QVariantList rowParams(const RowValues &row);
