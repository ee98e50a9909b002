/*
 * Fetches an http address with one GET over its own TCP socket and decodes the answer as it
 * arrives. `canServe` decides whether an address and its headers fit; the constructor does not
 * check them again. Socket events lead to `pump`, which reads into `m_in` and lets `decode` carry
 * the bytes through the stages into `m_body`, which `readAll` empties. A full `m_body` stops the
 * reading until the reader takes it, and this holds back the server. Each reply ends at most once,
 * in `complete` or `fail`, which set `m_finished` before they emit `finished`.
 */
#include "core/http/plain_http_reply.h"

#include <QMetaObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpSocket>

#include <algorithm>

namespace {

// The socket's own buffer: past it the reply stops taking bytes from the system.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// A chunk-size or trailer line longer than this is no answer of a server.
constexpr qsizetype kMaxFramingLine = 8 * 1024;

// A line break inside a header would end its line early and turn the rest into a header of its
// own.
bool isOneLine(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

} // namespace

bool PlainHttpReply::canServe(const QUrl &url, const Headers &headers)
{
    // An address with user info is refused because the constructor sends no credentials from it.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return false;
    // As the network access manager would decide it for this address (it has no proxy of its
    // own set): only a direct connection is made here.
    const QList<QNetworkProxy> proxies
        = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy
        && proxies.first().type() != QNetworkProxy::DefaultProxy)
        return false;
    for (const auto &[name, value] : headers) {
        if (name.isEmpty() || !isOneLine(name) || !isOneLine(value) || name.contains(':')
            || name.contains(' '))
            return false;
        // The constructor writes Host, Connection and, when there is one, User-Agent itself, a GET
        // here has no body to describe, and the decoder cannot follow an upgrade.
        const QByteArray lower = name.toLower();
        if (lower == "host" || lower == "connection" || lower == "user-agent"
            || lower == "content-length" || lower == "transfer-encoding" || lower == "te"
            || lower == "upgrade")
            return false;
    }
    return true;
}

