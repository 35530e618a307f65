/*
 * Switches between a notice and a tabbed frame as the permission value changes, and builds tab
 * pages on demand. The constructor prepares both views and the chips, then listens to the
 * permission; showAllowed reacts to it and setTab to chip clicks, and both lead to showTab, which
 * replaces the page. The chosen tab is kept in m_tab apart from the page itself, so it outlasts a
 * loss of permission.
 */
#include "shells/staff/screens/qr/qr_management_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/qr/qr_dashboard_tab.h"
#include "shells/staff/screens/qr/qr_failed_tab.h"
#include "shells/staff/screens/qr/qr_generate_tab.h"
#include "shells/staff/screens/qr/qr_student_status_tab.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

struct TabSpec {
    QrManagementTab tab;
    QString label;
    QString icon;
};

// The list's order sets the order of the chips, and showTab relies on it too: the chip at index i
// belongs to the entry at index i. A new tab needs an entry here and a case in showTab.
const QList<TabSpec>& tabSpecs() {
    static const QList<TabSpec> specs{{QrManagementTab::dashboard, u"Dashboard"_s, u"dashboard"_s},
                                      {QrManagementTab::generate, u"Generate QR Codes"_s, u"qr_code"_s},
                                      {QrManagementTab::failed, u"Failed Deliveries"_s, u"error_outline"_s},
                                      {QrManagementTab::studentStatus, u"Student QR Status"_s, u"person_search"_s}};
    return specs;
}

QWidget* notAvailable() {
    auto* box = new QWidget;
    box->setObjectName(u"qrNotAvailable"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconLabel(u"lock"_s, Theme::colors().onSurfaceVariant, 48), 0, Qt::AlignHCenter);
    auto* title = Theme::label(u"QR Management is not available for this account."_s, TextStyle::TitleMedium);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = Theme::label(u"Only a super admin or proprietor can manage student QR codes."_s, TextStyle::BodyMedium,
                              Theme::colors().onSurfaceVariant);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
    return box;
}

}  // namespace

QrManagementScreen::QrManagementScreen(ProviderContainer& container, QrManagementTab initialTab, QWidget* parent)
    : QWidget(parent), m_container(container), m_tab(initialTab) {
    setObjectName(u"QrManagementScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    // The notice has to be added first, since showAllowed selects it by index 0. It is also what
    // the stack shows until permission is reported.
    m_stack->addWidget(notAvailable());

    m_frame = new QWidget;
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 12, 16, 12);
    chipRow->setSpacing(8);
    for (const TabSpec& spec : tabSpecs()) {
        auto* chip = new Button(spec.icon, spec.label, Button::Variant::Outlined);
        chip->setObjectName(u"qrTab:"_s + spec.label);
        connect(chip, &QPushButton::clicked, this, [this, tab = spec.tab] { setTab(tab); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch(1);
    auto* bar = new QScrollArea;
    bar->setObjectName(u"qrTabBar"_s);
    bar->setWidgetResizable(true);
    bar->setFrameShape(QFrame::NoFrame);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bar->setWidget(chips);
    // Pins the bar to the chips' height plus 8, so a row 56 high gives a bar of 64 and spare
    // height goes to the page below.
    bar->setFixedHeight(chips->sizeHint().height() + 8);
    m_frameLayout->addWidget(bar);
    m_frameLayout->addWidget(new Divider);
    m_stack->addWidget(m_frame);

    // Listening starts last because showAllowed uses the stack, the frame and the chips, which
    // must exist whenever the callback runs.
    m_gate = container.listen(
        canManageQrProvider, [this](bool allowed) { showAllowed(allowed); }, true);
}

// Losing permission removes the page and clears m_page, which is how a later grant knows to build
// a new one for m_tab. A repeated grant finds the page in place and leaves it, with its state,
// untouched.
void QrManagementScreen::showAllowed(bool allowed) {
    m_allowed = allowed;
    if (!allowed) {
        if (m_page) {
            m_page->hide();
            m_page->deleteLater();
            m_page = nullptr;
        }
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentWidget(m_frame);
    if (!m_page) {
        showTab(m_tab);
    }
}

// Choosing the tab already on screen does nothing, so its page keeps its state. Without permission
// the choice is only remembered: setTab(failed) during the notice stores failed, and the next
// grant opens that tab.
void QrManagementScreen::setTab(QrManagementTab tab) {
    if (tab == m_tab && m_page) {
        return;
    }
    m_tab = tab;
    if (m_allowed) {
        showTab(tab);
    }
}

void QrManagementScreen::showTab(QrManagementTab tab) {
    m_tab = tab;
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool current = tabSpecs().at(i).tab == tab;
        m_chips[i]->setVariant(current ? Button::Variant::Filled : Button::Variant::Outlined);
        QFont font = m_chips[i]->font();
        font.setWeight(current ? QFont::DemiBold : QFont::Medium);
        m_chips[i]->setFont(font);
    }
    // The view left behind goes with everything it was waiting for.
    if (m_page) {
        // Deletion waits for the event loop, so the old page is hidden at once; otherwise it would
        // share the layout with its successor until then.
        m_page->hide();
        m_page->deleteLater();
    }
    // Each enum value must assign m_page here, or it would go on pointing at the page just
    // scheduled for deletion.
    switch (tab) {
        case QrManagementTab::dashboard:
            m_page = new QrDashboardTab(m_container);
            break;
        case QrManagementTab::generate:
            m_page = new QrGenerateTab(m_container);
            break;
        case QrManagementTab::failed:
            m_page = new QrFailedTab(m_container);
            break;
        case QrManagementTab::studentStatus:
            m_page = new QrStudentStatusTab(m_container);
            break;
    }
    m_frameLayout->addWidget(m_page, 1);
}

// A tab that doesn't implement StaffRefreshable, or no page at all, makes the cast give null, and
// the task then finishes without reloading.
QCoro::Task<> QrManagementScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_page)) {
        QCoro::Task<> reloading = refreshable->refresh();
        co_await reloading;
    }
}

}  // namespace zorvi
