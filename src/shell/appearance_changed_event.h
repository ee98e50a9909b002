#pragma once

#include <QString>

// Fired on the event bus when the cover style or battery-save mode changed; the now-playing
// views read both again.
struct AppearanceChangedEvent
{
    bool operator==(const AppearanceChangedEvent &) const = default;
    QString toString() const { return QStringLiteral("AppearanceChangedEvent"); }
};
