/*
 * Turns the current session into an expandable list of other workspaces and carries out the chosen
 * switch. A subscription passes each settled session through offerFor() to showOffer(), which
 * rebuilds the entries only when the list of shells differs. A click closes the drawer and starts
 * the switchTo() coroutine; a refusal ends in a snack bar, while after a success the tile waits
 * for the session to change. Visibility follows the offer, except that a tile not yet placed in a
 * parent stays hidden until changeEvent() catches up.
 */
#include "shells/shared/widgets/shell_switcher_tile.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

// With "parent" active and "staff" and "parent" accessible, the offer is current "parent" and
// shells "staff"; with "parent" alone there is nothing to switch to, hence nullopt. Without an
// active shell, the accessible ones are all offered.
std::optional<ShellSwitcherTile::Offer> ShellSwitcherTile::offerFor(const AuthSession& session) {
    if (!session.isLoggedIn()) {
        return std::nullopt;
    }
    const QString active = session.shell.value_or(QString());
    Offer offer;
    offer.current = active.isEmpty() ? u"unknown"_s : active;
    for (const QString& shell : session.accessibleShells) {
        if (shell != active) {
            offer.shells.append(shell);
        }
    }
    if (offer.shells.isEmpty()) {
        return std::nullopt;
    }
    return offer;
}

QString ShellSwitcherTile::labelFor(const QString& shell) {
    if (shell == u"parent"_s) {
        return u"My children (parent view)"_s;
    }
    if (shell == u"staff"_s) {
        return u"My work (staff view)"_s;
    }
    if (shell == u"proprietor"_s) {
        return u"School (proprietor view)"_s;
    }
    if (shell == u"student"_s) {
        return u"Student view"_s;
    }
    // A code without a label of its own is shown as it stands, so a new shell still gets a usable
    // entry.
    return shell;
}

ShellSwitcherTile::ShellSwitcherTile(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"shellSwitcherTile"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new ListTile(u"Switch view"_s, {}, this);
    m_header->setObjectName(u"switchViewTile"_s);
    m_header->setLeadingIcon(u"swap_horiz"_s);
    m_arrow = new IconLabel(u"expand_more"_s, Theme::colors().onSurfaceVariant, 24, m_header);
    m_header->setTrailingWidget(m_arrow);
    column->addWidget(m_header);
    connect(m_header, &ListTile::clicked, this, [this] { setExpanded(!m_expanded); });

    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Matches the initial m_expanded of false.
    m_list->hide();
    column->addWidget(m_list);

    // Registered last, because the handler works on the header, the list and its layout.
    m_sessionSubscription = container.listen(
        authSessionProvider,
        [this](const AsyncValue<AuthSession>& session) {
            // While the session is read again the tile keeps what it showed.
            if (session.isLoading()) {
                return;
            }
            // An error hides the tile even if the session still carries a value.
            showOffer(session.hasValue() && !session.hasError() ? offerFor(session.value()) : std::nullopt);
        },
        true);
}

ShellSwitcherTile::~ShellSwitcherTile() = default;

// List, arrow and flag change together here. Rebuilding the entries leaves the flag alone, so an
// open list stays open.
void ShellSwitcherTile::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_list->setVisible(expanded);
    m_arrow->setIconName(expanded ? u"expand_less"_s : u"expand_more"_s);
}

void ShellSwitcherTile::showOrHide(bool shown) {
    // Not yet placed in a drawer: showing would open a window of its own. Placing it shows it.
    if (shown && isWindow()) {
        return;
    }
    setVisible(shown);
}

void ShellSwitcherTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange && !isWindow()) {
        // Qt hides a widget when its parent changes, so the tile is shown again here if it holds
        // an offer.
        setVisible(m_offer.has_value());
    }
    QWidget::changeEvent(event);
}

void ShellSwitcherTile::showOffer(const std::optional<Offer>& offer) {
    // Runs before the comparison, so visibility is brought in line even when the offer is
    // unchanged.
    showOrHide(offer.has_value());
    if (offer == m_offer) {
        return;
    }
    const bool sameShells = offer && m_offer && offer->shells == m_offer->shells;
    m_offer = offer;
    if (!offer) {
        // The old entries stay in the hidden tile; as m_offer is now empty, the next offer
        // rebuilds them even if it lists the same shells.
        return;
    }
    m_header->setSubtitle(u"Currently: "_s + offer->current);
    if (sameShells) {
        return;
    }
    // An entry may be inside its own click handler: let it go after the event.
    for (ListTile* entry : std::as_const(m_entries)) {
        // Until its deletion an entry still sits in the layout; hidden, it takes no room beside
        // the new ones.
        entry->hide();
        entry->deleteLater();
    }
    m_entries.clear();
    for (const QString& shell : offer->shells) {
        auto* entry = new ListTile(labelFor(shell), {}, m_list);
        entry->setObjectName(u"switchTo_"_s + shell);
        entry->setDense(true);
        m_listLayout->addWidget(entry);
        m_entries.append(entry);
        // The shell is captured by value, since the loop's reference does not outlive this call.
        // The returned task is not awaited: the coroutine runs on by itself and reports its own
        // failures.
        connect(entry, &ListTile::clicked, this, [this, shell] {
            closeDrawer();
            switchTo(shell);
        });
    }
}

// Walks up to the nearest enclosing drawer; a tile outside a drawer closes nothing.
void ShellSwitcherTile::closeDrawer() {
    // Closed first, as the drawer's other entries do: left open over the page the switch replaces, it would keep the
    // focus from the new one.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* drawer = qobject_cast<NavigationDrawer*>(w)) {
            drawer->done(QDialog::Accepted);
            return;
        }
    }
}

// The shell is taken by value so that the coroutine keeps its own copy: the entry whose handler
// supplied it may be deleted while the switch is under way.
QCoro::Task<> ShellSwitcherTile::switchTo(QString shell) {
    // The tile can be destroyed during the await, so no member may be touched afterwards until
    // this pointer has been checked.
    QPointer<ShellSwitcherTile> self(this);
    AuthResult result;
    try {
        // The local shared pointer keeps the controller alive until its call has finished.
        std::shared_ptr<AuthController> controller = m_container.read(authControllerProvider);
        result = co_await controller->switchShell(shell);
    } catch (const std::exception&) {
        result = AuthResult::rejected(u"Could not switch the view. Please try again."_s);
    }
    if (!self || result.ok) {
        co_return;
    }
    // Without a host above the tile, the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(result.message);
    }
}

}  // namespace zorvi
