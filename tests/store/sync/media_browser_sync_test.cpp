// A whole library sync of a Jellyfin and an Emby server into a real store file, against the
// loopback server with a generated library.
#include "core/http/http_request_client.h"
#include "core/http/token_refresh_interceptor.h"
#include "service/config/music_server_settings.h"
#include "service/jellyfin/media_browser_fake_server.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"
#include "sync_run.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Collects the "Id" of each item as the server holds it, the expected side of the comparisons with
// the store.
QSet<QString> itemIdsOf(const QList<QJsonObject> &items)
{
    QSet<QString> ids;
    for (const QJsonObject &item : items)
        ids.insert(item.value("Id").toString());
    return ids;
}

// Runs each test once per server kind. Every test gets its own server, library and store file, and
// may edit the library between two runs to play changes on the server.
class MediaBrowserSync : public ::testing::TestWithParam<MusicServerType>
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        // The library parts are built on the open database, so this has to follow the line above.
        parts.emplace(db);

        settings.clientName = QStringLiteral("Tonvale");
        settings.clientVersion = QStringLiteral("1.0.0");
        settings.deviceId = QStringLiteral("dev-1");
        settings.deviceName = QStringLiteral("Desk");
        // putServer returns a reference into the settings, so the service assigned further down is
        // seen by code that looks the server up there.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credentialOf("alice", "secret")}, {HostInfo{server.baseUrl() + "/"}}, GetParam()));
        settings.currentServerId = config.id;
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        // The refresh interceptor is given the second client, which does not carry the interceptor
        // itself, so a request made through it can't start another refresh.
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        const MusicServiceClients clients{client, second};
        if (GetParam() == MusicServerType::emby)
            service = std::make_shared<EmbyService>(config, clients);
        else
            service = std::make_shared<JellyfinService>(config, clients);
        config.service = service;
        // Connecting comes before any sync; if it fails, the assertion ends the setup before the
        // repository is made.
        ASSERT_TRUE(awaitSync(service->connect()));

        // The callback reads the service member each time it is called, so the fixture must
        // outlive the repository's use of it.
        repository = syncRepositoryOf(
            settings, [this] { return std::static_pointer_cast<MusicService>(service); }, db);
    }
    // Drops the library parts while the database, service and repository still exist. Left to
    // member destruction, the repository and service would go first, being declared later.
    void TearDown() override { parts.reset(); }

    SyncOutcome runSync(bool force)
    {
        return runLibrarySync(*repository, *settings.currentServerId, force);
    }
    QSet<QString> stored(const QString &table) { return storedItemIds(*db, table); }

    // The order of these members matters: the fake is built on the server, and the library on the
    // fake.
    TestHttpServer server;
    FakeMediaBrowser fake{server};
    // 5000 songs, ten to an album, which makes 500 albums, by 120 artists.
    FakeMediaLibrary library{fake, 5000, 10, 120};
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> parts;
    MusicServerSettings settings;
    std::shared_ptr<MediaBrowserService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
};

TEST_P(MediaBrowserSync, TheStoreHoldsExactlyTheServersSongsAlbumsAndArtists)
{
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), itemIdsOf(library.songs));
    EXPECT_EQ(stored(QStringLiteral("album")), itemIdsOf(library.albums));
    EXPECT_EQ(stored(QStringLiteral("artist")), itemIdsOf(library.artists));
    EXPECT_EQ(stored(QStringLiteral("song")).size(), 5000);

    // A stored song keeps what the mapping read.
    const auto rows = wait(db->query(QStringLiteral(
        "SELECT server_type, duration, bit_rate, album_id FROM song WHERE item_id = 's00042'")));
    // Checked before the columns are read, since rows[0] needs a row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(
        rows[0].value(0).toString(), GetParam() == MusicServerType::emby ? "emby" : "jellyfin");
    EXPECT_EQ(rows[0].value(1).toLongLong(), 241);
    EXPECT_EQ(rows[0].value(2).toLongLong(), 941);
    // Song 42 falls on album 4, as 42 / 10 is 4 with ten songs to an album.
    EXPECT_EQ(rows[0].value(3).toString(), "a4");

    // Songs came in pages of 2000 from the music library, none past the count.
    const auto pages = server.requestsTo(QString("/Users/") + FakeMediaBrowser::userId + "/Items");
    int songPages = 0;
    for (const auto &r : pages) {
        // Requests for other item types or for a single item are not song pages and are left out
        // of the count.
        if (queryValue(r, "IncludeItemTypes") != "Audio" || queryValue(r, "Limit") == "1")
            continue;
        ++songPages;
        EXPECT_EQ(queryValue(r, "Limit"), "2000");
    }
    // 5000 songs make pages of 2000, 2000 and 1000; a fourth request would mean reading past the
    // count.
    EXPECT_EQ(songPages, 3);

    // The server dropped some items: a forced run leaves exactly what it has.
    library.songs.removeLast();
    library.albums.removeLast();
    library.artists.removeLast();
    // The forced run has to delete the rows of the three removed items, not just write the ones it
    // reads.
    ASSERT_EQ(runSync(true), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), itemIdsOf(library.songs));
    EXPECT_EQ(stored(QStringLiteral("album")), itemIdsOf(library.albums));
    EXPECT_EQ(stored(QStringLiteral("artist")), itemIdsOf(library.artists));
}

