#pragma once

#include <QString>

// The cache key of a cover address: its path, "?" and its query, with a leading "/". Scheme,
// host, port and fragment are left out, and so are the query values that carry a login or a
// client identity (Subsonic u/p/t/s/v/c/f, Audio Station _sid, Plex X-Plex-*, Jellyfin and
// Emby api_key/ApiKey/Token): the salt and token change with every session, and one cover must
// stay one entry.
QString coverCacheKey(const QString &url);
