#include "core/event_bus/app_event_bus.h"
#include "core/util/current_instance.h"
#include "shell/route_event.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/tv_mode.h"
#include "support/app_parts.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct RouteCase
{
    const char *location;
    QVariant extra;
    const char *name; // the route's name (or its pattern when it has none)
    const char *argument; // one argument to check, or nullptr
    QVariant expected;
};

QVariant none()
{
    return QVariant();
}

TEST(RouteTable, EveryRouteResolvesWithItsArguments)
{
    const QVariantMap lyricExtra{{"id", "s1"}, {"title", "七里香"}};
    const QVariantMap genre{{"name", "Rock"}};
    const QVariantMap duplicate{{"songIds", "a,b,c"}, {"albumText", "Fantasy"}};
    const QVariantMap controller{{"server", "1"}};
    const RouteCase cases[] = {
        {"/", {}, "/", nullptr, {}},
        {"/downloads", {}, "downloads", nullptr, {}},
        {"/search", {}, "search", nullptr, {}},
        {"/search/%E5%91%A8%20x", {}, "searchKeyword", "keyword", QString("周 x")},
        {"/lyrics/search", lyricExtra, "searchLyrics", "query",
            QVariantMap{{"id", "s1"}, {"itemId", none()}, {"title", "七里香"}, {"artist", none()},
                {"album", none()}, {"path", none()}}},
        {"/lyrics/search", {}, "searchLyrics", "query",
            QVariantMap{{"id", ""}, {"itemId", ""}, {"title", ""}, {"artist", ""}, {"album", ""},
                {"path", ""}}},
        {"/songs?type=album&id=7&isSmartPlaylist=TRUE", {}, "songs", "pageInfo",
            QVariantMap{{"type", "album"}, {"pageTitle", ""}, {"pageSubTitle", ""}, {"id", "7"},
                {"isSmartPlaylist", false}, {"playlistVisible", false}, {"playlistComment", ""}}},
        {"/albums", genre, "albums", "genre", genre},
        {"/albums", {}, "albums", "genre", none()},
        {"/artists", {}, "artists", nullptr, {}},
        {"/albumArtists", {}, "albumArtists", nullptr, {}},
        {"/genres", {}, "genres", nullptr, {}},
        {"/radio", {}, "radio", nullptr, {}},
        {"/genres/detail", genre, "genresDetail", "extra", genre},
        {"/qrcode/services", {}, "qrcodeServices", nullptr, {}},
        {"/qrcode/scanners", {}, "qrcodeScanners", nullptr, {}},
        {"/data_transfer", {}, "dataTransfer", "json", QString("{}")},
        {"/data_transfer?targetUrl=http%3A%2F%2F10.0.0.2%3A80&isSender=true", QString("{\"a\":1}"),
            "dataTransfer", "isSender", true},
        {"/data_transfer?isSender=yes", {}, "dataTransfer", "targetName", QString("")},
        {"/playlists/reorder", {}, "playlistsReorder", nullptr, {}},
        {"/playlists/edit", {}, "playlistsEdit", "args",
            QVariantMap{{"playlistId", none()}, {"playlistName", none()}, {"isPublic", none()},
                {"comment", none()}, {"songIds", none()}}},
        {"/playlists/edit",
            QVariantMap{
                {"playlistName", "Mix"}, {"isPublic", true}, {"songIds", QStringList{"1", "2"}}},
            "playlistsEdit", "args",
            QVariantMap{{"playlistId", none()}, {"playlistName", "Mix"}, {"isPublic", true},
                {"comment", none()}, {"songIds", QStringList{"1", "2"}}}},
        {"/settings", {}, "settings", nullptr, {}},
        {"/settings/libraries", {}, "libraryListSettings", nullptr, {}},
        {"/settings/libraries/hosts", controller, "libraryHostSettings", "extra", controller},
        {"/settings/libraries/abc", {}, "librarySettings", "id", QString("abc")},
        {"/settings/libraries/abc/password", {}, "libraryPasswordSettings", "id", QString("abc")},
        {"/settings/libraries/abc/nickname", {}, "libraryNicknameSettings", "id", QString("abc")},
        {"/settings/libraries/abc/h1/audio_quality", {}, "libraryHostAudioQualitySettings", "host",
            QString("h1")},
        {"/settings/theme", {}, "themeSettings", nullptr, {}},
        {"/settings/network", {}, "networkSettings", nullptr, {}},
        {"/settings/storage", {}, "/settings/storage", nullptr, {}},
        {"/settings/feedback", {}, "/settings/feedback", nullptr, {}},
        {"/settings/about", {}, "/settings/about", nullptr, {}},
        {"/settings/developer", {}, "/settings/developer", nullptr, {}},
        {"/settings/mpv", {}, "mpvSettings", nullptr, {}},
        {"/settings/gesture", {}, "/settings/gesture", nullptr, {}},
        {"/settings/custom_api", {}, "/settings/custom_api", nullptr, {}},
        {"/settings/custom_content", {}, "/settings/custom_content", nullptr, {}},
        {"/settings/audio_quality", {}, "/settings/audio_quality", nullptr, {}},
        {"/settings/theme/lyric", {}, "/settings/theme/lyric", nullptr, {}},
        {"/settings/theme/custom_background", {}, "/settings/theme/custom_background", nullptr, {}},
        {"/settings/transform/auto_download", {}, "/settings/transform/auto_download", nullptr, {}},
        {"/settings/lyrics", {}, "/settings/lyrics", nullptr, {}},
        {"/settings/helps", {}, "helpsSettings", nullptr, {}},
        {"/settings/helps/hotkeys", {}, "hotkeysSettings", nullptr, {}},
        {"/settings/host/edit", controller, "LibraryHostEditSettings", "url", none()},
        {"/settings/host/edit?url=https%3A%2F%2Fa.b", controller, "LibraryHostEditSettings", "url",
            QString("https://a.b")},
        {"/settings/volume", {}, "volumeSettings", nullptr, {}},
        {"/settings/long_audio", {}, "/settings/long_audio", nullptr, {}},
        {"/settings/personalization", {}, "/settings/personalization", nullptr, {}},
        {"/song_info", {}, "songInfo", "id", none()},
        {"/song_info?id=42", {}, "songInfo", "id", QString("42")},
        {"/text_viewer?title=T", {}, "textViewer", "text", QString("")},
        {"/url_viewer", {}, "urlViewer", "url", QString("")},
        {"/log_viewer", {}, "logViewer", nullptr, {}},
        {"/lyrics_info?id=9", {}, "/lyrics_info", "id", QString("9")},
        {"/select_artist?songId=&albumId=9&onlyLoadAlbumArtist=", {}, "selectArtist", "songId",
            none()},
        {"/select_artist?songId=&albumId=9&onlyLoadAlbumArtist=", {}, "selectArtist", "albumId",
            QString("9")},
        {"/select_artist?songId=&albumId=9&onlyLoadAlbumArtist=", {}, "selectArtist",
            "onlyLoadAlbumArtist", none()},
        {"/select_artist?songId=1&albumId=&onlyLoadAlbumArtist=true", {}, "selectArtist",
            "onlyLoadAlbumArtist", true},
        {"/artist_info", genre, "artistInfo", "extra", genre},
        {"/http_info", {}, "/http_info", nullptr, {}},
        {"/duplicate_detection?_id=1_s_a&name=Jay", {}, "/duplicate_detection", "artist",
            QVariantMap{{"_id", "1_s_a"}, {"name", "Jay"}}},
        {"/duplicate_detail", duplicate, "duplicateDetail", "songIds", QStringList{"a", "b", "c"}},
        {"/unorganized_detail?name=Jay", {}, "unorganizedDetail", "artist",
            QVariantMap{{"name", "Jay"}}},
        {"/now_playing", {}, "nowPlaying", nullptr, {}},
        {"/ui_test", {}, "uiTest", nullptr, {}},
    };
    QSet<QString> reached;
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.location);
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QString::fromUtf8(c.location), c.extra);
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route->name, QString::fromUtf8(c.name));
        EXPECT_FALSE(route->page.isEmpty());
        reached << route->pattern;
        if (c.argument) {
            const QString key = QString::fromUtf8(c.argument);
            ASSERT_TRUE(route->arguments.contains(key)) << c.argument;
            EXPECT_EQ(route->arguments.value(key), c.expected)
                << route->arguments.value(key).toString().toStdString();
        }
    }
    // Every route of the table was reached by one of the cases.
    for (const RouteDefinition &def : RouteTable::app().routes())
        EXPECT_TRUE(reached.contains(def.path)) << def.path.toStdString();
}

