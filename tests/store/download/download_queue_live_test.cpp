// The download queue against the real supysonic of the test fixture: songs at origin quality
// arrive byte for byte as the server's files.
#include "core/async/error_text.h"
#include "core/http/http_client_holder.h"
#include "core/http/http_request_client.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/subsonic/subsonic_service.h"
#include "store/download/download_task_repository.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace download_live {

// Runs the coroutine to its end by spinning for up to 60 seconds, since the answers come from a
// real server process. An exception inside the task is first recorded as a test failure with its
// readable text, then rethrown, so the calling test stops there instead of going on without a
// value.
template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
    if (outcome->error) {
        ADD_FAILURE() << errorText(outcome->error).toStdString();
        std::rethrow_exception(outcome->error);
    }
    return *outcome->value;
}

// A file that can't be opened reads as an empty array, just like an empty file. Two unreadable
// files would therefore compare equal, so callers must check that one side has content before they
// trust a comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloadLive : public ::testing::Test
{
protected:
    // The order matters: the server must run before its address and login go into the config, and
    // the service must be connected before its albums can be listed. The repository comes last
    // because its environment hands out the service, settings and database made here. A failed
    // ASSERT ends the setup, and googletest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        // A server of their own: the shared one answers a stream with a 500 when another test
        // streams the same track at that moment (both write its play count).
        peer = SupysonicPeer::startOwn(own.path());
        ASSERT_TRUE(peer) << "no supysonic of its own";
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        wait(http->init({}, QStringLiteral("tonvale-live")));

        settings.clientName = QStringLiteral("tonvale-live");
        ServerCredential credential;
        credential.username = peer->user;
        credential.password = peer->password;
        // putServer answers a reference into settings, so the service assigned to config.service
        // further down lands in the stored entry and not in a temporary copy.
        ServerConfig &config = settings.putServer(ServerConfig::init(
            {credential}, {HostInfo{peer->baseUrl + "/"}}, MusicServerType::subsonic));
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        config.service = service;
        ASSERT_TRUE(await(service->connect()));

        // The server's songs, stored as a sync would store them.
        AlbumListQuery albumQuery;
        // One request has to cover the whole library: no second page is asked for, so albums
        // beyond the first 500 would be missing from songs.
        albumQuery.size = 500;
        for (const Album &album : await(service->albums(albumQuery)).items) {
            AlbumSongsQuery songsQuery;
            songsQuery.albumId = album.id;
            for (const Song &song : await(service->albumSongs(songsQuery)).items) {
                SongRecord record(song);
                // The sort keys are part of the stored row, so they are computed before the save.
                computeSongRecordSortKeys(record);
                wait(saveSongRecord(record));
                songs << record;
            }
        }
        ASSERT_FALSE(songs.isEmpty());

        transform.transcodeFormats = AudioFormat::mp3;
        transform.lastDownloadPath = dir.filePath(QStringLiteral("downloads"));
        DownloadEnvironment env;
        env.currentService = [this] { return std::static_pointer_cast<MusicService>(service); };
        // A foreign server id gets a null service; only tasks of the connected server can find
        // one.
        env.serviceOfServer = [this](const QString &id) {
            return id == service->config().id ? std::static_pointer_cast<MusicService>(service)
                                              : nullptr;
        };
        env.transform = [this] { return &transform; };
        env.sort = [this] { return &sort; };
        env.musicSaveDirectory = [this] { return dir.filePath(QStringLiteral("songs")); };
        env.networkType = [] { return NetworkType::ethernet; };
        env.database = [this] { return db; };
        env.httpClient = [] { return sharedHttpClient(); };
        repository = std::make_shared<DownloadTaskRepository>(env);
    }
    // The repository goes first because its environment holds lambdas that point into this fixture
    // and its database. The server is stopped by the same directory it was started with.
    void TearDown() override
    {
        repository.reset();
        library.reset();
        SupysonicPeer::stopOwn(own.path());
    }
    // The first stored song with this suffix wins; a song without a suffix matches nothing.
    std::optional<SongRecord> songWithSuffix(const QString &suffix) const
    {
        for (const SongRecord &song : songs)
            if (song.suffix == suffix)
                return song;
        return std::nullopt;
    }
    // The song's path is taken relative to the server's music directory, which leads to the very
    // file the server streams from.
    QString serverFile(const SongRecord &song) const
    {
        return QDir(peer->musicDir).filePath(song.path.value_or(QString()));
    }
    void runQueue()
    {
        auto outcome = start(repository->runQueue({}));
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 120000));
    }

    TempDir own; // the server's state
    std::optional<SupysonicPeer> peer;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    HttpParts http;
    MusicServerSettings settings;
    std::shared_ptr<SubsonicService> service;
    QList<SongRecord> songs;
    TransformSettings transform;
    SortSettings sort;
    std::shared_ptr<DownloadTaskRepository> repository;
};

