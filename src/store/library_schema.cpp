#include "store/library_schema.h"

#include "store/database.h"
#include "store/short_keyword_tokenizer.h"

#include <QHash>

#include <iterator>

namespace {

struct TableDef
{
    const char *name;
    const char *columns; // the part between the parentheses
};

// Column types and constraints as the file has always stored them (other releases read the
// same file, so the texts stay as they are, mixed case included).
const TableDef kTables[] = {
    {"song",
        "_id text primary key, server_type text not null, server_id text not null, "
        "section_id text not null, item_id text not null, title text not null, subtitle text, "
        "album text not null, artist text not null, album_artist text, disc_number integer, "
        "disc_subtitle text, track integer, year integer, cover_art_id text, "
        "size integer default 0, content_type text, suffix text, starred text, "
        "duration integer default 0, bit_rate integer default 0, path text, "
        "play_count integer default 0, create_time text, album_id text not null, "
        "artist_id text not null, album_artist_id text, type text not null, last_play_time text, "
        "lyric text, rating integer default 0, title_alpha text, artist_alpha text, "
        "album_alpha text, sync_id text, album_peak real default 0.0, track_peak real default 0.0, "
        "album_gain real default 0.0, track_gain real default 0.0, folder_id text, "
        "can_delete integer default 0, missing integer default 0, media_source_id text"},
    {"local_song",
        "_id TEXT PRIMARY KEY, cached_file_path TEXT, recommend_date TEXT, "
        "last_queue_order integer, last_queue_indices integer, lyric_offset integer, "
        "saved_lyrics TEXT, last_play_progress integer, lyrics_disabled integer default 0"},
    {"song_list",
        "_id text primary key, server_type text not null, server_id text not null, "
        "section_id text not null, item_id text not null, name text not null, cover_art_id text, "
        "songCount integer default 0, duration integer default 0, public integer default 1, "
        "comment text, rules text, owner text not null, create_time text not null, "
        "update_time text not null, sync_id text"},
    {"song_list_relation",
        "song_list_id text not null, song_list_name text not null, song_id text not null, "
        "song_title text not null, list_index integer not null, remove_id text not null, "
        "PRIMARY KEY (song_list_id, remove_id)"},
    {"album",
        "_id TEXT PRIMARY KEY, server_type TEXT NOT NULL, server_id TEXT NOT NULL, "
        "section_id TEXT NOT NULL, item_id TEXT NOT NULL, title TEXT NOT NULL, "
        "artist TEXT NOT NULL, year INTEGER, cover_art_id TEXT NOT NULL, "
        "duration INTEGER NOT NULL, create_time TEXT NOT NULL, artist_id TEXT NOT NULL, "
        "song_count INTEGER NOT NULL, cached_cover_art_path TEXT, cached_cover_art_md5 TEXT, "
        "title_alpha TEXT, artist_alpha TEXT, sync_id TEXT, album_artist TEXT, "
        "album_artist_id TEXT, rating REAL, starred TEXT, support_resume INTEGER DEFAULT 0"},
    {"artist",
        "_id text primary key, server_type text not null, server_id text not null, "
        "section_id text not null, item_id text not null, name text not null, biography text, "
        "album_count integer not null, song_count integer, play_count integer, rating integer, "
        "size real, artist_image_url text, index_type text not null, play_date text, "
        "starred text, sync_id text"},
    {"download_task",
        "_id TEXT PRIMARY KEY, title TEXT NOT NULL, quality INTEGER NOT NULL, "
        "download_url TEXT NOT NULL, suffix TEXT NOT NULL, create_time INTEGER NOT NULL, "
        "downloaded_bytes INTEGER NOT NULL, total_bytes INTEGER NOT NULL, "
        "download_status INTEGER NOT NULL"},
    {"folder",
        "_id text primary key, server_id text not null, server_type text not null, "
        "section_id text not null, folder_name text not null, folder_name_alpha text, "
        "folder_path text not null, parent_id text"},
    {"local_playlist", "_id TEXT PRIMARY KEY, order_index INTEGER NOT NULL"},
};

QString indexSql(const char *name, const char *table)
{
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (server_id, item_id)")
        .arg(QLatin1String(name), QLatin1String(table));
}

void addExecuteSteps(Batch &batch, const QStringList &statements)
{
    for (const QString &sql : statements)
        batch.execute(sql);
}

} // namespace

QStringList libraryTables()
{
    QStringList names;
    for (const TableDef &t : kTables)
        names.append(QLatin1String(t.name));
    return names;
}

