/*
 * A picture is reduced to a few representative colours, and some of them are assigned to fixed
 * roles. fromFile decodes, at a reduced size where it can, and hands over to fromImage, which
 * shrinks again, counts the pixels in a histogram of coarse colours, cuts the colour list into
 * boxes and averages each box into a swatch. The boxes are index ranges into one shared list,
 * which is sorted piece by piece while they are split. Roles are then filled in a fixed order by
 * score. coverAccentColour reads the finished palette.
 */
#include "core/image/color_palette.h"

#include <QColor>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Colours are counted at 5 bits per channel.
constexpr int kBits = 5;
constexpr int kLevels = 1 << kBits;

// `shift` picks the channel: 16 red, 8 green, 0 blue. The top five bits remain, so 200 becomes 25
// and 255 becomes 31.
int quantized(quint32 argb, int shift)
{
    return int((argb >> shift) & 0xFF) >> (8 - kBits);
}

quint32 argbOfQuantized(int r, int g, int b)
{
    // The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 |
    // 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
    const auto widen = [](int v) { return quint32((v << (8 - kBits)) | (v >> (2 * kBits - 8))); };
    return 0xFF000000u | widen(r) << 16 | widen(g) << 8 | widen(b);
}

struct HistogramColour
{
    // Red, green and blue as 5-bit levels, 0 to 31.
    int rgb[3];
    int count;
};

// Judges by HSL lightness alone, both limits included.
bool ignored(quint32 argb)
{
    const QColor colour = QColor::fromRgb(argb);
    const double lightness = colour.lightnessF();
    return lightness <= 0.05 || lightness >= 0.95;
}

// One box of the median cut: a range of the colour list.
struct Box
{
    int begin, end; // [begin, end) into the colour list
    // Both ends are inclusive, so a box of one colour has the volume 1.
    int min[3], max[3];
    int population;

    // On a tie the earlier channel wins, red before green before blue.
    int longestChannel() const
    {
        int best = 0;
        for (int c = 1; c < 3; ++c)
            if (max[c] - min[c] > max[best] - min[best])
                best = c;
        return best;
    }
    int volume() const
    {
        return (max[0] - min[0] + 1) * (max[1] - min[1] + 1) * (max[2] - min[2] + 1);
    }
};

Box makeBox(const std::vector<HistogramColour> &colours, int begin, int end)
{
    // The limits start inside out, beyond any level, so the first colour sets both.
    Box box{begin, end, {kLevels, kLevels, kLevels}, {-1, -1, -1}, 0};
    for (int i = begin; i < end; ++i) {
        for (int c = 0; c < 3; ++c) {
            box.min[c] = std::min(box.min[c], colours[i].rgb[c]);
            box.max[c] = std::max(box.max[c], colours[i].rgb[c]);
        }
        box.population += colours[i].count;
    }
    return box;
}

// Splits the box at the median of its longest channel; none when it holds one colour.
std::optional<std::pair<Box, Box>> split(std::vector<HistogramColour> &colours, const Box &box)
{
    if (box.end - box.begin < 2)
        return std::nullopt;
    const int channel = box.longestChannel();
    // Only this box's own range is reordered; the index ranges of the other boxes keep their
    // colours.
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
        [channel](const HistogramColour &a, const HistogramColour &b) {
            return a.rgb[channel] < b.rgb[channel];
        });
    // The median is one of pixels, not of colours. With the counts 10, 2, 2 half is 7, reached at
    // the first colour, so the cut lies right after it.
    const int half = box.population / 2;
    int count = 0;
    int at = box.begin;
    for (int i = box.begin; i < box.end; ++i) {
        count += colours[i].count;
        if (count >= half) {
            at = i + 1;
            break;
        }
    }
    // Keeps at least one colour on either side. With the counts 2, 2, 10 half is reached at the
    // last colour and the cut would lie at the end; it moves back by one.
    at = std::clamp(at, box.begin + 1, box.end - 1);
    return std::make_pair(makeBox(colours, box.begin, at), makeBox(colours, at, box.end));
}

