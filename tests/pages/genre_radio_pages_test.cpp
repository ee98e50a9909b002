// The rules of the genres and radio pages: the tile columns and gradients, where a genre
// opens on each server kind, the once-only genre tip of Jellyfin and Emby servers, and which
// station addresses may leave for the player or the browser.
#include "core/bloc/user_tips_bloc.h"
#include "pages/library/genres/genre_detail_controller.h"
#include "pages/library/genres/genre_partition_tip.h"
#include "pages/library/genres/genres_page_controller.h"
#include "pages/library/radio/radio_page_controller.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/song_library_fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Loads without a server. The second genre has no title, which brings the page to its fallback
// text while the id g2 can still be followed.
QCoro::Task<QList<Genre>> twoGenres(std::shared_ptr<MusicService>)
{
    co_return QList<Genre>{Genre(MusicServerType::subsonic, QStringLiteral("srv"),
                               QStringLiteral("g1"), QStringLiteral("Rock")),
        Genre(MusicServerType::subsonic, QStringLiteral("srv"), QStringLiteral("g2"), QString())};
}

QCoro::Task<QList<Genre>> failingGenres(std::shared_ptr<MusicService>)
{
    // The co_return below is never reached, but it makes the function a coroutine. The exception
    // is therefore kept in the task and appears where the page awaits it, not at the call.
    throw std::runtime_error("server down");
    co_return QList<Genre>{};
}

} // namespace

TEST(GenresPageRules, ColumnsOf160AndGradientsInTheThemesRange)
{
    // Whole tiles of 160 are counted and the rest is dropped: 480 holds exactly 3, 479 falls one
    // short and holds 2. A width below one tile gives 0 and is not raised to 1.
    EXPECT_EQ(GenresPageController::columnsFor(480), 3);
    EXPECT_EQ(GenresPageController::columnsFor(479), 2);
    EXPECT_EQ(GenresPageController::columnsFor(159), 0);
    for (const bool dark : {true, false}) {
        // The first colour's channels run from 0 to 99 in the dark theme and from 120 to 219 in
        // the light one.
        const int low = dark ? 0 : 120;
        // A fixed seed gives the same 200 gradients in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 200; ++i) {
            const GenresPageController::Gradient g
                = GenresPageController::genreGradient(dark, random);
            for (const int channel : {g.first.red(), g.first.green(), g.first.blue()}) {
                EXPECT_GE(channel, low);
                EXPECT_LE(channel, low + 99);
            }
            EXPECT_EQ(g.first.alpha(), 255);
            const double l = g.first.lightnessF();
            // The second colour moves towards the middle, so it cannot leave the range of 0 to 1.
            // Channels of 99 have a lightness of about 0.39 and get 0.59; channels of 200 have
            // about 0.78 and get 0.58.
            EXPECT_NEAR(g.second.lightnessF(), l > 0.5 ? l - 0.2 : l + 0.2, 0.01);
        }
    }
}

TEST(GenresPageRules, AGenreOpensAlbumsOnJellyfinAndPlexAndItsPageElsewhere)
{
    const struct
    {
        MusicServerType kind;
        const char *route;
    } cases[] = {
        {MusicServerType::jellyfin, "albums"},
        {MusicServerType::plex, "albums"},
        {MusicServerType::emby, "genresDetail"},
        {MusicServerType::navidrome, "genresDetail"},
        {MusicServerType::subsonic, "genresDetail"},
        {MusicServerType::audioStation, "genresDetail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        // A new fixture for each case, because the kind of the current server decides which page a
        // genre opens.
        SongLibraryFixture library(c.kind);
        Router router(nullptr);
        CurrentInstance<Router> slot(router);
        GenresPageController page;
        page.setGenreLoader(twoGenres);
        wait(page.loadNow());
        ASSERT_EQ(page.count(), 2);
        // An empty title shows the one literal of every language and still opens by its id.
        EXPECT_EQ(
            page.data(page.index(1), GenresPageController::TitleRole).toString(), u"Unknown Genre");
        // Opens the row without a title, so the id g2 checked below cannot have come from the
        // title.
        page.openGenre(1);
        ASSERT_EQ(router.stack().size(), 2);
        const RouteSettings &top = router.stack().last();
        EXPECT_EQ(top.name, QString::fromLatin1(c.route));
        // The two pages take the genre under different keys: the album list under genre, the
        // genre's own page under extra.
        const QVariant genre = top.arguments.value(
            top.name == u"albums" ? QStringLiteral("genre") : QStringLiteral("extra"));
        EXPECT_EQ(genre.toMap().value(QStringLiteral("itemId")).toString(), u"g2");
    }
}

TEST(GenresPageRules, AFailedLoadEndsTheBusyStateWithTheError)
{
    SongLibraryFixture library(MusicServerType::navidrome);
    GenresPageController page;
    page.setGenreLoader(failingGenres);
    // loadNow() handles the loader's exception itself. If it let the exception through, wait()
    // would end the test here and the busy state would go unchecked.
    wait(page.loadNow());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::error));
    EXPECT_EQ(page.count(), 0);
}

