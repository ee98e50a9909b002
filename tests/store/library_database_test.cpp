/*
 * Checks how the library's SQLite file is created, opened, upgraded and protected, working on real
 * files in a temporary directory. Two references describe the wanted layout: tables and columns
 * written out by hand, and a schema dump of a freshly created file. Old files are built by the
 * fixture helpers, filled by fillOldFile, opened through openLibraryDatabase and then read back
 * over a separate raw DatabaseConnection. Captured log lines show which route an open took, so
 * they have to be cleared between preparing a file and the open under test. The list of upgrade
 * statements is also checked without a file, by reading the steps collected in a Batch.
 */
#include "store/library_database.h"
#include "store/library_schema.h"

#include "core/log/app_logger.h"
#include "support/coro.h"
#include "support/file_mode.h"
#include "support/old_library_fixture.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so the directory and the captured log
// lines start fresh and no test sees another's files.
class LibraryDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appLogger().init(false);
        connection
            = QObject::connect(&appLogger(), &AppLogger::output, [this](const QStringList &lines) {
                  // Keeps the second element of each emission. Shorter emissions are skipped,
                  // which keeps the index in range.
                  if (lines.size() > 1)
                      logged << lines.at(1);
              });
    }
    // The lambda captures this and was connected without a context object, so Qt does not drop it
    // when the fixture dies. Without the disconnect, a later log message would write into a
    // destroyed list.
    void TearDown() override { QObject::disconnect(connection); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Creates a current file on the first call and returns the same path on later calls. The
    // database handle is a temporary that is dropped at the end of the statement, so callers get a
    // path and open the file themselves.
    QString freshFile()
    {
        const QString p = path(QStringLiteral("fresh/tonvale.db"));
        if (!QFile::exists(p))
            wait(openLibraryDatabase(p));
        return p;
    }

    // Reads the version through a connection of its own, so the number comes from the file and not
    // from a Database object the test may hold.
    static int storedVersion(const QString &file)
    {
        DatabaseConnection c;
        c.open(file);
        return c.userVersion();
    }

    // The table name is joined into the SQL because SQLite cannot bind an identifier as a
    // parameter, so pass plain table names. A count(*) query yields one row even for an empty
    // table, which is why first() needs no check.
    static int rowCount(DatabaseConnection &c, const QString &table)
    {
        return c.query(QStringLiteral("SELECT count(*) FROM ") + table).first().value(0).toInt();
    }

    // Matches a part of a line, so callers need not know what the logger puts before or after the
    // message.
    bool loggedContains(const QString &text) const
    {
        return std::any_of(
            logged.begin(), logged.end(), [&](const QString &line) { return line.contains(text); });
    }

    TempDir dir;
    // Holds what was logged since the test began or since the last clear(). A test that prepares a
    // file first must clear it, or the messages from that preparation count too.
    QStringList logged;
    QMetaObject::Connection connection;
};

