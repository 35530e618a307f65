#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/exam_results_controller.h"
#include "shells/staff/widgets/focus_across_rebuild.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Banner;
class DropDown;
class LinearProgress;
class PageScaffold;
class StaffButton;
class TextField;

// One per results page; released with it.
extern const ControllerProvider<ExamResultsController> examResultsControllerProvider;

// The exam results page: a class and one of its exams, every exam-mode attempt, and for the opened attempt the
// questions the student missed, the essay entry from which the server computes the final score, and a reset for
// a retake. It draws ExamResultsController's state over the class and exam lists and the attempts and analysis
// the choices name.
class ExamsResultsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExamsResultsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ExamsResultsScreen() override;

    std::shared_ptr<ExamResultsController> controller() const;
    PageScaffold* scaffold() const { return m_scaffold; }

    // Reloads the exams (and the chosen exam's attempts); done once the exams have loaded.
    QCoro::Task<> refresh();

private:
    QWidget* buildDetail();
    void showLists();
    void showState();
    void showAttempts();
    void showAnalysis();
    void followSelection();
    std::optional<CbtExam> selectedExam() const;
    std::optional<CbtAttempt> selectedAttempt() const;

    ProviderContainer& m_container;
    PageScaffold* m_scaffold = nullptr;
    AsyncPager* m_pager = nullptr;
    QLabel* m_listError = nullptr;
    QStringList m_classes;
    QList<CbtExam> m_exams;       // every exam
    QList<CbtExam> m_classExams;  // those of the chosen class
    std::optional<QList<CbtAttempt>> m_attempts;

    DropDown* m_classDrop = nullptr;
    QLabel* m_noExams = nullptr;
    DropDown* m_examDrop = nullptr;
    QWidget* m_attemptsSection = nullptr;
    AsyncPager* m_attemptsPager = nullptr;
    QLabel* m_attemptsError = nullptr;
    QVBoxLayout* m_cards = nullptr;
    // The attempt card that had the focus as the cards were made anew, until a new one takes it back.
    FocusAcrossRebuild m_cardsFocus;
    QLabel* m_noAttempts = nullptr;

    QWidget* m_detail = nullptr;
    QVBoxLayout* m_analysisHost = nullptr;
    QLabel* m_essayHelp = nullptr;
    TextField* m_essayScore = nullptr;
    StaffButton* m_gradeButton = nullptr;
    QWidget* m_breakdown = nullptr;
    QList<QLabel*> m_breakdownValues;  // CBT-derived, essay-derived, final exam, total obtainable
    StaffButton* m_resetButton = nullptr;
    QWidget* m_resetConfirm = nullptr;
    TextField* m_resetReason = nullptr;
    StaffButton* m_confirmReset = nullptr;
    StaffButton* m_cancelReset = nullptr;

    Banner* m_pageError = nullptr;
    Banner* m_pageMessage = nullptr;
    std::optional<QString> m_shownError;
    std::optional<QString> m_shownMessage;

    std::optional<qint64> m_watchedExam;
    std::optional<qint64> m_watchedAttempt;
    std::optional<qint64> m_cardsFor;  // the selection the cards were drawn for
    Subscription m_attemptsWatch;
    Subscription m_analysisWatch;
    std::vector<Subscription> m_subscriptions;
};

}  // namespace zorvi