TEST(GenrePartitionTipTest, ShownOnJellyfinAndEmbyUntilAnswered)
{
    const struct
    {
        MusicServerType kind;
        bool shown;
    } kinds[] = {
        {MusicServerType::emby, true},
        {MusicServerType::jellyfin, true},
        {MusicServerType::plex, false},
        {MusicServerType::navidrome, false},
    };
    for (const auto &k : kinds) {
        // Each kind runs with both answers, and each run gets new settings, router and bloc, so no
        // flag stored by one run can hide the tip in the next.
        for (const bool toSettings : {false, true}) {
            SCOPED_TRACE(std::string(enumName(k.kind).toStdString())
                + (toSettings ? " settings" : " got it"));
            SongLibraryFixture library(k.kind);
            Router router(nullptr);
            CurrentInstance<Router> slot(router);
            UserTipsBloc tips;
            // The tip has to exist before the event is added, since it shows its dialog in answer
            // to the bloc's state.
            GenrePartitionTip tip(tips);
            tips.add(EnterGenreUserTipsEvent{});
            // The state reaches the tip in queued calls; the dialog host's timers are by hand.
            settle();
            library.timers.fireAll();
            // A dialog that should appear is given up to 3 seconds. One that should not is looked
            // for once, after the queued calls have run, as waiting for nothing would cost the
            // full time.
            const bool shown = k.shown
                ? spinUntil([&] { return library.dialogs->hasContent(); }, 3000)
                : library.dialogs->hasContent();
            ASSERT_EQ(shown, k.shown);
            ASSERT_EQ(library.dialogs->hasContent(), k.shown);
            if (!k.shown)
                continue;
            EXPECT_EQ(
                library.dialogs->content()->properties.value(QStringLiteral("title")).toString(),
                u"Tips");
            // A dismissal is no answer: nothing is stored.
            library.dialogs->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !tip.showing(); }, 3000));
            EXPECT_TRUE(library.parts.settings().player.userTipsFlags.isEmpty());
            // A new dialog waits until the closed one has faded, and that fade runs on these
            // timers. Without this call the second question would not show.
            library.timers.fireAll();
            // A new queue, then the genres page again: asked once more, now answered.
            tips.add(PlayQueueUserTipsEvent{});
            tips.add(EnterGenreUserTipsEvent{});
            ASSERT_TRUE(QTest::qWaitFor([&] { return library.dialogs->hasContent(); }, 3000));
            // The value is the answer: true leads to the library settings, false only confirms.
            // Both count as answered, so the flag is stored either way.
            library.dialogs->close(toSettings);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !tip.showing(); }, 3000));
            EXPECT_EQ(library.parts.settings().player.userTipsFlags,
                QStringList{QStringLiteral("genre_partition_user_tips_flag")});
            // Without the way to the settings the router still stands on its first entry.
            EXPECT_EQ(router.stack().last().name, toSettings ? u"librarySettings" : u"/");
            if (toSettings) {
                // The settings page is opened for the current server, whose id in the fixture is
                // srv.
                EXPECT_EQ(
                    router.stack().last().arguments.value(QStringLiteral("id")).toString(), u"srv");
            }
            library.timers.fireAll();
            // Answered: never again.
            tips.add(PlayQueueUserTipsEvent{});
            tips.add(EnterGenreUserTipsEvent{});
            library.timers.fireAll(); // a dialog waiting for the last one's fade would show now
            // Lets the queued calls run first; a look straight after the event would find no
            // dialog even if one were on its way.
            settle();
            EXPECT_FALSE(library.dialogs->hasContent());
        }
    }
}

