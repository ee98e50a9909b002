/*
 * Pure functions behind the artists page: they hold no state, and their results follow from the
 * arguments apart from the translated labels. searchAvailable() comes first, since filterControl()
 * asks it before looking at the server kind. A chosen filterMenu() entry goes through filterOf()
 * to become the page's filter, which loadFilters() then joins with the keyword. For the letter
 * index, a letter from indexLetters() leads through firstRowOfLetter() to a row and through
 * jumpOffset() to a scroll position.
 */
#include "pages/library/artists/artists_page_rules.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace ArtistsPageRules {

bool searchAvailable(const SongPageServer &s)
{
    return s.server && !(s.directMode && *s.server == MusicServerType::subsonic);
}

FilterControl filterControl(const SongPageServer &s)
{
    // This also guards the dereference below: without a server searchAvailable() is false, so
    // `*s.server` is never read from an empty optional.
    if (!searchAvailable(s))
        return FilterControl::none;
    switch (*s.server) {
    case MusicServerType::subsonic:
    case MusicServerType::navidrome:
    case MusicServerType::plex:
        return FilterControl::menu;
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
        return FilterControl::favouriteToggle;
    case MusicServerType::audioStation:
        break;
    }
    return FilterControl::none;
}

QList<FilterMenuEntry> filterMenu(const std::optional<ListFilter> &current)
{
    // A stars filter leaves "Starred" enabled, so the user can switch straight from a rating to
    // the favourites.
    const bool favourite = current && current->type == FilterType::favorite;
    QList<FilterMenuEntry> entries;
    entries << FilterMenuEntry{
        FilterItem::starred, QCoreApplication::translate("SongListPage", "Starred"), !favourite};
    entries << FilterMenuEntry{FilterItem::ratingTitle,
        QCoreApplication::translate("SongListPage", "Filter by Rating"), false};
    for (int n = 0; n <= 5; ++n) {
        const QString label = n == 0
            ? QCoreApplication::translate("SongListPage", "Unrated")
            : QCoreApplication::translate("SongListPage", "%1 Stars").arg(n);
        entries << FilterMenuEntry{FilterItem::stars, label, true, n};
    }
    entries << FilterMenuEntry{FilterItem::clear,
        QCoreApplication::translate("SongListPage", "Clear Filter"), current.has_value()};
    return entries;
}

std::optional<ListFilter> filterOf(const FilterMenuEntry &entry)
{
    switch (entry.item) {
    case FilterItem::starred:
        return ListFilter{FilterType::favorite, qint64(5)};
    case FilterItem::stars:
        // "Unrated" yields a real filter with the value 0, which differs from the nullopt of
        // "Clear Filter".
        return ListFilter{FilterType::stars, qint64(entry.stars)};
    case FilterItem::ratingTitle:
    case FilterItem::clear:
        break;
    }
    return std::nullopt;
}

std::optional<ListFilter> toggledFavourite(const std::optional<ListFilter> &current)
{
    if (current)
        return std::nullopt;
    return ListFilter{FilterType::favorite, qint64(5)};
}

QList<ListFilter> loadFilters(const std::optional<ListFilter> &filter, const QString &keyword)
{
    QList<ListFilter> filters;
    if (filter)
        filters << *filter;
    if (!keyword.trimmed().isEmpty())
        filters << ListFilter{FilterType::keyword, keyword};
    return filters;
}

QStringList indexLetters(const QList<ArtistRecord> &artists)
{
    // The set only answers whether a letter was met before; the list is what gets sorted and
    // returned.
    QSet<QString> seen;
    QStringList letters;
    for (const ArtistRecord &a : artists) {
        if (!seen.contains(a.artist.indexLetter)) {
            seen.insert(a.artist.indexLetter);
            letters << a.artist.indexLetter;
        }
    }
    // By code unit, not by locale.
    std::sort(letters.begin(), letters.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return letters;
}

int firstRowOfLetter(const QList<ArtistRecord> &artists, const QString &letter)
{
    for (qsizetype row = 0; row < artists.size(); ++row)
        if (artists.at(row).artist.indexLetter == letter)
            return int(row);
    return 0;
}

double jumpOffset(int row, double rowHeight, double headerHeight, int columns)
{
    const int line = columns > 1 ? row / columns : row;
    return std::max(0.0, headerHeight + line * rowHeight - 60);
}

QString placeholderOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    // A character outside the BMP takes two UTF-16 units, and cutting between them would leave
    // half a character. A lone high surrogate as the whole name still counts as one unit.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length);
}

} // namespace ArtistsPageRules
