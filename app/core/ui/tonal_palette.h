#pragma once

#include <QColor>

namespace zorvi {

// A ramp of colours of one hue and chroma, indexed by tone from 0 (black) to 100 (white).
//
// The computation is our own light-weight take on the HCT idea behind Material 3:
// - tone is CIE L* (perceived lightness), so a tone difference says how well two colours contrast;
// - hue and chroma are OKLCH, whose hue stays put across lightness (CIELAB blues drift to purple);
// - where the asked chroma does not exist at a tone in sRGB, the most saturated colour of that hue and
//   tone is used instead.
// For each tone we search the OKLab lightness whose sRGB colour has the luminance of that L*.
class TonalPalette {
public:
    TonalPalette() = default;
    // hue in degrees [0, 360), chroma in OKLCH units (0 .. about 0.37).
    TonalPalette(double hue, double chroma);

    // The palette of a colour's own hue and chroma.
    static TonalPalette fromColor(const QColor& color);

    // The colour at tone (clamped to 0 .. 100).
    QColor tone(double tone) const;

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    // OKLCH of an sRGB colour: lightness (0..1), chroma, hue in degrees.
    struct Lch {
        double lightness = 0;
        double chroma = 0;
        double hue = 0;
    };
    static Lch toOklch(const QColor& color);
    // CIE L* of an sRGB colour (0..100): the colour's tone.
    static double toneOf(const QColor& color);

private:
    double m_hue = 0;
    double m_chroma = 0;
};

}  // namespace zorvi
