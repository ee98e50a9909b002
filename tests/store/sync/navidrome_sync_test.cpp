// Library syncs of a Navidrome server into a real store file, against a loopback server shaped
// from Navidrome's native API: "auth/login" hands out the JWT, "api/song", "api/album" and
// "api/artist" answer JSON arrays windowed by "_start" and "_end", sorted by "_sort" and
// "_order" (a sort key it does not know leaves the stored order), with "X-Total-Count"; the
// Subsonic "getScanStatus" answers the scan state.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/http/token_refresh_interceptor.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/navidrome/navidrome_service.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "sync_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace navidrome_library {

// A JSON document has an array or an object at its root, so the two are told apart here. A value
// that is neither comes out as an empty object.
QByteArray compact(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Holds the library in three lists and answers from them at the time of each request, so songs
// added between two runs are served without registering anything again. The handlers keep pointers
// to this object and references to its lists, so it has to stay where it was built.
class Server
{
public:
    explicit Server(TestHttpServer &http)
    {
        // The login body is made once, here, with the token as it is at construction. The members
        // are declared further down, but their initialisers have run before this body starts.
        http.on("/auth/login",
            TestHttpServer::Response{200,
                compact(QJsonObject{{"id", "u1"}, {"name", "Joe"}, {"username", "joe"},
                    {"isAdmin", true}, {"subsonicSalt", "4be2f1"},
                    {"subsonicToken", "0d8f5c0a4f3e7b1e"}, {"token", token}})});
        // The scan state is fixed: not scanning, and a count of 0 whatever the lists hold.
        http.on("/rest/getScanStatus",
            [](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
                const QJsonObject inner{{"status", "ok"}, {"version", "1.16.1"},
                    {"type", "navidrome"}, {"serverVersion", "0.55.2 (a1b2c3d)"},
                    {"openSubsonic", true},
                    {"scanStatus",
                        QJsonObject{{"scanning", false}, {"count", 0}, {"folderCount", 1}}}};
                TestHttpServer::respond(
                    responder, {200, compact(QJsonObject{{"subsonic-response", inner}})});
            });
        // The lists are still empty at this point; the handlers keep references and so see what
        // add() puts in later.
        list(http, "/api/song", songs);
        list(http, "/api/album", albums);
        list(http, "/api/artist", artists);
    }

    // `count` songs added at `addedAt` plus one second each, on albums of ten, each album
    // by one of three artists.
    void add(int count, const QDateTime &addedAt)
    {
        for (int i = 0; i < count; ++i) {
            // Numbers go on from the songs already held, so a second call makes new ids: after
            // 4500 songs the next one is s04500.
            const int n = int(songs.size());
            const QString album = QString("al%1").arg(n / 10);
            // Albums go round the three artists: song 42 is on al4 by ar1, since 42 / 10 is 4 and
            // 4 % 3 is 1.
            const QString artist = QString("ar%1").arg(n / 10 % 3);
            // Kept as ISO text, which in one format and time zone sorts by time when compared as a
            // string. The sorting in window() relies on that.
            const QString created = addedAt.addSecs(i).toString(Qt::ISODate);
            const QJsonArray by{QJsonObject{{"id", artist}, {"name", QString("Artist " + artist)}}};
            const QJsonObject participants{{"artist", by}, {"albumartist", by}};
            // An album is added with its first song and takes that song's time, so albums too are
            // listed in the order of adding.
            if (n % 10 == 0) {
                albums << QJsonObject{{"id", album}, {"name", QString("Album " + album)},
                    {"albumArtistId", artist}, {"albumArtist", QString("Artist " + artist)},
                    {"maxYear", 2019}, {"songCount", 10}, {"duration", 2400.0},
                    {"participants", participants}, {"createdAt", created}};
            }
            // Songs 0, 10 and 20 bring in ar0, ar1 and ar2. Without the limit of 30, each later
            // album would add its artist again.
            if (n < 30 && n % 10 == 0) {
                artists << QJsonObject{{"id", artist}, {"name", QString("Artist " + artist)},
                    {"stats",
                        QJsonObject{{"artist", QJsonObject{{"songCount", 10}, {"albumCount", 1}}}}},
                    {"albumCount", 1}, {"songCount", 10}, {"size", 1234}};
            }
            // The id is padded to five digits, so ids sort as text in the order of their numbers.
            songs << QJsonObject{{"id", QString("s%1").arg(n, 5, 10, QChar('0'))},
                {"path", QString("Artist/%1/%2.flac").arg(album).arg(n)},
                {"title", QString("Song %1").arg(n)}, {"album", QString("Album " + album)},
                {"albumId", album}, {"albumArtistId", artist},
                {"albumArtist", QString("Artist " + artist)}, {"artistId", artist},
                {"artist", QString("Artist " + artist)}, {"trackNumber", n % 10 + 1},
                {"discNumber", 1}, {"year", 2019}, {"size", 1000}, {"suffix", "flac"},
                {"hasCoverArt", true}, {"duration", 240.5}, {"bitRate", 900},
                {"libraryPath", "/music"}, {"lyrics", "[]"}, {"participants", participants},
                {"missing", false}, {"createdAt", created}, {"playCount", 0}, {"rating", 0},
                {"starred", false}};
        }
    }

    // The expected content of the store, taken from the list at the time of the call, so it
    // follows later additions.
    QSet<QString> songIds() const
    {
        QSet<QString> ids;
        for (const QJsonObject &song : songs)
            ids.insert(song.value("id").toString());
        return ids;
    }

    QString token = QStringLiteral("jwt-1");
    QList<QJsonObject> songs;
    QList<QJsonObject> albums;
    QList<QJsonObject> artists;

private:
    // Registers one endpoint. The items are captured by reference, so pass one of the member lists
    // and not a temporary.
    void list(TestHttpServer &http, const QString &path, const QList<QJsonObject> &items)
    {
        http.on(path,
            [this, &items](const TestHttpServer::Request &request, QHttpServerResponder &&out) {
                // Refuses requests without the token handed out at login, so a sync gets data just
                // when the service has connected and sends the token along. The token is read anew
                // for each request.
                if (request.header("x-nd-authorization") != "Bearer " + token.toUtf8()) {
                    TestHttpServer::respond(out, {401, compact(QJsonObject{{"error", "no"}})});
                    return;
                }
                TestHttpServer::respond(out, window(items, request));
            });
    }

    // Takes the list by value: sorting the copy leaves the stored order as it was for the next
    // request.
    static TestHttpServer::Response window(
        QList<QJsonObject> items, const TestHttpServer::Request &request)
    {
        const auto value = [&](const char *key) {
            return request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
        };
        // camelCase keys name snake_case columns; the ones used here are fields of the items.
        const QString sort = value("_sort");
        if (sort == u"createdAt" || sort == u"created_at" || sort == u"title" || sort == u"name") {
            // Both spellings of the creation time lead to the one field the items have; the other
            // two keys are field names already.
            const QString field = sort.startsWith(u"created") ? QStringLiteral("createdAt") : sort;
            const bool descending = value("_order").compare(u"desc", Qt::CaseInsensitive) == 0;
            std::stable_sort(
                items.begin(), items.end(), [&](const QJsonObject &a, const QJsonObject &b) {
                    const QString x = a.value(field).toString();
                    const QString y = b.value(field).toString();
                    // Descending order swaps the comparison instead of reversing the result, so
                    // items with equal values stay in the order they were added either way.
                    return descending ? y < x : x < y;
                });
        }
        // A missing or unreadable number becomes 0, and a negative start is raised to 0, so the
        // index below is never negative.
        const qsizetype start = std::max(0, value("_start").toInt());
        const qsizetype end = value("_end").toInt();
        QJsonArray page;
        // The end is exclusive: with 6800 songs, 4000 to 6000 gives items 4000 to 5999. An end at
        // or below the start sets no limit, and a start past the list gives an empty array.
        for (qsizetype i = start; i < items.size() && (end <= start || i < end); ++i)
            page.append(items.at(i));
        // The total is that of the whole list and not of the window, so a client can work out how
        // many pages there are.
        return {200, compact(page), "application/json",
            {{"X-Total-Count", QByteArray::number(items.size())}}};
    }
};

// Sets up a connected service, a store file and a sync repository for each test. The library
// starts empty, and a test fills it with add() before it runs a sync.
class NavidromeSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        // Built on the open database, so it has to come after the line above.
        parts.emplace(db);
        settings.clientName = QStringLiteral("Tonvale");
        ServerConfig &config = settings.putServer(ServerConfig::init({credentialOf("joe", "pw")},
            {HostInfo{http.baseUrl() + "/"}}, MusicServerType::navidrome));
        settings.currentServerId = config.id;
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        // The interceptors go on the main client alone; the refresh one sends its own requests
        // through the second client.
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        client->addInterceptor(std::make_shared<NavidromeInterceptor>());
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        service = std::make_shared<NavidromeService>(config, MusicServiceClients{client, second});
        config.service = service;
        // The login has to succeed first, as the list endpoints answer 401 without its token.
        ASSERT_TRUE(awaitSync(service->connect()));
        repository = syncRepositoryOf(
            settings, [this] { return std::static_pointer_cast<MusicService>(service); }, db);
    }
    // Releases the library parts before the members declared after them, such as the service and
    // the repository, are destroyed.
    void TearDown() override { parts.reset(); }

    // An exception is turned into a recorded failure with its text, and "refused" is returned so
    // that the caller's check for "completed" fails too.
    SyncOutcome runSync(bool force)
    {
        try {
            return runLibrarySync(*repository, *settings.currentServerId, force);
        } catch (...) {
            ADD_FAILURE() << errorText(std::current_exception()).toStdString();
            return SyncOutcome::refused;
        }
    }

    // Declared before the fake library, whose constructor registers its handlers on it.
    TestHttpServer http;
    Server server{http};
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> parts;
    MusicServerSettings settings;
    std::shared_ptr<NavidromeService> service;
    std::shared_ptr<SyncServerDataRepository> repository;
};

