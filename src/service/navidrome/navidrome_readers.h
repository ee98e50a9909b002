#pragma once

#include "service/config/server_config.h"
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
