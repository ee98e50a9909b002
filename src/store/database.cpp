#include "store/database.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Statements kept prepared; id lists of varying length would otherwise grow the cache forever.
constexpr int kStatementCacheLimit = 64;

QString engineText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}

} // namespace

DatabaseConnection::~DatabaseConnection()
{
    close();
}

void DatabaseConnection::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("open %1: %2").arg(path, text), rc);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // A busy file (another process checkpointing) is waited for instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
}

void DatabaseConnection::close()
{
    clearCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void DatabaseConnection::clearCache()
{
    for (sqlite3_stmt *stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
}

void DatabaseConnection::fail(const QString &context, int code)
{
    throw DatabaseError(
        QStringLiteral("%1 (code %2), sql: %3").arg(engineText(m_db)).arg(code).arg(context), code);
}

sqlite3_stmt *DatabaseConnection::prepare(const QString &sql, bool &cached)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"));
    if (sqlite3_stmt *stmt = m_cache.value(sql)) {
        cached = true;
        return stmt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(
        m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
    if (!stmt) // only white space or a comment
        throw DatabaseError(QStringLiteral("empty statement: %1").arg(sql));
    if (m_cache.size() >= kStatementCacheLimit)
        clearCache();
    m_cache.insert(sql, stmt);
    cached = true;
    return stmt;
}

void DatabaseConnection::bindAll(sqlite3_stmt *stmt, const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw DatabaseError(
            QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, pos);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, pos, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, pos, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(
                    stmt, pos, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, pos, text.constData(), sqlite3_uint64(text.size()),
                    SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_sql(stmt)), rc);
    }
}

namespace {

// Resets the statement however the step ends, so a cached statement never stays busy.
struct StatementReset
{
    sqlite3_stmt *stmt;
    ~StatementReset()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
            sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

} // namespace

QList<SqlRow> DatabaseConnection::query(const QString &sql, const QVariantList &params)
{
    bool cached = false;
    sqlite3_stmt *stmt = prepare(sql, cached);
    StatementReset reset{stmt};
    bindAll(stmt, params);
    const int count = sqlite3_column_count(stmt);
    auto columns = std::make_shared<SqlRow::Columns>();
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        columns->names.append(name);
        // A join may name a column twice (a._id, b._id): the first one wins, as in the select list.
        if (!columns->index.contains(name))
            columns->index.insert(name, i);
    }
    QList<SqlRow> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(sql, rc);
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(columnValue(stmt, i));
        rows.append(SqlRow(columns, std::move(values)));
    }
    return rows;
}

ExecResult DatabaseConnection::execute(const QString &sql, const QVariantList &params)
{
    bool cached = false;
    sqlite3_stmt *stmt = prepare(sql, cached);
    StatementReset reset{stmt};
    bindAll(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        fail(sql, rc);
    return ExecResult{sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

void DatabaseConnection::executeScript(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"));
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : engineText(m_db);
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("%1 (code %2), sql: %3").arg(text).arg(rc).arg(sql), rc);
    }
}

int DatabaseConnection::userVersion()
{
    const QList<SqlRow> rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

void DatabaseConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the version is an integer of ours.
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

QStringList DatabaseConnection::columnsOf(const QString &table)
{
    QStringList names;
    const QList<SqlRow> rows
        = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (const SqlRow &row : rows)
        names.append(row.value(0).toString());
    return names;
}

bool DatabaseConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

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
    QList<ExecResult> results;
    for (const Step &step : m_steps) {
        if (step.function) {
            step.function(connection);
            continue;
        }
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
    m_closed = true;
    // Jobs already issued still run (they were queued before the quit), then the connection
    // closes on its own thread.
    post([](DatabaseConnection &c) {
        c.close();
        QThread::currentThread()->quit();
    });
    m_thread.wait();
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
                if (c.inTransaction())
                    c.executeScript(QStringLiteral("ROLLBACK"));
                throw;
            }
        };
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
    auto shared = std::make_shared<Batch>(std::move(batch));
    auto job = [shared](DatabaseConnection &c) { return shared->runOn(c); };
    co_return co_await transaction(job);
}

QCoro::Task<int> Database::userVersion()
{
    auto job = [](DatabaseConnection &c) { return c.userVersion(); };
    co_return co_await run(job);
}
