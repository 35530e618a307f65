// Class score sheets and one student's results, a class's assessment profile, the report-card workflow and the
// signature images. Score batches are saved through the outbox instead.

#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Shared by the teacher's and the principal's upload, so both have the same time limits and the
// same failure text; just the path differs.
StaffCall signatureUpload(QString path, LocalFile file) {
    return fileUpload(std::move(path), std::move(file), 60s, 60s, Envelope::Success,
                      u"Could not upload the signature."_s);
}

// No method is named here, so the call goes out with the default one of StaffCall.
StaffCall signatureCheck(QString path) {
    return {.path = std::move(path), .envelope = Envelope::Success, .fallback = u"Could not check the signature."_s};
}

}  // namespace

// This function is not a coroutine: it returns the task of run, and its own parameters end with
// that return. The parsing lambda therefore holds copies of subject, term and session for when the
// reply arrives.
QCoro::Task<ApiResult<QList<ResultRow>>> StaffRepository::fetchClassScores(QString className, QString subject,
                                                                           QString term, QString session) const {
    return run<QList<ResultRow>>({.path = Endpoints::resultsClassScores(className, subject, term, session),
                                  .envelope = Envelope::Success,
                                  .fallback = u"Could not load class scores."_s},
                                 [subject, term, session](const Json& body) {
                                     // The sheet is filed under what was asked for; the items' own subject, term and
                                     // session are not read.
                                     return recordsUnder<ResultRow>(body, "scores", [&](const Json& item) {
                                         // The request covers a whole class, so the student id can
                                         // come only from the item. That differs from
                                         // listStudentResultRows, where the caller already knows
                                         // it.
                                         return ResultRow::fromScores(item,
                                                                      requiredNumber(item, "student_id", "a score row"),
                                                                      subject, term, session);
                                     });
                                 });
}

QCoro::Task<ApiResult<QList<ResultRow>>> StaffRepository::listStudentResultRows(qint64 studentId, QString term,
                                                                                QString session) const {
    // The student is named by the path, while term and session go as query values and are sent
    // even when empty, unlike in fetchAssessmentProfile.
    return run<QList<ResultRow>>({.path = Endpoints::resultsStudent(studentId),
                                  .query = {{u"term"_s, term}, {u"session"_s, session}},
                                  .envelope = Envelope::Success,
                                  .fallback = u"Could not load the student's results."_s},
                                 [studentId, term, session](const Json& body) {
                                     return recordsUnder<ResultRow>(body, "results", [&](const Json& item) {
                                         // The subject differs from row to row and is read from
                                         // the item. Term and session fall back to the requested
                                         // ones: asked for "First", an item without a term is
                                         // filed under "First", and one that says "Second" keeps
                                         // "Second".
                                         return ResultRow::fromScores(
                                             item, studentId, fieldText(item, "subject"),
                                             optionalFieldText(item, "term").value_or(term),
                                             optionalFieldText(item, "session").value_or(session));
                                     });
                                 });
}

// Takes the class from the path and narrows by term and session only where they are given.
QCoro::Task<ApiResult<AssessmentProfile>> StaffRepository::fetchAssessmentProfile(QString className, QString term,
                                                                                  QString session) const {
    StaffCall call = successCall(u"GET"_s, Endpoints::assessmentProfileByClass(className),
                                 u"Could not load the assessment profile."_s);
    // An empty term or session is left out of the query altogether, so the server sees no value
    // rather than a blank one.
    addUnlessEmpty(call.query, u"term"_s, term);
    addUnlessEmpty(call.query, u"session"_s, session);
    return run<AssessmentProfile>(std::move(call), [](const Json& body) -> ApiResult<AssessmentProfile> {
        const Json* profile = presentField(body, "profile");
        // A successful envelope can still lack a usable profile. This turns it into a rejection
        // that keeps the body, so fromServer is given nothing but an object.
        if (!profile || !profile->is_object()) {
            return ServerRejection{u"Server returned an empty assessment profile."_s, std::nullopt, body};
        }
        // The frozen version is read from the reply's top level, beside "profile" and not inside
        // it, which is why the whole body is needed here.
        return AssessmentProfile::fromServer(*profile,
                                             optionalInteger(body, "frozen_version", "an assessment profile"));
    });
}

