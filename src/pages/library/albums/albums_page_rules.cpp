/*
 * Works out, without keeping any state, what the albums page offers for a given server,
 * direct-mode flag, filter and sort, and how wide its tiles are. A choice the server can't serve
 * is either left out of its menu or listed disabled. sortMenu() takes its enabled flags from
 * sortAvailable(), and tileWidth() its divisor from gridColumns(), so the menu and the grid follow
 * a single rule each. Labels are translated at the call.
 */
#include "pages/library/albums/albums_page_rules.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

using T = MusicServerType;

QString tr(const char *text)
{
    return QCoreApplication::translate("AlbumsPage", text);
}

} // namespace

namespace AlbumsPageRules {

bool searchAvailable(const SongPageServer &s, bool hasGenre)
{
    if (!s.server || hasGenre)
        return false;
    return !(s.directMode && *s.server == T::subsonic);
}

bool filterAvailable(const SongPageServer &s, bool hasGenre)
{
    if (!s.server || hasGenre)
        return false;
    return !(s.directMode && (*s.server == T::subsonic || *s.server == T::audioStation));
}

QList<FilterMenuEntry> filterMenu(const SongPageServer &s, const std::optional<ListFilter> &current)
{
    QList<FilterMenuEntry> entries;
    if (!s.server)
        return entries;
    const T kind = *s.server;
    const bool favourite = current && current->type == FilterType::favorite;
    // Starred is listed but disabled while it is the filter in force; Audio Station has no such
    // entry at all.
    if (kind != T::audioStation)
        entries << FilterMenuEntry{FilterItem::starred,
            QCoreApplication::translate("SongListPage", "Starred"), !favourite};
    if (kind == T::subsonic || kind == T::navidrome || kind == T::plex)
        entries << FilterMenuEntry{FilterItem::rating,
            QCoreApplication::translate("SongListPage", "Filter by Rating"), true};
    // Outside direct mode the decade filter is open to every server kind; in direct mode only
    // Jellyfin and Emby have it, and the others see the entry disabled.
    entries << FilterMenuEntry{FilterItem::decade,
        QCoreApplication::translate("SongListPage", "Filter by Decade"),
        !s.directMode || kind == T::jellyfin || kind == T::emby};
    entries << FilterMenuEntry{FilterItem::albumType, tr("Filter by Album Type"), !s.directMode};
    entries << FilterMenuEntry{FilterItem::clear,
        QCoreApplication::translate("SongListPage", "Clear Filter"), current.has_value()};
    return entries;
}

QList<AlbumTypeOption> albumTypeOptions(
    const SongPageServer &s, const std::optional<ListFilter> &current)
{
    // Stays empty for a filter of another type. An empty optional equals no album type, so then no
    // option is checked.
    const std::optional<AlbumType> chosen
        = current && current->type == FilterType::albumType ? current->albumType() : std::nullopt;
    // Comparing the optional directly also covers a missing service: it equals no kind, so only
    // Live stays enabled.
    const bool counts
        = s.server == T::subsonic || s.server == T::navidrome || s.server == T::jellyfin;
    QList<AlbumTypeOption> options;
    const auto add = [&](const char *label, AlbumType type, bool enabled) {
        options << AlbumTypeOption{
            tr(label), ListFilter{FilterType::albumType, type}, enabled, chosen == type};
    };
    add(QT_TRANSLATE_NOOP("AlbumsPage", "Live"), AlbumType::live, true);
    add(QT_TRANSLATE_NOOP("AlbumsPage", "Single & EP"), AlbumType::track, counts);
    add(QT_TRANSLATE_NOOP("AlbumsPage", "Compilation"), AlbumType::compilation, counts);
    return options;
}

bool sortAvailable(SortType sort, const SongPageServer &s)
{
    // Subsonic in direct mode allows three orders; any other server, and no server at all, allows
    // every order.
    if (s.directMode && s.server == T::subsonic)
        return sort == SortType::addTimeDesc || sort == SortType::nameAsc
            || sort == SortType::artistAsc;
    return true;
}

QList<SortEntry> sortMenu(const SongPageServer &s, SortType current)
{
    struct Row
    {
        const char *context;
        const char *label;
        SortType sort;
    };
    // Each row names its translation context, as the first six labels belong to the song list's
    // and the release date ones to this page's.
    static const Row rows[] = {
        {"SongListPage", "Sort by Add Time", SortType::addTimeAsc},
        {"SongListPage", "Sort by Add Time Descending", SortType::addTimeDesc},
        {"SongListPage", "Sort by Album Name", SortType::nameAsc},
        {"SongListPage", "Sort by Album Name Descending", SortType::nameDesc},
        {"SongListPage", "Sort by Artist", SortType::artistAsc},
        {"SongListPage", "Sort by Artist Descending", SortType::artistDesc},
        {"AlbumsPage", QT_TRANSLATE_NOOP("AlbumsPage", "Sort by Release Date"),
            SortType::publishTimeAsc},
        {"AlbumsPage", QT_TRANSLATE_NOOP("AlbumsPage", "Sort by Release Date Descending"),
            SortType::publishTimeDesc},
    };
    QList<SortEntry> entries;
    for (const Row &row : rows) {
        entries << SortEntry{QCoreApplication::translate(row.context, row.label), row.sort,
            row.sort != current && sortAvailable(row.sort, s), row.sort == current};
    }
    return entries;
}

// A width of 400 leaves 368 after the 32 is taken off, and 368 / 108 = 3.4 gives 3 columns.
int gridColumns(double width)
{
    // Below 140 there is room for no column of 108: one narrower column then.
    return std::max(1, int(std::floor((width - 32) / 108)));
}

// The gaps of 16 between columns come off before the division: a width of 400 gives (368 - 2 * 16)
// / 3 = 112. The lower bound of 1 keeps the size positive when the width is hardly more than 32 or
// less.
double tileWidth(double width)
{
    const int columns = gridColumns(width);
    return std::max(1.0, (width - 32 - (columns - 1) * 16) / columns);
}

QString albumArtistText(const Album &album)
{
    return (album.albumArtists.isEmpty() ? album.artists : album.albumArtists)
        .join(QLatin1Char('/'));
}

PageInfo albumPageInfo(const Album &album)
{
    PageInfo info;
    info.type = QStringLiteral("album");
    info.pageTitle = album.title;
    info.pageSubTitle = QCoreApplication::translate("SongMenu", "year: ")
        + (album.year ? QString::number(*album.year) : tr("Unknown"));
    info.id = album.id;
    return info;
}

} // namespace AlbumsPageRules
