// The albums page: what it offers per server kind, its grid's geometry, its controller on a
// real library file of 250 albums (paging, search, filters, the stored sort order, the album
// menu's favourite), the reloads that fire while a page loads, failed loads, a genre the store
// cannot answer, and the page loaded for real (offscreen, no QML warning) with screenshots.
#include "core/i18n/app_locale.h"
#include "pages/library/albums/albums_page_controller.h"
#include "pages/library/albums/albums_page_rules.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/music_service_ext.h"
#include "store/tables/album_table.h"
#include "support/coro.h"
#include "support/qml_harness.h"

#include "support/song_library_fixture.h"
#include "views/covers/cover_image_controller.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_list_controller.h"
#include <QtQuickTest/quicktest.h>

#include <QAbstractItemModelTester>
#include <QCoroSignal>

#include <gtest/gtest.h>

namespace {

const QString kAlbumsPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/AlbumsPage.qml");

using T = MusicServerType;

// Album n of the generated library: every fifth a favourite, every 50th without a year, every
// 25th from n = 3 a live album, every tenth a single, album 7 a compilation of 120 songs.
Album albumOf(int n)
{
    // Numbers run from 0 to 249. The origin is the Navidrome server "srv", so a page over these
    // records offers both search and filters unless it is opened for a genre.
    Album a;
    a.setOrigin(T::navidrome, QStringLiteral("srv"));
    // Three digits with leading zeros make text order and number order agree, so sorting by name
    // puts al000 first. They also let a keyword pick a block of ten: "Album 00" matches 000 to
    // 009.
    a.id = QStringLiteral("al%1").arg(n, 3, 10, QLatin1Char('0'));
    a.title = QStringLiteral("Album %1").arg(n, 3, 10, QLatin1Char('0'))
        + (n % 25 == 3 ? QStringLiteral(" (live)") : QString());
    a.artists = QStringList{QStringLiteral("Artist %1").arg(n % 7)};
    // Albums 0, 50, 100, 150 and 200 keep no year at all. The others run from 1970 to 2024: album
    // 249 gives 1970 + 249 % 55 = 1970 + 29 = 1999.
    if (n % 50 != 0)
        a.year = 1970 + n % 55;
    a.coverArtId = a.id;
    // The three album types never overlap here: live albums are 3, 28, 53 up to 228, which are
    // never multiples of ten, and 7 is neither. That gives 10 live albums, 25 singles and 1
    // compilation, the counts the filter test expects.
    a.songCount = n == 7 ? 120 : (n % 10 == 0 ? 1 : 12);
    // One second apart, so no two albums tie and newest first is exactly al249, al248, down to
    // al000.
    a.createdTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(n);
    if (n % 5 == 0)
        a.starred = QDateTime(QDate(2024, 6, 1), QTime(0, 0)).addSecs(n);
    a.computeSortKeys();
    return a;
}

// Holds a page read until it is let go.
class Gate : public QObject
{
    Q_OBJECT
public:
    // The signal is not remembered: it releases only a read that is already waiting on it, so a
    // test must open the gate after the held read has begun.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// GoogleTest builds a new fixture for each test, so the constructor's steps run before every test
// body. The album rows are saved and the settings loaded by then, and a page controller created in
// the body can read both from the start.
class AlbumsPageTest : public ::testing::Test, public SongLibraryFixture
{
protected:
    AlbumsPageTest()
    {
        QList<AlbumRecord> albums;
        for (int n = 0; n < 250; ++n)
            albums << AlbumRecord::fromAlbum(albumOf(n));
        // Waits for the save to finish, since the pages count on all 250 rows being there at their
        // first read.
        wait(albumDao().saveAll(albums));
        // The preferences file is opened before the settings are loaded, as loading reads from it.
        // The sort order test repeats this pair of steps to act out a restart.
        parts.preferences->open(dir.filePath(QStringLiteral("prefs.json")));
        wait(parts.renewSettings().loadAll());
    }
    // Keeps the order of the rows, so comparing the result checks the sort order as well as which
    // albums are present.
    static QStringList ids(const AlbumsPageController &page)
    {
        QStringList list;
        for (const AlbumRecord &a : page.albums())
            list << a.album.id;
        return list;
    }
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
};

} // namespace

#include "albums_page_test.moc"

TEST(AlbumsPageRules, SearchFilterAndSortFollowTheServer)
{
    // One row per kind of server: `direct` and `genre` are inputs, `search` and `filter` the
    // expected answers. Subsonic loses both in direct mode, Audio Station in direct mode keeps
    // only the search, and Jellyfin opened for a genre offers neither even without direct mode. An
    // empty `server` means none is chosen.
    struct Case
    {
        std::optional<T> server;
        bool direct;
        bool genre;
        bool search;
        bool filter;
    } cases[] = {
        {std::nullopt, false, false, false, false},
        {T::subsonic, false, false, true, true},
        {T::subsonic, true, false, false, false},
        {T::audioStation, true, false, true, false},
        {T::navidrome, true, false, true, true},
        {T::jellyfin, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.server ? enumName(*c.server).toStdString() : "none")
            + (c.direct ? " direct" : ""));
        const SongPageServer s{c.server, c.direct};
        EXPECT_EQ(AlbumsPageRules::searchAvailable(s, c.genre), c.search);
        EXPECT_EQ(AlbumsPageRules::filterAvailable(s, c.genre), c.filter);
    }

