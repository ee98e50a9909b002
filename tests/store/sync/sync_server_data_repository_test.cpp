#include "store/sync/sync_server_data_repository.h"

#include "service/service_test_support.h"
#include "store/database_connection.h"
#include "store/library_database.h"
#include "store/library_schema.h"
#include "store/library_store.h"
#include "store/sync/fake_library_service.h"
#include "store/sync/sync_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

class SyncFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
    }
    void TearDown() override { library.reset(); }

    // A configured current server of `type` served by a fake with `songs` songs.
    FakeLibraryService &serve(MusicServerType type, int songs)
    {
        ServerConfig config = configOf(type, {QStringLiteral("http://127.0.0.1:9")});
        config.id = QStringLiteral("srv1");
        ServerConfig &stored = settings.putServer(config);
        settings.currentServerId = stored.id;
        service = std::make_shared<FakeLibraryService>(stored, type);
        stored.service = service;
        service->generate(songs);
        serverType = type;
        SyncEnvironment env;
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return std::static_pointer_cast<MusicService>(service); };
        env.currentServerType = [this] { return serverType; };
        env.incrementalSync = [this] { return incremental; };
        env.database = [this] { return db; };
        repository = std::make_shared<SyncServerDataRepository>(env);
        return *service;
    }

    ReportFunction report()
    {
        return [this](const BackgroundTaskReport &r) { reports << r; };
    }

    // One run as the bloc starts it: handle registered first.
    std::shared_ptr<Outcome<SyncOutcome>> startRun(bool force)
    {
        handle = std::make_shared<SyncRunHandle>();
        repository->registerRun(QStringLiteral("srv1"), handle);
        return start(repository->sync(report(), force, std::nullopt));
    }
    SyncOutcome run(bool force = false)
    {
        auto outcome = startRun(force);
        EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        return *outcome->value;
    }

    qint64 count(const QString &table)
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
        return wait(db->query(sql)).first().value(0).toLongLong();
    }
    QSet<QString> ids(const QString &table, const QString &column = QStringLiteral("item_id"))
    {
        const QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table;
        QSet<QString> result;
        for (const SqlRow &row : wait(db->query(sql)))
            result.insert(row.value(0).toString());
        return result;
    }
    QSet<QString> serverSongIds() const
    {
        QSet<QString> result;
        for (const Song &song : std::as_const(service->songs))
            result.insert(song.id);
        return result;
    }
    // The entry types in the order the run reported them, "+type" / "-type".
    QStringList reportTrail() const
    {
        QStringList trail;
        for (const BackgroundTaskReport &r : reports) {
            if (const auto *add = std::get_if<AddBackgroundTaskEvent>(&r)) {
                const QString text = QLatin1Char('+') + enumName(add->task.type);
                if (trail.isEmpty() || trail.last() != text)
                    trail << text;
            } else {
                trail << QLatin1Char('-')
                        + enumName(std::get<RemoveBackgroundTaskEvent>(r).taskType);
            }
        }
        return trail;
    }

    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    MusicServerSettings settings;
    std::shared_ptr<FakeLibraryService> service;
    MusicServerType serverType = MusicServerType::subsonic;
    bool incremental = true;
    std::shared_ptr<SyncServerDataRepository> repository;
    std::shared_ptr<SyncRunHandle> handle;
    QList<BackgroundTaskReport> reports;
};

