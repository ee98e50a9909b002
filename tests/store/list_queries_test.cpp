#include "store/keyword_search_page.h"
#include "store/library_database.h"
#include "store/library_schema.h"
#include "store/library_store.h"
#include "store/list_clauses.h"
#include "store/music_service_ext.h"
#include "store/short_keyword_tokenizer.h"
#include "store/song_filters.h"
#include "store/song_play_count.h"
#include "store/song_queries.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "store/tables/playlist_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct Fixture
{
    const char *id;
    const char *title;
    const char *album;
    const char *artistIds; // "/"-separated
    int year;
    const char *suffix;
    int rating;
    bool starred;
    int playCount;
    int duration;
    int day; // creation day in January 2024
    const char *section;
};

// A small library whose songs differ in every column a filter or an order reads.
const Fixture kSongs[] = {
    {"1", "Alpha", "Blue", "12/45", 1991, "flac", 8, true, 0, 200, 1, "default"},
    {"2", "beta (Live)", "Red", "123", 1985, "mp3", 4, false, 3, 400, 2, "default"},
    {"3", "Gamma 50% off", "Blue", "45", 1999, "flac", 2, true, 0, 100, 3, "default"},
    {"4", "delta_x", "Green", "7", 2005, "m4a", 10, false, 9, 300, 4, "default"},
    {"5", "Epsilon", "Red", "12", 1990, "mp3", 8, false, 1, 250, 5, "other"},
    {"6", "50 ways", "Green", "8", 2010, "ogg", 0, false, 0, 500, 6, "default"},
};

SongRecord fixtureSong(const Fixture &f)
{
    Song s;
    s.serverType = QStringLiteral("jellyfin");
    s.serverId = QStringLiteral("srv");
    s.sectionId = QLatin1String(f.section);
    s.id = QLatin1String(f.id);
    s.title = QString::fromUtf8(f.title);
    s.album = QLatin1String(f.album);
    s.albumId = QStringLiteral("al-") + s.album;
    s.artists = {QStringLiteral("Artist ") + s.id};
    s.artistIds = QString::fromLatin1(f.artistIds).split(QLatin1Char('/'));
    s.year = f.year;
    s.suffix = QLatin1String(f.suffix);
    s.rating = f.rating;
    s.playCount = f.playCount;
    s.duration = f.duration;
    s.type = QStringLiteral("music");
    s.createTime = QDateTime(QDate(2024, 1, f.day), QTime(12, 0));
    if (f.starred)
        s.starred = QDateTime(QDate(2024, 2, 10 - f.day), QTime(12, 0));
    SongRecord r = songRecordFromSong(s);
    computeSongRecordSortKeys(r);
    return r;
}

class ListQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        QList<SongRecord> songs;
        for (const Fixture &f : kSongs)
            songs << fixtureSong(f);
        wait(saveSongRecords(songs));
    }
    void TearDown() override { library.reset(); }
    // Four more favourites with one title ("Same"): ties in the title order.
    static QList<SongRecord> saveSongsOfOneTitle()
    {
        QList<SongRecord> same;
        for (const char *id : {"20", "21", "22", "23"}) {
            Fixture f = kSongs[0];
            f.id = id;
            f.title = "Same";
            same << fixtureSong(f);
        }
        wait(saveSongRecords(same));
        return same;
    }
    static QStringList ids(const QList<SongRecord> &songs)
    {
        QStringList out;
        for (const SongRecord &s : songs)
            out << s.id;
        return out;
    }
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
};

ListFilter f(FilterType type, ListFilterValue value = {})
{
    return ListFilter{type, value};
}

TEST_F(ListQueriesTest, FilterAndSortCasesAgainstTheFixture)
{
    struct Case
    {
        const char *name;
        QList<ListFilter> filters;
        QList<SortType> sorts;
        QStringList expected;
    };
    const Case cases[] = {
        {"no filter, newest first", {}, {SortType::addTimeDesc}, {"6", "5", "4", "3", "2", "1"}},
        {"no filter, oldest first", {}, {SortType::addTimeAsc}, {"1", "2", "3", "4", "5", "6"}},
        {"keyword literal percent", {f(FilterType::keyword, QStringLiteral("50%"))},
            {SortType::addTimeAsc}, {"3"}},
        {"keyword literal underscore", {f(FilterType::keyword, QStringLiteral("_"))},
            {SortType::addTimeAsc}, {"4"}},
        {"keyword over album, case-blind", {f(FilterType::keyword, QStringLiteral("BLUE"))},
            {SortType::addTimeAsc}, {"1", "3"}},
        {"favourite, star time asc", {f(FilterType::favorite)}, {SortType::starTimeAsc},
            {"3", "1"}},
        {"favourite, star time desc", {f(FilterType::favorite)}, {SortType::starTimeDesc},
            {"1", "3"}},
        {"stars 4 on a 10 scale", {f(FilterType::stars, qint64(4))}, {SortType::idAsc}, {"1", "5"}},
        {"whole artist id", {f(FilterType::artist, QStringLiteral("12"))}, {SortType::idAsc},
            {"1", "5"}},
        {"album id", {f(FilterType::album, QStringLiteral("al-Green"))}, {SortType::idDesc},
            {"6", "4"}},
        {"decade 1990s, year asc", {f(FilterType::decade, DecadeRange::ofDecade(1990))},
            {SortType::publishTimeAsc}, {"5", "1", "3"}},
        {"decade 1990s, year desc", {f(FilterType::decade, DecadeRange::ofDecade(1990))},
            {SortType::publishTimeDesc}, {"3", "1", "5"}},
        {"file type upper-case", {f(FilterType::fileType, QStringLiteral("FLAC"))},
            {SortType::nameDesc}, {"3", "1"}},
        {"multiple versions", {f(FilterType::multipleVersions)}, {SortType::idAsc}, {"2"}},
        {"not played, play count", {f(FilterType::notPlayed)}, {SortType::nameAsc},
            {"6", "1", "3"}},
        {"max duration, longest first", {f(FilterType::maxDuration, qint64(250))},
            {SortType::publishTimeDesc}, {"3", "1", "5"}},
        {"section", {f(FilterType::sectionId, QStringLiteral("other"))}, {SortType::idAsc}, {"5"}},
        {"server, play count desc", {f(FilterType::serverId, QStringLiteral("srv"))},
            {SortType::playCountDesc, SortType::idAsc}, {"4", "2", "5", "1", "3", "6"}},
        {"play count asc", {}, {SortType::playCountAsc, SortType::idDesc},
            {"6", "3", "1", "5", "2", "4"}},
        {"rating desc", {f(FilterType::sectionId, QStringLiteral("default"))},
            {SortType::ratingDesc, SortType::idAsc}, {"4", "1", "2", "3", "6"}},
        {"album name asc", {}, {SortType::albumAsc, SortType::idAsc},
            {"1", "3", "4", "6", "2", "5"}},
        {"album name desc", {}, {SortType::albumDesc, SortType::idAsc},
            {"2", "5", "4", "6", "1", "3"}},
        {"artist asc", {}, {SortType::artistAsc}, {"1", "2", "3", "4", "5", "6"}},
        {"artist desc", {}, {SortType::artistDesc}, {"6", "5", "4", "3", "2", "1"}},
        {"combined: section, decade, favourite",
            {f(FilterType::sectionId, QStringLiteral("default")),
                f(FilterType::decade, DecadeRange::ofDecade(1990)), f(FilterType::favorite)},
            {SortType::nameAsc}, {"1", "3"}},
        {"combined with a filter without a store condition",
            {f(FilterType::keyword, QStringLiteral("a")),
                f(FilterType::genre, QStringLiteral("x"))},
            {SortType::idAsc}, {"1", "2", "3", "4", "5", "6"}},
        {"quote in keyword", {f(FilterType::keyword, QStringLiteral("it's"))}, {SortType::idAsc},
            {}},
    };
    for (const Case &k : cases) {
        const PagedResult<SongRecord> page
            = wait(querySongPage(k.filters, 1, 100, k.sorts, MusicServerType::jellyfin));
        EXPECT_EQ(ids(page.items), k.expected) << k.name;
        EXPECT_EQ(page.total, k.expected.size()) << k.name;
    }
}

TEST_F(ListQueriesTest, PagesCountTheWholeMatchAndPageSizeZeroReadsAll)
{
    const QList<SortType> sorts{SortType::addTimeAsc};
    const PagedResult<SongRecord> second = wait(querySongPage({}, 2, 4, sorts));
    EXPECT_EQ(ids(second.items), (QStringList{"5", "6"}));
    EXPECT_EQ(second.total, 6);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(wait(querySongPage({}, 3, 0, sorts)).items.size(), 6);
    // The records come with their local info from the same join.
    EXPECT_TRUE(second.items.first().localInfo);
}

