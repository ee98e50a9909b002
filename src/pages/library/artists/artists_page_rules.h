#pragma once

#include "pages/library/songs/song_page_rules.h"
#include "service/model/list_filter.h"
#include "store/tables/artist_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the artists page offers on the current server (`SongPageServer`: none without a
// service) and how its letter index finds the rows.
namespace ArtistsPageRules {

// The search row: a service that is not Subsonic in direct mode.
bool searchAvailable(const SongPageServer &s);

// The button beside the search field by server kind: a filter menu (Subsonic, Navidrome,
// Plex), a favourite toggle (Jellyfin, Emby) or none (Audio Station, no service).
enum class FilterControl { none, menu, favouriteToggle };
FilterControl filterControl(const SongPageServer &s);

// The filter menu: "Starred", the rating title, unrated and 1 to 5 stars, "Clear Filter".
enum class FilterItem { starred, ratingTitle, stars, clear };
struct FilterMenuEntry
{
    FilterItem item;
    QString label;
    bool enabled = true;
    int stars = 0; // for FilterItem::stars
    bool operator==(const FilterMenuEntry &) const = default;
};
QList<FilterMenuEntry> filterMenu(const std::optional<ListFilter> &current);
// The filter an entry sets (none for the title and "Clear Filter").
std::optional<ListFilter> filterOf(const FilterMenuEntry &entry);
// The favourite toggle: no filter becomes the favourite filter, any filter none.
std::optional<ListFilter> toggledFavourite(const std::optional<ListFilter> &current);

// The filters of a load: the page's filter, then the keyword as typed when it is not blank.
QList<ListFilter> loadFilters(const std::optional<ListFilter> &filter, const QString &keyword);

// The distinct index letters of the list, by code unit ("#" before "A").
QStringList indexLetters(const QList<ArtistRecord> &artists);
// The first row of that letter, 0 when none has it.
int firstRowOfLetter(const QList<ArtistRecord> &artists, const QString &letter);
// The scroll position that puts a row 60 below the top of the view, all rows `rowHeight` high
// below a header of `headerHeight` (a grid counts rows of `columns` tiles).
double jumpOffset(int row, double rowHeight, double headerHeight, int columns = 1);

// The picture's placeholder: the first character of the name, "#" for an empty name.
QString placeholderOf(const QString &name);

} // namespace ArtistsPageRules
