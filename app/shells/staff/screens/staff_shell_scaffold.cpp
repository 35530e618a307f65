/*
 * Keeps the body, the title and the drawer in step with one stored destination id. Drawer taps,
 * links inside a screen and navigation requests go through select(), which stores the id and calls
 * update(); a change in the visible destinations calls update() directly. update() turns the id
 * into a screen. Navigation requests arrive through a provider that is emptied once they have been
 * handled. Logging out asks first when the outbox is known to hold unsent changes.
 */
#include "shells/staff/screens/staff_shell_scaffold.h"

#include <QFocusEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/notifications/widgets/notification_bell.h"
#include "core/sync/sync_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/destination_host.h"
#include "core/ui/first_frame.h"
#include "core/ui/icon_button.h"
#include "core/ui/page_scaffold.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/widgets/staff_drawer.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QString unsentChangesText(int count) {
    return QString::number(count) +
           u" item(s) have not reached the server yet. They stay on this phone and are sent the next time you sign "
           u"in."_s;
}

}  // namespace

StaffShellScaffold::StaffShellScaffold(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"StaffShellScaffold"_s);
    m_scaffold = new PageScaffold(QString(), this);
    m_scaffold->addActionWidget(new NotificationBell(container));
    m_logOut = m_scaffold->addAction(u"logout"_s, u"Log out"_s);
    m_logOut->setObjectName(u"logOutButton"_s);
    connect(m_logOut, &QToolButton::clicked, this, [this] { confirmLogout(); });

    m_drawer = new StaffDrawer(
        container, m_selectedId, [this](const QString& id) { select(id); }, this);
    m_scaffold->setDrawer(m_drawer);

    m_host = new DestinationHost(m_scaffold);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    m_destinationsSubscription =
        container.listen(visibleStaffDestinationsProvider, [this](const QList<StaffDestination>&) { update(); });
    m_navRequestSubscription = container.listen(
        staffNavRequestProvider, [this](const std::optional<StaffNavRequest>& next) { applyNavRequest(next); });
    // m_currentId is still empty at this point, so this first pass counts as a change and builds
    // the starting screen.
    update();
    // A request left before the shell existed (a notification tapped on another page) is applied once the
    // shell is on screen.
    afterFirstFrame(this, [this] {
        // The provider is cleared by a queued call, so it may still hold a request the listener
        // has already handled. The flag keeps that one from being applied twice.
        if (!m_requestApplied) {
            applyNavRequest(m_container.read(staffNavRequestProvider));
        }
    });
}

StaffShellScaffold::~StaffShellScaffold() = default;

// The id is stored unchecked; whether it can be shown is decided in update().
void StaffShellScaffold::select(const QString& id) {
    m_selectedId = id;
    update();
}

void StaffShellScaffold::update() {
    const QList<StaffDestination> visible = m_container.read(visibleStaffDestinationsProvider);
    const auto selected = std::find_if(visible.cbegin(), visible.cend(),
                                       [this](const StaffDestination& d) { return d.id == m_selectedId; });
    // Home is always the first row; the fallback does not change the stored selection.
    const StaffDestination current = selected != visible.cend() ? *selected : visible.value(0);
    // The drawer gets the stored id, not the one shown, so the two differ while the selection is
    // hidden.
    m_drawer->setSelectedId(m_selectedId);
    // Picking the destination already shown, or a change elsewhere in the list, keeps the existing
    // screen and what it holds. When a hidden selection becomes visible again, its id differs from
    // the Home id kept here and its screen is built anew.
    if (current.id != m_currentId || !m_host->screen()) {
        m_currentId = current.id;
        m_host->setScreen(
            buildStaffDestination(m_container, current.id, [this](const QString& next) { select(next); }));
    }
    // A screen that names itself (its window title) keeps that name; the others take their drawer label.
    const QWidget* screen = m_host->screen();
    m_scaffold->setTitle(screen && !screen->windowTitle().isEmpty() ? screen->windowTitle() : current.label);
}

QWidget* StaffShellScaffold::body() const {
    return m_host->screen();
}

void StaffShellScaffold::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (QWidget* screen = m_host->screen()) {
        screen->setFocus(event->reason());
    }
}

void StaffShellScaffold::applyNavRequest(const std::optional<StaffNavRequest>& request) {
    // The clear at the end of this method leaves an empty request; returning here keeps that from
    // queuing another clear.
    if (!request) {
        return;
    }
    m_requestApplied = true;
    const QString& tab = request->tab;
    const bool hiddenTeaching = isTeachingDestination(tab) && !m_container.read(canSeeTeachingTabsProvider);
    // A request for a hidden or unknown tab selects nothing but is still cleared below, so it does
    // not wait for a later chance.
    if (isRequestableDestination(tab) && !hiddenTeaching) {
        select(tab);
        if (tab == u"lesson_plans"_s) {
            m_container.invalidate(myLessonPlansProvider);
            m_container.invalidate(pendingLessonPlansProvider);
            if (request->planId) {
                // Set after select(), which builds the screen before it returns, so a visible
                // lesson plans screen is there by the time the request is.
                m_container.read(lessonPlanOpenRequestProvider.controller())
                    ->set(LessonPlanOpenRequest{*request->planId, request->review});
            }
        }
    }
    // Cleared right after this work, and only while the shell exists.
    QTimer::singleShot(0, this, [this] { m_container.read(staffNavRequestProvider.controller())->set(std::nullopt); });
}

QCoro::Task<> StaffShellScaffold::confirmLogout() {
    QPointer<StaffShellScaffold> self(this);
    // A count not yet known counts as nothing waiting.
    const AsyncValue<int> pending = m_container.read(pendingCountProvider);
    const int count = pending.hasValue() && !pending.hasError() ? pending.value() : 0;
    // Taken before the wait and held by the coroutine itself, so the logout below needs no member
    // of the shell, which may be gone by then.
    std::shared_ptr<AuthController> controller = m_container.read(authControllerProvider);
    if (count > 0) {
        const bool confirmed =
            co_await AlertDialog::confirm(this, u"Unsent changes"_s, unsentChangesText(count), u"Log out"_s);
        if (!confirmed || !self) {
            co_return;
        }
    }
    co_await controller->logout();
}

}  // namespace zorvi