    // Writes a menu as a list of labels with "~" before each disabled entry, so a single
    // comparison covers which entries exist, their order and their state.
    const auto menu = [](SongPageServer s, std::optional<ListFilter> current) {
        QStringList shown;
        for (const AlbumsPageRules::FilterMenuEntry &e : AlbumsPageRules::filterMenu(s, current))
            shown << (e.enabled ? QString() : QStringLiteral("~")) + e.label;
        return shown;
    };
    const ListFilter starred{FilterType::favorite, std::monostate{}};
    // With favourites as the current filter, "Starred" cannot be chosen again and "Clear Filter"
    // becomes available. Without a filter, as in the next two checks, clearing is disabled.
    EXPECT_EQ(menu({T::navidrome, true}, starred),
        (QStringList{"~Starred", "Filter by Rating", "~Filter by Decade", "~Filter by Album Type",
            "Clear Filter"}));
    // An entry can be missing or merely disabled: Jellyfin has no rating entry at all, while its
    // album type entry is listed but disabled in direct mode.
    EXPECT_EQ(menu({T::jellyfin, true}, std::nullopt),
        (QStringList{"Starred", "Filter by Decade", "~Filter by Album Type", "~Clear Filter"}));
    EXPECT_EQ(menu({T::audioStation, false}, std::nullopt),
        (QStringList{"Filter by Decade", "Filter by Album Type", "~Clear Filter"}));

    QStringList types;
    // Checked and enabled are separate here: "Live" is the current choice and can still be picked,
    // while the other two types are listed but disabled.
    for (const auto &o : AlbumsPageRules::albumTypeOptions(
             {T::emby, false}, ListFilter{FilterType::albumType, AlbumType::live}))
        types << (o.enabled ? QString() : QStringLiteral("~")) + o.label
                + (o.checked ? QStringLiteral("[x]") : QString());
    EXPECT_EQ(types, (QStringList{"Live[x]", "~Single & EP", "~Compilation"}));

    // Subsonic in direct mode serves three album lists; the current order is never offered.
    QStringList sorts;
    for (const auto &e : AlbumsPageRules::sortMenu({T::subsonic, true}, SortType::addTimeDesc))
        if (e.enabled)
            sorts << e.label;
    EXPECT_EQ(sorts, (QStringList{"Sort by Album Name", "Sort by Artist"}));
    // The size counts disabled entries too, so the current order is one of the eight.
    EXPECT_EQ(AlbumsPageRules::sortMenu({T::navidrome, false}, SortType::nameAsc).size(), 8);
}

