/*
 * Paints coloured shares side by side on a rounded track. Each of the two setters replaces
 * m_shares and m_whole together, because the values only mean something against their whole. On
 * paint, shareWidths turns them into pixel widths, which are filled from left to right.
 */
#include "core/ui/share_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/ui/theme.h"

namespace zorvi {

ShareBar::ShareBar(int barHeight, QWidget* parent)
    : QWidget(parent), m_track(Theme::colors().surfaceContainerHighest), m_height(barHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
}

void ShareBar::setFraction(double fraction, const QColor& color) {
    // NaN has no place in an ordering, so clamp could not hold it; it and the infinities count as
    // 0.
    const double held = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    m_shares = {{held, color}};
    m_whole = 1;
    update();
}

double ShareBar::fraction() const {
    double sum = 0;
    for (const Share& share : m_shares) {
        sum += share.value;
    }
    return m_whole > 0 ? sum / m_whole : 0;
}

void ShareBar::setShares(QList<Share> shares) {
    double sum = 0;
    for (Share& share : shares) {
        // Negative and non-finite values become 0 before they can distort the sum the others are
        // measured against.
        share.value = std::isfinite(share.value) ? std::max(0.0, share.value) : 0.0;
        sum += share.value;
    }
    m_shares = std::move(shares);
    m_whole = sum;
    update();
}

void ShareBar::setTrackColor(const QColor& color) {
    m_track = color;
    update();
}

QList<int> ShareBar::shareWidths(const QList<double>& values, double whole, int width) {
    QList<int> widths;
    if (whole <= 0 || width <= 0) {
        // Still one entry per value, since paintEvent indexes the widths by share.
        widths.fill(0, values.size());
        return widths;
    }
    // Each share ends where the running sum ends, so rounding never adds up to more than the track.
    double running = 0;
    int left = 0;
    for (const double value : values) {
        running += value;
        // Values 1, 1, 1 of 3 across 100 end at 33, 67 and 100, giving widths 33, 34 and 33.
        const int right = int(std::lround(std::min(running / whole, 1.0) * width));
        widths.append(std::max(0, right - left));
        left = std::max(left, right);
    }
    return widths;
}

QSize ShareBar::sizeHint() const {
    return {160, m_height};
}

QSize ShareBar::minimumSizeHint() const {
    return {24, m_height};
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = rect();
    const qreal radius = bar.height() / 2;
    QPainterPath track;
    track.addRoundedRect(bar, radius, radius);
    painter.fillPath(track, m_track);
    // The shares are plain rectangles; the clip gives them the track's round ends.
    painter.setClipPath(track);
    QList<double> values;
    for (const Share& share : m_shares) {
        values.append(share.value);
    }
    const QList<int> widths = shareWidths(values, m_whole, width());
    int x = 0;
    for (qsizetype i = 0; i < m_shares.size(); ++i) {
        painter.fillRect(QRect(x, 0, widths[i], height()), m_shares[i].color);
        x += widths[i];
    }
}

}  // namespace zorvi
