/*
 * Decides what a songs page offers from the list kind, the server kind and whether lists come
 * straight from the server. The functions keep no state: the caller passes these values in, and
 * gets back a flag, a key, or a list of entries in display order. The filter menu takes its
 * enabled flags from the availability checks, while the option builders compare each choice with
 * the current filter or stored order to mark it. Kinds are plain strings, so a misspelt one falls
 * through to the default branches instead of failing.
 */
#include "pages/library/songs/song_page_rules.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using T = MusicServerType;

bool is(const QString &type, std::initializer_list<const char *> kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const char *k) { return type == QLatin1String(k); });
}

bool isJellyfinOrEmby(std::optional<MusicServerType> server)
{
    // An empty optional equals no server kind, so having no service gives false here.
    return server == T::jellyfin || server == T::emby;
}

// The availability rule shared by the filter entries: no without a service, yes outside direct
// mode and for the lists read from the store; else what the server kind can filter.
template <typename F> bool allowed(const QString &type, const SongPageServer &s, F byServer)
{
    // Must stay ahead of the last line, which dereferences the optional.
    if (!s.server)
        return false;
    // Example in direct mode on Jellyfin: the file type filter is allowed for "folder" without
    // asking byServer, but refused for "album", where byServer decides.
    if (!s.directMode || is(type, {"local_music", "suggest", "folder"}))
        return true;
    return byServer(*s.server);
}

} // namespace

