// The genres, genre and radio pages on the real supysonic of the test fixture: getGenres as
// tiles, a genre's songs from getSongsByGenre played with real libmpv (ao=null), the stations
// of getInternetRadioStations (created on the server for the test), one of them streamed from
// a loopback HTTP server and played, and the stations whose addresses are not web ones
// refused before anything reaches the player or the browser. The pages load for real
// (offscreen, no QML warning) in every language.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/library/genres/genre_detail_controller.h"
#include "pages/library/genres/genres_page_controller.h"
#include "pages/library/radio/radio_page_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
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
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "views/dialog_host.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The last two path sections count as well: ThePagesInEachLanguage cuts them out and drops the
// .qml ending to get the page name the route table must answer with.
const QString kGenresPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/GenresPage.qml");
const QString kGenrePageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/GenreDetailPage.qml");
const QString kRadioPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/library/RadioPage.qml");

// A tone of `seconds` as an MP3 file, made by ffmpeg.
QByteArray mp3Tone(const QString &path, int seconds)
{
    QProcess ffmpeg;
    // The arguments go as a list, so no shell splits the path. -nostdin keeps ffmpeg from reading
    // the test's input, and -y replaces an existing file without asking.
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
            path});
    // An empty array stands for failure: ffmpeg could not start, took longer than 30 seconds or
    // ended with a non-zero code. The caller has to check for it before serving the bytes.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the toasts the host holds at the moment of the call, so a test must look before it fires
// the timers.
QStringList toastMessages(const ToastHost &host)
{
    QStringList messages;
    for (const QVariant &toast : host.toasts())
        messages << toast.toMap().value(QStringLiteral("message")).toString();
    return messages;
}

