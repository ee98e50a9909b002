/*
 * Converts between ARGB and a colour space made of CAM16 hue and chroma with CIE L* as tone.
 * Reading a colour goes from ARGB through linear sRGB and XYZ to CAM16. Going back has no closed
 * formula, because tone fixes luminance rather than CAM16 lightness, so toArgb searches for the
 * lightness that yields the wanted luminance and lowers the chroma when sRGB cannot hold it. The
 * matrices and viewing conditions are computed once on first use and shared by both directions,
 * which must use the same constants to undo each other.
 */
#include "shell/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
        m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
        m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The adjugate divided by the determinant, so the matrix must be invertible.
Mat3 inverse(const Mat3 &m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {Vec3{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        Vec3{(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        Vec3{(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
}

constexpr Vec3 kWhitePoint = {95.047, 100.0, 108.883}; // D65, Y = 100

// Linear sRGB (0 to 1) to XYZ (Y 0 to 100): the sRGB primaries under D65.
const Mat3 &rgbToXyz()
{
    // Each row sums to the white point, so linear (1, 1, 1) maps to white. The middle row sums to
    // 100 and serves luminanceOf as its weights.
    static const Mat3 m = {Vec3{41.233895, 35.762064, 18.051042}, Vec3{21.26, 71.52, 7.22},
        Vec3{1.932141, 11.916382, 95.034478}};
    return m;
}
const Mat3 &xyzToRgb()
{
    // Computed from the forward matrix rather than typed in, so the two stay exact partners if the
    // primaries are edited.
    static const Mat3 m = inverse(rgbToXyz());
    return m;
}

// The CAT16 cone response matrix.
constexpr Mat3 kM16 = {Vec3{0.401288, 0.650173, -0.051461}, Vec3{-0.250268, 1.204414, 0.045854},
    Vec3{-0.002079, 0.048952, 0.953127}};
const Mat3 &m16Inverse()
{
    static const Mat3 m = inverse(kM16);
    return m;
}

double linearized(int component)
{
    const double v = component / 255.0;
    // The sRGB curve has a straight piece near black: components 0 to 10 take it, 11 (0.0431) is
    // the first to use the power.
    return v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int delinearized(double linear)
{
    const double v
        = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    // Absorbs values slightly outside 0 to 1 that inGamut tolerates. Negative input takes the
    // straight piece above, so pow never sees it. As an example, 0.5 becomes 188.
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

quint32 argbFromLinear(const Vec3 &rgb)
{
    return 0xFF000000u | quint32(delinearized(rgb[0])) << 16 | quint32(delinearized(rgb[1])) << 8
        | quint32(delinearized(rgb[2]));
}

Vec3 linearFromArgb(quint32 argb)
{
    return {linearized(int(argb >> 16 & 0xFF)), linearized(int(argb >> 8 & 0xFF)),
        linearized(int(argb & 0xFF))};
}

double signum(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

// The standard viewing conditions: adapting luminance of a grey of L* 50 under 200 lux, a
// background of L* 50, average surround, no discounting of the illuminant.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        ViewingConditions vc{};
        // About 11.73: 200 / pi is 63.66, times the 0.184 relative luminance of L* 50.
        const double adaptingLuminance
            = (200.0 / std::numbers::pi) * ColorMath::yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = mul(kM16, kWhitePoint);
        // A surround of 2 gives f = 1, which leads to c = 0.69 and nc = 1.
        const double f = 0.8 + surround / 10.0;
        vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                        : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        vc.nc = f;
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Scales each cone response towards that of white. With d at 1 the white would reach
        // exactly 100 in all three channels; here d is about 0.85, a partial adaptation.
        for (int i = 0; i < 3; ++i)
            vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        vc.flRoot = std::pow(vc.fl, 0.25);
        vc.n = ColorMath::yFromLstar(backgroundLstar) / kWhitePoint[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        // The response of white, computed with the same weights as p2 in camFromXyz, so that white
        // comes out at lightness 100.
        vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
        return vc;
    }
};

Cam16 camFromXyz(const Vec3 &xyz)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const Vec3 rgbC = mul(kM16, xyz);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double rD = vc.rgbD[i] * rgbC[i];
        // The power is taken of the magnitude and the sign put back afterwards, since a negative
        // base with a fractional exponent gives NaN. The response levels off below 400.
        const double af = std::pow(vc.fl * std::abs(rD) / 100.0, 0.42);
        rgbA[i] = signum(rD) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    // atan2 yields -180 to 180, so an angle of -30 becomes hue 330.
    const double hue = ColorMath::sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double hueRadians = hue * std::numbers::pi / 180.0;
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = (4.0 / vc.c) * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where all responses vanish and chroma
    // comes out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.flRoot;
    const double s = 50.0 * std::sqrt((alpha * vc.c) / (vc.aw + 4.0));
    return Cam16{hue, chroma, j, m, s, q};
}

// The linear sRGB colour (may lie outside 0 to 1) of lightness j, chroma and hue.
Vec3 linearFromJch(double j, double chroma, double hue)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    // Zero lightness would divide by zero, so it is treated as colourless. This and the next line
    // undo the alpha and t steps of camFromXyz.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad), hCos = std::cos(hRad);
    // The hue fixes the ratio of a to b, so only their common length is unknown; gamma is that
    // length, solved from t and p2.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    const Vec3 rgbA = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
        (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
        (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbC;
    for (int i = 0; i < 3; ++i) {
        // Inverts the compression x = 400 * af / (af + 27.13). The max keeps the base of the power
        // from going negative when a response exceeds 400.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        rgbC[i] = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    // XYZ on the 0 to 100 scale; the matrix gives linear sRGB on 0 to 1.
    return mul(xyzToRgb(), mul(m16Inverse(), rgbC));
}

double luminanceOf(const Vec3 &linear) // Y, 0 to 100
{
    const Mat3 &m = rgbToXyz();
    return m[1][0] * linear[0] + m[1][1] * linear[1] + m[1][2] * linear[2];
}

// The slack accepts solver and rounding errors at the edge of the gamut; the search in toArgb
// passes 0 to be strict.
bool inGamut(const Vec3 &linear, double slack = 1e-4)
{
    return std::all_of(linear.begin(), linear.end(),
        [slack](double v) { return v >= -slack && v <= 1.0 + slack; });
}

// The colour of this hue and chroma whose luminance is y: lightness found by Newton's method
// (luminance grows about with the square of the lightness). None when it does not converge.
std::optional<Vec3> solveForLuminance(double hue, double chroma, double y)
{
    // A starting guess built on the same square-root relation: y = 18.4 starts at about 47.
    double j = std::sqrt(y) * 11.0;
    for (int i = 0; i < 40; ++i) {
        const Vec3 linear = linearFromJch(j, chroma, hue);
        const double found = luminanceOf(linear);
        if (std::abs(found - y) < 0.0005)
            return linear;
        // A luminance of zero or less gives no usable slope, so the lightness is simply raised and
        // tried again.
        if (found <= 0.0)
            j *= 1.5;
        else
            j = std::max(0.01, j - (found - y) * j / (2.0 * found));
    }
    return std::nullopt;
}
} // namespace

namespace ColorMath {
double lstarFromY(double y)
{
    const double t = y / 100.0;
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    const double f = t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

// Inverse of lstarFromY. L* 50 gives ft = 66 / 116 = 0.569, whose cube is 0.184, so Y is 18.4;
// very dark tones use the linear piece instead.
double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return 100.0 * (ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa);
}

double lstarFromArgb(quint32 argb)
{
    return lstarFromY(luminanceOf(linearFromArgb(argb)));
}

// Equal channels give a grey whose luminance is that channel value, so no solving is needed. L* 50
// becomes 119 in each channel.
quint32 argbFromLstar(double lstar)
{
    const double y = yFromLstar(lstar) / 100.0;
    return argbFromLinear({y, y, y});
}

double contrastRatioOfTones(double a, double b)
{
    const double ya = yFromLstar(std::clamp(a, 0.0, 100.0));
    const double yb = yFromLstar(std::clamp(b, 0.0, 100.0));
    const double lighter = std::max(ya, yb), darker = std::min(ya, yb);
    // Luminance here runs to 100, so the usual 0.05 offset becomes 5. Tones 100 and 0 give 105 / 5
    // = 21, equal tones give 1, and the order of the arguments does not matter.
    return (lighter + 5.0) / (darker + 5.0);
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its input, hence the correction below: -30 becomes 330, and 725
    // becomes 5.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}
} // namespace ColorMath

Cam16 Cam16::fromArgb(quint32 argb)
{
    const Vec3 linear = linearFromArgb(argb);
    const Vec3 xyz = mul(rgbToXyz(), linear);
    return camFromXyz(xyz);
}

Hct Hct::fromArgb(quint32 argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    // Tone is L*, not the CAM16 lightness j, so it depends on luminance alone and
    // contrastRatioOfTones can work from tones without the hue. The alpha of the input is ignored.
    return Hct{cam.hue, cam.chroma, ColorMath::lstarFromArgb(argb)};
}

quint32 Hct::toArgb() const
{
    const double h = ColorMath::sanitizeDegrees(hue);
    // Without chroma, or at the ends of the tone range, hue has no visible effect, so the grey is
    // returned and the search skipped.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return ColorMath::argbFromLstar(tone);
    const double y = ColorMath::yFromLstar(tone);
    if (const std::optional<Vec3> exact = solveForLuminance(h, chroma, y); exact && inGamut(*exact))
        return argbFromLinear(*exact);
    // The sRGB gamut holds less chroma at this hue and tone: the largest it holds. The chromas
    // it holds at one hue form one interval, which near black and white need not begin at 0 (the
    // achromatic colour of CAM16 is not an sRGB grey there): find a chroma inside, then bisect
    // towards the requested one.
    const auto inside = [&](double c) -> std::optional<Vec3> {
        std::optional<Vec3> candidate = solveForLuminance(h, c, y);
        if (candidate && inGamut(*candidate, 0.0))
            return candidate;
        return std::nullopt;
    };
    double low = -1.0;
    Vec3 best = {y / 100.0, y / 100.0, y / 100.0};
    constexpr int steps = 64;
    // Scans upward in steps of a 64th of the requested chroma and stops at the first colour that
    // fits. The full chroma is not retried, as it has just failed. For chroma 84 the step is about
    // 1.3.
    for (int i = 0; i < steps && low < 0; ++i) {
        const double c = chroma * i / steps;
        if (const std::optional<Vec3> candidate = inside(c)) {
            low = c;
            best = *candidate;
        }
    }
    if (low < 0)
        return ColorMath::argbFromLstar(tone); // no colour of this hue at this tone
    // From here low fits and high does not. Each round halves the gap and best always belongs to
    // low, so the result stays inside the gamut wherever the loop ends.
    double high = chroma;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2.0;
        if (const std::optional<Vec3> candidate = inside(mid)) {
            low = mid;
            best = *candidate;
        } else {
            high = mid;
        }
    }
    for (double &v : best)
        v = std::clamp(v, 0.0, 1.0);
    return argbFromLinear(best);
}
