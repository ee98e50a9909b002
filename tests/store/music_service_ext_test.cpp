/*
 * Drives the MusicServiceExt calls, the daily recommendations and the local file deletion against
 * a real library database in a temporary folder, with a fake server client on the other side.
 * Direct mode and the `failing` flag pick the path: a store-only service reads the database, a
 * direct one asks the server and writes its answer to the store, and a failing direct one falls
 * back to the store. Steps within a test therefore depend on their order, since later store reads
 * expect what an earlier server call wrote. The last test swaps the fake for the real Jellyfin and
 * Emby clients talking to a local HTTP server.
 */
#include "store/music_service_ext.h"

#include "core/http/http_request_client.h"
#include "core/http/token_refresh_interceptor.h"
#include "service/config/music_server_settings.h"
#include "service/jellyfin/media_browser_fake_server.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/music_service.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/local_music.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <stdexcept>

namespace {

// A stand-in for a server client: answers from its lists, or fails every call when `failing`.
class FakeMusicService : public MusicService
{
public:
    // The default id "srv" matches the server id that serviceExtSong() puts on its songs, so rows
    // from storeSongs() belong to this server. The HTTP clients stay empty because the overrides
    // answer from memory.
    FakeMusicService(
        MusicServerType type, bool direct, const QString &serverId = QStringLiteral("srv"))
        : MusicService(configFor(type, direct, serverId), MusicServiceClients{})
        , m_type(type)
    {
    }
    // Static because it runs while the base class is still being initialised, before any member of
    // the fake exists. `directMode` is what separates the store-only services from the direct ones
    // in the tests.
    static ServerConfig configFor(MusicServerType type, bool direct, const QString &serverId)
    {
        ServerConfig c;
        c.id = serverId;
        c.serverType = type;
        c.directMode = direct;
        c.username = QStringLiteral("u");
        return c;
    }
    MusicServerType serverType() const override { return m_type; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }

    QCoro::Task<PagedResult<Song>> songList(SongListQuery q) override
    {
        // Recorded before the failure check, so a failing request shows up too. Song lists are
        // tracked here and not in `calls`; a test that must prove no song list was asked for has
        // to look at `songQueries`.
        songQueries << q;
        if (failing)
            throw std::runtime_error("server down");
        // Pages count from 1. With 1200 songs and size 500, page 3 starts at 1000 and gets the
        // last 200, while page 4 starts at 1500, where mid() gives an empty list.
        const qint64 from = (q.page - 1) * q.size;
        PagedResult<Song> r{songs.mid(from, q.size),
            reportTotal ? std::optional<qint64>(songs.size()) : std::nullopt, q.page, q.size};
        co_return r;
    }
    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery q) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        // The whole list comes back whatever page is asked, unlike artists() and playlistSongs(),
        // which are empty after page 1. The total equals the list size, so a reader can tell from
        // the first page that it has everything.
        co_return PagedResult<Album>{albumList, albumList.size(), q.page, q.size};
    }
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery q) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        co_return PagedResult<Artist>{
            q.page == 1 ? artistList : QList<Artist>{}, artistList.size(), q.page, q.size};
    }
    QCoro::Task<PagedResult<Playlist>> playlists(qint64) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        co_return PagedResult<Playlist>{playlistList, playlistList.size(), 1, 0};
    }
    QCoro::Task<SearchResult> search(SearchQuery) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        co_return SearchResult{songs, albumList, artistList};
    }
    // An empty optional means the server answered and does not know the song; an exception means
    // it did not answer. The callers treat these differently: the first removes the stored row,
    // the second leaves the row to be read.
    QCoro::Task<std::optional<Song>> songInfo(QString id) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        for (const Song &s : songs)
            if (s.id == id)
                co_return s;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Album>> albumDetail(QString id) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        for (const Album &a : albumList)
            if (a.id == id)
                co_return a;
        co_return std::nullopt;
    }
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery q) override
    {
        ++calls;
        if (failing)
            throw std::runtime_error("server down");
        co_return PagedResult<Song>{
            q.page == 1 ? playlistTracks : QList<Song>{}, playlistTracks.size(), q.page, q.size};
    }
    // Failure is an exception here, not a false result, and this call does not raise `calls`.
    QCoro::Task<bool> deleteSongs(QList<QString> ids) override
    {
        deletedIds = ids;
        if (failing)
            throw std::runtime_error("server down");
        co_return true;
    }

    MusicServerType m_type;
    // Read inside each coroutine, after the call has been recorded, so the exception reaches the
    // caller when it awaits the task and not when it makes the call.
    bool failing = false;
    // Looked at by songList() alone. Off, it leaves the total unset, and the reader has to find
    // the end of the list by itself.
    bool reportTotal = true;
    int calls = 0;
    QList<SongListQuery> songQueries;
    QList<Song> songs;
    QList<Album> albumList;
    QList<Artist> artistList;
    QList<Playlist> playlistList;
    QList<Song> playlistTracks;
    QList<QString> deletedIds;
};

