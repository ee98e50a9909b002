// The search page on the real supysonic of the test fixture: search3 in direct mode with the
// answer merged into a real library file, the same keywords answered by that store outside
// direct mode, a result played with real libmpv (ao=null), the history kept across a restart,
// a failed search that ends its busy state, and the page loaded for real (offscreen, no QML
// warning, server texts shown as written).
#include "core/async/async_primitives.h"
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/library/search/search_page_controller.h"
#include "pages/library/song_info/song_info_page_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/route_table.h"
#include "shell/sidebar/sidebar.h"
#include "shell/theme.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the search and song details controllers, and the QML pages over them, against a live server
// and a library file made afresh for each test. The fixture connects a service, opens the library
// and attaches the hub. Tests then pick the source with the service's direct mode, run a search to
// its end and read the controller's lists back. Direct searches also save what they find, and the
// tests that read the store without filling it themselves depend on that, so the server search
// comes first. Page tests resolve a route, load its QML into a window and wait on the controller
// before looking at any item.
const QString kSearchPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/SearchPage.qml");

// Keeps the order of the answer, since one test checks the ranking; callers that don't care about
// it sort the list themselves. A page without a result gives an empty list, the same as a search
// that found nothing.
QStringList songTitles(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const SongRecord &s : page.result()->lists.songs)
            names << s.title;
    return names;
}

// Sorted, so the caller compares which albums were found and not how they rank; an expected list
// must be written in sorted order too.
QStringList albumTitles(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const AlbumRecord &a : page.result()->lists.albums)
            names << a.album.title;
    names.sort();
    return names;
}

// Sorted for the same reason as the album titles, and likewise empty when the page holds no
// result.
QStringList artistNames(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const ArtistRecord &a : page.result()->lists.artists)
            names << a.artist.name;
    names.sort();
    return names;
}

