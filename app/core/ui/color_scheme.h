#pragma once

#include <QColor>

namespace zorvi {

// The colour roles of the light Material 3 scheme, plus the status colours the screens use for
// success and warning (Material 3 has roles for errors only).
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor success, onSuccess, successContainer, onSuccessContainer;
    QColor warning, onWarning, warningContainer, onWarningContainer;

    QColor background, onBackground;  // the page
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor scrim, shadow;

    // The light scheme derived from a seed colour, Material 3 "tonal spot" style: primary keeps the seed's
    // hue, secondary is a muted version of it, tertiary is turned 60 degrees, neutrals carry a trace of
    // the hue. The page background is given separately.
    static ColorScheme fromSeed(const QColor& seed, const QColor& background);
};

}  // namespace zorvi
