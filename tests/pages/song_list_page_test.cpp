// The songs page: its route for every list kind, the page model on a real 250-song library
// (play mode and sort order per kind, kept across restarts; search, filters, the menu and the
// album's favourite and rating), and the page loaded for real (offscreen, no QML warning) with
// screenshots of each kind, the header collapsed and expanded, the search row and the dialogs.
#include "pages/library/songs/song_page_controller.h"
#include "pages/library/songs/song_page_rules.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "support/coro.h"
#include "support/qml_harness.h"
#include "support/song_library_fixture.h"
#include "views/songs/song_page_source.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Tests the songs page at three depths: the rules as plain functions, the page controller on a
// stored library without a window, and the QML page in an offscreen window. A PageInfo names the
// list to show; locationOf turns it into a /songs address, which the route table resolves into the
// arguments the page is opened with. The fixture supplies the store, a service whose answers the
// tests set, the dialog host and a clock moved by hand. Where a dialog is answered, the coroutine
// is started, the open dialog awaited and answered, and then the coroutine's end awaited.
const QString kSongListPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/SongListPage.qml");
const QString kOverlayUrl = QStringLiteral("qrc:/Tonvale/Views/qml/DialogOverlay.qml");

// Sets the four fields most lists need; a test that wants the playlist flags or the comment sets
// them on the result.
PageInfo pageOf(const QString &type, const QString &id = {}, const QString &title = {},
    const QString &subtitle = {})
{
    PageInfo info;
    info.type = type;
    info.id = id;
    info.pageTitle = title;
    info.pageSubTitle = subtitle;
    return info;
}

// Each value is encoded in full, so the "&" of the id "pl 1&2" stays inside it. QMap hands its
// keys out in sorted order, so equal infos give equal locations.
QString locationOf(const PageInfo &info)
{
    QUrlQuery query;
    const QMap<QString, QString> values = info.toQuery();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    return QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded);
}

// Clicks the middle of an item, mapped to scene coordinates because the window knows nothing of
// the item's own. The pointer is moved there first, as a real one would be. On a null item the
// ASSERT leaves only this function, and the caller goes on.
void clickItem(QQuickWindow &window, QQuickItem *item)
{
    ASSERT_NE(item, nullptr);
    const QPoint centre
        = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(&window, centre);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
}

// Joins gtest's fixture with the song library, whose members the tests use as their own. The theme
// is created after both bases and destroyed before them.
class SongListPageTest : public ::testing::Test, public SongLibraryFixture
{
protected:
    Registered<Theme> theme{nullptr};
};

} // namespace

// Sends each kind out as a location and compares what comes back as a whole PageInfo, so one lost
// field is enough to fail. The texts hold spaces, Chinese and characters with a meaning in an
// address, and the last case is an empty PageInfo.
TEST(SongsRoute, EveryKindRoundTripsThroughTheSongsRoute)
{
    PageInfo playlist = pageOf(QStringLiteral("song_list"), QStringLiteral("pl 1&2"),
        QStringLiteral("Road Trip / 公路"), QStringLiteral("Created at: 3 days ago"));
    // Only this case sets the flags and the comment, so it alone shows that they survive the trip.
    playlist.isSmartPlaylist = true;
    playlist.playlistVisible = true;
    playlist.playlistComment = QStringLiteral("100% = fine?");
    const PageInfo cases[] = {
        pageOf(QStringLiteral("all_music"), {}, QStringLiteral("Songs")),
        pageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A"),
            QStringLiteral("year: 1999")),
        playlist,
        pageOf(QStringLiteral("folder"), {}, QStringLiteral("Root folder")),
        pageOf(QStringLiteral("folder"), QStringLiteral("srv_default_/Music"),
            QStringLiteral("Music")),
        pageOf(QStringLiteral("starred_music"), {}, QStringLiteral("Favorite Songs")),
        pageOf(QStringLiteral("local_music"), {}, QStringLiteral("Local")),
        pageOf(QStringLiteral("suggest"), QStringLiteral("2025-01-01 abc123xyz"),
            QStringLiteral("Daily Recommended"), QStringLiteral("2025-01-01")),
        PageInfo{},
    };
    for (const PageInfo &info : cases) {
        SCOPED_TRACE(info.type.toStdString() + " " + info.id.toStdString());
        const std::optional<RouteSettings> route = RouteTable::app().resolve(locationOf(info));
        ASSERT_TRUE(route);
        EXPECT_EQ(route->page, u"library/SongListPage");
        EXPECT_EQ(route->pageKey, route->location) << "two lists never share a page";
        SongPageController page;
        page.open(PageInfo{}, false); // a page shows the list it was opened with
        SongPageController opened;
        // The map is the form in which the page receives its info, so the trip is checked both
        // ways: from map to PageInfo and back to the same map.
        opened.setPageInfoMap(route->arguments.value(QStringLiteral("pageInfo")).toMap());
        EXPECT_EQ(opened.info(), info);
        EXPECT_EQ(opened.pageInfoMap(), route->arguments.value(QStringLiteral("pageInfo")).toMap());
    }
    // Flags are set only by the exact text "true".
    const std::optional<RouteSettings> loose = RouteTable::app().resolve(
        QStringLiteral("/songs?type=song_list&isSmartPlaylist=True&playlistVisible=1"));
    ASSERT_TRUE(loose);
    SongPageController page;
    page.setPageInfoMap(loose->arguments.value(QStringLiteral("pageInfo")).toMap());
    EXPECT_FALSE(page.info().isSmartPlaylist);
    EXPECT_FALSE(page.info().playlistVisible);
}

