// A song list of each kind on a real library file of 250 songs: its pages, its search and
// filter, the queue it builds, Play All through the player with real libmpv (ao=null), and the
// favourite and rating actions against a stand-in server of each kind.
#include "core/http/token_refresh_interceptor.h"
#include "core/util/current_instance.h"
#include "core/util/heap_trimmer.h"
#include "core/util/registered.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/player_manager.h"
#include "service/audio_station/audio_station_service.h"
#include "service/audio_station/fake_dsm.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/jellyfin/media_browser_fake_server.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/plex/plex_library_fake.h"
#include "service/server_capabilities.h"
#include "service/service_test_support.h"
#include "service/settings/app_settings.h"
#include "shell/route_event.h"
#include "store/cache/custom_cache_manager.h"
#include "store/music_service_ext.h"
#include "store/tables/local_song_table.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/song_library_fixture.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_page_source.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

PageInfo playPageOf(const QString &type, const QString &id = {}, const QString &title = {})
{
    PageInfo info;
    info.type = type;
    info.id = id;
    info.pageTitle = title;
    return info;
}

// Each test gets a library of its own from the fixture. `stored` holds its songs in id order, so
// stored.at(4) is s004, and changes made by one test are not seen by the next.
class SongListPlay : public ::testing::Test, public SongLibraryFixture
{
};

} // namespace

TEST_F(SongListPlay, A250SongListPagesIn100And100And50)
{
    SongListController list;
    // Checks the model's signals and row counts at each change and aborts on the first
    // contradiction, so a page inserted without the proper begin and end calls cannot pass
    // unnoticed.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
    EXPECT_EQ(list.pageSize(), 100);
    wait(list.reload());
    EXPECT_EQ(list.count(), 100);
    EXPECT_EQ(list.totalCount(), 250);
    EXPECT_TRUE(list.hasMore());
    // page() is the number of the page to read next, so it says 2 after the first page and 4 after
    // the third, although there is no fourth.
    EXPECT_EQ(list.page(), 2);
    // Newest first by default: the first row is the last song added.
    EXPECT_EQ(list.song(0).id, u"s249");
    list.loadMore();
    // loadMore() returns before the rows are there, so the test runs the event loop until the
    // count has grown. With newest first, row r holds song 249 - r, which puts s149 at row 100.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 200; }));
    EXPECT_EQ(list.song(100).id, u"s149") << "page 2 is songs 101 to 200";
    EXPECT_TRUE(list.hasMore());
    list.loadMore();
    ASSERT_TRUE(spinUntil([&] { return list.count() == 250; }));
    EXPECT_FALSE(list.hasMore()) << "page 3 answers 50 of 250";
    EXPECT_EQ(list.totalCount(), 250);
    EXPECT_EQ(list.status(), PagedListStatus::noMoreLoad);
    EXPECT_EQ(list.page(), 4);
}

