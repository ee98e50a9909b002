/*
 * Derives a complete light or dark colour scheme from one seed colour. The seed is converted to
 * hue, chroma and tone, its hue feeds a handful of tonal palettes, and each role is one palette
 * read at a tone chosen by brightness. appThemeColour picks the seed first, either from the system
 * accent or by turning the given seed towards another hue, and then calls tonalSpotScheme. A
 * static table pairs role names with members so that callers can walk a scheme without naming its
 * fields.
 */
#include "shell/theme/color_scheme.h"

#include "shell/theme/hct.h"

#include <QColor>

#include <cmath>

quint32 TonalPalette::tone(double t) const
{
    return Hct::argbFrom(hue, chroma, t);
}

// Without an explicit chroma the palette takes the colour's own; the colour's tone is dropped
// either way.
TonalPalette TonalPalette::ofArgb(quint32 argb, std::optional<double> chroma)
{
    const Hct hct = Hct::fromArgb(argb);
    return TonalPalette{hct.hue, chroma.value_or(hct.chroma)};
}

namespace {
// The order matters: colorRoles() hands out the leading part of this table, so a role added among
// the first thirty pushes another one out of that view. The entries are member pointers and work
// with whichever scheme they are applied to.
constexpr ColorRole kRoles[] = {
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"background", &ColorScheme::background},
    {"onBackground", &ColorScheme::onBackground},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"surfaceVariant", &ColorScheme::surfaceVariant},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"onInverseSurface", &ColorScheme::onInverseSurface},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
    {"surfaceTint", &ColorScheme::surfaceTint},
    {"surfaceDim", &ColorScheme::surfaceDim},
    {"surfaceBright", &ColorScheme::surfaceBright},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
};
constexpr std::size_t kPageRoleCount = 30;
} // namespace

std::span<const ColorRole> colorRoles()
{
    return std::span<const ColorRole>(kRoles, kPageRoleCount);
}

std::span<const ColorRole> allColorRoles()
{
    return std::span<const ColorRole>(kRoles);
}

ColorScheme tonalSpotScheme(quint32 seed, Brightness brightness)
{
    // Only the hue of the seed is used below, so a pale and a vivid seed of equal hue give the
    // same scheme.
    const Hct source = Hct::fromArgb(seed);
    const TonalPalette primary{source.hue, 36.0};
    const TonalPalette secondary{source.hue, 16.0};
    // The sum can pass 360 and has to be wrapped: a seed hue of 320 gives 380, which becomes 20.
    const TonalPalette tertiary{ColorMath::sanitizeDegrees(source.hue + 60.0), 24.0};
    const TonalPalette neutral{source.hue, 6.0};
    const TonalPalette neutralVariant{source.hue, 8.0};
    // Fixed values, so errors keep the same red whatever the seed.
    const TonalPalette error{25.0, 84.0};
    const bool dark = brightness == Brightness::dark;
    // Each role's tone in the light scheme and in the dark one.
    const auto pick = [dark](const TonalPalette &palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme s;
    s.brightness = brightness;
    // An accent's four roles: the colour, text on it, its container and text on that.
    const auto accent = [&](const TonalPalette &palette, quint32 &main, quint32 &on,
                            quint32 &container, quint32 &onContainer) {
        // Each colour and the text on it lie at least 60 tones apart: 40 against 100 and 90
        // against 10 in light, 80 against 20 and 30 against 90 in dark.
        main = pick(palette, 40, 80);
        on = pick(palette, 100, 20);
        container = pick(palette, 90, 30);
        onContainer = pick(palette, 10, 90);
    };
    accent(primary, s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer);
    accent(secondary, s.secondary, s.onSecondary, s.secondaryContainer, s.onSecondaryContainer);
    accent(tertiary, s.tertiary, s.onTertiary, s.tertiaryContainer, s.onTertiaryContainer);
    accent(error, s.error, s.onError, s.errorContainer, s.onErrorContainer);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    // Copies of the surface pair, so both must be assigned after it.
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.surfaceVariant = pick(neutralVariant, 90, 30);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    // The tones of primary swapped, which gives the primary colour of the opposite brightness for
    // use on the inverse surface.
    s.inversePrimary = pick(primary, 80, 40);
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    s.surfaceTint = s.primary;
    s.surfaceDim = pick(neutral, 87, 6);
    s.surfaceBright = pick(neutral, 98, 24);
    // The containers step away from the extreme as they rise: from 100 down to 90 in light, from 4
    // up to 22 in dark.
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    return s;
}

double harmonizedHue(double fromHue, double towardsHue)
{
    // The shorter way round the circle. From 350 to 20 the raw gap is 330, giving 180 - |330 -
    // 180| = 30; half of that is 15, the direction is positive, and 365 wraps to 5.
    const double difference = 180.0 - std::abs(std::abs(fromHue - towardsHue) - 180.0);
    const double rotation = std::min(difference * 0.5, 15.0);
    const double direction = ColorMath::sanitizeDegrees(towardsHue - fromHue) <= 180.0 ? 1.0 : -1.0;
    return ColorMath::sanitizeDegrees(fromHue + rotation * direction);
}

quint32 harmonizeColour(quint32 colour, quint32 source)
{
    // Alpha is left out of the comparison. Returning early keeps the colour exact, without the
    // rounding of a trip through HCT.
    if ((colour | 0xFF000000u) == (source | 0xFF000000u))
        return colour;
    const Hct from = Hct::fromArgb(colour);
    const Hct towards = Hct::fromArgb(source);
    const double hue = harmonizedHue(from.hue, towards.hue);
    if (hue == from.hue)
        return colour;
    return Hct::argbFrom(hue, from.chroma, from.tone);
}

ColorScheme appThemeColour(Brightness brightness, quint32 seed, quint32 stateSeed,
    bool primaryColorChosen, std::optional<quint32> systemAccent)
{
    if (!primaryColorChosen && systemAccent) {
        // The system scheme's primary role seeds the scheme.
        const quint32 base = tonalSpotScheme(*systemAccent, brightness).primary;
        return tonalSpotScheme(base, brightness);
    }
    return tonalSpotScheme(harmonizeColour(seed, stateSeed), brightness);
}

quint32 withHslLightness(quint32 argb, double lightness)
{
    QColor colour = QColor::fromRgba(argb).toHsl();
    // The clamp matters because QColor refuses HSL values out of range. Hue, saturation and alpha
    // are carried over.
    colour.setHslF(colour.hslHueF(), colour.hslSaturationF(), std::clamp(lightness, 0.0, 1.0),
        colour.alphaF());
    return colour.rgba();
}

double relativeLuminance(quint32 argb)
{
    // The conversion to L* and back cancels out, leaving Y scaled to 0 to 1: 1 for white, 0 for
    // black.
    return ColorMath::yFromLstar(ColorMath::lstarFromArgb(argb)) / 100.0;
}
