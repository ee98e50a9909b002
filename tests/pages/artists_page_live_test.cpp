// The artists pages on the real supysonic of the test fixture: getArtists in direct mode and
// the artists it stored read back with the index letters and the counts of the stored songs,
// the artist link of a song with one artist (getArtist) and of one with a guest artist (the
// select-artist page), the artist's songs tab, and the page loaded for real (offscreen).
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/artists/artist_albums_tab_controller.h"
#include "pages/library/artists/artist_info_controller.h"
#include "pages/library/artists/artist_songs_tab_controller.h"
#include "pages/library/artists/artists_page_controller.h"
#include "pages/library/artists/select_artist_controller.h"
#include "pages/library/artists/similar_artists_tab_controller.h"
#include "pages/library/artists/unorganized_songs_page_controller.h"
#include "playback/play_service_bloc.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"
#include "store/music_service_ext.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <gtest/gtest.h>

namespace {

const QString kLiveArtistsPageUrl
    = QStringLiteral("qrc:/Tonvale/Pages/qml/library/ArtistsPage.qml");

template <typename T> T awaitArtists(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

bool settleLiveArtists(const std::function<bool()> &done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

class ArtistsPageLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        wait(http->init({}, QStringLiteral("tonvale-test")));
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        setStoreFoldersProvider([this] { return folders; });
        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers, true);
        try {
            ASSERT_TRUE(awaitArtists(service->connect()));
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
    // Every song of the server, stored as the first sync would.
    QList<SongRecord> storeAllSongs()
    {
        const QList<SortType> sorts{SortType::nameAsc};
        return awaitArtists(MusicServiceExt::songs(service, 0, {}, true, 1, sorts)).items;
    }
    static QStringList names(const ArtistsPageController &page)
    {
        QStringList list;
        for (const ArtistRecord &a : page.artists())
            list << a.artist.name;
        return list;
    }
    static std::optional<SongRecord> songTitled(const QList<SongRecord> &songs, const char *title)
    {
        for (const SongRecord &s : songs)
            if (s.title == QString::fromUtf8(title))
                return s;
        return std::nullopt;
    }
    QVariantMap current() { return router.get().currentMap(); }
    // Every album of the server, stored as the first sync would.
    void storeAllAlbums()
    {
        QSet<QString> done;
        for (const SongRecord &s : storeAllSongs()) {
            if (!done.contains(s.albumId))
                awaitArtists(MusicServiceExt::albumDetailExt(service, s.albumId, true));
            done.insert(s.albumId);
        }
    }
    // The text of the newest toast, "" without one.
    QString lastToast()
    {
        const QVariantList shown = toasts.get().toasts();
        return shown.isEmpty() ? QString()
                               : shown.last().toMap().value(QStringLiteral("message")).toString();
    }

    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    Registered<CustomCacheManager> caches;
    TempDir dir;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
    // The lists build their queues through the app's play service.
    PlayServiceBloc playService{nullptr, nullptr};
    CurrentInstance<PlayServiceBloc> playServiceSlot{playService};
};

} // namespace

TEST_F(ArtistsPageLive, TheServersArtistsWithLettersAndCounts)
{
    ArtistsPageController page;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer *delay = timer.get();
    page.setDetailTimer(std::move(timer));
    wait(page.reloadNow());
    EXPECT_FALSE(delay->isActive());
    // getArtists: the album artists of the tags, "李明" under "L" by its pinyin.
    QStringList found = names(page);
    for (const char *name : {"Alpha Artist", "Beta Band", "Delta", "李明"})
        EXPECT_TRUE(found.contains(QString::fromUtf8(name))) << found.join(u',').toStdString();
    EXPECT_TRUE(page.letters().contains(QStringLiteral("L")));
    const int li = page.rowOfLetter(QStringLiteral("L"));
    EXPECT_EQ(page.artists().at(li).artist.name, QString::fromUtf8("李明"));
    // (Subsonic names no songs of an artist but its top songs, which supysonic, an API 1.10
    // server, does not serve: the counts come from the stored songs.)
    // Outside direct mode the store answers, with the counts and marks of the stored songs.
    storeAllSongs();
    service->config().directMode = false;
    ArtistsPageController stored;
    auto storedTimer = std::make_unique<ManualTimer>();
    ManualTimer *storedDelay = storedTimer.get();
    stored.setDetailTimer(std::move(storedTimer));
    wait(stored.reloadNow());
    found = names(stored);
    const int beta = int(found.indexOf(QStringLiteral("Beta Band")));
    ASSERT_GE(beta, 0) << found.join(u',').toStdString();
    const int alpha = int(found.indexOf(QStringLiteral("Alpha Artist")));
    stored.setDisplayedRows(0, stored.count() - 1);
    storedDelay->fire();
    ASSERT_TRUE(settleLiveArtists([&] { return stored.hasDuplicates(beta).has_value(); }));
    // Subsonic's songs name their artist only (no album artist): the guest's song on the
    // band's album counts for the guest.
    ASSERT_TRUE(settleLiveArtists([&] { return stored.hasDuplicates(alpha).has_value(); }));
    EXPECT_EQ(stored.data(stored.index(alpha), ArtistsPageController::SongCountRole), 2);
    EXPECT_EQ(stored.data(stored.index(beta), ArtistsPageController::SongCountRole), 1);
    EXPECT_EQ(stored.hasDuplicates(beta), false);
    stored.search(QStringLiteral("band"));
    ASSERT_TRUE(settleLiveArtists([&] { return !stored.loading(); }));
    EXPECT_EQ(names(stored), QStringList{QStringLiteral("Beta Band")});
}

TEST_F(ArtistsPageLive, ArtistLinksOpenTheArtistOrTheChoiceAndItsSongsPlayable)
{
    const QList<SongRecord> songs = storeAllSongs();
    // The songs of an artist come from the store (see above).
    service->config().directMode = false;
    const std::optional<SongRecord> low = songTitled(songs, "Low Tone");
    const std::optional<SongRecord> guest = songTitled(songs, "Guest Tone");
    ASSERT_TRUE(low && guest);
    // One artist (artist and album artist alike): its page, with getArtist's record.
    wait(MusicKitProvider::openArtistPage(low->id));
    ASSERT_EQ(current().value(QStringLiteral("name")).toString(), QStringLiteral("artistInfo"));
    const std::optional<ArtistRecord> alpha = MusicKitProvider::artistFromRouteObject(
        current().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("extra")));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->artist.name, QStringLiteral("Alpha Artist"));
    EXPECT_EQ(alpha->artist.itemId, low->artistIds.value(0));

    // Its songs tab: both songs, the total, and a queue made of them.
    ArtistSongsTabController tab;
    tab.setArtist(*alpha, false);
    wait(tab.songList()->reload());
    QStringList titles;
    for (const SongRecord &s : tab.songList()->songs())
        titles << s.title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Low Tone", "Mid Tone"}));
    EXPECT_EQ(tab.songList()->totalCount(), 2);
    const PageInfo info = tab.songList()->pageInfo();
    const std::optional<PlayQueue> queue = awaitArtists(
        tab.songList()->buildQueue(true, std::nullopt, info, PlayMode::all, queryPair(info)));
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->items.size(), 2);

    // The album is stored as its page stores it.
    const std::optional<AlbumRecord> album
        = awaitArtists(MusicServiceExt::albumDetailExt(service, guest->albumId, true));
    ASSERT_TRUE(album);
    // An album link of the album artist alone opens that artist directly.
    wait(MusicKitProvider::openArtistPage(std::nullopt, guest->albumId, true));
    const std::optional<ArtistRecord> band = MusicKitProvider::artistFromRouteObject(
        current().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("extra")));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->artist.name, QStringLiteral("Beta Band"));

    // The guest's song names the guest alone (Subsonic gives a song no album artist): the
    // guest's page at once.
    wait(MusicKitProvider::openArtistPage(guest->id));
    const std::optional<ArtistRecord> gamma = MusicKitProvider::artistFromRouteObject(
        current().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("extra")));
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->artist.name, QStringLiteral("Gamma Guest"));

    // The choice of a song's artists and album artists, read with getArtist one after
    // another: an artist that is also an album artist is listed once, under the artists.
    SelectArtistController choice;
    choice.setArguments(
        {{QStringLiteral("songId"), guest->id}, {QStringLiteral("albumId"), QVariant()},
            {QStringLiteral("onlyLoadAlbumArtist"), QVariant()}});
    EXPECT_EQ(choice.songId(), guest->id);
    EXPECT_EQ(choice.albumId(), std::nullopt);
    EXPECT_EQ(choice.onlyAlbumArtist(), std::nullopt);
    wait(choice.loadArtists(
        {band->artist.itemId, gamma->artist.itemId}, {}, {gamma->artist.itemId}, {}));
    ASSERT_EQ(choice.artists().size(), 1);
    EXPECT_EQ(choice.artists().first().artist.name, QStringLiteral("Gamma Guest"));
    ASSERT_EQ(choice.albumArtists().size(), 1);
    EXPECT_EQ(choice.albumArtists().first().artist.name, QStringLiteral("Beta Band"));
    choice.openArtist(true, 0);
    EXPECT_EQ(current().value(QStringLiteral("name")).toString(), QStringLiteral("artistInfo"));
    // An album artist that cannot be read is left out.
    SelectArtistController missing;
    wait(missing.loadArtists({QStringLiteral("no-such-artist")}, {}, {}, {}));
    EXPECT_TRUE(missing.albumArtists().isEmpty());
}

