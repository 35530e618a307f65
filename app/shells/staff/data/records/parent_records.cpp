/*
 * Holds the rules for parents and their links to students (form bodies, searches, labels and
 * export columns) and the controller that keeps the loaded lists. The controller takes the parents
 * through fetchMain and applyMain, and the links and students through fetchRest, which returns a
 * function that stores both. The class filter is kept as chosen but checked against the current
 * links whenever it is read, so new links need no step to reset it.
 */
#include "shells/staff/data/records/parent_records.h"

#include "shells/staff/data/records/record_options.h"

namespace zorvi {

using namespace Qt::StringLiterals;

Json parentCreateBody(const QString& name, const QString& phone, const QString& dateOfBirth) {
    Json body = Json::object();
    // Name and phone are put in even when empty; only the date is left out when blank. Checking
    // for required fields is up to the caller.
    body["name"] = name.trimmed().toStdString();
    body["phone_number"] = phone.trimmed().toStdString();
    if (const QString date = dateOfBirth.trimmed(); !date.isEmpty()) {
        body["date_of_birth"] = date.toStdString();
    }
    return body;
}

// Both sides must be in the same form, or an untouched field would count as changed. For the date,
// recordDate cuts the stored value to ten characters, so "2001-05-04T00:00:00" equals a typed
// "2001-05-04". An empty object as the result means there is nothing to send.
Json parentChanges(const Json& record, const QString& name, const QString& phone, const QString& dateOfBirth) {
    Json body = Json::object();
    putChanged(body, "name", name.trimmed(), recordText(recordValue(record, "name")));
    putChanged(body, "phone_number", phone.trimmed(), recordText(recordValue(record, "phone_number")));
    putChanged(body, "date_of_birth", dateOfBirth.trimmed(), recordDate(recordValue(record, "date_of_birth")));
    return body;
}

// The search must arrive trimmed and lower-cased, since only the record's side is lower-cased
// during the comparison.
bool parentMatches(const Json& record, const QString& search) {
    return recordMatchesAny(record, search, {"name", "phone_number"});
}

QStringList parentExportHeader() {
    return {u"id"_s, u"name"_s, u"phone_number"_s, u"date_of_birth"_s};
}

QString linkParentName(const Json& link) {
    return recordText(recordValue(link, "parent_name"), u"Unknown parent"_s);
}

QString linkStudentName(const Json& link) {
    return recordText(recordValue(link, "student_name"), u"Unknown student"_s);
}

QString linkRowSubtitle(const Json& link) {
    return u"Class: "_s + recordText(recordValue(link, "student_class"), u"N/A"_s) + u"  •  "_s +
           recordText(recordValue(link, "parent_phone"));
}

bool linkMatches(const Json& link, const QString& search) {
    return recordMatchesAny(link, search, {"parent_name", "student_name", "student_class"});
}

// Rows written under this header must give their values in the same order.
QStringList linkExportHeader() {
    return {u"link_id"_s,    u"parent_id"_s,    u"parent_name"_s,   u"parent_phone"_s,
            u"student_id"_s, u"student_name"_s, u"student_class"_s, u"student_admission"_s};
}

ParentRecordsController::ParentRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent)
    : RecordsTabController(std::move(api), parent) {}

QStringList ParentRecordsController::linkClassChoices() const {
    return classChoices(m_links, "student_class");
}

std::optional<QString> ParentRecordsController::linkFilter() const {
    // A stored class that no link has any more counts as no filter but is not erased: if 5B
    // vanishes on one reload and returns on the next, the filter on 5B applies again.
    return m_linkFilter && linkClassChoices().contains(*m_linkFilter) ? m_linkFilter : std::nullopt;
}

void ParentRecordsController::setLinkFilter(std::optional<QString> className) {
    m_linkFilter = std::move(className);
    Q_EMIT changed();
}

QList<Json> ParentRecordsController::shownLinks() const {
    // Reads the checked filter, not m_linkFilter: a class that is gone then shows all links
    // instead of an empty list.
    const std::optional<QString> filter = linkFilter();
    if (!filter) {
        return m_links;
    }
    QList<Json> shown;
    for (const Json& link : m_links) {
        // classOf also supplies the "No class" text, so that choice finds the links without a
        // class.
        if (classOf(link, "student_class") == *filter) {
            shown.append(link);
        }
    }
    return shown;
}

QCoro::Task<RecordResult<RecordRows>> ParentRecordsController::fetchMain() {
    return api().parents();
}

QCoro::Task<std::function<void()>> ParentRecordsController::fetchRest() {
    // The local shared pointer keeps the API alive while this coroutine is suspended.
    const std::shared_ptr<const SchoolRecordsApi> api = sharedApi();
    QCoro::Task<RecordResult<RecordRows>> fetchingLinks = api->links();
    auto links = std::make_shared<RecordResult<RecordRows>>(co_await fetchingLinks);
    // Requested only once the links have arrived, so the two requests do not overlap. A failure of
    // the links does not stop this one.
    QCoro::Task<RecordResult<RecordRows>> fetchingStudents = api->students(false);
    auto students = std::make_shared<RecordResult<RecordRows>>(co_await fetchingStudents);
    // No member changes until the caller runs this function, so both lists and their flags change
    // together. A failed list sets its flag and keeps the rows of the last good load. The results
    // sit behind shared pointers, so copying the function does not copy the rows.
    co_return [this, links, students] {
        m_linksFailed = !links->isOk();
        if (links->isOk()) {
            m_links = links->data();
        }
        m_studentsFailed = !students->isOk();
        if (students->isOk()) {
            m_students = students->data();
        }
    };
}

void ParentRecordsController::applyMain(RecordRows rows) {
    m_parents = std::move(rows);
}

}  // namespace zorvi
