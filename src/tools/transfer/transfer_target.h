#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <optional>

// A receiver's address as its QR code and its page show it:
// "http://" + IPv4 address + ":" + port + "#k=" + public key + "&s=" + session id. The public
// key (X25519, Base64url without padding) and the session id never go over the network: the
// fragment is not part of any request.
struct TransferTarget
{
    QUrl base; // scheme, host and port only
    QByteArray receiverKey;
    QString sessionId;

    // The base address as text, without a trailing "/": "http://192.168.1.5:40123".
    QString baseText() const;
    // The base address followed by `path` (which starts with "/").
    QUrl url(const QString &path) const;

    // The QR text of a receiver.
    static QString text(
        const QString &address, int port, const QByteArray &receiverKey, const QString &sessionId);

    // Reads a scanned or typed address: scheme http, host an IPv4 literal in a private
    // (10/8, 172.16/12, 192.168/16) or link-local (169.254/16) range, or loopback when
    // `allowLoopback`, an explicit port, no user, empty path, no query, and a fragment with a
    // 32-byte key and a session id. Anything else gives none.
    static std::optional<TransferTarget> parse(const QString &text, bool allowLoopback = false);
    // The rule of the host above, for an address a receiver offers.
    static bool isTransferHost(const QHostAddress &address, bool allowLoopback = false);
};

// Base64url without padding, the form of the key and session id in the address.
QString transferBase64Url(const QByteArray &bytes);
std::optional<QByteArray> transferFromBase64Url(const QString &text);
