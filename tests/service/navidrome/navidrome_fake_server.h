/*
 * Registers canned answers on a TestHttpServer and keeps the small state that ties them into one
 * login session. A successful login stores a new token, native resources compare each request with
 * it, and Subsonic methods answer without a check. The fields are public so that a test can watch
 * the counters or change the token or password between requests. The handlers capture the object's
 * address, so it must neither move nor be destroyed while the server can still answer.
 */
#pragma once

// A loopback stand-in for a Navidrome server, shaped from its public API: the native login
// ("auth/login") that hands out a JWT and the Subsonic token pair, native "api/..." resources
// that want "X-ND-Authorization: Bearer <jwt>" and answer JSON with "X-Total-Count", and the
// Subsonic API under "rest/" answering JSON envelopes with the OpenSubsonic fields.

#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Starts from a successful envelope and then inserts the given members. Inserting replaces an
// existing key, so passing "status" as "failed" turns the same envelope into an error answer.
QByteArray subsonicEnvelope(const QJsonObject &members)
{
    QJsonObject inner{{"status", "ok"}, {"version", "1.16.1"}, {"type", "navidrome"},
        {"serverVersion", "0.55.2 (a1b2c3d)"}, {"openSubsonic", true}};
    for (auto it = members.begin(); it != members.end(); ++it)
        inner.insert(it.key(), it.value());
    return json(QJsonObject{{"subsonic-response", inner}});
}

// A song of a current (0.55+) server: participants shape, annotations left out when empty.
[[maybe_unused]] QJsonObject songJson(const QString &id, const QString &title = "Song")
{
    // The default title gives the path "Artist/Album/Song.flac", relative to the separate
    // libraryPath, so a reader has to join the two. The record also mixes a fractional duration,
    // an explicit null for rgAlbumGain and lyrics that are JSON held in a string.
    return QJsonObject{{"id", id}, {"libraryId", 1}, {"libraryPath", "/music"},
        {"path", QString("Artist/Album/" + title + ".flac")}, {"title", title}, {"album", "Album"},
        {"albumId", "al9"}, {"albumArtistId", "a1"}, {"albumArtist", "Artist"}, {"artistId", "a1"},
        {"artist", "Artist"}, {"hasCoverArt", true}, {"trackNumber", 5}, {"discNumber", 1},
        {"year", 2019}, {"size", 31234567}, {"suffix", "flac"}, {"duration", 245.8},
        {"bitRate", 1011}, {"rgTrackGain", -6.5}, {"rgAlbumGain", QJsonValue()}, {"lyrics", "[]"},
        {"participants",
            QJsonObject{{"artist",
                            QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}},
                                QJsonObject{{"id", "a3"}, {"name", "Guest"}}}},
                {"albumartist", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}}}}}},
        {"missing", false}, {"createdAt", "2024-05-01T08:00:00Z"}, {"playCount", 7}, {"rating", 4},
        {"starred", true}, {"starredAt", "2025-01-02T10:00:00Z"}};
}

[[maybe_unused]] QJsonObject albumJson(const QString &id, const QString &name = "Album")
{
    // The creation time carries an offset: 10:00 at +02:00 is 08:00 in UTC. There is no "starred"
    // member, which stands for an album that is not a favourite.
    return QJsonObject{{"id", id}, {"name", name}, {"albumArtistId", "a1"},
        {"albumArtist", "Artist"}, {"maxYear", 2019}, {"songCount", 12}, {"duration", 2710.4},
        {"participants",
            QJsonObject{{"albumartist", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}}}},
                {"artist", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}}}}}},
        {"createdAt", "2024-05-01T10:00:00+02:00"}, {"rating", 5}};
}

[[maybe_unused]] QJsonObject artistJson(const QString &id, const QString &name)
{
    // The counts appear both under stats for the artist role and at the top level, with equal
    // values, so a reader of either place gets 4 songs and 1 album.
    return QJsonObject{{"id", id}, {"name", name},
        {"stats", QJsonObject{{"artist", QJsonObject{{"songCount", 4}, {"albumCount", 1}}}}},
        {"albumCount", 1}, {"songCount", 4}, {"size", 1234}, {"biography", "native bio"}};
}

