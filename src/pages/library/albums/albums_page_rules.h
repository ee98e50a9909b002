#pragma once

#include "pages/library/songs/song_page_rules.h"
#include "playback/page_info.h"
#include "service/model/enums.h"
#include "service/model/list_filter.h"
#include "store/tables/album_table.h"

#include <QList>
#include <QString>

#include <optional>

// What the albums page offers on the current server (`SongPageServer`: none without a
// service; direct mode reads lists from the server), its grid's geometry and its tiles.
namespace AlbumsPageRules {

// The search field: a service, no genre, and not Subsonic in direct mode.
bool searchAvailable(const SongPageServer &s, bool hasGenre);
// The filter button: a service, no genre, and neither Subsonic nor Audio Station in direct mode.
bool filterAvailable(const SongPageServer &s, bool hasGenre);

enum class FilterItem { starred, rating, decade, albumType, clear };
struct FilterMenuEntry
{
    FilterItem item;
    QString label;
    bool enabled = true;
    bool operator==(const FilterMenuEntry &) const = default;
};
QList<FilterMenuEntry> filterMenu(
    const SongPageServer &s, const std::optional<ListFilter> &current);
// Live, Single & EP, Compilation; the last two only where the server kind can tell them.
struct AlbumTypeOption
{
    QString label;
    ListFilter filter;
    bool enabled = true;
    bool checked = false;
};
QList<AlbumTypeOption> albumTypeOptions(
    const SongPageServer &s, const std::optional<ListFilter> &current);

// The eight album orders of the sort menu, two per group.
struct SortEntry
{
    QString label;
    SortType sort;
    bool enabled = true;
    bool checked = false;
};
bool sortAvailable(SortType sort, const SongPageServer &s);
QList<SortEntry> sortMenu(const SongPageServer &s, SortType current);

// Grid geometry by the content width: the columns (at least one) and the tile width.
int gridColumns(double width);
double tileWidth(double width);

// The tile's second line: the album artists joined with "/", else the artists.
QString albumArtistText(const Album &album);
// The songs page of the album: "year: " and the year, "Unknown" without one.
PageInfo albumPageInfo(const Album &album);

} // namespace AlbumsPageRules