TEST(RadioPageRules, OnlyWebAddressesArePlayedOrOpened)
{
    const struct
    {
        const char *address;
        bool web;
    } cases[] = {
        {"http://radio.example/stream", true},
        {"https://radio.example:8443/live.aac?x=1", true},
        {"  HTTP://radio.example/ ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://nas/share/a.mp3", false},
        {"dvd://1", false},
        {"av://lavfi:sine", false},
        {"/home/user/a.mp3", false},
        {"http://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(RadioPageController::isWebAddress(QString::fromUtf8(c.address)), c.web);
    }
}

TEST(RadioPageRules, AStationIsALiveSongWithAKeyOfItsOwn)
{
    RadioStation station;
    // The origin is the same as that of the song below, so the two share server and id and differ
    // in nothing but their kind.
    station.setOrigin(MusicServerType::subsonic, QStringLiteral("srv"));
    station.id = QStringLiteral("42");
    station.name = QStringLiteral("Jazz FM");
    station.streamUrl = QStringLiteral("http://radio.example/jazz");
    const SongRecord song = RadioPageController::stationToSong(station);
    EXPECT_EQ(song.id, u"42");
    EXPECT_EQ(song.title, u"Jazz FM");
    EXPECT_EQ(song.type, u"live-radio");
    // The stream address travels with the song, so the player needs no lookup by id.
    EXPECT_EQ(song.directUrl, station.streamUrl);
    EXPECT_TRUE(song.album.isEmpty());
    EXPECT_TRUE(song.artists.isEmpty());
    // A song of id 42 on the same server has another row key.
    Song same;
    same.setOrigin(MusicServerType::subsonic, QStringLiteral("srv"));
    same.id = QStringLiteral("42");
    // The key has to tell the two apart; with equal keys, rows stored under it would be taken for
    // each other.
    EXPECT_NE(song._id, SongRecord(same)._id);
    // The same text is the id of the play queue when a station is played, as the live test checks.
    EXPECT_EQ(queryPair(RadioPageController::radioPageInfo()), u"radio");
}

TEST(RadioPageRules, PagesOf200UntilTheTotalAndASearchStartsOver)
{
    SongLibraryFixture library(MusicServerType::navidrome);
    struct Asked
    {
        std::optional<QString> keyword;
        qint64 page;
    };
    // Declared before the page, because the loader kept by the page writes to it through a
    // reference.
    QList<Asked> asked;
    RadioPageController page;
    page.setPageLoader([&asked](std::shared_ptr<MusicService>, std::optional<QString> keyword,
                           qint64 number, qint64 size) -> QCoro::Task<PagedResult<RadioStation>> {
        asked << Asked{keyword, number};
        // 450 stations, or the 3 whose name holds the keyword.
        const qint64 total = keyword ? 3 : 450;
        PagedResult<RadioStation> result{{}, total, number, size};
        // Builds the slice of the asked page, with pages counted from 1. With 200 a page, page 1
        // holds stations 0 to 199, page 2 holds 200 to 399 and page 3 the last 50, from 400 to
        // 449. A search ends at station 2.
        for (qint64 i = (number - 1) * size; i < std::min(total, number * size); ++i) {
            RadioStation s;
            s.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
            s.id = QString::number(i);
            s.name = QStringLiteral("Station %1").arg(i);
            s.streamUrl = QStringLiteral("http://radio.example/%1").arg(i);
            result.items << s;
        }
        co_return result;
    });
    EXPECT_TRUE(page.searchAvailable());
    // Three loads add up: 200, 400, then 450, which reaches the total and ends the paging.
    for (int load = 0; load < 3; ++load)
        ASSERT_TRUE(wait(page.loadPage()));
    EXPECT_EQ(page.count(), 450);
    EXPECT_FALSE(page.hasMore());
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::noMoreLoad));
    EXPECT_FALSE(wait(page.loadPage())) << "nothing more to load";
    // Still three requests: the fourth load was turned down without asking the loader.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.at(2).page, 3);

    // A name, then the cleared field: page 1 again each time.
    page.search(QStringLiteral("Jazz"));
    // search() starts its load by itself and returns no task to wait for, so the test polls. The
    // count has to drop from 450 to 3, which shows that the old rows were replaced and not added
    // to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.loading() && page.count() == 3; }, 3000));
    EXPECT_EQ(asked.last().keyword, QStringLiteral("Jazz"));
    EXPECT_EQ(asked.last().page, 1);
    page.search(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.loading() && page.count() == 200; }, 3000));
    // The cleared field reaches the loader as no keyword at all, not as an empty one. With one
    // page of 200 out of 450 loaded, there is more to come.
    EXPECT_FALSE(asked.last().keyword.has_value());
    EXPECT_TRUE(page.hasMore());
}

