/*
 * Plays the server side of the web API for tests: a request goes from the server's fallback
 * handler to answer(), which sorts it by path and then by API name. Pings are kept in their own
 * list; web API calls are decoded into a Call and recorded before they are answered. Info calls
 * get a map built on the spot, Auth calls go through login(), and the rest take a queued error, a
 * paged list or a canned object, in that order. Tests steer it through the public fields, which
 * are read at request time, so a change applies from the next request on.
 */
#pragma once

#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

// A DiskStation with Audio Station on a loopback port, shaped from the web API: the API map of
// "SYNO.API.Info" (DSM 6 or DSM 7 paths), "SYNO.API.Auth" login with device tokens and the two
// answer shapes of two-step verification, the library APIs (canned "data" per API and method),
// the ping, and session errors on demand. Every web API call is recorded with its parameters.
class FakeDsm
{
public:
    // The version decides the Info and Auth paths, the highest Auth version, the form of the
    // two-step answer and the name of the device token in the login data.
    enum class Dsm { six, seven };
    enum class Otp { off, on };

    struct Call
    {
        QString path;
        QByteArray httpMethod;
        QMap<QString, QString> parameters; // form body or query, decoded
        QByteArray cookie;
        QString api() const { return parameters.value(QStringLiteral("api")); }
        QString method() const { return parameters.value(QStringLiteral("method")); }
        // A missing parameter gives a null string here, so has() is needed to tell an absent
        // parameter from one sent empty.
        QString operator[](const char *key) const { return parameters.value(QLatin1String(key)); }
        bool has(const char *key) const { return parameters.contains(QLatin1String(key)); }
    };

    explicit FakeDsm(Dsm version = Dsm::six)
        : dsm(version)
    {
        // The handler keeps a pointer to this object, so the fake must stay at its address for as
        // long as the server can deliver requests.
        server.otherwise([this](const TestHttpServer::Request &request, QHttpServerResponder &&r) {
            answer(request, std::move(r));
        });
    }

    // Ends in a slash because the tests compare it directly with host URLs, which end in one as
    // well.
    QString base() const { return server.baseUrl() + QLatin1Char('/'); }
    QString authPath() const
    {
        return dsm == Dsm::six ? QStringLiteral("auth.cgi") : QStringLiteral("entry.cgi");
    }

    // Canned "data" of an API's method.
    void on(const QString &api, const QString &method, const QJsonObject &data)
    {
        // A second entry for the same API and method replaces the first. A list set with onPaged()
        // under the same key wins over this one.
        replies.insert(api + QLatin1Char('/') + method, data);
    }

    // A list answered window by window ("offset", "limit") under `member`, with its size under
    // `totalKey`.
    void onPaged(const QString &api, const QString &method, const QString &member,
        const QJsonArray &items, const QString &totalKey = QStringLiteral("total"))
    {
        // The items are captured by value, so later changes to the caller's array do not show in
        // the answers.
        paged.insert(api + QLatin1Char('/') + method, [member, items, totalKey](const Call &call) {
            const qsizetype offset = qMax(0, call["offset"].toInt());
            // Without a limit the rest of the list is returned. With five items, offset 4 and
            // limit 3 the loop runs from 4 up to min(5, 7) = 5 and gives one item, while the total
            // stays 5. An offset past the end gives an empty window, still a success.
            const qsizetype limit = call.has("limit") ? call["limit"].toInt() : items.size();
            QJsonArray window;
            for (qsizetype i = offset; i < qMin(items.size(), offset + limit); ++i)
                window.append(items.at(i));
            return QJsonObject{{member, window}, {totalKey, int(items.size())},
                {QStringLiteral("offset"), int(offset)}};
        });
    }

    // An empty method matches all methods of the API. Calls come back in order of arrival,
    // including those answered with an error.
    QList<Call> callsTo(const QString &api, const QString &method = QString()) const
    {
        QList<Call> out;
        for (const Call &call : calls)
            if (call.api() == api && (method.isEmpty() || call.method() == method))
                out.append(call);
        return out;
    }
    // What remains are the calls that can use up an entry of failNext, since Info and Auth are
    // answered before that list is looked at.
    QList<Call> libraryCalls() const
    {
        QList<Call> out;
        for (const Call &call : calls)
            if (call.api() != u"SYNO.API.Auth" && call.api() != u"SYNO.API.Info")
                out.append(call);
        return out;
    }

