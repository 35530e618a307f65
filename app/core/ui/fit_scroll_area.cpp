/*
 * Makes a scroll area that prefers the full height of its content, so scrolling starts only when
 * the holder grants less. Both size methods ask the content afresh on each call, and the event
 * filter prompts the holder to call them again.
 */
#include "core/ui/fit_scroll_area.h"

#include <QEvent>

namespace zorvi {

FitScrollArea::FitScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // setWidget() turns background filling on for the content, so this has to come after it.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's wanted size may have changed: let the holder ask again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (!content) {
        return QScrollArea::sizeHint();
    }
    // The height belongs to the hinted width, not to the area's current one.
    const QSize hint = content->sizeHint();
    return {hint.width(), heightForWidth(hint.width())};
}

int FitScrollArea::heightForWidth(int width) const {
    const QWidget* content = widget();
    if (!content) {
        return 0;
    }
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

}  // namespace zorvi