TEST_F(SyncFixture, FirstSyncCopiesEverySongAlbumAndArtist)
{
    LogCapture log;
    serve(MusicServerType::subsonic, 1234);
    EXPECT_EQ(run(), SyncOutcome::completed);

    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    EXPECT_EQ(count(QStringLiteral("album")), service->albumList.size());
    EXPECT_EQ(count(QStringLiteral("artist")), service->artistList.size());
    EXPECT_GT(count(QStringLiteral("folder")), 0);
    // Every song points at its deepest folder.
    EXPECT_EQ(wait(db->query(QStringLiteral(
                       "SELECT count(*) FROM song s JOIN folder f ON f._id = s.folder_id")))
                  .first()
                  .value(0)
                  .toLongLong(),
        1234);
    // Songs of the song step carry no sync id; albums and artists carry this run's.
    EXPECT_EQ(wait(db->query(QStringLiteral("SELECT count(*) FROM song WHERE sync_id IS NULL")))
                  .first()
                  .value(0)
                  .toLongLong(),
        1234);
    EXPECT_EQ(ids(QStringLiteral("album"), QStringLiteral("sync_id")).size(), 1);

    // Pages of 500, the three the count names in flight together, none past the count.
    QList<qint64> pages;
    for (const SongListQuery &q : std::as_const(service->songRequests)) {
        pages << q.page;
        EXPECT_EQ(q.size, 500);
        EXPECT_EQ(q.sorts.first().sort, Sort::recentAdd);
        // Oldest first: what was added since the last run comes last, where a resumed run reads.
        EXPECT_FALSE(q.sorts.first().descending);
    }
    for (const AlbumListQuery &q : std::as_const(service->albumRequests))
        EXPECT_EQ(q.sorts, (QList<SortOption>{SortOption{Sort::recentAdd, false}}));
    EXPECT_EQ(pages, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(service->maxInFlight, 3);

    EXPECT_EQ(reportTrail(),
        (QStringList{"+loadingSong", "-loadingSong", "+loadingAlbum", "-loadingAlbum",
            "+loadingArtist", "-loadingArtist"}));
    const auto &second = std::get<AddBackgroundTaskEvent>(reports.at(1)).task;
    EXPECT_EQ(second.message, QStringLiteral("Syncing song data (500)"));
    EXPECT_TRUE(log.contains(QStringLiteral("服务器歌曲数量：1234，本地歌曲数量：0")));
    EXPECT_TRUE(log.contains(QStringLiteral("服务器数据同步完成")));
    EXPECT_FALSE(repository->syncId().has_value());
    EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));
}

TEST_F(SyncFixture, WhetherARunFetchesFollowsCountsForceAndIncrementalFlag)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> serverCount;
        int localSongs;
        bool force;
        bool incremental;
        bool fetches;
        const char *line;
    };
    const Case cases[] = {
        // supysonic's idle scan count reads 0: with no local songs it is "no count".
        {"no count, empty store", std::nullopt, 0, false, true, true, nullptr},
        {"zero count, empty store", 0, 0, false, true, true, nullptr},
        // Nor does it say there is nothing new: the run looks after the stored songs.
        {"no count, songs stored", std::nullopt, 10, false, true, true, nullptr},
        {"no count, songs stored, incremental off", 0, 10, false, false, false,
            "增量同步未开启，无需同步数据"},
        {"store has all", 40, 40, false, true, false, "服务端歌曲数量少于本地歌曲数量，无需同步"},
        {"store has all, forced", 40, 40, true, true, true, nullptr},
        {"incremental off", 40, 10, false, false, false, "增量同步未开启，无需同步数据"},
        {"incremental off, empty store", 40, 0, false, false, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->execute(QStringLiteral("DELETE FROM song")));
        serve(MusicServerType::jellyfin, 40);
        service->reportedCount = c.serverCount;
        incremental = c.incremental;
        QList<Song> local = service->songs.mid(0, c.localSongs);
        const std::optional<QString> noSync;
        wait(saveSyncedSongs(db, local, noSync));
        LogCapture log;
        run(c.force);
        EXPECT_EQ(!service->songRequests.isEmpty(), c.fetches);
        if (c.fetches) {
            EXPECT_EQ(count(QStringLiteral("song")), 40);
        }
        if (c.line) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.line)));
        }
        EXPECT_EQ(service->serverInfoCalls, 1);
    }
}

