/*
 * Asks the desktop for its dark or light preference in one blocking D-Bus call and maps the answer
 * to an enum. The first function does the bus work and hands the first reply argument to the
 * second, which needs no bus. Failures come back as noPreference, so callers have no error to
 * handle.
 */
#include "shell/theme/portal_color_scheme.h"

#include <QDBusMessage>
#include <QDBusVariant>

PortalColorScheme portalColorScheme(const QDBusConnection &bus, int timeoutMs)
{
    if (!bus.isConnected())
        return PortalColorScheme::noPreference;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // A timeout arrives as an error message, which the type check below catches.
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return PortalColorScheme::noPreference;
    // Read answers the value inside a variant inside a variant; some portals drop one level.
    return portalColorSchemeOf(reply.arguments().constFirst());
}

PortalColorScheme portalColorSchemeOf(const QVariant &wrapped)
{
    QVariant value = wrapped;
    for (int level = 0; level < 2 && value.canConvert<QDBusVariant>(); ++level)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::Int)
        return PortalColorScheme::noPreference;
    // A signed -1 turns into 4294967295 here and so ends as no preference.
    const uint scheme = value.toUInt();
    if (scheme == 1)
        return PortalColorScheme::preferDark;
    if (scheme == 2)
        return PortalColorScheme::preferLight;
    return PortalColorScheme::noPreference;
}