TEST_F(SongListPlay, EachKindLoadsItsOwnSongs)
{
    // The row counts are those of the first page: "all_music" stops at 100 of its 250 songs, while
    // the other kinds fit within one page and come whole.
    struct Case
    {
        const char *type;
        const char *id;
        const char *title;
        int rows;
        const char *first; // item id of the first row
        int folders;
    } cases[] = {
        {"all_music", "", "Songs", 100, "s249", 0},
        {"starred_music", "", "Favorite Songs", 50, "s245", 0}, // star time, newest first
        {"album", "al1", "Album A", 12, "s000", 0}, // track order
        {"song_list", "pl1", "Road Trip", 30, "s100", 0}, // playlist order
        // The root holds only "Music", which holds only "Artist": the folder with songs opens.
        {"folder", "", "Root folder", 20, "s000", 0},
        {"local_music", "", "Local", 3, "s003", 0},
        {"search", "", "", 0, "", 0}, // filled by its page, no query of its own
        {"radio", "", "", 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SongListController list;
        list.setPageInfo(playPageOf(QString::fromLatin1(c.type), QString::fromLatin1(c.id),
                             QString::fromLatin1(c.title)),
            PlayMode::all, false, false);
        // A folder is read in pages of 1000, so that its sub-folders and songs come together in
        // nearly any real case; the direct-mode tests below see the same number in the requests.
        EXPECT_EQ(list.pageSize(), QLatin1String(c.type) == u"folder" ? 1000 : 100);
        wait(list.reload());
        EXPECT_EQ(list.count(), c.rows);
        // The kinds without a query of their own have no row 0 to look at.
        if (c.rows > 0) {
            EXPECT_EQ(list.song(0).id, QString::fromLatin1(c.first));
        }
        EXPECT_EQ(list.source()->folders().size(), c.folders);
        EXPECT_EQ(list.albumMode(), QLatin1String(c.type) == u"album");
        EXPECT_EQ(list.localMode(), QLatin1String(c.type) == u"local_music");
        // In the list of favourites the mark would stand on each row, so it is left out there.
        // Removing a song from the list makes sense for a playlist alone.
        EXPECT_EQ(list.showFavouriteMark(), QLatin1String(c.type) != u"starred_music");
        EXPECT_EQ(list.removable(), QLatin1String(c.type) == u"song_list");
    }
}

TEST_F(SongListPlay, TheFolderTreeAndTheLocalSpace)
{
    // The songs' folder ("/Music/Artist/Album A") is under two folders of one child each.
    SongListController root;
    root.setPageInfo(playPageOf(QStringLiteral("folder")), PlayMode::all, false, false);
    wait(root.reload());
    ASSERT_EQ(root.count(), 20);
    // A folder's id is its path behind the prefix "srv_default_". The fallback to an empty string
    // turns a song without a folder into a failed comparison instead of reading an empty optional.
    EXPECT_EQ(root.song(0).folderId.value_or(QString()), u"srv_default_/Music/Artist/Album A");
    // One level up shows the sub-folder before any song.
    SongListController music;
    // Starting one level down has to end in the same place: a folder with one sub-folder and no
    // songs is skipped until a folder with songs is reached.
    music.setPageInfo(playPageOf(QStringLiteral("folder"), QStringLiteral("srv_default_/Music")),
        PlayMode::all, false, false);
    wait(music.reload());
    // "/Music" has one child and no songs: it opens the songs' folder too.
    EXPECT_EQ(music.count(), 20);

    SongListController local;
    local.setPageInfo(playPageOf(QStringLiteral("local_music")), PlayMode::all, false, false);
    wait(local.reload());
    EXPECT_EQ(local.count(), 3);
    // The subtitle is filled in by the reload, from the space the three local files take together.
    // An empty list has a text too, "0 B" without decimals, as the last check shows.
    EXPECT_EQ(local.pageInfo().pageSubTitle, u"Total space occupied: 6.00 KB");
    EXPECT_FALSE(local.hasMore()) << "the local list comes whole";
    EXPECT_EQ(SongPageSource::spaceText({}), u"Total space occupied: 0 B");
}

TEST_F(SongListPlay, KeywordsMatchLiterallyAndTheFilterNarrows)
{
    // Titles carry three digits, so "Song 01" matches Song 010 to Song 019, ten rows, in either
    // case of letters. Of those, s010 and s015 are favourites, which gives 2 with the filter on.
    // "%" and "_" are wildcards in SQL and would match the whole library if they reached the query
    // unescaped, and a bare quote would break a statement put together from text.
    struct Case
    {
        const char *keyword;
        std::optional<ListFilter> filter;
        int rows;
    } cases[] = {
        {"Song 01", std::nullopt, 10},
        {"song 01", std::nullopt, 10},
        {"%", std::nullopt, 0},
        {"_", std::nullopt, 0},
        {"'", std::nullopt, 0},
        {"", ListFilter{FilterType::favorite, std::monostate{}}, 50},
        {"Song 01", ListFilter{FilterType::favorite, std::monostate{}}, 2},
        {"", ListFilter{FilterType::decade, DecadeRange::ofDecade(2010)}, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        SongListController list;
        list.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
        // Keyword and filter belong to the source and are set before reload(), which runs the
        // query with them.
        list.source()->keyword = QString::fromLatin1(c.keyword);
        list.source()->filter = c.filter;
        // A page size of 0 turns paging off, so count() is the full number of matches and not just
        // the first page.
        list.setPageSize(0);
        wait(list.reload());
        EXPECT_EQ(list.count(), c.rows);
    }
}

TEST_F(SongListPlay, TheQueueStartsAtTheRowOrAtTheFirstSongOutsideTheList)
{
    SongListController list;
    list.setPageInfo(
        playPageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")),
        PlayMode::all, false, false);
    wait(list.reload());
    ASSERT_EQ(list.count(), 12);
    // The album has 12 rows, so 0 to 11 are valid. No index at all leaves the queue without a
    // current song, while -1, 12 and 500 fall back to the first one. The difference matters to
    // whoever reads currentIndex: an empty value means that no start was asked for.
    struct Case
    {
        std::optional<int> index;
        std::optional<qsizetype> current;
        const char *currentId;
    } cases[] = {
        {3, 3, "s003"},
        {std::nullopt, std::nullopt, "s000"},
        {-1, 0, "s000"},
        {12, 0, "s000"},
        {500, 0, "s000"},
    };
    for (const Case &c : cases) {
        // -100 stands for "no index" in the trace, because -1 is a case of its own.
        SCOPED_TRACE(c.index.value_or(-100));
        const std::optional<PlayQueue> queue = wait(list.buildQueue(
            false, c.index, list.pageInfo(), PlayMode::all, queryPair(list.pageInfo())));
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->items.size(), 12);
        // The id comes from the query pair passed in, type and id joined as "album=al1", so the
        // same list gives the same queue id each time.
        EXPECT_EQ(queue->id, u"album=al1");
        EXPECT_EQ(queue->currentIndex, c.current);
        EXPECT_EQ(queue->items.at(c.current.value_or(0)).itemId, QString::fromLatin1(c.currentId));
        ASSERT_TRUE(queue->pageInfo);
        EXPECT_EQ(*queue->pageInfo, list.pageInfo());
    }
}

TEST_F(SongListPlay, TheQueueReadsBeyondTheLoadedPagesAndDropsRepeatsAndMissingSongs)
{
    SongListController list;
    list.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
    wait(list.reload());
    // The list holds 100 of 250 rows at this point. A queue of 250 can therefore come only from
    // reading the store again, not from the rows already loaded.
    ASSERT_TRUE(list.hasMore());
    // All songs: at most 500, here every one of the 250.
    std::optional<PlayQueue> queue = wait(
        list.buildQueue(true, 5, list.pageInfo(), PlayMode::all, QStringLiteral("all_music")));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->items.size(), 250);
    // The current index counts places in the queue, not rows of the list, so the two are compared
    // by song id.
    EXPECT_EQ(queue->items.at(*queue->currentIndex).itemId, list.song(5).id);
    // Shuffle: the random order of the whole list, the tapped song in it.
    queue = wait(
        list.buildQueue(true, 7, list.pageInfo(), PlayMode::shuffle, QStringLiteral("all_music")));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->items.size(), 250);
    // The order is random and the tapped song may land anywhere. What has to hold is that
    // currentIndex was worked out after the shuffle and still points at that song.
    EXPECT_EQ(queue->items.at(*queue->currentIndex).itemId, list.song(7).id);
    EXPECT_EQ(queue->playMode, PlayMode::shuffle);

    // A playlist with a song twice and a missing one.
    SongListController rows;
    SongRecord missing = stored.at(2);
    missing.missing = true;
    // Row 2 repeats s000 and row 3 is the missing song. Both are dropped, and the start row 4
    // moves up by the two rows lost before it: 4 - 2 = 2.
    rows.setRows({stored.at(0), stored.at(1), stored.at(0), missing, stored.at(4)});
    queue = wait(rows.buildQueue(false, 4, PageInfo{}, PlayMode::all, QString()));
    ASSERT_TRUE(queue);
    QStringList ids;
    for (const AudioInfo &item : queue->items)
        ids << item.itemId;
    EXPECT_EQ(ids, (QStringList{"s000", "s001", "s004"}));
    EXPECT_EQ(queue->currentIndex, 2);
}

TEST_F(SongListPlay, PlayingAListKeepsWhatTheStoreHoldsOfEachSong)
{
    // The lyric offset and the play progress of a song live in its local row; rows read
    // without it must not blank it when the queue is built.
    LocalSongInfo kept;
    // The local row is tied to the song by the same key, so saving it here gives stored.at(1) a
    // history that the list rows below know nothing of.
    kept._id = stored.at(1)._id;
    kept.lyricOffset = 1234;
    kept.lastPlayProgress = 56000;
    wait(saveLocalSongInfos({kept}));
    SongListController list;
    list.setRows({stored.at(0), stored.at(1), stored.at(2)});
    // The precondition of the test: the row carries no local info, so building the queue has
    // nothing to write back but blanks unless it keeps what the store has.
    ASSERT_FALSE(list.song(1).localInfo);
    const std::optional<PlayQueue> queue
        = wait(list.buildQueue(false, 1, PageInfo{}, PlayMode::all, QString()));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->currentIndex, 1);
    // Read from the store again after the queue was built, since the copy in `kept` would prove
    // nothing.
    const std::optional<LocalSongInfo> after = wait(findLocalSongInfo(kept._id));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->lyricOffset, 1234);
    EXPECT_EQ(after->lastPlayProgress, 56000);
    // Every queued song has its row, so the saved queue finds them all.
    for (const AudioInfo &item : queue->items)
        EXPECT_TRUE(wait(findLocalSongInfo(item.id))) << item.itemId.toStdString();
}

