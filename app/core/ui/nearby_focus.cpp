#include "core/ui/nearby_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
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

// The keys that press a button or submit a field: pressed again while busy, they are a repeat of the press.
bool isPressKey(const QKeyEvent* event) {
    const int key = event->key();
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// No other window, dialog or pop-up list is open over the widget's window.
bool windowIsOnTop(const QWidget* widget) {
    const QWidget* window = widget->window();
    return QApplication::activeWindow() == window && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget() && !ModalOverlay::hasOpen(window);
}

// The one focus of the application that waits for its owner to be enabled again, where it rests meanwhile, and the
// control the person last used with the keyboard (the only one a focus may wait for).
class ParkedFocus : public QObject {
public:
    using QObject::QObject;

    static void install() {
        static QPointer<ParkedFocus> one;
        if (!one && qApp) {
            one = new ParkedFocus(qApp);
            connect(qApp, &QApplication::focusChanged, one, &ParkedFocus::follow);
            qApp->installEventFilter(one);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                return keyPressed(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                pointerUsed(qobject_cast<QWidget*>(watched));
                break;
            case QEvent::EnabledChange:
                if (m_owner && watched == m_owner && m_owner->isEnabled()) {
                    giveBack();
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
    // True when the key is dropped.
    bool keyPressed(QWidget* widget, const QKeyEvent* event) {
        // Taken where it lands (the focused widget, or the window when none is), not again as it goes up to the
        // parents. A key answering a modal of the page (a confirmation the action opened) is no act elsewhere.
        const QWidget* focus = QApplication::focusWidget();
        if (!widget || (focus ? widget != focus : !widget->isWindow()) || liesInModalOfItsWindow(widget) ||
            isModifierKey(event->key())) {
            return false;
        }
        if (m_owner) {
            // The key that started the action, still going up to the page as it parked the focus, is no new act.
            if (!m_inputCounts) {
                return false;
            }
            // The press repeated where the focus only waits (a field it was handed to, text selected, or nowhere)
            // would edit that field or press that neighbour: dropped, and the focus still waits.
            if (isPressKey(event) && widget->window() == m_owner->window() &&
                windowFocusWidget(m_owner) == m_standIn.data()) {
                return true;
            }
            end();
        }
        m_keyedIn = widget;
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
        // Disabled while it held the focus (busy with the action it started, alone or with the form around it). Inside
        // a dialog the dialog gives its own focus back.
        if (old && !old->isEnabled() && !liesInDialog(old)) {
            if (m_owner && old == m_standIn) {
                // The stand-in itself was disabled: the focus it moved on to stands in now.
                m_standIn = windowFocusWidget(old);
            } else if (old == m_keyedIn) {
                // Only what the person pressed with the keyboard waits: a field that merely held the focus while a
                // button was clicked is left.
                park(old);
            }
            return;
        }
        if (!m_owner || old != m_standIn || now == m_owner || (now && liesInModalOfItsWindow(now))) {
            return;
        }
        // A stand-in that could no longer hold the focus hands it on within the page; one that still could was left
        // by choice, and a focus gone to another window went with the person.
        if (old && !old->isVisible() && (!now || now->window() == m_owner->window())) {
            m_standIn = now;
        } else {
            end();
        }
    }

    void park(QWidget* owner) {
        end();
        m_owner = owner;
        m_standIn = windowFocusWidget(owner);
        m_inputCounts = false;
        QMetaObject::invokeMethod(
            this,
            [this, parking = ++m_parkings] {
                if (parking == m_parkings)
                    m_inputCounts = true;
            },
            Qt::QueuedConnection);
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
    // Where the person's last key went, until a click: an action it starts may give the focus back there.
    QPointer<QWidget> m_keyedIn;
    // Whether a key or a click leaves the focus where it rests: from the next turn of the event loop after parking.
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
    ParkedFocus::install();
}

}  // namespace zorvi
