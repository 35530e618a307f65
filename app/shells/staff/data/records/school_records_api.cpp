/*
 * Carries out the school-records operations as coroutines over the shared client. A public
 * operation names its method, path and body and goes through list, act or send to dispatchRecords,
 * which performs the request and turns errors into results; listRecords, actOnRecords and
 * oneStudent then shape the reply. Uploads and template downloads take their own routes, because
 * they handle files and do not pass through sendRecords. The coroutines take their arguments by
 * value, so a request holds what it needs while it is suspended.
 */
#include "shells/staff/data/records/school_records_api.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "core/api/api_client.h"
#include "core/format/json_fields.h"
#include "core/platform/file_writer.h"
#include "core/platform/folders.h"
#include "shells/staff/data/staff_request.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Picks the kind of failure by whether the request was a write: a failed write may still have
// taken effect on the server, a failed read changes nothing for the user, so the two are worded
// separately.
RecordResult<Json> recordsReply(const ApiResult<Json>& reply, bool writes) {
    if (const ApiError* error = reply.errorIf()) {
        return writes ? RecordResult<Json>::writeFailure(*error) : RecordResult<Json>::readFailure(*error);
    }
    return RecordResult<Json>::ok(reply.data());
}

// One request: a write's body is the given map or {}, a DELETE has none; whatever escapes reads as unreachable.
QCoro::Task<RecordResult<Json>> dispatchRecords(std::shared_ptr<ApiClient> api, QByteArray method, QString path,
                                                std::optional<Json> body) {
    try {
        ApiClient::SendOptions options;
        // A POST or PUT without a map still sends {}, so these methods go out with a JSON body in
        // any case. For other methods a given body is ignored.
        if (method == "POST" || method == "PUT") {
            options.body = RequestBody(std::move(body).value_or(Json::object()));
        }
        QCoro::Task<ApiResult<Json>> call = api->send(QString::fromLatin1(method), std::move(path), std::move(options));
        // Everything except GET counts as a write here, DELETE included, so its failure goes
        // through writeFailure.
        co_return recordsReply(co_await call, method != "GET");
    } catch (...) {
        co_return RecordResult<Json>::error(serverUnreachableText());
    }
}

QCoro::Task<RecordResult<Json>> sendRecords(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock,
                                            QByteArray method, QString path, std::optional<Json> body) {
    // Only loads are bounded: a write keeps the client's own time-outs, so it is never reported lost while
    // the server may still apply it.
    if (method == "GET") {
        // The limit wraps the whole dispatch, so the caller gets a result even if the client's own
        // time-outs are longer than kLoadLimit.
        QCoro::Task<RecordResult<Json>> bounded = boundedCall<Json>(
            std::move(clock), dispatchRecords(std::move(api), method, std::move(path), std::move(body)),
            SchoolRecordsApi::kLoadLimit);
        co_return co_await bounded;
    }
    QCoro::Task<RecordResult<Json>> call = dispatchRecords(std::move(api), method, std::move(path), std::move(body));
    co_return co_await call;
}

QCoro::Task<RecordResult<RecordRows>> listRecords(QCoro::Task<RecordResult<Json>> request,
                                                  std::vector<std::string> keys) {
    // The request is a by-value parameter and so lives in this coroutine's frame; it stays alive
    // across the suspension although the caller passed a temporary.
    const RecordResult<Json> reply = co_await request;
    if (!reply.isOk()) {
        co_return RecordResult<RecordRows>::failureOf(reply);
    }
    co_return RecordResult<RecordRows>::ok(SchoolRecordsApi::listUnder(reply.data(), keys));
}

QCoro::Task<RecordResult<QString>> actOnRecords(QCoro::Task<RecordResult<Json>> request, QString fallback) {
    const RecordResult<Json> reply = co_await request;
    if (!reply.isOk()) {
        co_return RecordResult<QString>::failureOf(reply);
    }
    // A reply of {"message": " Saved "} gives "Saved"; a missing or blank message gives the
    // fallback, so a successful write has a text to show as long as the operation supplies one.
    const QString message = fieldText(reply.data(), "message").trimmed();
    co_return RecordResult<QString>::ok(message.isEmpty() ? fallback : message);
}