// A run that is not forced goes on after the pages stored already; the server sorts by the
// time songs were added, so the songs added since come last, where it reads.
TEST_F(NavidromeSync, SongsAddedSinceTheLastRunReachTheStoreWithoutAForcedRun)
{
    // 4500 songs fill two pages of 2000 and leave a third with 500, so the next run starts from a
    // page that is partly stored.
    server.add(4500, QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc()));
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    ASSERT_EQ(storedItemIds(*db, QStringLiteral("song")), server.songIds());

    server.add(2300, QDateTime(QDate(2025, 2, 1), QTime(8, 0), QTimeZone::utc()));
    // Forgets the first run's requests, so the starts gathered below belong to the second run.
    http.clearRequests();
    ASSERT_EQ(runSync(false), SyncOutcome::completed);
    EXPECT_EQ(storedItemIds(*db, QStringLiteral("song")), server.songIds());
    // It went on after the two pages it had whole.
    QStringList starts;
    for (const auto &request : http.requestsTo(QStringLiteral("/api/song"))) {
        // Leaves out requests whose window ends at 1 or has no end, since these don't read a page
        // of songs.
        if (request.query.queryItemValue("_end").toInt() > 1)
            starts << request.query.queryItemValue("_start");
    }
    // The first page read must be the partly filled one, at 2 * 2000. If no page was read,
    // value(0) gives an empty string and the check fails without an index out of range.
    EXPECT_EQ(starts.value(0), "4000") << starts.join(",").toStdString();
}

} // namespace navidrome_library
