#pragma once

#include <QDBusConnection>
#include <QVariant>

// The colour scheme the desktop asks for through the portal's Settings interface
// (org.freedesktop.appearance color-scheme): 0 no preference, 1 dark, 2 light.
enum class PortalColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

// Asks the portal on `bus`; no preference when there is no bus, no portal, no answer within
// `timeoutMs`, or an answer that is not one of the three values.
PortalColorScheme portalColorScheme(const QDBusConnection &bus, int timeoutMs = 500);

// The scheme a portal's value stands for (the value may come wrapped in one or two variants);
// no preference for anything but the three values.
PortalColorScheme portalColorSchemeOf(const QVariant &value);
