// The songs page loaded for real (offscreen, no QML warning) on the real supysonic of the test
// fixture, in direct mode and on the store it filled: what the search and the filters find is
// what the rows show, and the header counts what the server holds.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/songs/song_page_controller.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/route_table.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/songs/song_page_source.h"
#include "views/toast_host.h"

#include <QUrlQuery>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Loads the songs page against a running music server, drives it through its controller and
// compares the controller's list and count with the items on screen. The fixture opens a store in
// a temporary folder, connects to the server and starts the hub; its tear-down takes the global
// registrations back. Loading is asynchronous, so the tests wait with spinUntil and a time limit
// before they compare. The tests that change the mode read the whole list in direct mode first,
// because that fills the store the synced mode reads.
const QString kPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/SongListPage.qml");

// Runs a coroutine to its end within 30 s and returns its value. An exception thrown inside is
// thrown again here, so callers can handle a server error with an ordinary try block.
template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// Members are destroyed in reverse order of declaration, and the order below relies on it: the
// service goes before the hub, the hosts before the clock that makes their timers, and the
// database before its folder.
class SongListPageLive : public ::testing::Test
{
protected:
    // Opens the store first and connects to the server second. A fatal failure in here makes gtest
    // skip the test body but still run TearDown.
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The lambda captures this, so it must not stay registered longer than the fixture lives;
        // TearDown replaces it.
        setStoreFoldersProvider([this] { return folders; });

        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers, true);
        // A failed connection shows either as a false result or as an exception. Catching the
        // latter puts the server's error text into the test's message.
        try {
            ASSERT_TRUE(await(service->connect()));
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    // Runs while all members still exist: the hub is set up again without settings, then the
    // provider that points at this fixture is dropped, and the library parts go last.
    void TearDown() override
    {
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }
    // Only writes the flag. The tests follow it with a search or a filter choice, which starts a
    // read in the new mode.
    void setDirectMode(bool on) { service->config().directMode = on; }

    // The page of all songs in the window; its list once its first page is in.
    QQuickItem *openAllSongs(QmlHarness &qml)
    {
        PageInfo info;
        info.type = QStringLiteral("all_music");
        info.pageTitle = QStringLiteral("Songs");
        QUrlQuery query;
        const QMap<QString, QString> values = info.toQuery();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            query.addQueryItem(it.key(), it.value());
        // Full encoding keeps a character such as "&" in a value from ending that value when the
        // location is parsed.
        const std::optional<RouteSettings> route = RouteTable::app().resolve(
            QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded));
        // ASSERT needs a function that returns void, so this one records the failure and returns
        // null, at which the caller stops.
        EXPECT_TRUE(route);
        if (!route)
            return nullptr;
        QQuickItem *page = qml.showFilling(kPageUrl,
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        qml.window.resize(1000, 1000); // every row of the small library on screen
        if (page)
            page->setSize(qml.window.size());
        qml.window.show();
        return page;
    }
    // Gives null for a page that failed to load and for one without such a property, so a caller
    // can check the result alone.
    static SongPageController *controllerOf(QQuickItem *page)
    {
        return page ? page->property("controller").value<SongPageController *>() : nullptr;
    }
    // Sorted, because the server and the store may return songs in different orders. Expected
    // lists in the tests must therefore be written in sorted order too.
    static QStringList titles(const SongListController &list)
    {
        QStringList names;
        for (const SongRecord &song : list.songs())
            names << song.title;
        names.sort();
        return names;
    }

    std::optional<SupysonicPeer> peer;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    // Optional because it needs the open database, which exists only once SetUp has run.
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // The toast and dialog hosts take their timers from this clock, and the tests run what is
    // pending with fireAll.
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

// Each keyword is checked in the list, in the controller's count and in the rows drawn. The empty
// search at the end of each round brings all six songs back.
TEST_F(SongListPageLive, ASearchAfterSeveralPagesShowsTheServersHitsInBothModes)
{
    QmlHarness qml;
    QQuickItem *page = openAllSongs(qml);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    SongPageController *controller = controllerOf(page);
    ASSERT_NE(controller, nullptr);
    SongListController *list = controller->songList();
    // The list has read its pages (in direct mode the server gives no total: a page more,
    // empty, ends them) before the user searches.
    ASSERT_TRUE(spinUntil(
        [&] {
            if (list->count() > 0)
                list->loadMore(); // as the view does at the list's end
            return list->count() == 6 && !list->hasMore();
        },
        10000))
        << list->count();
    // Makes sure the search starts from a list well past its first page: one that went on from the
    // current page number would miss its hits.
    ASSERT_GT(list->page(), 2);

    // The six songs of the server are the five "Tone" titles and one Chinese title, so the
    // keywords cover a single hit, several hits and text outside Latin-1.
    struct Case
    {
        const char *keyword;
        QStringList titles;
    } cases[] = {
        {"Low", {"Low Tone"}},
        {"Tone", {"Covered Tone", "Guest Tone", "High Tone", "Low Tone", "Mid Tone"}},
        {"晨", {"晨光"}},
    };
    for (bool direct : {true, false}) {
        // The direct pages stored every song: the synced mode reads them from the store.
        setDirectMode(direct);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(direct ? "direct " : "synced ") + c.keyword);
            controller->search(QString::fromUtf8(c.keyword));
            // The list was read to its end before the search, so hasMore() alone could still
            // describe the old result. The two busy states must be over as well.
            ASSERT_TRUE(spinUntil(
                [&] {
                    if (list->hasMore())
                        list->loadMore();
                    return !list->hasMore() && list->status() != PagedListStatus::fullScreenBusying
                        && list->status() != PagedListStatus::loadingMoreBusying;
                },
                10000));
            EXPECT_EQ(titles(*list), c.titles);
            EXPECT_EQ(controller->songCount(), c.titles.size());
            // The rows on screen are the list's (laid out at the view's next frame).
            EXPECT_TRUE(spinUntil(
                [&] {
                    return findItems(page, QStringLiteral("songRow")).size() == c.titles.size();
                },
                10000))
                << findItems(page, QStringLiteral("songRow")).size();
        }
        controller->search(QString());
        ASSERT_TRUE(spinUntil(
            [&] {
                if (list->count() > 0)
                    list->loadMore();
                return list->count() == 6 && !list->hasMore();
            },
            10000))
            << list->count();
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    // Runs what the hosts still have pending once the page is gone and before they are destroyed
    // themselves.
    timers.fireAll();
}

