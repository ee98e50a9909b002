#pragma once

#include "store/sql_row.h"

#include <optional>
#include <vector>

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
        std::vector<int> m_writes; // name ids, as in Access
        bool m_schema = false;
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

    // The first value of the first row of a count query. Kept until something it reads
    // changes, so the later pages of one list, and its readings after a write elsewhere (a play
    // count, a cached file), do not count its rows again. What a statement reads and writes is
    // learnt when it is prepared: the tables and columns it reads, the tables it inserts into
    // or deletes from and the columns it updates (its triggers' writes included). A kept value
    // goes with a row inserted into or deleted from a table it reads, an update of a column it
    // reads, a change of the schema and any commit of another connection.
    qint64 cachedCount(const QString &sql, const QVariantList &params);
    // The kept value of that count, none when it is not kept or what it reads has changed;
    // and a value found another way, kept as `cachedCount` keeps its own.
    std::optional<qint64> knownCount(const QString &sql, const QVariantList &params);
    void keepCount(const QString &sql, const QVariantList &params, qint64 value);
    // A statement with its values as one text, for keys of values kept about it.
    static QString statementKey(const QString &sql, const QVariantList &params);
    // Values a caller keeps under a key of its own, valid as long as what the statement
    // `dependsOn` reads is unchanged (as for a kept count).
    std::optional<QVariantList> keptValues(const QString &key);
    void keepValues(const QString &key, QVariantList values, const QString &dependsOn);

    int userVersion();
    void setUserVersion(int version);
    QStringList columnsOf(const QString &table);
    bool inTransaction() const;

    // How many statements the cache holds (tests).
    int cachedStatements() const { return int(m_cache.size()); }

private:
    // What a statement reads and writes: ids of the names "table" and "table.column".
    struct Access
    {
        std::vector<int> reads;
        std::vector<int> writes;
        bool schema = false; // it changes the schema (or does something else unknown)
    };
    struct Prepared
    {
        sqlite3_stmt *stmt = nullptr;
        Access access;
    };
    static int authorize(void *self, int action, const char *first, const char *second,
        const char *database, const char *trigger);
    int nameId(const QString &name);
    void noteAccess(Access &access, bool read, const char *table, const char *column);
    // Marks what a statement writes as changed.
    void touch(const Access &access);
    const Prepared &prepare(const QString &sql);
    void bindAll(sqlite3_stmt *stmt, const QVariantList &params);
    void bindValue(sqlite3_stmt *stmt, int position, const QVariant &value);
    ExecResult step(sqlite3_stmt *stmt, const QString &context);
    [[noreturn]] void fail(const QString &context, int code);
    void clearCache();

    sqlite3 *m_db = nullptr;
    QHash<QString, Prepared> m_cache;
    // The access being learnt while a statement is prepared (none otherwise).
    Access *m_learning = nullptr;
    // Every name a statement read or wrote, and how often it was written.
    QHash<QString, int> m_names;
    std::vector<qint64> m_versions;
    qint64 m_schemaVersion = 0;
    struct KeptEntry
    {
        qint64 schemaVersion = 0;
        qint64 dataVersion = 0;
        std::vector<std::pair<int, qint64>> reads; // name id, its version when kept
        QVariantList values;
    };
    QHash<QString, KeptEntry> m_kept;
    // The commits of other connections, as of now.
    qint64 dataVersion();
};
