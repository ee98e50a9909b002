#pragma once

#include "shell/theme_state.h"

#include <QString>

// Sent on the event bus by the theme page when the primary colour or the theme type changed;
// the root view makes the state its theme (the colour schemes are generated from its seed and
// its mode is applied).
struct ThemeChangedNotice
{
    ThemeState state;
    bool operator==(const ThemeChangedNotice &) const = default;
    QString toString() const
    {
        return QStringLiteral("ThemeChangedNotice(%1, %2)")
            .arg(state.seedColor, 8, 16, QLatin1Char('0'))
            .arg(int(state.themeMode));
    }
};