QCoro::Task<RecordResult<Json>> oneStudent(QCoro::Task<RecordResult<Json>> request) {
    const RecordResult<Json> reply = co_await request;
    if (!reply.isOk()) {
        co_return reply;
    }
    const Json* record = presentField(reply.data(), "student");
    // "data" is consulted only when nothing is found under "student". A "student" that is found
    // but is not an object is not replaced by "data"; it ends in the error below.
    if (!record) {
        record = presentField(reply.data(), "data");
    }
    if (!record || !record->is_object()) {
        co_return RecordResult<Json>::error(u"Student record was not returned."_s);
    }
    // The record is copied out, because the pointer leads into reply, which dies with this
    // coroutine.
    co_return RecordResult<Json>::ok(*record);
}

QCoro::Task<RecordResult<Json>> uploadRecords(std::shared_ptr<ApiClient> api, QString path, QString filePath) {
    // Checked before the client is involved, so a wrong path gives a plain error without the write
    // warning that a lost request would carry.
    if (!QFileInfo::exists(filePath)) {
        co_return RecordResult<Json>::error(u"File does not exist."_s);
    }
    try {
        const auto timeout = SchoolRecordsApi::kUploadTimeout;
        QCoro::Task<ApiResult<Json>> sending = sendStaffCall(
            std::move(api),
            fileUpload(std::move(path), {filePath, SchoolRecordsApi::uploadName(filePath)}, timeout, timeout));
        const ApiResult<Json> reply = co_await sending;
        if (reply.isSuccess()) {
            co_return RecordResult<Json>::ok(reply.data());
        }
        const ApiError& error = reply.error();
        if (error.isClientError()) {
            // The file could not be read: nothing was sent.
            co_return RecordResult<Json>::error(u"Upload error: "_s + error.message());
        }
        // A refusal that carries the server's row report is shown as a report, not as a failure.
        if (const ServerRejection* refusal = error.asServerRejection();
            refusal && refusal->body && refusal->body->is_object() && refusal->body->contains("total_rows")) {
            // The report comes back as ok although the server refused the upload. Callers
            // therefore cannot take isOk to mean that the rows were accepted and must read the
            // report itself.
            co_return RecordResult<Json>::ok(*refusal->body);
        }
        // What remains may have reached the server, so it is reported as a write whose outcome can
        // be uncertain.
        co_return RecordResult<Json>::writeFailure(error);
    } catch (const std::exception& e) {
        co_return RecordResult<Json>::error(u"Upload error: "_s + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<RecordResult<QString>> fetchTemplate(std::shared_ptr<ApiClient> api, std::shared_ptr<Folders> folders,
                                                 QString path, QString fileName) {
    const QString failed = u"Download error: "_s;
    try {
        // The download does not go through sendRecords, so kLoadLimit does not apply to it; the
        // client's own time-outs do.
        QCoro::Task<ApiResult<QByteArray>> fetching = api->sendGetBinary(std::move(path));
        ApiResult<QByteArray> reply = co_await fetching;
        if (const ApiError* error = reply.errorIf()) {
            co_return RecordResult<QString>::readFailure(*error);
        }
        // The program's own folder, closed to other users: a shared temporary folder would let another local
        // user plant a link under the predictable name and have the download overwrite its target.
        const std::optional<QString> folder = folders->privateTempFolder();
        // Without the private folder the download fails; falling back to a shared folder would
        // undo the protection described above.
        if (!folder) {
            co_return RecordResult<QString>::error(failed + u"the program's private folder cannot be used."_s);
        }
        const QString target = QDir(*folder).filePath(fileName);
        QCoro::Task<std::optional<QString>> writing = saveFileInBackground(target, std::move(reply).data());
        // The optional holds the error text, so an empty one means success. Awaiting it before
        // returning the path ensures that the caller does not open the file before the save has
        // finished.
        const std::optional<QString> failure = co_await writing;
        if (failure) {
            co_return RecordResult<QString>::error(failed + *failure);
        }
        co_return RecordResult<QString>::ok(target);
    } catch (const std::exception& e) {
        co_return RecordResult<QString>::error(failed + QString::fromUtf8(e.what()));
    }
}

}  // namespace

namespace records_paths {

// An id of 42 gives "/admin/students/42", with no further segment, unlike the update path below.
QString studentById(qint64 id) {
    return u"/admin/students/"_s + QString::number(id);
}
QString studentUpdate(qint64 id) {
    return u"/admin/students/update/"_s + QString::number(id);
}
QString staffUpdate(qint64 id) {
    return u"/admin/staff/update/"_s + QString::number(id);
}
QString staffDeactivate(qint64 id) {
    return u"/admin/staff/deactivate/"_s + QString::number(id);
}
// Here the id sits in the middle: 7 gives "/admin/staff/7/reset-password".
QString staffResetPassword(qint64 id) {
    return u"/admin/staff/"_s + QString::number(id) + u"/reset-password"_s;
}
QString parentUpdate(qint64 id) {
    return u"/admin/parents/update/"_s + QString::number(id);
}
QString parentResetPassword(qint64 id) {
    return u"/admin/parents/"_s + QString::number(id) + u"/reset-password"_s;
}
// Takes the id of the link record, not that of the parent or the student it joins.
QString parentUnlink(qint64 linkId) {
    return u"/admin/parents/links/"_s + QString::number(linkId);
}

}  // namespace records_paths

// The values are matched to the members by position: upload path, template path, file name. All
// three are QStrings, so a swapped pair would still compile.
BulkPaths BulkPaths::students() {
    return {u"/admin/students/bulk-upload"_s, u"/admin/students/template"_s, u"students_template.csv"_s};
}
BulkPaths BulkPaths::staff() {
    return {u"/admin/staff/bulk-upload"_s, u"/admin/staff/template"_s, u"staff_template.csv"_s};
}
BulkPaths BulkPaths::parents() {
    return {u"/admin/parents/bulk-upload"_s, u"/admin/parents/template"_s, u"parents_template.csv"_s};
}

SchoolRecordsApi::SchoolRecordsApi(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock,
                                   std::shared_ptr<Folders> folders)
    : m_api(std::move(api)), m_clock(std::move(clock)), m_folders(std::move(folders)) {}

QString SchoolRecordsApi::uploadName(const QString& filePath) {
    QString name = QFileInfo(filePath).fileName();
    // The last dot decides, so "Class.List.CSV" becomes "Class.List.csv" and the rest of the name
    // keeps its capitals. A name without a dot is left as it is.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        name = name.left(dot) + name.mid(dot).toLower();
    }
    return name;
}

RecordRows SchoolRecordsApi::listUnder(const Json& reply, const std::vector<std::string>& keys) {
    RecordRows rows;
    for (const std::string& key : keys) {
        const Json* list = presentField(reply, key);
        // A key that is missing or holds something other than a list is passed over, and the next
        // key gets its turn.
        if (!list || !list->is_array()) {
            continue;
        }
        for (const Json& item : *list) {
            // Items that are not objects are dropped, so callers can treat each row as a map.
            if (item.is_object()) {
                rows.append(item);
            }
        }
        // The first list found ends the search even if it is empty: {"students": [], "data":
        // [{"id": 1}]} read with the keys students, data gives no rows.
        break;
    }
    return rows;
}

QCoro::Task<RecordResult<Json>> SchoolRecordsApi::send(QByteArray method, QString path,
                                                       std::optional<Json> body) const {
    // The shared pointers are copied into the coroutine, so a request under way keeps the client
    // and the clock alive even if this object is destroyed first.
    return sendRecords(m_api, m_clock, std::move(method), std::move(path), std::move(body));
}

QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::list(QString path, std::vector<std::string> keys) const {
    // No body is passed, and GET puts the load under the time limit in sendRecords.
    return listRecords(send("GET", std::move(path)), std::move(keys));
}

QCoro::Task<RecordResult<QString>> SchoolRecordsApi::act(QByteArray method, QString path, std::optional<Json> body,
                                                         QString fallback) const {
    // Failures pass through unchanged; the fallback is used only when the write succeeded without
    // a message.
    return actOnRecords(send(std::move(method), std::move(path), std::move(body)), std::move(fallback));
}

// clang-format off
// ---- The operations: method, path, body, and the list's keys or the write's fallback ----------------------------

QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::students(bool inactive) const {
    // Both variants expect the same reply shape; only the path decides which students come back.
    return inactive ? list(u"/admin/students/inactive"_s, {"students", "data"})
                    : list(u"/admin/students/"_s, {"students", "data"});
}
QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::staff() const {
    // The key order is the reverse of the students' and parents' lists: a list under "data" wins
    // over one under "staff".
    return list(u"/admin/staff/"_s, {"data", "staff"});
}
QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::parents() const {
    return list(u"/admin/parents/"_s, {"parents", "data"});
}
QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::links() const {
    return list(u"/admin/parents/links"_s, {"data"});
}
QCoro::Task<RecordResult<RecordRows>> SchoolRecordsApi::parentsForStudents() const {
    return list(u"/admin/students/parents-dropdown"_s, {"parents", "data"});
}
QCoro::Task<RecordResult<Json>> SchoolRecordsApi::student(qint64 id) const {
    // Uses send rather than list, since the reply holds a single object that oneStudent unwraps.
    return oneStudent(send("GET", records_paths::studentById(id)));
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::createStudent(Json record) const {
    return act("POST", u"/admin/students/create"_s, std::move(record), u"Student created."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::updateStudent(qint64 id, Json changes) const {
    return act("PUT", records_paths::studentUpdate(id), std::move(changes), u"Student updated."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::deactivateStudent(qint64 studentId) const {
    // The nested braces matter: a list of pairs that start with a string becomes a JSON object,
    // here {"student_id": 5} for id 5. The student goes in the body, whereas deactivateStaff puts
    // the id in the path.
    return act("POST", u"/admin/students/deactivate"_s, Json{{"student_id", studentId}}, u"Student deactivated."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::promote(qint64 studentId, QString newClass) const {
    // The JSON type stores std::string, so the class name is converted to UTF-8 first.
    return act("POST", u"/admin/students/promote"_s,
               Json{{"student_id", studentId}, {"new_class", newClass.toStdString()}}, u"Student promoted."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::assignParent(qint64 parentId, qint64 studentId) const {
    return act("POST", u"/admin/students/assign-parent"_s, Json{{"parent_id", parentId}, {"student_id", studentId}},
               u"Parent assigned."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::createStaff(Json record) const {
    return act("POST", u"/admin/staff/create"_s, std::move(record), u"Staff created."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::updateStaff(qint64 id, Json changes) const {
    return act("PUT", records_paths::staffUpdate(id), std::move(changes), u"Staff updated."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::deactivateStaff(qint64 id) const {
    // The path already names the member of staff, so the body is an empty object.
    return act("PUT", records_paths::staffDeactivate(id), Json::object(), u"Staff deactivated."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::resetStaffPassword(qint64 id) const {
    return act("POST", records_paths::staffResetPassword(id), Json::object(), u"Password reset."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::createParent(Json record) const {
    return act("POST", u"/admin/parents/create"_s, std::move(record), u"Parent created."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::updateParent(qint64 id, Json changes) const {
    return act("PUT", records_paths::parentUpdate(id), std::move(changes), u"Parent updated."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::resetParentPassword(qint64 id) const {
    return act("POST", records_paths::parentResetPassword(id), Json::object(), u"Password reset."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::link(qint64 parentId, qint64 studentId) const {
    // Sends the same two ids as assignParent, but to the parents' endpoint and with its own
    // fallback text.
    return act("POST", u"/admin/parents/link-student"_s, Json{{"parent_id", parentId}, {"student_id", studentId}},
               u"Linked."_s);
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::unlink(qint64 linkId) const {
    // With DELETE, dispatchRecords sets no body; the link is identified by the path alone.
    return act("DELETE", records_paths::parentUnlink(linkId), std::nullopt, u"Link removed."_s);
}
QCoro::Task<RecordResult<Json>> SchoolRecordsApi::upload(QString path, QString filePath) const {
    // The clock is not handed over: an upload is limited by kUploadTimeout, not by the shorter
    // load limit.
    return uploadRecords(m_api, std::move(path), std::move(filePath));
}
QCoro::Task<RecordResult<QString>> SchoolRecordsApi::templateFile(QString path, QString fileName) const {
    // The folders object is shared with the coroutine, since the private folder is looked up only
    // after the download has arrived.
    return fetchTemplate(m_api, m_folders, std::move(path), std::move(fileName));
}
// clang-format on

}  // namespace zorvi
