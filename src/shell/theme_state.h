#pragma once

#include "service/model/enums.h"

#include <QtGlobal>

#include <optional>

struct ThemeSettings;

enum class ThemeMode { system, light, dark };

// What the root view derives its colour schemes from.
struct ThemeState
{
    static constexpr quint32 defaultSeedColor = 0xFF013C6B;
    quint32 seedColor = defaultSeedColor; // ARGB
    ThemeMode themeMode = ThemeMode::dark;
    bool operator==(const ThemeState &) const = default;
};

ThemeMode themeModeFor(ThemeType type);
// The seed colour of the theme settings (else the default) and the mode of its theme type.
ThemeState createThemeState(const ThemeSettings &theme);
