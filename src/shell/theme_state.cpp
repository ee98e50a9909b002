/*
 * Reduces the stored theme settings to the seed colour and mode that colour schemes are made from.
 */
#include "shell/theme_state.h"

#include "service/settings/service_settings_groups.h"

ThemeMode themeModeFor(ThemeType type)
{
    switch (type) {
    case ThemeType::lightTheme:
        return ThemeMode::light;
    case ThemeType::systemTheme:
        return ThemeMode::system;
    case ThemeType::defaultTheme:
    case ThemeType::darkTheme:
        return ThemeMode::dark;
    }
    return ThemeMode::dark;
}

ThemeState createThemeState(const ThemeSettings &theme)
{
    ThemeState state;
    // Without a primary colour the state keeps its default seed, 0xFF013C6B.
    if (theme.primaryColor)
        state.seedColor = quint32(*theme.primaryColor);
    state.themeMode = themeModeFor(theme.themeType);
    return state;
}