// Builds a song whose fields all follow from `i`, so tests can predict order and filtering.
// `genreTitle` becomes the start of the title: 3 with "Stored" gives "Stored 3". Server type,
// server id and item id together give the row id the tests spell out, such as jellyfin_srv_3.
Song serviceExtSong(int i, const QString &genreTitle = QStringLiteral("Song"))
{
    Song s;
    s.serverType = QStringLiteral("jellyfin");
    s.serverId = QStringLiteral("srv");
    s.sectionId = QStringLiteral("default");
    s.id = QString::number(i);
    s.title = genreTitle + QLatin1Char(' ') + s.id;
    s.album = QStringLiteral("Album");
    s.albumId = QStringLiteral("al");
    s.type = QStringLiteral("music");
    s.duration = 100 + i;
    // Odd numbers count as played once and even ones as not played, so half of a long run passes
    // the not-played filter.
    s.playCount = i % 2;
    // A higher number means a later creation time, by one second each, so no two songs tie when
    // sorted by it.
    s.createTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i);
    // Comes after the fields are filled, since the keys are derived from them; a title changed
    // later would need the call again.
    s.computeSortKeys();
    return s;
}

class MusicServiceExtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database has to be open first because `library` is built over it, and the store
        // calls in the tests need both.
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        QDir().mkpath(dir.filePath(QStringLiteral("songs")));
        QDir().mkpath(dir.filePath(QStringLiteral("cache")));
        const QString root = dir.path();
        // `root` is captured by value, so the provider does not depend on the fixture staying
        // alive. The two folders it names are the ones created just above, and the local music
        // test puts its files there.
        setStoreFoldersProvider([root] {
            return StoreFolders{
                root + QStringLiteral("/songs"), root + QStringLiteral("/cache"), {}};
        });
    }
    void TearDown() override
    {
        // The provider is set through a free function and would outlive the fixture, so it is
        // cleared here; otherwise a later test could be handed folders of a directory that is
        // gone.
        setStoreFoldersProvider({});
        library.reset();
    }
    std::shared_ptr<FakeMusicService> service(
        bool direct, bool failing = false, MusicServerType type = MusicServerType::jellyfin)
    {
        auto s = std::make_shared<FakeMusicService>(type, direct);
        s->failing = failing;
        return s;
    }
    // Fills the store directly, without a service, with ids 1 to `count`. The "Stored" titles
    // differ from the "Song" titles the fakes usually serve, so a title alone shows which side an
    // answer came from.
    void storeSongs(int count)
    {
        QList<SongRecord> records;
        for (int i = 1; i <= count; ++i)
            records << songRecordFromSong(serviceExtSong(i, QStringLiteral("Stored")));
        for (SongRecord &r : records)
            computeSongRecordSortKeys(r);
        wait(saveSongRecords(records));
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    static QStringList titles(const QList<SongRecord> &songs)
    {
        QStringList t;
        for (const SongRecord &s : songs)
            t << s.title;
        return t;
    }
    // Members are destroyed in reverse order: `library` goes before the fixture's hold on the
    // database, and the directory goes last, after the file in it is no longer needed.
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
};