// Weighted by pixel count and worked out in 5-bit levels. The population is above zero, because
// boxes are not empty and listed colours have a count of at least one.
Swatch averageOf(const std::vector<HistogramColour> &colours, const Box &box)
{
    double sum[3] = {0, 0, 0};
    for (int i = box.begin; i < box.end; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += double(colours[i].rgb[c]) * colours[i].count;
    const auto mean = [&](int c) { return int(std::lround(sum[c] / box.population)); };
    return Swatch{argbOfQuantized(mean(0), mean(1), mean(2)), box.population};
}

struct Target
{
    // HSL values from 0 to 1. The minimum and maximum exclude a swatch, the target value only
    // ranks it.
    double minSaturation, targetSaturation, maxSaturation;
    double minLightness, targetLightness, maxLightness;
};
// In the order of PaletteTarget.
constexpr Target kTargets[] = {
    {0.0, 0.3, 0.4, 0.0, 0.26, 0.45}, // dark muted
    {0.0, 0.3, 0.4, 0.3, 0.5, 0.7}, // muted
    {0.0, 0.3, 0.4, 0.55, 0.74, 1.0}, // light muted
    {0.35, 1.0, 1.0, 0.0, 0.26, 0.45}, // dark vibrant
    {0.35, 1.0, 1.0, 0.3, 0.5, 0.7}, // vibrant
    {0.35, 1.0, 1.0, 0.55, 0.74, 1.0}, // light vibrant
};
// They add up to 1; lightness weighs more than saturation and population together.
constexpr double kSaturationWeight = 0.24, kLightnessWeight = 0.52, kPopulationWeight = 0.24;
// The vibrant targets are chosen first: they are the rarer ones.
constexpr PaletteTarget kChoiceOrder[]
    = {PaletteTarget::vibrant, PaletteTarget::lightVibrant, PaletteTarget::darkVibrant,
        PaletteTarget::lightMuted, PaletteTarget::muted, PaletteTarget::darkMuted};
} // namespace

