#include "core/ui/check_box.h"

#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "core/ui/focus_mark.h"
#include "core/ui/theme.h"

namespace zorvi {

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

QSize CheckBox::sizeHint() const {
    return QCheckBox::sizeHint() + QSize(2 * kRingRoom, 2 * kRingRoom);
}

QRect CheckBox::ringRect() const {
    // A layout may stretch the box across a row: the ring stays around what it shows.
    const QRect ring(0, 0, std::min(width(), sizeHint().width()), height());
    return QStyle::visualRect(layoutDirection(), rect(), ring);
}

void CheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The ring stands for the focus; not the style's line beside it.
    option.state &= ~QStyle::State_HasFocus;
    option.rect = ringRect().adjusted(kRingRoom, kRingRoom, -kRingRoom, -kRingRoom);
    painter.drawControl(QStyle::CE_CheckBox, option);
    if (focusMark::shows(this))
        focusMark::drawRing(painter, QRectF(ringRect()), Theme::kCornerSmall / 2);
}

bool CheckBox::hitButton(const QPoint& pos) const {
    return ringRect().contains(pos);
}

}  // namespace zorvi
