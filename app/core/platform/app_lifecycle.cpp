/*
 * Folds two independent inputs, the application state and the window's minimised flag, into one
 * lifecycle state. Both setters store their input and run the same recomputation, which signals
 * only a change of the result.
 */
#include "core/platform/app_lifecycle.h"

namespace zorvi {

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {}

void AppLifecycle::setApplicationState(Qt::ApplicationState state) {
    m_applicationState = state;
    update();
}

void AppLifecycle::setWindowMinimized(bool minimized) {
    m_minimized = minimized;
    update();
}

void AppLifecycle::update() {
    State next = State::Resumed;
    // Minimising outranks the application state: a minimised window gives Hidden even under
    // ApplicationActive.
    if (m_minimized) {
        next = State::Hidden;
    } else {
        switch (m_applicationState) {
            case Qt::ApplicationActive:
                next = State::Resumed;
                break;
            case Qt::ApplicationInactive:
                next = State::Inactive;
                break;
            case Qt::ApplicationHidden:
            case Qt::ApplicationSuspended:
                next = State::Hidden;
                break;
        }
    }
    if (next == m_state) {
        return;
    }
    // Stored before the signal, so a slot calling state() sees the new value.
    m_state = next;
    Q_EMIT stateChanged(m_state);
}

}  // namespace zorvi
