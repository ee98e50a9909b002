/*
 * Builds the shared request clients, hands them to the services it obtains from serviceFor, and
 * periodically reconnects the logged-in ones. The constructor wires the clients; init must then
 * attach the settings, because until it does the tick finds nothing to do and the current* lookups
 * report no service. Each service is cached in its ServerConfig, so the lookups, the tick and
 * createService share one object per configuration. The lookups all go through currentService,
 * which resolves the settings' current server id on each call.
 */
#include "service/music_service_hub.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/http/redirect_interceptor.h"
#include "core/http/token_refresh_interceptor.h"
#include "core/log/app_logger.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"

namespace {

// A connect started by the tick runs on its own; its failure ends there.
QCoro::Task<void> connectDetached(std::shared_ptr<MusicService> service)
{
    // The service is a by-value parameter, so the coroutine frame keeps it alive across the await
    // even if its configuration is dropped meanwhile.
    try {
        co_await service->connect();
    } catch (...) {
        logWarning(QStringLiteral("MusicServiceHub"),
            QStringLiteral("connect failed: ") + errorText(std::current_exception()));
    }
}

} // namespace

// A null time source falls back to the system one, so m_timers can be used later without a check.
MusicServiceHub::MusicServiceHub(std::shared_ptr<TimeSource> timers)
    : m_timers(timers ? std::move(timers) : TimeSource::system())
{
    HttpBaseOptions base;
    base.connectTimeout = connectTimeout;
    base.receiveTimeout = receiveTimeout;
    base.deadline = deadline;
    m_clients.client = std::make_shared<HttpRequestClient>(base);
    m_clients.secondClient = std::make_shared<HttpRequestClient>(base);
    m_clients.timers = m_timers;

    // Only the first client gets links. The redirect and token-refresh links send through the
    // second one, whose requests therefore never re-enter this chain and cannot trigger the same
    // links again.
    m_clients.client->addInterceptor(std::make_shared<RedirectInterceptor>(m_clients.secondClient));
    m_clients.client->addInterceptor(
        std::make_shared<TokenRefreshInterceptor>(m_clients.secondClient, [this] {
            if (m_onTokenExpired)
                m_onTokenExpired();
        }));
    m_clients.client->addInterceptor(std::make_shared<NavidromeInterceptor>());
    m_clients.client->addInterceptor(std::make_shared<SubsonicInterceptor>());
    m_clients.client->addInterceptor(std::make_shared<AudioStationInterceptor>());
    m_clients.client->addInterceptor(std::make_shared<PlexInterceptor>());
}

MusicServiceHub::~MusicServiceHub()
{
    // A request still running (a service's task that nothing awaits any more) ends here, while
    // the settings its service reads still exist, instead of resuming once they are gone.
    for (const auto &client : {m_clients.client, m_clients.secondClient}) {
        if (client)
            client->closeAndAbort();
    }
}

// Returns a reference to the static pointer, so that the owner can register or clear a hub by
// assigning to it.
MusicServiceHub *&MusicServiceHub::currentSlot()
{
    static MusicServiceHub *current = nullptr;
    return current;
}

QString MusicServiceHub::userAgent(const QString &clientName, const QString &clientVersion)
{
    return clientName.toLower() % QLatin1Char('/') % clientVersion % QStringLiteral(" (Macintosh)");
}

QCoro::Task<void> MusicServiceHub::init(MusicServerSettings *settings)
{
    m_settings = settings;
    if (m_settings) {
        const QString agent = userAgent(m_settings->clientName, m_settings->clientVersion);
        for (const auto &client : {m_clients.client, m_clients.secondClient})
            client->options().userAgent = agent;
        // A configuration that already has a service keeps it, so a repeated init does not replace
        // sessions in use.
        for (ServerConfig &config : m_settings->servers())
            serviceFor(config, m_clients);
    }
    // One timer, whatever the number of inits.
    if (m_maintenanceTimer)
        m_maintenanceTimer->stop();
    // Created even without settings; the ticks then return at once until a later init attaches
    // some.
    m_maintenanceTimer = m_timers->createTimer();
    scheduleTick();
    co_return;
}

void MusicServiceHub::scheduleTick()
{
    m_maintenanceTimer->startOnce(tickInterval, [this] {
        // Re-armed first: a tick that throws never stops the next one.
        scheduleTick();
        maintenanceTick();
    });
}

bool MusicServiceHub::isTicking() const
{
    return m_maintenanceTimer && m_maintenanceTimer->isActive();
}

void MusicServiceHub::maintenanceTick()
{
    if (!m_settings)
        return;
    // Services taken first: a connect may change the settings' list while the loop runs.
    std::vector<std::shared_ptr<MusicService>> due;
    for (ServerConfig &config : m_settings->servers()) {
        if (config.serverType == MusicServerType::subsonic)
            continue;
        const auto service = serviceFor(config, m_clients);
        if (service->loggedIn())
            due.push_back(service);
    }
    // The service is passed next to its task, and the loop moves on without waiting for the
    // connect.
    for (const auto &service : due)
        runDetached(service, connectDetached(service));
}

std::shared_ptr<MusicService> MusicServiceHub::createService(ServerConfig &config)
{
    // Set before the service is created, so the back-reference is already in the configuration its
    // constructor receives.
    if (m_settings)
        config.setSettings(m_settings);
    return serviceFor(config, m_clients);
}

// A pure lookup that creates nothing: it gives null without settings, a chosen id, a matching
// configuration or a service in it.
std::shared_ptr<MusicService> MusicServiceHub::currentService() const
{
    if (!m_settings || !m_settings->currentServerId)
        return nullptr;
    const ServerConfig *config = m_settings->server(*m_settings->currentServerId);
    return config ? config->service : nullptr;
}

MusicServerType MusicServiceHub::currentServerType() const
{
    // Subsonic is also the answer when no service is in use; currentServerId tells the two cases
    // apart, being empty only then.
    const auto service = currentService();
    return service ? service->serverType() : MusicServerType::subsonic;
}

std::optional<QString> MusicServiceHub::currentServerId() const
{
    const auto service = currentService();
    return service ? std::optional(service->config().id) : std::nullopt;
}

std::optional<QString> MusicServiceHub::currentSectionId() const
{
    const auto service = currentService();
    return service ? std::optional(service->sectionId()) : std::nullopt;
}

std::shared_ptr<MusicService> currentMusicService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}
