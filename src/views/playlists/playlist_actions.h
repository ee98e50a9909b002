#pragma once

#include "store/tables/playlist_table.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MusicService;

// A playlist read again from the server after songs were added to or removed from it.
struct PlaylistChangedEvent
{
    enum class Kind { add };
    PlaylistRecord playlist;
    Kind kind = Kind::add;
};

// What a user asks of a playlist: create, rename or change it.
struct PlaylistEdit
{
    std::optional<QString> playlistId; // none: a new playlist
    QString name;
    bool isPublic = false;
    std::optional<QString> comment;
    QStringList songIds; // a new playlist's first songs
};

// The playlist operations of the app. Every change goes to the current server first; only what
// the server accepted reaches the store, and then the sidebar and the open lists hear of it. A
// refused change (an error or a false answer) leaves the store as it was and says so.
namespace PlaylistActions {
// The playlists of the current server, from the server (the store when it fails), in the
// user's own order; with `withSongs` (outside direct mode) the songs of each are stored too.
// The sidebar shows the answer.
QCoro::Task<QList<PlaylistRecord>> loadPlaylists(bool withSongs = false);
// Reads the playlist again from the server, fills a stored song count of 0 and fires
// PlaylistChangedEvent.
QCoro::Task<void> refreshPlaylistRecord(QString playlistId);
// Deletes the playlist on the server, then its entries and row in the store; the toasts tell
// the outcome. Answers whether the server deleted it.
QCoro::Task<bool> deletePlaylist(QString playlistId);
// Asks first; a confirmation leaves the page and deletes the playlist.
QCoro::Task<void> confirmDeletePlaylist(QString playlistId, QString playlistName);
// Adds the songs (server ids) to the playlist; with `skipDuplicates` the songs the playlist
// already holds are left out. Nothing left to add makes no call and says so.
QCoro::Task<bool> addSongs(
    QString playlistId, QString playlistName, QStringList songIds, bool skipDuplicates);
// Creates (with its songs) or changes a playlist; "Operation successful" or "Operation failed".
// A blank name is refused before anything is sent.
QCoro::Task<bool> savePlaylist(PlaylistEdit edit);
// Stores the shown order (places 1 to n) and shows it in the sidebar.
QCoro::Task<void> saveOrder(QList<PlaylistRecord> playlists);
} // namespace PlaylistActions
