#include "core/ui/nearby_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "core/ui/focus_order.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/progress_indicator.h"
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

// Whether input in the widget is no act in a page: it lies in a dialog that is a window of its own (a file dialog), in
// a pop-up of one, or in a pop-up of no control at all (the file dialog's list of completions).
bool liesOutsidePages(const QWidget* widget) {
    for (const QWidget* window = widget->window(); window;) {
        if (qobject_cast<const QDialog*>(window)) {
            return true;
        }
        if (window->windowType() != Qt::Popup) {
            return false;
        }
        if (!window->parentWidget()) {
            return true;
        }
        window = window->parentWidget()->window();
    }
    return false;
}

constexpr char kFocusHeirProperty[] = "zorviFocusHeir";

// The control a hidden control hands its focus to (passFocusOnHide), when it can take it.
QWidget* availableHeir(const QWidget* control) {
    const auto heir = control->property(kFocusHeirProperty).value<QPointer<QObject>>();
    auto* widget = qobject_cast<QWidget*>(heir.data());
    return widget && widget->isVisible() && widget->isEnabled() ? widget : nullptr;
}

// How long a page stays still, with nothing showing progress, before the action its disabled owner waits for counts
// as over: longer than the page takes to draw a reply, short enough that no key seems lost.
constexpr int kSettleTime = 600;

// The body of the page the widget lies in (what a page scaffold holds under its app bar), or null.
QWidget* pageBodyOf(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* scaffold = qobject_cast<PageScaffold*>(w->parentWidget()); scaffold && scaffold->body() == w) {
            return w;
        }
    }
    return nullptr;
}

// The button a mouse press on the widget presses, when pressing it gives it the focus.
QWidget* pressedButton(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(w)) {
            return (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus ? w : nullptr;
        }
    }
    return nullptr;
}

