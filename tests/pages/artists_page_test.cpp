// The artists page: what it offers per server kind, its letter index, its controller on a real
// library file (search, filters, the details of the rows on screen only, the events that
// change its rows, the layout kept across runs), the artist links of songs and albums, the
// select-artist page's lists, and the pages loaded for real (offscreen, no QML warning).
#include "pages/library/artists/artist_songs_tab_controller.h"
#include "pages/library/artists/artists_page_controller.h"
#include "pages/library/artists/artists_page_rules.h"
#include "pages/library/artists/select_artist_controller.h"
#include "playback/audio_queue_manager.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/local_music.h"
#include "store/tables/artist_table.h"
#include "support/qml_harness.h"
#include "support/song_library_fixture.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_list_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using T = MusicServerType;

const QString kArtistsPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/ArtistsPage.qml");

// Runs the event loop until done() holds or ms milliseconds pass, and returns whether it held, so
// callers wrap it in ASSERT_TRUE. The condition is tested before any event is handled: a wait for
// "not loading" passes at once if the call before it has not yet reported loading.
bool settleArtists(const std::function<bool()> &done, int ms = 5000)
{
    return QTest::qWaitFor(done, ms);
}

// Artist n of the library: names from "Aa 0" on, the letters A..J, every third a favourite,
// artist 4 with an empty name ("#").
Artist artistOf(int n)
{
    Artist a;
    a.setOrigin(T::navidrome, QStringLiteral("srv"));
    // Padded to two digits, so artist 5 is "ar05"; the songs and the row lookups below use this
    // form.
    a.itemId = QStringLiteral("ar%1").arg(n, 2, 10, QLatin1Char('0'));
    // The letter repeats every ten artists: 0, 10 and 20 are "Aa 0", "Aa 10" and "Aa 20". Artist 4
    // loses its name, but 14 and 24 still stand under "E".
    const QChar letter(u'A' + n % 10);
    a.name = n == 4 ? QString() : QString(letter) + QStringLiteral("a %1").arg(n);
    a.indexLetter = artistIndexLetter(a.name);
    // Of the 30 stored artists this marks ten (0, 3, ... 27), the count expected under the
    // favourite filter.
    if (n % 3 == 0)
        a.starred = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    return a;
}

class ArtistsPageTest : public ::testing::Test, public SongLibraryFixture
{
protected:
    // Runs anew for each TEST_F, so the artists, songs and settings are in place before a test
    // creates its first controller, and a test may change them freely.
    ArtistsPageTest()
    {
        QList<ArtistRecord> artists;
        for (int n = 0; n < 30; ++n)
            artists << ArtistRecord::fromArtist(artistOf(n));
        wait(saveArtistRecords(artists));
        // Songs of "Aa 0" (ar00): two that agree by name; "Ba 1" (ar01): one, as album artist.
        QList<SongRecord> songs;
        // The third song names "ar01" only as album artist. The details expected later follow from
        // these rows: "ar00" has two songs and duplicates, "ar01" has one song and none.
        const struct
        {
            const char *id;
            const char *title;
            const char *artist;
            const char *albumArtist;
        } named[] = {{"n1", "Rain", "ar00", "ar00"}, {"n2", "Rain (Live)", "ar00", "ar00"},
            {"n3", "Sun", "ar20", "ar01"}};
        for (const auto &n : named) {
            SongRecord s = song(300, T::navidrome);
            s.id = QLatin1String(n.id);
            // The row key is derived from the id, so it has to be built after the id is replaced.
            // All three records start from the same song(300), and each needs a key of its own to
            // be stored as a separate row.
            s._id = defaultRowKey(s.serverType, s.serverId, s.id);
            s.title = QLatin1String(n.title);
            s.artistIds = {QLatin1String(n.artist)};
            s.albumArtistIds = {QLatin1String(n.albumArtist)};
            songs << s;
        }
        wait(saveSongRecords(songs));
        parts.preferences->open(dir.filePath(QStringLiteral("prefs.json")));
        wait(parts.renewSettings().loadAll());
    }
    // Names in list order; a test that cares only about which artists were found sorts them
    // itself.
    static QStringList names(const ArtistsPageController &page)
    {
        QStringList list;
        for (const ArtistRecord &a : page.artists())
            list << a.artist.name;
        return list;
    }
    // Looks a row up by item id, because the list is ordered by letter and not by artist number.
    // Returns -1 when the artist is not in the list. The result holds only until the rows are
    // reloaded.
    static int rowOf(const ArtistsPageController &page, const QString &itemId)
    {
        const QList<ArtistRecord> all = page.artists();
        for (int row = 0; row < all.size(); ++row)
            if (all.at(row).artist.itemId == itemId)
                return row;
        return -1;
    }
};

} // namespace

