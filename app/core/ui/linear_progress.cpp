/*
 * Draws a centred 4 px track and over it either a bar as wide as the share in value() or, while
 * that is empty, a segment placed by phase().
 */
#include "core/ui/linear_progress.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace zorvi {

LinearProgress::LinearProgress(QWidget* parent) : ProgressIndicator(1600, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LinearProgress::sizeHint() const {
    return {160, 4};
}

QSize LinearProgress::minimumSizeHint() const {
    return {16, 4};
}

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - 4) / 2.0, width(), 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::colors().surfaceContainerHighest);
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(color());
    if (const std::optional<double> share = value()) {
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *share, track.height()), 2, 2);
        return;
    }
    const double t = phase();
    const double segment = 0.35;
    // As t runs from 0 to 1 the segment enters from beyond the left end and leaves past the right:
    // t = 0.5 gives start 0.325, covering 32.5 % to 67.5 % of the track.
    const double start = -segment + t * (1 + segment);
    const double left = std::max(0.0, start) * track.width();
    const double right = std::min(1.0, start + segment) * track.width();
    if (right > left)
        p.drawRoundedRect(QRectF(left, track.top(), right - left, track.height()), 2, 2);
}

}  // namespace zorvi
