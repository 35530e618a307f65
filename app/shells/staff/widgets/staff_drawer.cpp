/*
 * Fills a navigation drawer from providers and keeps it current while it is open. open() calls
 * watch(), which shows the present values and then subscribes; hideEvent() drops the subscriptions
 * again. rebuild() recreates the items and tiles when the destinations change, and m_shown and
 * m_pending remember what is displayed so that unchanged values cost nothing. Activating an item
 * passes its id to the select function given at construction.
 */
#include "shells/staff/widgets/staff_drawer.h"

#include <QPointer>
#include <algorithm>

#include "core/auth/auth_providers.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/shared/widgets/drawer_tiles.h"
#include "shells/staff/data/staff_loaders.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// These must equal the ids in the destination list, because counts are set and looked up by id.
const QString kHome = u"home"_s;
const QString kInventory = u"inventory"_s;
const QString kReportCard = u"report_card"_s;

template <typename T>
int loadedCount(const AsyncValue<QList<T>>& list) {
    // A list with an error counts as 0 even if it still holds an earlier value.
    return list.hasValue() && !list.hasError() ? int(list.value().size()) : 0;
}

bool contains(const QList<StaffDestination>& destinations, const QString& id) {
    return std::any_of(destinations.cbegin(), destinations.cend(),
                       [&id](const StaffDestination& d) { return d.id == id; });
}

QString phoneOf(const AsyncValue<AuthSession>& session) {
    return session.hasValue() ? session.value().phone.value_or(QString()) : QString();
}

}  // namespace

StaffDrawer::StaffDrawer(ProviderContainer& container, const QString& selectedId, SelectDestination select,
                         QWidget* parent)
    : NavigationDrawer(parent), m_container(container), m_select(std::move(select)) {
    setObjectName(u"StaffDrawer"_s);
    setSelectedId(selectedId);
    connect(this, &NavigationDrawer::itemActivated, this, [this](const QString& id) {
        if (m_select) {
            m_select(id);
        }
    });
}

StaffDrawer::~StaffDrawer() = default;

// No session, no shell and "staff" all give "Staff"; another shell name, such as "x", is returned
// as "x".
QString StaffDrawer::roleLineFor(const AsyncValue<AuthSession>& session) {
    if (!session.hasValue() || !session.value().shell || *session.value().shell == u"staff"_s) {
        return u"Staff"_s;
    }
    return *session.value().shell;
}

QString StaffDrawer::syncSubtitleFor(int pending) {
    return pending != 0 ? QString::number(pending) + u" waiting"_s : u"All changes saved"_s;
}

void StaffDrawer::open() {
    // Runs before the base class opens the drawer, so the content is in place when it appears.
    watch();
    NavigationDrawer::open();
}

void StaffDrawer::hideEvent(QHideEvent* event) {
    // Closed, the drawer follows nothing: the counts it alone asked for are released.
    m_sessionSubscription = {};
    m_destinationsSubscription = {};
    m_pendingSubscription = {};
    m_lowStockSubscription = {};
    m_reportCardsSubscription = {};
    NavigationDrawer::hideEvent(event);
}

void StaffDrawer::watch() {
    showSession(m_container.read(authSessionProvider));
    // Comes before the pending count, which needs the sync tile that rebuild() creates.
    rebuild(m_container.read(visibleStaffDestinationsProvider));
    const AsyncValue<int> pending = m_container.read(pendingCountProvider);
    showPending(pending.hasValue() ? pending.value() : 0);
    // Needed although rebuild() calls it too: when the destinations are unchanged since the last
    // opening, rebuild() returns early and the badge subscriptions would stay released.
    watchBadges();

    m_sessionSubscription =
        m_container.listen(authSessionProvider, [this](const AsyncValue<AuthSession>& next) { showSession(next); });
    m_destinationsSubscription = m_container.listen(visibleStaffDestinationsProvider,
                                                    [this](const QList<StaffDestination>& next) { rebuild(next); });
    m_pendingSubscription = m_container.listen(pendingCountProvider, [this](const AsyncValue<int>& next) {
        // A count being read again keeps the last one.
        if (next.hasValue()) {
            showPending(next.value());
        } else if (next.isSettled()) {
            showPending(0);
        }
    });
}

