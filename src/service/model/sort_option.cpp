/*
 * Translates the program's sort keys and directions into the words each server kind expects. The
 * field table in sortFieldFor and the switch in orderText hold those words, and the functions for
 * the single server kinds combine them into request parameters. They differ in how much of the
 * option list they use: Subsonic and Navidrome take the first option, Audio Station the first
 * usable one, Jellyfin, Emby and Plex the fields of the whole list.
 */
#include "service/model/sort_option.h"

QString sortFieldFor(Sort sort, MusicServerType type)
{
    struct Row
    {
        const char *subsonic;
        const char *navidrome;
        const char *jellyfin;
        const char *audioStation;
        const char *plex;
    };
    // Indexed by Sort. Subsonic list types carry their own order and are the ones
    // getAlbumList2 takes: keys it cannot sort by (an album's own title, its track numbers, its
    // id) take the list by name, and star time the starred list. Plex has no field for the
    // artist of a track list: sort by the artist's sort title, which every Plex music item
    // carries. Plex keeps the user's own rating in "userRating" ("ratingCount" counts listeners
    // elsewhere) and the play count in "viewCount".
    static constexpr Row rows[] = {
        {"random", "random", "Random", "random", "random"},
        {"newest", "createdAt", "DateCreated", "time", "addedAt"},
        {"newest", "minYear", "PremiereDate,ProductionYear", "year", "year"},
        {"recent", "play_date", "DatePlayed", "name", "lastViewedAt"},
        {"frequent", "play_count", "PlayCount", "name", "viewCount"},
        {"alphabeticalByName", "title", "SortName", "title", "titleSort"},
        {"alphabeticalByName", "album", "Album", "album", "album.titleSort"},
        {"alphabeticalByArtist", "albumArtist", "Artist", "display_artist", "artist.titleSort"},
        {"highest", "rating", "CommunityRating", "avg_rating", "userRating"},
        {"starred", "starredAt", "SortName", "name", "lastRatedAt"},
        {"alphabeticalByName", "id", "SortName", "id", "id"},
        {"alphabeticalByName", "album", "ParentIndexNumber,IndexNumber,SortName", "track", "index"},
    };
    // This compares only the number of rows with the enumeration. The rows must also stand in the
    // order of Sort, or a key would silently take the fields of another.
    static_assert(std::size(rows) == size_t(enumCount<Sort>()));
    const Row &row = rows[size_t(sort)];
    switch (type) {
    case MusicServerType::subsonic:
        return QString::fromLatin1(row.subsonic);
    case MusicServerType::navidrome:
        return QString::fromLatin1(row.navidrome);
    case MusicServerType::jellyfin:
    // Emby shares the Jellyfin column, so a change there reaches both kinds.
    case MusicServerType::emby:
        return QString::fromLatin1(row.jellyfin);
    case MusicServerType::audioStation:
        return QString::fromLatin1(row.audioStation);
    case MusicServerType::plex:
        return QString::fromLatin1(row.plex);
    }
    return QString();
}

QString SortOption::orderText(MusicServerType type) const
{
    switch (type) {
    case MusicServerType::navidrome:
    case MusicServerType::audioStation:
        return descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
        return descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
    case MusicServerType::plex:
        // Ascending is the plain field: ":asc" is no sort feature the server documents.
        return descending ? QStringLiteral(":desc") : QString();
    // The descending flag has no effect here: title gives "alphabeticalByName" in either
    // direction.
    case MusicServerType::subsonic:
        break;
    }
    return QString();
}

QString SortOption::toString() const
{
    return u"SortOption{sort: " % enumText(sort) % u", descending: "
        % (descending ? u"true" : u"false") % u"}";
}