TEST_F(SyncFixture, ResumedIncrementalSyncStartsAfterTheStoredPagesAndGetsTheNewestSongs)
{
    serve(MusicServerType::jellyfin, 2500);
    const QList<Song> stored = service->songs;
    const std::optional<QString> noSync;
    wait(saveSyncedSongs(db, stored, noSync));
    service->generate(150, 2500); // added on the server since the last run
    service->reportedCount = 2650;

    run();
    // Page 2 holds the count's last songs: nothing past it is asked for.
    ASSERT_EQ(service->songRequests.size(), 1);
    EXPECT_EQ(service->songRequests.at(0).page, 2);
    EXPECT_EQ(service->songRequests.at(0).size, 2000);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
}

// Audio Station has no add-time order for songs and a Subsonic song list no order at all: the
// songs added since may come anywhere, and a run that goes on after the stored pages would miss
// those that come before. The store holding fewer songs than the server, every page is read.
TEST_F(SyncFixture, WithoutAnAddTimeOrderTheSongsAreReadAgainWhenSomeAreStillMissing)
{
    struct Case
    {
        MusicServerType type;
        bool readAgain;
    } cases[] = {
        {MusicServerType::audioStation, true},
        {MusicServerType::subsonic, true},
        // The others sort by the time added: what came since is at the end (tests per kind).
        {MusicServerType::jellyfin, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        wait(db->execute(QStringLiteral("DELETE FROM song")));
        serve(c.type, 2500);
        const std::optional<QString> noSync;
        wait(saveSyncedSongs(db, service->songs, noSync));
        // Added since the last run, and listed first by the server.
        service->generate(150, 2500);
        std::rotate(service->songs.begin(), service->songs.end() - 150, service->songs.end());
        service->reportedCount = 2650;
        LogCapture log;

        run();
        ASSERT_FALSE(service->songRequests.isEmpty());
        EXPECT_GT(service->songRequests.first().page, 1);
        EXPECT_EQ(ids(QStringLiteral("song")) == serverSongIds(), c.readAgain);
        EXPECT_EQ(log.contains(QStringLiteral("Songs are still missing after the stored pages")),
            c.readAgain);
        if (c.readAgain) {
            EXPECT_EQ(count(QStringLiteral("song")), 2650);
        }
    }
}

TEST_F(SyncFixture, CancelledRunStopsAtAPageBoundaryAndTheNextRunEndsWithTheSameStore)
{
    LogCapture log;
    serve(MusicServerType::subsonic, 3300);
    // Cancel as page 1 has arrived and page 5 is asked for.
    service->onSongPage = [this](qint64 page) {
        if (page == 5)
            repository->cancel(QStringLiteral("srv1"));
    };
    EXPECT_EQ(run(), SyncOutcome::cancelled);
    // The pages in flight that arrive within the grace are written whole; nothing after them.
    EXPECT_EQ(count(QStringLiteral("song")), 2500);
    EXPECT_EQ(count(QStringLiteral("album")), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("同步任务已取消")));
    EXPECT_EQ(reportTrail().last(), QStringLiteral("-loadingData"));
    EXPECT_FALSE(repository->syncId().has_value());
    EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));

    service->onSongPage = nullptr;
    service->songRequests.clear();
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(service->songRequests.first().page, 6);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    EXPECT_EQ(count(QStringLiteral("album")), service->albumList.size());
    EXPECT_EQ(count(QStringLiteral("artist")), service->artistList.size());
}

TEST_F(SyncFixture, CancelDuringTheAlbumStepKeepsEveryAlbumRow)
{
    LogCapture log;
    serve(MusicServerType::subsonic, 1200);
    AlbumRecord old = AlbumRecord::fromAlbum(service->albumList.first(), QStringLiteral("oldrun"));
    old.album.id = QStringLiteral("gone");
    old._id = QStringLiteral("subsonic_srv1_gone");
    wait(albumDao().save(old));
    service->onAlbumPage = [this](qint64) { repository->cancel(QStringLiteral("srv1")); };
    EXPECT_EQ(run(), SyncOutcome::cancelled);
    EXPECT_TRUE(ids(QStringLiteral("album")).contains(QStringLiteral("gone")));
    // The first batch (pages 1 and 2 of 500) holds all 120 albums; the stale one stays too.
    EXPECT_EQ(count(QStringLiteral("album")), 1 + 120);
    const int done
        = log.lines().indexOf(QRegularExpression(QStringLiteral(".*专辑数据同步完成\\(id: .*")));
    const int cancelled
        = log.lines().indexOf(QRegularExpression(QStringLiteral(".*同步任务已取消.*")));
    EXPECT_GE(done, 0);
    EXPECT_GT(cancelled, done);
    const QStringList trail = reportTrail();
    EXPECT_EQ(trail.mid(trail.size() - 2), (QStringList{"-loadingAlbum", "-loadingData"}));
}

