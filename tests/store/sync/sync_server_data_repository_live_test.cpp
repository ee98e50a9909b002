// A whole library sync against the real supysonic of the test fixture. supysonic refuses token
// login, so the client falls back to the hex password and the sync fetches songs album by album.
#include "core/http/http_request_client.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/service_test_support.h"
#include "service/subsonic/subsonic_service.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test logs a real client into a running server, lets the repository copy the library into a
// new store file, then asks the same client for its own listing and compares the item ids. The
// peer must be known before connectToPeer, and that must succeed before runSync, because the
// repository reaches settings, service and database through callbacks into the fixture. The second
// fixture reuses this path against a server it starts itself, so that adding songs does not
// disturb the shared one. Asynchronous work is driven from the test body by turning the event loop
// until it is done.
template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
    // Rethrown here so that a failed request surfaces in the test body with its own error, which
    // is also what lets EXPECT_NO_THROW see it.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

class SyncLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        connectToPeer();
    }
    // Needs peer to be set. A failed ASSERT returns only from this helper, so both SetUp methods
    // call it last; gtest then skips the test body, which would otherwise use a null repository.
    void connectToPeer()
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);

        settings.clientName = QStringLiteral("tonvale-live");
        ServerCredential credential;
        credential.username = peer->user;
        credential.password = peer->password;
        // Held by reference, so that the service assigned further down lands in the entry the
        // settings keep, not in a copy.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credential}, {HostInfo{peer->baseUrl + "/"}}, MusicServerType::subsonic));
        settings.currentServerId = config.id;
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        config.service = service;
        ASSERT_TRUE(await(service->connect()));

        SyncEnvironment env;
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return std::static_pointer_cast<MusicService>(service); };
        env.currentServerType = [] { return MusicServerType::subsonic; };
        // With this off, an unforced run into a store that already has songs fetches nothing, and
        // the rescan test would fail.
        env.incrementalSync = [] { return true; };
        env.database = [this] { return db; };
        repository = std::make_shared<SyncServerDataRepository>(env);
    }
    void TearDown() override { library.reset(); }

    // The handle is registered before the run starts and removed with the same id and handle after
    // it. Passing nullopt leaves the choice of server to the current one in the settings.
    SyncOutcome runSync(bool force)
    {
        const QString id = *settings.currentServerId;
        auto handle = std::make_shared<SyncRunHandle>();
        repository->registerRun(id, handle);
        ReportFunction report = [](const BackgroundTaskReport &) {};
        const SyncOutcome outcome = await(repository->sync(report, force, std::nullopt));
        repository->unregisterRun(id, handle);
        return outcome;
    }
    // The table name is joined into the SQL because a bound parameter cannot stand for a name;
    // pass literals only. The set hides duplicate rows.
    QSet<QString> stored(const QString &table)
    {
        const QString sql = QStringLiteral("SELECT item_id FROM ") + table;
        QSet<QString> ids;
        for (const SqlRow &row : wait(db->query(sql)))
            ids.insert(row.value(0).toString());
        return ids;
    }

    std::optional<SupysonicPeer> peer;
    // Declared before db, so it is destroyed after it: the store file lies in this folder.
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    MusicServerSettings settings;
    std::shared_ptr<SubsonicService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
};

