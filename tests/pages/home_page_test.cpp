// The home page: its data machine on a real library file with generated play counts and play
// times (the five sections, the daily set kept for a day and drawn anew on the next one by an
// injected clock, Refresh, a clear that overtakes a load, failures that must still end every
// loading flag, the album kind, a playlist the server will not delete), its controller (the
// daily grid's columns, the taps, the recommended song's menu with a rating the server takes or
// refuses) and the page loaded for real at three widths in the four languages.
#include "core/i18n/app_locale.h"
#include "pages/home/home_data_bloc.h"
#include "pages/home/home_page_controller.h"
#include "playback/audio_queue_manager.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/song_queries.h"
#include "store/tables/album_table.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/song_library_fixture.h"
#include "views/menus/context_menu.h"
#include "views/playlists/playlist_actions.h"
#include "views/songs/song_context_menu.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kHomePageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/home/HomePage.qml");

bool homeWaitFor(const std::function<bool()> &done, int ms = 5000)
{
    return QTest::qWaitFor(done, ms);
}

QStringList homeSongIds(const std::optional<QList<SongRecord>> &songs)
{
    QStringList ids;
    for (const SongRecord &s : songs.value_or(QList<SongRecord>{}))
        ids << s.id;
    return ids;
}

QStringList homeAlbumIds(const std::optional<QList<AlbumRecord>> &albums)
{
    QStringList ids;
    for (const AlbumRecord &a : albums.value_or(QList<AlbumRecord>{}))
        ids << a.album.id;
    return ids;
}

// A menu's labels, submenus as "Label/Entry".
QStringList homeMenuLabels(ContextMenuModel *menu, const QString &prefix = {})
{
    QStringList out;
    for (int row = 0; menu && row < menu->count(); ++row) {
        const QModelIndex i = menu->index(row);
        const QString label = prefix + menu->data(i, ContextMenuModel::LabelRole).toString();
        if (menu->data(i, ContextMenuModel::TypeRole).toString() == u"separator")
            continue;
        out << label;
        if (auto *sub = menu->data(i, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>())
            out << homeMenuLabels(sub, label + u'/');
    }
    return out;
}

// Picks "Label/Entry" (or a top-level "Label") of a menu.
bool homePick(ContextMenuModel *menu, const QString &path)
{
    const QStringList parts = path.split(u'/');
    for (int row = 0; menu && row < menu->count(); ++row) {
        const QModelIndex i = menu->index(row);
        if (menu->data(i, ContextMenuModel::LabelRole).toString() != parts.first())
            continue;
        if (parts.size() == 1) {
            menu->trigger(row);
            return true;
        }
        auto *sub = menu->data(i, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>();
        return homePick(sub, parts.mid(1).join(u'/'));
    }
    return false;
}

QString homeCheckedRating(ContextMenuModel *menu)
{
    for (int row = 0; menu && row < menu->count(); ++row) {
        const QModelIndex i = menu->index(row);
        auto *sub = menu->data(i, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>();
        if (!sub || menu->data(i, ContextMenuModel::LabelRole).toString() != u"Rating")
            continue;
        for (int r = 0; r < sub->count(); ++r)
            if (sub->data(sub->index(r), ContextMenuModel::CheckedRole).toBool())
                return sub->data(sub->index(r), ContextMenuModel::LabelRole).toString();
    }
    return {};
}

// The library of the song fixture with 30 albums, and play counts and last play times on
// songs s000..s039: s(i) played (i * 7) % 13 + 1 times, last at 10:00 + (i * 11) % 40 minutes
// on 2025-02-20 (all different).
class HomePageTest : public ::testing::Test, public SongLibraryFixture
{
protected:
    HomePageTest()
    {
        parts.preferences->open(dir.filePath(QStringLiteral("prefs.json")));
        wait(parts.renewSettings().loadAll());
        parts.settings().dataFetch.suggestionSize = 10;
        QList<AlbumRecord> albums;
        for (int n = 0; n < 30; ++n) {
            Album a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
            a.id = QStringLiteral("al%1").arg(n + 1);
            a.title = QStringLiteral("Album %1").arg(n);
            a.artists = QStringList{QStringLiteral("Artist %1").arg(n % 7)};
            if (n % 4 != 0)
                a.year = 2000 + n;
            a.songCount = 12;
            a.createdTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addDays(n);
            a.computeSortKeys();
            albums << AlbumRecord::fromAlbum(a);
        }
        wait(albumDao().saveAll(albums));
        QList<SongRecord> played;
        for (int i = 0; i < 40; ++i) {
            SongRecord s = stored.at(i);
            s.playCount = (i * 7) % 13 + 1;
            s.lastPlayTime
                = QDateTime(QDate(2025, 2, 20), QTime(10, 0)).addSecs(((i * 11) % 40) * 60);
            played << s;
            stored[i] = s;
        }
        wait(saveSongRecords(played));
        bloc.emplace(nullptr, &clock);
        blocSlot.emplace(*bloc);
    }
    ~HomePageTest() override
    {
        blocSlot.reset();
        bloc.reset();
    }

    // Sends the load and waits until every section it set loading is done.
    void load(LoadHomeDataEvent event)
    {
        int changes = 0;
        QObject context;
        bloc->listen(&context, [&](const HomeDataState &) { ++changes; });
        bloc->add(event);
        ASSERT_TRUE(homeWaitFor([&] { return changes > 0 && fields().loadingCount() == 0; }))
            << "still loading: " << fields().loadingCount();
        QCoreApplication::processEvents();
    }
    void loadAll()
    {
        LoadHomeDataEvent event;
        event.loadPlaylist = true;
        event.loadRecommend = true;
        load(event);
    }
    const HomeDataFields &fields() const { return homeDataFields(bloc->state()); }
    QStringList expectedPlayed(bool byCount) const
    {
        QList<SongRecord> songs = stored.mid(0, 40);
        std::stable_sort(songs.begin(), songs.end(), [&](const SongRecord &a, const SongRecord &b) {
            return byCount ? a.playCount > b.playCount : *a.lastPlayTime > *b.lastPlayTime;
        });
        QStringList ids;
        for (const SongRecord &s : songs.mid(0, 20))
            ids << s.id;
        return ids;
    }

    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(9, 5))};
    std::optional<HomeDataBloc> bloc;
    std::optional<CurrentInstance<HomeDataBloc>> blocSlot;
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
};

} // namespace

