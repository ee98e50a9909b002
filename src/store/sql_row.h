#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// An error of the SQLite engine (or of reading a row into a record), with the engine's text.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    int code() const { return m_code; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_code;
};

// One result row: the column names are shared by every row of one query.
class SqlRow
{
public:
    struct Columns
    {
        QStringList names;
        // The place of a column: the first of that name (a join may name a column twice: a._id,
        // b._id), or -1. A scan of the few names, those of another length passed over at once,
        // is several times faster than hashing the name at every reading of a value.
        int indexOf(const QString &column) const
        {
            const qsizetype size = column.size();
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QString &name = names.at(i);
                if (name.size() == size && name == column)
                    return int(i);
            }
            return -1;
        }
    };

    SqlRow() = default;
    SqlRow(std::shared_ptr<const Columns> columns, QVariantList values)
        : m_columns(std::move(columns))
        , m_values(std::move(values))
    {
    }

    bool contains(const QString &column) const
    {
        return m_columns && m_columns->indexOf(column) >= 0;
    }
    // The value of a column; a null QVariant for SQL NULL and for a column the row lacks.
    QVariant value(const QString &column) const
    {
        if (!m_columns)
            return {};
        const int at = m_columns->indexOf(column);
        return at < 0 ? QVariant() : m_values.at(at);
    }
    QVariant value(int index) const { return m_values.value(index); }
    int size() const { return int(m_values.size()); }
    QStringList columns() const { return m_columns ? m_columns->names : QStringList(); }

private:
    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

// Column name and value pairs, in column order, as a record's row writer makes them.
using RowValues = std::vector<std::pair<QString, QVariant>>;

struct ExecResult
{
    qint64 changes = 0;
    qint64 lastInsertId = 0;
    bool operator==(const ExecResult &) const = default;
};

// What an insert does with a row that has the key of a stored one: fail, replace the stored
// row (a new row id), keep the stored row, or give the stored row the new values (its row id
// stays, and its update triggers fire instead of its delete and insert triggers).
enum class ConflictResolution { none, replace, ignore, update };
