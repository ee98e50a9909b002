#pragma once

#include "core/http/http_request_options.h"
#include "service/model/sort_option.h"

#include <optional>

// The query parameters of Plex library requests, as the server's media queries take them.

// "X-Plex-Container-Start" and "X-Plex-Container-Size".
HttpQuery plexPaging(qint64 start, qint64 size);
// The flags of the section, artist and folder lists.
HttpQuery plexCommonListFlags();
// The include flags of one item's metadata: twelve for a song, fourteen for an album or artist.
HttpQuery plexIncludeFlags(bool albumOrArtist);
// The "sort" value: each option's field, ":desc" when descending; no options means the newest
// first.
QString plexSortParameter(const QList<SortOption> &options);
// The rating, favourite and keyword filters; a favourite is an item rated 10 and wins over a
// rating given with it.
HttpQuery plexListFilters(
    std::optional<int> rating, std::optional<bool> starred, std::optional<QString> keyword);
void appendIfGiven(HttpQuery &query, const QString &key, const std::optional<QString> &value);

// One list request of a section's items: "type", the sort when there is one, the common
// flags, the paging, then the filters.
struct PlexListRequest
{
    static constexpr auto artistType = "8";
    static constexpr auto albumType = "9";
    static constexpr auto trackType = "10";

    const char *type = trackType;
    std::optional<QString> sort;
    HttpQuery filters;

    HttpQuery query(qint64 start, qint64 size) const;
};
