// The sidebar's entries for each server kind, its highlight of the route on screen, and what
// its rows and menus open, through the real router.
#include "shell/sidebar/sidebar.h"

#include "core/util/registered.h"
#include "playback/page_info.h"
#include "shell/router.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using K = SidebarEntryKind;

// Only the top level is collected. The playlists inside an entry's children are left out, so tests
// that need them read children directly.
QList<K> kinds(const QList<SidebarEntry> &entries)
{
    QList<K> out;
    for (const SidebarEntry &e : entries)
        out << e.kind;
    return out;
}

// Builds a playlist with a fixed creation time, so a page that shows the date has a valid one to
// format. An empty name is allowed and stands for a playlist without a title.
Playlist playlist(const QString &id, const QString &name, const QString &owner)
{
    Playlist p;
    p.itemId = id;
    p.name = name;
    p.owner = owner;
    p.created = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    return p;
}

// The expected list is built in three parts: a head and a personal tail shared by the cases, and a
// middle that depends on the server. Direct mode changes the middle for Subsonic, which loses
// folders, but not for Emby, which keeps them in both modes. The order counts, because whole lists
// are compared.
TEST(SidebarEntries, FollowTheServerKindAndTheDirectMode)
{
    using T = MusicServerType;
    const QList<K> head{K::home, K::library, K::songs, K::albums, K::artists};
    // The playlists' parent closes the list even here, where the inputs hold no playlists at all.
    const QList<K> personal{K::personal, K::favorites, K::localSongs, K::downloadManage,
        K::myPlaylists};
    struct Case
    {
        T type;
        bool direct;
        QList<K> middle;
    };
    const Case cases[] = {
        {T::subsonic, true, {K::genres, K::radio}},
        {T::subsonic, false, {K::folders, K::genres, K::radio}},
        {T::navidrome, true, {K::albumArtists, K::genres, K::radio}},
        {T::jellyfin, true, {K::albumArtists, K::genres}},
        {T::emby, true, {K::albumArtists, K::folders, K::genres}},
        {T::emby, false, {K::albumArtists, K::folders, K::genres}},
        {T::plex, false, {K::folders, K::genres}},
        {T::audioStation, true, {K::folders, K::genres}},
    };
    for (const Case &c : cases) {
        // Fresh inputs for each case, so that nothing but the server kind and the direct mode
        // differs from the defaults.
        SidebarInputs in;
        in.serverType = c.type;
        in.directMode = c.direct;
        EXPECT_EQ(kinds(sidebarEntries(in)), head + c.middle + personal)
            << int(c.type) << " direct " << c.direct;
    }
}

// Here album artists come before artists, the reverse of the sidebar, where artists belongs to the
// fixed head and album artists follows in the middle. That is why artists is part of rest and not
// of head. Jellyfin and Subsonic list folders only outside direct mode, while Emby and Plex are
// expected to keep them in it. The function returns plain kinds, so no conversion is needed before
// comparing.
TEST(SidebarEntries, TheTvLibrariesTabPutsAlbumArtistsBeforeArtistsWhereBothShow)
{
    using T = MusicServerType;
    const QList<K> head{K::libraryList, K::songs, K::albums};
    struct Case
    {
        T type;
        bool direct;
        QList<K> rest;
    };
    const Case cases[] = {
        {T::jellyfin, false, {K::albumArtists, K::artists, K::folders, K::genres}},
        {T::jellyfin, true, {K::albumArtists, K::artists, K::genres}},
        {T::subsonic, false, {K::artists, K::folders, K::genres, K::radio}},
        {T::subsonic, true, {K::artists, K::genres, K::radio}},
        {T::navidrome, true, {K::albumArtists, K::artists, K::genres, K::radio}},
        {T::emby, true, {K::albumArtists, K::artists, K::folders, K::genres}},
        {T::plex, true, {K::artists, K::folders, K::genres}},
    };
    for (const Case &c : cases) {
        SidebarInputs in;
        in.serverType = c.type;
        in.directMode = c.direct;
        EXPECT_EQ(tvLibraryEntries(in), head + c.rest) << int(c.type) << " direct " << c.direct;
    }
}