TEST(AlbumsPageRules, GridGeometryAndTheAlbumsSongsPage)
{
    // The widths add up with a gap of 16 on both sides of every tile: 2 × 126 + 3 × 16 = 300, and
    // 8 × 107 + 9 × 16 = 1000. The loaded page is checked against the second pair.
    EXPECT_EQ(AlbumsPageRules::gridColumns(300), 2);
    EXPECT_DOUBLE_EQ(AlbumsPageRules::tileWidth(300), 126);
    EXPECT_EQ(AlbumsPageRules::gridColumns(1000), 8);
    EXPECT_DOUBLE_EQ(AlbumsPageRules::tileWidth(1000), 107);
    EXPECT_EQ(AlbumsPageRules::gridColumns(100), 1) << "a narrow window still shows a column";

    Album a = albumOf(1);
    a.albumArtists = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(AlbumsPageRules::albumArtistText(a), u"A/B");
    const PageInfo info = AlbumsPageRules::albumPageInfo(a);
    EXPECT_EQ(info.type, u"album");
    EXPECT_EQ(info.id, u"al001");
    EXPECT_EQ(info.pageSubTitle, u"year: 1971");
    // Album 50 is one of those without a year. The subtitle then says "Unknown", but a missing
    // title stays empty and gets no substitute text.
    Album untitled = albumOf(50);
    untitled.title.clear();
    EXPECT_EQ(AlbumsPageRules::albumPageInfo(untitled).pageSubTitle, u"year: Unknown");
    EXPECT_TRUE(AlbumsPageRules::albumPageInfo(untitled).pageTitle.isEmpty());

    const std::optional<RouteSettings> route = RouteTable::app().resolve(QStringLiteral("/albums"));
    ASSERT_TRUE(route);
    // This name is the part of `kAlbumsPageUrl` after "qml/", without the file ending, so the
    // route and the page loaded below are the same page.
    EXPECT_EQ(route->page, u"library/AlbumsPage");
}

// One controller goes through the whole life of the list, each step building on the state the last
// one left. `reloadNow` and `loadMoreNow` can be waited for, while `search`, `setFilter` and
// `chooseSort` only start a reload, so the test turns the event loop until the expected rows are
// in.
TEST_F(AlbumsPageTest, PagesSearchFiltersAndTheStoredSortOrder)
{
    AlbumsPageController page;
    // Stays attached to the model for the whole test and aborts at once if rows change without the
    // matching model signals, at any reload or appended page.
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(page.title(), u"Album");
    EXPECT_TRUE(page.searchAvailable());
    EXPECT_TRUE(page.filterAvailable());
    wait(page.reloadNow());
    ASSERT_EQ(page.count(), 100);
    EXPECT_EQ(page.albums().first().album.id, u"al249") << "newest first";
    EXPECT_TRUE(page.hasMore());
    // The pages bring 100, 100 and 50 albums. A further call after the last page must leave the
    // 250 rows as they are.
    wait(page.loadMoreNow());
    wait(page.loadMoreNow());
    EXPECT_EQ(page.count(), 250);
    EXPECT_FALSE(page.hasMore()) << "page 3 × 100 reaches the total";
    wait(page.loadMoreNow());
    EXPECT_EQ(page.count(), 250);
    const QModelIndex first = page.index(0);
    EXPECT_EQ(page.data(first, AlbumsPageController::TitleRole).toString(), u"Album 249");
    // From the generator: 249 % 7 = 4 gives the artist and 1970 + 249 % 55 = 1999 the year.
    EXPECT_EQ(page.data(first, AlbumsPageController::SubtitleRole).toString(), u"Artist 4 · 1999");

    // A keyword (title or artist), then a filter with it; each starts again at page 1.
    page.search(QStringLiteral("Album 00"));
    ASSERT_TRUE(spinUntil([&] { return page.count() == 10 && !page.loading(); }));
    // The keyword stays in force beside the filter. Of albums 000 to 009 only 0 and 5 are
    // favourites; had the keyword been dropped, all 50 favourites would be shown.
    page.setFilter(ListFilter{FilterType::favorite, std::monostate{}});
    ASSERT_TRUE(spinUntil([&] { return page.count() == 2 && !page.loading(); }));
    EXPECT_EQ(ids(page), (QStringList{"al005", "al000"}));
    page.search(QString());
    page.setFilter(ListFilter{FilterType::decade, DecadeRange::ofDecade(1980)});
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && page.count() > 0; }));
    // Both ends of the decade belong to it, and an album without a year must not pass the filter.
    for (const AlbumRecord &a : page.albums())
        EXPECT_TRUE(a.album.year && *a.album.year >= 1980 && *a.album.year <= 1989);
    const struct
    {
        AlbumType type;
        int count;
    } kinds[] = {{AlbumType::live, 10}, {AlbumType::track, 25}, {AlbumType::compilation, 1}};
    for (const auto &k : kinds) {
        // Each filter replaces the one before. As the three types share no album, filters that
        // added up would leave the list empty from the second round on.
        page.setFilter(ListFilter{FilterType::albumType, k.type});
        ASSERT_TRUE(spinUntil([&] { return !page.loading() && page.count() == k.count; }))
            << page.count();
    }
    page.setFilter(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && page.count() == 100; }));

    // The sort menu stores its order; choosing the current one does nothing.
    page.chooseSort(int(SortType::nameAsc));
    // Checked without turning the event loop: the setting must have changed by the time
    // `chooseSort` returns, while the reordered rows arrive later.
    EXPECT_EQ(parts.settings().sort.albumSortType, SortType::nameAsc);
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && ids(page).first() == u"al000"; }));
    QVariantList menu = page.sortMenuItems();
    ASSERT_EQ(menu.size(), 8);
    EXPECT_FALSE(menu.at(2).toMap().value("enabled").toBool()) << "the current order";
    EXPECT_TRUE(menu.at(2).toMap().value("checked").toBool());
    // Opening the file again and loading into renewed settings stands for a restart, so the new
    // controller's order has to come from what was written to disk.
    parts.preferences->open(dir.filePath(QStringLiteral("prefs.json")));
    wait(parts.renewSettings().loadAll());
    AlbumsPageController again;
    EXPECT_EQ(again.sortType(), SortType::nameAsc) << "kept across restarts";
}

