/*
 * Performs the student's calls to the backend: signing in, listing exams, starting an attempt,
 * syncing and submitting its answers, and fetching corrections, essay pages and practice options.
 * A method builds the request, passes the client's pending call to readReply and supplies a reader
 * that turns the reply's body into a record or a rejection. The attempt calls depend on order:
 * startAttempt yields the attempt id that the question, sync, submit and analysis calls take. The
 * repository itself holds just the client and the clock, so attempt state stays with the caller.
 */
#include "shells/student/data/student_repository.h"

#include <functional>

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "core/api/read_reply.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "core/platform/clock.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A rejection of a reply that passed the envelope but lacks what the operation needs.
ServerRejection rejected(const QString& message, std::optional<Json> body = std::nullopt) {
    return ServerRejection{message, std::nullopt, std::move(body)};
}

// For the operations that also need "success" to be true: the reply's "message", else the fixed text.
template <typename T>
ReplyReader<T> whenSuccessTrue(QString fallback, ReplyReader<T> read) {
    // The returned reader owns the fallback text and the inner reader, since it runs after this
    // function has returned.
    return [fallback = std::move(fallback), read = std::move(read)](const Json& body) -> ApiResult<T> {
        const Json* success = presentField(body, "success");
        // Only the boolean true passes; a missing "success", the number 1 or the text "true" is a
        // rejection. The body travels along with it, and the inner reader is not called.
        if (!success || !success->is_boolean() || !success->get<bool>()) {
            return rejected(optionalFieldText(body, "message").value_or(fallback), body);
        }
        return read(body);
    };
}

template <typename T>
QList<T> objectsIn(const Json& body, std::string_view key) {
    QList<T> records;
    // A missing or non-list value gives an empty list, not a rejection, so a caller cannot tell it
    // from a list with no entries.
    if (const Json* list = presentField(body, key); list && list->is_array()) {
        for (const Json& item : *list) {
            if (item.is_object()) {
                records.append(T::fromJson(item));
            }
        }
    }
    return records;
}

// The score or total of a submission: the analysis's own value, else the reply's.
qint64 submittedNumber(const Json& analysis, std::string_view key, const Json& reply, std::string_view replyKey) {
    const Json* own = presentField(analysis, key);
    // Presence decides, not readability: with "score": 7 in the analysis and "cbt_correct": 8 in
    // the reply the result is 7, and without the analysis value it is 8. An own value that cannot
    // be read as an integer gives 0 without trying the reply, as does having neither.
    return studentInteger(own ? own : presentField(reply, replyKey));
}

}  // namespace

StudentRepository::StudentRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock)
    : m_api(std::move(api)), m_clock(std::move(clock)) {}

QCoro::Task<ApiResult<Student>> StudentRepository::login(QString admissionNumber, QString dateOfBirth) const {
    // Surrounding spaces are removed from both inputs, but the format of the date is not checked
    // here.
    const Json body{{"admission_number", admissionNumber.trimmed().toStdString()},
                    {"date_of_birth", dateOfBirth.trimmed().toStdString()}};
    return readReply<Student>(m_api, m_api->post(u"/admin/cbt/student/login"_s, body),
                              [](const Json& reply) -> ApiResult<Student> {
                                  const Json* student = presentField(reply, "student");
                                  if (student && student->is_object()) {
                                      Student parsed = Student::fromJson(*student);
                                      // Zero is what Student::fromJson leaves for a missing or
                                      // unreadable id. Accepting it would sign in a student whose
                                      // later requests carry student_id 0.
                                      if (parsed.id != 0) {
                                          return parsed;
                                      }
                                  }
                                  return rejected(u"Server returned an incomplete student record."_s);
                              });
}

QCoro::Task<ApiResult<QList<StudentExam>>> StudentRepository::listExams(qint64 studentId) const {
    // A reply without a "data" list succeeds with no exams.
    return readReply<QList<StudentExam>>(
        m_api, m_api->get(u"/admin/cbt/student/exams"_s, {{u"student_id"_s, QString::number(studentId)}}),
        [](const Json& reply) { return ApiResult<QList<StudentExam>>(objectsIn<StudentExam>(reply, "data")); });
}

QCoro::Task<ApiResult<AttemptStart>> StudentRepository::startAttempt(QString requestId, std::optional<qint64> examId,
                                                                     qint64 studentId, StartOptions options) const {
    Json body = Json::object();
    body["student_id"] = studentId;
    // The optional fields are left out of the body altogether instead of being sent as null or
    // empty text. Standalone practice therefore has no "exam_id" key, while the mode is sent every
    // time.
    if (examId) {
        body["exam_id"] = *examId;
    }
    body["mode"] = options.mode.toStdString();
    if (!options.subject.isEmpty()) {
        body["subject"] = options.subject.toStdString();
    }
    if (!options.className.isEmpty()) {
        body["class_name"] = options.className.toStdString();
    }
    body["client_request_id"] = requestId.toStdString();
    body["client_started_at"] = isoLocalTimestamp(m_clock->now()).toStdString();
    // The reader captures its own pointer to the clock and not the repository, so it does not
    // depend on this object still existing when the reply arrives. The started attempt goes on
    // holding the same clock for its remaining time.
    std::shared_ptr<const Clock> clock = m_clock;
    return readReply<AttemptStart>(m_api, m_api->post(u"/admin/cbt/attempts/start"_s, std::move(body)),
                                   [clock](const Json& reply) -> ApiResult<AttemptStart> {
                                       // Parsing starts the attempt's local stopwatch, so the wait
                                       // for the reply is not in the local count; it is covered
                                       // only as far as the server's own times include it.
                                       AttemptStart start = AttemptStart::fromJson(reply, clock);
                                       // Zero means that the reply had no usable attempt id, and
                                       // the later calls build their endpoints from that id.
                                       if (start.attemptId == 0) {
                                           return rejected(u"Server did not return an attempt. Try again."_s);
                                       }
                                       return start;
                                   });
}

