/*
 * Wraps OpenSSL's EVP interface for X25519, HKDF with SHA-256 and AES-256-GCM, plus random bytes,
 * with raw keys and data in QByteArray. The functions share no state: each makes its own context,
 * and the owning pointers free it on return and on a throw. Wrong key sizes and failed OpenSSL
 * steps throw Error. openAes256Gcm answers none instead when the message itself does not fit or
 * does not verify.
 */
#include "tools/transfer/transfer_crypto.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// These deleters let the owning pointers free OpenSSL objects on every way out, including the
// throws of sslCheck.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TransferPkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using TransferPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using TransferCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const auto *sslBytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}
// data() detaches the array first, so writing through this pointer cannot change another
// QByteArray that shares the bytes.
auto *sslBytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// OpenSSL takes the cipher key and nonce as bare pointers without a length, so a short array would
// be read past its end.
void requireKeySize(const QByteArray &data, int size, const char *what)
{
    if (data.size() != size)
        throw TransferCrypto::Error(QStringLiteral("%1 has %2 bytes, not %3")
                                        .arg(QLatin1String(what))
                                        .arg(data.size())
                                        .arg(size));
}

// EVP calls report failure as 0 or as a negative number, so testing for 0 alone would let some
// failures pass.
void sslCheck(int result, const char *step)
{
    if (result <= 0)
        throw TransferCrypto::Error(QStringLiteral("OpenSSL failed: ") + QLatin1String(step));
}

QByteArray rawX25519PublicKey(EVP_PKEY *key)
{
    QByteArray out(TransferCrypto::keySize, '\0');
    // Goes in as the size of the buffer and comes back as the number of bytes written.
    size_t length = out.size();
    sslCheck(EVP_PKEY_get_raw_public_key(key, sslBytes(out), &length), "public key");
    out.resize(int(length));
    return out;
}

} // namespace

TransferCrypto::KeyPair TransferCrypto::KeyPair::generate()
{
    TransferPkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    if (!ctx)
        throw Error(QStringLiteral("OpenSSL failed: key context"));
    sslCheck(EVP_PKEY_keygen_init(ctx.get()), "keygen init");
    EVP_PKEY *raw = nullptr;
    sslCheck(EVP_PKEY_keygen(ctx.get(), &raw), "keygen");
    // Owned at once, so the key is freed if one of the exports below throws.
    TransferPkey key(raw);
    KeyPair pair;
    pair.privateKey = QByteArray(keySize, '\0');
    size_t length = keySize;
    sslCheck(
        EVP_PKEY_get_raw_private_key(key.get(), sslBytes(pair.privateKey), &length), "private key");
    pair.publicKey = rawX25519PublicKey(key.get());
    return pair;
}

// The public half is computed from the private one, so the same private key gives the same pair
// each time.
TransferCrypto::KeyPair TransferCrypto::KeyPair::fromPrivateKey(const QByteArray &privateKey)
{
    requireKeySize(privateKey, keySize, "private key");
    TransferPkey key(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_X25519, nullptr, sslBytes(privateKey), privateKey.size()));
    if (!key)
        throw Error(QStringLiteral("OpenSSL failed: private key"));
    return KeyPair{privateKey, rawX25519PublicKey(key.get())};
}

// A failure throws, so the zero filling is never handed out as random bytes.
QByteArray TransferCrypto::randomBytes(int count)
{
    QByteArray out(count, '\0');
    sslCheck(RAND_bytes(sslBytes(out), count), "random bytes");
    return out;
}

// Both ends reach the same secret, each from its own private key and the other's public key.
QByteArray TransferCrypto::x25519(const QByteArray &privateKey, const QByteArray &peerPublicKey)
{
    requireKeySize(privateKey, keySize, "private key");
    requireKeySize(peerPublicKey, keySize, "peer key");
    TransferPkey own(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_X25519, nullptr, sslBytes(privateKey), privateKey.size()));
    TransferPkey peer(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_X25519, nullptr, sslBytes(peerPublicKey), peerPublicKey.size()));
    if (!own || !peer)
        throw Error(QStringLiteral("OpenSSL failed: key"));
    TransferPkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    if (!ctx)
        throw Error(QStringLiteral("OpenSSL failed: derive context"));
    sslCheck(EVP_PKEY_derive_init(ctx.get()), "derive init");
    sslCheck(EVP_PKEY_derive_set_peer(ctx.get(), peer.get()), "peer key");
    // The first derive call has no buffer and only asks for the size; the second one fills it.
    size_t length = 0;
    sslCheck(EVP_PKEY_derive(ctx.get(), nullptr, &length), "derive size");
    QByteArray secret(int(length), '\0');
    // OpenSSL refuses the all-zero result of a small-order peer key here.
    sslCheck(EVP_PKEY_derive(ctx.get(), sslBytes(secret), &length), "derive");
    secret.resize(int(length));
    // Tests the result itself as well: an all-zero secret would not depend on the private key, so
    // anyone could know it.
    if (secret == QByteArray(secret.size(), '\0'))
        throw Error(QStringLiteral("peer key gives no shared secret"));
    return secret;
}

