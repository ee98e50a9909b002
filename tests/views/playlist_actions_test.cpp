// The playlist operations against a loopback Subsonic server that refuses changes or fails part
// way through: each refusal is said, the request carried the ids, and the store keeps what the
// server holds.
#include "core/http/http_request_client.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/router.h"
#include "store/library_database.h"
#include "store/library_schema.h"
#include "store/music_service_ext.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/playlists/playlist_selector.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <gtest/gtest.h>

namespace {

// `inner` is pasted in as it stands, so a caller passes complete, already escaped XML. With the
// default empty `inner` it is a bare success, which is all that a ping, an accepted report or an
// accepted deletion needs.
QByteArray okEnvelope(const QByteArray &inner = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1">)"
        + inner + "</subsonic-response>";
}
// The HTTP status is 200 for whatever body it gets, `kRefused` included. A refusal therefore shows
// only in the `status` attribute of the envelope, unlike the plain 500 answers that stand for a
// broken server.
TestHttpServer::Response xmlAnswer(const QByteArray &body)
{
    return {200, body, "text/xml; charset=UTF-8", {}};
}
const QByteArray kRefused
    = R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="failed" version="1.16.1"><error code="50" message="not allowed"/></subsonic-response>)";

// The title is derived from the id: `entry("s1")` has the id "s1" and the title "Song s1". The
// expected lists in the tests are written from that pattern, so a change of the title text here
// must be made there too.
QByteArray entry(const QByteArray &id)
{
    return R"(<entry id=")" + id + R"(" title="Song )" + id
        + R"(" album="A" artist="B" duration="100"/>)";
}