// Member order matters here: members are destroyed in reverse, so the clock outlives the toast and
// dialog hosts built from its factory, and the temporary folder outlives the database handle whose
// file lies in it.
class SearchPageLive : public ::testing::Test
{
protected:
    // The library parts need the opened database, and the hub is attached only after the service
    // has connected. A failed ASSERT leaves only this function; gtest then skips the test body but
    // still calls TearDown.
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        wait(http->init({}, QStringLiteral("tonvale-test")));
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed; otherwise a later lookup would go through a dangling pointer.
        setStoreFoldersProvider([this] { return folders; });

        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers, true);
        // The waited calls can throw. Catching here turns the exception into a test failure with
        // its readable text instead of gtest's bare report of an unknown exception.
        try {
            ASSERT_TRUE(wait(service->connect()));
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    // Undoes SetUp in reverse: the hub lets go of the servers while the library parts still exist,
    // then the folder provider that captured this fixture goes, then the library parts.
    void TearDown() override
    {
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }
    // Changes the configuration of the already connected service in place, so one test can switch
    // between server and store from one search to the next without connecting again.
    void setDirectMode(bool on) { service->config().directMode = on; }

    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    // One cover cache for the whole program: a cover download a page started may end after
    // its test, and it finishes into this cache.
    static CustomCacheManager &sharedCaches()
    {
        // Allocated once and held by pointer, so no destructor runs for it at program exit, when a
        // late download could still be using it.
        static CustomCacheManager *caches = new CustomCacheManager;
        return *caches;
    }
    // Makes the shared cache the one that CustomCacheManager::instance() gives during the test.
    // Only this registration ends with the fixture; the cache itself stays.
    CurrentInstance<CustomCacheManager> caches{sharedCaches()};
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // Declared before the toast and dialog hosts because their initializers call its factory().
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

TEST_F(SearchPageLive, TheServersAnswerThenTheStoresForEachKeyword)
{
    // search3 matches song titles, album names and artist names; the store also finds songs
    // and albums by their artist or album, among what the server's answers stored.
    const QStringList tones{"Covered Tone", "Guest Tone", "High Tone", "Low Tone", "Mid Tone"};
    // The rows share one library file and run from top to bottom: the direct rows store what the
    // server returns, and the later rows read it back. For example, the store row for "李明" expects
    // the song "晨光", which the server returned for "晨" and not for "李明". Moving a store row above
    // the direct rows would take away the data it expects.
    const struct
    {
        const char *keyword;
        bool direct;
        QStringList songs; // sorted
        QStringList albums;
        QStringList artists;
    } cases[] = {
        {"Tone", true, tones, {}, {}},
        {"Album", true, {}, {"First Album", "Second Album"}, {}},
        {"李明", true, {}, {}, {"李明"}},
        {"晨", true, {"晨光"}, {"早晨"}, {}},
        {"no such thing", true, {}, {}, {}},
        {"Tone", false, tones, {}, {}},
        {"Album", false, {"Guest Tone", "High Tone", "Low Tone", "Mid Tone"},
            {"First Album", "Second Album"}, {}},
        {"李明", false, {"晨光"}, {"早晨"}, {"李明"}},
        {"晨", false, {"晨光"}, {"早晨"}, {}},
        {"no such thing", false, {}, {}, {}},
    };
    for (const auto &c : cases) {
        // Each keyword occurs once per source, so the trace names the source as well; the keyword
        // alone would not tell which row failed.
        SCOPED_TRACE(std::string(c.keyword) + (c.direct ? " (server)" : " (store)"));
        setDirectMode(c.direct);
        // A new controller for each row: one controller skips a repeated keyword unless forced,
        // and a fresh one also carries no lists over from the row before.
        SearchPageController page;
        page.setKeyword(QString::fromUtf8(c.keyword));
        wait(page.runSearch());
        EXPECT_FALSE(page.loading());
        EXPECT_TRUE(page.searched());
        QStringList songs = songTitles(page);
        if (QString::fromUtf8(c.keyword) == u"Tone") {
            // Nearest the keyword first: the two names one word longer than it.
            ASSERT_EQ(songs.size(), 5);
            // The order of these two is left open, as both are eight characters long and equally
            // near "Tone". "Covered Tone", at twelve characters the longest of the five, must come
            // last. This has to hold for the server's answer and the store's alike.
            EXPECT_TRUE(songs.at(0) == u"Low Tone" || songs.at(0) == u"Mid Tone")
                << songs.at(0).toStdString();
            EXPECT_EQ(songs.last(), u"Covered Tone");
        }
        // Sorting comes after the ranking checks above, which need the page's own order.
        songs.sort();
        EXPECT_EQ(songs, c.songs);
        EXPECT_EQ(albumTitles(page), c.albums);
        EXPECT_EQ(artistNames(page), c.artists);
        EXPECT_EQ(page.noData(), c.songs.isEmpty() && c.albums.isEmpty() && c.artists.isEmpty());
        EXPECT_EQ(page.songList()->count(), c.songs.size());
        // The keyword serves as the id of the list's page, and the playback test sees it again in
        // the queue id "search=Tone". It is compared only where songs were found.
        if (!c.songs.isEmpty()) {
            EXPECT_EQ(page.songList()->pageInfo().id, QString::fromUtf8(c.keyword));
        }
    }
}

// The playlists are written straight to the store, so the test does not depend on which playlists
// the server holds.
TEST_F(SearchPageLive, StoredPlaylistsWhoseNameHoldsTheKeyword)
{
    setDirectMode(false);
    QList<PlaylistRecord> stored;
    for (const char *name : {"Tone Mix", "Road Trip", "my tone collection", "晨光歌单"}) {
        Playlist p;
        p.setOrigin(MusicServerType::subsonic, service->config().id);
        // The name doubles as item id, which gives each of the four records an id of its own under
        // the same server.
        p.itemId = QString::fromUtf8(name);
        p.name = QString::fromUtf8(name);
        stored << PlaylistRecord::fromPlaylist(p);
    }
    wait(savePlaylistRecords(stored));
    const struct
    {
        const char *keyword;
        QStringList names;
    } cases[] = {
        {"tone", {"Tone Mix", "my tone collection"}},
        {"晨光", {"晨光歌单"}},
        {"Trip", {"Road Trip"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        SearchPageController page;
        page.setKeyword(QString::fromUtf8(c.keyword));
        wait(page.runSearch());
        QStringList names;
        for (const QVariant &p : page.playlists())
            names << p.toMap().value(QStringLiteral("name")).toString();
        // Compared without sorting, so the order of the playlists is checked too. The keyword
        // "tone" must match both "Tone Mix" and "my tone collection", so letter case plays no
        // part.
        EXPECT_EQ(names, c.names);
        // "Trip" is in the name of a stored playlist only, so this fails if the empty state looks
        // just at songs, albums and artists.
        EXPECT_FALSE(page.noData());
    }
}

// The searcher counts its calls and passes them on to the real search. The first run makes one
// call, the second run with the same keyword adds none, and the forced run brings the count to
// two.
TEST_F(SearchPageLive, TheSameKeywordSearchesOnceUnlessForced)
{
    int runs = 0;
    SearchPageController page;
    // The lambda is a coroutine: its by-value parameters are copied into the coroutine frame and
    // survive a suspension, while the captured reference is reached through the lambda object,
    // which has to exist until the task ends.
    page.setSearcher([&runs](std::shared_ptr<MusicService> service,
                         QString keyword) -> QCoro::Task<SearchPageController::Found> {
        ++runs;
        SearchPageController::Found found;
        found.lists = co_await MusicServiceExt::search(service, keyword);
        co_return found;
    });
    page.setKeyword(QStringLiteral("Tone"));
    wait(page.runSearch());
    wait(page.runSearch());
    EXPECT_EQ(runs, 1);
    wait(page.runSearch(true));
    EXPECT_EQ(runs, 2);
    // Still five and not ten: the forced run replaces the list instead of adding to it.
    EXPECT_EQ(page.songList()->count(), 5);
}

// Each keyword gets a completion that the test finishes by hand, which fixes the order of the
// answers. The run for "Tone" starts first but is answered last, after "Album" is already on the
// page, and its answer must change nothing.
TEST_F(SearchPageLive, AnOlderRunsLateAnswerIsDropped)
{
    using Found = SearchPageController::Found;
    QMap<QString, std::shared_ptr<AsyncCompletion<Found>>> answers;
    for (const QString &k : {QStringLiteral("Tone"), QStringLiteral("Album")})
        answers.insert(k, AsyncCompletion<Found>::create());
    SearchPageController page;
    page.setSearcher(
        [&answers](std::shared_ptr<MusicService>, QString keyword) -> QCoro::Task<Found> {
            // The shared pointer is copied into the coroutine frame before the wait, so the
            // completion stays alive while the run is suspended on it.
            std::shared_ptr<AsyncCompletion<Found>> answer = answers.value(keyword);
            co_return co_await takeWhenDone(answer);
        });
    const auto found = [](const char *title) {
        Found f;
        SongRecord song;
        // The title fills the row id and the item id as well, so "newer" and "older" are different
        // songs by every key.
        song._id = song.id = song.title = QString::fromLatin1(title);
        f.lists.songs << song;
        return f;
    };
    page.setKeyword(QStringLiteral("Tone"));
    // start() does not wait for the end: this run is left suspended on its unanswered completion
    // while the next one begins.
    auto first = start(page.runSearch());
    page.searchHistoryEntry(QStringLiteral("Album"));
    EXPECT_TRUE(page.loading());
    answers.value(QStringLiteral("Album"))->complete(found("newer"));
    // The newer answer has to be on the page before the older one is released; otherwise the older
    // would not arrive late and the test would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return page.hasResult(); }, 15000));
    answers.value(QStringLiteral("Tone"))->complete(found("older"));
    // Waits for the outdated run itself to finish, so the checks below see the page after it had
    // its chance to overwrite the list.
    ASSERT_TRUE(spinUntil([&] { return first->done; }, 15000));
    EXPECT_FALSE(page.loading());
    ASSERT_EQ(page.songList()->count(), 1);
    EXPECT_EQ(page.songList()->song(0).title, u"newer");
    EXPECT_EQ(page.songList()->pageInfo().id, u"Album");
}

// A search that throws still counts as finished: the page leaves its loading state, is marked as
// searched and shows no data, and runSearch() ends normally for its caller.
TEST_F(SearchPageLive, AFailedSearchEndsItsBusyState)
{
    SearchPageController page;
    bool asked = false;
    page.setSearcher([&asked](std::shared_ptr<MusicService>,
                         QString) -> QCoro::Task<SearchPageController::Found> {
        asked = true;
        throw std::runtime_error("the store is gone");
        // Never reached, but the co_return is what makes this lambda a coroutine. The exception
        // therefore travels inside the returned task and is not thrown from the call itself.
        co_return SearchPageController::Found{};
    });
    page.setKeyword(QStringLiteral("Tone"));
    wait(page.runSearch());
    EXPECT_TRUE(asked);
    EXPECT_FALSE(page.loading()) << "the spinner stops";
    EXPECT_TRUE(page.searched());
    EXPECT_TRUE(page.noData());
}

TEST_F(SearchPageLive, AFoundSongPlaysFromTheSearchsOwnQueue)
{
    PlayerManager::Options options;
    // Borrowed pointer to the player that the manager owns. The factory fills it during init(),
    // and it dangles once the manager is reset at the end of the test.
    MpvAudioPlayer *engine = nullptr;
    options.playerFactory = [&engine](PlayerType type, AudioQueueManager *queue,
                                StopTimer *) -> std::unique_ptr<AudioPlayer> {
        // Only the local player type is built; the factory answers any other type with null.
        if (type != PlayerType::local)
            return nullptr;
        MpvAudioPlayer::Options mpv;
        // The null audio output is set among the engine's start options, so the test needs no
        // sound device.
        mpv.engineOptions = {{"ao", "null"}};
        auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
        engine = player.get();
        return player;
    };
    auto manager = std::make_unique<PlayerManager>(std::move(options));
    // Held in an optional so that the registration can be ended by hand before the manager is
    // destroyed.
    std::optional<CurrentInstance<PlayerManager>> managerSlot(std::in_place, *manager);
    ASSERT_TRUE(wait(manager->init()));
    ASSERT_NE(engine, nullptr);
    wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    PlayServiceBloc playService{nullptr, nullptr};
    CurrentInstance<PlayServiceBloc> playServiceSlot{playService};
    {
        // The page lives in an inner block so that it is gone, with its song list, before the
        // manager it plays through is taken down.
        SearchPageController page;
        page.setKeyword(QStringLiteral("Tone"));
        wait(page.runSearch());
        ASSERT_EQ(page.songList()->count(), 5);
        // Plays the third row, as rows count from zero. The whole list of five becomes the queue,
        // not just the chosen song, and it fills asynchronously, hence the waits below.
        page.songList()->play(2);
        ASSERT_TRUE(spinUntil([&] { return manager->queueItems().size() == 5; }, 15000));
        const std::optional<PlayQueue> &queue = manager->queueManager()->queue();
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->id, u"search=Tone");
        ASSERT_TRUE(spinUntil([&] { return manager->currentItem().has_value(); }, 15000));
        // The queue item carries the server's item id, while the mark on the row below is compared
        // by the store's _id; the two are different keys of the same song.
        EXPECT_EQ(manager->currentItem()->itemId, page.songList()->song(2).id);
        ASSERT_TRUE(spinUntil(
            [&] { return page.songList()->currentSongId() == page.songList()->song(2)._id; },
            15000))
            << "the row is marked current";
    }
    // The registration goes first, so that no code can reach the manager through its current
    // instance while it is being destroyed.
    managerSlot.reset();
    manager.reset();
}

// A restart is played by building new settings over the same file. Only what was really written to
// prefs.json can show up in the second and third instance.
TEST_F(SearchPageLive, TheHistoryIsKeptAcrossARestart)
{
    const QString prefs = dir.filePath(QStringLiteral("prefs.json"));
    {
        SettingsParts run(prefs);
        wait(run.settings().loadAll());
        LibrarySettings library = run.settings().library.value();
        // The newest entry comes first, so adding these four gives "Tone ", "李明", "Album", "Tone".
        // The trailing space makes "Tone " an entry of its own: the history neither trims nor
        // merges it with "Tone".
        for (const char *k : {"Tone", "Album", "李明", "Tone "})
            library.addToSearchHistory(QString::fromUtf8(k));
        run.settings().library.setValue(library);
        run.settings().saveLibrarySettings();
        SearchPageController page;
        EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Album", "Tone"}));
        EXPECT_TRUE(page.historyShown()) << "no keyword: the history shows";
        Sidebar sidebar(nullptr);
        // Registered before the removal below, so that removing an entry on the page reaches this
        // sidebar, which must signal the change exactly once.
        CurrentInstance<Sidebar> sidebarSlot{sidebar};
        QSignalSpy sidebarHistory(&sidebar, &Sidebar::searchHistoryChanged);
        page.removeHistoryEntry(QStringLiteral("Album"));
        EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Tone"}));
        EXPECT_EQ(sidebar.searchHistory(), page.history()) << "the sidebar's bar offers the same";
        EXPECT_EQ(sidebarHistory.count(), 1);
        // Searching an old entry does not move it to the front of the saved list: after the
        // restart "李明" is still expected in second place.
        page.searchHistoryEntry(QStringLiteral("李明"));
        ASSERT_TRUE(spinUntil([&] { return page.searched(); }, 15000));
        EXPECT_FALSE(page.historyShown()) << "a keyword hides the history";
        EXPECT_EQ(artistNames(page), QStringList{"李明"});
    }
    SettingsParts restarted(prefs);
    wait(restarted.settings().loadAll());
    SearchPageController page;
    EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Tone"}));
    page.clearHistory();
    // Reads the file again while the settings that were cleared are still alive, so clearHistory()
    // itself must have saved the change, not a later destructor.
    SettingsParts again(prefs);
    wait(again.settings().loadAll());
    EXPECT_TRUE(SearchPageController().history().isEmpty());
}

TEST_F(SearchPageLive, ThePageShowsEachKindOfResult)
{
    // Each row gives a location, a screenshot name and the item that must become visible.
    // "%E6%99%A8" is the percent-encoded form of "晨", and the last location has no keyword, so it
    // leads to the history.
    const struct
    {
        const char *location;
        const char *shot;
        const char *visible;
    } cases[] = {
        {"/search/Tone", "search_songs", "searchSongsHeader"},
        {"/search/Album", "search_albums", "searchAlbums"},
        {"/search/%E6%99%A8", "search_chinese", "searchAlbums"},
        {"/search/nothing%20here", "search_no_data", "searchNoData"},
        {"/search", "search_history", "searchHistory"},
    };
    LibrarySettings library = parts.settings().library.value();
    // The first entry holds markup on purpose. It must appear with its tags as plain characters,
    // which the check for rich texts below covers.
    for (const char *k : {"<b>Tone</b>", "李明", "Album"})
        library.addToSearchHistory(QString::fromUtf8(k));
    parts.settings().library.setValue(library);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        QmlHarness qml;
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QString::fromLatin1(c.location));
        ASSERT_TRUE(route);
        EXPECT_EQ(route->page, u"library/SearchPage");
        QQuickItem *page = qml.showFilling(kSearchPageUrl,
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        qml.window.resize(800, 600);
        page->setSize(qml.window.size());
        qml.window.show();
        auto *controller = page->property("controller").value<SearchPageController *>();
        ASSERT_NE(controller, nullptr);
        // Two ways to be ready: the location without a keyword runs no search, so waiting for
        // searched() alone would time out there.
        ASSERT_TRUE(
            spinUntil([&] { return controller->searched() || controller->historyShown(); }, 15000));
        QQuickItem *shown = findItem(page, QString::fromLatin1(c.visible));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(spinUntil([&] { return shown->isVisible(); }, 15000));
        // For the location without a keyword this compares with an empty string, which any title
        // ends with; the check has force only for the other rows.
        EXPECT_TRUE(page->property("title").toString().endsWith(controller->keyword()));
        qml.screenshot(QString::fromLatin1(c.shot));
        if (controller->songList()->count() > 0) {
            // Multi-select: the selection bar takes the music bar's place, and goes with it.
            controller->songList()->toggleMultiSelect();
            EXPECT_TRUE(findItem(page, QStringLiteral("selectAllBox"))->isVisible());
            controller->songList()->selectAll();
            EXPECT_TRUE(controller->songList()->isAllSelected());
            qml.screenshot(QString::fromLatin1(c.shot) + QStringLiteral("_multi_select"));
            // The second toggle leaves multi-select again, so the checks that follow see the page
            // in its normal state.
            controller->songList()->toggleMultiSelect();
        }
        EXPECT_TRUE(richTextsUnder(page).isEmpty())
            << richTextsUnder(page).join(u'|').toStdString();
        // Read before the page is deleted, so it covers loading, showing and the multi-select
        // round trip. A new harness for each row keeps one row's warnings out of the next.
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete page;
    }
}

// A broad keyword answered by the store: the page shows the first page of each kind and loads
// the next ones as its lists reach their ends, until every match is in, in the order of the
// whole answer.
TEST_F(SearchPageLive, ABroadKeywordLoadsItsNextPagesAtTheListsEnds)
{
    // The data is written to the store by hand, with counts that do not divide evenly into pages:
    // 130 songs make pages of 50, 50 and 30, and 45 albums or artists make pages of 30 and 15.
    setDirectMode(false);
    const QString serverId = service->config().id;
    QList<SongRecord> songs;
    QList<AlbumRecord> albums;
    QList<ArtistRecord> artists;
    for (int i = 0; i < 130; ++i) {
        Song s;
        s.setOrigin(MusicServerType::subsonic, serverId);
        s.id = QStringLiteral("paged%1").arg(i);
        // The numbers run 0, 37, 74 and so on up to 4773, so every title is different and a
        // repeated or missing row shows up in the comparison of the whole list.
        s.title = QStringLiteral("Paged %1").arg(i * 37);
        // The album name does not contain the keyword, so these songs match through their titles.
        s.album = QStringLiteral("Elsewhere");
        s.createTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 60);
        songs << songRecordFromSong(s);
    }
    for (int i = 0; i < 45; ++i) {
        Album a;
        a.setOrigin(MusicServerType::subsonic, serverId);
        a.id = QStringLiteral("pagedal%1").arg(i);
        a.title = QStringLiteral("Paged Album %1").arg(i);
        albums << AlbumRecord::fromAlbum(a);
        Artist r;
        r.setOrigin(MusicServerType::subsonic, serverId);
        r.itemId = QStringLiteral("pagedar%1").arg(i);
        r.name = QStringLiteral("Paged Artist %1").arg(i);
        artists << ArtistRecord::fromArtist(r);
    }
    wait(saveSongRecords(songs));
    wait(albumDao().saveAll(albums));
    wait(saveArtistRecords(artists));
    const QString keyword = QStringLiteral("Paged");
    // The whole answer in row order, then by relevance: rows of one rank follow their row ids.
    MergedSearchResult whole;
    whole.songs = wait(searchStoredSongs(keyword, std::nullopt, serverId));
    QHash<QString, qint64> rowIds;
    for (const SqlRow &row : wait(db->query(QStringLiteral("select _id, rowid from song"))))
        rowIds.insert(row.value(0).toString(), row.value(1).toLongLong());
    // Puts the unpaged answer into row order first. The relevance sort after it has to leave rows
    // of equal rank where they are, or the expected order would not follow the row ids within a
    // rank.
    std::sort(whole.songs.begin(), whole.songs.end(),
        [&](const SongRecord &a, const SongRecord &b) { return rowIds[a._id] < rowIds[b._id]; });
    whole.sortByRelevance(keyword);
    QStringList expected;
    for (const SongRecord &s : whole.songs)
        expected << s.title;
    // Stops the test if the reference answer is itself incomplete; a shortened one would make the
    // later comparison meaningless.
    ASSERT_EQ(expected.size(), 130);

    QmlHarness qml;
    const std::optional<RouteSettings> route
        = RouteTable::app().resolve(QStringLiteral("/search/Paged"));
    ASSERT_TRUE(route);
    QQuickItem *page = qml.showFilling(kSearchPageUrl,
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<SearchPageController *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller->searched(); }, 15000));
    SongListController *list = controller->songList();
    // The sizes of the first pages: 50 songs and 30 tiles of each kind. Changing a page size in
    // the controller means changing these numbers and the counts in the loop below.
    EXPECT_EQ(list->count(), 50);
    EXPECT_EQ(controller->albums().size(), 30);
    EXPECT_EQ(controller->artists().size(), 30);
    EXPECT_TRUE(controller->moreAlbums());
    EXPECT_TRUE(controller->moreArtists());

    // The song rows: each scroll to the end loads the next page.
    QQuickItem *rows = findItem(page, QStringLiteral("searchSongRows"));
    ASSERT_NE(rows, nullptr);
    // From 50 rows, the first scroll brings 100 and the second the last 30. Each turn waits for
    // its page before scrolling again, because the end of the list moves as rows are added.
    for (const int count : {100, 130}) {
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        ASSERT_TRUE(spinUntil([&] { return list->count() == count; }, 15000)) << list->count();
    }
    // Titles are read through the model's role, the way a view's delegate gets them, so this also
    // covers the rows inserted by the later pages.
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->data(list->index(row), SongListController::TitleRole).toString();
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(list->hasMore());

    // The tile rows: their end asks for the kind's next page.
    for (const char *name : {"searchAlbums", "searchArtists"}) {
        QQuickItem *tiles = findItem(page, QString::fromLatin1(name));
        ASSERT_NE(tiles, nullptr);
        QMetaObject::invokeMethod(tiles, "positionViewAtEnd");
    }
    // Both kinds load independently after their scrolls, so one wait covers the two and prints
    // both sizes if either falls short.
    ASSERT_TRUE(spinUntil(
        [&] { return controller->albums().size() == 45 && controller->artists().size() == 45; },
        15000))
        << controller->albums().size() << " " << controller->artists().size();
    EXPECT_FALSE(controller->moreAlbums());
    EXPECT_FALSE(controller->moreArtists());
    QStringList albumNames;
    for (const QVariant &a : controller->albums())
        albumNames << a.toMap().value(QStringLiteral("title")).toString();
    // The size alone could hide a tile loaded twice in place of another; 45 different titles prove
    // that the second page neither repeats nor skips one.
    EXPECT_EQ(QSet<QString>(albumNames.begin(), albumNames.end()).size(), 45);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

