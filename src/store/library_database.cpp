#include "store/library_database.h"

#include "core/log/app_logger.h"
#include "core/util/own_files.h"
#include "store/library_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kTag = QStringLiteral("Database");

std::shared_ptr<Database> &handle()
{
    static std::shared_ptr<Database> db;
    return db;
}

std::function<bool()> &audioStationProvider()
{
    static std::function<bool()> provider;
    return provider;
}

} // namespace

std::shared_ptr<Database> libraryDatabase()
{
    return handle();
}

void setLibraryDatabase(std::shared_ptr<Database> db)
{
    handle() = std::move(db);
}

std::shared_ptr<Database> requireLibraryDatabase()
{
    std::shared_ptr<Database> db = handle();
    if (!db)
        throw DatabaseError(QStringLiteral("library database is not open"));
    return db;
}

void setCurrentServerIsAudioStationProvider(std::function<bool()> provider)
{
    audioStationProvider() = std::move(provider);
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

QCoro::Task<std::shared_ptr<Database>> openLibraryDatabase(QString path)
{
    if (path.isEmpty())
        path = libraryDatabasePath();
    logInfo(kTag, QStringLiteral("数据库位置：") + path);
    // A failure here is left to the open, which reports it with the engine's text. A new file
    // is owner-only, and SQLite gives its WAL and shared-memory files the database's mode.
    makeOwnFolder(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path))
        createOwnerOnlyFile(path);

    Database::OpenOptions options;
    options.version = kLibraryDatabaseVersion;
    options.onCreate = [](Batch &batch, int, int newVersion) {
        logInfo(kTag, QStringLiteral("正在创建数据库, 版本：") + QString::number(newVersion));
        createLibraryDatabase(batch, newVersion);
    };
    options.onUpgrade = [](Batch &batch, int oldVersion, int newVersion) {
        logInfo(kTag,
            QStringLiteral("升级数据库： ") + QString::number(oldVersion) + QStringLiteral(" to ")
                + QString::number(newVersion));
        const auto &provider = audioStationProvider();
        upgradeLibraryDatabase(batch, oldVersion, newVersion, provider && provider());
    };
    options.onOpen = [](Database &db) { return logDatabaseVersion(db); };
    co_return co_await Database::open(path, options);
}
