#include "core/ui/scroll_focus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/ui/focus_order.h"

namespace zorvi {

namespace {

constexpr int kRevealMargin = 16;
constexpr int kLayoutTurns = 4;
constexpr char kClearanceBelow[] = "zorviFocusClearanceBelow";

bool isScrollKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            return (event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) == Qt::NoModifier;
        default:
            return false;
    }
}

QScrollArea* mainScrollArea(const QWidget* page) {
    QScrollArea* best = nullptr;
    qint64 bestArea = 0;
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        if (!area->isVisible() || area->verticalScrollBar()->maximum() == 0) {
            continue;
        }
        const qint64 size = qint64(area->viewport()->width()) * area->viewport()->height();
        if (size > bestArea) {
            best = area;
            bestArea = size;
        }
    }
    return best;
}

// Innermost first, so an outer area scrolls to where the inner one now shows the widget.
void reveal(QWidget* widget, const QWidget* root) {
    for (QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->widget()->isAncestorOf(widget)) {
            area->ensureWidgetVisible(widget, kRevealMargin, kRevealMargin);
            if (const int clearance = area->property(kClearanceBelow).toInt(); clearance > 0) {
                const int bottom = widget->mapTo(area->viewport(), QPoint(0, widget->height())).y();
                const int limit = area->viewport()->height() - clearance;
                if (bottom > limit) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + bottom - limit);
                }
            }
        }
    }
}

// Why the focus last came to a widget. Qt sends the FocusIn before it reports the move, so this is the reason of the
// move being reported.
class FocusReasonWatch : public QObject {
public:
    using QObject::QObject;

    static Qt::FocusReason last() { return s_last; }

    static void install() {
        static QPointer<FocusReasonWatch> one;
        if (!one && qApp) {
            one = new FocusReasonWatch(qApp);
            qApp->installEventFilter(one);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            s_last = static_cast<QFocusEvent*>(event)->reason();
        }
        return false;
    }

private:
    static inline Qt::FocusReason s_last = Qt::OtherFocusReason;
};

}  // namespace

void keepFocusInView(QWidget* root) {
    FocusReasonWatch::install();
    QObject::connect(qApp, &QApplication::focusChanged, root, [root](QWidget* old, QWidget* now) {
        // Only a move the person or the page made: not the focus a window takes back as it comes to the front again
        // (a file dialog closed), nor the one Qt hands on from a widget just disabled (a form gone busy). Either
        // would scroll the page to a control the person did not just use.
        if (!now || !root->isAncestorOf(now) || FocusReasonWatch::last() == Qt::ActiveWindowFocusReason ||
            (old && !old->isEnabled())) {
            return;
        }
        reveal(now, root);
    });
}

void setFocusClearanceBelow(QScrollArea* area, int pixels) {
    area->setProperty(kClearanceBelow, pixels);
}

void scrollIntoView(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] {
        // Each layout that showing it set off asks the next one up for room (a scroll area grows its content
        // only after the content's layout has asked); until the last has run the widget sits where it first
        // fell, squeezed into the old page.
        for (int turn = 0; turn < kLayoutTurns; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        reveal(widget, nullptr);
    });
}

void focusToMend(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] {
        if (!widget->isVisible() || !widget->isEnabled()) {
            return;
        }
        widget->setFocus(Qt::OtherFocusReason);
        scrollIntoView(widget);
    });
}

bool scrollPageByKey(QWidget* page, QKeyEvent* event) {
    if (!page || !isScrollKey(event)) {
        return false;
    }
    for (const QWidget* w = windowFocusWidget(page); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w)) {
            return false;  // the focused area had the key and left it
        }
    }
    QScrollArea* area = mainScrollArea(page);
    if (!area) {
        return false;
    }
    QScrollBar* bar = area->verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace zorvi
