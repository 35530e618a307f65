/*
 * Builds the closing entries of a drawer: the workspace switcher with its divider, and the tiles
 * for the password and for logging out. The section follows its switcher's visibility through an
 * event filter, while each tile carries its action in a click connection.
 */
#include "shells/shared/widgets/drawer_tiles.h"

#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/ui/divider.h"
#include "core/ui/list_tile.h"
#include "core/ui/navigation_drawer.h"
#include "shells/shared/utils/logout_flow.h"
#include "shells/shared/widgets/shell_switcher_tile.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The tile is created without a parent, so the caller must place it in a widget or layout that
// takes ownership.
ListTile* drawerTile(const QString& objectName, const QString& icon, const QString& title) {
    auto* tile = new ListTile(title);
    tile->setPillShape(true);
    tile->setObjectName(objectName);
    tile->setLeadingIcon(icon);
    return tile;
}

}  // namespace

ShellSwitcherSection::ShellSwitcherSection(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_divider = new QWidget(this);
    auto* line = new QVBoxLayout(m_divider);
    line->setContentsMargins(28, 6, 28, 6);
    line->addWidget(new Divider(Qt::Horizontal, m_divider));
    column->addWidget(m_divider);
    m_switcher = new ShellSwitcherTile(container, this);
    column->addWidget(m_switcher);
    // isHidden is asked because isVisible is false for everything until the window shows. The
    // filter below takes over from this first state.
    m_divider->setVisible(!m_switcher->isHidden());
    m_switcher->installEventFilter(this);
}

// ShowToParent and HideToParent report the switcher's own state, even while the drawer is closed.
// The event is passed on, not consumed.
bool ShellSwitcherSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_switcher && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        m_divider->setVisible(event->type() == QEvent::ShowToParent);
    }
    return QWidget::eventFilter(watched, event);
}

ListTile* changePasswordTile(NavigationDrawer* drawer) {
    ListTile* tile = drawerTile(u"changePasswordTile"_s, u"lock"_s, u"Change password"_s);
    // With the drawer as context, the connection ends when the drawer is destroyed. The drawer is
    // closed before the route changes.
    QObject::connect(tile, &ListTile::clicked, drawer, [drawer] {
        drawer->done(QDialog::Accepted);
        rootNavigatorKey.go(u"/change-password"_s);
    });
    return tile;
}

ListTile* logOutTile(ProviderContainer& container) {
    ListTile* tile = drawerTile(u"logOutTile"_s, u"logout"_s, u"Log out"_s);
    // The container is captured by reference and must outlive the tile. The tile goes along as the
    // context from which the flow finds its drawer.
    QObject::connect(tile, &ListTile::clicked, tile, [tile, &container] { confirmAndLogout(tile, &container); });
    return tile;
}

}  // namespace zorvi