TEST_F(LibraryDatabaseTest, NewFileHasEveryTableAndIndexAtVersion32)
{
    // Neither new nor new/dir exists yet, so the open has to create both folders before SQLite can
    // create the file.
    const QString p = path(QStringLiteral("new/dir/tonvale.db"));
    auto db = wait(openLibraryDatabase(p));
    ASSERT_TRUE(db);
    EXPECT_TRUE(QFile::exists(p));
    EXPECT_EQ(wait(db->userVersion()), kLibraryDatabaseVersion);
    // Names beginning with sqlite_ belong to SQLite itself, such as the automatic indexes behind
    // primary keys, and are left out. Sorting by type and then name gives indexes, tables and
    // triggers in that order, and a new entry in the expected list must go in at its sorted place.
    const QList<SqlRow> rows = wait(db->query(
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER "
                       "BY type, name")));
    QStringList names;
    for (const SqlRow &row : rows)
        names << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
    // The tables ending in _config, _data, _docsize and _idx are made by FTS5 for each virtual
    // table and are not created by name. There is no _content table among them, as there would be
    // if the index kept its own copy of the text.
    EXPECT_EQ(names,
        (QStringList{"index:index_album_section_create_time",
            "index:index_album_section_title_alpha", "index:index_album_server_id_item_id",
            "index:index_album_server_title_length", "index:index_artist_server_id_item_id",
            "index:index_artist_server_name_length", "index:index_local_song_recommend_date",
            "index:index_relation_list", "index:index_relation_song", "index:index_song_album_id",
            "index:index_song_artist_song", "index:index_song_folder_id",
            "index:index_song_section_create_time", "index:index_song_section_suffix_title_alpha",
            "index:index_song_section_title_alpha", "index:index_song_section_year",
            "index:index_song_server_last_play_time", "index:index_song_server_play_count",
            "index:index_song_server_title_length", "index:index_song_starred_create_time",
            "index:index_song_starred_title_alpha", "index:song_list_unique_index",
            "index:song_unique_index", "table:album", "table:album_gram", "table:album_gram_config",
            "table:album_gram_data", "table:album_gram_docsize", "table:album_gram_idx",
            "table:album_search", "table:album_search_config", "table:album_search_data",
            "table:album_search_docsize", "table:album_search_idx", "table:artist",
            "table:artist_gram", "table:artist_gram_config", "table:artist_gram_data",
            "table:artist_gram_docsize", "table:artist_gram_idx", "table:artist_search",
            "table:artist_search_config", "table:artist_search_data", "table:artist_search_docsize",
            "table:artist_search_idx", "table:download_task", "table:folder",
            "table:local_playlist", "table:local_song", "table:song", "table:song_artist",
            "table:song_count", "table:song_gram", "table:song_gram_config", "table:song_gram_data",
            "table:song_gram_docsize", "table:song_gram_idx", "table:song_list",
            "table:song_list_relation", "table:song_search", "table:song_search_config",
            "table:song_search_data", "table:song_search_docsize", "table:song_search_idx",
            "trigger:album_gram_delete", "trigger:album_gram_insert", "trigger:album_gram_update",
            "trigger:album_search_delete", "trigger:album_search_insert",
            "trigger:album_search_update", "trigger:artist_gram_delete",
            "trigger:artist_gram_insert", "trigger:artist_gram_update",
            "trigger:artist_search_delete", "trigger:artist_search_insert",
            "trigger:artist_search_update", "trigger:song_artist_delete",
            "trigger:song_artist_insert", "trigger:song_artist_update", "trigger:song_count_delete",
            "trigger:song_count_insert", "trigger:song_count_update", "trigger:song_gram_delete",
            "trigger:song_gram_insert", "trigger:song_gram_update", "trigger:song_search_delete",
            "trigger:song_search_insert", "trigger:song_search_update"}));
    const QStringList songColumns
        = wait(db->run([](DatabaseConnection &c) { return c.columnsOf(QStringLiteral("song")); }));
    // The count and the two ends are a quick check on the column order. The names in between are
    // compared one by one in the layout test further down.
    EXPECT_EQ(songColumns.size(), 43);
    EXPECT_EQ(songColumns.first(), QStringLiteral("_id"));
    EXPECT_EQ(songColumns.last(), QStringLiteral("media_source_id"));

    // The messages are compared as a whole list, so their order counts: location, creation, then
    // version. An additional database line, for example from an upgrade step running on a new
    // file, would fail the test.
    const QStringList expected{"[Database] 数据库位置：" + p,
        QStringLiteral("[Database] 正在创建数据库, 版本：%1").arg(kLibraryDatabaseVersion),
        QStringLiteral("[Database] 数据库版本：%1").arg(kLibraryDatabaseVersion)};
    // Cuts each line down to the text from the tag onwards, which drops any prefix the logger
    // adds. Lines without the tag are ignored, so other logging cannot disturb the comparison.
    QStringList databaseLines;
    for (const QString &line : logged)
        if (line.contains(QStringLiteral("[Database]")))
            databaseLines << line.mid(line.indexOf(QStringLiteral("[Database]")));
    EXPECT_EQ(databaseLines, expected);
}

