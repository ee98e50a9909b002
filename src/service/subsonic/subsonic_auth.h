#pragma once

#include "core/http/http_request_options.h"
#include "service/model/enums.h"

#include <QString>
#include <QVariantMap>

struct ItemTarget;
struct ServerCredential;

// The API version this client speaks, sent as "v" with every request.
inline constexpr auto subsonicApiVersion = "1.15.0";

// The authentication query of one Subsonic-API request, built anew for every request: a fresh
// salt each time, so two requests never carry the same token. Subsonic servers get the token
// form (u, v, c, s, t) or, once the credential is switched to it, the legacy form (u, v, c,
// p=enc:...); Navidrome gets the Subsonic token of its login answer and asks for JSON.
// Only MusicServerType::subsonic and ::navidrome are meaningful kinds here.
HttpQuery subsonicAuthParams(const ServerCredential &credential, MusicServerType kind);

// The login body of the Subsonic family ("username", "password"): Navidrome's "auth/login".
// Holds the plain password: never log it.
QVariantMap subsonicLoginData(const ServerCredential &credential);

// The legacy "enc:" password: the hex of the password's UTF-8 bytes, two lower-case digits per
// byte (é is c3a9). That is what servers decode; hex of UTF-16 code units would turn every
// non-ASCII password into a different one.
QString hexEncodePassword(const QString &password);

// The stream parameters of the Subsonic family: "maxBitRate" in kbps ("0" for the original)
// and "format" ("raw" for the original).
QString subsonicMaxBitRate(AudioQuality quality);
QString subsonicFormatName(AudioFormat format);
// The query of "stream": id, format, maxBitRate and estimateContentLength, without the
// authentication.
HttpQuery subsonicStreamQuery(const QString &songId, AudioFormat format, AudioQuality quality);

// The item of star, unstar and setRating as "id", "albumId" and "artistId", each where given.
HttpQuery subsonicTargetQuery(const ItemTarget &target);
// The one "id" setRating takes: the song's, else the album's, else the artist's.
QString subsonicRatingId(const ItemTarget &target);
