#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
        QHash<QString, int> index;
    };

    SqlRow() = default;
    SqlRow(std::shared_ptr<const Columns> columns, QVariantList values)
        : m_columns(std::move(columns))
        , m_values(std::move(values))
    {
    }

    bool contains(const QString &column) const
    {
        return m_columns && m_columns->index.contains(column);
    }
    // The value of a column; a null QVariant for SQL NULL and for a column the row lacks.
    QVariant value(const QString &column) const
    {
        if (!m_columns)
            return {};
        const auto it = m_columns->index.constFind(column);
        return it == m_columns->index.constEnd() ? QVariant() : m_values.at(it.value());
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

enum class ConflictResolution { none, replace, ignore };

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

    QList<SqlRow> query(const QString &sql, const QVariantList &params = {});
    ExecResult execute(const QString &sql, const QVariantList &params = {});
    // Runs SQL text that may hold several statements and takes no parameters.
    void executeScript(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    QStringList columnsOf(const QString &table);
    bool inTransaction() const;

    // How many statements the cache holds (tests).
    int cachedStatements() const { return int(m_cache.size()); }

private:
    sqlite3_stmt *prepare(const QString &sql, bool &cached);
    void bindAll(sqlite3_stmt *stmt, const QVariantList &params);
    [[noreturn]] void fail(const QString &context, int code);
    void clearCache();

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
};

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

class DatabaseWorker : public QObject
{
    Q_OBJECT
};

// The SQLite database behind the store. Every statement runs on one database thread of its own
// in the order issued; callers on the event loop await the results, so a write of 100,000 rows
// never blocks the window. Work that needs a transaction is handed over whole (a batch or a job),
// so a transaction never stays open across an await on anything else.
class Database : public QObject
{
    Q_OBJECT
public:
    // Fills a batch for the versioned open: create (old version 0) or upgrade.
    using SchemaCallback = std::function<void(Batch &batch, int oldVersion, int newVersion)>;
    using OpenCallback = std::function<QCoro::Task<void>(Database &db)>;

    struct OpenOptions
    {
        int version = 0;
        SchemaCallback onCreate;
        SchemaCallback onUpgrade;
        OpenCallback onOpen;
    };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Opens the file; when its stored version differs from `options.version`, runs the create
    // (stored 0) or upgrade (below) batch and stores the version, all in one exclusive
    // transaction. A stored version above runs no batch. A failing statement rolls everything
    // back, closes the file and throws.
    static QCoro::Task<std::shared_ptr<Database>> open(QString path, OpenOptions options);

    QString path() const { return m_path; }

    // Runs the jobs already issued, closes the file and stops the database thread; the caller
    // waits for that. The owner calls it at the time it chooses (the destructor does it when
    // the owner did not). Calls issued afterwards fail with a DatabaseError.
    void close();
    bool isClosed() const { return m_closed; }

    QCoro::Task<QList<SqlRow>> query(QString sql, QVariantList params = {});
    QCoro::Task<std::optional<SqlRow>> queryFirst(QString sql, QVariantList params = {});
    QCoro::Task<ExecResult> execute(QString sql, QVariantList params = {});
    QCoro::Task<qint64> insert(
        QString table, RowValues row, ConflictResolution conflict = ConflictResolution::none);
    // Runs the batch in one transaction; one result per SQL step.
    QCoro::Task<QList<ExecResult>> commit(Batch batch);
    QCoro::Task<int> userVersion();

    // Runs `job(connection)` on the database thread and awaits its result. Jobs run in the order
    // issued, between the other statements of this database.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F, DatabaseConnection &>>;
    // The same inside one transaction (rolled back when the job throws).
    template <typename F>
    auto transaction(F job) -> QCoro::Task<std::invoke_result_t<F, DatabaseConnection &>>;

private:
    template <typename R> class Call;

    void post(std::function<void(DatabaseConnection &)> job);
    void startThread();

    QString m_path;
    // Awaiters resume through this object: it stays while one of their results is on its way,
    // so a result that arrives after the Database is gone still resumes its awaiter.
    std::shared_ptr<QObject> m_resumeContext;
    QThread m_thread;
    DatabaseWorker *m_worker = nullptr;
    bool m_closed = false;
    std::unique_ptr<DatabaseConnection> m_connection;
};

// The awaitable of one job: the job runs on the database thread, the result is kept in the
// awaiter (which lives in the suspended coroutine's frame) and the coroutine resumes on the
// thread of the Database object, also when that object is destroyed meanwhile. On a closed
// database the awaiter does not suspend and fails.
template <typename R> class Database::Call
{
public:
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

    Call(Database *db, std::function<R(DatabaseConnection &)> job)
        : m_db(db)
        , m_job(std::move(job))
    {
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        if (m_db->m_closed) {
            m_error = std::make_exception_ptr(DatabaseError(QStringLiteral("database is closed")));
            return false;
        }
        m_db->post([this, handle, context = m_db->m_resumeContext](DatabaseConnection &connection) {
            try {
                if constexpr (std::is_void_v<R>) {
                    m_job(connection);
                    m_value.emplace();
                } else {
                    m_value.emplace(m_job(connection));
                }
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context.get(), [handle, context] { handle.resume(); }, Qt::QueuedConnection);
        });
        return true;
    }
    R await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_value);
    }

private:
    Database *m_db;
    std::function<R(DatabaseConnection &)> m_job;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

template <typename F>
auto Database::run(F job) -> QCoro::Task<std::invoke_result_t<F, DatabaseConnection &>>
{
    using R = std::invoke_result_t<F, DatabaseConnection &>;
    // Named, not a temporary: g++ 12 may destroy temporaries of a co_await expression twice.
    Call<R> call(this, std::move(job));
    if constexpr (std::is_void_v<R>)
        co_await call;
    else
        co_return co_await call;
}

template <typename F>
auto Database::transaction(F job) -> QCoro::Task<std::invoke_result_t<F, DatabaseConnection &>>
{
    using R = std::invoke_result_t<F, DatabaseConnection &>;
    auto wrapped = [job = std::move(job)](DatabaseConnection &c) mutable -> R {
        c.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if constexpr (std::is_void_v<R>) {
                job(c);
                c.executeScript(QStringLiteral("COMMIT"));
            } else {
                R result = job(c);
                c.executeScript(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            if (c.inTransaction())
                c.executeScript(QStringLiteral("ROLLBACK"));
            throw;
        }
    };
    Call<R> call(this, std::move(wrapped));
    if constexpr (std::is_void_v<R>)
        co_await call;
    else
        co_return co_await call;
}