QCoro::Task<ApiResult<QList<student::CbtQuestion>>> StudentRepository::fetchAttemptQuestions(qint64 attemptId) const {
    return readReply<QList<student::CbtQuestion>>(
        m_api, m_api->get(Endpoints::attemptQuestions(attemptId)), [](const Json& reply) {
            // Elements that are not objects are skipped, and a missing "questions" list gives an
            // empty result, so the caller has to handle an attempt without questions.
            return ApiResult<QList<student::CbtQuestion>>(objectsIn<student::CbtQuestion>(reply, "questions"));
        });
}

QCoro::Task<ApiResult<std::monostate>> StudentRepository::syncAnswers(qint64 attemptId, ChosenAnswers answers) const {
    // Created explicitly as an array, because a default Json value is null and with no answers it
    // would be sent as null instead of an empty list.
    Json list = Json::array();
    for (const auto& [questionId, letter] : answers) {
        list.push_back(Json{{"question_id", questionId}, {"chosen_option", letter.toStdString()}});
    }
    // The reply's content is not used: once the body reaches the reader, the sync counts as done
    // and there is no value to return.
    return readReply<std::monostate>(m_api, m_api->post(Endpoints::attemptSync(attemptId), Json{{"answers", list}}),
                                     [](const Json&) { return ApiResult<std::monostate>(std::monostate{}); });
}

QCoro::Task<ApiResult<SubmitResult>> StudentRepository::submitAttempt(qint64 attemptId) const {
    const Json body{{"client_submitted_at", isoLocalTimestamp(m_clock->now()).toStdString()}};
    return readReply<SubmitResult>(m_api, m_api->post(Endpoints::attemptSubmit(attemptId), body),
                                   [](const Json& reply) {
                                       // Static, so the analysis reference below always has an
                                       // object to refer to when the reply has none.
                                       static const Json kEmpty = Json::object();
                                       const Json* field = presentField(reply, "analysis");
                                       const Json& analysis = field && field->is_object() ? *field : kEmpty;
                                       SubmitResult result;
                                       // Score and total are looked up separately, so one may come
                                       // from the analysis and the other from the reply.
                                       result.score = submittedNumber(analysis, "score", reply, "cbt_correct");
                                       result.total = submittedNumber(analysis, "total", reply, "cbt_total");
                                       // An absent, non-object or empty analysis leaves the field
                                       // none, while the score and total still come from the
                                       // reply. In a partial analysis, the record's own score and
                                       // total default to 0 even where the result took the reply's
                                       // numbers.
                                       if (!analysis.empty()) {
                                           result.analysis = AttemptAnalysis::fromJson(analysis);
                                       }
                                       return ApiResult<SubmitResult>(std::move(result));
                                   });
}

QCoro::Task<ApiResult<AttemptAnalysis>> StudentRepository::fetchAnalysis(qint64 attemptId) const {
    return readReply<AttemptAnalysis>(
        m_api, m_api->get(Endpoints::attemptAnalysis(attemptId)),
        whenSuccessTrue<AttemptAnalysis>(u"Could not load analysis."_s, [](const Json& reply) {
            // A true "success" does not promise an analysis, so its presence is checked
            // separately. An empty object passes this test and gives a record with zero score,
            // zero total and no missed questions.
            const Json* analysis = presentField(reply, "analysis");
            if (!analysis || !analysis->is_object()) {
                return ApiResult<AttemptAnalysis>(rejected(u"Server returned an empty analysis."_s));
            }
            return ApiResult<AttemptAnalysis>(AttemptAnalysis::fromJson(*analysis));
        }));
}

QCoro::Task<ApiResult<EssayPaper>> StudentRepository::fetchEssayPaper(qint64 examId) const {
    return readReply<EssayPaper>(m_api, m_api->get(Endpoints::essayPaperView(examId)),
                                 whenSuccessTrue<EssayPaper>(u"No essay paper for this exam."_s, [](const Json& reply) {
                                     // The whole reply is handed over because EssayPaper::fromJson
                                     // looks for the "data" object itself. A successful reply
                                     // without page entries gives a paper with no pages, not a
                                     // rejection.
                                     return ApiResult<EssayPaper>(EssayPaper::fromJson(reply));
                                 }));
}

QCoro::Task<ApiResult<PracticeOptions>> StudentRepository::fetchPracticeOptions(qint64 studentId) const {
    return readReply<PracticeOptions>(
        m_api, m_api->get(u"/admin/cbt/student/practice-options"_s, {{u"student_id"_s, QString::number(studentId)}}),
        whenSuccessTrue<PracticeOptions>(u"Could not load practice options."_s, [](const Json& reply) {
            // The two practice lists are read from the top level of the reply, not from "data". If
            // either is missing it is simply empty, and PracticeOptions::isEmpty() tells when
            // there is nothing to practise.
            return ApiResult<PracticeOptions>(PracticeOptions::fromJson(reply));
        }));
}

}  // namespace zorvi