TEST_F(MusicServiceExtTest, SongsInTheirThreeModes)
{
    storeSongs(3);
    // Store only: no server call, the server and section filters added.
    auto storeOnly = service(false);
    // Song 10 exists only on the fake, so its absence from the page shows that the store answered.
    storeOnly->songs = {serviceExtSong(10)};
    PagedResult<SongRecord> page = wait(MusicServiceExt::songs(storeOnly, 10));
    EXPECT_TRUE(storeOnly->songQueries.isEmpty());
    // With no sort given, the store lists the latest creation time first.
    EXPECT_EQ(titles(page.items), (QStringList{"Stored 3", "Stored 2", "Stored 1"}));

    // Server: its page is written into the store with local info attached.
    auto server = service(true);
    server->songs = {serviceExtSong(10), serviceExtSong(11)};
    page = wait(MusicServiceExt::songs(server, 10));
    // The server's own order is kept: 10 before 11, where the store's default would turn them
    // round.
    EXPECT_EQ(titles(page.items), (QStringList{"Song 10", "Song 11"}));
    ASSERT_TRUE(page.items.first().localInfo);
    EXPECT_TRUE(wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("11"))));

    // Server failing: logged, the store answers with the same filters.
    LogCapture log;
    auto failing = service(true, true);
    // By now the store holds five songs, three "Stored" and two "Song". Only one matches, and it
    // does so although the keyword is in lower case and the title is not.
    const QList<ListFilter> filters{ListFilter{FilterType::keyword, QStringLiteral("stored 2")}};
    page = wait(MusicServiceExt::songs(failing, 10, filters));
    EXPECT_EQ(titles(page.items), (QStringList{"Stored 2"}));
    EXPECT_TRUE(log.contains(QStringLiteral("songs error: server down")));
}

TEST_F(MusicServiceExtTest, AllPagesAndNotPlayedReadings)
{
    auto s = service(true);
    for (int i = 1; i <= 1200; ++i)
        s->songs << serviceExtSong(i);
    // Whole list: pages 1, 2 and 3 of 500, none after.
    PagedResult<SongRecord> page = wait(MusicServiceExt::songs(s, 0));
    // A limit of 0 asks for the whole list. The reported total of 1200 ends the reading after 500,
    // 500 and 200 songs, without a fourth request.
    EXPECT_EQ(page.items.size(), 1200);
    EXPECT_EQ(s->songQueries.size(), 3);
    // A whole-list answer leaves the total at 0; the number of items is the count to use.
    EXPECT_EQ(page.total, 0);
    // Not played with limit 50: stops once 50 are taken, whatever page was asked.
    s->songQueries.clear();
    const QList<ListFilter> notPlayed{ListFilter{FilterType::notPlayed, {}}};
    page = wait(MusicServiceExt::songs(s, 50, notPlayed, false, 4));
    // Every second song is unplayed, so 50 of them need the first 100 songs. One request is enough
    // only because the page read from the server is larger than the 50 asked for.
    EXPECT_EQ(page.items.size(), 50);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(s->songQueries.size(), 1);
    EXPECT_EQ(s->songQueries.first().page, 1);
    for (const SongRecord &r : page.items)
        EXPECT_EQ(r.playCount, 0);
    // Without a total, reading stops at the first empty page.
    s->reportTotal = false;
    s->songQueries.clear();
    wait(MusicServiceExt::songs(s, 0));
    // Pages 1 to 3 bring songs and page 4 is empty. The third page, with 200 of 500, is short but
    // does not end the reading when there is no total.
    EXPECT_EQ(s->songQueries.size(), 4);
    // Stars out of 5 go to a 10-scale server doubled; a decade as its years.
    s->songQueries.clear();
    const QList<ListFilter> f{ListFilter{FilterType::stars, qint64(4)},
        ListFilter{FilterType::decade, DecadeRange::ofDecade(1990)}};
    wait(MusicServiceExt::songs(s, 5, f));
    // Four stars become 4 * 2 = 8.
    EXPECT_EQ(s->songQueries.first().rating, 8);
    EXPECT_EQ(s->songQueries.first().years, DecadeRange::ofDecade(1990));
}

TEST_F(MusicServiceExtTest, FavouritesKeepLocalStarsUntilTheServerAnswers)
{
    storeSongs(2);
    // The star is set in the store alone; the fake server knows nothing of it. The favourites
    // filter then has to pick song 1 and leave out song 2 from local data.
    wait(setSongStarredNow(QStringLiteral("1"), QStringLiteral("srv")));
    const QList<ListFilter> favourites{ListFilter{FilterType::favorite, {}}};
    auto failing = service(true, true);
    const PagedResult<SongRecord> page = wait(MusicServiceExt::songs(failing, 10, favourites));
    EXPECT_EQ(titles(page.items), (QStringList{"Stored 1"}));
}

