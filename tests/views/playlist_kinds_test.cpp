// The app's playlist operations against loopback servers shaped from the published APIs of the
// other server kinds: the server holds the playlists, checks what it is sent (ids, windows,
// names), and the store must hold what the server holds after every change, a refused or
// half-done one included.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/http/token_refresh_interceptor.h"
#include "service/audio_station/audio_station_service.h"
#include "service/audio_station/fake_dsm.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/music_service_hub.h"
#include "service/navidrome/navidrome_service.h"
#include "service/plex/plex_library_fake.h"
#include "service/plex/plex_service.h"
#include "store/library_database.h"
#include "store/music_service_ext.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
namespace playlist_kinds {

// Takes either container through one QJsonValue and prints it without whitespace. Arrays and
// objects are the two shapes handled: a plain string or number goes through toObject(), which
// gives an empty object, so it would come out as "{}".
QByteArray compactJson(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Sets the two fields the fakes compare at sign-in and leaves the rest of the credential at its
// defaults.
ServerCredential loginOf(const QString &user, const QString &password)
{
    ServerCredential credential;
    credential.username = user;
    credential.password = password;
    return credential;
}

// Turns a coroutine into a plain call so that a test can read top to bottom: start() hands back a
// shared outcome, spinUntil waits for its done flag, and the value is copied out. T must be a real
// result type, since the outcome's value is dereferenced.
template <typename T> T settled(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    // The wait has an upper bound, so a task that hangs is reported as a test failure and does not
    // block the run for good.
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
    // An exception of the task is thrown again here, in the test's own stack, so it shows at the
    // call that caused it. It is checked before the value because a task that threw has none to
    // give.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// A Navidrome server's native playlist resources, as its API reference describes them: the
// playlist list and records, "tracks" whose "id" is the entry's number in the playlist (the song
// id is "mediaFileId"), additions by song ids in a JSON body, removals by entry numbers in the
// query (all of one call against the list before it, the rest numbered again from 1), and a
// rename that applies every member present.
class NavidromePlaylistServer
{
public:
    // An aggregate filled by position, both where a playlist is created below and in the fixture,
    // so the order of these members matters: id, name, comment, public flag, songs.
    struct List
    {
        QString id;
        QString name;
        QString comment;
        bool isPublic = false;
        // The same song id may appear more than once. The place in this list is the sole identity
        // of an entry: the entry at index 0 is number 1 to the client.
        QStringList songs; // song ids in playlist order
    };

    // Installs two handlers, one for the sign-in path and one for what no other handler takes.
    // Both capture this, so the fake has to stay at its address and live as long as the server can
    // still receive requests.
    explicit NavidromePlaylistServer(TestHttpServer &server)
        : m_server(server)
    {
        server.on("/auth/login",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                // A missing member compares unequal to the expected text, so an empty or malformed
                // body is answered 401 just like a wrong password.
                if (body.value("username") != "joe" || body.value("password") != "hunter2") {
                    TestHttpServer::respond(responder, {401, "{}"});
                    return;
                }
                TestHttpServer::respond(responder,
                    {200,
                        compactJson(QJsonObject{{"id", "u1"}, {"name", "Joe"}, {"username", "joe"},
                            {"isAdmin", false}, {"subsonicSalt", "s"}, {"subsonicToken", "t"},
                            {"token", "jwt"}})});
            });
        // The token handed out by the sign-in is demanded here before any routing. A request sent
        // before sign-in, or without the header, gets 401 and cannot change a playlist.
        server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                if (request.header("x-nd-authorization") != "Bearer jwt") {
                    TestHttpServer::respond(responder, {401, "{}"});
                    return;
                }
                TestHttpServer::respond(responder, answer(request));
            });
        // The catalogue is m1 to m40, titled "Song 1" to "Song 40". An addition that names an id
        // outside it is recorded as a problem, so tests that need more songs must raise this
        // bound.
        for (int n = 1; n <= 40; ++n)
            m_titles.insert(QStringLiteral("m%1").arg(n), QStringLiteral("Song %1").arg(n));
    }

    // An unknown id gives an empty title, because QHash::value falls back to a default string.
    QString title(const QString &songId) const { return m_titles.value(songId); }
    // The pointer leads into the list's own storage: adding or removing a playlist can move the
    // elements, so look it up again after such a change. Null means there is no such playlist,
    // which the tests also use to prove a deletion.
    List *find(const QString &id)
    {
        for (List &list : lists)
            if (list.id == id)
                return &list;
        return nullptr;
    }

    // Public so that tests can prepare playlists before the app loads them and compare the
    // server's side afterwards.
    QList<List> lists;
    int failAddCall = 0; // the number of the track addition answered 500; 0: none
    // Counts additions from the fake's construction, failed ones included. It is raised before the
    // comparison, so the first call is number 1 and a failAddCall of 0 matches no call.
    int addCalls = 0;
    // A mismatch is collected here while the request is still answered, so a test runs on and the
    // fixture's TearDown reports the mismatches together.
    QStringList problems; // requests that do not match the API

private:
    // An absent key reads as an empty string, which toLongLong refuses, so absent and unreadable
    // numbers both end at the fallback.
    static qint64 number(const QUrlQuery &query, const char *key, qint64 fallback)
    {
        bool ok = false;
        const qint64 n = query.queryItemValue(QString::fromLatin1(key)).toLongLong(&ok);
        return ok ? n : fallback;
    }
    // Cuts the half-open range from "_start" to "_end" out of the full list. With 40 tracks,
    // _start=0 and _end=25 give 25 records, while X-Total-Count still says 40, which is how a
    // client learns that another page is needed.
    static TestHttpServer::Response window(const QJsonArray &all, const QUrlQuery &query)
    {
        const qint64 start = number(query, "_start", 0);
        qint64 end = number(query, "_end", all.size());
        if (end == 0) // "_end=0" answers everything
            end = all.size();
        QJsonArray page;
        // The end is capped at the list's size, so a window reaching past it is merely shorter,
        // and a start past it gives an empty page.
        for (qint64 j = start; j < std::min<qint64>(end, all.size()); ++j)
            page.append(all.at(j));
        return {200, compactJson(page), "application/json",
            {{"X-Total-Count", QByteArray::number(all.size())}}};
    }
    // Count and duration are worked out from the songs on each request, so they cannot drift from
    // the entries: three songs give a songCount of 3 and a duration of 300. The tests compare the
    // stored songCount with this.
    QJsonObject record(const List &list) const
    {
        return QJsonObject{{"id", list.id}, {"name", list.name}, {"comment", list.comment},
            {"songCount", list.songs.size()}, {"duration", 100.0 * list.songs.size()},
            {"public", list.isPublic}, {"ownerName", "joe"}, {"ownerId", "u1"},
            {"createdAt", "2024-05-01T08:00:00Z"}, {"updatedAt", "2024-05-02T09:00:00Z"}};
    }
    // Numbers the entry from its present index, so the numbers close up by themselves after a
    // removal. Road holds m1, m2, m1, which go out with "id" 1, 2 and 3, and m1 stands under both
    // 1 and 3 as its "mediaFileId".
    QJsonObject track(const List &list, qsizetype index) const
    {
        const QString song = list.songs.at(index);
        return QJsonObject{{"id", QString::number(index + 1)}, {"mediaFileId", song},
            {"playlistId", list.id}, {"title", title(song)}, {"album", "Album"}, {"albumId", "al1"},
            {"artist", "Artist"}, {"artistId", "a1"}, {"albumArtist", "Artist"},
            {"albumArtistId", "a1"}, {"path", QString("Artist/Album/" + song + ".flac")},
            {"suffix", "flac"}, {"size", 1000}, {"duration", 100.0}, {"bitRate", 900},
            {"trackNumber", 1}, {"discNumber", 1}, {"year", 2020},
            {"createdAt", "2024-05-01T08:00:00Z"}, {"missing", false}, {"hasCoverArt", true},
            {"libraryId", 1}, {"libraryPath", "/music"}, {"lyrics", "[]"},
            {"participants",
                QJsonObject{{"artist", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}}}},
                    {"albumartist", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}}}}}}};
    }

    // Routes by the number of path parts: two for the collection, three for one playlist, and four
    // for its tracks. Each level is settled before the next is looked at, so code further down can
    // rely on the playlist having been found.
    TestHttpServer::Response answer(const TestHttpServer::Request &r)
    {
        using Method = QHttpServerRequest::Method;
        // Empty parts are dropped, so leading or trailing slashes do not shift the positions. The
        // checks read with value(), which gives an empty string past the end, so a short path
        // drops into the 404 answers.
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
        if (parts.value(0) == u"api" && parts.value(1) == u"keepalive")
            return {200, R"({"response":"ok","id":"keepalive"})"};
        if (parts.value(0) != u"api" || parts.value(1) != u"playlist")
            return {404, R"({"error":"not found"})"};
        if (parts.size() == 2) {
            if (r.method == Method::Post) {
                // The deviation is noted but the playlist is still created, so the test can go on
                // and fail in TearDown with this text.
                if (r.header("content-type") != "application/json")
                    problems << QStringLiteral("create without the exact JSON content type");
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                // Trimming makes a name of blanks count as no name. The 400 comes before the
                // counter is raised, so a refused creation leaves nothing behind.
                if (body.value("name").toString().trimmed().isEmpty())
                    return {400, R"({"error":"name is required"})"};
                // Ids come from a counter of their own, not from the list's length, so an id is
                // not handed out again after a deletion. The first playlist made is "pl-1", and a
                // body without "public" makes a private one.
                List list{QStringLiteral("pl-%1").arg(++m_created), body.value("name").toString(),
                    body.value("comment").toString(), body.value("public").toBool(), {}};
                lists << list;
                // The answer holds just the new id; name, comment and flag have to be read back
                // from the playlist's record.
                return {200, compactJson(QJsonObject{{"id", list.id}})};
            }
            QJsonArray all;
            for (const List &list : std::as_const(lists))
                all.append(record(list));
            return window(all, r.query);
        }
        // From here on the pointer leads into lists, and stays valid as long as no playlist is
        // added or removed.
        List *list = find(parts.at(2));
        if (!list)
            return {404, R"({"error":"data not found"})"};
        if (parts.size() == 3) {
            if (r.method == Method::Delete) {
                // The id is copied out first, because removeIf shifts elements while its predicate
                // is still running, and the pointer would then lead to another playlist or to a
                // destroyed one.
                const QString id = list->id;
                lists.removeIf([&](const List &l) { return l.id == id; });
                return {200, "{}"};
            }
            // A member the body lacks keeps its old value, while one that is present is taken as
            // it is, even when empty. The branch does not return: it falls through to the record
            // below, so an update answers with the playlist as it now stands, like a read.
            if (r.method == Method::Put) {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                if (body.contains("name"))
                    list->name = body.value("name").toString();
                if (body.contains("comment"))
                    list->comment = body.value("comment").toString();
                if (body.contains("public"))
                    list->isPublic = body.value("public").toBool();
            }
            return {200, compactJson(record(*list))};
        }
        if (parts.value(3) != u"tracks")
            return {404, R"({"error":"not found"})"};
        if (r.method == Method::Post) {
            // The failing call returns before the body is read, so none of its songs are taken,
            // while the songs of earlier calls stay. That leaves the half-done state the failure
            // test needs.
            if (++addCalls == failAddCall)
                return {500, "Internal Server Error", "text/plain", {}};
            const QJsonArray ids = QJsonDocument::fromJson(r.body).object().value("ids").toArray();
            for (const QJsonValue &id : ids) {
                // An id outside the catalogue is reported and left out; the ids around it are
                // still appended in the order sent.
                if (!m_titles.contains(id.toString()))
                    problems << QStringLiteral("unknown song id ") + id.toString();
                else
                    list->songs << id.toString();
            }
            return {200, compactJson(QJsonObject{{"added", ids.size()}})};
        }
        // Works in two passes: the numbers are first checked and turned into indexes against the
        // untouched list, and then the songs go. One bad number answers 404 before anything is
        // removed, so a call takes effect whole or not at all.
        if (r.method == Method::Delete) {
            QList<qsizetype> gone;
            // The key is repeated in the query, as in "id=1&id=2", so the values are read as a
            // list.
            for (const QString &entry : r.query.allQueryItemValues(QStringLiteral("id"))) {
                bool ok = false;
                const qsizetype n = entry.toLongLong(&ok);
                if (!ok || n < 1 || n > list->songs.size())
                    return {404, R"({"error":"data not found"})"};
                gone << n - 1;
            }
            // Removing from the highest index down keeps the lower ones valid. With m1, m2, m1 and
            // the numbers 1 and 2, index 1 goes first and index 0 second, leaving the last m1. In
            // rising order, taking index 0 would shift the rest and the second removal would hit
            // the wrong song.
            std::sort(gone.begin(), gone.end(), std::greater<>());
            for (qsizetype index : std::as_const(gone))
                list->songs.removeAt(index);
            return {200, "{}"};
        }
        // The playlist is already named in the path, but the client is held to repeating it in the
        // query. A missing value reads as empty and so counts as a mismatch.
        if (r.query.queryItemValue(QStringLiteral("playlist_id")) != list->id)
            problems << QStringLiteral("tracks read without their playlist_id");
        QJsonArray all;
        // Counts by index because the position gives each track its number.
        for (qsizetype j = 0; j < list->songs.size(); ++j)
            all.append(track(*list, j));
        return window(all, r.query);
    }

    TestHttpServer &m_server;
    // Serves both as the titles of the tracks and as the set of song ids an addition may name.
    QHash<QString, QString> m_titles;
    // Grows with each creation and is not lowered by a deletion.
    int m_created = 0;
};