void StaffDrawer::showSession(const AsyncValue<AuthSession>& session) {
    const QString role = roleLineFor(session);
    // With the same role line only the phone is updated in place; a different role line gets a new
    // header.
    if (m_header && m_header->roleLine() == role) {
        m_header->setSecondLine(phoneOf(session));
        return;
    }
    m_header = new BrandDrawerHeader(PaletteColors::kStaffBlue, role, phoneOf(session));
    m_header->setObjectName(u"staffDrawerHeader"_s);
    setHeader(m_header);
}

void StaffDrawer::rebuild(const QList<StaffDestination>& destinations) {
    // The m_syncNow test forces the first build, since an empty destination list would otherwise
    // equal the initial m_shown and leave the drawer without its tiles.
    if (destinations == m_shown && m_syncNow) {
        return;
    }
    m_shown = destinations;
    clear();
    for (const StaffDestination& destination : destinations) {
        addItem(destination.id, destination.icon, destination.label);
    }
    // Applies the stored selection again, now that the items are new.
    setSelectedId(selectedId());

    auto* switcher = new ShellSwitcherSection(m_container);
    m_switcher = switcher->switcher();
    addWidget(switcher);

    addDivider();
    m_syncNow = new ListTile(u"Sync now"_s);
    m_syncNow->setPillShape(true);
    m_syncNow->setObjectName(u"syncNowTile"_s);
    m_syncNow->setLeadingIcon(u"sync"_s);
    connect(m_syncNow, &ListTile::clicked, this, [this] { syncNow(); });
    addWidget(m_syncNow);

    addDivider();
    m_changePassword = zorvi::changePasswordTile(this);
    addWidget(m_changePassword);

    addDivider();
    m_logOut = zorvi::logOutTile(m_container);
    addWidget(m_logOut);

    const int pending = m_pending;
    // showPending() skips a count equal to m_pending. With 3 waiting, the new tiles would get no
    // count, so -1 makes the 3 look like a change.
    m_pending = -1;
    showPending(pending);
    watchBadges();
}

void StaffDrawer::showPending(int count) {
    if (count == m_pending) {
        return;
    }
    m_pending = count;
    setItemCount(kHome, std::max(count, 0));
    if (m_syncNow) {
        m_syncNow->setSubtitle(syncSubtitleFor(count));
        // With nothing waiting there is nothing to send, so the tile is disabled at 0.
        m_syncNow->setEnabled(count > 0);
    }
}

// Called after each rebuild and on each opening. It subscribes when a destination is listed, and
// drops the subscription when the destination goes.
void StaffDrawer::watchBadges() {
    // A count is asked for only while its destination is listed.
    if (contains(m_shown, kInventory)) {
        if (!m_lowStockSubscription.isActive()) {
            m_lowStockSubscription = m_container.listen(
                inventoryLowStockProvider,
                [this](const AsyncValue<QList<InventoryItem>>& next) { setItemCount(kInventory, loadedCount(next)); },
                true);
        } else {
            // The subscription outlives a rebuild but the new item has no count yet, so the
            // present value is read and set again.
            setItemCount(kInventory, loadedCount(m_container.read(inventoryLowStockProvider)));
        }
    } else {
        m_lowStockSubscription = {};
    }
    if (contains(m_shown, kReportCard)) {
        if (!m_reportCardsSubscription.isActive()) {
            m_reportCardsSubscription = m_container.listen(
                pendingReportCardsProvider,
                [this](const AsyncValue<QList<PendingReportCard>>& next) {
                    setItemCount(kReportCard, loadedCount(next));
                },
                true);
        } else {
            setItemCount(kReportCard, loadedCount(m_container.read(pendingReportCardsProvider)));
        }
    } else {
        m_reportCardsSubscription = {};
    }
}

// After the await only locals are used, because the drawer may be gone by then; the shared pointer
// keeps the engine alive for the whole flush.
QCoro::Task<> StaffDrawer::syncNow() {
    QPointer<ListTile> tile(m_syncNow);
    std::shared_ptr<SyncEngine> engine = m_container.read(syncEngineProvider);
    try {
        co_await engine->flushCurrentShell();
    } catch (const std::exception&) {
        // A database error ends the flush without a message here; the counts show what is left.
        co_return;
    }
    // A tile that was deleted, replaced by a rebuild or hidden with the drawer gets no message.
    if (!tile || !tile->isVisible()) {
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(tile)) {
        host->showMessage(u"Sync triggered."_s, std::chrono::seconds(4));
    }
}

}  // namespace zorvi
