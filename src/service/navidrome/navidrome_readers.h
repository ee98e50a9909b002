#pragma once

#include "service/config/server_config.h"
#include "service/model/entities.h"
#include "service/model/results.h"
#include "service/model/structured_lyrics.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The LRC text of a song's "lyrics" member: Navidrome keeps the structured lyrics as a JSON text
// (a list of entries, each with a "line" list). Only the first entry is used. An absent, empty
// or empty-list member gives none; a text that is not such a list (old servers stored plain
// lyrics) comes back unchanged.
std::optional<QString> navidromeLyricsToLrc(const std::optional<QString> &lyrics);

// An ISO-8601 date-time in UTC: a value with a UTC mark or an offset keeps its instant, a local
// time is converted. None when the text does not parse.
std::optional<QDateTime> parseUtcDateTime(const std::optional<QString> &text);

// The login answer of "auth/login". All seven members must be there with their JSON kinds;
// throws ModelReadError otherwise. (The stored form is read leniently by NavidromeToken::fromJson:
// its secrets live in the keychain and are blank there.)
NavidromeToken navidromeTokenFromLogin(const QJsonObject &json);

// --- Objects of the native API ---

// A song object of Navidrome's native API (songs, playlist tracks). Objects with a
// "participants" member go to songFromNavidromeParticipants. Throws ModelReadError when a
// required member is missing or of the wrong JSON type.
Song songFromNavidrome(const QJsonObject &json, const QString &serverId);
Song songFromNavidromeParticipants(const QJsonObject &json, const QString &serverId);
// An album object of Navidrome's native API; objects with "participants" go to
// albumFromNavidromeParticipants. Throws ModelReadError like the song reader.
Album albumFromNavidrome(const QJsonObject &json, const QString &serverId);
Album albumFromNavidromeParticipants(const QJsonObject &json, const QString &serverId);
// Reads an artist object of Navidrome's native API; throws ModelReadError when a required
// member is missing or of the wrong JSON type.
Artist artistFromNavidrome(const QJsonObject &json, const QString &serverId);
// A playlist object of Navidrome's native API; throws ModelReadError.
Playlist playlistFromNavidrome(const QJsonObject &json, const QString &serverId);
// A genre object of a JSON Subsonic answer ("value", "songCount", "albumCount").
Genre genreFromNavidrome(const QJsonObject &json, const QString &serverId);
// A radio object of Navidrome's native API; throws ModelReadError.
RadioStation radioStationFromNavidrome(const QJsonObject &json, const QString &serverId);
// One structured-lyrics entry of a Navidrome song's "lyrics" list; throws ModelReadError.
LyricsInfo lyricsFromNavidrome(
    const QJsonObject &json, const QString &artist, const QString &songId, const QString &title);
