/*
 * Subscribes to the portal's setting signal for as long as the object lives, and undoes the match
 * on destruction only if the bus took it. Nothing is read at the start, so the scheme stays at no
 * preference until a first signal passes the slot's filter.
 */
#include "shell/theme/portal_color_scheme_watch.h"

// The portal's name, object and interface (the same as portalColorScheme asks).
#define TONVALE_PORTAL_SETTINGS                                                                    \
    QStringLiteral("org.freedesktop.portal.Desktop"),                                              \
        QStringLiteral("/org/freedesktop/portal/desktop"),                                         \
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged")

PortalColorSchemeWatch::PortalColorSchemeWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (m_bus.isConnected())
        m_watching
            = m_bus.connect(TONVALE_PORTAL_SETTINGS, this, SLOT(onSettingChanged(QDBusMessage)));
}

PortalColorSchemeWatch::~PortalColorSchemeWatch()
{
    if (m_watching)
        m_bus.disconnect(TONVALE_PORTAL_SETTINGS, this, SLOT(onSettingChanged(QDBusMessage)));
}

void PortalColorSchemeWatch::onSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The match covers all settings of the interface, so others are dropped here; the size test
    // comes first because it guards the indexing.
    if (arguments.size() < 3
        || arguments[0].toString() != QLatin1String("org.freedesktop.appearance")
        || arguments[1].toString() != QLatin1String("color-scheme"))
        return;
    // Stored before the emit, so a slot that calls scheme() sees the new value.
    m_scheme = portalColorSchemeOf(arguments[2]);
    Q_EMIT changed();
}

#undef TONVALE_PORTAL_SETTINGS
