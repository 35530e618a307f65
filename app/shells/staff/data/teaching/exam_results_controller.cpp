/*
 * Carries out the choices and server actions of the exam results page. The choices nest as class,
 * exam and attempt, and changing an outer one clears the inner ones together with the essay entry.
 * Grading and resetting each set a busy flag, wait for the repository, write the outcome into the
 * state and then ask for the exam's attempts to be reloaded. State changes go through one helper
 * that does nothing after disposal.
 */
#include "shells/staff/data/teaching/exam_results_controller.h"

#include "core/api/readable_result.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ExamResultsController::ExamResultsController(Services services) : m_services(std::move(services)) {}

// Edits a copy and hands it over whole, so a change that touches several fields arrives as one new
// state.
void ExamResultsController::update(const std::function<void(ExamResultsState&)>& change) {
    if (isDisposed()) {
        return;
    }
    ExamResultsState next = state();
    change(next);
    setState(std::move(next));
}

void ExamResultsController::selectClass(std::optional<QString> className) {
    update([&className](ExamResultsState& s) {
        s.selectedClass = std::move(className);
        s.selectedExamId.reset();
        s.selectedAttemptId.reset();
        s.essayScore.clear();
    });
}

void ExamResultsController::selectExam(std::optional<qint64> examId) {
    update([examId](ExamResultsState& s) {
        s.selectedExamId = examId;
        s.selectedAttemptId.reset();
        s.essayScore.clear();
    });
}

void ExamResultsController::selectAttempt(const CbtAttempt& attempt) {
    update([&attempt](ExamResultsState& s) {
        s.selectedAttemptId = attempt.id;
        s.essayScore = essayEntryOf(attempt);
        s.pageMessage.reset();
        s.pageError.reset();
    });
}

void ExamResultsController::setEssayScore(QString text) {
    update([&text](ExamResultsState& s) { s.essayScore = std::move(text); });
}

void ExamResultsController::askReset() {
    update([](ExamResultsState& s) { s.confirmingReset = true; });
}

void ExamResultsController::cancelReset() {
    update([](ExamResultsState& s) {
        s.confirmingReset = false;
        s.resetReason.clear();
    });
}

void ExamResultsController::setResetReason(QString text) {
    update([&text](ExamResultsState& s) { s.resetReason = std::move(text); });
}

void ExamResultsController::dropMissing(const QList<CbtExam>& exams,
                                        const std::optional<QList<CbtAttempt>>& attempts) {
    const ExamResultsState& now = state();
    // The exam is looked up within the chosen class, so one that moved to another class is dropped
    // too. Clearing it also clears the attempt, which leaves nothing for the check below.
    if (now.selectedExamId && now.selectedClass) {
        bool held = false;
        for (const CbtExam& exam : examsOfClass(exams, *now.selectedClass)) {
            held = held || exam.id == *now.selectedExamId;
        }
        if (!held) {
            selectExam(std::nullopt);
            return;
        }
    }
    // Without a list nothing is known about the attempt, so it is kept; an empty list does drop
    // it.
    if (now.selectedAttemptId && attempts) {
        for (const CbtAttempt& attempt : *attempts) {
            if (attempt.id == *now.selectedAttemptId) {
                return;
            }
        }
        update([](ExamResultsState& s) {
            s.selectedAttemptId.reset();
            s.essayScore.clear();
        });
    }
}

QList<CbtExam> ExamResultsController::examsOfClass(const QList<CbtExam>& exams, const QString& className) {
    QList<CbtExam> matching;
    for (const CbtExam& exam : exams) {
        if (exam.className == className) {
            matching.append(exam);
        }
    }
    return matching;
}

QString ExamResultsController::essayEntryOf(const CbtAttempt& attempt) {
    // Both figures are needed: a missing one gives an empty entry, which grade turns down.
    if (!attempt.essayRaw || !attempt.essayMax) {
        return {};
    }
    return fixedDecimals(*attempt.essayRaw, 0) + u'/' + fixedDecimals(*attempt.essayMax, 0);
}

QCoro::Task<> ExamResultsController::grade(qint64 attemptId, qint64 examId) {
    if (state().grading) {
        co_return;
    }
    // Holds the controller until the coroutine ends, since its members are used again after the
    // wait.
    const std::shared_ptr<ExamResultsController> self = shared_from_this();
    const QString entry = state().essayScore.trimmed();
    // Only emptiness and the slash are checked here; the trimmed text itself is sent.
    if (entry.isEmpty() || !entry.contains(u'/')) {
        update([](ExamResultsState& s) { s.pageError = u"Enter the essay score as E_raw/E_max (e.g. 30/40)."_s; });
        co_return;
    }
    update([](ExamResultsState& s) {
        s.grading = true;
        s.pageError.reset();
        s.pageMessage.reset();
    });
    QCoro::Task<ApiResult<CbtGradeResult>> sending =
        readableResult(m_services.repository()->gradeCbtAttempt(attemptId, entry));
    const ApiResult<CbtGradeResult> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    update([&result](ExamResultsState& s) {
        s.grading = false;
        if (const ApiError* error = result.errorIf()) {
            s.pageError = error->message();
            return;
        }
        const CbtGradeResult& r = result.data();
        // The three figures come from the reply and are not added up here: 42, 22.5 and 64.5 read
        // "CBT 42.0 + essay 22.5 = final 64.5."
        s.pageMessage = u"Graded. CBT "_s + fixedDecimals(r.cbtDerived, 1) + u" + essay "_s +
                        fixedDecimals(r.essayDerived, 1) + u" = final "_s + fixedDecimals(r.finalScore, 1) + u'.';
    });
    // Reached after a failure as well, so the list is reloaded even when the server stored the
    // grade but its reply was lost.
    m_services.attemptsChanged(examId);
}

QCoro::Task<> ExamResultsController::reset(qint64 examId) {
    const std::optional<qint64> attemptId = state().selectedAttemptId;
    if (!attemptId || state().resetting) {
        co_return;
    }
    const std::shared_ptr<ExamResultsController> self = shared_from_this();
    const QString reason = state().resetReason;
    update([](ExamResultsState& s) {
        s.resetting = true;
        s.pageError.reset();
        s.pageMessage.reset();
    });
    QCoro::Task<ApiResult<Json>> sending = readableResult(m_services.repository()->resetCbtAttempt(*attemptId, reason));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    update([&result](ExamResultsState& s) {
        s.resetting = false;
        // The confirmation closes and its reason is emptied on failure too, but the attempt stays
        // chosen then; a success goes on to clear it.
        s.confirmingReset = false;
        s.resetReason.clear();
        if (const ApiError* error = result.errorIf()) {
            s.pageError = error->message();
            return;
        }
        // A reply that is not a JSON object has no fields to look up, so it gets the fixed text,
        // as does one without a message.
        const Json* message = result.data().is_object() ? presentField(result.data(), "message") : nullptr;
        s.pageMessage = message ? jsonValueAsText(*message) : u"Attempt reset."_s;
        s.selectedAttemptId.reset();
        s.essayScore.clear();
    });
    m_services.attemptsChanged(examId);
}

}  // namespace zorvi
