/*
 * Listens on the loopback address and passes each request to the source registered for its path.
 * Sources are stored under a key without token or port, so they stay registered across a stop and
 * a start. The URLs handed out do contain the port, so the server has to be listening before one
 * is built.
 */
#include "playback/proxy/proxy_http_server.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const QString kTag = QStringLiteral("ProxyHttpServer");

QByteArray randomToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // `fillRange` counts 32-bit words: 16 bytes are 4 of them, and give 32 hex characters.
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / int(sizeof(quint32)));
    return bytes.toHex();
}

} // namespace

ProxyHttpServer::ProxyHttpServer(QObject *parent)
    : QObject(parent)
    , m_token(randomToken())
{
}

// Sources are shared and may outlive the server, so each is told to stop its download.
ProxyHttpServer::~ProxyHttpServer()
{
    for (const auto &[key, source] : m_routes)
        source->shutdown();
}

// Zero while not listening, and `urlFor` then builds a URL with port 0.
quint16 ProxyHttpServer::port() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void ProxyHttpServer::start()
{
    m_started = true;
    m_failed = false;
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::newConnection, this, &ProxyHttpServer::onNewConnection);
    // A failure while accepting clears `m_started`, so the next `ensureStarted` closes this server
    // and opens another.
    connect(m_server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        logError(kTag, QStringLiteral("代理服务异常: ") + m_server->errorString());
        m_started = false;
        m_failed = true;
    });
    // Port 0 lets the system choose, so a restart can change the port and leave earlier URLs
    // pointing at the old one.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        logError(kTag, QStringLiteral("代理服务异常: ") + m_server->errorString());
        m_started = false;
        m_failed = true;
        return;
    }
    logInfo(kTag, QStringLiteral("代理服务已启动，端口号: ") + QString::number(port()));
}

// Routes and token are kept. Accepted connections belong to this object rather than to `m_server`,
// so they are not closed here.
void ProxyHttpServer::stop()
{
    m_started = false;
    m_failed = false;
    if (m_server)
        m_server->close();
    m_server.reset();
}

void ProxyHttpServer::ensureStarted()
{
    if (m_started)
        return;
    if (m_failed)
        stop();
    start();
}

// An id "a/b" becomes "a%2Fb". Tolerant mode keeps that escape, where the default decoded mode
// would encode its percent sign again.
QUrl ProxyHttpServer::urlFor(const QString &songId) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    // The id is one path segment, whatever it holds.
    url.setPath(QLatin1Char('/') + QString::fromLatin1(m_token) + QStringLiteral("/id/")
            + QString::fromLatin1(QUrl::toPercentEncoding(songId)),
        QUrl::TolerantMode);
    return url;
}

// "/ab12/id/7" has its second slash at 5 and gives "/id/7?". The question mark is added even
// without a query, so registration and lookup agree; a request with an extra query finds no route.
QString ProxyHttpServer::routeKey(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    const qsizetype second = path.indexOf(QLatin1Char('/'), 1);
    const QString route = second < 0 ? path : path.mid(second);
    return route + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
}

QUrl ProxyHttpServer::registerSource(std::shared_ptr<ProxyStreamSource> source)
{
    const QUrl url = urlFor(source->songId());
    // A reference into the map, which gains an empty entry for a new song; assigning to it below
    // sets the route.
    std::shared_ptr<ProxyStreamSource> &route = m_routes[routeKey(url)];
    // A song registered again while its download runs keeps that download: a second one
    // would write the same ".part" file at the same time.
    if (route && route->isDownloading() && route->cacheFile() == source->cacheFile())
        return url;
    // The earlier source is released, not shut down; answers under way hold their own reference to
    // it.
    route = std::move(source);
    return url;
}

QUrl ProxyHttpServer::registerStarted(std::shared_ptr<ProxyStreamSource> source)
{
    // Must come first, since the URL takes its port from the running server.
    ensureStarted();
    return registerSource(std::move(source));
}

std::shared_ptr<ProxyStreamSource> ProxyHttpServer::sourceFor(const QString &songId) const
{
    const auto it = m_routes.find(routeKey(urlFor(songId)));
    return it == m_routes.end() ? nullptr : it->second;
}

void ProxyHttpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        auto *connection = new ProxyConnection(socket, this);
        // The connection deletes itself once closed, possibly in the middle of an answer; the
        // guarded pointer then turns null.
        QPointer<ProxyConnection> guarded(connection);
        connect(connection, &ProxyConnection::requestReady, this,
            [this, guarded](const ProxyRequest &request) { dispatch(request, guarded); });
    }
}

void ProxyHttpServer::dispatch(const ProxyRequest &request, QPointer<ProxyConnection> connection)
{
    if (!connection)
        return;
    const QUrl url = QUrl::fromEncoded(
        request.target.startsWith('/') ? "http://127.0.0.1" + request.target : QByteArray());
    const QString path = url.path(QUrl::FullyEncoded);
    // The closing slash makes the token match as a whole segment. This check comes first, so a
    // wrong token gets 403 whatever the method or route.
    const QString prefix = QLatin1Char('/') + QString::fromLatin1(m_token) + QLatin1Char('/');
    if (!url.isValid() || !path.startsWith(prefix)) {
        connection->answer(403);
        return;
    }
    if (request.method != "GET") {
        connection->answer(405, {{"allow", "GET"}});
        return;
    }
    const auto it = m_routes.find(routeKey(url));
    if (it == m_routes.end()) {
        connection->answer(404);
        return;
    }
    // `serve` takes the request by value, so its copy outlasts the signal's argument while the
    // answer is sent.
    runDetached(this, it->second->serve(request, connection));
}
