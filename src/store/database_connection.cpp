/*
 * Runs SQL on one SQLite connection and remembers query results until something they read changes.
 * While a statement is prepared, the authorizer callback records into m_learning which tables and
 * columns it reads and writes; each such name has a counter in m_versions. Running a statement
 * raises the counters of what it writes, and a kept value stores the counters of what it reads, so
 * a later lookup only compares numbers. Ordinary SQL goes through a bounded cache of prepared
 * statements, while bulk writes hold a Statement of their own outside it. Errors surface as
 * DatabaseError, and open must succeed before anything is prepared.
 */
#include "store/database_connection.h"

#include "store/short_keyword_tokenizer.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Statements kept prepared; id lists of varying length would otherwise grow the cache forever.
constexpr int kStatementCacheLimit = 64;

// SQLite overwrites this message with the outcome of later calls on the connection, so it has to
// be read straight after the call that failed.
QString engineText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}

} // namespace

DatabaseConnection::~DatabaseConnection()
{
    close();
}

// An open connection is closed first, so calling this again switches to the other file. m_db is
// set only after SQLite has opened the file, which keeps isOpen false when that step fails.
void DatabaseConnection::open(const QString &path)
{
    // SQLite counts its memory under one process-wide lock at every allocation unless told not
    // to, before its first use; nothing here reads the count. Later calls change nothing.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured)
    close();
    sqlite3 *db = nullptr;
    // NOMUTEX drops SQLite's own lock on the connection, so two threads must not use it at the
    // same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message is copied from it
        // before the close, which the handle still needs; without a handle only the general text
        // for the code is left.
        const QString text
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("open %1: %2").arg(path, text), rc);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // A busy file (another process checkpointing) is waited for instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
    // Tells what each statement reads and writes while it is prepared; allows everything.
    sqlite3_set_authorizer(m_db, &DatabaseConnection::authorize, this);
    // A row replaced on a conflict fires its delete triggers: the indexes that triggers keep
    // (the songs' keyword index) drop the replaced row.
    executeScript(QStringLiteral("PRAGMA recursive_triggers = ON"));
    // The songs' short-keyword index tokenizes through the app's own tokenizer: every
    // connection that may write song rows needs it.
    registerShortGramTokenizer(m_db);
}

// Cached statements are finalised before the connection goes, and kept values are dropped because
// they describe the old file. m_names and m_versions stay, so ids handed out earlier still index a
// valid counter. Closing twice does no harm, as m_db is null the second time.
void DatabaseConnection::close()
{
    clearCache();
    m_kept.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void DatabaseConnection::clearCache()
{
    for (const Prepared &prepared : std::as_const(m_cache))
        sqlite3_finalize(prepared.stmt);
    m_cache.clear();
}

// Gives a name its id on first sight: the index of its counter in m_versions. Ids run from 0
// without gaps and no name is removed, so the size of m_versions is the next free id and both
// containers must grow together.
int DatabaseConnection::nameId(const QString &name)
{
    const auto it = m_names.constFind(name);
    if (it != m_names.constEnd())
        return *it;
    const int id = int(m_versions.size());
    m_names.insert(name, id);
    m_versions.push_back(0);
    return id;
}

// Example: "SELECT count(*) FROM songs" reads only "songs", while "SELECT title FROM songs" reads
// "songs" and "songs.title". An insert writes "songs" and so affects both; "UPDATE songs SET title
// = ?" writes "songs.title" alone and leaves the count valid. Names are put in lower case because
// SQL ignores their case, and each id is listed once.
void DatabaseConnection::noteAccess(
    Access &access, bool read, const char *table, const char *column)
{
    std::vector<int> &ids = read ? access.reads : access.writes;
    auto add = [&](const QString &name) {
        const int id = nameId(name);
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    const QString tableName = QString::fromUtf8(table ? table : "").toLower();
    // A read names the table too (a count reads no column of it): rows inserted or deleted
    // change what it reads. An update names its columns alone.
    if (read || !column)
        add(tableName);
    if (column && *column)
        add(tableName + QLatin1Char('.') + QString::fromUtf8(column).toLower());
}

int DatabaseConnection::authorize(void *self, int action, const char *first, const char *second,
    const char *database, const char *trigger)
{
    // Tables of the same name in two attached databases share one id, so a write to either one
    // drops the values kept about both. That costs a recount but gives no stale value.
    Q_UNUSED(database)
    Q_UNUSED(trigger)
    auto *connection = static_cast<DatabaseConnection *>(self);
    // SQLite may also call this while a statement is stepped, when it prepares it again after a
    // schema change. Nothing is being learnt then, and m_learning is null.
    Access *access = connection->m_learning;
    if (!access)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        connection->noteAccess(*access, true, first, second);
        break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        connection->noteAccess(*access, false, first, nullptr);
        break;
    case SQLITE_UPDATE:
        connection->noteAccess(*access, false, first, second);
        break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
    case SQLITE_PRAGMA:
        break;
    default: // a table, index, trigger or view made, changed or dropped; an attach
        access->schema = true;
        break;
    }
    return SQLITE_OK;
}

// query and execute call this before the statement runs, so a statement that then fails still
// counts as a write. The counters are only compared for equality, so an extra step costs a recount
// at worst.
void DatabaseConnection::touch(const Access &access)
{
    for (const int id : access.writes)
        ++m_versions[std::size_t(id)];
    if (access.schema)
        ++m_schemaVersion;
}

// The message is built while the failed call is still the connection's last one; the callers'
// StatementReset runs afterwards, as the exception unwinds.
void DatabaseConnection::fail(const QString &context, int code)
{
    throw DatabaseError(
        QStringLiteral("%1 (code %2), sql: %3").arg(engineText(m_db)).arg(code).arg(context), code);
}

// Returns a reference into m_cache. It holds until the next call that adds a statement or clears
// the cache, so callers must not prepare other SQL while they use it. Only the first statement of
// the text is compiled; several at once belong in executeScript.
const DatabaseConnection::Prepared &DatabaseConnection::prepare(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"));
    if (const auto it = m_cache.constFind(sql); it != m_cache.constEnd())
        return *it;
    const QByteArray text = sql.toUtf8();
    Prepared prepared;
    // Points at a local, so it is set back to null right after preparing, before the local is
    // moved into the cache and before any throw.
    m_learning = &prepared.access;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
        SQLITE_PREPARE_PERSISTENT, &prepared.stmt, nullptr);
    m_learning = nullptr;
    if (rc != SQLITE_OK)
        fail(sql, rc);
    if (!prepared.stmt) // only white space or a comment
        throw DatabaseError(QStringLiteral("empty statement: %1").arg(sql));
    // The whole cache is emptied at the limit instead of evicting single entries: the 65th
    // distinct text finalises the 64 before it and starts afresh. This comes before the insert, so
    // the new statement survives.
    if (m_cache.size() >= kStatementCacheLimit)
        clearCache();
    return *m_cache.insert(sql, std::move(prepared));
}