// A stopped keyword index (a sync writing most of the library) leaves searches to the rows;
// resumed, it holds the rows written meanwhile too.
TEST_F(ListQueriesTest, AStoppedKeywordIndexIsMadeAgainWhenResumed)
{
    auto found = [](const char *keyword) {
        return ids(wait(
            searchStoredSongs(QString::fromUtf8(keyword), std::nullopt, QStringLiteral("srv"))));
    };
    auto current = [this] {
        return wait(db->run([](DatabaseConnection &c) { return songSearchIsCurrent(c); }));
    };
    ASSERT_TRUE(current());
    wait(db->run([](DatabaseConnection &c) { stopSongSearch(c); }));
    EXPECT_FALSE(current());
    Fixture added = kSongs[0];
    added.id = "30";
    added.title = "Written while stopped 停";
    wait(saveSongRecords({fixtureSong(added)}));
    wait(deleteSongsByIds({fixtureSong(kSongs[1])._id}));
    EXPECT_EQ(found("while stopped"), QStringList{"30"});
    EXPECT_EQ(found("停"), QStringList{"30"});
    EXPECT_EQ(found("beta"), QStringList());

    wait(db->run([](DatabaseConnection &c) { resumeSongSearch(c); }));
    EXPECT_TRUE(current());
    EXPECT_EQ(found("while stopped"), QStringList{"30"});
    EXPECT_EQ(found("beta"), QStringList());
    EXPECT_EQ(found("Alpha"), QStringList{"1"});
    EXPECT_EQ(found("停"), QStringList{"30"});
    EXPECT_EQ(found("d 停"), QStringList{"30"});
    EXPECT_NO_THROW(wait(db->execute(
        QStringLiteral("INSERT INTO song_search (song_search) VALUES ('integrity-check')"))));
    EXPECT_NO_THROW(wait(db->execute(
        QStringLiteral("INSERT INTO song_gram (song_gram) VALUES ('integrity-check')"))));
    // Resuming a current index changes nothing.
    wait(db->run([](DatabaseConnection &c) { resumeSongSearch(c); }));
    EXPECT_EQ(found("while stopped"), QStringList{"30"});
}

// A playlist step stops the song indexes when the new share of its first songs, over all its
// entries, is large and at least the stored songs; indexes stopped by another run stay its own.
TEST_F(ListQueriesTest, PlaylistStepsStopTheSongIndexesForManyNewSongsOnly)
{
    const QString stored0 = fixtureSong(kSongs[0])._id;
    const QString stored1 = fixtureSong(kSongs[1])._id;
    struct Case
    {
        const char *name;
        QStringList firstSongs;
        qint64 entries;
        qint64 newSongsFrom;
        bool stoppedBefore;
        bool stops;
    };
    const QStringList fresh{QStringLiteral("n1"), QStringLiteral("n2")};
    const std::vector<Case> cases{
        {"all new", fresh, 100, 50, false, true},
        {"all stored", {stored0, stored1}, 100, 50, false, false},
        {"half new, enough", {QStringLiteral("n1"), stored0}, 100, 50, false, true},
        {"half new, too few", {QStringLiteral("n1"), stored0}, 90, 50, false, false},
        {"a song twice counts once", {QStringLiteral("n1"), stored0, stored0}, 100, 50, false,
            true},
        {"fewer than the stored songs", fresh, 5, 1, false, false},
        {"below the bound", fresh, 40, 50, false, false},
        {"no songs", {}, 100, 1, false, false},
        {"stopped by another run", fresh, 100, 50, true, false},
    };
    const auto stopped = [this] {
        return wait(db->run([](DatabaseConnection &c) {
            return songListIndexesAreStopped(c) || !songSearchIsCurrent(c);
        }));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stoppedBefore) {
            wait(db->transaction([](DatabaseConnection &connection) {
                stopSongSearch(connection);
                stopSongListIndexes(connection);
            }));
        }
        EXPECT_EQ(
            wait(stopSongIndexesForPlaylists(c.firstSongs, c.entries, c.newSongsFrom)), c.stops);
        EXPECT_EQ(stopped(), c.stops || c.stoppedBefore);
        wait(db->transaction([](DatabaseConnection &connection) {
            resumeSongListIndexes(connection);
            resumeSongSearch(connection);
        }));
        EXPECT_FALSE(stopped());
    }
}

// A random page draws from the rows of the filtered list only, each row once, and gives the
// drawn rows with their local info.
TEST_F(ListQueriesTest, RandomPagesDrawFromTheFilteredRowsWithTheirLocalInfo)
{
    SongRecord stamped = fixtureSong(kSongs[2]);
    LocalSongInfo info;
    info._id = stamped._id;
    info.recommendDate = QStringLiteral("2024-01-09 x");
    stamped.localInfo = info;
    wait(saveSongRecords({stamped}));
    const QList<ListFilter> filters{f(FilterType::sectionId, QStringLiteral("default")),
        f(FilterType::maxDuration, QStringLiteral("300"))};
    const QStringList eligible{"1", "3", "4"};
    QSet<QString> seen;
    for (int round = 0; round < 40; ++round) {
        const PagedResult<SongRecord> page = wait(querySongPage(filters, 1, 2, {SortType::random}));
        EXPECT_EQ(page.total, 3);
        const QStringList drawn = ids(page.items);
        ASSERT_EQ(drawn.size(), 2);
        EXPECT_NE(drawn.at(0), drawn.at(1));
        for (const SongRecord &song : page.items) {
            EXPECT_TRUE(eligible.contains(song.id)) << song.id.toStdString();
            seen.insert(song.id);
            if (song.id == u"3") {
                ASSERT_TRUE(song.localInfo);
                EXPECT_EQ(song.localInfo->recommendDate, info.recommendDate);
            }
        }
    }
    EXPECT_EQ(seen, QSet<QString>(eligible.begin(), eligible.end()));
    QStringList whole = ids(wait(querySongPage(filters, 1, 10, {SortType::random})).items);
    whole.sort();
    EXPECT_EQ(whole, eligible);
}

// Pages of a list ordered by one column read after the last row of the page before match the
// pages read by position, in any order of reading, ties and writes between readings included.
TEST_F(ListQueriesTest, PagesStartingAfterARowMatchThePagesByPosition)
{
    const QList<SongRecord> same = saveSongsOfOneTitle();
    for (const SortType sort : {SortType::nameAsc, SortType::addTimeAsc, SortType::nameDesc}) {
        SCOPED_TRACE(int(sort));
        const QList<SortType> sorts{sort};
        // The whole list in one page, ties in the order the pages break them.
        auto wholeList = [&] { return ids(wait(querySongPage({}, 1, 100, sorts)).items); };
        QStringList whole = wholeList();
        ASSERT_EQ(whole.size(), 10);
        auto pageOf = [&](qint64 page) {
            const PagedResult<SongRecord> result = wait(querySongPage({}, page, 3, sorts));
            EXPECT_EQ(result.total, whole.size());
            return ids(result.items);
        };
        auto expected = [&](qint64 page) { return whole.mid((page - 1) * 3, 3); };
        for (const qint64 page : {1, 2, 3, 4, 5, 3, 3, 2, 4, 1, 2})
            EXPECT_EQ(pageOf(page), expected(page)) << page;
        // A write between readings: the kept rows no longer count.
        wait(deleteSongsByIds({same.first()._id}));
        whole = wholeList();
        ASSERT_EQ(whole.size(), 9);
        for (const qint64 page : {3, 4, 2, 3})
            EXPECT_EQ(pageOf(page), expected(page)) << page;
        wait(saveSongRecords({same.first()}));
    }
    // With a filter: only the list's own rows.
    const QList<ListFilter> favourites{f(FilterType::favorite)};
    const QList<SortType> byName{SortType::nameAsc};
    const QStringList liked = ids(wait(querySongPage(favourites, 1, 0, byName)).items);
    ASSERT_EQ(liked.size(), 6); // "1", "3" and the four "Same"
    QStringList paged;
    for (qint64 page = 1; page <= 7; ++page)
        paged += ids(wait(querySongPage(favourites, page, 1, byName)).items);
    EXPECT_EQ(paged, liked);
}

// A page read first after a write knows no total: it is the pages before, the page's own rows
// and the rows after its last one, whichever page is read, ties across page ends included.
// (Another connection's write may have changed anything.)
TEST_F(ListQueriesTest, AFirstReadingAfterAWriteGivesTheWholeTotal)
{
    saveSongsOfOneTitle();
    DatabaseConnection other;
    other.open(dir.filePath(QStringLiteral("tonvale.db")));
    auto touch
        = [&] { other.execute(QStringLiteral("UPDATE song SET play_count = play_count + 1")); };
    const QList<ListFilter> favourites{f(FilterType::favorite)};
    for (const QList<ListFilter> &filters : {QList<ListFilter>{}, favourites}) {
        for (const SortType sort : {SortType::nameAsc, SortType::addTimeAsc}) {
            SCOPED_TRACE(int(sort));
            const QList<SortType> sorts{sort};
            const QStringList whole = ids(wait(querySongPage(filters, 1, 0, sorts)).items);
            ASSERT_EQ(whole.size(), filters.isEmpty() ? 10 : 6);
            for (const qint64 page : {4, 2, 1, 3, 5}) {
                touch();
                const PagedResult<SongRecord> result = wait(querySongPage(filters, page, 3, sorts));
                EXPECT_EQ(result.total, whole.size()) << page;
                EXPECT_EQ(ids(result.items), whole.mid((page - 1) * 3, 3)) << page;
            }
        }
    }
}

