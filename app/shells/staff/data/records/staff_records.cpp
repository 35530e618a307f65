/*
 * Turns staff records and the staff form into each other's terms, and holds the list the Staff tab
 * shows. Create and update bodies walk the same key list, so both follow form order and both drop
 * the role title for users who may not set it. The controller fetches the whole list once and
 * stores it; the chosen view is applied on each read of the shown list, so switching views needs
 * no new request.
 */
#include "shells/staff/data/records/staff_records.h"

#include "shells/staff/data/records/record_options.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order matters: the JSON bodies add their keys by walking this list.
const QStringList& staffFieldKeys() {
    static const QStringList keys{u"full_name"_s,     u"phone_number"_s, u"staff_id"_s,         u"email"_s,
                                  u"department"_s,    u"role_title"_s,   u"leadership_cadre"_s, u"employment_status"_s,
                                  u"qualification"_s, u"salary_grade"_s, u"date_joined"_s,      u"date_of_birth"_s};
    return keys;
}

bool isStaffDateKey(const QString& key) {
    return key == u"date_joined"_s || key == u"date_of_birth"_s;
}

// Reads the record in the same form that staffChanges compares against, so a date stored with a
// time after it is weighed by its date part alone.
QString staffFieldValue(const Json& record, const QString& key) {
    const Json& value = recordValue(record, key.toStdString());
    return isStaffDateKey(key) ? recordDate(value) : recordText(value);
}

namespace {

// Both bodies ask this before adding a key. Without the right to set it, "role_title" is left out
// altogether rather than sent empty; the other keys pass.
bool staffKeySent(const QString& key, bool canSetRoleTitle) {
    return canSetRoleTitle || key != u"role_title"_s;
}

}  // namespace

Json staffCreateBody(const StaffFields& fields, bool canSetRoleTitle) {
    Json body = Json::object();
    for (const QString& key : staffFieldKeys()) {
        // A key missing from the map reads as an empty string, and trimming comes before the test,
        // so a text of blanks is left out just like an untouched field.
        const QString text = fields.texts.value(key).trimmed();
        if (!text.isEmpty() && staffKeySent(key, canSetRoleTitle)) {
            body[key.toStdString()] = text.toStdString();
        }
    }
    if (!fields.gender.isEmpty()) {
        body["gender"] = fields.gender.toStdString();
    }
    return body;
}

Json staffChanges(const Json& record, const StaffFields& fields, bool canSetRoleTitle) {
    Json body = Json::object();
    for (const QString& key : staffFieldKeys()) {
        if (staffKeySent(key, canSetRoleTitle)) {
            const std::string name = key.toStdString();
            putChanged(body, name.c_str(), fields.texts.value(key).trimmed(), staffFieldValue(record, key));
        }
    }
    putChanged(body, "gender", fields.gender, recordText(recordValue(record, "gender")));
    // The switch and the record are compared as booleans, so the key appears just on a real
    // change: an active record with the switch off sends 0, with the switch on nothing.
    if (fields.active != recordIsActive(recordValue(record, "active_status"))) {
        body["active_status"] = fields.active ? 1 : 0;
    }
    return body;
}

QList<Json> staffInView(const QList<Json>& rows, StaffView view) {
    if (view == StaffView::all) {
        return rows;
    }
    QList<Json> shown;
    for (const Json& r : rows) {
        // For the inactive view the right side is false, so the rows kept are those that do not
        // read as active; one comparison serves both views.
        if (recordIsActive(recordValue(r, "active_status")) == (view == StaffView::active)) {
            shown.append(r);
        }
    }
    return shown;
}

// Three rows with one inactive give "2 active of 3"; the total ignores the view chosen.
QString staffCountText(const QList<Json>& rows) {
    return QString::number(staffInView(rows, StaffView::active).size()) + u" active of "_s +
           QString::number(rows.size());
}

bool staffMatches(const Json& record, const QString& search) {
    return recordMatchesAny(record, search, {"full_name", "staff_id", "department", "role_title"});
}

QString staffRowSubtitle(const Json& record) {
    const auto part = [&record](std::string_view key) { return recordText(recordValue(record, key)); };
    return joinRecordParts({part("staff_id"), part("department"), part("role_title"), part("phone_number")});
}

// The twelve form keys plus "id", "gender" and "active_status", in an order of their own. The list
// is written out by hand, so a key added to staffFieldKeys() does not appear here by itself.
QStringList staffExportHeader() {
    return {u"id"_s,
            u"staff_id"_s,
            u"full_name"_s,
            u"phone_number"_s,
            u"email"_s,
            u"gender"_s,
            u"department"_s,
            u"role_title"_s,
            u"leadership_cadre"_s,
            u"employment_status"_s,
            u"qualification"_s,
            u"date_joined"_s,
            u"salary_grade"_s,
            u"date_of_birth"_s,
            u"active_status"_s};
}

StaffRecordsController::StaffRecordsController(std::shared_ptr<const SchoolRecordsApi> api, QObject* parent)
    : RecordsTabController(std::move(api), parent) {}

void StaffRecordsController::setView(StaffView view) {
    m_view = view;
    Q_EMIT changed();
}

QCoro::Task<RecordResult<RecordRows>> StaffRecordsController::fetchMain() {
    return api().staff();
}

void StaffRecordsController::applyMain(RecordRows rows) {
    m_rows = std::move(rows);
}

}  // namespace zorvi