TEST_F(SongListPlay, LongAudioIsLeftOutWhenTheStartSongIsShort)
{
    // A reference to the live settings, so the changes below take effect for the list without
    // further steps.
    AppSettings &settings = parts.settings();
    settings.player.longAudioMinDuration = 20;
    settings.player.excludeLongAudio = true;
    SongRecord shortSong = stored.at(0);
    SongRecord longSong = stored.at(1);
    // Durations are in seconds and the setting is in minutes: 45 * 60 = 2700 against a limit of 20
    // * 60 = 1200.
    longSong.duration = 45 * 60;
    SongListController list;
    list.setRows({shortSong, longSong, stored.at(2)});
    std::optional<PlayQueue> queue
        = wait(list.buildQueue(false, 0, PageInfo{}, PlayMode::all, QString()));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->items.size(), 2) << "a 4-minute start queues songs of at most 20 minutes";
    // The start song itself is over the limit, so the exclusion is not applied. Otherwise the song
    // the user tapped would be missing from its own queue.
    queue = wait(list.buildQueue(false, 1, PageInfo{}, PlayMode::all, QString()));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->items.size(), 3) << "a 45-minute start queues everything";
}

TEST_F(SongListPlay, AListOfOnlyMissingSongsSaysThereIsNothingToPlay)
{
    SongListController list;
    SongRecord missing = stored.at(2);
    missing.missing = true;
    list.setRows({missing});
    // Every row is dropped as missing, so there is no queue to hand to a player, and the user gets
    // a toast instead of silence.
    wait(list.playList(0));
    EXPECT_EQ(toastTexts(), (QStringList{"No music to play"}));
    // An empty list does nothing.
    SongListController empty;
    wait(empty.playList(std::nullopt));
    // The toasts add up over the test, so a count that stays at 1 means the empty list said
    // nothing.
    EXPECT_EQ(toastTexts().size(), 1);
}

TEST_F(SongListPlay, LeavingThePageEndsMultiSelect)
{
    SongListController list;
    list.setRows({stored.at(0), stored.at(1)});
    list.toggleMultiSelect();
    list.toggleRow(1);
    // The page is not told directly: the list listens for route events on the app's event bus, and
    // the test sends one by hand. Delivery goes through the event loop, hence the wait that
    // follows.
    appEventBus().fire(RouteEvent{});
    ASSERT_TRUE(spinUntil([&] { return !list.selectionMode(); }));
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST_F(SongListPlay, PlayAllPlaysThroughTheEngine)
{
    LogCapture log;
    // The native library is loaded once for the whole process, and another test may have done it
    // already.
    if (!NativeLibrary::isInitialized())
        NativeLibrary::init();
    TempDir cacheRoot;
    // Points the song cache at a temporary directory before the cache manager is registered, so
    // the test neither reads nor fills the user's own cache.
    parts.settings().transform.songCachePath = cacheRoot.path();
    parts.settings().personalization.autoOpenPlayingPage = false;
    Registered<CustomCacheManager> caches;
    // The album's first songs have complete copies in the song cache: five-second tones.
    const QString cacheDir = CustomCacheManager::instance().songCacheDirectory();
    QDir().mkpath(cacheDir);
    for (int i = 0; i < 2; ++i) {
        QProcess ffmpeg;
        // Makes a five-second 440 Hz tone. The format is given as "-f flac" because ffmpeg would
        // otherwise choose the encoder by the ".mp3" ending. The ffmpeg program has to be on the
        // path for this test.
        ffmpeg.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=5"),
                QStringLiteral("-f"), QStringLiteral("flac"),
                // The cache names a copy by the song's key and suffix; the engine reads its
                // content.
                QDir(cacheDir).filePath(stored.at(i)._id + QStringLiteral(".mp3"))});
        // waitForFinished() is false when the program could not be started or ran longer than 30
        // seconds, and the exit code tells of an encoding that failed.
        ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    }
    PlayerManager::Options options;
    // Filled in by the factory while the manager starts up. The manager owns the player, so the
    // pointer is good only until manager.reset() below.
    MpvAudioPlayer *engine = nullptr;
    options.playerFactory = [&engine](PlayerType type, AudioQueueManager *queue,
                                StopTimer *) -> std::unique_ptr<AudioPlayer> {
        // The factory is asked by player type, and this test can serve the local one alone.
        if (type != PlayerType::local)
            return nullptr;
        MpvAudioPlayer::Options mpv;
        // With "untimed" off, the null output uses up the sound at normal speed. The position then
        // moves as it would with a real device, which the check on position() relies on.
        mpv.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "no"}}; // in real time
        auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
        engine = player.get();
        return player;
    };
    auto manager = std::make_unique<PlayerManager>(std::move(options));
    // Held in an optional so the slot can be emptied by hand ahead of the manager it points to.
    std::optional<CurrentInstance<PlayerManager>> managerSlot(std::in_place, *manager);
    ASSERT_TRUE(wait(manager->init()));
    ASSERT_NE(engine, nullptr);
    // The start-up puts the platform's output drivers in place; this machine has no sound.
    wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));

    {
        // The list lives in a block of its own, so it is gone before the manager is taken down.
        SongListController list;
        list.setPageInfo(
            playPageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")),
            PlayMode::all, false, false);
        wait(list.reload());
        // -1 is outside the rows, so play starts at the first song, as in the queue test above.
        list.play(-1); // Play All
        ASSERT_TRUE(spinUntil([&] { return manager->queueItems().size() == 12; }));
        const std::optional<PlayQueue> &queue = manager->queueManager()->queue();
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->id, u"album=al1");
        // A position above zero means that the engine has opened the file, decoded it and begun to
        // play; a filled queue alone would not show that. The captured log is printed when the 15
        // seconds run out.
        ASSERT_TRUE(spinUntil([&] { return manager->position().value_or(0ms) > 0ms; }, 15000))
            << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(manager->currentItem());
        EXPECT_EQ(manager->currentItem()->itemId, u"s000");
        EXPECT_EQ(list.currentSongId(), stored.at(0)._id) << "the list marks the playing row";
    }
    // The order is fixed: first nobody can reach the manager any more, then the manager and its
    // engine stop, and last the cache path is unset, before its temporary directory is removed.
    managerSlot.reset();
    manager.reset();
    parts.settings().transform.songCachePath.reset();
}