// A Jellyfin server's playlist calls, as its API reference describes them: playlists among the
// user's items, entries from "Playlists/{id}/Items" in playlist order, each with its own
// "PlaylistItemId" (32 hex digits), additions by item ids and removals by entry ids in the query
// (unknown entry ids skipped, still 204), creation by a JSON body, the owner's rename through
// "Playlists/{id}" and deletion of the item.
class JellyfinPlaylistServer
{
public:
    // An entry has an identity apart from its song, so a song held twice makes two entries with
    // equal songId and different entryId. Removals go by the first, titles by the second.
    struct Entry
    {
        QString entryId;
        QString songId;
    };
    struct List
    {
        QString id;
        QString name;
        // A playlist is public unless the creation says otherwise. A test that wants proof that
        // the flag was sent therefore has to ask for a private one.
        bool isPublic = true;
        QList<Entry> entries;
    };
    // Handed out by the sign-in, then expected back in the path of item reads and as the user id
    // in entry requests. It is public so that tests can compare it with what the app sent.
    static constexpr const char *user = "5e1c0d7f2a3b4c5d6e7f8091a2b3c4d5";

    // The sign-in handler captures nothing because its answer is fixed. The second handler
    // captures this, so the fake must not move or die while the server can still call it.
    explicit JellyfinPlaylistServer(TestHttpServer &server)
    {
        server.on("/Users/AuthenticateByName",
            [](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                if (body.value("Username") != "alice" || body.value("Pw") != "secret") {
                    TestHttpServer::respond(responder, {401, "Error", "text/plain", {}});
                    return;
                }
                TestHttpServer::respond(responder,
                    {200,
                        compactJson(QJsonObject{
                            {"User",
                                QJsonObject{{"Name", "alice"}, {"Id", user},
                                    {"Policy", QJsonObject{{"IsAdministrator", false}}}}},
                            {"AccessToken", "tok"}, {"ServerId", "f00d"}})});
            });
        server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // The token is accepted from either header: within the longer authorization value
                // or alone in x-emby-token. A request that carries it in neither is refused before
                // routing.
                if (!request.header("authorization").contains("Token=\"tok\"")
                    && request.header("x-emby-token") != "tok") {
                    TestHttpServer::respond(responder, {401, "Unauthorized", "text/plain", {}});
                    return;
                }
                TestHttpServer::respond(responder, answer(request));
            });
        // Ids j1 to j120 exist, enough for the test that fills a playlist with a hundred different
        // songs.
        for (int n = 1; n <= 120; ++n)
            m_titles.insert(QStringLiteral("j%1").arg(n), QStringLiteral("Song %1").arg(n));
    }

    QString title(const QString &songId) const { return m_titles.value(songId); }
    List *find(const QString &id)
    {
        for (List &list : lists)
            if (list.id == id)
                return &list;
        return nullptr;
    }
    // Prints a counter in base 16, padded with zeros to 32 digits: the first id is 31 zeros and a
    // 1, and the seventeenth ends in 11. Fixtures draw from it too, so entries they prepare cannot
    // share an id with entries added later through a request.
    QString newEntryId() { return QStringLiteral("%1").arg(++m_entries, 32, 16, QLatin1Char('0')); }

    QList<List> lists;
    int failRemoveCall = 0; // the number of the removal answered 500; 0: none
    // Counts removal requests, not removed entries, and starts with the first request the fake
    // sees; failRemoveCall is compared with it after the increment.
    int removeCalls = 0;
    QStringList problems;

private:
    // Finds a query value whatever the case of its name, so "userId" and "UserId" both match.
    // Values come back fully decoded, so a comma sent as %2C is a comma again before the id lists
    // are split. Absent and empty look the same to the caller: an empty string.
    static QString valueOf(const TestHttpServer::Request &r, const QString &key)
    {
        for (const auto &[name, value] : r.query.queryItems(QUrl::FullyDecoded))
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return value;
        return QString();
    }
    // Pages by start and length, unlike the start and end of the Navidrome fake. A missing start
    // converts to 0 and a missing limit means everything. TotalRecordCount stays the full count
    // whatever the page, so a client can tell whether to ask again.
    static TestHttpServer::Response items(const QJsonArray &all, const TestHttpServer::Request &r)
    {
        bool ok = false;
        const qint64 start = valueOf(r, "startIndex").toLongLong();
        qint64 limit = valueOf(r, "limit").toLongLong(&ok);
        if (!ok)
            limit = all.size();
        QJsonArray page;
        // The bound is the smaller of the window's end and the list's size. Of 100 entries, a
        // start of 50 and a limit of 60 give the 50 that are left.
        for (qint64 j = start; j < std::min<qint64>(start + limit, all.size()); ++j)
            page.append(all.at(j));
        return {200,
            compactJson(QJsonObject{
                {"Items", page}, {"TotalRecordCount", all.size()}, {"StartIndex", start}})};
    }
    // ChildCount and RunTimeTicks follow from the entries at the moment of the request. The LL
    // suffix keeps the product in 64 bits, which it needs: three entries already give 3000000000.
    QJsonObject record(const List &list) const
    {
        return QJsonObject{{"Id", list.id}, {"Name", list.name}, {"Type", "Playlist"},
            {"ChildCount", list.entries.size()},
            {"RunTimeTicks", list.entries.size() * 1000000000LL},
            {"DateCreated", "2024-11-02T10:15:00.0000000Z"}, {"MediaType", "Audio"}};
    }
    // "Id" is the song and "PlaylistItemId" the entry. For a song held twice the two records
    // differ in the latter alone, so a client that keeps just "Id" could not tell them apart.
    QJsonObject entry(const Entry &e) const
    {
        return QJsonObject{{"Id", e.songId}, {"Name", title(e.songId)}, {"Type", "Audio"},
            {"Album", "Album"}, {"AlbumId", "a1"},
            {"ArtistItems", QJsonArray{QJsonObject{{"Name", "Artist"}, {"Id", "r1"}}}},
            {"AlbumArtists", QJsonArray{QJsonObject{{"Name", "Artist"}, {"Id", "r1"}}}},
            {"RunTimeTicks", 1000000000LL}, {"PlaylistItemId", e.entryId},
            {"UserData", QJsonObject{{"PlayCount", 0}, {"Played", false}, {"IsFavorite", false}}},
            {"DateCreated", "2024-11-02T10:15:00.0000000Z"}};
    }

    // Goes from the most specific paths to the general ones: ping, the user's items, creation,
    // deletion, then what lies below one playlist. An unmatched path is answered 404, so a call
    // this kind of server lacks fails in the app instead of passing unnoticed.
    TestHttpServer::Response answer(const TestHttpServer::Request &r)
    {
        using Method = QHttpServerRequest::Method;
        const TestHttpServer::Response none{204, {}, "text/plain", {}};
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
        const QString userItems = QStringLiteral("/Users/") + user + QStringLiteral("/Items");
        if (r.path == u"/System/Ping")
            return {200, "Jellyfin Server", "text/plain", {}};
        if (r.path == userItems) {
            // Requests for other item types get a valid empty page, so a read of songs or albums
            // finds an empty library and not an error.
            if (valueOf(r, "includeItemTypes") != u"Playlist")
                return items({}, r);
            QJsonArray all;
            for (const List &list : std::as_const(lists))
                all.append(record(list));
            return items(all, r);
        }
        // Playlists are the one kind of item that can be read singly here; the id is the last part
        // of the path.
        if (r.path.startsWith(userItems + u'/')) {
            const List *list = find(parts.last());
            return list ? TestHttpServer::Response{200, compactJson(record(*list))}
                        : TestHttpServer::Response{404, "Not found", "text/plain", {}};
        }
        if (r.path == u"/Playlists" && r.method == Method::Post) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value("Name").toString().isEmpty())
                return {400, "Name is required", "text/plain", {}};
            // With Road already present the first playlist made is "c0ffee1". A body without
            // IsPublic makes it public, as the default of toBool says.
            List list{QStringLiteral("c0ffee%1").arg(lists.size()), body.value("Name").toString(),
                body.value("IsPublic").toBool(true), {}};
            // Songs may come along with the creation; each becomes an entry with an id of its own,
            // in the order given.
            for (const QJsonValue &id : body.value("Ids").toArray())
                list.entries << Entry{newEntryId(), id.toString()};
            lists << list;
            return {200, compactJson(QJsonObject{{"Id", list.id}})};
        }
        // Deletion goes through the item's address, not through "Playlists/{id}". An unknown id is
        // 404, so deleting twice does not look like a success.
        if (parts.value(0) == u"Items" && r.method == Method::Delete) {
            const QString id = parts.value(1);
            if (!find(id))
                return {404, "Not found", "text/plain", {}};
            lists.removeIf([&](const List &l) { return l.id == id; });
            return none;
        }
        if (parts.value(0) != u"Playlists")
            return {404, "Not found", "text/plain", {}};
        List *list = find(parts.value(1));
        if (!list)
            return {404, "Not found", "text/plain", {}};
        // Applies the members the body names and keeps the others, so a rename without IsPublic
        // leaves the visibility alone. The answer has no body: the client must read the item again
        // to see the result.
        if (parts.size() == 2 && r.method == Method::Post) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.contains("Name"))
                list->name = body.value("Name").toString();
            if (body.contains("IsPublic"))
                list->isPublic = body.value("IsPublic").toBool();
            return none;
        }
        if (parts.value(2) != u"Items")
            return {404, "Not found", "text/plain", {}};
        if (r.method == Method::Post) {
            if (valueOf(r, "userId") != QLatin1String(user))
                problems << QStringLiteral("an addition without the user id");
            // The ids come as one comma-separated value. Unknown ones are reported and skipped,
            // and the rest are appended in order, each with a fresh entry id.
            for (const QString &id : valueOf(r, "ids").split(u',', Qt::SkipEmptyParts)) {
                if (!m_titles.contains(id))
                    problems << QStringLiteral("unknown item id ") + id;
                else
                    list->entries << Entry{newEntryId(), id};
            }
            return none;
        }
        if (r.method == Method::Delete) {
            // Returns before any entry is looked at, so the failing call removes nothing and what
            // earlier calls removed stays removed.
            if (++removeCalls == failRemoveCall)
                return {500, "Internal Server Error", "text/plain", {}};
            const QStringList gone = valueOf(r, "entryIds").split(u',', Qt::SkipEmptyParts);
            // The check runs before the removal, while the entries are still there to be found. An
            // unknown id is put on record for TearDown but does not stop the others from being
            // removed.
            for (const QString &id : gone)
                if (!std::any_of(list->entries.cbegin(), list->entries.cend(),
                        [&](const Entry &e) { return e.entryId == id; }))
                    problems << QStringLiteral("an unknown entry id ") + id;
            // Entry ids do not change when others go, so a client can split a long removal into
            // calls in any order. This is unlike Navidrome's entry numbers, which move after each
            // call.
            list->entries.removeIf([&](const Entry &e) { return gone.contains(e.entryId); });
            return none;
        }
        if (valueOf(r, "userId") != QLatin1String(user))
            problems << QStringLiteral("entries read without the user id");
        QJsonArray all;
        // Sent in playlist order, which the tests expect to find again in the store.
        for (const Entry &e : std::as_const(list->entries))
            all.append(entry(e));
        return items(all, r);
    }

    QHash<QString, QString> m_titles;
    int m_entries = 0;
};

