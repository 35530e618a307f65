#include "core/ui/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace zorvi {

namespace {

// Watches every paint until one reaches the widget (or a child) in an exposed window: a child that covers the
// widget is painted instead of it. Renders into a pixmap while the window is hidden do not count.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget* widget, std::function<void()> then)
        : QObject(widget), m_widget(widget), m_then(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_then || !watched->isWidgetType()) {
            return false;
        }
        auto* painted = static_cast<QWidget*>(watched);
        const QWindow* window = m_widget->window()->windowHandle();
        if ((painted == m_widget || m_widget->isAncestorOf(painted)) && window && window->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // After this paint and the flush that ends it.
            QTimer::singleShot(0, m_widget, std::exchange(m_then, {}));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_then;
};

}  // namespace

void afterFirstFrame(QWidget* widget, std::function<void()> then) {
    new FirstFrameWatch(widget, std::move(then));
}

}  // namespace zorvi