// ---- Song actions against each server kind ----

TEST(SongActionsPerKind, FavouritesAndRatingsShowOnlyWhenTheServerTookThem)
{
    // `stars` is what the user picks and `sent` what the server gets. Jellyfin and Plex count to
    // ten, so 4 stars go out as 4 * 2 = 8 and 5 as 10, while Navidrome, Subsonic and Audio Station
    // take the stars as they are. The last two rows repeat a kind with a server that refuses.
    struct Case
    {
        MusicServerType kind;
        bool accepting;
        int stars;
        int sent;
    } cases[] = {
        {MusicServerType::navidrome, true, 4, 4},
        {MusicServerType::subsonic, true, 3, 3},
        {MusicServerType::jellyfin, true, 4, 8},
        {MusicServerType::emby, true, 0, 0},
        {MusicServerType::plex, true, 5, 10},
        {MusicServerType::audioStation, true, 2, 2},
        {MusicServerType::navidrome, false, 4, 4},
        {MusicServerType::jellyfin, false, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(enumName(c.kind).toStdString()) + (c.accepting ? " +" : " -"));
        // Built anew for each case, so the list of calls starts empty and s001 is back to its
        // first state.
        SongLibraryFixture library(c.kind);
        library.service->accepting = c.accepting;
        SongListController list;
        list.setPageInfo(
            playPageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")),
            PlayMode::all, false, false);
        wait(list.reload());
        const SongRecord song = list.song(1); // s001, not a favourite
        ASSERT_FALSE(song.starred);

        EXPECT_EQ(wait(SongActions::setSongsFavourite(true, {song.id})), c.accepting);
        // The request goes out in both cases; whether the server takes it shows in the answer.
        // value(0) gives an empty string if nothing was sent, so the check fails without reading
        // past the end.
        EXPECT_EQ(library.service->calls.value(0), u"star s001");
        // The rows hear of it on the event bus.
        spinUntil(
            [&] { return list.data(list.index(1), SongListController::FavouriteRole).toBool(); },
            c.accepting ? 5000 : 200);
        EXPECT_EQ(
            list.data(list.index(1), SongListController::FavouriteRole).toBool(), c.accepting);
        // The row on screen and the row in the store are checked apart, because the store could be
        // changed although the server refused.
        const std::optional<SongRecord> storedRow
            = wait(songRecordByItemId(QStringLiteral("srv"), song.id));
        ASSERT_TRUE(storedRow);
        EXPECT_EQ(storedRow->starred.has_value(), c.accepting);

        // The rating is given on the server's scale, stars times ratingDivisor(), which follows
        // the current server. A refusal returns no song at all.
        const std::optional<SongRecord> rated
            = wait(SongActions::setSongRating(song, c.stars * ratingDivisor()));
        EXPECT_EQ(library.service->calls.value(1), QStringLiteral("rate s001 %1").arg(c.sent));
        EXPECT_EQ(rated.has_value(), c.accepting);
        // The result of the wait is not looked at, since the next line is the check. With a
        // refusing server, nothing is expected to change, and the 200 ms give a wrong change time
        // to show itself; with an accepting one, the wait ends as soon as the rating arrives.
        spinUntil([&] { return list.song(1).rating == c.sent; }, c.accepting ? 5000 : 200);
        EXPECT_EQ(list.song(1).rating, c.accepting ? c.sent : song.rating);
        EXPECT_EQ(library.toastTexts().last(),
            c.accepting ? u"Operation successful" : u"Operation failed");
    }
}

TEST(SongActionsPerKind, AFailedUnstarPartWayKeepsEveryStoredFavourite)
{
    SongLibraryFixture library(MusicServerType::navidrome);
    // The three songs are favourites in the library to begin with. The server takes the unstar of
    // s000 and refuses s005, and the action stops there.
    library.service->acceptOnly = 1; // the second request is refused
    const QStringList ids{"s000", "s005", "s010"};
    EXPECT_FALSE(wait(SongActions::setSongsFavourite(false, ids)));
    EXPECT_EQ(library.service->calls, (QStringList{"unstar s000", "unstar s005"}))
        << "the third is never sent";
    // Even s000, which the server did take, stays a favourite in the store: the local rows change
    // only after the whole batch went through.
    for (const QString &id : ids) {
        const std::optional<SongRecord> row = wait(songRecordByItemId(QStringLiteral("srv"), id));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->starred) << id.toStdString();
    }
}

TEST(SongActionsPerKind, RemovingFromAPlaylistAsksThenSendsTheEntriesAndReloads)
{
    SongLibraryFixture library(MusicServerType::jellyfin);
    SongListController list;
    PageInfo info = playPageOf(
        QStringLiteral("song_list"), QStringLiteral("pl1"), QStringLiteral("Road Trip"));
    list.setPageInfo(info, PlayMode::all, false, false);
    wait(list.reload());
    ASSERT_EQ(list.count(), 30);
    QList<SongRecord> songs{list.song(0), list.song(1), list.song(2)};
    // A playlist is edited by entry, not by song, because the same song can stand in it twice. The
    // entry ids are set by hand here, e100 to e102.
    for (int i = 0; i < 3; ++i)
        songs[i].removeId = QStringLiteral("e%1").arg(100 + i);
    EXPECT_EQ(removeFromPlaylistQuestion(songs),
        u"Are you sure you want to remove Song 100 and 3 more songs from the playlist?");
    // A single song gets a wording of its own, without a count.
    EXPECT_EQ(removeFromPlaylistQuestion({songs.first()}),
        u"Are you sure you want to remove Song 100 from the playlist?");

    // Cancelled: nothing is sent.
    auto cancelled = start(list.removeFromPlaylist(songs));
    // The removal runs as a started task and stops at its question. Waiting for it with wait()
    // would block, as nobody would be left to answer the dialog.
    ASSERT_TRUE(spinUntil([&] { return library.dialogs->hasContent(); }));
    library.dialogs->close(false);
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    // The answer false ends the removal before anything reaches the server.
    EXPECT_TRUE(library.service->calls.isEmpty());

    // Runs the timers still waiting after the first dialog before the second one is asked for.
    library.timers.fireAll();
    auto confirmed = start(list.removeFromPlaylist(songs));
    ASSERT_TRUE(
        spinUntil([&] { return library.dialogs->hasContent() && library.dialogs->isOpen(); }));
    library.dialogs->close(true);
    ASSERT_TRUE(spinUntil([&] { return confirmed->done; }));
    ASSERT_TRUE(confirmed->value);
    // The outer value says that the task finished with a result, the inner one that the songs were
    // removed.
    EXPECT_TRUE(*confirmed->value);
    // The three entries go out in one request, joined by commas. The list of calls was not cleared
    // in between, so it also confirms that the cancelled round added nothing.
    EXPECT_EQ(library.service->calls, (QStringList{"remove pl1 e100,e101,e102"}));
}