ColorPalette ColorPalette::fromImage(const QImage &source)
{
    ColorPalette palette;
    // A null image gives a palette without swatches and targets.
    if (source.isNull())
        return palette;
    QImage image = source;
    const qint64 area = qint64(image.width()) * image.height();
    if (area > sampleArea) {
        // The root, because the factor applies to both sides: 448x448 has 16 times the sample
        // area, the factor is 0.25 and the result 112x112. The lower bound of 1 keeps a very thin
        // picture from losing a side.
        const double scale = std::sqrt(double(sampleArea) / double(area));
        image = image.scaled(std::max(1, int(image.width() * scale)),
            std::max(1, int(image.height() * scale)), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
    }
    // Gives every pixel one layout, 0xAARRGGBB in 32 bits with colours not multiplied by alpha,
    // which the reads below rely on.
    image = image.convertToFormat(QImage::Format_ARGB32);

    std::vector<int> histogram(kLevels * kLevels * kLevels, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] >> 24) < 128)
                continue; // mostly transparent
            // Packs three levels into 15 bits: red 31, green 0, blue 1 gives 31 * 1024 + 1 =
            // 31745. The loop over the histogram unpacks them the same way.
            const int index = (quantized(line[x], 16) << (2 * kBits))
                | (quantized(line[x], 8) << kBits) | quantized(line[x], 0);
            ++histogram[std::size_t(index)];
        }
    }
    std::vector<HistogramColour> colours;
    for (int index = 0; index < int(histogram.size()); ++index) {
        if (histogram[std::size_t(index)] == 0)
            continue;
        const int r = index >> (2 * kBits), g = (index >> kBits) & (kLevels - 1),
                  b = index & (kLevels - 1);
        if (ignored(argbOfQuantized(r, g, b)))
            continue;
        colours.push_back({{r, g, b}, histogram[std::size_t(index)]});
    }
    // Reached when the picture is transparent, near-black or near-white throughout. The code below
    // needs at least one colour.
    if (colours.empty())
        return palette;

    std::vector<Box> boxes{makeBox(colours, 0, int(colours.size()))};
    // Each round adds one box. It ends early when the boxes hold one colour each, so a picture of
    // three colours gives three swatches.
    while (int(boxes.size()) < maximumColours) {
        // The largest box by volume that can still be split.
        auto largest = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it->end - it->begin > 1
                && (largest == boxes.end() || it->volume() > largest->volume()))
                largest = it;
        if (largest == boxes.end())
            break;
        const std::optional<std::pair<Box, Box>> halves = split(colours, *largest);
        if (!halves)
            break;
        *largest = halves->first;
        // Comes after the assignment through `largest`, since growing the vector may invalidate
        // that iterator.
        boxes.push_back(halves->second);
    }
    for (const Box &box : boxes)
        palette.m_swatches.append(averageOf(colours, box));
    std::sort(palette.m_swatches.begin(), palette.m_swatches.end(),
        [](const Swatch &a, const Swatch &b) { return a.population > b.population; });

    // The list is sorted, so the first swatch has the largest population, which is above zero and
    // can be divided by.
    const int maxPopulation = palette.m_swatches.constFirst().population;
    std::vector<bool> used(std::size_t(palette.m_swatches.size()), false);
    for (const PaletteTarget which : kChoiceOrder) {
        const Target &target = kTargets[std::size_t(which)];
        // Below any possible score, so the first swatch that fits is taken.
        double bestScore = -1;
        int best = -1;
        for (int i = 0; i < palette.m_swatches.size(); ++i) {
            if (used[std::size_t(i)])
                continue;
            const QColor colour = QColor::fromRgb(palette.m_swatches[i].argb);
            const double s = std::max(0.0, double(colour.hslSaturationF()));
            const double l = double(colour.lightnessF());
            if (s < target.minSaturation || s > target.maxSaturation || l < target.minLightness
                || l > target.maxLightness)
                continue;
            // For the vibrant target a swatch with saturation 0.8, lightness 0.5 and half the
            // largest population scores 0.24 * 0.8 + 0.52 * 1 + 0.24 * 0.5 = 0.832.
            const double score = kSaturationWeight * (1 - std::abs(s - target.targetSaturation))
                + kLightnessWeight * (1 - std::abs(l - target.targetLightness))
                + kPopulationWeight * double(palette.m_swatches[i].population) / maxPopulation;
            // An equal score does not replace the earlier swatch, which has at least as many
            // pixels.
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // A target without a fitting swatch stays empty, so callers must expect gaps.
        if (best >= 0) {
            used[std::size_t(best)] = true;
            palette.m_targets[std::size_t(which)] = palette.m_swatches[best];
        }
    }
    return palette;
}

std::optional<ColorPalette> ColorPalette::fromFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Taken from the file before decoding; when the format does not tell it, the picture is
    // decoded in full.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 4 * sampleArea) {
        // Decoding at a reduced size is much cheaper for the big photos backgrounds are.
        const double scale
            = std::sqrt(double(4 * sampleArea) / (double(size.width()) * size.height()));
        // 896x896 is decoded as 224x224, four times the sample area, and fromImage smooths that
        // down to 112x112.
        reader.setScaledSize(
            QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return fromImage(image);
}

std::optional<quint32> ColorPalette::firstSwatchColour() const
{
    // The array follows the order of PaletteTarget, so that order is also the order of preference
    // here.
    for (const std::optional<Swatch> &swatch : m_targets)
        if (swatch)
            return swatch->argb;
    return std::nullopt;
}

quint32 coverAccentColour(const std::optional<ColorPalette> &palette)
{
    // Stays when there is no palette or it has neither of the two swatches.
    quint32 colour = 0xFF013C6B;
    if (palette) {
        if (const auto muted = palette->swatch(PaletteTarget::muted))
            colour = muted->argb;
        else if (const auto vibrant = palette->swatch(PaletteTarget::vibrant))
            colour = vibrant->argb;
    }
    QColor hsl = QColor::fromRgba(colour).toHsl();
    // Hue, saturation and alpha are kept. A grey has the hue -1, which setHslF accepts as "no
    // hue".
    hsl.setHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.32f, hsl.alphaF());
    return hsl.rgba();
}