namespace {

// Reuses the search fixture, because a details page needs a song that is already stored, and
// searching for its title on the server both finds and stores it. Tests therefore call
// storedSong() before they turn direct mode off.
class SongInfoPageLive : public SearchPageLive
{
protected:
    // The stored song of a title, found through the server's search.
    SongRecord storedSong(const QString &title)
    {
        SearchPageController search;
        search.setKeyword(title);
        wait(search.runSearch());
        // The conditional yields a list by value, which the loop keeps alive until it ends, so a
        // missing result is simply an empty loop. The exact comparison then skips other songs that
        // the search returned along with the wanted one.
        for (const SongRecord &s :
            search.result() ? search.result()->lists.songs : QList<SongRecord>{})
            if (s.title == title)
                return s;
        // Reports without stopping, since ASSERT cannot be used in a function that returns a
        // value. The caller gets an empty record and can stop on its empty id.
        ADD_FAILURE() << "no song " << title.toStdString();
        return {};
    }
    static QString valueOf(const QVariantList &rows, const QString &key)
    {
        for (const QVariant &r : rows)
            if (r.toMap().value(QStringLiteral("key")) == key)
                return r.toMap().value(QStringLiteral("value")).toString();
        return QStringLiteral("<none>");
    }
    // A missing row counts as not tappable, so only a true answer proves that the row exists.
    static bool tappable(const QVariantList &rows, const QString &key)
    {
        for (const QVariant &r : rows)
            if (r.toMap().value(QStringLiteral("key")) == key)
                return r.toMap().value(QStringLiteral("tappable")).toBool();
        return false;
    }
};

} // namespace