// Runs a task that yields a value to its end by spinning until it is done, for up to 20 seconds.
// It suits only tasks that finish by themselves: one that waits for a dialog needs `start()` and
// an answer given between.
template <typename T> T settle(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
    // An exception of the task is thrown again in the test, so an unexpected failure ends the test
    // and `EXPECT_NO_THROW` can be put around a call.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

class PlaylistActionsTest : public ::testing::Test
{
protected:
    // Builds the app from the bottom up: the store, the server's routes, the service with its
    // configuration, the connection and last the hub. The routes have to stand before `connect()`
    // is awaited, and the hub takes `servers` only once the current server is set and connected.
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this fixture, so `TearDown` has to replace it before the fixture
        // is destroyed.
        setStoreFoldersProvider([this] { return folders; });
        server.on("/rest/ping", xmlAnswer(okEnvelope()));
        // A deletion the server accepted takes the playlist off its list.
        server.on("/rest/getPlaylists",
            [this](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
                QByteArray lists;
                // "p1" leaves the list only when both hold: the test accepts deletions and a
                // deletion request is on record. With the switch off, a refused deletion leaves it
                // listed. As the record is what is asked, clearing the requests after an accepted
                // deletion would list "p1" again.
                if (!deletionsAccepted
                    || server.requestsTo(QStringLiteral("/rest/deletePlaylist")).isEmpty())
                    lists += R"(<playlist id="p1" name="Road" songCount="2" owner="joe"/>)";
                // The song counts in this list match the entries served by `getPlaylist` below:
                // two for "p1", one for "p2". Tests compare the stored count with them.
                lists += R"(<playlist id="p2" name="Night" songCount="1" owner="joe"/>)";
                TestHttpServer::respond(
                    responder, xmlAnswer(okEnvelope("<playlists>" + lists + "</playlists>")));
            });
        server.on("/rest/getPlaylist",
            [this](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
                const QString id = r.query.queryItemValue(QStringLiteral("id"));
                // A failure of the HTTP answer itself, not a refusal in an envelope. The playlist
                // list still names "p2", so the client learns of the trouble only while reading
                // its songs.
                if (id == u"p2" && failSecondPlaylist) {
                    TestHttpServer::respond(responder, {500, "boom", "text/plain", {}});
                    return;
                }
                // An id other than "p1" gets the single song s3. The name "x" in this answer
                // differs from the listed names on purpose of contrast: the stored name is later
                // expected to be the list's "Road".
                const QByteArray entries = id == u"p1" ? entry("s1") + entry("s2") : entry("s3");
                TestHttpServer::respond(responder,
                    xmlAnswer(okEnvelope(R"(<playlist id=")" + id.toUtf8() + R"(" name="x">)"
                        + entries + "</playlist>")));
            });
        server.on("/rest/scrobble",
            [this](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
                TestHttpServer::respond(
                    responder, xmlAnswer(scrobblesAccepted ? okEnvelope() : kRefused));
            });
        // Changes and deletions are refused unless a test registers another answer for the path,
        // as the deletion test does. No test here replaces the answer for `updatePlaylist`.
        server.on("/rest/updatePlaylist", xmlAnswer(kRefused));
        server.on("/rest/deletePlaylist", xmlAnswer(kRefused));

        servers.clientName = QStringLiteral("tonvale-test");
        ServerCredential credential;
        credential.username = QStringLiteral("joe");
        credential.password = QStringLiteral("hunter2");
        // A reference to the entry inside `servers`, not a copy: the service assigned to
        // `config.service` below is thereby the one found through `servers`, which the hub is
        // given.
        ServerConfig &config = servers.putServer(ServerConfig::init(
            {credential}, {HostInfo{server.baseUrl() + "/"}}, MusicServerType::subsonic));
        servers.currentServerId = config.id;
        auto client = std::make_shared<HttpRequestClient>();
        // Only the first of the two clients gets the Subsonic interceptor; the second one handed
        // to the service is plain.
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<SubsonicService>(
            config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        // The same name as the owner of both listed playlists, and no administrator, so "joe" has
        // the playlists as their owner and not by a wider right.
        service->setUser(MSUser{QStringLiteral("joe"), false});
        config.service = service;
        ASSERT_TRUE(settle(service->connect()));
        wait(hub->init(&servers));
    }
    // Undoes the shared state in reverse: the hub lets go of `servers` first, then the folder
    // provider that captures this fixture is cleared, and the library parts go last.
    void TearDown() override
    {
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }
    // The store keys a playlist by server kind, server id and item id together. The bare "p1" of
    // the server is not enough for a query of its entries.
    QString keyOf(const QString &id) const
    {
        return defaultRowKey(QStringLiteral("subsonic"), service->config().id, id);
    }
    // The titles come in the order of the stored entries, so comparing the list checks the order
    // as well as the songs. A playlist that is no longer stored gives an empty list, which the
    // deletion test relies on.
    QStringList storedSongs(const QString &id)
    {
        QStringList titles;
        for (const SongRecord &s : settle(queryPlaylistSongPage(1, std::nullopt,
                                              service->config().id, 0, keyOf(id), SortType::idAsc))
                                       .items)
            titles << s.title;
        return titles;
    }
    // Empty when the store has no such playlist. The tests that read through the result directly
    // do so for playlists they have loaded before.
    std::optional<PlaylistRecord> stored(const QString &id)
    {
        return settle(playlistRecordByItemId(id, std::nullopt, service->config().id));
    }
    // The newest message is taken to be the last one. The toasts run on the manual clock, so read
    // the texts before `timers.fireAll()`, which may end them.
    QStringList toastTexts()
    {
        QStringList list;
        for (const QVariant &t : toasts->toasts())
            list << t.toMap().value(QStringLiteral("message")).toString();
        return list;
    }

    // Declared first and so destroyed last, after the service and the settings that hold it.
    TestHttpServer server;
    // The three switches are read when a request arrives, not when its route is registered. A test
    // can thus flip one between two calls and change the next answer without touching the route.
    bool failSecondPlaylist = false;
    // Affects only the playlist list. The answer of `deletePlaylist` itself is a separate route,
    // so a test of an accepted deletion has to change both.
    bool deletionsAccepted = false;
    bool scrobblesAccepted = false;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // Must stay above the toast and dialog hosts: their initializers call `timers.factory()`, and
    // members are built in the order of their declaration.
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

TEST_F(PlaylistActionsTest, AServerFailingOnOnePlaylistLeavesItsStoredSongs)
{
    settle(PlaylistActions::loadPlaylists(true));
    EXPECT_EQ(storedSongs(QStringLiteral("p1")), (QStringList{"Song s1", "Song s2"}));
    EXPECT_EQ(storedSongs(QStringLiteral("p2")), QStringList{"Song s3"});
    // The next sync: the second playlist's read fails with 500 halfway through the batch.
    failSecondPlaylist = true;
    // Both playlists are still returned, since the list itself was read without trouble. The
    // failed read of "p2" must not pass for an empty playlist, or its stored song would be wiped.
    const QList<PlaylistRecord> listed = settle(PlaylistActions::loadPlaylists(true));
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(storedSongs(QStringLiteral("p1")), (QStringList{"Song s1", "Song s2"}));
    EXPECT_EQ(storedSongs(QStringLiteral("p2")), QStringList{"Song s3"});
}

TEST_F(PlaylistActionsTest, RefusedChangesAreSaidAndLeaveTheStoreAsTheServerHoldsIt)
{
    // Gives the store the state that each refusal below must leave alone: "p1" named "Road" with
    // two songs. The requests of this load are then cleared so that the counts cover only the
    // changes.
    settle(PlaylistActions::loadPlaylists(true));
    server.clearRequests();

    // Adding: the request names the playlist and the song; the refusal is a failure.
    EXPECT_FALSE(settle(PlaylistActions::addSongs(
        QStringLiteral("p1"), QStringLiteral("Road"), {QStringLiteral("s9")}, false)));
    const auto adds = server.requestsTo(QStringLiteral("/rest/updatePlaylist"));
    // Exactly one: the refusal is not tried again.
    ASSERT_EQ(adds.size(), 1);
    EXPECT_EQ(adds.first().query.queryItemValue(QStringLiteral("playlistId")), u"p1");
    EXPECT_EQ(adds.first().query.queryItemValue(QStringLiteral("songIdToAdd")), u"s9");
    // A count of 3 here would mean that the addition was written to the store before the server
    // had answered.
    EXPECT_EQ(stored(QStringLiteral("p1"))->playlist.songCount, 2);
    EXPECT_EQ(storedSongs(QStringLiteral("p1")), (QStringList{"Song s1", "Song s2"}));

    // Every song already held, with Skip Duplicate Songs: no call at all.
    server.clearRequests();
    // The song s1 is already in "p1", so skipping duplicates leaves nothing to add. The result is
    // false, as for a refusal, though here the server was never asked.
    EXPECT_FALSE(settle(PlaylistActions::addSongs(
        QStringLiteral("p1"), QStringLiteral("Road"), {QStringLiteral("s1")}, true)));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/rest/updatePlaylist")).isEmpty());

    // Renaming to a blank name is never sent; a refused rename keeps the stored name.
    server.clearRequests();
    EXPECT_FALSE(settle(
        PlaylistActions::savePlaylist(PlaylistEdit{QStringLiteral("p1"), QStringLiteral(" ")})));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/rest/updatePlaylist")).isEmpty());
    EXPECT_FALSE(settle(PlaylistActions::savePlaylist(
        PlaylistEdit{QStringLiteral("p1"), QStringLiteral("Road 2")})));
    // Still the name from the server's list; "Road 2" would show that the rename was stored in
    // spite of the refusal.
    EXPECT_EQ(stored(QStringLiteral("p1"))->playlist.name, u"Road");

    // A refused deletion keeps the playlist and its songs.
    EXPECT_FALSE(settle(PlaylistActions::deletePlaylist(QStringLiteral("p1"))));
    ASSERT_EQ(server.requestsTo(QStringLiteral("/rest/deletePlaylist")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/rest/deletePlaylist"))
                  .first()
                  .query.queryItemValue(QStringLiteral("id")),
        u"p1");
    EXPECT_TRUE(stored(QStringLiteral("p1")));
    EXPECT_EQ(storedSongs(QStringLiteral("p1")).size(), 2);

    // Collected once for the whole test, as no timer has been fired yet. The success texts are
    // checked to be absent too, because a failure message alone would not rule out that both were
    // shown.
    const QStringList said = toastTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("Add failed"))) << said.join('|').toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Operation failed")));
    EXPECT_TRUE(said.contains(QStringLiteral("Delete failed")));
    EXPECT_FALSE(said.contains(QStringLiteral("Added successfully")));
    EXPECT_FALSE(said.contains(QStringLiteral("Delete Success")));
    timers.fireAll();
}

// Needs no fixture: the selection is made from the records and the user passed in, without a
// server or a store.
TEST(ChangeablePlaylists, OnlyTheUsersOwnUnlessAdministratorAndNeverSmartOnes)
{
    const auto make = [](const char *id, std::optional<QString> owner, bool smart) {
        PlaylistRecord r;
        r.playlist.itemId = QString::fromLatin1(id);
        r.playlist.owner = owner;
        // A playlist counts as smart because it has rules at all; an empty JSON object is enough.
        if (smart)
            r.playlist.rules = QStringLiteral("{}");
        return r;
    };
    // One playlist for each way the choice can go: the user's own, another user's, a smart one of
    // the user's own and one without an owner.
    const QList<PlaylistRecord> all{make("mine", QStringLiteral("ann"), false),
        make("theirs", QStringLiteral("bob"), false), make("smart", QStringLiteral("ann"), true),
        make("nobody", std::nullopt, false)};
    const auto ids = [&](const std::optional<MSUser> &user) {
        QStringList list;
        for (const PlaylistRecord &r : changeablePlaylists(all, user))
            list << r.playlist.itemId;
        return list;
    };
    // "smart" drops out although ann owns it, and "nobody" drops out because its owner is not
    // known to be her.
    EXPECT_EQ(ids(MSUser{QStringLiteral("ann"), false}), QStringList{"mine"});
    // An administrator gets the playlists of others and the ownerless one, but still not the smart
    // one. The result keeps the order of the input.
    EXPECT_EQ(ids(MSUser{QStringLiteral("ann"), true}), (QStringList{"mine", "theirs", "nobody"}));
    // With no known user, only the playlist that has no owner either remains.
    EXPECT_EQ(ids(std::nullopt), QStringList{"nobody"});
}

TEST_F(PlaylistActionsTest, ARemovalTheServerRefusesIsSaidAndKeepsTheEntries)
{
    settle(PlaylistActions::loadPlaylists(true));
    const QList<SongRecord> held
        = settle(queryPlaylistSongPage(1, std::nullopt, service->config().id, 0,
                     keyOf(QStringLiteral("p1")), SortType::idAsc))
              .items;
    ASSERT_EQ(held.size(), 2);
    // The removal request names an entry by this value and not by the song's id, so a stored entry
    // without it could not be removed.
    ASSERT_TRUE(held.first().removeId);
    // The controller learns from the page description which playlist it shows; the removal call
    // itself passes only the songs.
    SongListController list;
    PageInfo page;
    page.type = QStringLiteral("song_list");
    page.id = QStringLiteral("p1");
    list.setPageInfo(page);
    server.clearRequests();
    // Started, not settled: the task stops at its confirmation and goes on only after the dialog
    // is closed further down.
    auto outcome = start(list.removeFromPlaylist({held.first()}));
    ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
    dialogs->close(true); // "Confirm"
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
    EXPECT_FALSE(*outcome->value);
    const auto sent = server.requestsTo(QStringLiteral("/rest/updatePlaylist"));
    ASSERT_EQ(sent.size(), 1);
    // Compared with the value in the stored entry, so the test holds whatever numbering the store
    // uses.
    EXPECT_EQ(sent.first().query.queryItemValue(QStringLiteral("songIndexToRemove")),
        *held.first().removeId);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Delete failed")))
        << toastTexts().join('|').toStdString();
    // Both entries remain, as the store may drop one only after the server has agreed.
    EXPECT_EQ(storedSongs(QStringLiteral("p1")).size(), 2);
    timers.fireAll();
}

TEST_F(PlaylistActionsTest, DeletePlaylistAsksThenLeavesThePageAndForgetsThePlaylist)
{
    settle(PlaylistActions::loadPlaylists(true));
    // Replaces the refusing route of `SetUp`. The switch on the next line is needed as well, or
    // any later read of the list would bring "p1" back.
    server.on("/rest/deletePlaylist", xmlAnswer(okEnvelope()));
    deletionsAccepted = true;
    Registered<Router> router{nullptr};
    // Puts the playlist's own page on top, so that leaving it can be seen as a stack one entry
    // shorter. `depth` includes this page.
    router->push(QStringLiteral("/songs?type=song_list&id=p1&pageTitle=Road"));
    const qsizetype depth = router->stack().size();

    // Cancel: nothing is sent, the page stays.
    auto cancelled = start(
        PlaylistActions::confirmDeletePlaylist(QStringLiteral("p1"), QStringLiteral("Road")));
    ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
    // The question has to name the playlist, so the name passed in by the caller must reach the
    // dialog's text.
    EXPECT_TRUE(dialogs->content()
                    ->properties.value(QStringLiteral("message"))
                    .toString()
                    .contains(QStringLiteral("Road")));
    dialogs->close(false);
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    timers.fireAll(); // the dialog's exit
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/rest/deletePlaylist")).isEmpty());
    EXPECT_EQ(router->stack().size(), depth);

    auto confirmed = start(
        PlaylistActions::confirmDeletePlaylist(QStringLiteral("p1"), QStringLiteral("Road")));
    ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
    dialogs->close(true);
    ASSERT_TRUE(spinUntil([&] { return confirmed->done; }, 20000));
    // Exactly one page is left: the page of the deleted playlist goes and what was below it stays.
    EXPECT_EQ(router->stack().size(), depth - 1);
    // One request over both rounds, since the record was not cleared after the cancelled one.
    ASSERT_EQ(server.requestsTo(QStringLiteral("/rest/deletePlaylist")).size(), 1);
    EXPECT_FALSE(stored(QStringLiteral("p1")));
    EXPECT_TRUE(storedSongs(QStringLiteral("p1")).isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("p2"))) << "the other playlist stays";
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Delete Success")));
    timers.fireAll();
}

