#pragma once

#include "service/model/entities.h"
#include "service/model/results.h"
#include "service/model/xml_element.h"

#include <QJsonObject>
#include <QString>

class SubsonicSongAttributes;

// Readers of the Subsonic API's records: XML elements (the Subsonic form) and the JSON objects
// of the same API (asked for by the Navidrome client). They make no request and keep no state.

// A Subsonic "song" or "entry" element; throws ModelReadError for a number that is not one.
Song songFromSubsonic(const XmlElement &element, const QString &serverId);
// The same from the attributes of a song element that a stream reader collected.
Song songFromSubsonic(const SubsonicSongAttributes &attributes, const QString &serverId);
// A song object of a JSON Subsonic answer; throws ModelReadError for a value of the wrong
// JSON type.
Song songFromSubsonicJson(const QJsonObject &json, const QString &serverId);
// A Subsonic album element (album lists, getAlbum, search, the albums of an artist).
Album albumFromSubsonic(const XmlElement &element, const QString &serverId);
// A Subsonic artist element (index entries, getArtist, search, similar artists).
Artist artistFromSubsonic(const XmlElement &element, const QString &serverId);
// An artist object of a JSON Subsonic answer; "name" is required.
Artist artistFromSubsonicJson(const QJsonObject &json, const QString &serverId);
// The attributes of a Subsonic playlist element.
Playlist playlistFromSubsonic(const XmlElement &element, const QString &serverId);
// A Subsonic <genre songCount=".." albumCount="..">Name</genre> element.
Genre genreFromSubsonic(const XmlElement &element, const QString &serverId);
// A Subsonic internetRadioStation element.
RadioStation radioStationFromSubsonic(const XmlElement &element, const QString &serverId);
// One structured-lyrics element of an OpenSubsonic getLyricsBySongId answer.
LyricsInfo lyricsFromOpenSubsonic(const XmlElement &element, const QString &songId);
// The user element of getUser.
MSUser userFromSubsonic(const XmlElement &element);