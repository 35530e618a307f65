#include "shells/staff/screens/results/results_screen.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <array>

#include "core/ui/segmented_button.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/results_class_view_screen.h"
#include "shells/staff/screens/results/results_single_entry_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconWidth = 420;

struct TabSpec {
    const char16_t* label;
    const char16_t* icon;
};
constexpr std::array<TabSpec, 3> kTabs{
    {{u"Single", u"person"}, {u"Whole class", u"groups"}, {u"View", u"table_chart"}}};

}  // namespace

ResultsScreen::ResultsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(u"ResultsScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new SegmentedButton;
    m_tabs->setObjectName(u"resultsTabs"_s);
    for (const TabSpec& spec : kTabs) {
        m_tabs->addSegment(QString::fromUtf16(spec.label));
    }
    m_tabs->setCurrentIndex(int(Tab::batch));
    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 4);
    barLayout->addWidget(m_tabs);
    column->addWidget(bar);
    connect(m_tabs, &SegmentedButton::currentChanged, this, [this](int index) { showTab(Tab(index)); });
    showTab(Tab::batch);
}

void ResultsScreen::setTab(Tab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

void ResultsScreen::showTab(Tab tab) {
    if (m_pane && tab == m_tab) {
        return;
    }
    m_tab = tab;
    if (m_pane) {
        m_pane->hide();
        m_pane->deleteLater();
    }
    switch (tab) {
        case Tab::single:
            m_pane = new ResultsSingleEntryScreen(m_container);
            break;
        case Tab::batch:
            m_pane = new ResultsBatchEntryScreen(m_container);
            break;
        case Tab::classView:
            m_pane = new ResultsClassViewScreen(m_container);
            break;
    }
    layout()->addWidget(m_pane);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_pane, 1);
}

void ResultsScreen::updateIcons() {
    // A desktop has no text scale factor of its own, so the width alone decides.
    const bool icons = width() >= kIconWidth;
    if (icons == m_icons) {
        return;
    }
    m_icons = icons;
    for (int i = 0; i < int(kTabs.size()); ++i) {
        m_tabs->setSegmentIcon(i, icons ? QString::fromUtf16(kTabs[size_t(i)].icon) : QString());
    }
}

void ResultsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateIcons();
}

}  // namespace zorvi
