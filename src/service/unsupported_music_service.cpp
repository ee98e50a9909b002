/*
 * Picks a probe path by server kind and sends it to one address to answer connect, while a login
 * attempt fails with an exception.
 */
#include "service/unsupported_music_service.h"

UnsupportedMusicService::UnsupportedMusicService(
    MusicServerType type, const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
    , m_type(type)
{
}

PingRequest UnsupportedMusicService::pingRequestOf(MusicServerType type)
{
    switch (type) {
    case MusicServerType::subsonic:
        return {QStringLiteral("rest/ping"), std::nullopt};
    case MusicServerType::navidrome:
        return {QString(), std::nullopt};
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
        return {QStringLiteral("System/Ping"), std::nullopt};
    case MusicServerType::audioStation:
        return {QStringLiteral("webman/pingpong.cgi?quickconnect=true"), std::nullopt};
    case MusicServerType::plex:
        return {QString(), std::nullopt};
    }
    // Reached for a value that matches no case above.
    return {};
}

PingRequest UnsupportedMusicService::pingRequest() const
{
    return pingRequestOf(m_type);
}

QCoro::Task<bool> UnsupportedMusicService::loginStep()
{
    // The co_return below is never reached but makes this a coroutine, so the exception is kept in
    // the task for whoever awaits it.
    throw UnsupportedOperationError();
    co_return false;
}

QCoro::Task<bool> UnsupportedMusicService::connect(std::optional<QString> url)
{
    // An address that is given but empty is still used; only a missing one falls back.
    const QString address = url ? *url : baseUrl();
    const HostProbeResult result = co_await probeHost(0, address, std::nullopt);
    co_return result.ok;
}