// Puts the parts of an app around the running supysonic. SetUp makes that server the current one
// and connects to it; a test then adds stations with createStation and a player with startPlayer
// if it needs them. Members die from the last to the first, so each slot is declared after the
// object it points to.
class GenreRadioLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        // A fatal failure here keeps the test body from running, but gtest still calls TearDown.
        // TearDown therefore has to cope with a fixture that is half filled: createdStations is
        // empty then and manager is null.
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        wait(http->init({}, QStringLiteral("tonvale-test")));
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        // The library parts are built on the open database, which is why they are an optional
        // filled here and not a plain member.
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        setStoreFoldersProvider([this] { return folders; });

        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers, true);
        // A connection can fail by returning false or by throwing. The catch turns the second case
        // into a fatal failure with a readable text.
        try {
            ASSERT_TRUE(wait(service->connect()));
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    void TearDown() override
    {
        // The stations live on the server, so removing the temporary folder does not touch them.
        // They are deleted by the ids that createStation noted; the result is not checked, so a
        // failed deletion does not fail the test.
        for (const QString &id : std::as_const(createdStations))
            callServer(QStringLiteral("deleteInternetRadioStation"), {{QStringLiteral("id"), id}});
        // The player goes first, while the hub still has its server and the library is still
        // there. For a test without a player, or one that stopped it already, this does nothing.
        stopPlayer();
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }

    // A call of the server's API as its admin (what the app never does).
    bool callServer(const QString &method, const QList<std::pair<QString, QString>> &values)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("u"), peer->user);
        query.addQueryItem(QStringLiteral("p"), peer->password);
        query.addQueryItem(QStringLiteral("c"), QStringLiteral("tonvale-test"));
        query.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
        for (const auto &[key, value] : values)
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        const QString url = peer->baseUrl + QStringLiteral("/rest/") + method + QStringLiteral("?")
            + query.toString(QUrl::FullyEncoded);
        // With -f curl ends with a non-zero code on an HTTP error status, so true means that the
        // status was no error. The body is thrown away, so an error reported inside it goes unseen
        // here. --noproxy keeps a proxy of the environment out of the loopback call.
        return SupysonicPeer::runProgram(QStringLiteral("curl"),
                   {QStringLiteral("-sf"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                       QStringLiteral("-o"), QStringLiteral("/dev/null"), url})
            == 0;
    }
    // Creates the station on the server; its id is looked up by its name.
    void createStation(const QString &name, const QString &stream, const QString &home)
    {
        // Without a home page supysonic's XML answer of the station list fails (HTTP 500): a
        // blank one stands for none.
        const QList<std::pair<QString, QString>> values{{QStringLiteral("name"), name},
            {QStringLiteral("streamUrl"), stream},
            {QStringLiteral("homepageUrl"), home.isEmpty() ? QStringLiteral(" ") : home}};
        // An ASSERT in a helper leaves the helper alone and the calling test goes on. The station
        // test therefore checks that three ids were noted before it uses them.
        ASSERT_TRUE(callServer(QStringLiteral("createInternetRadioStation"), values));
        const PagedResult<RadioStation> all = wait(service->radioStations({}));
        // The name is the only link to the new station. A station of the same name left from an
        // earlier run is noted too and so gets deleted as well; the contains check keeps an id
        // from being noted twice.
        for (const RadioStation &s : all.items)
            if (s.name == name && !createdStations.contains(s.id))
                createdStations << s.id;
    }

    void startPlayer()
    {
        PlayerManager::Options options;
        // The manager asks this factory for its players and owns what it returns. Kinds other than
        // local get null. The raw pointer kept in engine does not own the player and is valid only
        // as long as the manager lives.
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type != PlayerType::local)
                return nullptr;
            MpvAudioPlayer::Options mpv;
            mpv.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "no"}}; // in real time
            auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
            engine = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        // The slot is filled before init(), so the manager is already the current instance while
        // its start-up work runs.
        managerSlot.emplace(*manager);
        ASSERT_TRUE(wait(manager->init()));
        // The factory sets engine, so a null here means that no local player was ever asked for.
        ASSERT_NE(engine, nullptr);
        // The start-up puts the platform's output drivers in place; this machine has no sound.
        wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
        // The service holds a plain pointer to the manager, so it is made after the manager and
        // has to be dropped before it.
        playService.emplace(manager.get(), nullptr);
        playServiceSlot.emplace(*playService);
    }
    // Called once a second has played: the start's fade-in is over by then, so none of the
    // player's work outlives it.
    void stopPlayer()
    {
        // TearDown calls this for each test, also when startPlayer never ran or the test has
        // stopped the player itself.
        if (!manager)
            return;
        if (AudioPlayer *player = manager->currentPlayer())
            wait(player->stop());
        // The reverse of startPlayer: each slot is emptied before the object it points to, and the
        // service goes before the manager it uses.
        playServiceSlot.reset();
        playService.reset();
        managerSlot.reset();
        manager.reset();
    }

    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    // One cache manager for the whole process, made at first use and never deleted. gtest builds a
    // new fixture for each test, and each of them makes this same object the current instance.
    static CustomCacheManager &sharedCaches()
    {
        static CustomCacheManager *caches = new CustomCacheManager;
        return *caches;
    }
    CurrentInstance<CustomCacheManager> caches{sharedCaches()};
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // The toast and dialog hosts take their timers from this clock while they are constructed, so
    // it has to be declared before them. Pending timers run when a test calls fireAll().
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    Router router{nullptr};
    CurrentInstance<Router> routerSlot{router};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
    QStringList createdStations;
    MpvAudioPlayer *engine = nullptr;
    std::unique_ptr<PlayerManager> manager;
    // Optional because a slot needs an existing object, and the manager exists only between
    // startPlayer and stopPlayer.
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
    std::optional<PlayServiceBloc> playService;
    std::optional<CurrentInstance<PlayServiceBloc>> playServiceSlot;
};

} // namespace

TEST_F(GenreRadioLive, TheServersGenresAsTilesThatOpenTheGenrePage)
{
    GenresPageController page;
    // The dark theme fixes the colour range checked below: each channel of a first colour lies
    // between 0 and 99.
    page.setDark(true);
    wait(page.loadNow());
    QStringList titles;
    for (const Genre &g : page.genres())
        titles << g.title;
    // Sorted so that the check does not depend on the server's order. QString compares by code
    // unit, which puts the Chinese title after the Latin ones.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Electronic", "Jazz", "Rock", "流行"}));
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::noMoreLoad));
    ASSERT_EQ(page.gradients().size(), page.genres().size());
    for (const GenresPageController::Gradient &g : page.gradients()) {
        for (const int channel : {g.first.red(), g.first.green(), g.first.blue()}) {
            EXPECT_GE(channel, 0);
            EXPECT_LE(channel, 99);
        }
        // The second colour differs from the first by 0.2 in lightness. The absolute value accepts
        // both directions; the direction itself is checked in the rules test.
        EXPECT_NEAR(std::abs(g.second.lightnessF() - g.first.lightnessF()), 0.2, 0.01);
    }
    // A Subsonic server's genre opens its own page with the genre.
    const int rock = int(titles.indexOf(QStringLiteral("Rock")));
    // The titles were sorted, so this index is no row of the page. It proves that Rock is present,
    // and without that the loop below would run past the end of the list.
    ASSERT_GE(rock, 0);
    int row = 0;
    while (page.genres().at(row).title != u"Rock")
        ++row;
    page.openGenre(row);
    // The router starts with one entry, so a size of 2 means that exactly one page was opened.
    ASSERT_EQ(router.stack().size(), 2);
    EXPECT_EQ(router.stack().last().name, u"genresDetail");
    EXPECT_EQ(router.stack()
                  .last()
                  .arguments.value(QStringLiteral("extra"))
                  .toMap()
                  .value(QStringLiteral("itemId")),
        QStringLiteral("Rock"));
}

