#pragma once

#include <QString>
#include <QVariantMap>

class DatabaseConnection;

// Builds a library file at an older schema version: the current create minus the tables,
// columns and indexes that the steps above that version add, with the user version set.
void buildOldLibraryFile(const QString &path, int version);

// Inserts one row into a table of whatever layout the file has: every column gets a value made
// from its name (integers for the columns the upgrade gives numbers), overridden by `values`.
void insertFixtureRow(DatabaseConnection &c, const QString &table, const QVariantMap &values);

// The schema as the file holds it: every sqlite_master entry (type, name, table, sql) sorted by
// name, then each table's PRAGMA table_info rows. Two files with equal dumps have equal schemas.
QStringList schemaDump(const QString &path);