TEST_F(MusicServiceExtTest, AlbumsArtistsPlaylistsAndSearchInTheirModes)
{
    Album album;
    album.serverType = QStringLiteral("jellyfin");
    album.serverId = QStringLiteral("srv");
    album.id = QStringLiteral("a1");
    album.title = QStringLiteral("Love");
    album.computeSortKeys();
    Artist artist;
    artist.serverType = QStringLiteral("jellyfin");
    artist.serverId = QStringLiteral("srv");
    artist.itemId = QStringLiteral("r1");
    artist.name = QStringLiteral("Lovely");

    auto server = service(true);
    server->albumList = {album};
    server->artistList = {artist};
    // These two calls also fill the store. The store-only and failing services further down have
    // empty lists of their own and can only return what is written here.
    EXPECT_EQ(wait(MusicServiceExt::albumsExt(server)).items.size(), 1);
    EXPECT_EQ(wait(MusicServiceExt::artistsExt(server, {})).size(), 1);

    // Store only and failing server answer from what the server wrote.
    auto storeOnly = service(false);
    EXPECT_EQ(wait(MusicServiceExt::albumsExt(storeOnly)).items.size(), 1);
    // Meaningful for albums because albums() counts its calls, which songList() does not.
    EXPECT_EQ(storeOnly->calls, 0);
    auto failing = service(true, true);
    EXPECT_EQ(wait(MusicServiceExt::albumsExt(failing)).items.size(), 1);
    EXPECT_EQ(wait(MusicServiceExt::artistsExt(failing, {})).size(), 1);
    // Sorting by play count leaves out albums without plays instead of listing them last, so the
    // one stored album does not appear.
    const PagedResult<AlbumRecord> played
        = wait(MusicServiceExt::albumsExt(storeOnly, {}, false, 1, {SortType::playCountDesc}));
    EXPECT_TRUE(played.items.isEmpty()); // never played
    EXPECT_EQ(played.page, 1);

    // Playlists: always asked; an empty answer clears the stored ones.
    Playlist p;
    p.serverType = QStringLiteral("jellyfin");
    p.serverId = QStringLiteral("srv");
    p.itemId = QStringLiteral("p1");
    server->playlistList = {p};
    EXPECT_EQ(wait(MusicServiceExt::playlistsExt(server)).size(), 1);
    // The failing service gets the playlist just stored. An error keeps the stored playlists,
    // while a successful empty answer removes them, as the next two checks show.
    EXPECT_EQ(wait(MusicServiceExt::playlistsExt(failing)).size(), 1);
    server->playlistList.clear();
    EXPECT_TRUE(wait(MusicServiceExt::playlistsExt(server)).isEmpty());
    EXPECT_TRUE(wait(MusicServiceExt::playlistsExt(failing)).isEmpty());

    // Search: server in direct mode, else the store; both by relevance.
    server->songs = {serviceExtSong(1, QStringLiteral("Love")), serviceExtSong(2, QStringLiteral("Lovelorn"))};
    const MergedSearchResult fromServer
        = wait(MusicServiceExt::search(server, QStringLiteral("Love")));
    EXPECT_EQ(fromServer.songs.size(), 2);
    const MergedSearchResult fromStore
        = wait(MusicServiceExt::search(storeOnly, QStringLiteral("Love")));
    EXPECT_EQ(fromStore.songs.size(), 2);
    EXPECT_EQ(fromStore.albums.size(), 1);
    // The album "Love" and the artist "Lovely" were stored by the earlier list calls, and both
    // contain the keyword.
    EXPECT_EQ(fromStore.artists.size(), 1);
    EXPECT_EQ(wait(MusicServiceExt::search(failing, QStringLiteral("Love"))).songs.size(), 2);
}

