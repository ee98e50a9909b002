#pragma once

#include "service/music_service.h"

#include <QCoroTask>

#include <optional>

// The change that takes the entries at `places` (counted from 0) out of an Audio Station
// playlist. The server replaces a window of entries by the songs it is given, so the window
// runs from the first to the last place and is given back the songs of it that stay, in their
// order, by the server's song ids. The entries come from the stored entries of the playlist
// (`playlistKey`, its row key). None when no place is given, or when a place of the window has
// no stored entry or its song is not stored: the window would drop or move songs the user did
// not choose.
QCoro::Task<std::optional<PlaylistChange>> audioStationRemoval(
    QString playlistId, QString playlistKey, QList<qint64> places);
