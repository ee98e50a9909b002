#pragma once

#include <QList>
#include <QString>

#include <memory>

class QObject;

// The kind of network the machine is on, as the connectivity listener last reported it. Also
// the event-bus notice of each report.
enum class NetworkType { ethernet, wifi, bluetooth, mobile, vpn, other, none };

QString networkTypeName(NetworkType type);

// `none` until the first connectivity report.
NetworkType currentNetworkType();

// Takes the connection kinds the platform reports: the first of ethernet, wifi, bluetooth,
// mobile, vpn, other (in this priority) that the list holds becomes the current type, else
// none. The new value is always fired on the event bus, also when it did not change.
void onConnectivityChanged(const QList<NetworkType> &reported);

// Subscribes to the platform's connectivity (QNetworkInformation) and reports every change.
// Without a back end, or with an unknown medium while the network is reachable, the kind is
// reported as `other`; only a disconnected network gives `none`, so the offline check never
// shuts the app out because the platform cannot name the medium.
void startConnectivityListener(QObject *context);
