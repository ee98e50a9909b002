/*
 * Serves the pairing and upload requests of one session. A request goes from a CappedTcpServer
 * socket through Server::handleRequest to PackageReceiver::handle, which picks issueCode, poll or
 * upload by path. These share m_codes, where a code normally goes from waiting to idle, which here
 * means accepted, or to reject, and from idle to success or reject once a payload was offered. The
 * decisions come from the callbacks and from markAccepted and reject. Stopping cuts the
 * connections but keeps the codes, so they still count after a new start.
 */
#include "tools/transfer/package_receiver.h"

#include "core/log/app_logger.h"
#include "core/settings/settings_json.h"
#include "tools/transfer/transfer_crypto.h"
#include "tools/transfer/transfer_target.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>

namespace {

const QString kReceiverTag = QStringLiteral("PackageReceiver");
const QByteArray kPlainText = QByteArrayLiteral("text/plain; charset=utf-8");

// A listening socket that cuts off a connection once it has sent more than the cap in all, so
// an endless body is not read into memory.
class CappedTcpServer : public QTcpServer
{
public:
    explicit CappedTcpServer(qint64 cap, QObject *parent = nullptr)
        : QTcpServer(parent)
        , m_cap(cap)
    {
    }

protected:
    // Replaces the base class's way of making the socket so that the counter can be attached
    // before anyone reads. The socket is a child of this server, which is how stop finds it.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // One count per connection, shared with the handler below and freed with it; it runs on
        // across several requests on a kept-open connection.
        auto received = std::make_shared<qint64>(0);
        const qint64 cap = m_cap;
        // Connected before the HTTP server's own reader, so it sees each block first.
        connect(socket, &QIODevice::readyRead, socket, [socket, received, cap] {
            *received += socket->bytesAvailable();
            // With the cap start passes, 2097152 bytes, a payload of the largest size still has
            // ample room for its headers.
            if (*received > cap) {
                logWarning(
                    kReceiverTag, QStringLiteral("Connection closed: more than %1 bytes").arg(cap));
                // The HTTP server's reader runs next on the same signal, so the abort is queued
                // rather than closing the socket under it. With the socket as context, the call is
                // dropped if the socket is deleted first.
                QMetaObject::invokeMethod(
                    socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
            }
        });
        addPendingConnection(socket);
    }

private:
    qint64 m_cap;
};

// A random UUID in lower-case text without braces, the form DataSender::requestCode insists on.
// The masks keep the random low bits and fix the high ones: 0xab in byte 6 becomes 0x4b, and 0xff
// in byte 8 becomes 0xbf.
QString newPairingCode()
{
    QByteArray bytes = TransferCrypto::randomBytes(16);
    bytes[6] = char((quint8(bytes[6]) & 0x0f) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// One shape for both answers: the sender reads "code" when it asks for one and "status" when it
// polls.
QByteArray codeAnswer(const QString &code, TransferStatus status)
{
    Json j = Json::object();
    j["code"] = jsonValue(code);
    j["status"] = jsonValue(transferStatusName(status));
    return QByteArray::fromStdString(j.dump());
}

} // namespace

// Passes requests to the receiver and writes its answers. It can outlive the receiver, since stop
// only schedules its deletion; a null m_owner marks that time.
class PackageReceiver::Server : public QAbstractHttpServer
{
public:
    explicit Server(PackageReceiver *owner)
        : m_owner(owner)
    {
    }
    // After a stop: requests still in flight get no answer.
    void detach() { m_owner = nullptr; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        if (!m_owner) {
            socket->abort();
            return true;
        }
        // The answer is a value and m_owner is not used after this call, because a callback inside
        // it may have stopped the server.
        const Answer answer = m_owner->handle(request);
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
        // An empty content type marks an answer without a body, as upload gives on success.
        if (answer.contentType.isEmpty())
            responder.write(QByteArray(), {{"X-Content-Type-Options", "nosniff"}}, status);
        else
            responder.write(answer.body,
                {{"Content-Type", answer.contentType}, {"X-Content-Type-Options", "nosniff"}},
                status);
        return true;
    }
    // Called when handleRequest returns false, which it does on no path.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    PackageReceiver *m_owner;
};

PackageReceiver::PackageReceiver(QString sessionId, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_sessionId(std::move(sessionId))
    , m_callbacks(std::move(callbacks))
{
}

PackageReceiver::~PackageReceiver()
{
    // Detaches the server first; it holds a plain pointer to this object.
    stop();
}

// The new server becomes m_server only once it listens. If that fails, the local pointer deletes
// it with its socket, and port() stays none.
bool PackageReceiver::start(const QHostAddress &address)
{
    stop();
    auto server = std::make_unique<Server>(this);
    auto *tcp = new CappedTcpServer(maxConnectionBytes, server.get());
    if (!tcp->listen(address, 0))
        return false;
    // The HTTP server takes over a TCP server that is already listening, hence after listen.
    server->bind(tcp);
    m_server = std::move(server);
    logInfo(kReceiverTag,
        QStringLiteral("PackageReceiver Serving at http://") + tcp->serverAddress().toString()
            + QLatin1Char(':') + QString::number(tcp->serverPort()));
    return true;
}

void PackageReceiver::stop()
{
    if (!m_server)
        return;
    // Taken out of m_server before anything is closed, so a nested call to stop returns at once
    // and port() answers none.
    Server *server = m_server.release();
    server->detach();
    // Closing a listener ends new connections only; those already accepted have to be aborted one
    // by one.
    for (QTcpServer *tcp : server->servers()) {
        tcp->close();
        for (QTcpSocket *socket : tcp->findChildren<QTcpSocket *>())
            socket->abort();
    }
    // Reaches sockets that hang on the HTTP server rather than on a listener.
    for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
        socket->abort();
    // Not deleted at once: the call may come from inside one of its own requests.
    server->deleteLater();
}

std::optional<int> PackageReceiver::port() const
{
    if (!m_server || m_server->servers().isEmpty())
        return std::nullopt;
    return m_server->servers().constFirst()->serverPort();
}

// True for an empty list too, and true again after an upload, since the accepted code then becomes
// success or reject. From then on poll forwards other waiting codes.
bool PackageReceiver::hasNoAcceptedCode() const
{
    return std::none_of(m_codes.cbegin(), m_codes.cend(),
        [](const StoredCode &c) { return c.status == TransferStatus::idle; });
}

void PackageReceiver::reject(const QString &code)
{
    if (StoredCode *c = find(code))
        c->status = TransferStatus::reject;
}

// idle is the accepted state: the sender's next poll reads it, and upload takes a body only in it.
// An unknown code is ignored.
void PackageReceiver::markAccepted(const QString &code)
{
    if (StoredCode *c = find(code))
        c->status = TransferStatus::idle;
}

std::optional<TransferStatus> PackageReceiver::statusOf(const QString &code) const
{
    if (const StoredCode *c = find(code))
        return c->status;
    return std::nullopt;
}

// issueCode stores only keys of full size, so an empty result can only mean an unknown code.
QByteArray PackageReceiver::senderKeyOf(const QString &code) const
{
    const StoredCode *c = find(code);
    return c ? c->senderKey : QByteArray();
}

// The pointer leads into m_codes and may dangle once a code is added, so callers look the code up
// again after a callback instead of keeping it.
PackageReceiver::StoredCode *PackageReceiver::find(const QString &code)
{
    for (StoredCode &c : m_codes)
        if (c.code == code)
            return &c;
    return nullptr;
}

const PackageReceiver::StoredCode *PackageReceiver::find(const QString &code) const
{
    return const_cast<PackageReceiver *>(this)->find(code);
}

// Only the upload path tests the method: a POST to "codes" is served like a GET, and a GET of
// "accept/..." falls through to the plain text at the end.
PackageReceiver::Answer PackageReceiver::handle(const QHttpServerRequest &request)
{
    const QUrl url = request.url();
    // Without the leading slash: "/codes/ab" becomes "codes/ab", and mid(6) below leaves "ab".
    const QString path = url.path().mid(1);
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    logDebug(kReceiverTag,
        (post ? QStringLiteral("POST /") : QStringLiteral("GET /")) + path + QStringLiteral(" ")
            + request.remoteAddress().toString());
    if (path == QLatin1String("favicon.ico")) {
        QFile icon(QStringLiteral(":/Tonvale/Shell/assets/icons/app_icon.svg"));
        if (icon.open(QIODevice::ReadOnly))
            return Answer{200, QByteArrayLiteral("image/svg+xml"), icon.readAll()};
    }
    if (path.isEmpty()) {
        // Without the callback the body is empty, which a probing sender takes for no receiver.
        const QString text = m_callbacks.describeSelf
            ? m_callbacks.describeSelf(request.remoteAddress())
            : QString();
        return Answer{200, QByteArrayLiteral("application/json"), text.toUtf8()};
    }
    if (path == QLatin1String("codes"))
        return issueCode(request);
    if (path.startsWith(QLatin1String("codes/")))
        return poll(path.mid(6), request);
    if (path.startsWith(QLatin1String("accept/")) && post)
        return upload(path.mid(7), request);
    QString relative = url.path(QUrl::FullyEncoded).mid(1);
    if (url.hasQuery())
        relative += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return Answer{200, kPlainText, (QStringLiteral("Request for \"") + relative + '"').toUtf8()};
}

// The user is not asked yet; that happens at the first poll. A code is stored only after the
// session, the key and the caps have passed.
PackageReceiver::Answer PackageReceiver::issueCode(const QHttpServerRequest &request)
{
    const QUrlQuery query(request.url());
    if (query.queryItemValue(QStringLiteral("s")) != m_sessionId)
        return Answer{403, kPlainText, QByteArrayLiteral("Unknown session")};
    const std::optional<QByteArray> key
        = transferFromBase64Url(query.queryItemValue(QStringLiteral("k")));
    if (!key || key->size() != TransferCrypto::keySize)
        return Answer{400, kPlainText, QByteArrayLiteral("Bad key")};
    const QString peer = request.remoteAddress().toString();
    // Counts codes in any state, by address without port, so reconnecting does not reset it. With
    // nine stored a tenth is given out; the next request gets 429.
    const auto fromPeer = std::count_if(
        m_codes.cbegin(), m_codes.cend(), [&peer](const StoredCode &c) { return c.peer == peer; });
    if (fromPeer >= maxCodesPerPeer || int(m_codes.size()) >= maxCodes) {
        logWarning(kReceiverTag, QStringLiteral("Too many pairing codes for ") + peer);
        return Answer{429, kPlainText, QByteArrayLiteral("Too many codes")};
    }
    StoredCode stored;
    stored.code = newPairingCode();
    stored.senderKey = *key;
    stored.peer = peer;
    m_codes.push_back(stored);
    return Answer{200, QByteArrayLiteral("application/json"),
        codeAnswer(stored.code, TransferStatus::waiting)};
}

PackageReceiver::Answer PackageReceiver::poll(
    const QString &code, const QHttpServerRequest &request)
{
    if (!find(code))
        return Answer{404, kPlainText, QByteArrayLiteral("Unknown code")};
    // Runs again for each poll while the code waits, so the callback must cope with repeated calls
    // for one code.
    if (find(code)->status == TransferStatus::waiting && hasNoAcceptedCode()
        && m_callbacks.onPairingRequest) {
        QMap<QString, QString> texts;
        // If a name occurs twice in the query, the later value wins.
        for (const auto &[key, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
            texts.insert(key, value);
        m_callbacks.onPairingRequest(code, texts);
    }
    // Looked up again because the callback may already have decided; its decision then goes out
    // with this very answer.
    const StoredCode *stored = find(code);
    return Answer{200, QByteArrayLiteral("application/json"),
        codeAnswer(code, stored ? stored->status : TransferStatus::reject)};
}

PackageReceiver::Answer PackageReceiver::upload(
    const QString &code, const QHttpServerRequest &request)
{
    if (!find(code))
        return Answer{404, kPlainText, QByteArrayLiteral("Unknown code")};
    if (find(code)->status != TransferStatus::idle)
        return Answer{409, kPlainText, QByteArrayLiteral("The code is not accepted")};
    const QByteArray body = request.body();
    // Exactly 1048576 bytes pass. A larger body leaves the code accepted, so the sender may try
    // again with a smaller one.
    if (body.size() > maxBodyBytes)
        return Answer{413, kPlainText, QByteArrayLiteral("Payload too large")};
    const bool taken = m_callbacks.onData && m_callbacks.onData(code, body);
    // Either result ends the accepted state, so a second upload for the code gets 409. Without an
    // onData callback the payload counts as refused.
    if (StoredCode *stored = find(code))
        stored->status = taken ? TransferStatus::success : TransferStatus::reject;
    if (!taken)
        return Answer{422, kPlainText, QByteArrayLiteral("Payload refused")};
    return Answer{200, QByteArray(), QByteArray()};
}
