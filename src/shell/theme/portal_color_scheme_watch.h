#pragma once

#include "shell/theme/portal_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

// Follows the desktop portal's SettingChanged signal for org.freedesktop.appearance
// color-scheme: `changed` tells of each new value while the portal runs.
class PortalColorSchemeWatch : public QObject
{
    Q_OBJECT
public:
    explicit PortalColorSchemeWatch(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalColorSchemeWatch() override;

    // Whether the bus took the match (false without a bus).
    bool watching() const { return m_watching; }
    // The value the portal sent last (no preference before any).
    PortalColorScheme scheme() const { return m_scheme; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    // The signal's arguments: namespace, key and the value in a variant.
    void onSettingChanged(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    PortalColorScheme m_scheme = PortalColorScheme::noPreference;
    bool m_watching = false;
};