// An Emby server's playlist calls under its documented "/emby/" prefix, as its API reference
// describes them: decimal item ids, playlists among the user's items, entries from
// "Playlists/{id}/Items" with their own "PlaylistItemId", creation by query parameters ("Name",
// "Ids", "MediaType") with the new id in the answer, additions by "Ids" and "UserId" in the query
// answered with the count added, removals by "EntryIds", the item update "Items/{id}" (for
// administrators; it replaces every editable field with the body) and deletion of the item.
class EmbyPlaylistServer
{
public:
    struct Entry
    {
        QString entryId;
        QString songId;
    };
    struct List
    {
        QString id;
        QString name;
        // Lets a test tell a full item update from one that sends the name alone: the latter would
        // empty it.
        QString overview; // an editable field a rename must keep
        QList<Entry> entries;
    };
    static constexpr const char *user = "7c1de0b2a9f34e5d8a6b1c2d3e4f5a6b";

    // One handler takes everything, the sign-in included, so that answer() can check the "/emby/"
    // prefix of the sign-in request too.
    explicit EmbyPlaylistServer(TestHttpServer &server)
    {
        server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder, answer(request));
            });
        // Item ids are plain decimal numbers here: 501 is "Song 1" and 540 is "Song 40".
        for (int n = 1; n <= 40; ++n)
            m_titles.insert(QString::number(500 + n), QStringLiteral("Song %1").arg(n));
    }

    QString title(const QString &songId) const { return m_titles.value(songId); }
    List *find(const QString &id)
    {
        for (List &list : lists)
            if (list.id == id)
                return &list;
        return nullptr;
    }
    // Entry ids count 1, 2, 3 and so stay clear of the song ids from 501 up. A removal that sent a
    // song id where an entry id belongs would be reported as unknown.
    QString newEntryId() { return QString::number(++m_entries); }
    // Gives the id of the n-th song, so songId(3) is "503". Tests use it in place of literals to
    // stay in step with the catalogue.
    QString songId(int n) const { return QString::number(500 + n); }

    QList<List> lists;
    // Read at sign-in for the Policy member and again at each item update. Changing it after
    // sign-in therefore changes what the server permits without the client having been told.
    bool administrator = true; // the item update is refused to other users
    QStringList problems;

private:
    // Matches query names without regard to case and decodes the value, as in the Jellyfin fake;
    // an absent name gives an empty string.
    static QString valueOf(const TestHttpServer::Request &r, const QString &key)
    {
        for (const auto &[name, value] : r.query.queryItems(QUrl::FullyDecoded))
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return value;
        return QString();
    }
    // The page is cut by StartIndex and Limit, with no Limit meaning the whole list; the total is
    // the size before the cut.
    static TestHttpServer::Response items(const QJsonArray &all, const TestHttpServer::Request &r)
    {
        bool ok = false;
        const qint64 start = valueOf(r, "StartIndex").toLongLong();
        qint64 limit = valueOf(r, "Limit").toLongLong(&ok);
        if (!ok)
            limit = all.size();
        QJsonArray page;
        for (qint64 j = start; j < std::min<qint64>(start + limit, all.size()); ++j)
            page.append(all.at(j));
        return {200, compactJson(QJsonObject{{"Items", page}, {"TotalRecordCount", all.size()}})};
    }
    // Carries Overview, so a client that reads the item before an update has the value it must
    // send back. The image tag is made from the id and so differs between playlists.
    QJsonObject record(const List &list) const
    {
        return QJsonObject{{"Id", list.id}, {"Name", list.name}, {"Type", "Playlist"},
            {"Overview", list.overview}, {"ChildCount", list.entries.size()},
            {"RunTimeTicks", list.entries.size() * 1000000000LL}, {"IsFolder", true},
            {"DateCreated", "2024-11-02T10:15:00.0000000Z"}, {"MediaType", "Audio"},
            {"ImageTags", QJsonObject{{"Primary", QString(u"tag" + list.id)}}}};
    }
    QJsonObject entry(const Entry &e) const
    {
        return QJsonObject{{"Id", e.songId}, {"Name", title(e.songId)}, {"Type", "Audio"},
            {"Album", "Album"}, {"AlbumId", "31"},
            {"ArtistItems", QJsonArray{QJsonObject{{"Name", "Artist"}, {"Id", "21"}}}},
            {"AlbumArtists", QJsonArray{QJsonObject{{"Name", "Artist"}, {"Id", "21"}}}},
            {"RunTimeTicks", 1000000000LL}, {"PlaylistItemId", e.entryId},
            {"UserData", QJsonObject{{"PlayCount", 0}, {"Played", false}, {"IsFavorite", false}}},
            {"DateCreated", "2024-11-02T10:15:00.0000000Z"}};
    }

    // The order of the checks matters: first the prefix, then the sign-in, which cannot carry a
    // token yet, then the token, and after that the calls on playlists. A request that fails one
    // of them does not reach the code that changes anything.
    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        using Method = QHttpServerRequest::Method;
        const TestHttpServer::Response none{204, {}, "text/plain", {}};
        const TestHttpServer::Response notFound{404, "Not found", "text/plain", {}};
        if (!request.path.startsWith(u"/emby/")) {
            problems << QStringLiteral("a request outside /emby/: ") + request.path;
            return notFound;
        }
        // Cuts off "/emby", five characters, and keeps the slash after it, so "/emby/Playlists" is
        // compared as "/Playlists" below.
        const QString path = request.path.mid(5);
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        if (path == u"/Users/AuthenticateByName") {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value("Username") != "alice" || body.value("Pw") != "secret")
                return {401, "Error", "text/plain", {}};
            return {200,
                compactJson(QJsonObject{
                    {"User",
                        QJsonObject{{"Name", "alice"}, {"Id", user},
                            {"Policy", QJsonObject{{"IsAdministrator", administrator}}}}},
                    {"AccessToken", "tok"}, {"ServerId", "e1"}})};
        }
        // Three places are accepted for the token; the request is refused when none of them has
        // it.
        if (!request.header("authorization").contains("Token=\"tok\"")
            && !request.header("x-emby-authorization").contains("Token=\"tok\"")
            && request.header("x-emby-token") != "tok")
            return {401, "Access token is invalid or expired.", "text/plain", {}};
        const QString userPath = QStringLiteral("/Users/") + user;
        if (path == u"/System/Ping")
            return {200, "Emby Server", "text/plain", {}};
        // Offers a single music library, with id 7, to a client that asks which libraries the user
        // can see.
        if (path == userPath + u"/Views")
            return {200,
                compactJson(QJsonObject{{"Items",
                    QJsonArray{QJsonObject{{"Id", "7"}, {"Name", "Music"},
                        {"CollectionType", "music"}, {"Type", "CollectionFolder"}}}}})};
        if (path == userPath + u"/Items") {
            if (valueOf(request, "IncludeItemTypes") != u"Playlist")
                return items({}, request);
            // The lists are answered even so; the omission surfaces as a test failure in TearDown.
            if (valueOf(request, "Recursive") != u"true")
                problems << QStringLiteral("playlists asked for without Recursive");
            QJsonArray all;
            for (const List &list : std::as_const(lists))
                all.append(record(list));
            return items(all, request);
        }
        if (path.startsWith(userPath + u"/Items/")) {
            const List *list = find(parts.last());
            return list ? TestHttpServer::Response{200, compactJson(record(*list))} : notFound;
        }
        // Everything is taken from the query. A body is reported as a problem because its content
        // would have no effect on the playlist made here.
        if (path == u"/Playlists" && request.method == Method::Post) {
            if (!request.body.trimmed().isEmpty())
                problems << QStringLiteral("a creation with a body (Emby reads the query)");
            const QString name = valueOf(request, "Name");
            if (name.isEmpty())
                return {400, "Name is required", "text/plain", {}};
            if (valueOf(request, "MediaType") != u"Audio")
                problems << QStringLiteral("a creation without MediaType Audio");
            // With Road already present the first new playlist gets id 4701, which keeps playlist
            // ids apart from the song ids 501 to 540.
            List list{QString::number(4700 + lists.size()), name, {}, {}};
            for (const QString &id : valueOf(request, "Ids").split(u',', Qt::SkipEmptyParts))
                list.entries << Entry{newEntryId(), id};
            lists << list;
            return {200,
                compactJson(QJsonObject{{"Id", list.id}, {"Name", list.name},
                    {"ItemAddedCount", list.entries.size()}})};
        }
        if (parts.value(0) == u"Items" && parts.size() == 2) {
            List *list = find(parts.value(1));
            if (!list)
                return notFound;
            if (request.method == Method::Delete) {
                // Copied because the pointer leads into the very list that removeIf rearranges.
                const QString id = list->id;
                lists.removeIf([&](const List &l) { return l.id == id; });
                return none;
            }
            if (request.method != Method::Post)
                return notFound;
            // The refusal comes before the body is read, so name and overview stay as they were.
            // Deletion was handled above and does not depend on this flag.
            if (!administrator)
                return {403, "Access denied", "text/plain", {}};
            // The whole item goes in: what the body lacks is cleared.
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // Both fields are set without asking whether the body has them: a missing member reads
            // as an empty string. A rename that sent just the name would thus wipe the overview,
            // and the test would see it.
            list->name = body.value("Name").toString();
            list->overview = body.value("Overview").toString();
            return none;
        }
        if (parts.value(0) != u"Playlists")
            return notFound;
        List *list = find(parts.value(1));
        if (!list)
            return notFound;
        // This address is where the Jellyfin fake takes its rename. Since both kinds are driven by
        // related services, a request that lands here shows that the wrong variant was sent.
        if (parts.size() == 2) {
            problems << QStringLiteral("Jellyfin's playlist update sent to Emby");
            return notFound;
        }
        if (parts.value(2) != u"Items" || parts.size() != 3)
            return notFound;
        if (request.method == Method::Post) {
            if (valueOf(request, "UserId") != QLatin1String(user))
                problems << QStringLiteral("an addition without the user id");
            // Split into a list of its own so that the answer can state how many ids were named.
            const QStringList ids = valueOf(request, "Ids").split(u',', Qt::SkipEmptyParts);
            for (const QString &id : ids) {
                if (!m_titles.contains(id))
                    problems << QStringLiteral("unknown item id ") + id;
                else
                    list->entries << Entry{newEntryId(), id};
            }
            return {
                200, compactJson(QJsonObject{{"Id", list->id}, {"ItemAddedCount", ids.size()}})};
        }
        if (request.method == Method::Delete) {
            const QStringList gone = valueOf(request, "EntryIds").split(u',', Qt::SkipEmptyParts);
            // Without this check a removal with a misspelt or empty parameter would be answered
            // 204 and change nothing, which a client would take for success.
            if (gone.isEmpty())
                problems << QStringLiteral("a removal that names no entry");
            for (const QString &id : gone)
                if (!std::any_of(list->entries.cbegin(), list->entries.cend(),
                        [&](const Entry &e) { return e.entryId == id; }))
                    problems << QStringLiteral("an unknown entry id ") + id;
            // Entries are matched by entry id, so of two entries of one song just the named one
            // goes.
            list->entries.removeIf([&](const Entry &e) { return gone.contains(e.entryId); });
            return none;
        }
        if (valueOf(request, "UserId") != QLatin1String(user))
            problems << QStringLiteral("entries read without the user id");
        QJsonArray all;
        for (const Entry &e : std::as_const(list->entries))
            all.append(entry(e));
        return items(all, request);
    }

    QHash<QString, QString> m_titles;
    int m_entries = 0;
};

