/*
 * Describes the reference-data requests of the staff workspace as data: each method pairs a
 * StaffCall with a reader and hands both to run, which sends them through the shared client. No
 * call here names a method, so all go out as GET. The reader sees a reply only after it has passed
 * the call's envelope; a refusal or transport error reaches the caller without it.
 */
#include "shells/staff/data/staff_repository.h"

#include "core/api/endpoints.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

StaffRepository::StaffRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QCoro::Task<ApiResult<Json>> StaffRepository::fetchSettings() const {
    return run<Json>({.path = u"/results/admin/settings/all"_s,
                      .envelope = Envelope::Success,
                      .fallback = u"Could not load settings."_s},
                     [](const Json& body) {
                         const Json* settings = presentField(body, "settings");
                         return settings && settings->is_object() ? *settings : Json::object();
                     });
}

QCoro::Task<ApiResult<QStringList>> StaffRepository::listClasses() const {
    return run(
        {.path = u"/attendance/classes"_s, .envelope = Envelope::Success, .fallback = u"Could not load classes."_s},
        textsAt("classes"));
}

QCoro::Task<ApiResult<QList<Subject>>> StaffRepository::listSubjects() const {
    // The default envelope refuses nothing after the client's own check, so this call needs no
    // fallback text.
    return run({.path = u"/results/admin/subjects"_s}, recordsAt<Subject>("subjects"));
}

QCoro::Task<ApiResult<QList<ClassStudent>>> StaffRepository::listClassStudents(QString className) const {
    // This is no coroutine: className is gone once the task is returned, so the reader keeps its
    // own copy for when the reply arrives.
    return run<QList<ClassStudent>>({.path = Endpoints::attendanceStudents(className),
                                     .envelope = Envelope::Success,
                                     .fallback = u"Could not load students."_s},
                                    [className](const Json& body) {
                                        // Each item comes by value, so the class is written into a
                                        // copy before fromJson reads it.
                                        return recordsUnder<ClassStudent>(body, "students", [&](Json item) {
                                            item["class_name"] = className.toStdString();
                                            return ClassStudent::fromJson(item);
                                        });
                                    });
}

QCoro::Task<ApiResult<QList<MyClassTeacher>>> StaffRepository::listMyClassTeachers() const {
    return run({.path = u"/attendance/my-classes"_s,
                .envelope = Envelope::Status,
                .fallback = u"Could not load class teachers."_s},
               recordsAt<MyClassTeacher>("class_teachers"));
}

}  // namespace zorvi