TEST_F(SongInfoPageLive, TheDetailsOfAStoredSongWithItsFetchedLyricAndCachedCopy)
{
    // Looked up while the service is still in direct mode, which stores the song; the details page
    // below then opens it from the store.
    const SongRecord mid = storedSong(QStringLiteral("Mid Tone"));
    ASSERT_FALSE(mid.id.isEmpty());
    setDirectMode(false);
    // A transcoded copy in the song cache, under the cache's own name for the song.
    parts.settings().transform.songCachePath = dir.filePath(QStringLiteral("cache-root"));
    const QString cacheDir = CustomCacheManager::instance().songCacheDirectory();
    ASSERT_TRUE(QDir().mkpath(cacheDir));
    // The cached copy is found by its file name, the song's store id plus the extension, so the
    // "cache" row can later be compared with this very path.
    const QString copy = QDir(cacheDir).filePath(mid._id + QStringLiteral(".mp3"));
    // Creates an empty file, closed again when the temporary QFile dies. Its being there under the
    // right name is all the test relies on.
    QFile(copy).open(QIODevice::WriteOnly);

    SongInfoPageController page;
    page.setItemId(mid.id);
    wait(page.load());
    ASSERT_TRUE(page.loaded());
    const QVariantList basic = page.basicRows();
    EXPECT_EQ(valueOf(basic, QStringLiteral("title")), u"Mid Tone");
    EXPECT_EQ(valueOf(basic, QStringLiteral("album")), u"First Album");
    EXPECT_EQ(valueOf(basic, QStringLiteral("albumArtist")), u"Alpha Artist");
    EXPECT_EQ(valueOf(basic, QStringLiteral("year")), u"2001");
    EXPECT_EQ(valueOf(basic, QStringLiteral("track")), u"2");
    EXPECT_EQ(valueOf(basic, QStringLiteral("disc")), u"1");
    // The server's lyric (the sidecar text) is looked up and kept for the song.
    EXPECT_EQ(valueOf(basic, QStringLiteral("lyrics")), u"View Lyrics");
    EXPECT_TRUE(page.lyricText().contains(u"mid line one")) << page.lyricText().toStdString();
    // Read from the database and not from the controller, which proves that the fetched lyric was
    // saved and not merely shown.
    const std::optional<LocalSongInfo> saved = wait(findLocalSongInfo(mid._id));
    ASSERT_TRUE(saved && saved->savedLyrics);
    EXPECT_TRUE(saved->savedLyrics->contains(u"mid line one"));
    const QVariantList extended = page.extendedRows();
    EXPECT_EQ(valueOf(extended, QStringLiteral("cache")), copy);
    EXPECT_EQ(valueOf(extended, QStringLiteral("format")), u"mp3");
    EXPECT_EQ(valueOf(extended, QStringLiteral("duration")), u"00:03");
    EXPECT_TRUE(valueOf(extended, QStringLiteral("path")).endsWith(u"02 Mid.mp3"));
    EXPECT_TRUE(page.replayGainRows().isEmpty()) << "Subsonic reports no replay gain";
    EXPECT_TRUE(tappable(basic, QStringLiteral("artist")));
    parts.settings().transform.songCachePath.reset();
}