TEST_F(MusicServiceExtTest, AGenreTheServerDoesNotAnswerIsNeverTheWholeStore)
{
    // The store holds songs and an artist of the library; it knows no genre of any of them.
    storeSongs(3);
    Artist artist;
    artist.serverType = QStringLiteral("jellyfin");
    artist.serverId = QStringLiteral("srv");
    artist.itemId = QStringLiteral("r1");
    artist.name = QStringLiteral("Stored Artist");
    auto server = service(true);
    server->artistList = {artist};
    // Puts the artist into the store, which the fallback without a genre counts on below.
    ASSERT_EQ(wait(MusicServiceExt::artistsExt(server, {})).size(), 1);
    const QList<ListFilter> genre{ListFilter{FilterType::genre, QStringLiteral("Jazz")}};
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct mode" : "store mode, forced");
        // The `true` passed to the calls below forces the server to be asked even when direct mode
        // is off, so both rounds meet the same failure.
        auto failing = service(direct, true);
        // Since the store cannot tell which songs belong to the genre, the error is passed on to
        // the caller instead of being covered by a fallback.
        EXPECT_THROW(wait(MusicServiceExt::songs(failing, 200, genre, true)), std::exception);
        EXPECT_THROW(wait(MusicServiceExt::artistsExt(failing, genre, true)), std::exception);
        EXPECT_THROW(wait(MusicServiceExt::albumsExt(failing, genre, true)), std::exception);
        // Without the genre the store still answers for the failing server.
        EXPECT_EQ(wait(MusicServiceExt::songs(failing, 200, {}, true)).items.size(), 3);
        EXPECT_EQ(wait(MusicServiceExt::artistsExt(failing, {}, true)).size(), 1);
    }
}

TEST_F(MusicServiceExtTest, AlbumsAndPlaylistsOfTwoServersWithTheSameItemIdsStayApart)
{
    // The fixture's service() is fixed to the id "srv", so this test needs its own maker that
    // takes the server id.
    auto server = [](const QString &id, bool direct, bool failing = false) {
        auto s = std::make_shared<FakeMusicService>(MusicServerType::jellyfin, direct, id);
        s->failing = failing;
        return s;
    };
    // Both servers use the item id "a1"; only the server id and the title tell the two albums
    // apart.
    auto albumOf = [](const QString &serverId) {
        Album album;
        album.serverType = QStringLiteral("jellyfin");
        album.serverId = serverId;
        album.id = QStringLiteral("a1");
        album.title = QStringLiteral("Album of ") + serverId;
        album.computeSortKeys();
        return album;
    };
    auto trackOf = [](const QString &serverId, int i) {
        Song song = serviceExtSong(i, QStringLiteral("Track of ") + serverId);
        song.serverId = serverId;
        // The entry's id within the playlist. It is the same on both servers, like the song and
        // playlist ids, so a key lacking the server id would make the rows collide.
        song.removeId = QString::number(i);
        return song;
    };
    const QStringList servers{QStringLiteral("one"), QStringLiteral("two")};
    // Both servers are written before either is read back. Checking inside this loop would miss
    // the second server overwriting the rows of the first.
    for (const QString &id : servers) {
        auto direct = server(id, true);
        direct->albumList = {albumOf(id)};
        ASSERT_TRUE(wait(MusicServiceExt::albumDetailExt(direct, QStringLiteral("a1"))));
        direct->playlistTracks = {trackOf(id, 1), trackOf(id, 2)};
        EXPECT_EQ(wait(MusicServiceExt::songsInPlaylist(direct, QStringLiteral("p1"),
                           QStringLiteral("Mix"), 0, {SortType::addTimeAsc}))
                      .items.size(),
            2);
    }

    // The store answers each server with its own album and its own playlist entries.
    for (const QString &id : servers) {
        SCOPED_TRACE(id.toStdString());
        const auto album = wait(MusicServiceExt::albumDetailExt(server(id, false), "a1"));
        ASSERT_TRUE(album);
        EXPECT_EQ(album->album.title, QStringLiteral("Album of ") + id);
        // A failing server leaves the answer to the store.
        const auto tracks = wait(MusicServiceExt::songsInPlaylist(
            server(id, true, true), "p1", "Mix", 10, {SortType::addTimeAsc}));
        EXPECT_EQ(
            titles(tracks.items), (QStringList{"Track of " + id + " 1", "Track of " + id + " 2"}));
        // Song row ids carry the server id in the middle, as in jellyfin_one_1, so the pattern
        // picks one server's rows. In LIKE an underscore matches any single character, which does
        // no harm with these ids.
        const auto rows = wait(db->query(
            QStringLiteral("SELECT song_list_id FROM song_list_relation WHERE song_id LIKE ?"),
            QVariantList{QString(QStringLiteral("%_") + id + QStringLiteral("_%"))}));
        ASSERT_EQ(rows.size(), 2);
        // The relation stores a playlist key built from server type, server id and item id, not
        // the bare "p1" that both servers share.
        EXPECT_EQ(rows.first().value(QStringLiteral("song_list_id")).toString(),
            defaultRowKey(QStringLiteral("jellyfin"), id, QStringLiteral("p1")));
    }

    // The server no longer knows the album: only that server's row goes.
    wait(MusicServiceExt::albumDetailExt(server(QStringLiteral("one"), true), "a1"));
    EXPECT_FALSE(wait(MusicServiceExt::albumDetailExt(server(QStringLiteral("one"), false), "a1")));
    EXPECT_TRUE(wait(MusicServiceExt::albumDetailExt(server(QStringLiteral("two"), false), "a1")));
}

