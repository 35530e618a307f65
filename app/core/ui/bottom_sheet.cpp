/*
 * Lays out a panel along the bottom edge of its overlay and lets the pointer move or resize it by
 * the handle. The setters and the drag code store fractions and a pixel offset, then call
 * relayout(); panelGeometry() turns those values into the panel's rectangle. A drag runs through
 * eventFilter(): the press records where it began, each move updates the offset or the height, and
 * the release clears the drag state and may reject the sheet.
 */
#include "core/ui/bottom_sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/theme.h"

namespace zorvi {

namespace {

constexpr int kMaxWidth = 640;

class Handle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(Theme::colors().onSurfaceVariant, 0.4));
        p.drawRoundedRect(QRectF((width() - 32) / 2.0, (height() - 4) / 2.0, 32, 4), 2, 2);
    }
};

}  // namespace

BottomSheet::BottomSheet(QWidget* parent) : ModalOverlay(parent) {
    setPanelShape(Theme::colors().surfaceContainerLow, Theme::kCornerExtraLarge, 0);
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new Handle(panel());
    m_handle->setFixedHeight(22);
    // The handle has no mouse handling of its own, so its events are taken in eventFilter().
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(24, 4, 24, 24);
    m_content->setSpacing(12);
    column->addLayout(m_content, 1);
}

// A share of 0 returns the sheet to sizing by its content, because panelGeometry() uses m_fraction
// only when it is above 0.
void BottomSheet::setHeightFraction(double fraction) {
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    relayout();
}

void BottomSheet::setMaxHeightFraction(double fraction) {
    m_maxFraction = std::clamp(fraction, 0.0, 1.0);
    relayout();
}

void BottomSheet::setDraggable(bool draggable) {
    m_draggable = draggable;
    m_handle->setCursor(draggable ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void BottomSheet::setDragRange(double minFraction, double maxFraction) {
    m_dragMin = std::clamp(minFraction, 0.0, 1.0);
    // The lower bound is m_dragMin, since std::clamp needs its bounds in order: a range of (0.6,
    // 0.4) becomes 0.6 to 0.6. A minimum of 0 leaves the sheet without a resize range, and a drag
    // then only slides it down.
    m_dragMax = std::clamp(maxFraction, m_dragMin, 1.0);
    setDraggable(true);
}

void BottomSheet::setShowDragHandle(bool show) {
    m_handle->setVisible(show);
}

QRect BottomSheet::panelGeometry(const QRect& area) const {
    const int w = std::min(area.width(), kMaxWidth);
    int h = 0;
    if (m_fraction > 0) {
        h = int(area.height() * m_fraction);
    } else {
        // Wrapped content needs its height worked out for the panel's real width; the size hint
        // serves only layouts whose height does not depend on width.
        const QLayout* layout = panel()->layout();
        const int wanted =
            std::max(layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->sizeHint().height(),
                     layout->totalMinimumSize().height());
        // In an area 800 high with a share of 0.9 the cap is 720: content wanting 500 gets 500,
        // content wanting 900 gets 720.
        h = std::min(wanted, int(area.height() * m_maxFraction));
    }
    // QRect::bottom() is the last row inside the area, hence the + 1. A positive drag offset
    // pushes the panel past the lower edge without changing its height.
    const int top = area.bottom() + 1 - h + m_dragOffset;
    return {area.left() + (area.width() - w) / 2, top, w, h};
}

// With an overlay 800 high and a range of 0.25 to 0.75, the limits are 200 and 600. Asking for 700
// gives 600 and no offset; asking for 150 keeps 200 and moves the sheet down by 50.
void BottomSheet::resizeByDrag(int wanted) {
    const int area = height();
    const int smallest = int(area * m_dragMin);
    const int largest = int(area * m_dragMax);
    wanted = std::min(wanted, largest);
    // Half a pixel more, so the share gives back the very height when it is multiplied out again.
    m_fraction = (std::max(wanted, smallest) + 0.5) / std::max(area, 1);
    // Below the smallest height the sheet keeps that height and follows the pointer down.
    m_dragOffset = std::max(0, smallest - wanted);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_handle && m_draggable) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton) {
                    // Global coordinates, because the handle moves with the panel during the drag
                    // and its local ones would shift under the pointer.
                    m_dragStartY = int(me->globalPosition().y());
                    m_dragStartHeight = panel()->height();
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (m_dragStartY >= 0) {
                    const int moved = int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - m_dragStartY;
                    if (m_dragMin > 0) {
                        resizeByDrag(m_dragStartHeight - moved);
                    } else {
                        // Upward movement counts as 0, so without a range the sheet cannot be
                        // lifted off the bottom edge.
                        m_dragOffset = std::max(0, moved);
                    }
                    relayout();
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (m_dragStartY >= 0) {
                    // With a drag range the sheet was pulled below its smallest height; else far enough down.
                    const bool close = m_dragMin > 0 ? m_dragOffset > 0 : m_dragOffset > panel()->height() / 3;
                    // The offset is cleared only after the decision to close has been read from
                    // it. A height set by the drag stays in m_fraction.
                    m_dragStartY = -1;
                    m_dragOffset = 0;
                    relayout();
                    if (close)
                        reject();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

}  // namespace zorvi
