#pragma once

#include "service/model/entities.h"
#include "service/model/enums.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The kinds of the sidebar's rows, in their fixed order (the order is the kind's index).
enum class SidebarEntryKind {
    home,
    library,
    libraryList,
    songs,
    albums,
    artists,
    albumArtists,
    folders,
    genres,
    personal,
    favorites,
    localSongs,
    downloadManage,
    allPlaylists,
    myPlaylists,
    playlistItem,
    radio,
};

struct SidebarEntry
{
    SidebarEntryKind kind = SidebarEntryKind::home;
    std::optional<QString> label; // playlist items only: the name, none when it is empty
    QList<SidebarEntry> children;
    std::optional<Playlist> playlist;
    bool operator==(const SidebarEntry &) const = default;
};

// What the entry list depends on.
struct SidebarInputs
{
    std::optional<MusicServerType> serverType; // none while no server is set up
    bool directMode = false;
    bool showAllSongList = false;
    QString userName; // the current server's login
    QList<Playlist> playlists; // in the order held
    bool operator==(const SidebarInputs &) const = default;
};

// The route an entry leads to and the page type its songs route carries ("" for none).
struct SidebarRoute
{
    QString routeName;
    QString pageType;
};
SidebarRoute sidebarRouteOf(SidebarEntryKind kind);

// The entries for a server kind and its settings.
QList<SidebarEntry> sidebarEntries(const SidebarInputs &inputs);

// The entries of the TV layout's libraries tab, in their order: the library list, songs,
// albums, the album artists and then the artists on Navidrome, Jellyfin and Emby (only the
// artists elsewhere), folders (not in direct mode on Subsonic, Navidrome and Jellyfin), genres,
// radio (Subsonic and Navidrome).
QList<SidebarEntryKind> tvLibraryEntries(const SidebarInputs &inputs);

// The positions of the sidebar: depth first, a parent with children taking none of its own.
QList<SidebarEntry> sidebarPositions(const QList<SidebarEntry> &entries);

// The highlighted position for the route on screen: 0 for no route or "/", 1 when nothing
// matches (the highlight is then transparent).
int sidebarIndexOfRoute(const QList<SidebarEntry> &positions,
    const std::optional<QString> &routeName, const QVariantMap &arguments);

// The text of the download badge: none below 1, the number up to 99, "99+" from 100.
QString downloadBadgeText(int count);
