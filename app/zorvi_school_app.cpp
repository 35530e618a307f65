#include "zorvi_school_app.h"

#include <QEvent>
#include <QVBoxLayout>

#include "app_routes.h"
#include "core/auth/auth_providers.h"
#include "core/auth/router/router_view.h"
#include "core/auth/screens/inactivity_guard.h"
#include "core/desktop/desktop_providers.h"
#include "core/desktop/native_file_dialog.h"
#include "core/notifications/notification_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/first_frame.h"
#include "core/ui/focus_order.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "session_effect.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ZorviSchoolApp::ZorviSchoolApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ZorviSchoolApp"_s);
    setWindowTitle(kTitle.toString());
    setMinimumSize(kMinimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::kPageBackground);
    setPalette(pal);

    // Keeps the session restore running from the start.
    m_sessionSubscription = container.listen(authSessionProvider, [](const AsyncValue<AuthSession>&) {});
    m_effectSubscription = container.listen(sessionEffectProvider, [](const std::monostate&) {});
    // The sync engine exists from the first frame on and stays. Made before it, it would hold up the first page with
    // the reachability plug-ins and the database, which no page needs before it is shown.
    afterFirstFrame(this, [this] { m_syncEngine = m_container.read(syncEngineProvider); });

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
    keepFocusInView(this);
}

ZorviSchoolApp::~ZorviSchoolApp() {
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_container.read(bulkDownloadMessengerKey)->detach();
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
        // The program's file dialogs are modal to this window, whichever window the desktop left active.
        if (auto dialogs = std::dynamic_pointer_cast<NativeFileDialog>(m_container.read(fileDialogProvider))) {
            dialogs->setWindow(top);
        }
        // Jobs without a page of their own show their messages there too.
        m_container.read(bulkDownloadMessengerKey)
            ->attach([host = QPointer<SnackBarHost>(SnackBarHost::of(top))](const SnackBarMessage& message) {
                if (host) {
                    host->showMessage(message);
                }
            });
    }
}

bool ZorviSchoolApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        m_lifecycle->setWindowMinimized(m_watchedWindow->isMinimized());
    }
    return QWidget::eventFilter(watched, event);
}

bool ZorviSchoolApp::focusNextPrevChild(bool next) {
    // The focus of this view's own window: with another window active the application knows none, and Tab (or
    // Enter moving on from a field) would start over at the first control.
    QWidget* target = visualFocusTarget(this, windowFocusWidget(this), next);
    if (!target) {
        return QWidget::focusNextPrevChild(next);
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ZorviSchoolApp::keyPressEvent(QKeyEvent* event) {
    // Keys no widget took: with the focus on the page or its app bar, they scroll the page.
    if (!ModalOverlay::hasOpen(window()) && scrollPageByKey(m_routerView->currentPage(), event)) {
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zorvi