// The app's own writes of a play, a cached file and a favourite between readings: every page
// of every list (read again after each write, its totals and boundaries kept where the write
// touches nothing the list reads) is the plain query's.
TEST_F(ListQueriesTest, PagesAfterTheAppsOwnWritesMatchAPlainQuery)
{
    saveSongsOfOneTitle();
    struct List
    {
        const char *name;
        QList<ListFilter> filters;
        SortType sort;
        const char *where; // of the plain query
        const char *order;
    };
    const List lists[] = {
        {"title", {}, SortType::nameAsc, "1", "title_alpha, rowid"},
        {"added", {}, SortType::addTimeDesc, "1", "create_time desc, rowid desc"},
        {"favourites", {f(FilterType::favorite)}, SortType::nameAsc, "starred is not null",
            "title_alpha, rowid"},
        {"decade", {f(FilterType::decade, DecadeRange::ofDecade(1990))}, SortType::addTimeAsc,
            "year >= 1990 and year <= 1999", "create_time, rowid"},
        {"file type", {f(FilterType::fileType, QStringLiteral("flac"))}, SortType::nameAsc,
            "suffix = 'flac'", "title_alpha, rowid"},
        {"not played", {f(FilterType::notPlayed)}, SortType::addTimeAsc, "play_count = 0",
            "create_time, rowid"},
    };
    const QString first = fixtureSong(kSongs[0])._id;
    const std::function<void()> writes[] = {
        [&] { wait(countSongPlay(first, QDateTime(QDate(2024, 3, 1), QTime(8, 0)))); },
        [&] { wait(setSongStarredNow(QStringLiteral("2"), QStringLiteral("srv"))); },
        [&] {
            LocalSongInfo cached;
            cached._id = fixtureSong(kSongs[2])._id;
            cached.cachedFilePath = QStringLiteral("/cache/3.flac");
            wait(saveLocalSongInfo(cached));
        },
        [&] { wait(clearSongStarred(QStringLiteral("20"), QStringLiteral("srv"))); },
        [&] { wait(countSongPlay(fixtureSong(kSongs[5])._id, QDateTime::currentDateTime())); },
    };
    auto readAll = [&](const List &list, std::initializer_list<qint64> pages) {
        const QStringList plain = [&] {
            QStringList out;
            const QString sql = QStringLiteral("select item_id from song where %1 order by %2")
                                    .arg(QLatin1String(list.where), QLatin1String(list.order));
            for (const SqlRow &row : wait(db->query(sql)))
                out << row.value(0).toString();
            return out;
        }();
        for (const qint64 page : pages) {
            const PagedResult<SongRecord> result
                = wait(querySongPage(list.filters, page, 2, {list.sort}));
            EXPECT_EQ(result.total, plain.size()) << list.name << " page " << page;
            EXPECT_EQ(ids(result.items), plain.mid((page - 1) * 2, 2))
                << list.name << " page " << page;
        }
    };
    for (const List &list : lists)
        readAll(list, {1, 2, 3, 4, 5});
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        writes[i]();
        for (const List &list : lists)
            readAll(list, {3, 1, 2, 4, 5, 6});
    }
}

// The total of a list is counted once and counted again after any write.
TEST_F(ListQueriesTest, APageTotalFollowsWritesBetweenPages)
{
    const QList<SortType> sorts{SortType::addTimeAsc};
    EXPECT_EQ(wait(querySongPage({}, 1, 2, sorts)).total, 6);
    EXPECT_EQ(wait(querySongPage({}, 2, 2, sorts)).total, 6);
    Fixture extra = kSongs[0];
    extra.id = "7";
    wait(saveSongRecords({fixtureSong(extra)}));
    EXPECT_EQ(wait(querySongPage({}, 3, 2, sorts)).total, 7);
    wait(deleteSongsByIds({fixtureSong(extra)._id}));
    EXPECT_EQ(wait(querySongPage({}, 3, 2, sorts)).total, 6);
}