TEST(ArtistsPageRules, OffersBySeverKind)
{
    using C = ArtistsPageRules::FilterControl;
    // Search and filter are decided separately: audioStation offers search without a filter, and a
    // direct subsonic connection loses both, while navidrome and emby keep both with the direct
    // flag set. Without a server kind nothing is offered.
    const struct
    {
        std::optional<T> kind;
        bool direct;
        bool search;
        C control;
    } cases[] = {
        {std::nullopt, false, false, C::none},
        {T::subsonic, false, true, C::menu},
        {T::subsonic, true, false, C::none},
        {T::navidrome, true, true, C::menu},
        {T::plex, false, true, C::menu},
        {T::jellyfin, false, true, C::favouriteToggle},
        {T::emby, true, true, C::favouriteToggle},
        {T::audioStation, false, true, C::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind ? enumName(*c.kind).toStdString() : "none");
        const SongPageServer s{c.kind, c.direct};
        EXPECT_EQ(ArtistsPageRules::searchAvailable(s), c.search);
        EXPECT_EQ(ArtistsPageRules::filterControl(s), c.control);
    }
}

TEST(ArtistsPageRules, FilterMenuAndFavouriteToggle)
{
    using F = ArtistsPageRules::FilterItem;
    const QList<ArtistsPageRules::FilterMenuEntry> none = ArtistsPageRules::filterMenu({});
    // The nine entries are the favourite entry, the rating title, "Unrated", one to five stars,
    // and the clear entry. For the star rows the rating is the index less 2, so row 4 gives 2 and
    // row 7 gives 5.
    ASSERT_EQ(none.size(), 9);
    EXPECT_EQ(none.first().item, F::starred);
    EXPECT_TRUE(none.first().enabled);
    EXPECT_FALSE(none.at(1).enabled) << "the rating title";
    EXPECT_EQ(none.at(2).label, QStringLiteral("Unrated"));
    EXPECT_EQ(none.at(7).label, QStringLiteral("5 Stars"));
    EXPECT_FALSE(none.last().enabled) << "nothing to clear";
    EXPECT_EQ(ArtistsPageRules::filterOf(none.at(4)), (ListFilter{FilterType::stars, qint64(2)}));
    const std::optional<ListFilter> favourite = ArtistsPageRules::filterOf(none.first());
    // The value is dereferenced in the keyword check at the end, so the test must stop here if it
    // is empty.
    ASSERT_TRUE(favourite);
    const QList<ArtistsPageRules::FilterMenuEntry> starred
        = ArtistsPageRules::filterMenu(favourite);
    // The active favourite entry is disabled and the clear entry enabled. Choosing the favourite
    // entry a second time is therefore not how the menu removes the filter; the toggle below does
    // that for the servers that have it.
    EXPECT_FALSE(starred.first().enabled);
    EXPECT_TRUE(starred.last().enabled);
    // The toggle alternates between no filter and the favourite filter; a rating filter clears.
    EXPECT_EQ(ArtistsPageRules::toggledFavourite({}), favourite);
    EXPECT_EQ(ArtistsPageRules::toggledFavourite(favourite), std::nullopt);
    EXPECT_EQ(
        ArtistsPageRules::toggledFavourite(ListFilter{FilterType::stars, qint64(0)}), std::nullopt);
    // A keyword of blanks is no keyword; a keyword goes as typed.
    EXPECT_TRUE(ArtistsPageRules::loadFilters({}, QStringLiteral("  ")).isEmpty());
    // The order is part of the result: the chosen filter comes first, then the keyword. Blanks
    // matter only when deciding whether there is a keyword at all; they are not trimmed from one
    // that has other characters.
    EXPECT_EQ(ArtistsPageRules::loadFilters(favourite, QStringLiteral(" a ")),
        (QList<ListFilter>{*favourite, ListFilter{FilterType::keyword, QStringLiteral(" a ")}}));
}