// Two loads overlap on purpose. The read of page 2 is held at the gate, a search reloads the list
// meanwhile, and only then is the old read let go, so its answer comes after the newer one and
// must change nothing.
TEST_F(AlbumsPageTest, AReloadWhileAPageLoadsIsRunAndTheOlderAnswerDropped)
{
    AlbumsPageController page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The loader captures the gate and the flag by reference, so the test has to see the held read
    // through to its end, by way of `more->done`, before they go out of scope.
    Gate gate;
    bool holdPageTwo = true;
    // Takes the place of the page's own read and asks for the same pages of 100. The arguments
    // come by value because a coroutine goes on using them after it has been suspended, when the
    // caller's copies may be gone.
    page.setPageLoader(
        [&](std::shared_ptr<MusicService> service, QList<ListFilter> filters, bool force, qint64 n,
            SortType sort) -> QCoro::Task<PagedResult<AlbumRecord>> {
            // The flag is read once, when a read begins. Clearing it later lets new reads through
            // but does not release one that already waits; only the gate does.
            if (n == 2 && holdPageTwo)
                co_await qCoro(&gate, &Gate::opened);
            const QList<SortType> sorts{sort};
            co_return co_await MusicServiceExt::albumsExt(service, filters, force, n, sorts, 100);
        });
    wait(page.reloadNow());
    ASSERT_EQ(page.count(), 100);
    // Started but not waited for, as waiting here would never end: the read goes on only when the
    // gate opens further down.
    auto more = start(page.loadMoreNow());
    ASSERT_TRUE(page.loading());
    // Scrolling on asks for nothing while the page loads.
    page.loadMore();
    // The keyword's reload fires while page 2 is on its way: it runs and answers.
    holdPageTwo = false;
    page.search(QStringLiteral("Album 01"));
    ASSERT_TRUE(spinUntil([&] { return page.count() == 10; })) << page.count();
    // The newer load alone decides the busy state: it ends here although the old read is still
    // held.
    EXPECT_FALSE(page.loading());
    gate.open();
    // The old read must have finished before the rows are counted, otherwise the check would pass
    // without the late answer ever having come.
    ASSERT_TRUE(spinUntil([&] { return more->done; }));
    // Page 2 of the old list would have added 100 rows and made 110.
    EXPECT_EQ(page.count(), 10) << "the old list's page 2 is dropped";
    for (const AlbumRecord &a : page.albums())
        EXPECT_TRUE(a.album.title.startsWith(u"Album 01"));
    EXPECT_FALSE(page.loading());
}

