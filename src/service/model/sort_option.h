#pragma once

#include "service/model/enums.h"

#include <QList>
#include <QString>

// One key of a list order; the first option of a list is the main key.
struct SortOption
{
    Sort sort = Sort::title;
    bool descending = false;

    bool operator==(const SortOption &) const = default;

    // The direction text of a server kind ("ASC", "Descending", ":desc"); Subsonic has none.
    QString orderText(MusicServerType type) const;
    QString toString() const;

    // A stored sort setting as the option the list operations take.
    static SortOption fromSortType(SortType type);
};

inline size_t qHash(const SortOption &option, size_t seed = 0) noexcept
{
    return qHash(option.sort, seed) ^ ::qHash(option.descending, seed);
}

// The sort field text of a key for a server kind.
QString sortFieldFor(Sort sort, MusicServerType type);

// Request parameters of a list order, per server kind. Each takes what its server can use.
struct SortParameters
{
    QString sort;
    QString order; // empty where the server kind sends no direction

    bool operator==(const SortParameters &) const = default;
};

// Subsonic: the album list type of the first option.
QString subsonicListType(const QList<SortOption> &options);
// Navidrome: the first option; album lists sort by "name" where the field says "title".
SortParameters navidromeSortParameters(const QList<SortOption> &options, bool albumList);
// Audio Station: the first option (song lists skip random options first); none when no option
// remains.
std::optional<SortParameters> audioStationSortParameters(
    const QList<SortOption> &options, bool songList);
// Audio Station cannot sort albums by play time or play count: such a list is an empty page.
bool audioStationCannotSortAlbums(const QList<SortOption> &options);
// Jellyfin and Emby: every field, then ",SortName"; the first option's direction.
SortParameters jellyfinSortParameters(const QList<SortOption> &options, MusicServerType type);
// Plex: "field:dir" of every option joined with ",".
QString plexSortText(const QList<SortOption> &options);