QString libraryTableCreateSql(const QString &table, const QString &createAs)
{
    for (const TableDef &t : kTables) {
        if (table == QLatin1String(t.name))
            return QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(createAs.isEmpty() ? table : createAs, QLatin1String(t.columns));
    }
    return {};
}

namespace {
// An index of the rows that hold `where` only, when given.
LibraryIndex queryIndex(
    const char *name, const char *table, const char *columns, const char *where = nullptr)
{
    QString sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                      .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns));
    if (where)
        sql += QStringLiteral(" WHERE ") + QLatin1String(where);
    return {QLatin1String(name), QLatin1String(table), sql};
}
} // namespace

const std::vector<LibraryIndex> &libraryIndexes()
{
    static const std::vector<LibraryIndex> indexes = {
        {QStringLiteral("song_unique_index"), QStringLiteral("song"),
            indexSql("song_unique_index", "song")},
        {QStringLiteral("song_list_unique_index"), QStringLiteral("song_list"),
            indexSql("song_list_unique_index", "song_list")},
        {QStringLiteral("index_album_server_id_item_id"), QStringLiteral("album"),
            indexSql("index_album_server_id_item_id", "album")},
        {QStringLiteral("index_artist_server_id_item_id"), QStringLiteral("artist"),
            indexSql("index_artist_server_id_item_id", "artist")},
    };
    return indexes;
}

const std::vector<LibraryIndex> &libraryQueryIndexes()
{
    static const std::vector<LibraryIndex> indexes = {
        // The indexes of the list queries: a page of songs or albums of one server and section
        // in add-time or name order, the songs of an album, a folder or a playlist, the day's
        // recommendations. A file opened at any version gets the ones it lacks.
        queryIndex("index_song_section_create_time", "song", "server_id, section_id, create_time"),
        queryIndex("index_song_section_title_alpha", "song", "server_id, section_id, title_alpha"),
        // A search's answer starts with the names holding the keyword, shortest first: its
        // first pages walk the names by length instead of reading every match.
        queryIndex("index_song_server_title_length", "song", "server_id, length(title)"),
        queryIndex("index_album_server_title_length", "album", "server_id, length(title)"),
        queryIndex("index_artist_server_name_length", "artist", "server_id, length(name)"),
        queryIndex("index_song_album_id", "song", "album_id"),
        queryIndex("index_song_folder_id", "song", "folder_id"),
        queryIndex("index_relation_list", "song_list_relation", "song_list_id, list_index"),
        queryIndex("index_relation_song", "song_list_relation", "song_id"),
        queryIndex("index_local_song_recommend_date", "local_song", "recommend_date"),
        queryIndex(
            "index_album_section_create_time", "album", "server_id, section_id, create_time"),
        // The filters of the lists: a decade is a range of one index, which holds both sort
        // keys of the songs page so that the rows after a page are counted in it alone; a file
        // type's songs in name order and the favourites in either order are walked in their
        // own index, and counted there (the favourites' indexes hold only the favourites; the
        // one by add time names the column that makes them one, so that a count reads that
        // index alone).
        queryIndex("index_song_section_year", "song",
            "server_id, section_id, year, title_alpha, create_time"),
        queryIndex("index_song_section_suffix_title_alpha", "song",
            "server_id, section_id, suffix, title_alpha"),
        queryIndex("index_song_starred_title_alpha", "song", "server_id, section_id, title_alpha",
            "starred IS NOT NULL"),
        queryIndex("index_song_starred_create_time", "song",
            "server_id, section_id, create_time, starred", "starred IS NOT NULL"),
        queryIndex(
            "index_album_section_title_alpha", "album", "server_id, section_id, title_alpha"),
        // The home page's recently and most played songs: the first rows of these orders without
        // sorting the whole library. Keyed by the server alone, so that no list filtered by
        // server and section takes them for its walk through a section (rows in play order
        // are read out of place, three times slower than in add order).
        queryIndex("index_song_server_last_play_time", "song", "server_id, last_play_time"),
        queryIndex("index_song_server_play_count", "song", "server_id, play_count"),
    };
    return indexes;
}

