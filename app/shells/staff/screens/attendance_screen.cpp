/*
 * Shows a segmented bar with one attendance page below it. A change of segment reaches showTab(),
 * which discards the current page and builds the chosen one from the shared container. The resize
 * handler separately decides whether the segments carry icons, by the width of the whole widget.
 */
#include "shells/staff/screens/attendance_screen.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/ui/segmented_button.h"
#include "shells/staff/screens/attendance_manual_checkout_screen.h"
#include "shells/staff/screens/attendance_mark_screen.h"
#include "shells/staff/screens/attendance_records_screen.h"
#include "shells/staff/screens/attendance_update_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Least width for icons: at 419 the segments show labels alone, at 420 they gain icons.
constexpr int kIconWidth = 420;

struct TabSpec {
    QString label;
    QString icon;
};

// The array index doubles as the Tab value and the segment index, so the order here has to follow
// the enum.
const std::array<TabSpec, 4>& tabSpecs() {
    static const std::array<TabSpec, 4> specs{{{u"Mark"_s, u"checklist"_s},
                                               {u"Records"_s, u"list"_s},
                                               {u"Update"_s, u"edit"_s},
                                               {u"Checkout"_s, u"logout"_s}}};
    return specs;
}

}  // namespace

AttendanceScreen::AttendanceScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AttendanceScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new SegmentedButton;
    m_tabs->setObjectName(u"attendanceTabs"_s);
    for (const TabSpec& spec : tabSpecs()) {
        m_tabs->addSegment(spec.label);
    }
    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 4);
    barLayout->addWidget(m_tabs);
    column->addWidget(bar);
    connect(m_tabs, &SegmentedButton::currentChanged, this, [this](int index) { showTab(Tab(index)); });
    // Builds the first page directly, without waiting for a signal from the bar; m_page is still
    // null, so nothing is discarded.
    showTab(Tab::Mark);
}

// Moves the bar instead of calling showTab(), so the page follows through currentChanged and the
// two stay in step.
void AttendanceScreen::setTab(Tab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

void AttendanceScreen::showTab(Tab tab) {
    m_tab = tab;
    if (m_page) {
        // deleteLater() leaves the old page alive until control returns to the event loop, so it
        // is hidden now to keep it from appearing beside its successor.
        m_page->hide();
        m_page->deleteLater();
    }
    switch (tab) {
        case Tab::Mark:
            m_page = new AttendanceMarkScreen(m_container);
            break;
        case Tab::Records:
            m_page = new AttendanceRecordsScreen(m_container);
            break;
        case Tab::Update:
            m_page = new AttendanceUpdateScreen(m_container);
            break;
        case Tab::Checkout:
            m_page = new AttendanceManualCheckoutScreen(m_container);
            break;
    }
    layout()->addWidget(m_page);
    // The page takes the height that the bar leaves over. The factor belongs to the layout item,
    // so each new page needs it again.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_page, 1);
}

void AttendanceScreen::updateTabIcons() {
    // A desktop has no text scale factor of its own, so the width alone decides.
    const bool icons = width() >= kIconWidth;
    // Resizing sends many events; the segments are touched only when the threshold is crossed.
    // m_icons starts false, which matches segments added without icons.
    if (icons == m_icons) {
        return;
    }
    m_icons = icons;
    for (int i = 0; i < int(tabSpecs().size()); ++i) {
        m_tabs->setSegmentIcon(i, icons ? tabSpecs()[size_t(i)].icon : QString());
    }
}

void AttendanceScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateTabIcons();
}

}  // namespace zorvi