TEST(SongPageRules, SearchFilterAndSortFollowTheKindAndTheServer)
{
    using T = MusicServerType;
    // Rows are best read in pairs: all_music on Subsonic loses its filter and sort in direct mode,
    // while local_music in direct mode has all three. The first row has no server configured and
    // offers nothing.
    struct Case
    {
        const char *type;
        std::optional<T> server;
        bool direct;
        bool search;
        bool filter;
        bool sort;
    } cases[] = {
        {"all_music", std::nullopt, false, false, false, false},
        {"song_list", T::navidrome, false, false, false, true},
        {"song_list", T::plex, false, false, false, false},
        {"song_list", T::subsonic, true, false, false, false},
        {"all_music", T::subsonic, false, true, true, true},
        {"all_music", T::subsonic, true, true, false, false},
        {"starred_music", T::subsonic, true, false, false, false},
        {"local_music", T::subsonic, true, true, true, true},
        {"all_music", T::audioStation, true, false, true, true},
        {"starred_music", T::audioStation, true, false, false, true},
        {"folder", T::jellyfin, true, true, false, true},
        {"album", T::plex, true, true, true, false},
        {"suggest", T::navidrome, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.direct ? " direct" : ""));
        const SongPageServer s{c.server, c.direct};
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(SongPageRules::searchEnabled(type, s), c.search);
        EXPECT_EQ(SongPageRules::filterButtonShown(type, s), c.filter);
        EXPECT_EQ(SongPageRules::sortMethodAllowed(type, s), c.sort);
    }
}

TEST(SongPageRules, TheFilterMenuAndItsDialogs)
{
    const SongPageServer navidrome{MusicServerType::navidrome, true};
    // With this filter set, "Starred" is expected disabled and "Clear Filter" enabled; the
    // Jellyfin menu below has no filter set and expects the reverse.
    const std::optional<ListFilter> favourite = ListFilter{FilterType::favorite, std::monostate{}};
    // A leading "~" marks a disabled entry, so one comparison covers the labels, their order and
    // their state.
    QStringList shown;
    for (const SongPageRules::FilterMenuEntry &e :
        SongPageRules::filterMenu(QStringLiteral("all_music"), navidrome, favourite))
        shown << (e.enabled ? QString() : QStringLiteral("~")) + e.label;
    EXPECT_EQ(shown,
        (QStringList{"~Starred", "~Multiple Versions", "Filter by Rating", "~Filter by Decade",
            "Filter by File Type", "Clear Filter"}));
    // Jellyfin has no rating entry; decades are its own.
    shown.clear();
    for (const SongPageRules::FilterMenuEntry &e : SongPageRules::filterMenu(
             QStringLiteral("all_music"), {MusicServerType::jellyfin, true}, std::nullopt))
        shown << (e.enabled ? QString() : QStringLiteral("~")) + e.label;
    EXPECT_EQ(shown,
        (QStringList{"Starred", "~Multiple Versions", "Filter by Decade", "~Filter by File Type",
            "~Clear Filter"}));

    // The year is passed in, so the result does not hang on the day of the run. 2025 gives 2020 as
    // the newest decade and six entries reach back to 1970, which puts the checked 2000 at index
    // 2.
    const QList<SongPageRules::FilterOption> decades = SongPageRules::decadeOptions(
        2025, ListFilter{FilterType::decade, DecadeRange::ofDecade(2000)});
    ASSERT_EQ(decades.size(), 6);
    EXPECT_EQ(decades.first().label, u"2020 Decade");
    EXPECT_EQ(decades.last().label, u"1970 Decade");
    EXPECT_TRUE(decades.at(2).checked);
    EXPECT_EQ(decades.at(2).filter.decade(), DecadeRange::ofDecade(2000));
    // Runs from five stars down to one and ends with "Unrated" as 0, so index 2 holds 3 and index
    // 4 holds 1.
    const QList<SongPageRules::FilterOption> ratings = SongPageRules::ratingOptions(std::nullopt);
    ASSERT_EQ(ratings.size(), 6);
    EXPECT_EQ(ratings.at(2).filter.integer(), 3);
    EXPECT_EQ(ratings.at(4).label, u"1 Stars");
    EXPECT_EQ(ratings.last().label, u"Unrated");
    EXPECT_EQ(ratings.last().filter.integer(), 0);
    QStringList types;
    for (const SongPageRules::FilterOption &o : SongPageRules::fileTypeOptions(std::nullopt))
        types << o.label;
    EXPECT_EQ(types.join(u','), u"AAC,APE,FLAC,M4A,MP3,MP4,OGG,OPUS,WAV,WMA");
}

