/*
 * Derives feature checks from the type of a music server. The overloads without arguments look up
 * the hub's current service on every call, so their answers follow a server switch.
 */
#include "service/server_capabilities.h"

#include "service/music_service.h"
#include "service/music_service_hub.h"

namespace {
std::shared_ptr<MusicService> currentService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}
} // namespace

bool canMarkAsPlayed(std::optional<MusicServerType> server)
{
    // No server counts as unable, so an empty type gives false.
    return server && *server != MusicServerType::audioStation;
}

bool canMarkAsPlayed()
{
    return canMarkAsPlayed(currentServerType());
}

bool canRate(std::optional<MusicServerType> server)
{
    return server && *server != MusicServerType::jellyfin && *server != MusicServerType::emby;
}

bool canRate()
{
    return canRate(currentServerType());
}

int ratingDivisor(std::optional<MusicServerType> server)
{
    // `&&` binds before `?:`, so a maximum of 10 gives 2 (10 / 2 = 5); another maximum or no
    // server gives 1.
    return server && maxRatingFor(*server) == 10 ? 2 : 1;
}

int ratingDivisor()
{
    return ratingDivisor(currentServerType());
}

std::optional<MusicServerType> currentServerType()
{
    const std::shared_ptr<MusicService> service = currentService();
    if (!service)
        return std::nullopt;
    return service->serverType();
}

bool currentUserIsAdmin()
{
    const std::shared_ptr<MusicService> service = currentService();
    // False without a service or a user.
    return service && service->user() && service->user()->admin;
}