namespace {

struct ExpectedColumn
{
    const char *name;
    // Compared in upper case, so a column declared as integer in an upgrade statement equals
    // INTEGER here.
    const char *type;
    // True where NOT NULL is declared. SQLite does not imply it for a TEXT primary key, which is
    // why the _id columns have false here together with a primary key place of 1.
    bool notNull;
    const char *defaultValue; // as SQLite reports it, or none
    // Place in the primary key counted from 1, or 0 for a column outside it. In song_list_relation
    // the key is song_list_id at 1 and remove_id at 2, although remove_id is the last column.
    int primaryKey;
};

// The order of the columns is part of the expectation, because the lists are compared position by
// position. A column added by an upgrade must therefore end up at the same place as in a new file.
struct ExpectedTable
{
    const char *name;
    std::vector<ExpectedColumn> columns;
};

// The columns are in key order, which matters for lookups: an index on server_id and item_id also
// serves a search by server_id alone.
struct ExpectedIndex
{
    const char *name;
    const char *table;
    QStringList columns;
};

// The current layout written out column by column, apart from the statements that create it.
// Columns of each table in table order: name, declared type, not null, default, place in the
// primary key.
const ExpectedTable expectedTables[] = {
    {"song",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"server_type", "TEXT", true, nullptr, 0},
            {"server_id", "TEXT", true, nullptr, 0},
            {"section_id", "TEXT", true, nullptr, 0},
            {"item_id", "TEXT", true, nullptr, 0},
            {"title", "TEXT", true, nullptr, 0},
            {"subtitle", "TEXT", false, nullptr, 0},
            {"album", "TEXT", true, nullptr, 0},
            {"artist", "TEXT", true, nullptr, 0},
            {"album_artist", "TEXT", false, nullptr, 0},
            {"disc_number", "INTEGER", false, nullptr, 0},
            {"disc_subtitle", "TEXT", false, nullptr, 0},
            {"track", "INTEGER", false, nullptr, 0},
            {"year", "INTEGER", false, nullptr, 0},
            {"cover_art_id", "TEXT", false, nullptr, 0},
            {"size", "INTEGER", false, "0", 0},
            {"content_type", "TEXT", false, nullptr, 0},
            {"suffix", "TEXT", false, nullptr, 0},
            {"starred", "TEXT", false, nullptr, 0},
            {"duration", "INTEGER", false, "0", 0},
            {"bit_rate", "INTEGER", false, "0", 0},
            {"path", "TEXT", false, nullptr, 0},
            {"play_count", "INTEGER", false, "0", 0},
            {"create_time", "TEXT", false, nullptr, 0},
            {"album_id", "TEXT", true, nullptr, 0},
            {"artist_id", "TEXT", true, nullptr, 0},
            {"album_artist_id", "TEXT", false, nullptr, 0},
            {"type", "TEXT", true, nullptr, 0},
            {"last_play_time", "TEXT", false, nullptr, 0},
            {"lyric", "TEXT", false, nullptr, 0},
            {"rating", "INTEGER", false, "0", 0},
            {"title_alpha", "TEXT", false, nullptr, 0},
            {"artist_alpha", "TEXT", false, nullptr, 0},
            {"album_alpha", "TEXT", false, nullptr, 0},
            {"sync_id", "TEXT", false, nullptr, 0},
            {"album_peak", "REAL", false, "0.0", 0},
            {"track_peak", "REAL", false, "0.0", 0},
            {"album_gain", "REAL", false, "0.0", 0},
            {"track_gain", "REAL", false, "0.0", 0},
            {"folder_id", "TEXT", false, nullptr, 0},
            {"can_delete", "INTEGER", false, "0", 0},
            {"missing", "INTEGER", false, "0", 0},
            {"media_source_id", "TEXT", false, nullptr, 0},
        }},
    {"local_song",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"cached_file_path", "TEXT", false, nullptr, 0},
            {"recommend_date", "TEXT", false, nullptr, 0},
            {"last_queue_order", "INTEGER", false, nullptr, 0},
            {"last_queue_indices", "INTEGER", false, nullptr, 0},
            {"lyric_offset", "INTEGER", false, nullptr, 0},
            {"saved_lyrics", "TEXT", false, nullptr, 0},
            {"last_play_progress", "INTEGER", false, nullptr, 0},
            {"lyrics_disabled", "INTEGER", false, "0", 0},
        }},
    {"song_list",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"server_type", "TEXT", true, nullptr, 0},
            {"server_id", "TEXT", true, nullptr, 0},
            {"section_id", "TEXT", true, nullptr, 0},
            {"item_id", "TEXT", true, nullptr, 0},
            {"name", "TEXT", true, nullptr, 0},
            {"cover_art_id", "TEXT", false, nullptr, 0},
            {"songCount", "INTEGER", false, "0", 0},
            {"duration", "INTEGER", false, "0", 0},
            {"public", "INTEGER", false, "1", 0},
            {"comment", "TEXT", false, nullptr, 0},
            {"rules", "TEXT", false, nullptr, 0},
            {"owner", "TEXT", true, nullptr, 0},
            {"create_time", "TEXT", true, nullptr, 0},
            {"update_time", "TEXT", true, nullptr, 0},
            {"sync_id", "TEXT", false, nullptr, 0},
        }},
    {"song_list_relation",
        {
            {"song_list_id", "TEXT", true, nullptr, 1},
            {"song_list_name", "TEXT", true, nullptr, 0},
            {"song_id", "TEXT", true, nullptr, 0},
            {"song_title", "TEXT", true, nullptr, 0},
            {"list_index", "INTEGER", true, nullptr, 0},
            {"remove_id", "TEXT", true, nullptr, 2},
        }},
    {"song_artist",
        {
            {"artist_id", "TEXT", true, nullptr, 1},
            {"server_id", "TEXT", true, nullptr, 2},
            {"section_id", "TEXT", true, nullptr, 3},
            {"song_rowid", "INTEGER", true, nullptr, 4},
        }},
    {"song_count",
        {
            {"server_id", "TEXT", true, nullptr, 1},
            {"section_id", "TEXT", true, nullptr, 2},
            {"songs", "INTEGER", true, nullptr, 0},
        }},
    {"album",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"server_type", "TEXT", true, nullptr, 0},
            {"server_id", "TEXT", true, nullptr, 0},
            {"section_id", "TEXT", true, nullptr, 0},
            {"item_id", "TEXT", true, nullptr, 0},
            {"title", "TEXT", true, nullptr, 0},
            {"artist", "TEXT", true, nullptr, 0},
            {"year", "INTEGER", false, nullptr, 0},
            {"cover_art_id", "TEXT", true, nullptr, 0},
            {"duration", "INTEGER", true, nullptr, 0},
            {"create_time", "TEXT", true, nullptr, 0},
            {"artist_id", "TEXT", true, nullptr, 0},
            {"song_count", "INTEGER", true, nullptr, 0},
            {"cached_cover_art_path", "TEXT", false, nullptr, 0},
            {"cached_cover_art_md5", "TEXT", false, nullptr, 0},
            {"title_alpha", "TEXT", false, nullptr, 0},
            {"artist_alpha", "TEXT", false, nullptr, 0},
            {"sync_id", "TEXT", false, nullptr, 0},
            {"album_artist", "TEXT", false, nullptr, 0},
            {"album_artist_id", "TEXT", false, nullptr, 0},
            {"rating", "REAL", false, nullptr, 0},
            {"starred", "TEXT", false, nullptr, 0},
            {"support_resume", "INTEGER", false, "0", 0},
        }},
    {"artist",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"server_type", "TEXT", true, nullptr, 0},
            {"server_id", "TEXT", true, nullptr, 0},
            {"section_id", "TEXT", true, nullptr, 0},
            {"item_id", "TEXT", true, nullptr, 0},
            {"name", "TEXT", true, nullptr, 0},
            {"biography", "TEXT", false, nullptr, 0},
            {"album_count", "INTEGER", true, nullptr, 0},
            {"song_count", "INTEGER", false, nullptr, 0},
            {"play_count", "INTEGER", false, nullptr, 0},
            {"rating", "INTEGER", false, nullptr, 0},
            {"size", "REAL", false, nullptr, 0},
            {"artist_image_url", "TEXT", false, nullptr, 0},
            {"index_type", "TEXT", true, nullptr, 0},
            {"play_date", "TEXT", false, nullptr, 0},
            {"starred", "TEXT", false, nullptr, 0},
            {"sync_id", "TEXT", false, nullptr, 0},
        }},
    {"download_task",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"title", "TEXT", true, nullptr, 0},
            {"quality", "INTEGER", true, nullptr, 0},
            {"download_url", "TEXT", true, nullptr, 0},
            {"suffix", "TEXT", true, nullptr, 0},
            {"create_time", "INTEGER", true, nullptr, 0},
            {"downloaded_bytes", "INTEGER", true, nullptr, 0},
            {"total_bytes", "INTEGER", true, nullptr, 0},
            {"download_status", "INTEGER", true, nullptr, 0},
        }},
    {"folder",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"server_id", "TEXT", true, nullptr, 0},
            {"server_type", "TEXT", true, nullptr, 0},
            {"section_id", "TEXT", true, nullptr, 0},
            {"folder_name", "TEXT", true, nullptr, 0},
            {"folder_name_alpha", "TEXT", false, nullptr, 0},
            {"folder_path", "TEXT", true, nullptr, 0},
            {"parent_id", "TEXT", false, nullptr, 0},
        }},
    {"local_playlist",
        {
            {"_id", "TEXT", false, nullptr, 1},
            {"order_index", "INTEGER", true, nullptr, 0},
        }},
};
// None of these keys contains section_id, so one item of a server can be stored once even when it
// appears in several sections. UniqueIndexesIgnoreTheSection checks the effect on real rows.
const ExpectedIndex expectedUniqueIndexes[] = {
    {"song_unique_index", "song", {"server_id", "item_id"}},
    {"song_list_unique_index", "song_list", {"server_id", "item_id"}},
    {"index_album_server_id_item_id", "album", {"server_id", "item_id"}},
    {"index_artist_server_id_item_id", "artist", {"server_id", "item_id"}},
};