TEST(SongPageRules, SortOptionsPerKindAndServer)
{
    using T = MusicServerType;
    // Appends "[x]" to the order in force, which is trackAsc in every call, so a single list shows
    // both the choices and the checked one.
    const auto labels = [](const char *type, std::optional<T> server) {
        QStringList list;
        for (const SongPageRules::SortOption &o :
            SongPageRules::sortOptions(QString::fromLatin1(type), server, SortType::trackAsc))
            list << o.label + (o.checked ? QStringLiteral("[x]") : QString());
        return list;
    };
    EXPECT_EQ(labels("album", T::navidrome),
        (QStringList{"Sort by Add Time", "Sort by Add Time Descending", "Sort by Track Number[x]",
            "Sort by Song Name", "Sort by Song Name Descending"}));
    EXPECT_EQ(labels("album", T::audioStation).size(), 3);
    EXPECT_TRUE(labels("starred_music", T::navidrome).contains(u"Sort by Star Time"));
    EXPECT_FALSE(labels("starred_music", T::jellyfin).contains(u"Sort by Star Time"));
    EXPECT_EQ(labels("all_music", std::nullopt).size(), 9) << "Subsonic when none is configured";
    EXPECT_EQ(
        SongPageRules::sortOptions(QStringLiteral("song_list"), T::navidrome, {}).first().sort,
        SortType::idAsc);
    // The root folder has an empty id but still gets a key, "folder=", whereas a genre gives an
    // empty key even with an id.
    EXPECT_EQ(SongPageRules::sourceKey(QStringLiteral("folder"), {}), u"folder=");
    EXPECT_EQ(queryPair(pageOf(QStringLiteral("folder"))), u"folder");
    EXPECT_EQ(SongPageRules::sourceKey(QStringLiteral("genre"), QStringLiteral("g")), u"");
}

// A restart is played by opening the same preferences file again and renewing the settings, after
// the first controllers have gone out of scope.
TEST_F(SongListPageTest, ThePlayModeOfEachKindIsKeptAcrossRestarts)
{
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    parts.preferences->open(path);
    // Must finish before a page is opened, because open takes the play mode of its kind from the
    // loaded settings.
    wait(parts.renewSettings().loadAll());
    {
        SongPageController album;
        album.open(
            pageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")),
            false);
        EXPECT_FALSE(album.shuffle());
        // The choice must reach both the controller's own flag and the list that does the playing.
        album.switchPlayMode(int(PlayMode::shuffle));
        EXPECT_TRUE(album.shuffle());
        EXPECT_EQ(album.songList()->playMode(), PlayMode::shuffle);
        // A kind without a stored mode keeps all.
        SongPageController genre;
        genre.open(pageOf(QStringLiteral("genre"), QStringLiteral("g1")), false);
        genre.switchPlayMode(int(PlayMode::shuffle));
        EXPECT_FALSE(genre.shuffle());
        // Sort orders are kept per kind as well.
        album.setSortType(SortType::nameDesc);
    }
    // The next start reads the preferences file again.
    parts.preferences->open(path);
    wait(parts.renewSettings().loadAll());
    SongPageController again;
    // A different album on purpose: what was kept belongs to the kind, not to the album al1.
    again.open(pageOf(QStringLiteral("album"), QStringLiteral("al2")), false);
    EXPECT_TRUE(again.shuffle());
    EXPECT_EQ(again.sortType(), SortType::nameDesc);
    SongPageController songs;
    songs.open(pageOf(QStringLiteral("all_music")), false);
    EXPECT_FALSE(songs.shuffle()) << "other kinds keep their own";
}