// The loader throws inside its coroutine, yet waiting for `reloadNow` and `loadMoreNow` returns
// normally: the controller turns the exception into a status. With no rows that is
// `fullScreenError`; with rows already shown it is `error`, and the rows stay.
TEST_F(AlbumsPageTest, AFailedLoadEndsItsBusyStateWithTheLoadError)
{
    AlbumsPageController page;
    // Captured by reference, so flipping it switches the next load between failing and answering
    // without setting a new loader.
    bool failing = true;
    page.setPageLoader(
        [&](std::shared_ptr<MusicService> service, QList<ListFilter> filters, bool force, qint64 n,
            SortType sort) -> QCoro::Task<PagedResult<AlbumRecord>> {
            if (failing)
                throw std::runtime_error("database is locked");
            const QList<SortType> sorts{sort};
            co_return co_await MusicServiceExt::albumsExt(service, filters, force, n, sorts, 100);
        });
    wait(page.reloadNow());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::fullScreenError));
    EXPECT_EQ(page.count(), 0);
    // The footer's retry loads again.
    failing = false;
    wait(page.reloadNow());
    EXPECT_EQ(page.count(), 100);
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::idle));
    failing = true;
    wait(page.loadMoreNow());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::error));
    EXPECT_EQ(page.count(), 100);
    failing = false;
    wait(page.loadMoreNow());
    // A failed load must not move the page number on. Had it done so, this call would have fetched
    // page 3 with its 50 albums and shown 150.
    EXPECT_EQ(page.count(), 200) << "the failed page is asked again";
}

TEST_F(AlbumsPageTest, AGenreTheServerCannotAnswerGivesAnEmptyGridWithTheError)
{
    // The stand-in server answers no album lists: the store would answer every album.
    AlbumsPageController page;
    Genre genre;
    genre.itemId = QStringLiteral("Rock");
    genre.title = QString();
    // Setting a genre changes what the page offers before anything is loaded: search, filters and
    // the sort menu go away, and the order is by name whatever the settings hold.
    page.setGenre(genre);
    EXPECT_EQ(page.title(), u"Unknown Genre");
    EXPECT_FALSE(page.searchAvailable());
    EXPECT_FALSE(page.filterAvailable());
    EXPECT_FALSE(page.sortMenuShown());
    EXPECT_EQ(page.sortType(), SortType::nameAsc);
    wait(page.reloadNow());
    // An unfiltered answer from the store would give 100 rows here, albums that have nothing to do
    // with the genre.
    EXPECT_EQ(page.count(), 0);
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::fullScreenError));
    EXPECT_FALSE(page.loading());
}

TEST_F(AlbumsPageTest, TheAlbumMenuFavouriteWaitsForTheServer)
{
    AlbumsPageController page;
    wait(page.reloadNow());
    // Row 1 is al248 because the list is newest first, and 248 % 5 = 3 makes it no favourite,
    // hence "Add to Favorites". The caller owns the returned model and deletes it.
    ContextMenuModel *menu = page.albumMenu(1); // al248, no favourite
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (int row = 0; row < menu->rowCount(); ++row)
        labels << menu->data(menu->index(row), ContextMenuModel::LabelRole).toString();
    EXPECT_EQ(labels, (QStringList{"Play", "Add to Queue", "Add to Favorites", "", "Download"}));
    delete menu;

    // A copy, not a reference into the model: it keeps the old unstarred state for both attempts,
    // and its `_id` finds the stored row at the end.
    const AlbumRecord album = page.albums().at(1);
    service->accepting = false;
    EXPECT_FALSE(wait(page.setFavourite(album, true)));
    // A refused request leaves the row as it was; only a toast tells of the failure.
    EXPECT_FALSE(page.data(page.index(1), AlbumsPageController::StarredRole).toBool());
    EXPECT_EQ(toastTexts().last(), u"Operation failed");
    service->accepting = true;
    EXPECT_TRUE(wait(page.setFavourite(album, true)));
    EXPECT_TRUE(page.data(page.index(1), AlbumsPageController::StarredRole).toBool());
    // The refused attempt is in the list too: the server is asked each time, and the row and the
    // store change only once it agrees.
    EXPECT_EQ(service->calls, (QStringList{"star al248", "star al248"}));
    const std::optional<AlbumRecord> stored = wait(albumDao().findById(album._id));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->album.starred) << "the store follows";
}

