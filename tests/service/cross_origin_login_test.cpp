#include "audio_station/fake_dsm.h"
#include "service/service_test_support.h"

#include "service/music_service_hub.h"
#include "support/loopback_only_interceptor.h"
#include "support/test_http_server.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A login whose answer is a redirect to another origin (another port of this machine): the
// password must not follow, whatever the kind of server and the redirect status.
class CrossOriginLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        other.otherwise([](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            TestHttpServer::respond(responder, TestHttpServer::Response{200, "{}"});
        });
    }

    // `path` on `front` answers `status` towards the same path on the other origin.
    void redirectOn(TestHttpServer &front, const QString &path, int status)
    {
        const QByteArray location = other.url(path).toString().toUtf8();
        front.on(
            path, TestHttpServer::Response{status, "", "text/plain", {{"Location", location}}});
    }

    // The hub's two clients and chain, kept on this machine.
    struct Setup
    {
        std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
        MusicServiceHub hub{timers};
        MusicServerSettings settings;

        std::shared_ptr<MusicService> serviceOf(MusicServerType type, const QString &base)
        {
            for (const auto &client : {hub.client(), hub.secondClient()})
                client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
            settings.deviceId = QStringLiteral("device-1");
            settings.plexAccountBase = base;
            valueOf(asBool(hub.init(&settings)));
            ServerConfig &config = settings.putServer(configOf(type, {base + u'/'}));
            return hub.createService(config);
        }
    };

    // Everything a request carries, as one text.
    static QByteArray allOf(const TestHttpServer::Request &request)
    {
        QByteArray all = request.path.toUtf8() + ' '
            + request.query.query(QUrl::FullyDecoded).toUtf8() + ' ' + request.body;
        for (const auto &[name, value] : request.headers)
            all += ' ' + name + ": " + value;
        return all;
    }

    TestHttpServer other;
};

} // namespace

TEST_F(CrossOriginLoginTest, NoLoginCarriesItsPasswordToAnotherOrigin)
{
    struct Kind
    {
        MusicServerType type;
        const char *loginPath;
    };
    const Kind kinds[] = {
        {MusicServerType::navidrome, "/auth/login"},
        {MusicServerType::jellyfin, "/Users/AuthenticateByName"},
        {MusicServerType::plex, "/api/v2/users/signin"},
        {MusicServerType::audioStation, "/webapi/auth.cgi"},
    };
    for (const Kind &kind : kinds) {
        for (const int status : {301, 302, 303, 307, 308}) {
            const std::string what = QString::number(int(kind.type)).toStdString() + " "
                + kind.loginPath + " " + std::to_string(status);
            // The Audio Station login first reads the API map, which the DiskStation fake
            // answers; the others go to their login at once.
            FakeDsm dsm;
            TestHttpServer &front = dsm.server;
            redirectOn(front, QString::fromLatin1(kind.loginPath), status);
            other.clearRequests();

            Setup setup;
            const auto service = setup.serviceOf(kind.type, front.baseUrl());
            const auto outcome = finish(service->loginStep());
            ASSERT_TRUE(outcome->done) << what;

            const auto logins = front.requestsTo(QString::fromLatin1(kind.loginPath));
            ASSERT_EQ(logins.size(), 1) << what;
            ASSERT_TRUE(allOf(logins.first()).contains("secret")) << what << ": the login sent";
            for (const TestHttpServer::Request &request : other.requests()) {
                EXPECT_FALSE(allOf(request).contains("secret")) << what;
                EXPECT_EQ(request.method, QHttpServerRequest::Method::Get) << what;
                EXPECT_TRUE(request.body.isEmpty()) << what;
            }
            if (status == 307 || status == 308)
                EXPECT_TRUE(other.requests().isEmpty()) << what;
            else
                EXPECT_EQ(other.requestsTo(QString::fromLatin1(kind.loginPath)).size(), 1) << what;
        }
    }
}
