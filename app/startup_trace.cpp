#include "startup_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace zorvi {

namespace {

long long nanoseconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

}  // namespace

bool StartupTrace::enabled() {
    return qEnvironmentVariableIsSet("ZORVI_STARTUP_TRACE");
}

StartupTrace::StartupTrace(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

StartupTrace::~StartupTrace() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void StartupTrace::watchPages(QWidget* container) {
    m_pages = container;
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // Renders into a pixmap while the window is still hidden are not frames.
    const QWindow* window = widget->window()->windowHandle();
    if (!window || !window->isExposed()) {
        return false;
    }
    if (!m_framed) {
        m_framed = true;
        stamp("frame", {});
    }
    if (m_pages) {
        for (QWidget* w = widget; w && w != m_pages; w = w->parentWidget()) {
            if (w->parentWidget() == m_pages) {
                const QString name = w->objectName();
                if (!m_seen.contains(name)) {
                    m_seen.insert(name);
                    stamp("page", name);
                }
                break;
            }
        }
    }
    return false;
}

void StartupTrace::stamp(const char* event, const QString& name) {
    // Once the paint running now, and the flush of the backing store that ends it, are done.
    const QByteArray label = name.isEmpty() ? QByteArray("-") : name.toUtf8();
    QTimer::singleShot(0, this, [event, label] {
        std::fprintf(stderr, "zorvi-trace %s %s %lld %lld\n", event, label.constData(), nanoseconds(CLOCK_MONOTONIC),
                     nanoseconds(CLOCK_THREAD_CPUTIME_ID));
        std::fflush(stderr);
    });
}

}  // namespace zorvi
