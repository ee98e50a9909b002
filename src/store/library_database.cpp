/*
 * Opens the library's SQLite database and gives the rest of the program access to it through one
 * current handle. Opening settles the path, prepares the folder and file, then hands the schema
 * callbacks to the generic open, whose last hook logs the version and restores stopped song
 * indexes. Lookups go through the current handle at each call, so their result depends on whether
 * one exists at that moment.
 */
#include "store/library_database.h"

#include "core/log/app_logger.h"
#include "core/util/own_files.h"
#include "store/library_schema.h"
#include "store/library_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kTag = QStringLiteral("Database");

} // namespace

LibraryDatabaseHandle::LibraryDatabaseHandle(std::shared_ptr<Database> db)
    : m_db(std::move(db))
    , m_albumDao(std::make_unique<AlbumDao>(m_db))
{
}

// Closes the database even when other holders still keep the shared pointer, so a pointer taken
// earlier can outlive the open connection.
LibraryDatabaseHandle::~LibraryDatabaseHandle()
{
    m_albumDao.reset();
    if (m_db)
        m_db->close();
}

// Returned by reference so that the slot can be set as well as read; it is null until a handle is
// put there.
LibraryDatabaseHandle *&LibraryDatabaseHandle::currentSlot()
{
    static LibraryDatabaseHandle *current = nullptr;
    return current;
}

std::shared_ptr<Database> libraryDatabase()
{
    LibraryDatabaseHandle *open = CurrentInstance<LibraryDatabaseHandle>::find();
    return open ? open->database() : nullptr;
}

// For callers that cannot go on without a database: throws DatabaseError where libraryDatabase()
// answers null.
std::shared_ptr<Database> requireLibraryDatabase()
{
    std::shared_ptr<Database> db = libraryDatabase();
    if (!db)
        throw DatabaseError(QStringLiteral("library database is not open"));
    return db;
}

QString libraryDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tonvale.db"));
}

QCoro::Task<void> logDatabaseVersion(Database &db)
{
    const int version = co_await db.userVersion();
    logInfo(kTag, QStringLiteral("数据库版本：") + QString::number(version));
}

namespace {
QCoro::Task<void> finishOpen(Database &db)
{
    // The check and both resumes share one transaction, so an interruption between them leaves the
    // indexes marked as stopped and the next open tries again. The job's result only decides
    // whether the warning is logged.
    co_await logDatabaseVersion(db);
    // A sync that ended with the process leaves the indexes of the songs stopped.
    auto job = [](DatabaseConnection &c) {
        if (!songListIndexesAreStopped(c))
            return false;
        resumeSongListIndexes(c);
        resumeSongSearch(c);
        return true;
    };
    if (co_await db.transaction(job))
        logWarning(kTag, QStringLiteral("The indexes of the songs were made again"));
}
} // namespace

QCoro::Task<std::shared_ptr<Database>> openLibraryDatabase(
    QString path, bool currentServerIsAudioStation)
{
    if (path.isEmpty())
        path = libraryDatabasePath();
    logInfo(kTag, QStringLiteral("数据库位置：") + path);
    // A failure here is left to the open, which reports it with the engine's text. A new file
    // is owner-only, and SQLite gives its WAL and shared-memory files the database's mode.
    makeOwnFolder(QFileInfo(path).absolutePath());
    // Must come before the open, as SQLite would otherwise create the file with its default mode.
    // It accepts an empty file as a new database.
    if (!QFileInfo::exists(path))
        createOwnerOnlyFile(path);

    Database::OpenOptions options;
    options.version = kLibraryDatabaseVersion;
    options.onCreate = [](Batch &batch, int, int newVersion) {
        logInfo(kTag, QStringLiteral("正在创建数据库, 版本：") + QString::number(newVersion));
        createLibraryDatabase(batch, newVersion);
    };
    options.onUpgrade
        = [currentServerIsAudioStation](Batch &batch, int oldVersion, int newVersion) {
              logInfo(kTag,
                  QStringLiteral("升级数据库： ") + QString::number(oldVersion)
                      + QStringLiteral(" to ") + QString::number(newVersion));
              upgradeLibraryDatabase(batch, oldVersion, newVersion, currentServerIsAudioStation);
          };
    options.onOpen = [](Database &db) { return finishOpen(db); };
    // Awaited here rather than passed on, which keeps path and options alive in this coroutine
    // until the open has finished.
    co_return co_await Database::open(path, options);
}
