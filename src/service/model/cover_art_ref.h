#pragma once

#include "service/model/enums.h"

#include <QString>

#include <memory>
#include <optional>

class MusicService;
struct Playlist;
struct SongRecord;

// What a cover is fetched for. The service that fetches it is found by the cover cache from the
// item's server.
struct CoverArtRef
{
    QString itemId;
    std::optional<QString> coverArtId;
    std::optional<QString> title;
    std::optional<QString> album;
    std::optional<QString> artist; // artist names joined with "/"
    std::optional<QString> path;
    CoverType coverType = CoverType::song;
    QString serverId; // the item's server; empty for the current one

    bool operator==(const CoverArtRef &) const = default;
    QString toString() const;

    // The service of the item's server; the current one when the server id is empty; none
    // when that server is not configured (or nothing is current).
    std::shared_ptr<MusicService> service() const;

    // A Subsonic song has no cover of its own worth asking for: its album's cover is used.
    static CoverArtRef forSongRecord(const SongRecord &song);
    static CoverArtRef albumOfSongRecord(const SongRecord &song);
    // The playlist's own cover; none when its server is not configured or its kind gives
    // playlists no cover (the view then shows its placeholder).
    static std::optional<CoverArtRef> forPlaylist(const Playlist &playlist);
};
