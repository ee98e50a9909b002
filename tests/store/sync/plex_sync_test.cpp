// A whole library sync of a Plex server into a real store file, against the loopback library.
#include "service/plex/plex_library_fake.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "sync_run.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Sets up a generated Plex library, a connected service and a store file for each test. Tests may
// generate the library again before or between runs, as the server answers from its current
// content.
class PlexSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        parts.emplace(db);
        // 5000 tracks, ten to an album and four albums to an artist: 500 albums and 125 artists.
        library.generate(5000, 10, 4);
        service = library.connect(hub, settings);
        // The next line reads the service's config, so a missing service has to end the setup
        // here.
        ASSERT_TRUE(service);
        settings.currentServerId = service->config().id;

        repository = syncRepositoryOf(
            settings, [this] { return std::static_pointer_cast<MusicService>(service); }, db);
    }
    // Drops the library parts while the service and repository declared after them are still
    // alive.
    void TearDown() override { parts.reset(); }

    SyncOutcome runSync(bool force)
    {
        return runLibrarySync(*repository, *settings.currentServerId, force);
    }
    QSet<QString> stored(const QString &table) { return storedItemIds(*db, table); }
    // Lists every track the server holds, including those without media, so tests that mark such
    // tracks must take them out themselves.
    QSet<QString> trackIds() const
    {
        QSet<QString> ids;
        for (const FakePlexLibrary::Track &track : library.tracks)
            ids.insert(track.id);
        return ids;
    }

    // Declaration order matters here: the hub is built with the clock, and the library with the
    // server.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    TestHttpServer server;
    FakePlexLibrary library{server};
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> parts;
    MusicServerSettings settings;
    std::shared_ptr<PlexService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
};

TEST_F(PlexSync, TheStoreHoldsExactlyTheServersSongsAlbumsAndArtists)
{
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), trackIds());
    EXPECT_EQ(stored(QStringLiteral("album")),
        QSet<QString>(library.albums.begin(), library.albums.end()));
    EXPECT_EQ(stored(QStringLiteral("artist")),
        QSet<QString>(library.artists.begin(), library.artists.end()));
    EXPECT_EQ(stored(QStringLiteral("song")).size(), 5000);
    EXPECT_EQ(stored(QStringLiteral("album")).size(), 500);
    EXPECT_EQ(stored(QStringLiteral("artist")).size(), 125);

    // A stored song keeps what the mapping read, in the section it came from.
    const auto rows = wait(db->query(
        QStringLiteral("SELECT server_type, duration, bit_rate, album_id, section_id FROM song "
                       "WHERE item_id = '100042'")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), "plex");
    EXPECT_EQ(rows[0].value(1).toLongLong(), 241);
    EXPECT_EQ(rows[0].value(2).toLongLong(), 941);
    // Track 42 falls on album 4, counted from 0, as there are ten tracks to an album.
    EXPECT_EQ(rows[0].value(3).toString(), "20004");
    // The same section number stands in the path of the track requests checked below.
    EXPECT_EQ(rows[0].value(4).toString(), "3");

    // The tracks came from the music section in pages of 2000, none past the count.
    int songPages = 0;
    for (const auto &r : server.requestsTo(QStringLiteral("/library/sections/3/all"))) {
        // Requests for other types, and those asking for a single item, are not track pages.
        if (FakePlexLibrary::query(r, "type") != "10"
            || FakePlexLibrary::query(r, "X-Plex-Container-Size") == "1")
            continue;
        ++songPages;
        EXPECT_EQ(FakePlexLibrary::query(r, "X-Plex-Container-Size"), "2000");
    }
    // 5000 tracks need pages of 2000, 2000 and 1000.
    EXPECT_EQ(songPages, 3);

    // The server dropped some items: a forced run leaves exactly what it has.
    library.generate(4990, 10, 4);
    // The library now has ten tracks fewer, one whole album. The artist count stays at 125,
    // because 499 albums leave the last artist with three instead of none.
    ASSERT_EQ(runSync(true), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), trackIds());
    EXPECT_EQ(stored(QStringLiteral("album")).size(), 499);
    EXPECT_EQ(stored(QStringLiteral("artist")).size(), 125);
}

// A track with nothing to play is left out with a line in the log; the page, the search and
// the sync go on with the others.
TEST_F(PlexSync, ATrackWithoutMediaOrPartIsLeftOutOfPagesSearchesAndTheSync)
{
    library.generate(2500, 10, 4);
    // Tracks 42 and 2100 fall on the first and second page of 2000, so each page of the sync has
    // one track to leave out, for two different reasons.
    library.tracks[42].media = FakePlexLibrary::Track::Media::none;
    library.tracks[2100].media = FakePlexLibrary::Track::Media::noPart;
    QSet<QString> playable = trackIds();
    playable.remove(library.tracks[42].id);
    playable.remove(library.tracks[2100].id);

    // Must exist before the run starts, or the lines written during the sync would be missed.
    ServiceLogCapture log;
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), playable);
    EXPECT_TRUE(log.contains(QStringLiteral("track left out (ratingKey: 100042, title: Song "
                                            "100042): no \"Media\" element")));
    EXPECT_TRUE(log.contains(QStringLiteral("no \"Part\" element")));

    // One page of the list: the other tracks of it, the left-out one counted.
    SongListQuery page;
    // The first 100 tracks include number 42 but not 2100, hence 99 items and one left out.
    page.page = 1;
    page.size = 100;
    const PagedResult<Song> first = valueOf(service->songList(page));
    EXPECT_EQ(first.items.size(), 99);
    // The items and the left-out count add up to the page size, so a short list isn't taken for
    // the last page.
    EXPECT_EQ(first.leftOut, 1);
    EXPECT_TRUE(first.hasMore());

    // Gives a fixed answer with tracks 41, 42 and 43 whatever is searched for. The one without
    // media stands in the middle, so the search has to go on past it.
    library.authed(QStringLiteral("/hubs/search"), [this](const TestHttpServer::Request &) {
        return FakePlexLibrary::xml(QStringLiteral("<MediaContainer size=\"1\"><Hub type=\"track\" "
                                                   "size=\"3\">%1%2%3</Hub></MediaContainer>")
                                        .arg(FakePlexLibrary::trackXml(library.tracks[41]),
                                            FakePlexLibrary::trackXml(library.tracks[42]),
                                            FakePlexLibrary::trackXml(library.tracks[43])));
    });
    SearchQuery search;
    search.query = QStringLiteral("Song");
    const SearchResult found = valueOf(service->search(search));
    ASSERT_EQ(found.songs.size(), 2);
    // The remaining tracks keep the server's order.
    EXPECT_EQ(found.songs[0].id, library.tracks[41].id);
    EXPECT_EQ(found.songs[1].id, library.tracks[43].id);
}

} // namespace
