#include "zorvi_school_app.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router_builder.h"
#include "core/auth/router/router_view.h"
#include "core/auth/screens/change_password_screen.h"
#include "core/auth/screens/inactivity_guard.h"
#include "core/auth/screens/inactivity_guard_overlay.h"
#include "core/auth/screens/login_screen.h"
#include "core/auth/screens/splash_screen.h"
#include "core/desktop/desktop_providers.h"
#include "core/notifications/notification_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/parent/data/selected_child_id_provider.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "shells/proprietor/screens/proprietor_shell_scaffold.h"
#include "shells/shared/widgets/placeholder_page.h"
#include "shells/staff/screens/staff_shell_scaffold.h"
#include "shells/student/screens/essay_paper_screen.h"
#include "shells/student/screens/exam_list_screen.h"
#include "shells/student/screens/exam_taking_screen.h"
#include "shells/student/screens/practice_screen.h"
#include "shells/student/screens/student_login_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// ---- Stand-in page, until the notification screen exists -------------------------------------------------------

QWidget* notificationsPage(ProviderContainer&, const RouteState&) {
    auto* page = new QWidget;
    fillPlaceholderPage(page, u"NotificationsScreen"_s, u"Notifications"_s);
    return page;
}

// ---- Session effect -------------------------------------------------------------------------------------------

std::optional<qint64> childIdOf(const Json& child) {
    const auto id = child.find("id");
    if (id == child.end() || !id->is_number()) {
        return std::nullopt;
    }
    return truncatedJsonNumber(*id);
}

void applySessionEffect(Ref& ref) {
    if (!ref.mounted()) {
        return;
    }
    const std::optional<qint64> selected = ref.read(selectedChildIdProvider);
    const auto update = sessionEffectUpdate(ref.read(studentModeProvider), ref.read(authSessionProvider), selected);
    if (!update) {
        return;
    }
    ref.read(currentShellScopeProvider.controller())->set(update->scope);
    ref.read(outboxOwnerProvider.controller())->set(update->outboxOwner.value_or(QString()));
    ref.read(selectedChildIdProvider.controller())->set(update->selectedChild);
}

}  // namespace

// ---- Routes -----------------------------------------------------------------------------------------------------

QList<Route> appRoutes() {
    const auto page = [](auto make) {
        return [make](ProviderContainer& container, const RouteState&) -> QWidget* { return make(container); };
    };
    return {
        {u"/splash"_s, [](ProviderContainer&, const RouteState&) -> QWidget* { return new SplashScreen; }},
        {u"/login"_s, page([](ProviderContainer& c) { return new LoginScreen(c); })},
        {u"/change-password"_s, page([](ProviderContainer& c) { return new ChangePasswordScreen(c); })},
        {u"/notifications"_s, &notificationsPage},
        {u"/student/login"_s, page([](ProviderContainer& c) { return new StudentLoginScreen(c); })},
        {u"/student/exams"_s, page([](ProviderContainer& c) { return new ExamListScreen(c); })},
        {u"/student/attempt"_s, page([](ProviderContainer& c) { return new ExamTakingScreen(c); })},
        {u"/student/practice"_s, page([](ProviderContainer& c) { return new PracticeScreen(c); })},
        {u"/student/essay"_s,
         [](ProviderContainer& c, const RouteState& state) -> QWidget* {
             return new EssayPaperScreen(c, state.intParameter(u"examId"_s));
         }},
        {u"/staff/home"_s, page([](ProviderContainer& c) { return new StaffShellScaffold(c); })},
        {u"/parent/home"_s, page([](ProviderContainer& c) { return new ParentShellScaffold(c); })},
        {u"/proprietor/home"_s, page([](ProviderContainer& c) { return new ProprietorShellScaffold(c); })},
    };
}

std::shared_ptr<Router> makeAppRouter(Ref& ref) {
    return buildRouter(ref, appRoutes());
}

// ---- Session effect -------------------------------------------------------------------------------------------

