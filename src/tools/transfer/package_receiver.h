#pragma once

#include "tools/transfer/transfer_status.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerRequest;
class QTcpSocket;

// The receiver's HTTP server of a device transfer. It describes this instance, hands out
// pairing codes bound to the sender's public key, forwards polls of waiting codes for the
// user's decision and takes one payload per accepted code, answering 200 only once the payload
// is decrypted and held.
//
//   GET  "/"                          the description (JSON)
//   GET  "/codes?s=<session>&k=<key>" a new code {code, status "waiting"}; 403 for another
//                                     session, 400 for a bad key, 429 past the caps
//   GET  "/codes/<code>?<description>" {code, status}; 404 for a code it did not issue
//   POST "/accept/<code>"             the payload: 200 taken, 404 unknown code, 409 not
//                                     accepted (or already taken), 413 too large, 422 refused
//   anything else                     "Request for "…"" as plain text
class PackageReceiver : public QObject
{
    Q_OBJECT

public:
    // At most this many codes for one peer address while the server object lives.
    static constexpr int maxCodesPerPeer = 10;
    // At most this many codes in all; past it new codes are refused, none is evicted.
    static constexpr int maxCodes = 1000;
    // The largest payload taken.
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    // A connection that sends more than this in all is cut off.
    static constexpr qint64 maxConnectionBytes = 2 * maxBodyBytes;

    struct Callbacks
    {
        // The text of the root answer; the peer address.
        std::function<QString(const QHostAddress &peer)> describeSelf;
        // A poll of a waiting code while no code is accepted: the code and the query.
        std::function<void(const QString &code, const QMap<QString, QString> &query)>
            onPairingRequest;
        // The body of an upload for an accepted code: true when it was decrypted and is held.
        std::function<bool(const QString &code, const QByteArray &body)> onData;
    };

    PackageReceiver(QString sessionId, Callbacks callbacks, QObject *parent = nullptr);
    ~PackageReceiver() override;

    // Closes a running server, then listens on `address` at a port the system picks. False
    // (and nothing logged) when the bind fails.
    bool start(const QHostAddress &address);
    void stop();
    std::optional<int> port() const;

    bool hasNoAcceptedCode() const;
    void reject(const QString &code);
    void markAccepted(const QString &code);
    std::optional<TransferStatus> statusOf(const QString &code) const;
    // The public key the sender gave when it asked for the code (empty when unknown).
    QByteArray senderKeyOf(const QString &code) const;

private:
    class Server;
    struct StoredCode
    {
        QString code;
        TransferStatus status = TransferStatus::waiting;
        QByteArray senderKey;
        QString peer;
    };
    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };

    Answer handle(const QHttpServerRequest &request);
    Answer issueCode(const QHttpServerRequest &request);
    Answer poll(const QString &code, const QHttpServerRequest &request);
    Answer upload(const QString &code, const QHttpServerRequest &request);
    StoredCode *find(const QString &code);
    const StoredCode *find(const QString &code) const;

    QString m_sessionId;
    Callbacks m_callbacks;
    std::vector<StoredCode> m_codes; // insertion order
    std::unique_ptr<Server> m_server;
};