TEST(MergedSearch, RelevanceIsLengthBeyondTheKeyword)
{
    MergedSearchResult r;
    // The input is out of order on purpose of the check: "Love" starts first and has to end last,
    // and "lovely" starts before the exact match.
    for (const char *t : {"Love", "lovely", "love", "love me"}) {
        Song s;
        s.title = QLatin1String(t);
        s.id = s.title;
        r.songs << songRecordFromSong(s);
    }
    // Measured against the four letters of the keyword, "love" is 0 over, "lovely" 2 and "love me"
    // 3. "Love" has the right length too, but its capital letter means it does not contain the
    // keyword, so it goes behind the titles that do.
    r.sortByRelevance(QStringLiteral("love"));
    QStringList order;
    for (const SongRecord &s : r.songs)
        order << s.title;
    EXPECT_EQ(order, (QStringList{"love", "lovely", "love me", "Love"}));
}

TEST_F(MusicServiceExtTest, SongDetailInItsModes)
{
    storeSongs(1);
    auto server = service(true);
    // An empty id gives an empty result without the server being asked.
    EXPECT_FALSE(wait(MusicServiceExt::songDetailExt(server, QString())));
    EXPECT_EQ(server->calls, 0);
    // The server no longer knows it: the row goes.
    EXPECT_FALSE(wait(MusicServiceExt::songDetailExt(server, QStringLiteral("1"))));
    EXPECT_FALSE(wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("1"))));
    // The row was removed just before, so this call writes it anew. That is why the failing
    // service below returns "Song 1" and not the former "Stored 1".
    server->songs = {serviceExtSong(1)};
    EXPECT_EQ(wait(MusicServiceExt::songDetailExt(server, QStringLiteral("1")))->title,
        QStringLiteral("Song 1"));
    auto failing = service(true, true);
    EXPECT_EQ(wait(MusicServiceExt::songDetailExt(failing, QStringLiteral("1")))->title,
        QStringLiteral("Song 1"));
    auto storeOnly = service(false);
    EXPECT_TRUE(wait(MusicServiceExt::songDetailExt(storeOnly, QStringLiteral("1"))));
    EXPECT_EQ(storeOnly->calls, 0);
}

TEST_F(MusicServiceExtTest, RecommendationsKeepTheirDailyStamp)
{
    storeSongs(8);
    auto s = service(false);
    // The stamp is used as a whole string and need not be a date: the plain word "other" works
    // further down.
    const QString today = QStringLiteral("2024-03-05 abcdefghi");
    const PagedResult<SongRecord> first = wait(dailyRecommendations(s, 10000, 5, today));
    ASSERT_EQ(first.items.size(), 5);
    EXPECT_EQ(first.total, 5);
    // The same stamp: the same songs, no new draw.
    const PagedResult<SongRecord> again = wait(dailyRecommendations(s, 10000, 5, today));
    QStringList a = titles(again.items), b = titles(first.items);
    // Only the set of songs is fixed by the stamp, so both lists are sorted before they are
    // compared.
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
    // A library smaller than the count: stamped, but the answer is empty.
    EXPECT_TRUE(wait(dailyRecommendations(s, 10000, 20, QStringLiteral("other"))).items.isEmpty());
    // Twenty were asked for and only eight exist, so all eight carry the new stamp even though the
    // call returned none.
    EXPECT_EQ(wait(songsRecommendedOn(QStringLiteral("other"), std::nullopt, QStringLiteral("srv")))
                  .size(),
        8);
    // A song holds one stamp at a time. The five drawn earlier are among the eight stamped
    // "other", so nothing is left under the first stamp.
    EXPECT_TRUE(wait(songsRecommendedOn(today, std::nullopt, QStringLiteral("srv"))).isEmpty());
}

