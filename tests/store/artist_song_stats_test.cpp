#include "store/artist_song_stats.h"
#include "store/database.h"
#include "store/database_connection.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_filters.h"
#include "store/song_queries.h"
#include "store/sync/sync_store.h"
#include "store/tables/row_columns.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct StatsSong
{
    const char *id;
    const char *title;
    const char *artistIds; // "/"-separated
    const char *albumArtistIds; // "" for none
    const char *server;
    const char *section;
};

// Artists named as artists, as album artists, as both on one song, on another server and in
// another section; titles that agree only once brackets, blanks and case are set aside.
const StatsSong kStatsSongs[] = {
    {"1", "Rain", "a1", "a1", "srv", "main"},
    {"2", "rain (Live)", "a1/a2", "a1", "srv", "main"},
    {"3", "Sun", "a2", "a3", "srv", "main"},
    {"4", "Moon", "a3", "", "srv", "main"},
    {"5", "Sun", "a4", "", "srv", "main"},
    {"6", "S u n", "a4", "", "other", "main"},
    {"7", "sun", "a4", "", "srv", "second"},
    {"8", "Star", "a5_x", "", "srv", "main"},
    {"9", "Star", "a5%", "", "srv", "main"},
};

SongRecord statsSong(const StatsSong &f)
{
    Song s;
    s.serverType = QStringLiteral("navidrome");
    s.serverId = QLatin1String(f.server);
    s.sectionId = QLatin1String(f.section);
    s.id = QLatin1String(f.id);
    s.title = QString::fromUtf8(f.title);
    s.album = QStringLiteral("Album");
    s.albumId = QStringLiteral("al");
    s.artistIds = QString::fromLatin1(f.artistIds).split(QLatin1Char('/'));
    s.artists = s.artistIds;
    if (*f.albumArtistIds)
        s.albumArtistIds = QString::fromLatin1(f.albumArtistIds).split(QLatin1Char('/'));
    s.type = QStringLiteral("music");
    s.duration = 100;
    s.createTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
    SongRecord r = songRecordFromSong(s);
    computeSongRecordSortKeys(r);
    return r;
}

class ArtistSongStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        QList<SongRecord> songs;
        for (const StatsSong &f : kStatsSongs)
            songs << statsSong(f);
        wait(saveSongRecords(songs));
    }
    void TearDown() override { library.reset(); }

    static QHash<QString, ArtistSongStats> stats(const QStringList &ids)
    {
        return wait(storedArtistSongStats(QStringLiteral("srv"), QStringLiteral("main"), ids));
    }
    // What the artist's songs list says (the store's artist filter) and its name groups.
    static ArtistSongStats byTheSongList(const QString &id)
    {
        const QList<ListFilter> filters{ListFilter{FilterType::artist, id},
            ListFilter{FilterType::serverId, QStringLiteral("srv")},
            ListFilter{FilterType::sectionId, QStringLiteral("main")}};
        const PagedResult<SongRecord> page = wait(
            querySongPage(filters, 1, 0, {SortType::ratingDesc}, MusicServerType::navidrome));
        const QList<SongNameGroup> groups = wait(groupByNormalizedName(page.items));
        return ArtistSongStats{qint64(page.items.size()), !groups.isEmpty()};
    }

    TempDir dir;
    std::optional<LibraryParts> library;
};

} // namespace