// Turns a column into one line so that a failed comparison can be read directly. For example, size
// becomes "size INTEGER DEFAULT 0" and song_list_id becomes "song_list_id TEXT NOT NULL PK1".
// Expected and stored columns both go through it, so its wording can change without touching the
// tables above.
QString describe(
    const QString &name, const QString &type, bool notNull, const QVariant &value, int primaryKey)
{
    // A null value means no default and adds nothing, while the text 0 adds DEFAULT 0. Likewise a
    // primary key place of 0 adds no PK part.
    return name + QLatin1Char(' ') + type.toUpper() + (notNull ? " NOT NULL" : "")
        + (value.isNull() ? QString() : QStringLiteral(" DEFAULT ") + value.toString())
        + (primaryKey ? QStringLiteral(" PK%1").arg(primaryKey) : QString());
}

} // namespace

// Compares in both directions: each written-out table must exist with these columns, and
// afterwards the stored tables must be exactly the written-out ones.
TEST_F(LibraryDatabaseTest, Version32LayoutMatchesTheWrittenOutTables)
{
    DatabaseConnection c;
    c.open(freshFile());
    QStringList tables;
    for (const ExpectedTable &table : expectedTables) {
        SCOPED_TRACE(table.name);
        tables << QString::fromLatin1(table.name);
        QStringList expected;
        for (const ExpectedColumn &column : table.columns)
            expected << describe(QString::fromLatin1(column.name), QString::fromLatin1(column.type),
                column.notNull,
                column.defaultValue ? QVariant(QString::fromLatin1(column.defaultValue))
                                    : QVariant(),
                column.primaryKey);
        QStringList actual;
        for (const SqlRow &row :
            c.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                   "pragma_table_info(?) ORDER BY cid"),
                {QString::fromLatin1(table.name)}))
            actual << describe(row.value(0).toString(), row.value(1).toString(),
                row.value(2).toInt() != 0, row.value(3), row.value(4).toInt());
        EXPECT_EQ(actual, expected);
    }
    // Catches a table that was added to the schema but not to expectedTables. The underscore is a
    // wildcard in LIKE, so it is escaped in the search table patterns to match a literal
    // underscore; the doubled backslashes reach SQLite as single ones.
    QStringList stored;
    // The keyword indexes' tables are the search engine's own.
    for (const SqlRow &row : c.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
             "AND name NOT LIKE 'song\\_search%' ESCAPE '\\' AND name NOT LIKE "
             "'song\\_gram%' ESCAPE '\\' AND name NOT LIKE 'album\\_search%' ESCAPE '\\' AND "
             "name NOT LIKE 'album\\_gram%' ESCAPE '\\' AND name NOT LIKE 'artist\\_search%' "
             "ESCAPE '\\' AND name NOT LIKE 'artist\\_gram%' ESCAPE '\\'")))
        stored << row.value(0).toString();
    // The query has no ORDER BY and expectedTables follows its own grouping, so both lists are
    // sorted before they are compared.
    stored.sort();
    tables.sort();
    EXPECT_EQ(stored, tables);

    for (const ExpectedIndex &index : expectedUniqueIndexes) {
        SCOPED_TRACE(index.name);
        // Looks the index up among those of its table, so an index of the right name on another
        // table is not found. The word unique is quoted because it is an SQL keyword.
        const QList<SqlRow> listed
            = c.query(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                {QString::fromLatin1(index.table), QString::fromLatin1(index.name)});
        // Must stop the test on failure, since the next line takes the first row.
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.first().value(0).toInt(), 1);
        QStringList columns;
        for (const SqlRow &row :
            c.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                {QString::fromLatin1(index.name)}))
            columns << row.value(0).toString();
        EXPECT_EQ(columns, index.columns);
    }
}

