#include "inactivity_guard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/inactivity_guard_model.h"
#include "core/auth/router/router_navigator.h"
#include "core/auth/screens/inactivity_guard_overlay.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/focus_order.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> writeLastActive(std::shared_ptr<TokenStore> store, QDateTime time) {
    co_await store->writeLastActive(time);
}

QCoro::Task<bool> signOutForInactivity(std::shared_ptr<AuthController> controller) {
    const AuthResult result = co_await controller->logoutForInactivity();
    co_return result.ok;
}

bool isPointerInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

// Upper bound of pop-ups and modal windows closed in one go, so that one that reopens itself cannot loop forever.
constexpr int kMaxReleased = 16;

bool isKeyInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::Shortcut;
}

}  // namespace

InactivityGuard::InactivityGuard(ProviderContainer& container, QWidget* page, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(container.read(clockProvider)),
      m_lifecycle(container.read(appLifecycleProvider)) {
    setObjectName(u"inactivityGuard"_s);
    if (!page) {
        page = new QWidget;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    ProviderContainer* c = &container;
    m_model =
        new InactivityGuardModel(*m_clock,
                                 {
                                     [c](QDateTime time) { return writeLastActive(c->read(tokenStoreProvider), time); },
                                     [] {
                                         if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
                                             navigator->closeAll();
                                         }
                                     },
                                     [c] { return signOutForInactivity(c->read(authControllerProvider)); },
                                 },
                                 this);

    connect(m_model, &InactivityGuardModel::warningShownChanged, this, &InactivityGuard::showWarning);
    connect(m_model, &InactivityGuardModel::secondsLeftChanged, this, [this](int seconds) {
        if (!m_overlay) {
            return;
        }
        m_overlay->setSecondsLeft(seconds);
        if (m_overlay->isVisible()) {
            m_overlay->raise();  // above a dialog opened since
        }
    });
    connect(m_lifecycle.get(), &AppLifecycle::stateChanged, m_model, &InactivityGuardModel::onLifecycle);

    qApp->installEventFilter(this);
    m_modeSubscription = container.listen(
        appModeProvider, [this](const AppMode& mode) { m_model->setMode(mode); }, true);
}

InactivityGuard::~InactivityGuard() {
    qApp->removeEventFilter(this);
    m_modeSubscription.cancel();
    // The warning may live in the window rather than in the guard.
    delete m_overlay.data();
}

InactivityGuardOverlay* InactivityGuard::overlay() {
    if (!m_overlay) {
        m_overlay = new InactivityGuardOverlay(this);
        m_overlay->hide();
        m_overlay->setSecondsLeft(m_model->secondsLeft());
        connect(m_overlay, &InactivityGuardOverlay::staySignedInClicked, m_model, &InactivityGuardModel::staySignedIn);
        connect(m_overlay, &InactivityGuardOverlay::signOutNowClicked, m_model, &InactivityGuardModel::expire);
    }
    return m_overlay;
}

void InactivityGuard::showWarning(bool shown) {
    if (shown) {
        dismissKeyboardHolders();
        // The window's own focus: the application's may still be in the dialog just dismissed.
        QWidget* focused = windowFocusWidget(this);
        m_focusBeforeWarning = isInWarning(focused) ? nullptr : focused;
        InactivityGuardOverlay* warning = overlay();
        coverWindow();
        warning->show();
        warning->raise();
        warning->focusStaySignedIn();
    } else if (m_overlay) {
        const bool hadFocus = isInWarning(QApplication::focusWidget());
        m_overlay->hide();
        if (hadFocus && m_focusBeforeWarning && m_focusBeforeWarning->isVisible()) {
            m_focusBeforeWarning->setFocus(Qt::OtherFocusReason);
        }
        m_focusBeforeWarning = nullptr;
    }
}

void InactivityGuard::dismissKeyboardHolders() {
    // A pop-up list takes every key of the application and a modal window (the file dialog) every key of the window
    // beneath: the warning could not be answered. The list closes with its choice unchanged; the dialog is cancelled,
    // as if the person had dismissed it.
    const bool hadKeyboard = QApplication::activeWindow() != nullptr;
    bool dismissed = false;
    for (int i = 0; i < kMaxReleased; ++i) {
        QWidget* holder = QApplication::activePopupWidget();
        if (!holder) {
            holder = QApplication::activeModalWidget();
        }
        if (!holder || holder == window()) {
            break;
        }
        dismissed = true;
        if (auto* dialog = qobject_cast<QDialog*>(holder)) {
            dialog->reject();
        } else {
            holder->close();
        }
        if (holder == QApplication::activePopupWidget() || holder == QApplication::activeModalWidget()) {
            holder->hide();  // refused to close
        }
    }
    // The keyboard the application had goes to the warning's window, not to wherever the desktop sends it when a
    // window it gave it to closes (nowhere, without a window manager).
    if (dismissed && hadKeyboard && !window()->isActiveWindow()) {
        window()->activateWindow();
    }
}

bool InactivityGuard::isInWarning(QObject* object) const {
    for (QObject* o = object; o; o = o->parent()) {
        if (o == m_overlay) {
            return true;
        }
    }
    return false;
}

void InactivityGuard::coverWindow() {
    // Over the whole window, dialogs and sheets of the widget kit included.
    QWidget* host = window();
    if (m_overlay->parentWidget() != host) {
        m_overlay->setParent(host);
    }
    m_overlay->setGeometry(host->rect());
}

bool InactivityGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (isPointerInput(type)) {
        // The barrier takes all pointer input while the warning shows.
        if (!m_model->isWarningShown()) {
            m_model->onPointerActivity();
        }
    } else if (isKeyInput(type)) {
        if (type == QEvent::KeyPress) {
            m_model->onKeyPress();
        }
        // While the warning shows, keys reach its buttons only: not the page's widgets, not its shortcuts.
        // (A key goes to the window first, then to the focused widget; only the latter is judged.)
        const bool toWidget = watched->isWidgetType() || type == QEvent::Shortcut;
        if (m_model->isWarningShown() && m_overlay && m_overlay->isVisible() && toWidget && !isInWarning(watched)) {
            return true;
        }
    } else if (type == QEvent::Resize && m_overlay && watched == m_overlay->parentWidget() && m_overlay->isVisible()) {
        m_overlay->setGeometry(m_overlay->parentWidget()->rect());
    }
    return false;
}

}  // namespace zorvi
