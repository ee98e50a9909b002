#pragma once

// The public face of the store's SQLite database. Its pieces: the row values (sql_row.h), the
// connection that lives on the database thread (database_connection.h) and the batches of
// statements run in one transaction (batch.h).
#include "store/batch.h"
#include "store/database_connection.h"
#include "store/sql_row.h"

#include <QObject>
#include <QThread>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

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

    // Reads the rows and turns each into a value with `fromRow` on the database thread: the
    // caller gets finished records and spends no time of its own on the rows.
    template <typename F>
    auto queryAs(QString sql, QVariantList params, F fromRow)
        -> QCoro::Task<QList<std::invoke_result_t<F, const SqlRow &>>>;
    // The first row so turned, or none.
    template <typename F>
    auto queryFirstAs(QString sql, QVariantList params, F fromRow)
        -> QCoro::Task<std::optional<std::invoke_result_t<F, const SqlRow &>>>;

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

// The rows of a query as values made by `fromRow`, on the calling (database) thread.
template <typename F>
auto rowsAs(const QList<SqlRow> &rows, F &&fromRow)
    -> QList<std::invoke_result_t<F, const SqlRow &>>
{
    QList<std::invoke_result_t<F, const SqlRow &>> values;
    values.reserve(rows.size());
    for (const SqlRow &row : rows)
        values.append(fromRow(row));
    return values;
}

template <typename F>
auto Database::queryAs(QString sql, QVariantList params, F fromRow)
    -> QCoro::Task<QList<std::invoke_result_t<F, const SqlRow &>>>
{
    auto job = [sql = std::move(sql), params = std::move(params), fromRow = std::move(fromRow)](
                   DatabaseConnection &c) { return rowsAs(c.query(sql, params), fromRow); };
    co_return co_await run(std::move(job));
}

template <typename F>
auto Database::queryFirstAs(QString sql, QVariantList params, F fromRow)
    -> QCoro::Task<std::optional<std::invoke_result_t<F, const SqlRow &>>>
{
    using R = std::optional<std::invoke_result_t<F, const SqlRow &>>;
    auto job = [sql = std::move(sql), params = std::move(params), fromRow = std::move(fromRow)](
                   DatabaseConnection &c) -> R {
        const QList<SqlRow> rows = c.query(sql, params);
        if (rows.isEmpty())
            return std::nullopt;
        return fromRow(rows.first());
    };
    co_return co_await run(std::move(job));
}