TEST_F(GenreRadioLive, AGenresSongsComeFromTheServerAndPlay)
{
    startPlayer();
    GenreDetailController page;
    Genre rock;
    // On this server the genre's name serves as its id, as the tile test shows, so a genre built
    // by hand finds the same songs.
    rock.itemId = QStringLiteral("Rock");
    rock.title = QStringLiteral("Rock");
    page.setGenre(rock, false);
    wait(page.loadSectionsNow());
    // A Subsonic server lists no albums or artists of a genre: both rows stay hidden.
    EXPECT_TRUE(page.artists().isEmpty());
    EXPECT_TRUE(page.albums().isEmpty());
    wait(page.songList()->reload());
    QStringList songs;
    for (const SongRecord &s : page.songList()->songs())
        songs << s.title;
    // Sorting is for the comparison alone. The page keeps its own order, and the row numbers used
    // below refer to that one.
    songs.sort();
    EXPECT_EQ(songs, (QStringList{"Low Tone", "Mid Tone"}));
    EXPECT_EQ(page.songList()->pageSize(), 200);
    // Starts at the second row, yet the queue takes both songs.
    wait(page.songList()->playList(1));
    const std::optional<PlayQueue> &queue = manager->queueManager()->queue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->id, u"genre=Rock");
    EXPECT_EQ(queue->items.size(), 2);
    // Until the player knows a position the value is empty and counts as 0. Waiting for a full
    // second proves that sound is decoded and also meets the condition under which stopPlayer may
    // be called.
    ASSERT_TRUE(spinUntil([&] { return manager->position().value_or(0ms) >= 1000ms; }, 15000));
    // Compared with row 1 of the page's own list and not with the sorted titles, which may have
    // another order.
    EXPECT_EQ(manager->currentItem()->itemId, page.songList()->song(1).id);

    // A genre the server does not know is an empty list, not the songs of the library.
    Genre unknown;
    unknown.itemId = QStringLiteral("No Such Genre");
    page.setGenre(unknown, false);
    wait(page.songList()->reload());
    // The same page listed two Rock songs before, so a count of 0 also shows that those are gone.
    EXPECT_EQ(page.songList()->count(), 0);
}

TEST_F(GenreRadioLive, AGenreTheServerCannotAnswerShowsTheErrorNotTheLibrary)
{
    // The library is in the store (a Rock song played or synced before); then the server goes.
    GenreDetailController page;
    Genre rock;
    rock.itemId = QStringLiteral("Rock");
    page.setGenre(rock, false);
    wait(page.songList()->reload());
    // Both songs have to be there first; otherwise the empty list after the failure would prove
    // nothing.
    ASSERT_EQ(page.songList()->count(), 2);
    // The host list is replaced in the live configuration by one address where no server is
    // expected to listen. Index 0 is then the only valid one, so the next reload has no working
    // host to turn to.
    service->config().hosts = {HostInfo{QStringLiteral("http://127.0.0.1:9/")}};
    service->setHostIndex(0);
    wait(page.songList()->reload());
    EXPECT_EQ(page.songList()->count(), 0);
    EXPECT_EQ(page.songList()->status(), PagedListStatus::fullScreenError);
}

