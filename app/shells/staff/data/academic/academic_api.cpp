/*
 * Turns the academic settings page's operations into requests, and the replies into either data or
 * a text to show. Requests go through judged, which fails a call when the client reports an error
 * or when the body itself does not claim success. On top of it, listRows and activeStaff take a
 * list out of the accepted body, and write takes a confirmation text. The AcademicApi methods
 * supply the path, body and texts. The readers of loosely typed row values are shared with the
 * page's sections.
 */
#include "shells/staff/data/academic/academic_api.h"

#include <algorithm>

#include "core/api/api_client.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A reply passes when "success" is true or "status" is "success".
bool isOk(const Json& body) {
    if (!body.is_object()) {
        return false;
    }
    // The type is tested before the value is taken, so a text "true" or a number 1 under "success"
    // does not count.
    const Json* success = presentField(body, "success");
    const Json* status = presentField(body, "status");
    return (success && success->is_boolean() && success->get<bool>()) ||
           (status && status->is_string() && status->get<std::string>() == "success");
}

// The refusal's own words: "error", else "message", else "detail", else the fallback.
QString refusalText(const Json& body, const QString& fallback) {
    // The first key found wins: with both "message" and "detail" in the reply, only "message" is
    // used.
    for (const char* key : {"error", "message", "detail"}) {
        if (const Json* value = presentField(body, key)) {
            return jsonValueAsText(*value);
        }
    }
    return fallback;
}

// One request through the shared client, judged by the page's rule: the accepted reply, or the error text (a
// write's failure as TextResult::writeFailure gives it).
QCoro::Task<AcademicResult<Json>> judged(std::shared_ptr<ApiClient> api, QByteArray method, QString path,
                                         std::optional<Json> body, QString fallback) {
    // The parameters are taken by value and so live in the coroutine's frame: path, body and
    // fallback outlast the suspension even when the caller passed temporaries.
    ApiResult<Json> reply;
    if (method == "GET") {
        QCoro::Task<ApiResult<Json>> call = api->get(std::move(path));
        reply = co_await call;
    } else if (method == "POST") {
        // A write without a body sends an empty object.
        QCoro::Task<ApiResult<Json>> call = api->post(std::move(path), RequestBody(body.value_or(Json::object())));
        reply = co_await call;
    } else if (method == "PUT") {
        QCoro::Task<ApiResult<Json>> call = api->put(std::move(path), body.value_or(Json::object()));
        reply = co_await call;
    } else {
        // Anything but GET, POST and PUT ends here as a delete, and its body is not sent. A new
        // method needs its own branch.
        QCoro::Task<ApiResult<Json>> call = api->del(std::move(path));
        reply = co_await call;
    }
    // A write that failed may still have been made, which writeFailure can say in its text; a read
    // has no such doubt.
    if (const ApiError* error = reply.errorIf()) {
        co_return method == "GET" ? AcademicResult<Json>::readFailure(*error)
                                  : AcademicResult<Json>::writeFailure(*error);
    }
    // A request can go through and still be turned down in the body. Refused marks that case apart
    // from a client error.
    if (!isOk(reply.data())) {
        co_return AcademicResult<Json>::error(refusalText(reply.data(), fallback), FailureKind::Refused);
    }
    co_return AcademicResult<Json>::ok(reply.data());
}

// The list under key, else under alternative when key is absent; anything but a list is empty, and items
// that are not objects are dropped.
const Json* listValue(const Json& body, const char* key, const char* alternative) {
    // The result points into body, so body must outlive it. It is null when neither key is found.
    const Json* value = presentField(body, key);
    return value ? value : presentField(body, alternative);
}

// Takes null for a list that was not found. The items are copied, so the rows do not depend on the
// reply.
AcademicRows rowsOf(const Json* list) {
    AcademicRows rows;
    if (list && list->is_array()) {
        for (const Json& item : *list) {
            if (item.is_object()) {
                rows.append(item);
            }
        }
    }
    return rows;
}

