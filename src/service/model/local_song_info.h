#pragma once

#include <QString>

#include <optional>

// The state of a song that only this computer has (its "local_song" row): the cached file, the
// day it was recommended, its place in the last queue, lyric offset and saved lyrics, and the
// last play position; whether its lyrics are turned off.
struct LocalSongInfo
{
    QString _id; // the song's row key
    std::optional<QString> cachedFilePath;
    std::optional<QString> recommendDate;
    std::optional<qint64> lastQueueOrder;
    std::optional<qint64> lastQueueIndices;
    std::optional<qint64> lyricOffset;
    std::optional<QString> savedLyrics;
    std::optional<qint64> lastPlayProgress;
    // The user turned this song's lyrics off: none is shown, searched or taken from the file.
    bool lyricsDisabled = false;
    std::optional<qint64> cachedFileSize; // filled in memory only

    bool operator==(const LocalSongInfo &) const = default;
};
