/*
 * Edits the proxy switch and address in the network settings and tests them with a request to the
 * current server. The test uses a client owned by the controller, set up with the hub's time
 * limits, and runs as a coroutine during which m_testing bars a second run. Typed text is stored
 * at once by the submit and save actions, but by the test only after the request has succeeded.
 */
#include "pages/settings/network_settings_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/http/proxy_rule.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

namespace {

const QString networkPageTag = QStringLiteral("NetworkSettingsPage");

} // namespace

NetworkSettingsController::NetworkSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
    // The limits of the server requests: a proxy that takes the connection and never answers
    // fails the check instead of holding the row disabled for good.
    HttpBaseOptions options;
    options.connectTimeout = MusicServiceHub::connectTimeout;
    options.receiveTimeout = MusicServiceHub::receiveTimeout;
    options.deadline = MusicServiceHub::deadline;
    m_client = std::make_unique<HttpRequestClient>(options);
}

void NetworkSettingsController::setHttpTimers(std::shared_ptr<TimeSource> timers)
{
    m_client->setTimers(std::move(timers));
}

// Defaulted here because the header only forward declares HttpRequestClient, and unique_ptr needs
// the complete type to delete it.
NetworkSettingsController::~NetworkSettingsController() = default;

bool NetworkSettingsController::enableProxy() const
{
    return m_settings.network.enableProxy;
}

void NetworkSettingsController::setEnableProxy(bool on)
{
    AppSettings &settings = m_settings;
    settings.network.enableProxy = on;
    settings.saveNetworkSettings();
    Q_EMIT changed();
}

QString NetworkSettingsController::proxyAddress() const
{
    return m_settings.network.proxyAddress.value_or(QString());
}

QString NetworkSettingsController::serverAddress() const
{
    // Without a hub or a current service the address is empty, which also makes testConnection()
    // end before it sends anything.
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    const std::shared_ptr<MusicService> service = hub ? hub->currentService() : nullptr;
    return service ? service->baseUrl() : QString();
}

// An emptied field is stored as an empty string, not as an unset address; proxyAddress() reads the
// same for both.
void NetworkSettingsController::storeAddress(const QString &text)
{
    AppSettings &settings = m_settings;
    settings.network.proxyAddress = text;
    settings.saveNetworkSettings();
    Q_EMIT changed();
}

void NetworkSettingsController::submitAddress(const QString &text)
{
    storeAddress(text);
}

void NetworkSettingsController::save(const QString &text)
{
    storeAddress(text);
    showSuccessToast(QCoreApplication::translate("NetworkSettingsPage", "Save Success"));
}

void NetworkSettingsController::checkConnection(const QString &text)
{
    runDetached(this, testConnection(text));
}

QCoro::Task<void> NetworkSettingsController::testConnection(QString text)
{
    const QString address = serverAddress();
    // The flag is tested and set before the first suspension, so a second call made while the
    // request is pending returns here.
    if (m_testing || address.isEmpty())
        co_return;
    // The page may be closed while the request is pending; the guarded pointer tells after the
    // await whether the members still exist.
    QPointer<NetworkSettingsController> self(this);
    m_testing = true;
    Q_EMIT changed();

    // The rule of the switch as stored and the address as typed. The proxy is the only way:
    // when it refuses or fails, the check fails rather than reaching the server directly.
    AppSettings &settings = m_settings; // outlives the controller
    const QString rule = proxyRule(settings.network.enableProxy, text);
    // The rule is captured as a copy, so flipping the switch or typing on during the request does
    // not alter the running check.
    m_client->setProxyFunction([rule] { return rule; });
    bool reached = false;
    try {
        // The response itself is not examined: a get that returns counts as reached, one that
        // throws as failed.
        co_await m_client->get(address);
        reached = true;
    } catch (...) {
        // Catching everything lets the coroutine go on to the code that clears m_testing; an
        // exception escaping here would leave the flag set and block later checks.
        logError(
            networkPageTag, QStringLiteral("网络测试失败：") + errorText(std::current_exception()));
    }
    if (reached) {
        showSuccessToast(
            QCoreApplication::translate("NetworkSettingsPage", "Connection Successful"));
        // Goes through the local reference, not the member, because the controller may be gone by
        // now. A failed check leaves the former address stored.
        settings.network.proxyAddress = text;
        settings.saveNetworkSettings();
    } else {
        showErrorToast(QCoreApplication::translate("NetworkSettingsPage", "Connection Failed"));
    }
    if (!self)
        co_return;
    // This one signal announces both the end of the check and the address stored above.
    m_testing = false;
    Q_EMIT changed();
}
