/*
 * Ties the drawer, the app bar and the destination's screen together around select(). The drawer's
 * callback and the constructor both go through it, and it sets the title, the drawer's selection
 * and the screen from one table entry. Focus given to the shell is handed on to the screen.
 */
#include "shells/proprietor/screens/proprietor_shell_scaffold.h"

#include <QFocusEvent>
#include <QVBoxLayout>

#include "core/notifications/widgets/notification_bell.h"
#include "core/ui/destination_host.h"
#include "core/ui/page_scaffold.h"
#include "shells/proprietor/screens/proprietor_destinations.h"
#include "shells/proprietor/widgets/proprietor_drawer.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorShellScaffold::ProprietorShellScaffold(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ProprietorShellScaffold"_s);
    m_scaffold = new PageScaffold(QString(), this);
    m_scaffold->setAppBarColors(proprietor::ProprietorColors::kPurple, PaletteColors::kWhite);
    auto* bell = new NotificationBell(container);
    bell->setIconColor(PaletteColors::kWhite);
    m_scaffold->addActionWidget(bell);
    auto* gap = new QWidget;
    gap->setFixedWidth(8);
    m_scaffold->addActionWidget(gap);

    m_drawer = new ProprietorDrawer(
        container, m_selectedKey, [this](const QString& key) { select(key); }, this);
    m_scaffold->setDrawer(m_drawer);
    m_host = new DestinationHost(m_scaffold);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // Comes last because select() uses the scaffold, the drawer and the host.
    select(m_selectedKey);
}

ProprietorShellScaffold::~ProprietorShellScaffold() = default;

QWidget* ProprietorShellScaffold::body() const {
    return m_host->screen();
}

// An unknown key is still stored: after select("x") from home, selectedKey() is "x" while
// currentKey() stays "home".
void ProprietorShellScaffold::select(const QString& key) {
    m_selectedKey = key;
    const ProprietorDestination* current = proprietorDestination(key);
    if (!current) {
        current = &proprietorDestinations().first();
    }
    m_scaffold->setTitle(current->label);
    m_drawer->setSelectedId(current->key);
    // Choosing the shown destination again keeps its screen and that screen's state; m_currentKey
    // starts empty, so the first call builds one.
    if (current->key != m_currentKey || !m_host->screen()) {
        m_currentKey = current->key;
        m_host->setScreen(buildProprietorDestination(m_container, current->key));
    }
}

void ProprietorShellScaffold::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (QWidget* screen = m_host->screen()) {
        screen->setFocus(event->reason());
    }
}

}  // namespace zorvi
