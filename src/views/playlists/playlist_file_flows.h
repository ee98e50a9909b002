#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the platform's file dialog is asked for: one file to open or a file to save.
struct PlaylistFilePick
{
    bool save = false;
    QString title;
    QStringList extensions; // without the dot
    QString suggestedName; // save only
};

// Importing a playlist file into a playlist of the current server and exporting a list of
// songs to a playlist file. The file dialogs come from the picker the application installs
// (tests install their own); without one no file is chosen.
namespace PlaylistFileFlows {
using FilePicker = std::function<std::optional<QString>(const PlaylistFilePick &)>;
void setFilePicker(FilePicker picker);

// Asks to confirm that the store holds the server's songs, lets the user choose a file, finds
// its entries among the stored songs and adds them to the playlist: `playlistId`, or a new one
// named after the file. Every outcome reaches a toast or a notice; a file that cannot be read
// says "Import Failed".
QCoro::Task<void> importPlaylistFile(std::optional<QString> playlistId);

// The stored songs of the server that an entry names: the same path, or the same title (by one
// of the artists the entry names, when it names them).
QCoro::Task<QList<SongRecord>> findSongsForPlaylistEntry(
    std::optional<QString> artist, std::optional<QString> path, QString serverId, QString title);

// Asks for the format and the file, then writes the songs; "Export Success" or "Export Failed".
QCoro::Task<void> exportPlaylist(QString playlistName, QList<SongRecord> songs);
} // namespace PlaylistFileFlows
