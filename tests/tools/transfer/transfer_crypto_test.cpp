/*
 * Checks X25519, HKDF-SHA256 and AES-256-GCM against published vectors, then the session keys
 * derived from them. The fixed vectors come first, so a failure there explains one in the later
 * tests, which use random keys and can compare only the two sides with each other. The session
 * test runs the whole path: each side combines its own private key with the other's public key,
 * derives a key and confirmation code, and one seals what the other opens. Refusals are tested at
 * both levels: the raw GCM call gives a false result, while the payload call throws.
 */
#include "tools/transfer/transfer_crypto.h"
#include "tools/transfer/transfer_session_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a typing error in a vector shows up as a
// shorter or different array and not as an error here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// RFC 7748, section 6.1.
const QByteArray kAlicePrivate
    = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
// Serves twice: as the expected result of deriving from the private key, and as the peer key in
// Bob's half of the exchange.
const QByteArray kAlicePublic
    = hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const QByteArray kBobPrivate
    = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const QByteArray kBobPublic
    = hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
const QByteArray kShared = hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

} // namespace

TEST(TransferCryptoTest, X25519MatchesRfc7748)
{
    // Both sides are compared as hex so that a failure prints readable digits and not raw bytes.
    EXPECT_EQ(TransferCrypto::KeyPair::fromPrivateKey(kAlicePrivate).publicKey.toHex(),
        kAlicePublic.toHex());
    EXPECT_EQ(
        TransferCrypto::KeyPair::fromPrivateKey(kBobPrivate).publicKey.toHex(), kBobPublic.toHex());
    // The exchange has to be symmetric: Alice's private key with Bob's public key gives the same
    // secret as the reverse.
    EXPECT_EQ(TransferCrypto::x25519(kAlicePrivate, kBobPublic).toHex(), kShared.toHex());
    EXPECT_EQ(TransferCrypto::x25519(kBobPrivate, kAlicePublic).toHex(), kShared.toHex());
}

TEST(TransferCryptoTest, X25519RefusesSmallOrderAndMisSizedKeys)
{
    // The all-zero point and the point of order 1 give the all-zero secret.
    for (const QByteArray &peer : {QByteArray(32, '\0'),
             hex("0100000000000000000000000000000000000000000000000000000000000000")}) {
        // X25519 clamps the private key to a multiple of 8, which takes these points to zero
        // whatever the key is. Such a secret would not depend on the private key, so it must not
        // be returned.
        EXPECT_THROW(TransferCrypto::x25519(kAlicePrivate, peer), TransferCrypto::Error);
    }
    // One byte short of the 32 a key needs; the next line does the same to the private key, with
    // 16 bytes.
    EXPECT_THROW(TransferCrypto::x25519(kAlicePrivate, kBobPublic.left(31)), TransferCrypto::Error);
    EXPECT_THROW(TransferCrypto::x25519(kAlicePrivate.left(16), kBobPublic), TransferCrypto::Error);
}

TEST(TransferCryptoTest, HkdfMatchesRfc5869)
{
    struct Case
    {
        const char *name;
        QByteArray ikm, salt, info;
        // Output length in bytes, not in hex digits.
        int length;
        QByteArray okm;
    };
    // 42 bytes take two SHA-256 blocks, 32 from the first and 10 from the second, so both the
    // chaining and the final cut are covered. Adjacent literals are joined before hex() reads
    // them, so a split inside a byte does no harm.
    const Case cases[] = {
        {"test case 1", QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"),
            hex("f0f1f2f3f4f5f6f7f8f9"), 42,
            hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185"
                "865")},
        {"test case 3 (no salt, no info)", QByteArray(22, '\x0b'), QByteArray(), QByteArray(), 42,
            hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a9"
                "6c8")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            TransferCrypto::hkdfSha256(c.ikm, c.salt, c.info, c.length).toHex(), c.okm.toHex())
            << c.name;
    }
}

// The vectors of McGrew and Viega's GCM paper, AES-256.
TEST(TransferCryptoTest, GcmMatchesThePublishedVectors)
{
    struct Case
    {
        const char *name;
        // Ciphertext and tag are kept apart as they are published; the loop joins them to match
        // the sealed form.
        QByteArray key, nonce, plain, aad, cipher, tag;
    };
    // Case 16 has 60 bytes of text and 20 of associated data. Neither is a multiple of the 16-byte
    // block, so the padding of a partial last block is covered as well.
    const Case cases[] = {
        {"test case 13 (empty)", QByteArray(32, '\0'), QByteArray(12, '\0'), QByteArray(),
            QByteArray(), QByteArray(), hex("530f8afbc74536b9a963b4f1c4cb738b")},
        {"test case 16", hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"),
            hex("cafebabefacedbaddecaf888"),
            hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532"
                "fcf0e2449a6b525b16aedf5aa0de657ba637b39"),
            hex("feedfacedeadbeeffeedfacedeadbeefabaddad2"),
            hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da"
                "7b08b1056828838c5f61e6393ba7a0abcc9f662"),
            hex("76fc6ece0f4e1768cddf8853bb2d551b")},
    };
    for (const Case &c : cases) {
        const QByteArray sealed = TransferCrypto::sealAes256Gcm(c.key, c.nonce, c.plain, c.aad);
        // The sealed form is the ciphertext followed by the 16-byte tag. For the empty text of
        // case 13 that leaves the tag alone.
        EXPECT_EQ(sealed.toHex(), QByteArray(c.cipher + c.tag).toHex()) << c.name;
        EXPECT_EQ(TransferCrypto::openAes256Gcm(c.key, c.nonce, sealed, c.aad), c.plain) << c.name;
    }
}