// The input is turned into JSON before the task starts, so later changes to the caller's form do
// not reach the request. The reply is handed back whole, without a record type.
QCoro::Task<ApiResult<Json>> StaffRepository::submitReportCard(ReportCardSubmitInput input) const {
    return run({.method = u"POST"_s,
                .path = u"/results/report-card/submit"_s,
                .json = input.toJson(),
                .receiveTimeout = 60s,
                .envelope = Envelope::Success,
                .fallback = u"Could not submit the report card."_s},
               wholeBody());
}

// The list is read from "data", with each record parsed as a PendingReportCard.
QCoro::Task<ApiResult<QList<PendingReportCard>>> StaffRepository::listPendingReportCards() const {
    return run({.path = u"/results/report-card/pending"_s,
                .envelope = Envelope::Success,
                .fallback = u"Could not load pending report cards."_s},
               recordsAt<PendingReportCard>("data"));
}

// A draft is a single record under "data"; the text given to recordAt is the message for a reply
// without one.
QCoro::Task<ApiResult<ReportCardDraft>> StaffRepository::getReportCardDraft(qint64 draftId) const {
    return run({.path = Endpoints::reportCardDraft(draftId),
                .envelope = Envelope::Success,
                .fallback = u"Could not load the report card."_s},
               recordAt<ReportCardDraft>("data", u"Server returned an empty report card."_s, WithBody::No));
}

QCoro::Task<ApiResult<ReportCardApprovalResult>> StaffRepository::approveReportCard(
    ReportCardApprovalInput input) const {
    // No envelope is set, unlike in the other calls here. The parsed result's own success and
    // message members decide the outcome, with the fallback text beside them. The receive limit is
    // 120 seconds, twice that of a submit.
    return run({.method = u"POST"_s,
                .path = u"/results/report-card/approve"_s,
                .json = input.toJson(),
                .receiveTimeout = 120s},
               judgedByItself(&ReportCardApprovalResult::success, &ReportCardApprovalResult::message,
                              u"Could not approve the report card."_s));
}

// The check and the upload of a teacher's signature use the same path, so both must be given the
// same key to speak of the same image.
QCoro::Task<ApiResult<SignatureStatus>> StaffRepository::teacherSignatureExists(QString signatureKey) const {
    return run(signatureCheck(Endpoints::reportCardTeacherSignature(signatureKey)), parsedBody<SignatureStatus>());
}

// Works as the teacher's check does, but under the principal's path, so a key checked here says
// nothing about the teacher's image.
QCoro::Task<ApiResult<SignatureStatus>> StaffRepository::principalSignatureExists(QString signatureKey) const {
    return run(signatureCheck(Endpoints::reportCardPrincipalSignature(signatureKey)), parsedBody<SignatureStatus>());
}

// The file is moved into the call, so this function keeps no second copy of it while the upload
// runs.
QCoro::Task<ApiResult<Json>> StaffRepository::uploadTeacherSignature(QString signatureKey, LocalFile file) const {
    return run(signatureUpload(Endpoints::reportCardTeacherSignature(signatureKey), std::move(file)), wholeBody());
}

// Goes through the same upload helper as the teacher's image; the endpoint alone tells the server
// whose signature it is.
QCoro::Task<ApiResult<Json>> StaffRepository::uploadPrincipalSignature(QString signatureKey, LocalFile file) const {
    return run(signatureUpload(Endpoints::reportCardPrincipalSignature(signatureKey), std::move(file)), wholeBody());
}

}  // namespace zorvi
