#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// The cryptography of a device transfer: an X25519 key agreement, HKDF-SHA256 and AES-256-GCM,
// all through OpenSSL. Keys and shared secrets are raw bytes; none of them is ever logged.
namespace TransferCrypto {

constexpr int keySize = 32; // X25519 keys, the shared secret and the AES-256 key
constexpr int nonceSize = 12; // the GCM nonce
constexpr int tagSize = 16; // the GCM tag, appended to the cipher text

// A failure of the cryptographic library or an unusable key.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

struct KeyPair
{
    QByteArray privateKey;
    QByteArray publicKey;

    // A new pair from the system's secure random source.
    static KeyPair generate();
    // The pair of a given private key (32 bytes).
    static KeyPair fromPrivateKey(const QByteArray &privateKey);
};

// `count` bytes from the secure random source.
QByteArray randomBytes(int count);

// The X25519 shared secret; throws Error for a key of the wrong size or a peer key that gives
// the all-zero secret (a small-order point).
QByteArray x25519(const QByteArray &privateKey, const QByteArray &peerPublicKey);

// HKDF with SHA-256 (extract and expand); an empty salt is the hash length of zeros.
QByteArray hkdfSha256(
    const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, int length);

// AES-256-GCM: the cipher text with the 16-byte tag appended.
QByteArray sealAes256Gcm(const QByteArray &key, const QByteArray &nonce,
    const QByteArray &plainText, const QByteArray &associatedData);
// The plain text, or none when the tag does not match (altered data, wrong key or nonce).
std::optional<QByteArray> openAes256Gcm(const QByteArray &key, const QByteArray &nonce,
    const QByteArray &sealed, const QByteArray &associatedData);

} // namespace TransferCrypto
