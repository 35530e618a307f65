#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>

#include "core/auth/app_mode.h"
#include "core/auth/inactivity_limit.h"
#include "core/platform/app_lifecycle.h"

namespace zorvi {

class Clock;
class ClockTimer;

// The inactivity guard's rules, without a screen: while an adult is signed in, a 1-second tick
// signs the user out after kInactivityLimit without input and shows a warning in the last 30 seconds;
// activity is recorded in the session store at most every 30 seconds.
class InactivityGuardModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kWarning{30};
    static constexpr std::chrono::seconds kSaveInterval{30};
    static constexpr std::chrono::seconds kTick{1};

    // What the guard calls outside itself.
    struct Hooks {
        // Writes the time of the last activity to the session store; not awaited, failures ignored.
        std::function<QCoro::Task<>(QDateTime)> saveLastActive;
        // Closes the dialogs, sheets and pop-ups open above the page.
        std::function<void()> closeOpenPieces;
        // Ends the session because of inactivity; false when the session could not be ended.
        std::function<QCoro::Task<bool>()> signOut;
    };

    InactivityGuardModel(Clock& clock, Hooks hooks, QObject* parent = nullptr);
    ~InactivityGuardModel() override;

    // Follows the app mode: active for adult and must-change-password sessions, idle otherwise.
    void setMode(AppMode mode);
    // Pointer input over the page.
    void onPointerActivity();
    // A key press; it counts only while the warning is hidden.
    void onKeyPress();
    void onLifecycle(AppLifecycle::State state);
    // "Stay signed in": counts as activity and hides the warning.
    void staySignedIn();
    // "Sign out now", and the end of the count.
    void expire();

    bool isRunning() const;
    bool isExpiring() const { return m_expiring; }
    bool isWarningShown() const { return m_warning; }
    int secondsLeft() const { return m_secondsLeft; }
    QDateTime lastActivity() const { return m_lastActivity; }

Q_SIGNALS:
    void warningShownChanged(bool shown);
    void secondsLeftChanged(int seconds);

private:
    void tick();
    void touch();
    void save(const QDateTime& time);
    void setWarning(bool shown);
    void startTimer();
    void stopTimer();
    QCoro::Task<> signOutNow();

    Clock& m_clock;
    Hooks m_hooks;
    ClockTimer* m_timer = nullptr;
    QDateTime m_lastActivity;
    QDateTime m_lastSaved;
    bool m_expiring = false;
    bool m_warning = false;
    int m_secondsLeft = 0;
};

}  // namespace zorvi
