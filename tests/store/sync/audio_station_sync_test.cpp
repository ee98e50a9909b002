// A whole library sync from a loopback DiskStation shaped from the web API: songs, albums and
// artists arrive in pages and land in the store with ids that link them up by name.
#include "core/http/http_request_client.h"
#include "core/util/utils.h"
#include "service/audio_station/audio_station_readers.h"
#include "service/audio_station/audio_station_service.h"
#include "service/audio_station/fake_dsm.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/sync/sync_server_data_repository.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/loopback_only_interceptor.h"
#include "support/temp_dir.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Starts the task and turns the event loop until it has finished, so a plain test body can use
// coroutines. An error kept in the outcome is rethrown here before the value is read, because a
// failed task has no value to return.
template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// Builds one song in the nested shape of the web API, with tags, audio data and rating under
// "additional". The number n gives the id, title, path and track, and the one artist serves as
// album artist too, so album ids worked out from either name agree.
QJsonObject songOf(int n, const QString &album, const QString &artist)
{
    return QJsonObject{{"id", QStringLiteral("music_%1").arg(n)}, {"type", "file"},
        {"title", QStringLiteral("Song %1").arg(n)},
        {"path", QStringLiteral("/music/%1.mp3").arg(n)},
        {"additional",
            QJsonObject{{"song_tag",
                            QJsonObject{{"album", album}, {"album_artist", artist},
                                {"artist", artist}, {"track", n}}},
                {"song_audio",
                    QJsonObject{{"duration", 180}, {"filesize", 4000}, {"bitrate", 192000}}},
                {"song_rating", QJsonObject{{"rating", n % 6}}}}}};
}

TEST(AudioStationSync, TheStoreHoldsTheServersSongsAlbumsAndArtists)
{
    TempDir dir;
    std::shared_ptr<Database> db
        = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
    LibraryParts library(db);

    FakeDsm dsm;
    // Two albums of one name by different artists, and a song on no album.
    QJsonArray songs;
    // Songs 1 and 2 are on Zur's album, 3 and 4 on Vev's album of the same name, and 5 has an
    // empty album name with Vev as its artist.
    for (int n = 1; n <= 5; ++n)
        songs.append(songOf(
            n, n <= 2 ? "Greatest Hits" : (n <= 4 ? "Greatest Hits" : ""), n <= 2 ? "Zur" : "Vev"));
    dsm.onPaged("SYNO.AudioStation.Song", "list", "songs", songs);
    // The entry with the empty name gives song 5 an album to link to; the two equal names can be
    // told apart by album artist alone.
    dsm.onPaged("SYNO.AudioStation.Album", "list", "albums",
        QJsonArray{QJsonObject{{"name", "Greatest Hits"}, {"album_artist", "Zur"}},
            QJsonObject{{"name", "Greatest Hits"}, {"album_artist", "Vev"}},
            QJsonObject{{"name", ""}, {"album_artist", "Vev"}}});
    dsm.onPaged("SYNO.AudioStation.Search", "list", "artists",
        QJsonArray{QJsonObject{{"name", "Zur"}}, QJsonObject{{"name", "Vev"}}}, "artistTotal");

    MusicServerSettings settings;
    // The config is held by reference because the service is built from it and then stored back
    // into it below.
    ServerConfig &config = settings.putServer(ServerConfig::init(
        {credentialOf("alice", "secret")}, {HostInfo{dsm.base()}}, MusicServerType::audioStation));
    settings.currentServerId = config.id;
    auto second = std::make_shared<HttpRequestClient>();
    auto client = std::make_shared<HttpRequestClient>();
    // Both clients get this interceptor, since the service is handed both; the Audio Station one
    // goes on the main client alone.
    for (const auto &c : {client, second})
        c->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
    client->addInterceptor(std::make_shared<AudioStationInterceptor>());
    auto service
        = std::make_shared<AudioStationService>(config, MusicServiceClients{client, second});
    config.service = service;
    ASSERT_TRUE(await(service->connect()));

    SyncEnvironment env;
    // These callbacks capture locals by reference, so the settings, service and database must
    // outlive the sync run.
    env.serverSettings = [&] { return &settings; };
    env.currentService = [&] { return std::static_pointer_cast<MusicService>(service); };
    env.currentServerType = [] { return MusicServerType::audioStation; };
    env.incrementalSync = [] { return true; };
    env.database = [&] { return db; };
    SyncServerDataRepository repository(env);
    auto handle = std::make_shared<SyncRunHandle>();
    // The run is registered under the server's id before the sync starts and taken out afterwards
    // with the same handle.
    repository.registerRun(config.id, handle);
    ReportFunction report = [](const BackgroundTaskReport &) {};
    EXPECT_EQ(await(repository.sync(report, false, std::nullopt)), SyncOutcome::completed);
    repository.unregisterRun(config.id, handle);

    // Reads a table's ids into a set, so the order in which rows were written doesn't matter to
    // the comparisons.
    const auto stored = [&](const QString &table) {
        QSet<QString> ids;
        for (const SqlRow &row : wait(db->query(QStringLiteral("SELECT item_id FROM ") + table)))
            ids.insert(row.value(0).toString());
        return ids;
    };
    QSet<QString> songIds;
    for (int n = 1; n <= 5; ++n)
        songIds.insert(QStringLiteral("music_%1").arg(n));
    EXPECT_EQ(stored(QStringLiteral("song")), songIds);
    // The expected ids come from artist and album name together, which keeps the two "Greatest
    // Hits" apart.
    const QSet<QString> albumIds{audioStationAlbumId("Zur", "Greatest Hits"),
        audioStationAlbumId("Vev", "Greatest Hits"), audioStationAlbumId("Vev", "")};
    EXPECT_EQ(stored(QStringLiteral("album")), albumIds);
    // An artist's id is the MD5 of the name, so songs and artist entries can be linked without an
    // id from the server.
    EXPECT_EQ(stored(QStringLiteral("artist")),
        (QSet<QString>{md5Hex(QStringLiteral("Zur")), md5Hex(QStringLiteral("Vev"))}));
    // Every song's album is one of the stored albums.
    for (const SqlRow &row : wait(db->query(QStringLiteral("SELECT album_id FROM song"))))
        EXPECT_TRUE(albumIds.contains(row.value(0).toString()));
}

} // namespace
