/*
 * Builds cover references from song records and playlists, and resolves a reference to the service
 * of its server. The builders copy the server id along with the item's fields, and resolution
 * later looks that id up in the hub's settings. Building one for a playlist already runs this
 * lookup, because the answer depends on whether the service offers playlist covers.
 */
#include "service/model/cover_art_ref.h"

#include "service/config/music_server_settings.h"
#include "service/model/entities.h"
#include "service/model/song_record.h"
#include "service/model/text_form.h"
#include "service/music_service_hub.h"

using TextForm::of;

CoverArtRef CoverArtRef::albumOfSongRecord(const SongRecord &song)
{
    CoverArtRef ref;
    ref.coverType = CoverType::album;
    ref.itemId = song.albumId;
    ref.coverArtId = song.coverArtId;
    ref.album = song.album;
    // The song's own artists step in only when it names no album artists: artists "A" and "B" with
    // an empty album list give "A/B".
    ref.artist
        = (song.albumArtists.isEmpty() ? song.artists : song.albumArtists).join(QLatin1Char('/'));
    ref.serverId = song.serverId;
    return ref;
}

CoverArtRef CoverArtRef::forSongRecord(const SongRecord &song)
{
    if (song.serverType == enumName(MusicServerType::subsonic))
        return albumOfSongRecord(song);
    CoverArtRef ref;
    ref.coverType = CoverType::song;
    ref.itemId = song.id;
    ref.coverArtId = song.coverArtId;
    ref.title = song.title;
    ref.album = song.album;
    ref.artist = song.artists.join(QLatin1Char('/'));
    ref.path = song.path;
    ref.serverId = song.serverId;
    return ref;
}

std::optional<CoverArtRef> CoverArtRef::forPlaylist(const Playlist &playlist)
{
    CoverArtRef ref;
    ref.coverType = CoverType::playlist;
    ref.itemId = playlist.itemId;
    ref.coverArtId = playlist.coverArtId;
    ref.title = playlist.name;
    ref.serverId = playlist.serverId;
    // The lookup below goes through the hub's instance, so the hub's existence is tested first.
    if (!CurrentInstance<MusicServiceHub>::find())
        return std::nullopt;
    const std::shared_ptr<MusicService> owner = ref.service();
    if (!owner || !owner->offersPlaylistCovers())
        return std::nullopt;
    return ref;
}

QString CoverArtRef::toString() const
{
    return u"CoverArtRef{itemId: " % itemId % u", coverArtId: " % of(coverArtId) % u", title: "
        % of(title) % u", album: " % of(album) % u", artist: " % of(artist) % u", coverType: "
        % of(coverType) % u"}";
}

std::shared_ptr<MusicService> CoverArtRef::service() const
{
    MusicServiceHub &hub = MusicServiceHub::instance();
    if (serverId.isEmpty())
        return hub.currentService();
    MusicServerSettings *servers = hub.settings();
    // Missing settings and an unknown server id both end as a null configuration, and so as no
    // service.
    ServerConfig *config = servers ? servers->server(serverId) : nullptr;
    if (!config)
        return nullptr;
    // A configuration can be present before its service is; the hub then creates one from it.
    if (!config->service)
        return hub.createService(*config);
    return config->service;
}
