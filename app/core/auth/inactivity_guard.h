#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/auth/inactivity_guard_overlay.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class AppLifecycle;
class Clock;
class InactivityGuardModel;

// Wraps the application's pages: while an adult is signed in, signs the user out after 600 seconds
// without pointer or key input anywhere in the application, with a warning over the whole window in
// the last 30 seconds. Input is only watched, never consumed.
class InactivityGuard : public QWidget {
    Q_OBJECT
public:
    // page: the wrapped page (an empty box when null), owned by the guard.
    InactivityGuard(ProviderContainer& container, QWidget* page, QWidget* parent = nullptr);
    ~InactivityGuard() override;

    InactivityGuardModel& model() const { return *m_model; }
    // The warning, shown over the window while the count is in its last 30 seconds.
    InactivityGuardOverlay* overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWarning(bool shown);
    void coverWindow();

    ProviderContainer& m_container;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    InactivityGuardModel* m_model;
    QPointer<InactivityGuardOverlay> m_overlay;
    Subscription m_modeSubscription;
};

}  // namespace zorvi
