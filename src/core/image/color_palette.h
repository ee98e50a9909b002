#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// A colour of an image and how many of its (sampled) pixels it stands for.
struct Swatch
{
    quint32 argb = 0;
    int population = 0;
    bool operator==(const Swatch &) const = default;
};

// The six targets of a palette, in the order the background's seed colour is looked up.
enum class PaletteTarget { darkMuted, muted, lightMuted, darkVibrant, vibrant, lightVibrant };

// The representative colours of an image: a median cut of its colours (at most 16 boxes), then
// for each target the swatch that best fits its lightness and saturation window, no swatch
// serving two targets. Near-black and near-white colours take no part.
class ColorPalette
{
public:
    static constexpr int maximumColours = 16;
    // Images are scaled down to about this many pixels first.
    static constexpr int sampleArea = 112 * 112;

    static ColorPalette fromImage(const QImage &image);
    // None when the file cannot be read as a picture.
    static std::optional<ColorPalette> fromFile(const QString &path);

    const QList<Swatch> &swatches() const { return m_swatches; }
    std::optional<Swatch> swatch(PaletteTarget target) const
    {
        return m_targets[std::size_t(target)];
    }
    // The first swatch in the order dark muted, muted, light muted, dark vibrant, vibrant,
    // light vibrant.
    std::optional<quint32> firstSwatchColour() const;

    bool operator==(const ColorPalette &) const = default;

private:
    QList<Swatch> m_swatches;
    std::array<std::optional<Swatch>, 6> m_targets;
};

// The colour the music bar takes from the playing item's cover: its muted swatch, else its
// vibrant one, else the app's seed colour, at HSL lightness 0.32.
quint32 coverAccentColour(const std::optional<ColorPalette> &palette);