std::optional<SessionEffectUpdate> sessionEffectUpdate(bool studentMode, const AsyncValue<AuthSession>& session,
                                                       std::optional<qint64> selectedChild,
                                                       std::optional<qint64> studentId) {
    if (studentMode) {
        return SessionEffectUpdate{
            u"student"_s, std::nullopt,
            studentId ? std::optional(u"student:"_s + QString::number(*studentId)) : std::nullopt};
    }
    if (session.hasValue() && !session.hasError()) {
        const AuthSession& s = session.value();
        if (s.token && !s.token->isEmpty()) {
            SessionEffectUpdate update;
            update.scope = s.shell;
            if (s.identityId) {
                update.outboxOwner = u"user:"_s + QString::number(*s.identityId);
            } else if (s.phone && !s.phone->isEmpty()) {
                update.outboxOwner = u"phone:"_s + *s.phone;
            }
            if (s.shell == u"parent"_s) {
                QList<qint64> ids;
                for (const Json& child : s.children) {
                    if (const auto id = childIdOf(child)) {
                        ids.append(*id);
                    }
                }
                if (!ids.isEmpty()) {
                    update.selectedChild = selectedChild && ids.contains(*selectedChild) ? selectedChild : ids.first();
                }
            }
            return update;
        }
    }
    if (!session.hasValue() && !session.hasError()) {
        return std::nullopt;  // the first restore is still running
    }
    return SessionEffectUpdate{};
}

std::monostate makeSessionEffect(Ref& ref) {
    Ref self = ref;
    const auto apply = [self]() mutable { applySessionEffect(self); };
    ref.listen(authSessionProvider, [apply](const AsyncValue<AuthSession>&) {
        auto run = apply;
        run();
    });
    ref.listen(studentModeProvider, [apply](const bool&) {
        auto run = apply;
        run();
    });
    // Deferred: never write state while the providers are being built.
    ref.post(apply);
    return {};
}

// ---- Root view --------------------------------------------------------------------------------------------------

ZorviSchoolApp::ZorviSchoolApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ZorviSchoolApp"_s);
    setWindowTitle(kTitle.toString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::kPageBackground);
    setPalette(pal);

    // Keeps the session restore running from the start.
    m_sessionSubscription = container.listen(authSessionProvider, [](const AsyncValue<AuthSession>&) {});
    m_effectSubscription = container.listen(sessionEffectProvider, [](const std::monostate&) {});
    // The sync engine exists from the start and stays.
    m_syncEngine = container.read(syncEngineProvider);

    // Sign-outs that could not clear the store, from whichever path they came.
    m_signOutFailureSubscription = container.listen(
        signOutFailureProvider, [this](const std::optional<QString>& message) { showSignOutFailure(message); });

    m_lifecycle = container.read(appLifecycleProvider);
    connect(m_lifecycle.get(), &AppLifecycle::stateChanged, this, &ZorviSchoolApp::onLifecycle);

    m_router = container.read(routerProvider);
    m_routerView = new RouterView(*m_router, container);
    m_guard = new InactivityGuard(container, m_routerView, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_guard);
}

ZorviSchoolApp::~ZorviSchoolApp() {
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    // Installed in the host's window, which outlives the view and the clock it runs on.
    delete m_snackBars.data();
}

void ZorviSchoolApp::showSignOutFailure(const std::optional<QString>& message) {
    if (!message) {
        return;
    }
    if (SnackBarHost* snackBars = SnackBarHost::of(this)) {
        snackBars->showError(*message);
    }
}

void ZorviSchoolApp::onLifecycle(AppLifecycle::State state) {
    switch (state) {
        case AppLifecycle::State::Resumed:
            m_container.read(syncEngineProvider)->onResume();
            m_container.invalidate(notificationUnreadCountProvider);
            m_container.invalidate(notificationsProvider);
            break;
        case AppLifecycle::State::Inactive:
        case AppLifecycle::State::Hidden:
            m_container.read(syncEngineProvider)->pauseTimer();
            break;
    }
}

void ZorviSchoolApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The host puts the view into its window after creating it: watch that window's minimise and restore.
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        top->installEventFilter(this);
        // The window's one snack-bar host, for every page.
        if (!SnackBarHost::of(top)) {
            m_snackBars = SnackBarHost::install(top, *m_container.read(clockProvider));
        }
    }
}

bool ZorviSchoolApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        m_lifecycle->setWindowMinimized(m_watchedWindow->isMinimized());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zorvi