TEST(ArtistsPageRules, LettersPlaceholdersAndTheJump)
{
    QList<ArtistRecord> artists;
    // The rows are deliberately not in letter order: they give Z, #, L, A, Z, #, Z. The index has
    // to sort these letters and drop repeats, while the jump has to find the first matching row.
    // The empty name and the one starting with a digit share "#", and "zoo" counts as "Z".
    for (const char *name : {"Zed", "", "李明", "Abba", "曾一", "4 Non Blondes", "zoo"}) {
        Artist a;
        a.name = QString::fromUtf8(name);
        a.indexLetter = artistIndexLetter(a.name);
        artists << ArtistRecord::fromArtist(a);
    }
    // Pinyin initials for Chinese names (曾 as a surname is "Z"), "#" first.
    EXPECT_EQ(ArtistsPageRules::indexLetters(artists), (QStringList{"#", "A", "L", "Z"}));
    EXPECT_EQ(ArtistsPageRules::firstRowOfLetter(artists, QStringLiteral("Z")), 0);
    EXPECT_EQ(ArtistsPageRules::firstRowOfLetter(artists, QStringLiteral("L")), 2);
    EXPECT_EQ(ArtistsPageRules::firstRowOfLetter(artists, QStringLiteral("#")), 1);
    // A letter without artists leads to row 0, not to -1. The result alone cannot tell this from a
    // letter whose first artist really is in row 0, as "Z" is here.
    EXPECT_EQ(ArtistsPageRules::firstRowOfLetter(artists, QStringLiteral("Q")), 0);
    EXPECT_EQ(ArtistsPageRules::placeholderOf({}), QStringLiteral("#"));
    EXPECT_EQ(ArtistsPageRules::placeholderOf(QStringLiteral("李明")), QStringLiteral("李"));
    // The emoji takes two QChars in a QString, so the placeholder must be cut by whole character;
    // taking the first QChar would leave half a surrogate pair.
    EXPECT_EQ(ArtistsPageRules::placeholderOf(QString::fromUtf8("😀x")), QString::fromUtf8("😀"));
    // Row 10 of 64-high rows under a 64-high header lands 60 below the top; a grid counts lines.
    EXPECT_EQ(ArtistsPageRules::jumpOffset(10, 64, 64), 64 + 640 - 60);
    EXPECT_EQ(ArtistsPageRules::jumpOffset(10, 150, 64, 4), 64 + 2 * 150 - 60);
    // 16 + 0 - 60 would be -44; the offset stops at 0 so that the view is not scrolled above its
    // start.
    EXPECT_EQ(ArtistsPageRules::jumpOffset(0, 64, 16), 0);
}