// A Plex Media Server's playlists beside its library (service/plex/plex_library_fake.h), as its
// API reference describes them: "playlists" (audio ones asked for by "playlistType"), one
// playlist, its items of metadata type 10 paged by "X-Plex-Container-Start" and
// "X-Plex-Container-Size", each with its own "playlistItemID"; creation and additions by a
// "server://{machineIdentifier}/com.plexapp.plugins.library/library/metadata/{ids}" uri,
// removal of one entry by its playlistItemID, title and summary set on the playlist, deletion.
class PlexPlaylistServer
{
public:
    // Plex gives the playlist entry and the song separate numeric keys; a removal must use the
    // first and an addition the second.
    struct Entry
    {
        QString entryId; // playlistItemID
        QString songId; // ratingKey
    };
    struct List
    {
        QString id;
        QString title;
        QString summary;
        QList<Entry> entries;
    };

    // The library member is built from the same server first, and its account check is used here
    // too: a request it does not allow gets its unauthorized answer and does not reach the
    // playlists.
    explicit PlexPlaylistServer(TestHttpServer &server)
        : library(server)
    {
        // Fills the tracks that songId() picks from. The tests ask for songs 1 to 8, so the
        // library must hold at least eight.
        library.generate(12, 6, 1);
        server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    library.allowed(request) ? answer(request) : FakePlexLibrary::unauthorized());
            });
    }

    // Counts from 1 while the track list counts from 0; n must lie between 1 and the number of
    // tracks.
    QString songId(int n) const { return library.tracks.at(n - 1).id; }
    // Built from the id alone, so it has to agree with the titles in the library's track XML: the
    // tests compare it with titles the app stored from that XML.
    QString title(const QString &songId) const { return QStringLiteral("Song ") + songId; }
    List *find(const QString &id)
    {
        for (List &list : lists)
            if (list.id == id)
                return &list;
        return nullptr;
    }
    // Starts at 88231 and rises by one, with fixtures and requests drawing from the same counter,
    // so no two entries share an id.
    QString newEntryId() { return QString::number(88230 + ++m_entries); }

    FakePlexLibrary library;
    QList<List> lists;
    int failRemoveCall = 0; // the number of the entry removal answered 500; 0: none
    // Counts the requests to remove an entry, including the one made to fail. One request takes
    // out one entry, so a failRemoveCall of 2 means the second entry.
    int removeCalls = 0;
    QStringList problems;

private:
    static QString valueOf(const TestHttpServer::Request &r, const char *key)
    {
        return FakePlexLibrary::query(r, key);
    }
    // Null for an id the library lacks; idsOf() turns that into a refusal.
    const FakePlexLibrary::Track *track(const QString &id) const
    {
        for (const FakePlexLibrary::Track &t : library.tracks)
            if (t.id == id)
                return &t;
        return nullptr;
    }
    // Title and summary are escaped because they sit inside quoted attributes, where a quote or an
    // ampersand would break the XML. Duration and leafCount are derived from the entries: three
    // entries give 724500 and 3. The composite path is what the app is expected to keep as the
    // cover's id.
    static QString playlistXml(const List &list)
    {
        return QStringLiteral("<Playlist ratingKey=\"%1\" key=\"/playlists/%1/items\" "
                              "type=\"playlist\" title=\"%2\" summary=\"%3\" smart=\"0\" "
                              "playlistType=\"audio\" composite=\"/playlists/%1/composite/"
                              "1714500000\" duration=\"%4\" leafCount=\"%5\" "
                              "addedAt=\"1714000000\" updatedAt=\"1714500000\"/>")
            .arg(list.id, list.title.toHtmlEscaped(), list.summary.toHtmlEscaped())
            .arg(241500 * list.entries.size())
            .arg(list.entries.size());
    }
    static TestHttpServer::Response container(const QString &children, qsizetype size)
    {
        return FakePlexLibrary::xml(
            QStringLiteral("<MediaContainer size=\"%1\">%2</MediaContainer>")
                .arg(size)
                .arg(children));
    }
    // The song ids of an item uri; none (and a problem) when it is not one of this server's.
    std::optional<QStringList> idsOf(const QString &uri)
    {
        // The uri names the server as well as the songs, so a client with the wrong machine
        // identifier is refused even when the song ids exist.
        const QString prefix = QStringLiteral("server://") + library.machineIdentifier
            + QStringLiteral("/com.plexapp.plugins.library/library/metadata/");
        if (!uri.startsWith(prefix)) {
            problems << QStringLiteral("an item uri not of this server: ") + uri;
            return std::nullopt;
        }
        const QStringList ids = uri.mid(prefix.size()).split(u',', Qt::SkipEmptyParts);
        // One unknown id refuses the whole uri. Callers get the ids before they touch a playlist,
        // so such a request adds no part of its songs.
        for (const QString &id : ids)
            if (!track(id)) {
                problems << QStringLiteral("an unknown ratingKey ") + id;
                return std::nullopt;
            }
        return ids;
    }

    // Answers in XML and routes by the number of path parts: one for the collection, two for a
    // playlist, three for its items, four for a single entry.
    TestHttpServer::Response answer(const TestHttpServer::Request &r)
    {
        using Method = QHttpServerRequest::Method;
        const TestHttpServer::Response none{204, {}, "text/plain", {}};
        const TestHttpServer::Response notFound{404, "<html>Not Found</html>", "text/html", {}};
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
        // Paths outside the playlists get an empty container in place of an error, so other reads
        // the app makes find nothing and carry on.
        if (parts.value(0) != u"playlists")
            return FakePlexLibrary::xml(QStringLiteral("<MediaContainer size=\"0\"/>"));
        if (parts.size() == 1) {
            if (r.method == Method::Post) {
                if (valueOf(r, "type") != u"audio" || valueOf(r, "smart") != u"0")
                    problems << QStringLiteral("a creation not of a plain audio playlist");
                const QString title = valueOf(r, "title");
                if (title.isEmpty())
                    return {400, "<html>Bad Request</html>", "text/html", {}};
                // The uri is resolved before the playlist is made, so a bad one leaves no empty
                // playlist behind. A uri of this server that lists no ids gives an empty list, not
                // nullopt, and is accepted.
                const std::optional<QStringList> ids = idsOf(valueOf(r, "uri"));
                if (!ids)
                    return {400, "<html>Bad Request</html>", "text/html", {}};
                // The first playlist made beside Road has id 9101.
                List list{QString::number(9100 + lists.size()), title, {}, {}};
                for (const QString &id : *ids)
                    list.entries << Entry{newEntryId(), id};
                lists << list;
                return container(playlistXml(list), 1);
            }
            if (valueOf(r, "playlistType") != u"audio")
                problems << QStringLiteral("playlists asked for without playlistType=audio");
            QString children;
            // The collection is sent in one piece, with size and totalSize equal and offset 0.
            for (const List &list : std::as_const(lists))
                children += playlistXml(list);
            return FakePlexLibrary::xml(
                QStringLiteral("<MediaContainer size=\"%1\" totalSize=\"%1\" offset=\"0\">%2"
                               "</MediaContainer>")
                    .arg(lists.size())
                    .arg(children));
        }
        List *list = find(parts.value(1));
        if (!list)
            return notFound;
        if (parts.size() == 2) {
            if (r.method == Method::Delete) {
                // A copy, since the element the pointer leads to is the one about to be removed.
                const QString id = list->id;
                lists.removeIf([&](const List &l) { return l.id == id; });
                return none;
            }
            if (r.method == Method::Put) {
                // Presence is tested apart from content, so a request can set the title, the
                // summary or both, and what it does not name stays. An empty title is reported yet
                // still applied.
                if (r.query.hasQueryItem(QStringLiteral("title"))) {
                    if (valueOf(r, "title").isEmpty())
                        problems << QStringLiteral("a rename to nothing");
                    list->title = valueOf(r, "title");
                }
                if (r.query.hasQueryItem(QStringLiteral("summary")))
                    list->summary = valueOf(r, "summary");
                return none;
            }
            return container(playlistXml(*list), 1);
        }
        if (parts.value(2) != u"items")
            return notFound;
        if (parts.size() == 4 && r.method == Method::Delete) {
            // The failing request leaves before the entry is looked up, so that entry stays in the
            // playlist.
            if (++removeCalls == failRemoveCall)
                return {500, "<html>Internal Server Error</html>", "text/html", {}};
            const QString entry = parts.value(3);
            // Looks for the entry id, so a song's ratingKey in this place finds nothing and is
            // answered 404. The entry id is also part of the path, so one request cannot name
            // several entries.
            const auto at = std::find_if(list->entries.cbegin(), list->entries.cend(),
                [&](const Entry &e) { return e.entryId == entry; });
            if (at == list->entries.cend())
                return notFound;
            list->entries.erase(at);
            return container(playlistXml(*list), 1);
        }
        if (parts.size() != 3)
            return notFound;
        // Additions to an existing playlist come as a PUT with the same kind of uri as a creation.
        // The ids are checked as a whole before the first is appended.
        if (r.method == Method::Put) {
            const std::optional<QStringList> ids = idsOf(valueOf(r, "uri"));
            if (!ids)
                return {400, "<html>Bad Request</html>", "text/html", {}};
            for (const QString &id : *ids)
                list->entries << Entry{newEntryId(), id};
            return container(playlistXml(*list), 1);
        }
        if (valueOf(r, "type") != u"10")
            problems << QStringLiteral("items asked for without type 10");
        if (!r.query.hasQueryItem(QStringLiteral("X-Plex-Container-Start"))
            || !r.query.hasQueryItem(QStringLiteral("X-Plex-Container-Size")))
            problems << QStringLiteral("items asked for without both paging parameters");
        const qsizetype count = list->entries.size();
        // An absent start converts to 0. Its absence has been reported just above, so this value
        // keeps the answer meaningful until the test fails.
        const qsizetype start = valueOf(r, "X-Plex-Container-Start").toLongLong();
        bool sized = false;
        qsizetype size = valueOf(r, "X-Plex-Container-Size").toLongLong(&sized);
        // Without a readable size the page runs to the end of the playlist.
        if (!sized)
            size = count;
        QString children;
        qsizetype shown = 0;
        // shown counts the entries that made it into the page, which can be fewer than asked for.
        // With 8 entries, a start of 6 and a size of 5, it ends at 2.
        for (qsizetype j = start; j < std::min(count, start + size); ++j, ++shown) {
            const Entry &e = list->entries.at(j);
            // The library's XML describes the song and knows nothing of playlists, so the entry id
            // is put in as a further attribute at the start of the tag. The lookup can be
            // dereferenced because entries are made from ids that idsOf() or songId() took from
            // the library.
            children += FakePlexLibrary::trackXml(*track(e.songId))
                            .replace(QStringLiteral("<Track "),
                                QStringLiteral("<Track playlistItemID=\"%1\" ").arg(e.entryId));
        }
        // "size" is the length of this page and "totalSize" that of the playlist; a client needs
        // both to know whether more pages follow.
        return FakePlexLibrary::xml(QStringLiteral("<MediaContainer size=\"%1\" totalSize=\"%2\" "
                                                   "offset=\"%3\">%4</MediaContainer>")
                                        .arg(shown)
                                        .arg(count)
                                        .arg(start)
                                        .arg(children));
    }

    int m_entries = 0;
};

