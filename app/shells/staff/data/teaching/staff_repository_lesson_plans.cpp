// Lesson plans (own, pending and approved lists, details, uploads with attachments, review, deletion and the
// bulk ZIP download with its status and history) and the daily motivational messages.

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The plan lists have no envelope of their own.
StaffCall planList(QString path, QueryMap query = {}) {
    // Only the path and the query are named, so every other field of the call keeps the default
    // that StaffCall gives it.
    return {.path = std::move(path), .query = std::move(query)};
}

}  // namespace

// Like the other methods here, this is a plain function and not a coroutine: it builds its call at
// once and returns the task of run. Its by-value parameters are therefore read before the return,
// and nothing refers to them while the request is under way.
QCoro::Task<ApiResult<QList<LessonPlanSummary>>> StaffRepository::listMyLessonPlans(qint64 staffId) const {
    return run(planList(Endpoints::lessonPlansTeacher(staffId)), recordsAt<LessonPlanSummary>("plans"));
}

QCoro::Task<ApiResult<QList<LessonPlanSummary>>> StaffRepository::listPendingLessonPlans() const {
    // The item is taken by value, so the status is written into a copy and the reply itself stays
    // as it came. Whatever status a row carried, it is parsed as "pending".
    return run<QList<LessonPlanSummary>>(planList(u"/admin/lesson-plans/pending"_s), [](const Json& body) {
        return recordsUnder<LessonPlanSummary>(body, "plans", [](Json item) {
            item["status"] = "pending";
            return LessonPlanSummary::fromJson(item);
        });
    });
}

QCoro::Task<ApiResult<QList<LessonPlanSummary>>> StaffRepository::listLessonPlanLibrary(
    LessonPlanLibraryFilter filter) const {
    // Each field is offered separately, and an empty one adds no parameter. A filter with only the
    // term "First" asks for term=First, and a wholly empty filter asks for the approved list
    // without conditions.
    QueryMap query;
    addUnlessEmpty(query, u"subject"_s, filter.subject);
    addUnlessEmpty(query, u"class_name"_s, filter.className);
    addUnlessEmpty(query, u"term"_s, filter.term);
    return run(planList(u"/admin/lesson-plans/approved"_s, std::move(query)), recordsAt<LessonPlanSummary>("plans"));
}

QCoro::Task<ApiResult<LessonPlanDetail>> StaffRepository::getLessonPlan(qint64 planId) const {
    return run(successCall(u"GET"_s, Endpoints::lessonPlanById(planId), u"Could not load the lesson plan."_s),
               recordAt<LessonPlanDetail>("data", u"Server returned an empty lesson plan."_s, WithBody::No));
}

QCoro::Task<ApiResult<LessonPlanUploadResult>> StaffRepository::uploadLessonPlan(LessonPlanUploadInput input,
                                                                                 qint64 staffId,
                                                                                 QString clientRequestId,
                                                                                 LocalFile file) const {
    StaffCall call = fileUpload(u"/admin/lesson-plans/upload"_s, std::move(file), 180s, 120s, Envelope::Success,
                                u"Could not upload the lesson plan."_s);
    // The whole field set is assigned, not merged, so anything else the form must carry has to
    // come from toFormFields or be added after this line. The client's request id travels in these
    // fields beside the staff id.
    call.fields = input.toFormFields(staffId, clientRequestId);
    return run<LessonPlanUploadResult>(std::move(call), [](const Json& body) -> ApiResult<LessonPlanUploadResult> {
        // A reply accepted as a success can still lack the id, and it is then turned into a
        // rejection that has no status but keeps the body. TextFailure::of would read such an
        // error as 200 and so as Refused.
        if (!presentField(body, "plan_id")) {
            return ServerRejection{u"The server did not return a plan id."_s, std::nullopt, body};
        }
        return LessonPlanUploadResult::fromJson(body);
    });
}