// A buffer size below 1 counts as 1: at 0 `pump` would find the buffer full before the first byte
// and never read.
PlainHttpReply::PlainHttpReply(const QUrl &url, const Headers &headers, const QString &userAgent,
    qint64 bufferBytes, QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_bufferBytes(std::max<qint64>(bufferBytes, 1))
{
    // Keeps the application's default proxy out, in line with the direct connection that
    // `canServe` asks for.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kSocketBufferBytes);

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host comes without its brackets, and Host needs them to set off the port: "::1" with
    // port 8080 becomes "[::1]:8080".
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QByteArray agent = userAgent.toUtf8();
    if (!agent.isEmpty() && isOneLine(agent))
        request += "User-Agent: " + agent + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    // One socket serves one request, so the server is asked to close after it; an answer without a
    // stated length ends by that close.
    request += "Connection: close\r\n\r\n";

    connect(m_socket, &QTcpSocket::connected, this, [this, request] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->write(request);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &PlainHttpReply::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &PlainHttpReply::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A server that closes after its answer: the end of the body is decided on "disconnected".
        if (error != QAbstractSocket::RemoteHostClosedError)
            fail(m_socket->errorString(), true);
    });
    m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

PlainHttpReply::~PlainHttpReply()
{
    // Disconnected first, because `abort` can emit `disconnected` and so run `pump` during
    // destruction.
    m_socket->disconnect(this);
    m_socket->abort();
}

QByteArray PlainHttpReply::readAll()
{
    QByteArray taken = std::exchange(m_body, {});
    // The socket was left unread while the buffer was full: go on in a later turn, so that no
    // signal fires inside the reader's call.
    if (!m_finished && !m_pumpQueued && (m_socket->bytesAvailable() > 0 || m_closed)) {
        // Several reads in a row queue only one `pump`.
        m_pumpQueued = true;
        QMetaObject::invokeMethod(this, &PlainHttpReply::pump, Qt::QueuedConnection);
    }
    return taken;
}

void PlainHttpReply::abort()
{
    if (m_finished)
        return;
    // `finished` goes out inside the `fail` call, so the flag has to be set before it.
    m_aborted = true;
    fail(QStringLiteral("Operation canceled"));
}

void PlainHttpReply::pump()
{
    m_pumpQueued = false;
    if (m_finished)
        return;
    // Remembered so that one turn emits `readyRead` at most once, and only when the head has come
    // or the body has grown.
    const bool headBefore = hasHead();
    const qsizetype bodyBefore = m_body.size();
    for (;;) {
        if (!decode())
            return; // failed; "finished" went out
        if (m_stage == Stage::done || m_body.size() >= m_bufferBytes)
            break;
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            break;
        // Reads no more than the room left: with a buffer of 100 bytes and 70 in `m_body`, at most
        // 30. Framing bytes count too, so the body stays within the limit.
        m_in += m_socket->read(std::min<qint64>(available, m_bufferBytes - m_body.size()));
    }
    if (hasHead() && (!headBefore || m_body.size() > bodyBefore))
        Q_EMIT readyRead();
    if (m_finished)
        return; // the reader aborted it
    if (m_stage == Stage::done) {
        complete();
        return;
    }
    // Bytes still in the socket mean that the buffer is full; the end is decided after `readAll`
    // has made room.
    if (!m_closed || m_socket->bytesAvailable() > 0)
        return;
    // The server closed and everything it sent is decoded.
    if (hasHead() && m_stage == Stage::body && m_framing == Framing::untilClose)
        complete();
    else if (!hasHead())
        fail(QStringLiteral("The server closed the connection before it answered"), true);
    else
        fail(QStringLiteral("The server closed the connection before the end of the body"), true);
}

// Runs the stages until `m_in` has nothing more to give. True means that more bytes are needed or
// the answer is complete, false that the reply has failed. After an interim answer the stage is
// still `head`, so the loop goes on to the next head.
bool PlainHttpReply::decode()
{
    while (!m_finished) {
        switch (m_stage) {
        case Stage::head:
            if (!decodeHead())
                return !m_finished;
            break;
        case Stage::body:
            // Such a body has no end that could be seen here; `pump` ends it once the server has
            // closed.
            if (m_framing == Framing::untilClose) {
                moveToBody(m_in.size());
                return true;
            }
            moveToBody(m_remaining);
            if (m_remaining > 0)
                return true;
            m_stage = Stage::done;
            break;
        // "4\r\nWiki\r\n0\r\n\r\n" runs as size 4, data "Wiki", the empty line after the data,
        // size 0, then the empty line that ends the trailer.
        case Stage::chunkSize: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return !m_finished;
            bool ok = false;
            // The size is hexadecimal and may carry extensions: "1A;name=x" means 26 bytes.
            const qint64 size = line->split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(QStringLiteral("The server sent a malformed chunk"));
                return false;
            }
            m_remaining = size;
            m_stage = size == 0 ? Stage::trailer : Stage::chunkData;
            break;
        }
        case Stage::chunkData:
            moveToBody(m_remaining);
            if (m_remaining > 0)
                return true;
            m_stage = Stage::chunkEnd;
            break;
        case Stage::chunkEnd: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return !m_finished;
            if (!line->isEmpty()) {
                fail(QStringLiteral("The server sent a malformed chunk"));
                return false;
            }
            m_stage = Stage::chunkSize;
            break;
        }
        case Stage::trailer: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return !m_finished;
            // Trailer fields before the empty line are dropped and do not reach `m_headers`.
            if (line->isEmpty())
                m_stage = Stage::done;
            break;
        }
        case Stage::done:
            return true;
        }
    }
    return false;
}