namespace {

// An external-content keyword index of `content`'s `columns` and the triggers that keep it in
// step with every write of a row (a replaced row fires the delete trigger too: the connection
// turns recursive triggers on).
QStringList keywordIndexSchema(const QString &index, const QString &content,
    const QStringList &columns, const QString &tokenizer)
{
    const QString names = columns.join(QStringLiteral(", "));
    auto values = [&columns](const char *row) {
        QStringList out;
        for (const QString &column : columns)
            out << QLatin1String(row) + QLatin1Char('.') + column;
        return out.join(QStringLiteral(", "));
    };
    QStringList changed;
    for (const QString &column : columns)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(column);
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', tokenize='%4', "
                       "detail=column)")
            .arg(index, names, content, tokenizer),
        QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN INSERT INTO %1 (rowid, "
                       "%3) VALUES (new.rowid, %4); END")
            .arg(index, content, names, values("new")),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN INSERT INTO %1 (%1, "
                       "rowid, %3) VALUES ('delete', old.rowid, %4); END")
            .arg(index, content, names, values("old")),
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %3 ON %2 WHEN %5 BEGIN INSERT "
                       "INTO %1 (%1, rowid, %3) VALUES ('delete', old.rowid, %4); INSERT INTO %1 "
                       "(rowid, %3) VALUES (new.rowid, %6); END")
            .arg(index, content, names, values("old"), changed.join(QStringLiteral(" OR ")),
                values("new")),
    };
}

const QString kTrigram = QStringLiteral("trigram");

} // namespace

const QStringList &songSearchSchema()
{
    // External content: the indexes hold their tokens only and read the texts from the song
    // rows. Without positions each is made in about half the time and is a third smaller;
    // they only propose rows, which the literal match on the row then decides. Each token
    // keeps the columns it is in (detail=column): a search finds the titles holding a keyword
    // apart from the other matches. The trigram index serves keywords of three characters or
    // more, the short-keyword index ("song_gram", the characters beyond ASCII and their pairs)
    // those of one or two. Both tables come first, then their triggers.
    static const QStringList statements = [] {
        const QStringList columns{QStringLiteral("title"), QStringLiteral("artist"),
            QStringLiteral("album"), QStringLiteral("album_artist")};
        const QStringList search = keywordIndexSchema(
            QStringLiteral("song_search"), QStringLiteral("song"), columns, kTrigram);
        const QStringList grams = keywordIndexSchema(QStringLiteral("song_gram"),
            QStringLiteral("song"), columns, QLatin1String(kShortGramTokenizer));
        return QStringList{search.first(), grams.first()} + search.mid(1) + grams.mid(1);
    }();
    return statements;
}

const QStringList &nameSearchSchema()
{
    // The same two kinds of index over the albums' titles and artists and the artists' names.
    // Their rows are few beside the songs': the triggers always run.
    static const QStringList statements = [] {
        const QStringList album{QStringLiteral("title"), QStringLiteral("artist")};
        const QStringList artist{QStringLiteral("name")};
        const QString grams = QLatin1String(kShortGramTokenizer);
        return keywordIndexSchema(
                   QStringLiteral("album_search"), QStringLiteral("album"), album, kTrigram)
            + keywordIndexSchema(
                QStringLiteral("album_gram"), QStringLiteral("album"), album, grams)
            + keywordIndexSchema(
                QStringLiteral("artist_search"), QStringLiteral("artist"), artist, kTrigram)
            + keywordIndexSchema(
                QStringLiteral("artist_gram"), QStringLiteral("artist"), artist, grams);
    }();
    return statements;
}

