#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/auth/screens/inactivity_guard_overlay.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class AppLifecycle;
class Clock;
class InactivityGuardModel;

// Wraps the application's pages: while an adult is signed in, signs the user out after kInactivityLimit
// without pointer or key input anywhere in the application, with a warning over the whole window in
// the last 30 seconds. Input is only watched, never consumed, except while the warning shows: it then
// holds the keyboard focus, and keys and shortcuts no longer reach the page underneath. As it shows, an open
// pop-up list closes and a modal window (the file dialog) is cancelled, so that nothing keeps the keys from it.
class InactivityGuard : public QWidget {
    Q_OBJECT
public:
    // page: the wrapped page (an empty box when null), owned by the guard.
    InactivityGuard(ProviderContainer& container, QWidget* page, QWidget* parent = nullptr);
    ~InactivityGuard() override;

    InactivityGuardModel& model() const { return *m_model; }
    // The warning, shown over the window while the count is in its last 30 seconds. Made when first asked for:
    // the pages shown before it need none of its text laid out.
    InactivityGuardOverlay* overlay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showWarning(bool shown);
    // Closes what would take the keys meant for the warning: pop-up lists and modal windows over the window.
    void dismissKeyboardHolders();
    void coverWindow();
    bool isInWarning(QObject* object) const;

    ProviderContainer& m_container;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    InactivityGuardModel* m_model;
    QPointer<InactivityGuardOverlay> m_overlay;
    // Where the focus was when the warning came; it goes back there when the warning goes.
    QPointer<QWidget> m_focusBeforeWarning;
    Subscription m_modeSubscription;
};

}  // namespace zorvi
