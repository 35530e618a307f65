#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/api/api_result.h"
#include "shells/student/data/student_records.h"

namespace zorvi {

class ApiClient;
class Clock;

// The optional fields of a start request; empty texts are left out of the body.
struct AttemptStartOptions {
    QString mode = QStringLiteral("exam");
    QString subject;
    QString className;
};

// The REST surface of the student workspace. The student has no token: requests name the student or the
// attempt by id. Every operation completes with an ApiResult and never throws; failures of the client come
// back as it made them, so callers can tell "no connection" from "the server said no". Single answers are
// not sent from here: they travel through the outbox.
class StudentRepository {
public:
    using StartOptions = AttemptStartOptions;

    // The clock stamps the "client_…_at" fields and starts the attempt's own clock.
    StudentRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock);

    // Blanks around both values are removed before sending.
    QCoro::Task<ApiResult<Student>> login(QString admissionNumber, QString dateOfBirth) const;
    QCoro::Task<ApiResult<QList<StudentExam>>> listExams(qint64 studentId) const;
    // No exam id: standalone practice.
    QCoro::Task<ApiResult<AttemptStart>> startAttempt(QString requestId, std::optional<qint64> examId, qint64 studentId,
                                                      StartOptions options = {}) const;
    QCoro::Task<ApiResult<QList<student::CbtQuestion>>> fetchAttemptQuestions(qint64 attemptId) const;
    // Every chosen answer in one request, in the map's order.
    QCoro::Task<ApiResult<std::monostate>> syncAnswers(qint64 attemptId, ChosenAnswers answers) const;
    QCoro::Task<ApiResult<SubmitResult>> submitAttempt(qint64 attemptId) const;
    QCoro::Task<ApiResult<AttemptAnalysis>> fetchAnalysis(qint64 attemptId) const;
    QCoro::Task<ApiResult<EssayPaper>> fetchEssayPaper(qint64 examId) const;
    QCoro::Task<ApiResult<PracticeOptions>> fetchPracticeOptions(qint64 studentId) const;

    const std::shared_ptr<ApiClient>& api() const { return m_api; }

private:
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<Clock> m_clock;
};

}  // namespace zorvi
