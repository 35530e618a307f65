#include "core/ui/press_gate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

#include "core/ui/modal_overlay.h"

namespace zorvi {

namespace {

constexpr char kPressGateName[] = "zorviPressGate";

// Watches one control: when it last acted, and drops the presses that come within the interval after.
class PressGate : public QObject {
public:
    explicit PressGate(QAbstractButton* control) : QObject(control), m_control(control) {
        setObjectName(QLatin1StringView(kPressGateName));
        control->installEventFilter(this);
        connect(control, &QAbstractButton::clicked, this, [this] { m_acted.start(); });
    }

    bool keepsEveryPress = false;

    bool actedRecently() const {
        return !keepsEveryPress && !m_control->isCheckable() && m_acted.isValid() && m_acted.elapsed() < doubleClickInterval();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a press is looked at: other events reach a control also while it is being destroyed.
        if (watched != m_control || !pressesIt(event) || !actedRecently()) {
            return false;
        }
        event->accept();
        return true;
    }

private:
    // An event that would press the control: a left mouse press or double-click, or a key that activates it.
    static bool pressesIt(const QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
            case QEvent::KeyPress: {
                const int key = static_cast<const QKeyEvent*>(event)->key();
                return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
            }
            default:
                return false;
        }
    }

    QAbstractButton* m_control;
    QElapsedTimer m_acted;
};

PressGate* gateOf(const QWidget* control) {
    return control ? control->findChild<PressGate*>(QLatin1StringView(kPressGateName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

}  // namespace

void actOncePerDoublePress(QAbstractButton* control) {
    if (!gateOf(control)) {
        new PressGate(control);
    }
    // What a press opens gets the same rule: a dialog takes nothing within the interval of its showing.
    ModalOverlay::watchDialogs();
}

void keepEveryPress(QAbstractButton* control) {
    if (PressGate* gate = gateOf(control)) {
        gate->keepsEveryPress = true;
    }
}

bool actedWithinDoubleClick(const QWidget* control) {
    const PressGate* gate = gateOf(control);
    return gate && gate->actedRecently();
}

int doubleClickInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

}  // namespace zorvi