// What SQLite does with the lists a page shows: each sort walks its own index and sorts nothing,
// a deep page skips index entries without reading their rows, a count (of a decade, the
// favourites or a file type too) reads an index only, and a
// keyword search reads the table once instead of the section's rows out of order.
TEST_F(ListQueriesTest, ListPlansWalkTheIndexOfTheirSort)
{
    struct Step
    {
        qint64 id = 0;
        qint64 parent = 0;
        QString detail;
    };
    auto plan = [this](const QString &sql, const QVariantList &params) {
        QList<Step> steps;
        const QString explain = QStringLiteral("EXPLAIN QUERY PLAN ") + sql;
        for (const SqlRow &row : wait(db->query(explain, params)))
            steps << Step{
                row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(3).toString()};
        return steps;
    };
    // The page's row ids come from a sub-query; its steps are the children of that one (-1:
    // none).
    auto subQuery = [](const QList<Step> &steps) {
        qint64 pick = -1;
        for (const Step &step : steps)
            if (step.detail.startsWith(QStringLiteral("MATERIALIZE"))
                || step.detail.startsWith(QStringLiteral("CO-ROUTINE")))
                pick = step.id;
        return pick;
    };
    auto text = [](const QList<Step> &steps) {
        QStringList lines;
        for (const Step &step : steps)
            lines << step.detail;
        return lines.join(QStringLiteral(" | ")).toStdString();
    };
    const QList<ListFilter> section{f(FilterType::serverId, QStringLiteral("srv")),
        f(FilterType::sectionId, QStringLiteral("default"))};
    struct Case
    {
        const char *name;
        std::optional<ListFilter> extra;
        SortType sort;
        qint64 page;
        const char *index;
    };
    const Case cases[] = {
        {"title", std::nullopt, SortType::nameAsc, 1, "index_song_section_title_alpha"},
        {"title, descending", std::nullopt, SortType::nameDesc, 3,
            "index_song_section_title_alpha"},
        {"added", std::nullopt, SortType::addTimeDesc, 1, "index_song_section_create_time"},
        {"added, oldest first", std::nullopt, SortType::addTimeAsc, 2,
            "index_song_section_create_time"},
        {"deep page", std::nullopt, SortType::nameAsc, 901, "index_song_section_title_alpha"},
        {"decade", f(FilterType::decade, DecadeRange::ofDecade(1990)), SortType::addTimeDesc, 1,
            "index_song_section_create_time"},
        {"decade by title", f(FilterType::decade, DecadeRange::ofDecade(1990)), SortType::nameAsc,
            2, "index_song_section_title_alpha"},
        {"favourites", f(FilterType::favorite), SortType::addTimeDesc, 1,
            "index_song_section_create_time"},
        {"favourites by title", f(FilterType::favorite), SortType::nameAsc, 3,
            "index_song_starred_title_alpha"},
        {"file type", f(FilterType::fileType, QStringLiteral("flac")), SortType::nameAsc, 1,
            "index_song_section_suffix_title_alpha"},
        {"album", f(FilterType::album, QStringLiteral("al-Blue")), SortType::trackAsc, 1,
            "index_song_album_id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ListFilter> filters = section;
        if (c.extra)
            filters << *c.extra;
        const SongPageStatements statements = songPageStatements(filters, c.page, 100, {c.sort});
        if (statements.keyColumn) {
            // A page that starts after a row walks the sort's index from that row on, and
            // sorts nothing but the page's own rows.
            QVariantList params = statements.params;
            params << QStringLiteral("k") << QStringLiteral("k") << 7;
            const QList<Step> after = plan(statements.rowsAfter, params);
            const qint64 pick = subQuery(after);
            ASSERT_GE(pick, 0) << text(after);
            bool walksFromTheRow = false;
            for (const Step &step : after) {
                EXPECT_NE(step.detail, QStringLiteral("SCAN a")) << text(after);
                if (step.parent != pick)
                    continue;
                EXPECT_FALSE(step.detail.contains(QStringLiteral("TEMP B-TREE"))) << text(after);
                walksFromTheRow = walksFromTheRow
                    || (step.detail.contains(QLatin1String(c.index))
                        && step.detail.contains(QStringLiteral(">?")));
            }
            EXPECT_TRUE(walksFromTheRow) << text(after);
            // The rows after a page are counted from the same index, from that row on, or
            // (a filtered list) in one index alone.
            const QString counted
                = QString::fromStdString(text(plan(statements.countAfter, params)));
            EXPECT_TRUE(
                (counted.contains(QLatin1String(c.index)) && counted.contains(QStringLiteral(">?")))
                || (c.extra && counted.contains(QStringLiteral("COVERING INDEX"))))
                << counted.toStdString();
            EXPECT_FALSE(counted.contains(QStringLiteral("SCAN a"))) << counted.toStdString();
        }
        const QList<Step> steps = plan(statements.rows, statements.params);
        const qint64 pick = subQuery(steps);
        ASSERT_GE(pick, 0) << text(steps);
        bool walksIndex = false;
        for (const Step &step : steps) {
            EXPECT_NE(step.detail, QStringLiteral("SCAN a")) << text(steps);
            if (step.parent != pick)
                continue;
            // An album's few songs are found by its index and sorted; nothing else sorts.
            if (!c.extra || c.extra->type != FilterType::album) {
                EXPECT_FALSE(step.detail.contains(QStringLiteral("TEMP B-TREE"))) << text(steps);
            }
            walksIndex = walksIndex || step.detail.contains(QLatin1String(c.index));
            if (!c.extra) {
                EXPECT_TRUE(step.detail.contains(QStringLiteral("COVERING INDEX"))) << text(steps);
            }
        }
        EXPECT_TRUE(walksIndex) << text(steps);
        // A count, of a filtered list too, reads one index alone (an album's, the rows the
        // album's index names).
        const QString count
            = QString::fromStdString(text(plan(statements.count, statements.params)));
        EXPECT_TRUE(count.contains(QStringLiteral("COVERING INDEX"))
            || (c.extra && c.extra->type == FilterType::album
                && count.contains(QLatin1String(c.index))))
            << count.toStdString();
    }

    // A keyword of three characters or more is looked up in the keyword index and reads only
    // the rows it names; a shorter one of ASCII alone reads the table once instead of the
    // section's rows out of order.
    for (const std::optional<QString> &sectionId :
        {std::optional<QString>(), std::optional<QString>(QStringLiteral("default"))}) {
        const SqlClause search
            = storedSongSearchStatement(QStringLiteral("blue"), sectionId, QStringLiteral("srv"));
        const QList<Step> steps = plan(search.first, search.second);
        const QString all = QString::fromStdString(text(steps));
        EXPECT_TRUE(all.contains(QStringLiteral("SCAN song_search VIRTUAL TABLE INDEX")))
            << text(steps);
        EXPECT_TRUE(all.contains(QStringLiteral("SEARCH a USING INTEGER PRIMARY KEY (rowid=?)")))
            << text(steps);
        EXPECT_FALSE(all.contains(QStringLiteral("SCAN a"))) << text(steps);
        EXPECT_FALSE(all.contains(QStringLiteral("index_song_section"))) << text(steps);

        // One or two characters beyond ASCII: the short-keyword index.
        const SqlClause chinese
            = storedSongSearchStatement(QStringLiteral("周杰"), sectionId, QStringLiteral("srv"));
        const QString grams = QString::fromStdString(text(plan(chinese.first, chinese.second)));
        EXPECT_TRUE(grams.contains(QStringLiteral("SCAN song_gram VIRTUAL TABLE INDEX")))
            << grams.toStdString();
        EXPECT_FALSE(grams.contains(QStringLiteral("SCAN a"))) << grams.toStdString();

        const SqlClause shortKeyword
            = storedSongSearchStatement(QStringLiteral("bl"), sectionId, QStringLiteral("srv"));
        const QList<Step> scan = plan(shortKeyword.first, shortKeyword.second);
        EXPECT_EQ(scan.first().detail, QStringLiteral("SCAN a")) << text(scan);
        EXPECT_FALSE(
            QString::fromStdString(text(scan)).contains(QStringLiteral("index_song_section")))
            << text(scan);
    }
}

// Keywords over title, artist and album match literally (ASCII letters case-blind, every other
// character as it stands), through the trigram index, the short-keyword index (one or two
// characters, one beyond ASCII) or, for one or two ASCII characters, without an index.
TEST_F(ListQueriesTest, KeywordSearchMatchesLiterally)
{
    auto song = [](const char *id, const char *title, const char *album, const char *artist,
                    const char *server, const char *section, int day) {
        Fixture f{id, title, album, "1", 2000, "mp3", 0, false, 0, 100, day, section};
        SongRecord r = fixtureSong(f);
        r.serverId = QLatin1String(server);
        r._id = defaultRowKey(r.serverType, r.serverId, r.id);
        r.album = QString::fromUtf8(album);
        r.artists = {QString::fromUtf8(artist)};
        return r;
    };
    wait(saveSongRecords({song("7", R"(Say "Hi" \ now)", "Crème", "Zoë", "srv", "default", 7),
        song("8", "it's 100%_done", "ÉTÉ", "Ann", "srv", "other", 8),
        song("9", "Alpha Other", "Blue", "Bob", "srv2", "default", 9),
        song("10", "夜空中最亮的星", "后来", "周杰伦", "srv", "default", 10),
        song("11", "abc bcd", "Blue", "Ann", "srv", "default", 11)}));
    struct Case
    {
        const char *keyword;
        const char *section; // none: every section
        QStringList expected; // newest first
    };
    const Case cases[] = {
        {"50%", nullptr, {"3"}},
        {"0%_d", nullptr, {"8"}},
        {"a_x", nullptr, {"4"}},
        {"a%x", nullptr, {}},
        {"_x", nullptr, {"4"}},
        {"%", nullptr, {"8", "3"}},
        {R"("Hi")", nullptr, {"7"}},
        {R"(\ now)", nullptr, {"7"}},
        {"it's", nullptr, {"8"}},
        {"it's", "default", {}},
        {"ALPHA", nullptr, {"1"}},
        {"crème", nullptr, {"7"}},
        {"CRÈME", nullptr, {}},
        {"été", nullptr, {}},
        {"最亮的", nullptr, {"10"}},
        {"周杰", nullptr, {"10"}},
        {"pha/Art", nullptr, {}},
        {"haBlue", nullptr, {}},
        {"ist 1/", nullptr, {"1"}},
        {"Red", nullptr, {"5", "2"}},
        {"Red", "default", {"2"}},
        {"ep", nullptr, {"5"}},
        {"Other", nullptr, {}},
        // Every run of three characters of the keyword is in the title, the keyword is not.
        {"abcd", nullptr, {}},
        {"c bc", nullptr, {"11"}},
        // One or two characters beyond ASCII, through the short-keyword index: the index folds
        // case, the match does not; ASCII letters next to them match case-blind.
        {"周", nullptr, {"10"}},
        {"杰伦", nullptr, {"10"}},
        {"后", nullptr, {"10"}},
        {"星", "default", {"10"}},
        {"亮星", nullptr, {}},
        {"ë", nullptr, {"7"}},
        {"Ë", nullptr, {}},
        {"OË", nullptr, {}},
        {"Oë", nullptr, {"7"}},
        {"ÉT", nullptr, {"8"}},
        {"ét", nullptr, {}},
        {"è", nullptr, {"7"}},
        {"é", nullptr, {}},
        {"e ", nullptr, {}},
        {"\"H", nullptr, {"7"}},
    };
    for (const Case &k : cases) {
        const QString keyword = QString::fromUtf8(k.keyword);
        const std::optional<QString> section
            = k.section ? std::optional<QString>(QLatin1String(k.section)) : std::nullopt;
        EXPECT_EQ(ids(wait(searchStoredSongs(keyword, section, QStringLiteral("srv")))), k.expected)
            << k.keyword << " " << (k.section ? k.section : "");
        // The search page's pages hold the same rows.
        QStringList paged
            = ids(wait(searchStoredSongPage(keyword, section, QStringLiteral("srv"), 0, 50)).items);
        QStringList expected = k.expected;
        paged.sort();
        expected.sort();
        EXPECT_EQ(paged, expected) << k.keyword << " paged " << (k.section ? k.section : "");
    }
}

// The songs page's keyword filter (title, album, artist, album artist; A to Z case-blind) gives
// the plain query's rows and totals through the keyword index, and without it while the index
// is stopped; a short keyword reads the rows alone.
TEST_F(ListQueriesTest, KeywordFilterPagesMatchAPlainQuery)
{
    SongRecord byBand = fixtureSong(kSongs[3]);
    byBand.albumArtists = {QStringLiteral("The Band Of Ann")};
    SongRecord chinese = fixtureSong(kSongs[4]);
    chinese.title = QStringLiteral("夜空中最亮的星");
    chinese.album = QStringLiteral("后来");
    chinese.albumArtists = {QStringLiteral("Zoë Ärger")};
    computeSongRecordSortKeys(chinese);
    wait(saveSongRecords({byBand, chinese}));
    const char *const keywords[] = {"alpha", "ALP", "artist 1", "band of", "50%", "ue", "e", "后来",
        "最亮的星", "a_x", "后", "星", "亮的", "ë", "Ë", "ÄR", "är", "ä", "oË", "İ", "o"};
    auto plain = [this](const QString &keyword) {
        QString p = keyword.toLower();
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        p = QLatin1Char('%') + p + QLatin1Char('%');
        QStringList out;
        const QString sql = QStringLiteral(
            "select item_id from song where lower(title) like ?1 escape '\\' or lower(album) like "
            "?1 escape '\\' or lower(artist) like ?1 escape '\\' or lower(album_artist) like ?1 "
            "escape '\\' order by title_alpha, rowid");
        for (const SqlRow &row : wait(db->query(sql, {p})))
            out << row.value(0).toString();
        return out;
    };
    for (const bool stopped : {false, true}) {
        if (stopped)
            wait(db->run([](DatabaseConnection &c) { stopSongSearch(c); }));
        for (const char *k : keywords) {
            const QString keyword = QString::fromUtf8(k);
            const QStringList expected = plain(keyword);
            const QList<ListFilter> filters{f(FilterType::keyword, keyword)};
            QStringList paged;
            for (qint64 page = 1; page <= 4; ++page) {
                const PagedResult<SongRecord> result
                    = wait(querySongPage(filters, page, 2, {SortType::nameAsc}));
                EXPECT_EQ(result.total, expected.size()) << k << " stopped " << stopped;
                paged += ids(result.items);
            }
            EXPECT_EQ(paged, expected.mid(0, 8)) << k << " stopped " << stopped;
        }
    }
    // Through the index when it is current and the keyword long enough.
    for (const auto &[keyword, index] : {std::pair{"band of", "song_search"}, std::pair{"后来", ""},
             std::pair{"Ë", ""}, std::pair{"ue", ""}}) {
        const bool indexed = *index != 0;
        const SongPageStatements statements
            = songPageStatements({f(FilterType::serverId, QStringLiteral("srv")),
                                     f(FilterType::sectionId, QStringLiteral("default")),
                                     f(FilterType::keyword, QString::fromUtf8(keyword))},
                1, 2, {SortType::nameAsc}, MusicServerType::subsonic, true);
        EXPECT_EQ(statements.count.contains(QStringLiteral(" match ")), indexed) << keyword;
        EXPECT_TRUE(statements.count.contains(QLatin1String(index))) << keyword;
        if (indexed) {
            // The rows the index proposes are read by their row ids, not by walking the
            // section (in title order or any other) and looking each row up in the index: the
            // page, its total and the rows after it alike.
            QVariantList after = statements.params;
            after << QStringLiteral("k") << QStringLiteral("k") << 7;
            for (const auto &[sql, params] : {std::pair{statements.rows, statements.params},
                     std::pair{statements.count, statements.params},
                     std::pair{statements.countAfter, after}}) {
                const QList<SqlRow> steps
                    = wait(db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params));
                QStringList details;
                for (const SqlRow &row : steps)
                    details << row.value(3).toString();
                const QString all = details.join(QStringLiteral(" | "));
                EXPECT_TRUE(all.contains(QStringLiteral("SEARCH a USING INTEGER PRIMARY KEY")))
                    << all.toStdString();
                EXPECT_FALSE(all.contains(QStringLiteral("index_song_section")))
                    << all.toStdString();
                EXPECT_FALSE(all.contains(QStringLiteral("SCAN a"))) << all.toStdString();
            }
        }
    }
}

