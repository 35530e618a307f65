#pragma once

// Mouse and keyboard activation shared by the kit's clickable surfaces.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace zorvi::clickSurface {

// Return, Enter and Space activate a focused surface, as they do a button.
inline bool isActivationKey(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// Outside a dialog Qt presses a focused push or tool button with Space only; the kit's buttons take a plain
// Return or Enter too. True when the key pressed the button.
inline bool pressOnEnter(QAbstractButton& button, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || event->isAutoRepeat() ||
        !button.isEnabled()) {
        return false;
    }
    event->accept();
    button.click();
    return true;
}

// A header that opens and closes what it heads: any mouse release on it, or an activation key.
inline bool togglesHeader(const QEvent* event) {
    return event->type() == QEvent::MouseButtonRelease ||
           (event->type() == QEvent::KeyPress && isActivationKey(static_cast<const QKeyEvent*>(event)));
}

// A left press starts a click (shown pressed); false when the event is not one.
inline bool press(QWidget& widget, bool& pressed, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    pressed = true;
    widget.update();
    event->accept();
    return true;
}

// Ends a click that press() started: nothing when this release is not one, otherwise whether it ended on the widget.
inline std::optional<bool> release(QWidget& widget, bool& pressed, QMouseEvent* event) {
    if (!pressed || event->button() != Qt::LeftButton) {
        return std::nullopt;
    }
    pressed = false;
    widget.update();
    event->accept();
    return widget.rect().contains(event->position().toPoint());
}

}  // namespace zorvi::clickSurface