// ---- The data ----

TEST_F(HomePageTest, ALoadFillsTheFiveSectionsFromTheStore)
{
    loadAll();
    const HomeDataFields &f = fields();
    EXPECT_TRUE(std::holds_alternative<HomeDataUpdated>(bloc->state()));
    EXPECT_EQ(f.loadingCount(), 0);
    EXPECT_EQ(f.recommendSongs.value_or(QList<SongRecord>{}).size(), 10);
    // Newest first, at most 20.
    QStringList newest;
    for (int n = 29; n >= 10; --n)
        newest << QStringLiteral("al%1").arg(n + 1);
    EXPECT_EQ(homeAlbumIds(f.recentAddedAlbums), newest);
    EXPECT_EQ(homeSongIds(f.recentPlayedSongs), expectedPlayed(false));
    // Equal counts keep no fixed order: the counts must fall.
    ASSERT_EQ(f.oftenPlayedSongs->size(), 20);
    for (qsizetype i = 1; i < f.oftenPlayedSongs->size(); ++i)
        EXPECT_GE(f.oftenPlayedSongs->at(i - 1).playCount, f.oftenPlayedSongs->at(i).playCount);
    EXPECT_EQ(f.oftenPlayedSongs->first().playCount, 13);
    EXPECT_EQ(f.randomAlbums->size(), 20);
    const QStringList random = homeAlbumIds(f.randomAlbums);
    EXPECT_EQ(QSet<QString>(random.begin(), random.end()).size(), 20);
    // The album lists of the played sections are not asked for the song kind.
    EXPECT_FALSE(f.recentPlayedAlbums.has_value());
    EXPECT_FALSE(f.oftenPlayedAlbums.has_value());
    // The stand-in server answers no playlists: the stored one is what the store answers.
    EXPECT_EQ(f.playlists.size(), 1);
}

TEST_F(HomePageTest, TheDailySetHoldsForTheDayAndIsDrawnAnewOnTheNext)
{
    loadAll();
    const QString firstId = parts.settings().dataFetch.suggestionListId;
    EXPECT_TRUE(firstId.startsWith(u"2025-03-01 ")) << firstId.toStdString();
    EXPECT_EQ(firstId.size(), 20);
    const QStringList first = homeSongIds(fields().recommendSongs);
    ASSERT_EQ(first.size(), 10);

    clock.set(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59)));
    loadAll();
    EXPECT_EQ(parts.settings().dataFetch.suggestionListId, firstId);
    EXPECT_EQ(homeSongIds(fields().recommendSongs), first) << "the same set all day";

    clock.set(QDateTime(QDate(2025, 3, 2), QTime(0, 0, 1)));
    loadAll();
    const QString nextId = parts.settings().dataFetch.suggestionListId;
    EXPECT_TRUE(nextId.startsWith(u"2025-03-02 ")) << nextId.toStdString();
    const QStringList next = homeSongIds(fields().recommendSongs);
    EXPECT_EQ(next.size(), 10);
    EXPECT_NE(next, first);
    // The store holds the new day's stamp on exactly the new set.
    const QList<SongRecord> stamped
        = wait(songsRecommendedOn(nextId, std::nullopt, QStringLiteral("srv")));
    EXPECT_EQ(stamped.size(), 10);
}

// A connect and a finished sync send their loads together: the second finds the sections
// loading and draws no second set beside the first.
TEST_F(HomePageTest, TwoLoadsInARowDrawOneSet)
{
    LoadHomeDataEvent event;
    event.loadRecommend = true;
    int draws = 0;
    // Only a reload's start sets every flag at once; both loads are handled in one turn.
    int starts = 0;
    QObject context;
    bloc->listen(&context, [&](const HomeDataState &s) {
        ++draws;
        starts += homeDataFields(s).loadingCount() == 5 ? 1 : 0;
    });
    bloc->add(event);
    bloc->add(event);
    ASSERT_TRUE(homeWaitFor([&] { return draws > 0 && fields().loadingCount() == 0; }));
    EXPECT_EQ(starts, 1) << "the second load reloaded";
    EXPECT_EQ(fields().loadingCount(), 0);
    EXPECT_EQ(fields().recommendSongs->size(), 10);
    const QString stamp = parts.settings().dataFetch.suggestionListId;
    EXPECT_EQ(wait(songsRecommendedOn(stamp, std::nullopt, QStringLiteral("srv"))).size(), 10);
}

