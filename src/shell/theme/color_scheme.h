#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

// The tones of one hue at one chroma: tone 0 is black, 100 white, the colours between keep the
// hue and as much of the chroma as sRGB holds at each tone.
struct TonalPalette
{
    double hue = 0;
    double chroma = 0;
    quint32 tone(double tone) const;
    static TonalPalette ofArgb(quint32 argb, std::optional<double> chroma = std::nullopt);
};

enum class Brightness { light, dark };

// The colour roles of a Material 3 scheme (ARGB).
struct ColorScheme
{
    Brightness brightness = Brightness::light;
    quint32 primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
    quint32 secondary = 0, onSecondary = 0, secondaryContainer = 0, onSecondaryContainer = 0;
    quint32 tertiary = 0, onTertiary = 0, tertiaryContainer = 0, onTertiaryContainer = 0;
    quint32 error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
    quint32 outline = 0, outlineVariant = 0;
    quint32 background = 0, onBackground = 0, surface = 0, onSurface = 0;
    quint32 surfaceVariant = 0, onSurfaceVariant = 0, inverseSurface = 0, onInverseSurface = 0;
    quint32 inversePrimary = 0, shadow = 0, scrim = 0, surfaceTint = 0;
    quint32 surfaceDim = 0, surfaceBright = 0, surfaceContainerLowest = 0, surfaceContainerLow = 0,
            surfaceContainer = 0, surfaceContainerHigh = 0, surfaceContainerHighest = 0;

    bool operator==(const ColorScheme &) const = default;
};

struct ColorRole
{
    const char *name;
    quint32 ColorScheme::*value;
};
// The thirty roles of the colour-role page, in its order.
std::span<const ColorRole> colorRoles();
// Every role, the surface containers included.
std::span<const ColorRole> allColorRoles();

// The tonal-spot scheme of a seed colour at standard contrast: primary at chroma 36 of the seed's
// hue, secondary 16, tertiary 24 at the hue turned by 60 degrees, neutrals 6 and 8, error at hue
// 25 chroma 84. At standard contrast every role keeps its nominal tone: those tones already meet
// the contrast each role asks for against its background.
ColorScheme tonalSpotScheme(quint32 seed, Brightness brightness);

// Turns the hue of `colour` towards the hue of `source` by half their difference, at most 15
// degrees; chroma and tone stay.
quint32 harmonizeColour(quint32 colour, quint32 source);
double harmonizedHue(double fromHue, double towardsHue);

// The scheme the app draws with: from the system accent when no primary colour is chosen and the
// system has one, else from `seed` harmonised towards the seed of the current theme state.
ColorScheme appThemeColour(Brightness brightness, quint32 seed, quint32 stateSeed,
    bool primaryColorChosen, std::optional<quint32> systemAccent = std::nullopt);

// `argb` with its HSL lightness set.
quint32 withHslLightness(quint32 argb, double lightness);
// The relative luminance (0 to 1) the colour-role page picks its label colour by.
double relativeLuminance(quint32 argb);
