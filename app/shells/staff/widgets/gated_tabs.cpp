/*
 * Shows either a line of text or a set of tabs, depending on a flag that setAllowed() changes
 * directly or follow() drives from a provider. setTabs() keeps the page builders in m_specs and
 * gives each tab an empty holder; showPage() then fills the holder of the current tab. m_page and
 * m_header are null when nothing is built, and m_replacing mutes the tab widget's change signal
 * while tabs are swapped or rewound.
 */
#include "shells/staff/widgets/gated_tabs.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/refreshable.h"
#include "core/ui/tab_view.h"
#include "core/ui/theme.h"

namespace zorvi {

GatedTabs::GatedTabs(const QString& deniedText, const QString& deniedName, const QString& tabsName, QWidget* parent)
    : QStackedWidget(parent) {
    m_denied = Theme::label(deniedText, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    m_denied->setObjectName(deniedName);
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->setWordWrap(true);
    addWidget(m_denied);

    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_tabs = new TabView;
    m_tabs->setObjectName(tabsName);
    m_column->addWidget(m_tabs, 1);
    connect(m_tabs, &QTabWidget::currentChanged, this, &GatedTabs::showPage);
    addWidget(m_content);
}

GatedTabs::~GatedTabs() = default;

void GatedTabs::setTabs(QList<TabPage> tabs) {
    // The page lives inside a holder removed below, so it is dropped first and m_page does not
    // outlast it.
    discard(m_page);
    // Removing and adding tabs moves the current index; without the flag, those signals would
    // build pages halfway through the swap.
    m_replacing = true;
    while (m_tabs->count() > 0) {
        QWidget* holder = m_tabs->widget(0);
        m_tabs->removeTab(0);
        holder->deleteLater();
    }
    m_specs = std::move(tabs);
    for (const TabPage& tab : m_specs) {
        // One empty holder per tab: the page itself is built when its tab is shown.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tabs->addPage(holder, tab.label, tab.icon);
    }
    m_replacing = false;
    if (m_allowed) {
        m_tabs->setCurrentIndex(0);
        // Called explicitly because setCurrentIndex(0) emits nothing when the first tab is already
        // current.
        showPage(0);
    }
}

void GatedTabs::setAllowed(bool allowed) {
    if (allowed == m_allowed) {
        return;
    }
    m_allowed = allowed;
    if (!allowed) {
        discard(m_page);
        discard(m_header);
        setCurrentWidget(m_denied);
        return;
    }
    if (m_buildHeader) {
        m_header = m_buildHeader();
        m_column->insertWidget(0, m_header);
    }
    setCurrentWidget(m_content);
    // If tab 2 was current, the signal would build page 0 and the call below would build it again.
    m_replacing = true;
    m_tabs->setCurrentIndex(0);
    m_replacing = false;
    showPage(0);
}

void GatedTabs::follow(ProviderContainer& container, const Provider<bool>& gate) {
    m_gate = container.listen(gate, [this](bool, bool allowed) { setAllowed(allowed); });
    // A new gate's present value is applied at once; setAllowed() ignores it if it matches the
    // current state.
    setAllowed(container.read(gate));
}

void GatedTabs::showPage(int index) {
    if (!m_allowed || m_replacing || index < 0 || index >= m_specs.size()) {
        return;
    }
    discard(m_page);
    m_page = m_specs.at(index).build();
    m_tabs->widget(index)->layout()->addWidget(m_page);
}

QCoro::Task<> GatedTabs::refreshPage() {
    // With no page the cast gives null, so nothing is awaited.
    if (auto* refreshable = dynamic_cast<Refreshable*>(m_page)) {
        QCoro::Task<> reloading = refreshable->refresh();
        co_await reloading;
    }
}

void GatedTabs::discard(QWidget*& widget) {
    // Later, not now: the page may be what started the change (a reply it was awaiting, a click of its own).
    if (widget) {
        widget->hide();
        widget->deleteLater();
        widget = nullptr;
    }
}

}  // namespace zorvi
