#pragma once

#include "service/music_service.h"

// The client of a server kind whose own client is not part of the app yet: it exists, so every
// configuration has a service; it knows its kind's reachability probe and answers connect with
// it; everything else reports an unsupported operation.
class UnsupportedMusicService : public MusicService
{
public:
    UnsupportedMusicService(
        MusicServerType type, const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return m_type; }
    PingRequest pingRequest() const override;

    QCoro::Task<bool> loginStep() override;
    // True when the address (else the line in use) answers the probe with 200.
    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;

    // The probe path of each kind ("rest/ping", "", "System/Ping", the Audio Station ping).
    static PingRequest pingRequestOf(MusicServerType type);

private:
    MusicServerType m_type;
};