TEST(RouteTable, RoutesThatNeedTheirObjectAndUnknownLocationsLeadNowhere)
{
    for (const char *location : {"/genres/detail", "/artist_info", "/duplicate_detail",
             "/settings/libraries/hosts", "/settings/host/edit", "/no/such/page", "/songs/x"}) {
        SCOPED_TRACE(location);
        EXPECT_FALSE(RouteTable::app().resolve(QString::fromLatin1(location)).has_value());
    }
}

TEST(RouteTable, NamedLocationsEncodeTheirParametersAndReadBack)
{
    const QString keyword = QStringLiteral("a b/c&d?周%");
    const std::optional<QString> search = RouteTable::app().locationOf(
        QStringLiteral("searchKeyword"), QVariantMap{{"keyword", keyword}});
    ASSERT_TRUE(search.has_value());
    const std::optional<RouteSettings> route = RouteTable::app().resolve(*search);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->name, "searchKeyword");
    EXPECT_EQ(route->arguments.value("keyword").toString(), keyword);

    const std::optional<QString> transfer
        = RouteTable::app().locationOf(QStringLiteral("dataTransfer"), {},
            QVariantMap{{"targetUrl", "http://10.0.0.2:8080/?x=1&y=2"}, {"targetName", "A+B"},
                {"isSender", "true"}});
    ASSERT_TRUE(transfer.has_value());
    const std::optional<RouteSettings> target = RouteTable::app().resolve(*transfer);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->arguments.value("targetUrl").toString(), "http://10.0.0.2:8080/?x=1&y=2");
    EXPECT_EQ(target->arguments.value("targetName").toString(), "A+B");
    EXPECT_TRUE(target->arguments.value("isSender").toBool());

    EXPECT_FALSE(RouteTable::app().locationOf(QStringLiteral("nope"), {}).has_value());
    EXPECT_FALSE(RouteTable::app().locationOf(QStringLiteral("searchKeyword"), {}).has_value());
}