TEST(TransferCryptoTest, GcmRefusesEveryAlteration)
{
    const QByteArray key = TransferCrypto::randomBytes(32);
    const QByteArray nonce = TransferCrypto::randomBytes(12);
    const QByteArray sealed = TransferCrypto::sealAes256Gcm(key, nonce, "servers", "code-a");
    // Opening the unaltered data comes first: without it, a function that refused everything would
    // pass all the checks below.
    ASSERT_EQ(TransferCrypto::openAes256Gcm(key, nonce, sealed, "code-a"), QByteArray("servers"));
    // "servers" has 7 bytes and the tag 16, so 23 positions are tried, in the ciphertext and in
    // the tag.
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray flipped = sealed;
        // A single changed bit is enough. The copy is taken afresh each round, so only one byte is
        // wrong at a time.
        flipped[i] = char(flipped[i] ^ 0x01);
        EXPECT_FALSE(TransferCrypto::openAes256Gcm(key, nonce, flipped, "code-a")) << "byte " << i;
    }
    // The associated data is not part of the sealed bytes, yet a different value must fail: this
    // ties a text to its code.
    EXPECT_FALSE(TransferCrypto::openAes256Gcm(key, nonce, sealed, "code-b"));
    EXPECT_FALSE(
        TransferCrypto::openAes256Gcm(TransferCrypto::randomBytes(32), nonce, sealed, "code-a"));
    // 15 bytes cannot hold even a whole tag, so the length has to be checked before the tag is
    // split off.
    EXPECT_FALSE(TransferCrypto::openAes256Gcm(key, nonce, sealed.left(15), "code-a"));
}

TEST(TransferCryptoTest, BothSidesDeriveTheSameKeyAndCodeOnlyFromTheSameKeys)
{
    const auto receiver = TransferCrypto::KeyPair::generate();
    const auto sender = TransferCrypto::KeyPair::generate();
    const QString code = QStringLiteral("0f8c3b1e-2a4d-4c6e-9f10-123456789abc");
    // Only the key exchange differs between the sides. The public keys go in as receiver then
    // sender on both, since swapping them on one side would change the input of the derivation.
    const auto atReceiver
        = TransferSessionKeys::derive(TransferCrypto::x25519(receiver.privateKey, sender.publicKey),
            receiver.publicKey, sender.publicKey, QStringLiteral("session"), code);
    const auto atSender
        = TransferSessionKeys::derive(TransferCrypto::x25519(sender.privateKey, receiver.publicKey),
            receiver.publicKey, sender.publicKey, QStringLiteral("session"), code);
    EXPECT_EQ(atReceiver.key, atSender.key);
    ASSERT_EQ(atReceiver.confirmationCode, atSender.confirmationCode);
    // The code is text, so a number such as 42 has to arrive padded, as 000042.
    EXPECT_EQ(atReceiver.confirmationCode.size(), 6);
    EXPECT_TRUE(atReceiver.confirmationCode.toInt() >= 0);

    // A key put in between: the receiver derives from the intruder's key, the sender from
    // its own, and the two screens show other digits.
    const auto intruder = TransferCrypto::KeyPair::generate();
    const auto intruded = TransferSessionKeys::derive(
        TransferCrypto::x25519(receiver.privateKey, intruder.publicKey), receiver.publicKey,
        intruder.publicKey, QStringLiteral("session"), code);
    // Only the long keys are compared, because two six-digit codes can coincide by chance and
    // would make the test fail now and then.
    EXPECT_NE(intruded.key, atSender.key);

    const QByteArray body = atSender.sealPayload(code, "{\"servers\":[]}");
    EXPECT_EQ(atReceiver.openPayload(code, body), QByteArray("{\"servers\":[]}"));
    // Right key, wrong code; the next line has the right code and the wrong key. Either one alone
    // must stop the payload from opening.
    EXPECT_THROW(atReceiver.openPayload(QStringLiteral("another-code"), body), std::runtime_error);
    EXPECT_THROW(intruded.openPayload(code, body), std::runtime_error);
    // Two seals of the same text differ (a fresh nonce each time).
    EXPECT_NE(atSender.sealPayload(code, "x"), atSender.sealPayload(code, "x"));
}

TEST(TransferCryptoTest, MalformedPayloadBodiesAreRefused)
{
    const auto keys
        = TransferSessionKeys{TransferCrypto::randomBytes(32), QStringLiteral("000000")};
    // Each body gets a step further than simpler ones: no JSON, no object, missing members, a
    // number for text, and text that is not base64. The last has a 12-byte nonce, but its 3 bytes
    // of data are shorter than a tag.
    for (const QByteArray &body : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{}"),
             QByteArray(R"({"i":"AAAA"})"), QByteArray(R"({"i":1,"data":"AAAA"})"),
             QByteArray(R"({"i":"***","data":"AAAA"})"),
             QByteArray(R"({"i":"AAAAAAAAAAAAAAAA","data":"AAAA"})")}) {
        EXPECT_THROW(keys.openPayload(QStringLiteral("c"), body), std::runtime_error)
            << body.constData();
    }
}