// Whether the window shows something still on its way: a busy button's spinner, a progress bar of what the action
// reloads.
bool windowIsBusy(const QWidget* window) {
    const QList<ProgressIndicator*> shown = window->findChildren<ProgressIndicator*>();
    return std::any_of(shown.cbegin(), shown.cend(), [](const ProgressIndicator* p) { return p->isVisible(); });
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

// The one focus of the application that waits for its owner to be enabled again, where it rests meanwhile (the owner
// itself, a control that takes no text, or nowhere), and the control the person last typed in (the only one a focus
// may wait for).
// The one focus of the application that waits for its owner's action to end, where it rests meanwhile (the owner
// itself, a control that takes no text, or nowhere), and the control the person last typed in or pressed (the only
// one a focus may wait for). It also finds the focus a home when a page takes it away: a control that hides or
// goes away with the focus gives it to the nearest control of its form or section, in view, never to the app bar.
class ParkedFocus : public QObject {
public:
    using QObject::QObject;

    static ParkedFocus* instance() {
        static QPointer<ParkedFocus> one;
        if (!one && qApp) {
            one = new ParkedFocus(qApp);
            one->m_settle.setSingleShot(true);
            one->m_settle.setInterval(kSettleTime);
            connect(&one->m_settle, &QTimer::timeout, one, &ParkedFocus::checkActionOver);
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

    // A busy state or a progress shown ended somewhere: the action the focus waits for may be over, and a focus taken
    // away meanwhile may have its home now.
    void busyEnded() {
        if (m_owner) {
            queueActionCheck();
        }
        if (m_homePending) {
            queueHome();
        }
    }

    // A part whose page gives a lost focus back itself (pageGivesFocusBack).
    void giveBackByPage(const QWidget* part) {
        if (!m_pagesGiveBack.contains(part)) {
            m_pagesGiveBack.insert(part);
            connect(part, &QObject::destroyed, this, [this, part] { m_pagesGiveBack.remove(part); });
        }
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
                    } else if (m_owner && widget->window() == m_owner->window()) {
                        // The page is still changing around the owner: its action may not be over yet.
                        m_settle.start();
                    }
                    takeKeptFocus(widget);
                }
                break;
            case QEvent::Hide:
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && !event->spontaneous()) {
                    // A progress shown for the action may be what ends it.
                    if (qobject_cast<ProgressIndicator*>(widget)) {
                        busyEnded();
                    }
                    hidden(widget);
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
        // Typing in a modal of the page (a confirmation the action opened) or in a dialog of its own window (the file
        // dialog the action opened, its list of completions included) is no act elsewhere.
        if (liesInModalOfItsWindow(widget) || liesOutsidePages(widget)) {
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

    void pointerUsed(QWidget* widget) {
        if (!widget || liesInModalOfItsWindow(widget) || liesOutsidePages(widget)) {
            return;
        }
        // A button clicked takes the focus and is what the person acted with, as if pressed by a key.
        m_keyedIn = pressedButton(widget);
        if (m_owner && m_inputCounts) {
            end();
        }
    }

    void follow(QWidget* old, QWidget* now) {
        remember(now);
        if (m_clearing) {
            // Taken from a control as it hid: while an action goes on, the focus waits nowhere until its new home.
            if (m_owner) {
                m_standIn = nullptr;
            }
            return;
        }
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

    // Qt sends the hide event before it moves the focus on from a hidden widget, to whatever follows in the whole
    // window (often the app bar's menu button): the focus is settled here first.
    void hidden(QWidget* widget) {
        if (m_owner) {
            modalClosing(widget);
            // The owner's action is over once it hides (replaced by what the action showed).
            if (m_owner && (widget == m_owner || widget->isAncestorOf(m_owner))) {
                end();
                m_keyedIn = nullptr;
            }
        }
        QWidget* focus = windowFocusWidget(widget);
        if (!focus || (focus != widget && !widget->isAncestorOf(focus)) || widget->isWindow() || liesInDialog(widget)) {
            return;
        }
        if (QWidget* heir = availableHeir(widget)) {
            heir->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A whole page replaced by another takes its focus along (the new one takes the focus itself), and a part whose
        // page gives the focus back itself keeps it to that.
        const QWidget* body = pageBodyOf(widget);
        if (!body || widget->parentWidget() == body || givenBackByPage(focus)) {
            return;
        }
        // Nowhere for now, and on the next turn the nearest control: by then what the page shows instead (a form
        // the button opened) has been laid out and can take it.
        m_lost = focus;
        m_clearing = true;
        focus->clearFocus();
        m_clearing = false;
        queueHome();
    }

    // Where the focus is, so that it can be given a home near there if its widget goes away.
    void remember(QWidget* now) {
        if (!now || now->isWindow() || liesOutsidePages(now)) {
            return;
        }
        m_trail.clear();
        for (QWidget* w = now; w && !w->isWindow(); w = w->parentWidget()) {
            m_trail.append({w, now->mapTo(w, QPoint(0, 0))});
        }
        disconnect(m_focusGone);
        m_focusGone = connect(now, &QObject::destroyed, this, [this] { queueHome(); });
    }

    // The focus was taken away with its widget (hidden, or deleted by a reload that rebuilt the form): unless something
    // took it meanwhile, the nearest control of the same form or section gets it, and is shown. Two turns on: a page
    // that gives the focus back itself once its rebuilt part shows goes first.
    void queueHome() {
        m_homePending = true;
        if (!m_homeQueued) {
            m_homeQueued = true;
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, &ParkedFocus::home); });
        }
    }

    void home() {
        m_homeQueued = false;
        if (!m_homePending) {
            return;
        }
        // What the page showed instead is placed first (each layout asks the one above it for room).
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        // The nearest surviving, shown group of where the focus was, inside its page; none where the page gives it
        // back.
        QWidget* group = nullptr;
        QPoint lostAt;
        for (const auto& [w, at] : std::as_const(m_trail)) {
            if (w && m_pagesGiveBack.contains(w)) {
                homeDone();
                return;
            }
            if (w && w->isVisible() && w != m_lost && !(m_lost && m_lost->isAncestorOf(w))) {
                group = w;
                lostAt = at;
                break;
            }
        }
        const QWidget* body = group ? pageBodyOf(group) : nullptr;
        if (!group || (!body && !qobject_cast<PageScaffold*>(group->parentWidget())) || group->isWindow()) {
            homeDone();
            return;
        }
        QWidget* window = group->window();
        const QWidget* focus = windowFocusWidget(group);
        if ((focus && focus != window) || ModalOverlay::hasOpen(window) || QApplication::activePopupWidget()) {
            homeDone();
            return;
        }
        // An action still on its way (something shows its progress) keeps the focus nowhere, where no key acts; it
        // gets its home once that is over.
        if (windowIsBusy(window)) {
            return;
        }
        homeDone();
        for (QWidget* g = group; g; g = g == body ? nullptr : g->parentWidget()) {
            if (QWidget* target = closestControl(g, lostAt)) {
                target->setFocus(Qt::OtherFocusReason);
                scrollIntoView(target);
                // An action still on its way: the focus waits at its new home.
                if (m_owner) {
                    rest(target);
                }
                return;
            }
            lostAt = g->mapToParent(lostAt);
        }
    }

    // Whether the focus lies in a part whose page gives it back itself.
    bool givenBackByPage(const QWidget* focus) const {
        for (const QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
            if (m_pagesGiveBack.contains(w)) {
                return true;
            }
        }
        return false;
    }

    void homeDone() {
        m_homePending = false;
        m_lost = nullptr;
    }

    // The control of the group that lies closest to where the focus was: the same control of a rebuilt form, the next
    // one down from a button that went away.
    static QWidget* closestControl(const QWidget* group, QPoint lostAt) {
        QWidget* best = nullptr;
        qint64 bestDistance = 0;
        for (QWidget* w : visualFocusChain(group)) {
            const QPoint at = w->mapTo(group, QPoint(0, 0));
            const qint64 dy = at.y() - lostAt.y();
            const qint64 dx = at.x() - lostAt.x();
            // Below or beside counts a little nearer than as far above: what took a button's place is under it.
            const qint64 distance = (dy < 0 ? 2 * -dy : dy) * 4 + (dx < 0 ? -dx : dx);
            if (!best || distance < bestDistance) {
                best = w;
                bestDistance = distance;
            }
        }
        return best;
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
        // An action that shows no progress (a button only disabled meanwhile) is over once its page has been still for
        // a moment with the owner disabled.
        m_settle.start();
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

    void queueActionCheck() {
        if (!m_actionCheckQueued) {
            m_actionCheckQueued = true;
            QTimer::singleShot(0, this, &ParkedFocus::checkActionOver);
        }
    }

    // Once the page has drawn what the action ended with (a busy state or a progress bar just ended), or has been still
    // for a moment: an owner still disabled while nothing in its window shows progress stays disabled for good (an exam
    // closed, a row checked out). The wait ends, and the focus goes to the nearest
    // control of its form, in view, rather than wait on a button that will not come back.
    void checkActionOver() {
        m_actionCheckQueued = false;
        if (!m_owner || m_owner->isEnabled() || windowIsBusy(m_owner->window())) {
            return;
        }
        QPointer<QWidget> owner = m_owner;
        const QWidget* focus = windowFocusWidget(owner);
        const bool waiting = !focus || focus == owner || focus == m_standIn;
        end();
        // Done with: the focus leaving it is no hand-on to wait through.
        m_keyedIn = nullptr;
        if (waiting && owner->isVisible() && !ModalOverlay::hasOpen(owner->window())) {
            if (QWidget* target = nearbyFocusTarget(owner)) {
                target->setFocus(Qt::OtherFocusReason);
                scrollIntoView(target);
            }
        }
    }

    void giveBack() {
        QPointer<QWidget> owner = m_owner;
        const bool untouched = windowFocusWidget(owner) == m_standIn.data();
        end();
        if (untouched && owner->isVisible() && windowIsFree(owner)) {
            owner->setFocus(Qt::OtherFocusReason);
            // The refusal's messages may still grow the page above it.
            scrollIntoView(owner);
        }
    }

    // No other window, dialog or pop-up list is open over the widget's window: the window is the active one, or none
    // is (a desktop that gives no window its activation back after a dialog).
    static bool windowIsFree(const QWidget* widget) {
        const QWidget* window = widget->window();
        const QWidget* active = QApplication::activeWindow();
        return (active == window || !active) && !QApplication::activePopupWidget() &&
               !QApplication::activeModalWidget() && !ModalOverlay::hasOpen(window);
    }

    void end() {
        m_owner = nullptr;
        m_standIn = nullptr;
        m_settle.stop();
    }

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_standIn;
    // What the person last typed in or clicked (a button), until another click: an action it starts may give the
    // focus back there.
    QPointer<QWidget> m_keyedIn;
    // Whether a key or a click counts as an act: from the next turn of the event loop after parking.
    bool m_inputCounts = false;
    int m_parkings = 0;
    bool m_actionCheckQueued = false;
    QTimer m_settle;
    // Where the focus last was (the focused widget and its parents, innermost first, with its place in each), and the
    // widget it was taken from as it hid: the focus's new home is found near there.
    QList<std::pair<QPointer<QWidget>, QPoint>> m_trail;
    QPointer<QWidget> m_lost;
    QMetaObject::Connection m_focusGone;
    bool m_homeQueued = false;
    bool m_homePending = false;
    QSet<const QWidget*> m_pagesGiveBack;
    bool m_clearing = false;
};

}  // namespace

QWidget* nearbyFocusTarget(QWidget* from) {
    // A dialog, or the body of the page, is as far as it looks: the focus never leaves an open dialog for the page
    // beneath it, nor a page for its app bar.
    const QWidget* body = pageBodyOf(from);
    const auto last = [body](const QWidget* group) {
        return group->isWindow() || group == body || qobject_cast<const QDialog*>(group);
    };
    for (QWidget* group = from->parentWidget(); group; group = last(group) ? nullptr : group->parentWidget()) {
        QWidget* next = visualFocusTarget(group, from, true, true);
        // When nothing in it can take the focus, the page around it: a scroll area (no Tab stop of its own, but
        // it keeps the keys in the page and scrolls with them) or a group that takes the focus itself.
        if (!next && (takesTabFocus(group) || (qobject_cast<QScrollArea*>(group) && group->isVisible()))) {
            next = group;
        }
        if (next) {
            return next;
        }
    }
    return nullptr;
}

bool moveFocusNearby(QWidget* from) {
    QWidget* next = nearbyFocusTarget(from);
    if (next) {
        next->setFocus(Qt::TabFocusReason);
    }
    return next != nullptr;
}

void returnFocusOnceEnabled() {
    ParkedFocus::instance();
}

bool holdFocusWhileDisabled(QWidget* control) {
    ParkedFocus* parked = ParkedFocus::instance();
    return parked && parked->hold(control);
}

void busyStateEnded() {
    if (ParkedFocus* parked = ParkedFocus::instance()) {
        parked->busyEnded();
    }
}

void pageGivesFocusBack(const QWidget* part) {
    if (ParkedFocus* parked = ParkedFocus::instance(); parked && part) {
        parked->giveBackByPage(part);
    }
}

void setFocusHeir(QWidget* control, QWidget* heir) {
    ParkedFocus::instance();
    control->setProperty(kFocusHeirProperty, QVariant::fromValue(QPointer<QObject>(heir)));
}

}  // namespace zorvi