TEST_F(AlbumsPageTest, TheMenuDownloadsTheWholeAlbumAndTheAlbumTypeDialogFilters)
{
    AlbumsPageController page;
    // "Album A" of the song library: its twelve songs are the album's.
    Album album = albumOf(1);
    // The id "al1" belongs to the song library; the generated albums have three digits, such as
    // "al001". The download finds its songs there and not among the 250 albums.
    album.id = QStringLiteral("al1");
    album.title = QStringLiteral("Album A");
    auto downloading = start(page.downloadAlbum(AlbumRecord::fromAlbum(album)));
    // The download task ends while its dialog is still open, so it does not wait for an answer.
    // The filter dialog below is different: its task ends only after the dialog closes.
    ASSERT_TRUE(spinUntil([&] { return downloading->done && dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->content()->view, u"DownloadDialog");
    EXPECT_EQ(dialogs->contentProperties().value("songs").value<QList<SongRecord>>().size(), 12);
    dialogs->close(QVariant());
    timers.fireAll();

    // The album-type dialog: its options, a disabled one refused, a chosen one applied.
    wait(page.reloadNow());
    auto filtering = start(page.showFilterDialog(AlbumsPageRules::FilterItem::albumType));
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->contentProperties().value("title").toString(), u"Filter by Album Type");
    const QVariantList options = dialogs->contentProperties().value("options").toList();
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options.at(1).toMap().value("label").toString(), u"Single & EP");
    // The dialog answers with a map holding the position in the options, counted from 0: "Live" is
    // 0, "Single & EP" 1 and "Compilation" 2. Album 7 with its 120 songs is the only match.
    dialogs->close(QVariantMap{{"index", 2}, {"value", 2}}); // "Compilation"
    ASSERT_TRUE(spinUntil([&] { return filtering->done; }));
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && page.count() == 1; }));
    EXPECT_EQ(page.albums().first().album.id, u"al007");
    EXPECT_TRUE(page.hasFilter());
    timers.fireAll();
}

// ---- The page loaded for real ----