[[maybe_unused]] QJsonObject playlistJson(const QString &id, qint64 songCount)
{
    // Only the id, the name built from it and the song count vary; the duration stays at 1234.5
    // whatever the count is.
    return QJsonObject{{"id", id}, {"name", QString("Mix " + id)}, {"comment", "kept"},
        {"songCount", songCount}, {"duration", 1234.5}, {"public", true}, {"ownerName", "joe"},
        {"createdAt", "2024-05-01T08:00:00Z"}, {"updatedAt", "2024-05-02T09:00:00Z"}};
}

class FakeNavidrome
{
public:
    // The server is kept by reference and must outlive this object's use of it. Routes are added
    // here once, and tests add their own afterwards.
    explicit FakeNavidrome(TestHttpServer &server)
        : m_server(server)
    {
        server.on("/auth/login",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // Counted before the check, so refused attempts are included.
                ++logins;
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                // The password is read when the request arrives, so a test can change the field
                // later to make the next login fail. A refused login leaves the earlier token in
                // force.
                if (body.value("username") != "joe" || body.value("password") != password) {
                    TestHttpServer::respond(responder,
                        {401, json(QJsonObject{{"error", "Invalid username or password"}})});
                    return;
                }
                // The number follows the attempts: one refused login and then a good one yield
                // "jwt-2". Each success replaces the token, so requests still using the previous
                // one are refused from then on.
                token = QString("jwt-" + QString::number(logins));
                TestHttpServer::respond(responder,
                    {200,
                        json(QJsonObject{{"id", "8f2a0c1e-user"}, {"name", "Joe"},
                            {"username", "joe"}, {"isAdmin", true}, {"subsonicSalt", "4be2f1"},
                            {"subsonicToken", "0d8f5c0a4f3e7b1e"}, {"token", token}})});
            });
        // Unknown resources answer as Navidrome does for an unknown id.
        server.otherwise([](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
            TestHttpServer::respond(responder,
                {404, json(QJsonObject{{"error", QString("item(id:" + request.path + ") not found")}})});
        });
        // Registered as a native resource, so it answers 401 for an outdated token and can serve
        // to test whether a session is still valid.
        native("/api/keepalive/keepalive", [](const TestHttpServer::Request &) {
            return TestHttpServer::Response{
                200, json(QJsonObject{{"response", "ok"}, {"id", "keepalive"}})};
        });
    }

    using Answer = std::function<TestHttpServer::Response(const TestHttpServer::Request &)>;

    // A native resource: refused with 401 unless the request carries the current bearer token.
    void native(const QString &path, Answer answer)
    {
        // The answer function is copied into the handler and may outlive the caller's variable;
        // anything it captures by reference must live as long as the server answers.
        m_server.on(path,
            [this, answer](
                const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // Compared at request time, not at registration, so resources registered before a
                // login accept the token it hands out.
                if (request.header("x-nd-authorization") != "Bearer " + token.toUtf8()) {
                    ++refused;
                    TestHttpServer::respond(
                        responder, {401, json(QJsonObject{{"error", "Not authenticated"}})});
                    return;
                }
                TestHttpServer::respond(responder, answer(request));
            });
    }

    void list(const QString &path, const QJsonArray &items, qint64 total)
    {
        // The total is independent of the items given, so two items with a total of 50 act as one
        // page of a longer list.
        native(path, [items, total](const TestHttpServer::Request &) {
            return TestHttpServer::Response{200, json(items), "application/json",
                {{"X-Total-Count", QByteArray::number(total)}}};
        });
    }

    void subsonic(const QString &method, const QJsonObject &members)
    {
        // The envelope is built once at registration and is the same for every request, whatever
        // its parameters or credentials.
        m_server.on("/rest/" + method, TestHttpServer::Response{200, subsonicEnvelope(members)});
    }

    TestHttpServer &m_server;
    QString password = "hunter2";
    QString token; // the JWT of the last login; empty before the first
    // Login attempts, including refused ones.
    int logins = 0;
    // Native requests turned away for their token; failed logins are not counted here.
    int refused = 0;
};

} // namespace