// The app's parts around one server of a kind: the store, the toasts, the dialogs and the hub
// whose current server it is.
class PlaylistKindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database lies in a temporary folder that belongs to the fixture, so each test starts
        // with an empty store.
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this, which is why TearDown puts an empty one in its place:
        // otherwise a later call would reach a destroyed fixture.
        setStoreFoldersProvider([this] { return folders; });
        servers.clientName = QStringLiteral("tonvale-test");
        servers.deviceName = QStringLiteral("tonvale-test");
    }
    // Registers the server and makes it current, and returns the registered config for the service
    // to be built on. Without an address it points at the loopback server, with the slash at the
    // end added here.
    ServerConfig &addServer(MusicServerType kind, const QString &user, const QString &password,
        std::optional<QString> address = std::nullopt)
    {
        ServerConfig &config = servers.putServer(ServerConfig::init(
            {loginOf(user, password)}, {HostInfo{address.value_or(server.baseUrl() + "/")}}, kind));
        servers.currentServerId = config.id;
        return config;
    }
    // Signs the service in and makes it the current server.
    void attach(ServerConfig &config, std::shared_ptr<MusicService> client)
    {
        // The service is kept in the fixture as well as in the config, so that the helpers below
        // can ask it for its kind, server id and section.
        service = std::move(client);
        config.service = service;
        // The sign-in has to succeed before the hub is set up, because the tests' requests need
        // the token it brings. A failed assertion returns from here and leaves the hub
        // uninitialised.
        ASSERT_TRUE(settled(service->connect()));
        wait(hub->init(&servers));
    }
    // Undoes the setup in order: pending timers run while toasts and dialogs still exist, the hub
    // lets go of the settings, the folder provider is cleared, and the library parts go last.
    void TearDown() override
    {
        timers.fireAll();
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }

    // Tests know playlists by the server's id, while the store's song query wants a row key. This
    // one is composed from the kind of server, the config's id and the item id, so it is valid
    // just for the service now attached.
    QString keyOf(const QString &id) const
    {
        return defaultRowKey(enumName(service->serverType()), service->config().id, id);
    }
    // Reads what the store holds, without asking the server. The order by time added, ascending,
    // is what the tests rely on to compare the result with the server's playlist order.
    QList<SongRecord> storedEntries(const QString &id)
    {
        return settled(queryPlaylistSongPage(1, service->config().selectedSectionKey,
                           service->config().id, 0, keyOf(id), SortType::addTimeAsc))
            .items;
    }
    // Returns titles because they are the one thing the fakes' serverSongs() can also give; song
    // ids would differ in form from the store's keys.
    QStringList storedSongs(const QString &id)
    {
        QStringList titles;
        for (const SongRecord &s : storedEntries(id))
            titles << s.title;
        return titles;
    }
    // Empty when the store has no such playlist, so tests can use the result as a truth value
    // after a creation or a deletion.
    std::optional<PlaylistRecord> stored(const QString &id)
    {
        return settled(
            playlistRecordByItemId(id, service->config().selectedSectionKey, service->config().id));
    }
    QStringList toastTexts()
    {
        QStringList list;
        for (const QVariant &t : toasts->toasts())
            list << t.toMap().value(QStringLiteral("message")).toString();
        return list;
    }
    // Removes the stored entries of the playlist with these entry ids, as the songs page does.
    bool removeEntries(const QString &id, const QStringList &entries)
    {
        QList<SongRecord> chosen;
        // Picks from the store in stored order, whatever the order of the ids passed in. Rows
        // without a removeId are passed over, since there is nothing to name them by.
        for (const SongRecord &s : storedEntries(id))
            if (s.removeId && entries.contains(*s.removeId))
                chosen << s;
        // A mistyped or outdated entry id would otherwise shrink the selection and the removal
        // would seem to work. The expectation reports it, and the early return avoids waiting for
        // a dialog after a wrong selection.
        EXPECT_EQ(chosen.size(), entries.size());
        if (chosen.size() != entries.size())
            return false;
        SongListController list;
        PageInfo page;
        page.type = QStringLiteral("song_list");
        page.id = id;
        list.setPageInfo(page);
        // The removal asks for confirmation, so its task cannot finish by itself. The test starts
        // it, waits until the dialog is open, confirms with close(true) and then waits for the
        // task; waiting for the task first would hang until the limit.
        auto outcome = start(list.removeFromPlaylist(chosen));
        EXPECT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
        dialogs->close(true);
        EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
        timers.fireAll();
        // A task that ended without a value counts as a failed removal.
        return outcome->value.value_or(false);
    }

    // The songs page of the playlist in direct mode: what it lists, read from the server.
    QStringList openedSongs(const QString &id)
    {
        // The flag is turned on for this one read and off again afterwards, so that later steps of
        // the test work with the store as before.
        service->config().directMode = true;
        SongListController list;
        PageInfo page;
        page.type = QStringLiteral("song_list");
        page.id = id;
        list.setPageInfo(page);
        // reload() is awaited before the rows are read; until then the controller has no rows from
        // this request.
        wait(list.reload());
        service->config().directMode = false;
        QStringList titles;
        for (int j = 0; j < list.count(); ++j)
            titles << list.song(j).title;
        return titles;
    }

    // Declared first, so it is built before and destroyed after everything that refers to it, the
    // fakes of the derived fixtures included.
    TestHttpServer server;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // Comes before the toasts and dialogs because both are built from its factory. Their timers
    // are run by the test through fireAll().
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    // The hub receives a pointer to this object. Declaring it before the hub means that the hub is
    // destroyed first.
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<MusicService> service;
};

