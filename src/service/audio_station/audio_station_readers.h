#pragma once

#include "service/config/server_config.h"
#include "service/model/entities.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Readers of the JSON objects of the DiskStation web API (Audio Station's song, album, artist,
// playlist, folder and genre objects, the login answer). They throw ModelReadError when a
// member the record needs is of the wrong kind; members with a default never fail.
//
// The web API names albums and artists instead of numbering them: their ids are digests of the
// names, so songs, albums and artists of one server link up by id.

// The id of an album: md5 of its album artist, U+001F and its name. The name alone would merge
// two albums called "Greatest Hits" by different artists.
QString audioStationAlbumId(const QString &albumArtist, const QString &album);

// The session record of a login answer's "data": "sid" is required; the device token comes as
// "did" or (DSM 7) as "device_id".
AudioStationToken audioStationTokenFromLogin(const QJsonObject &data);

// A song object. `position` is the song's place in the whole list (request offset + index): it
// becomes the creation time (minutes after 1 January 1970, local time), since the web API has
// no date added and a list ordered by creation time must keep the server's order.
Song songFromAudioStation(const QJsonObject &json, qint64 position, const QString &serverId);
Album albumFromAudioStation(const QJsonObject &json, const QString &serverId);
Artist artistFromAudioStation(const QJsonObject &json, const QString &serverId);
// `owner` is the current user name: the web API lists only what that user may see.
Playlist playlistFromAudioStation(
    const QJsonObject &json, const QString &owner, const QString &serverId);
// `markPersonal`: a personal folder gets " (home)" after its title (the top level asks for it).
MediaFolder folderFromAudioStation(
    const QJsonObject &json, bool markPersonal, const QString &serverId);
Genre genreFromAudioStation(const QJsonObject &json, const QString &serverId);

// The cookie text kept after a login: of each set-cookie value (in the order received) the part
// before the first ";" followed by ";", joined without blanks. Qt hands several set-cookie
// headers over as one value with line feeds between them. A cookie holding a control character
// (a CR or LF would start a header of its own when sent back) is refused and left out. None
// when there is no cookie at all.
std::optional<QString> audioStationCookieText(const QList<QByteArray> &setCookieValues);
