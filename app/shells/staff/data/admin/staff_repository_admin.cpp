// The activity log, the active-staff lists, staff appraisal (factors, score uploads, comments, reports) and
// the school inventory. Apart from the activity log, this group's replies carry "status": "success".

#include "core/api/endpoints.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One body serves both stock directions: addStock and removeStock differ only in path and failure
// text. All four keys are listed whatever the change holds, with the two texts passing through
// textOrNull instead of being left out.
Json stockBody(const StockChange& change) {
    return Json{{"item_id", change.itemId},
                {"quantity", change.quantity},
                {"performed_by", textOrNull(change.performedBy)},
                {"reason", textOrNull(change.reason)}};
}

}  // namespace

// Builds the query from the filters that are set, then reads one page of entries together with the
// cursor that came with it. The page size is fixed here at 50; a caller cannot choose it through
// the filter.
QCoro::Task<ApiResult<ActivityLogPage>> StaffRepository::fetchActivityLog(ActivityLogQuery filter) const {
    QueryMap query{{u"limit"_s, u"50"_s}};
    // The test is for presence, not value: a beforeId of 0 would still be sent, as "0".
    if (filter.beforeId) {
        query.append({u"before_id"_s, QString::number(*filter.beforeId)});
    }
    addUnlessEmpty(query, u"phone"_s, filter.phone);
    addUnlessEmpty(query, u"status"_s, filter.status);
    // The two dates are independent, so a range may be open at either end, and their order is not
    // checked here. Both pass through isoUtcTimestamp, so the two ends go out in the same form.
    if (filter.from) {
        query.append({u"date_from"_s, isoUtcTimestamp(*filter.from)});
    }
    if (filter.to) {
        query.append({u"date_to"_s, isoUtcTimestamp(*filter.to)});
    }
    // The call is spelled out field by field, unlike its neighbours built with statusCall, because
    // this reply has to be checked as Envelope::Success.
    return run<ActivityLogPage>({.path = u"/admin/activity-log"_s,
                                 .query = std::move(query),
                                 .envelope = Envelope::Success,
                                 .fallback = u"Could not load the activity log."_s},
                                [](const Json& body) {
                                    // The reader needs the whole body because next_cursor sits
                                    // beside "data", not inside it. Reading with
                                    // recordsAt("data"), as the plain lists do, would lose the
                                    // cursor.
                                    return ApiResult<ActivityLogPage>(
                                        ActivityLogPage{recordsUnder<ActivityLogEntry>(body, "data"),
                                                        optionalInteger(body, "next_cursor", "an activity log page")});
                                });
}

QCoro::Task<ApiResult<QList<ActiveStaff>>> StaffRepository::listActiveStaffForPermissions() const {
    // An entry without a numeric id fails the list as a result (not an exception), so the permission screen's
    // staff pane shows why like any other failure.
    return run(statusCall(u"GET"_s, u"/admin/staff/permission/active-staff"_s, u"Could not load active staff."_s),
               ReplyReader<QList<ActiveStaff>>([](const Json& body) -> ApiResult<QList<ActiveStaff>> {
                   // Only StaffParseError is turned into a result here; an exception of another
                   // type still leaves the reader. The list is refused as a whole, so no shortened
                   // list reaches the caller.
                   try {
                       return recordsUnder<ActiveStaff>(body, "data");
                   } catch (const StaffParseError& e) {
                       // The exception's text becomes the message, so it is the parser's own
                       // reason that is reported and not the general "Could not load active
                       // staff." text.
                       return ClientError{QString::fromUtf8(e.what())};
                   }
               }));
}

// Reads the same record type as listActiveStaffForPermissions but from its own endpoint, and
// leaves the parsing to recordsAt with no catch of its own.
QCoro::Task<ApiResult<QList<ActiveStaff>>> StaffRepository::listActiveStaffForAppraisal() const {
    return run(statusCall(u"GET"_s, u"/admin/staff/appraisal/active-staff"_s, u"Could not load active staff."_s),
               recordsAt<ActiveStaff>("data"));
}

QCoro::Task<ApiResult<QList<AppraisalFactor>>> StaffRepository::listAppraisalFactors(QString category) const {
    StaffCall call = statusCall(u"GET"_s, u"/admin/staff/appraisal/factors"_s, u"Could not load appraisal factors."_s);
    // The filter has to be added before the call is moved into run on the next line. It goes into
    // the query through addUnlessEmpty, so a caller passes an empty category to leave it out.
    addUnlessEmpty(call.query, u"category"_s, category);
    return run(std::move(call), recordsAt<AppraisalFactor>("data"));
}

