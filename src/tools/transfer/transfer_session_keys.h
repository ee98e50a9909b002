#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What both sides of one transfer derive from their X25519 shared secret with HKDF-SHA256: the
// AES-256-GCM key of the payload and the six-digit confirmation code that both screens show.
// The salt is the receiver's session id; the info binds the pairing code and both public keys,
// so a key substituted on the way gives other codes on the two screens.
struct TransferSessionKeys
{
    QByteArray key;
    QString confirmationCode;

    static TransferSessionKeys derive(const QByteArray &sharedSecret, const QByteArray &receiverKey,
        const QByteArray &senderKey, const QString &sessionId, const QString &code);

    // The upload body: a JSON object {"i": Base64 nonce, "data": Base64 cipher text with its
    // tag}, sealed for `code` with a fresh nonce.
    QByteArray sealPayload(const QString &code, const QByteArray &plainText) const;
    // The plain text of an upload body; throws std::runtime_error with the reason when the
    // body is not such an object or the tag does not match (altered, replayed for another
    // code, sealed with another key).
    QByteArray openPayload(const QString &code, const QByteArray &body) const;
};
