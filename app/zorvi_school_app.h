#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/platform/app_lifecycle.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class InactivityGuard;
class Router;
class SnackBarHost;
class SyncEngine;
class RouterView;

// The root view: title, theme and router; every page wrapped in the inactivity guard; the session
// effect and the application's lifecycle (resume, inactive, hidden).
class ZorviSchoolApp : public QWidget {
    Q_OBJECT
public:
    explicit ZorviSchoolApp(ProviderContainer& container, QWidget* parent = nullptr);
    ~ZorviSchoolApp() override;

    static constexpr QStringView kTitle = u"Zorvi Academy";
    // Every page stays usable down to this size (the window cannot be made smaller).
    static constexpr QSize kMinimumSize{360, 520};

    Router& router() const { return *m_router; }
    RouterView* routerView() const { return m_routerView; }
    InactivityGuard* guard() const { return m_guard; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onLifecycle(AppLifecycle::State state);
    void showSignOutFailure(const std::optional<QString>& message);

    ProviderContainer& m_container;
    Subscription m_sessionSubscription;
    Subscription m_effectSubscription;
    Subscription m_signOutFailureSubscription;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    std::shared_ptr<SyncEngine> m_syncEngine;
    std::shared_ptr<Router> m_router;
    RouterView* m_routerView = nullptr;
    InactivityGuard* m_guard = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QPointer<SnackBarHost> m_snackBars;
};

}  // namespace zorvi