// Both texts are sent as given, converted to UTF-8; a caller that wants them trimmed or checked
// for blanks does so first. The reply comes back as raw Json, not as an AppraisalFactor.
QCoro::Task<ApiResult<Json>> StaffRepository::addAppraisalFactor(QString category, QString factor) const {
    return run(statusCall(u"POST"_s, u"/admin/staff/appraisal/factors"_s, u"Could not add the factor."_s,
                          Json{{"factor", factor.toStdString()}, {"category", category.toStdString()}}),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::deleteAppraisalFactor(qint64 factorId) const {
    // The id travels in the path, so this call has no body: factor 7 is deleted at
    // ".../factors/7".
    return run(statusCall(u"DELETE"_s, u"/admin/staff/appraisal/factors/"_s + QString::number(factorId),
                          u"Could not delete the factor."_s),
               wholeBody());
}

QCoro::Task<ApiResult<AppraisalFactorImportResult>> StaffRepository::importAppraisalFactors(LocalFile file) const {
    // The file was taken by value and is moved on into the upload, so it cannot be used again
    // after this line. fileUpload is told the envelope explicitly, where statusCall takes no such
    // argument.
    return run(fileUpload(u"/admin/staff/appraisal/factors/bulk-upload"_s, std::move(file), 120s, 120s,
                          Envelope::Status, u"Import failed."_s),
               parsedBody<AppraisalFactorImportResult>());
}

QCoro::Task<ApiResult<AppraisalUploadResult>> StaffRepository::uploadAppraisalScores(AppraisalPair pair,
                                                                                     QString category,
                                                                                     LocalFile file) const {
    // Built in two steps because the form fields are set on the finished call, which fileUpload
    // takes no argument for.
    StaffCall call = fileUpload(u"/admin/staff/appraisal/upload"_s, std::move(file), 120s, 120s, Envelope::Status,
                                u"Upload failed."_s);
    // This assignment replaces the whole field list, so a further field belongs inside these
    // braces. The ids become decimal text because form fields are texts; generateAppraisalReport
    // sends the same ids as JSON numbers.
    call.fields = {{u"appraiser_id"_s, QString::number(pair.appraiserId)},
                   {u"appraisee_id"_s, QString::number(pair.appraiseeId)},
                   {u"term"_s, pair.term},
                   {u"session"_s, pair.session},
                   {u"category"_s, category}};
    return run(std::move(call), parsedBody<AppraisalUploadResult>());
}

QCoro::Task<ApiResult<AppraisalReportResult>> StaffRepository::generateAppraisalReport(AppraisalPair pair,
                                                                                       qint64 staffId) const {
    // Three ids go out: staffId beside the pair's appraiser and appraisee. They are not compared
    // here, so the caller must pass a staffId that fits the pair.
    StaffCall call =
        statusCall(u"POST"_s, u"/admin/staff/appraisal/generate-report"_s, u"Could not generate the report."_s,
                   Json{{"staff_id", staffId},
                        {"term", pair.term.toStdString()},
                        {"session", pair.session.toStdString()},
                        {"appraiser_id", pair.appraiserId},
                        {"appraisee_id", pair.appraiseeId}});
    // statusCall takes no time limit, so the 120 seconds for the report are set on the call
    // afterwards, before it is moved into run.
    call.receiveTimeout = 120s;
    return run(std::move(call), parsedBody<AppraisalReportResult>());
}

QCoro::Task<ApiResult<Json>> StaffRepository::saveAppraisalComment(qint64 staffId, QString term, QString session,
                                                                   std::optional<QString> comment,
                                                                   std::optional<QString> recommendations) const {
    // The comment and the recommendations are optional separately, yet both keys are in the body
    // each time, so saving one without the other still names the other.
    return run(statusCall(u"POST"_s, u"/admin/staff/appraisal/comment"_s, u"Could not save the comment."_s,
                          Json{{"staff_id", staffId},
                               {"term", term.toStdString()},
                               {"session", session.toStdString()},
                               {"comment", textOrNull(comment)},
                               {"recommendations", textOrNull(recommendations)}}),
               wholeBody());
}

QCoro::Task<ApiResult<QList<InventoryItem>>> StaffRepository::listInventoryItems() const {
    return run(statusCall(u"GET"_s, u"/admin/inventory/all"_s, u"Could not load inventory."_s),
               recordsAt<InventoryItem>("data"));
}

QCoro::Task<ApiResult<QList<InventoryItem>>> StaffRepository::listLowStockItems() const {
    // No threshold is sent, so which items count as low is settled by the endpoint and not in this
    // code. The records have the same type as those of listInventoryItems.
    return run(statusCall(u"GET"_s, u"/admin/inventory/low-stock/all"_s, u"Could not load low stock items."_s),
               recordsAt<InventoryItem>("data"));
}

QCoro::Task<ApiResult<InventoryItem>> StaffRepository::getInventoryItem(qint64 itemId) const {
    // Two failure texts are in play: the first belongs to the call, the second is handed to
    // recordAt for a reply without a usable item under "data".
    return run(statusCall(u"GET"_s, Endpoints::inventoryItem(itemId), u"Could not load the item."_s),
               recordAt<InventoryItem>("data", u"Server returned an empty item."_s, WithBody::No));
}

QCoro::Task<ApiResult<QList<InventoryMovement>>> StaffRepository::listInventoryHistory(qint64 itemId) const {
    return run(statusCall(u"GET"_s, Endpoints::inventoryHistory(itemId), u"Could not load history."_s),
               recordsAt<InventoryMovement>("data"));
}

QCoro::Task<ApiResult<Json>> StaffRepository::createInventoryItem(InventoryInput input) const {
    // The body is whatever InventoryInput::toJson builds, so a change to the item's fields is made
    // there. The reply is returned as raw Json, not as an InventoryItem.
    return run(statusCall(u"POST"_s, u"/admin/inventory/create"_s, u"Could not create the item."_s, input.toJson()),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::addStock(StockChange change) const {
    return run(statusCall(u"POST"_s, u"/admin/inventory/add-stock"_s, u"Could not add stock."_s, stockBody(change)),
               wholeBody());
}

QCoro::Task<ApiResult<Json>> StaffRepository::removeStock(StockChange change) const {
    // The path alone marks a withdrawal. For the same change the body equals the one addStock
    // sends, so taking out 5 is sent as 5, not -5.
    return run(
        statusCall(u"POST"_s, u"/admin/inventory/remove-stock"_s, u"Could not remove stock."_s, stockBody(change)),
        wholeBody());
}

}  // namespace zorvi
