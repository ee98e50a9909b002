#pragma once

#include <QNetworkProxy>
#include <QString>

#include <optional>

// The proxy text of the service requests' client: "PROXY host:port; DIRECT" or "DIRECT".
QString proxyRule(bool enableProxy, const std::optional<QString> &proxyAddress);

// The proxy that a rule text asks for; anything but a readable "PROXY host:port" connects directly.
QNetworkProxy proxyFromRule(const QString &rule);