// A keyword whose runs of three characters most rows hold looks up only its rare runs; the
// pages are the plain query's all the same, and follow writes that change which runs are rare.
TEST_F(ListQueriesTest, KeywordFilterLooksUpItsRareRunsOnly)
{
    auto common = [](int i, const QString &title) {
        Fixture fixture = kSongs[0];
        const QByteArray id = QByteArray::number(100 + i);
        fixture.id = id.constData();
        SongRecord song = fixtureSong(fixture);
        song.title = title;
        computeSongRecordSortKeys(song);
        return song;
    };
    QList<SongRecord> songs;
    for (int i = 0; i < kRareKeywordTerm; ++i)
        songs << common(i, QStringLiteral("Common %1").arg(i));
    songs << common(kRareKeywordTerm, QStringLiteral("Common xyz"))
          << common(kRareKeywordTerm + 1, QStringLiteral("xyz common"))
          << common(kRareKeywordTerm + 2, QStringLiteral("A common xyz B"));
    wait(saveSongRecords(songs));
    auto plain = [this](const QString &keyword) {
        QStringList out;
        const QString sql = QStringLiteral("select item_id from song where lower(title) like ?1 "
                                           "or lower(album) like ?1 or lower(artist) like ?1 or "
                                           "lower(album_artist) like ?1 order by title_alpha, "
                                           "rowid");
        const QString pattern = QLatin1Char('%') + keyword + QLatin1Char('%');
        for (const SqlRow &row : wait(db->query(sql, {pattern})))
            out << row.value(0).toString();
        return out;
    };
    auto pages = [](const QString &keyword, qint64 &total) {
        QStringList out;
        for (qint64 page = 1; page <= 3; ++page) {
            const PagedResult<SongRecord> result = wait(
                querySongPage({f(FilterType::keyword, keyword)}, page, 2, {SortType::nameAsc}));
            total = result.total.value_or(-1);
            out += ids(result.items);
        }
        return out;
    };
    const QString terms = wait(db->run(
        [](DatabaseConnection &c) { return keywordLookupTerms(c, QStringLiteral("common xyz")); }));
    EXPECT_EQ(terms, QStringLiteral("\"n x\" AND \" xy\" AND \"xyz\""));
    for (const char *k : {"common xyz", "mon xy", "Common 1", "xyz common"}) {
        const QString keyword = QString::fromUtf8(k).toLower();
        qint64 total = -1;
        const QStringList expected = plain(keyword);
        EXPECT_EQ(pages(keyword, total), expected.mid(0, 6)) << k;
        EXPECT_EQ(total, expected.size()) << k;
    }
    // The runs of a keyword every row holds: all of them are looked up.
    const QString everyRun = wait(db->run(
        [](DatabaseConnection &c) { return keywordLookupTerms(c, QStringLiteral("common")); }));
    EXPECT_EQ(everyRun, keywordIndexTerms(QStringLiteral("common")));
    // A write that makes "xyz" common (and adds a match) is followed.
    QList<SongRecord> more;
    for (int i = 0; i < kRareKeywordTerm; ++i)
        more << common(kRareKeywordTerm + 10 + i, QStringLiteral("xyz %1").arg(i));
    more << common(3 * kRareKeywordTerm, QStringLiteral("The common xyz"));
    wait(saveSongRecords(more));
    qint64 total = -1;
    const QStringList expected = plain(QStringLiteral("common xyz"));
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(pages(QStringLiteral("common xyz"), total), expected);
    EXPECT_EQ(total, 3);
}

// A keyword of one or two characters beyond ASCII goes through the short-keyword index: its few
// rows are read by their row ids, its many rows met in the walk of the order's index (the index
// only checks them). The pages are the plain query's either way.
TEST_F(ListQueriesTest, ShortKeywordFilterPagesGoThroughTheirIndex)
{
    QList<SongRecord> songs;
    for (int i = 0; i < kFewShortKeywordRows + 50; ++i) {
        Fixture fixture = kSongs[i % 2 == 0 ? 0 : 4];
        const QByteArray id = QByteArray::number(100 + i);
        fixture.id = id.constData();
        SongRecord song = fixtureSong(fixture);
        song.title
            = i % 3 == 0 ? QStringLiteral("Other %1").arg(i) : QStringLiteral("王菲 %1").arg(i);
        if (i % 3 == 0)
            song.artists = {QStringLiteral("王菲")};
        if (i == 8)
            song.title = QStringLiteral("菲律宾 %1").arg(i);
        computeSongRecordSortKeys(song);
        songs << song;
    }
    wait(saveSongRecords(songs));
    const QList<ListFilter> section{f(FilterType::serverId, QStringLiteral("srv")),
        f(FilterType::sectionId, QStringLiteral("default"))};
    for (const auto &[k, many] :
        {std::pair{"王菲", true}, std::pair{"菲律", false}, std::pair{"菲", true}}) {
        const QString keyword = QString::fromUtf8(k);
        const qint64 proposed = wait(
            db->run([keyword](DatabaseConnection &c) { return shortKeywordRows(c, keyword); }));
        EXPECT_EQ(proposed >= kFewShortKeywordRows, many) << k;
        QStringList expected;
        const QString sql = QStringLiteral(
            "select item_id from song where (title like ?1 or album like ?1 or artist like ?1 or "
            "album_artist like ?1) and server_id = 'srv' and section_id = 'default' order by "
            "title_alpha, rowid");
        const QString pattern = QLatin1Char('%') + keyword + QLatin1Char('%');
        for (const SqlRow &row : wait(db->query(sql, {pattern})))
            expected << row.value(0).toString();
        ASSERT_FALSE(expected.isEmpty()) << k;
        QList<ListFilter> filters = section;
        filters << f(FilterType::keyword, keyword);
        QStringList paged;
        for (const qint64 page : {1, 2, 3, 40}) {
            const PagedResult<SongRecord> result
                = wait(querySongPage(filters, page, 25, {SortType::nameAsc}));
            EXPECT_EQ(result.total, expected.size()) << k << " page " << page;
            EXPECT_EQ(ids(result.items), expected.mid((page - 1) * 25, 25)) << k << " " << page;
        }
    }
    // Either way of reading the rows (the list decides by how many rows of the table the index
    // proposes) gives the plain query's page; many rows walk the title index, few are read by
    // their row ids.
    QStringList expected;
    for (const SqlRow &row : wait(db->query(
             QStringLiteral("select item_id from song where (title like '%王菲%' or artist like "
                            "'%王菲%') and section_id = 'default' order by title_alpha, rowid"))))
        expected << row.value(0).toString();
    for (const bool walk : {true, false}) {
        const SongPageStatements statements = songPageStatements(
            section + QList<ListFilter>{f(FilterType::keyword, QStringLiteral("王菲"))}, 2, 25,
            {SortType::nameAsc}, MusicServerType::subsonic, true,
            shortGramTerm(QStringLiteral("王菲")), walk);
        QStringList page;
        for (const SqlRow &row : wait(db->query(statements.rows, statements.params)))
            page << row.value(QStringLiteral("item_id")).toString();
        ASSERT_EQ(statements.leading, 1);
        EXPECT_EQ(page, expected.mid(24, 26)) << walk;
        QVariantList params = statements.params;
        params << QStringLiteral("k") << QStringLiteral("k") << 7;
        QStringList details;
        for (const SqlRow &row :
            wait(db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + statements.rowsAfter, params)))
            details << row.value(3).toString();
        const QString all = details.join(QStringLiteral(" | "));
        EXPECT_EQ(all.contains(QStringLiteral("index_song_section_title_alpha")), walk)
            << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("SCAN a"))) << all.toStdString();
    }
}

