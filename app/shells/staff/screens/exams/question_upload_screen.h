#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/exam_authoring_controller.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Banner;
class DropDown;
class PageScaffold;
class StaffButton;
class TextField;

// One per authoring page; released with it, so the next visit starts afresh.
extern const ControllerProvider<ExamAuthoringController> examAuthoringControllerProvider;

// The exam authoring page: create a draft exam, choose an exam, upload its questions and essay paper, and upload
// standalone practice questions. It draws ExamAuthoringController's state over the exam list and the school's
// classes, subjects and settings, and flashes each new result text once in the snack bar.
class QuestionUploadScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuestionUploadScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~QuestionUploadScreen() override;

    std::shared_ptr<ExamAuthoringController> controller() const;
    PageScaffold* scaffold() const { return m_scaffold; }

    // Reloads the exam list; done once it has loaded.
    QCoro::Task<> refresh();

private:
    QWidget* buildCreateSection();
    QWidget* buildExamPart();
    QWidget* buildQuestionsSection();
    QWidget* buildEssaySection();
    QWidget* buildPracticeSection();
    QWidget* buildStatusSection();
    QWidget* buildEssayVisibilitySection();
    QWidget* buildDeleteSection();

    void showReferenceData();
    void showExams();
    void showState();
    void showSelectedExam(const std::optional<CbtExam>& exam);
    void flash();

    ExamTermSession current() const;
    std::optional<CbtExam> selected() const;

    ProviderContainer& m_container;
    PageScaffold* m_scaffold = nullptr;
    AsyncPager* m_pager = nullptr;
    QLabel* m_referenceError = nullptr;
    QStringList m_subjects;
    QStringList m_classes;

    // Section 1.
    QLabel* m_termLine = nullptr;
    DropDown* m_createSubject = nullptr;
    DropDown* m_createClass = nullptr;
    QList<TextField*> m_createFields;  // duration, total, CBT share, essay share, essay max
    StaffButton* m_create = nullptr;
    Banner* m_createError = nullptr;
    Banner* m_createSuccess = nullptr;

    // The exam part.
    AsyncPager* m_examsPager = nullptr;
    QLabel* m_examsError = nullptr;
    QLabel* m_noExams = nullptr;
    QWidget* m_examSections = nullptr;
    DropDown* m_examDrop = nullptr;
    QList<CbtExam> m_exams;
    std::optional<CbtExam> m_shownExam;  // the exam the summary shows
    QVBoxLayout* m_summaryHost = nullptr;
    Banner* m_draftNote = nullptr;
    QWidget* m_questionsChip = nullptr;
    QWidget* m_essayChip = nullptr;
    StaffButton* m_templateButton = nullptr;
    StaffButton* m_uploadQuestions = nullptr;
    StaffButton* m_uploadEssay = nullptr;

    // Publish, close, reopen; essay visibility; delete.
    StaffButton* m_publish = nullptr;
    StaffButton* m_close = nullptr;
    StaffButton* m_reopen = nullptr;
    QCheckBox* m_essaySwitch = nullptr;
    QLabel* m_essaySwitchTitle = nullptr;
    QLabel* m_essaySwitchSubtitle = nullptr;
    StaffButton* m_deleteButton = nullptr;
    QWidget* m_deleteBox = nullptr;
    QLabel* m_deleteSummary = nullptr;
    StaffButton* m_confirmDelete = nullptr;
    StaffButton* m_cancelDelete = nullptr;

    // Practice.
    DropDown* m_practiceSubject = nullptr;
    DropDown* m_practiceClass = nullptr;
    QList<TextField*> m_practiceFields;  // duration, term, session
    StaffButton* m_practiceTemplate = nullptr;
    StaffButton* m_uploadPractice = nullptr;

    Banner* m_pageMessage = nullptr;
    Banner* m_pageError = nullptr;

    ExamFlashMemory m_flash;
    std::vector<Subscription> m_subscriptions;
};

}  // namespace zorvi