TEST_F(HomePageTest, RefreshDrawsANewSetAndIsOnlyAcceptedWhenNothingLoads)
{
    loadAll();
    const QString firstId = parts.settings().dataFetch.suggestionListId;
    const QStringList first = homeSongIds(fields().recommendSongs);
    HomePageController page;
    page.setBloc(&*bloc);
    EXPECT_TRUE(page.refreshEnabled());
    int changes = 0;
    QObject context;
    bool sawDisabled = false;
    bloc->listen(&context, [&](const HomeDataState &) {
        ++changes;
        sawDisabled = sawDisabled || !page.refreshEnabled();
    });
    page.refresh();
    ASSERT_TRUE(homeWaitFor([&] { return changes > 0 && page.refreshEnabled(); }));
    EXPECT_TRUE(sawDisabled) << "Refresh is off while sections load";
    EXPECT_NE(parts.settings().dataFetch.suggestionListId, firstId);
    EXPECT_NE(homeSongIds(fields().recommendSongs), first);

    // A load while sections still load reloads nothing; a reset still renews the id.
    UpdateHomeDataEvent busy;
    busy.loadingRandomAlbums = true;
    bloc->add(busy);
    homeWaitFor([&] { return fields().loadingRandomAlbums; });
    const QString beforeId = parts.settings().dataFetch.suggestionListId;
    const QStringList before = homeSongIds(fields().recommendSongs);
    LoadHomeDataEvent reset;
    reset.loadRecommend = true;
    reset.resetRecommendDate = true;
    bloc->add(reset);
    // The id renews while the event is handled; a reload would set its flags in the same turn.
    ASSERT_TRUE(
        homeWaitFor([&] { return parts.settings().dataFetch.suggestionListId != beforeId; }));
    EXPECT_EQ(fields().loadingCount(), 1);
    EXPECT_EQ(homeSongIds(fields().recommendSongs), before);
    EXPECT_NE(parts.settings().dataFetch.suggestionListId, beforeId);
}

TEST_F(HomePageTest, EveryLoadingFlagClearsWhenTheStoreFails)
{
    // No library database: every section's reading fails.
    library.reset();
    loadAll();
    EXPECT_EQ(fields().loadingCount(), 0);
    EXPECT_FALSE(fields().recentAddedAlbums.has_value());
    HomePageController page;
    page.setBloc(&*bloc);
    EXPECT_TRUE(page.refreshEnabled());
    // And the next load is taken up again.
    int loadingSeen = 0;
    QObject context;
    bloc->listen(&context, [&](const HomeDataState &s) {
        loadingSeen = std::max(loadingSeen, homeDataFields(s).loadingCount());
    });
    page.refresh();
    ASSERT_TRUE(homeWaitFor([&] { return loadingSeen > 0 && page.refreshEnabled(); }));
}

TEST_F(HomePageTest, AClearOvertakesTheLoadThatRuns)
{
    LoadHomeDataEvent event;
    event.loadPlaylist = true;
    event.loadRecommend = true;
    bloc->add(event);
    bloc->add(ClearHomeDataEvent{});
    // The overtaken loaders report later and are dropped: nothing shows they have finished, so
    // a real wait is the check that none of their lists arrives.
    QTest::qWait(300);
    EXPECT_TRUE(std::holds_alternative<HomeDataInitial>(bloc->state()));
    EXPECT_EQ(fields().loadingCount(), 0);
    EXPECT_FALSE(fields().recentAddedAlbums.has_value());
    // Without a service no section loads and no flag is ever set; the playlists are none.
    wait(hub->init(nullptr));
    int loadingSeen = 0;
    QObject context;
    bloc->listen(&context, [&](const HomeDataState &s) {
        loadingSeen = std::max(loadingSeen, homeDataFields(s).loadingCount());
    });
    bloc->add(event);
    // The playlists (none without a service) are reported in the same turn as the load.
    ASSERT_TRUE(
        homeWaitFor([&] { return std::holds_alternative<HomeDataUpdated>(bloc->state()); }));
    EXPECT_EQ(loadingSeen, 0);
    EXPECT_FALSE(fields().recentAddedAlbums.has_value());
    EXPECT_TRUE(fields().playlists.isEmpty());
}

TEST_F(HomePageTest, TheAlbumKindLoadsOnlyTheAlbumLists)
{
    loadAll();
    const QStringList songsBefore = homeSongIds(fields().recentPlayedSongs);
    parts.settings().personalization.homeSuggestionType = HomeSuggestionType::album;
    HomePageController page;
    page.setBloc(&*bloc);
    page.refresh();
    homeWaitFor([&] { return fields().recentPlayedAlbums.has_value(); });
    load(LoadHomeDataEvent{});
    ASSERT_TRUE(fields().recentPlayedAlbums.has_value());
    ASSERT_TRUE(fields().oftenPlayedAlbums.has_value());
    EXPECT_EQ(homeSongIds(fields().recentPlayedSongs), songsBefore) << "kept as they were";
    EXPECT_TRUE(page.recentPlayed()->holdsAlbums());
    // Songs s000..s011 are album al1, s012..s023 al2, s024..s039 al3 and al4.
    QStringList albums = homeAlbumIds(fields().recentPlayedAlbums);
    std::sort(albums.begin(), albums.end());
    EXPECT_EQ(albums, (QStringList{"al1", "al2", "al3", "al4"}));
    EXPECT_EQ(
        page.recentPlayed()->data(page.recentPlayed()->index(0), HomeCardModel::CountRole), 0);
    parts.settings().personalization.homeSuggestionType = HomeSuggestionType::song;
}

