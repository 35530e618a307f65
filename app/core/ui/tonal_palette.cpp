/*
 * Makes colours of one hue at any tone from 0 to 100. Hue and chroma are handled in OKLCH, while
 * tone is CIE L*, so the two scales have to be matched by search. fromColor() takes hue and chroma
 * from a colour, and tone() looks for the OKLab lightness whose luminance fits the tone, reducing
 * the chroma where the screen cannot show it. Linear sRGB is the form that all steps meet in.
 */
#include "core/ui/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zorvi {

namespace {

using Rgb = std::array<double, 3>;  // linear sRGB, 0..1 when in gamut

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toGamma(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

Rgb linearOf(const QColor& color) {
    return {toLinear(color.redF()), toLinear(color.greenF()), toLinear(color.blueF())};
}

double luminance(const Rgb& rgb) {
    return 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
}

// CIE L* -> relative luminance Y (0..1) and back.
double luminanceOfTone(double tone) {
    // Tone 50 gives f = 66 / 116 = 0.569 and a luminance of about 0.184. Below tone 8 the straight
    // part of the curve applies.
    const double f = (tone + 16.0) / 116.0;
    constexpr double kDelta = 6.0 / 29.0;
    return f > kDelta ? f * f * f : 3.0 * kDelta * kDelta * (f - 4.0 / 29.0);
}

double toneOfLuminance(double y) {
    constexpr double kDelta = 6.0 / 29.0;
    const double f = y > kDelta * kDelta * kDelta ? std::cbrt(y) : y / (3.0 * kDelta * kDelta) + 4.0 / 29.0;
    return 116.0 * f - 16.0;
}

Rgb fromOklab(double l, double a, double b) {
    const double l1 = l + 0.3963377774 * a + 0.2158037573 * b;
    const double m1 = l - 0.1055613458 * a - 0.0638541728 * b;
    const double s1 = l - 0.0894841775 * a - 1.2914855480 * b;
    const double l3 = l1 * l1 * l1;
    const double m3 = m1 * m1 * m1;
    const double s3 = s1 * s1 * s1;
    return {4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
            -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
            -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3};
}

Rgb fromOklch(double l, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return fromOklab(l, chroma * std::cos(h), chroma * std::sin(h));
}

bool inGamut(const Rgb& rgb) {
    // The small margin keeps rounding errors from ruling out colours on the edge, such as white.
    constexpr double kEps = 1e-6;
    return std::ranges::all_of(rgb, [](double c) { return c >= -kEps && c <= 1.0 + kEps; });
}

// The largest chroma up to wanted that is displayable at this lightness and hue.
double clampChroma(double l, double wanted, double hue) {
    if (inGamut(fromOklch(l, wanted, hue)))
        return wanted;
    // lo stays displayable, as chroma 0 is a grey, and hi stays out of gamut. Returning lo
    // therefore gives a chroma that fits.
    double lo = 0.0;
    double hi = wanted;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2.0;
        (inGamut(fromOklch(l, mid, hue)) ? lo : hi) = mid;
    }
    return lo;
}

QColor toColor(const Rgb& rgb) {
    // The first clamp removes what inGamut() lets through beyond 0..1, the second any rounding in
    // the curve.
    auto channel = [](double c) { return std::clamp(toGamma(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

}  // namespace

// Brings a hue such as -30 to 330 and 390 to 30.
TonalPalette::TonalPalette(double hue, double chroma) : m_hue(std::fmod(hue + 360.0, 360.0)), m_chroma(chroma) {}

TonalPalette TonalPalette::fromColor(const QColor& color) {
    const Lch lch = toOklch(color);
    return {lch.hue, lch.chroma};
}

QColor TonalPalette::tone(double tone) const {
    tone = std::clamp(tone, 0.0, 100.0);
    // The ends are returned exactly, without a search that would only come near them.
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    const double target = luminanceOfTone(tone);
    // Luminance grows with OKLab lightness at a fixed hue (chroma clamped per step), so bisect on it.
    double lo = 0.0;
    double hi = 1.0;
    Rgb rgb{};
    // Forty halvings narrow the lightness to about 1e-12, far finer than a colour channel.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2.0;
        rgb = fromOklch(mid, clampChroma(mid, m_chroma, m_hue), m_hue);
        (luminance(rgb) < target ? lo : hi) = mid;
    }
    return toColor(rgb);
}

TonalPalette::Lch TonalPalette::toOklch(const QColor& color) {
    const Rgb rgb = linearOf(color);
    const double l = std::cbrt(0.4122214708 * rgb[0] + 0.5363325363 * rgb[1] + 0.0514459929 * rgb[2]);
    const double m = std::cbrt(0.2119034982 * rgb[0] + 0.6806995451 * rgb[1] + 0.1073969566 * rgb[2]);
    const double s = std::cbrt(0.0883024619 * rgb[0] + 0.2817188376 * rgb[1] + 0.6299787005 * rgb[2]);
    const double okL = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double b = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    // atan2 gives -180..180, so -90 becomes 270. For a grey the chroma is close to 0 and the hue
    // has no real meaning.
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    return {okL, std::hypot(a, b), hue};
}

// The reverse of tone() up to rounding; white, with a luminance of 1, gives 116 - 16 = 100.
double TonalPalette::toneOf(const QColor& color) {
    return toneOfLuminance(luminance(linearOf(color)));
}

}  // namespace zorvi