SortOption SortOption::fromSortType(SortType type)
{
    // There is no default label, so a compiler that checks switches over enumerations can report a
    // SortType that has no case yet.
    switch (type) {
    case SortType::addTimeAsc:
        return {Sort::recentAdd, false};
    case SortType::addTimeDesc:
        return {Sort::recentAdd, true};
    case SortType::nameAsc:
        return {Sort::title, false};
    case SortType::nameDesc:
        return {Sort::title, true};
    case SortType::artistAsc:
        return {Sort::artist, false};
    case SortType::artistDesc:
        return {Sort::artist, true};
    case SortType::random:
        return {Sort::random, false};
    case SortType::albumAsc:
        return {Sort::album, false};
    case SortType::albumDesc:
        return {Sort::album, true};
    case SortType::starTimeAsc:
        return {Sort::starTime, false};
    case SortType::starTimeDesc:
        return {Sort::starTime, true};
    case SortType::publishTimeAsc:
        return {Sort::productionYear, false};
    case SortType::publishTimeDesc:
        return {Sort::productionYear, true};
    case SortType::playTimeAsc:
        return {Sort::recentPlay, false};
    case SortType::playTimeDesc:
        return {Sort::recentPlay, true};
    case SortType::playCountAsc:
        return {Sort::oftenPlay, false};
    case SortType::playCountDesc:
        return {Sort::oftenPlay, true};
    case SortType::ratingDesc:
        return {Sort::rating, true};
    case SortType::idAsc:
        return {Sort::id, false};
    case SortType::idDesc:
        return {Sort::id, true};
    case SortType::trackAsc:
        return {Sort::trackNumber, false};
    case SortType::trackDesc:
        return {Sort::trackNumber, true};
    }
    // A value outside the cases falls back to the member defaults, title ascending.
    return {};
}

QString subsonicListType(const QList<SortOption> &options)
{
    // An empty list stands for the default option, title ascending, so the caller gets a list type
    // in that case too.
    const SortOption first = options.isEmpty() ? SortOption{} : options.first();
    return sortFieldFor(first.sort, MusicServerType::subsonic);
}

SortParameters navidromeSortParameters(const QList<SortOption> &options, bool albumList)
{
    const SortOption first = options.isEmpty() ? SortOption{} : options.first();
    QString field = sortFieldFor(first.sort, MusicServerType::navidrome);
    // The replacement works on any part of the text, which is harmless as long as "title" is the
    // only Navidrome field containing that word; check this when adding a field.
    if (albumList)
        field.replace(QStringLiteral("title"), QStringLiteral("name"));
    return {field, first.orderText(MusicServerType::navidrome)};
}

std::optional<SortParameters> audioStationSortParameters(
    const QList<SortOption> &options, bool songList)
{
    for (const SortOption &option : options) {
        // For a song list of random, then id descending, the first option is passed over and the
        // result is "id" with "DESC". A list of random alone leaves nothing and ends in none,
        // while for other lists random is sent as a field.
        if (songList && option.sort == Sort::random)
            continue;
        return SortParameters{sortFieldFor(option.sort, MusicServerType::audioStation),
            option.orderText(MusicServerType::audioStation)};
    }
    return std::nullopt;
}

bool audioStationCannotSortAlbums(const QList<SortOption> &options)
{
    // One such option at any position is enough, even behind a sortable first one. Both keys have
    // just "name" in the Audio Station column, so a request would return name order and not play
    // order.
    return std::any_of(options.begin(), options.end(), [](const SortOption &o) {
        return o.sort == Sort::recentPlay || o.sort == Sort::oftenPlay;
    });
}

SortParameters jellyfinSortParameters(const QList<SortOption> &options, MusicServerType type)
{
    QStringList fields;
    // The type picks the column, so it has to be Jellyfin or Emby here. One option may add two or
    // more fields, as some entries of that column already contain commas.
    for (const SortOption &option : options)
        fields.append(sortFieldFor(option.sort, type));
    // The name settles ties between equal values and keeps the field list from being empty when
    // there are no options. Play count descending gives "PlayCount,SortName" with "Descending",
    // the one direction sent for the whole list.
    fields.append(QStringLiteral("SortName"));
    const SortOption first = options.isEmpty() ? SortOption{} : options.first();
    return {fields.join(QLatin1Char(',')), first.orderText(type)};
}

QString plexSortText(const QList<SortOption> &options)
{
    QStringList parts;
    // Each option carries its own direction here: rating descending, then title ascending gives
    // "userRating:desc,titleSort". No options give an empty text.
    for (const SortOption &option : options)
        parts.append(sortFieldFor(option.sort, MusicServerType::plex)
            + option.orderText(MusicServerType::plex));
    return parts.join(QLatin1Char(','));
}
