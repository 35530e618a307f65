/*
 * Watches the whole application through an event filter and prints stamps for first paints to
 * stderr. notePaint queues an entry for the first frame and for each page name not seen before;
 * flushStamps prints and empties the queue, either right after a window's expose or update event
 * or from a zero timer. m_framed and m_seen keep an entry from being queued twice.
 */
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
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void StartupTrace::watchPages(QWidget* container) {
    m_pages = container;
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        // The filter runs before the widget paints, so the paint is only noted here and returning
        // false lets it proceed.
        notePaint(static_cast<QWidget*>(watched));
        return false;
    }
    // The events a window paints and flushes in: handled here and now, so the stamp follows the flush at once.
    if ((event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) && watched->isWindowType()) {
        // Delivers the event itself, and the paints it causes pass through this filter meanwhile.
        // Returning true afterwards keeps Qt from delivering it again.
        const bool handled = watched->event(event);
        flushStamps();
        return handled;
    }
    return false;
}

void StartupTrace::notePaint(QWidget* widget) {
    // Renders into a pixmap while the window is still hidden are not frames.
    const QWindow* window = widget->window()->windowHandle();
    if (!window || !window->isExposed()) {
        return;
    }
    if (!m_framed) {
        m_framed = true;
        m_pending.append({"frame", QByteArray("-")});
    }
    if (m_pages) {
        // Climbs from the painted widget to the direct child of the container, which is the page;
        // a widget outside the container runs up to null and adds nothing.
        for (QWidget* w = widget; w && w != m_pages; w = w->parentWidget()) {
            if (w->parentWidget() == m_pages) {
                const QString name = w->objectName();
                if (!m_seen.contains(name)) {
                    m_seen.insert(name);
                    m_pending.append({"page", name.isEmpty() ? QByteArray("-") : name.toUtf8()});
                }
                break;
            }
        }
    }
    if (!m_pending.isEmpty()) {
        // For a paint outside a window's paint events (a synchronous repaint).
        QTimer::singleShot(0, this, [this] { flushStamps(); });
    }
}

void StartupTrace::flushStamps() {
    if (m_pending.isEmpty()) {
        return;
    }
    // Both clocks are read once before any printing, so the entries of a batch share their times
    // and the output's cost stays out of them.
    const long long wall = nanoseconds(CLOCK_MONOTONIC);
    const long long cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    for (const auto& [event, name] : std::as_const(m_pending)) {
        std::fprintf(stderr, "zorvi-trace %s %s %lld %lld\n", event, name.constData(), wall, cpu);
    }
    std::fflush(stderr);
    m_pending.clear();
}

}  // namespace zorvi
