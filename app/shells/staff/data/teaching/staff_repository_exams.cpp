// Computer-based exams: the exam list, creating, publishing, closing, reopening and deleting exams, essay
// visibility, question, essay-paper and practice uploads, the question template, and the attempts with their
// grading, resets and corrections.

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// No method is named here, unlike in the calls that change something, so the request's default
// applies.
QCoro::Task<ApiResult<QList<CbtExam>>> StaffRepository::listCbtExams() const {
    return run({.path = u"/admin/cbt/exams"_s, .envelope = Envelope::Success, .fallback = u"Could not load exams."_s},
               recordsAt<CbtExam>("data"));
}

QCoro::Task<ApiResult<qint64>> StaffRepository::createCbtExam(CbtExamCreateInput input) const {
    return run<qint64>({.method = u"POST"_s,
                        .path = u"/admin/cbt/exams/create"_s,
                        .json = input.toJson(),
                        .envelope = Envelope::Success,
                        .fallback = u"Could not create the exam."_s},
                       [](const Json& body) -> ApiResult<qint64> {
                           // Tested before the number is read, so a reply that reports success
                           // without an id reaches the caller as a rejection with its own message
                           // and the body attached.
                           if (!presentField(body, "exam_id")) {
                               return ServerRejection{u"Server did not return an exam id."_s, std::nullopt, body};
                           }
                           return requiredNumber(body, "exam_id", "an exam id");
                       });
}

