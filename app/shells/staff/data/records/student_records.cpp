/*
 * Builds the bodies of the student forms, works out class choices from the school's ladder, and
 * keeps the active, inactive and parents lists of the Students tab. The active list comes through
 * the main fetch; parents, and the inactive list when its view is open, come through the second
 * one. Opening the inactive view also fetches its list directly. Fetches outlive a single call, so
 * a coroutine checks that the controller still exists before it touches members after a wait.
 */
#include "shells/staff/data/records/student_records.h"

#include <QPointer>

#include "shells/staff/data/records/record_options.h"

namespace zorvi {

using namespace Qt::StringLiterals;

Json studentCreateBody(const StudentFields& fields) {
    Json body = Json::object();
    body["name"] = fields.name.trimmed().toStdString();
    body["class_name"] = fields.className.toStdString();
    if (const QString date = fields.dateOfBirth.trimmed(); !date.isEmpty()) {
        body["date_of_birth"] = date.toStdString();
    }
    if (const QString number = fields.admissionNumber.trimmed(); !number.isEmpty()) {
        body["admission_number"] = number.toStdString();
    }
    if (!fields.gender.isEmpty()) {
        body["gender"] = fields.gender.toStdString();
    }
    // Tests whether a parent was chosen, not the number itself, so an id of 0 would be sent too.
    if (fields.parentId) {
        body["parent_id"] = *fields.parentId;
    }
    return body;
}

// The parent has no place here: parentId goes out with a create and is ignored by an update. Typed
// fields are trimmed before the comparison, so added blanks at the ends do not count as a change.
Json studentChanges(const Json& record, const StudentFields& fields) {
    Json body = Json::object();
    putChanged(body, "name", fields.name.trimmed(), recordText(recordValue(record, "name")));
    putChanged(body, "class_name", fields.className, recordText(recordValue(record, "class_name")));
    putChanged(body, "date_of_birth", fields.dateOfBirth.trimmed(), recordDate(recordValue(record, "date_of_birth")));
    putChanged(body, "admission_number", fields.admissionNumber.trimmed(),
               recordText(recordValue(record, "admission_number")));
    putChanged(body, "gender", fields.gender, recordText(recordValue(record, "gender")));
    return body;
}

std::optional<QString> nextClassAfter(const QString& className) {
    const QStringList& ladder = schoolClasses();
    const qsizetype at = ladder.indexOf(className);
    // The test for a negative index must stay: an unknown class gives -1, and -1 + 1 would pick
    // the first class of the ladder. The second test stops at the last class, which has no
    // successor.
    if (at < 0 || at + 1 >= ladder.size()) {
        return std::nullopt;
    }
    return ladder[at + 1];
}

// Lower classes stay in the list as well as higher ones. A class that is not on the ladder removes
// nothing, so the full ladder comes back.
QStringList promotionClasses(const QString& ownClass) {
    QStringList classes = schoolClasses();
    classes.removeAll(ownClass);
    return classes;
}

QStringList updateClassItems(const Json& record) {
    const QString own = recordText(recordValue(record, "class_name"));
    QStringList items = schoolClasses();
    // A record may hold a class the ladder lacks; putting it first lets the form offer the present
    // value. An empty class adds no item.
    if (!own.isEmpty() && !items.contains(own)) {
        items.prepend(own);
    }
    return items;
}

// An absent filter means every student, while a filter holding an empty string is still a filter
// and is compared like any other class.
QList<Json> studentsInClass(const QList<Json>& students, const std::optional<QString>& filter) {
    if (!filter) {
        return students;
    }
    QList<Json> shown;
    for (const Json& s : students) {
        if (recordText(recordValue(s, "class_name")) == *filter) {
            shown.append(s);
        }
    }
    return shown;
}

bool studentMatches(const Json& student, const QString& search) {
    return recordMatchesAny(student, search, {"name", "class_name", "admission_number"});
}

QString studentRowSubtitle(const Json& student) {
    const auto part = [&student](std::string_view key) { return recordText(recordValue(student, key), u"N/A"_s); };
    return part("class_name") + u"  •  Adm: "_s + part("admission_number") + u"  •  "_s + part("gender");
}

QStringList studentExportHeader() {
    return {u"id"_s, u"name"_s, u"class_name"_s, u"admission_number"_s, u"gender"_s, u"date_of_birth"_s, u"status"_s};
}

QString studentExportName(bool inactive) {
    return u"students_"_s + (inactive ? u"inactive"_s : u"active"_s) + u".csv"_s;
}

StudentRecordsController::StudentRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent)
    : RecordsTabController(std::move(api), parent) {}

