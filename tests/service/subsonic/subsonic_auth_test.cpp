/*
 * Checks how a password becomes hexadecimal text and which query parameters subsonicAuthParams
 * builds from a credential. A Subsonic credential gives a salted token, or a hex password when
 * useLegacyPassword is set, and a Navidrome one gives the salt and token stored with the login.
 * The helpers reduce a query to single values and an ordered key list, so the tests fix the order
 * of the parameters too.
 */
#include "core/util/utils.h"
#include "service/config/server_config.h"
#include "service/subsonic/subsonic_auth.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Returns the first match. The marker for an absent key keeps it apart from a key that is present
// with an empty value.
QString valueOf(const HttpQuery &query, const QString &key)
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return QStringLiteral("<absent>");
}

QStringList keysOf(const HttpQuery &query)
{
    QStringList keys;
    for (const auto &entry : query)
        keys.append(entry.first);
    return keys;
}

} // namespace

TEST(HexEncodePassword, WritesTwoDigitsPerUtf8Byte)
{
    // The tab gives 09, so a leading zero is kept, and é gives c3a9 because its two UTF-8 bytes
    // are encoded one by one.
    const struct
    {
        QString password;
        QString hex;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("616263")},
        {QString::fromUtf8("é"), QStringLiteral("c3a9")},
        {QString::fromUtf8("中"), QStringLiteral("e4b8ad")},
        {QStringLiteral("\t"), QStringLiteral("09")},
        {QString::fromUtf8("pässwort"), QStringLiteral("70c3a47373776f7274")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hexEncodePassword(c.password), c.hex) << c.password.toStdString();
}

TEST(SubsonicAuthParams, TokenFormCarriesSaltAndTokenAndNoPassword)
{
    ServerCredential credential;
    credential.username = QStringLiteral("joe");
    credential.password = QStringLiteral("hunter2");
    const HttpQuery query = subsonicAuthParams(credential, MusicServerType::subsonic);
    EXPECT_EQ(keysOf(query), (QStringList{"u", "v", "c", "s", "t"}));
    EXPECT_EQ(valueOf(query, "u"), "joe");
    EXPECT_EQ(valueOf(query, "v"), "1.15.0");
    const QString salt = valueOf(query, "s");
    EXPECT_EQ(salt.size(), 6);
    // isLetterOrNumber also accepts letters outside ASCII, hence the second bound.
    for (QChar ch : salt)
        EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128);
    // The salt differs per call, so the expected token is recomputed from the salt in the query:
    // MD5 of the password followed by the salt.
    EXPECT_EQ(valueOf(query, "t"), md5Hex(QString(u"hunter2" % salt)));
}

TEST(SubsonicAuthParams, LegacyFormCarriesHexPasswordOnly)
{
    ServerCredential credential;
    credential.username = QStringLiteral("joe");
    credential.password = QString::fromUtf8("pä");
    credential.useLegacyPassword = true;
    const HttpQuery query = subsonicAuthParams(credential, MusicServerType::subsonic);
    EXPECT_EQ(keysOf(query), (QStringList{"u", "v", "c", "p"}));
    // "p" is 70 and "ä" is c3a4 in UTF-8, written after the "enc:" prefix.
    EXPECT_EQ(valueOf(query, "p"), "enc:70c3a4");
}

TEST(SubsonicAuthParams, EveryRequestGetsAFreshSalt)
{
    ServerCredential credential;
    credential.username = QStringLiteral("joe");
    credential.password = QStringLiteral("pw");
    // A set drops duplicates, so a size of 20 after 20 calls means no salt came twice.
    QSet<QString> salts;
    for (int i = 0; i < 20; ++i)
        salts.insert(valueOf(subsonicAuthParams(credential, MusicServerType::subsonic), "s"));
    EXPECT_EQ(salts.size(), 20);
}

TEST(SubsonicAuthParams, NavidromeFormUsesTheLoginTokenAndAsksForJson)
{
    ServerCredential credential;
    credential.username = QStringLiteral("joe");
    // Before a login token exists the parameter is still sent, with an empty value.
    EXPECT_EQ(valueOf(subsonicAuthParams(credential, MusicServerType::navidrome), "t"), "");
    NavidromeToken token;
    token.username = QStringLiteral("nd-joe");
    token.subsonicSalt = QStringLiteral("salt42");
    token.subsonicToken = QStringLiteral("tok");
    credential.navidromeToken = token;
    const HttpQuery query = subsonicAuthParams(credential, MusicServerType::navidrome);
    EXPECT_EQ(keysOf(query), (QStringList{"u", "t", "s", "f", "v", "c"}));
    // The user name stored with the token wins over the credential's own "joe".
    EXPECT_EQ(valueOf(query, "u"), "nd-joe");
    EXPECT_EQ(valueOf(query, "t"), "tok");
    EXPECT_EQ(valueOf(query, "s"), "salt42");
    EXPECT_EQ(valueOf(query, "f"), "json");
}
