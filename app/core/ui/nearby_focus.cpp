#include "core/ui/nearby_focus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "core/ui/focus_order.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/scroll_focus.h"

namespace zorvi {

namespace {

bool liesInDialog(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QDialog*>(w)) {
            return true;
        }
    }
    return false;
}

// Inside one of the kit's modals, which open within the window (a confirmation, a sheet); not a dialog of its own
// window (a file dialog).
bool liesInModalOfItsWindow(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QDialog*>(w)) {
            return true;
        }
    }
    return false;
}

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// Keys that move the focus on rather than act where it is.
bool isTabKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Whether a key event sent to the widget is there first, as the window system delivers it (the keyboard grabber, the
// open pop-up's focus, else the focus of the window, or the window itself when nothing in it has one), rather than
// going up to the parents of a widget that did not take it.
bool isFirstKeyReceiver(const QWidget* widget) {
    if (const QWidget* grabber = QWidget::keyboardGrabber())
        return widget == grabber;
    if (const QWidget* popup = QApplication::activePopupWidget())
        return widget == (popup->focusWidget() ? popup->focusWidget() : popup);
    if (const QWidget* focus = QApplication::focusWidget())
        return widget == focus;
    const QWidget* windowFocus = widget->window()->focusWidget();
    return windowFocus ? widget == windowFocus : widget->isWindow();
}

// The control a key typed in the widget is meant for: the drop-down whose open list it went to (the choice made
// there disables the drop-down for the load it starts, not the list), else the widget itself.
QWidget* typedControl(QWidget* widget) {
    const QWidget* window = widget->window();
    if (window->windowType() == Qt::Popup) {
        if (auto* combo = qobject_cast<QComboBox*>(window->parentWidget()))
            return combo;
    }
    return widget;
}

// A widget a typed key edits: a text field or box, a spin box, an editable drop-down.
bool takesText(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

// No other window, dialog or pop-up list is open over the widget's window.
bool windowIsOnTop(const QWidget* widget) {
    const QWidget* window = widget->window();
    return QApplication::activeWindow() == window && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget() && !ModalOverlay::hasOpen(window);
}

// The one focus of the application that waits for its owner to be enabled again, where it rests meanwhile (the owner
// itself, a control that takes no text, or nowhere), and the control the person last typed in (the only one a focus
// may wait for).
class ParkedFocus : public QObject {
public:
    using QObject::QObject;

    static ParkedFocus* instance() {
        static QPointer<ParkedFocus> one;
        if (!one && qApp) {
            one = new ParkedFocus(qApp);
            connect(qApp, &QApplication::focusChanged, one, &ParkedFocus::follow);
            qApp->installEventFilter(one);
        }
        return one;
    }

    bool hold(QWidget* control) {
        if (control != m_keyedIn || control->isEnabled() || control->isHidden() || !control->isVisible() ||
            liesInDialog(control)) {
            return false;
        }
        park(control);
        rest(control);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* widget = qobject_cast<QWidget*>(watched);
                const auto* key = static_cast<QKeyEvent*>(event);
                // Taken where it lands, not again as it goes up to the parents.
                if (!widget || !isFirstKeyReceiver(widget) || isModifierKey(key->key()))
                    return false;
                return typed(widget, isTabKey(key));
            }
            case QEvent::InputMethod: {
                auto* widget = qobject_cast<QWidget*>(watched);
                if (!widget || static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
                    return false;
                return typed(widget, false);
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                pointerUsed(qobject_cast<QWidget*>(watched));
                break;
            case QEvent::EnabledChange:
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isEnabled()) {
                    if (widget == m_owner) {
                        giveBack();
                    }
                    takeKeptFocus(widget);
                }
                break;
            case QEvent::Hide:
                if (m_owner) {
                    modalClosing(qobject_cast<QWidget*>(watched));
                }
                break;
            case QEvent::WindowDeactivate:
                // Another window came over it (a file dialog, another program): the person is acting there.
                if (m_owner && watched == m_owner->window()) {
                    end();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    // A key typed or text from an input method, in the widget. True when it is dropped.
    bool typed(QWidget* widget, bool movesFocus) {
        // Typing in a modal of the page (a confirmation the action opened) is no act elsewhere.
        if (liesInModalOfItsWindow(widget)) {
            return false;
        }
        if (m_owner) {
            // The key that started the action, still on its way as the focus was parked, is no new act.
            if (!m_inputCounts) {
                return false;
            }
            // Where the focus only waits, a key would press the busy button again, press a neighbour or type into
            // the page: dropped, and the focus still waits. Tab moves it on, which ends the wait.
            if (widget->window() == m_owner->window() && windowFocusWidget(m_owner) == m_standIn.data()) {
                if (!movesFocus) {
                    return true;
                }
            } else {
                end();
            }
        }
        m_keyedIn = typedControl(widget);
        return false;
    }

    void pointerUsed(const QWidget* widget) {
        if (!widget || liesInModalOfItsWindow(widget)) {
            return;
        }
        m_keyedIn = nullptr;
        if (m_owner && m_inputCounts) {
            end();
        }
    }

    void follow(QWidget* old, QWidget* now) {
        if (m_owner) {
            followWhileWaiting(old, now);
            return;
        }
        // Disabled while it held the focus (busy with the action it started, alone or with the form around it), and
        // what the person typed in last: a field that merely held the focus while a button was clicked is left. Not
        // a busy button that kept the focus until the person went to another window. Inside a dialog the dialog
        // gives its own focus back.
        if (old && !old->isEnabled() && old == m_keyedIn && old->window() == QApplication::activeWindow() &&
            !liesInDialog(old)) {
            park(old);
            rest(now);
        }
    }

    void followWhileWaiting(QWidget* old, QWidget* now) {
        // Given back, or held meanwhile by a confirmation the action opened.
        if (now == m_owner || (now && liesInModalOfItsWindow(now))) {
            return;
        }
        // Qt hands the focus on from where it rests once that is disabled or hidden (the busy owner holding it: once
        // hidden), and a confirmation gives it back to the page as it closes (not to the owner, still disabled).
        const bool handedOn = old && old == m_standIn && (!old->isVisible() || (old != m_owner && !old->isEnabled()));
        const bool backFromModal = old && liesInModalOfItsWindow(old);
        if ((handedOn || backFromModal) && (!now || now->window() == m_owner->window())) {
            rest(now);
        } else if (old == m_standIn) {
            // Moved on by the person or the page, or gone with the person to another window.
            end();
        }
    }

    // A confirmation the action opened closes with the focus in it. Where the focus waited cannot take it back (the
    // busy owner, or nowhere): it waits nowhere, not on the closed confirmation's button, which a key would press.
    void modalClosing(QWidget* widget) {
        if (!qobject_cast<QDialog*>(widget) || widget->isWindow() || widget->window() != m_owner->window() ||
            (m_standIn && m_standIn->isEnabled())) {
            return;
        }
        if (QWidget* focus = windowFocusWidget(m_owner); focus && widget->isAncestorOf(focus)) {
            focus->clearFocus();
        }
    }

    // A busy button keeps the focus of its window, but Qt gives a disabled widget none as the window comes back on
    // top (after another window): it takes it once enabled, so that the keys it gets show where they go.
    static void takeKeptFocus(QWidget* widget) {
        const QWidget* window = widget->window();
        if (!QApplication::focusWidget() && window->focusWidget() == widget && window->isActiveWindow() &&
            widget->isVisible()) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }

    void park(QWidget* owner) {
        end();
        m_owner = owner;
        m_inputCounts = false;
        QMetaObject::invokeMethod(
            this,
            [this, parking = ++m_parkings] {
                if (parking == m_parkings)
                    m_inputCounts = true;
            },
            Qt::QueuedConnection);
    }

    // The focus waits at `where`: never in a text field, where it would select the text for a key to replace.
    void rest(QWidget* where) {
        if (where && takesText(where)) {
            m_standIn = nullptr;
            where->clearFocus();
        } else {
            m_standIn = where;
        }
    }

    void giveBack() {
        QPointer<QWidget> owner = m_owner;
        const bool untouched = windowFocusWidget(owner) == m_standIn.data();
        end();
        if (untouched && owner->isVisible() && windowIsOnTop(owner)) {
            owner->setFocus(Qt::OtherFocusReason);
            // The refusal's messages may still grow the page above it.
            scrollIntoView(owner);
        }
    }

    void end() {
        m_owner = nullptr;
        m_standIn = nullptr;
    }

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_standIn;
    // What the person last typed in, until a click: an action it starts may give the focus back there.
    QPointer<QWidget> m_keyedIn;
    // Whether a key or a click counts as an act: from the next turn of the event loop after parking.
    bool m_inputCounts = false;
    int m_parkings = 0;
};

}  // namespace

bool moveFocusNearby(QWidget* from) {
    // A dialog is as far as it looks: the focus never leaves an open dialog for the page beneath it.
    const auto last = [](const QWidget* group) { return group->isWindow() || qobject_cast<const QDialog*>(group); };
    for (QWidget* group = from->parentWidget(); group; group = last(group) ? nullptr : group->parentWidget()) {
        QWidget* next = visualFocusTarget(group, from, true);
        // When nothing in it can take the focus, the page around it: a scroll area (no Tab stop of its own, but
        // it keeps the keys in the page and scrolls with them) or a group that takes the focus itself.
        if (!next && (takesTabFocus(group) || (qobject_cast<QScrollArea*>(group) && group->isVisible()))) {
            next = group;
        }
        if (next) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void returnFocusOnceEnabled() {
    ParkedFocus::instance();
}

bool holdFocusWhileDisabled(QWidget* control) {
    ParkedFocus* parked = ParkedFocus::instance();
    return parked && parked->hold(control);
}

}  // namespace zorvi