// The route events fired after the log was made. The bus delivers in firing order, so the
// events still queued from earlier tests come before the log's marker and are left out.
struct EventLog
{
    struct Marker
    {
    };
    EventLog()
    {
        markerSubscription
            = appEventBus().on<Marker>(&context, [this](const Marker &) { armed = true; });
        subscription = appEventBus().on<RouteEvent>(&context, [this](const RouteEvent &e) {
            if (armed)
                events << e;
        });
        appEventBus().fire(Marker{});
    }
    QList<RouteEvent> take()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return std::exchange(events, {});
    }
    QObject context;
    bool armed = false;
    QList<RouteEvent> events;
    EventSubscription markerSubscription;
    EventSubscription subscription;
};

TEST(Router, SongListsWithDifferentQueriesAreTwoPagesAndTheSameQueryIsOne)
{
    Router router(nullptr);
    ASSERT_TRUE(router.push(QStringLiteral("/songs?type=album&id=1")));
    ASSERT_TRUE(router.push(QStringLiteral("/songs?type=album&id=2")));
    EXPECT_EQ(router.depth(), 3);
    EXPECT_NE(router.stack()[1].pageKey, router.stack()[2].pageKey);
    ASSERT_TRUE(router.push(QStringLiteral("/songs?type=album&id=2")));
    EXPECT_EQ(router.depth(), 3);
    // Other pages are keyed by their pattern.
    ASSERT_TRUE(router.push(QStringLiteral("/settings")));
    ASSERT_TRUE(router.push(QStringLiteral("/settings")));
    EXPECT_EQ(router.depth(), 4);
}