// Passes a failure from judged on unchanged, else picks the rows. key and alternative are bare
// pointers read after the suspension, so they must still be valid then, as the string literals
// passed below are.
QCoro::Task<AcademicResult<AcademicRows>> listRows(std::shared_ptr<ApiClient> api, QString path, const char* key,
                                                   const char* alternative, QString fallback) {
    QCoro::Task<AcademicResult<Json>> call = judged(std::move(api), "GET", std::move(path), std::nullopt, fallback);
    const AcademicResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return AcademicResult<AcademicRows>::failureOf(reply);
    }
    co_return AcademicResult<AcademicRows>::ok(rowsOf(listValue(reply.data(), key, alternative)));
}

QCoro::Task<AcademicResult<QList<StaffOption>>> activeStaff(std::shared_ptr<ApiClient> api) {
    QCoro::Task<AcademicResult<Json>> call = judged(std::move(api), "GET", u"/admin/staff/assignment/active-staff"_s,
                                                    std::nullopt, u"Failed to load active staff"_s);
    const AcademicResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return AcademicResult<QList<StaffOption>>::failureOf(reply);
    }
    const Json* list = listValue(reply.data(), "data", "staff");
    // With neither key in the reply, a null Json is read, which gives an empty list and not a
    // failure.
    co_return AcademicResult<QList<StaffOption>>::ok(readStaffOptions(list ? *list : Json()));
}

// A write: the reply's "message" as text, else the default.
QCoro::Task<AcademicResult<QString>> write(std::shared_ptr<ApiClient> api, QByteArray method, QString path,
                                           std::optional<Json> body, QString done, QString fallback) {
    // fallback goes to judged for a refusal without words of its own, while done is kept for an
    // accepted reply without a message.
    QCoro::Task<AcademicResult<Json>> call =
        judged(std::move(api), std::move(method), std::move(path), std::move(body), std::move(fallback));
    const AcademicResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return AcademicResult<QString>::failureOf(reply);
    }
    const Json* message = presentField(reply.data(), "message");
    co_return AcademicResult<QString>::ok(message ? jsonValueAsText(*message) : done);
}

// Wraps a ready text as a task, so that a method which is no coroutine, such as
// updateClassTeacher, can fail without sending a request.
QCoro::Task<AcademicResult<QString>> failed(QString text) {
    co_return AcademicResult<QString>::error(std::move(text));
}

}  // namespace

QString str(const Json& value) {
    return value.is_null() ? QString() : jsonValueAsText(value);
}

// Gives nothing both for a key that is not found and for a value asInt cannot read, so callers
// cannot tell the two apart.
std::optional<qint64> rowInt(const Json& row, std::string_view key) {
    const Json* value = presentField(row, key);
    return value ? asInt(*value) : std::nullopt;
}

QString rowText(const Json& row, std::string_view key) {
    const Json* value = presentField(row, key);
    return value ? str(*value) : QString();
}

QString datePart(const QString& stamp) {
    // Cuts by position and parses nothing: "2024-05-01T08:30:00" gives "2024-05-01".
    return stamp.left(10);
}

QString StaffOption::label() const {
    // The id stands in for an empty code: name "Ann", id 7 and department "Science" give "Ann
    // (Staff ID: 7) - Science".
    const QString code = staffCode.isEmpty() ? QString::number(id) : staffCode;
    QString text = name + u" (Staff ID: "_s + code + u')';
    if (!department.isEmpty()) {
        text += u" - "_s + department;
    }
    return text;
}

QList<StaffOption> readStaffOptions(const Json& items) {
    QList<StaffOption> options;
    if (!items.is_array()) {
        return options;
    }
    for (const Json& item : items) {
        if (!item.is_object()) {
            continue;
        }
        // Assignments are sent by staff id, so an item without one could not be used. A missing
        // name, code or department does not drop the item.
        const std::optional<qint64> id = rowInt(item, "id");
        if (!id) {
            continue;
        }
        // "full_name" is preferred to "name"; "Unknown" is used only when neither is found.
        const Json* name = presentField(item, "full_name");
        if (!name) {
            name = presentField(item, "name");
        }
        options.append({*id, name ? str(*name) : u"Unknown"_s, rowText(item, "staff_id"), rowText(item, "department")});
    }
    // The sort is stable, so names that differ only in case, such as "ann" and "Ann", keep the
    // server's order.
    std::stable_sort(options.begin(), options.end(),
                     [](const StaffOption& a, const StaffOption& b) { return a.name.toLower() < b.name.toLower(); });
    return options;
}