TEST_F(SongListPageTest, SearchFilterSortAndRefreshReloadFromPageOne)
{
    SongPageController page;
    page.open(pageOf(QStringLiteral("all_music"), {}, QStringLiteral("Songs")), false);
    SongListController *list = page.songList();
    wait(list->reload());
    // One page of the 250 songs; the count is of rows loaded, not of songs in the library.
    ASSERT_EQ(list->count(), 100);
    page.search(QStringLiteral("Song 01"));
    // The keyword leaves the ten songs s010 to s019.
    ASSERT_TRUE(spinUntil([&] { return list->count() == 10; }));
    page.setFilter(ListFilter{FilterType::favorite, std::monostate{}});
    // The filter is added to the keyword and does not replace it: only two of the library's
    // favourites lie among those ten songs.
    ASSERT_TRUE(spinUntil([&] { return list->count() == 2; }));
    EXPECT_TRUE(page.hasFilter());

    // The sort dialog: choosing an order stores it and reloads.
    auto sorting = start(page.showSortDialog());
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->content()->view, u"OptionListSheet");
    EXPECT_EQ(
        dialogs->contentProperties().value("title").toString(), u"Please Select Sorting Method");
    const QVariantList options = dialogs->contentProperties().value("options").toList();
    ASSERT_EQ(options.size(), 9);
    EXPECT_EQ(options.at(1).toMap().value("trailing").toString(), u"check") << "newest first";
    // Takes the place of the user's click. The map is the sheet's answer, and 4 is the fifth
    // option counted from zero.
    dialogs->close(QVariantMap{{"index", 4}, {"value", 4}}); // "Sort by Song Name Descending"
    ASSERT_TRUE(spinUntil([&] { return sorting->done; }));
    EXPECT_EQ(parts.settings().sort.allSongSortType, SortType::nameDesc);
    // Still two rows, so the keyword and the filter outlast the change of order; s015 is the later
    // of the two by name and now comes first.
    ASSERT_TRUE(spinUntil([&] { return list->count() == 2 && list->song(0).id == u"s015"; }));

    // A refresh drops the keyword and the filter.
    wait(page.refresh());
    EXPECT_EQ(list->count(), 100);
    EXPECT_FALSE(page.hasFilter());
    EXPECT_TRUE(page.searchText().isEmpty());
}

TEST_F(SongListPageTest, RefreshingTheFavouritesShowsOnlyWhatTheServerStillStars)
{
    QList<Song> starred;
    // The server is made to star only these two songs while the store marks fifty, so the refresh
    // has to take marks away and not just set some.
    for (int n : {5, 10}) {
        // Copies only the Song part of the stored record, as an answer from a server holds none of
        // the store's own fields.
        Song s = static_cast<const Song &>(stored.at(n));
        starred << s;
    }
    service->starredSongs = starred;
    SongPageController page;
    page.open(pageOf(QStringLiteral("starred_music"), {}, QStringLiteral("Favorite Songs")), false);
    // A plain reload shows what the store holds; it is the refresh further down that brings in the
    // service's list.
    wait(page.songList()->reload());
    ASSERT_EQ(page.songList()->totalCount(), 50) << "the store's marks";
    wait(page.refresh());
    QStringList ids;
    for (const SongRecord &song : page.songList()->songs())
        ids << song.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"s005", "s010"}));
    // The dropped marks are gone from the store too.
    const std::optional<SongRecord> dropped
        = wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("s015")));
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->starred);
}