    // Splits before decoding, so an encoded "&" or "=" inside a value survives: "a=x%26y" gives
    // "x&y". Only the first "=" separates, a repeated name keeps its last value, and a plus sign
    // is not turned into a space.
    static QMap<QString, QString> decode(const QByteArray &text)
    {
        QMap<QString, QString> out;
        for (const QByteArray &pair : text.split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf('=');
            out.insert(QUrl::fromPercentEncoding(pair.left(eq)),
                eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1)));
        }
        return out;
    }

    TestHttpServer server;
    Dsm dsm;
    QString account = QStringLiteral("alice");
    QString password = QStringLiteral("secret");
    Otp otp = Otp::off;
    QString otpCode = QStringLiteral("123456");
    // Handed out by the DSM 7 answer to a first login without a code; the second login must send
    // it in place of the password.
    QString otpToken = QStringLiteral("otp-token-7");
    QString sid = QStringLiteral("sid-1");
    // Returned by a successful login. A later login that sends it as "device_id" skips the code
    // check.
    QString did = QStringLiteral("did-1");
    bool setCookies = true;
    // Names are taken out of the API map only; a call made to such an API is still answered like
    // the others.
    QStringList missingApis;
    // Error codes answered, one each, to the next library calls.
    QList<int> failNext;
    // Error code of the next logins; 0 lets them pass.
    int refuseLogins = 0;
    // In milliseconds; zero or less answers at once. Lets a test make one line slower than
    // another.
    int pingDelayMs = 0;
    // Counts attempts, so refused logins are included.
    int logins = 0;
    QList<Call> calls;
    QList<TestHttpServer::Request> pings;
    QMap<QString, QJsonObject> replies;
    QMap<QString, std::function<QJsonObject(const Call &)>> paged;