namespace academic_paths {

// Id 12 gives "/admin/class-teachers/12". Updating and removing share this path and differ only in
// the method.
QString classTeacherById(qint64 id) {
    return u"/admin/class-teachers/"_s + QString::number(id);
}

QString subjectTeacherById(qint64 subjectId) {
    return u"/results/admin/subjects/"_s + QString::number(subjectId) + u"/teacher"_s;
}

// The teacher goes into the query because judged sends no body with a delete.
QString removeSupervisor(qint64 teacherId) {
    return u"/admin/lesson-plans/assign-supervisor?teacher_id="_s + QString::number(teacherId);
}

}  // namespace academic_paths

AcademicApi::AcademicApi(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QCoro::Task<AcademicResult<AcademicRows>> AcademicApi::listClassTeachers() const {
    // The rows are looked for under "class_teachers" first and then under "data"; the other row
    // lists pair their own key with "data" in the same way.
    return listRows(m_api, u"/admin/class-teachers/"_s, "class_teachers", "data", u"Failed to load class teachers"_s);
}

QCoro::Task<AcademicResult<QList<StaffOption>>> AcademicApi::listActiveStaff() const {
    return activeStaff(m_api);
}

QCoro::Task<AcademicResult<AcademicRows>> AcademicApi::listSubjectTeachers() const {
    return listRows(m_api, u"/results/admin/subject-teachers"_s, "subjects", "data", u"Failed to load subjects"_s);
}

QCoro::Task<AcademicResult<AcademicRows>> AcademicApi::listSupervisorAssignments() const {
    return listRows(m_api, u"/admin/lesson-plans/assignments"_s, "assignments", "data",
                    u"Failed to load supervisor assignments"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::assignClassTeacher(QString className, qint64 staffId) const {
    return write(m_api, "POST", u"/admin/class-teachers/"_s,
                 Json{{"class_name", className.toStdString()}, {"staff_id", staffId}}, u"Assigned."_s,
                 u"Failed to assign class teacher"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::updateClassTeacher(qint64 assignmentId,
                                                                     std::optional<QString> className,
                                                                     std::optional<qint64> staffId) const {
    // Tested before anything is built, since an empty body would otherwise go out as a PUT.
    if (!className && !staffId) {
        return failed(u"No changes to save."_s);
    }
    Json body = Json::object();
    // A key is set for each argument that is given: staff 5 alone sends {"staff_id": 5}. An empty
    // class name still counts as given.
    if (className) {
        body["class_name"] = className->toStdString();
    }
    if (staffId) {
        body["staff_id"] = *staffId;
    }
    return write(m_api, "PUT", academic_paths::classTeacherById(assignmentId), std::move(body), u"Updated."_s,
                 u"Failed to update class teacher"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::removeClassTeacher(qint64 assignmentId) const {
    return write(m_api, "DELETE", academic_paths::classTeacherById(assignmentId), std::nullopt, u"Removed."_s,
                 u"Failed to remove class teacher"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::assignSubjectTeacher(qint64 subjectId, qint64 staffId) const {
    // The subject is named by the path, so the body needs only the staff id.
    return write(m_api, "PUT", academic_paths::subjectTeacherById(subjectId), Json{{"staff_id", staffId}},
                 u"Assigned."_s, u"Failed to assign teacher"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::removeSubjectTeacher(qint64 subjectId) const {
    return write(m_api, "DELETE", academic_paths::subjectTeacherById(subjectId), std::nullopt, u"Removed."_s,
                 u"Failed to remove teacher"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::assignSupervisor(qint64 teacherId, qint64 supervisorId) const {
    return write(m_api, "POST", u"/admin/lesson-plans/assign-supervisor"_s,
                 Json{{"teacher_id", teacherId}, {"supervisor_id", supervisorId}}, u"Assigned."_s,
                 u"Failed to assign supervisor"_s);
}

QCoro::Task<AcademicResult<QString>> AcademicApi::removeSupervisor(qint64 teacherId) const {
    return write(m_api, "DELETE", academic_paths::removeSupervisor(teacherId), std::nullopt, u"Removed."_s,
                 u"Failed to remove supervisor"_s);
}

}  // namespace zorvi