// SQLite would treat a missing value as NULL without complaint, so the number of values is checked
// first. Its positions start at 1, hence i + 1.
void DatabaseConnection::bindAll(sqlite3_stmt *stmt, const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw DatabaseError(
            QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindValue(stmt, i + 1, params.at(i));
}

void DatabaseConnection::bindValue(sqlite3_stmt *stmt, int pos, const QVariant &v)
{
    int rc = SQLITE_OK;
    // In Qt 6 a variant that holds a null QString is not null itself, so it is bound as an empty
    // text and not as NULL. Only a variant without a value becomes NULL.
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
        case QMetaType::QString: {
            // Encoded into a buffer this thread reuses (a long text gets one of its own); SQLite
            // keeps its own copy.
            const QString &text = *static_cast<const QString *>(v.constData());
            // Limits what the thread holds on to: a text that may need more than 16384 bytes gets
            // a buffer that is freed on return.
            constexpr qsizetype kReusedBuffer = 16 * 1024;
            thread_local QByteArray reused;
            QByteArray own;
            QStringEncoder encoder(QStringEncoder::Utf8);
            const qsizetype space = encoder.requiredSpace(text.size());
            QByteArray &buffer = space <= kReusedBuffer ? reused : own;
            buffer.resize(std::max<qsizetype>(space, 1));
            const char *start = buffer.data(); // never null: an empty text stays a text
            const char *end = encoder.appendToBuffer(buffer.data(), text);
            // SQLITE_TRANSIENT is needed because the next text bound on this thread overwrites the
            // same buffer, often before the statement has run.
            rc = sqlite3_bind_text64(
                stmt, pos, start, sqlite3_uint64(end - start), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        // Other types, dates for example, are stored as the text QVariant converts them to.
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

namespace {

// Resets the statement however the step ends, so a cached statement never stays busy.
struct StatementReset
{
    sqlite3_stmt *stmt;
    ~StatementReset()
    {
        // A statement left in the middle of its rows would keep its read transaction open, and
        // SQLite refuses new bindings on it. Clearing the bindings also lets go of pointers into a
        // Statement's text buffer, which the next row overwrites.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Copies the value out, since SQLite's pointers die with the next step or reset. The lengths are
// passed on, so a zero byte inside a text or blob does not end it. SQL NULL becomes an invalid
// variant.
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

// Reads all rows into memory before returning, and a failure part way throws and discards those
// already read. Writes are accounted for here too, because a statement with a RETURNING clause
// changes data and yields rows.
QList<SqlRow> DatabaseConnection::query(const QString &sql, const QVariantList &params)
{
    const Prepared &prepared = prepare(sql);
    sqlite3_stmt *stmt = prepared.stmt;
    touch(prepared.access);
    StatementReset reset{stmt};
    bindAll(stmt, params);
    const int count = sqlite3_column_count(stmt);
    // One list of column names is shared by all rows of the result.
    auto columns = std::make_shared<SqlRow::Columns>();
    for (int i = 0; i < count; ++i)
        columns->names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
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

// Runs to the end and discards any rows. The change count and row id are those of the connection's
// latest insert, update or delete, so after another kind of statement they still describe an
// earlier one.
ExecResult DatabaseConnection::step(sqlite3_stmt *stmt, const QString &context)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        fail(context.isEmpty() ? QString::fromUtf8(sqlite3_sql(stmt)) : context, rc);
    return ExecResult{sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

ExecResult DatabaseConnection::execute(const QString &sql, const QVariantList &params)
{
    const Prepared &prepared = prepare(sql);
    sqlite3_stmt *stmt = prepared.stmt;
    touch(prepared.access);
    StatementReset reset{stmt};
    bindAll(stmt, params);
    return step(stmt, sql);
}

// The source is left with a null statement, which its destructor may finalise without effect.
// Moving the text buffer is fine between rows, as no binding points into it once execute has
// returned.
DatabaseConnection::Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_writes(std::move(other.m_writes))
    , m_schema(other.m_schema)
    , m_texts(std::move(other.m_texts))
{
}

DatabaseConnection::Statement &DatabaseConnection::Statement::operator=(Statement &&other) noexcept
{
    // Without this test, assigning an object to itself would finalise the statement it is meant to
    // keep.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_writes = std::move(other.m_writes);
        m_schema = other.m_schema;
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

DatabaseConnection::Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

// The result belongs to the caller and never enters m_cache, so emptying the cache in the middle
// of a bulk write leaves it alone. Only its writes are kept from what was learnt; the reads serve
// kept values, which need a statement prepared through the cache.
DatabaseConnection::Statement DatabaseConnection::prepareStatement(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"));
    const QByteArray text = sql.toUtf8();
    Statement statement;
    Access access;
    m_learning = &access;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
        SQLITE_PREPARE_PERSISTENT, &statement.m_stmt, nullptr);
    m_learning = nullptr;
    statement.m_writes = std::move(access.writes);
    statement.m_schema = access.schema;
    if (rc != SQLITE_OK)
        fail(sql, rc);
    if (!statement.m_stmt)
        throw DatabaseError(QStringLiteral("empty statement: %1").arg(sql));
    return statement;
}

// Binds by position only: the names in the row are not looked at, so the SQL must list its
// parameters in the row's order. The counters go up once per row, before the row runs.
ExecResult DatabaseConnection::execute(Statement &statement, const RowValues &row)
{
    sqlite3_stmt *stmt = statement.m_stmt;
    if (!stmt)
        throw DatabaseError(QStringLiteral("statement is not prepared"));
    for (const int id : statement.m_writes)
        ++m_versions[std::size_t(id)];
    if (statement.m_schema)
        ++m_schemaVersion;
    StatementReset reset{stmt};
    if (sqlite3_bind_parameter_count(stmt) != int(row.size()))
        throw DatabaseError(QStringLiteral("statement takes %1 values, %2 given")
                                .arg(sqlite3_bind_parameter_count(stmt))
                                .arg(row.size()));
    // Every text of the row is encoded into the statement's one buffer, sized first so that it
    // never moves; SQLite reads the texts from it without a copy of its own, until the reset
    // at the end of this call clears the bindings.
    QStringEncoder encoder(QStringEncoder::Utf8);
    qsizetype space = 1; // never null: an empty text stays a text
    for (const auto &column : row) {
        if (column.second.typeId() == QMetaType::QString && !column.second.isNull())
            space += encoder.requiredSpace(
                static_cast<const QString *>(column.second.constData())->size());
    }
    // The buffer only grows, so after the longest row no further allocation is needed. It must not
    // be resized below this point, or texts already bound would point at freed memory.
    if (statement.m_texts.size() < space)
        statement.m_texts.resize(space);
    char *cursor = statement.m_texts.data();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const QVariant &value = row[i].second;
        const int pos = int(i) + 1;
        // The same test as in the sizing loop above. If the two differed, a text could be encoded
        // into space that was never reserved.
        if (value.typeId() != QMetaType::QString || value.isNull()) {
            bindValue(stmt, pos, value);
            continue;
        }
        encoder.resetState(); // a lone surrogate at a text's end must not reach the next one
        char *end
            = encoder.appendToBuffer(cursor, *static_cast<const QString *>(value.constData()));
        const int rc = sqlite3_bind_text64(
            stmt, pos, cursor, sqlite3_uint64(end - cursor), SQLITE_STATIC, SQLITE_UTF8);
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_sql(stmt)), rc);
        // Texts lie end to end without terminators, as their lengths are bound with them. "Ab" and
        // then "é" take bytes 0 to 1 and 2 to 3.
        cursor = end;
    }
    return step(stmt, QString());
}

void DatabaseConnection::executeScript(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"));
    char *error = nullptr;
    // What the script writes is learnt as its statements are prepared one by one (and marked
    // changed even when one fails half way).
    Access access;
    // Stays set for the whole run, because sqlite3_exec prepares each statement only after the one
    // before it has run.
    m_learning = &access;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    m_learning = nullptr;
    touch(access);
    if (rc != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : engineText(m_db);
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("%1 (code %2), sql: %3").arg(text).arg(rc).arg(sql), rc);
    }
}

// SQLite changes this number when another connection commits to the file, but not for commits of
// this one; those are covered by m_versions.
qint64 DatabaseConnection::dataVersion()
{
    const QList<SqlRow> version = query(QStringLiteral("PRAGMA data_version"));
    return version.isEmpty() ? 0 : version.first().value(0).toLongLong();
}

// Example: a count kept while "songs" stood at 7 is refused once an insert has made it 8. A stale
// entry is left in place until keepValues replaces it or the map is cleared.
std::optional<QVariantList> DatabaseConnection::keptValues(const QString &key)
{
    const auto it = m_kept.constFind(key);
    if (it == m_kept.constEnd())
        return std::nullopt;
    if (it->schemaVersion != m_schemaVersion || it->dataVersion != dataVersion())
        return std::nullopt;
    for (const auto &[id, version] : it->reads)
        if (m_versions[std::size_t(id)] != version)
            return std::nullopt;
    return it->values;
}

// Records the counters as they stand now, not as they stood when the values were read, so it must
// be called before any write that follows the reading. `dependsOn` is only prepared here, never
// run.
void DatabaseConnection::keepValues(
    const QString &key, QVariantList values, const QString &dependsOn)
{
    // dataVersion may itself prepare a statement and empty the cache, so it is read before the
    // reference from prepare(dependsOn) is taken.
    KeptEntry entry{m_schemaVersion, dataVersion(), {}, std::move(values)};
    for (const int id : prepare(dependsOn).access.reads)
        entry.reads.emplace_back(id, m_versions[std::size_t(id)]);
    // At 256 entries everything goes, other callers' values included, so a caller must always be
    // able to work its value out again.
    if (m_kept.size() >= 256)
        m_kept.clear();
    m_kept.insert(key, std::move(entry));
}

// The type id keeps the number 1 and the text "1" apart: they add "2:1" and "10:1", each after a
// separator character.
QString DatabaseConnection::statementKey(const QString &sql, const QVariantList &params)
{
    QString key = sql;
    for (const QVariant &param : params)
        key += QChar(0x1f) + QString::number(param.typeId()) + QLatin1Char(':') + param.toString();
    return key;
}

namespace {
// Counts are kept among the callers' values under keys of their own.
QString countKey(const QString &sql, const QVariantList &params)
{
    // The leading character separates a count from values that a caller keeps under statementKey
    // of the same statement.
    return QChar(0x1d) + DatabaseConnection::statementKey(sql, params);
}
} // namespace

std::optional<qint64> DatabaseConnection::knownCount(const QString &sql, const QVariantList &params)
{
    const std::optional<QVariantList> kept = keptValues(countKey(sql, params));
    if (!kept || kept->isEmpty())
        return std::nullopt;
    return kept->first().toLongLong();
}

void DatabaseConnection::keepCount(const QString &sql, const QVariantList &params, qint64 value)
{
    keepValues(countKey(sql, params), {value}, sql);
}

// Nothing is written between running the query and keeping its result, as keepValues requires. A
// count of 0 is kept like any other, because the optional tells it from an unknown one.
qint64 DatabaseConnection::cachedCount(const QString &sql, const QVariantList &params)
{
    if (const std::optional<qint64> known = knownCount(sql, params))
        return *known;
    const QList<SqlRow> rows = query(sql, params);
    const qint64 value = rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
    keepCount(sql, params, value);
    return value;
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

// SQLite leaves autocommit mode at BEGIN or an outermost SAVEPOINT and returns to it on commit or
// full rollback. A closed connection reports false.
bool DatabaseConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}
