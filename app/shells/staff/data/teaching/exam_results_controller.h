#pragma once

// The exam results page's state and actions: the class, exam and attempt chosen, the essay entry from which the
// server computes the final score, and the reset of an attempt for a retake. Every action that waits for the
// server changes nothing once the page is gone (the controller is disposed with it).

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/controller.h"
#include "shells/staff/data/teaching/cbt_models.h"

namespace zorvi {

class StaffRepository;

struct ExamResultsState {
    std::optional<QString> selectedClass;
    std::optional<qint64> selectedExamId;
    std::optional<qint64> selectedAttemptId;
    QString essayScore;  // E_raw/E_max as typed or filled in
    bool grading = false;
    std::optional<QString> pageError;
    std::optional<QString> pageMessage;
    bool confirmingReset = false;
    QString resetReason;
    bool resetting = false;

    // The choices and the essay entry are locked while a grade or a reset runs.
    bool busy() const { return grading || resetting; }
    bool operator==(const ExamResultsState&) const = default;
};

class ExamResultsController : public Controller<ExamResultsState>,
                              public std::enable_shared_from_this<ExamResultsController> {
public:
    struct Services {
        std::function<std::shared_ptr<const StaffRepository>()> repository;
        // The attempts of the exam changed on the server: reload them.
        std::function<void(qint64 examId)> attemptsChanged;
    };

    explicit ExamResultsController(Services services);

    void selectClass(std::optional<QString> className);
    void selectExam(std::optional<qint64> examId);
    // Opens the attempt; a graded one fills in its essay entry.
    void selectAttempt(const CbtAttempt& attempt);
    void setEssayScore(QString text);
    void askReset();
    void cancelReset();
    void setResetReason(QString text);
    // Forgets a chosen exam or attempt that the reloaded lists no longer hold (attempts: none while loading).
    void dropMissing(const QList<CbtExam>& exams, const std::optional<QList<CbtAttempt>>& attempts);

    QCoro::Task<> grade(qint64 attemptId, qint64 examId);
    QCoro::Task<> reset(qint64 examId);

    // The exams of a class: the class name equal exactly, in list order.
    static QList<CbtExam> examsOfClass(const QList<CbtExam>& exams, const QString& className);
    // "30/40" for a graded attempt; empty without both figures.
    static QString essayEntryOf(const CbtAttempt& attempt);

private:
    void update(const std::function<void(ExamResultsState&)>& change);

    Services m_services;
};

}  // namespace zorvi