class NavidromePlaylistsTest : public PlaylistKindTest
{
protected:
    void SetUp() override
    {
        PlaylistKindTest::SetUp();
        // A playlist that holds one song twice: both entries are kept, each with its number.
        fake.lists << NavidromePlaylistServer::List{QStringLiteral("pl-road"),
            QStringLiteral("Road"), {}, false,
            {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m1")}};
        // The login must match what the fake accepts, or connect() fails and SetUp stops there.
        ServerConfig &config = addServer(MusicServerType::navidrome, "joe", "hunter2");
        // A second client without interceptors, given to the token refresh. A request made through
        // it does not pass the refresh interceptor again.
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        client->addInterceptor(std::make_shared<NavidromeInterceptor>());
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        attach(config,
            std::make_shared<NavidromeService>(config, MusicServiceClients{client, second}));
    }
    void TearDown() override
    {
        // Makes a malformed request fail the test even when the playlists came out right.
        EXPECT_TRUE(fake.problems.isEmpty()) << fake.problems.join('\n').toStdString();
        PlaylistKindTest::TearDown();
    }
    // Gives the server's side in the form storedSongs() has. A playlist that is gone yields an
    // empty list, as does an empty one, so deletions are checked with find() instead.
    QStringList serverSongs(const QString &id)
    {
        QStringList titles;
        if (NavidromePlaylistServer::List *list = fake.find(id))
            for (const QString &song : std::as_const(list->songs))
                titles << fake.title(song);
        return titles;
    }

    // Built after the members of the base class, so the server it refers to already exists, and
    // destroyed before them.
    NavidromePlaylistServer fake{server};
};

class JellyfinPlaylistsTest : public PlaylistKindTest
{
protected:
    void SetUp() override
    {
        PlaylistKindTest::SetUp();
        JellyfinPlaylistServer::List road{
            QStringLiteral("road0"), QStringLiteral("Road"), true, {}};
        // The ids come from the fake's counter, so the two entries of j1 stay distinct and later
        // additions cannot repeat them.
        for (const char *song : {"j1", "j2", "j1"})
            road.entries << JellyfinPlaylistServer::Entry{
                fake.newEntryId(), QString::fromLatin1(song)};
        fake.lists << road;
        // Replaces the client and device names set by the base class and adds a version and a
        // device id.
        servers.clientName = QStringLiteral("Tonvale");
        servers.clientVersion = QStringLiteral("1.0.0");
        servers.deviceId = QStringLiteral("dev-1");
        servers.deviceName = QStringLiteral("Desk");
        ServerConfig &config = addServer(MusicServerType::jellyfin, "alice", "secret");
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        attach(
            config, std::make_shared<JellyfinService>(config, MusicServiceClients{client, second}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(fake.problems.isEmpty()) << fake.problems.join('\n').toStdString();
        PlaylistKindTest::TearDown();
    }
    QStringList serverSongs(const QString &id)
    {
        QStringList titles;
        if (JellyfinPlaylistServer::List *list = fake.find(id))
            for (const JellyfinPlaylistServer::Entry &e : std::as_const(list->entries))
                titles << fake.title(e.songId);
        return titles;
    }
    // The entry ids in playlist order. A test picks one by position and passes it to
    // removeEntries(), so it does not need to know how the fake makes its ids.
    QStringList serverEntries(const QString &id)
    {
        QStringList ids;
        if (JellyfinPlaylistServer::List *list = fake.find(id))
            for (const JellyfinPlaylistServer::Entry &e : std::as_const(list->entries))
                ids << e.entryId;
        return ids;
    }

    JellyfinPlaylistServer fake{server};
};

// An Audio Station's playlists behind the DiskStation web API, as its reference describes them:
// "list", "getinfo" with the songs of a window ("offset", "limit") and their total, "create",
// "rename", "delete", and "updatesongs", which puts the songs given in place of `limit` entries
// from `offset` (offset -1 with limit 0 appends).
class AudioStationPlaylistsTest : public PlaylistKindTest
{
protected:
    // Entries have no ids here: a song is found by its place, counted from 0, and that place is
    // what the app uses as the entry's id.
    struct List
    {
        QString id;
        QString name;
        QStringList songs;
    };

    void SetUp() override
    {
        PlaylistKindTest::SetUp();
        // Twelve known songs. Any other id has no title, which song() and updatesongs treat as
        // unknown.
        for (int n = 1; n <= 12; ++n)
            titles.insert(QStringLiteral("music_%1").arg(n), QStringLiteral("Song %1").arg(n));
        lists << List{QStringLiteral("playlist_personal_normal/1"), QStringLiteral("Road"),
            {QStringLiteral("music_1"), QStringLiteral("music_2"), QStringLiteral("music_1")}};
        const QString api = QStringLiteral("SYNO.AudioStation.Playlist");
        // Handlers are stored under "api/method". They read the fixture's lists when called, so a
        // change a test makes after SetUp is visible to the next request.
        dsm.paged.insert(api + "/list", [this](const FakeDsm::Call &) {
            QJsonArray all;
            for (const List &l : std::as_const(lists))
                all.append(QJsonObject{{"id", l.id}, {"name", l.name}, {"library", "personal"},
                    {"type", "normal"}, {"sharing_status", "none"}});
            return QJsonObject{{"playlists", all}, {"offset", 0}, {"total", all.size()}};
        });
        dsm.paged.insert(api + "/getinfo", [this](const FakeDsm::Call &call) {
            const List *l = find(call["id"]);
            // An unknown id is answered with an empty list of playlists, not with an error.
            if (!l)
                return QJsonObject{{"playlists", QJsonArray{}}};
            // Negative offsets are raised to 0, and a missing limit becomes the full length, so a
            // request without a window gets the playlist from its start to its end.
            const qsizetype offset = std::max(0, call["offset"].toInt());
            const qsizetype limit = call.has("limit") ? call["limit"].toInt() : l->songs.size();
            QJsonArray window;
            for (qsizetype j = offset; j < std::min(l->songs.size(), offset + limit); ++j)
                window.append(song(l->songs.at(j)));
            // The songs are nested under "additional" next to songs_total, which counts the
            // playlist and not the window. Entries without fields are counted too, so the total
            // can exceed the number of songs a client can store.
            return QJsonObject{{"playlists",
                QJsonArray{QJsonObject{{"id", l->id}, {"name", l->name}, {"library", "personal"},
                    {"type", "normal"},
                    {"additional",
                        QJsonObject{{"songs", window}, {"songs_offset", int(offset)},
                            {"songs_total", int(l->songs.size())}}}}}}};
        });
        dsm.paged.insert(api + "/create", [this](const FakeDsm::Call &call) {
            if (call["name"].isEmpty())
                problems << QStringLiteral("a playlist created without a name");
            // Numbers the new playlist after the current length, so beside Road it is
            // "playlist_personal_normal/2".
            lists << List{QStringLiteral("playlist_personal_normal/%1").arg(lists.size() + 1),
                call["name"], {}};
            return QJsonObject{{"id", lists.last().id}};
        });
        dsm.paged.insert(api + "/rename", [this](const FakeDsm::Call &call) {
            if (call["new_name"].isEmpty())
                problems << QStringLiteral("a rename to nothing");
            if (List *l = find(call["id"]))
                l->name = call["new_name"];
            return QJsonObject{{"id", call["id"]}};
        });
        dsm.paged.insert(api + "/delete", [this](const FakeDsm::Call &call) {
            const QString id = call["id"];
            lists.removeIf([&](const List &l) { return l.id == id; });
            return QJsonObject{};
        });
        // One call covers adding, replacing and removing: the window goes out and the songs given
        // go in at its place. An empty song list with a window is a pure removal.
        dsm.paged.insert(api + "/updatesongs", [this](const FakeDsm::Call &call) {
            List *l = find(call["id"]);
            const QStringList given = call["songs"].split(u',', Qt::SkipEmptyParts);
            for (const QString &id : given)
                if (!titles.contains(id))
                    problems << QStringLiteral("an unknown song id ") + id;
            if (!l)
                return QJsonObject{};
            const qsizetype offset = call["offset"].toInt();
            const qsizetype limit = call["limit"].toInt();
            if (offset < 0) {
                l->songs += given;
            } else {
                // The overlong window is reported, and the removal below is cut to what exists, so
                // the fake itself stays within its list.
                if (offset + limit > l->songs.size())
                    problems << QStringLiteral("a window past the end of the playlist");
                // Removes first and inserts afterwards. With music_3 to music_6, offset 1, limit 3
                // and "music_5", the removal leaves music_3, and the insertion at place 1 gives
                // music_3, music_5.
                l->songs.remove(offset, std::min(limit, l->songs.size() - offset));
                // The insertion point moves on with j, which keeps the songs in the order given;
                // inserting at the same place each time would reverse them.
                for (qsizetype j = 0; j < given.size(); ++j)
                    l->songs.insert(offset + j, given.at(j));
            }
            return QJsonObject{};
        });

        // Points at the DiskStation fake's own address instead of the loopback server of the base
        // class.
        ServerConfig &config
            = addServer(MusicServerType::audioStation, "alice", "secret", dsm.base());
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        client->addInterceptor(std::make_shared<NavidromeInterceptor>());
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        client->addInterceptor(std::make_shared<AudioStationInterceptor>());
        attach(config,
            std::make_shared<AudioStationService>(config, MusicServiceClients{client, second}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        PlaylistKindTest::TearDown();
    }
    QJsonObject song(const QString &id) const
    {
        const QString title = titles.value(id);
        // With neither id nor title the app cannot store the entry, yet it still takes up a place
        // in the playlist. The test of the refused window is built on this gap.
        if (title.isEmpty()) // a song the server lists without its fields
            return QJsonObject{{"type", "file"}};
        return QJsonObject{{"id", id}, {"type", "file"}, {"title", title},
            {"path", QString("/music/" + title + ".flac")},
            {"additional",
                QJsonObject{{"song_tag",
                                QJsonObject{{"album", "Album"}, {"album_artist", "Artist"},
                                    {"artist", "Artist"}, {"track", 1}, {"year", 2006}}},
                    {"song_audio",
                        QJsonObject{{"bitrate", 320000}, {"duration", 200}, {"filesize", 1000},
                            {"container", "flac"}}},
                    {"song_rating", QJsonObject{{"rating", 0}}}}}};
    }
    List *find(const QString &id)
    {
        for (List &l : lists)
            if (l.id == id)
                return &l;
        return nullptr;
    }
    // Shows "?" for an entry without a title, so the list keeps the playlist's real length.
    QStringList serverSongs(const QString &id)
    {
        QStringList out;
        if (List *l = find(id))
            for (const QString &song : std::as_const(l->songs))
                out << titles.value(song, QStringLiteral("?"));
        return out;
    }
    // Calls of one method in the order received. Tests clear dsm.calls before a step so that this
    // shows that step alone.
    QList<FakeDsm::Call> playlistCalls(const char *method)
    {
        return dsm.callsTo(
            QStringLiteral("SYNO.AudioStation.Playlist"), QString::fromLatin1(method));
    }

    FakeDsm dsm;
    QHash<QString, QString> titles;
    QList<List> lists;
    QStringList problems;
};

class EmbyPlaylistsTest : public PlaylistKindTest
{
protected:
    void SetUp() override
    {
        PlaylistKindTest::SetUp();
        EmbyPlaylistServer::List road{QStringLiteral("4690"), QStringLiteral("Road"), {}, {}};
        // Entries 1, 2 and 3 for songs 501, 502 and 501: the first and last differ in the entry id
        // alone.
        for (int n : {1, 2, 1})
            road.entries << EmbyPlaylistServer::Entry{fake.newEntryId(), fake.songId(n)};
        fake.lists << road;
        servers.clientName = QStringLiteral("Tonvale");
        servers.clientVersion = QStringLiteral("1.0.0");
        servers.deviceId = QStringLiteral("dev-1");
        servers.deviceName = QStringLiteral("Desk");
        // The address includes the prefix, since the fake reports any request made outside it.
        ServerConfig &config
            = addServer(MusicServerType::emby, "alice", "secret", server.baseUrl() + "/emby/");
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        attach(config, std::make_shared<EmbyService>(config, MusicServiceClients{client, second}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(fake.problems.isEmpty()) << fake.problems.join('\n').toStdString();
        PlaylistKindTest::TearDown();
    }
    QStringList serverSongs(const QString &id)
    {
        QStringList titles;
        if (EmbyPlaylistServer::List *list = fake.find(id))
            for (const EmbyPlaylistServer::Entry &e : std::as_const(list->entries))
                titles << fake.title(e.songId);
        return titles;
    }
    QStringList serverEntries(const QString &id)
    {
        QStringList ids;
        if (EmbyPlaylistServer::List *list = fake.find(id))
            for (const EmbyPlaylistServer::Entry &e : std::as_const(list->entries))
                ids << e.entryId;
        return ids;
    }
    // Lets the tests read a recorded query by name without depending on the case the app chose.
    static QString valueOf(const TestHttpServer::Request &r, const QString &key)
    {
        for (const auto &[name, value] : r.query.queryItems(QUrl::FullyDecoded))
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return value;
        return QString();
    }

    EmbyPlaylistServer fake{server};
};

class PlexPlaylistsTest : public PlaylistKindTest
{
protected:
    void SetUp() override
    {
        PlaylistKindTest::SetUp();
        PlexPlaylistServer::List road{QStringLiteral("9000"), QStringLiteral("Road"), {}, {}};
        for (int n : {1, 2, 1})
            road.entries << PlexPlaylistServer::Entry{fake.newEntryId(), fake.songId(n)};
        fake.lists << road;
        servers.clientName = QStringLiteral("Tonvale");
        servers.clientVersion = QStringLiteral("1.0.0");
        servers.deviceId = QStringLiteral("device-1");
        servers.deviceName = QStringLiteral("Desk");
        // The library fake creates and connects the service itself, so attach() is not used, and
        // the steps it would have taken follow here by hand.
        std::shared_ptr<PlexService> plex = fake.library.connect(*hub, servers);
        // Must hold before the next lines use the pointer; a failure in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(plex);
        // The store queries of the base class filter by this section, so it has to be set before
        // playlists are loaded or looked up.
        plex->config().selectedSectionKey = fake.library.sectionKey;
        plex->config().service = plex;
        servers.currentServerId = plex->config().id;
        service = plex;
        wait(hub->init(&servers));
    }
    void TearDown() override
    {
        EXPECT_TRUE(fake.problems.isEmpty()) << fake.problems.join('\n').toStdString();
        PlaylistKindTest::TearDown();
    }
    QStringList serverSongs(const QString &id)
    {
        QStringList titles;
        if (PlexPlaylistServer::List *list = fake.find(id))
            for (const PlexPlaylistServer::Entry &e : std::as_const(list->entries))
                titles << fake.title(e.songId);
        return titles;
    }
    QStringList serverEntries(const QString &id)
    {
        QStringList ids;
        if (PlexPlaylistServer::List *list = fake.find(id))
            for (const PlexPlaylistServer::Entry &e : std::as_const(list->entries))
                ids << e.entryId;
        return ids;
    }

    PlexPlaylistServer fake{server};
};

} // namespace playlist_kinds
} // namespace

using namespace playlist_kinds;

TEST_F(NavidromePlaylistsTest, CreateFillRemoveRenameAndDeleteFollowTheServer)
{
    using Method = QHttpServerRequest::Method;
    // Brings the server's playlists into the store. Finding Song 1 twice proves that rows are kept
    // per entry and not merged per song.
    settled(PlaylistActions::loadPlaylists(true));
    EXPECT_EQ(storedSongs("pl-road"), (QStringList{"Song 1", "Song 2", "Song 1"}));

    // Create, with the public flag and comment this kind keeps.
    PlaylistEdit edit;
    edit.name = QStringLiteral("Night");
    edit.isPublic = true;
    edit.comment = QStringLiteral("late");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    ASSERT_EQ(fake.lists.size(), 2);
    // A copy, so the values checked just below are those of the creation. Later steps use its id
    // and ask the fake again for the current state.
    const NavidromePlaylistServer::List made = fake.lists.last();
    EXPECT_EQ(made.name, u"Night");
    EXPECT_TRUE(made.isPublic);
    EXPECT_EQ(made.comment, u"late");
    ASSERT_TRUE(stored(made.id));
    EXPECT_EQ(stored(made.id)->playlist.name, u"Night");

    // Add three songs; with Skip Duplicate Songs the one already held is left out.
    ASSERT_TRUE(settled(PlaylistActions::addSongs(made.id, QStringLiteral("Night"),
        {QStringLiteral("m3"), QStringLiteral("m4"), QStringLiteral("m5")}, true)));
    // Cleared so that the check below sees the requests of the second addition alone. Reads are
    // allowed there; a POST is not.
    server.clearRequests();
    EXPECT_FALSE(settled(
        PlaylistActions::addSongs(made.id, QStringLiteral("Night"), {QStringLiteral("m4")}, true)));
    for (const auto &r : server.requests())
        EXPECT_NE(r.method, Method::Post) << "nothing left to add sends nothing";
    EXPECT_EQ(serverSongs(made.id), (QStringList{"Song 3", "Song 4", "Song 5"}));
    EXPECT_EQ(storedSongs(made.id), serverSongs(made.id));
    EXPECT_EQ(stored(made.id)->playlist.songCount, 3);

    // Remove the middle entry: the request names its number, not the song.
    server.clearRequests();
    // The playlist holds Song 3, 4 and 5 under the numbers 1, 2 and 3, so "2" is Song 4.
    ASSERT_TRUE(removeEntries(made.id, {QStringLiteral("2")}));
    const auto removals = server.requestsTo("/api/playlist/" + made.id + "/tracks");
    ASSERT_FALSE(removals.isEmpty());
    EXPECT_EQ(removals.first().method, Method::Delete);
    // Compares the whole query, so a further parameter would fail the test as well.
    EXPECT_EQ(removals.first().query.toString(), u"id=2");
    EXPECT_EQ(serverSongs(made.id), (QStringList{"Song 3", "Song 5"}));
    EXPECT_EQ(storedSongs(made.id), serverSongs(made.id));
    // The stored entry numbers are the server's new ones.
    QStringList numbers;
    // Song 5 had number 3 before the removal and has 2 now. Had the store kept the old number, the
    // next removal of this song would name an entry that does not exist.
    for (const SongRecord &s : storedEntries(made.id))
        numbers << s.removeId.value_or(QString());
    EXPECT_EQ(numbers, (QStringList{"1", "2"}));

    // Rename; a blank name is never sent.
    server.clearRequests();
    // With an id set, the same edit changes the existing playlist in place of creating another. It
    // still carries the flag and the comment from the creation, both of which must survive the
    // rename.
    edit.playlistId = made.id;
    edit.name = QStringLiteral("  ");
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_TRUE(server.requestsTo("/api/playlist/" + made.id).isEmpty());
    edit.name = QStringLiteral("Dawn");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_EQ(fake.find(made.id)->name, u"Dawn");
    EXPECT_TRUE(fake.find(made.id)->isPublic);
    EXPECT_EQ(fake.find(made.id)->comment, u"late");
    EXPECT_EQ(stored(made.id)->playlist.name, u"Dawn");

    // Delete: gone on the server and in the store, the other playlist untouched.
    ASSERT_TRUE(settled(PlaylistActions::deletePlaylist(made.id)));
    EXPECT_FALSE(fake.find(made.id));
    EXPECT_FALSE(stored(made.id));
    // The entries are checked apart from the playlist's record, because rows left behind would not
    // show in the record.
    EXPECT_TRUE(storedEntries(made.id).isEmpty());
    EXPECT_EQ(storedSongs("pl-road"), (QStringList{"Song 1", "Song 2", "Song 1"}));
    const QStringList said = toastTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("Delete Success"))) << said.join('|').toStdString();
}

TEST_F(NavidromePlaylistsTest, OneOfTwoEqualSongsIsRemovedByItsEntry)
{
    settled(PlaylistActions::loadPlaylists(true));
    // Entry 3 is the second m1. Removal by song id would have taken both and left Song 2 alone;
    // taking the wrong twin would have left Song 2, Song 1.
    ASSERT_TRUE(removeEntries("pl-road", {QStringLiteral("3")}));
    EXPECT_EQ(serverSongs("pl-road"), (QStringList{"Song 1", "Song 2"}));
    EXPECT_EQ(storedSongs("pl-road"), serverSongs("pl-road"));
}

TEST_F(NavidromePlaylistsTest, AServerFailingHalfwayThroughTheAdditionsIsSaidAndStoredAsItIs)
{
    settled(PlaylistActions::loadPlaylists(true));
    QStringList songs;
    // Thirty songs that Road does not hold yet, m11 to m40, all from the catalogue.
    for (int n = 11; n <= 40; ++n)
        songs << QStringLiteral("m%1").arg(n);
    fake.failAddCall = 2; // the additions go 25 at a time: the second call fails
    EXPECT_FALSE(settled(PlaylistActions::addSongs(
        QStringLiteral("pl-road"), QStringLiteral("Road"), songs, false)));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Add failed")))
        << toastTexts().join('|').toStdString();
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Added successfully")));
    // The three entries of Road and the 25 of the first call; the five of the second are missing.
    ASSERT_EQ(serverSongs("pl-road").size(), 3 + 25);
    // The store holds what the server took before it failed, not what was there before.
    EXPECT_EQ(storedSongs("pl-road"), serverSongs("pl-road"));
    EXPECT_EQ(stored(QStringLiteral("pl-road"))->playlist.songCount, 28);
}

TEST_F(NavidromePlaylistsTest, ABlankNameIsNeverSent)
{
    PlaylistEdit blank;
    blank.name = QStringLiteral(" ");
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(blank)));
    // Covers creation and listing alike: no request at all went to the collection.
    EXPECT_TRUE(server.requestsTo("/api/playlist").isEmpty());
    EXPECT_EQ(fake.lists.size(), 1);
    EXPECT_TRUE(toastTexts().join('|').contains(QStringLiteral("cannot be empty")))
        << toastTexts().join('|').toStdString();
}

TEST_F(NavidromePlaylistsTest, ManyRemovalsInSeveralCallsTakeTheEntriesChosen)
{
    // The playlist is changed on the server before the app loads it, so the store starts from
    // these forty entries.
    NavidromePlaylistServer::List &road = fake.lists.first();
    road.songs.clear();
    for (int n = 1; n <= 40; ++n)
        road.songs << QStringLiteral("m%1").arg(n);
    settled(PlaylistActions::loadPlaylists(true));
    // Thirty entries go in two calls; the server numbers what is left again after the first.
    QStringList entries;
    for (int n = 1; n <= 30; ++n)
        entries << QString::number(n);
    // After 25 removals 15 entries are left, numbered from 1. Had the first call taken 1 to 25, a
    // second naming 26 to 30 would get 404, so the calls have to allow for the new numbers. The
    // result shows that the thirty chosen entries went, and no others.
    ASSERT_TRUE(removeEntries("pl-road", entries));
    QStringList left;
    for (int n = 31; n <= 40; ++n)
        left << QStringLiteral("Song %1").arg(n);
    EXPECT_EQ(serverSongs("pl-road"), left);
    EXPECT_EQ(storedSongs("pl-road"), left);
}

TEST_F(JellyfinPlaylistsTest, CreateFillRemoveRenameAndDeleteFollowTheServer)
{
    settled(PlaylistActions::loadPlaylists(true));
    EXPECT_EQ(storedSongs("road0"), (QStringList{"Song 1", "Song 2", "Song 1"}));

    PlaylistEdit edit;
    edit.name = QStringLiteral("Night");
    // Set to the opposite of the fake's default, so the expectation below holds only if the flag
    // was really sent.
    edit.isPublic = false;
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    ASSERT_EQ(fake.lists.size(), 2);
    const QString made = fake.lists.last().id;
    EXPECT_EQ(fake.lists.last().name, u"Night");
    EXPECT_FALSE(fake.lists.last().isPublic) << "the server's default is public";
    // value(0) gives an empty request when there was none, so a missing creation fails the
    // comparison instead of stopping the program.
    const auto created = server.requestsTo("/Playlists").value(0);
    EXPECT_EQ(QJsonDocument::fromJson(created.body).object().value("UserId"),
        QString::fromLatin1(JellyfinPlaylistServer::user));
    ASSERT_TRUE(stored(made));

    ASSERT_TRUE(settled(PlaylistActions::addSongs(made, QStringLiteral("Night"),
        {QStringLiteral("j3"), QStringLiteral("j4"), QStringLiteral("j5")}, true)));
    EXPECT_EQ(serverSongs(made), (QStringList{"Song 3", "Song 4", "Song 5"}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));
    EXPECT_EQ(stored(made)->playlist.songCount, 3);

    // Removal names the entry, not the song.
    const QString middle = serverEntries(made).at(1);
    server.clearRequests();
    ASSERT_TRUE(removeEntries(made, {middle}));
    const auto removals = server.requestsTo("/Playlists/" + made + "/Items");
    ASSERT_FALSE(removals.isEmpty());
    EXPECT_EQ(removals.first().method, QHttpServerRequest::Method::Delete);
    EXPECT_EQ(removals.first().query.queryItemValue("entryIds"), middle);
    EXPECT_EQ(serverSongs(made), (QStringList{"Song 3", "Song 5"}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));

    // The id switches the edit from creating to renaming. The empty name must leave "Night" on the
    // server before "Dawn" is tried.
    edit.playlistId = made;
    edit.name = QString();
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_EQ(fake.find(made)->name, u"Night");
    edit.name = QStringLiteral("Dawn");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_EQ(fake.find(made)->name, u"Dawn");
    EXPECT_EQ(stored(made)->playlist.name, u"Dawn");

    ASSERT_TRUE(settled(PlaylistActions::deletePlaylist(made)));
    EXPECT_FALSE(fake.find(made));
    EXPECT_FALSE(stored(made));
    EXPECT_TRUE(storedEntries(made).isEmpty());
    EXPECT_EQ(storedSongs("road0"), (QStringList{"Song 1", "Song 2", "Song 1"}));
}

TEST_F(JellyfinPlaylistsTest, AServerFailingHalfwayThroughTheRemovalsIsSaidAndStoredAsItIs)
{
    JellyfinPlaylistServer::List &road = fake.lists.first();
    road.entries.clear();
    // A hundred different songs, so that the titles show exactly which entries are left.
    for (int n = 1; n <= 100; ++n)
        road.entries << JellyfinPlaylistServer::Entry{
            fake.newEntryId(), QStringLiteral("j%1").arg(n)};
    settled(PlaylistActions::loadPlaylists(true));
    ASSERT_EQ(storedSongs("road0").size(), 100);
    // Seventy entries go fifty at a time: the second call fails.
    fake.failRemoveCall = 2;
    // Seventy split into fifty and twenty: the first call succeeds and the second is answered 500,
    // which leaves 100 - 50 = 50 entries. The store must show those fifty, neither the old hundred
    // nor the thirty that full success would leave.
    EXPECT_FALSE(removeEntries("road0", serverEntries("road0").mid(0, 70)));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Delete failed")))
        << toastTexts().join('|').toStdString();
    ASSERT_EQ(serverSongs("road0").size(), 50);
    EXPECT_EQ(storedSongs("road0"), serverSongs("road0"));
    EXPECT_EQ(stored(QStringLiteral("road0"))->playlist.songCount, 50);
}

TEST_F(AudioStationPlaylistsTest, CreateFillRemoveRenameAndDeleteFollowTheServer)
{
    const QString road = QStringLiteral("playlist_personal_normal/1");
    settled(PlaylistActions::loadPlaylists(true));
    EXPECT_EQ(storedSongs(road), (QStringList{"Song 1", "Song 2", "Song 1"}));

    PlaylistEdit edit;
    edit.name = QStringLiteral("Night");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    ASSERT_EQ(lists.size(), 2);
    const QString made = lists.last().id;
    EXPECT_EQ(playlistCalls("create").value(0)["library"], u"personal");
    ASSERT_TRUE(stored(made));

    ASSERT_TRUE(settled(PlaylistActions::addSongs(made, QStringLiteral("Night"),
        {QStringLiteral("music_3"), QStringLiteral("music_4"), QStringLiteral("music_5"),
            QStringLiteral("music_6")},
        true)));
    // An addition is the same call as a removal; offset -1 marks it as appending.
    EXPECT_EQ(playlistCalls("updatesongs").value(0)["offset"], u"-1");
    EXPECT_EQ(storedSongs(made), serverSongs(made));

    // Removing the second and fourth entries: one window from place 1 of three entries, in which
    // the song between them stays (by its song id, not the row key of the store).
    dsm.calls.clear();
    // The ids are places from 0 here: "1" is Song 4 and "3" is Song 6. The smallest window over
    // both runs from 1 to 3 and includes Song 5 at place 2, which therefore has to be sent back.
    ASSERT_TRUE(removeEntries(made, {QStringLiteral("1"), QStringLiteral("3")}));
    const QList<FakeDsm::Call> removal = playlistCalls("updatesongs");
    ASSERT_EQ(removal.size(), 1);
    EXPECT_EQ(removal.first()["offset"], u"1");
    EXPECT_EQ(removal.first()["limit"], u"3");
    EXPECT_EQ(removal.first()["songs"], u"music_5");
    EXPECT_EQ(serverSongs(made), (QStringList{"Song 3", "Song 5"}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));

    // No rename to nothing; a rename reaches the server and the store.
    dsm.calls.clear();
    edit.playlistId = made;
    edit.name = QStringLiteral(" ");
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    // The fake's rename handler would report an empty name but not one of blanks, so the absence
    // of the call is checked directly.
    EXPECT_TRUE(playlistCalls("rename").isEmpty());
    edit.name = QStringLiteral("Dawn");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_EQ(find(made)->name, u"Dawn");
    EXPECT_EQ(stored(made)->playlist.name, u"Dawn");

    ASSERT_TRUE(settled(PlaylistActions::deletePlaylist(made)));
    EXPECT_FALSE(find(made));
    EXPECT_FALSE(stored(made));
    EXPECT_EQ(storedSongs(road), (QStringList{"Song 1", "Song 2", "Song 1"}));
}

TEST_F(AudioStationPlaylistsTest, AWindowOverASongTheStoreLacksIsRefusedUnsent)
{
    const QString road = QStringLiteral("playlist_personal_normal/1");
    // The server lists an entry it gives no fields for: the store cannot hold it.
    lists.first().songs = {QStringLiteral("music_1"), QStringLiteral("broken"),
        QStringLiteral("music_2"), QStringLiteral("music_3")};
    settled(PlaylistActions::loadPlaylists(true));
    // Three of the server's four entries arrive in the store; the one without fields is missing
    // from it.
    ASSERT_EQ(storedSongs(road), (QStringList{"Song 1", "Song 2", "Song 3"}));
    dsm.calls.clear();
    // Places 0 and 2: the window would put the unknown entry's song back by a guess.
    EXPECT_FALSE(removeEntries(road, {QStringLiteral("0"), QStringLiteral("2")}));
    EXPECT_TRUE(playlistCalls("updatesongs").isEmpty());
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Delete failed")))
        << toastTexts().join('|').toStdString();
    // Both sides are unchanged, so the refusal happened before anything was altered in the store.
    EXPECT_EQ(lists.first().songs.size(), 4);
    EXPECT_EQ(storedSongs(road), (QStringList{"Song 1", "Song 2", "Song 3"}));
}

TEST_F(EmbyPlaylistsTest, CreateFillRemoveRenameAndDeleteFollowTheServer)
{
    using Method = QHttpServerRequest::Method;
    settled(PlaylistActions::loadPlaylists(true));
    const QStringList road{"Song 1", "Song 2", "Song 1"};
    EXPECT_EQ(storedSongs("4690"), road);

    // Created by query parameters: Emby takes no body here.
    PlaylistEdit edit;
    edit.name = QStringLiteral("Night");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    ASSERT_EQ(fake.lists.size(), 2);
    const QString made = fake.lists.last().id;
    const auto created = server.requestsTo("/emby/Playlists").value(0);
    EXPECT_EQ(created.method, Method::Post);
    EXPECT_EQ(valueOf(created, "Name"), u"Night");
    ASSERT_TRUE(stored(made));
    EXPECT_EQ(stored(made)->playlist.name, u"Night");

    // Three songs in, then one again: with Skip Duplicate Songs nothing is sent.
    server.clearRequests();
    ASSERT_TRUE(settled(PlaylistActions::addSongs(
        made, QStringLiteral("Night"), {fake.songId(3), fake.songId(4), fake.songId(5)}, true)));
    // Reads of the entries go to the same path as additions, so the requests are filtered by
    // method before they are counted.
    QList<TestHttpServer::Request> added;
    for (const auto &r : server.requestsTo("/emby/Playlists/" + made + "/Items"))
        if (r.method == Method::Post)
            added << r;
    ASSERT_EQ(added.size(), 1);
    // The three ids, "503,504,505", travel in one call and in the order given.
    EXPECT_EQ(valueOf(added.first(), "Ids"),
        fake.songId(3) + ',' + fake.songId(4) + ',' + fake.songId(5));
    server.clearRequests();
    EXPECT_FALSE(
        settled(PlaylistActions::addSongs(made, QStringLiteral("Night"), {fake.songId(4)}, true)));
    for (const auto &r : server.requests())
        EXPECT_NE(r.method, Method::Post) << "nothing left to add sends nothing";
    EXPECT_EQ(serverSongs(made), (QStringList{"Song 3", "Song 4", "Song 5"}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));
    EXPECT_EQ(stored(made)->playlist.songCount, 3);

    // Removal names the entry, not the song.
    const QString middle = serverEntries(made).at(1);
    server.clearRequests();
    ASSERT_TRUE(removeEntries(made, {middle}));
    const auto removals = server.requestsTo("/emby/Playlists/" + made + "/Items");
    ASSERT_FALSE(removals.isEmpty());
    EXPECT_EQ(removals.first().method, Method::Delete);
    EXPECT_EQ(valueOf(removals.first(), "EntryIds"), middle);
    EXPECT_EQ(serverSongs(made), (QStringList{"Song 3", "Song 5"}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));

    // No rename to nothing; a rename sends the whole item, so the rest of it stays.
    fake.find(made)->overview = QStringLiteral("late");
    server.clearRequests();
    edit.playlistId = made;
    edit.name = QStringLiteral(" ");
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_TRUE(server.requestsTo("/emby/Items/" + made).isEmpty());
    edit.name = QStringLiteral("Dawn");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_EQ(fake.find(made)->name, u"Dawn");
    EXPECT_EQ(fake.find(made)->overview, u"late");
    EXPECT_EQ(stored(made)->playlist.name, u"Dawn");

    // Deleted as an item: gone on the server and in the store, the other playlist untouched.
    server.clearRequests();
    ASSERT_TRUE(settled(PlaylistActions::deletePlaylist(made)));
    const auto deletions = server.requestsTo("/emby/Items/" + made);
    // Exactly one request to the item: the deletion needs no read of it beforehand.
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions.first().method, Method::Delete);
    EXPECT_FALSE(fake.find(made));
    EXPECT_FALSE(stored(made));
    EXPECT_TRUE(storedEntries(made).isEmpty());
    EXPECT_EQ(storedSongs("4690"), road);
}

TEST_F(EmbyPlaylistsTest, ARenameTheServerRefusesLeavesTheNameAsItWas)
{
    // Emby lets only administrators update an item.
    fake.administrator = false;
    settled(PlaylistActions::loadPlaylists(true));
    PlaylistEdit edit;
    edit.playlistId = QStringLiteral("4690");
    edit.name = QStringLiteral("Dawn");
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Operation failed")))
        << toastTexts().join('|').toStdString();
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Operation successful")));
    EXPECT_EQ(fake.find("4690")->name, u"Road");
    // The store must not run ahead of the server: a name written before the answer would show here
    // as "Dawn".
    EXPECT_EQ(stored(QStringLiteral("4690"))->playlist.name, u"Road");
}

TEST_F(PlexPlaylistsTest, CreateFillRemoveRenameAndDeleteFollowTheServer)
{
    using Method = QHttpServerRequest::Method;
    settled(PlaylistActions::loadPlaylists(true));
    // Built through the fake because the song ids come from the generated library and are not
    // spelt out in the test.
    const QStringList road{
        fake.title(fake.songId(1)), fake.title(fake.songId(2)), fake.title(fake.songId(1))};
    EXPECT_EQ(storedSongs("9000"), road);
    // The value is the composite attribute of the playlist's XML, taken over unchanged.
    EXPECT_EQ(stored(QStringLiteral("9000"))->playlist.coverArtId,
        u"/playlists/9000/composite/1714500000");

    PlaylistEdit edit;
    edit.name = QStringLiteral("Night");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    ASSERT_EQ(fake.lists.size(), 2);
    const QString made = fake.lists.last().id;
    EXPECT_EQ(fake.lists.last().title, u"Night");
    ASSERT_TRUE(stored(made));

    // Songs go in by the server's item uri; one already held is left out unsent.
    server.clearRequests();
    ASSERT_TRUE(settled(PlaylistActions::addSongs(
        made, QStringLiteral("Night"), {fake.songId(3), fake.songId(4), fake.songId(5)}, true)));
    // A PUT is an addition on this path and a GET a read of the entries, so the method separates
    // them.
    QList<TestHttpServer::Request> added;
    for (const auto &r : server.requestsTo("/playlists/" + made + "/items"))
        if (r.method == Method::Put)
            added << r;
    ASSERT_EQ(added.size(), 1);
    // Compared after decoding, so it does not matter how the app escapes the slashes, colons and
    // commas of the uri.
    EXPECT_EQ(added.first().query.queryItemValue("uri", QUrl::FullyDecoded),
        "server://" + fake.library.machineIdentifier
            + "/com.plexapp.plugins.library/library/metadata/" + fake.songId(3) + ','
            + fake.songId(4) + ',' + fake.songId(5));
    server.clearRequests();
    EXPECT_FALSE(
        settled(PlaylistActions::addSongs(made, QStringLiteral("Night"), {fake.songId(4)}, true)));
    for (const auto &r : server.requests())
        EXPECT_NE(r.method, Method::Put) << "nothing left to add sends nothing";
    const QStringList three{
        fake.title(fake.songId(3)), fake.title(fake.songId(4)), fake.title(fake.songId(5))};
    EXPECT_EQ(serverSongs(made), three);
    EXPECT_EQ(storedSongs(made), serverSongs(made));
    EXPECT_EQ(stored(made)->playlist.songCount, 3);

    // Removal names the entry's playlistItemID, not the song's ratingKey.
    const QString middle = serverEntries(made).at(1);
    server.clearRequests();
    ASSERT_TRUE(removeEntries(made, {middle}));
    // The entry id is part of the path, so a request that named the song instead would not be
    // found here and the count below would be 0.
    const auto removals = server.requestsTo("/playlists/" + made + "/items/" + middle);
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.first().method, Method::Delete);
    EXPECT_EQ(serverSongs(made), (QStringList{three.at(0), three.at(2)}));
    EXPECT_EQ(storedSongs(made), serverSongs(made));

