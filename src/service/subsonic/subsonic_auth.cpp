/*
 * Builds the query parameters and login data for servers of the Subsonic family. The
 * authentication part comes from the credential, in one of three forms chosen by server kind and
 * by the legacy switch; the stream and item parts are separate lists that carry no authentication.
 * The functions keep no state of their own, and only the random salt makes two calls with equal
 * arguments differ.
 */
#include "service/subsonic/subsonic_auth.h"

#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/config/server_config.h"
#include "service/music_service.h"

namespace {

// Either pointer on the way may be null; the name is then empty, and subsonicAuthParams still
// sends "c" with that empty value.
QString clientNameOf(const ServerCredential &credential)
{
    if (credential.config && credential.config->settings)
        return credential.config->settings->clientName;
    return {};
}

} // namespace

QString hexEncodePassword(const QString &password)
{
    return QString::fromLatin1(password.toUtf8().toHex());
}

HttpQuery subsonicAuthParams(const ServerCredential &credential, MusicServerType kind)
{
    const QString client = clientNameOf(credential);
    const QString version = QString::fromLatin1(subsonicApiVersion);
    if (kind == MusicServerType::navidrome) {
        // Token and salt are a pair from the login, so no new salt is drawn here: it would not
        // match the stored token. Without a token "u", "t" and "s" are still sent, but empty.
        const auto &token = credential.navidromeToken;
        return {
            {QStringLiteral("u"), token ? token->username : QString()},
            {QStringLiteral("t"), token ? token->subsonicToken : QString()},
            {QStringLiteral("s"), token ? token->subsonicSalt : QString()},
            {QStringLiteral("f"), QStringLiteral("json")},
            {QStringLiteral("v"), version},
            {QStringLiteral("c"), client},
        };
    }
    // Drawn for the legacy form too, so both forms cost the same and look alike to a reader.
    const QString salt = randomString(6);
    HttpQuery query{
        {QStringLiteral("u"), credential.username},
        {QStringLiteral("v"), version},
        {QStringLiteral("c"), client},
    };
    // The server repeats the hash from its own copy of the password, so "s" must be the very salt
    // hashed here, appended after the password: "abc" with salt "x1y2z3" hashes "abcx1y2z3".
    if (!credential.useLegacyPassword) {
        query.append({QStringLiteral("s"), salt});
        query.append({QStringLiteral("t"), md5Hex(credential.password + salt)});
    } else {
        // The password "abc" goes out as "enc:616263". This is an encoding and hides nothing.
        query.append(
            {QStringLiteral("p"), QString(u"enc:" % hexEncodePassword(credential.password))});
    }
    return query;
}

QString subsonicMaxBitRate(AudioQuality quality)
{
    switch (quality) {
    case AudioQuality::origin:
        return QStringLiteral("0");
    case AudioQuality::high:
        return QStringLiteral("320");
    case AudioQuality::standard:
        return QStringLiteral("192");
    case AudioQuality::low:
        return QStringLiteral("128");
    case AudioQuality::higher:
        return QStringLiteral("256");
    case AudioQuality::unknown:
        break;
    }
    return QStringLiteral("192");
}

QString subsonicFormatName(AudioFormat format)
{
    switch (format) {
    case AudioFormat::mp3:
        return QStringLiteral("mp3");
    case AudioFormat::aac:
        return QStringLiteral("aac");
    case AudioFormat::opus:
        return QStringLiteral("opus");
    case AudioFormat::origin:
        break;
    }
    return QStringLiteral("raw");
}

QVariantMap subsonicLoginData(const ServerCredential &credential)
{
    return {{QStringLiteral("username"), credential.username},
        {QStringLiteral("password"), credential.password}};
}

HttpQuery subsonicStreamQuery(const QString &songId, AudioFormat format, AudioQuality quality)
{
    // Either argument alone selects "raw", but maxBitRate follows the quality only: mp3 with
    // origin gives raw and "0", mp3 with high gives mp3 and "320".
    const bool raw = quality == AudioQuality::origin || format == AudioFormat::origin;
    return {{QStringLiteral("id"), songId},
        {QStringLiteral("format"), raw ? QStringLiteral("raw") : subsonicFormatName(format)},
        {QStringLiteral("maxBitRate"), subsonicMaxBitRate(quality)},
        {QStringLiteral("estimateContentLength"), QStringLiteral("true")}};
}

QString subsonicRatingId(const ItemTarget &target)
{
    // An id that is present but empty still wins over the album's; with none of the three the
    // result is an empty string.
    return target.id.value_or(target.albumId.value_or(target.artistId.value_or(QString())));
}

HttpQuery subsonicTargetQuery(const ItemTarget &target)
{
    HttpQuery query;
    if (target.id)
        query.append({QStringLiteral("id"), *target.id});
    if (target.albumId)
        query.append({QStringLiteral("albumId"), *target.albumId});
    if (target.artistId)
        query.append({QStringLiteral("artistId"), *target.artistId});
    return query;
}