// Has the service first refuse and then accept, to show that the album on the page changes only
// once the server has agreed.
TEST_F(SongListPageTest, TheMenuFollowsTheKindAndTheAlbumFavouriteWaitsForTheServer)
{
    Album album;
    album.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
    album.id = QStringLiteral("al1");
    album.title = QStringLiteral("Album A");
    album.year = 1999;
    album.rating = 2;
    album.albumArtists = QStringList{QStringLiteral("Artist 0"), QStringLiteral("Artist 1")};
    wait(albumDao().save(AlbumRecord::fromAlbum(album)));
    // The album is in the store and in the service, so both know the same one before the page
    // loads its model.
    service->album = album;
    SongPageController page;
    page.open(
        pageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")), false);
    // The second line, the artists and the rating checked below all come from the album loaded
    // here.
    wait(page.loadModel());
    ASSERT_TRUE(page.album());
    EXPECT_EQ(page.secondLine(), u"1999");
    EXPECT_EQ(page.albumArtists(), u"Artist 0/Artist 1");
    EXPECT_TRUE(page.showRating());
    EXPECT_EQ(page.ratingStars(), 2.0);
    QStringList labels;
    for (const QVariant &item : page.menuItems())
        labels << item.toMap().value("label").toString();
    EXPECT_EQ(labels,
        (QStringList{
            "Add to Favorites", "Download All", "Sort Method", "Export Playlist", "Delete File"}));

    // Refused: the album stays as it was, "Operation failed".
    service->accepting = false;
    // Rating and star are separate optional arguments: without the second, only a rating is sent,
    // as the recorded calls below confirm.
    wait(page.rateOrStarAlbum(4, std::nullopt));
    EXPECT_EQ(page.ratingStars(), 2.0);
    wait(page.runActionNow(SongPageController::Action::favourite));
    EXPECT_FALSE(page.album()->album.starred);
    EXPECT_EQ(toastTexts().last(), u"Operation failed");
    // Both requests did go out, so the unchanged album is the result of the refusal and not of a
    // call that was never made.
    EXPECT_EQ(service->calls, (QStringList{"rate al1 4", "star al1"}));
    // Accepted: the new rating shows.
    service->accepting = true;
    wait(page.rateOrStarAlbum(4, std::nullopt));
    EXPECT_EQ(page.ratingStars(), 4.0);
    EXPECT_FALSE(page.busy());

    SongPageController songs;
    songs.open(
        pageOf(QStringLiteral("song_list"), QStringLiteral("pl1"), QStringLiteral("Road Trip")),
        false);
    // No model is loaded for this playlist, so the menu has to come from the page's kind and the
    // server. Here a trailing "~" marks a disabled entry.
    labels.clear();
    for (const QVariant &item : songs.menuItems())
        labels << item.toMap().value("label").toString()
                + (item.toMap().value("enabled").toBool() ? QString() : QStringLiteral("~"));
    EXPECT_EQ(labels,
        (QStringList{"Add to Favorites~", "Download All", "Sort Method", "Edit Playlist",
            "Import Playlist", "Export Playlist", "Delete Playlist", "Delete File"}));
    EXPECT_TRUE(songs.refreshable());
    EXPECT_EQ(songs.menuHeaderSubtitle(), u"Tap to refresh");
}

// Sets the collapsed state by hand, as there is no view here; on the loaded page it follows the
// scroll position.
TEST_F(SongListPageTest, TheToolbarTitleFollowsTheCollapsedHeader)
{
    SongPageController folder;
    folder.open(pageOf(QStringLiteral("folder"), {}, QStringLiteral("Root folder")), false);
    EXPECT_EQ(folder.toolbarTitle(), u"Folders");
    folder.setCollapsed(true);
    EXPECT_EQ(folder.toolbarTitle(), u"Root folder");
    SongPageController album;
    album.open(
        pageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A")), false);
    EXPECT_FALSE(album.hasCover()) << "nothing loaded yet: the default picture";
    // Each kind is named for what it is; the page title shows once the header is away.
    const struct
    {
        const char *type;
        const char *title;
    } kinds[] = {{"all_music", "Songs"}, {"album", "Album"}, {"song_list", "Playlist"},
        {"starred_music", "Favorites"}, {"local_music", "Local"}, {"folder", "Folders"},
        {"genre", "Genres"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.type);
        // A new controller for each kind, so the collapsed state set at the end of one round does
        // not reach the next.
        SongPageController page;
        page.open(
            pageOf(QString::fromLatin1(k.type), QStringLiteral("x"), QStringLiteral("Its Title")),
            false);
        EXPECT_EQ(page.toolbarTitle(), QString::fromUtf8(k.title));
        page.setCollapsed(true);
        EXPECT_EQ(page.toolbarTitle(), u"Its Title");
    }
}

// ---- The page loaded for real ----

TEST_F(SongListPageTest, ALongToolbarTitleShowsWholeWhereThereIsRoom)
{
    QmlHarness qml;
    QQuickItem *bar = qml.show(QStringLiteral("qrc:/Tonvale/Shell/qml/PageToolbar.qml"),
        {{QStringLiteral("title"), QStringLiteral("Lista de reproducción")}});
    ASSERT_NE(bar, nullptr) << qml.warningText().toStdString();
    bar->setWidth(800);
    // Draws a frame first, because the text knows its width, and whether it was cut off, only
    // after it has been laid out.
    qml.grab();
    QQuickItem *title = findItem(bar, QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->property("truncated").toBool()) << title->width();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete bar;
}

// Each kind goes through the same pass: open by its route, wait for its rows, check where the
// header and the action bar stand, take a picture. The all_music pass goes on through collapse,
// search, both dialogs and multi-select, and each of these steps starts from the state the one
// before it left.
TEST_F(SongListPageTest, EachKindOfPageWithItsHeaderSearchRowAndDialogs)
{
    struct Case
    {
        const char *shot;
        PageInfo info;
        // Rows after the first load, so the full library counts one page of 100 and the smaller
        // lists count all they have.
        int rows;
    } cases[] = {
        {"songs_all", pageOf(QStringLiteral("all_music"), {}, QStringLiteral("Songs")), 100},
        {"songs_album",
            pageOf(QStringLiteral("album"), QStringLiteral("al1"), QStringLiteral("Album A"),
                QStringLiteral("year: 1999")),
            12},
        {"songs_playlist",
            pageOf(QStringLiteral("song_list"), QStringLiteral("pl1"),
                QStringLiteral("<b>Road</b> Trip"), QStringLiteral("Created at: 3 days ago")),
            30},
        {"songs_folder", pageOf(QStringLiteral("folder"), {}, QStringLiteral("Root folder")), 20},
        {"songs_favourites",
            pageOf(QStringLiteral("starred_music"), {}, QStringLiteral("Favorite Songs")), 50},
        {"songs_local", pageOf(QStringLiteral("local_music"), {}, QStringLiteral("Local")), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        // The harness collects the QML warnings, so a new one for each case ties a warning to the
        // kind that raised it.
        QmlHarness qml;
        const std::optional<RouteSettings> route = RouteTable::app().resolve(locationOf(c.info));
        ASSERT_TRUE(route);
        QQuickItem *page = qml.showFilling(kSongListPageUrl,
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        // The dialogs are drawn by this overlay; without it a dialog would be open in the host,
        // but there would be no option item to click.
        QQuickItem *overlay = qml.showFilling(kOverlayUrl);
        ASSERT_NE(overlay, nullptr) << qml.warningText().toStdString();
        qml.window.show(); // laid out from its first frame, as in the app
        auto *controller = page->property("controller").value<SongPageController *>();
        ASSERT_NE(controller, nullptr);
        SongListController *list = controller->songList();
        ASSERT_TRUE(spinUntil([&] { return list->count() == c.rows; })) << list->count();
        QQuickItem *view = findItem(page, QStringLiteral("songRows"));
        ASSERT_NE(view, nullptr);
        // It opens under its header, the action bar below it.
        ASSERT_TRUE(spinUntil([&] {
            // A list view's content need not begin at 0, since its origin can shift with the
            // header and the rows. The top is where contentY equals originY.
            return view->property("contentY").toDouble() == view->property("originY").toDouble();
        }));
        EXPECT_FALSE(controller->collapsed());
        // Right below the header, which is 152 high; once the header has scrolled away the same
        // bar is expected at 0.
        EXPECT_EQ(findItem(page, QStringLiteral("songActionBar"))->y(), 152);
        qml.screenshot(QString::fromLatin1(c.shot));
        // A playlist's name is the server's text: shown as written, never as markup.
        EXPECT_TRUE(richTextsUnder(page).isEmpty())
            << richTextsUnder(page).join(u'|').toStdString();
        // Of the kinds in this table only the playlist has no search row.
        EXPECT_EQ(findItem(page, QStringLiteral("searchRow"))->isVisible(),
            QLatin1String(c.info.type.toLatin1()) != "song_list");

        if (c.info.type == u"all_music") {
            // Collapsed: the header scrolled away, the action bar pinned, the page title above.
            view->setProperty("keepTop", false); // as when the user scrolls
            // Well past the header's 152, so the view does not come to rest on the edge where it
            // collapses.
            view->setProperty("contentY", view->property("originY").toDouble() + 400);
            ASSERT_TRUE(spinUntil([&] { return controller->collapsed(); }));
            // For this kind the toolbar's name and the page title are the same word, so the text
            // reads alike before and after the collapse.
            EXPECT_EQ(page->property("title").toString(), u"Songs");
            EXPECT_EQ(findItem(page, QStringLiteral("songActionBar"))->y(), 0);
            qml.screenshot(QStringLiteral("songs_all_collapsed"));
            view->setProperty("contentY", view->property("originY").toDouble());
            ASSERT_TRUE(spinUntil([&] { return !controller->collapsed(); }));
            EXPECT_EQ(page->property("title").toString(), u"Songs");

            // The search row with a keyword.
            controller->search(QStringLiteral("Song 01"));
            ASSERT_TRUE(spinUntil([&] { return list->count() == 10; }));
            qml.screenshot(QStringLiteral("songs_search"));

            // The sort dialog and the rating filter dialog.
            auto sorting = start(controller->showSortDialog());
            ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
            QTest::qWait(DialogHost::kAnimationMs + 150); // only for the picture
            qml.screenshot(QStringLiteral("songs_sort_dialog"));
            // The names count from zero, so this is the fifth row, the song name in descending
            // order. The click goes through the window, so it also tests the sheet's own answer.
            clickItem(qml.window, findItem(overlay, QStringLiteral("option_4")));
            ASSERT_TRUE(spinUntil([&] { return sorting->done; }));
            EXPECT_EQ(parts.settings().sort.allSongSortType, SortType::nameDesc);
            // The ten hits of the search remain, and s019, the last of them by name, now leads.
            ASSERT_TRUE(spinUntil([&] {
                return list->count() == 10 && list->song(0).id == u"s019";
            })) << list->count();
            // Lets the closed sheet finish what it left pending on the manual clock before the
            // next dialog is opened.
            timers.fireAll();
            auto filtering = start(controller->showFilterDialog(SongPageRules::FilterItem::rating));
            ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
            QTest::qWait(DialogHost::kAnimationMs + 150); // only for the picture
            qml.screenshot(QStringLiteral("songs_filter_dialog"));
            // The user's click on "Unrated" answers the sheet.
            clickItem(qml.window, findItem(overlay, QStringLiteral("option_5")));
            ASSERT_TRUE(spinUntil([&] { return filtering->done; }));
            timers.fireAll();
            // "Unrated" is a filter for zero stars, which is not the same as having no filter.
            EXPECT_EQ(controller->filter(), (ListFilter{FilterType::stars, qint64(0)}));
            // None of the ten hits has a rating, so this filter keeps them all.
            ASSERT_TRUE(spinUntil([&] { return list->count() == 10; }));

            // Multi-select puts the selection bar into the music bar's place.
            list->toggleMultiSelect();
            list->toggleRow(0);
            QTest::qWait(100); // only for the picture (no check reads it)
            qml.screenshot(QStringLiteral("songs_multi_select"));
            list->toggleMultiSelect();
        }
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete overlay;
        delete page;
        // The hosts and their clock belong to the fixture and go on into the next kind, so each
        // pass has to clear up after itself.
        timers.fireAll();
    }
}

// A position set by a script (a fling, a jump) crosses the header's edge one frame at a time and
// in jumps, through pages that load on the way: the header collapses and comes back with no
// QML warning.
TEST_F(SongListPageTest, AScriptedScrollCollapsesTheHeaderWithoutAWarning)
{
    QmlHarness qml;
    const PageInfo info = pageOf(QStringLiteral("all_music"), {}, QStringLiteral("Songs"));
    const std::optional<RouteSettings> route = RouteTable::app().resolve(locationOf(info));
    ASSERT_TRUE(route);
    QQuickItem *page = qml.showFilling(kSongListPageUrl,
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.show();
    auto *controller = page->property("controller").value<SongPageController *>();
    ASSERT_NE(controller, nullptr);
    SongListController *list = controller->songList();
    ASSERT_TRUE(spinUntil([&] { return list->count() == 100; }));
    QQuickItem *view = findItem(page, QStringLiteral("songRows"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        return view->property("contentY").toDouble() == view->property("originY").toDouble();
    }));
    view->setProperty("keepTop", false);
    // Reads originY anew for each step, because it can move while rows are laid out, and draws a
    // frame so that the header can react before the next position is set.
    const auto moveTo = [&](double offset) {
        view->setProperty("contentY", view->property("originY").toDouble() + offset);
        qml.grab(); // one frame
    };
    // Frame by frame across the edge (152) and back.
    for (double offset = 0; offset <= 320; offset += 8)
        moveTo(offset);
    // Steps of 8 land exactly on the edge, 19 * 8 = 152, and go on to 320, more than twice the
    // header's height.
    EXPECT_TRUE(controller->collapsed());
    for (double offset = 320; offset >= 0; offset -= 8)
        moveTo(offset);
    EXPECT_FALSE(controller->collapsed());
    // Jumps down to the end, where the next pages load, and back to the top.
    const auto end = [&] { return view->property("contentHeight").toDouble() - view->height(); };
    // From 100 rows to 250 takes two more pages, of 100 and 50 rows; each jump to the end sets off
    // the next one.
    while (list->count() < 250) {
        moveTo(end());
        // The end must not be measured again while a page is still on its way. The ASSERT also
        // leaves the loop if a load never finishes.
        ASSERT_TRUE(
            spinUntil([&] { return list->status() != PagedListStatus::loadingMoreBusying; }));
    }
    moveTo(end());
    EXPECT_TRUE(controller->collapsed());
    moveTo(0);
    EXPECT_FALSE(controller->collapsed());
    // One jump from the top straight across the edge, with no frame in between, must collapse the
    // header too.
    moveTo(500);
    EXPECT_TRUE(controller->collapsed());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}

// Every entry of a playlist page's menu reaches its action: the dialog it asks with, the page it
// opens; each dialog is dismissed and nothing more happens.
TEST_F(SongListPageTest, EveryEntryOfAPlaylistPageMenuReachesItsAction)
{
    // Editing a playlist opens another page, so this test needs a router registered; it is gone
    // again when the test ends.
    Registered<Router> router{nullptr};
    SongPageController page;
    page.open(
        pageOf(QStringLiteral("song_list"), QStringLiteral("pl1"), QStringLiteral("Road Trip")),
        false);
    wait(page.songList()->reload());
    QStringList reached;
    for (const QVariant &entry : page.menuItems()) {
        const QVariantMap item = entry.toMap();
        // "Add to Favorites" is disabled for this playlist, which is why seven of the eight
        // entries appear in the result.
        if (!item.value("enabled").toBool())
            continue;
        const QString label = item.value("label").toString();
        // Kept for comparison: an action that opens a page shows only in a changed location.
        const QString before = router->location();
        auto run = start(page.runActionNow(SongPageController::Action(item.value("key").toInt())));
        // Ends at the first sign of life: the action is done, a dialog is open or the location has
        // changed. Firing the timers on every turn moves on whatever waits for the manual clock. A
        // timeout is not reported here, but it leaves the outcome empty and so fails the final
        // comparison.
        spinUntil([&] {
            timers.fireAll();
            return run->done || dialogs->isOpen() || router->location() != before;
        });
        QString outcome;
        if (dialogs->isOpen() && dialogs->content()) {
            // The view name and the title have to be read before close() dismisses the dialog.
            const QVariantMap properties = dialogs->content()->properties;
            outcome = dialogs->content()->view + QLatin1Char(' ')
                + properties.value("title").toString();
            dialogs->close();
        } else if (router->location() != before) {
            // Cuts the query off, so only the path of the page is compared.
            outcome = QStringLiteral("route ") + router->location().section(u'?', 0, 0);
            // Goes back to where the entry started, so the next one begins from the same location.
            router->pop();
        }
        // An action whose dialog was closed without an answer must still come to its end, and must
        // do so before the next entry is started.
        EXPECT_TRUE(spinUntil([&] {
            timers.fireAll();
            return run->done;
        })) << label.toStdString();
        reached << label + QStringLiteral(": ") + outcome;
    }
    // The lines follow the order of the menu. The download dialog has no title to show, so its
    // line ends in a blank.
    EXPECT_EQ(reached,
        (QStringList{"Download All: DownloadDialog ",
            "Sort Method: OptionListSheet Please Select Sorting Method",
            "Edit Playlist: route /playlists/edit", "Import Playlist: ConfirmDialog Info",
            "Export Playlist: ConfirmDialog Export Playlist", "Delete Playlist: ConfirmDialog Tips",
            "Delete File: ConfirmDialog Warning"}));
}
