#pragma once

#include "core/util/current_instance.h"
#include "service/music_service.h"

#include <functional>
#include <memory>

class MusicServerSettings;
class TokenRefreshInterceptor;

// Holds the two request clients of every music-server request, the configured servers (through
// the server settings group) and their services, names the service in use, and keeps the
// sessions of logged-in servers alive with a tick every 60 seconds.
class MusicServiceHub
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{5000};
    // Longest silence of a server once a request is out: a stalled server is given up.
    static constexpr std::chrono::milliseconds receiveTimeout{30000};
    // Longest time of one request in all, however its answer trickles in.
    static constexpr std::chrono::milliseconds deadline{120000};
    static constexpr std::chrono::milliseconds tickInterval{60000};

    explicit MusicServiceHub(std::shared_ptr<TimeSource> timers = TimeSource::system());
    ~MusicServiceHub();
    MusicServiceHub(const MusicServiceHub &) = delete;
    MusicServiceHub &operator=(const MusicServiceHub &) = delete;

    // The hub that the app's owner registered.
    static MusicServiceHub &instance() { return CurrentInstance<MusicServiceHub>::get(); }
    static MusicServiceHub *&currentSlot();

    const std::shared_ptr<HttpRequestClient> &client() const { return m_clients.client; }
    const std::shared_ptr<HttpRequestClient> &secondClient() const
    {
        return m_clients.secondClient;
    }
    const MusicServiceClients &clients() const { return m_clients; }
    MusicServerSettings *settings() const { return m_settings; }

    // The re-login notice the token-refresh link calls; read at the moment of each call.
    void setOnTokenExpired(std::function<void()> notice) { m_onTokenExpired = std::move(notice); }

    // Attaches the settings, sets the user agent on both clients, creates every stored
    // configuration's service and (re)starts the tick. The settings must outlive the hub's use.
    QCoro::Task<void> init(MusicServerSettings *settings);
    // The configuration's service with the hub's clients (and its settings back-reference).
    std::shared_ptr<MusicService> createService(ServerConfig &config);
    // Asks every logged-in service that is not Subsonic to connect, without waiting.
    void maintenanceTick();
    bool isTicking() const;

    std::shared_ptr<MusicService> currentService() const;
    MusicServerType currentServerType() const;
    std::optional<QString> currentServerId() const;
    std::optional<QString> currentSectionId() const;

    // "tonvale/1.0.0 (Macintosh)"
    static QString userAgent(const QString &clientName, const QString &clientVersion);

private:
    void scheduleTick();

    std::shared_ptr<TimeSource> m_timers;
    MusicServiceClients m_clients;
    MusicServerSettings *m_settings = nullptr;
    std::unique_ptr<Timer> m_maintenanceTimer;
    std::function<void()> m_onTokenExpired;
};

// The service in use; none without one or without a hub.
std::shared_ptr<MusicService> currentMusicService();
