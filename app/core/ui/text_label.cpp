/*
 * Answers size questions from remembered results and asks QLabel only when there is none. Two
 * things make the results stale: a changed property, found by comparing shapes at the start of
 * each question, and a font, style or similar change, which arrives as an event.
 */
#include "core/ui/text_label.h"

#include <QEvent>

namespace zorvi {

namespace {

constexpr qsizetype kRemembered = 8;

}  // namespace

TextLabel::Shape TextLabel::shape() const {
    return Shape{text(), textFormat(), wordWrap(), margin(), indent()};
}

void TextLabel::forget() const {
    m_heights.clear();
    m_sizeHint = {};
    m_minimumSizeHint = {};
}

// QLabel's setters are not virtual, so a change is noticed here, and each size method must call
// this before it reads a remembered value.
void TextLabel::checkShape() const {
    Shape now = shape();
    if (now != m_shape) {
        m_shape = std::move(now);
        forget();
    }
}

QSize TextLabel::sizeHint() const {
    checkShape();
    if (!m_sizeHint.isValid()) {
        m_sizeHint = QLabel::sizeHint();
    }
    return m_sizeHint;
}

QSize TextLabel::minimumSizeHint() const {
    checkShape();
    if (!m_minimumSizeHint.isValid()) {
        m_minimumSizeHint = QLabel::minimumSizeHint();
    }
    return m_minimumSizeHint;
}

int TextLabel::heightForWidth(int width) const {
    checkShape();
    for (const auto& [w, h] : std::as_const(m_heights)) {
        if (w == width) {
            return h;
        }
    }
    const int height = QLabel::heightForWidth(width);
    // A ninth width pushes out the one added first; finding a width again does not renew its
    // place.
    if (m_heights.size() == kRemembered) {
        m_heights.removeFirst();
    }
    m_heights.append({width, height});
    return height;
}

bool TextLabel::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::Polish:
            forget();
            break;
        default:
            break;
    }
    return QLabel::event(event);
}

}  // namespace zorvi