TEST(GenreDetailRules, ItsRowsOpenTheirPagesAndEndMultiSelectFirst)
{
    SongLibraryFixture library(MusicServerType::navidrome);
    Router router(nullptr);
    CurrentInstance<Router> slot(router);
    GenreDetailController page;
    page.setArtistLoader(
        [](std::shared_ptr<MusicService>, QString genreId) -> QCoro::Task<QList<ArtistRecord>> {
            Artist a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
            // The id is built from the genre id the page passes on, here ar-g-jazz.
            a.itemId = QStringLiteral("ar-") + genreId;
            a.name = QStringLiteral("Blue Band");
            co_return QList<ArtistRecord>{ArtistRecord::fromArtist(a)};
        });
    page.setAlbumLoader(
        [](std::shared_ptr<MusicService>, QString) -> QCoro::Task<QList<AlbumRecord>> {
            Album a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
            a.id = QStringLiteral("al-1");
            a.title = QStringLiteral("Kind of Blue");
            // Two names, so that the subtitle shows how they are joined. No year is set, which the
            // last part of the test relies on.
            a.artists = {QStringLiteral("Miles"), QStringLiteral("Bill")};
            a.songCount = 5;
            co_return QList<AlbumRecord>{AlbumRecord::fromAlbum(a)};
        });
    Genre jazz;
    jazz.itemId = QStringLiteral("g-jazz");
    jazz.title = QStringLiteral("Jazz");
    page.setGenre(jazz, false);
    wait(page.loadSectionsNow());
    ASSERT_EQ(page.artistRows().size(), 1);
    ASSERT_EQ(page.albumRows().size(), 1);
    EXPECT_EQ(page.albumRows().first().toMap().value(QStringLiteral("subtitle")).toString(),
        u"Miles/Bill");
    // The song list gets type and id from setGenre, so its queries are bound to this genre without
    // a call of their own.
    EXPECT_EQ(page.songList()->pageInfo().type, u"genre");
    EXPECT_EQ(page.songList()->pageInfo().id, u"g-jazz");

    // The three ways off the page, each with the route it has to reach.
    const struct
    {
        std::function<void()> open;
        const char *route;
    } cases[] = {
        {[&] { page.openArtist(0); }, "artistInfo"},
        {[&] { page.openAlbum(0); }, "songs"},
        {[&] { page.openAlbums(); }, "albums"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        // Each round starts with three rows, the selection mode on and row 1 ticked, because the
        // round before has ended the selection.
        page.songList()->setRows(library.stored.mid(0, 3));
        page.songList()->toggleMultiSelect();
        page.songList()->toggleRow(1);
        c.open();
        // A selection left on would still be there when the user comes back to the page.
        EXPECT_FALSE(page.songList()->selectionMode());
        EXPECT_EQ(router.stack().last().name, QString::fromLatin1(c.route));
        // Goes back to the first entry, so the pages opened by the rounds do not pile up.
        router.go(QStringLiteral("/"));
    }
    // The album's songs page: its title, and its year or "Unknown".
    page.openAlbum(0);
    const QVariantMap info
        = router.stack().last().arguments.value(QStringLiteral("pageInfo")).toMap();
    EXPECT_EQ(info.value(QStringLiteral("type")).toString(), u"album");
    EXPECT_EQ(info.value(QStringLiteral("id")).toString(), u"al-1");
    // The album has no year, so the text falls back to Unknown.
    EXPECT_EQ(info.value(QStringLiteral("pageSubTitle")).toString(), u"year: Unknown");
    // The last round went back to one entry, and openAlbum added one to it.
    EXPECT_EQ(router.stack().size(), 2);
}
