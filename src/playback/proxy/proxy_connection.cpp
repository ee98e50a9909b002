#include "playback/proxy/proxy_connection.h"

#include "core/async/signal_resume.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <coroutine>

namespace {

// Resumes once the socket has written some of its buffer, or has closed.
struct SocketProgress
{
    QTcpSocket *socket;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        resumeOnFirstSignal(socket, handle, &QTcpSocket::bytesWritten, &QTcpSocket::disconnected,
            &QTcpSocket::errorOccurred, &QObject::destroyed);
    }
    void await_resume() const noexcept { }
};

} // namespace

QByteArray ProxyRequest::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerCaseName)
            return value;
    return {};
}

QByteArray proxyStatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Internal Server Error";
    }
}

ProxyConnection::ProxyConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    // The head and the first bytes go out as they are written, without waiting for an ack.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &ProxyConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ProxyConnection::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            onDisconnected();
    });
    // A client that never finishes its request does not keep a connection open.
    m_headTimer.setSingleShot(true);
    connect(&m_headTimer, &QTimer::timeout, this, [this] {
        if (!m_requestRead)
            abort();
    });
    m_headTimer.start(kHeadTimeoutMs);
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

ProxyConnection::~ProxyConnection() = default;

bool ProxyConnection::isOpen() const
{
    return !m_finished && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ProxyConnection::onReadyRead()
{
    if (m_requestRead) {
        m_socket->readAll(); // one request per connection; anything after it is ignored
        return;
    }
    m_head += m_socket->readAll();
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    // The limit holds for a head that came whole as for one still coming.
    if ((end < 0 ? m_head.size() : end + 4) > kMaxHeadSize) {
        m_requestRead = true;
        m_headTimer.stop();
        answer(431);
        return;
    }
    if (end < 0)
        return;
    m_requestRead = true;
    m_headTimer.stop();
    const QList<QByteArray> lines = m_head.left(end).split('\n');
    ProxyRequest request;
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/')) {
        answer(400);
        return;
    }
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.emplaceBack(
            line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    Q_EMIT requestReady(request);
}

void ProxyConnection::writeHead(
    int status, const QList<QPair<QByteArray, QByteArray>> &headers, bool chunked)
{
    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(status) + ' ' + proxyStatusText(status) + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (chunked)
        head += "transfer-encoding: chunked\r\n";
    head += "connection: close\r\n\r\n";
    m_chunked = chunked;
    m_socket->write(head);
}

QCoro::Task<bool> ProxyConnection::write(QByteArray bytes)
{
    if (!isOpen())
        co_return false;
    QPointer<ProxyConnection> self(this);
    for (qsizetype offset = 0; offset < bytes.size();) {
        while (self && isOpen() && m_socket->bytesToWrite() > kWriteHighWater) {
            SocketProgress progress{m_socket};
            co_await progress;
        }
        if (!self || !isOpen())
            co_return false;
        const qsizetype size = std::min(kWritePiece, bytes.size() - offset);
        if (m_chunked)
            m_socket->write(QByteArray::number(size, 16) + "\r\n");
        m_socket->write(bytes.constData() + offset, size);
        if (m_chunked)
            m_socket->write("\r\n");
        offset += size;
        // The first bytes (and the head before them) go straight to the system; the rest
        // follows as the socket takes it, in later turns of the loop. The player's thread that
        // waits for them is woken now: this thread gives up the rest of its time slice once,
        // or the download it goes on copying keeps that reader off a busy processor for a
        // slice or two (milliseconds on two cores).
        if (!m_bodyStarted) {
            m_bodyStarted = true;
            m_socket->flush();
            QThread::yieldCurrentThread();
        }
    }
    while (self && isOpen() && m_socket->bytesToWrite() > kWriteHighWater) {
        SocketProgress progress{m_socket};
        co_await progress;
    }
    co_return self &&isOpen();
}

void ProxyConnection::finish()
{
    if (m_finished)
        return;
    if (m_chunked && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write("0\r\n\r\n");
    m_finished = true;
    m_onClosed = nullptr;
    // disconnectFromHost sends what is still buffered before it closes.
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void ProxyConnection::abort()
{
    m_finished = true;
    m_onClosed = nullptr;
    m_socket->abort();
    deleteLater();
}

void ProxyConnection::answer(int status, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QList<QPair<QByteArray, QByteArray>> all = headers;
    all.emplaceBack("content-length", "0");
    writeHead(status, all);
    finish();
}

void ProxyConnection::onDisconnected()
{
    if (std::function<void()> closed = std::exchange(m_onClosed, nullptr))
        closed();
    m_finished = true;
    deleteLater();
}