TEST_F(ArtistSongStatsTest, CountsAndMarksAgreeWithEachArtistsSongList)
{
    const struct
    {
        const char *id;
        qint64 count;
        bool duplicates;
    } cases[] = {
        {"a1", 2, true}, // artist and album artist of one song counts it once; "rain (Live)"
        {"a2", 2, false}, // an artist among two of a song
        {"a3", 2, false}, // album artist of one song, artist of another
        {"a4", 1, false}, // the other server's and the other section's "Sun" do not count
        {"a5_x", 1, false}, // "_" and "%" are no wildcards
        {"a5%", 1, false},
        {"nobody", 0, false},
    };
    QStringList ids;
    for (const auto &c : cases)
        ids << QString::fromLatin1(c.id);
    const QHash<QString, ArtistSongStats> all = stats(ids);
    ASSERT_EQ(all.size(), qsizetype(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(all.value(id), (ArtistSongStats{c.count, c.duplicates}));
        EXPECT_EQ(all.value(id), byTheSongList(id));
        // Asked alone, the same.
        EXPECT_EQ(stats({id}).value(id), all.value(id));
    }
    EXPECT_TRUE(stats({}).isEmpty());
}

TEST_F(ArtistSongStatsTest, KeptCountsFollowWritesOfSongs)
{
    EXPECT_EQ(stats({QStringLiteral("a3")}).value(QStringLiteral("a3")).songCount, 2);
    // A new song of the artist, then one deleted: the counts follow each write.
    SongRecord added = statsSong({"10", "Moon (Remix)", "a3", "", "srv", "main"});
    wait(saveSongRecords({added}));
    EXPECT_EQ(
        stats({QStringLiteral("a3")}).value(QStringLiteral("a3")), (ArtistSongStats{3, true}));
    wait(deleteSongByItemId(QStringLiteral("4"), QStringLiteral("main"), QStringLiteral("srv")));
    EXPECT_EQ(
        stats({QStringLiteral("a3")}).value(QStringLiteral("a3")), (ArtistSongStats{2, false}));
}

namespace {

// Each (artist, server, section, song) the stored id lists name, read from the song rows as the
// songs' readers read them.
QStringList namedArtistsByTheRows()
{
    QStringList named;
    for (const SqlRow &row : wait(requireLibraryDatabase()->query(QStringLiteral(
             "select artist_id, album_artist_id, server_id, section_id, item_id from song")))) {
        QStringList ids = unwrapList(row.value(0));
        for (const QString &id : unwrapList(row.value(1)))
            if (!ids.contains(id))
                ids << id;
        ids.removeAll(QString());
        for (const QString &id : ids)
            named << QStringList{id, row.value(2).toString(), row.value(3).toString(),
                row.value(4).toString()}
                         .join(QLatin1Char('|'));
    }
    named.sort();
    return named;
}

QStringList namedArtistsByTheRelation()
{
    QStringList named;
    for (const SqlRow &row : wait(requireLibraryDatabase()->query(
             QStringLiteral("select r.artist_id, r.server_id, r.section_id, s.item_id from "
                            "song_artist r left join song s on s.rowid = r.song_rowid"))))
        named << QStringList{row.value(0).toString(), row.value(1).toString(),
            row.value(2).toString(), row.value(3).toString()}
                     .join(QLatin1Char('|'));
    named.sort();
    return named;
}

// The item ids of an artist's songs by the artist filter, and by the stored lists' text match.
QStringList songsOfArtist(
    const QString &id, const char *server = "srv", const char *section = "main")
{
    const QList<ListFilter> filters{ListFilter{FilterType::artist, id},
        ListFilter{FilterType::serverId, QString::fromLatin1(server)},
        ListFilter{FilterType::sectionId, QString::fromLatin1(section)}};
    QStringList items;
    for (const SongRecord &r :
        wait(querySongPage(filters, 1, 0, {SortType::nameAsc}, MusicServerType::navidrome)).items)
        items << r.id;
    items.sort();
    return items;
}

QStringList songsOfArtistByText(
    const QString &id, const char *server = "srv", const char *section = "main")
{
    QString escaped = id;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const QString p = QStringLiteral("%/") + escaped + QStringLiteral("/%");
    QStringList items;
    for (const SqlRow &row : wait(requireLibraryDatabase()->query(
             QStringLiteral("select item_id from song where (artist_id like ? escape '\\' or "
                            "album_artist_id like ? escape '\\') and server_id = ? and "
                            "section_id = ?"),
             {p, p, QString::fromLatin1(server), QString::fromLatin1(section)})))
        items << row.value(0).toString();
    items.sort();
    return items;
}

// "server/section=songs" for each section with songs, from the rows and from the kept count,
// which the sync also answers with for each section.
QStringList songCountsByTheRows()
{
    QStringList counts;
    for (const SqlRow &row : wait(requireLibraryDatabase()->query(
             QStringLiteral("SELECT server_id || '/' || section_id || '=' || count(*) FROM song "
                            "GROUP BY server_id, section_id ORDER BY 1"))))
        counts << row.value(0).toString();
    return counts;
}

QStringList keptSongCounts()
{
    auto db = requireLibraryDatabase();
    QStringList counts;
    for (const SqlRow &row : wait(db->query(QStringLiteral(
             "SELECT server_id, section_id, songs FROM song_count ORDER BY 1, 2")))) {
        const QString server = row.value(0).toString();
        const QString section = row.value(1).toString();
        const qint64 songs = row.value(2).toLongLong();
        EXPECT_EQ(wait(countLocalSongs(db, server, section)), songs) << server.toStdString();
        if (songs != 0)
            counts << server + QLatin1Char('/') + section + QLatin1Char('=')
                    + QString::number(songs);
    }
    counts.sort();
    return counts;
}

} // namespace

TEST_F(ArtistSongStatsTest, ArtistsOfTheSongsFollowEveryWriteOfASong)
{
    auto db = requireLibraryDatabase();
    auto check = [](const char *step) {
        SCOPED_TRACE(step);
        const QStringList byRows = namedArtistsByTheRows();
        EXPECT_FALSE(byRows.isEmpty());
        EXPECT_EQ(namedArtistsByTheRelation(), byRows);
        EXPECT_EQ(keptSongCounts(), songCountsByTheRows());
    };
    check("saved");
    // Ids JSON or LIKE would read specially.
    wait(saveSongRecords({statsSong({"11", "Quote", "q\"1/b\\1", "", "srv", "main"})}));
    check("insert");
    wait(db->execute(QStringLiteral("update song set artist_id = '/a9/a1/' where item_id = '3'")));
    check("artist ids updated");
    wait(db->execute(QStringLiteral("update song set album_artist_id = null where item_id = '1'")));
    check("album artist ids cleared");
    wait(db->execute(QStringLiteral("update song set section_id = 'second' where item_id = '4'")));
    check("section moved");
    // A song saved again replaces its row (a new row id).
    wait(saveSongRecords({statsSong({"2", "rain (Live)", "a7", "a8", "srv", "main"})}));
    check("replaced");
    EXPECT_EQ(songsOfArtist(QStringLiteral("a2")), QStringList{});
    wait(deleteSongByItemId(QStringLiteral("5"), QStringLiteral("main"), QStringLiteral("srv")));
    check("deleted");
    wait(db->execute(QStringLiteral("delete from song")));
    EXPECT_TRUE(namedArtistsByTheRelation().isEmpty());
    EXPECT_TRUE(keptSongCounts().isEmpty());
    EXPECT_EQ(wait(countLocalSongs(db, QStringLiteral("srv"), QStringLiteral("main"))), 0);
}

TEST_F(ArtistSongStatsTest, ArtistSongListAnswersAsTheTextMatch)
{
    wait(saveSongRecords({statsSong({"11", "Quote", "q\"1/b\\1", "", "srv", "main"}),
        statsSong({"12", "Empty", "", "", "srv", "main"})}));
    const struct
    {
        const char *id;
        const char *server;
        const char *section;
    } cases[] = {
        {"a1", "srv", "main"}, // artist and album artist of one song
        {"a2", "srv", "main"}, // second of two artists
        {"a3", "srv", "main"}, // album artist of one song, artist of another
        {"a4", "srv", "main"}, // one of three, the others elsewhere
        {"a4", "other", "main"},
        {"a4", "srv", "second"},
        {"a5_x", "srv", "main"}, // no wildcards
        {"a5%", "srv", "main"},
        {"a5", "srv", "main"}, // a prefix of ids is no id
        {"q\"1", "srv", "main"}, // a quote and a backslash in ids
        {"b\\1", "srv", "main"},
        {"a1/a2", "srv", "main"}, // several ids in a row
        {"nobody", "srv", "main"},
    };
    for (const auto &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.server);
        SCOPED_TRACE(c.section);
        EXPECT_EQ(
            songsOfArtist(id, c.server, c.section), songsOfArtistByText(id, c.server, c.section));
    }
    EXPECT_EQ(songsOfArtist(QStringLiteral("a1")), (QStringList{"1", "2"}));
}