QList<Json> StudentRecordsController::shownList() const {
    return studentsInClass(m_inactiveView ? m_inactive : m_active, m_classFilter);
}

QStringList StudentRecordsController::classChoices() const {
    // The qualifier is needed because this method's name hides the free function. The choices come
    // from the active list even while the inactive view is shown.
    return zorvi::classChoices(m_active);
}

std::optional<QString> StudentRecordsController::validClass(const std::optional<QString>& className) const {
    if (className && classChoices().contains(*className)) {
        return className;
    }
    return std::nullopt;
}

void StudentRecordsController::setClassFilter(std::optional<QString> className) {
    m_classFilter = std::move(className);
    Q_EMIT changed();
}

// Listeners hear of the switch first and can show the inactive list from an earlier load while the
// new one is on its way; a second signal follows the reply.
QCoro::Task<> StudentRecordsController::setInactiveView(bool inactive) {
    QPointer<StudentRecordsController> self(this);
    m_inactiveView = inactive;
    Q_EMIT changed();
    if (!inactive) {
        co_return;
    }
    QCoro::Task<RecordResult<RecordRows>> fetching = api().students(true);
    RecordResult<RecordRows> list = co_await fetching;
    // The controller may have been destroyed during the wait, so this check must come before any
    // member is used.
    if (!self) {
        co_return;
    }
    // A failed fetch sets the flag and reports the failure but leaves the earlier inactive list in
    // place.
    m_inactiveFailed = !list.isOk();
    if (list.isOk()) {
        m_inactive = std::move(list).data();
    } else {
        reportFailure(list.failure());
    }
    Q_EMIT changed();
}

QCoro::Task<RecordResult<RecordRows>> StudentRecordsController::fetchMain() {
    return api().students(false);
}

// Collects the replies without changing the lists, and returns a function that stores them in one
// go. Holding its own share of the API lets the coroutine go on with its requests if the
// controller goes away.
QCoro::Task<std::function<void()>> StudentRecordsController::fetchRest() {
    QPointer<StudentRecordsController> self(this);
    const std::shared_ptr<const SchoolRecordsApi> api = sharedApi();
    QCoro::Task<RecordResult<RecordRows>> fetchingParents = api->parentsForStudents();
    auto parents = std::make_shared<RecordResult<RecordRows>>(co_await fetchingParents);
    // The inactive list only for the view that shows it, as the view stands once the parents are in.
    std::shared_ptr<RecordResult<RecordRows>> inactive;
    // The pointer is tested first because reading m_inactiveView needs a living controller. When
    // the view is not inactive, the result stays null, which means "not asked".
    if (self && m_inactiveView) {
        QCoro::Task<RecordResult<RecordRows>> fetchingInactive = api->students(true);
        inactive = std::make_shared<RecordResult<RecordRows>>(co_await fetchingInactive);
    }
    // The replies are held by shared pointers so the function can be copied cheaply. It also holds
    // a plain this, so it may run only while the controller exists.
    co_return [this, parents, inactive] {
        m_parentsFailed = !parents->isOk();
        if (parents->isOk()) {
            m_parents = parents->data();
        }
        // A list that was not asked for counts as no failure: the flag is cleared and the stored
        // inactive list stays as it was.
        m_inactiveFailed = inactive && !inactive->isOk();
        if (inactive && inactive->isOk()) {
            m_inactive = inactive->data();
        }
    };
}

void StudentRecordsController::applyMain(RecordRows rows) {
    m_active = std::move(rows);
}

}  // namespace zorvi
