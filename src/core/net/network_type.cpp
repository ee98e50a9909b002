/*
 * Reduces what QNetworkInformation says about the connection to one NetworkType, kept as
 * process-wide state. Both platform signals and the first report take the same path: kindsOf lists
 * the kinds, then onConnectivityChanged picks one, stores it and fires it on the event bus.
 */
#include "core/net/network_type.h"

#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"

#include <QNetworkInformation>

namespace {

NetworkType g_current = NetworkType::none;

QList<NetworkType> kindsOf(QNetworkInformation *info)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    if (!info)
        return {NetworkType::other};
    // An empty list ends as none in onConnectivityChanged. Other reachability values, Unknown
    // included, go on to the medium.
    if (info->reachability() == R::Disconnected)
        return {};
    switch (info->transportMedium()) {
    case M::Ethernet:
        return {NetworkType::ethernet};
    case M::WiFi:
        return {NetworkType::wifi};
    case M::Bluetooth:
        return {NetworkType::bluetooth};
    case M::Cellular:
        return {NetworkType::mobile};
    case M::Unknown:
        break;
    }
    return {NetworkType::other};
}

} // namespace

QString networkTypeName(NetworkType type)
{
    // Indexed by enum position, so the order must match NetworkType: bluetooth is 2 and reads
    // names[2].
    static const char *names[]
        = {"ethernet", "wifi", "bluetooth", "mobile", "vpn", "other", "none"};
    return QString::fromLatin1(names[int(type)]);
}

NetworkType currentNetworkType()
{
    return g_current;
}

void onConnectivityChanged(const QList<NetworkType> &reported)
{
    NetworkType chosen = NetworkType::none;
    for (NetworkType candidate : {NetworkType::ethernet, NetworkType::wifi, NetworkType::bluetooth,
             NetworkType::mobile, NetworkType::vpn, NetworkType::other}) {
        if (reported.contains(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // Stored before firing, so a handler that asks currentNetworkType gets the new value.
    g_current = chosen;
    appEventBus().fire(chosen);
}

void startConnectivityListener(QObject *context)
{
    // Must come before instance(), which is null while no back end is loaded.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        logInfo(QStringLiteral("Global"), QStringLiteral("no connectivity back end"));
        onConnectivityChanged(kindsOf(nullptr));
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    auto report = [info] { onConnectivityChanged(kindsOf(info)); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context, report);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, context, report);
    // The signals tell only of later changes, so the state at start is reported here.
    report();
}