TEST_F(LibraryDatabaseTest, ReopeningAtTheCurrentVersionRunsNoSchemaStatement)
{
    const QString p = freshFile();
    const QStringList before = schemaDump(p);
    // Creating the file has just logged the creation message, which would make the next check fail
    // if it stayed in the list.
    logged.clear();
    auto db = wait(openLibraryDatabase(p));
    EXPECT_FALSE(loggedContains(QStringLiteral("正在创建数据库")));
    EXPECT_FALSE(loggedContains(QStringLiteral("升级数据库")));
    // The version line is written on this route as well. Finding it shows that log capture works,
    // so the two checks above do not pass merely because nothing was recorded.
    EXPECT_TRUE(loggedContains(QStringLiteral("数据库版本：%1").arg(kLibraryDatabaseVersion)));
    EXPECT_EQ(schemaDump(p), before);
}

TEST_F(LibraryDatabaseTest, AFileAtTheCurrentVersionWithMoreTablesIsUsedUnchanged)
{
    const QString p = path(QStringLiteral("newer.db"));
    {
        // Sets up a file that has the current version number but none of the library's tables. An
        // open that looked for missing tables instead of trusting the version would add them and
        // change the dump. The inner scope closes this connection before the library opens the
        // file.
        DatabaseConnection c;
        c.open(p);
        c.executeScript(QStringLiteral("CREATE TABLE future (x)"));
        c.setUserVersion(kLibraryDatabaseVersion);
    }
    const QStringList before = schemaDump(p);
    auto db = wait(openLibraryDatabase(p));
    EXPECT_EQ(wait(db->userVersion()), kLibraryDatabaseVersion);
    // Releases the handle first, so the dump is taken from a file the test no longer holds open.
    db.reset();
    EXPECT_EQ(schemaDump(p), before);
}

TEST_F(LibraryDatabaseTest, UniqueIndexesIgnoreTheSection)
{
    auto db = wait(openLibraryDatabase(freshFile()));
    const QString tables[] = {QStringLiteral("song"), QStringLiteral("song_list"),
        QStringLiteral("album"), QStringLiteral("artist")};
    for (const QString &table : tables) {
        // Returns a function for Database::run. The inner lambda copies the table, key and
        // section, so it does not depend on the arguments of this call still being alive when it
        // runs.
        auto insert = [table](const QString &key, const QString &section, bool replace) {
            return [=](DatabaseConnection &c) {
                QVariantMap values{
                    {"_id", key}, {"server_id", "s1"}, {"item_id", "7"}, {"section_id", section}};
                RowValues row;
                // Walks the real columns and puts x into those without a value of their own. This
                // satisfies the NOT NULL columns without naming them for each table; SQLite
                // accepts text in an INTEGER column.
                for (const QString &column : c.columnsOf(table))
                    row.emplace_back(column, values.value(column, QStringLiteral("x")));
                c.execute(insertSql(table, row,
                              replace ? ConflictResolution::replace : ConflictResolution::none),
                    rowParams(row));
            };
        };
        // Row a goes in first. Row b then has another _id and another section, so the pair s1 and
        // 7 is what the two have in common, and the plain insert has to fail on the unique index.
        wait(db->run(insert(QStringLiteral("a"), QStringLiteral("one"), false)));
        EXPECT_THROW(
            wait(db->run(insert(QStringLiteral("b"), QStringLiteral("two"), false))), DatabaseError)
            << table.toStdString();
        // The same row with replace removes the row it collides with. One row with key b must be
        // left, neither two rows nor the old a.
        wait(db->run(insert(QStringLiteral("b"), QStringLiteral("two"), true)));
        const QList<SqlRow> rows = wait(db->query(QStringLiteral("SELECT _id FROM ") + table));
        ASSERT_EQ(rows.size(), 1) << table.toStdString();
        EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("b"));
    }
}

// One old file per case, with a row in every table, upgraded and compared with a new file.
struct UpgradeCase
{
    int version;
    // Each flag says whether the single row that fillOldFile put into the table is still there
    // after the upgrade: true is checked as a count of 1, false as 0.
    bool songsSurvive;
    bool albumsSurvive;
    bool playlistsSurvive;
    bool localSongsSurvive;
};