// The search's pages, read one after another, give the rows of the whole answer in its
// relevance order (MergedSearchResult::sortByRelevance over the unpaged search in row order),
// for Latin and Chinese keywords, through the keyword index and with it stopped.
TEST_F(ListQueriesTest, SearchPagesGiveTheWholeAnswerInRelevanceOrder)
{
    QList<SongRecord> songs;
    QList<AlbumRecord> albums;
    QList<ArtistRecord> artists;
    for (int i = 0; i < 90; ++i) {
        Song s;
        s.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        s.id = QStringLiteral("s%1").arg(i);
        // Names of many lengths; some hold the keyword in another letter case only, some have
        // it in the artist alone; a few share a creation time.
        s.title = i % 2
            ? QStringLiteral("晨光之歌 %1").arg(i * 7)
            : (i % 6 == 0 ? QStringLiteral("SONG %1") : QStringLiteral("Song %1")).arg(i * 7);
        if (i % 10 == 4)
            s.title = QStringLiteral("Untitled");
        s.artists = {i % 3 ? QStringLiteral("Song 1 Band") : QStringLiteral("歌手 1")};
        s.album = QStringLiteral("Album %1").arg(i / 4);
        s.createTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(qint64(i / 3) * 60);
        songs << songRecordFromSong(s);
        Album a;
        a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        a.id = QStringLiteral("al%1").arg(i);
        a.title = i % 2 ? QStringLiteral("晨光专辑 1%1").arg(i)
                        : QStringLiteral("Song 1 Album %1").arg(i);
        a.artists = {i % 5 ? QStringLiteral("Band") : QStringLiteral("song 1 band")};
        albums << AlbumRecord::fromAlbum(a);
        Artist r;
        r.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        r.itemId = QStringLiteral("ar%1").arg(i);
        r.name = i % 2 ? QStringLiteral("晨光之歌 1 %1").arg(i * 13)
                       : QStringLiteral("song 1%1").arg(i);
        artists << ArtistRecord::fromArtist(r);
    }
    wait(saveSongRecords(songs));
    wait(albumDao().saveAll(albums));
    wait(saveArtistRecords(artists));

    // Every page of one kind, then the ids.
    auto allPages = [](auto read, qint64 size) {
        QStringList out;
        for (qint64 offset = 0;; offset += size) {
            const auto page = wait(read(offset, size));
            EXPECT_LE(page.items.size(), size);
            for (const auto &item : page.items)
                out << item._id;
            if (!page.more)
                break;
            EXPECT_EQ(page.items.size(), size);
        }
        return out;
    };
    // The whole answer in row order: the rows of one rank follow it.
    auto rowOrder = [this](const char *table, auto list) {
        QStringList keys;
        for (const SqlRow &row : wait(db->query(
                 QStringLiteral("select _id from %1 order by rowid").arg(QLatin1String(table)))))
            keys << row.value(0).toString();
        std::sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
            return keys.indexOf(a._id) < keys.indexOf(b._id);
        });
        return list;
    };
    const char *const keywords[]
        = {"Song 1", "song 1", "晨光之歌 1", "之歌", "歌", "手", "1", "nothing"};
    for (const bool stopped : {false, true}) {
        if (stopped)
            wait(db->run([](DatabaseConnection &c) { stopSongSearch(c); }));
        for (const char *k : keywords) {
            const QString keyword = QString::fromUtf8(k);
            const QString server = QStringLiteral("srv");
            MergedSearchResult whole;
            whole.songs = rowOrder("song", wait(searchStoredSongs(keyword, std::nullopt, server)));
            whole.albums
                = rowOrder("album", wait(searchStoredAlbums(keyword, std::nullopt, server)).items);
            whole.artists
                = rowOrder("artist", wait(searchStoredArtists(keyword, std::nullopt, server)));
            whole.sortByRelevance(keyword);
            QStringList songKeys, albumKeys, artistKeys;
            for (const SongRecord &s : whole.songs)
                songKeys << s._id;
            for (const AlbumRecord &a : whole.albums)
                albumKeys << a._id;
            for (const ArtistRecord &a : whole.artists)
                artistKeys << a._id;
            for (const qint64 size : {qint64(1), qint64(7), qint64(50)}) {
                EXPECT_EQ(allPages(
                              [&](qint64 o, qint64 n) {
                                  return searchStoredSongPage(keyword, std::nullopt, server, o, n);
                              },
                              size),
                    songKeys)
                    << k << " songs, size " << size << " stopped " << stopped;
                EXPECT_EQ(allPages(
                              [&](qint64 o, qint64 n) {
                                  return searchStoredAlbumPage(keyword, std::nullopt, server, o, n);
                              },
                              size),
                    albumKeys)
                    << k << " albums, size " << size;
                EXPECT_EQ(allPages(
                              [&](qint64 o, qint64 n) {
                                  return searchStoredArtistPage(
                                      keyword, std::nullopt, server, o, n);
                              },
                              size),
                    artistKeys)
                    << k << " artists, size " << size;
            }
        }
    }
    EXPECT_GT(wait(searchStoredSongs(QStringLiteral("Song 1"), std::nullopt, QStringLiteral("srv")))
                  .size(),
        50);
}

