#pragma once

#include <QtGlobal>

// Colours in hue, chroma and tone: hue and chroma of the CAM16 colour appearance model under
// the standard viewing conditions (D65, average surround, a mid-grey background), tone the CIE
// L* lightness. Tone alone decides contrast, hue and chroma stay stable under lightness changes,
// which is what the colour schemes are built on.
struct Hct
{
    double hue = 0; // degrees, 0 to 360
    double chroma = 0;
    double tone = 0; // 0 (black) to 100 (white)

    static Hct fromArgb(quint32 argb);
    // The sRGB colour of this hue and tone with this chroma, or with the largest chroma the sRGB
    // gamut allows at that hue and tone when it holds less. Opaque.
    quint32 toArgb() const;
    static quint32 argbFrom(double hue, double chroma, double tone)
    {
        return Hct{hue, chroma, tone}.toArgb();
    }
};

// The CAM16 appearance correlates of a colour (tests compare them with published values).
struct Cam16
{
    double hue = 0;
    double chroma = 0;
    double j = 0; // lightness
    double m = 0; // colourfulness
    double s = 0; // saturation
    double q = 0; // brightness

    static Cam16 fromArgb(quint32 argb);
};

namespace ColorMath {
double lstarFromY(double y); // y 0 to 100
double yFromLstar(double lstar);
double lstarFromArgb(quint32 argb);
quint32 argbFromLstar(double lstar); // the grey of that tone
// The WCAG contrast ratio of two tones (1 to 21).
double contrastRatioOfTones(double a, double b);
double sanitizeDegrees(double degrees); // into 0 to 360
} // namespace ColorMath