// "Mark as Played" says success and counts the play only once the server took the report.
TEST_F(PlaylistActionsTest, MarkAsPlayedWaitsForTheServer)
{
    settle(PlaylistActions::loadPlaylists(true));
    const QString serverId = service->config().id;
    // Hides the fixture's method of the same name and reads the song anew at each call, so every
    // check sees what the store holds at that moment.
    const auto stored = [&] { return settle(songRecordByItemId(serverId, QStringLiteral("s1"))); };
    ASSERT_TRUE(stored());
    // Kept as a number from before the first report, so the two later checks share one starting
    // point.
    const qint64 before = stored()->playCount;
    server.clearRequests();
    // `scrobblesAccepted` is still false, so this report reaches the server and is refused. One
    // request is expected, but neither the count nor the time of the last play may move.
    wait(SongActions::markSongPlayed(*stored()));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/rest/scrobble")).size(), 1);
    EXPECT_EQ(toastTexts().last(), u"Operation failed");
    EXPECT_EQ(stored()->playCount, before);
    EXPECT_FALSE(stored()->lastPlayTime);

    scrobblesAccepted = true;
    wait(SongActions::markSongPlayed(*stored()));
    EXPECT_EQ(toastTexts().last(), u"Operation successful");
    // One more than at the start although two reports were sent: the refused one left no trace.
    EXPECT_EQ(stored()->playCount, before + 1);
    EXPECT_TRUE(stored()->lastPlayTime);
}

