/*
 * Builds the sidebar's rows from the server kind and settings, flattens them into highlightable
 * positions, and finds the position that matches the route on screen. The data runs one way:
 * sidebarEntries makes a tree in which playlists are children, sidebarPositions turns it into a
 * flat list, and sidebarIndexOfRoute searches that list with sidebarRouteOf as its lookup table.
 * The functions hold no state, so positions must be rebuilt whenever the inputs change or the
 * index will refer to an older list.
 */
#include "shell/sidebar/sidebar_entries.h"

namespace {

using K = SidebarEntryKind;

SidebarEntry entry(K kind)
{
    SidebarEntry e;
    e.kind = kind;
    return e;
}

bool isOneOf(std::optional<MusicServerType> type, std::initializer_list<MusicServerType> types)
{
    // With no server set up every kind test fails, so rows added on a match vanish while rows
    // removed on a match, such as folders, stay.
    if (!type)
        return false;
    for (MusicServerType t : types) {
        if (*type == t)
            return true;
    }
    return false;
}

// A songs route carries its page type inside its page information; other routes (and tests)
// carry it flat.
QString argument(const QVariantMap &arguments, const QString &key)
{
    // A flat key wins over the same key in pageInfo. A missing pageInfo converts to an empty map,
    // so the result is then an empty string.
    if (arguments.contains(key))
        return arguments.value(key).toString();
    const QVariantMap pageInfo = arguments.value(QStringLiteral("pageInfo")).toMap();
    return pageInfo.value(key).toString();
}

// Tells an absent key from one that is present but empty, which argument() alone cannot do.
bool hasArgument(const QVariantMap &arguments, const QString &key)
{
    return arguments.contains(key)
        || arguments.value(QStringLiteral("pageInfo")).toMap().contains(key);
}

} // namespace

SidebarRoute sidebarRouteOf(SidebarEntryKind kind)
{
    // Songs, folders, favorites, local songs and playlists share the route name "songs"; only the
    // page type separates them. Headings and groups reach the default, whose empty route name
    // makes sidebarIndexOfRoute skip them.
    switch (kind) {
    case K::home:
        return {QStringLiteral("/"), {}};
    case K::songs:
        return {QStringLiteral("songs"), QStringLiteral("all_music")};
    case K::albums:
        return {QStringLiteral("albums"), {}};
    case K::artists:
        return {QStringLiteral("artists"), {}};
    case K::albumArtists:
        return {QStringLiteral("albumArtists"), {}};
    case K::folders:
        return {QStringLiteral("songs"), QStringLiteral("folder")};
    case K::genres:
        return {QStringLiteral("genres"), {}};
    case K::favorites:
        return {QStringLiteral("songs"), QStringLiteral("starred_music")};
    case K::localSongs:
        return {QStringLiteral("songs"), QStringLiteral("local_music")};
    case K::downloadManage:
        return {QStringLiteral("downloads"), {}};
    case K::playlistItem:
        return {QStringLiteral("songs"), QStringLiteral("song_list")};
    case K::radio:
        return {QStringLiteral("radio"), {}};
    default:
        return {};
    }
}

QList<SidebarEntry> sidebarEntries(const SidebarInputs &in)
{
    using T = MusicServerType;
    QList<SidebarEntry> list{
        entry(K::home), entry(K::library), entry(K::songs), entry(K::albums), entry(K::artists)};
    if (isOneOf(in.serverType, {T::navidrome, T::jellyfin, T::emby}))
        list << entry(K::albumArtists);
    // Emby keeps its folders row even in direct mode, since it is not in this list.
    // tvLibraryEntries repeats the condition, so change both together.
    if (!(in.directMode && isOneOf(in.serverType, {T::subsonic, T::navidrome, T::jellyfin})))
        list << entry(K::folders);
    list << entry(K::genres);
    if (isOneOf(in.serverType, {T::subsonic, T::navidrome}))
        list << entry(K::radio);
    list << entry(K::personal) << entry(K::favorites) << entry(K::localSongs)
         << entry(K::downloadManage);

    SidebarEntry playlists = entry(in.showAllSongList ? K::allPlaylists : K::myPlaylists);
    for (const Playlist &playlist : in.playlists) {
        // A playlist without an owner counts as owned by the empty name, so it is hidden as soon
        // as a user name is set.
        if (!in.showAllSongList && playlist.owner.value_or(QString()) != in.userName)
            continue;
        SidebarEntry item = entry(K::playlistItem);
        // An empty name leaves the label unset instead of storing an empty string.
        if (!playlist.name.isEmpty())
            item.label = playlist.name;
        item.playlist = playlist;
        playlists.children << item;
    }
    list << playlists;
    return list;
}

QList<SidebarEntryKind> tvLibraryEntries(const SidebarInputs &in)
{
    using T = MusicServerType;
    QList<SidebarEntryKind> list{K::libraryList, K::songs, K::albums};
    if (isOneOf(in.serverType, {T::navidrome, T::jellyfin, T::emby}))
        list << K::albumArtists << K::artists;
    else
        list << K::artists;
    if (!(in.directMode && isOneOf(in.serverType, {T::subsonic, T::navidrome, T::jellyfin})))
        list << K::folders;
    list << K::genres;
    if (isOneOf(in.serverType, {T::subsonic, T::navidrome}))
        list << K::radio;
    return list;
}

QList<SidebarEntry> sidebarPositions(const QList<SidebarEntry> &entries)
{
    QList<SidebarEntry> positions;
    for (const SidebarEntry &e : entries) {
        // A playlist group without playlists still takes a position; once it has some, they
        // replace it.
        if (e.children.isEmpty())
            positions << e;
        else
            positions << sidebarPositions(e.children);
    }
    return positions;
}

int sidebarIndexOfRoute(const QList<SidebarEntry> &positions,
    const std::optional<QString> &routeName, const QVariantMap &arguments)
{
    if (!routeName || *routeName == QLatin1String("/"))
        return 0;
    const bool hasType = hasArgument(arguments, QStringLiteral("type"));
    const QString type = argument(arguments, QStringLiteral("type"));
    const QString id = argument(arguments, QStringLiteral("id"));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const SidebarEntry &e = positions[i];
        const SidebarRoute route = sidebarRouteOf(e.kind);
        if (route.routeName.isEmpty() || route.routeName != *routeName)
            continue;
        // Without a type the first entry with the route name wins, so a bare "songs" lands on all
        // songs rather than on folders or favorites.
        if (hasType && route.pageType != type)
            continue;
        // All playlist rows share route and page type, so the id has to decide between them.
        if (e.kind == K::playlistItem && (!e.playlist || e.playlist->itemId != id))
            continue;
        return int(i);
    }
    return 1;
}

QString downloadBadgeText(int count)
{
    if (count < 1)
        return {};
    if (count >= 100)
        return QStringLiteral("99+");
    return QString::number(count);
}
