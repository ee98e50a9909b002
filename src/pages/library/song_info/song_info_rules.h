#pragma once

#include "service/model/song_record.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The pure rules of the song details page.
namespace SongInfoRules {
// "mm:ss" of whole seconds; the minutes are at least two digits and not capped (3725 → 62:05).
QString formatDuration(qint64 seconds);
// A "pattern,replacement" setting: split at the first comma not preceded by a backslash, "\,"
// standing for a comma in both parts; without such a comma the whole text is the pattern.
std::pair<QString, QString> splitPathReplacement(const QString &text);
// The outside detail page of a song path: the configured address with "target" = "detail" and
// "path" = the path after the replacement (the first plain-text occurrence), other query
// parameters kept. Every value is fully percent-encoded, so "#", "&" or "+" in a path stay in
// it. None when the address is blank.
std::optional<QUrl> detailLink(
    const QString &address, const std::optional<QString> &replacement, const QString &path);
// The song's copy in the song cache, named as the cache names it: the row key's file name and
// the song's suffix, else the transcode format's suffix; none when neither file exists.
std::optional<QString> cachedPath(
    const QString &cacheDirectory, const SongRecord &song, const QString &transcodeSuffix);
} // namespace SongInfoRules
