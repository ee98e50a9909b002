// A whole library sync of a Plex server into a real store file, against the loopback library.
#include "service/plex/plex_library_fake.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"
#include "sync_run.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class PlexSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        parts.emplace(db);
        library.generate(5000, 10, 4);
        service = library.connect(hub, settings);
        ASSERT_TRUE(service);
        settings.currentServerId = service->config().id;

        repository = syncRepositoryOf(
            settings, [this] { return std::static_pointer_cast<MusicService>(service); }, db);
    }
    void TearDown() override { parts.reset(); }

    SyncOutcome runSync(bool force)
    {
        return runLibrarySync(*repository, *settings.currentServerId, force);
    }
    QSet<QString> stored(const QString &table) { return storedItemIds(*db, table); }
    QSet<QString> trackIds() const
    {
        QSet<QString> ids;
        for (const FakePlexLibrary::Track &track : library.tracks)
            ids.insert(track.id);
        return ids;
    }

    std::shared_ptr<ManualServiceTimers> timers = std::make_shared<ManualServiceTimers>();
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
    EXPECT_EQ(rows[0].value(3).toString(), "20004");
    EXPECT_EQ(rows[0].value(4).toString(), "3");

    // The tracks came from the music section in pages of 2000.
    int songPages = 0;
    for (const auto &r : server.requestsTo(QStringLiteral("/library/sections/3/all"))) {
        if (FakePlexLibrary::query(r, "type") != "10"
            || FakePlexLibrary::query(r, "X-Plex-Container-Size") == "1")
            continue;
        ++songPages;
        EXPECT_EQ(FakePlexLibrary::query(r, "X-Plex-Container-Size"), "2000");
    }
    EXPECT_EQ(songPages, 4);

    // The server dropped some items: a forced run leaves exactly what it has.
    library.generate(4990, 10, 4);
    ASSERT_EQ(runSync(true), SyncOutcome::completed);
    EXPECT_EQ(stored(QStringLiteral("song")), trackIds());
    EXPECT_EQ(stored(QStringLiteral("album")).size(), 499);
    EXPECT_EQ(stored(QStringLiteral("artist")).size(), 125);
}

} // namespace