// Extracts and expands in one derive call. Equal inputs give equal bytes, so two ends agree only
// if key, salt, info and length all match. HKDF with SHA-256 yields at most 255 * 32 = 8160 bytes;
// a longer request fails and throws.
QByteArray TransferCrypto::hkdfSha256(
    const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, int length)
{
    TransferPkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    if (!ctx)
        throw Error(QStringLiteral("OpenSSL failed: HKDF context"));
    sslCheck(EVP_PKEY_derive_init(ctx.get()), "HKDF init");
    sslCheck(EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()), "HKDF hash");
    // HKDF treats a missing salt as a block of zeros, so leaving an empty one out does not change
    // the result.
    if (!salt.isEmpty())
        sslCheck(EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), sslBytes(salt), salt.size()), "HKDF salt");
    sslCheck(
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), sslBytes(inputKey), inputKey.size()), "HKDF key");
    if (!info.isEmpty())
        sslCheck(EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), sslBytes(info), info.size()), "HKDF info");
    QByteArray out(length, '\0');
    size_t outLength = out.size();
    sslCheck(EVP_PKEY_derive(ctx.get(), sslBytes(out), &outLength), "HKDF derive");
    out.resize(int(outLength));
    return out;
}

// Returns the cipher text with the tag behind it, the layout openAes256Gcm splits again; 5 bytes
// of text give 5 + tagSize. The nonce is not part of the result, and one nonce must not serve
// twice under the same key. The associated data is covered by the tag but not included, so the
// opener has to supply it.
QByteArray TransferCrypto::sealAes256Gcm(const QByteArray &key, const QByteArray &nonce,
    const QByteArray &plainText, const QByteArray &associatedData)
{
    requireKeySize(key, keySize, "key");
    requireKeySize(nonce, nonceSize, "nonce");
    TransferCipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw Error(QStringLiteral("OpenSSL failed: cipher context"));
    // The cipher is chosen first without key or nonce, because the nonce length must be set before
    // the nonce is read.
    sslCheck(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
    sslCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr), "nonce");
    sslCheck(
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, sslBytes(key), sslBytes(nonce)), "key");
    int length = 0;
    // A null output pointer marks the input as associated data, which has to go in before the
    // text.
    if (!associatedData.isEmpty())
        sslCheck(EVP_EncryptUpdate(
                     ctx.get(), nullptr, &length, sslBytes(associatedData), associatedData.size()),
            "associated data");
    QByteArray out(plainText.size() + tagSize, '\0');
    // Kept apart from `length`, which holds the size of the associated data at this point; with an
    // empty text `written` must stay 0 so that the tag lands at the start.
    int written = 0;
    if (!plainText.isEmpty()) {
        sslCheck(EVP_EncryptUpdate(
                     ctx.get(), sslBytes(out), &length, sslBytes(plainText), plainText.size()),
            "encrypt");
        written = length;
    }
    // Adds no bytes in this mode but completes the tag, which can be read only afterwards.
    sslCheck(EVP_EncryptFinal_ex(ctx.get(), sslBytes(out) + written, &length), "final");
    written += length;
    sslCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, sslBytes(out) + written),
        "tag");
    out.resize(written + tagSize);
    return out;
}

// A key of the wrong size is the caller's mistake and throws. A wrong nonce size or a text shorter
// than a tag belongs to the message and gives none.
std::optional<QByteArray> TransferCrypto::openAes256Gcm(const QByteArray &key,
    const QByteArray &nonce, const QByteArray &sealed, const QByteArray &associatedData)
{
    requireKeySize(key, keySize, "key");
    if (nonce.size() != nonceSize || sealed.size() < tagSize)
        return std::nullopt;
    TransferCipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw Error(QStringLiteral("OpenSSL failed: cipher context"));
    sslCheck(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
    sslCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr), "nonce");
    sslCheck(
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, sslBytes(key), sslBytes(nonce)), "key");
    int length = 0;
    if (!associatedData.isEmpty())
        sslCheck(EVP_DecryptUpdate(
                     ctx.get(), nullptr, &length, sslBytes(associatedData), associatedData.size()),
            "associated data");
    // A sealed text of exactly tagSize bytes gives 0 here and opens to an empty array, which is
    // not the same as none.
    const int cipherSize = sealed.size() - tagSize;
    QByteArray out(cipherSize, '\0');
    int written = 0;
    if (cipherSize > 0) {
        sslCheck(EVP_DecryptUpdate(ctx.get(), sslBytes(out), &length, sslBytes(sealed), cipherSize),
            "decrypt");
        written = length;
    }
    // A copy of its own, since the control call takes a writable pointer. The tag must be set
    // before the final step, which compares it.
    QByteArray tag = sealed.right(tagSize);
    sslCheck(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, sslBytes(tag)), "tag");
    // Not passed to sslCheck, because a mismatch is an ordinary outcome: another key, nonce,
    // associated data or altered text. The bytes already decrypted into `out` are unverified until
    // this succeeds and are dropped otherwise.
    if (EVP_DecryptFinal_ex(ctx.get(), sslBytes(out) + written, &length) <= 0)
        return std::nullopt;
    out.resize(written + length);
    return out;
}