// False means an incomplete head or a failure; `m_finished` tells them apart.
bool PlainHttpReply::decodeHead()
{
    // The head ends at the first empty line; a bare line feed ends a line as well.
    qsizetype end = -1;
    qsizetype separator = 0;
    for (qsizetype i = m_in.indexOf('\n'); i >= 0; i = m_in.indexOf('\n', i + 1)) {
        if (i + 1 < m_in.size() && m_in[i + 1] == '\n') {
            end = i;
            separator = 2;
            break;
        }
        // The separator counts "\n\r\n" from the line feed on, so the last header line keeps its
        // '\r' until the loop below chops it.
        if (i + 2 < m_in.size() && m_in[i + 1] == '\r' && m_in[i + 2] == '\n') {
            end = i;
            separator = 3;
            break;
        }
    }
    if (end < 0 || end > kMaxHeadSize) {
        if (m_in.size() > kMaxHeadSize)
            fail(
                QStringLiteral("The server's answer has a head beyond %1 bytes").arg(kMaxHeadSize));
        return false;
    }
    const QByteArray head = m_in.left(end);
    m_in.remove(0, end + separator);

    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    const QList<QByteArray> statusLine = lines.first().split(' ');
    bool ok = false;
    const int status = statusLine.size() >= 2 ? statusLine[1].toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        fail(QStringLiteral("The server's answer is no HTTP answer"));
        return false;
    }
    // Has to come before the check for interim answers, which would wait for another head.
    if (status == 101) {
        fail(QStringLiteral("The server switched protocols"));
        return false;
    }
    if (status < 200)
        return true; // an interim answer: the real one follows

    Headers headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        // An indented line continues the value of the header before it.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty()) {
            headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // Repeated names are joined as the network access manager joins them.
    for (const auto &[name, value] : headers) {
        auto same = std::find_if(m_headers.begin(), m_headers.end(), [&](const auto &header) {
            return header.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same == m_headers.end()) {
            m_headers.emplaceBack(name, value);
        } else {
            // Cookies are parted by line feeds because a cookie's expiry date may itself contain a
            // comma.
            same->second += name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
            same->second += value;
        }
    }

    const auto header = [this](const char *name) {
        for (const auto &[key, value] : m_headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    };
    // These answers have no body even if they state a length; waiting for it would end in a
    // failure. Chunked framing goes before a content length, and a repeated length, joined to "5,
    // 5", fails as malformed.
    if (status == 204 || status == 304) {
        m_framing = Framing::length;
        m_remaining = 0;
    } else if (header("transfer-encoding").toLower().contains("chunked")) {
        m_framing = Framing::chunked;
    } else if (const QByteArray length = header("content-length"); !length.isEmpty()) {
        m_remaining = length.trimmed().toLongLong(&ok);
        if (!ok || m_remaining < 0) {
            fail(QStringLiteral("The server sent a malformed content length"));
            return false;
        }
        m_framing = Framing::length;
    } else {
        m_framing = Framing::untilClose;
    }
    m_status = status;
    m_stage = m_framing == Framing::chunked ? Stage::chunkSize : Stage::body;
    return true;
}

// Without a line feed the bytes stay in `m_in` for the next turn, unless they already exceed the
// limit and the reply fails.
std::optional<QByteArray> PlainHttpReply::takeLine()
{
    const qsizetype end = m_in.indexOf('\n');
    if (end < 0) {
        if (m_in.size() > kMaxFramingLine)
            fail(QStringLiteral("The server sent a malformed chunk"));
        return std::nullopt;
    }
    QByteArray line = m_in.left(end);
    m_in.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void PlainHttpReply::moveToBody(qint64 most)
{
    const qsizetype count = qsizetype(std::min<qint64>(most, m_in.size()));
    if (count <= 0)
        return;
    // Hands the whole buffer over without copying when nothing waits in `m_body`.
    if (count == m_in.size() && m_body.isEmpty())
        m_body = std::exchange(m_in, {});
    else {
        m_body.append(m_in.constData(), count);
        m_in.remove(0, count);
    }
    // Counts down a stated length or a chunk; for a body that runs until the close the number is
    // not used.
    m_remaining -= count;
}

void PlainHttpReply::complete()
{
    if (m_finished)
        return;
    m_stage = Stage::done;
    m_finished = true;
    // Cut off before `abort`, whose `disconnected` would otherwise lead back into `pump`. Bytes
    // left in `m_body` can still be read afterwards.
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT finished();
}

void PlainHttpReply::fail(const QString &error, bool connection)
{
    if (m_finished)
        return;
    m_error = error;
    // Set with the error text before `finished`, so that its receivers can tell a lost connection
    // from a malformed answer.
    m_connectionFailed = connection;
    m_finished = true;
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT finished();
}

void PlainHttpReply::onDisconnected()
{
    // Set before `pump`, which first decodes what the socket still holds and then judges by this
    // flag whether the answer was complete.
    m_closed = true;
    pump();
}