TEST_F(SyncLive, TheStoreHoldsExactlyTheServersSongsAlbumsAndArtists)
{
    ASSERT_EQ(runSync(false), SyncOutcome::completed);

    AlbumListQuery albumQuery;
    // One page must hold every album, as no second page is asked for.
    albumQuery.size = 500;
    const PagedResult<Album> albums = await(service->albums(albumQuery));
    QSet<QString> albumIds;
    QSet<QString> songIds;
    for (const Album &album : albums.items) {
        albumIds.insert(album.id);
        AlbumSongsQuery songsQuery;
        songsQuery.albumId = album.id;
        // The loop binds to a member of the temporary result, which keeps the whole result alive
        // until the loop ends.
        for (const Song &song : await(service->albumSongs(songsQuery)).items)
            songIds.insert(song.id);
    }
    QSet<QString> artistIds;
    for (const Artist &artist : await(service->artists(ArtistListQuery{})).items)
        artistIds.insert(artist.itemId);

    // Without a fixed number, two empty sets would compare equal and the test would pass on an
    // empty library.
    EXPECT_EQ(songIds.size(), 6);
    EXPECT_EQ(stored(QStringLiteral("song")), songIds);
    EXPECT_EQ(stored(QStringLiteral("album")), albumIds);
    EXPECT_EQ(stored(QStringLiteral("artist")), artistIds);

    // Playlists are not part of the sync: the list operation still answers, the store has none.
    EXPECT_NO_THROW(await(service->playlists(50)));
    EXPECT_EQ(
        wait(db->query(QStringLiteral("SELECT count(*) FROM song_list"))).first().value(0).toInt(),
        0);

    // A second run leaves the same store.
    ASSERT_EQ(runSync(true), SyncOutcome::completed);
    // Being forced, the run fetches again whatever count the server reports; equal sets show that
    // its removal of outdated rows took nothing the server still has.
    EXPECT_EQ(stored(QStringLiteral("song")), songIds);
    EXPECT_EQ(stored(QStringLiteral("album")), albumIds);
    EXPECT_EQ(stored(QStringLiteral("artist")), artistIds);
}

// A supysonic of this test alone, whose library the test changes: songs added on the server
// and found by a rescan reach the store with a run that is not forced. supysonic reports a
// song count of 0 while it does not scan, which says nothing about its library.
class SyncLiveRescan : public SyncLive
{
protected:
    // Does not call SyncLive::SetUp, which would pick the shared server.
    void SetUp() override
    {
        peer = SupysonicPeer::startOwn(own.path());
        ASSERT_TRUE(peer);
        connectToPeer();
    }
    // gtest calls this even when SetUp failed, so stopOwn also runs after a start that did not
    // succeed.
    void TearDown() override
    {
        SyncLive::TearDown();
        SupysonicPeer::stopOwn(own.path());
    }
    // A new tagged tone on a new album, then a scan of the server's folder.
    void addSongAndRescan(const QString &title)
    {
        const QString file
            = peer->musicDir + QStringLiteral("/Omega/") + title + QStringLiteral(".mp3");
        // ffmpeg does not create missing folders. For "Late Tone" the file is Omega/Late Tone.mp3
        // under the music folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(SupysonicPeer::runProgram(QStringLiteral("ffmpeg"),
                      {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=500:duration=1", "-c:a", "libmp3lame", "-b:a", "64k",
                          "-metadata", "title=" + title, "-metadata", "artist=Omega Artist",
                          "-metadata", "album_artist=Omega Artist", "-metadata",
                          "album=Omega Album", "-metadata", "track=1", file}),
            0);
        // In the foreground the command returns only once the scan is over, so the next request
        // sees the song.
        ASSERT_EQ(SupysonicPeer::runProgram(QStringLiteral("supysonic-cli"),
                      {"folder", "scan", "--foreground"}, own.path()),
            0);
    }
    QSet<QString> serverSongIds()
    {
        SearchQuery everything;
        everything.query = QString();
        everything.songCount = 500;
        everything.albumCount = 0;
        everything.artistCount = 0;
        QSet<QString> ids;
        for (const Song &song : await(service->search(everything)).songs)
            ids.insert(song.id);
        return ids;
    }

    TempDir own;
};

TEST_F(SyncLiveRescan, SongsFoundByARescanReachTheStoreWithoutAForcedRun)
{
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    ASSERT_EQ(stored(QStringLiteral("song")).size(), 6);

    addSongAndRescan(QStringLiteral("Late Tone"));
    const QSet<QString> onServer = serverSongIds();
    // 6 songs plus the new one. This also stops the test if addSongAndRescan failed, since its
    // ASSERTs do not end the caller.
    ASSERT_EQ(onServer.size(), 7);
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), onServer);
    // The new song brings its own album, so the four from before become five.
    EXPECT_EQ(stored(QStringLiteral("album")).size(), 5);
}

} // namespace
