/*
 * Tests the arithmetic behind several controls: volume icon and step, page dot colour, header
 * collapse progress and tile colours. The functions are called with plain values and need no view,
 * so tables of inputs and expected results cover the limits and the odd inputs.
 */
#include "views/controls/control_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VolumeSlider, IconAndBarPosition)
{
    struct Case
    {
        double value;
        bool muted;
        ControlMath::VolumeIcon icon;
        int step;
    };
    // 0.5 is the lowest value that counts as loud. Values outside 0 to 1 are clamped, so 1.7 gives
    // step 100 and -0.2 gives 0; muted overrides the value, and NaN must end as 0.
    const Case cases[] = {
        {0.5, false, ControlMath::VolumeIcon::loud, 50},
        {0.49, false, ControlMath::VolumeIcon::quiet, 49},
        {1.7, false, ControlMath::VolumeIcon::loud, 100},
        {-0.2, false, ControlMath::VolumeIcon::quiet, 0},
        {0.8, true, ControlMath::VolumeIcon::muted, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, ControlMath::VolumeIcon::quiet, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ControlMath::volumeIcon(c.value, c.muted), c.icon) << c.value;
        EXPECT_EQ(ControlMath::volumeStep(c.value, c.muted), c.step) << c.value;
    }
}

TEST(PageDots, BlendByDistanceFromThePosition)
{
    const QColor inactive(0, 0, 0), active(255, 255, 255);
    // Dots 1 and 2 both lie 0.5 from position 1.5, so each gets half of 255: 127.5, rounded to
    // 128. From a distance of 1 on, a dot is fully inactive.
    EXPECT_EQ(ControlMath::pageDotColor(1.5, 1, inactive, active).red(), 128);
    EXPECT_EQ(ControlMath::pageDotColor(1.5, 2, inactive, active).red(), 128);
    EXPECT_EQ(ControlMath::pageDotColor(1.5, 0, inactive, active), inactive);
    EXPECT_EQ(ControlMath::pageDotColor(1.5, 4, inactive, active), inactive);
    EXPECT_EQ(ControlMath::pageDotColor(2.0, 2, inactive, active), active);
}

TEST(CollapsingHeader, ProgressOfTheScrollOffset)
{
    struct Case
    {
        double offset, min, max, progress;
    };
    // Progress is the offset divided by the height difference: 50 / (310 - 110) = 0.25, held at 1
    // beyond the end.
    const Case cases[] = {
        {50, 110, 310, 0.25}, {0, 110, 310, 0.0}, {200, 110, 310, 1.0}, {900, 110, 310, 1.0},
        {0, 100, 100, 1.0}, // equal heights: always collapsed
        {40, 100, 80, 1.0}, // a maximum below the minimum counts as the minimum
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ControlMath::collapseProgress(c.offset, c.min, c.max), c.progress) << c.offset;
}

TEST(SettingsTileIcon, LighterShadeAndLabelColours)
{
    const QColor base = QColor::fromHslF(0.6f, 0.5f, 0.4f);
    // The shade adds 0.1 of lightness, 0.4 to 0.5, and stops at 1.0 when starting from 0.95.
    EXPECT_NEAR(ControlMath::lighterShade(base).lightnessF(), 0.5, 0.01);
    EXPECT_NEAR(ControlMath::lighterShade(QColor::fromHslF(0.1f, 0.5f, 0.95f)).lightnessF(), 1.0, 0.01);
    EXPECT_EQ(ControlMath::labelColorOn(QColor(0xFFFFFFFF)), QColor(Qt::black));
    EXPECT_EQ(ControlMath::labelColorOn(QColor(0xFF000000)), QColor(Qt::white));
}