TEST(Router, StackChangesFireTheirRouteEvents)
{
    EventLog log;
    Router router(nullptr);
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop()) << "the home page stays";

    router.push(QStringLiteral("/settings"));
    QList<RouteEvent> events = log.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, RouteEventKind::didPush);
    EXPECT_EQ(events[0].route.name, "settings");
    ASSERT_TRUE(events[0].previousRoute.has_value());
    EXPECT_EQ(events[0].previousRoute->name, "/");

    router.replace(QStringLiteral("/settings/theme"));
    events = log.take();
    ASSERT_EQ(events.size(), 1) << "a replacement is neither a pop nor a push";
    EXPECT_EQ(events[0].kind, RouteEventKind::didReplace);
    EXPECT_EQ(events[0].route.name, "themeSettings");
    EXPECT_EQ(events[0].previousRoute->name, "settings");

    router.pop();
    events = log.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, RouteEventKind::didPop);
    EXPECT_EQ(events[0].route.name, "themeSettings");
    EXPECT_EQ(events[0].previousRoute->name, "/");
    EXPECT_EQ(router.location(), "/");

    router.push(QStringLiteral("/downloads"));
    router.push(QStringLiteral("/radio"));
    log.take();
    router.go(QStringLiteral("/search"));
    events = log.take();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].kind, RouteEventKind::didRemove);
    EXPECT_EQ(events[0].route.name, "radio");
    EXPECT_EQ(events[0].previousRoute->name, "downloads");
    EXPECT_EQ(events[1].kind, RouteEventKind::didRemove);
    EXPECT_EQ(events[1].route.name, "downloads");
    EXPECT_EQ(events[2].kind, RouteEventKind::didPush);
    EXPECT_EQ(events[2].route.name, "search");
    EXPECT_EQ(router.depth(), 2);

    router.go(QStringLiteral("/"));
    events = log.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, RouteEventKind::didRemove);
    EXPECT_EQ(router.depth(), 1);

    EXPECT_FALSE(router.push(QStringLiteral("/artist_info"))) << "needs its artist";
    EXPECT_TRUE(log.take().isEmpty());
}

TEST(RouteTable, TheTvLayoutBuildsItsOwnPagesForHomeSongsAlbumsAndNowPlaying)
{
    const RouteTable &table = RouteTable::app();
    const QVariantMap genre{{"itemId", "Rock"}, {"title", "Rock"}};
    struct Case
    {
        const char *location;
        QVariant extra;
        const char *desktop;
        const char *tv;
    };
    const Case cases[] = {
        {"/", {}, "home/HomePage", "tv/TvMainPage"},
        {"/songs?type=album&id=a1", {}, "library/SongListPage", "library/TvSongListPage"},
        {"/albums", QVariant(genre), "library/AlbumsPage", "library/TvAlbumsGrid"},
        {"/now_playing", {}, "now_playing/NowPlayingPage", "now_playing/NowPlayingTabPage"},
        {"/genres", {}, "library/GenresPage", "library/GenresPage"},
    };
    for (const Case &c : cases) {
        const auto desktop = table.resolve(QString::fromLatin1(c.location), c.extra, false);
        const auto tv = table.resolve(QString::fromLatin1(c.location), c.extra, true);
        ASSERT_TRUE(desktop && tv) << c.location;
        EXPECT_EQ(desktop->page, c.desktop) << c.location;
        EXPECT_EQ(tv->page, c.tv) << c.location;
        EXPECT_EQ(desktop->pageKey, tv->pageKey) << c.location;
    }
}