// An Audio Station playlist on a DiskStation shaped from its web API: "getinfo" answers a window
// of the entries, "updatesongs" replaces "limit" entries from "offset" by the songs given.
class AudioStationPlaylist
{
public:
    // The two handlers keep `this` and work on `entries` at the time of each call, so the object
    // must stay where it was built; a copy or move would leave them pointing at the old one.
    explicit AudioStationPlaylist(int songs)
    {
        for (int i = 0; i < songs; ++i)
            entries << QStringLiteral("music_%1").arg(i);
        const QString api = QStringLiteral("SYNO.AudioStation.Playlist");
        dsm.paged.insert(api + QStringLiteral("/getinfo"), [this](const FakeDsm::Call &call) {
            const qsizetype offset = call["offset"].toInt();
            // Without a limit the answer runs to the end. The loop below stops at the last entry,
            // so with 12 entries an offset of 10 and a limit of 5 give places 10 and 11.
            const qsizetype limit = call.has("limit") ? call["limit"].toInt() : entries.size();
            QJsonArray window;
            for (qsizetype i = offset; i < qMin(entries.size(), offset + limit); ++i)
                window.append(song(entries.at(i)));
            // The total is the length of the whole playlist, not of the window, so the reader can
            // tell whether more is to come.
            const QJsonObject additional{{"songs", window}, {"songs_offset", int(offset)},
                {"songs_total", int(entries.size())}};
            return QJsonObject{{"playlists",
                QJsonArray{QJsonObject{{"id", id}, {"name", "Road"}, {"library", "personal"},
                    {"type", "normal"}, {"additional", additional}}}}};
        });
        dsm.paged.insert(api + QStringLiteral("/updatesongs"), [this](const FakeDsm::Call &call) {
            // Splitting an empty string would give one empty entry and put a nameless song into
            // the playlist, so that case is taken out first.
            const QStringList songs
                = call["songs"].isEmpty() ? QStringList() : call["songs"].split(QLatin1Char(','));
            const qsizetype offset = call["offset"].toInt();
            // A negative offset adds the songs at the end and removes nothing.
            if (offset < 0) {
                entries += songs;
            } else {
                // The removal is cut off at the end of the playlist, and the new songs then fill
                // the gap in the order given. With offset 2, limit 4 and "music_3,music_4", places
                // 2 to 5 go, two songs come back, and 12 entries become 10.
                entries.remove(
                    offset, qMin<qsizetype>(call["limit"].toInt(), entries.size() - offset));
                for (qsizetype i = 0; i < songs.size(); ++i)
                    entries.insert(offset + i, songs.at(i));
            }
            return QJsonObject{};
        });
    }
    // Static, so the folder test below can use the same song answers without a playlist.
    static QJsonObject song(const QString &songId)
    {
        const QJsonObject tag{{"album", "Album"}, {"album_artist", "Artist"}, {"artist", "Artist"},
            {"track", 1}, {"year", 2006}};
        const QJsonObject audio{
            {"bitrate", 320000}, {"duration", 200}, {"filesize", 1000}, {"container", "flac"}};
        return QJsonObject{{"id", songId}, {"type", "file"}, {"title", QString("Title " + songId)},
            {"path", QString("/music/" + songId + ".flac")},
            {"additional",
                QJsonObject{{"song_tag", tag}, {"song_audio", audio},
                    {"song_rating", QJsonObject{{"rating", 0}}}}}};
    }
    QList<FakeDsm::Call> updates() const
    {
        return dsm.callsTo(
            QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("updatesongs"));
    }

    FakeDsm dsm;
    QString id = QStringLiteral("playlist_personal_normal/7");
    QStringList entries;
};

