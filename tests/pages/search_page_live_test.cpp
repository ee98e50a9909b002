// The search page on the real supysonic of the test fixture: search3 in direct mode with the
// answer merged into a real library file, the same keywords answered by that store outside
// direct mode, a result played with real libmpv (ao=null), the history kept across a restart,
// a failed search that ends its busy state, and the page loaded for real (offscreen, no QML
// warning, server texts shown as written).
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/search/search_page_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/route_table.h"
#include "shell/theme.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_timer.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kSearchPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/SearchPage.qml");

bool settleSearch(const std::function<bool()> &done, int ms = 15000)
{
    return QTest::qWaitFor(done, ms);
}

QStringList songTitles(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const SongRecord &s : page.result()->lists.songs)
            names << s.title;
    return names;
}

QStringList albumTitles(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const AlbumRecord &a : page.result()->lists.albums)
            names << a.album.title;
    names.sort();
    return names;
}

QStringList artistNames(const SearchPageController &page)
{
    QStringList names;
    if (page.result())
        for (const ArtistRecord &a : page.result()->lists.artists)
            names << a.artist.name;
    names.sort();
    return names;
}

class SearchPageLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        wait(http->init({}, QStringLiteral("tonvale-test")));
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        setStoreFoldersProvider([this] { return folders; });

        servers.clientName = QStringLiteral("tonvale-live");
        ServerCredential credential;
        credential.username = peer->user;
        credential.password = peer->password;
        ServerConfig &config = servers.putServer(ServerConfig::init(
            {credential}, {HostInfo{peer->baseUrl + "/"}}, MusicServerType::subsonic));
        config.directMode = true;
        servers.currentServerId = config.id;
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        config.service = service;
        try {
            ASSERT_TRUE(wait(service->connect()));
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    void TearDown() override
    {
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }
    void setDirectMode(bool on) { service->config().directMode = on; }

    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    Registered<CustomCacheManager> caches;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    ManualTimers timers;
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
        SCOPED_TRACE(std::string(c.keyword) + (c.direct ? " (server)" : " (store)"));
        setDirectMode(c.direct);
        SearchPageController page;
        page.setKeyword(QString::fromUtf8(c.keyword));
        wait(page.runSearch());
        EXPECT_FALSE(page.loading());
        EXPECT_TRUE(page.searched());
        QStringList songs = songTitles(page);
        if (QString::fromUtf8(c.keyword) == u"Tone") {
            // Nearest the keyword first: the two names one word longer than it.
            ASSERT_EQ(songs.size(), 5);
            EXPECT_TRUE(songs.at(0) == u"Low Tone" || songs.at(0) == u"Mid Tone")
                << songs.at(0).toStdString();
            EXPECT_EQ(songs.last(), u"Covered Tone");
        }
        songs.sort();
        EXPECT_EQ(songs, c.songs);
        EXPECT_EQ(albumTitles(page), c.albums);
        EXPECT_EQ(artistNames(page), c.artists);
        EXPECT_EQ(page.noData(), c.songs.isEmpty() && c.albums.isEmpty() && c.artists.isEmpty());
        EXPECT_EQ(page.songList()->count(), c.songs.size());
        if (!c.songs.isEmpty())
            EXPECT_EQ(page.songList()->pageInfo().id, QString::fromUtf8(c.keyword));
    }
}

TEST_F(SearchPageLive, TheSameKeywordSearchesOnceUnlessForced)
{
    int runs = 0;
    SearchPageController page;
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
    EXPECT_EQ(page.songList()->count(), 5);
}

TEST_F(SearchPageLive, AFailedSearchEndsItsBusyState)
{
    SearchPageController page;
    bool asked = false;
    page.setSearcher([&asked](std::shared_ptr<MusicService>,
                         QString) -> QCoro::Task<SearchPageController::Found> {
        asked = true;
        throw std::runtime_error("the store is gone");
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
    MpvAudioPlayer *engine = nullptr;
    options.playerFactory
        = [&engine](PlayerType type, AudioQueueManager *queue) -> std::unique_ptr<AudioPlayer> {
        if (type != PlayerType::local)
            return nullptr;
        MpvAudioPlayer::Options mpv;
        mpv.engineOptions = {{"ao", "null"}};
        auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
        engine = player.get();
        return player;
    };
    auto manager = std::make_unique<PlayerManager>(std::move(options));
    setPlayerManager(manager.get());
    ASSERT_TRUE(wait(manager->init()));
    ASSERT_NE(engine, nullptr);
    wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    PlayServiceBloc playService{nullptr, nullptr};
    CurrentInstance<PlayServiceBloc> playServiceSlot{playService};
    {
        SearchPageController page;
        page.setKeyword(QStringLiteral("Tone"));
        wait(page.runSearch());
        ASSERT_EQ(page.songList()->count(), 5);
        page.songList()->play(2);
        ASSERT_TRUE(settleSearch([&] { return manager->queueItems().size() == 5; }));
        const std::optional<PlayQueue> &queue = manager->queueManager()->queue();
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->id, u"search=Tone");
        ASSERT_TRUE(settleSearch([&] { return manager->currentItem().has_value(); }));
        EXPECT_EQ(manager->currentItem()->itemId, page.songList()->song(2).id);
        ASSERT_TRUE(settleSearch([&] {
            return page.songList()->currentSongId() == page.songList()->song(2)._id;
        })) << "the row is marked current";
    }
    manager.reset();
    setPlayerManager(nullptr);
}

TEST_F(SearchPageLive, TheHistoryIsKeptAcrossARestart)
{
    const QString prefs = dir.filePath(QStringLiteral("prefs.json"));
    {
        SettingsParts run(prefs);
        wait(run.settings().loadAll());
        LibrarySettings library = run.settings().library.value();
        for (const char *k : {"Tone", "Album", "李明", "Tone "})
            library.addToSearchHistory(QString::fromUtf8(k));
        run.settings().library.setValue(library);
        run.settings().saveLibrarySettings();
        SearchPageController page;
        EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Album", "Tone"}));
        EXPECT_TRUE(page.historyShown()) << "no keyword: the history shows";
        page.removeHistoryEntry(QStringLiteral("Album"));
        EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Tone"}));
        page.searchHistoryEntry(QStringLiteral("李明"));
        ASSERT_TRUE(settleSearch([&] { return page.searched(); }));
        EXPECT_FALSE(page.historyShown()) << "a keyword hides the history";
        EXPECT_EQ(artistNames(page), QStringList{"李明"});
    }
    SettingsParts restarted(prefs);
    wait(restarted.settings().loadAll());
    SearchPageController page;
    EXPECT_EQ(page.history(), (QStringList{"Tone ", "李明", "Tone"}));
    page.clearHistory();
    SettingsParts again(prefs);
    wait(again.settings().loadAll());
    EXPECT_TRUE(SearchPageController().history().isEmpty());
}

TEST_F(SearchPageLive, ThePageShowsEachKindOfResult)
{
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
    };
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
        ASSERT_TRUE(settleSearch([&] { return controller->searched(); }));
        QQuickItem *shown = findItem(page, QString::fromLatin1(c.visible));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(settleSearch([&] { return shown->isVisible(); }));
        EXPECT_TRUE(page->property("title").toString().endsWith(controller->keyword()));
        qml.screenshot(QString::fromLatin1(c.shot));
        EXPECT_TRUE(richTextsUnder(page).isEmpty())
            << richTextsUnder(page).join(u'|').toStdString();
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete page;
    }
}
