#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/report_card/report_card_teacher_controller.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QSlider;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Banner;
class Button;
class DropDown;
class LinearProgress;
class SignatureSection;
class CommentCounter;
class StaffButton;
class TextArea;
class TextField;

// The class teacher's stage of a report card: a class and student, their results and attendance for the current
// term, skill ratings, a comment, the next term's date and a signature on file; a PDF preview and the submission
// for the head of the school's approval. The page shows ReportCardTeacherController's state beside the term,
// classes, roster and profile providers, and owns its date picker.
class ReportCardTeacherScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit ReportCardTeacherScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What the pickers and buttons do.
    void chooseClass(const QString& className);
    void chooseStudent(qint64 studentId);
    void chooseNextTerm(const QDate& date);
    void rate(const QString& skill, qint64 rating);
    QCoro::Task<> loadStudent();
    QCoro::Task<> submit();
    QCoro::Task<> makePreview();
    QCoro::Task<> downloadPreview();
    QCoro::Task<> refresh() override;

private:
    std::shared_ptr<ReportCardTeacherController> controller() const;
    std::optional<TermSession> termSession() const;
    std::optional<qint64> staffId() const;

    // Redraws what changed between the state last shown and `next`.
    void showState(const ReportCardTeacherState& next);
    void showReference();
    void showRoster();
    void showLoaded();
    void showSkills();
    void showSkillValues();
    void showBanners();
    void updateEnabled();
    AssessmentProfile profileFor(const std::optional<QString>& className) const;
    void watchClass();

    ProviderContainer& m_container;
    ReportCardTeacherState m_shown;  // the state the widgets show

    AsyncPager* m_pages = nullptr;
    QLabel* m_termLine = nullptr;
    DropDown* m_classPicker = nullptr;
    AsyncPager* m_studentSlot = nullptr;
    DropDown* m_studentPicker = nullptr;
    StaffButton* m_load = nullptr;
    Banner* m_topError = nullptr;
    Banner* m_topInfo = nullptr;
    QWidget* m_form = nullptr;
    QLabel* m_studentName = nullptr;
    QLabel* m_studentLine = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    QLabel* m_noResults = nullptr;
    TextField* m_numberField = nullptr;
    TextField* m_teacherName = nullptr;
    TextField* m_openedField = nullptr;
    TextField* m_presentField = nullptr;
    QLabel* m_percent = nullptr;
    TextField* m_nextTermField = nullptr;
    QWidget* m_skills = nullptr;
    QVBoxLayout* m_skillsLayout = nullptr;
    struct SkillRow {
        QString skill;
        QSlider* slider;
        QLabel* label;
        QLabel* badge;
    };
    QList<SkillRow> m_skillRows;
    QLabel* m_skillsTotal = nullptr;
    QLabel* m_skillsPercent = nullptr;
    LinearProgress* m_skillsBar = nullptr;
    CommentCounter* m_counter = nullptr;
    TextArea* m_comment = nullptr;
    SignatureSection* m_signature = nullptr;
    Banner* m_formError = nullptr;
    Banner* m_formInfo = nullptr;
    StaffButton* m_download = nullptr;
    StaffButton* m_previewButton = nullptr;
    StaffButton* m_submit = nullptr;

    Subscription m_stateSub;
    Subscription m_termSub;
    Subscription m_classesSub;
    Subscription m_rosterSub;
    Subscription m_profileSub;
};

}  // namespace zorvi
