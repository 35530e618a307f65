#pragma once

#include <QObject>

namespace zorvi {

// The application's lifecycle as the rest of the program sees it: resumed (in front, usable),
// inactive (shown but not in focus) or hidden (minimised or otherwise out of sight). Fed by the
// application's state (appLifecycleProvider of core/desktop connects it) and by the main window's
// minimise/restore; tests drive it directly.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { Resumed, Inactive, Hidden };
    Q_ENUM(State)

    explicit AppLifecycle(QObject* parent = nullptr);

    State state() const { return m_state; }

    // The application's own state, as QGuiApplication reports it.
    void setApplicationState(Qt::ApplicationState state);
    // Called by the root view when the main window is minimised or restored.
    void setWindowMinimized(bool minimized);

Q_SIGNALS:
    void stateChanged(zorvi::AppLifecycle::State state);

private:
    void update();

    Qt::ApplicationState m_applicationState = Qt::ApplicationActive;
    bool m_minimized = false;
    State m_state = State::Resumed;
};

}  // namespace zorvi