TEST_F(ArtistsPageTest, LoadsSearchesAndFiltersTheStoredArtists)
{
    ArtistsPageController page;
    // Checks the model's signals and indexes through every later load, so it is attached before
    // the first one. Being declared after the page, it is also destroyed before it.
    QAbstractItemModelTester tester(&page);
    wait(page.reloadNow());
    ASSERT_EQ(page.count(), 30);
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::noMoreLoad));
    EXPECT_EQ(page.letters().first(), QStringLiteral("#"));
    EXPECT_EQ(page.letters().size(), 11); // "#" and A..J
    EXPECT_EQ(
        page.data(page.index(0), ArtistsPageController::PlaceholderRole), QStringLiteral("#"));
    // The row before the first "J" must be an "I", which shows both that the rows are grouped by
    // letter and that the lookup returns the first of its group.
    const int j = page.rowOfLetter(QStringLiteral("J"));
    EXPECT_EQ(page.artists().at(j).artist.indexLetter, QStringLiteral("J"));
    EXPECT_EQ(page.artists().at(j - 1).artist.indexLetter, QStringLiteral("I"));
    EXPECT_EQ(page.title(), QStringLiteral("Artists"));
    page.setAlbumArtist(true);
    EXPECT_EQ(page.title(), QStringLiteral("Album Artist"));
    page.setAlbumArtist(false);

    // Each name has "a " before its number, so "a 2" matches artist 2 and artists 20 to 29, eleven
    // in all. "Ca 12" is not among them. The wait that follows needs loading to be reported by the
    // time search() returns.
    page.search(QStringLiteral("a 2"));
    ASSERT_TRUE(settleArtists([&] { return !page.loading(); }));
    QStringList found = names(page);
    found.sort();
    EXPECT_EQ(found,
        (QStringList{"Aa 20", "Ba 21", "Ca 2", "Ca 22", "Da 23", "Ea 24", "Fa 25", "Ga 26", "Ha 27",
            "Ia 28", "Ja 29"}));
    page.search({});
    // The count is part of the condition, so the test goes on only once the full list has replaced
    // the eleven found artists.
    ASSERT_TRUE(settleArtists([&] { return !page.loading() && page.count() == 30; }));
    // The argument is an index into the filter menu: 0 is the favourite entry and 8 the clear
    // entry.
    page.chooseFilterItem(0); // "Starred"
    EXPECT_EQ(page.filterKind(), QStringLiteral("favorite"));
    ASSERT_TRUE(settleArtists([&] { return !page.loading(); }));
    EXPECT_EQ(page.count(), 10);
    page.chooseFilterItem(0); // disabled now: nothing changes
    page.chooseFilterItem(8); // "Clear Filter"
    ASSERT_TRUE(settleArtists([&] { return !page.loading(); }));
    EXPECT_FALSE(page.hasFilter());
    EXPECT_EQ(page.count(), 30);
}

TEST_F(ArtistsPageTest, OnlyRowsStillOnScreenAfterTheDelayGetTheirDetails)
{
    ArtistsPageController page;
    // The page takes ownership of the timer, and the raw pointer stays usable while the page keeps
    // it. With a timer fired by hand the test decides when the delay ends, without waiting in real
    // time.
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer *delay = timer.get();
    page.setDetailTimer(std::move(timer));
    wait(page.reloadNow());
    const int aa0 = rowOf(page, QStringLiteral("ar00"));
    const int ba1 = rowOf(page, QStringLiteral("ar01"));
    const int other = rowOf(page, QStringLiteral("ar02"));
    ASSERT_GE(aa0, 0);
    // Shown, then scrolled away before the wait ends: no details.
    page.setDisplayedRows(other, other);
    ASSERT_TRUE(delay->isActive());
    EXPECT_EQ(delay->delayMs(), ArtistsPageController::detailDelayMs);
    // Each call replaces the rows on screen. When the timer fires, the latest range counts, so
    // only ba1 is asked for although three rows were shown in turn.
    page.setDisplayedRows(aa0, aa0);
    page.setDisplayedRows(ba1, ba1);
    delay->fire();
    // hasDuplicates() has three states: empty until the details have arrived, then true or false.
    // That makes it the sign that a row's details were loaded.
    ASSERT_TRUE(settleArtists([&] { return page.hasDuplicates(ba1).has_value(); }));
    EXPECT_EQ(page.data(page.index(ba1), ArtistsPageController::SongCountRole), 1);
    EXPECT_EQ(page.hasDuplicates(ba1), false);
    EXPECT_FALSE(page.hasDuplicates(aa0).has_value());
    EXPECT_FALSE(page.hasDuplicates(other).has_value());
    // Both on screen: only the one not loaded yet is asked for.
    page.setDisplayedRows(aa0, aa0);
    // The range includes both ends and runs from the lower row to the higher one, hence min and
    // max. Rows between the two artists are on screen as well.
    page.setDisplayedRows(std::min(aa0, ba1), std::max(aa0, ba1));
    delay->fire();
    ASSERT_TRUE(settleArtists([&] { return page.hasDuplicates(aa0).has_value(); }));
    EXPECT_EQ(page.data(page.index(aa0), ArtistsPageController::SongCountRole), 2);
    EXPECT_EQ(page.hasDuplicates(aa0), true);
    // A reload keeps what was learnt: the rows come back with their details.
    wait(page.reloadNow());
    // The row is looked up again, since a row number from before the reload need not still belong
    // to the same artist.
    EXPECT_EQ(page.hasDuplicates(rowOf(page, QStringLiteral("ar00"))), true);
    // Row 0 is the artist without a name, which was in none of the earlier ranges. One such row is
    // enough to start the delay, even if a neighbour already has its details.
    page.setDisplayedRows(0, 2);
    EXPECT_TRUE(delay->isActive()) << "rows 0..2 have not been loaded";
}

