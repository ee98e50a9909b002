#pragma once

#include "shell/theme/color_scheme.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

class Theme;
struct ThemeSettings;
struct ThemeState;

// The colour roles of a scheme under the theme object's names.
QHash<QString, QColor> themeRolesOf(const ColorScheme &scheme);

// Whether the platform shows dark windows (the system theme type follows it).
bool systemPrefersDark();

// The scheme the theme settings ask for: the brightness of their theme type (the system's for
// the system type), seeded by their primary colour or the built-in seed.
ColorScheme schemeForSettings(const ThemeSettings &settings, bool systemDark,
    std::optional<quint32> systemAccent = std::nullopt);

// The scheme of a theme state; without a chosen seed (`seedChosen` false) the system accent
// stands in for the built-in one.
ColorScheme schemeForState(const ThemeState &state, bool seedChosen, bool systemDark,
    std::optional<quint32> systemAccent = std::nullopt);

// Fills the theme object with the scheme of the settings.
void applyThemeSettings(Theme &theme, const ThemeSettings &settings, bool systemDark,
    std::optional<quint32> systemAccent = std::nullopt);
// The same for the app's theme object and settings, when both exist (after a theme change).
void applyAppTheme();
// Fills the app's theme object with the scheme of `state` (a theme change of the theme page).
void applyAppThemeState(const ThemeState &state);