// The star is set on the server itself, which outlives the temporary store, so the test takes it
// away again at its end.
TEST_F(SongListPageLive, TheStarredFilterShowsTheStarredSongInBothModes)
{
    QmlHarness qml;
    QQuickItem *page = openAllSongs(qml);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    SongPageController *controller = controllerOf(page);
    ASSERT_NE(controller, nullptr);
    SongListController *list = controller->songList();
    list->setPageSize(2); // before its first page: several pages before the filter
    // Reads on until the list is complete and idle. It asks for no particular count, so it serves
    // the full list as well as a filtered one with a single song.
    const auto readAll = [&] {
        return spinUntil(
            [&] {
                if (list->hasMore())
                    list->loadMore();
                return !list->hasMore() && list->status() != PagedListStatus::fullScreenBusying
                    && list->status() != PagedListStatus::loadingMoreBusying;
            },
            10000);
    };
    // Names the six rows outright, so a list that has not begun to load cannot pass for a finished
    // one.
    ASSERT_TRUE(spinUntil(
        [&] {
            if (list->count() > 0)
                list->loadMore();
            return list->count() == 6 && !list->hasMore();
        },
        10000))
        << list->count();
    ASSERT_GT(list->page(), 2);
    QString lowTone;
    for (const SongRecord &song : list->songs())
        if (song.title == u"Low Tone")
            lowTone = song.id;
    ASSERT_FALSE(lowTone.isEmpty());
    try { // a run that stopped half-way may have left the star
        // The outcome does not matter here: a song without a star is just what the test wants to
        // start from.
        await(service->unstar(ItemTarget{lowTone, {}, {}}));
    } catch (...) {
    }
    ASSERT_TRUE(await(service->star(ItemTarget{lowTone, {}, {}})));
    // The direct pages store the star: the synced mode reads it from the store.
    controller->search(QString());
    ASSERT_TRUE(readAll());
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "synced");
        setDirectMode(direct);
        controller->chooseFilterItem(int(SongPageRules::FilterItem::starred));
        ASSERT_TRUE(readAll());
        EXPECT_EQ(titles(*list), QStringList{QStringLiteral("Low Tone")});
        EXPECT_EQ(controller->songCount(), 1);
        // The view lays its rows out at its next frame.
        EXPECT_TRUE(spinUntil(
            [&] { return findItems(page, QStringLiteral("songRow")).size() == 1; }, 10000))
            << findItems(page, QStringLiteral("songRow")).size();
        // Clears the filter within the same round, so the synced round does not begin with the
        // filter of the direct one.
        controller->chooseFilterItem(int(SongPageRules::FilterItem::clear));
        ASSERT_TRUE(readAll());
    }
    EXPECT_TRUE(await(service->unstar(ItemTarget{lowTone, {}, {}})));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}