namespace SongPageRules {

bool searchEnabled(const QString &type, const SongPageServer &s)
{
    if (!s.server || type == u"song_list")
        return false;
    if (!s.directMode)
        return true;
    // From here on only direct mode is left. Audio Station, for instance, refuses "all_music" but
    // accepts "suggest".
    if (*s.server == T::subsonic)
        return !is(type, {"starred_music", "album"});
    if (*s.server == T::audioStation)
        return !is(type, {"all_music", "starred_music", "album"});
    return true;
}

bool filterButtonShown(const QString &type, const SongPageServer &s)
{
    if (!s.server || is(type, {"folder", "song_list"}))
        return false;
    if (!s.directMode)
        return true;
    // Subsonic names the kinds that keep the button, whereas Audio Station below names the one
    // that loses it, so a new kind starts out without a button on the former and with one on the
    // latter.
    if (*s.server == T::subsonic)
        return is(type, {"suggest", "local_music"});
    if (*s.server == T::audioStation)
        return type != u"starred_music";
    return true;
}

bool fileTypeAllowed(const QString &type, const SongPageServer &s)
{
    return allowed(type, s, [](T t) { return t == T::subsonic || t == T::navidrome; });
}

bool decadeAllowed(const QString &type, const SongPageServer &s)
{
    return allowed(type, s, [](T t) { return t == T::jellyfin || t == T::emby; });
}

bool multipleVersionsAllowed(const QString &type, const SongPageServer &s)
{
    // The predicate refuses every server, so in direct mode only the kinds exempted by the shared
    // rule keep this entry.
    return allowed(type, s, [](T) { return false; });
}

bool sortMethodAllowed(const QString &type, const SongPageServer &s)
{
    if (!s.server)
        return false;
    const T server = *s.server;
    // Tested before direct mode, so the server limits on playlists also hold for lists read from
    // the store: with Plex and direct mode off, "song_list" gives false while "album" gives true.
    if (type == u"song_list")
        return server != T::subsonic && server != T::audioStation && server != T::plex;
    if (type == u"suggest")
        return false;
    if (!s.directMode)
        return true;
    if (server == T::subsonic)
        return is(type, {"local_music", "folder"});
    if (server == T::plex)
        return !is(type, {"folder", "album"});
    return true;
}

QList<FilterMenuEntry> filterMenu(
    const QString &type, const SongPageServer &s, const std::optional<ListFilter> &current)
{
    const auto currentIs
        = [&](FilterType t) { return current.has_value() && current->type == t; };
    QList<FilterMenuEntry> entries;
    entries << FilterMenuEntry{FilterItem::starred, QCoreApplication::translate("SongListPage", "Starred"), !currentIs(FilterType::favorite)};
    // Disabled while it is already the current filter. The rating, decade and file type entries
    // skip that test because they carry a value that can still be changed.
    entries << FilterMenuEntry{FilterItem::multipleVersions, QCoreApplication::translate("SongListPage", "Multiple Versions"),
        !currentIs(FilterType::multipleVersions) && multipleVersionsAllowed(type, s)};
    // Left out altogether for these two servers, not merely disabled, so an entry's position in
    // the menu is not fixed; identify entries by their item.
    if (!isJellyfinOrEmby(s.server))
        entries << FilterMenuEntry{FilterItem::rating, QCoreApplication::translate("SongListPage", "Filter by Rating"), true};
    entries << FilterMenuEntry{FilterItem::decade, QCoreApplication::translate("SongListPage", "Filter by Decade"), decadeAllowed(type, s)};
    entries << FilterMenuEntry{
        FilterItem::fileType, QCoreApplication::translate("SongListPage", "Filter by File Type"), fileTypeAllowed(type, s)};
    entries << FilterMenuEntry{FilterItem::clear, QCoreApplication::translate("SongListPage", "Clear Filter"), current.has_value()};
    return entries;
}

QList<FilterOption> fileTypeOptions(const std::optional<ListFilter> &current)
{
    QStringList types{"MP3", "FLAC", "AAC", "WAV", "APE", "WMA", "M4A", "OGG", "MP4", "OPUS"};
    types.sort();
    // Stays none when the current filter is of another type, and none equals no option, so nothing
    // is checked then.
    const std::optional<QString> chosen = current && current->type == FilterType::fileType
        ? current->text()
        : std::nullopt;
    QList<FilterOption> options;
    for (const QString &t : types)
        options << FilterOption{t, ListFilter{FilterType::fileType, t}, chosen == t};
    return options;
}

QList<FilterOption> decadeOptions(int currentYear, const std::optional<ListFilter> &current)
{
    const std::optional<DecadeRange> chosen
        = current && current->type == FilterType::decade ? current->decade() : std::nullopt;
    QList<FilterOption> options;
    // j counts in tens of years. For 2024 the limit is 202.4, so j runs from 197 to 202 and the
    // last decade is 2020; in 2030 the limit is exactly 203 and 2030 joins. A year before 1970
    // gives an empty list.
    for (int j = 197; double(j) <= double(currentYear) / 10.0; ++j) {
        const int first = j * 10;
        // Prepending turns the ascending loop into a newest-first list.
        options.prepend(FilterOption{QCoreApplication::translate("SongListPage", "%1 Decade").arg(first),
            ListFilter{FilterType::decade, DecadeRange::ofDecade(first)},
            chosen && chosen->min == first});
    }
    return options;
}

QList<FilterOption> ratingOptions(const std::optional<ListFilter> &current)
{
    // Zero is a real choice here: "Unrated" is checked only for a stars filter holding 0, not when
    // there is no filter, since an empty optional differs from 0.
    const std::optional<qint64> chosen
        = current && current->type == FilterType::stars ? current->integer() : std::nullopt;
    QList<FilterOption> options;
    for (int stars = 5; stars >= 0; --stars) {
        const QString label = stars == 0 ? QCoreApplication::translate("SongListPage", "Unrated") : QCoreApplication::translate("SongListPage", "%1 Stars").arg(stars);
        options << FilterOption{label, ListFilter{FilterType::stars, qint64(stars)}, chosen == stars};
    }
    return options;
}

QString sortDialogTitle()
{
    return QCoreApplication::translate("SongListPage", "Please Select Sorting Method");
}

QList<SortOption> sortOptions(
    const QString &type, std::optional<MusicServerType> server, std::optional<SortType> stored)
{
    // Without a service the options are those of Subsonic, so the add time rows appear.
    const T kind = server.value_or(T::subsonic);
    const bool playlist = type == u"song_list";
    struct Row
    {
        const char *label;
        SortType sort;
        bool shown;
    };
    const bool notStation = kind != T::audioStation;
    const bool starTimes = type == u"starred_music" && kind != T::jellyfin && kind != T::emby
        && kind != T::audioStation;
    const bool notAlbum = type != u"album";
    // Row order is the dialog's order. For playlists the two add time rows carry the id orders, so
    // a stored idAsc checks "Sort by Add Time" there, while a stored addTimeAsc would check
    // nothing.
    const Row rows[] = {
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Add Time"), playlist ? SortType::idAsc : SortType::addTimeAsc, notStation},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Add Time Descending"), playlist ? SortType::idDesc : SortType::addTimeDesc,
            notStation},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Star Time"), SortType::starTimeAsc, starTimes},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Star Time Descending"), SortType::starTimeDesc, starTimes},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Track Number"), SortType::trackAsc, true},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Song Name"), SortType::nameAsc, true},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Song Name Descending"), SortType::nameDesc, true},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Album Name"), SortType::albumAsc, notAlbum},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Album Name Descending"), SortType::albumDesc, notAlbum},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Artist"), SortType::artistAsc, notAlbum},
        {QT_TRANSLATE_NOOP("SongListPage", "Sort by Artist Descending"), SortType::artistDesc, notAlbum},
    };
    QList<SortOption> options;
    for (const Row &row : rows) {
        if (!row.shown)
            continue;
        // The table holds source texts that are only marked for translation; the lookup happens
        // here and needs the same context as the marks.
        const QString label = QCoreApplication::translate("SongListPage", row.label);
        // The suffix is tested on the untranslated label, so the icon flag is the same in every
        // language: true for "Sort by Artist", false for "Sort by Artist Descending". Rewording a
        // source label can change it.
        options << SortOption{label, row.sort, stored == row.sort,
            !QByteArray(row.label).endsWith("Descending")};
    }
    return options;
}

QString sourceKey(const QString &type, const QString &id)
{
    // The id is ignored for these kinds, so all their pages share one key.
    if (is(type, {"all_music", "local_music", "starred_music"}))
        return type;
    // The id keeps pages of one kind apart: "album" with id 42 gives "album=42".
    if (is(type, {"suggest", "album", "song_list", "folder"}))
        return type + QLatin1Char('=') + id;
    return {};
}

} // namespace SongPageRules