// The rows refer to each other: local_song, download_task and the playlist entry use the song's
// key, and the entry points at playlist 77. That lets the upgrade test see whether references
// still fit after keys have changed.
void fillOldFile(const QString &file, int version)
{
    DatabaseConnection c;
    c.open(file);
    // A table that does not exist has no columns, which is how tables missing from very old files
    // are recognised and skipped below.
    auto has = [&](const QString &table) { return !c.columnsOf(table).isEmpty(); };
    insertFixtureRow(c, QStringLiteral("song"),
        {{"_id", "subsonic_s1_10"}, {"server_type", "subsonic"}, {"server_id", "s1"},
            {"item_id", "10"}, {"title", "Song"}});
    insertFixtureRow(c, QStringLiteral("local_song"),
        {{"_id", "subsonic_s1_10"}, {"cached_file_path", "/cache/10.mp3"}});
    // The key is the bare item id here and for the album below, while the song's key already has
    // the form type_server_item. The upgrade has to turn 77 into plex_s1_77 and leave
    // subsonic_s1_10 alone.
    insertFixtureRow(c, QStringLiteral("song_list"),
        {{"_id", "77"}, {"server_type", "plex"}, {"server_id", "s1"}, {"item_id", "77"}});
    insertFixtureRow(c, QStringLiteral("song_list_relation"),
        {{"song_list_id", "77"}, {"song_id", "subsonic_s1_10"}, {"remove_id", "r1"}});
    insertFixtureRow(c, QStringLiteral("album"),
        {{"_id", "42"}, {"server_type", "plex"}, {"server_id", "s1"}, {"item_id", "42"}});
    insertFixtureRow(c, QStringLiteral("artist"),
        {{"_id", "subsonic_s1_5"}, {"server_type", "subsonic"}, {"server_id", "s1"},
            {"item_id", "5"}});
    if (has(QStringLiteral("download_task")))
        insertFixtureRow(c, QStringLiteral("download_task"), {{"_id", "subsonic_s1_10"}});
    // This row already uses the long form plex_s1_77, which is the key the playlist has after the
    // upgrade.
    if (has(QStringLiteral("local_playlist")))
        insertFixtureRow(
            c, QStringLiteral("local_playlist"), {{"_id", "plex_s1_77"}, {"order_index", 3}});
    Q_UNUSED(version)
}

TEST_F(LibraryDatabaseTest, EveryUpgradePathEndsInTheVersion32Schema)
{
    // The reference is the dump of a newly created file, so an upgraded file must be
    // indistinguishable from a new one in its schema, whatever version it started from.
    const QStringList expected = schemaDump(freshFile());
    // There are three groups. From version 22 on, the rows of all four tables survive; from 20 and
    // 21, songs and albums are lost but playlists and local songs stay; from 19 and below, all
    // four tables end up empty. A change to an upgrade step that drops a table shows up here as a
    // wrong flag.
    const UpgradeCase cases[] = {
        {30, true, true, true, true},
        {29, true, true, true, true},
        {28, true, true, true, true},
        {27, true, true, true, true},
        {26, true, true, true, true},
        {25, true, true, true, true},
        {24, true, true, true, true},
        {23, true, true, true, true},
        {22, true, true, true, true},
        {21, false, false, true, true},
        {20, false, false, true, true},
        {19, false, false, false, false},
        {18, false, false, false, false},
        {17, false, false, false, false},
        {16, false, false, false, false},
        {15, false, false, false, false},
        {14, false, false, false, false},
        {13, false, false, false, false},
        {12, false, false, false, false},
        {11, false, false, false, false},
        {10, false, false, false, false},
        {9, false, false, false, false},
        {8, false, false, false, false},
        {7, false, false, false, false},
        {6, false, false, false, false},
        {5, false, false, false, false},
        {4, false, false, false, false},
        {3, false, false, false, false},
        {2, false, false, false, false},
        {1, false, false, false, false},
    };
    for (const UpgradeCase &k : cases) {
        SCOPED_TRACE(k.version);
        const QString file = path(QStringLiteral("v%1.db").arg(k.version));
        buildOldLibraryFile(file, k.version);
        if (k.version >= 28) {
            // As the releases of versions 28 to 30 wrote their files: with the list indexes of
            // their time, at 29 the keyword index of title, artist and album with positions,
            // at 30 without.
            DatabaseConnection c;
            c.open(file);
            // Indexes with year, suffix or starred in their names are left out. The upgrade
            // therefore meets a file with part of the current indexes and has to add the rest
            // without failing on those already there.
            for (const LibraryIndex &index : libraryQueryIndexes())
                if (!index.name.contains(QStringLiteral("year"))
                    && !index.name.contains(QStringLiteral("suffix"))
                    && !index.name.contains(QStringLiteral("starred")))
                    c.executeScript(index.sql);
            if (k.version >= 29) {
                // The placeholder becomes ", detail=none" for version 30 and nothing for 29. Both
                // tables have the name of a current one, so the upgrade meets an existing
                // song_search and must still reach the expected schema.
                c.executeScript(
                    QStringLiteral(
                        "CREATE VIRTUAL TABLE song_search USING fts5(title, artist, album, "
                        "content='song', tokenize='trigram'%1)")
                        .arg(k.version == 30 ? QStringLiteral(", detail=none") : QString()));
                // An FTS5 table with external content does not follow its source table by itself.
                // The trigger has to exist before fillOldFile runs, or the song would be missing
                // from the old index.
                c.executeScript(QStringLiteral(
                    "CREATE TRIGGER song_search_insert AFTER INSERT ON song BEGIN INSERT INTO "
                    "song_search (rowid, title, artist, album) VALUES (new.rowid, new.title, "
                    "new.artist, new.album); END"));
            }
        }
        fillOldFile(file, k.version);
        // Drops the messages of the earlier cases and of preparing this file, so the upgrade line
        // found below belongs to this open.
        logged.clear();
        auto db = wait(openLibraryDatabase(file));
        ASSERT_TRUE(db);
        EXPECT_TRUE(loggedContains(
            QStringLiteral("升级数据库： %1 to %2").arg(k.version).arg(kLibraryDatabaseVersion)));
        db.reset();
        EXPECT_EQ(schemaDump(file), expected);
        EXPECT_EQ(storedVersion(file), kLibraryDatabaseVersion);

        DatabaseConnection c;
        c.open(file);
        EXPECT_EQ(rowCount(c, QStringLiteral("song")), k.songsSurvive ? 1 : 0);
        // The keyword index holds the songs that survive, and only them.
        const QList<SqlRow> found = c.query(QStringLiteral(
            "SELECT s.item_id FROM song_search f JOIN song s ON s.rowid = f.rowid WHERE "
            "song_search MATCH '\"Son\" AND \"ong\"'"));
        // The title Song consists of the trigrams Son and ong. The query asks for them separately
        // because a phrase query would need stored positions, which an index with detail=none
        // lacks. The join on rowid means an entry counts when its song exists.
        EXPECT_EQ(found.size(), k.songsSurvive ? 1 : 0);
        if (k.songsSurvive) {
            EXPECT_EQ(found.first().value(0).toString(), QStringLiteral("10"));
        }
        // This special insert stores nothing; it makes FTS5 check its own index and report an
        // error if the structure is damaged. No EXPECT is needed, because an exception from the
        // statement fails the test.
        c.executeScript(
            QStringLiteral("INSERT INTO song_search (song_search) VALUES ('integrity-check')"));
        c.executeScript(
            QStringLiteral("INSERT INTO song_gram (song_gram) VALUES ('integrity-check')"));
        EXPECT_EQ(rowCount(c, QStringLiteral("local_song")), k.localSongsSurvive ? 1 : 0);
        // Rows that survive carry the keys with the server in them.
        const QList<SqlRow> albums
            = c.query(QStringLiteral("SELECT _id, support_resume FROM album"));
        ASSERT_EQ(albums.size(), k.albumsSurvive ? 1 : 0);
        if (k.albumsSurvive) {
            EXPECT_EQ(albums.first().value(0).toString(), QStringLiteral("plex_s1_42"));
            // Files older than version 27 get the column during the upgrade, so the existing album
            // takes its default of 0. From 27 on the column was already in the old file with a
            // value of its own, which is not checked here.
            if (k.version < 27) {
                EXPECT_EQ(albums.first().value(1).toInt(), 0);
            }
        }
        const QList<SqlRow> playlists = c.query(QStringLiteral("SELECT _id FROM song_list"));
        ASSERT_EQ(playlists.size(), k.playlistsSurvive ? 1 : 0);
        if (k.playlistsSurvive) {
            EXPECT_EQ(playlists.first().value(0).toString(), QStringLiteral("plex_s1_77"));
        }
        // Entries are kept (no step deletes them) and follow their playlist's new key.
        const QList<SqlRow> entries
            = c.query(QStringLiteral("SELECT song_list_id, list_index FROM song_list_relation"));
        // The entry remains even when its playlist is gone. It then still has the old id 77,
        // whereas a surviving playlist passes its new key plex_s1_77 on to the entry.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().value(0).toString(),
            k.playlistsSurvive ? QStringLiteral("plex_s1_77") : QStringLiteral("77"));
        // Older files had no such table, so fillOldFile inserted nothing and there is no row to
        // look for. The same holds for download_task before version 3.
        if (k.version >= 17) {
            EXPECT_EQ(rowCount(c, QStringLiteral("local_playlist")), 1);
        }
        if (k.version >= 3) {
            EXPECT_EQ(rowCount(c, QStringLiteral("download_task")), 1);
        }
    }
}

