#include "core/image/color_palette.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
bool near(quint32 a, quint32 b, int tolerance = 8)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

TEST(ColorPalette, SwatchesOfEachTargetFromTheirRegions)
{
    // Half vivid red, a quarter dark slate, a quarter light beige, a thin white border; small
    // enough to be read unscaled, so no blended colours appear.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(2, 2, 96, 48, QColor(0xD0, 0x20, 0x20));
    painter.fillRect(2, 50, 48, 48, QColor(0x40, 0x48, 0x50));
    painter.fillRect(50, 50, 48, 48, QColor(0xC8, 0xBE, 0xB0));
    painter.end();

    const ColorPalette palette = ColorPalette::fromImage(image);
    ASSERT_FALSE(palette.swatches().isEmpty());
    // White takes no part: no swatch is white.
    for (const Swatch &swatch : palette.swatches())
        EXPECT_FALSE(near(swatch.argb, 0xFFFFFFFF, 6));
    struct Case
    {
        PaletteTarget target;
        std::optional<quint32> expected;
    };
    const Case cases[] = {
        {PaletteTarget::vibrant, 0xFFD02020},
        {PaletteTarget::darkMuted, 0xFF404850},
        {PaletteTarget::lightMuted, 0xFFC8BEB0},
        {PaletteTarget::lightVibrant, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Swatch> swatch = palette.swatch(c.target);
        ASSERT_EQ(swatch.has_value(), c.expected.has_value()) << int(c.target);
        if (swatch) {
            EXPECT_TRUE(near(swatch->argb, *c.expected))
                << int(c.target) << " " << std::hex << swatch->argb;
        }
    }
    // Dark muted comes first in the seed order.
    ASSERT_TRUE(palette.firstSwatchColour());
    EXPECT_TRUE(near(*palette.firstSwatchColour(), 0xFF404850));
    // The red half is the largest swatch.
    EXPECT_TRUE(near(palette.swatches().first().argb, 0xFFD02020));
}

TEST(ColorPalette, PicturesWithoutUsableColoursHaveNoSwatch)
{
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_FALSE(ColorPalette::fromImage(white).firstSwatchColour());
    EXPECT_FALSE(ColorPalette::fromImage(QImage()).firstSwatchColour());
    EXPECT_FALSE(ColorPalette::fromFile(QStringLiteral("/nonexistent/picture.jpg")));
}

TEST(ColorPalette, LargePicturesAreSampledDown)
{
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(QColor(0x30, 0x60, 0x90));
    const ColorPalette palette = ColorPalette::fromImage(big);
    ASSERT_EQ(palette.swatches().size(), 1);
    EXPECT_LE(palette.swatches().first().population, ColorPalette::sampleArea);
    EXPECT_TRUE(near(palette.swatches().first().argb, 0xFF306090));
}