// A Subsonic server keeps no entries of missing files: the removal is refused without a request
// and said, so the row stays.
TEST_F(PlaylistActionsTest, RemovingAMissingFileFromAServerWithoutThemIsRefused)
{
    settle(PlaylistActions::loadPlaylists(true));
    const std::optional<SongRecord> song
        = settle(songRecordByItemId(service->config().id, QStringLiteral("s1")));
    ASSERT_TRUE(song);
    server.clearRequests();
    EXPECT_FALSE(settle(SongActions::removeMissingFile(*song)));
    // Looks at the requests to every path, not just one, so a call to some other endpoint would be
    // noticed too.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(toastTexts().last(), u"Operation failed");
}

namespace {

// What a loopback server holds at one sync: the playlists in order, each with its entries (a
// song id and its title), and the playlists whose read fails.
struct PlaylistServerState
{
    // Vectors and not maps, because the order of the playlists and of the entries in each is part
    // of what the store must reproduce.
    std::vector<std::pair<QByteArray, std::vector<std::pair<QByteArray, QByteArray>>>> lists;
    // A playlist named here stays in the list and keeps its song count there; only the read of its
    // entries answers 500.
    QSet<QString> failing;
};

// The syncs of a case run one after another on the same store, which is compared after the last of
// them. A case can therefore show a change, a removal or a failure against what an earlier sync
// left.
struct PlaylistSyncCase
{
    const char *name;
    std::vector<PlaylistServerState> syncs;
    // A playlist and the songs the store holds for it after the last sync.
    QString playlist = {};
    // Checked only when `playlist` is set; the defaults let the other cases leave both out and
    // rely on the comparison of the dumps alone.
    QStringList held = {};
};

// Makes playlists that share songs heavily: three entries each, drawn from 40 ids. With shift 0,
// "p0" holds s0, s13 and s26; with shift 5 it holds s5, s18 and s31, and the titles end in "
// again". A second sync with another shift thus changes both the membership and the songs.
PlaylistServerState manyPlaylists(int count, int shift)
{
    PlaylistServerState state;
    for (int p = 0; p < count; ++p) {
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        for (int j = 0; j < 3; ++j) {
            // The offsets 0, 13 and 26 stay distinct modulo 40, so no playlist holds a song twice,
            // whatever `p` and `shift` are.
            const QByteArray id = "s" + QByteArray::number((p * 7 + j * 13 + shift) % 40);
            entries.emplace_back(id, "Song " + id + (shift ? " again" : ""));
        }
        state.lists.emplace_back("p" + QByteArray::number(p), entries);
    }
    return state;
}

} // namespace