TEST_F(SongListPageLive, InDirectModeTheHeaderCountsNoMoreThanTheServerSaid)
{
    QmlHarness qml;
    QQuickItem *page = openAllSongs(qml);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    SongPageController *controller = controllerOf(page);
    ASSERT_NE(controller, nullptr);
    SongListController *list = controller->songList();
    list->setPageSize(4); // before its first page: pages of four songs
    QQuickItem *header = findItem(page, QStringLiteral("songActionBar"));
    ASSERT_NE(header, nullptr);
    // Stops at the first page on purpose: the header must be read before the list knows where it
    // ends.
    ASSERT_TRUE(spinUntil([&] { return list->count() == 4; }, 10000)) << list->count();
    // search3 gives no total: four rows so far, more may follow.
    EXPECT_EQ(header->property("suffix").toString(), u" (Total 4+)");
    ASSERT_TRUE(spinUntil(
        [&] {
            list->loadMore();
            return !list->hasMore();
        },
        10000));
    // The second page brings the two remaining songs, and with nothing left to read the plus sign
    // goes.
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(header->property("suffix").toString(), u" (Total 6)");
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}

namespace {

// The contrast ratio of two colours (WCAG): 4.5 and more reads well.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns a gamma-encoded sRGB channel into linear light, with a straight line near black
        // and a power curve above it; only linear values may be weighted and added.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: equal colours
    // give 1, black and white give 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

TEST_F(SongListPageLive, TheSongsPageReadsInTheDarkTheme)
{
    ThemeSettings dark;
    dark.themeType = ThemeType::darkTheme;
    // Applied before the page is created, so the page has the dark colours from its first frame.
    applyThemeSettings(theme.get(), dark, true);
    QmlHarness qml;
    qml.window.setColor(theme.get().background()); // as the app's window is
    QQuickItem *page = openAllSongs(qml);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    SongListController *list = controllerOf(page)->songList();
    ASSERT_TRUE(spinUntil(
        [&] {
            if (list->count() > 0)
                list->loadMore();
            return list->count() == 6 && !list->hasMore();
        },
        10000))
        << list->count();
    const QList<QQuickItem *> durations = findItems(page, QStringLiteral("durationText"));
    // One text per row; without this check the loop below would pass on an empty result.
    ASSERT_EQ(durations.size(), 6);
    for (QQuickItem *duration : durations) {
        EXPECT_FALSE(duration->property("text").toString().isEmpty());
        EXPECT_GE(
            contrast(duration->property("color").value<QColor>(), theme.get().background()), 4.5);
    }
    qml.screenshot(QStringLiteral("songs_all_dark"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
    timers.fireAll();
}
