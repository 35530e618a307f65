/*
 * Shows either the two report-card tabs or a notice, depending on two access providers. The
 * constructor builds both pages and subscribes to the providers; a change in either runs showGate,
 * which reads both again and swaps the page of the stack. The refresh method follows the same
 * stack: it hands the call to the tab in view and does nothing while the notice shows.
 */
#include "shells/staff/screens/report_card/report_card_home_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/report_card/report_card_principal_screen.h"
#include "shells/staff/screens/report_card/report_card_teacher_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ReportCardHomeScreen::ReportCardHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ReportCardHomeScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    m_unavailable = Theme::label(u"Report cards are not available for this account."_s, TextStyle::BodyLarge,
                                 Theme::colors().onSurfaceVariant);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_unavailable);

    // Both panes live as long as the page, so switching tabs keeps what each holds.
    m_tabs = new TabView;
    m_teacher = new ReportCardTeacherScreen(container);
    m_principal = new ReportCardPrincipalScreen(container);
    m_tabs->addPage(m_teacher, u"Submit"_s);
    m_tabs->addPage(m_principal, u"Review"_s);
    m_tabs->setCurrentIndex(0);
    m_stack->addWidget(m_tabs);

    m_submitGate = container.listen(
        canSubmitReportCardProvider, [this](const bool&) { showGate(); }, false);
    m_shellGate = container.listen(
        callerIsStaffOrProprietorShellProvider, [this](const bool&) { showGate(); }, false);
    // Sets the first page, while the subscriptions answer later changes. It comes last because
    // showGate needs the stack and both of its pages.
    showGate();
}

bool ReportCardHomeScreen::showsTabs() const {
    return m_stack->currentWidget() == m_tabs;
}

// One true provider is enough, so the listeners ignore the value they receive and both are read
// afresh: submit false with shell true still opens the tabs.
void ReportCardHomeScreen::showGate() {
    const bool open =
        m_container.read(canSubmitReportCardProvider) || m_container.read(callerIsStaffOrProprietorShellProvider);
    m_stack->setCurrentWidget(open ? static_cast<QWidget*>(m_tabs) : m_unavailable);
}

QCoro::Task<> ReportCardHomeScreen::refresh() {
    // The lambda captures nothing, so the task does not depend on the temporary closure.
    if (!showsTabs()) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_tabs->currentIndex() == 0 ? m_teacher->refresh() : m_principal->refresh();
}

}  // namespace zorvi