// Publishing, closing and reopening share this form and differ in path and failure message. The
// reply is handed over whole, with no field of it interpreted here.
QCoro::Task<ApiResult<Json>> StaffRepository::publishCbtExam(qint64 examId) const {
    return run(successCall(u"POST"_s, Endpoints::cbtExamPublish(examId), u"Could not publish the exam."_s),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::closeCbtExam(qint64 examId) const {
    return run(successCall(u"POST"_s, Endpoints::cbtExamClose(examId), u"Could not close the exam."_s), wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::reopenCbtExam(qint64 examId) const {
    return run(successCall(u"POST"_s, Endpoints::cbtExamReopen(examId), u"Could not reopen the exam."_s), wholeBody());
}

// Differs from the other state changes in its verb: DELETE instead of POST.
QCoro::Task<ApiResult<Json>> StaffRepository::deleteCbtExam(qint64 examId) const {
    return run(successCall(u"DELETE"_s, Endpoints::cbtExamDelete(examId), u"Could not delete the exam."_s),
               wholeBody());
}

// The result is the "essay_enabled" flag from the reply, not the value that was sent, so a caller
// should show what comes back and not assume its own request took effect.
QCoro::Task<ApiResult<bool>> StaffRepository::setCbtEssayVisibility(qint64 examId, bool enabled) const {
    return run<bool>({.method = u"POST"_s,
                      .path = Endpoints::cbtExamEssayVisibility(examId),
                      .json = Json{{"enabled", enabled}},
                      .envelope = Envelope::Success,
                      .fallback = u"Could not update essay visibility."_s},
                     [](const Json& body) { return ApiResult<bool>(flagField(body, "essay_enabled")); });
}

// The file is taken by value and moved on into the request, so it must not be used again after
// that call.
QCoro::Task<ApiResult<Json>> StaffRepository::uploadCbtQuestions(qint64 examId, LocalFile file) const {
    return run(fileUpload(Endpoints::cbtExamQuestionsUpload(examId), std::move(file), 180s, 120s, Envelope::Success,
                          u"Could not upload questions."_s),
               wholeBody());
}

// Passes 180 seconds for both durations, where the question upload passes 180 and 120.
QCoro::Task<ApiResult<Json>> StaffRepository::uploadCbtEssayPdf(qint64 examId, LocalFile file) const {
    return run(fileUpload(Endpoints::cbtExamEssayUpload(examId), std::move(file), 180s, 180s, Envelope::Success,
                          u"Could not upload the essay PDF."_s),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::uploadStandalonePractice(PracticeUpload upload) const {
    // Only the file is moved out of the upload here. Its other members stay intact, which is why
    // the lines below can still read them.
    StaffCall call = fileUpload(u"/admin/cbt/practice/upload"_s, std::move(upload.file), 180s, 120s, Envelope::Success,
                                u"Could not upload standalone questions."_s);
    // This assignment replaces the whole field list, so it has to come before the appends; placed
    // after them it would drop the term, session and duration.
    call.fields = {{u"subject"_s, upload.subject}, {u"class_name"_s, upload.className}};
    // Only a missing value leaves the key out; a term that is present but empty is still sent.
    // With no term, session "2024/2025" and 40 minutes, the fields are subject, class_name,
    // session and duration_minutes, in that order.
    if (upload.term) {
        call.fields.append({u"term"_s, *upload.term});
    }
    if (upload.session) {
        call.fields.append({u"session"_s, *upload.session});
    }
    call.fields.append({u"duration_minutes"_s, QString::number(upload.durationMinutes)});
    return run(std::move(call), wholeBody());
}

// Goes straight to the API client instead of through run, because the reply is a file's bytes and
// not a JSON body with an envelope to check. For the same reason no fallback message is given
// here.
QCoro::Task<ApiResult<QByteArray>> StaffRepository::cbtQuestionsTemplateBytes() const {
    return m_api->sendGetBinary(u"/admin/cbt/questions/template"_s);
}

QCoro::Task<ApiResult<QList<CbtQuestion>>> StaffRepository::listCbtQuestions(qint64 examId) const {
    return run({.path = Endpoints::cbtExamQuestions(examId),
                .envelope = Envelope::Success,
                .fallback = u"Could not load questions."_s},
               recordsAt<CbtQuestion>("data"));
}

QCoro::Task<ApiResult<QList<CbtAttempt>>> StaffRepository::listCbtAttempts(qint64 examId) const {
    return run({.path = Endpoints::cbtExamAttempts(examId),
                .envelope = Envelope::Success,
                .fallback = u"Could not load attempts."_s},
               recordsAt<CbtAttempt>("data"));
}

QCoro::Task<ApiResult<CbtGradeResult>> StaffRepository::gradeCbtAttempt(qint64 attemptId,
                                                                        QString essayScoreInput) const {
    // The score travels as the text that was entered, neither trimmed nor parsed: 7.5 is sent as
    // the string "7.5", not as a JSON number. Checking it is therefore left to the server, and its
    // answer is read from "computation".
    return run({.method = u"POST"_s,
                .path = Endpoints::cbtAttemptGrade(attemptId),
                .json = Json{{"essay_score_input", essayScoreInput.toStdString()}},
                .envelope = Envelope::Success,
                .fallback = u"Could not grade the attempt."_s},
               recordAt<CbtGradeResult>("computation", u"Server returned no computation."_s, WithBody::Yes));
}

QCoro::Task<ApiResult<Json>> StaffRepository::resetCbtAttempt(qint64 attemptId, QString reason) const {
    // A blank reason counts as none: "   " sends an empty object, while " power cut " sends the
    // reason "power cut". The object is sent in both cases, so the request has a JSON body either
    // way.
    const QString trimmed = reason.trimmed();
    return run({.method = u"POST"_s,
                .path = Endpoints::cbtAttemptReset(attemptId),
                .json = trimmed.isEmpty() ? Json::object() : Json{{"reason", trimmed.toStdString()}},
                .envelope = Envelope::Success,
                .fallback = u"Could not reset the attempt."_s},
               wholeBody());
}

// Takes the id of an attempt, not of an exam, as grading and resetting do. A reply without
// "analysis" has its own message, separate from the fallback for a failed call.
QCoro::Task<ApiResult<CbtAnalysis>> StaffRepository::fetchCbtAttemptAnalysis(qint64 attemptId) const {
    return run({.path = Endpoints::attemptAnalysis(attemptId),
                .envelope = Envelope::Success,
                .fallback = u"Could not load the analysis."_s},
               recordAt<CbtAnalysis>("analysis", u"Server returned no analysis."_s, WithBody::Yes));
}

}  // namespace zorvi
