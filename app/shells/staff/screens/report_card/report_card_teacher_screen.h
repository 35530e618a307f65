#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/report_card_records.h"
#include "shells/staff/data/staff_models.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class DropDown;
class LinearProgress;
class PullRefreshError;
class SignatureSection;
class CommentCounter;
class StaffButton;
class TextArea;
class TextField;

// The class teacher's stage of a report card: a class and student, their results and attendance for the current
// term, skill ratings, a comment, the next term's date and a signature on file; a PDF preview and the submission
// for the head of the school's approval.
class ReportCardTeacherScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Page { Loading, Failed, NoSession, Form };

    explicit ReportCardTeacherScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Page page() const;
    QString pageMessage() const;
    std::optional<QString> selectedClass() const { return m_className; }
    std::optional<ClassStudent> selectedStudent() const { return m_student; }
    bool isLoaded() const { return m_loaded.has_value(); }
    SkillRatings ratings() const { return m_ratings; }
    QDate nextTermBegins() const { return m_nextTerm; }
    double attendance() const;
    bool canSubmit() const;
    std::optional<QByteArray> preview() const { return m_previewBytes; }
    std::optional<QString> previewName() const { return m_previewName; }

    DropDown* classPicker() const { return m_classPicker; }
    DropDown* studentPicker() const { return m_studentPicker; }
    StaffButton* loadButton() const { return m_load; }
    TextField* teacherNameField() const { return m_teacherName; }
    TextField* nextTermField() const { return m_nextTermField; }
    TextArea* commentField() const { return m_comment; }
    CommentCounter* counter() const { return m_counter; }
    StaffButton* previewButton() const { return m_previewButton; }
    StaffButton* submitButton() const { return m_submit; }
    StaffButton* downloadPreviewButton() const { return m_download; }
    SignatureSection* signatureSection() const { return m_signature; }
    QList<QSlider*> sliders() const;
    // The banners in view (those above the form while no student is loaded).
    Banner* errorBanner() const;
    Banner* infoBanner() const;
    QWidget* formBody() const { return m_form; }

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
    struct LoadedStudent {
        QString name;
        QString className;
        std::optional<QString> admissionNumber;
    };

    void showReference();
    void showRoster();
    void showLoaded();
    void showSkills();
    void showSkillValues();
    void showBanners();
    void updateEnabled();
    AssessmentProfile profileFor(const std::optional<QString>& className) const;
    ReportCardSubmitInput payload() const;
    void watchClass();

    ProviderContainer& m_container;
    std::optional<TermSession> m_termSession;
    std::optional<QString> m_className;
    std::optional<ClassStudent> m_student;
    std::optional<LoadedStudent> m_loaded;
    QList<ResultRow> m_rows;
    double m_average = 0;
    qint64 m_timesPresent = 0;
    qint64 m_timesOpened = 0;
    qint64 m_numberInClass = 0;
    QDate m_nextTerm;
    SkillRatings m_ratings;
    bool m_loading = false;
    bool m_submitting = false;
    bool m_previewing = false;
    std::optional<QString> m_error;
    std::optional<QString> m_info;
    std::optional<QByteArray> m_previewBytes;
    std::optional<QString> m_previewName;

    QStackedWidget* m_pages = nullptr;
    PullRefreshError* m_failed = nullptr;
    QLabel* m_noSession = nullptr;
    QLabel* m_termLine = nullptr;
    DropDown* m_classPicker = nullptr;
    QStackedWidget* m_studentSlot = nullptr;
    QLabel* m_rosterError = nullptr;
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

    Subscription m_termSub;
    Subscription m_classesSub;
    Subscription m_rosterSub;
    Subscription m_profileSub;
};

}  // namespace zorvi