TEST_F(GenreRadioLive, StationsPlayFromTheirStreamAndOnlyWebAddressesGoOut)
{
    TestHttpServer stream;
    // Twenty seconds of tone leave plenty of room after the one second the test waits for, so the
    // song does not end during the checks.
    const QByteArray tone = mp3Tone(dir.filePath(QStringLiteral("live.mp3")), 20);
    ASSERT_FALSE(tone.isEmpty());
    stream.on(QStringLiteral("/live.mp3"), TestHttpServer::Response{200, tone, "audio/mpeg", {}});
    const QString live = stream.url(QStringLiteral("/live.mp3")).toString();
    const QString home = stream.url(QStringLiteral("/home")).toString();
    createStation(QStringLiteral("GR Live"), live, home);
    // GR File has a refused stream and a refused home page, which serves both checks. GR Script
    // has no home page at all, which serves the check of the disabled menu entry.
    createStation(QStringLiteral("GR File"), QStringLiteral("file:///etc/passwd"),
        QStringLiteral("javascript:alert(1)"));
    createStation(QStringLiteral("GR Script"), QStringLiteral("javascript:alert(1)"), {});
    ASSERT_EQ(createdStations.size(), 3);
    startPlayer();

    RadioPageController page;
    QList<QUrl> opened;
    // Takes the place of the browser: it notes the address and reports success, so the list shows
    // exactly what would have been opened.
    page.setLinkOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(page.searchAvailable()) << "Subsonic servers search no stations";
    ASSERT_TRUE(wait(page.loadPage()));
    // One answer holds every station: no further page.
    EXPECT_FALSE(page.hasMore());
    EXPECT_EQ(page.statusValue(), int(PagedListStatus::noMoreLoad));
    // Looks a station up by name, because the server may hold other stations and its order is not
    // assumed. The result is -1 for a missing name, so the rows are asserted before they are used
    // as an index.
    const auto rowOf = [&](const QString &name) {
        for (int i = 0; i < page.count(); ++i)
            if (page.stations().at(i).name == name)
                return i;
        return -1;
    };
    const int liveRow = rowOf(QStringLiteral("GR Live"));
    const int fileRow = rowOf(QStringLiteral("GR File"));
    const int scriptRow = rowOf(QStringLiteral("GR Script"));
    ASSERT_GE(liveRow, 0);
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(scriptRow, 0);
    EXPECT_EQ(page.stations().at(liveRow).homePageUrl, home);

    // A station whose stream is not a web address is refused with a toast: nothing plays.
    for (const int row : {fileRow, scriptRow}) {
        SCOPED_TRACE(page.stations().at(row).name.toStdString());
        wait(page.playStationNow(row));
        EXPECT_TRUE(toastMessages(*toasts).contains(u"Unsupported stream address"));
        EXPECT_FALSE(manager->queueManager()->queue().has_value());
        // Runs the pending timers, the toasts' among them, so the message of the first refused row
        // is not left to satisfy the check of the second.
        timers.fireAll();
    }
    // Loading the list and refusing two stations has fetched nothing. This has to be checked
    // before the live station plays, as that one does send requests.
    EXPECT_TRUE(stream.requests().isEmpty());

    // The live one plays from the loopback server; the refused ones are not in its queue.
    wait(page.playStationNow(liveRow));
    const std::optional<PlayQueue> &queue = manager->queueManager()->queue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->id, u"radio");
    // The queue may also hold stations that others put on the server, so each item is checked by
    // its prefix and not against a fixed list. The prefix http covers https too.
    for (const AudioInfo &item : queue->items) {
        ASSERT_TRUE(item.directUrl);
        EXPECT_TRUE(item.directUrl->startsWith(u"http")) << item.directUrl->toStdString();
        EXPECT_TRUE(item.id.startsWith(u"radio_")) << "a station's key is never a song's";
    }
    ASSERT_TRUE(manager->currentItem());
    EXPECT_EQ(manager->currentItem()->directUrl, live);
    EXPECT_EQ(manager->currentItem()->title, u"GR Live");
    ASSERT_TRUE(spinUntil([&] { return manager->position().value_or(0ms) >= 1000ms; }, 15000));
    ASSERT_FALSE(stream.requests().isEmpty());
    EXPECT_EQ(stream.requests().first().path, u"/live.mp3");

    // The home page: a web one opens, any other gets the toast and never reaches the browser.
    EXPECT_TRUE(page.openHomePage(page.stations().at(liveRow)));
    EXPECT_FALSE(page.openHomePage(page.stations().at(fileRow)));
    // An exact comparison: the one address of the live station and nothing from the refused one.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(home)});
    EXPECT_TRUE(toastMessages(*toasts).contains(u"Unsupported home page address"));
    // Without a home page its entry is disabled; the address can always be copied.
    std::unique_ptr<ContextMenuModel> menu(page.stationMenu(scriptRow));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->count(), 2);
    // createStation sent a single space as this station's home page, so a blank address has to
    // count as none.
    EXPECT_FALSE(menu->data(menu->index(0), ContextMenuModel::EnabledRole).toBool());
    EXPECT_TRUE(menu->data(menu->index(1), ContextMenuModel::EnabledRole).toBool());
    // Called here and not left to TearDown, because the local HTTP server ends with this test body
    // while the player is still reading from it.
    stopPlayer();
}