TEST_F(MusicServiceExtTest, LocalMusicAndDeletingFiles)
{
    storeSongs(4);
    const QString songs = dir.filePath(QStringLiteral("songs"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // A failed ASSERT leaves only this lambda, not the test. The file is closed when `f` goes out
    // of scope, so its content is on disk before the next step reads it.
    auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(songs + QStringLiteral("/1.mp3"), "abc");
    const QString outside = dir.filePath(QStringLiteral("outside.mp3"));
    write(outside, "keep");
    auto info = [](const QString &id, const QString &path) {
        LocalSongInfo i;
        i._id = id;
        i.cachedFilePath = path;
        return i;
    };
    // One case each: a path relative to the songs folder with its file present, a path whose file
    // is missing, and an absolute path outside the app's folders.
    wait(saveLocalSongInfos({info(QStringLiteral("jellyfin_srv_1"), QStringLiteral("1.mp3")),
        info(QStringLiteral("jellyfin_srv_2"), QStringLiteral("missing.mp3")),
        info(QStringLiteral("jellyfin_srv_4"), outside)}));
    // Cache files are matched by row id plus extension. The .part file, the file with no matching
    // song and the empty file for song 2 must not count, and song 1 must not be listed twice.
    write(cache + QStringLiteral("/jellyfin_srv_3.flac"), "x");
    write(cache + QStringLiteral("/jellyfin_srv_3.flac.part"), "x");
    write(cache + QStringLiteral("/jellyfin_srv_1.mp3"), "dup");
    write(cache + QStringLiteral("/unknown.mp3"), "x");
    write(cache + QStringLiteral("/jellyfin_srv_2.mp3"), "");

    auto s = service(false);
    const PagedResult<SongRecord> local = wait(cachedSongsPage(s, {}, 1, 20, SortType::random));
    // Song 2 is left out: its download is missing and its cache copy is empty. The order is fixed
    // even though a random sort was asked for.
    EXPECT_EQ(titles(local.items), (QStringList{"Stored 4", "Stored 3", "Stored 1"}));
    EXPECT_EQ(local.items.last().localInfo->cachedFileSize, 3); // the download, not the cache copy
    // Song 3 has no saved local info, so its extension comes from the name of the cached file.
    EXPECT_EQ(local.items.at(1).cachedFileExtension, QStringLiteral("flac"));

    // Server deletion fails: files already gone, rows kept.
    auto failing = service(true, true);
    LogCapture log;
    // The files are removed before the server's answer counts, so a refusal cannot bring them
    // back. The kept rows let the same deletion be tried again, as happens below.
    SongDeletion d = wait(deleteSongsAndFiles(local.items, failing));
    EXPECT_EQ(d.result, SongDeletionResult::serverFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("删除歌曲失败 server down")));
    EXPECT_FALSE(QFile::exists(songs + QStringLiteral("/1.mp3")));
    EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/jellyfin_srv_3.flac")));
    EXPECT_TRUE(QFile::exists(outside)); // outside the app's folders: left on disk
    // The local row of song 4 survives but its path is cleared, so the app drops the file without
    // deleting it.
    EXPECT_FALSE(wait(findLocalSongInfo(QStringLiteral("jellyfin_srv_4")))->cachedFilePath);
    EXPECT_TRUE(wait(songRecordById(QStringLiteral("jellyfin_srv_1"))));

    // The server agrees: song, local and relation rows go, in that order.
    wait(savePlaylistRelations({PlaylistSongRelation{QStringLiteral("pl"), QStringLiteral("P"),
        QStringLiteral("jellyfin_srv_1"), QStringLiteral("T"), 0, QStringLiteral("r")}}));
    auto server = service(true);
    // Uses the list read before the first attempt, whose files are partly gone already; that does
    // not stop the deletion. The last argument is the row id of the current song, which comes back
    // in `currentSongIds` because it is among the deleted ones.
    d = wait(deleteSongsAndFiles(local.items, server, QStringLiteral("jellyfin_srv_4")));
    EXPECT_EQ(d.result, SongDeletionResult::success);
    // These are the server's item ids, in the order of the given list, while `currentSongIds`
    // holds row ids.
    EXPECT_EQ(d.deletedItemIds, (QStringList{"4", "3", "1"}));
    EXPECT_EQ(d.currentSongIds, QStringList{QStringLiteral("jellyfin_srv_4")});
    EXPECT_FALSE(wait(songRecordById(QStringLiteral("jellyfin_srv_1"))));
    EXPECT_FALSE(wait(findLocalSongInfo(QStringLiteral("jellyfin_srv_4"))));
    EXPECT_TRUE(wait(db->query(QStringLiteral("SELECT * FROM song_list_relation"))).isEmpty());
}

} // namespace

