#include "shells/staff/widgets/wide_text.h"

#include "core/ui/theme.h"

namespace zorvi {

WideText::WideText(const QString& text, const QFont& font, int maxLines, QWidget* parent)
    : ElidedLabel(text, maxLines, parent) {
    setFont(font);
}

QFont WideText::defaultFont() {
    QFont font = Theme::body();
    // 13.5 logical pixels: pixel sizes are whole, points are not (72 points to 96 logical pixels).
    font.setPointSizeF(13.5 * 72.0 / 96.0);
    return font;
}

}  // namespace zorvi
