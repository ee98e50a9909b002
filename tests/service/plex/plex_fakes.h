/*
 * Plays both sides of a Plex sign-in over HTTPS on loopback: the account that hands out tokens and
 * the media server that accepts one. FakePlexAccount counts successful sign-ins and ends its
 * tokens with that count, so a new sign-in makes the earlier account token fail. A test fills
 * `resources`, using FakePlexMediaServer::connection() for the addresses, and sets `expectedToken`
 * to match resourceToken(). The public fields are read when a request arrives, so they can be
 * changed between calls.
 */
#pragma once

#include "support/test_http_server.h"
#include "support/test_tls.h"

#include <QUrlQuery>

// The Plex account service as its public API answers: form-encoded sign-in with an optional
// verification code, the account's resources as XML. HTTPS on loopback with the test CA.
class FakePlexAccount
{
public:
    // The strings are put into the XML as they stand, so a name with a quote or an ampersand has
    // to be given already escaped.
    struct Resource
    {
        QString name;
        QString provides = QStringLiteral("server");
        bool owned = true;
        bool httpsRequired = false;
        QString token; // the resource's accessToken prefix; a sign-in count is appended
        QString connections; // <connection> elements
    };

    FakePlexAccount()
        : server(TestTls::instance().server)
    {
        // The handlers hold `this`, so the object has to stay at its address for as long as the
        // server answers.
        server.on(QStringLiteral("/api/v2/users/signin"),
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                respondSignIn(request, responder);
            });
        server.on(QStringLiteral("/api/v2/resources"),
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // Compared with the token of the latest sign-in: after the second one "acct-1"
                // gets 401 and only "acct-2" is accepted.
                if (request.header("X-Plex-Token") != accountToken().toUtf8())
                    return TestHttpServer::respond(responder, error(401, 1001, "bad token"));
                TestHttpServer::respond(responder, resourcesAnswer());
            });
    }

    QString base() const { return server.baseUrl(); }
    QString accountToken() const { return QStringLiteral("acct-%1").arg(signIns); }
    // A prefix "srv" becomes "srv-1" after the first sign-in and "srv-2" after the next, so a test
    // can tell a renewed token from a stale one.
    QString resourceToken(const Resource &r) const
    {
        return r.token + QStringLiteral("-%1").arg(signIns);
    }

    // The values are filled in one after another, so `message` must not contain a marker such as
    // %3, which the next arg() would replace. `status` is used both as the HTTP status and inside
    // the body.
    static TestHttpServer::Response error(int status, int code, const char *message)
    {
        return {status,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<errors>\n  <error "
                           "code=\"%1\" message=\"%2\" status=\"%3\"/>\n</errors>")
                .arg(code)
                .arg(QString::fromUtf8(message))
                .arg(status)
                .toUtf8(),
            "application/xml", {}};
    }

    TestHttpServer::Response resourcesAnswer() const
    {
        QString body = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources size=\"%1\">\n")
                           .arg(resources.size());
        for (const Resource &r : resources) {
            // One arg() call with all the strings fills the markers in a single pass, so percent
            // signs in a name or a connection address stay untouched. %1 is used twice: the name
            // "home" also gives the identifier "id-home".
            body += QStringLiteral("<resource name=\"%1\" product=\"Plex Media Server\" "
                                   "clientIdentifier=\"id-%1\" provides=\"%2\" owned=\"%3\" "
                                   "httpsRequired=\"%4\" accessToken=\"%5\" "
                                   "createdAt=\"2021-03-04T10:11:12Z\">\n<connections>%6"
                                   "</connections>\n</resource>\n")
                        .arg(r.name, r.provides, r.owned ? u"1"_qs : u"0"_qs,
                            r.httpsRequired ? u"1"_qs : u"0"_qs, resourceToken(r), r.connections);
        }
        body += QStringLiteral("</resources>");
        return {200, body.toUtf8(), "application/xml", {}};
    }

    TestHttpServer server;
    QString login = QStringLiteral("anna@example.org");
    // The blank and the ampersand are deliberate test input: a client that does not escape the
    // form would have its password cut at the ampersand.
    QString password = QStringLiteral("s3cret pass&word");
    // The code the account asks for, none when two-step verification is off.
    std::optional<QString> code;
    // Makes a correct sign-in answer 201 with XML that breaks off, without counting it.
    bool answerGarbage = false;
    int signIns = 0;
    QList<Resource> resources;

private:
    // The order of the checks matters: a wrong password is reported before anything about the
    // code, so the code is asked for only after the password fits.
    void respondSignIn(const TestHttpServer::Request &request, QHttpServerResponder &responder)
    {
        const QUrlQuery form(QString::fromUtf8(request.body));
        auto field = [&](const char *name) {
            // Percent escapes are decoded, but QUrlQuery leaves a plus sign as it is, so a blank
            // has to arrive as %20.
            return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        };
        if (field("login") != login || field("password") != password)
            return TestHttpServer::respond(
                responder, error(401, 1001, "User could not be authenticated"));
        // A missing code gets 1029 and a wrong one 1028, which lets the client tell asking from
        // refusing. A field that is present but empty counts as wrong.
        if (code && !form.hasQueryItem(QStringLiteral("verificationCode")))
            return TestHttpServer::respond(
                responder, error(401, 1029, "Please enter the verification code"));
        if (code && field("verificationCode") != *code)
            return TestHttpServer::respond(responder, error(401, 1028, "Invalid code"));
        if (answerGarbage)
            return TestHttpServer::respond(responder, {201, "<user id=\"", "application/xml", {}});
        // Raised before the body is built, so that the token in the answer belongs to this
        // sign-in: the first one returns "acct-1".
        ++signIns;
        const QString body
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<user id=\"13692262\" "
                             "uuid=\"dae343c1f45beb4f\" username=\"anna\" title=\"anna\" "
                             "thumb=\"https://plex.tv/users/dae343c1f45beb4f/avatar?c=1700000000\" "
                             "authToken=\"%1\" homeAdmin=\"1\" joinedAt=\"1556281940\"/>")
                  .arg(accountToken());
        TestHttpServer::respond(responder, {201, body.toUtf8(), "application/xml", {}});
    }
};

// A Plex Media Server: answers its root address to the token it expects, 401 to any other, and
// records every token it was sent.
class FakePlexMediaServer
{
public:
    FakePlexMediaServer()
        : server(TestTls::instance().server)
    {
        server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                const QString token = QString::fromUtf8(request.header("X-Plex-Token"));
                // Recorded before the check, so refused tokens are listed too, in the order they
                // came.
                tokensSeen.append(token);
                if (token != expectedToken)
                    return TestHttpServer::respond(responder,
                        {401, "<html><body>Unauthorized</body></html>", "text/html", {}});
                TestHttpServer::respond(responder,
                    {200,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MediaContainer size=\"0\" "
                        "machineIdentifier=\"m1\" version=\"1.41.3.9314\"/>",
                        "application/xml", {}});
            });
    }

    // A connection element naming this server by its https address.
    QString connection(const char *flags) const
    {
        // The port fills %1 first; the second call then takes the remaining %2 and %3. `flags` is
        // inserted as further attributes of the element and has to be written as such.
        return QStringLiteral("<connection protocol=\"https\" address=\"127.0.0.1\" port=\"%1\" "
                              "uri=\"%2\" %3/>")
            .arg(server.port())
            .arg(server.baseUrl(), QString::fromLatin1(flags));
    }

    TestHttpServer server;
    QString expectedToken;
    QStringList tokensSeen;
};