TEST_F(ArtistsPageTest, ChangedArtistsReplaceTheirRowsAndDeletedSongsReloadInPlace)
{
    ArtistsPageController page;
    wait(page.reloadNow());
    // The row number is used again after the rename: a changed artist is replaced where it stands,
    // and the list is not sorted again.
    const int row = rowOf(page, QStringLiteral("ar05"));
    ArtistRecord changed = page.artists().at(row);
    changed.artist.rating = 4;
    changed.artist.name = QStringLiteral("Fa 5 renamed");
    appEventBus().fire(SongsChangedEvent{std::nullopt, changed});
    // artistOf() sets no rating, so a rating in this row means that the event has been handled.
    ASSERT_TRUE(settleArtists([&] { return page.artists().at(row).artist.rating.has_value(); }));
    EXPECT_EQ(page.artists().at(row).artist.name, QStringLiteral("Fa 5 renamed"));
    EXPECT_EQ(page.artists().at(row).artist.rating, 4);
    // An artist the list does not hold, and an event without an artist: nothing changes.
    const QList<ArtistRecord> before = page.artists();
    ArtistRecord stranger = changed;
    // Only the item id differs from the record in the list, so a match on any other field would
    // wrongly put the stranger into that row.
    stranger.artist.itemId = QStringLiteral("elsewhere");
    appEventBus().fire(SongsChangedEvent{std::nullopt, stranger});
    appEventBus().fire(SongsChangedEvent{QList<SongRecord>{}, std::nullopt});
    // No change is expected, so there is no condition to wait for; pending events are handled once
    // before the lists are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.artists(), before);
    // Deleted songs: the list stays on screen until the new answer replaces it.
    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    appEventBus().fire(SongsDeletedEvent{{QStringLiteral("n1")}});
    // Loading has to be seen to start first. Waiting only for it to end could pass before the
    // event was handled, with the old rows still in place.
    ASSERT_TRUE(settleArtists([&] { return page.loading(); }));
    EXPECT_EQ(page.count(), 30);
    ASSERT_TRUE(settleArtists([&] { return !page.loading(); }));
    EXPECT_EQ(page.count(), 30);
    // One reset means that the new rows replaced the old ones in a single step; clearing the list
    // before the answer came would add a second.
    EXPECT_EQ(resets.size(), 1) << "emptied first";
}

TEST_F(ArtistsPageTest, TheLayoutIsSharedAndKeptAcrossRuns)
{
    ArtistsPageController artists;
    ArtistsPageController albumArtists;
    albumArtists.setAlbumArtist(true);
    EXPECT_FALSE(artists.grid());
    // Only the first controller is switched. The second sees the change because the layout is not
    // kept per controller, nor separately for artists and album artists.
    artists.toggleLayout();
    EXPECT_TRUE(albumArtists.grid());
    wait(parts.renewSettings().loadAll());
    // A controller created after the settings were loaded again can know the layout only from what
    // was stored.
    EXPECT_TRUE(ArtistsPageController().grid());
}

