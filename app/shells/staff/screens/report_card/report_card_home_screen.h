#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QStackedWidget;

namespace zorvi {

class ReportCardPrincipalScreen;
class ReportCardTeacherScreen;
class TabView;

// The report-card destination: the teacher's "Submit" and the head's "Review" as tabs that keep their state
// while the page lives, or a notice for a session that may use neither.
class ReportCardHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit ReportCardHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool showsTabs() const;
    QLabel* unavailableText() const { return m_unavailable; }
    TabView* tabs() const { return m_tabs; }
    ReportCardTeacherScreen* teacherTab() const { return m_teacher; }
    ReportCardPrincipalScreen* principalTab() const { return m_principal; }

    // Refreshes the tab in view.
    QCoro::Task<> refresh() override;

private:
    void showGate();

    ProviderContainer& m_container;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_unavailable = nullptr;
    TabView* m_tabs = nullptr;
    ReportCardTeacherScreen* m_teacher = nullptr;
    ReportCardPrincipalScreen* m_principal = nullptr;
    Subscription m_submitGate;
    Subscription m_shellGate;
};

}  // namespace zorvi
