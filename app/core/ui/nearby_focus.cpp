#include "core/ui/nearby_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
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

// The one focus of the application that waits for its owner to be enabled again, and where it rests meanwhile.
class ParkedFocus : public QObject {
public:
    using QObject::QObject;

    static void install() {
        static QPointer<ParkedFocus> one;
        if (!one && qApp) {
            one = new ParkedFocus(qApp);
            connect(qApp, &QApplication::focusChanged, one, &ParkedFocus::follow);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // The person acts on the page where the focus rests now: it stays there. A dialog the action opened
                // (a confirmation) is answered without that: the focus comes back from it to where it rested. The key
                // that started the submit, still going up to the page as it parked the focus, is not such an act.
                if (const auto* widget = qobject_cast<const QWidget*>(watched);
                    m_inputCounts && widget && !liesInDialog(widget)) {
                    end();
                }
                break;
            case QEvent::EnabledChange:
                if (watched == m_owner && m_owner->isEnabled()) {
                    giveBack();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    void follow(QWidget* old, QWidget* now) {
        // Disabled while it held the focus (busy with the submit it started, alone or with the form around it): it
        // waits to be enabled again. Inside a dialog the dialog gives its own focus back.
        if (old && !old->isEnabled() && !liesInDialog(old)) {
            park(old);
            return;
        }
        if (!m_owner || old != m_standIn || now == m_owner || (now && liesInDialog(now))) {
            return;
        }
        // A stand-in that could no longer hold the focus hands it on; one that still could was left by choice.
        if (old && !old->isVisible()) {
            m_standIn = now;
        } else {
            end();
        }
    }

    void park(QWidget* owner) {
        if (m_owner && owner == m_standIn) {
            // The stand-in itself was disabled: the focus it moved on to stands in now.
            m_standIn = windowFocusWidget(owner);
            return;
        }
        end();
        m_owner = owner;
        m_standIn = windowFocusWidget(owner);
        m_watching = true;
        qApp->installEventFilter(this);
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
        if (untouched && owner->isVisible() && !ModalOverlay::hasOpen(owner->window())) {
            owner->setFocus(Qt::OtherFocusReason);
            // The refusal's messages may still grow the page above it.
            scrollIntoView(owner);
        }
    }

    void end() {
        if (m_watching) {
            qApp->removeEventFilter(this);
            m_watching = false;
        }
        m_owner = nullptr;
        m_standIn = nullptr;
    }

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_standIn;
    // Whether the application's events are watched: only while a focus waits.
    bool m_watching = false;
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
