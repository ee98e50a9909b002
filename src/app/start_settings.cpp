#include "app/start_settings.h"

#include "service/settings/app_settings.h"

#include <exception>

QString buildUserAgent(const QString &name, const QString &version)
{
    return name.toLower() + QLatin1Char('/') + version + QStringLiteral(" (Macintosh)");
}

bool readDebugFlag(const QString &otherGroupText)
{
    try {
        if (otherGroupText.trimmed().isEmpty())
            return false;
        const Json decoded = parseJsonText(otherGroupText);
        if (!decoded.is_object())
            return false;
        return OtherSettings::fromJson(decoded).debugMode.value_or(false);
    } catch (const std::exception &) {
        return false; // the logger is not there yet; the settings load logs the group later
    }
}
