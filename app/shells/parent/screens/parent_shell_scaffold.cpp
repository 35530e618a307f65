/*
 * Builds the frame of the parent workspace and moves between its destinations. Drawer choices,
 * links inside a destination's screen, the back shortcuts and navigation requests lead to
 * select(), which sets the title and the drawer's mark and swaps the hosted screen. Two keys are
 * kept, the one asked for and the one shown, and they differ when the key asked for names no
 * destination. A navigation request comes through the subscription or from one read after the
 * first frame.
 */
#include "shells/parent/screens/parent_shell_scaffold.h"

#include <QFocusEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/auth/router/router.h"
#include "core/notifications/widgets/notification_bell.h"
#include "core/ui/destination_host.h"
#include "core/ui/first_frame.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_destinations.h"
#include "shells/parent/widgets/child_selector.h"
#include "shells/parent/widgets/parent_drawer.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kHome = u"home"_s;

}  // namespace

ParentShellScaffold::ParentShellScaffold(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ParentShellScaffold"_s);
    m_scaffold = new PageScaffold(QString(), this);
    m_scaffold->setAppBarColors(PaletteColors::kParentBlue, PaletteColors::kWhite);
    m_childSelector = new ChildSelector(container, m_scaffold);
    m_scaffold->addActionWidget(m_childSelector);
    auto* bell = new NotificationBell(container);
    bell->setIconColor(PaletteColors::kWhite);
    m_scaffold->addActionWidget(bell);
    auto* gap = new QWidget;
    gap->setFixedWidth(8);
    m_scaffold->addActionWidget(gap);

    m_drawer = new ParentDrawer(
        container, m_selectedKey, [this](const QString& key) { select(key); }, this);
    m_scaffold->setDrawer(m_drawer);
    m_host = new DestinationHost(m_scaffold);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // The platform's standard back sequence and the dedicated Back key are bound separately, since
    // the first need not include the second.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        // The shortcut works only while the focus is in the shell or a widget under it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // On "home" the back request leaves the page, where there is a page below it to go back to.
            Navigator* navigator = rootNavigatorKey.currentNavigator();
            // handleBack() stands first because it also does the work of selecting "home". When it
            // returns false the test stops there, so one press either goes to "home" or leaves the
            // page, not both.
            if (handleBack() && navigator && navigator->router()->canPop()) {
                navigator->router()->pop();
            }
        });
    }

    // Comes after the scaffold, the drawer and the host are made, because select() uses all three.
    select(m_selectedKey);
    m_navRequestSubscription = container.listen(
        parentNavRequestProvider, [this](const std::optional<ParentNavRequest>& next) { applyNavRequest(next); });
    // The notification list leaves its request and then opens this page: a request already there is applied
    // once the shell is on screen.
    afterFirstFrame(this, [this] { applyNavRequest(m_container.read(parentNavRequestProvider)); });
}

ParentShellScaffold::~ParentShellScaffold() = default;

QWidget* ParentShellScaffold::body() const {
    return m_host->screen();
}

void ParentShellScaffold::select(const QString& key) {
    m_selectedKey = key;
    const ParentDestination* current = parentDestination(key);
    if (!current) {
        // The unknown key stays in m_selectedKey while "home" is shown, so selectedKey() and
        // currentKey() then give different answers.
        current = parentDestination(kHome);
    }
    m_scaffold->setTitle(current->label);
    m_drawer->setSelectedId(current->key);
    // Selecting the destination already shown keeps its screen and whatever state it holds; the
    // second test covers the time before the first screen.
    if (current->key != m_currentKey || !m_host->screen()) {
        m_currentKey = current->key;
        m_host->setScreen(
            buildParentDestination(m_container, current->key, [this](const QString& next) { select(next); }));
    }
}

bool ParentShellScaffold::handleBack() {
    if (m_selectedKey == kHome) {
        return true;
    }
    select(kHome);
    return false;
}

void ParentShellScaffold::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (QWidget* screen = m_host->screen()) {
        // The reason is passed on so that the screen can still tell a Tab from a click or a call
        // in code.
        screen->setFocus(event->reason());
    }
}

void ParentShellScaffold::applyNavRequest(const std::optional<ParentNavRequest>& request) {
    if (!request) {
        return;
    }
    // An unknown tab keeps the destination; an unknown child keeps the selected child.
    if (parentDestination(request->tab)) {
        select(request->tab);
    }
    if (request->childId) {
        // The id is checked against the children as they stand at this moment, so a request cannot
        // select a child outside that list.
        const QList<Child> children = m_container.read(childrenProvider);
        const bool listed = std::any_of(children.cbegin(), children.cend(),
                                        [&request](const Child& child) { return child.id == *request->childId; });
        if (listed) {
            m_container.read(selectedChildIdProvider.controller())->set(*request->childId);
        }
    }
    // Cleared after this work, and only while the shell exists, so that each request is applied once.
    QTimer::singleShot(0, this, [this] { m_container.read(parentNavRequestProvider.controller())->set(std::nullopt); });
}

}  // namespace zorvi