// The filter compares each playlist's owner with userName. Of the three playlists "ana" owns 1 and
// 3, so two children remain. With showAllSongList on, the owner no longer counts, all three are
// listed and the parent changes its kind as well.
TEST(SidebarEntries, PlaylistsAreTheUsersOwnUnlessAllAreShown)
{
    SidebarInputs in;
    in.serverType = MusicServerType::subsonic;
    in.userName = QStringLiteral("ana");
    in.playlists = {playlist("1", "Mine", "ana"), playlist("2", "Theirs", "bo"),
        playlist("3", "", "ana")};
    QList<SidebarEntry> entries = sidebarEntries(in);
    // These two must be ASSERT checks: the lines below index into children, which would go out of
    // bounds on a shorter list.
    ASSERT_EQ(entries.last().kind, K::myPlaylists);
    ASSERT_EQ(entries.last().children.size(), 2);
    EXPECT_EQ(entries.last().children[0].label, QStringLiteral("Mine"));
    // This child is playlist 3, since playlist 2 was filtered out. Its empty name becomes a
    // missing label rather than an empty string, which lets the view put its own text there.
    EXPECT_EQ(entries.last().children[1].label, std::nullopt) << "shown as Unknown";

    in.showAllSongList = true;
    entries = sidebarEntries(in);
    EXPECT_EQ(entries.last().kind, K::allPlaylists);
    EXPECT_EQ(entries.last().children.size(), 3);
}

