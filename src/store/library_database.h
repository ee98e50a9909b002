#pragma once

#include "store/database.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The process-wide handle of the open library database: unset until `openLibraryDatabase`
// completes (and after a failed open), then set once by the start-up sequence.
std::shared_ptr<Database> libraryDatabase();
void setLibraryDatabase(std::shared_ptr<Database> db);

// Tells the upgrade whether the current server is an Audio Station (one upgrade step empties the
// songs for it). The start-up wires it to the music-service hub; unset counts as "no".
void setCurrentServerIsAudioStationProvider(std::function<bool()> provider);

// The library database file "tonvale.db" in the application-support directory.
QString libraryDatabasePath();

// Opens (creating or upgrading) the file at `path`, or at `libraryDatabasePath()` when empty.
// Logs "数据库位置：" with the path; a failure propagates.
QCoro::Task<std::shared_ptr<Database>> openLibraryDatabase(QString path = {});

// Open callback: logs the stored version.
QCoro::Task<void> logDatabaseVersion(Database &db);

// The handle, or a DatabaseError when the database is not open.
std::shared_ptr<Database> requireLibraryDatabase();