// Starting from 25 passes through the steps that add columns without rebuilding the song table, so
// values must come through untouched and new columns must have their defaults.
TEST_F(LibraryDatabaseTest, LateUpgradesKeepRowValues)
{
    const QString file = path(QStringLiteral("v25.db"));
    buildOldLibraryFile(file, 25);
    fillOldFile(file, 25);
    wait(openLibraryDatabase(file));
    DatabaseConnection c;
    c.open(file);
    // Values are fetched by column name, so the checks do not depend on where an upgrade places a
    // column.
    const SqlRow song = c.query(QStringLiteral("SELECT * FROM song")).first();
    EXPECT_EQ(song.value(QStringLiteral("title")).toString(), QStringLiteral("Song"));
    EXPECT_TRUE(song.value(QStringLiteral("subtitle")).isNull()); // added by step 26
    const SqlRow local = c.query(QStringLiteral("SELECT * FROM local_song")).first();
    EXPECT_EQ(local.value(QStringLiteral("cached_file_path")).toString(),
        QStringLiteral("/cache/10.mp3"));
    // The upgrade adds this column without a default, so a row that existed before reads as null.
    EXPECT_TRUE(local.value(QStringLiteral("last_queue_indices")).isNull());
    // fillOldFile gives no value for this column. The text is the filler of the fixture helper,
    // and finding it shows that columns not named in the test survive as well.
    EXPECT_EQ(
        local.value(QStringLiteral("saved_lyrics")).toString(), QStringLiteral("v_saved_lyrics"));
}