TEST_F(SyncFixture, RowsTheServerNoLongerHasAreRemovedAfterACompleteRun)
{
    serve(MusicServerType::jellyfin, 100);
    run();
    service->albumList.removeLast();
    service->artistList.removeLast();
    service->songs.removeLast();
    run(true);
    EXPECT_EQ(count(QStringLiteral("album")), service->albumList.size());
    EXPECT_EQ(count(QStringLiteral("artist")), service->artistList.size());
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
}

TEST_F(SyncFixture, AFailedAlbumFetchKeepsTheAlbumsAndGoesOnWithArtists)
{
    LogCapture log;
    serve(MusicServerType::jellyfin, 100);
    run();
    service->failAlbums = true;
    service->artistList.removeLast();
    run(true);
    EXPECT_TRUE(log.contains(QStringLiteral("获取专辑数据失败：album page failed")));
    EXPECT_EQ(count(QStringLiteral("album")), service->albumList.size());
    EXPECT_EQ(count(QStringLiteral("artist")), service->artistList.size());
}

TEST_F(SyncFixture, LegacyLoginFetchesSongsPerAlbumWithTheSyncId)
{
    LogCapture log;
    serve(MusicServerType::subsonic, 60);
    settings.currentServer()->currentCredential()->useLegacyPassword = true;
    run();
    EXPECT_TRUE(log.contains(QStringLiteral("服务器不支持直接获取歌曲数据")));
    EXPECT_TRUE(service->songRequests.isEmpty());
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    EXPECT_EQ(wait(db->query(QStringLiteral("SELECT count(*) FROM song WHERE sync_id IS NULL")))
                  .first()
                  .value(0)
                  .toLongLong(),
        0);
}

TEST_F(SyncFixture, AudioStationAlbumsGetTheServerOrderAsTimeAdded)
{
    serve(MusicServerType::audioStation, 30);
    run();
    const QList<SqlRow> rows = wait(db->query(QStringLiteral("SELECT item_id FROM album")));
    ASSERT_EQ(rows.size(), 3);
    const std::optional<AlbumRecord> first
        = wait(albumDao().findByItemId(QStringLiteral("al0"), QStringLiteral("srv1")));
    const std::optional<AlbumRecord> third
        = wait(albumDao().findByItemId(QStringLiteral("al2"), QStringLiteral("srv1")));
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->album.createdTime, QDateTime(QDate(1997, 11, 12), QTime(0, 0, 0)));
    EXPECT_EQ(third->album.createdTime, QDateTime(QDate(1997, 11, 12), QTime(0, 0, 2)));
}

TEST_F(SyncFixture, AFailingSongPageFailsTheRunAndFreesTheRepository)
{
    serve(MusicServerType::subsonic, 1500);
    service->failSongPage = 3;
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("song")), 1000); // rows written before the failure stay
    EXPECT_FALSE(repository->syncId().has_value());
    EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));
    service->failSongPage.reset();
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(count(QStringLiteral("song")), 1500);
}

TEST_F(SyncFixture, DirectModeWritesNothing)
{
    LogCapture log;
    serve(MusicServerType::jellyfin, 10);
    settings.currentServer()->directMode = true;
    service->config().directMode = true;
    run();
    EXPECT_TRUE(log.contains(QStringLiteral("服务器状态同步完成")));
    EXPECT_EQ(count(QStringLiteral("song")), 0);
    EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));
}

