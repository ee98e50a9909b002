/*
 * Checks the colour code from the ground up: the CAM16 and HCT conversions, then the tonal-spot
 * schemes built on them, then the choice of theme seed and the accent taken from a cover picture.
 * Scheme tests hand a table of role names with light and dark colours to one helper, which builds
 * both schemes from a seed and looks each role up by name. Harmonising is tested first on bare hue
 * angles and then on real colours, where 8-bit rounding calls for tolerances. The tests share no
 * state, so they can run in any order.
 */
#include "core/image/color_palette.h"
#include "shell/theme/color_scheme.h"
#include "shell/theme/hct.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace {
// Colours are compared as text so that a failed check prints eight hex digits instead of a decimal
// number. 0xFF38608F becomes "FF38608F", and zero padding keeps a leading zero visible.
QString hex(quint32 argb)
{
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// Published CAM16 correlates of the sRGB primaries and the extremes under the standard viewing
// conditions.
TEST(Cam16, CorrelatesOfThePrimaries)
{
    // Hue is in degrees. White is not fully neutral in this model and keeps a chroma of 2.869,
    // while black must give zero for all three values.
    struct Case
    {
        quint32 argb;
        double hue, chroma, j;
    };
    const Case cases[] = {
        {0xFFFF0000, 27.408, 113.357, 46.445},
        {0xFF00FF00, 142.139, 108.410, 79.332},
        {0xFF0000FF, 282.788, 87.230, 25.465},
        {0xFFFFFFFF, 209.492, 2.869, 100.0},
        {0xFF000000, 0.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        const Cam16 cam = Cam16::fromArgb(c.argb);
        EXPECT_NEAR(cam.hue, c.hue, 0.01) << hex(c.argb).toStdString();
        EXPECT_NEAR(cam.chroma, c.chroma, 0.01) << hex(c.argb).toStdString();
        EXPECT_NEAR(cam.j, c.j, 0.01) << hex(c.argb).toStdString();
    }
}

TEST(Hct, EverySampledSrgbColourSurvivesTheRoundTrip)
{
    // Largest difference seen in any one channel. Steps of 15 reach both 0 and 255 (17 * 15), so
    // each channel takes 18 values and 18 * 18 * 18 = 5832 colours are tried, greys and gamut
    // corners among them.
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                // The channels are widened to quint32 before the shift. Alpha is fixed at FF and
                // left out of the comparison, which reads just the shifts 16, 8 and 0.
                const quint32 argb = 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
                const Hct hct = Hct::fromArgb(argb);
                const quint32 back = hct.toArgb();
                for (int shift : {16, 8, 0})
                    worst = std::max(
                        worst, std::abs(int((back >> shift) & 0xFF) - int((argb >> shift) & 0xFF)));
            }
    // One level per channel is allowed for rounding back to 8 bits. Code that needs the exact
    // colour back must not rely on this round trip.
    EXPECT_LE(worst, 1);
}

TEST(Hct, ChromaOutsideTheGamutIsCutAndToneKept)
{
    // Tone 50 cannot hold chroma 200 at any hue: the result keeps tone and hue.
    for (double hue : {0.0, 90.0, 200.0, 300.0}) {
        // The colour is built and then measured again, because argbFrom returns only the packed
        // colour and does not say how much chroma was cut.
        const Hct result = Hct::fromArgb(Hct::argbFrom(hue, 200.0, 50.0));
        EXPECT_NEAR(result.tone, 50.0, 0.5) << hue;
        // Hue is circular: asked for 0, a result of 359.5 gives a turn of 359.5, but 360 - 359.5 =
        // 0.5 is the real distance.
        const double turn = std::abs(result.hue - hue);
        EXPECT_LT(std::min(turn, 360.0 - turn), 2.0) << hue;
        EXPECT_LT(result.chroma, 200.0);
        // The lower bound rules out an answer that falls back to grey, which would keep the tone
        // but lose the colour.
        EXPECT_GT(result.chroma, 30.0);
    }
    // The ends of the tone scale hold one colour each, so hue 120 and chroma 50 must be ignored
    // there and the result must be exact.
    EXPECT_EQ(Hct::argbFrom(120.0, 50.0, 0.0), 0xFF000000u);
    EXPECT_EQ(Hct::argbFrom(120.0, 50.0, 100.0), 0xFFFFFFFFu);
}

namespace {
struct RoleCase
{
    const char *role;
    quint32 light, dark;
};

// Compares each listed role in both brightnesses. Roles are looked up by name, so a table may be
// partial and in any order.
void expectScheme(quint32 seed, std::span<const RoleCase> cases)
{
    const ColorScheme light = tonalSpotScheme(seed, Brightness::light);
    const ColorScheme dark = tonalSpotScheme(seed, Brightness::dark);
    for (const RoleCase &c : cases) {
        // qstrcmp compares the text, since the two names are separate C strings whose addresses
        // say nothing. The repeated allColorRoles() calls must refer to the same sequence, or the
        // iterators could not be compared.
        const auto role = std::find_if(allColorRoles().begin(), allColorRoles().end(),
            [&](const ColorRole &r) { return qstrcmp(r.name, c.role) == 0; });
        // An unknown name ends this helper before the iterator is dereferenced, so the rows after
        // it go unchecked.
        ASSERT_NE(role, allColorRoles().end()) << c.role;
        // The role entry holds a pointer to a ColorScheme member, so one entry reads the matching
        // colour from either scheme.
        EXPECT_EQ(hex(light.*(role->value)), hex(c.light)) << c.role << " (light)";
        EXPECT_EQ(hex(dark.*(role->value)), hex(c.dark)) << c.role << " (dark)";
    }
}
} // namespace

// The published Material 3 scheme of the Material purple 0xFF6750A4 (the tonal-spot scheme the
// Material tools generate from it).
TEST(TonalSpotScheme, TheMaterialPurpleGivesThePublishedRoles)
{
    const RoleCase cases[] = {
        {"primary", 0xFF65558F, 0xFFCFBDFE},
        {"onPrimary", 0xFFFFFFFF, 0xFF36275D},
        {"primaryContainer", 0xFFE9DDFF, 0xFF4D3D75},
        {"onPrimaryContainer", 0xFF201047, 0xFFE9DDFF},
        {"secondary", 0xFF625B71, 0xFFCBC2DB},
        {"secondaryContainer", 0xFFE8DEF8, 0xFF4A4458},
        {"onSecondaryContainer", 0xFF1E192B, 0xFFE8DEF8},
        {"tertiary", 0xFF7E5260, 0xFFEFB8C8},
        {"tertiaryContainer", 0xFFFFD9E3, 0xFF633B48},
        {"onTertiaryContainer", 0xFF31101D, 0xFFFFD9E3},
        {"error", 0xFFBA1A1A, 0xFFFFB4AB},
        {"onError", 0xFFFFFFFF, 0xFF690005},
        {"errorContainer", 0xFFFFDAD6, 0xFF93000A},
        {"onErrorContainer", 0xFF410002, 0xFFFFDAD6},
        {"surface", 0xFFFDF7FF, 0xFF141218},
        {"onSurface", 0xFF1D1B20, 0xFFE6E0E9},
        {"surfaceVariant", 0xFFE7E0EB, 0xFF49454E},
        {"onSurfaceVariant", 0xFF49454E, 0xFFCAC4CF},
        {"outline", 0xFF7A757F, 0xFF948F99},
        {"outlineVariant", 0xFFCAC4CF, 0xFF49454E},
        {"inverseSurface", 0xFF322F35, 0xFFE6E0E9},
        {"onInverseSurface", 0xFFF5EFF7, 0xFF322F35},
        {"inversePrimary", 0xFFCFBDFE, 0xFF65558F},
        {"surfaceContainerHighest", 0xFFE6E0E9, 0xFF36343A},
    };
    // The seed is not itself the primary: 0xFF6750A4 gives 0xFF65558F in light, because the scheme
    // picks its own chroma and tone.
    expectScheme(0xFF6750A4, cases);
}

// The app's built-in seed.
TEST(TonalSpotScheme, TheBuiltInSeedGivesItsGoldenRoles)
{
    const RoleCase cases[] = {
        {"primary", 0xFF38608F, 0xFFA2C9FE},
        {"onPrimary", 0xFFFFFFFF, 0xFF00325A},
        {"primaryContainer", 0xFFD2E4FF, 0xFF1C4875},
        {"onPrimaryContainer", 0xFF001C37, 0xFFD2E4FF},
        {"secondary", 0xFF535F70, 0xFFBBC7DB},
        {"onSecondary", 0xFFFFFFFF, 0xFF263141},
        {"secondaryContainer", 0xFFD7E3F8, 0xFF3C4858},
        {"onSecondaryContainer", 0xFF101C2B, 0xFFD7E3F8},
        {"tertiary", 0xFF6C5677, 0xFFD8BDE4},
        {"onTertiary", 0xFFFFFFFF, 0xFF3C2947},
        {"tertiaryContainer", 0xFFF4D9FF, 0xFF533F5F},
        {"onTertiaryContainer", 0xFF261431, 0xFFF4D9FF},
        {"error", 0xFFBA1A1A, 0xFFFFB4AB},
        {"onError", 0xFFFFFFFF, 0xFF690005},
        {"errorContainer", 0xFFFFDAD6, 0xFF93000A},
        {"onErrorContainer", 0xFF410002, 0xFFFFDAD6},
        {"outline", 0xFF73777F, 0xFF8D9199},
        {"outlineVariant", 0xFFC3C6CF, 0xFF43474E},
        {"background", 0xFFF8F9FF, 0xFF111418},
        {"onBackground", 0xFF191C20, 0xFFE1E2E8},
        {"surface", 0xFFF8F9FF, 0xFF111418},
        {"onSurface", 0xFF191C20, 0xFFE1E2E8},
        {"surfaceVariant", 0xFFDFE2EB, 0xFF43474E},
        {"onSurfaceVariant", 0xFF43474E, 0xFFC3C6CF},
        {"inverseSurface", 0xFF2E3035, 0xFFE1E2E8},
        {"onInverseSurface", 0xFFEFF0F7, 0xFF2E3035},
        {"inversePrimary", 0xFFA2C9FE, 0xFF38608F},
        {"shadow", 0xFF000000, 0xFF000000},
        {"scrim", 0xFF000000, 0xFF000000},
        {"surfaceTint", 0xFF38608F, 0xFFA2C9FE},
    };
    // Ties the table's length to colorRoles(), so adding a role there fails this test until its
    // golden row is added as well. Only the counts are compared here; the names are checked by the
    // lookup in the helper.
    ASSERT_EQ(std::size(cases), colorRoles().size());
    expectScheme(0xFF013C6B, cases);
}

// Works on bare angles, so the tolerance can be tiny. From 350 towards 10 the short way is +20,
// half is 10, and 360 must be wrapped to 0: the comparison is linear and would reject 360.
TEST(Harmonize, RotatesHalfTheDifferenceAtMostFifteenDegrees)
{
    struct Case
    {
        double from, towards, expected;
    };
    const Case cases[] = {
        {100, 200, 115}, // 100 degrees apart: capped at 15
        {100, 120, 110}, // 20 apart: half of it
        {120, 100, 110}, // towards the lower hue
        {350, 10, 0}, // across 0, the short way
        {10, 350, 0}, {30, 30, 30}, {0, 180, 15}, // opposite: the increasing direction
    };
    for (const Case &c : cases)
        EXPECT_NEAR(harmonizedHue(c.from, c.towards), c.expected, 1e-9)
            << c.from << "->" << c.towards;
}

TEST(Harmonize, ColoursKeepChromaAndToneAndTurnTheirHue)
{
    // The source has hue 200. Hue 100 is 100 degrees away and turns by the capped 15 to 115; hue
    // 180 is 20 away and turns by half, to 190.
    const quint32 source = Hct::argbFrom(200, 40, 50);
    struct Case
    {
        double hue;
        double expectedHue;
    };
    const Case cases[] = {{100, 115}, {180, 190}};
    for (const Case &c : cases) {
        const quint32 colour = Hct::argbFrom(c.hue, 40, 60);
        // The result is measured from the packed colour, so the tolerances below take in the
        // rounding of its channels.
        const Hct result = Hct::fromArgb(harmonizeColour(colour, source));
        EXPECT_NEAR(result.hue, c.expectedHue, 1.0) << c.hue;
        EXPECT_NEAR(result.chroma, 40, 1.0) << c.hue;
        EXPECT_NEAR(result.tone, 60, 0.5) << c.hue;
    }
    // A seed harmonised towards itself keeps its stored value exactly.
    EXPECT_EQ(harmonizeColour(0xFF013C6B, 0xFF013C6B), 0xFF013C6Bu);
    // Equality is exact here, although a trip through HCT may move a channel by one level.
    EXPECT_EQ(harmonizeColour(0xFF123457, 0xFF123457), 0xFF123457u);
}

// At standard contrast every role keeps its nominal tone only if that tone already gives the
// contrast the role asks for against its background (contrast depends on tone alone).
TEST(TonalSpotScheme, NominalTonesMeetTheStandardContrast)
{
    // One text and background pair with its tones in light and dark, and the smallest ratio
    // allowed for both.
    struct Pair
    {
        const char *what;
        double lightTone, lightBackground, darkTone, darkBackground, minimum;
    };
    const Pair pairs[] = {
        {"primary on surface", 40, 98, 80, 6, 4.5},
        {"onPrimary on primary", 100, 40, 20, 80, 4.5},
        {"onPrimaryContainer on container", 10, 90, 90, 30, 7},
        {"onSurface on surface", 10, 98, 90, 6, 7},
        {"onSurfaceVariant on surface", 30, 98, 80, 6, 4.5},
        {"outline on surface", 50, 98, 60, 6, 3},
        {"onInverseSurface on inverse surface", 95, 20, 20, 90, 7},
        {"inversePrimary on inverse surface", 80, 20, 40, 90, 4.5},
        {"error on surface", 40, 98, 80, 6, 4.5},
    };
    for (const Pair &p : pairs) {
        // With the usual ratio (lighter + 5) / (darker + 5), tone 40 has a luminance of about 11.3
        // and tone 98 about 94.9, so primary on surface gives 99.9 / 16.3, about 6.1. The first
        // tone is the lighter one in some rows and the darker in others, so the order of the
        // arguments must not matter.
        EXPECT_GE(ColorMath::contrastRatioOfTones(p.lightTone, p.lightBackground), p.minimum)
            << p.what;
        EXPECT_GE(ColorMath::contrastRatioOfTones(p.darkTone, p.darkBackground), p.minimum)
            << p.what;
    }
}

TEST(AppThemeColour, FollowsTheSystemAccentUntilAColourIsChosen)
{
    const quint32 accent = 0xFFB33B15;
    const quint32 seed = 0xFF013C6B;
    // No colour chosen, a system accent: the scheme follows the accent's primary.
    const ColorScheme system = appThemeColour(Brightness::light, seed, seed, false, accent);
    // The accent goes through two steps: its own scheme is built first, and that scheme's primary
    // becomes the seed of the final one. Using the accent directly as the seed is not what is
    // expected.
    EXPECT_EQ(system,
        tonalSpotScheme(tonalSpotScheme(accent, Brightness::light).primary, Brightness::light));
    // A chosen colour wins, harmonised towards the state's seed.
    const ColorScheme chosen = appThemeColour(Brightness::dark, 0xFF00AA00, seed, true, accent);
    // The accent is passed here too, to show that the flag for a chosen colour takes precedence
    // over it.
    EXPECT_EQ(chosen, tonalSpotScheme(harmonizeColour(0xFF00AA00, seed), Brightness::dark));
    // Without a system accent the seed itself.
    EXPECT_EQ(appThemeColour(Brightness::dark, seed, seed, false),
        tonalSpotScheme(seed, Brightness::dark));
}

TEST(ColourRolePage, LabelsAndRoles)
{
    const auto roles = colorRoles();
    // Must stop the test on a wrong count, because roles[18] below is not a checked access.
    ASSERT_EQ(roles.size(), 30u);
    EXPECT_STREQ(roles.front().name, "primary");
    // Pins the order as well as the names: a role inserted before this one shifts the index and
    // fails here.
    EXPECT_STREQ(roles[18].name, "background");
    EXPECT_STREQ(roles.back().name, "surfaceTint");
    // The two extremes must fall on either side of 0.5, the limit that decides between a black and
    // a white label.
    EXPECT_GT(relativeLuminance(0xFFFFFFFF), 0.5); // black label
    EXPECT_LT(relativeLuminance(0xFF000000), 0.5); // white label
    const ColorScheme s = tonalSpotScheme(0xFF013C6B, Brightness::light);
    // These roles repeat others, so a change to how primary or surface is derived must reach them
    // too.
    EXPECT_EQ(s.surfaceTint, s.primary);
    EXPECT_EQ(s.background, s.surface);
    EXPECT_EQ(s.shadow, 0xFF000000u);
    EXPECT_EQ(s.scrim, 0xFF000000u);
}

TEST(CoverAccent, MutedThenVibrantThenTheSeedAtLightnessPointThreeTwo)
{
    const quint32 fallback = coverAccentColour(std::nullopt);
    // The seed's own HSL lightness is (1 + 107) / 2 / 255, about 0.21, so this shows that
    // lightness is set to 0.32 and not merely kept.
    EXPECT_NEAR(QColor::fromRgba(fallback).lightnessF(), 0.32, 0.005);
    // Qt gives the hue as a fraction of a full turn, so 0.01 is 3.6 degrees.
    EXPECT_NEAR(QColor::fromRgba(fallback).hslHueF(), QColor::fromRgba(0xFF013C6B).hslHueF(), 0.01);
    // A palette without swatches (a black picture) gives the same.
    QImage black(40, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(coverAccentColour(ColorPalette::fromImage(black)), fallback);
    // A vivid red picture has no muted swatch: its vibrant red is used.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(QColor(230, 20, 20));
    const QColor accent = QColor::fromRgba(coverAccentColour(ColorPalette::fromImage(red)));
    EXPECT_NEAR(accent.lightnessF(), 0.32, 0.005);
    EXPECT_NEAR(accent.hslHueF(), 0.0, 0.02);
}