namespace {

// The ids of a stored id list ("/a/b/") as a JSON array for json_each: the text between the
// outer slashes, its backslashes and quotes escaped, each slash a separator. A text that still
// makes no valid array (a control character in an id) names no artist rather than failing the
// write of its song.
QString idListJson(const QString &column)
{
    const QString array = QStringLiteral(
        "'[\"' || replace(replace(replace(substr(%1, 2, length(%1) - 2), '\\', '\\\\'), "
        "'\"', '\\\"'), '/', '\",\"') || '\"]'")
                              .arg(column);
    return QStringLiteral("CASE WHEN json_valid(%1) THEN %1 ELSE '[]' END").arg(array);
}

QString songArtistInsert(const QString &row)
{
    return QStringLiteral(
        "INSERT OR IGNORE INTO song_artist (artist_id, server_id, section_id, song_rowid) "
        "SELECT value, %1.server_id, %1.section_id, %1.rowid FROM json_each(%2) WHERE value <> '' "
        "UNION ALL SELECT value, %1.server_id, %1.section_id, %1.rowid FROM json_each(%3) WHERE "
        "value <> ''")
        .arg(row, idListJson(row + QStringLiteral(".artist_id")),
            idListJson(row + QStringLiteral(".album_artist_id")));
}

const char *const kSongArtistTriggers[] = {"song_artist_insert", "song_artist_delete",
    "song_artist_update", "song_count_insert", "song_count_delete", "song_count_update"};

void dropSongArtist(DatabaseConnection &c)
{
    for (const char *trigger : kSongArtistTriggers)
        c.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
    c.executeScript(QStringLiteral("DROP TABLE IF EXISTS song_artist"));
    c.executeScript(QStringLiteral("DROP TABLE IF EXISTS song_count"));
}

// Creates the artists of the songs and fills them from the song rows there are.
void createSongArtist(DatabaseConnection &c)
{
    for (const QString &sql : songArtistSchema())
        c.executeScript(sql);
    c.executeScript(
        songArtistInsert(QStringLiteral("s"))
            .replace(QStringLiteral("FROM json_each("), QStringLiteral("FROM song s, json_each(")));
    c.executeScript(QStringLiteral(
        "INSERT INTO song_count (server_id, section_id, songs) SELECT server_id, section_id, "
        "count(*) FROM song WHERE server_id IS NOT NULL AND section_id IS NOT NULL GROUP BY "
        "server_id, section_id"));
}

// Adds one song of the server and section of `row` to the kept counts.
QString songCountAdd(const QString &row)
{
    return QStringLiteral(
        "INSERT INTO song_count (server_id, section_id, songs) SELECT %1.server_id, "
        "%1.section_id, 1 WHERE %1.server_id IS NOT NULL AND %1.section_id IS NOT NULL ON "
        "CONFLICT (server_id, section_id) DO UPDATE SET songs = songs + 1")
        .arg(row);
}

QString songCountRemove(const QString &row)
{
    return QStringLiteral("UPDATE song_count SET songs = songs - 1 WHERE server_id = %1.server_id "
                          "AND section_id = %1.section_id")
        .arg(row);
}

} // namespace