TEST(MusicKitProviderLinks, IdsAndNamesByLinkKind)
{
    SongRecord song;
    // The third id is empty and has no name beside it; it must not become a link. "a1" is both
    // artist and album artist, so the combined list has to name it once.
    song.artistIds = {QStringLiteral("a1"), QStringLiteral("a2"), QString()};
    song.artists = {QStringLiteral("One"), QStringLiteral("Two")};
    song.albumArtistIds = {QStringLiteral("a1"), QStringLiteral("a3")};
    song.albumArtists = {QStringLiteral("One"), QStringLiteral("Three")};
    AlbumRecord album;
    album.album.artistIds = {QStringLiteral("b1")};
    album.album.artists = {QStringLiteral("Bee")};
    album.album.albumArtistIds = {QStringLiteral("a3")};
    album.album.albumArtists = {QStringLiteral("Three")};
    using L = MusicKitProvider::LinkLists;
    const struct
    {
        bool withSong;
        bool withAlbum;
        // Selects the source: true takes the album artists, false the artists, and no value takes
        // the artists followed by the album artists not yet listed.
        std::optional<bool> only;
        L lists;
    } cases[] = {
        {true, false, std::nullopt, L{{"a1", "a2", "a3"}, {"One", "Two", "Three"}}},
        {true, false, true, L{{"a1", "a3"}, {"One", "Three"}}},
        {true, false, false, L{{"a1", "a2"}, {"One", "Two"}}},
        {false, true, std::nullopt, L{{"b1", "a3"}, {"Bee", "Three"}}},
        {false, true, true, L{{"a3"}, {"Three"}}},
        {false, false, std::nullopt, L{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withSong << c.withAlbum << c.only.has_value());
        EXPECT_EQ(MusicKitProvider::linkLists(c.withSong ? std::optional(song) : std::nullopt,
                      c.withAlbum ? std::optional(album) : std::nullopt, c.only),
            c.lists);
    }
    // The album's own album artists come before the song's. Without an album the song's album
    // artists are joined with "/", then its artists if there are none, and with neither record the
    // name is empty.
    EXPECT_EQ(MusicKitProvider::fallbackName(song, album), QStringLiteral("Three"));
    EXPECT_EQ(MusicKitProvider::fallbackName(song, std::nullopt), QStringLiteral("One/Three"));
    song.albumArtists.clear();
    EXPECT_EQ(MusicKitProvider::fallbackName(song, std::nullopt), QStringLiteral("One/Two"));
    EXPECT_EQ(MusicKitProvider::fallbackName(std::nullopt, std::nullopt), QString());
    // The route object carries the record whole.
    Artist a = artistOf(7);
    // These fields are empty in artistOf(), so they are filled to show that they survive the way
    // into the route object and back.
    a.songCount = 12;
    a.artistImageUrl = QStringLiteral("http://127.0.0.1/a.jpg");
    a.rating = 3;
    const ArtistRecord record = ArtistRecord::fromArtist(a);
    EXPECT_EQ(MusicKitProvider::artistFromRouteObject(MusicKitProvider::artistRouteObject(record)),
        record);
    // A map without an artist gives no record at all, which lets a caller tell it from an artist
    // with empty fields.
    EXPECT_EQ(MusicKitProvider::artistFromRouteObject(QVariantMap{}), std::nullopt);
}

TEST_F(ArtistsPageTest, TheSongsTabStoresItsPlayModeAndSelectsAll)
{
    // Set before the tab is created, so the tab starts from a known mode that is not shuffle.
    parts.settings().playMode.artistSong = PlayMode::one;
    ArtistSongsTabController tab;
    tab.setArtist(ArtistRecord::fromArtist(artistOf(0)), false);
    EXPECT_EQ(tab.songList()->pageInfo().type, QStringLiteral("artist_song"));
    EXPECT_EQ(tab.songList()->pageInfo().id, QStringLiteral("ar00"));
    // Mode one reads "Play All"; the button switches to shuffle, stored for later lists.
    EXPECT_FALSE(tab.shuffle());
    tab.switchPlayMode();
    EXPECT_TRUE(tab.shuffle());
    EXPECT_EQ(parts.settings().playMode.artistSong, PlayMode::shuffle);
    // The check before this reads the live settings; the one after it reads them loaded again,
    // which shows that the mode was really stored.
    wait(parts.renewSettings().loadAll());
    EXPECT_EQ(parts.settings().playMode.artistSong, PlayMode::shuffle);
    tab.setPlayMode(int(PlayMode::all));
    EXPECT_EQ(parts.settings().playMode.artistSong, PlayMode::all);

    // The list holds the two songs stored for "ar00", so the count and the total agree.
    wait(tab.songList()->reload());
    ASSERT_EQ(tab.songList()->count(), 2);
    EXPECT_EQ(tab.songList()->totalCount(), 2);
    tab.songList()->toggleMultiSelect();
    tab.songList()->selectAll();
    EXPECT_TRUE(tab.songList()->isAllSelected());
    // With every song selected, selectAll() works as a toggle and clears the selection.
    tab.songList()->selectAll();
    EXPECT_EQ(tab.songList()->selectedCount(), 0);
}

TEST_F(ArtistsPageTest, ThePageLoadsAsListAndGridWithItsIndex)
{
    // Declared before the harness and so destroyed after it: the QML that uses the theme is gone
    // before the theme is.
    Registered<Theme> theme{nullptr};
    QmlHarness qml;
    const std::optional<RouteSettings> route
        = RouteTable::app().resolve(QStringLiteral("/albumArtists"));
    ASSERT_TRUE(route);
    EXPECT_EQ(route->page, QStringLiteral("library/ArtistsPage"));
    QQuickItem *page = qml.showFilling(kArtistsPageUrl,
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // The list creates rows only for a visible area, so the window and the page need a size before
    // rows can be expected.
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    // The page creates its controller itself, so the test reads it from the property and can
    // replace the timer only after the page has loaded.
    auto *controller = page->property("controller").value<ArtistsPageController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->albumArtist());
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer *delay = timer.get();
    controller->setDetailTimer(std::move(timer));
    ASSERT_TRUE(settleArtists([&] { return controller->count() == 30 && !controller->loading(); }));
    ASSERT_TRUE(
        settleArtists([&] { return !findItems(page, QStringLiteral("artistRow")).isEmpty(); }));
    // The list reports its rows on screen; after the delay they get their counts.
    ASSERT_TRUE(settleArtists([&] { return delay->isActive(); }));
    EXPECT_EQ(controller->displayedRows().first(), 0);
    delay->fire();
    ASSERT_TRUE(settleArtists([&] { return controller->hasDuplicates(1).has_value(); }));
    qml.screenshot(QStringLiteral("artists_list"));
    // The letter "C": its first artist lands 60 below the top of the list.
    auto *list = findItem(page, QStringLiteral("artistList"));
    ASSERT_NE(list, nullptr);
    // Parameters of a QML function are passed as QVariant, so the letter is wrapped in one for the
    // call to find the function.
    QMetaObject::invokeMethod(page, "jumpTo", Q_ARG(QVariant, QStringLiteral("C")));
    const int c = controller->rowOfLetter(QStringLiteral("C"));
    // One "#" row, three "A" and three "B" rows come first, so "C" starts at row 7. It must lie
    // far enough down for the offset not to be cut off at 0.
    ASSERT_GT(c, 3);
    int atTop = -1;
    // indexAt() takes content coordinates, so the scroll position is added. Points 61 and 59 below
    // the top lie on either side of the expected edge at 60: the first hits the "C" row, the
    // second the row before it.
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, atTop), Q_ARG(qreal, 20),
        Q_ARG(qreal, list->property("contentY").toReal() + 61));
    EXPECT_EQ(atTop, c);
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, atTop), Q_ARG(qreal, 20),
        Q_ARG(qreal, list->property("contentY").toReal() + 59));
    EXPECT_EQ(atTop, c - 1);
    controller->toggleLayout();
    ASSERT_TRUE(
        settleArtists([&] { return !findItems(page, QStringLiteral("artistTile")).isEmpty(); }));
    qml.screenshot(QStringLiteral("artists_grid"));
    controller->toggleLayout();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    // The page goes while the theme and the harness still exist. The timers are fired afterwards,
    // so whatever was still pending runs with the page already gone.
    delete page;
    timers.fireAll();
}