private:
    // Late answers end with the fake (declared after the server, so it goes first).
    QObject m_context;

    static QByteArray json(const QJsonObject &object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    // The "errors" member is left out when empty, so a plain failure carries nothing but the code.
    // The HTTP status stays 200 at the callers, as the failure is told in the body.
    static QJsonObject failure(int code, const QJsonObject &errors = {})
    {
        QJsonObject error{{QStringLiteral("code"), code}};
        if (!errors.isEmpty())
            error.insert(QStringLiteral("errors"), errors);
        return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
    }
    static QJsonObject success(const QJsonObject &data)
    {
        return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    }

    QJsonObject apiMap() const
    {
        const auto entry = [](const QString &path, int max) {
            return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("minVersion"), 1},
                {QStringLiteral("maxVersion"), max}};
        };
        QJsonObject map{
            {QStringLiteral("SYNO.API.Info"),
                entry(dsm == Dsm::six ? QStringLiteral("query.cgi") : QStringLiteral("entry.cgi"),
                    1)},
            {QStringLiteral("SYNO.API.Auth"), entry(authPath(), dsm == Dsm::six ? 6 : 7)}};
        for (const char *name : {"Info", "Album", "Artist", "Genre", "Folder", "Song", "Stream",
                 "Cover", "Playlist", "Search", "Lyrics", "LyricsSearch"}) {
            // File names are the lower-case API names, such as "AudioStation/song.cgi";
            // LyricsSearch alone needs an underscore and becomes "AudioStation/lyrics_search.cgi".
            QString file = QString::fromLatin1(name).toLower();
            if (file == u"lyricssearch")
                file = QStringLiteral("lyrics_search");
            map.insert(QStringLiteral("SYNO.AudioStation.") + QLatin1String(name),
                entry(QStringLiteral("AudioStation/") + file + QStringLiteral(".cgi"), 3));
        }
        // Runs last, so a test can also drop the Info and Auth entries added above.
        for (const QString &missing : missingApis)
            map.remove(missing);
        return map;
    }

    void answer(const TestHttpServer::Request &request, QHttpServerResponder &&responder)
    {
        if (request.path == u"/webman/pingpong.cgi") {
            pings.append(request);
            const QByteArray body = R"({"boot_done":true,"success":true})";
            if (pingDelayMs <= 0) {
                TestHttpServer::respond(responder, {200, body});
                return;
            }
            // The responder can only be moved, and the timer's function outlives this call, so
            // shared ownership keeps it alive until the late answer is sent.
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            QTimer::singleShot(pingDelayMs, &m_context, [held, body] {
                TestHttpServer::respond(*held, {200, body});
            });
            return;
        }
        if (!request.path.startsWith(u"/webapi/")) {
            TestHttpServer::respond(responder, {404, "not found", "text/plain", {}});
            return;
        }
        Call call;
        // Drops the eight characters of "/webapi/", so "/webapi/auth.cgi" is recorded as
        // "auth.cgi" and can be compared with the paths in the API map.
        call.path = request.path.mid(8);
        call.httpMethod = request.method == QHttpServerRequest::Method::Post ? "POST" : "GET";
        // The query is taken fully encoded because decode() does the decoding itself; a decoded
        // query could be split at an "&" that belongs to a value.
        call.parameters = request.method == QHttpServerRequest::Method::Post
            ? decode(request.body)
            : decode(request.query.toString(QUrl::FullyEncoded).toUtf8());
        call.cookie = request.header("cookie");
        // Recorded before the answer is chosen, so refused logins and failed library calls can be
        // inspected too.
        calls.append(call);

        if (call.api() == u"SYNO.API.Info") {
            TestHttpServer::respond(responder, {200, json(success(apiMap()))});
            return;
        }
        if (call.api() == u"SYNO.API.Auth") {
            login(call, responder);
            return;
        }
        // Stands after Info and Auth so that logging in does not spend the codes. With two codes
        // queued, the next two library calls fail and the third gets its data.
        if (!failNext.isEmpty()) {
            TestHttpServer::respond(responder, {200, json(failure(failNext.takeFirst()))});
            return;
        }
        const QString key = call.api() + QLatin1Char('/') + call.method();
        // An unknown key gives an empty object and still counts as success, so a forgotten canned
        // answer shows up as missing data and not as an error.
        const QJsonObject data = paged.contains(key) ? paged.value(key)(call) : replies.value(key);
        // Some CGIs answer with a text content type.
        TestHttpServer::respond(
            responder, {200, json(success(data)), "text/plain; charset=\"UTF-8\"", {}});
    }

    // Checks run in a fixed order: forced refusal, account and password, then the code. A wrong
    // password therefore answers 400 even when the code is wrong as well.
    void login(const Call &call, QHttpServerResponder &responder)
    {
        ++logins;
        // The code is not cleared after use; logins keep failing until the test sets it back to 0.
        if (refuseLogins) {
            TestHttpServer::respond(responder, {200, json(failure(refuseLogins))});
            return;
        }
        // An empty "device_id" is never trusted, even if a test empties the expected token.
        const bool trusted = !call["device_id"].isEmpty() && call["device_id"] == did;
        // Only the second DSM 7 step, recognised by the presence of "otp_code", expects the token
        // as password. DSM 6 expects the real password in both steps.
        const QString expectedPassword
            = otp == Otp::on && dsm == Dsm::seven && call.has("otp_code") ? otpToken : password;
        if (call["account"] != account || call["passwd"] != expectedPassword) {
            TestHttpServer::respond(responder, {200, json(failure(400))});
            return;
        }
        if (otp == Otp::on && !trusted) {
            if (!call.has("otp_code")) {
                // DSM 6 answers the bare code; DSM 7 names the factor and hands out a token.
                const QJsonObject errors = dsm == Dsm::six
                    ? QJsonObject{}
                    : QJsonObject{{QStringLiteral("token"), otpToken},
                        {QStringLiteral("types"),
                            QJsonArray{
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("otp")}}}}};
                TestHttpServer::respond(responder, {200, json(failure(403, errors))});
                return;
            }
            // 404 is the error code in the JSON body here, not an HTTP status.
            if (call["otp_code"] != otpCode) {
                TestHttpServer::respond(responder, {200, json(failure(404))});
                return;
            }
        }
        QJsonObject data{{QStringLiteral("sid"), sid}, {QStringLiteral("is_portal_port"), false}};
        // DSM 7 names the device token "device_id".
        data.insert(dsm == Dsm::six ? QStringLiteral("did") : QStringLiteral("device_id"), did);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The cookies repeat the session id and device token of the body, so with them off a
        // client has only the body to take these from.
        if (setCookies) {
            headers.append(
                {"Set-Cookie", "id=" + sid.toUtf8() + ";max-age=604800;path=/;HttpOnly"});
            headers.append(
                {"Set-Cookie", "did=" + did.toUtf8() + ";max-age=31536000;path=/;HttpOnly"});
        }
        TestHttpServer::respond(responder, {200, json(success(data)), "application/json", headers});
    }
};