TEST_F(HomePageTest, APlaylistTheServerKeepsStaysStored)
{
    // The app's deletion, watched: its end is when the store and the bloc's reload are decided.
    std::optional<bool> answered;
    blocSlot.reset();
    bloc.emplace(nullptr, &clock, [&answered](QString id) -> QCoro::Task<bool> {
        const bool deleted = co_await PlaylistActions::deletePlaylist(std::move(id));
        answered = deleted;
        co_return deleted;
    });
    blocSlot.emplace(*bloc);
    loadAll();
    ASSERT_EQ(fields().playlists.size(), 1);
    const QString id = fields().playlists.first().playlist.itemId;
    bloc->add(DeletePlaylistEvent{id});
    ASSERT_TRUE(homeWaitFor([&] { return toastTexts().contains(u"Delete failed"); }))
        << toastTexts().join(u',').toStdString();
    ASSERT_TRUE(homeWaitFor([&] { return answered.has_value(); }));
    EXPECT_FALSE(*answered) << "only a deletion the server made reloads the playlists";
    EXPECT_EQ(fields().playlists.size(), 1);
    EXPECT_TRUE(wait(playlistRecordsOfServer(std::nullopt, QStringLiteral("srv"))).size() == 1);
}

// ---- The controller ----

TEST(HomePageRules, TheDailyGridHasOneToThreeColumnsOfThreeSongs)
{
    const struct
    {
        qreal width;
        int columns;
    } cases[] = {{0, 1}, {-5, 1}, {120, 1}, {299, 1}, {300, 1}, {599, 1}, {600, 2}, {899, 2},
        {900, 3}, {1400, 3}, {5000, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(HomePageController::recommendColumns(c.width), c.columns);
    }
}

TEST_F(HomePageTest, TapsPlayTheirSectionAndOpenTheirAlbum)
{
    loadAll();
    HomePageController page;
    page.setBloc(&*bloc);
    QAbstractItemModelTester tester(page.recommend());
    ASSERT_EQ(page.recommend()->count(), 10);
    EXPECT_EQ(page.recommendShown(899), 6);
    EXPECT_EQ(page.recommendShown(900), 9);
    EXPECT_EQ(page.recommendShown(250), 3);
    const QModelIndex cell = page.recommend()->index(0);
    const SongRecord &first = fields().recommendSongs->first();
    EXPECT_EQ(page.recommend()->data(cell, HomeCardModel::DetailRole).toString(),
        first.artists.join(u'/') + QStringLiteral(" - ") + first.album);

    // The album of a card: its songs page, "Unknown" without a year.
    const int noYear = int(homeAlbumIds(fields().recentAddedAlbums).indexOf(u"al29")); // n = 28
    ASSERT_GE(noYear, 0);
    page.openAlbum(page.recentAdded(), noYear);
    const QVariantMap info
        = router.get().currentMap().value("arguments").toMap().value("pageInfo").toMap();
    EXPECT_EQ(info.value("type").toString(), u"album");
    EXPECT_EQ(info.value("id").toString(), u"al29");
    EXPECT_EQ(info.value("pageSubTitle").toString(), u"year: Unknown");
    EXPECT_EQ(
        HomePageController::albumPageInfo(fields().recentAddedAlbums->first().album).pageSubTitle,
        u"year: 2029");

    // "more": the day's list under the recommendation id.
    page.setClock(&clock);
    page.openMore();
    const QVariantMap more
        = router.get().currentMap().value("arguments").toMap().value("pageInfo").toMap();
    EXPECT_EQ(more.value("type").toString(), u"suggest");
    EXPECT_EQ(more.value("pageSubTitle").toString(), u"2025-03-01");
    EXPECT_EQ(more.value("id").toString(), parts.settings().dataFetch.suggestionListId);

    // A tap plays the whole section from the tapped song, in the section's play mode.
    LogCapture log;
    const QString id = parts.settings().dataFetch.suggestionListId;
    const struct
    {
        std::function<void()> tap;
        QString event;
    } taps[] = {
        {[&] { page.playRecommend(2); },
            QStringLiteral(
                "PlayServicePlayEvent {songs: 10, pageInfo: suggest=%1, playMode: PlayMode.all, "
                "index: 2}")
                .arg(id)},
        {[&] { page.playSong(page.recentPlayed(), 1); },
            QStringLiteral("PlayServicePlayEvent {songs: 20, pageInfo: recent_played_song, "
                           "playMode: PlayMode.all, index: 1}")},
        {[&] { page.playSong(page.oftenPlayed(), 0); },
            QStringLiteral("PlayServicePlayEvent {songs: 20, pageInfo: frequently_song, "
                           "playMode: PlayMode.all, index: 0}")},
    };
    for (const auto &t : taps) {
        SCOPED_TRACE(t.event.toStdString());
        t.tap();
        EXPECT_TRUE(homeWaitFor([&] { return log.contains(t.event); }))
            << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(HomePageTest, ASuggestionTappedWhileThePlayerStartsPlaysOnceItIsReady)
{
    loadAll();
    if (!NativeLibrary::isInitialized())
        NativeLibrary::init();
    parts.settings().personalization.autoOpenPlayingPage = false;
    // The start-up after login holds at the restore of the last queue until the test lets it go.
    const auto restored = AsyncCompletion<bool>::create();
    QStringList notices;
    PlayerManager::Options options;
    options.restoreQueue
        = [restored](AudioQueueManager *) -> QCoro::Task<void> { co_await wait(restored); };
    options.showNotice = [&notices](const QString &text) { notices << text; };
    options.playerFactory = [](PlayerType type, AudioQueueManager *queue,
                                StopTimer *) -> std::unique_ptr<AudioPlayer> {
        if (type != PlayerType::local)
            return nullptr;
        MpvAudioPlayer::Options mpv;
        mpv.engineOptions = {{"ao", "null"}};
        return std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
    };
    auto manager = std::make_unique<PlayerManager>(std::move(options));
    {
        PlayServiceBloc service(manager.get(), nullptr);
        CurrentInstance<PlayServiceBloc> serviceSlot(service);
        const auto starting = start(manager->init());
        ASSERT_FALSE(manager->isReady());

        HomePageController page;
        page.setBloc(&*bloc);
        ASSERT_EQ(page.recommend()->count(), 10);
        const QString tapped = fields().recommendSongs->at(3).id;
        page.playRecommend(3);
        // The request reached the player and the user is told it waits.
        ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
        EXPECT_EQ(notices, QStringList{QStringLiteral("Connecting to the server")});

        restored->complete(true);
        ASSERT_TRUE(spinUntil([&] { return starting->done; }));
        EXPECT_TRUE(manager->isReady());
        ASSERT_TRUE(spinUntil([&] { return manager->queueItems().size() == 10; }))
            << "the tap was dropped";
        ASSERT_TRUE(manager->currentItem());
        EXPECT_EQ(manager->currentItem()->itemId, tapped);
    }
    manager.reset();
}

TEST_F(HomePageTest, TheRecommendedSongMenuKeepsARatingOnlyOnceTheServerTookIt)
{
    loadAll();
    HomePageController page;
    page.setBloc(&*bloc);
    const SongRecord song = fields().recommendSongs->first();
    std::unique_ptr<ContextMenuModel> menu(page.recommendMenu(0));
    ASSERT_NE(menu, nullptr);
    const QStringList labels = homeMenuLabels(menu.get());
    EXPECT_EQ(labels.first(), song.title);
    EXPECT_TRUE(labels.contains(song.starred ? u"Remove from Favorites" : u"Add to Favorites"));
    EXPECT_EQ(labels.contains(u"Mark as Played"), song.playCount == 0);
    for (const char *entry : {"Add/Next Up", "Add/Play Queue", "Add/Playlists", "Rating/★★★★★",
             "Rating/无评分", "View/Artist", "View/Album", "View/Info", "Download", "Delete File"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(entry))) << entry;
    EXPECT_FALSE(labels.contains(u"Remove")) << "the daily list is no playlist";
    EXPECT_EQ(homeCheckedRating(menu.get()), u"无评分");

    // Refused: the rating stays as it was, and the user hears so.
    service->accepting = false;
    ASSERT_TRUE(homePick(menu.get(), QStringLiteral("Rating/★★")));
    ASSERT_TRUE(homeWaitFor([&] { return toastTexts().contains(u"Operation failed"); }));
    menu.reset(page.recommendMenu(0));
    EXPECT_EQ(homeCheckedRating(menu.get()), u"无评分");
    EXPECT_EQ(wait(songRecordById(song._id))->rating, 0);

    // Taken: the home page's record shows it the next time the menu opens.
    service->accepting = true;
    ASSERT_TRUE(homePick(menu.get(), QStringLiteral("Rating/★★★★")));
    ASSERT_TRUE(homeWaitFor([&] { return toastTexts().contains(u"Operation successful"); }));
    ASSERT_TRUE(homeWaitFor([&] { return fields().recommendSongs->first().rating == 4; }));
    menu.reset(page.recommendMenu(0));
    EXPECT_EQ(homeCheckedRating(menu.get()), u"★★★★");
    EXPECT_TRUE(service->calls.contains(QStringLiteral("rate %1 4").arg(song.id)));

    // A song marked missing has no menu; a cached one no "Download".
    SongRecord missing = song;
    missing.missing = true;
    QList<SongRecord> list = *fields().recommendSongs;
    list[0] = missing;
    UpdateHomeDataEvent update;
    update.recommendSongs = list;
    bloc->add(update);
    homeWaitFor([&] { return fields().recommendSongs->first().missing; });
    EXPECT_EQ(page.recommendMenu(0), nullptr);
}

// ---- The page loaded for real ----

TEST_F(HomePageTest, ThePageShowsItsSectionsAtEveryWidthInEveryLanguage)
{
    loadAll();
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        SCOPED_TRACE(language);
        installAppTranslation(QString::fromLatin1(language));
        QmlHarness qml;
        const std::optional<RouteSettings> route = RouteTable::app().resolve(QStringLiteral("/"));
        ASSERT_TRUE(route);
        ASSERT_EQ(route->page, u"home/HomePage");
        QQuickItem *page = qml.showFilling(kHomePageUrl,
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        auto *controller = page->property("controller").value<HomePageController *>();
        ASSERT_NE(controller, nullptr);
        page->setProperty("gridResizeDuration", 0);
        for (const auto &[width, cells] :
            {std::pair{299, 3}, std::pair{899, 6}, std::pair{1400, 9}}) {
            SCOPED_TRACE(width);
            // The grid's width is the page's less its margins: 299 and 899 keep their columns.
            qml.window.resize(width + 32, 900);
            page->setSize(qml.window.size());
            qml.window.show();
            const auto shownCells = [&] {
                int shown = 0;
                for (QQuickItem *cell : findItems(page, QStringLiteral("recommendCell")))
                    shown += cell->isVisible() ? 1 : 0;
                return shown;
            };
            homeWaitFor([&] { return shownCells() == cells; });
            EXPECT_EQ(shownCells(), cells);
            for (const char *section : {"recentAddedSection", "recommendSection",
                     "recentPlayedSection", "oftenPlayedSection", "randomAlbumsSection"}) {
                QQuickItem *item = findItem(page, QString::fromLatin1(section));
                EXPECT_TRUE(item && item->isVisible()) << section;
            }
            EXPECT_FALSE(findItem(page, QStringLiteral("recentAddedEmpty"))->isVisible());
            qml.screenshot(
                QStringLiteral("home_%1_%2").arg(QString::fromLatin1(language)).arg(width));
        }
        if (QLatin1String(language) == "en") {
            // A tap on a daily cell plays; a secondary click opens its menu.
            QQuickItem *cell = findItems(page, QStringLiteral("recommendCell")).value(0);
            ASSERT_NE(cell, nullptr);
            const QPoint centre
                = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
            QTest::mouseClick(&qml.window, Qt::RightButton, Qt::NoModifier, centre);
            ASSERT_TRUE(homeWaitFor([&] { return cell->property("menuOpen").toBool(); }));
            qml.screenshot(QStringLiteral("home_menu"));
            QTest::keyClick(&qml.window, Qt::Key_Escape);
            ASSERT_TRUE(homeWaitFor([&] { return !cell->property("menuOpen").toBool(); }));
            // An album card opens its songs page.
            QQuickItem *card = findItems(
                findItem(page, QStringLiteral("recentAddedSection")), QStringLiteral("homeCard"))
                                   .value(0);
            ASSERT_NE(card, nullptr);
            const QPoint at = card->mapToScene(QPointF(60, 60)).toPoint();
            QTest::mouseClick(&qml.window, Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_TRUE(homeWaitFor(
                [&] { return router.get().currentMap().value("name").toString() == u"songs"; }));
            router.get().go(QStringLiteral("/"));
        }
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    }
    installAppTranslation(QStringLiteral("en"));
}

TEST_F(HomePageTest, WithNothingLoadedOnlyTheNoDataBoxShows)
{
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kHomePageUrl,
        {{QStringLiteral("route"), QVariantMap{}}, {QStringLiteral("arguments"), QVariantMap{}}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.show();
    homeWaitFor([&] { return findItem(page, QStringLiteral("recentAddedEmpty"))->isVisible(); });
    EXPECT_TRUE(findItem(page, QStringLiteral("recentAddedEmpty"))->isVisible());
    for (const char *section : {"recentAddedSection", "recommendSection", "recentPlayedSection",
             "oftenPlayedSection", "randomAlbumsSection"})
        EXPECT_FALSE(findItem(page, QString::fromLatin1(section))->isVisible()) << section;
    qml.screenshot(QStringLiteral("home_empty"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

// The same rows again with newer fields (a sync or a play) change in place: a delegate being
// tapped is not rebuilt; other rows reset the model.
TEST(HomeCardModelTest, TheSameRowsWithNewerFieldsChangeInPlace)
{
    HomeCardModel model;
    QAbstractItemModelTester tester(&model);
    QList<SongRecord> songs(2);
    songs[0]._id = QStringLiteral("a");
    songs[0].title = QStringLiteral("One");
    songs[1]._id = QStringLiteral("b");
    songs[1].title = QStringLiteral("Two");
    model.setSongs(songs);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    songs[0].title = QStringLiteral("One more");
    model.setSongs(songs);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(0), HomeCardModel::TitleRole).toString(), u"One more");
    songs[1]._id = QStringLiteral("c");
    model.setSongs(songs);
    EXPECT_EQ(reset.count(), 1);
}

// ---- The TV layout ----

namespace {

const QString kHomeTvPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/home/HomeTvPage.qml");

// A stand-in for the TV main page: it keeps the keys the page hands on.
QObject *homeTvTabs(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property var keys: []\n"
                      "function handleTabKeys(key) { keys = keys.concat([key]) } }",
        QUrl());
    return component.create();
}

QList<int> homeTvPassed(QObject *tabs)
{
    QList<int> keys;
    for (const QVariant &key : tabs->property("keys").toList())
        keys << key.toInt();
    return keys;
}

PlaylistRecord homeTvPlaylist(int n, const QDateTime &created, MusicServerType kind)
{
    Playlist p;
    p.setOrigin(kind, QStringLiteral("srv"));
    p.itemId = QStringLiteral("tvpl%1").arg(n);
    p.name = QStringLiteral("List %1").arg(n);
    p.created = created;
    return PlaylistRecord::fromPlaylist(p);
}

} // namespace

class HomeTvPageTest : public HomePageTest
{
protected:
    QQuickItem *showPage()
    {
        installAppTranslation(QStringLiteral("en"));
        tabs.reset(homeTvTabs(qml.engine));
        QQuickItem *page = qml.showFilling(kHomeTvPageUrl,
            {{QStringLiteral("topInset"), 68},
                {QStringLiteral("mainPage"), QVariant::fromValue(tabs.get())}});
        if (!page)
            return nullptr;
        page->property("controller").value<HomePageController *>()->setClock(&clock);
        qml.window.show();
        page->forceActiveFocus();
        return page;
    }
    // The row (its card list) that holds the keys, by name.
    QString focusedRow() const
    {
        static const QStringList rows{QStringLiteral("homeTvShortcuts"),
            QStringLiteral("homeTvPlaylists"), QStringLiteral("homeTvRecentPlayed"),
            QStringLiteral("homeTvOftenPlayed"), QStringLiteral("homeTvRandomAlbums")};
        for (QQuickItem *i = qml.window.activeFocusItem(); i; i = i->parentItem())
            if (rows.contains(i->objectName()))
                return i->objectName();
        return {};
    }
    QQuickItem *row(QQuickItem *page, const char *name) const
    {
        return findItem(page, QString::fromLatin1(name));
    }
    void press(Qt::Key key)
    {
        QTest::keyPress(&qml.window, key);
        QTest::keyRelease(&qml.window, key);
        QCoreApplication::processEvents();
    }
    void fill(UpdateHomeDataEvent update)
    {
        bloc->add(std::move(update));
        QCoreApplication::processEvents();
    }

    QmlHarness qml;
    std::unique_ptr<QObject> tabs;
};

TEST_F(HomeTvPageTest, WithoutHomeDataOnlyTheShortcutCardsShowAndEveryEdgeGoesToTheTabs)
{
    QQuickItem *page = showPage();
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    ASSERT_TRUE(homeWaitFor([&] { return focusedRow() == u"homeTvShortcuts"; }))
        << focusedRow().toStdString();
    EXPECT_EQ(row(page, "homeTvShortcuts")->property("count").toInt(), 3);
    for (const char *name :
        {"homeTvPlaylists", "homeTvRecentPlayed", "homeTvOftenPlayed", "homeTvRandomAlbums"})
        EXPECT_FALSE(row(page, name)->isVisible()) << name;
    qml.screenshot(QStringLiteral("home_tv_empty"));
    // Down on the last row, Left at the first card, Up on the first row: all to the tabs; Up
    // forgets the item.
    press(Qt::Key_Down);
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    EXPECT_EQ(homeTvPassed(tabs.get()), (QList<int>{Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}));
    EXPECT_TRUE(
        page->property("rememberedItem").isNull() || !page->property("rememberedItem").isValid());
    EXPECT_EQ(focusedRow(), u"homeTvShortcuts");
    // Right moves within the row, so the tabs hear nothing of it.
    press(Qt::Key_Right);
    EXPECT_EQ(row(page, "homeTvShortcuts")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(homeTvPassed(tabs.get()).size(), 3);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(HomeTvPageTest, RowsTakeTheRememberedColumnOrTheirLastItem)
{
    UpdateHomeDataEvent update;
    QList<PlaylistRecord> playlists;
    for (int n = 0; n < 6; ++n)
        playlists << homeTvPlaylist(n, clock.now().addDays(-3), MusicServerType::navidrome);
    update.playlists = playlists;
    update.recentPlayedSongs = stored.mid(0, 2);
    QList<AlbumRecord> albums;
    for (int n = 0; n < 3; ++n) {
        Album a;
        a.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
        a.id = QStringLiteral("tval%1").arg(n);
        a.title = QStringLiteral("Random %1").arg(n);
        if (n != 1)
            a.year = 2001;
        albums << AlbumRecord::fromAlbum(a);
    }
    update.randomAlbums = albums;
    fill(update);
    QQuickItem *page = showPage();
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    ASSERT_TRUE(homeWaitFor([&] { return focusedRow() == u"homeTvShortcuts"; }));
    EXPECT_FALSE(row(page, "homeTvOftenPlayed")->isVisible()) << "an empty row is left out";

    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"homeTvPlaylists");
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Right);
    QQuickItem *playlistRow = row(page, "homeTvPlaylists");
    EXPECT_EQ(playlistRow->property("currentIndex").toInt(), 4);
    qml.screenshot(QStringLiteral("home_tv_playlists"));
    // Column 4 onto a row of two songs: its second song; the song shows its play mark.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"homeTvRecentPlayed");
    QQuickItem *recentRow = row(page, "homeTvRecentPlayed");
    EXPECT_EQ(recentRow->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(homeWaitFor([&] { return findItem(page, QStringLiteral("homeTvPlayMark")); }));
    qml.screenshot(QStringLiteral("home_tv_recent"));
    // On to the random albums (the empty row skipped), at column 1; Down there stays.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"homeTvRandomAlbums");
    QQuickItem *randomRow = row(page, "homeTvRandomAlbums");
    EXPECT_EQ(randomRow->property("currentIndex").toInt(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"homeTvRandomAlbums");
    EXPECT_EQ(homeTvPassed(tabs.get()), QList<int>{Qt::Key_Down});

    // Enter opens the album's songs page; an album without a year says so.
    press(Qt::Key_Return);
    ASSERT_TRUE(homeWaitFor([&] { return router->location().startsWith(u"/songs?"); }))
        << router->location().toStdString();
    QUrlQuery query(QUrl(router->location()).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), u"album");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), u"tval1");
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("pageSubTitle"), QUrl::FullyDecoded), u"year: Unknown");
    router->pop();

    // Up twice: the playlists at column 1; Enter opens it with how long ago it was made.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(focusedRow(), u"homeTvPlaylists");
    EXPECT_EQ(playlistRow->property("currentIndex").toInt(), 1);
    press(Qt::Key_Return);
    ASSERT_TRUE(homeWaitFor([&] { return router->location().startsWith(u"/songs?"); }));
    query = QUrlQuery(QUrl(router->location()).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), u"song_list");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), u"tvpl1");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSubTitle"), QUrl::FullyDecoded),
        u"Created at: 3 days ago");
    router->pop();

    // Up to the shortcuts (column 1: Favorite Songs), Enter opens the favourites.
    press(Qt::Key_Up);
    EXPECT_EQ(focusedRow(), u"homeTvShortcuts");
    EXPECT_EQ(row(page, "homeTvShortcuts")->property("currentIndex").toInt(), 1);
    press(Qt::Key_Return);
    ASSERT_TRUE(homeWaitFor([&] { return router->location().startsWith(u"/songs?"); }));
    query = QUrlQuery(QUrl(router->location()).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), u"starred_music");
    router->pop();

    // Hidden (another tab), the page forgets the item and the column.
    page->setVisible(false);
    EXPECT_EQ(page->property("rememberedColumn").toInt(), -1);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