TEST(SongActionsPerKind, RemovingFromAnAudioStationPlaylistReplacesTheWindowByTheSongsThatStay)
{
    SongLibraryFixture library(MusicServerType::audioStation);
    AudioStationPlaylist server(12);
    ServerConfig config = configOf(MusicServerType::audioStation, {server.dsm.base()});
    // The fixture stores its rows under the server id "srv", and the playlist's row key is built
    // with it, so this server has to carry the same id.
    config.id = QStringLiteral("srv");
    // putServer() returns the entry held by the list of servers. The service is built on that
    // entry and then attached to it, before the hub is initialised with those servers.
    ServerConfig &entry = library.servers.putServer(config);
    auto client = std::make_shared<HttpRequestClient>();
    client->addInterceptor(std::make_shared<AudioStationInterceptor>());
    auto service = std::make_shared<AudioStationService>(
        entry, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
    entry.service = service;
    wait(library.hub->init(&library.servers));
    ASSERT_TRUE(valueOf(service->connect()));
    const QString listKey
        = defaultRowKey(QStringLiteral("audioStation"), QStringLiteral("srv"), server.id);

    // The request covers the span from the lowest to the highest chosen place and names the songs
    // in it that stay. For places 5 and 2 that is offset 2, limit 5 - 2 + 1 = 4 and songs 3 and 4;
    // the order of choosing makes no difference. A single song leaves nothing to put back, so its
    // list is empty.
    struct Case
    {
        const char *name;
        QList<int> removed; // places, counted from 0
        QList<int> unstored; // places whose entries the store lacks
        bool sent;
        const char *offset;
        const char *limit;
        const char *songs;
    } cases[] = {
        {"2 and 5", {5, 2}, {}, true, "2", "4", "music_3,music_4"},
        {"8 and 11", {8, 11}, {}, true, "8", "4", "music_9,music_10"},
        {"one song", {0}, {}, true, "0", "1", ""},
        {"a place of the window is not stored", {2, 5}, {4}, false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has changed the playlist, so it is filled again with music_0 to
        // music_11.
        server.entries.clear();
        for (int i = 0; i < 12; ++i)
            server.entries << QStringLiteral("music_%1").arg(i);
        // The list as the songs page reads it: every entry stored with its place.
        wait(MusicServiceExt::songsInPlaylist(
            service, server.id, QStringLiteral("Road"), 0, QList<SortType>{SortType::idAsc}));
        // Makes a gap in what the store knows. Place 4 lies inside the window 2 to 5 but is not
        // among the chosen ones, so a request built from the store would silently drop it from the
        // playlist.
        for (int place : c.unstored)
            wait(library.db->execute(QStringLiteral("DELETE FROM song_list_relation WHERE "
                                                    "song_list_id = ? AND remove_id = ?"),
                {listKey, QString::number(place)}));
        QList<SongRecord> songs;
        QStringList kept = server.entries;
        for (int place : c.removed) {
            // Just the fields the removal is given here: the song's id, a title, and its place as
            // the entry id.
            SongRecord song = SongRecord(Song());
            song.id = server.entries.at(place);
            song.title = QStringLiteral("Title ") + song.id;
            song.removeId = QString::number(place);
            songs << song;
            kept.removeOne(song.id);
        }
        // Taken before the removal, to show that a refused one leaves the playlist as it was.
        const QStringList before = server.entries;
        // Reading the playlist above has called the server too; from here on the log holds this
        // removal alone.
        server.dsm.calls.clear();
        library.timers.fireAll();

        SongListController list;
        list.setPageInfo(playPageOf(QStringLiteral("song_list"), server.id, QStringLiteral("Road")),
            PlayMode::all, false, false);
        // The list is not loaded beforehand: the chosen songs come in as the argument, and their
        // neighbours are known from the store.
        auto removal = start(list.removeFromPlaylist(songs));
        ASSERT_TRUE(
            spinUntil([&] { return library.dialogs->hasContent() && library.dialogs->isOpen(); }));
        library.dialogs->close(true);
        ASSERT_TRUE(spinUntil([&] { return removal->done; }));
        ASSERT_TRUE(removal->value);
        EXPECT_EQ(*removal->value, c.sent);
        const QList<FakeDsm::Call> updates = server.updates();
        // Without the full window the removal gives up before any request, and the user hears of
        // it through a toast.
        if (!c.sent) {
            EXPECT_TRUE(updates.isEmpty());
            EXPECT_EQ(server.entries, before);
            EXPECT_EQ(
                library.toastTexts().value(library.toastTexts().size() - 1), u"Delete failed");
            continue;
        }
        // Removing and putting back happen in one request, so there is no moment at which the
        // songs that stay are gone from the playlist.
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.first()["offset"], QString::fromLatin1(c.offset));
        EXPECT_EQ(updates.first()["limit"], QString::fromLatin1(c.limit));
        EXPECT_EQ(updates.first()["songs"], QString::fromLatin1(c.songs));
        // Only the chosen songs left the playlist, and the others kept their order.
        EXPECT_EQ(server.entries, kept);
    }

    // A change without songs, window or name sends nothing: no rename to an empty name.
    server.dsm.calls.clear();
    // A change that holds nothing but the playlist's id counts as a failure, not as a success with
    // nothing to do.
    EXPECT_FALSE(valueOf(service->changePlaylistItems(PlaylistChange{server.id})));
    EXPECT_TRUE(server.dsm.libraryCalls().isEmpty());
}

// In direct mode an Audio Station lists its own folders: the folder page asks the DiskStation
// for the folder it shows and lists its sub-folders before its songs.
TEST(SongListFolders, DirectModeAudioStationFoldersComeFromTheServer)
{
    SongLibraryFixture library(MusicServerType::audioStation);
    FakeDsm dsm;
    // The same answer is given for any folder, one sub-folder and two songs, so the two rounds
    // below differ only in what they ask.
    dsm.on("SYNO.AudioStation.Folder", "list",
        QJsonObject{{"total", 3},
            {"items",
                QJsonArray{QJsonObject{{"id", "dir_1"}, {"type", "folder"}, {"title", "Jazz"},
                               {"path", "/music/Jazz"}, {"is_personal", false}},
                    AudioStationPlaylist::song(QStringLiteral("music_9")),
                    AudioStationPlaylist::song(QStringLiteral("music_10"))}}});
    ServerConfig config = configOf(MusicServerType::audioStation, {dsm.base()});
    config.id = QStringLiteral("srv");
    // Direct mode is set before the service is built, so the service works with it from the start.
    config.directMode = true;
    ServerConfig &entry = library.servers.putServer(config);
    auto client = std::make_shared<HttpRequestClient>();
    client->addInterceptor(std::make_shared<AudioStationInterceptor>());
    auto service = std::make_shared<AudioStationService>(
        entry, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
    entry.service = service;
    wait(library.hub->init(&library.servers));
    ASSERT_TRUE(valueOf(service->connect()));
    ASSERT_TRUE(service->directMode());

    // The first round is the top level, which has no id, and the second a folder inside it.
    for (const QString &folderId : {QString(), QStringLiteral("dir_0")}) {
        SCOPED_TRACE(folderId.toStdString());
        dsm.calls.clear();
        SongListController list;
        list.setPageInfo(
            playPageOf(QStringLiteral("folder"), folderId), PlayMode::all, false, false);
        wait(list.reload());
        const QList<FakeDsm::Call> asked
            = dsm.callsTo(QStringLiteral("SYNO.AudioStation.Folder"), QStringLiteral("list"));
        ASSERT_EQ(asked.size(), 1);
        // At the top the "id" is left out altogether instead of being sent empty.
        EXPECT_EQ(asked.first().has("id"), !folderId.isEmpty());
        if (!folderId.isEmpty())
            EXPECT_EQ(asked.first()["id"], folderId);
        EXPECT_EQ(asked.first()["limit"], u"1000");
        // The server reports three items, but the folder is not a row: the songs make up the list,
        // and the folder is kept apart in the source.
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.song(0).id, u"music_9");
        EXPECT_EQ(list.song(1).id, u"music_10");
        ASSERT_TRUE(list.source());
        ASSERT_EQ(list.source()->folders().size(), 1);
        EXPECT_EQ(list.source()->folders().first()._id, u"dir_1");
        EXPECT_EQ(list.source()->folders().first().folderName, u"Jazz");
        // A folder found at the top has no parent. Otherwise the parent is the folder that was
        // asked for, since the answer itself does not name it.
        EXPECT_EQ(list.source()->folders().first().parentId,
            folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId));
    }
}

