/*
 * Turns plain numbers and colours into what the controls draw and keeps no state, so calls may
 * come in any order. The volume rule's enum becomes a string for QML at the end.
 */
#include "views/controls/control_math.h"

#include "shell/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

ControlMath::VolumeIcon ControlMath::volumeIcon(double value, bool muted)
{
    if (muted)
        return VolumeIcon::muted;
    return value >= 0.5 ? VolumeIcon::loud : VolumeIcon::quiet;
}

int ControlMath::volumeStep(double value, bool muted)
{
    // NaN would pass through the clamp and has no defined rounding; infinities give 0 as well. A
    // value of 0.456 gives 46.
    if (muted || !std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp(value * 100.0, 0.0, 100.0)));
}

QColor ControlMath::pageDotColor(
    double position, int index, const QColor &inactive, const QColor &active)
{
    // Distance from the pager, capped at one page: at position 2.25, dot 2 is a quarter of the way
    // to inactive and dot 3 three quarters.
    const double d = std::clamp(std::abs(position - index), 0.0, 1.0);
    const auto blend = [d](double a, double b) { return a + (b - a) * d; };
    return QColor::fromRgbF(float(blend(active.redF(), inactive.redF())),
        float(blend(active.greenF(), inactive.greenF())),
        float(blend(active.blueF(), inactive.blueF())),
        float(blend(active.alphaF(), inactive.alphaF())));
}

double ControlMath::collapseProgress(double offset, double minHeight, double maxHeight)
{
    const double range = std::max(maxHeight, minHeight) - minHeight;
    // A maximum at or below the minimum leaves nothing to divide by. Heights 50 and 150 with
    // offset 25 give 0.25.
    if (range <= 0)
        return 1.0;
    return std::clamp(std::min(offset, range) / range, 0.0, 1.0);
}

QColor ControlMath::lighterShade(const QColor &colour)
{
    const QColor hsl = colour.toHsl();
    // The cap matters because fromHslF rejects a lightness above 1.
    return QColor::fromHslF(
        hsl.hslHueF(), hsl.hslSaturationF(), std::min(1.0f, hsl.lightnessF() + 0.1f), hsl.alphaF());
}

QColor ControlMath::labelColorOn(const QColor &background)
{
    return relativeLuminance(background.rgba()) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString ControlMathSingleton::volumeIcon(double value, bool muted) const
{
    switch (ControlMath::volumeIcon(value, muted)) {
    case ControlMath::VolumeIcon::muted:
        return QStringLiteral("muted");
    case ControlMath::VolumeIcon::quiet:
        return QStringLiteral("quiet");
    case ControlMath::VolumeIcon::loud:
        break;
    }
    return QStringLiteral("loud");
}
