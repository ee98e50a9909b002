/*
 * Turns a shared secret into the keys of one session, then seals and opens the upload body with
 * them. Both sides must pass derive the same values in the same roles, or their keys and
 * confirmation codes differ. The pairing code is also the associated data of the cipher: it is
 * authenticated but not written to the body, so the opening side must already know it.
 */
#include "tools/transfer/transfer_session_keys.h"

#include "tools/transfer/transfer_crypto.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

QByteArray sessionInfo(const char *purpose, const QByteArray &receiverKey,
    const QByteArray &senderKey, const QString &code)
{
    // The zero bytes mark where the purpose and the code end, so shifting characters between them
    // gives another info. The two keys need no separator as long as their length is fixed.
    return QByteArray(purpose) + '\0' + code.toUtf8() + '\0' + receiverKey + senderKey;
}

QByteArray payloadMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw std::runtime_error("member \"" + key.toStdString() + "\" is missing or not a text");
    // Without the abort flag Qt skips invalid characters and returns other bytes instead of an
    // error.
    const auto decoded = QByteArray::fromBase64Encoding(
        value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("member \"" + key.toStdString() + "\" is not Base64");
    return *decoded;
}

} // namespace

TransferSessionKeys TransferSessionKeys::derive(const QByteArray &sharedSecret,
    const QByteArray &receiverKey, const QByteArray &senderKey, const QString &sessionId,
    const QString &code)
{
    const QByteArray salt = sessionId.toUtf8();
    TransferSessionKeys keys;
    keys.key = TransferCrypto::hkdfSha256(sharedSecret, salt,
        sessionInfo("tonvale transfer key", receiverKey, senderKey, code), TransferCrypto::keySize);
    // A different purpose makes these four bytes independent of the payload key, so showing the
    // code reveals nothing of that key.
    const QByteArray confirm = TransferCrypto::hkdfSha256(sharedSecret, salt,
        sessionInfo("tonvale transfer confirmation", receiverKey, senderKey, code), 4);
    // The bytes are read with the highest first on every platform; the quint8 casts prevent sign
    // extension. For example 00 0F 42 47 is 1000007, which modulo 1000000 is 7 and is shown as
    // "000007".
    const quint32 number = (quint32(quint8(confirm[0])) << 24) | (quint32(quint8(confirm[1])) << 16)
        | (quint32(quint8(confirm[2])) << 8) | quint32(quint8(confirm[3]));
    keys.confirmationCode = QStringLiteral("%1").arg(number % 1000000u, 6, 10, QLatin1Char('0'));
    return keys;
}

QByteArray TransferSessionKeys::sealPayload(const QString &code, const QByteArray &plainText) const
{
    // A nonce must not repeat under the same key, or GCM loses both secrecy and authentication.
    const QByteArray nonce = TransferCrypto::randomBytes(TransferCrypto::nonceSize);
    const QByteArray sealed = TransferCrypto::sealAes256Gcm(key, nonce, plainText, code.toUtf8());
    QJsonObject body;
    body.insert(QStringLiteral("i"), QString::fromLatin1(nonce.toBase64()));
    body.insert(QStringLiteral("data"), QString::fromLatin1(sealed.toBase64()));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray TransferSessionKeys::openPayload(const QString &code, const QByteArray &body) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the payload is not a JSON object");
    const QJsonObject object = document.object();
    const QByteArray nonce = payloadMember(object, QStringLiteral("i"));
    const QByteArray sealed = payloadMember(object, QStringLiteral("data"));
    const std::optional<QByteArray> plain
        = TransferCrypto::openAes256Gcm(key, nonce, sealed, code.toUtf8());
    // An empty plain text is a valid result, so the optional is tested and not the size.
    if (!plain)
        throw std::runtime_error("the payload does not authenticate");
    return *plain;
}