const QStringList &songArtistSchema()
{
    // Keyed by artist first: the songs of an artist and the counts of a page of artists are
    // ranges of the key; the row-id index finds the rows of a song that changes. A replaced
    // song row fires the delete trigger too (the connection turns recursive triggers on).
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE song_artist (artist_id text not null, server_id text not "
                       "null, section_id text not null, song_rowid integer not null, PRIMARY KEY "
                       "(artist_id, server_id, section_id, song_rowid)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX index_song_artist_song ON song_artist (song_rowid)"),
        QStringLiteral("CREATE TRIGGER song_artist_insert AFTER INSERT ON song BEGIN %1; END")
            .arg(songArtistInsert(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER song_artist_delete AFTER DELETE ON song BEGIN DELETE FROM "
                       "song_artist WHERE song_rowid = old.rowid; END"),
        QStringLiteral("CREATE TRIGGER song_artist_update AFTER UPDATE OF artist_id, "
                       "album_artist_id, server_id, section_id ON song WHEN old.artist_id IS NOT "
                       "new.artist_id OR old.album_artist_id IS NOT new.album_artist_id OR "
                       "old.server_id IS NOT new.server_id OR old.section_id IS NOT "
                       "new.section_id BEGIN DELETE FROM song_artist WHERE song_rowid = "
                       "old.rowid; %1; END")
            .arg(songArtistInsert(QStringLiteral("new"))),
        // The songs of each server and section, kept by the same writes: a run that finds
        // nothing to do after a start reads one row instead of counting a large library.
        QStringLiteral("CREATE TABLE song_count (server_id text not null, section_id text not "
                       "null, songs integer not null, PRIMARY KEY (server_id, section_id)) "
                       "WITHOUT ROWID"),
        QStringLiteral("CREATE TRIGGER song_count_insert AFTER INSERT ON song BEGIN %1; END")
            .arg(songCountAdd(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER song_count_delete AFTER DELETE ON song BEGIN %1; END")
            .arg(songCountRemove(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER song_count_update AFTER UPDATE OF server_id, section_id ON "
                       "song WHEN old.server_id IS NOT new.server_id OR old.section_id IS NOT "
                       "new.section_id BEGIN %1; %2; END")
            .arg(songCountRemove(QStringLiteral("old")), songCountAdd(QStringLiteral("new"))),
    };
    return statements;
}

namespace {

const char *const kSongSearchTriggers[] = {"song_search_insert", "song_search_delete",
    "song_search_update", "song_gram_insert", "song_gram_delete", "song_gram_update"};
// The first statements of the schema create the two tables; the rest are the triggers.
constexpr qsizetype kSongSearchTables = 2;

void rebuildSongSearch(DatabaseConnection &c)
{
    c.executeScript(QStringLiteral("INSERT INTO song_search (song_search) VALUES ('rebuild')"));
    c.executeScript(QStringLiteral("INSERT INTO song_gram (song_gram) VALUES ('rebuild')"));
}

// Drops the keyword indexes and their triggers, when the file has them.
void dropSongSearch(DatabaseConnection &c)
{
    stopSongSearch(c);
    c.executeScript(QStringLiteral("DROP TABLE IF EXISTS song_search"));
    c.executeScript(QStringLiteral("DROP TABLE IF EXISTS song_gram"));
    for (const char *table : {"album_search", "album_gram", "artist_search", "artist_gram"}) {
        for (const char *trigger : {"_insert", "_delete", "_update"})
            c.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS %1%2")
                                .arg(QLatin1String(table), QLatin1String(trigger)));
        c.executeScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    }
}

// Creates the keyword indexes and fills them from the song rows there are.
void createSongSearch(DatabaseConnection &c)
{
    for (const QString &sql : songSearchSchema())
        c.executeScript(sql);
    rebuildSongSearch(c);
    for (const QString &sql : nameSearchSchema())
        c.executeScript(sql);
    for (const char *table : {"album_search", "album_gram", "artist_search", "artist_gram"})
        c.executeScript(
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(QLatin1String(table)));
}

} // namespace

bool songSearchIsCurrent(DatabaseConnection &c)
{
    const QList<SqlRow> rows = c.query(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                       "('song_search_insert', 'song_search_delete', 'song_search_update', "
                       "'song_gram_insert', 'song_gram_delete', 'song_gram_update')"));
    return !rows.isEmpty() && rows.first().value(0).toInt() == 6;
}

void stopSongSearch(DatabaseConnection &c)
{
    for (const char *trigger : kSongSearchTriggers)
        c.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
}

void resumeSongSearch(DatabaseConnection &c)
{
    if (songSearchIsCurrent(c))
        return;
    stopSongSearch(c);
    // The triggers, then the indexes made again from every row.
    const QStringList &schema = songSearchSchema();
    for (qsizetype i = kSongSearchTables; i < schema.size(); ++i)
        c.executeScript(schema.at(i));
    rebuildSongSearch(c);
}

namespace {
QString createIndexOf(const QString &table)
{
    for (const LibraryIndex &index : libraryIndexes())
        if (index.table == table)
            return index.sql;
    return {};
}
} // namespace

void createLibraryDatabase(Batch &batch, int version)
{
    Q_UNUSED(version)
    // Each table is followed by its unique index, in the order of a new file.
    for (const QString &table : libraryTables()) {
        batch.execute(libraryTableCreateSql(table));
        const QString index = createIndexOf(table);
        if (!index.isEmpty())
            batch.execute(index);
    }
    for (const LibraryIndex &index : libraryQueryIndexes())
        batch.execute(index.sql);
    for (const QString &sql : songSearchSchema())
        batch.execute(sql);
    for (const QString &sql : nameSearchSchema())
        batch.execute(sql);
    for (const QString &sql : songArtistSchema())
        batch.execute(sql);
}

std::map<int, QStringList> albumMigrations()
{
    return {
        {5,
            {QStringLiteral("ALTER TABLE album ADD title_alpha TEXT"),
                QStringLiteral("ALTER TABLE album ADD artist_alpha TEXT")}},
        {7, {QStringLiteral("ALTER TABLE album ADD sync_id TEXT")}},
        {12,
            {QStringLiteral("ALTER TABLE album ADD album_artist TEXT"),
                QStringLiteral("ALTER TABLE album ADD album_artist_id TEXT")}},
        {14,
            {QStringLiteral("ALTER TABLE album ADD rating REAL"),
                QStringLiteral("ALTER TABLE album ADD starred TEXT"),
                QStringLiteral("DELETE FROM album")}},
        {18,
            {QStringLiteral("DELETE FROM album"),
                QStringLiteral("ALTER TABLE album ADD server_type TEXT NOT NULL"),
                QStringLiteral("ALTER TABLE album ADD server_id TEXT NOT NULL"),
                QStringLiteral("ALTER TABLE album ADD section_id TEXT NOT NULL"),
                QStringLiteral("ALTER TABLE album ADD item_id TEXT NOT NULL"),
                QStringLiteral("CREATE UNIQUE INDEX index_album_server_id_item_id ON album "
                               "(server_id, section_id, item_id)")}},
        {20,
            {QStringLiteral("DROP INDEX index_album_server_id_item_id"),
                QStringLiteral("DELETE FROM album"), createIndexOf(QStringLiteral("album"))}},
        {22,
            {libraryTableCreateSql(QStringLiteral("album"), QStringLiteral("temp_table")),
                QStringLiteral("DROP TABLE album"),
                QStringLiteral("ALTER TABLE temp_table RENAME TO album"),
                createIndexOf(QStringLiteral("album"))}},
        {27, {QStringLiteral("ALTER TABLE album ADD support_resume INTEGER DEFAULT 0")}},
    };
}

std::map<int, QStringList> downloadTaskMigrations()
{
    return {
        {9, {QStringLiteral("ALTER TABLE download_task ADD quality INTEGER NOT NULL DEFAULT 2")}}};
}

void upgradeLibraryDatabase(
    Batch &batch, int oldVersion, int newVersion, bool currentServerIsAudioStation)
{
    const std::map<int, QStringList> album = albumMigrations();
    const std::map<int, QStringList> download = downloadTaskMigrations();
    auto albumStep = [&](int v) {
        const auto it = album.find(v);
        return it == album.end() ? QStringList() : it->second;
    };
    auto downloadStep = [&](int v) {
        const auto it = download.find(v);
        return it == download.end() ? QStringList() : it->second;
    };
    const QString t = QStringLiteral("song_list_relation");

    // Files at version 21 or lower already hold some columns that a later step adds again
    // (steps 3, 10 and 22 create their tables in the current form), so such additions are
    // left out instead of failing the whole upgrade.
    batch.setSkipExistingColumns(true);

    std::map<int, QStringList> steps;
    steps[2] = {QStringLiteral("ALTER TABLE song ADD disc_number integer"),
        QStringLiteral("ALTER TABLE song ADD disc_subtitle text"),
        QStringLiteral("ALTER TABLE local_song ADD last_queue_order integer")};
    steps[3] = {libraryTableCreateSql(QStringLiteral("download_task"))};
    steps[4] = {
        QStringLiteral("ALTER TABLE song_list_relation ADD list_index integer not null DEFAULT 0")};
    steps[5] = albumStep(5)
        + QStringList{QStringLiteral("ALTER TABLE song ADD title_alpha text"),
            QStringLiteral("ALTER TABLE song ADD artist_alpha text"),
            QStringLiteral("ALTER TABLE song ADD album_alpha text"),
            QStringLiteral("ALTER TABLE local_song ADD lyric_offset integer")};
    steps[6]
        = {QStringLiteral("ALTER TABLE song_list_relation ADD remove_id text not null DEFAULT ''")};
    steps[7] = QStringList{QStringLiteral("alter table song_list add sync_id text"),
                   QStringLiteral("alter table artist add sync_id text")}
        + albumStep(7) + QStringList{QStringLiteral("ALTER TABLE song ADD sync_id text")};
    steps[8] = {QStringLiteral("ALTER TABLE song ADD album_peak real default 0.0"),
        QStringLiteral("ALTER TABLE song ADD track_peak real default 0.0"),
        QStringLiteral("ALTER TABLE song ADD album_gain real default 0.0"),
        QStringLiteral("ALTER TABLE song ADD track_gain real default 0.0")};
    steps[9] = downloadStep(9);
    steps[10] = {libraryTableCreateSql(QStringLiteral("folder")),
        QStringLiteral("ALTER TABLE song ADD folder_id text")};
    steps[11] = {QStringLiteral("ALTER TABLE local_song ADD saved_lyrics TEXT")};
    steps[12] = QStringList{QStringLiteral("ALTER TABLE local_song ADD last_play_progress integer"),
                    QStringLiteral("ALTER TABLE song ADD album_artist text"),
                    QStringLiteral("ALTER TABLE song ADD album_artist_id text"),
                    QStringLiteral("DELETE FROM song")}
        + albumStep(12) + QStringList{QStringLiteral("DELETE FROM folder")};
    steps[13] = {QStringLiteral("ALTER TABLE song ADD media_source_id text")};
    steps[14] = QStringList{QStringLiteral("DELETE FROM song")} + albumStep(14);
    if (currentServerIsAudioStation)
        steps[15] = {QStringLiteral("DELETE FROM song")};
    steps[16] = {QStringLiteral("ALTER TABLE song_list_relation RENAME TO song_list_relation_temp"),
        libraryTableCreateSql(t),
        QStringLiteral("INSERT OR REPLACE INTO song_list_relation SELECT * FROM "
                       "song_list_relation_temp"),
        QStringLiteral("DROP TABLE song_list_relation_temp")};
    steps[17] = {libraryTableCreateSql(QStringLiteral("local_playlist"))};
    steps[18] = albumStep(18)
        + QStringList{QStringLiteral("delete from artist"),
            QStringLiteral("alter table artist add server_type text not null"),
            QStringLiteral("alter table artist add server_id text not null"),
            QStringLiteral("alter table artist add section_id text not null"),
            QStringLiteral("alter table artist add item_id text not null"),
            QStringLiteral("create unique index index_artist_server_id_item_id on artist "
                           "(server_id, section_id, item_id)"),
            QStringLiteral("delete from song_list"),
            QStringLiteral("alter table song_list add server_type text not null"),
            QStringLiteral("alter table song_list add server_id text not null"),
            QStringLiteral("alter table song_list add section_id text not null"),
            QStringLiteral("alter table song_list add item_id text not null"),
            QStringLiteral("create unique index song_list_unique_index on song_list "
                           "(server_id, section_id, item_id)"),
            QStringLiteral("delete from song"),
            QStringLiteral("alter table song add server_type text not null"),
            QStringLiteral("alter table song add server_id text not null"),
            QStringLiteral("alter table song add section_id text not null"),
            QStringLiteral("alter table song add item_id text not null"),
            QStringLiteral(
                "create unique index song_unique_index on song (server_id, section_id, item_id)"),
            QStringLiteral("DELETE FROM folder"),
            QStringLiteral("ALTER TABLE folder ADD server_type TEXT NOT NULL"),
            QStringLiteral("ALTER TABLE folder ADD server_id TEXT NOT NULL"),
            QStringLiteral("ALTER TABLE folder ADD section_id TEXT NOT NULL")};
    steps[19] = {QStringLiteral("alter table song_list add rules text")};
    steps[20] = albumStep(20)
        + QStringList{QStringLiteral("drop index index_artist_server_id_item_id"),
            QStringLiteral("DELETE FROM artist"), createIndexOf(QStringLiteral("artist")),
            QStringLiteral("drop index song_unique_index"), QStringLiteral("DELETE FROM song"),
            QStringLiteral("DELETE FROM local_song"), createIndexOf(QStringLiteral("song")),
            QStringLiteral("drop index song_list_unique_index"),
            QStringLiteral("DELETE FROM song_list"), createIndexOf(QStringLiteral("song_list"))};
    steps[22] = albumStep(22) + QStringList{QStringLiteral("DELETE FROM song")};
    steps[23] = {QStringLiteral("alter table song_list add comment text")};
    steps[24] = {QStringLiteral("alter table song add can_delete integer default 0"),
        QStringLiteral("alter table song add missing integer default 0")};
    steps[25] = {QStringLiteral("alter table song_list add cover_art_id text")};
    steps[26] = {QStringLiteral("alter table song add subtitle text")};
    steps[27] = albumStep(27);
    steps[28] = {QStringLiteral("ALTER TABLE local_song ADD last_queue_indices integer")};
    // A song's lyrics turned off by the user: a flag, so that no later lyric brings them back.
    steps[34] = {QStringLiteral("ALTER TABLE local_song ADD lyrics_disabled integer default 0")};
    // The keyword indexes keep the columns of their tokens, the albums and artists get theirs,
    // and the names have length indexes: the normalizing step below makes them all.
    steps[36] = {};
    // The songs of each server and section are kept in a count: made with the artists of the
    // songs by the normalizing step below.
    steps[37] = {};

    for (const auto &[version, statements] : steps) {
        if (oldVersion < version && version <= newVersion)
            addExecuteSteps(batch, statements);
    }
    batch.call(&normalizeLibrarySchema);
}

namespace {

QString storedSql(DatabaseConnection &c, const QString &type, const QString &name)
{
    const QList<SqlRow> rows = c.query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?"), {type, name});
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

} // namespace

void normalizeLibrarySchema(DatabaseConnection &c)
{
    // The keyword index goes first and is made again from the rows at the end: a table rebuilt
    // below gives its rows new row ids.
    dropSongSearch(c);
    dropSongArtist(c);

    // Re-key first, while the playlist rows still carry the bare item id as their key: the
    // entries of a playlist find their playlist by it.
    const QStringList present = [&] {
        QStringList names;
        for (const SqlRow &row :
            c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            names.append(row.value(0).toString());
        return names;
    }();
    if (present.contains(QStringLiteral("song_list"))
        && present.contains(QStringLiteral("song_list_relation"))) {
        c.execute(QStringLiteral(
            "UPDATE song_list_relation SET song_list_id = (SELECT s.server_type || '_' || "
            "s.server_id || '_' || s.item_id FROM song_list s WHERE s._id = "
            "song_list_relation.song_list_id AND s._id = s.item_id) WHERE EXISTS (SELECT 1 FROM "
            "song_list s WHERE s._id = song_list_relation.song_list_id AND s._id = s.item_id)"));
        c.execute(QStringLiteral("UPDATE song_list SET _id = server_type || '_' || server_id || "
                                 "'_' || item_id WHERE _id = item_id"));
    }
    if (present.contains(QStringLiteral("album")))
        c.execute(QStringLiteral("UPDATE album SET _id = server_type || '_' || server_id || '_' "
                                 "|| item_id WHERE _id = item_id"));

    for (const QString &table : libraryTables()) {
        const QString expected = libraryTableCreateSql(table);
        const QString stored = storedSql(c, QStringLiteral("table"), table);
        if (stored == expected)
            continue;
        if (stored.isEmpty()) {
            c.executeScript(expected);
            continue;
        }
        // Columns added by ALTER TABLE sit at the end and the stored text carries the edits; a
        // copy into a table made by the current statement gives exactly the current layout.
        const QStringList wanted = c.columnsOf(table);
        const QString old = table + QStringLiteral("_before_upgrade");
        c.executeScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
        c.executeScript(expected);
        const QStringList target = c.columnsOf(table);
        QStringList common;
        for (const QString &column : target)
            if (wanted.contains(column))
                common.append(column);
        const QString list = common.join(QLatin1Char(','));
        c.executeScript(
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, list, old));
        c.executeScript(QStringLiteral("DROP TABLE %1").arg(old));
    }
    std::vector<LibraryIndex> indexes = libraryIndexes();
    indexes.insert(indexes.end(), libraryQueryIndexes().begin(), libraryQueryIndexes().end());
    for (const LibraryIndex &index : indexes) {
        const QString stored = storedSql(c, QStringLiteral("index"), index.name);
        if (stored == index.sql)
            continue;
        if (!stored.isEmpty())
            c.executeScript(QStringLiteral("DROP INDEX %1").arg(index.name));
        c.executeScript(index.sql);
    }
    createSongSearch(c);
    createSongArtist(c);
}

namespace {
bool songArtistIsCurrent(DatabaseConnection &c)
{
    QStringList names;
    for (const char *trigger : kSongArtistTriggers)
        names << QStringLiteral("'%1'").arg(QLatin1String(trigger));
    const QList<SqlRow> rows = c.query(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (%1)")
            .arg(names.join(QLatin1Char(','))));
    return !rows.isEmpty() && rows.first().value(0).toInt() == int(std::size(kSongArtistTriggers));
}

QStringList storedIndexNames(DatabaseConnection &c)
{
    QStringList names;
    for (const SqlRow &row :
        c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        names.append(row.value(0).toString());
    return names;
}
} // namespace

void stopSongListIndexes(DatabaseConnection &c)
{
    for (const LibraryIndex &index : libraryQueryIndexes()) {
        if (index.table == u"song")
            c.executeScript(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index.name));
    }
    for (const char *trigger : kSongArtistTriggers)
        c.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
}

bool songListIndexesAreStopped(DatabaseConnection &c)
{
    // A stop drops the artist rows' triggers and keeps their table.
    const QList<SqlRow> rows = c.query(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'song_artist'"));
    return !rows.isEmpty() && rows.first().value(0).toInt() == 1 && !songArtistIsCurrent(c);
}

std::optional<qint64> keptSongCount(
    DatabaseConnection &c, const QString &serverId, const QString &sectionId)
{
    if (!songArtistIsCurrent(c))
        return std::nullopt;
    const QList<SqlRow> rows = c.query(
        QStringLiteral("SELECT songs FROM song_count WHERE server_id = ? AND section_id = ?"),
        {serverId, sectionId});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

bool resumeSongListIndexes(DatabaseConnection &c)
{
    bool resumed = false;
    const QStringList stored = storedIndexNames(c);
    for (const LibraryIndex &index : libraryQueryIndexes()) {
        if (index.table == u"song" && !stored.contains(index.name)) {
            c.executeScript(index.sql);
            resumed = true;
        }
    }
    if (!songArtistIsCurrent(c)) {
        // The rows of the songs written meanwhile are missing: the table is made again whole.
        dropSongArtist(c);
        createSongArtist(c);
        resumed = true;
    }
    return resumed;
}