// The playlist step writes many playlists at once; the store it leaves is the one the step left
// when it wrote them one at a time (the per-playlist read, still used for a single playlist).
TEST_F(PlaylistActionsTest, SyncedPlaylistsLeaveTheStoreAsOnePlaylistAtATimeDid)
{
    // Both routes below read this variable by reference. Assigning the next state to it is all
    // that a new sync needs, and the routes replace those of `SetUp`.
    PlaylistServerState current;
    server.on("/rest/getPlaylists",
        [&current](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            QByteArray lists;
            for (const auto &list : current.lists)
                lists += R"(<playlist id=")" + list.first + R"(" name="List )" + list.first
                    + R"(" songCount=")" + QByteArray::number(list.second.size())
                    + R"(" owner="joe" created="2020-01-01T00:00:00.000Z")"
                    + R"( changed="2020-01-02T00:00:00.000Z"/>)";
            TestHttpServer::respond(
                responder, xmlAnswer(okEnvelope("<playlists>" + lists + "</playlists>")));
        });
    server.on("/rest/getPlaylist",
        [&current](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
            const QString id = r.query.queryItemValue(QStringLiteral("id"));
            if (current.failing.contains(id)) {
                TestHttpServer::respond(responder, {500, "boom", "text/plain", {}});
                return;
            }
            QByteArray entries;
            for (const auto &list : current.lists) {
                if (list.first != id.toUtf8())
                    continue;
                // All attributes but the id, the title and the path are constant, the dates
                // included. Two passes over the same state then get the same bytes, and a
                // difference in the store can come only from how it was written.
                for (const auto &[song, title] : list.second)
                    entries += R"(<entry id=")" + song + R"(" title=")" + title
                        + R"(" album="A" artist="B" artistId="arB" duration="100" parent="al1")"
                        + R"( path="B/A/)" + song + R"(.mp3" created="2020-01-01T00:00:00.000Z"/>)";
            }
            TestHttpServer::respond(responder,
                xmlAnswer(okEnvelope(R"(<playlist id=")" + id.toUtf8() + R"(" name="x">)" + entries
                    + "</playlist>")));
        });
    using Entries = std::vector<std::pair<QByteArray, QByteArray>>;
    const Entries road{{"s1", "Song s1"}, {"s2", "Song s2"}};
    const Entries night{{"s3", "Song s3"}};
    // Against `road` this reverses s1 and s2, gives s1 a new title and adds s4, so order, song
    // data and membership change in a single sync.
    const Entries roadChanged{{"s2", "Song s2"}, {"s1", "Song s1 (live)"}, {"s4", "Song s4"}};
    const Entries shared{{"s2", "Song s2"}, {"s3", "Song s3"}};
    // In the failure case the second sync changes all three playlists but "p2" cannot be read. Its
    // songs must stay those of `night`, just "Song s3", and not become those of `shared`. The last
    // case goes from 130 playlists to 120, so it also removes "p120" to "p129".
    const std::vector<PlaylistSyncCase> cases{
        {"new playlists", {{}, {{{"p1", road}, {"p2", night}}, {}}}},
        {"a changed playlist and song",
            {{{{"p1", road}, {"p2", night}}, {}}, {{{"p1", roadChanged}, {"p2", night}}, {}}}},
        {"a removed playlist", {{{{"p1", road}, {"p2", night}}, {}}, {{{"p2", night}}, {}}}},
        {"a song in two playlists", {{{{"p1", road}, {"p2", shared}}, {}}}},
        {"a failure halfway",
            {{{{"p1", road}, {"p2", night}, {"p3", shared}}, {}},
                {{{"p1", roadChanged}, {"p2", shared}, {"p3", night}}, {QStringLiteral("p2")}}},
            QStringLiteral("p2"), {"Song s3"}},
        {"more playlists than one write holds", {manyPlaylists(130, 0), manyPlaylists(120, 5)}},
    };
    // Turns the store into sorted text lines, each with its table name and, for the four tables
    // read whole, the column names. Sorting takes out the order in which rows were written, which
    // may differ between the ways of syncing without meaning anything.
    const auto dump = [this] {
        QStringList rows;
        for (const char *table : {"song", "song_list", "song_list_relation", "folder"}) {
            const QString sql = QStringLiteral("SELECT * FROM ") + QLatin1String(table);
            for (const SqlRow &row : settle(db->query(sql))) {
                QStringList values;
                for (int i = 0; i < row.size(); ++i)
                    values << row.columns().value(i) + QLatin1Char('=') + row.value(i).toString();
                rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char(','));
            }
        }
        // The artist rows of the songs, by song key (a song's rowid is the store's own).
        const QString artists = QStringLiteral(
            "SELECT a.artist_id, a.server_id, a.section_id, s._id FROM song_artist a "
            "JOIN song s ON s.rowid = a.song_rowid");
        for (const SqlRow &row : settle(db->query(artists))) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i)
                values << row.value(i).toString();
            rows << QStringLiteral("song_artist:") + values.join(QLatin1Char(','));
        }
        rows.sort();
        return rows;
    };
    // Each pass starts from emptied tables, so no pass can profit from rows that the one before it
    // wrote.
    const auto clear = [this] {
        for (const char *table : {"song", "song_list", "song_list_relation", "folder"})
            settle(db->execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    };
    // Each case runs its syncs three times: playlist by playlist as the reference, through
    // `loadPlaylists`, and through `syncPlaylistSongs` with a limit of 1. All three must leave the
    // same dump.
    for (const PlaylistSyncCase &c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // One playlist after another, each read and written on its own.
        for (const PlaylistServerState &state : c.syncs) {
            current = state;
            // This call supplies the playlists themselves; the loop then reads the songs of each.
            // A failing playlist must not throw here, or `settle` would end the test.
            const QList<PlaylistRecord> listed = settle(MusicServiceExt::playlistsExt(service));
            for (const PlaylistRecord &p : listed) {
                const QList<SortType> sorts{SortType::idAsc};
                settle(MusicServiceExt::songsInPlaylist(
                    service, p.playlist.itemId, p.playlist.name, 0, sorts));
            }
        }
        const QStringList oneAtATime = dump();
        clear();
        for (const PlaylistServerState &state : c.syncs) {
            current = state;
            settle(PlaylistActions::loadPlaylists(true));
        }
        const QStringList synced = dump();
        // Two empty dumps would be equal as well, so this keeps the comparison from passing
        // without any data.
        EXPECT_FALSE(synced.isEmpty());
        // Compared as one text with line breaks, for which GoogleTest prints a line by line
        // difference when they are unequal.
        EXPECT_EQ(synced.join(QLatin1Char('\n')).toStdString(),
            oneAtATime.join(QLatin1Char('\n')).toStdString());
        // The dumps show only that both ways agree. This compares with a written list, so a
        // mistake common to both would still be seen.
        if (!c.playlist.isEmpty())
            EXPECT_EQ(storedSongs(c.playlist), c.held);
        // Again with the song indexes stopped for any new song: the same store, and the indexes
        // made again whole at the step's end.
        clear();
        for (const PlaylistServerState &state : c.syncs) {
            current = state;
            const QList<PlaylistRecord> listed = settle(MusicServiceExt::playlistsExt(service));
            wait(MusicServiceExt::syncPlaylistSongs(service, listed, 1));
        }
        EXPECT_EQ(dump().join(QLatin1Char('\n')).toStdString(),
            oneAtATime.join(QLatin1Char('\n')).toStdString());
        // Hides the server state of the same name for the rest of the block; the routes still read
        // the outer one. Both conditions are asked in one run on the connection: the indexes are
        // no longer stopped and the search is up to date.
        const bool current = settle(db->run([](DatabaseConnection &connection) {
            return !songListIndexesAreStopped(connection) && songSearchIsCurrent(connection);
        }));
        EXPECT_TRUE(current);
        for (const char *index : {"song_search", "song_gram"}) {
            // SQLite's full-text tables take commands as an insert into a column named like the
            // table, hence `%1` twice, as in "INSERT INTO song_search (song_search)". The check
            // fails with an error when the index is inconsistent, and `settle` passes that on as
            // the exception looked for below.
            const QString check = QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')")
                                      .arg(QLatin1String(index));
            EXPECT_NO_THROW(settle(db->execute(check)));
        }
    }
}