// A whole playlist read in random order from a Jellyfin or Emby server, whose shuffled pages
// carry no total: the reading ends once a page brings nothing new, with every entry once.
TEST_F(MusicServiceExtTest, AWholeRandomMediaBrowserPlaylistIsReadOnce)
{
    for (const MusicServerType kind : {MusicServerType::jellyfin, MusicServerType::emby}) {
        SCOPED_TRACE(enumName(kind).toStdString());
        TestHttpServer server;
        FakeMediaBrowser fake(server);
        // Hides the fixture's `library` member inside this loop; the database parts set up by the
        // fixture stay in use by the store calls.
        FakeMediaLibrary library(fake, 40, 10, 3);
        // The entries of the playlist: every song once, "Kept" twice, each with its entry id.
        QList<QJsonObject> entries;
        for (const QJsonObject &song : std::as_const(library.songs)) {
            QJsonObject entry = song;
            entry.insert("PlaylistItemId", QString("e-" + song.value("Id").toString()));
            entries << entry;
        }
        // The same song again under another entry id. Dropping repeats by song id would lose this
        // entry, so the reading has to compare entry ids.
        QJsonObject twice = library.songs.first();
        twice.insert("PlaylistItemId", "e-again");
        entries << twice;
        int reads = 0;
        // The handler captures `entries` and `reads` by reference, so both must stay in scope
        // until the playlist has been read.
        fake.authed("/Playlists/pl1/Items", [&](const TestHttpServer::Request &r) {
            ++reads;
            return FakeMediaLibrary::page(entries, r);
        });

        MusicServerSettings settings;
        settings.deviceId = QStringLiteral("dev-1");
        // `config` is a reference obtained from `settings`, which therefore has to live as long as
        // the reference is used.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credentialOf("alice", "secret")}, {HostInfo{server.baseUrl() + "/"}}, kind));
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        // Only `client` gets the interceptor. The interceptor is given `second`, which has none,
        // so requests it sends that way do not pass through it again.
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        std::shared_ptr<MediaBrowserService> service;
        if (kind == MusicServerType::emby)
            service = std::make_shared<EmbyService>(config, MusicServiceClients{client, second});
        else
            service
                = std::make_shared<JellyfinService>(config, MusicServiceClients{client, second});
        // Connecting comes first because the playlist route is registered as one that needs a
        // login.
        ASSERT_TRUE(valueOf(service->connect()));

        const PagedResult<SongRecord> all = valueOf(MusicServiceExt::songsInPlaylist(service,
            QStringLiteral("pl1"), QStringLiteral("Mix"), 0, QList<SortType>{SortType::random}));
        QStringList got;
        // A missing entry id turns into an empty string, which makes the comparison fail instead
        // of ending the test with an exception.
        for (const SongRecord &song : all.items)
            got << song.removeId.value_or(QString());
        // The order is random, so both sides are sorted. Repeats are kept, which means a lost
        // entry and a doubled one both show up as a difference.
        std::sort(got.begin(), got.end());
        QStringList expected;
        for (const QJsonObject &entry : std::as_const(entries))
            expected << entry.value("PlaylistItemId").toString();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        // The second page repeats the first: nothing after it is asked for.
        EXPECT_EQ(reads, 2);
    }
}
