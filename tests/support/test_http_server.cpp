/*
 * Serves canned or computed answers over a real socket and keeps a copy of what was asked. No
 * routes are registered with QHttpServer, so its missing handler receives every request, records
 * it and picks the answer: the handler for the exact path, else the fallback, else a 404. Requests
 * are handled in the event loop, so it must turn while a test waits for an answer.
 */
#include "support/test_http_server.h"

#include <QHostAddress>

// The first header of that name in any letter case, or an empty array when there is none.
QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

TestHttpServer::TestHttpServer()
{
    start();
}

TestHttpServer::TestHttpServer(const QSslConfiguration &tls)
    : m_tls(true)
{
    // Before listening: the server takes its TLS set-up when it starts.
    m_server.sslSetup(tls);
    start();
}

void TestHttpServer::start()
{
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &req, QHttpServerResponder &&responder) {
            // Lives until this call returns: a handler that answers later must copy what it needs
            // from the request.
            Request r;
            r.method = req.method();
            r.path = req.url().path();
            r.query = req.query();
            r.headers = req.headers();
            r.body = req.body();
            // Recorded before the handler runs, so a handler already finds its own request in
            // requests().
            m_requests << r;
            const auto it = m_handlers.constFind(r.path);
            if (it != m_handlers.constEnd())
                (*it)(r, std::move(responder));
            else if (m_fallback)
                m_fallback(r, std::move(responder));
            else
                respond(responder, Response{404, "not found", "text/plain", {}});
        });
    // Port 0 lets the system pick a free one, and listen() returns it, or 0 on failure. m_host
    // must be set by now, which the constructors do in their initializers.
    m_port = m_server.listen(QHostAddress(m_host), 0);
}

TestHttpServer::TestHttpServer(const QHostAddress &address)
    : m_host(address.toString())
{
    start();
}

TestHttpServer::~TestHttpServer() = default;

QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

QString TestHttpServer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://%1:%2") : QStringLiteral("http://%1:%2"))
        .arg(m_host)
        .arg(m_port);
}

void TestHttpServer::on(const QString &path, Response response)
{
    // The lambda holds its own copy of the response, as it answers long after on() returned.
    // Registering a path again replaces its earlier handler.
    m_handlers.insert(path, [response](const Request &, QHttpServerResponder &&responder) {
        respond(responder, response);
    });
}

void TestHttpServer::on(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void TestHttpServer::otherwise(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

void TestHttpServer::respond(QHttpServerResponder &responder, const Response &response)
{
    // The header list of QHttpServerResponder::write is fixed at compile time; write the parts.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    // Taken from the body, so a caller does not put a length among the extra headers.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto &h : response.headers)
        responder.writeHeader(h.first, h.second);
    responder.writeBody(response.body);
}