TEST_F(SyncFixture, AStartWhileAnotherServerSyncsIsRefusedAndChangesNothing)
{
    LogCapture log;
    serve(MusicServerType::jellyfin, 4500);
    bool refusedDone = false;
    SyncOutcome refused = SyncOutcome::completed;
    QList<BackgroundTaskReport> otherReports;
    service->onSongPage = [&](qint64 page) {
        if (page != 1)
            return;
        ServerConfig other = *settings.currentServer();
        other.id = QStringLiteral("srv2");
        auto otherHandle = std::make_shared<SyncRunHandle>();
        repository->registerRun(other.id, otherHandle);
        ReportFunction r = [&](const BackgroundTaskReport &x) { otherReports << x; };
        auto o = start(repository->sync(r, false, other));
        refusedDone = o->done;
        refused = o->value.value_or(SyncOutcome::completed);
        // The bloc drops the refused run's handle once it has ended.
        repository->unregisterRun(other.id, otherHandle);
    };
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_TRUE(refusedDone);
    EXPECT_EQ(refused, SyncOutcome::refused);
    EXPECT_TRUE(otherReports.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("同步数据任务正在进行")));
    EXPECT_FALSE(repository->isRunning(QStringLiteral("srv2")));
    EXPECT_EQ(count(QStringLiteral("song")), 4500);
}

TEST_F(SyncFixture, TheEventLoopKeepsTurningDuringALargeSync)
{
    serve(MusicServerType::jellyfin, 20000);
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });
    ticker.start(1);
    EXPECT_EQ(run(), SyncOutcome::completed);
    ticker.stop();
    EXPECT_EQ(count(QStringLiteral("song")), 20000);
    // Ten pages of 2000 are written on the database thread: the loop turns while they are.
    EXPECT_GT(ticks, 20);
    EXPECT_LT(longestGapMs, 3000); // generous: other builds share this machine
}

// The rows of every table a sync writes, to compare a store before and after a run.
struct StoreRows
{
    QSet<QString> songs, albums, artists, folders;
    bool operator==(const StoreRows &) const = default;
};

// A run that fails at any step, after a good run and with the server meanwhile short of one
// song, album and artist: nothing stored goes, not even what the server no longer has.
TEST_F(SyncFixture, AFailedRunLeavesSongsAlbumsAndArtistsAsTheyWere)
{
    struct Case
    {
        const char *name;
        bool passwordLogin; // songs fetched album by album
        std::function<void(FakeLibraryService &)> fault;
        bool throws; // else the run goes on past the failure (its log line) and completes
    };
    const Case cases[] = {
        {"a song page fails", false, [](FakeLibraryService &s) { s.failSongPage = 3; }, true},
        {"the last step fails", false, [](FakeLibraryService &s) { s.failArtists = true; }, true},
        {"an album's songs fail", true,
            [](FakeLibraryService &s) { s.failAlbumSongs = QStringLiteral("al5"); }, true},
        {"the album list fails", true, [](FakeLibraryService &s) { s.failAlbums = true; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"song", "album", "artist", "folder"})
            wait(db->execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        serve(MusicServerType::subsonic, 1200);
        settings.currentServer()->currentCredential()->useLegacyPassword = c.passwordLogin;
        ASSERT_EQ(run(true), SyncOutcome::completed);
        auto rows = [this] {
            return StoreRows{ids(QStringLiteral("song")), ids(QStringLiteral("album")),
                ids(QStringLiteral("artist")),
                ids(QStringLiteral("folder"), QStringLiteral("_id"))};
        };
        const StoreRows before = rows();
        ASSERT_EQ(before.songs.size(), 1200);

        service->songs.removeLast();
        service->albumList.removeLast();
        service->artistList.removeLast();
        c.fault(*service);
        if (c.throws) {
            EXPECT_THROW(run(true), std::runtime_error);
            EXPECT_EQ(rows(), before);
        } else {
            EXPECT_EQ(run(true), SyncOutcome::completed);
            const StoreRows after = rows();
            EXPECT_EQ(after.songs, before.songs);
            EXPECT_EQ(after.albums, before.albums);
            EXPECT_EQ(after.folders, before.folders);
        }
        EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));
    }
}

