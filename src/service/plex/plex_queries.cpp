/*
 * Builds the query parameters that Plex list and metadata requests carry. PlexListRequest::query
 * puts a whole list query together by appending the common flags, the paging and its stored
 * filters to its own type and sort. The filters are prepared beforehand, and the other builders
 * return a fresh query without keeping state.
 */
#include "service/plex/plex_queries.h"

namespace {

const QString one = QStringLiteral("1");

// Gives each name the shared value "1", in the order listed, so a flag left out of the list is
// simply not sent.
HttpQuery flags(std::initializer_list<const char *> names)
{
    HttpQuery query;
    for (const char *name : names)
        query.append({QString::fromLatin1(name), one});
    return query;
}

} // namespace

HttpQuery plexPaging(qint64 start, qint64 size)
{
    return {{QStringLiteral("X-Plex-Container-Start"), QString::number(start)},
        {QStringLiteral("X-Plex-Container-Size"), QString::number(size)}};
}

HttpQuery plexCommonListFlags()
{
    return flags({"includeAdvanced", "includeCollections", "includeExternalMedia"});
}

HttpQuery plexIncludeFlags(bool albumOrArtist)
{
    HttpQuery query
        = flags({"includeConcerts", "includeExtras", "includeOnDeck", "includePopularLeaves",
            "includePreferences", "includeChapters", "includeStations", "includeMarkers",
            "includeExternalMedia", "asyncAugmentMetadata", "includeRelated", "checkFiles"});
    if (albumOrArtist)
        query += flags({"asyncRefreshAnalysis", "asyncRefreshLocalMediaAgent"});
    return query;
}

QString plexSortParameter(const QList<SortOption> &options)
{
    // An empty list is replaced by one descending recentAdd option before the text is built.
    return plexSortText(options.isEmpty() ? QList<SortOption>{{Sort::recentAdd, true}} : options);
}

HttpQuery plexListFilters(
    std::optional<int> rating, std::optional<bool> starred, std::optional<QString> keyword)
{
    HttpQuery query;
    // A starred value of false counts like none, so a rating of 6 then gives userRating=6; with
    // true it gives 10.
    if (starred.value_or(false))
        query.append({QStringLiteral("userRating"), QStringLiteral("10")});
    else if (rating)
        query.append({QStringLiteral("userRating"), QString::number(*rating)});
    appendIfGiven(query, QStringLiteral("title"), keyword);
    return query;
}

void appendIfGiven(HttpQuery &query, const QString &key, const std::optional<QString> &value)
{
    // A present but empty text is still appended; only an absent value leaves the key out.
    if (value)
        query.append({key, *value});
}

HttpQuery PlexListRequest::query(qint64 start, qint64 size) const
{
    HttpQuery query{{QStringLiteral("type"), QString::fromLatin1(type)}};
    if (sort)
        query.append({QStringLiteral("sort"), *sort});
    query += plexCommonListFlags();
    query += plexPaging(start, size);
    query += filters;
    return query;
}