TEST_F(ArtistSongStatsTest, UpgradeFillsTheArtistsOfTheSongsFromTheRows)
{
    const QStringList before = namedArtistsByTheRelation();
    ASSERT_FALSE(before.isEmpty());
    // A file of the version before: no such table, no triggers.
    wait(requireLibraryDatabase()->run([](DatabaseConnection &c) {
        for (const char *trigger :
            {"song_artist_insert", "song_artist_delete", "song_artist_update"})
            c.executeScript(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        c.executeScript(QStringLiteral("DROP TABLE song_artist"));
        c.setUserVersion(31);
    }));
    library.reset();
    library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
    EXPECT_EQ(namedArtistsByTheRelation(), before);
    EXPECT_EQ(namedArtistsByTheRows(), before);
    // And it follows the writes from then on.
    wait(saveSongRecords({statsSong({"13", "New", "a6", "", "srv", "main"})}));
    EXPECT_EQ(namedArtistsByTheRelation(), namedArtistsByTheRows());
    EXPECT_EQ(stats({QStringLiteral("a6")}).value(QStringLiteral("a6")).songCount, 1);
}

TEST_F(ArtistSongStatsTest, UpgradeKeepsTheSongCountOfEachSectionFromTheRows)
{
    const QStringList before = songCountsByTheRows();
    ASSERT_EQ(before.size(), 3);
    // A file of the version before: no count, no triggers of it.
    wait(requireLibraryDatabase()->run([](DatabaseConnection &c) {
        for (const char *trigger : {"song_count_insert", "song_count_delete", "song_count_update"})
            c.executeScript(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        c.executeScript(QStringLiteral("DROP TABLE song_count"));
        c.setUserVersion(36);
    }));
    library.reset();
    library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
    EXPECT_EQ(keptSongCounts(), before);
    wait(saveSongRecords({statsSong({"13", "New", "a6", "", "srv", "main"})}));
    EXPECT_EQ(keptSongCounts(), songCountsByTheRows());
    EXPECT_EQ(wait(countLocalSongs(
                  requireLibraryDatabase(), QStringLiteral("srv"), QStringLiteral("main"))),
        8);
}