// One song per format goes through the queue without transcoding. A finished task loses its row,
// so a count of 0 means that all three were completed and none was left failed.
TEST_F(DownloadLive, OriginQualityKeepsTheServersFilesByteForByte)
{
    QList<SongRecord> chosen;
    for (const QString suffix : {"flac", "mp3", "opus"}) {
        const std::optional<SongRecord> song = songWithSuffix(suffix);
        ASSERT_TRUE(song) << suffix.toStdString();
        chosen << *song;
    }
    EXPECT_EQ(await(repository->addSongs(chosen, AudioQuality::origin)), 3);
    runQueue();
    EXPECT_EQ(wait(repository->dao().countTasks()), 0);
    for (const SongRecord &song : chosen) {
        SCOPED_TRACE(song.path.value_or(QString()).toStdString());
        const std::optional<LocalSongInfo> info = wait(findLocalSongInfo(song._id));
        ASSERT_TRUE(info && info->cachedFilePath);
        EXPECT_TRUE(info->cachedFilePath->endsWith(QLatin1Char('.') + *song.suffix));
        const QByteArray original = contents(serverFile(song));
        // Without this check a wrong server path would read as empty and could match an equally
        // unreadable download.
        ASSERT_FALSE(original.isEmpty());
        EXPECT_EQ(contents(*info->cachedFilePath), original);
    }
    // Three songs, three files: a leftover from a transfer would raise the number.
    EXPECT_EQ(QDir(*transform.lastDownloadPath).entryList(QDir::Files).size(), 3);
}

TEST_F(DownloadLive, ATranscodedSongArrivesAsAnMp3File)
{
    // The fixture's supysonic transcodes through ffmpeg; its answer has no length.
    const std::optional<SongRecord> flac = songWithSuffix(QStringLiteral("flac"));
    ASSERT_TRUE(flac);
    EXPECT_EQ(await(repository->addSongs({*flac}, AudioQuality::standard)), 1);
    // The suffix is settled when the song is queued, before any byte arrives: standard quality
    // takes the transcode format set in SetUp, although the source is FLAC.
    const DownloadTask task = *wait(repository->dao().findTask(flac->_id));
    EXPECT_EQ(task.suffix, QStringLiteral("mp3"));
    runQueue();
    EXPECT_EQ(wait(repository->dao().countTasks()), 0);
    const std::optional<LocalSongInfo> info = wait(findLocalSongInfo(flac->_id));
    ASSERT_TRUE(info && info->cachedFilePath);
    EXPECT_TRUE(info->cachedFilePath->endsWith(QStringLiteral(".mp3")))
        << info->cachedFilePath->toStdString();
    const QByteArray file = contents(*info->cachedFilePath);
    // Fatal on purpose, since the header check below reads bytes 0 and 1.
    ASSERT_GT(file.size(), 1000);
    // An MP3 stream: an ID3v2 tag or an MPEG audio frame first, never the FLAC source.
    const bool id3 = file.startsWith("ID3");
    // An MPEG frame opens with eleven set bits: all of the first byte and the top three of the
    // second. For FF FB, 0xFB & 0xE0 gives 0xE0 and matches; a FLAC file starts with the letters
    // "fLaC", so its first byte 0x66 already fails.
    const bool frame = quint8(file.at(0)) == 0xFF && (quint8(file.at(1)) & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frame) << file.left(4).toHex().toStdString();
    EXPECT_NE(file, contents(serverFile(*flac)));
    // The only file in the folder: no part file stays behind.
    EXPECT_EQ(QDir(*transform.lastDownloadPath).entryList(QDir::Files),
        QStringList{QFileInfo(*info->cachedFilePath).fileName()});
}

} // namespace download_live
