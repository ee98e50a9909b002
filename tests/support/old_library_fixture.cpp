/*
 * Makes library files of earlier schema versions by going backwards from the current schema.
 * buildOldLibraryFile creates each table that existed at the version, drops the columns added
 * later, then adds the indexes and the version number. kAdded and createdAt hold the history it
 * consults, with the exceptions written out in the function. insertFixtureRow and schemaDump read
 * the layout from the file itself, so they work at whatever version it has.
 */
#include "support/old_library_fixture.h"

#include "store/database.h"
#include "store/library_schema.h"

namespace {

// The step is the first version that has the column: a version 5 file keeps title_alpha, a version
// 4 file loses it.
struct Added
{
    const char *table;
    const char *column;
    int step;
};

// Which step added which column (the upgrade table); a file below that step lacks it.
const Added kAdded[] = {
    {"song", "disc_number", 2},
    {"song", "disc_subtitle", 2},
    {"local_song", "last_queue_order", 2},
    {"song_list_relation", "list_index", 4},
    {"album", "title_alpha", 5},
    {"album", "artist_alpha", 5},
    {"song", "title_alpha", 5},
    {"song", "artist_alpha", 5},
    {"song", "album_alpha", 5},
    {"local_song", "lyric_offset", 5},
    {"song_list_relation", "remove_id", 6},
    {"song_list", "sync_id", 7},
    {"artist", "sync_id", 7},
    {"album", "sync_id", 7},
    {"song", "sync_id", 7},
    {"song", "album_peak", 8},
    {"song", "track_peak", 8},
    {"song", "album_gain", 8},
    {"song", "track_gain", 8},
    {"download_task", "quality", 9},
    {"song", "folder_id", 10},
    {"local_song", "saved_lyrics", 11},
    {"local_song", "last_play_progress", 12},
    {"song", "album_artist", 12},
    {"song", "album_artist_id", 12},
    {"album", "album_artist", 12},
    {"album", "album_artist_id", 12},
    {"song", "media_source_id", 13},
    {"album", "rating", 14},
    {"album", "starred", 14},
    {"album", "server_type", 18},
    {"album", "server_id", 18},
    {"album", "section_id", 18},
    {"album", "item_id", 18},
    {"artist", "server_type", 18},
    {"artist", "server_id", 18},
    {"artist", "section_id", 18},
    {"artist", "item_id", 18},
    {"song_list", "server_type", 18},
    {"song_list", "server_id", 18},
    {"song_list", "section_id", 18},
    {"song_list", "item_id", 18},
    {"song", "server_type", 18},
    {"song", "server_id", 18},
    {"song", "section_id", 18},
    {"song", "item_id", 18},
    {"folder", "server_type", 18},
    {"folder", "server_id", 18},
    {"folder", "section_id", 18},
    {"song_list", "rules", 19},
    {"song_list", "comment", 23},
    {"song", "can_delete", 24},
    {"song", "missing", 24},
    {"song_list", "cover_art_id", 25},
    {"song", "subtitle", 26},
    {"album", "support_resume", 27},
    {"local_song", "last_queue_indices", 28},
};

// The first version that has the table. The answer 1 also tells the builder that the table's
// columns follow kAdded, so a table given a later step here needs its column drops written out by
// hand.
int createdAt(const QString &table)
{
    if (table == QLatin1String("download_task"))
        return 3;
    if (table == QLatin1String("folder"))
        return 10;
    if (table == QLatin1String("local_playlist"))
        return 17;
    return 1;
}

} // namespace