TEST_F(GenreRadioLive, ThePagesInEachLanguage)
{
    // The radio page needs at least one station, or the wait for a stationRow below could never
    // end well. Nothing is played, so the address need not answer.
    createStation(QStringLiteral("GR Shown"), QStringLiteral("http://127.0.0.1:9/stream"),
        QStringLiteral("https://example.invalid/"));
    // The name of a setting and the translation it installs can differ: zhCn gives zh, while en
    // gives en. The last two columns are the page titles expected in that language.
    const struct
    {
        const char *setting;
        const char *variant;
        const char *genres;
        const char *radio;
    } cases[] = {
        {"en", "en", "Genres", "Radio"},
        {"zhCn", "zh", "流派", "电台"},
        {"zhHant", "zh_Hant", "流派", "電台"},
        {"es", "es", "Géneros", "Radio"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(
            installAppTranslation(QString::fromLatin1(c.setting)), QString::fromLatin1(c.variant));
        const QVariantMap rock{
            {QStringLiteral("itemId"), QStringLiteral("Rock")}, {QStringLiteral("title"), "Rock"}};
        // Built anew for each language, since the screenshot names and two of the titles depend on
        // it. The genre page's title stays Rock because it is the server's data. The row name
        // tells which item proves that content has arrived.
        const struct
        {
            QString location;
            QVariant extra;
            QString url;
            QString shot;
            QString title;
            QString rowName;
        } pages[] = {
            {QStringLiteral("/genres"), {}, kGenresPageUrl,
                QStringLiteral("genres_") + QString::fromLatin1(c.variant),
                QString::fromUtf8(c.genres), QStringLiteral("genreTile")},
            {QStringLiteral("/genres/detail"), rock, kGenrePageUrl,
                QStringLiteral("genre_") + QString::fromLatin1(c.variant), QStringLiteral("Rock"),
                QStringLiteral("songRow")},
            {QStringLiteral("/radio"), {}, kRadioPageUrl,
                QStringLiteral("radio_") + QString::fromLatin1(c.variant),
                QString::fromUtf8(c.radio), QStringLiteral("stationRow")},
        };
        for (const auto &p : pages) {
            SCOPED_TRACE(p.location.toStdString());
            // A harness of its own for each page, so a QML warning is counted against the page
            // that caused it.
            QmlHarness qml;
            const std::optional<RouteSettings> route
                = RouteTable::app().resolve(p.location, p.extra);
            ASSERT_TRUE(route);
            // The last two sections of the address are library/RadioPage.qml for the radio page;
            // without the four characters of .qml that is library/RadioPage.
            EXPECT_EQ(route->page, p.url.section(u'/', -2).chopped(4));
            QQuickItem *page = qml.showFilling(p.url,
                {{QStringLiteral("route"), route->toMap()},
                    {QStringLiteral("arguments"), route->arguments}});
            ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
            qml.window.resize(800, 600);
            // Qt Quick's views build rows for the space they have, so the page gets its size
            // before the rows are awaited.
            page->setSize(qml.window.size());
            qml.window.show();
            // The rows come from the server after the page is built, so their number is polled for
            // up to 15 seconds.
            ASSERT_TRUE(spinUntil([&] { return !findItems(page, p.rowName).isEmpty(); }, 15000))
                << qml.warningText().toStdString();
            EXPECT_EQ(page->property("title").toString(), p.title);
            QTest::qWait(100); // drawn, only for the screenshot (no check reads it)
            qml.screenshot(p.shot);
            EXPECT_TRUE(richTextsUnder(page).isEmpty());
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
            // The page goes before the remaining timers are fired and before its harness, so none
            // of them meets a page that is still shown.
            delete page;
            timers.fireAll();
        }
    }
    // The translation holds for the whole process, and other tests compare English texts.
    installAppTranslation(QStringLiteral("en"));
}