TEST_F(SongInfoPageLive, RefreshReadsTheServerAgainOutsideDirectMode)
{
    // Not const, unlike in the other tests, because its title is changed below and the record
    // written back as the outdated row.
    SongRecord low = storedSong(QStringLiteral("Low Tone"));
    ASSERT_FALSE(low.id.isEmpty());
    setDirectMode(false);
    // The store holds an older title; opening shows the store's, Refresh the server's.
    low.title = QStringLiteral("Stale title");
    wait(updateSongRow(low));
    SongInfoPageController page;
    page.setItemId(low.id);
    wait(page.load());
    // This first proves that load() took the store's row; without it, the title after the refresh
    // would say nothing about where it came from.
    EXPECT_EQ(valueOf(page.basicRows(), QStringLiteral("title")), u"Stale title");
    wait(page.refreshNow());
    EXPECT_EQ(valueOf(page.basicRows(), QStringLiteral("title")), u"Low Tone");
    // The refresh must also replace the stored row, or the next opening outside direct mode would
    // show the old title again.
    EXPECT_EQ(wait(songRecordByItemId(low.serverId, low.id))->title, u"Low Tone");
    EXPECT_FALSE(toasts->loadingShown());
}

// An unknown id ends load() without an exception: the page stays not loaded, and the user learns
// of it from the toast.
TEST_F(SongInfoPageLive, ASongFoundNowhereSaysNotFound)
{
    setDirectMode(false);
    SongInfoPageController page;
    page.setItemId(QStringLiteral("no-such-song"));
    wait(page.load());
    EXPECT_FALSE(page.loaded());
    ASSERT_FALSE(toasts->toasts().isEmpty());
    EXPECT_EQ(
        toasts->toasts().last().toMap().value(QStringLiteral("message")).toString(), u"Not Found");
}