void buildOldLibraryFile(const QString &path, int version)
{
    DatabaseConnection c;
    c.open(path);
    for (const QString &table : libraryTables()) {
        if (version < createdAt(table))
            continue;
        // SQLite cannot drop a primary key with ALTER TABLE, so the old layout is written out
        // instead of cut down. Version 3 gets the four text columns, version 5 also list_index,
        // and versions 6 to 15 remove_id as well.
        if (table == QLatin1String("song_list_relation") && version < 16) {
            // Before step 16 the entries had no primary key.
            QString sql = QStringLiteral("CREATE TABLE song_list_relation (song_list_id text not "
                                         "null, song_list_name text not null, song_id text not "
                                         "null, song_title text not null");
            if (version >= 4)
                sql += QStringLiteral(", list_index integer not null DEFAULT 0");
            if (version >= 6)
                sql += QStringLiteral(", remove_id text not null DEFAULT ''");
            c.executeScript(sql + QStringLiteral(")"));
            continue;
        }
        c.executeScript(libraryTableCreateSql(table));
        // At version 26, for example, album loses only support_resume (step 27), as its other
        // entries have steps of 18 or less.
        for (const Added &added : kAdded) {
            // A table created by a step (download_task, folder) comes in its current form.
            if (table == QLatin1String(added.table) && version < added.step
                && createdAt(table) == 1)
                c.executeScript(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                                    .arg(table, QLatin1String(added.column)));
        }
    }
    // Below 10 there is no folder table to alter, and from 18 on the columns belong there.
    if (version >= 10 && version < 18) {
        // Folders got their server columns at 18 although the create of step 10 has them.
        for (const char *column : {"server_type", "server_id", "section_id"})
            c.executeScript(
                QStringLiteral("ALTER TABLE folder DROP COLUMN %1").arg(QLatin1String(column)));
    }
    // The table exists from step 3 and gets this column at step 9, so only versions 3 to 8 need
    // the drop.
    if (version >= 3 && version < 9)
        c.executeScript(QStringLiteral("ALTER TABLE download_task DROP COLUMN quality"));
    // Indexes come after the column drops because SQLite refuses to drop a column that an index
    // uses. Versions 18 and 19 get the same index names in a unique form over three columns; below
    // 18 those columns do not exist, so no index is made.
    if (version >= 20) {
        for (const LibraryIndex &index : libraryIndexes())
            c.executeScript(index.sql);
    } else if (version >= 18) {
        for (const LibraryIndex &index : libraryIndexes())
            c.executeScript(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (server_id, section_id, "
                                           "item_id)")
                                .arg(index.name, index.table));
    }
    // SQLite gives this number no meaning of its own, so the layout built above has to match it.
    c.setUserVersion(version);
    c.close();
}

// Keys in `values` that name no column of the table are passed over, so one map can serve several
// versions. The made-up values are the same on each call: where a table has a unique key, every
// further row needs its own key in `values`.
void insertFixtureRow(DatabaseConnection &c, const QString &table, const QVariantMap &values)
{
    RowValues row;
    for (const QString &column : c.columnsOf(table)) {
        // An override wins even when it is null, since only its presence is tested. Otherwise
        // list_index gets 1 and a column named title gets "v_title".
        if (values.contains(column))
            row.emplace_back(column, values.value(column));
        else if (column == QLatin1String("list_index") || column.endsWith(QLatin1String("count"))
            || column.endsWith(QLatin1String("Count")) || column == QLatin1String("duration")
            || column == QLatin1String("order_index"))
            row.emplace_back(column, 1);
        else
            row.emplace_back(column, QStringLiteral("v_") + column);
    }
    c.execute(insertSql(table, row, ConflictResolution::none), rowParams(row));
}

QStringList schemaDump(const QString &path)
{
    DatabaseConnection c;
    c.open(path);
    QStringList dump;
    QStringList tables;
    // Sorting by name keeps the order of creation out of the dump. The indexes SQLite makes for
    // its own keys have no SQL, so their last part is empty.
    for (const SqlRow &row :
        c.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY "
                               "name"))) {
        dump << QStringLiteral("%1|%2|%3|%4")
                    .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).toString());
        if (row.value(0).toString() == QLatin1String("table"))
            tables << row.value(1).toString();
    }
    // A row reads table, position, column, type, not-null flag, default and key position. A
    // missing default gives an empty cell, while an empty-string default shows its two quotes.
    for (const QString &table : tables) {
        for (const SqlRow &row : c.query(QStringLiteral("SELECT cid, name, type, \"notnull\", "
                                                        "dflt_value, pk FROM pragma_table_info(?)"),
                 {table})) {
            QStringList cells{table};
            for (int i = 0; i < row.size(); ++i)
                cells << row.value(i).toString();
            dump << cells.join(QLatin1Char('|'));
        }
    }
    return dump;
}
