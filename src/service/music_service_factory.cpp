#include "service/audio_station/audio_station_service.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/music_service.h"
#include "service/navidrome/navidrome_service.h"
#include "service/subsonic/subsonic_service.h"
#include "service/unsupported_music_service.h"

namespace {

// The session user a kind starts with, from what its credential already holds.
std::optional<MSUser> initialUser(const ServerConfig &config)
{
    const ServerCredential *credential = config.currentCredential();
    switch (config.serverType) {
    case MusicServerType::navidrome:
        if (credential && credential->navidromeToken)
            return MSUser{
                credential->navidromeToken->username, credential->navidromeToken->isAdmin};
        return std::nullopt;
    case MusicServerType::audioStation:
        return MSUser{credential ? credential->username : QString(), false};
    case MusicServerType::subsonic:
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
    case MusicServerType::plex:
        // Plex takes its user from the account of the sign-in, which lives in memory only and
        // is not there at creation.
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<MusicService> createFor(
    const ServerConfig &config, const MusicServiceClients &clients)
{
    // Kinds whose client has landed get their own class here.
    switch (config.serverType) {
    case MusicServerType::subsonic:
        return std::make_shared<SubsonicService>(config, clients);
    case MusicServerType::navidrome:
        return std::make_shared<NavidromeService>(config, clients);
    case MusicServerType::audioStation:
        return std::make_shared<AudioStationService>(config, clients);
    case MusicServerType::jellyfin:
        return std::make_shared<JellyfinService>(config, clients);
    case MusicServerType::emby:
        return std::make_shared<EmbyService>(config, clients);
    case MusicServerType::plex:
        return std::make_shared<UnsupportedMusicService>(config.serverType, config, clients);
    }
    return std::make_shared<UnsupportedMusicService>(config.serverType, config, clients);
}

} // namespace

std::shared_ptr<MusicService> serviceFor(ServerConfig &config, const MusicServiceClients &clients)
{
    if (config.service)
        return config.service;
    auto service = createFor(config, clients);
    service->setUser(initialUser(config));
    config.service = service;
    return service;
}
