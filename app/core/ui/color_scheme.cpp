/*
 * Derives a light colour scheme from one seed colour and a given page background. The seed
 * supplies the hue of the accent and neutral palettes and can raise the chroma of primary; error,
 * success and warning start from fixed colours. Each role except the background, scrim and shadow
 * is then one tone of a palette, a higher tone being lighter.
 */
#include "core/ui/color_scheme.h"

#include <algorithm>

#include "core/ui/tonal_palette.h"

namespace zorvi {

namespace {

// Chromas in OKLCH units, chosen so that the tones read like Material 3's tonal-spot palettes.
constexpr double kPrimaryChroma = 0.15;
constexpr double kSecondaryChroma = 0.045;
constexpr double kTertiaryChroma = 0.07;
constexpr double kNeutralChroma = 0.008;
constexpr double kNeutralVariantChroma = 0.018;

}  // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, const QColor& background) {
    const auto lch = TonalPalette::toOklch(seed);
    // The minimum keeps primary vivid for a dull seed: chroma 0.05 becomes 0.15, while 0.20 stays
    // as it is.
    const TonalPalette primary(lch.hue, std::max(lch.chroma, kPrimaryChroma));
    const TonalPalette secondary(lch.hue, kSecondaryChroma);
    // The sum is not wrapped here: a hue of 330 is passed on as 390.
    const TonalPalette tertiary(lch.hue + 60.0, kTertiaryChroma);
    const TonalPalette neutral(lch.hue, kNeutralChroma);
    const TonalPalette neutralVariant(lch.hue, kNeutralVariantChroma);
    // The status colours do not follow the seed, so error stays red under any theme.
    const TonalPalette error = TonalPalette::fromColor(QColor(0xB3, 0x26, 0x1E));
    const TonalPalette success = TonalPalette::fromColor(QColor(0x2E, 0x7D, 0x32));
    const TonalPalette warning = TonalPalette::fromColor(QColor(0xF5, 0x9E, 0x0B));
    // Light greens at full chroma glare; the containers keep a softer tint like the other roles.
    const TonalPalette successSoft(success.hue(), std::min(success.chroma(), 0.06));

    ColorScheme s;
    // Accent roles come in pairs, 40 under 100 and 90 under 10; moving one tone of a pair changes
    // the contrast of what is drawn on it.
    s.primary = primary.tone(40);
    s.onPrimary = primary.tone(100);
    s.primaryContainer = primary.tone(90);
    s.onPrimaryContainer = primary.tone(10);
    s.inversePrimary = primary.tone(80);

    s.secondary = secondary.tone(40);
    s.onSecondary = secondary.tone(100);
    s.secondaryContainer = secondary.tone(90);
    s.onSecondaryContainer = secondary.tone(10);

    s.tertiary = tertiary.tone(40);
    s.onTertiary = tertiary.tone(100);
    s.tertiaryContainer = tertiary.tone(90);
    s.onTertiaryContainer = tertiary.tone(10);

    s.error = error.tone(40);
    s.onError = error.tone(100);
    s.errorContainer = error.tone(90);
    s.onErrorContainer = error.tone(10);

    s.success = success.tone(45);
    s.onSuccess = success.tone(100);
    // Only the container uses the softened palette; its text keeps the full success chroma.
    s.successContainer = successSoft.tone(92);
    s.onSuccessContainer = success.tone(20);

    // Amber reads as amber only when light, so the filled warning colour sits at a high tone.
    s.warning = warning.tone(72);
    s.onWarning = warning.tone(100);
    s.warningContainer = warning.tone(95);
    s.onWarningContainer = warning.tone(35);

    // Taken as given, while onBackground below is a fixed dark tone, so the page colour has to be
    // light.
    s.background = background;
    s.onBackground = neutral.tone(10);
    s.surface = neutral.tone(98);
    s.onSurface = neutral.tone(10);
    s.surfaceVariant = neutralVariant.tone(90);
    s.onSurfaceVariant = neutralVariant.tone(30);
    s.surfaceDim = neutral.tone(87);
    s.surfaceBright = neutral.tone(98);
    // The containers darken step by step, 100, 96, 94, 92 and 90, around the surface's 98.
    s.surfaceContainerLowest = neutral.tone(100);
    s.surfaceContainerLow = neutral.tone(96);
    s.surfaceContainer = neutral.tone(94);
    s.surfaceContainerHigh = neutral.tone(92);
    s.surfaceContainerHighest = neutral.tone(90);
    s.outline = neutralVariant.tone(50);
    s.outlineVariant = neutralVariant.tone(80);
    s.inverseSurface = neutral.tone(20);
    s.onInverseSurface = neutral.tone(95);
    s.scrim = QColor(0, 0, 0);
    s.shadow = QColor(0, 0, 0);
    return s;
}

}  // namespace zorvi