TEST_F(SongInfoPageLive, TheInfoActionOpensTheWholePath)
{
    const SongRecord low = storedSong(QStringLiteral("Low Tone"));
    parts.settings().customApi.songDetailUrl = QStringLiteral("http://nas.local/detail?user=me");
    // Pattern and replacement are separated by a comma: "Alpha/" becomes "Alpha #1/", so a path
    // with "Alpha/First/01 Low.flac" turns into "Alpha #1/First/01 Low.flac". The "#" is there
    // because, left unencoded, it would start the URL's fragment and cut the path short.
    parts.settings().customApi.songDetailPathRegex = QStringLiteral("Alpha/,Alpha #1/");
    SongInfoPageController page;
    QList<QUrl> opened;
    // Collects the link instead of handing it to the desktop, so no browser starts and the URL can
    // be taken apart.
    page.setLinkOpener([&opened](const QUrl &url) { opened << url; });
    page.setItemId(low.id);
    wait(page.load());
    ASSERT_TRUE(page.detailLinkAvailable());
    page.openDetailLink();
    ASSERT_EQ(opened.size(), 1);
    // Decoded fully, so that "%23" reads as "#" again and the path compares as plain text. The
    // configured address already has a query of its own, to which the path must be added as a
    // further item.
    const QString path
        = QUrlQuery(opened.first()).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    EXPECT_TRUE(path.contains(u"Alpha #1/First/01 Low.flac")) << path.toStdString();
    EXPECT_FALSE(opened.first().hasFragment());
    parts.settings().customApi.songDetailUrl.reset();
    parts.settings().customApi.songDetailPathRegex.reset();
}

