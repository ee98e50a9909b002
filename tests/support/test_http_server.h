#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QMap>
#include <QSslConfiguration>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

// A real HTTP server on 127.0.0.1 with an ephemeral port. Tests register answers by path and
// read back every request it received. Given a TLS configuration it speaks HTTPS (see
// support/test_tls.h for a certificate the test clients trust).
class TestHttpServer
{
public:
    struct Request
    {
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    // Answers a request; it may move the responder away and answer later.
    using Handler = std::function<void(const Request &, QHttpServerResponder &&)>;

    TestHttpServer();
    explicit TestHttpServer(const QSslConfiguration &tls);
    // Plain HTTP on another local address (a test network namespace's own, say).
    explicit TestHttpServer(const QHostAddress &address);
    ~TestHttpServer();

    quint16 port() const { return m_port; }
    QUrl url(const QString &pathAndQuery = QString()) const;
    QString baseUrl() const;

    // Same answer for every request to `path` (the path only; the query is ignored).
    void on(const QString &path, Response response);
    void on(const QString &path, Handler handler);
    // Answer for paths that have none registered; the default is a 404.
    void otherwise(Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    static void respond(QHttpServerResponder &responder, const Response &response);

private:
    void start();

    QHttpServer m_server;
    quint16 m_port = 0;
    QMap<QString, Handler> m_handlers;
    Handler m_fallback;
    QList<Request> m_requests;
    bool m_tls = false;
    QString m_host = QStringLiteral("127.0.0.1");
};