TEST_F(ArtistsPageLive, ThePageShowsTheServersArtists)
{
    QmlHarness qml;
    const std::optional<RouteSettings> route
        = RouteTable::app().resolve(QStringLiteral("/artists"));
    ASSERT_TRUE(route);
    QQuickItem *page = qml.showFilling(kLiveArtistsPageUrl,
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<ArtistsPageController *>();
    ASSERT_NE(controller, nullptr);
    controller->setDetailTimer(std::make_unique<ManualTimer>());
    ASSERT_TRUE(
        settleLiveArtists([&] { return controller->count() >= 4 && !controller->loading(); }));
    ASSERT_TRUE(settleLiveArtists([&] {
        return findItems(page, QStringLiteral("artistRow")).size() == controller->count();
    }));
    EXPECT_FALSE(findItem(page, QStringLiteral("artistSearchField"))->isVisible())
        << "Subsonic in direct mode";
    qml.screenshot(QStringLiteral("artists_supysonic"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}

TEST_F(ArtistsPageLive, TheArtistPageCompletesItsArtistAndKeepsARefusedRating)
{
    const QList<SongRecord> songs = storeAllSongs();
    storeAllAlbums();
    service->config().directMode = false;
    const std::optional<SongRecord> low = songTitled(songs, "Low Tone");
    ASSERT_TRUE(low);
    wait(MusicKitProvider::openArtistPage(low->id));
    std::optional<ArtistRecord> alpha = MusicKitProvider::artistFromRouteObject(
        current().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("extra")));
    ASSERT_TRUE(alpha);
    // As a search result hands it over: no counts, and a rating of its own.
    alpha->artist.albumCount = 0;
    alpha->artist.songCount.reset();
    alpha->artist.biography.reset();
    alpha->artist.rating = 4;

    ArtistInfoController page;
    page.setArtist(*alpha, false);
    wait(page.load());
    EXPECT_TRUE(page.loaded());
    EXPECT_EQ(page.songCount(), 2);
    EXPECT_EQ(page.albumCount(), 1);
    // supysonic has no getArtistInfo2: no biography, and the page does not wait for one.
    EXPECT_EQ(page.biography(), QString());
    EXPECT_FALSE(page.hasUnorganized()) << "two songs are too few to judge";
    EXPECT_TRUE(page.metadataAgents().isEmpty());
    EXPECT_TRUE(page.showRating());
    EXPECT_FALSE(page.showMatch());

    // The mark the server has now (other cases share the server).
    const bool before = page.starred();
    // supysonic rates tracks and folders only: the artist keeps the rating it had.
    page.rate(2);
    EXPECT_TRUE(page.busy());
    EXPECT_EQ(page.ratingStars(), 2.0) << "the new value shows while the request runs";
    // A second request while one runs does nothing.
    page.toggleFavourite();
    ASSERT_TRUE(settleLiveArtists([&] { return !page.busy(); }));
    EXPECT_EQ(page.artist()->artist.rating, 4);
    EXPECT_EQ(page.ratingStars(), 4.0);
    EXPECT_EQ(page.starred(), before);
    EXPECT_EQ(lastToast(), QStringLiteral("Operation failed")) << "a refusal is never silent";

    // The favourite mark is taken and read back, both ways.
    for (const bool mark : {!before, before}) {
        timers.fireAll();
        page.toggleFavourite();
        ASSERT_TRUE(settleLiveArtists([&] { return !page.busy(); }));
        EXPECT_EQ(page.starred(), mark);
        EXPECT_EQ(lastToast(),
            mark ? QStringLiteral("Added to favorites successfully")
                 : QStringLiteral("Successfully removed"));
    }
}

TEST_F(ArtistsPageLive, TheAlbumAndSimilarTabsLoadAndEndTheirBusyStateOnFailure)
{
    const QList<SongRecord> songs = storeAllSongs();
    storeAllAlbums();
    service->config().directMode = false;
    const std::optional<SongRecord> guest = songTitled(songs, "Guest Tone");
    ASSERT_TRUE(guest);
    wait(MusicKitProvider::openArtistPage(std::nullopt, guest->albumId, true));
    const std::optional<ArtistRecord> band = MusicKitProvider::artistFromRouteObject(
        current().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("extra")));
    ASSERT_TRUE(band);

    ArtistAlbumsTabController albums;
    albums.setArtistId(band->artist.itemId);
    ASSERT_TRUE(settleLiveArtists([&] { return !albums.loading(); }));
    ASSERT_EQ(albums.albums().size(), 1);
    EXPECT_EQ(albums.albums().first().album.id, guest->albumId);
    const QVariantMap row = albums.albumRows().first().toMap();
    EXPECT_EQ(row.value("songCount").toInt(), albums.albums().first().album.songCount);
    // Its tile opens the album's songs.
    albums.openAlbum(0);
    EXPECT_EQ(current().value(QStringLiteral("name")).toString(), QStringLiteral("songs"));

    // supysonic names no similar artists (no getArtistInfo2): "No Data", not a spinner.
    SimilarArtistsTabController similar;
    similar.setArtistId(band->artist.itemId);
    ASSERT_TRUE(settleLiveArtists([&] { return !similar.loading(); }));
    EXPECT_TRUE(similar.artists().isEmpty());
    // An artist the server does not know: the failed load ends the busy state too.
    SimilarArtistsTabController unknown;
    unknown.setArtistId(QStringLiteral("no-such-artist"));
    ASSERT_TRUE(settleLiveArtists([&] { return !unknown.loading(); }));
    EXPECT_TRUE(unknown.artists().isEmpty());
}

TEST_F(ArtistsPageLive, TheArtistPageLoadsForRealWithItsTabs)
{
    const QList<SongRecord> songs = storeAllSongs();
    storeAllAlbums();
    service->config().directMode = false;
    const std::optional<SongRecord> low = songTitled(songs, "Low Tone");
    ASSERT_TRUE(low);
    wait(MusicKitProvider::openArtistPage(low->id));
    const QVariantMap route = current();
    QmlHarness qml;
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/ArtistInfoPage.qml"),
            {{QStringLiteral("route"), route},
                {QStringLiteral("arguments"), route.value(QStringLiteral("arguments"))}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(1000, 640);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<ArtistInfoController *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(settleLiveArtists([&] { return controller->loaded(); }));
    QQuickItem *counts = findItem(page, QStringLiteral("artistInfoCounts"));
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->property("text").toString(), QStringLiteral("1 Albums | 2 Songs"));
    EXPECT_TRUE(findItem(page, QStringLiteral("artistRating"))->isVisible());
    ASSERT_TRUE(settleLiveArtists(
        [&] { return !findItems(page, QStringLiteral("artistAlbumTile")).isEmpty(); }));
    qml.screenshot(QStringLiteral("artist_info_albums"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}

TEST_F(ArtistsPageLive, TheUnorganizedSongsPageReadsTheArtistFromItsQuery)
{
    const QList<SongRecord> songs = storeAllSongs();
    service->config().directMode = false;
    const std::optional<SongRecord> low = songTitled(songs, "Low Tone");
    ASSERT_TRUE(low);
    ArtistRecord alpha;
    alpha.artist.itemId = low->artistIds.value(0);
    alpha.artist.name = QStringLiteral("Alpha Artist");
    ArtistInfoController info;
    info.setArtist(alpha, false);
    // The tool opens with the artist's stored row as its query.
    info.openUnorganized();
    ASSERT_EQ(
        current().value(QStringLiteral("name")).toString(), QStringLiteral("unorganizedDetail"));
    const QVariantMap route = current();
    QmlHarness qml;
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/UnorganizedSongsPage.qml"),
            {{QStringLiteral("route"), route},
                {QStringLiteral("arguments"), route.value(QStringLiteral("arguments"))}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<UnorganizedSongsPageController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(
        controller->artist().value(QStringLiteral("item_id")).toString(), alpha.artist.itemId);
    ASSERT_TRUE(settleLiveArtists([&] { return controller->loaded(); }));
    // Two songs are too few to judge: the tip alone.
    EXPECT_TRUE(controller->songs().isEmpty());
    EXPECT_NE(findItem(page, QStringLiteral("unorganizedTip")), nullptr);
    qml.screenshot(QStringLiteral("unorganized_songs"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}
