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
    // The slot's argument types must be known before the signal can be matched to it.
    qRegisterMetaType<QDBusVariant>();
    if (m_bus.isConnected())
        m_watching = m_bus.connect(
            TONVALE_PORTAL_SETTINGS, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

PortalColorSchemeWatch::~PortalColorSchemeWatch()
{
    if (m_watching)
        m_bus.disconnect(
            TONVALE_PORTAL_SETTINGS, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalColorSchemeWatch::onSettingChanged(
    const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != QLatin1String("org.freedesktop.appearance")
        || key != QLatin1String("color-scheme"))
        return;
    m_scheme = portalColorSchemeOf(value.variant());
    Q_EMIT changed();
}

#undef TONVALE_PORTAL_SETTINGS