TEST(Router, ASwitchedLayoutBuildsHomeAnewAndDropsThePagesAbove)
{
    TvMode mode(nullptr);
    CurrentInstance<TvMode> slot(mode);
    Router router(nullptr);
    QObject::connect(&mode, &TvMode::activeChanged, &router, [&] { router.resetHome(); });
    router.push(QStringLiteral("/settings"));
    QVariantList shown;
    QObject::connect(
        &router, &Router::pagesReset, [&](const QVariantList &pages) { shown = pages; });
    mode.setActive(true);
    EXPECT_EQ(router.depth(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].toMap().value("page"), "tv/TvMainPage");
    EXPECT_EQ(router.currentMap().value("page"), "tv/TvMainPage");
    router.push(QStringLiteral("/albums"), QVariantMap{{"itemId", "Rock"}, {"title", "Rock"}});
    EXPECT_EQ(router.currentMap().value("page"), "library/TvAlbumsGrid");
    mode.setActive(false);
    EXPECT_EQ(router.depth(), 1);
    EXPECT_EQ(router.currentMap().value("page"), "home/HomePage");
}

// The connect page's long press: the confirm key held for more than a second switches the
// layout and stores it; a shorter press, another key's release, or a release without a press
// switch nothing.
TEST(TvMode, OnlyAConfirmKeyHeldForMoreThanASecondSwitchesTheLayout)
{
    TempDir dir;
    SettingsParts parts(dir.filePath(QStringLiteral("preferences.json")));
    AppSettings &settings = parts.settings();
    ManualClock clock;
    TvMode mode(nullptr);
    mode.setClock(&clock);

    mode.confirmKeyDown();
    clock.advanceMs(1000);
    EXPECT_FALSE(mode.confirmKeyUp(true)) << "a second exactly is not a long press";
    EXPECT_FALSE(mode.active());

    mode.confirmKeyDown();
    clock.advanceMs(1500);
    EXPECT_FALSE(mode.confirmKeyUp(false)) << "an arrow key's release";
    EXPECT_FALSE(mode.confirmKeyUp(true)) << "the moment was forgotten";
    EXPECT_FALSE(mode.active());

    mode.confirmKeyDown();
    clock.advanceMs(600);
    mode.confirmKeyDown(); // a repeat keeps the first moment
    clock.advanceMs(600);
    EXPECT_TRUE(mode.confirmKeyUp(true));
    EXPECT_TRUE(mode.active());
    EXPECT_TRUE(settings.personalization.tvMode);

    mode.confirmKeyDown();
    mode.otherKeyUp();
    clock.advanceMs(2000);
    EXPECT_FALSE(mode.confirmKeyUp(true)) << "another key's release forgets the moment";

    mode.confirmKeyDown();
    clock.advanceMs(1001);
    EXPECT_TRUE(mode.confirmKeyUp(true));
    EXPECT_FALSE(mode.active()) << "and back to the normal layout";
    EXPECT_FALSE(settings.personalization.tvMode);
}

} // namespace

// Every route of the app builds a page of its own: none leads to the placeholder page, and
// each page named has its QML file among the app's pages.
TEST(RouteTable, NoRouteLeadsToThePlaceholderPage)
{
    for (const RouteDefinition &def : RouteTable::app().routes()) {
        EXPECT_NE(def.page, QStringLiteral("PlaceholderPage")) << def.path.toStdString();
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/Tonvale/Pages/qml/%1.qml").arg(def.page)))
            << def.path.toStdString() << " -> " << def.page.toStdString();
        if (!def.tvPage.isEmpty())
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/Tonvale/Pages/qml/%1.qml").arg(def.tvPage)))
                << def.path.toStdString() << " -> " << def.tvPage.toStdString();
    }
}
