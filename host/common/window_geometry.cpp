/*
 * Works in floating point until the final truncation, so 120 dpi gives a factor of 1.25, not 1.
 */
#include "host/common/window_geometry.h"

namespace zorvi::host {

WindowRect scaleForDpi(WindowRect logical, unsigned dpi) {
    const double factor = static_cast<double>(dpi) / kBaseDpi;
    const auto scale = [factor](int value) { return static_cast<int>(value * factor); };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

}  // namespace zorvi::host
