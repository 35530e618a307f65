#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <variant>

#include "core/auth/auth_session.h"
#include "core/auth/router/router.h"
#include "core/platform/app_lifecycle.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class InactivityGuard;
class SnackBarHost;
class SyncEngine;
class RouterView;

// The twelve routes of the application and their pages.
QList<Route> appRoutes();

// The application's one router, for the life of the container.
std::shared_ptr<Router> makeAppRouter(Ref& ref);
inline const auto routerProvider = Provider<std::shared_ptr<Router>>(&makeAppRouter);

// What the session effect writes for a session: the outbox scope the sync engine drains, the parent's
// selected child and the owner of new outbox entries.
struct SessionEffectUpdate {
    std::optional<QString> scope;
    std::optional<qint64> selectedChild;
    std::optional<QString> outboxOwner;

    bool operator==(const SessionEffectUpdate&) const = default;
};

// The apply step of the session effect; nothing while the first restore is still running.
// selectedChild is the child selected now; studentId the signed-in student, when known.
std::optional<SessionEffectUpdate> sessionEffectUpdate(bool studentMode, const AsyncValue<AuthSession>& session,
                                                       std::optional<qint64> selectedChild,
                                                       std::optional<qint64> studentId = std::nullopt);

// Keeps the outbox scope, its owner and the parent's selected child in step with the session and the
// student mode. No value of its own; created by the root view and kept for the life of the container.
std::monostate makeSessionEffect(Ref& ref);
inline const auto sessionEffectProvider = Provider<std::monostate>(&makeSessionEffect);

// The root view: title, theme and router; every page wrapped in the inactivity guard; the session
// effect and the application's lifecycle (resume, inactive, hidden).
class ZorviSchoolApp : public QWidget {
    Q_OBJECT
public:
    explicit ZorviSchoolApp(ProviderContainer& container, QWidget* parent = nullptr);
    ~ZorviSchoolApp() override;

    static constexpr QStringView kTitle = u"Zorvi Academy";

    Router& router() const { return *m_router; }
    RouterView* routerView() const { return m_routerView; }
    InactivityGuard* guard() const { return m_guard; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