TEST_F(SongInfoPageLive, ThePageShowsTheSongsRows)
{
    const SongRecord low = storedSong(QStringLiteral("Low Tone"));
    QmlHarness qml;
    // The id is percent-encoded because it becomes part of a query; characters such as "&" or "#"
    // in it would otherwise end the value early.
    const std::optional<RouteSettings> route = RouteTable::app().resolve(
        QStringLiteral("/song_info?id=") + QString::fromLatin1(QUrl::toPercentEncoding(low.id)));
    ASSERT_TRUE(route);
    EXPECT_EQ(route->page, u"library/SongInfoPage");
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/SongInfoPage.qml"),
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 700);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<SongInfoPageController *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }, 15000));
    // Row items are named after the row's key, so this finds the title row and shows that the
    // controller's rows reached the view.
    ASSERT_NE(findItem(page, QStringLiteral("infoRow_title")), nullptr);
    qml.screenshot(QStringLiteral("song_info"));
    EXPECT_TRUE(richTextsUnder(page).isEmpty()) << richTextsUnder(page).join(u'|').toStdString();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(SongInfoPageLive, BothPagesInEachLanguage)
{
    const SongRecord chen = storedSong(QStringLiteral("晨光"));
    // The setting's name and the translation it selects can differ: "zhCn" installs "zh". The
    // keyword within the search title stays as typed in all languages.
    const struct
    {
        const char *setting;
        const char *variant;
        const char *searchTitle;
        const char *detailsTitle;
    } cases[] = {
        {"en", "en", "Search: 晨", "Song Details"},
        {"zhCn", "zh", "搜索: 晨", "歌曲详情"},
        {"zhHant", "zh_Hant", "搜索: 晨", "歌曲詳情"},
        {"es", "es", "Buscar: 晨", "Detalles"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        // Installed before the pages are created, so their texts are translated from the first
        // evaluation on.
        ASSERT_EQ(
            installAppTranslation(QString::fromLatin1(c.setting)), QString::fromLatin1(c.variant));
        const struct
        {
            QString location;
            QString url;
            QString shot;
            QString title;
        } pages[] = {
            {QStringLiteral("/search/%E6%99%A8"), kSearchPageUrl,
                QStringLiteral("search_") + QString::fromLatin1(c.variant),
                QString::fromUtf8(c.searchTitle)},
            {QStringLiteral("/song_info?id=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(chen.id)),
                QStringLiteral("qrc:/Tonvale/Pages/qml/library/SongInfoPage.qml"),
                QStringLiteral("song_info_") + QString::fromLatin1(c.variant),
                QString::fromUtf8(c.detailsTitle)},
        };
        for (const auto &p : pages) {
            QmlHarness qml;
            const std::optional<RouteSettings> route = RouteTable::app().resolve(p.location);
            ASSERT_TRUE(route);
            QQuickItem *page = qml.showFilling(p.url,
                {{QStringLiteral("route"), route->toMap()},
                    {QStringLiteral("arguments"), route->arguments}});
            ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
            qml.window.resize(800, 700);
            page->setSize(qml.window.size());
            qml.window.show();
            // Taken as a plain QObject because the two pages have controllers of different types
            // and the loop handles both.
            QObject *controller = page->property("controller").value<QObject *>();
            ASSERT_NE(controller, nullptr);
            ASSERT_TRUE(spinUntil(
                [&] {
                    // Reading a property that the object lacks gives an invalid QVariant, whose
                    // toBool() is false. So the search page ends the wait through "searched" and
                    // the details page through "loaded".
                    return controller->property("searched").toBool()
                        || controller->property("loaded").toBool();
                },
                15000));
            EXPECT_EQ(page->property("title").toString(), p.title);
            qml.screenshot(p.shot);
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
            delete page;
        }
    }
    // Puts English back, as the other tests compare English texts such as "View Lyrics" and "Not
    // Found".
    installAppTranslation(QStringLiteral("en"));
}

// In direct mode each page of each kind comes from the server through search3's offsets: pages
// of two hold the server's five "Tone" songs once each, the last says no more follow, and the
// found songs are stored.
TEST_F(SearchPageLive, DirectModePagesThroughTheServersSearch)
{
    setDirectMode(true);
    const QString keyword = QStringLiteral("Tone");
    QStringList titles;
    QList<bool> more;
    // The five songs come as two, two and one at the offsets 0, 2 and 4, so the loop leaves at the
    // third page. The bound of 10 only stops it should the server keep announcing more.
    for (qint64 offset = 0; offset < 10; offset += 2) {
        SearchPaging paging;
        paging.songOffset = offset;
        paging.songLimit = 2;
        // Zero limits for albums and artists restrict the request to songs; the album part below
        // does the same the other way round.
        paging.albumLimit = 0;
        paging.artistLimit = 0;
        const MergedSearchResult page = wait(MusicServiceExt::searchPage(service, keyword, paging));
        EXPECT_LE(page.songs.size(), 2);
        for (const SongRecord &s : page.songs)
            titles << s.title;
        more << page.moreSongs;
        if (!page.moreSongs)
            break;
    }
    // The flag must already be false on the short last page, without a further request that comes
    // back empty.
    EXPECT_EQ(more, (QList<bool>{true, true, false}));
    titles.sort();
    EXPECT_EQ(
        titles, (QStringList{"Covered Tone", "Guest Tone", "High Tone", "Low Tone", "Mid Tone"}));
    // Albums page the same way.
    SearchPaging albums;
    albums.songLimit = 0;
    albums.albumLimit = 1;
    albums.artistLimit = 0;
    const MergedSearchResult first
        = wait(MusicServiceExt::searchPage(service, QStringLiteral("Album"), albums));
    // The same request one album further on. Of the two albums that match, the first page must
    // announce another and the second must not.
    albums.albumOffset = 1;
    const MergedSearchResult second
        = wait(MusicServiceExt::searchPage(service, QStringLiteral("Album"), albums));
    ASSERT_EQ(first.albums.size(), 1);
    ASSERT_EQ(second.albums.size(), 1);
    EXPECT_TRUE(first.moreAlbums);
    EXPECT_FALSE(second.moreAlbums);
    // Different titles show that the offset reached the server; if it were ignored, both pages
    // would hold the same album.
    EXPECT_NE(first.albums.first().album.title, second.albums.first().album.title);
    // The found songs are in the store.
    setDirectMode(false);
    // Asks the store directly: all five songs must be there, so each page was saved as it arrived
    // and none replaced the one before it.
    EXPECT_EQ(wait(searchStoredSongs(keyword, std::nullopt, service->config().id)).size(), 5);
}
