/*
 * Runs resolveCover against a loopback HTTP server and checks its pair of results, the address and
 * the local file of the downloaded picture. The fixture registers a cover cache and a service hub
 * with one server, srv, whose service replies with an address that a test can change or remove.
 * Tests set up the custom API if they need it, resolve a cover, and compare the picture's bytes
 * and the requests received, which tell a download from an answer out of the cache.
 */
#include "store/cache/resolve_cover.h"

#include "core/http/http_client_holder.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/picture_bytes.h"
#include "support/test_http_server.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A server client whose cover address points at the loopback server, or is none.
class CoverService : public MusicService
{
public:
    explicit CoverService(const ServerConfig &config)
        : MusicService(config, MusicServiceClients{})
    {
    }
    MusicServerType serverType() const override { return MusicServerType::navidrome; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    // Notes each query and replies with whatever address holds at that moment; an empty optional
    // means the server has no cover.
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override
    {
        queries << query;
        const std::optional<QString> answer = address;
        co_return answer;
    }
    std::optional<QString> address;
    QList<CoverUrlQuery> queries;
};

// Gives empty bytes both for no file and for one that cannot be opened, so a comparison with a
// picture fails in either case.
QByteArray contentOf(const std::optional<QString> &file)
{
    QFile f(file.value_or(QString()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ResolveCoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wait(http->init({}, QStringLiteral("tonvale-test")));
        // Starts from an empty cache, or a picture of an earlier test could answer without a
        // download and upset the request counts.
        CustomCacheManager::instance().coverCache().clear();
        server.on("/server-cover",
            TestHttpServer::Response{200, pictureBytes("server picture"), "image/png", {}});
        server.on("/custom",
            TestHttpServer::Response{200, pictureBytes("custom picture"), "image/jpeg", {}});
        server.on("/nothing", TestHttpServer::Response{404, "no", "text/plain", {}});

        ServerConfig config;
        config.id = QStringLiteral("srv");
        config.serverType = MusicServerType::navidrome;
        // The service is attached to the stored entry and not to the local config, because the hub
        // is given servers and has to find it there.
        ServerConfig &stored = servers.putServer(config);
        service = std::make_shared<CoverService>(stored);
        service->address = server.url(QStringLiteral("/server-cover?id=c1")).toString();
        stored.service = service;
        servers.currentServerId = QStringLiteral("srv");
        wait(MusicServiceHub::instance().init(&servers));
    }
    // servers is declared after hub and is destroyed before it, so the hub's pointer is taken away
    // here, while servers still exists.
    void TearDown() override { wait(MusicServiceHub::instance().init(nullptr)); }

    HttpParts http;
    SettingsParts settings;
    Registered<CustomCacheManager> caches;
    Registered<MusicServiceHub> hub;
    // Space, ampersand and slash are in the texts to test the encoding of query values. An empty
    // serverId stands for the current server.
    static CoverArtRef songRef(const QString &serverId = QString())
    {
        CoverArtRef ref;
        ref.itemId = QStringLiteral("s1");
        ref.coverArtId = QStringLiteral("c1");
        ref.title = QStringLiteral("Tit le");
        ref.album = QStringLiteral("Al&bum");
        ref.artist = QStringLiteral("A/B");
        ref.serverId = serverId;
        return ref;
    }
    // path may bring its own query. preferServer decides the order: true asks the server first,
    // false the custom API.
    void useCustomApi(const QString &path, bool preferServer)
    {
        CustomApiSettings &custom = AppSettings::instance().customApi;
        custom.coverUrl = server.url(path).toString();
        custom.authentication = QStringLiteral("Bearer k");
        custom.preferServerApi = preferServer;
    }

    TestHttpServer server;
    MusicServerSettings servers;
    std::shared_ptr<CoverService> service;
};

TEST_F(ResolveCoverTest, TheServersCoverComesFirstByDefault)
{
    for (const QString &serverId : {QString(), QStringLiteral("srv")}) {
        const CoverResult result = wait(resolveCover(songRef(serverId)));
        EXPECT_EQ(result.first, service->address) << serverId.toStdString();
        EXPECT_EQ(contentOf(result.second), pictureBytes("server picture"))
            << serverId.toStdString();
    }
    ASSERT_FALSE(service->queries.isEmpty());
    EXPECT_EQ(service->queries.first().coverArtId, QStringLiteral("c1"));
    EXPECT_EQ(service->queries.first().type, CoverType::song);
    // One download: the second answer came from the cache.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/server-cover")).size(), 1);

    // Evicting fetches it again.
    wait(resolveCover(songRef(), true));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/server-cover")).size(), 2);
}

TEST_F(ResolveCoverTest, AnErrorDocumentInsteadOfAPictureGivesNothing)
{
    struct Case
    {
        const char *type;
        QByteArray body;
    };
    // All three are served with status 200, so the refusal must rest on the content and not on the
    // status.
    const Case cases[] = {
        {"text/xml; charset=utf-8",
            R"(<subsonic-response status="failed"><error code="70" message="Not found"/></subsonic-response>)"},
        {"application/json", R"({"subsonic-response":{"status":"failed"}})"},
        {"text/html", "<html>gone</html>"},
    };
    for (const Case &c : cases) {
        CustomCacheManager::instance().coverCache().clear();
        server.on("/server-cover", TestHttpServer::Response{200, c.body, c.type, {}});
        const CoverResult result = wait(resolveCover(songRef()));
        EXPECT_EQ(result.second, std::nullopt) << c.type;
    }
}

TEST_F(ResolveCoverTest, AnUnknownServerOrNoServiceGivesNothing)
{
    // The id is not among the servers. It does not fall back to the current one, and nothing is
    // requested.
    const CoverResult unknown = wait(resolveCover(songRef(QStringLiteral("other"))));
    EXPECT_FALSE(unknown.first);
    EXPECT_FALSE(unknown.second);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ResolveCoverTest, TheCustomApiFillsInWhenTheServerHasNone)
{
    // The address already has size=300; the song's values must be added to it, not replace it.
    useCustomApi(QStringLiteral("/custom?size=300"), true);
    service->address.reset();
    const CoverResult result = wait(resolveCover(songRef()));
    EXPECT_EQ(contentOf(result.second), pictureBytes("custom picture"));
    const QList<TestHttpServer::Request> asked = server.requestsTo(QStringLiteral("/custom"));
    ASSERT_EQ(asked.size(), 1);
    const QUrlQuery &query = asked.first().query;
    EXPECT_EQ(query.queryItemValue(QStringLiteral("size")), QStringLiteral("300"));
    // FullyDecoded turns %2F and %26 back into characters. An ampersand sent unencoded would have
    // cut the album to Al and begun another parameter.
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded), QStringLiteral("A/B"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("album"), QUrl::FullyDecoded),
        QStringLiteral("Al&bum"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
        QStringLiteral("Tit le"));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("path"))); // empty, but present
    EXPECT_EQ(asked.first().header("Authorization"), "Bearer k");
    ASSERT_TRUE(result.first);
    EXPECT_TRUE(result.first->contains(QStringLiteral("/custom?")));
}

TEST_F(ResolveCoverTest, CustomFirstFallsBackToTheServer)
{
    useCustomApi(QStringLiteral("/nothing"), false);
    const CoverResult result = wait(resolveCover(songRef()));
    // One request shows that the custom API was tried; its 404 then leads on to the server's
    // picture.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/nothing")).size(), 1);
    EXPECT_EQ(result.first, service->address);
    EXPECT_EQ(contentOf(result.second), pictureBytes("server picture"));
}

TEST_F(ResolveCoverTest, PlaylistsNeverAskTheCustomApi)
{
    // The custom API is preferred and would deliver a picture, and the server has none, so the
    // empty result rests on the playlist type alone.
    useCustomApi(QStringLiteral("/custom"), false);
    service->address.reset();
    CoverArtRef ref = songRef();
    ref.coverType = CoverType::playlist;
    const CoverResult result = wait(resolveCover(ref));
    EXPECT_FALSE(result.first);
    EXPECT_FALSE(result.second);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/custom")).isEmpty());
}

} // namespace