// Keywords that name thousands of rows: the names holding the keyword are walked by length and
// the other matches come from the index in row order, yet every page holds the plain query's
// rows in relevance order (the name's length minus the keyword's when it holds the keyword,
// case-sensitive, else after them all; rows of one rank in row order): through the keyword
// indexes, with the songs' one stopped, within a section, and for a keyword whose index
// proposes thousands of names of which none holds it (another letter case).
TEST_F(ListQueriesTest, SearchPagesOfManyMatchesKeepThePlainOrder)
{
    QList<SongRecord> songs;
    QList<AlbumRecord> albums;
    QList<ArtistRecord> artists;
    for (int i = 0; i < 5200; ++i) {
        Song s;
        s.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        s.sectionId = i % 5 == 0 ? QStringLiteral("other") : QStringLiteral("default");
        s.id = QStringLiteral("s%1").arg(i);
        // Long names first in row order, so that the shortest holders come late; the shortest
        // titles of all hold no keyword.
        const int n = 4600 - i;
        s.title = i % 2 ? QStringLiteral("晨光之歌 %1").arg(n) : QStringLiteral("Song %1").arg(n);
        if (i >= 4600)
            s.title = QStringLiteral("x%1").arg(i - 4600);
        s.artists = {i % 3 ? QStringLiteral("Band %1").arg(i % 7) : QStringLiteral("歌手 song")};
        s.album = QStringLiteral("Album %1").arg(i / 10);
        songs << songRecordFromSong(s);
        Album a;
        a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        a.sectionId = s.sectionId;
        a.id = QStringLiteral("al%1").arg(i);
        a.title
            = i % 2 ? QStringLiteral("专辑之歌 %1").arg(n) : QStringLiteral("Song Album %1").arg(n);
        a.artists = {i % 3 ? QStringLiteral("Band") : QStringLiteral("歌手 song")};
        albums << AlbumRecord::fromAlbum(a);
        Artist r;
        r.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        r.sectionId = s.sectionId;
        r.itemId = QStringLiteral("ar%1").arg(i);
        r.name = i % 2 ? QStringLiteral("歌手 %1").arg(n) : QStringLiteral("Song Band %1").arg(n);
        artists << ArtistRecord::fromArtist(r);
    }
    wait(saveSongRecords(songs));
    wait(albumDao().saveAll(albums));
    wait(saveArtistRecords(artists));

    // The plain query's keys, in relevance order.
    auto plain = [this](const char *table, const char *name, const QStringList &matched,
                     const QString &keyword, const std::optional<QString> &section) {
        QString p = keyword;
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        p = QLatin1Char('%') + p + QLatin1Char('%');
        QStringList likes;
        for (const QString &column : matched)
            likes << column + QStringLiteral(" like ?1 escape '\\'");
        QString sql = QStringLiteral("select _id, %1 from %2 where (%3) and server_id = 'srv'")
                          .arg(QLatin1String(name), QLatin1String(table), likes.join(" or "));
        QVariantList params{p};
        if (section) {
            sql += QStringLiteral(" and section_id = ?2");
            params << *section;
        }
        std::vector<std::pair<qint64, QString>> ranked;
        for (const SqlRow &row : wait(db->query(sql + QStringLiteral(" order by rowid"), params))) {
            const QString n = row.value(1).toString();
            ranked.emplace_back(
                n.isEmpty() || !n.contains(keyword) ? 99999 : n.size() - keyword.size(),
                row.value(0).toString());
        }
        std::stable_sort(ranked.begin(), ranked.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList keys;
        for (const auto &entry : ranked)
            keys << entry.second;
        return keys;
    };
    // The pages from `from` on, of `size` rows, until `count` rows or the end.
    auto pages = [](auto read, qint64 from, qint64 size, qint64 count) {
        QStringList out;
        for (qint64 offset = from; offset < from + count; offset += size) {
            const auto page = wait(read(offset, size));
            for (const auto &item : page.items)
                out << item._id;
            if (!page.more)
                break;
            EXPECT_EQ(page.items.size(), size);
        }
        return out;
    };
    const QString server = QStringLiteral("srv");
    const std::optional<QString> none;
    for (const bool stopped : {false, true}) {
        if (stopped)
            wait(db->run([](DatabaseConnection &c) { stopSongSearch(c); }));
        for (const char *k : {"歌", "之歌", "Song", "song", "Song 1", "ong", "歌手", "99"}) {
            const QString keyword = QString::fromUtf8(k);
            for (const std::optional<QString> &section :
                {none, std::optional<QString>(QStringLiteral("default"))}) {
                const std::string label
                    = std::string(k) + (section ? " section" : "") + (stopped ? " stopped" : "");
                const QStringList songKeys = plain("song", "title",
                    {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album")},
                    keyword, section);
                const QStringList albumKeys = plain("album", "title",
                    {QStringLiteral("title"), QStringLiteral("artist")}, keyword, section);
                const QStringList artistKeys
                    = plain("artist", "name", {QStringLiteral("name")}, keyword, section);
                auto songPage = [&](qint64 o, qint64 n) {
                    return searchStoredSongPage(keyword, section, server, o, n);
                };
                auto albumPage = [&](qint64 o, qint64 n) {
                    return searchStoredAlbumPage(keyword, section, server, o, n);
                };
                auto artistPage = [&](qint64 o, qint64 n) {
                    return searchStoredArtistPage(keyword, section, server, o, n);
                };
                // The first pages, a window across the end of the names holding the keyword
                // (where the other matches begin), and every page of 500.
                const qint64 holders
                    = std::count_if(songs.begin(), songs.end(), [&](const SongRecord &r) {
                          return r.title.contains(keyword) && (!section || r.sectionId == *section);
                      });
                EXPECT_EQ(pages(songPage, 0, 50, 150), songKeys.mid(0, 150)) << label;
                const qint64 edge = std::max<qint64>(holders - 30, 0);
                EXPECT_EQ(pages(songPage, edge, 50, 100), songKeys.mid(edge, 100)) << label;
                EXPECT_EQ(pages(songPage, 0, 500, 6000), songKeys) << label;
                if (stopped)
                    continue; // the albums' and artists' indexes keep running
                EXPECT_EQ(pages(albumPage, 0, 50, 150), albumKeys.mid(0, 150)) << label;
                EXPECT_EQ(pages(albumPage, 0, 500, 6000), albumKeys) << label;
                EXPECT_EQ(pages(artistPage, 0, 50, 150), artistKeys.mid(0, 150)) << label;
                EXPECT_EQ(pages(artistPage, 0, 500, 6000), artistKeys) << label;
            }
        }
    }
}

// A keyword of common and rare runs (every row has "Artist", few have "299"): the rare runs
// alone propose the rows, and the pages still hold the plain query's rows in relevance order;
// so do keywords whose runs are all common or all rare, which look up every run.
TEST_F(ListQueriesTest, SearchPagesOfRareRunsKeepThePlainOrder)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 3000; ++i) {
        Song s;
        s.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        s.sectionId = i % 4 == 0 ? QStringLiteral("other") : QStringLiteral("default");
        s.id = QStringLiteral("s%1").arg(i);
        // A few titles hold the artist's name as well, in both letter cases.
        s.title = i % 7 == 0 ? QStringLiteral("Artist %1 Live").arg(i % 300)
                             : QStringLiteral("Track %1").arg(i);
        if (i % 14 == 0)
            s.title = s.title.toUpper();
        s.artists = {QStringLiteral("Artist %1").arg(i % 300)};
        s.album = QStringLiteral("Record %1").arg(i / 10);
        songs << songRecordFromSong(s);
    }
    wait(saveSongRecords(songs));

    auto rare = [this](const char *keyword) {
        const QString k = QString::fromUtf8(keyword);
        return wait(db->run([k](DatabaseConnection &c) {
            return rareRunTerms(c, QStringLiteral("song_search"), QStringLiteral("song"), k);
        }));
    };
    const std::optional<QString> chosen = rare("Artist 299");
    ASSERT_TRUE(chosen.has_value()) << "the runs of \"Artist\" are left out";
    EXPECT_FALSE(chosen->contains(QStringLiteral("\"Art\""))) << chosen->toStdString();
    EXPECT_TRUE(chosen->contains(QStringLiteral("\"299\""))) << chosen->toStdString();
    EXPECT_EQ(rare("Artist 2"), std::nullopt) << "every run is common";
    EXPECT_EQ(rare("2999"), std::nullopt) << "every run is rare";
    EXPECT_EQ(rare("99"), std::nullopt) << "one run only";

    // The plain query's keys in relevance order: the titles holding the keyword by length,
    // then every other match, each rank in row order.
    auto plain = [this](const QString &keyword, const std::optional<QString> &section) {
        QString sql = QStringLiteral(
            "select _id, title from song where (title like ?1 or artist like ?1 or album like "
            "?1) and server_id = 'srv'");
        QVariantList params{QString(QLatin1Char('%') + keyword + QLatin1Char('%'))};
        if (section) {
            sql += QStringLiteral(" and section_id = ?2");
            params << *section;
        }
        std::vector<std::pair<qint64, QString>> ranked;
        for (const SqlRow &row : wait(db->query(sql + QStringLiteral(" order by rowid"), params))) {
            const QString title = row.value(1).toString();
            ranked.emplace_back(
                title.contains(keyword) ? title.size() : 99999, row.value(0).toString());
        }
        std::stable_sort(ranked.begin(), ranked.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList keys;
        for (const auto &entry : ranked)
            keys << entry.second;
        return keys;
    };
    const std::optional<QString> none;
    for (const char *k : {"Artist 299", "artist 29", "Artist 2", "2999", "Record 29"}) {
        const QString keyword = QString::fromUtf8(k);
        for (const std::optional<QString> &section :
            {none, std::optional<QString>(QStringLiteral("default"))}) {
            const QStringList expected = plain(keyword, section);
            ASSERT_FALSE(expected.isEmpty()) << k;
            for (const qint64 size : {qint64(1), qint64(7), qint64(50)}) {
                // The pages of the first 150 rows (or of all of them).
                QStringList paged;
                qint64 offset = 0;
                for (bool more = true; more && offset < 150; offset += size) {
                    const SearchPage<SongRecord> page = wait(searchStoredSongPage(
                        keyword, section, QStringLiteral("srv"), offset, size));
                    for (const SongRecord &song : page.items)
                        paged << song._id;
                    more = page.more;
                    if (more) {
                        EXPECT_EQ(page.items.size(), size);
                    }
                }
                EXPECT_EQ(paged, expected.mid(0, offset)) << k << " size " << size;
            }
        }
    }
}

// Rare runs that still propose thousands of rows (a run of a twentieth of many artists): the
// search looks up every run of the keyword instead, and gives the plain query's rows.
TEST_F(ListQueriesTest, SearchPagesOfManyRowsOfRareRunsKeepThePlainOrder)
{
    QList<ArtistRecord> artists;
    for (int n = 0; n < 40000; ++n) {
        Artist a;
        a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        a.itemId = QStringLiteral("ar%1").arg(n);
        a.name = n % 20 == 0 ? QStringLiteral("Singer 7x%1").arg(n)
                             : QStringLiteral("Singer %1").arg(n);
        artists << ArtistRecord::fromArtist(a);
    }
    wait(saveArtistRecords(artists));
    const QString keyword = QStringLiteral("Singer 7");
    const std::optional<QString> rare = wait(db->run([keyword](DatabaseConnection &c) {
        return rareRunTerms(c, QStringLiteral("artist_search"), QStringLiteral("artist"), keyword);
    }));
    ASSERT_EQ(rare, std::optional<QString>(QStringLiteral("\"r 7\"")));
    const QList<SqlRow> proposed = wait(db->query(
        QStringLiteral("select count(*) from artist_search where artist_search match ?"), {*rare}));
    ASSERT_GT(proposed.first().value(0).toLongLong(), 2000) << "more than are read at once";

    // The plain query: the names holding the keyword by length, each length in row order.
    std::vector<std::pair<qint64, QString>> ranked;
    for (const SqlRow &row : wait(db->query(QStringLiteral(
             "select _id, name from artist where name like '%Singer 7%' order by rowid")))) {
        const QString name = row.value(1).toString();
        ranked.emplace_back(name.contains(keyword) ? name.size() : 99999, row.value(0).toString());
    }
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList expected;
    for (const auto &entry : ranked)
        expected << entry.second;
    for (const qint64 offset : {qint64(0), qint64(1100), qint64(3050)}) {
        const SearchPage<ArtistRecord> page = wait(
            searchStoredArtistPage(keyword, std::nullopt, QStringLiteral("srv"), offset, 100));
        QStringList keys;
        for (const ArtistRecord &a : page.items)
            keys << a._id;
        EXPECT_EQ(keys, expected.mid(offset, 100)) << "offset " << offset;
        EXPECT_EQ(page.more, offset + 100 < expected.size()) << "offset " << offset;
    }
}

// The keyword index follows every write of a song row: a replaced row is found by its new
// texts only, an updated or a deleted one no more by its old ones.
TEST_F(ListQueriesTest, KeywordIndexFollowsWritesOfSongRows)
{
    auto found = [](const char *keyword) {
        return ids(wait(
            searchStoredSongs(QString::fromUtf8(keyword), std::nullopt, QStringLiteral("srv"))));
    };
    auto indexIsWhole = [this] {
        // Fails when the index holds an entry that the song rows do not.
        wait(db->execute(
            QStringLiteral("INSERT INTO song_search (song_search) VALUES ('integrity-check')")));
        wait(db->execute(
            QStringLiteral("INSERT INTO song_gram (song_gram) VALUES ('integrity-check')")));
    };
    Fixture renamed = kSongs[0];
    renamed.title = "Omega";
    wait(saveSongRecords({fixtureSong(renamed)})); // gives row "1" the new values
    EXPECT_EQ(found("Alpha"), QStringList());
    EXPECT_EQ(found("Omega"), QStringList{"1"});
    EXPECT_NO_THROW(indexIsWhole());

    SongRecord replaced = fixtureSong(kSongs[2]);
    replaced.title = QStringLiteral("Kappa");
    wait(saveSongRecord(replaced)); // replaces row "3" by a new one
    EXPECT_EQ(found("Gamma"), QStringList());
    EXPECT_EQ(found("Kappa"), QStringList{"3"});
    EXPECT_NO_THROW(indexIsWhole());

    SongRecord updated = fixtureSong(kSongs[1]);
    updated.title = QStringLiteral("Zeta 泽");
    wait(updateSongRow(updated));
    EXPECT_EQ(found("beta"), QStringList());
    EXPECT_EQ(found("Zeta"), QStringList{"2"});
    EXPECT_EQ(found("泽"), QStringList{"2"});
    EXPECT_NO_THROW(indexIsWhole());

    wait(deleteSongsByIds({fixtureSong(renamed)._id}));
    EXPECT_EQ(found("Omega"), QStringList());
    EXPECT_NO_THROW(indexIsWhole());
}

TEST(ListClauses, BuildersGiveNoClauseForNothingAndBindEveryValue)
{
    EXPECT_FALSE(songFilterClause({}));
    EXPECT_FALSE(songFilterClause({f(FilterType::genre, QStringLiteral("Rock"))}));
    const auto clause = songFilterClause(
        {f(FilterType::keyword, QStringLiteral("A%")), f(FilterType::genre, QStringLiteral("x"))});
    ASSERT_TRUE(clause);
    EXPECT_FALSE(clause->first.endsWith(QLatin1String(" AND ")));
    EXPECT_EQ(clause->second.size(), 4);
    EXPECT_EQ(clause->second.first().toString(), QStringLiteral("%a\\%%"));
    // Stars: 4 binds 8.0 on a 10 scale, 4.0 otherwise.
    EXPECT_EQ(songFilterClause({f(FilterType::stars, qint64(4))}, MusicServerType::plex)->second,
        QVariantList{8.0});
    EXPECT_EQ(artistFilterClause({f(FilterType::stars, qint64(4))})->second, QVariantList{4.0});
    EXPECT_THROW(
        songFilterClause({f(FilterType::stars, QStringLiteral("4"))}), std::invalid_argument);
    EXPECT_EQ(songOrder({SortType::nameAsc, SortType::random}), QStringLiteral("random()"));
    EXPECT_EQ(albumOrder({SortType::nameAsc, SortType::random}),
        QStringLiteral("title_alpha ASC, random()"));
    EXPECT_EQ(albumOrderTerm(SortType::albumAsc), QStringLiteral("create_time DESC"));
    EXPECT_EQ(songOrderTerm(SortType::trackAsc, QStringLiteral("a")),
        QStringLiteral("a.disc_number, a.track, a.album_alpha ASC"));
}

TEST_F(ListQueriesTest, AlbumClausesOnStoredAlbums)
{
    auto album = [](const char *id, const char *title, int songs) {
        Album a;
        a.serverType = QStringLiteral("plex");
        a.serverId = QStringLiteral("srv");
        a.id = QLatin1String(id);
        a.title = QString::fromUtf8(title);
        a.songCount = songs;
        a.createdTime = QDateTime(QDate(2024, 1, QString::fromLatin1(id).toInt()), QTime(1, 0));
        a.computeSortKeys();
        return AlbumRecord::fromAlbum(a);
    };
    wait(albumDao().saveAll({album("1", "Tour (Live)", 12), album("2", "Single", 1),
        album("3", "Best of （LIVE）", 150), album("4", "Studio", 10)}));
    struct Case
    {
        AlbumType type;
        QStringList expected;
    };
    for (const Case &k : {Case{AlbumType::live, {"3", "1"}}, Case{AlbumType::track, {"2"}},
             Case{AlbumType::compilation, {"3"}}}) {
        const PagedResult<AlbumRecord> page = wait(
            queryAlbumPage({f(FilterType::albumType, k.type)}, 1, 20, {SortType::addTimeDesc}));
        QStringList got;
        for (const AlbumRecord &a : page.items)
            got << a.album.id;
        EXPECT_EQ(got, k.expected) << int(k.type);
    }
}

TEST(SongFilters, InMemoryFiltersAndGrouping)
{
    auto song = [](const char *title, int rating, std::optional<int> year) {
        Song s;
        s.serverType = QStringLiteral("jellyfin");
        s.serverId = QStringLiteral("srv");
        s.id = QString::fromUtf8(title);
        s.title = QString::fromUtf8(title);
        s.rating = rating;
        s.year = year;
        return songRecordFromSong(s);
    };
    const QList<SongRecord> songs{
        song("a", 8, 1995), song("b", 9, std::nullopt), song("c", 7, 1990)};
    QStringList kept;
    for (const SongRecord &s :
        applySongFilters(MusicServerType::jellyfin, {f(FilterType::stars, qint64(4))}, songs))
        kept << s.title;
    EXPECT_EQ(kept, (QStringList{"a", "b"}));
    kept.clear();
    for (const SongRecord &s : applySongFilters(MusicServerType::jellyfin,
             {f(FilterType::decade, DecadeRange::ofDecade(1990))}, songs))
        kept << s.title;
    EXPECT_EQ(kept, (QStringList{"a", "c"})); // no year counts as 1970
    EXPECT_EQ(applySongFilters(MusicServerType::jellyfin, {}, songs), songs);

    const QList<SongNameGroup> groups = wait(groupByNormalizedName({song("Song (Live)", 0, {}),
        song("Other", 0, {}), song("song", 0, {}), song("S o n g（Remix）", 0, {})}));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().title, QStringLiteral("Song"));
    EXPECT_EQ(groups.first().songs.size(), 3);
}

} // namespace
