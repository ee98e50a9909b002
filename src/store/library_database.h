#pragma once

#include "core/util/current_instance.h"
#include "store/database.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class AlbumDao;

// The open library database of the running app and the accessors bound to it. Its owner (the
// application after `openLibraryDatabase`, or a test) keeps and registers it; destroying it
// closes the database, so no database thread outlives the owner.
class LibraryDatabaseHandle
{
public:
    explicit LibraryDatabaseHandle(std::shared_ptr<Database> db);
    ~LibraryDatabaseHandle();
    LibraryDatabaseHandle(const LibraryDatabaseHandle &) = delete;
    LibraryDatabaseHandle &operator=(const LibraryDatabaseHandle &) = delete;

    const std::shared_ptr<Database> &database() const { return m_db; }
    AlbumDao &albumDao() { return *m_albumDao; }
    static LibraryDatabaseHandle *&currentSlot();

private:
    std::shared_ptr<Database> m_db;
    std::unique_ptr<AlbumDao> m_albumDao;
};

// The registered library database, or null when none is open.
std::shared_ptr<Database> libraryDatabase();

// The library database file "tonvale.db" in the application-support directory.
QString libraryDatabasePath();

// Opens (creating or upgrading) the file at `path`, or at `libraryDatabasePath()` when empty.
// Logs "数据库位置：" with the path; a failure propagates. `currentServerIsAudioStation` tells an
// upgrade whether the server in use is an Audio Station (one upgrade step empties the songs for
// it).
QCoro::Task<std::shared_ptr<Database>> openLibraryDatabase(
    QString path = {}, bool currentServerIsAudioStation = false);

// Open callback: logs the stored version.
QCoro::Task<void> logDatabaseVersion(Database &db);

// The handle, or a DatabaseError when the database is not open.
std::shared_ptr<Database> requireLibraryDatabase();