TEST(MusicKitProviderLinks, EachArtistOpensAPageOfItsOwn)
{
    Registered<Router> router{nullptr};
    // Depths are compared with this starting value, so the test does not depend on how many pages
    // the router begins with.
    const int home = router.get().depth();
    const ArtistRecord one = ArtistRecord::fromArtist(artistOf(1));
    const ArtistRecord two = ArtistRecord::fromArtist(artistOf(2));
    MusicKitProvider::openArtistInfo(one);
    MusicKitProvider::openArtistInfo(two);
    ASSERT_EQ(router.get().depth(), home + 2) << "the second artist opens over the first";
    // The record travels as the "extra" of the route's arguments; reading its id from the current
    // route shows which artist is on top.
    EXPECT_EQ(
        router.get().currentMap().value("arguments").toMap().value("extra").toMap().value("itemId"),
        two.artist.itemId);
    // The artist on top asked again keeps its page.
    MusicKitProvider::openArtistInfo(two);
    EXPECT_EQ(router.get().depth(), home + 2);
}

TEST_F(ArtistsPageTest, TheArtistPageShowsTheArtistHandedOver)
{
    Registered<Theme> theme{nullptr};
    QmlHarness qml;
    const ArtistRecord artist = ArtistRecord::fromArtist(artistOf(0));
    // The id is part of the path, while the record itself is handed over beside it as the route
    // object.
    const std::optional<RouteSettings> route = RouteTable::app().resolve(
        QStringLiteral("/artist_info?id=ar00"), MusicKitProvider::artistRouteObject(artist));
    ASSERT_TRUE(route);
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/ArtistInfoPage.qml"),
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.resize(800, 600);
    page->setSize(qml.window.size());
    qml.window.show();
    QQuickItem *name = findItem(page, QStringLiteral("artistInfoName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Aa 0"));
    ASSERT_TRUE(
        settleArtists([&] { return !findItems(page, QStringLiteral("artistSongRow")).isEmpty(); }));
    qml.screenshot(QStringLiteral("artist_songs"));
    // The left header collapses from 310 to 110 as the side scrolls: 50 of 200 leaves 3/4.
    QQuickItem *header = findItem(page, QStringLiteral("artistInfoHeader"));
    QQuickItem *side = findItem(page, QStringLiteral("artistInfoSide"));
    ASSERT_TRUE(header && side);
    EXPECT_EQ(header->height(), 310);
    // Measured before scrolling, as the full width that the collapsed one is compared with.
    const qreal fullPicture = findItem(page, QStringLiteral("artistInfoPicture"))->width();
    // The header loses one unit of height per unit scrolled: 310 - 50 = 260. The picture shrinks
    // by the share of the 200 used up, (200 - 50) / 200 = 0.75. Bindings update at once, so no
    // wait is needed.
    side->setProperty("contentY", 50);
    EXPECT_EQ(header->height(), 260);
    EXPECT_DOUBLE_EQ(
        findItem(page, QStringLiteral("artistInfoPicture"))->width(), fullPicture * 0.75);
    // 400 is past the 200 available, so the header stays at its smallest height instead of falling
    // to -90.
    side->setProperty("contentY", 400);
    EXPECT_EQ(header->height(), 110);
    side->setProperty("contentY", 0);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}
