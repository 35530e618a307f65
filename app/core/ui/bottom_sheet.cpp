#include "core/ui/bottom_sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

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
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(24, 4, 24, 24);
    m_content->setSpacing(12);
    column->addLayout(m_content, 1);
}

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

void BottomSheet::setShowDragHandle(bool show) {
    m_handle->setVisible(show);
}

QRect BottomSheet::panelGeometry(const QRect& area) const {
    const int w = std::min(area.width(), kMaxWidth);
    int h = 0;
    if (m_fraction > 0) {
        h = int(area.height() * m_fraction);
    } else {
        const QLayout* layout = panel()->layout();
        const int wanted =
            std::max(layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->sizeHint().height(),
                     layout->totalMinimumSize().height());
        h = std::min(wanted, int(area.height() * m_maxFraction));
    }
    const int top = area.bottom() + 1 - h + m_dragOffset;
    return {area.left() + (area.width() - w) / 2, top, w, h};
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_handle && m_draggable) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton) {
                    m_dragStartY = int(me->globalPosition().y());
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (m_dragStartY >= 0) {
                    m_dragOffset =
                        std::max(0, int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - m_dragStartY);
                    relayout();
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (m_dragStartY >= 0) {
                    const bool close = m_dragOffset > panel()->height() / 3;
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
