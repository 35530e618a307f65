#include "core/ui/focus_heir.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace zorvi {

namespace {

// Watches the control for its hide event, which Qt sends before it moves the focus on from a hidden widget: a
// focus already moved to the heir stays there.
class FocusHeir : public QObject {
public:
    FocusHeir(QWidget* control, QWidget* heir) : QObject(control), m_control(control), m_heir(heir) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control && event->type() == QEvent::Hide && !event->spontaneous()) {
            handOver();
        }
        return false;
    }

private:
    void handOver() {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != m_control && !m_control->isAncestorOf(focus)) || !m_heir || !m_heir->isVisible() ||
            !m_heir->isEnabled()) {
            return;
        }
        m_heir->setFocus(Qt::OtherFocusReason);
    }

    QWidget* m_control;
    QPointer<QWidget> m_heir;
};

}  // namespace

void passFocusOnHide(QWidget* control, QWidget* heir) {
    new FocusHeir(control, heir);
}

}  // namespace zorvi
