// The albums page on the real supysonic of the test fixture: every album order asked of
// getAlbumList2 in direct mode, the albums it stored read back from the store with a search
// and a filter, and the page loaded for real (offscreen, no QML warning) with covers.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/albums/albums_page_controller.h"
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
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/covers/cover_image_controller.h"
#include "views/dialog_host.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <gtest/gtest.h>

namespace {

const QString kAlbumsPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/AlbumsPage.qml");

template <typename T> T awaitAlbums(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

class AlbumsPageLive : public ::testing::Test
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
        service = peer->addAsCurrentServer(servers, true);
        try {
            ASSERT_TRUE(awaitAlbums(service->connect()));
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

    static QStringList titles(const AlbumsPageController &page)
    {
        QStringList names;
        for (const AlbumRecord &a : page.albums())
            names << a.album.title;
        return names;
    }

    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    Registered<CustomCacheManager> caches;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

TEST_F(AlbumsPageLive, EveryAlbumOrderOfTheServerAndTheStoreItFilled)
{
    const QStringList all{"Covered", "First Album", "Second Album", "早晨"};
    AlbumsPageController page;
    EXPECT_FALSE(page.searchAvailable()) << "Subsonic in direct mode";
    EXPECT_FALSE(page.filterAvailable());
    // Each of the 22 orders is one getAlbumList2 call of its list type (a type the server
    // refuses is read by name). The starred and recent lists hold only what was starred or
    // played (other tests share this server, so some of the four albums or none); every other
    // one holds the four albums.
    const auto partHere = [](SortType sort) {
        return sort == SortType::starTimeAsc || sort == SortType::starTimeDesc
            || sort == SortType::playTimeAsc || sort == SortType::playTimeDesc;
    };
    for (int sort = 0; sort <= int(SortType::trackDesc); ++sort) {
        SCOPED_TRACE(enumName(SortType(sort)).toStdString());
        parts.settings().sort.albumSortType = SortType(sort);
        wait(page.reloadNow());
        QStringList names = titles(page);
        names.sort();
        if (partHere(SortType(sort))) {
            EXPECT_EQ(page.statusValue(),
                int(names.isEmpty() ? PagedListStatus::noMoreLoad : PagedListStatus::idle));
            for (const QString &name : std::as_const(names))
                EXPECT_TRUE(all.contains(name)) << name.toStdString();
        } else {
            EXPECT_EQ(page.statusValue(), int(PagedListStatus::idle));
            EXPECT_EQ(names, all);
        }
    }
    // Starred from the album menu, the album is in the server's starred list.
    parts.settings().sort.albumSortType = SortType::nameAsc;
    wait(page.reloadNow());
    ASSERT_EQ(page.count(), 4);
    ASSERT_TRUE(awaitAlbums(page.setFavourite(page.albums().at(1), true)));
    parts.settings().sort.albumSortType = SortType::starTimeDesc;
    wait(page.reloadNow());
    EXPECT_EQ(titles(page), QStringList{"First Album"});
    ASSERT_TRUE(awaitAlbums(page.setFavourite(page.albums().at(0), false)));
    parts.settings().sort.albumSortType = SortType::nameAsc;
    wait(page.reloadNow());
    EXPECT_EQ(titles(page), all);
    // No total from the server: the empty page after the last ends the paging.
    wait(page.loadMoreNow());
    EXPECT_FALSE(page.hasMore());
    EXPECT_EQ(page.count(), 4);

    // The albums are stored: outside direct mode the store answers, with the search and the
    // filters the server does not offer.
    setDirectMode(false);
    EXPECT_TRUE(page.searchAvailable());
    wait(page.reloadNow());
    EXPECT_EQ(titles(page), all);
    const struct
    {
        std::optional<ListFilter> filter;
        const char *keyword;
        QStringList titles;
    } cases[] = {
        {std::nullopt, "李明", {"早晨"}},
        {std::nullopt, "album", {"First Album", "Second Album"}},
        {ListFilter{FilterType::decade, DecadeRange::ofDecade(2010)}, "",
            {"Covered", "Second Album"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        page.setFilter(c.filter);
        page.search(QString::fromUtf8(c.keyword));
        ASSERT_TRUE(spinUntil([&] { return !page.loading(); }, 10000));
        EXPECT_EQ(titles(page), c.titles);
    }
}

TEST_F(AlbumsPageLive, ThePageShowsTheServersAlbumsWithTheirCovers)
{
    QmlHarness qml;
    const std::optional<RouteSettings> route = RouteTable::app().resolve(QStringLiteral("/albums"));
    ASSERT_TRUE(route);
    QQuickItem *page = qml.showFilling(kAlbumsPageUrl,
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    auto *controller = page->property("controller").value<AlbumsPageController *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(
        spinUntil([&] { return controller->count() == 4 && !controller->loading(); }, 10000));
    EXPECT_EQ(findItems(page, QStringLiteral("albumTile")).size(), 4);
    // The covers come from the server through the cover cache.
    const auto covers = [&] {
        QList<CoverImageController *> list;
        for (QQuickItem *tile : findItems(page, QStringLiteral("albumTile")))
            list << tile->findChildren<CoverImageController *>();
        return list;
    };
    ASSERT_TRUE(spinUntil(
        [&] {
            const QList<CoverImageController *> all = covers();
            return all.size() == 4 && std::all_of(all.begin(), all.end(), [](auto *c) {
                return c->loaded() && !c->loading();
            });
        },
        10000))
        << covers().size();
    int pictures = 0;
    for (CoverImageController *c : covers())
        pictures += c->file() ? 1 : 0;
    EXPECT_GE(pictures, 2) << "the folder cover and the embedded one";
    QTest::qWait(100); // the pictures are drawn, only for the screenshot
    qml.screenshot(QStringLiteral("albums_supysonic"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}