// In direct mode a Plex library lists its own folders: the folder page asks the section's folder
// listing for the folder it shows ("parent") and lists its sub-folders before its tracks.
TEST(SongListFolders, DirectModePlexFoldersComeFromTheServer)
{
    SongLibraryFixture library(MusicServerType::plex);
    TestHttpServer server;
    FakePlexLibrary plex{server};
    FakePlexLibrary::Track track{
        QStringLiteral("100001"), QStringLiteral("20000"), QStringLiteral("9000"), 1};
    // The sub-folder has no id field. Its key is an address, and the "parent" in its query, 4567,
    // is what the folder is known by afterwards.
    plex.authed(QStringLiteral("/library/sections/3/folder"),
        QStringLiteral("<MediaContainer size=\"2\" totalSize=\"2\">"
                       "<Directory key=\"/library/sections/3/folder?parent=4567\" "
                       "title=\"The Lamps\"/>")
            + FakePlexLibrary::trackXml(track) + QStringLiteral("</MediaContainer>"));
    const std::shared_ptr<PlexService> service = plex.connect(*library.hub, library.servers);
    ASSERT_TRUE(service);
    // Direct mode and the section are set on the service's own config after the login, and this
    // server is then made the current one before the hub starts.
    service->config().directMode = true;
    service->config().selectedSectionKey = plex.sectionKey;
    service->config().service = service;
    library.servers.currentServerId = service->config().id;
    wait(library.hub->init(&library.servers));
    // The fixture has a server of its own, so this makes sure that the list will ask the one set
    // up here.
    ASSERT_EQ(currentMusicService(), service);

    for (const QString &folderId : {QString(), QStringLiteral("4567")}) {
        SCOPED_TRACE(folderId.toStdString());
        server.clearRequests();
        SongListController list;
        list.setPageInfo(
            playPageOf(QStringLiteral("folder"), folderId), PlayMode::all, false, false);
        wait(list.reload());
        const auto asked = server.requestsTo(QStringLiteral("/library/sections/3/folder"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().query.hasQueryItem(QStringLiteral("parent")), !folderId.isEmpty());
        // A missing query item reads as an empty string, so this line holds at the top too; the
        // line above tells "missing" from "empty".
        EXPECT_EQ(asked.first().query.queryItemValue(QStringLiteral("parent")), folderId);
        EXPECT_EQ(
            asked.first().query.queryItemValue(QStringLiteral("X-Plex-Container-Size")), u"1000");
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.song(0).id, u"100001");
        ASSERT_TRUE(list.source());
        ASSERT_EQ(list.source()->folders().size(), 1);
        EXPECT_EQ(list.source()->folders().first()._id, u"4567");
        EXPECT_EQ(list.source()->folders().first().folderName, u"The Lamps");
    }
}

// In direct mode an Emby server lists its own folders: the folder page asks for the items under
// the folder it shows (the music library at the top) and lists its sub-folders before its songs.
TEST(SongListFolders, DirectModeEmbyFoldersComeFromTheServer)
{
    SongLibraryFixture library(MusicServerType::emby);
    TestHttpServer server;
    FakeMediaBrowser fake{server};
    FakeMediaLibrary media{fake, 2, 2, 1};
    // Emby lists items per user, so the id of the logged-in user is part of the path.
    const QString items = QStringLiteral("/Users/") + QString::fromLatin1(FakeMediaBrowser::userId)
        + QStringLiteral("/Items");
    fake.authed(items,
        TestHttpServer::Response{200,
            json(QJsonObject{{"TotalRecordCount", 2},
                {"Items",
                    QJsonArray{QJsonObject{{"Id", "f1"}, {"Name", "Rock"}, {"IsFolder", true}},
                        media.songs[0]}}})});
    ServerConfig config = ServerConfig::init({credentialOf("alice", "secret")},
        {HostInfo{server.baseUrl() + "/"}}, MusicServerType::emby);
    config.id = QStringLiteral("srv");
    config.directMode = true;
    // The chosen music library. It stands in as the parent when the page shows the top level.
    config.selectedSectionKey = QStringLiteral("lib1");
    ServerConfig &entry = library.servers.putServer(config);
    // This second client has no token interceptor, so what it sends does not pass through the
    // refresh step that the first client has.
    auto second = std::make_shared<HttpRequestClient>();
    auto client = std::make_shared<HttpRequestClient>();
    client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
    auto service = std::make_shared<EmbyService>(
        entry, MusicServiceClients{client, second, std::make_shared<ManualClock>()});
    entry.service = service;
    wait(library.hub->init(&library.servers));
    ASSERT_TRUE(valueOf(service->loginStep()));

    for (const QString &folderId : {QString(), QStringLiteral("f0")}) {
        SCOPED_TRACE(folderId.toStdString());
        server.clearRequests();
        SongListController list;
        list.setPageInfo(
            playPageOf(QStringLiteral("folder"), folderId), PlayMode::all, false, false);
        wait(list.reload());
        const auto asked = server.requestsTo(items);
        ASSERT_EQ(asked.size(), 1);
        // Unlike the two servers above, the top level is not asked for by leaving the parameter
        // out: the library's id "lib1" takes its place.
        EXPECT_EQ(asked.first().query.queryItemValue(QStringLiteral("ParentId")),
            folderId.isEmpty() ? u"lib1"_qs : folderId);
        EXPECT_EQ(asked.first().query.queryItemValue(QStringLiteral("Limit")), u"1000");
        // The server counts two items. The one marked as a folder goes to the source's folders,
        // which leaves one song as a row.
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.song(0).id, media.songs[0].value("Id").toString());
        ASSERT_TRUE(list.source());
        ASSERT_EQ(list.source()->folders().size(), 1);
        EXPECT_EQ(list.source()->folders().first()._id, u"f1");
        EXPECT_EQ(list.source()->folders().first().folderName, u"Rock");
    }
}

namespace {

// A fling over a long list: the view reads each row from top to bottom and asks for the next
// page at the end, as a ListView does.
void flingThrough(SongListController &list, int from, int to)
{
    for (int row = from; row < to; ++row) {
        // Repeats until the row exists, because one more page may not reach it.
        while (row >= list.count()) {
            ASSERT_TRUE(list.hasMore()) << "row " << row;
            const int before = list.count();
            // (A page may be on its way already: the model tester asks for more too.)
            if (list.canFetchMore({}))
                list.fetchMore({});
            // Waits for the count to grow, no matter who asked for the page. On a failure the
            // ASSERT leaves this helper alone, and the test goes on to its own checks.
            ASSERT_TRUE(spinUntil([&] { return list.count() > before; })) << "row " << row;
        }
        // The text is not used. Reading a row is what tells the model where the view is, and so
        // which pages are in use.
        list.data(list.index(row), SongListController::TitleRole);
    }
}

} // namespace

