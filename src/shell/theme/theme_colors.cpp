/*
 * Turns theme settings or a theme state into a colour scheme and loads it into the Theme object.
 * Settings are first reduced to a state, so both routes meet in schemeForState, and themeRolesOf
 * then prepares the colours for applyScheme. The two app-level functions look up the current Theme
 * and AppSettings and do nothing when either is absent.
 */
#include "shell/theme/theme_colors.h"

#include "service/settings/app_settings.h"
#include "shell/theme.h"
#include "shell/theme/portal_color_scheme.h"
#include "shell/theme_state.h"

QHash<QString, QColor> themeRolesOf(const ColorScheme &scheme)
{
    QHash<QString, QColor> roles;
    for (const ColorRole &role : allColorRoles()) {
        QString name = QString::fromLatin1(role.name);
        if (name == u"onInverseSurface")
            name = QStringLiteral("inverseOnSurface");
        // role.value is a pointer to member, so the loop reads the scheme's fields without naming
        // them; fromRgba keeps the alpha byte, which fromRgb would drop.
        roles.insert(name, QColor::fromRgba(scheme.*(role.value)));
    }
    return roles;
}

// Asks the portal anew on each call and may block for its default timeout of 500 ms.
bool systemPrefersDark()
{
    // Qt 6.4 has no colour-scheme hint: the desktop portal says it; without one, light.
    return portalColorScheme(QDBusConnection::sessionBus()) == PortalColorScheme::preferDark;
}

ColorScheme schemeForState(
    const ThemeState &state, bool seedChosen, bool systemDark, std::optional<quint32> systemAccent)
{
    // Only the system mode keeps this value: light mode gives false even with systemDark true.
    bool dark = systemDark;
    if (state.themeMode == ThemeMode::dark)
        dark = true;
    else if (state.themeMode == ThemeMode::light)
        dark = false;
    return appThemeColour(dark ? Brightness::dark : Brightness::light, state.seedColor,
        state.seedColor, seedChosen, systemAccent);
}

ColorScheme schemeForSettings(
    const ThemeSettings &settings, bool systemDark, std::optional<quint32> systemAccent)
{
    return schemeForState(
        createThemeState(settings), settings.primaryColor.has_value(), systemDark, systemAccent);
}

void applyThemeSettings(Theme &theme, const ThemeSettings &settings, bool systemDark,
    std::optional<quint32> systemAccent)
{
    const ColorScheme scheme = schemeForSettings(settings, systemDark, systemAccent);
    theme.applyScheme(themeRolesOf(scheme), scheme.brightness == Brightness::dark);
}

void applyAppTheme()
{
    Theme *theme = Theme::currentSlot();
    AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (theme && settings)
        applyThemeSettings(*theme, settings->theme, systemPrefersDark());
}

// The seed and mode come from the state, but whether a seed was chosen comes from the stored
// settings, so those must already hold the matching primary colour.
void applyAppThemeState(const ThemeState &state)
{
    Theme *theme = Theme::currentSlot();
    AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (!theme || !settings)
        return;
    const ColorScheme scheme
        = schemeForState(state, settings->theme.primaryColor.has_value(), systemPrefersDark());
    theme->applyScheme(themeRolesOf(scheme), scheme.brightness == Brightness::dark);
}