TEST_F(SyncFixture, PagingThatDoesNotMoveOnEndsTheRunWithAnError)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeLibraryService &)> setUp;
        const char *error;
    };
    const Case cases[] = {
        // Search pages carry no total: only the repeated items tell.
        {"the server ignores the offset", [](FakeLibraryService &s) { s.ignoreOffset = true; },
            "Page 2 repeats the page before: the server ignores the offset"},
        // Far more songs than the 600 the server counted: 2 × 600 and 20 pages of 500.
        {"more songs than the count",
            [](FakeLibraryService &s) {
                s.generate(200000, 0, true);
                s.reportedCount = 600;
            },
            "The server sent more than 11200 items"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->execute(QStringLiteral("DELETE FROM song")));
        serve(MusicServerType::subsonic, 0);
        service->generate(600);
        service->totals = false;
        c.setUp(*service);
        try {
            run(true);
            ADD_FAILURE() << "the run ended without an error";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(QString::fromStdString(error.what()), QString::fromUtf8(c.error));
        }
        EXPECT_LE(service->songRequests.size(), 30);
        EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));
    }
}

TEST_F(SyncFixture, AStoredScanCountOfMinusOneIsNoCount)
{
    serve(MusicServerType::subsonic, 1200);
    const std::optional<QString> noSync;
    wait(saveSyncedSongs(db, service->songs.mid(0, 500), noSync));
    settings.currentServer()->info = Json{{"scanStatus", {{"count", -1}}}};
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(service->serverInfoCalls, 1);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
}

// A later run of the same session asks the server for its count of now: the count an earlier
// answer left in the configuration would hide the songs added since.
TEST_F(SyncFixture, ALaterRunAsksTheServerForItsCurrentCount)
{
    serve(MusicServerType::subsonic, 1200);
    EXPECT_EQ(run(), SyncOutcome::completed);
    settings.currentServer()->info = Json{{"scanStatus", {{"count", 1200}}}};
    service->generate(300, 1200);
    service->reportedCount = 1500;
    service->songRequests.clear();
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(service->serverInfoCalls, 2);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());

    // A server that cannot be asked: the kept count stands in, and the run goes on.
    service->failServerInfo = true;
    settings.currentServer()->info = Json{{"scanStatus", {{"count", 1600}}}};
    service->generate(100, 1500);
    LogCapture log;
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    EXPECT_TRUE(log.contains(QStringLiteral("the stored one is used")));
}

