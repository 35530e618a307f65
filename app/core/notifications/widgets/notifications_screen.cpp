/*
 * Shows the notification list and follows what a tapped notification links to. The list provider
 * drives the page: its subscription calls showList(), which picks the pager's page, and
 * updateTiles(), which fits the rows to the data. Refreshing and retrying only ask the provider to
 * read again, and the result returns by the same path. A tap goes through openNotification(),
 * which starts the marking as read, shows the detail sheet and passes follow() as its action when
 * there is a link.
 */
#include "core/notifications/widgets/notifications_screen.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/notifications/notification_providers.h"
#include "core/notifications/widgets/notification_detail_sheet.h"
#include "core/notifications/widgets/notification_tile.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/error_pane.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/snack_bar_host.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Looked up at each use rather than stored, as there may be no navigator; callers must handle
// null.
Router* appRouter() {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    return navigator ? navigator->router() : nullptr;
}

}  // namespace

NotificationsScreen::NotificationsScreen(ProviderContainer& container, LessonPlanPage lessonPlanPage, QWidget* parent)
    : QWidget(parent), m_container(container), m_lessonPlanPage(std::move(lessonPlanPage)) {
    setObjectName(u"NotificationsScreen"_s);
    m_scaffold = new PageScaffold(u"Notifications"_s, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, [] {
        if (Router* router = appRouter()) {
            // Opened on its own (no page underneath): back goes to the workspace the redirect picks.
            router->canPop() ? router->pop() : router->go(u"/"_s);
        }
    });
    m_markAll = new Button(u"done_all"_s, u"Mark all read"_s, Button::Variant::Text);
    m_markAll->setObjectName(u"markAllReadButton"_s);
    m_markAll->hide();
    m_scaffold->addActionWidget(m_markAll);
    connect(m_markAll, &QPushButton::clicked, this, [this] { markAllRead(); });
    m_scaffold->setRefreshAction([this] { return refresh(); });

    m_stack = new AsyncPager;
    m_error = new ErrorPane(QString());
    connect(m_error, &ErrorPane::retryRequested, this, [this] { m_container.invalidate(notificationsProvider); });
    m_stack->setFailurePage(m_error);

    m_empty = new EmptyState(u"notifications_none"_s, u"No notifications yet."_s,
                             u"Fee alerts, absence notices and school announcements will appear here."_s);
    m_stack->setEmptyPage(m_empty);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    list->setObjectName(u"notificationList"_s);
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // This stretch stays the last item and takes the spare height, which keeps a short list at the
    // top.
    m_listLayout->addStretch(1);
    scroll->setWidget(list);
    m_stack->setContent(scroll);
    m_scaffold->setBody(m_stack);

    // Comes last because showList() uses the button, the pager and the list layout built above.
    m_subscription = container.listen(
        notificationsProvider, [this](const AsyncValue<QList<AppNotification>>& next) { showList(next); }, true);
}

void NotificationsScreen::showState(State state) {
    m_state = state;
    static_assert(int(State::Failed) == int(AsyncPager::Page::Failure) &&
                  int(State::Listed) == int(AsyncPager::Page::Content));  // the pager's order of pages
    m_stack->showPage(static_cast<AsyncPager::Page>(state));
}

void NotificationsScreen::showList(const AsyncValue<QList<AppNotification>>& value) {
    // While the list is read again, the previous one (or failure) stays on screen.
    if (value.hasValue()) {
        const QList<AppNotification>& notifications = value.value();
        updateTiles(notifications);
        // Gives false for an empty list, so the button is hidden there as well as when everything
        // is read.
        m_markAll->setVisible(std::any_of(notifications.cbegin(), notifications.cend(),
                                          [](const AppNotification& n) { return !n.isRead; }));
        showState(notifications.isEmpty() ? State::Empty : State::Listed);
    } else if (value.hasError()) {
        m_markAll->hide();
        // Hands the error to the failure page; showState() afterwards records the state in m_state
        // too.
        m_stack->showFailure(value.error(), value.isLoading());
        showState(State::Failed);
    } else {
        m_markAll->hide();
        showState(State::Loading);
    }
}

