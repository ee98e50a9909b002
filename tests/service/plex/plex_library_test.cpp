// The read side of the Plex client against the loopback library: what each list sends and
// what its answer becomes.
#include "plex_service_fixture.h"

#include "core/async/error_text.h"

#include <QSet>

namespace {

using Query = QList<QPair<QString, QString>>;

// A query here is an ordered list of pairs, so comparing two also compares the order of the
// parameters. The helpers therefore list their pairs in the order the client sends them.
Query listFlags()
{
    return {{u"includeAdvanced"_qs, u"1"_qs}, {u"includeCollections"_qs, u"1"_qs},
        {u"includeExternalMedia"_qs, u"1"_qs}};
}

// The start is an offset in items, not a page number.
Query paging(const char *start, const char *size)
{
    return {{u"X-Plex-Container-Start"_qs, QString::fromLatin1(start)},
        {u"X-Plex-Container-Size"_qs, QString::fromLatin1(size)}};
}

// Songs get the twelve flags of the loop; albums and artists get two refresh flags after them.
Query includeFlags(bool albumOrArtist)
{
    Query flags;
    for (const char *name :
        {"includeConcerts", "includeExtras", "includeOnDeck", "includePopularLeaves",
            "includePreferences", "includeChapters", "includeStations", "includeMarkers",
            "includeExternalMedia", "asyncAugmentMetadata", "includeRelated", "checkFiles"})
        flags.append({QString::fromLatin1(name), u"1"_qs});
    if (albumOrArtist)
        flags += Query{
            {u"asyncRefreshAnalysis"_qs, u"1"_qs}, {u"asyncRefreshLocalMediaAgent"_qs, u"1"_qs}};
    return flags;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class PlexLibraryTest : public PlexLibraryFixture
{
};

} // namespace

// Table-driven: each case makes one call and states the exact path and the full ordered query
// expected, so an added, lost or moved parameter fails it.
TEST_F(PlexLibraryTest, EveryListKindAndSortSendsTheServersQuery)
{
    struct Case
    {
        const char *name;
        // The lists return tasks of different result types; a common Task<bool> lets them share
        // one table.
        std::function<QCoro::Task<bool>(PlexService &)> call;
        QString path;
        Query query;
    };
    // Awaits the task and drops its value; errors still pass through to the caller. The task is
    // taken by value, so it lives in the coroutine's frame while it is awaited.
    auto run = [](auto task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    const Query albumHead{{u"type"_qs, u"9"_qs}};
    const std::vector<Case> cases{
        {"albums, page 3 of 50, newest first by default",
            [&](PlexService &s) {
                AlbumListQuery q;
                q.size = 50;
                // Pages count from 1: page 3 of 50 starts at (3 - 1) * 50 = 100.
                q.page = 3;
                return run(s.albums(q));
            },
            u"/library/sections/3/all"_qs,
            albumHead + Query{{u"sort"_qs, u"addedAt:desc"_qs}} + listFlags()
                + paging("100", "50")},
        {"albums by title ascending, then year descending",
            [&](PlexService &s) {
                AlbumListQuery q;
                // The second member asks for descending order. Ascending adds no suffix, so the
                // pair becomes "titleSort,year:desc".
                q.sorts = {{Sort::title, false}, {Sort::productionYear, true}};
                return run(s.albums(q));
            },
            u"/library/sections/3/all"_qs,
            albumHead + Query{{u"sort"_qs, u"titleSort,year:desc"_qs}} + listFlags()
                + paging("0", "20")},
        {"albums by the user's rating and by plays",
            [&](PlexService &s) {
                AlbumListQuery q;
                q.sorts = {{Sort::rating, true}, {Sort::oftenPlay, true}, {Sort::artist, false}};
                return run(s.albums(q));
            },
            u"/library/sections/3/all"_qs,
            albumHead + Query{{u"sort"_qs, u"userRating:desc,viewCount:desc,artist.titleSort"_qs}}
                + listFlags() + paging("0", "20")},
        {"albums: every filter, the favourite wins over the rating",
            [&](PlexService &s) {
                AlbumListQuery q;
                q.rating = 8;
                // A favourite is expressed as a userRating of 10, so the 8 above must not appear
                // in the query.
                q.starred = true;
                // The "&" has to arrive inside the value; sent unencoded it would end the title
                // parameter.
                q.keyword = u"night & day"_qs;
                q.artistId = u"5101"_qs;
                q.genre = u"1234"_qs;
                return run(s.albums(q));
            },
            u"/library/sections/3/all"_qs,
            albumHead + Query{{u"sort"_qs, u"addedAt:desc"_qs}} + listFlags() + paging("0", "20")
                + Query{{u"userRating"_qs, u"10"_qs}, {u"title"_qs, u"night & day"_qs},
                    {u"artist.id"_qs, u"5101"_qs}, {u"genre"_qs, u"1234"_qs}}},
        {"artists: no sort, twenty by default, rating and keyword",
            [&](PlexService &s) {
                ArtistListQuery q;
                // Without `starred` the rating goes out as given.
                q.rating = 6;
                q.keyword = u"lamps"_qs;
                return run(s.artists(q));
            },
            u"/library/sections/3/all"_qs,
            Query{{u"type"_qs, u"8"_qs}} + listFlags() + paging("0", "20")
                + Query{{u"userRating"_qs, u"6"_qs}, {u"title"_qs, u"lamps"_qs}}},
        {"songs of the section, oldest first",
            [&](PlexService &s) {
                SongListQuery q;
                // One page of 2000 is asked for in a single request, starting at (2 - 1) * 2000 =
                // 2000. Only the unlimited album list further down is cut into steps of 1000.
                q.size = 2000;
                q.page = 2;
                // Ascending by date added means oldest first, so "addedAt" carries no ":desc".
                q.sorts = {{Sort::recentAdd, false}};
                q.starred = true;
                q.albumId = u"5120"_qs;
                return run(s.songList(q));
            },
            u"/library/sections/3/all"_qs,
            Query{{u"type"_qs, u"10"_qs}, {u"sort"_qs, u"addedAt"_qs}} + listFlags()
                + paging("2000", "2000")
                + Query{{u"userRating"_qs, u"10"_qs}, {u"album.id"_qs, u"5120"_qs}}},
        {"an album's songs",
            [&](PlexService &s) {
                AlbumSongsQuery q;
                // The album is part of the path here, and neither paging nor list flags are
                // expected.
                q.albumId = u"5120"_qs;
                return run(s.albumSongs(q));
            },
            u"/library/metadata/5120/children"_qs, Query{{u"excludeAllLeaves"_qs, u"1"_qs}}},
        {"a song", [&](PlexService &s) { return run(s.songInfo(u"42"_qs)); },
            u"/library/metadata/42"_qs, includeFlags(false)},
        {"an album", [&](PlexService &s) { return run(s.albumDetail(u"5120"_qs)); },
            u"/library/metadata/5120"_qs, includeFlags(true)},
        {"an artist", [&](PlexService &s) { return run(s.artistDetail(u"5101"_qs)); },
            u"/library/metadata/5101"_qs, includeFlags(true)},
        {"a folder's second page",
            [&](PlexService &s) {
                FolderQuery q;
                q.page = 2;
                q.size = 10;
                // The folder's id travels as "parent"; the top level is the same path without it.
                q.folderId = u"4567"_qs;
                return run(s.folders(q));
            },
            u"/library/sections/3/folder"_qs,
            listFlags() + paging("10", "10") + Query{{u"parent"_qs, u"4567"_qs}}},
        {"the top folders", [&](PlexService &s) { return run(s.folders(FolderQuery{})); },
            u"/library/sections/3/folder"_qs, listFlags() + paging("0", "20")},
        {"genres of albums", [&](PlexService &s) { return run(s.genres()); },
            u"/library/sections/3/genre"_qs, Query{{u"type"_qs, u"9"_qs}}},
        {"playlists, all of them", [&](PlexService &s) { return run(s.playlists(0)); },
            u"/playlists"_qs,
            Query{{u"playlistType"_qs, u"audio"_qs}, {u"X-Plex-Container-Start"_qs, u"0"_qs}}},
        {"playlists, a page", [&](PlexService &s) { return run(s.playlists(20)); },
            u"/playlists"_qs, Query{{u"playlistType"_qs, u"audio"_qs}} + paging("0", "20")},
        {"a playlist", [&](PlexService &s) { return run(s.playlistInfo(u"9100"_qs)); },
            u"/playlists/9100"_qs, Query{}},
        {"a playlist's songs by their type number",
            [&](PlexService &s) {
                PlaylistSongsQuery q;
                q.playlistId = u"9100"_qs;
                q.page = 2;
                q.size = 100;
                // The sort leaves no trace in the query: the type number and the paging are all
                // that is expected, just as in the next case.
                q.sorts = {{Sort::title, false}};
                return run(s.playlistSongs(q));
            },
            u"/playlists/9100/items"_qs, Query{{u"type"_qs, u"10"_qs}} + paging("100", "100")},
        {"a playlist's songs without sort options",
            [&](PlexService &s) {
                // The default is page 1 of 20, hence a start of 0.
                PlaylistSongsQuery q;
                q.playlistId = u"9100"_qs;
                return run(s.playlistSongs(q));
            },
            u"/playlists/9100/items"_qs, Query{{u"type"_qs, u"10"_qs}} + paging("0", "20")},
        {"search",
            [&](PlexService &s) {
                SearchQuery q;
                // The text keeps its space as one value, and one request covers artists, albums
                // and tracks.
                q.query = u"blue hour"_qs;
                return run(s.search(q));
            },
            u"/hubs/search"_qs,
            Query{{u"query"_qs, u"blue hour"_qs}, {u"searchTypes"_qs, u"artist,album,track"_qs},
                {u"limit"_qs, u"100"_qs}, {u"includeExternalMedia"_qs, u"1"_qs},
                {u"includeCollections"_qs, u"1"_qs}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the last request below belongs to this call.
        server.clearRequests();
        auto outcome = finish(c.call(*service));
        // The assertions end the whole test at the first call that hangs, fails or sends nothing;
        // the expectations after them let the remaining cases run.
        ASSERT_TRUE(outcome->done);
        ASSERT_FALSE(outcome->error) << errorText(outcome->error).toStdString();
        ASSERT_FALSE(server.requests().isEmpty());
        // Only the last request is compared, because the first list reads the sections before it
        // sends its own query.
        const TestHttpServer::Request &last = server.requests().last();
        EXPECT_EQ(last.path, c.path);
        EXPECT_EQ(queryOf(last), c.query);
        // The resource's token is expected, not the account's.
        EXPECT_EQ(last.header("X-Plex-Token"), "srv-token");
        EXPECT_EQ(last.header("X-Plex-Client-Identifier"), "device-1");
    }
    // The sections were read once, for the first list, and the music one selected.
    EXPECT_EQ(config().selectedSectionKey, u"3"_qs);
}

TEST_F(PlexLibraryTest, IdsInPathsCannotLeaveTheirSegment)
{
    server.clearRequests();
    // If the id were put in raw and the path normalised, the request would go to /library/sections
    // with the query x=1. The fake has no answer for the escaped path and sends an empty
    // container, so the call still ends without an error.
    valueOf(service->songInfo(u"7/../../sections?x=1"_qs));
    ASSERT_EQ(server.requests().size(), 1);
    // The id stayed whole: no dot segment was resolved, its "?" began no query.
    EXPECT_TRUE(server.requests()[0].path.startsWith(u"/library/metadata/7/../../sections"))
        << server.requests()[0].path.toStdString();
    // The comparison is exact, so an extra "x" parameter would fail here.
    EXPECT_EQ(queryOf(server.requests()[0]), includeFlags(false));
}

TEST_F(PlexLibraryTest, TheWholeAlbumListIsPagedToTheServersTotal)
{
    // One song to an album gives 2500 albums.
    library.generate(2500, 1, 10);
    AlbumListQuery q;
    // A size of 0 asks for the whole list.
    q.size = 0;
    const PagedResult<Album> all = valueOf(service->albums(q));
    EXPECT_EQ(all.items.size(), 2500);
    EXPECT_EQ(all.total, 2500);
    // The page size echoes what was asked, not the steps of 1000 used on the wire.
    EXPECT_EQ(all.pageSize, 0);
    QStringList starts;
    for (const auto &r : server.requestsTo(u"/library/sections/3/all"_qs)) {
        EXPECT_EQ(FakePlexLibrary::query(r, "X-Plex-Container-Size"), u"1000");
        starts << FakePlexLibrary::query(r, "X-Plex-Container-Start");
    }
    // The third request brings the last 500, which reaches the total, so no fourth one is sent.
    EXPECT_EQ(starts, (QStringList{u"0"_qs, u"1000"_qs, u"2000"_qs}));
    // As many distinct ids as items shows that no album came twice at a page border, and so that
    // none is missing.
    QSet<QString> ids;
    for (const Album &album : all.items)
        ids.insert(album.id);
    EXPECT_EQ(ids.size(), 2500);
}

TEST_F(PlexLibraryTest, PagesCarryTheServersTotalAndTheAskedPage)
{
    // Makes 45 tracks on 9 albums by 3 artists.
    library.generate(45, 5, 3);
    SongListQuery q;
    q.size = 20;
    q.page = 3;
    const PagedResult<Song> page = valueOf(service->songList(q));
    // Page 3 of 20 starts at 40, which leaves tracks 40 to 44.
    ASSERT_EQ(page.items.size(), 5);
    EXPECT_EQ(page.items[0].id, library.tracks[40].id);
    EXPECT_EQ(page.total, 45);
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.pageSize, 20);
    EXPECT_FALSE(page.hasMore());
    EXPECT_EQ(page.items[0].serverId, config().id);
    EXPECT_EQ(page.items[0].sectionId, u"3");
    // The fourth song of an album.
    EXPECT_EQ(page.items[3].track, 4);

    ArtistListQuery a;
    // Two of the three artists fit, so one more page remains.
    a.size = 2;
    const PagedResult<Artist> artists = valueOf(service->artists(a));
    EXPECT_EQ(artists.items.size(), 2);
    EXPECT_EQ(artists.total, 3);
    EXPECT_TRUE(artists.hasMore());
}

TEST_F(PlexLibraryTest, QueriesThatCannotBeAnsweredSendNothing)
{
    // A genre filter on artists or on songs is answered with an empty page and no request; the
    // page number asked for is kept.
    ArtistListQuery byGenre;
    byGenre.genre = u"1234"_qs;
    byGenre.page = 2;
    // Cleared once and checked only at the end, so the last line covers the three calls together.
    server.clearRequests();
    const PagedResult<Artist> artists = valueOf(service->artists(byGenre));
    EXPECT_TRUE(artists.items.isEmpty());
    EXPECT_EQ(artists.page, 2);
    SongListQuery songs;
    songs.genre = u"1234"_qs;
    EXPECT_TRUE(valueOf(service->songList(songs)).items.isEmpty());
    // When logged out the list is empty, not an error.
    service->setLoggedIn(false);
    EXPECT_TRUE(valueOf(service->genres()).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlexLibraryTest, SectionsFollowTheServersMusicLibraries)
{
    // A key the server doesn't have: its sections are 1, films, and 3, music. The film section is
    // filtered out and the selection moves to the one left.
    config().selectedSectionKey = u"7"_qs;
    const QList<MSSection> sections = valueOf(service->librarySections());
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].key, u"3");
    EXPECT_EQ(sections[0].title, u"Music");
    EXPECT_EQ(config().selectedSectionKey, u"3"_qs);
    // The new list and the new key are stored with a single save.
    EXPECT_EQ(saves, 1);
    // Served from the configuration now.
    server.clearRequests();
    EXPECT_EQ(valueOf(service->librarySections()), sections);
    EXPECT_TRUE(server.requests().isEmpty());

    // A server without music: nothing stored changes, and the key stays.
    library.authed(u"/library/sections"_qs,
        u"<MediaContainer size=\"1\"><Directory key=\"1\" type=\"movie\"/></MediaContainer>"_qs);
    // The argument forces a fresh read; without it the stored list would be returned again. The
    // caller sees the server's empty answer, while the configuration keeps the old one.
    EXPECT_TRUE(valueOf(service->librarySections(true)).isEmpty());
    EXPECT_EQ(config().selectedSectionKey, u"3"_qs);
    EXPECT_EQ(MSSection::listFromJson(*config().sections).size(), 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(PlexLibraryTest, ListsWithoutASectionAnswerEmptyPages)
{
    // Replaced before the first list call, so no music section can be found and selected.
    library.authed(u"/library/sections"_qs, u"<MediaContainer size=\"0\"/>"_qs);
    AlbumListQuery albums;
    albums.size = 50;
    const PagedResult<Album> page = valueOf(service->albums(albums));
    EXPECT_TRUE(page.items.isEmpty());
    // The empty page still carries the size and, below, the page number that were asked for.
    EXPECT_EQ(page.pageSize, 50);
    FolderQuery folders;
    folders.page = 2;
    const PagedResult<FolderEntry> top = valueOf(service->folders(folders));
    EXPECT_EQ(top.total, 0);
    EXPECT_EQ(top.page, 2);
    // No item or folder request may go out, since their paths need a section key.
    EXPECT_TRUE(server.requestsTo(u"/library/sections/3/all"_qs).isEmpty());
    EXPECT_TRUE(server.requestsTo(u"/library/sections/3/folder"_qs).isEmpty());
}

TEST_F(PlexLibraryTest, FoldersHoldFoldersAndTracksOnly)
{
    config().selectedSectionKey = u"3"_qs;
    // Four entries of three kinds: two folders, a track and a photo. The folders have no
    // "ratingKey", only a "key" with their id inside its query.
    library.authed(u"/library/sections/3/folder"_qs,
        u"<MediaContainer size=\"4\" totalSize=\"4\">"
        "<Directory key=\"/library/sections/3/folder?parent=4567\" title=\"The Lamps\"/>"
        "<Directory key=\"/library/sections/3/folder?parent=4568\" title=\"Mira\"/>"_qs
            + FakePlexLibrary::trackXml({u"5123"_qs, u"5120"_qs, u"5101"_qs, 3})
            + u"<Photo ratingKey=\"1\" type=\"photo\"/></MediaContainer>"_qs);
    const PagedResult<FolderEntry> page = valueOf(service->folders(FolderQuery{}));
    // The photo is dropped.
    ASSERT_EQ(page.items.size(), 3);
    ASSERT_TRUE(std::holds_alternative<MediaFolder>(page.items[0]));
    // Taken from "parent=4567" in the folder's key.
    EXPECT_EQ(std::get<MediaFolder>(page.items[0]).id, u"4567");
    EXPECT_EQ(std::get<MediaFolder>(page.items[1]).title, u"Mira");
    ASSERT_TRUE(std::holds_alternative<Song>(page.items[2]));
    EXPECT_EQ(std::get<Song>(page.items[2]).id, u"5123");
    // The server's total is passed on as it is, so it may exceed the number of entries kept.
    EXPECT_EQ(page.total, 4);
}

TEST_F(PlexLibraryTest, RandomPlaylistPagesAreShuffledWindows)
{
    // Registers the playlist's details and its items with the same count. The items answer holds
    // at most the first 100 tracks whatever start is asked for, so the window chosen shows only in
    // the request, not in the songs.
    auto playlist = [&](int count) {
        library.authed(u"/playlists/9100"_qs,
            u"<MediaContainer size=\"1\"><Playlist ratingKey=\"9100\" title=\"Road\" "
            "leafCount=\"%1\"/></MediaContainer>"_qs.arg(count));
        QString items;
        for (int i = 0; i < std::min(count, 100); ++i)
            items += FakePlexLibrary::trackXml({QString::number(i), u"1"_qs, u"2"_qs, 1});
        library.authed(u"/playlists/9100/items"_qs,
            u"<MediaContainer totalSize=\"%1\">%2</MediaContainer>"_qs.arg(count).arg(items));
    };
    PlaylistSongsQuery q;
    q.playlistId = u"9100"_qs;
    q.size = 100;
    // The random order is made by the client: it picks a window of `size` songs and shuffles what
    // comes back.
    q.sorts = {{Sort::random, false}};

    // Thirty songs fit in one window of 100, so 0 is the only possible start.
    playlist(30);
    const PagedResult<Song> shuffled = valueOf(service->playlistSongs(q));
    EXPECT_EQ(FakePlexLibrary::query(server.requests().last(), "X-Plex-Container-Start"), u"0");
    ASSERT_EQ(shuffled.items.size(), 30);
    QSet<QString> ids;
    QStringList order;
    for (const Song &song : shuffled.items) {
        ids.insert(song.id);
        order << song.id;
    }
    // Thirty distinct ids in thirty items: the shuffle neither drops nor repeats a song.
    EXPECT_EQ(ids.size(), 30);

    // Every window that fits may come, the one holding the last song too.
    playlist(101);
    QSet<QString> starts;
    // Stops as soon as both starts were seen. If they are equally likely, 40 draws miss one of
    // them with a chance of 2 in 2^40, so the test is random but practically never fails by
    // chance.
    for (int i = 0; i < 40 && starts.size() < 2; ++i) {
        valueOf(service->playlistSongs(q));
        starts.insert(FakePlexLibrary::query(server.requests().last(), "X-Plex-Container-Start"));
    }
    EXPECT_EQ(starts, (QSet<QString>{u"0"_qs, u"1"_qs}));

    // The song count is read from the details first; at zero there is no window to pick, so the
    // items are never requested.
    playlist(0);
    server.clearRequests();
    EXPECT_TRUE(valueOf(service->playlistSongs(q)).items.isEmpty());
    EXPECT_EQ(sent(), QStringList{u"GET /playlists/9100"_qs});
}

TEST_F(PlexLibraryTest, PlaylistEntriesAreRemovedByTheirEntryId)
{
    // The two ids differ on purpose: "ratingKey" names the song, "playlistItemID" its entry in
    // this playlist. The track has a "Part" because one without media would be left out of the
    // list.
    library.authed(u"/playlists/9100/items"_qs,
        u"<MediaContainer totalSize=\"1\"><Track ratingKey=\"5123\" playlistItemID=\"88231\">"
        "<Media><Part key=\"/library/parts/1/file.flac\"/></Media></Track></MediaContainer>"_qs);
    PlaylistSongsQuery q;
    q.playlistId = u"9100"_qs;
    const PagedResult<Song> songs = valueOf(service->playlistSongs(q));
    ASSERT_EQ(songs.items.size(), 1);
    EXPECT_EQ(songs.items[0].id, u"5123");
    EXPECT_EQ(songs.items[0].removeId, u"88231"_qs);
}

TEST_F(PlexLibraryTest, DetailsAndSearchAreRead)
{
    // Holds one related hub of albums and one of artists; only the latter may feed the similar
    // artists.
    library.authed(u"/library/metadata/5101"_qs,
        u"<MediaContainer size=\"1\"><Directory ratingKey=\"5101\" type=\"artist\" "
        "title=\"The Lamps\" userRating=\"10\" lastRatedAt=\"1700000000\"><Related>"
        "<Hub type=\"album\"><Directory ratingKey=\"1\" type=\"album\"/></Hub>"
        "<Hub type=\"artist\"><Directory ratingKey=\"5102\" title=\"Mira\"/></Hub>"
        "</Related></Directory></MediaContainer>"_qs);
    const std::optional<Artist> artist = valueOf(service->artistDetail(u"5101"_qs));
    ASSERT_TRUE(artist);
    EXPECT_EQ(artist->name, u"The Lamps");
    // A userRating of 10 reads as a favourite, the same value the `starred` filter sends.
    ASSERT_TRUE(artist->starred);
    ASSERT_TRUE(artist->similarArtists);
    ASSERT_EQ(artist->similarArtists->size(), 1);
    EXPECT_EQ(artist->similarArtists->at(0).name, u"Mira");

    // Without a related hub the list stays unset; no item is none.
    library.authed(u"/library/metadata/5102"_qs,
        u"<MediaContainer size=\"1\"><Directory ratingKey=\"5102\" title=\"Mira\"/>"
        "</MediaContainer>"_qs);
    EXPECT_EQ(valueOf(service->artistDetail(u"5102"_qs))->similarArtists, std::nullopt);
    // No answer is registered for this path, so the fake's empty container is what the client
    // reads.
    EXPECT_EQ(valueOf(service->songInfo(u"1"_qs)), std::nullopt);

    // Hubs of four types; the playlist hub has no place in the result and must not disturb the
    // other three.
    library.authed(u"/hubs/search"_qs,
        u"<MediaContainer size=\"3\"><Hub type=\"artist\"><Directory ratingKey=\"5101\" "
        "title=\"The Lamps\"/></Hub><Hub type=\"album\">"_qs
            + library.albumXml(u"20000"_qs) + u"</Hub><Hub type=\"track\">"_qs
            + FakePlexLibrary::trackXml(library.tracks[0])
            + u"</Hub><Hub type=\"playlist\"><Playlist ratingKey=\"9\"/></Hub>"
              "</MediaContainer>"_qs);
    SearchQuery q;
    q.query = u"lamps"_qs;
    const SearchResult found = valueOf(service->search(q));
    EXPECT_EQ(found.artists.size(), 1);
    EXPECT_EQ(found.albums.size(), 1);
    ASSERT_EQ(found.songs.size(), 1);
    EXPECT_EQ(found.songs[0].id, library.tracks[0].id);
}

TEST_F(PlexLibraryTest, ServerInfoReadsTheRootTheSectionAndTheTrackCount)
{
    // Read when the sections are requested, so setting it now makes the section report a running
    // scan.
    library.refreshing = true;
    server.clearRequests();
    const MusicServerInfo info = valueOf(service->serverInfo());
    EXPECT_EQ(info.status, u"ok"_qs);
    EXPECT_EQ(info.type, u"Plex Media Server"_qs);
    EXPECT_EQ(info.serverVersion, u"1.41.3.9314-a0bfb8370"_qs);
    EXPECT_EQ(info.version, std::nullopt);
    ASSERT_TRUE(info.scanStatus);
    EXPECT_TRUE(info.scanStatus->scanning);
    // The fixture's library holds 30 tracks; the number comes from "totalSize", not from counting
    // items.
    EXPECT_EQ(info.scanStatus->count, 30);
    EXPECT_EQ(info.scanStatus->folderCount, 0);
    // The section's "scannedAt", in seconds since the epoch.
    EXPECT_EQ(info.scanStatus->lastScan, QDateTime::fromSecsSinceEpoch(1714549000, Qt::UTC));
    EXPECT_EQ(sent(),
        (QStringList{u"GET /"_qs, u"GET /library/sections"_qs, u"GET /library/sections/3/all"_qs}));
    // Asks for a single track, since only the total in the answer is of interest.
    EXPECT_EQ(
        queryOf(server.requests().last()), (Query{{u"type"_qs, u"10"_qs}} + paging("0", "1")));
    // Kept by the service from the root's answer, and stored in the configuration as well.
    ASSERT_TRUE(service->plexServerInfo());
    EXPECT_EQ(service->plexServerInfo()->machineIdentifier, u"3f2a9ce1");
    EXPECT_TRUE(config().info);

    // No music section: two requests, nothing scanned, no count.
    library.authed(u"/library/sections"_qs, u"<MediaContainer size=\"0\"/>"_qs);
    // The key selected by the first half would otherwise stay, as an answer without music does not
    // clear it, and a count could still be requested.
    config().selectedSectionKey.reset();
    server.clearRequests();
    const MusicServerInfo bare = valueOf(service->serverInfo());
    EXPECT_FALSE(bare.scanStatus->scanning);
    EXPECT_EQ(bare.scanStatus->lastScan, std::nullopt);
    EXPECT_EQ(bare.scanStatus->count, std::nullopt);
    // The root and the sections; without a key there is no track request.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(PlexLibraryTest, UnreadableAnswersFailTheListWholly)
{
    // The first body breaks off inside a tag; the second is well-formed but has a total that can't
    // be read. Both must end in a parse error and not pass as an empty list.
    const std::vector<std::pair<const char *, QString>> answers{
        {"not XML", u"<MediaContainer"_qs},
        {"a total that is no number", u"<MediaContainer totalSize=\"many\"/>"_qs},
    };
    config().selectedSectionKey = u"3"_qs;
    for (const auto &[name, body] : answers) {
        SCOPED_TRACE(name);
        library.authed(u"/library/sections/3/all"_qs, body);
        // finish() is used instead of valueOf() because the error itself is what is examined.
        auto outcome = finish(service->songList(SongListQuery{}));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(msErrorInfo(outcome->error)->type, MSExceptionType::responseParseError);
    }
    // A track without its media is no failure of the list: it is left out, and counted.
    library.authed(u"/library/sections/3/all"_qs,
        u"<MediaContainer totalSize=\"1\"><Track ratingKey=\"1\"/></MediaContainer>"_qs);
    // The page succeeds without items, and `leftOut` tells this apart from a section that has no
    // tracks.
    const PagedResult<Song> page = valueOf(service->songList(SongListQuery{}));
    EXPECT_TRUE(page.items.isEmpty());
    EXPECT_EQ(page.leftOut, 1);
}