// The next pages are asked for before the songs in hand are read and written: four in flight,
// none past the count the server gave; the songs go in batches of whole pages, in page order.
TEST_F(SyncFixture, TheNextPagesAreAskedForWhileThePagesBeforeAreWritten)
{
    serve(MusicServerType::subsonic, 3300);
    // A second connection reads what is committed without turning the loop.
    DatabaseConnection peek;
    peek.open(dir.filePath(QStringLiteral("tonvale.db")));
    QList<qint64> storedWhenAsked;
    service->onSongPage = [&](qint64) {
        storedWhenAsked << peek.query(QStringLiteral("SELECT count(*) FROM song"))
                               .first()
                               .value(0)
                               .toLongLong();
    };
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    EXPECT_EQ(service->maxInFlight, 4);
    QList<qint64> pages;
    for (const SongListQuery &q : std::as_const(service->songRequests))
        pages << q.page;
    EXPECT_EQ(pages, (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
    // Pages 5 to 7 are asked for as pages 1 to 3 arrive, before the first write (pages 1 to 4)
    // has begun: a write never waits for its pages to be asked for.
    EXPECT_EQ(storedWhenAsked, (QList<qint64>{0, 0, 0, 0, 0, 0, 0}));
}

// Answers that arrive out of page order, with a page failing meanwhile: the store gets the pages
// before the failed one only (a later page would leave a gap that a resumed run never reads),
// the run fails with the server's error, and the next run ends with the server's library.
TEST_F(SyncFixture, PagesAnsweredOutOfOrderAreStoredInPageOrderAndAFailedPageLeavesNoGap)
{
    struct Case
    {
        const char *name;
        std::map<qint64, qint64> answerAfter;
        std::optional<qint64> failing;
        qint64 storedAfterTheRun;
    };
    const Case cases[] = {
        {"the later pages first", {{1, 4}, {2, 3}}, std::nullopt, 2600},
        {"page 3 first, page 2 fails", {{1, 3}, {2, 1}}, 2, 500},
        {"page 1 last, page 3 fails", {{1, 4}}, 3, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->execute(QStringLiteral("DELETE FROM song")));
        serve(MusicServerType::subsonic, 2600);
        service->answerAfter = c.answerAfter;
        service->failSongPage = c.failing;
        // A second connection reads what is committed while the pages arrive.
        DatabaseConnection peek;
        peek.open(dir.filePath(QStringLiteral("tonvale.db")));
        QList<qint64> storedWhenAsked;
        service->onSongPage = [&](qint64) {
            storedWhenAsked << peek.query(QStringLiteral("SELECT count(*) FROM song"))
                                   .first()
                                   .value(0)
                                   .toLongLong();
        };
        if (c.failing) {
            try {
                run();
                ADD_FAILURE() << "the run ended without an error";
            } catch (const std::runtime_error &error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("song page failed"));
            }
        } else {
            EXPECT_EQ(run(), SyncOutcome::completed);
        }
        // Whole pages from the first on, at every moment.
        QSet<QString> firstPages;
        for (qsizetype i = 0; i < c.storedAfterTheRun; ++i)
            firstPages.insert(service->songs.at(i).id);
        EXPECT_EQ(ids(QStringLiteral("song")), firstPages);
        for (const qint64 stored : std::as_const(storedWhenAsked))
            EXPECT_EQ(stored % 500, 0) << stored;
        EXPECT_FALSE(repository->isRunning(QStringLiteral("srv1")));

        service->failSongPage.reset();
        EXPECT_EQ(run(), SyncOutcome::completed);
        EXPECT_EQ(ids(QStringLiteral("song")), serverSongIds());
    }
}

// The names of the file's indexes and triggers.
std::string schemaNames(DatabaseConnection &c)
{
    QStringList names;
    for (const SqlRow &row : c.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') ORDER BY name")))
        names << row.value(0).toString();
    return names.join(QLatin1Char(' ')).toStdString();
}

// A run that writes most of a library writes the song rows without their list indexes and
// artist rows, and makes them at its end, whatever the end; a run that ended with the process
// leaves them to the next open. Every way, the file ends with the schema of a new one and the
// artist rows of every song.
TEST_F(SyncFixture, ALargeRunMakesTheSongIndexesAtItsEndWhateverTheEnd)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> failing;
        bool endsWithTheProcess;
        qint64 stored;
    };
    const Case cases[] = {
        {"a run that completes", std::nullopt, false, 25000},
        {"a run that fails", 7, false, 12000},
        {"a run that ends with the process", std::nullopt, true, 0},
    };
    DatabaseConnection peek;
    peek.open(dir.filePath(QStringLiteral("tonvale.db")));
    const std::string whole = schemaNames(peek);
    ASSERT_NE(whole.find("index_song_section_title_alpha"), std::string::npos);
    ASSERT_NE(whole.find("song_artist_insert"), std::string::npos);
    // The indexes are made with a smaller page cache; the store's own comes back after.
    const auto cacheSize = [&] {
        return wait(db->query(QStringLiteral("PRAGMA cache_size"))).first().value(0).toLongLong();
    };
    const qint64 cache = cacheSize();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wait(db->execute(QStringLiteral("DELETE FROM song")));
        if (c.endsWithTheProcess) {
            // What a run that had stopped the indexes leaves behind, with rows written since.
            wait(stopSongIndexes(db));
            serve(MusicServerType::jellyfin, 3000);
            const std::optional<QString> noSync;
            wait(saveSyncedSongs(db, service->songs, noSync));
            library.reset();
            db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
            library.emplace(db);
        } else {
            serve(MusicServerType::jellyfin, 25000);
            service->failSongPage = c.failing;
            std::string duringTheRun;
            std::optional<qint64> keptDuringTheRun = -1;
            service->onSongPage = [&](qint64 page) {
                if (page == 3) {
                    duringTheRun = schemaNames(peek);
                    keptDuringTheRun = keptSongCount(
                        peek, QStringLiteral("srv1"), service->songs.first().sectionId);
                }
            };
            if (c.failing)
                EXPECT_THROW(run(), std::runtime_error);
            else
                EXPECT_EQ(run(), SyncOutcome::completed);
            EXPECT_EQ(duringTheRun.find("index_song_section_title_alpha"), std::string::npos);
            EXPECT_EQ(duringTheRun.find("song_artist_insert"), std::string::npos);
            EXPECT_FALSE(duringTheRun.empty());
            // The kept count is stopped with them: the rows are counted meanwhile.
            EXPECT_EQ(keptDuringTheRun, std::nullopt);
            EXPECT_EQ(count(QStringLiteral("song")), c.stored);
        }
        EXPECT_EQ(schemaNames(peek), whole);
        EXPECT_EQ(cacheSize(), cache);
        // One artist row per song, made from the rows.
        const qint64 songs = count(QStringLiteral("song"));
        EXPECT_GT(songs, 0);
        EXPECT_EQ(count(QStringLiteral("song_artist")), songs);
        EXPECT_EQ(wait(db->query(QStringLiteral(
                           "SELECT count(*) FROM song s JOIN song_artist a ON a.song_rowid = "
                           "s.rowid AND a.artist_id = substr(s.artist_id, 2, length(s.artist_id) "
                           "- 2)")))
                      .first()
                      .value(0)
                      .toLongLong(),
            songs);
        // The kept count made again from the rows.
        const QString section = service->songs.first().sectionId;
        EXPECT_EQ(keptSongCount(peek, QStringLiteral("srv1"), section), songs);
        EXPECT_EQ(wait(countLocalSongs(db, QStringLiteral("srv1"), section)), songs);
    }
}