TEST_F(AlbumsPageTest, ThePageShowsTheGridAndKeepsOnlyNearbyTilesBuilt)
{
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        SCOPED_TRACE(language);
        installAppTranslation(QString::fromLatin1(language));
        // Each language gets its own harness, so a warning counts against the language whose page
        // raised it.
        QmlHarness qml;
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QStringLiteral("/albums"));
        ASSERT_TRUE(route);
        QQuickItem *page = qml.showFilling(kAlbumsPageUrl,
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        // A width of 1000 gives the eight columns of 107 worked out in the geometry test.
        qml.window.resize(1000, 700);
        page->setSize(qml.window.size());
        qml.window.show();
        auto *controller = page->property("controller").value<AlbumsPageController *>();
        ASSERT_NE(controller, nullptr);
        // The test never asks for this load: the page starts it by itself when shown.
        ASSERT_TRUE(spinUntil([&] { return controller->count() == 100; }));
        QQuickItem *grid = findItem(page, QStringLiteral("albumGrid"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&qml.window)); // the grid has laid out its tiles
        EXPECT_EQ(grid->property("cellWidth").toDouble(), 107 + 16);
        EXPECT_EQ(int(grid->width() / grid->property("cellWidth").toDouble()), 8)
            << "eight columns";
        // At most the tiles in view and one screen above and below them are built (and load
        // their covers): rows on screen, twice as many more, and a partly shown row each way.
        const int screenRows
            = int(std::ceil(grid->height() / grid->property("cellHeight").toDouble()));
        // Worked example: if four rows fill the screen, 3 × 4 + 2 = 14 rows may be built, which is
        // 112 tiles of the 200 albums loaded later.
        const int bound = 8 * (3 * screenRows + 2);
        const int built = int(findItems(grid, QStringLiteral("albumTile")).size());
        EXPECT_GT(built, 8);
        EXPECT_LE(built, bound);
        qml.screenshot(QStringLiteral("albums_") + QString::fromLatin1(language));
        // A secondary click shows the album's menu; a click opens its songs page.
        QQuickItem *tile = findItems(grid, QStringLiteral("albumTile")).value(0);
        ASSERT_NE(tile, nullptr);
        // A point 50 by 50 inside the tile, turned into window coordinates because the simulated
        // clicks are sent to the window.
        const QPoint centre = tile->mapToScene(QPointF(50, 50)).toPoint();
        QTest::mouseClick(&qml.window, Qt::RightButton, Qt::NoModifier, centre);
        // The item that knows whether the menu is open is the tile's first child, so putting
        // another item before it in the tile breaks this lookup.
        QQuickItem *region = tile->childItems().value(0);
        ASSERT_NE(region, nullptr);
        ASSERT_TRUE(spinUntil([&] { return region->property("menuOpen").toBool(); }));
        qml.screenshot(QStringLiteral("albums_menu_") + QString::fromLatin1(language));
        // The menu has to be closed before the left click, so that the click reaches the tile and
        // not an open menu.
        QTest::keyClick(&qml.window, Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return !region->property("menuOpen").toBool(); }));
        // The first tile found need not be row 0, so the tile itself says which album the opened
        // page must show.
        const int row = tile->property("index").toInt();
        QTest::mouseClick(&qml.window, Qt::LeftButton, Qt::NoModifier, centre);
        ASSERT_TRUE(spinUntil(
            [&] { return router.get().currentMap().value("name").toString() == u"songs"; }));
        const QVariantMap info
            = router.get().currentMap().value("arguments").toMap().value("pageInfo").toMap();
        EXPECT_EQ(info.value("type").toString(), u"album");
        EXPECT_EQ(info.value("id").toString(), controller->albums().at(row).album.id);
        router.get().pop();
        // Done in one language only, because the menu entry is looked up by its English text.
        if (QLatin1String(language) == "en") {
            // The "Sort Method" menu: the current order checked and not offered again.
            QQuickItem *sortButton = findItem(page, QStringLiteral("sortMethodButton"));
            ASSERT_NE(sortButton, nullptr);
            const QPoint at
                = sortButton->mapToScene(QPointF(sortButton->width() / 2, sortButton->height() / 2))
                      .toPoint();
            QTest::mouseClick(&qml.window, Qt::LeftButton, Qt::NoModifier, at);
            QObject *menu = page->findChild<QObject *>(QStringLiteral("sortMenu"));
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }));
            QTest::qWait(100); // only for the picture (no check reads it)
            qml.screenshot(QStringLiteral("albums_sort_menu"));
            QQuickItem *byName = nullptr;
            // The search starts at the window's content item, since the entries of an open popup
            // are not children of the page.
            for (QQuickItem *item :
                findItems(qml.window.contentItem(), QStringLiteral("sortMenuItem")))
                if (item->property("text").toString() == u"Sort by Album Name")
                    byName = item;
            ASSERT_NE(byName, nullptr);
            QMetaObject::invokeMethod(byName, "triggered");
            EXPECT_EQ(parts.settings().sort.albumSortType, SortType::nameAsc);
            ASSERT_TRUE(spinUntil([&] {
                return !controller->loading() && controller->albums().first().album.id == u"al000";
            }));
            // The settings are shared by all four rounds, so the order goes back to newest first
            // for the next language.
            parts.settings().sort.albumSortType = SortType::addTimeDesc;
        }
        // Scrolled to the end: the next page comes; the tiles built stay bounded.
        grid->setProperty("contentY", grid->property("contentHeight").toDouble());
        // In eight columns 100 albums fill 13 rows, the last with four tiles, and 200 fill 25.
        // Reaching the end of the first 13 must bring the second page.
        ASSERT_TRUE(spinUntil([&] { return controller->count() == 200; })) << controller->count();
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&qml.window)); // the new rows' tiles are built
        EXPECT_LE(int(findItems(grid, QStringLiteral("albumTile")).size()), bound);
        EXPECT_LT(bound, controller->count()) << "not every tile of the grid";
        // Scrolled back up row by row, as a wheel does: every tile shown loads its own album's
        // cover; a tile the grid holds in its pool loads and keeps none.
        const double rowHeight = grid->property("cellHeight").toDouble();
        // One row at a time, with the layout finished after each step, so that tiles leaving at
        // the bottom can be used again for rows entering at the top.
        for (int step = 0; step < 2 * screenRows; ++step) {
            grid->setProperty("contentY", grid->property("contentY").toDouble() - rowHeight);
            ASSERT_TRUE(QQuickTest::qWaitForPolish(&qml.window));
        }
        for (QQuickItem *tile : findItems(grid, QStringLiteral("albumTile"))) {
            auto *cover = tile->findChild<CoverImageController *>();
            ASSERT_NE(cover, nullptr);
            SCOPED_TRACE(tile->property("itemId").toString().toStdString());
            if (!tile->isVisible()) {
                EXPECT_FALSE(cover->active());
                EXPECT_FALSE(cover->file());
                continue;
            }
            EXPECT_TRUE(cover->active());
            // A tile that is used again gets another album. A cover that kept the earlier id would
            // show the wrong picture under the right title.
            EXPECT_EQ(cover->itemId(), tile->property("itemId").toString());
        }
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete page;
        timers.fireAll();
    }
    // The translation holds for the whole application, and other tests compare English labels.
    installAppTranslation(QStringLiteral("en"));
}