// The TV header's indicator: how many sections load, and nothing once they are done.
TEST_F(HomeTvPageTest, TheLoadingIndicatorCountsTheSectionsThatLoad)
{
    installAppTranslation(QStringLiteral("en"));
    QQuickItem *indicator
        = qml.show(QStringLiteral("qrc:/Tonvale/Pages/qml/home/HomeLoadingIndicator.qml"));
    ASSERT_NE(indicator, nullptr) << qml.warningText().toStdString();
    EXPECT_FALSE(indicator->isVisible());
    UpdateHomeDataEvent loading;
    loading.loadingRandomAlbums = true;
    loading.loadingRecentAdded = true;
    fill(loading);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->property("text").toString(), u"Loading recommended data (2)");
    UpdateHomeDataEvent done;
    done.loadingRandomAlbums = false;
    done.loadingRecentAdded = false;
    fill(done);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete indicator;
}

TEST_F(HomePageTest, APlaylistOpensWithHowLongAgoItWasMadeExceptOnAudioStation)
{
    installAppTranslation(QStringLiteral("en"));
    HomePageController page;
    page.setClock(&clock);
    const QDateTime made = clock.now().addSecs(-2 * 3600);
    EXPECT_EQ(page.playlistPageInfo(homeTvPlaylist(1, made, MusicServerType::navidrome).playlist)
                  .pageSubTitle,
        u"Created at: 2 hours ago");
    EXPECT_EQ(page.playlistPageInfo(homeTvPlaylist(1, made, MusicServerType::audioStation).playlist)
                  .pageSubTitle,
        QString());
}

