#pragma once

// A loopback stand-in for a Jellyfin or Emby server, shaped from their published API: the login
// "Users/AuthenticateByName" that hands out an access token, the anonymous "System/Ping", and
// resources that want the token in the "MediaBrowser" authorization header (or, on Emby, in
// "X-Emby-Token") and answer 401 without it. The header is parsed as Jellyfin parses it: pairs
// split at commas outside quotes, quotes trimmed, each value URL-decoded.

#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <functional>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject bodyOf(const TestHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The pairs of a "MediaBrowser" header; the scheme under the key "".
QMap<QString, QString> mediaBrowserPairs(const QByteArray &header)
{
    QMap<QString, QString> pairs;
    const QString text = QString::fromUtf8(header);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    pairs.insert(QString(), text.left(blank));
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text.mid(blank + 1)) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    for (const QString &p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString name = p.left(eq).trimmed();
        QString value = p.mid(eq + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')))
            value = value.mid(1);
        if (value.endsWith(QLatin1Char('"')))
            value.chop(1);
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        pairs.insert(name, QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return pairs;
}

class FakeMediaBrowser
{
public:
    using Answer = std::function<TestHttpServer::Response(const TestHttpServer::Request &)>;

    static constexpr const char *userId = "5e1c0d7f2a3b4c5d6e7f8091a2b3c4d5";

    explicit FakeMediaBrowser(TestHttpServer &server)
        : m_server(server)
    {
        server.on("/Users/AuthenticateByName",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                ++logins;
                const QJsonObject body = bodyOf(request);
                if (body.value("Username") != "alice" || body.value("Pw") != password) {
                    TestHttpServer::respond(
                        responder, {401, "Error processing request.", "text/plain", {}});
                    return;
                }
                token = QString("tok-" + QString::number(logins));
                TestHttpServer::respond(responder,
                    {loginStatus,
                        json(QJsonObject{
                            {"User",
                                QJsonObject{{"Name", "alice"}, {"Id", userId},
                                    {"PrimaryImageTag", "8c2e91"},
                                    {"Policy", QJsonObject{{"IsAdministrator", false}}}}},
                            {"AccessToken", token}, {"ServerId", "f00d"}})});
            });
        server.on(
            "/System/Ping", TestHttpServer::Response{200, "Jellyfin Server", "text/plain", {}});
    }

    // The token a request carries: the header's Token pair, else X-Emby-Token.
    static QString tokenOf(const TestHttpServer::Request &request)
    {
        const QString pair = mediaBrowserPairs(request.header("authorization")).value("Token");
        return pair.isEmpty() ? QString::fromUtf8(request.header("X-Emby-Token")) : pair;
    }

    // A resource that wants the current token.
    void authed(const QString &path, Answer answer)
    {
        m_server.on(path,
            [this, answer](
                const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                if (token.isEmpty() || tokenOf(request) != token) {
                    ++refused;
                    TestHttpServer::respond(responder, {401, "Unauthorized", "text/plain", {}});
                    return;
                }
                TestHttpServer::respond(responder, answer(request));
            });
    }

    void authed(const QString &path, TestHttpServer::Response response)
    {
        authed(path, [response](const TestHttpServer::Request &) { return response; });
    }

    TestHttpServer &m_server;
    QString password = "secret";
    QString token; // of the last login; empty before the first
    int loginStatus = 200;
    int logins = 0;
    int refused = 0;
};

const TestHttpServer::Response noContent{204, {}, "text/plain", {}};

TestHttpServer::Response userData(bool favourite)
{
    return {200,
        json(QJsonObject{{"PlaybackPositionTicks", 0}, {"PlayCount", 4}, {"IsFavorite", favourite},
            {"Played", true}, {"Key", "k"}, {"ItemId", "s1"}})};
}

} // namespace
