/*
 * Measures idle time as the gap between two clock readings, not by counting ticks, so a late tick
 * still sees the true gap. The app mode starts and stops the timer; input moves m_lastActivity
 * through touch(), and tick() turns the gap into a warning or into expire(). A null m_timer means
 * idle, and m_expiring blocks ticks and input while the sign-out runs. A sign-out that fails
 * starts the timer again.
 */
#include "inactivity_guard_model.h"

#include <QPointer>

#include "core/platform/clock.h"

namespace zorvi {

namespace {

// Takes the write by value, so the coroutine owns it until it ends even though save() drops the
// returned task.
QCoro::Task<> ignoringFailure(QCoro::Task<> write) {
    try {
        co_await std::move(write);
    } catch (...) {
        // The next save writes a later time anyway.
    }
}

}  // namespace

// m_lastSaved starts at the epoch, so the first activity is saved at once and not after 30
// seconds.
InactivityGuardModel::InactivityGuardModel(Clock& clock, Hooks hooks, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_hooks(std::move(hooks)),
      m_lastActivity(clock.now()),
      m_lastSaved(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) {}

InactivityGuardModel::~InactivityGuardModel() = default;

bool InactivityGuardModel::isRunning() const {
    return m_timer != nullptr;
}

void InactivityGuardModel::setMode(AppMode mode) {
    const bool active = mode == AppMode::Adult || mode == AppMode::MustChangePassword;
    // Moving between Adult and MustChangePassword keeps the running timer and its count; only a
    // start from idle resets them. A successful sign-out leaves m_expiring set, so it is cleared
    // here for the next session.
    if (active && !m_timer) {
        m_expiring = false;
        m_lastActivity = m_clock.now();
        startTimer();
    } else if (!active && m_timer) {
        stopTimer();
        setWarning(false);
    }
}

void InactivityGuardModel::startTimer() {
    m_timer = m_clock.createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &InactivityGuardModel::tick);
    m_timer->start(kTick);
}

void InactivityGuardModel::stopTimer() {
    if (m_timer) {
        m_timer->stop();
        // Deletion is deferred because tick() can get here through expire(), while the timer is
        // still emitting its timeout.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void InactivityGuardModel::tick() {
    if (m_expiring || !m_timer) {
        return;
    }
    const auto elapsed = std::chrono::milliseconds(m_lastActivity.msecsTo(m_clock.now()));
    if (elapsed >= kInactivityLimit) {
        expire();
        return;
    }
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(kInactivityLimit) - elapsed;
    if (remaining > kWarning) {
        setWarning(false);
        return;
    }
    // Rounds up, so the count shows 0 at no time: 29,001 ms left gives 30 and 1 ms gives 1. At 570
    // seconds idle exactly 30,000 ms remain, and the warning starts at 30.
    const int seconds = static_cast<int>((remaining.count() + 999) / 1000);
    if (seconds != m_secondsLeft) {
        m_secondsLeft = seconds;
        Q_EMIT secondsLeftChanged(seconds);
    }
    setWarning(true);
}

void InactivityGuardModel::touch() {
    if (!m_timer || m_expiring) {
        return;
    }
    const QDateTime now = m_clock.now();
    m_lastActivity = now;
    if (m_lastSaved.msecsTo(now) >= std::chrono::milliseconds(kSaveInterval).count()) {
        save(now);
    }
}

void InactivityGuardModel::save(const QDateTime& time) {
    // Set before the write and whatever its outcome, so a failing store is tried again after 30
    // seconds and not on each input.
    m_lastSaved = time;
    if (m_hooks.saveLastActive) {
        ignoringFailure(m_hooks.saveLastActive(time));
    }
}

void InactivityGuardModel::onPointerActivity() {
    touch();
}

void InactivityGuardModel::onKeyPress() {
    if (!m_warning) {
        touch();
    }
}

void InactivityGuardModel::staySignedIn() {
    touch();
    setWarning(false);
}

void InactivityGuardModel::onLifecycle(AppLifecycle::State state) {
    if (!m_timer || m_expiring) {
        return;
    }
    switch (state) {
        case AppLifecycle::State::Resumed:
            // The gap is checked before touch(); otherwise returning to the application would
            // itself count as activity and revive a session already past its limit.
            if (m_lastActivity.msecsTo(m_clock.now()) >= std::chrono::milliseconds(kInactivityLimit).count()) {
                expire();
            } else {
                touch();
            }
            break;
        case AppLifecycle::State::Hidden:
            // Saves the last real input, not the present time, because being hidden is no
            // activity.
            save(m_lastActivity);
            break;
        case AppLifecycle::State::Inactive:
            break;
    }
}

void InactivityGuardModel::setWarning(bool shown) {
    if (m_warning != shown) {
        m_warning = shown;
        Q_EMIT warningShownChanged(shown);
    }
}

void InactivityGuardModel::expire() {
    if (m_expiring) {
        return;
    }
    // Set before the signals and hooks below, so a call that comes back into expire() from one of
    // them returns at once.
    m_expiring = true;
    stopTimer();
    setWarning(false);
    if (m_hooks.closeOpenPieces) {
        try {
            m_hooks.closeOpenPieces();
        } catch (...) {
            // Nothing open, or nothing to close it with: sign out all the same.
        }
    }
    signOutNow();
}

QCoro::Task<> InactivityGuardModel::signOutNow() {
    // The model may be destroyed while the sign-out is awaited, so members are reached only
    // through this pointer afterwards.
    QPointer<InactivityGuardModel> self(this);
    if (!m_hooks.signOut) {
        co_return;
    }
    bool signedOut = false;
    try {
        signedOut = co_await m_hooks.signOut();
    } catch (...) {
    }
    // The session could not be ended (the store refused): keep guarding, so that the next tick tries
    // again instead of leaving the session open without a guard.
    if (!signedOut && self && self->m_expiring && !self->m_timer) {
        // m_lastActivity stays as it was: past the limit the next tick expires again, while after
        // an early "Sign out now" the old count goes on.
        self->m_expiring = false;
        self->startTimer();
    }
}

}  // namespace zorvi