// A playlist card without a picture of its own shows its first loaded song that has a file.
TEST(HomeCardModelTest, APlaylistCardTakesTheCoverOfItsFirstSongWithAFile)
{
    PlaylistRecord record;
    record.playlist.setOrigin(MusicServerType::subsonic, QStringLiteral("nowhere"));
    record.playlist.itemId = QStringLiteral("p1");
    record.playlist.name = QStringLiteral("Mix");
    record.playlist.coverArtId = QStringLiteral("pl-p1");
    QList<SongRecord> songs(3);
    for (int i = 0; i < 3; ++i) {
        songs[i].setOrigin(MusicServerType::subsonic, QStringLiteral("nowhere"));
        songs[i].id = QStringLiteral("s%1").arg(i);
        songs[i].albumId = QStringLiteral("a%1").arg(i);
        songs[i].coverArtId = QStringLiteral("c%1").arg(i);
    }
    songs[1].size = 1000;
    songs[2].size = 2000;
    record.songs = songs;
    // The server is not configured: no playlist picture.
    EXPECT_FALSE(HomeCardModel::playlistCover(record.playlist));
    const std::optional<CoverArtRef> cover = HomeCardModel::playlistCardCover(record);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->coverArtId, QStringLiteral("c1"));
    record.songs = songs.mid(0, 1);
    EXPECT_FALSE(HomeCardModel::playlistCardCover(record));

    HomeCardModel model;
    QAbstractItemModelTester tester(&model);
    model.setPlaylists({record});
    EXPECT_TRUE(model.holdsPlaylists());
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.data(model.index(0), HomeCardModel::TitleRole).toString(), u"Mix");
    EXPECT_EQ(
        model.data(model.index(0), HomeCardModel::CoverTypeRole).toInt(), int(CoverType::playlist));
}
