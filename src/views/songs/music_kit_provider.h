#pragma once

#include "service/model/song_record.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariant>

#include <optional>

// The artist link of a song or an album: one artist opens its page at once, several the
// page that offers them to choose from.
namespace MusicKitProvider {

// The artist ids (or names) a link names, in order, each once, without the empty text:
// `onlyAlbumArtist` none takes the artists and the album artists, true the album artists
// only, false the artists only. The song's lists come before the album's.
struct LinkLists
{
    QStringList ids;
    QStringList names;
    bool operator==(const LinkLists &) const = default;
};
LinkLists linkLists(const std::optional<SongRecord> &song, const std::optional<AlbumRecord> &album,
    std::optional<bool> onlyAlbumArtist);
// The name of an artist whose record has none: the album's album artists, the album's
// artists, the song's album artists, the song's artists (joined with "/"), else "".
QString fallbackName(
    const std::optional<SongRecord> &song, const std::optional<AlbumRecord> &album);

// The object the artist page's route carries, and the record read back from it.
QVariantMap artistRouteObject(const ArtistRecord &artist);
std::optional<ArtistRecord> artistFromRouteObject(const QVariant &object);
// Opens the artist's page and closes the now-playing panel.
void openArtistInfo(const ArtistRecord &artist);

// The link of a song (none: the song playing now) or an album. Without a server, or with
// neither a song nor an album, a warning is logged and nothing opens; "Failed to get artist
// info" when the store names no artist or the one artist cannot be read.
QCoro::Task<void> openArtistPage(std::optional<QString> songId = std::nullopt,
    std::optional<QString> albumId = std::nullopt,
    std::optional<bool> onlyAlbumArtist = std::nullopt);

} // namespace MusicKitProvider