QCoro::Task<ApiResult<Json>> StaffRepository::uploadLessonPlanAttachment(qint64 planId, LocalFile file) const {
    // The name is read before the file is moved into the upload. Written inside the call below, it
    // could be read from an already emptied file, since the order in which arguments are evaluated
    // is not fixed.
    QString fallback = u"Could not upload \"%1\"."_s.arg(file.name);
    return run(fileUpload(Endpoints::lessonPlanAttachments(planId), std::move(file), 180s, 60s, Envelope::Success,
                          std::move(fallback)),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::deleteLessonPlanAttachment(qint64 planId, QString attachmentName,
                                                                         QString reason) const {
    StaffCall call = successCall(u"DELETE"_s, Endpoints::lessonPlanAttachmentDelete(planId, attachmentName),
                                 u"Could not remove \"%1\"."_s.arg(attachmentName));
    // A reason of only spaces counts as none, and the request then goes out without a query. "
    // wrong file " is sent as "wrong file".
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty()) {
        call.query = {{u"reason"_s, trimmed}};
    }
    return run(std::move(call), wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::submitLessonPlan(qint64 planId) const {
    // The request has no JSON body: the plan is named by the path alone, and the caller gets the
    // whole reply back.
    return run(successCall(u"POST"_s, Endpoints::lessonPlanSubmit(planId), u"Could not submit the lesson plan."_s),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::approveLessonPlan(qint64 planId) const {
    StaffCall call =
        successCall(u"POST"_s, Endpoints::lessonPlanApprove(planId), u"Could not approve the lesson plan."_s);
    // Set after successCall has built the call, so it replaces the receive limit chosen there.
    // Approval waits up to 90 s for the reply and rejection 60 s, while submitting and deleting
    // keep the limit they are built with.
    call.receiveTimeout = 90s;
    return run(std::move(call), wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::rejectLessonPlan(qint64 planId, QString feedback) const {
    StaffCall call =
        successCall(u"POST"_s, Endpoints::lessonPlanReject(planId), u"Could not reject the lesson plan."_s);
    // Feedback is trimmed but not checked: blank input is sent as an empty string, so a caller
    // that requires a reason must test for it first.
    call.json = Json{{"feedback", feedback.trimmed().toStdString()}};
    call.receiveTimeout = 60s;
    return run(std::move(call), wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::deleteLessonPlan(qint64 planId) const {
    // The path is the one getLessonPlan reads; only the HTTP method makes this a deletion.
    return run(successCall(u"DELETE"_s, Endpoints::lessonPlanById(planId), u"Could not delete the lesson plan."_s),
               wholeBody());
}

QCoro::Task<ApiResult<BulkDownloadStatus>> StaffRepository::bulkDownloadStatus() const {
    return run(
        successCall(u"GET"_s, u"/admin/lesson-plans/bulk-download/status"_s, u"Could not load bulk download status."_s),
        parsedBody<BulkDownloadStatus>());
}

QCoro::Task<ApiResult<QList<BulkDownloadEntry>>> StaffRepository::bulkDownloadHistory() const {
    StaffCall call = successCall(u"GET"_s, u"/admin/lesson-plans/bulk-download/history"_s,
                                 u"Could not load bulk download history."_s);
    // The server is asked for at most 20 entries, and no page or offset is sent, so older ones are
    // not reachable through this method.
    call.query = {{u"limit"_s, u"20"_s}};
    return run(std::move(call), recordsAt<BulkDownloadEntry>("logs"));
}

// This goes straight to the API client instead of through run, because the result is the raw bytes
// and not a JSON body to parse. No fallback text is supplied here, and session and term are sent
// even when empty.
QCoro::Task<ApiResult<QByteArray>> StaffRepository::bulkDownloadZip(QString session, QString term) const {
    // The client's byte POST waits 120 s to send and 300 s for the archive.
    return m_api->sendPostBinary(u"/admin/lesson-plans/bulk-download"_s,
                                 Json{{"session", session.toStdString()}, {"term", term.toStdString()}});
}

QCoro::Task<ApiResult<MotivationalSettings>> StaffRepository::motivationalSlots() const {
    return run(successCall(u"GET"_s, u"/admin/motivational/"_s, u"Could not load the daily messages."_s),
               parsedBody<MotivationalSettings>());
}

QCoro::Task<ApiResult<Json>> StaffRepository::saveMotivational(QString group, QString message) const {
    // The group comes from the server: encoded as one segment, a "/", "?", "#" or "%" in it cannot reach
    // another endpoint.
    StaffCall call = successCall(u"PUT"_s, u"/admin/motivational/"_s + Endpoints::encodePathSegment(group),
                                 u"Could not save the message."_s);
    // The message is sent exactly as given, spaces and line breaks included, unlike the feedback
    // of a rejected plan, which is trimmed. An empty message is sent too.
    call.json = Json{{"message", message.toStdString()}};
    return run(std::move(call), wholeBody());
}

}  // namespace zorvi