// A highlight is an index into the flattened positions, not into the entries. Position 0 is home.
// Position 1 is the library header, and a route that matches no row is given that index, so 1
// means that no row is highlighted. Code that changes the order of the first two entries must keep
// this meaning.
TEST(SidebarEntries, TheHighlightFollowsTheRouteOnScreen)
{
    SidebarInputs in;
    in.serverType = MusicServerType::subsonic;
    in.userName = QStringLiteral("ana");
    in.playlists = {playlist("p1", "Mine", "ana"), playlist("p2", "Also mine", "ana")};
    const QList<SidebarEntry> positions = sidebarPositions(sidebarEntries(in));
    // Looks the index up by kind, so the table survives new rows in the middle of the list. A kind
    // that is missing gives -1, which differs from both home (0) and no highlight (1).
    auto indexOf = [&](K kind) {
        for (qsizetype i = 0; i < positions.size(); ++i)
            if (positions[i].kind == kind)
                return int(i);
        return -1;
    };
    // Route arguments nest the page's description under "pageInfo". The id is present but empty
    // for pages that need none.
    auto pageInfo = [](const char *type, const char *id = "") {
        return QVariantMap{{QStringLiteral("pageInfo"),
            QVariantMap{{QStringLiteral("type"), QString::fromLatin1(type)},
                {QStringLiteral("id"), QString::fromLatin1(id)}}}};
    };
    struct Case
    {
        std::optional<QString> route;
        QVariantMap arguments;
        int expected;
    };
    // Several rows share the "songs" route, so the type in pageInfo decides between them, and for
    // song_list the id as well. "p2" is the last of the two playlists and therefore the last
    // position. An unknown id, or a type without a row such as "album", falls back to 1 instead of
    // highlighting the songs row.
    const Case cases[] = {
        {std::nullopt, {}, 0},
        {QStringLiteral("/"), {}, 0},
        {QStringLiteral("albums"), {}, indexOf(K::albums)},
        {QStringLiteral("songs"), pageInfo("starred_music"), indexOf(K::favorites)},
        {QStringLiteral("songs"), pageInfo("all_music"), indexOf(K::songs)},
        {QStringLiteral("songs"), pageInfo("local_music"), indexOf(K::localSongs)},
        {QStringLiteral("songs"), pageInfo("song_list", "p2"), int(positions.size()) - 1},
        {QStringLiteral("songs"), pageInfo("song_list", "nope"), 1},
        {QStringLiteral("downloads"), {}, indexOf(K::downloadManage)},
        {QStringLiteral("settings"), {}, 1}, // nothing highlighted
        {QStringLiteral("songs"), pageInfo("album"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sidebarIndexOfRoute(positions, c.route, c.arguments), c.expected)
            << c.route.value_or("none").toStdString();
    // The section headers take positions of their own, the playlists' parent none.
    EXPECT_EQ(positions[1].kind, K::library);
    EXPECT_EQ(std::count_if(positions.begin(), positions.end(),
                  [](const SidebarEntry &e) { return e.kind == K::myPlaylists; }),
        0);
}

// Zero and negative counts give an empty text, so no badge number is shown. The limit lies between
// 99, still written out, and 100, which becomes "99+".
TEST(SidebarEntries, TheDownloadBadge)
{
    const std::pair<int, const char *> cases[] = {
        {0, ""}, {-1, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(downloadBadgeText(count), QString::fromLatin1(text)) << count;
}

// Runs a Sidebar against the real router, with the settings and the search history replaced by two
// fields of the fixture. The callbacks capture the fixture, so a sidebar must not outlive it; the
// tests keep theirs in local variables, which go first.
class SidebarActions : public ::testing::Test
{
protected:
    // The inputs carry no playlists; tests add them with setPlaylists. Pass service as false to
    // act as if no server were connected.
    std::unique_ptr<Sidebar> make(MusicServerType type, bool service = true)
    {
        Sidebar::Environment env;
        env.hasService = [service] { return service; };
        // Reads showAll at the time of the call, so a value written through setShowAllSongList is
        // seen the next time the sidebar reads its inputs.
        env.readInputs = [this, type] {
            SidebarInputs in;
            in.serverType = type;
            in.userName = QStringLiteral("ana");
            in.showAllSongList = showAll;
            return in;
        };
        env.currentServerId = [] { return QStringLiteral("srv1"); };
        env.setShowAllSongList = [this](bool on) { showAll = on; };
        // Newest first, the order in which the sidebar is expected to hand the history back.
        env.addToSearchHistory = [this](const QString &k) { history.prepend(k); };
        env.searchHistory = [this] { return history; };
        return std::make_unique<Sidebar>(env);
    }
    // Reads the page's parameters from the router's location. The values are texts, so a flag has
    // to be compared with "true" and not with a bool.
    static QVariantMap lastQuery(const Router &r)
    {
        QVariantMap out;
        const QUrlQuery query(QUrl(r.location()).query());
        // Full decoding turns an escaped title such as "Favorite%20Songs" back into "Favorite
        // Songs" before it is compared.
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            out.insert(key, value);
        return out;
    }
    // Collects the action names in menu order, so comparing the result checks the order as well as
    // the choice of items.
    static QStringList menuActions(const Sidebar &s)
    {
        QStringList out;
        for (const QVariant &item : s.addMenu())
            out << item.toMap().value(QStringLiteral("action")).toString();
        return out;
    }

    Registered<Router> router{nullptr};
    bool showAll = false;
    QStringList history;
};

// Walks through one session: open a row, press it again, go to a page outside the sidebar, come
// back, and return home. settle() runs the event loop after a navigation, so that the router's
// change has reached the sidebar before currentIndex is read.
TEST_F(SidebarActions, RowsOpenTheirRoutesAndTheHighlightFollows)
{
    auto sidebar = make(MusicServerType::navidrome);
    EXPECT_EQ(sidebar->currentIndex(), 0);
    const QList<SidebarEntry> &positions = sidebar->positions();
    const int favourites = int(std::find_if(positions.begin(), positions.end(),
                                   [](const SidebarEntry &e) { return e.kind == K::favorites; })
        - positions.begin());

    sidebar->select(favourites);
    settle();
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("songs"));
    const QVariantMap query = lastQuery(router.get());
    EXPECT_EQ(query.value("type"), QStringLiteral("starred_music"));
    EXPECT_EQ(query.value("pageTitle"), QStringLiteral("Favorite Songs"));
    EXPECT_EQ(sidebar->currentIndex(), favourites);

    // The highlighted row again: nothing happens.
    const int depth = router.get().depth();
    sidebar->select(favourites);
    EXPECT_EQ(router.get().depth(), depth);

    // A page the sidebar does not lead to: nothing highlighted; back: the row again.
    router.get().push(QStringLiteral("/settings"));
    settle();
    EXPECT_EQ(sidebar->currentIndex(), 1);
    router.get().pop();
    settle();
    EXPECT_EQ(sidebar->currentIndex(), favourites);

    // Home goes back to the root instead of adding a page, hence a depth of 1.
    sidebar->select(0);
    settle();
    EXPECT_EQ(router.get().depth(), 1);
    EXPECT_EQ(sidebar->currentIndex(), 0);
}

// Without a service an action must raise the connect page and leave the router at its root. The
// flag is cleared between the steps; otherwise it would still be set from the step before and the
// later checks would prove nothing.
TEST_F(SidebarActions, WithoutAServerEveryActionRaisesTheConnectPage)
{
    auto sidebar = make(MusicServerType::subsonic, false);
    sidebar->select(3);
    EXPECT_TRUE(sidebar->connectPageShown());
    EXPECT_EQ(router.get().depth(), 1);
    sidebar->setConnectPageShown(false);
    sidebar->openLibrarySettings();
    EXPECT_TRUE(sidebar->connectPageShown());
    sidebar->setConnectPageShown(false);
    EXPECT_FALSE(sidebar->requireService());
    EXPECT_TRUE(sidebar->connectPageShown());
}

// Emby has no "create", and of these three only Subsonic offers "toggleAll". The expected lists
// stand in parentheses because the macro would otherwise split them at their commas.
TEST_F(SidebarActions, TheAddMenuOfEachKind)
{
    EXPECT_EQ(menuActions(*make(MusicServerType::emby)),
        (QStringList{"import", "sync", "reorder"}));
    EXPECT_EQ(menuActions(*make(MusicServerType::jellyfin)),
        (QStringList{"create", "import", "sync", "reorder"}));
    EXPECT_EQ(menuActions(*make(MusicServerType::subsonic)),
        (QStringList{"create", "import", "toggleAll", "sync", "reorder"}));
}

// setPlaylists gets both owners' playlists but only one is listed. The toggle then shows the
// second without another setPlaylists call, so the sidebar has to keep the full list and filter it
// when it builds the entries.
TEST_F(SidebarActions, ShowingAllPlaylistsListsOtherUsersAtOnce)
{
    auto sidebar = make(MusicServerType::subsonic);
    sidebar->setPlaylists({playlist("1", "Mine", "ana"), playlist("2", "Theirs", "bo")});
    EXPECT_EQ(sidebar->entries().last().children.size(), 1);
    // The label names what the next press will do, not the present state. An empty text means that
    // the menu has no such item.
    auto toggleLabel = [&] {
        for (const QVariant &item : sidebar->addMenu())
            if (item.toMap().value("action") == QStringLiteral("toggleAll"))
                return item.toMap().value("label").toString();
        return QString();
    };
    EXPECT_EQ(toggleLabel(), QStringLiteral("Show All Playlists"));
    sidebar->runAddMenu(QStringLiteral("toggleAll"));
    EXPECT_TRUE(showAll);
    EXPECT_EQ(sidebar->entries().last().kind, K::allPlaylists);
    EXPECT_EQ(sidebar->entries().last().children.size(), 2);
    EXPECT_EQ(toggleLabel(), QStringLiteral("Show Personal Playlists"));
    // The model has one row more than there are positions, which leave out the playlists' parent.
    EXPECT_EQ(sidebar->model()->rowCount(), int(sidebar->positions().size()) + 1);
}

TEST_F(SidebarActions, APlaylistRowOpensItsSongList)
{
    auto sidebar = make(MusicServerType::subsonic);
    Playlist p = playlist("pl9", "Road trip", "ana");
    p.isPublic = true;
    p.comment = QStringLiteral("summer");
    sidebar->setPlaylists({p});
    // Playlists come last, so with a single one its row is the last position.
    sidebar->select(int(sidebar->positions().size()) - 1);
    settle();
    const QVariantMap query = lastQuery(router.get());
    EXPECT_EQ(query.value("type"), QStringLiteral("song_list"));
    EXPECT_EQ(query.value("id"), QStringLiteral("pl9"));
    EXPECT_EQ(query.value("pageTitle"), QStringLiteral("Road trip"));
    EXPECT_EQ(query.value("playlistVisible"), QStringLiteral("true"));
    EXPECT_EQ(query.value("playlistComment"), QStringLiteral("summer"));
    // Only the prefix is compared, which leaves the format of the date open.
    EXPECT_TRUE(query.value("pageSubTitle").toString().startsWith(QStringLiteral("Created at: ")));
    EXPECT_EQ(sidebar->currentIndex(), int(sidebar->positions().size()) - 1);
}

// submitSearch returns the text the field should hold, without the line break. Only a text with a
// line break opens the results page and enters the history; a suggestion searches at once.
TEST_F(SidebarActions, TheSearchBarSearchesOnALineBreakOrASuggestion)
{
    auto sidebar = make(MusicServerType::subsonic);
    EXPECT_EQ(sidebar->submitSearch(QStringLiteral("moon")), QStringLiteral("moon"));
    EXPECT_EQ(router.get().depth(), 1) << "no line break: nothing";
    EXPECT_EQ(sidebar->submitSearch(QStringLiteral("moon\n")), QStringLiteral("moon"));
    EXPECT_EQ(router.get().currentMap().value("name"), QStringLiteral("searchKeyword"));
    // A single "moon" also shows that the first call, without a line break, recorded nothing.
    EXPECT_EQ(history, QStringList{"moon"});
    router.get().pop();
    sidebar->chooseSuggestion(QStringLiteral("月亮"));
    EXPECT_EQ(router.get().currentMap().value("arguments").toMap().value("keyword").toString(),
        QStringLiteral("月亮"));
    EXPECT_EQ(sidebar->searchHistory(), (QStringList{QStringLiteral("月亮"), QStringLiteral("moon")}));
}

// The last part of the path is the id that currentServerId returns at the fixture, "srv1".
TEST_F(SidebarActions, TheLibrarySettingsButtonOpensTheCurrentServer)
{
    auto sidebar = make(MusicServerType::subsonic);
    sidebar->openLibrarySettings();
    EXPECT_EQ(router.get().location(), QStringLiteral("/settings/libraries/srv1"));
}

} // namespace