TEST_F(SongListPlay, ALongListLetsFarPagesGoAndReadsThemAgainAsTheStoreHasThem)
{
    // 5,000 songs in the library file.
    QList<SongRecord> more;
    // Together with the fixture's 250 songs this makes 5000. Newest first puts song 4999 - r at
    // row r.
    for (int i = 250; i < 5000; ++i)
        more << song(i, MusicServerType::navidrome);
    wait(saveSongRecords(more));
    auto trimTimer = std::make_unique<ManualTimer>();
    // Kept before the timer is handed over, so the test can look at the delay and fire it while
    // the trimmer owns it.
    ManualTimer *trimDelay = trimTimer.get();
    int trims = 0;
    Registered<HeapTrimmer> trimmer{std::move(trimTimer), [&] { ++trims; }};
    SongListController list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
    wait(list.reload());
    flingThrough(list, 0, 200);
    EXPECT_FALSE(trimDelay->isActive()) << "nothing let go yet";
    list.toggleMultiSelect();
    // Picked out of row order on purpose: row 103 is s4896 and row 101 is s4898, and the selection
    // has to keep the order of picking.
    list.toggleRow(103);
    list.toggleRow(101);
    flingThrough(list, 200, 5000);
    // The pages let go leave free heap behind: it goes back once the fling is over.
    EXPECT_TRUE(trimDelay->isActive());
    trimDelay->fire();
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(list.count(), 5000);
    EXPECT_EQ(list.totalCount(), 5000);
    EXPECT_FALSE(list.hasMore());
    // The bound does not contain the length of the list: a fixed number of held rows, plus the
    // pages of 100 used last.
    EXPECT_LE(
        list.loadedCount(), SongListController::kHeldRows + 100 * SongListController::kRecentPages)
        << "the songs held do not grow with the rows flung past";
    // (The model tester reads row 0 now and then: page 2 is the one to look at.)
    ASSERT_FALSE(list.rowLoaded(101)) << "an early page was let go";
    EXPECT_TRUE(list.rowLoaded(4999));
    // The selection is kept by row, and its songs are read again.
    EXPECT_EQ(list.selectedRows(), (QList<int>{103, 101}));
    EXPECT_TRUE(list.selectedSongs().isEmpty()) << "none of them is held";
    // The songs come from the store for this one answer. They are not put back into the list, so a
    // large selection does not undo the letting go.
    const QList<SongRecord> selected = wait(list.readSelectedSongs());
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(0).id, u"s4896") << "in the order they were picked";
    EXPECT_EQ(selected.at(1).id, u"s4898");
    EXPECT_FALSE(list.rowLoaded(101)) << "reading the selection holds nothing more";
    // Back to the top: an evicted row shows empty, then the store's song once its page is in.
    const QModelIndex top = list.index(101);
    // This read has two effects: it answers with an empty text at once, and it asks for the row's
    // page.
    EXPECT_EQ(list.data(top, SongListController::TitleRole).toString(), QString());
    // Set up after the request but before the event loop runs again, so the signal for the
    // arriving page cannot be missed.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(spinUntil([&] { return list.rowLoaded(101); }));
    EXPECT_FALSE(changed.isEmpty()) << "the view hears that the rows are in";
    EXPECT_EQ(list.data(top, SongListController::TitleRole).toString(), u"Song 4898");
    // Every row read after its page was let go is the store's row of that place.
    SongListController whole;
    // The same list read in one piece without paging, as the measure for the one that lets pages
    // go.
    whole.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
    whole.setPageSize(0);
    wait(whole.reload());
    ASSERT_EQ(whole.count(), 5000);
    // Goes from the end to the top, against the direction of the fling. A step of 7 does not
    // divide the page size of 100, so the rows read lie at changing places within their pages; the
    // last one is row 1.
    for (int row = 4999; row >= 0; row -= 7) {
        list.data(list.index(row), SongListController::TitleRole);
        ASSERT_TRUE(spinUntil([&] { return list.rowLoaded(row); })) << row;
        EXPECT_EQ(list.song(row)._id, whole.song(row)._id) << row;
        EXPECT_EQ(list.data(list.index(row), SongListController::TitleRole).toString(),
            whole.song(row).title);
    }
    // Reading backwards through the whole list has brought many pages in again, and the bound
    // still holds.
    EXPECT_LE(
        list.loadedCount(), SongListController::kHeldRows + 100 * SongListController::kRecentPages);
    EXPECT_EQ(list.count(), 5000);
    // Finding a song and its row works on rows let go too.
    EXPECT_EQ(list.rowOfSong(whole.song(4990)._id), 4990);
    // The selection is kept apart from the songs, so neither the fling nor the re-reading has
    // changed it.
    EXPECT_EQ(list.selectedCount(), 2);
}

TEST_F(SongListPlay, ALongListKeepsItsCountsWhenSongsGoOrChangeWhileTheirPageIsLetGo)
{
    QList<SongRecord> more;
    // With 3000 songs, row r holds song 2999 - r: row 110 is s2889 and row 105 is s2894.
    for (int i = 250; i < 3000; ++i)
        more << song(i, MusicServerType::navidrome);
    wait(saveSongRecords(more));
    SongListController list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setPageInfo(playPageOf(QStringLiteral("all_music")), PlayMode::all, false, false);
    wait(list.reload());
    flingThrough(list, 0, 200);
    list.toggleMultiSelect();
    list.toggleRow(110); // s2889
    flingThrough(list, 200, 3000);
    // The precondition: the row to be removed is not held, so the list has to find it by other
    // means than its loaded songs.
    ASSERT_FALSE(list.rowLoaded(105));
    // A song of a page let go is deleted: its row goes, the selection moves with the rows.
    list.removeSongsByItemId({QStringLiteral("s2894")}); // row 105
    EXPECT_EQ(list.count(), 2999);
    // The removed row 105 was above the selected one, so 110 becomes 109, which is still s2889. A
    // selection left at 110 would now mean another song.
    EXPECT_EQ(list.selectedRows(), QList<int>{109});
    // Select all counts every row, held or not; the played mark comes from the row's mark.
    list.selectAll();
    EXPECT_TRUE(list.isAllSelected());
    EXPECT_EQ(list.selectedCount(), 2999);
    // A second call on a full selection clears it.
    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_EQ(list.firstUnplayedRow(), 0);
    // Playing from a row whose page was let go starts at that row's song, the list whole.
    const std::optional<PlayQueue> queue = wait(
        list.buildQueue(false, 109, list.pageInfo(), PlayMode::all, queryPair(list.pageInfo())));
    ASSERT_TRUE(queue);
    // The index is read through `*` below, which is allowed only when it has a value.
    ASSERT_TRUE(queue->currentIndex);
    EXPECT_EQ(queue->items.at(*queue->currentIndex).itemId, u"s2889");
}
