#pragma once

#include "service/model/enums.h"
#include "service/model/list_filter.h"

#include <QList>
#include <QString>

#include <optional>

// What a songs page offers for its list kind on the current server: the search field, the
// filter button and its entries, the sort orders. `server` is none without a current service;
// `directMode` says whether lists come from the server rather than the store.
struct SongPageServer
{
    std::optional<MusicServerType> server;
    bool directMode = false;
};

namespace SongPageRules {

bool searchEnabled(const QString &type, const SongPageServer &s);
bool filterButtonShown(const QString &type, const SongPageServer &s);
bool fileTypeAllowed(const QString &type, const SongPageServer &s);
bool decadeAllowed(const QString &type, const SongPageServer &s);
bool multipleVersionsAllowed(const QString &type, const SongPageServer &s);
bool sortMethodAllowed(const QString &type, const SongPageServer &s);

// One entry of the filter menu.
enum class FilterItem { starred, multipleVersions, rating, decade, fileType, clear };
struct FilterMenuEntry
{
    FilterItem item;
    QString label;
    bool enabled = true;
    bool operator==(const FilterMenuEntry &) const = default;
};
QList<FilterMenuEntry> filterMenu(
    const QString &type, const SongPageServer &s, const std::optional<ListFilter> &current);

// One option of a choice dialog: its text, the filter or sort order it sets, whether it is the
// current one.
struct FilterOption
{
    QString label;
    ListFilter filter;
    bool checked = false;
};
QList<FilterOption> fileTypeOptions(const std::optional<ListFilter> &current);
// From the current decade back to 1970.
QList<FilterOption> decadeOptions(int currentYear, const std::optional<ListFilter> &current);
// 5 to 1 stars, then unrated.
QList<FilterOption> ratingOptions(const std::optional<ListFilter> &current);

struct SortOption
{
    QString label;
    SortType sort;
    bool checked = false;
    bool withIcon = false;
};
// The sort dialog's options; `stored` is the page's sort order (none for kinds without one).
QList<SortOption> sortOptions(
    const QString &type, std::optional<MusicServerType> server, std::optional<SortType> stored);
// The texts of the sort orders and the dialog.
QString sortDialogTitle();

// The page's key for its stored play mode and for its queue check: the type for the songs,
// local and favourite lists, type "=" id for recommendations, albums, playlists and folders
// (also with an empty id), else empty.
QString sourceKey(const QString &type, const QString &id);

} // namespace SongPageRules
