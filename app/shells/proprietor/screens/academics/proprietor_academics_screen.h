#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/proprietor/data/proprietor_models.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

namespace proprietor {
class AcademicsBlock;
}
class ClassPerformanceSection;
class DropDown;

// The "academics" destination, read only: this week's attendance per class, the results and ranking of a
// class the owner picks (for the dashboard's term and session), and the report cards per class. Each block
// follows its own loader, fails and retries on its own; the picked class stays while the screen lives.
class ProprietorAcademicsScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorAcademicsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorAcademicsScreen() override;

    // The four summary reports, all awaited; the picked class's results are left alone.
    QCoro::Task<> refresh() override;

    const std::optional<QString>& selectedClass() const { return m_selected; }
    // What choosing a class in the picker does.
    void selectClass(const QString& className);

    proprietor::AcademicsBlock* attendanceBlock() const { return m_attendance; }
    proprietor::AcademicsBlock* performanceBlock() const { return m_performance; }
    proprietor::AcademicsBlock* reportBlock() const { return m_reports; }
    DropDown* classPicker() const { return m_picker; }
    // The picked class's results while they are shown, else nullptr.
    ClassPerformanceSection* performanceSection() const;

private:
    void showPerformance();
    void showClasses(const proprietor::ProprietorDashboard& dashboard);
    void releaseSection();

    ProviderContainer& m_container;
    std::optional<QString> m_selected;
    AsyncValue<proprietor::ProprietorDashboard> m_dashboard;
    AsyncValue<proprietor::EnrolmentData> m_enrolment;

    proprietor::AcademicsBlock* m_attendance = nullptr;
    proprietor::AcademicsBlock* m_performance = nullptr;
    proprietor::AcademicsBlock* m_reports = nullptr;
    QLabel* m_termLine = nullptr;
    QWidget* m_noClasses = nullptr;
    DropDown* m_picker = nullptr;
    QWidget* m_selectPrompt = nullptr;
    QVBoxLayout* m_panel = nullptr;
    QPointer<ClassPerformanceSection> m_section;

    Subscription m_attendanceSubscription;
    Subscription m_dashboardSubscription;
    Subscription m_enrolmentSubscription;
    Subscription m_reportSubscription;
};

}  // namespace zorvi