void NotificationsScreen::updateTiles(const QList<AppNotification>& notifications) {
    // Tiles are reused in place, so the keyboard focus stays where it was when the list is read again.
    const QDateTime now = m_container.read(clockProvider)->now();
    // n tiles have n - 1 dividers between them. Going from 5 notifications to 3 removes two of
    // each and leaves 3 tiles and 2 dividers; going from 1 to 0 finds no divider to remove.
    while (m_tiles.size() > notifications.size()) {
        m_tiles.takeLast()->deleteLater();
        if (!m_dividers.isEmpty()) {
            m_dividers.takeLast()->deleteLater();
        }
    }
    for (qsizetype i = 0; i < notifications.size(); ++i) {
        if (i == m_tiles.size()) {
            if (i > 0) {
                auto* divider = new Divider;
                // count() - 1 is the place just before the stretch. For the second row the layout
                // holds one tile and the stretch, so the divider goes to index 1 and the tile
                // after it to index 2.
                m_listLayout->insertWidget(m_listLayout->count() - 1, divider);
                m_dividers.append(divider);
            }
            auto* tile = new NotificationTile;
            // Captures the tile and not its notification: the tile may be given another one later,
            // and the click must open what it shows then.
            connect(tile, &ListTile::clicked, this, [this, tile] { openNotification(tile->notification()); });
            m_listLayout->insertWidget(m_listLayout->count() - 1, tile);
            m_tiles.append(tile);
        }
        m_tiles[i]->setNotification(notifications[i], now);
    }
}

QCoro::Task<> NotificationsScreen::refresh() {
    // The count is a provider of its own and would otherwise keep its old value while the list is
    // renewed.
    m_container.invalidate(notificationUnreadCountProvider);
    try {
        co_await m_container.refresh(notificationsProvider);
    } catch (...) {
        // The page shows how the read ended.
    }
}

QCoro::Task<> NotificationsScreen::markAllRead() {
    QPointer<NotificationsScreen> self(this);
    // Disabled until the call ends, so a second click cannot start another one; both outcomes
    // enable it again.
    m_markAll->setEnabled(false);
    const bool marked = co_await markAllNotificationsRead(m_container);
    if (!self) {
        co_return;
    }
    m_markAll->setEnabled(true);
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        host->showMessage(marked ? u"All marked as read."_s : u"Could not mark as read. Try again."_s);
    }
}

// Gives an empty string when there is no session value or the session names no shell, so the link
// lookup needs no case of its own for that.
QString NotificationsScreen::activeShell() {
    const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
    return session.hasValue() ? session.value().shell.value_or(QString()) : QString();
}

// Holds its own copy of the notification, since the tile it came from can be refilled as soon as
// the marking makes the list be read again.
QCoro::Task<> NotificationsScreen::openNotification(AppNotification notification) {
    QPointer<NotificationsScreen> self(this);
    if (!notification.isRead) {
        // Not waited for: the list and the count are read again when it completes.
        QCoro::Task<bool> marking = markNotificationRead(m_container, notification.id);
        Q_UNUSED(marking);
    }
    // The marking runs at once up to its first wait, so the screen is checked before its members
    // are used.
    if (!self) {
        co_return;
    }
    std::function<void()> action;
    std::optional<QString> label;
    if (const std::optional<NotificationLink> link = notificationLinkFor(notification, activeShell())) {
        // Called after the sheet has closed, when this screen may be gone too; hence the guarded
        // pointer. The link is copied because the local one ends with this block.
        action = [self, followed = *link] {
            if (self) {
                self->follow(followed);
            }
        };
        label = openLabelFor(notification.category);
    }
    co_await showNotificationDetail(this, &m_container, std::move(notification), std::move(action), std::move(label));
}

// Goes by the kind of link held in the variant. Without a router it does nothing, and no request
// is stored.
void NotificationsScreen::follow(const NotificationLink& link) {
    Router* router = appRouter();
    if (!router) {
        return;
    }
    if (const auto* parentTab = std::get_if<ParentNavRequest>(&link)) {
        // Stored before navigating, so the requested tab is already there when the home page comes
        // up.
        m_container.read(parentNavRequestProvider.controller())->set(*parentTab);
        router->go(u"/parent/home"_s);
    } else if (const auto* staffTab = std::get_if<StaffNavRequest>(&link)) {
        m_container.read(staffNavRequestProvider.controller())->set(*staffTab);
        // With a page underneath, popping returns to it and keeps its state; only a screen opened
        // on its own goes to the staff home page.
        router->canPop() ? router->pop() : router->go(u"/staff/home"_s);
    } else if (const auto* plan = std::get_if<LessonPlanLink>(&link)) {
        // The page factory is handed to the constructor and may be empty, in which case the link
        // has no effect.
        if (m_lessonPlanPage) {
            router->pushPage(m_lessonPlanPage(m_container, plan->planId, plan->review));
        }
    } else if (const auto* location = std::get_if<LocationLink>(&link)) {
        // A location no page serves would leave an empty page with no way back: such a link does nothing.
        if (router->routeFor(RouteState::parse(location->location).path)) {
            router->push(location->location);
        }
    }
}

}  // namespace zorvi