TEST_F(LibraryDatabaseTest, FailingUpgradeLeavesTheFileAsItWas)
{
    const QString file = path(QStringLiteral("broken.db"));
    // From version 22, six other ALTER statements come before the one on local_song, as the list
    // in LateVersionsHoldOnlyTheirSteps shows. The failure therefore happens after real changes,
    // and those have to be rolled back.
    buildOldLibraryFile(file, 22);
    fillOldFile(file, 22);
    {
        // A file whose local_song table is gone: step 28 cannot add its column.
        DatabaseConnection c;
        c.open(file);
        c.executeScript(QStringLiteral("DROP TABLE local_song"));
    }
    // Taken after the table is dropped, so it describes the file exactly as the failing open finds
    // it.
    const QStringList before = schemaDump(file);
    EXPECT_THROW(wait(openLibraryDatabase(file)), DatabaseError);
    EXPECT_EQ(schemaDump(file), before);
    // The version must stay at 22 together with the schema. If it had moved on, the next open
    // would skip the steps that were undone.
    EXPECT_EQ(storedVersion(file), 22);
    DatabaseConnection c;
    c.open(file);
    EXPECT_EQ(rowCount(c, QStringLiteral("song")), 1);
    // The bare key shows that the row was not re-keyed; a completed upgrade would have made it
    // plex_s1_42.
    EXPECT_EQ(c.query(QStringLiteral("SELECT _id FROM album")).first().value(0).toString(),
        QStringLiteral("42"));
}

// Needs no file or fixture: upgradeLibraryDatabase puts its steps into a Batch, and the test reads
// them without running them.
TEST(LibraryUpgradeSteps, LateVersionsHoldOnlyTheirSteps)
{
    struct Case
    {
        int version;
        // Compared as exact text and in order, including upper and lower case, so even rewording a
        // statement without changing its effect fails the test.
        QStringList statements;
    };
    // A later starting version leaves off the steps it already has. Version 22 needs seven
    // statements, 26 the last two of them, 27 the last one, and 28 none.
    const Case cases[] = {
        {28, {}},
        {27, {"ALTER TABLE local_song ADD last_queue_indices integer"}},
        {26,
            {"ALTER TABLE album ADD support_resume INTEGER DEFAULT 0",
                "ALTER TABLE local_song ADD last_queue_indices integer"}},
        {22,
            {"alter table song_list add comment text",
                "alter table song add can_delete integer default 0",
                "alter table song add missing integer default 0",
                "alter table song_list add cover_art_id text", "alter table song add subtitle text",
                "ALTER TABLE album ADD support_resume INTEGER DEFAULT 0",
                "ALTER TABLE local_song ADD last_queue_indices integer"}},
    };
    for (const Case &k : cases) {
        Batch batch;
        upgradeLibraryDatabase(batch, k.version, 30, false);
        QStringList sql;
        // A step holds either SQL text or a function. Functions cannot be compared as text, so
        // they are skipped here and the final one is checked separately.
        for (const Batch::Step &step : batch.steps())
            if (!step.function)
                sql << step.sql;
        EXPECT_EQ(sql, k.statements) << k.version;
        // The last step brings the layout to the current one and re-keys surviving rows.
        EXPECT_TRUE(bool(batch.steps().back().function));
    }
    // The turned-off lyrics flag is the step of version 34; the current version's has no
    // statement of its own: the normalizing step makes the keyword and length indexes.
    Batch lyrics;
    upgradeLibraryDatabase(lyrics, 33, 34, false);
    // Stops the test if there are no steps, since front() on an empty list is undefined.
    ASSERT_FALSE(lyrics.steps().empty());
    EXPECT_EQ(lyrics.steps().front().sql,
        QStringLiteral("ALTER TABLE local_song ADD lyrics_disabled integer default 0"));
    Batch latest;
    // Written relative to the current version, so raising kLibraryDatabaseVersion makes this check
    // the newest step. If that step brings a statement of its own, the expected count of one has
    // to change.
    upgradeLibraryDatabase(latest, kLibraryDatabaseVersion - 1, kLibraryDatabaseVersion, false);
    ASSERT_EQ(latest.steps().size(), 1u);
    EXPECT_TRUE(bool(latest.steps().front().function));
    Batch audioStation, other;
    // The two batches differ in the last argument alone. Passing true must add exactly one step on
    // the way from 14 to 30.
    upgradeLibraryDatabase(audioStation, 14, 30, true);
    upgradeLibraryDatabase(other, 14, 30, false);
    EXPECT_EQ(audioStation.size(), other.size() + 1);
}

} // namespace

TEST_F(LibraryDatabaseTest, ANewFileItsWalAndItsFoldersAreTheOwnersOnly)
{
    const QString file = path(QStringLiteral("own/deep/tonvale.db"));
    // The handle must stay alive until the modes have been read. SQLite normally deletes the -wal
    // and -shm files when the last connection closes.
    const std::shared_ptr<Database> db = wait(openLibraryDatabase(file));
    // A write makes sure the write-ahead log is in use, so both side files exist when their modes
    // are read.
    wait(db->execute(
        QStringLiteral("INSERT INTO local_playlist (_id, order_index) VALUES ('x', 1)")));
    for (const QString &name : QStringList{file, file + "-wal", file + "-shm"}) {
        SCOPED_TRACE(name.toStdString());
        // Octal 0600 lets the owner read and write and gives nobody else access. The side files
        // matter as much as the main one, because the log contains recently written rows.
        EXPECT_EQ(fileMode(name), 0600);
    }
    // Both new levels are checked, since a mode applied to the innermost folder alone would leave
    // the outer one open. Folders have 0700 because the owner also needs the execute bit to enter
    // them.
    EXPECT_EQ(fileMode(path(QStringLiteral("own"))), 0700);
    EXPECT_EQ(fileMode(path(QStringLiteral("own/deep"))), 0700);
}
