#pragma once

#include "service/model/entities.h"
#include "service/model/local_song_info.h"

#include <optional>

// Row key of a stored item: the server-kind text, the server id and the item id joined with
// "_", so the same item id on two servers gives two rows.
QString defaultRowKey(const QString &serverType, const QString &serverId, const QString &itemId);

// The stored song: a Song with the store's own fields. The song's local information (cached
// file, recommendation date and the other local columns) is attached by the store after
// construction.
struct SongRecord : Song
{
    QString _id;
    std::optional<QString> syncId;
    std::optional<QString> folderId;
    std::optional<QString> directUrl; // a direct stream address, when the song has one
    // Set by the store when it read the song with its local row (or attached one); none for a
    // record built from a server answer. Not part of equality: one row is one song.
    std::optional<LocalSongInfo> localInfo;
    // In memory only: the full path of a copy in the song cache (set by the local-music list)
    // and the extension of the song's local file.
    std::optional<QString> cachedFilePath;
    std::optional<QString> cachedFileExtension;

    SongRecord() = default;
    // `rowKey` none gives the default key of the song.
    explicit SongRecord(const Song &song, const std::optional<QString> &rowKey = std::nullopt,
        const std::optional<QString> &syncId = std::nullopt,
        const std::optional<QString> &folderId = std::nullopt,
        const std::optional<QString> &directUrl = std::nullopt);
    // The same, taking the song's values over (a sync stores a thousand songs a batch).
    explicit SongRecord(Song &&song, const std::optional<QString> &syncId);

    // One row is one stored song: the row key decides, and a plain Song never equals a stored
    // one (different classes).
    bool operator==(const SongRecord &other) const { return sameClass(other) && _id == other._id; }

    QString toString() const;
};

// Equal values hash equal: the hash covers exactly what equality compares.
inline size_t qHash(const SongRecord &song, size_t seed = 0) noexcept
{
    return qHash(song._id, seed);
}
