#include "store/artist_song_stats.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_filters.h"
#include "store/song_queries.h"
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
    // A new song of the artist, then one deleted: the kept groups are read again each time.
    SongRecord added = statsSong({"10", "Moon (Remix)", "a3", "", "srv", "main"});
    wait(saveSongRecords({added}));
    EXPECT_EQ(
        stats({QStringLiteral("a3")}).value(QStringLiteral("a3")), (ArtistSongStats{3, true}));
    wait(deleteSongByItemId(QStringLiteral("4"), QStringLiteral("main"), QStringLiteral("srv")));
    EXPECT_EQ(
        stats({QStringLiteral("a3")}).value(QStringLiteral("a3")), (ArtistSongStats{2, false}));
}