    server.clearRequests();
    edit.playlistId = made;
    edit.name = QString();
    EXPECT_FALSE(settled(PlaylistActions::savePlaylist(edit)));
    // The path of the playlist itself, without its items; a rename would go there.
    EXPECT_TRUE(server.requestsTo("/playlists/" + made).isEmpty());
    edit.name = QStringLiteral("Dawn");
    ASSERT_TRUE(settled(PlaylistActions::savePlaylist(edit)));
    const auto renames = server.requestsTo("/playlists/" + made);
    ASSERT_FALSE(renames.isEmpty());
    // The change goes out first; any later request to this path may be a read of the result.
    EXPECT_EQ(renames.first().method, Method::Put);
    EXPECT_EQ(fake.find(made)->title, u"Dawn");
    EXPECT_EQ(stored(made)->playlist.name, u"Dawn");

    ASSERT_TRUE(settled(PlaylistActions::deletePlaylist(made)));
    EXPECT_FALSE(fake.find(made));
    EXPECT_FALSE(stored(made));
    EXPECT_TRUE(storedEntries(made).isEmpty());
    EXPECT_EQ(storedSongs("9000"), road);
}

TEST_F(PlexPlaylistsTest, AServerFailingHalfwayThroughTheRemovalsIsSaidAndStoredAsItIs)
{
    PlexPlaylistServer::List &road = fake.lists.first();
    road.entries.clear();
    for (int n = 1; n <= 8; ++n)
        road.entries << PlexPlaylistServer::Entry{fake.newEntryId(), fake.songId(n)};
    settled(PlaylistActions::loadPlaylists(true));
    ASSERT_EQ(storedSongs("9000").size(), 8);
    // Plex removes one entry a call: the second of three fails.
    fake.failRemoveCall = 2;
    // The third, fourth and fifth entries are chosen. The first of these goes and the second
    // fails, and seven are left: the third was not tried after the failure, as that would have
    // left six.
    EXPECT_FALSE(removeEntries("9000", serverEntries("9000").mid(2, 3)));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Delete failed")))
        << toastTexts().join('|').toStdString();
    ASSERT_EQ(serverSongs("9000").size(), 7);
    EXPECT_EQ(storedSongs("9000"), serverSongs("9000"));
    EXPECT_EQ(stored(QStringLiteral("9000"))->playlist.songCount, 7);
}

TEST_F(EmbyPlaylistsTest, OpenedInDirectModeThePlaylistIsReadFromTheServer)
{
    server.clearRequests();
    // The test does not load playlists into the store beforehand, so the titles have to come from
    // the server, the repeated song included.
    EXPECT_EQ(openedSongs("4690"), serverSongs("4690"));
    const auto read = server.requestsTo("/emby/Playlists/4690/Items");
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(valueOf(read.first(), "StartIndex"), u"0");
    // The size of the page is the app's choice; what is checked is that it asks for a bounded page
    // from the start.
    EXPECT_FALSE(valueOf(read.first(), "Limit").isEmpty());
}

TEST_F(PlexPlaylistsTest, OpenedInDirectModeThePlaylistIsReadFromTheServer)
{
    server.clearRequests();
    EXPECT_EQ(openedSongs("9000"), serverSongs("9000"));
    const auto read = server.requestsTo("/playlists/9000/items");
    ASSERT_FALSE(read.isEmpty());
    // A missing size would already be reported by the fake, so just the start of the first page is
    // checked here.
    EXPECT_EQ(read.first().query.queryItemValue("X-Plex-Container-Start"), u"0");
}
