/*
 * Runs SQLite work on one dedicated thread and brings the results back to awaiting coroutines. The
 * statement calls pack their SQL into a job, run() or transaction() makes it awaitable, and post()
 * queues it to a worker object living on that thread, so queue order is execution order. Opening
 * settles the schema version before it changes the journal mode. Closing queues one last job that
 * ends the thread.
 */
#include "store/database.h"

// --- Database ------------------------------------------------------------------------------

Database::Database(QObject *parent)
    : QObject(parent)
    , m_resumeContext(std::make_shared<QObject>())
    , m_connection(std::make_unique<DatabaseConnection>())
{
    startThread();
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (m_closed)
        return;
    // Set before the last job is posted: awaitables check this flag and fail at once, whereas a
    // job queued behind the quit would leave its coroutine suspended. post() itself doesn't check
    // it, so the closing job still gets through.
    m_closed = true;
    // Jobs already issued still run (they were queued before the quit), then the connection
    // closes on its own thread.
    post([](DatabaseConnection &c) {
        c.close();
        QThread::currentThread()->quit();
    });
    m_thread.wait();
    // The worker belongs to the database thread, so it is deleted only after wait() has seen that
    // thread end.
    delete std::exchange(m_worker, nullptr);
}

void Database::startThread()
{
    m_thread.setObjectName(QStringLiteral("database"));
    m_worker = new DatabaseWorker;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

void Database::post(std::function<void(DatabaseConnection &)> job)
{
    // A raw pointer is enough because close() waits for the thread before the connection member is
    // destroyed.
    DatabaseConnection *connection = m_connection.get();
    QMetaObject::invokeMethod(
        m_worker, [connection, job = std::move(job)] { job(*connection); }, Qt::QueuedConnection);
}

QCoro::Task<std::shared_ptr<Database>> Database::open(QString path, OpenOptions options)
{
    auto db = std::make_shared<Database>();
    db->m_path = path;
    auto openJob = [path](DatabaseConnection &c) {
        c.open(path);
        return c.userVersion();
    };
    const int stored = co_await db->run(openJob);

    // With version 3, a stored 0 calls onCreate(0, 3) and a stored 2 calls onUpgrade(2, 3). A
    // stored 0 without onCreate falls through to onUpgrade. A stored 5 runs an empty batch, yet 3
    // is still written.
    if (stored != options.version) {
        Batch batch;
        if (stored == 0 && options.onCreate)
            options.onCreate(batch, 0, options.version);
        else if (stored < options.version && options.onUpgrade)
            options.onUpgrade(batch, stored, options.version);
        const int version = options.version;
        // Built outside the co_await: g++ 12 destroys lambda temporaries of a co_await inside a
        // try block twice.
        auto shared = std::make_shared<Batch>(std::move(batch));
        std::function<void(DatabaseConnection &)> job = [shared, version](DatabaseConnection &c) {
            c.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
            try {
                shared->runOn(c);
                c.setUserVersion(version);
                c.executeScript(QStringLiteral("COMMIT"));
            } catch (...) {
                // SQLite ends the transaction by itself on some errors, and a ROLLBACK would then
                // fail and hide the first error.
                if (c.inTransaction())
                    c.executeScript(QStringLiteral("ROLLBACK"));
                throw;
            }
        };
        // The exception is carried out of the handler because C++ doesn't allow co_await inside a
        // catch block, and closing the file needs one.
        std::exception_ptr failure;
        try {
            co_await db->run(job);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            auto closeJob = [](DatabaseConnection &c) { c.close(); };
            co_await db->run(closeJob);
            std::rethrow_exception(failure);
        }
    }
    // Write-ahead logging only once the schema is settled: a failed upgrade leaves the file in
    // the journal mode it had.
    auto walJob = [](DatabaseConnection &c) {
        c.executeScript(QStringLiteral("PRAGMA journal_mode = WAL"));
        c.executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // 16 MB of pages: the indexes a list is paged through (a few MB each in a library of
        // 100,000 songs) stay in memory between readings, and while a sync makes them grow.
        c.executeScript(QStringLiteral("PRAGMA cache_size = -16384"));
    };
    co_await db->run(walJob);
    if (options.onOpen)
        co_await options.onOpen(*db);
    co_return db;
}

QCoro::Task<QList<SqlRow>> Database::query(QString sql, QVariantList params)
{
    auto job = [sql, params](DatabaseConnection &c) { return c.query(sql, params); };
    co_return co_await run(job);
}

QCoro::Task<std::optional<SqlRow>> Database::queryFirst(QString sql, QVariantList params)
{
    auto job = [sql, params](DatabaseConnection &c) -> std::optional<SqlRow> {
        // The whole result is read before its first row is taken, so a query without a LIMIT pays
        // for every row.
        QList<SqlRow> rows = c.query(sql, params);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    };
    co_return co_await run(job);
}

QCoro::Task<ExecResult> Database::execute(QString sql, QVariantList params)
{
    auto job = [sql, params](DatabaseConnection &c) { return c.execute(sql, params); };
    co_return co_await run(job);
}

QCoro::Task<qint64> Database::insert(QString table, RowValues row, ConflictResolution conflict)
{
    const QString sql = insertSql(table, row, conflict);
    const QVariantList params = rowParams(row);
    const ExecResult result = co_await execute(sql, params);
    co_return result.lastInsertId;
}

QCoro::Task<QList<ExecResult>> Database::commit(Batch batch)
{
    // std::function needs a copyable job, so copies share one batch through the pointer.
    auto shared = std::make_shared<Batch>(std::move(batch));
    auto job = [shared](DatabaseConnection &c) { return shared->runOn(c); };
    co_return co_await transaction(job);
}

QCoro::Task<int> Database::userVersion()
{
    auto job = [](DatabaseConnection &c) { return c.userVersion(); };
    co_return co_await run(job);
}