TEST_P(MediaBrowserSync, AnUnreadableSongNeverFailsTheSync)
{
    // Both items lose the field before the first run, so there is no earlier row to keep: one song
    // and one album are missing from the store.
    library.songs[7].remove("UserData");
    library.albums[3].remove("UserData");
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")).size(), 4999);
    EXPECT_FALSE(stored(QStringLiteral("song")).contains("s00007"));
    EXPECT_EQ(stored(QStringLiteral("album")).size(), 499);
}

TEST_P(MediaBrowserSync, UnreadableItemsNeitherEndAStepNorLoseTheirStoredRows)
{
    // One album per song: the albums span three pages of 2000.
    library.generate(5000, 1, 2500);
    // This first run stores every item while it is still readable; the second run is judged by
    // what it does to those rows.
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    ASSERT_EQ(stored(QStringLiteral("album")).size(), 5000);
    ASSERT_EQ(stored(QStringLiteral("artist")).size(), 2500);

    library.songs[9].remove("UserData");
    library.albums[7].remove("UserData");
    library.artists[3].remove("Name");
    // The damaged items are still listed by the server under their ids. A forced run must
    // therefore tell "could not be read" from "no longer there" and delete rows for the latter
    // alone.
    ASSERT_EQ(runSync(true), SyncOutcome::completed);
    // The expected sets still hold the damaged items, as just one field of each was removed and
    // not the "Id".
    EXPECT_EQ(stored(QStringLiteral("song")), itemIdsOf(library.songs));
    EXPECT_EQ(stored(QStringLiteral("album")), itemIdsOf(library.albums));
    EXPECT_EQ(stored(QStringLiteral("artist")), itemIdsOf(library.artists));
}

// The server sorts by the time songs were added. A run that is not forced goes on after the
// pages stored already; the songs added since sort last, where it reads.
TEST_P(MediaBrowserSync, SongsAddedSinceTheLastRunReachTheStoreWithoutAForcedRun)
{
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    ASSERT_EQ(stored(QStringLiteral("song")).size(), 5000);

    // More than a page of songs added to existing albums and to new ones.
    for (int n = 0; n < 2600; ++n) {
        // Copying an existing song keeps its other fields; id, name and date are then replaced.
        // The number stays below 5000 here, so each copy has a different source.
        QJsonObject song = library.songs[n % 5000];
        song.insert("Id", QString("new%1").arg(n, 5, 10, QChar('0')));
        song.insert("Name", QString("New song %1").arg(n));
        // Each 600 songs move on by a day: song 0 gets 1 March, song 2599 gets 5 March. Seconds
        // repeat every 60 songs, so many dates are equal.
        song.insert("DateCreated",
            QString("2025-03-0%1T08:00:%2.0000000Z")
                .arg(1 + n / 600)
                .arg(n % 60, 2, 10, QChar('0')));
        library.songs << song;
    }
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), itemIdsOf(library.songs));
    // It read from the first page that holds a song it had not stored.
    const auto songPages
        = server.requestsTo(QString("/Users/") + FakeMediaBrowser::userId + "/Items");
    QStringList starts;
    for (const auto &request : songPages)
        if (queryValue(request, "IncludeItemTypes") == "Audio"
            && queryValue(request, "Limit") == "2000")
            starts << queryValue(request, "StartIndex");
    // The 5000 songs stored first fill two pages of 2000 and half of a third, so the first page
    // with room for new songs starts at 4000.
    EXPECT_TRUE(starts.contains("4000")) << starts.join(",").toStdString();
}

// The last argument names the instances; GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, MediaBrowserSync,
    ::testing::Values(MusicServerType::jellyfin, MusicServerType::emby), [](const auto &info) {
        return std::string(info.param == MusicServerType::emby ? "emby" : "jellyfin");
    });

} // namespace