// After a start the run that finds nothing new decides from the count the file keeps, which
// follows a song row removed meanwhile by any connection.
TEST_F(SyncFixture, AfterAStartTheKeptCountDecidesWhetherARunFetches)
{
    serve(MusicServerType::jellyfin, 1200);
    EXPECT_EQ(run(), SyncOutcome::completed);
    auto reopen = [this] {
        library.reset();
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
    };
    reopen();
    service->songRequests.clear();
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_TRUE(service->songRequests.isEmpty());

    {
        DatabaseConnection other;
        other.open(dir.filePath(QStringLiteral("tonvale.db")));
        other.execute(
            QStringLiteral("DELETE FROM song WHERE item_id = ?"), {service->songs.last().id});
    }
    reopen();
    EXPECT_EQ(run(), SyncOutcome::completed);
    EXPECT_FALSE(service->songRequests.isEmpty());
    EXPECT_EQ(count(QStringLiteral("song")), 1200);
}

TEST_F(SyncFixture, ACancelEndsTheRunWhileItsRequestIsStalled)
{
    LogCapture log;
    serve(MusicServerType::subsonic, 1500);
    service->stallSongPage = 3;
    service->onSongPage = [this](qint64 page) {
        if (page == 3)
            QTimer::singleShot(50, [this] { repository->cancel(QStringLiteral("srv1")); });
    };
    auto outcome = startRun(false);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 5000));
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(*outcome->value, SyncOutcome::cancelled);
    EXPECT_TRUE(log.contains(QStringLiteral("同步任务已取消")));
    EXPECT_EQ(reportTrail().last(), QStringLiteral("-loadingData"));
    EXPECT_FALSE(repository->syncId().has_value());

    // The stalled answer arriving later changes nothing.
    service->stallGate->complete(true);
    spinUntil([&] { return service->inFlight == 0; });
    EXPECT_EQ(count(QStringLiteral("song")), 1000);
}

} // namespace
