#pragma once

#include "store/sql_row.h"

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The connection as seen on the database thread. Only code that the binding runs on that thread
// (jobs given to `Database::run`, batch functions) touches it.
class DatabaseConnection
{
public:
    DatabaseConnection() = default;
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;
    ~DatabaseConnection();

    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // A statement prepared once for many rows of a bulk write: no SQL text is hashed or looked up
    // per row. It is finalised with the object and must not outlive its connection.
    class Statement
    {
    public:
        Statement() = default;
        Statement(Statement &&other) noexcept;
        Statement &operator=(Statement &&other) noexcept;
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        ~Statement();
        bool isValid() const { return m_stmt != nullptr; }

    private:
        friend class DatabaseConnection;
        sqlite3_stmt *m_stmt = nullptr;
        // The texts of the row being run, in UTF-8: SQLite reads them in place.
        QByteArray m_texts;
    };
    Statement prepareStatement(const QString &sql);
    // Runs the statement with the row's values in column order.
    ExecResult execute(Statement &statement, const RowValues &row);

    QList<SqlRow> query(const QString &sql, const QVariantList &params = {});
    ExecResult execute(const QString &sql, const QVariantList &params = {});
    // Runs SQL text that may hold several statements and takes no parameters.
    void executeScript(const QString &sql);

    // The first value of the first row of a count query. Kept until the database changes (a
    // write of this connection or a commit of another), so the later pages of one list do not
    // count its rows again.
    qint64 cachedCount(const QString &sql, const QVariantList &params);
    // The kept value of that count, none when it is not kept or the database has changed;
    // and a value found another way, kept as `cachedCount` keeps its own.
    std::optional<qint64> knownCount(const QString &sql, const QVariantList &params);
    void keepCount(const QString &sql, const QVariantList &params, qint64 value);
    // A statement with its values as one text, for keys of values kept about it.
    static QString statementKey(const QString &sql, const QVariantList &params);
    // Values a caller keeps under a key of its own, valid as long as the counts are: none once
    // the database has changed since they were kept.
    std::optional<QVariantList> keptValues(const QString &key);
    void keepValues(const QString &key, QVariantList values);

    int userVersion();
    void setUserVersion(int version);
    QStringList columnsOf(const QString &table);
    bool inTransaction() const;

    // How many statements the cache holds (tests).
    int cachedStatements() const { return int(m_cache.size()); }

private:
    sqlite3_stmt *prepare(const QString &sql, bool &cached);
    void bindAll(sqlite3_stmt *stmt, const QVariantList &params);
    void bindValue(sqlite3_stmt *stmt, int position, const QVariant &value);
    ExecResult step(sqlite3_stmt *stmt, const QString &context);
    [[noreturn]] void fail(const QString &context, int code);
    void clearCache();

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
    struct KeptEntry
    {
        qint64 changes = 0;
        qint64 dataVersion = 0;
        QVariantList values;
    };
    QHash<QString, KeptEntry> m_kept;
    // This connection's changes and the commits of others, as of now.
    std::pair<qint64, qint64> changeMarks();
};
