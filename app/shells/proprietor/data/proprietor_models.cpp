/*
 * Turns the JSON replies of the proprietor's reports into plain records and offers the small value
 * readers that the inventory code shares. Each fromJson asks for its keys through textAt,
 * integerAt and realAt, which look the key up with field and convert what is found. Nested lists
 * go through readList, which calls the element type's fromJson in turn. Reading is forgiving: a
 * missing section or list leaves its part of the record blank, zero or empty, and a list element
 * that throws is dropped.
 */
#include "shells/proprietor/data/proprietor_models.h"

#include <QRegularExpression>
#include <exception>
#include <nlohmann/json.hpp>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

namespace {

// The list's object elements read by T::fromJson, in order; anything else, or an element whose reading
// throws, is skipped.
template <typename T, typename Read>
QList<T> readList(const Json* value, Read read) {
    QList<T> records;
    if (!value || !value->is_array()) {
        return records;
    }
    for (const Json& item : *value) {
        if (!item.is_object()) {
            continue;
        }
        try {
            records.append(read(item));
        } catch (const std::exception&) {
            // A bad element is left out; the rest of the list stands.
        }
    }
    return records;
}

// The common case: looks the list up by key and reads its elements with T::fromJson. The overload
// above is called directly when an element needs more than its own JSON, as documents do.
template <typename T>
QList<T> readList(const Json& object, const char* key) {
    return readList<T>(field(object, key), [](const Json& item) { return T::fromJson(item); });
}

// A single static object, so that objectAt can return a reference to it that outlives the call.
const Json& emptyObject() {
    static const Json kEmpty = Json::object();
    return kEmpty;
}

// The value when it is an object, else an empty one (whose keys all read as missing).
const Json& objectAt(const Json& object, const char* key) {
    const Json* value = field(object, key);
    return value && value->is_object() ? *value : emptyObject();
}

QString textAt(const Json& object, const char* key) {
    return readText(field(object, key));
}

qint64 integerAt(const Json& object, const char* key) {
    return integerOrZero(field(object, key));
}

double realAt(const Json& object, const char* key) {
    return readReal(field(object, key));
}

}  // namespace

// Callers take a null pointer to mean that the key is missing or null, and test it before looking
// at the type.
const Json* field(const Json& object, const char* key) {
    return presentField(object, key);
}

QString readText(const Json* value) {
    // The null test matters for values that did not come through field, such as list elements
    // passed in directly.
    return value && !value->is_null() ? jsonValueAsText(*value) : QString();
}

std::optional<QString> readOptionalText(const Json* value) {
    QString text = readText(value);
    // Missing, null and empty text all become none, so a caller that gets a value can show it
    // without a further test.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

double readReal(const Json* value) {
    if (!value) {
        return 0;
    }
    // Numbers and numeric text are accepted; a boolean, list or object falls through to 0.
    if (value->is_number()) {
        return value->get<double>();
    }
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).remove(u',').trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

QString shortDate(const QString& text) {
    static const QRegularExpression kIsoDate(u"^\\d{4}-\\d{2}-\\d{2}"_s);
    // Only the shape of the first ten characters is tested, not whether the date exists.
    // "2026-03-05T14:07:00" becomes "2026-03-05", while "5 March 2026" is returned whole. The date
    // is cut as written, with no time zone conversion.
    return kIsoDate.match(text).hasMatch() ? text.left(10) : text;
}

AttendanceSnapshot AttendanceSnapshot::fromJson(const Json& json) {
    // The braces fill the struct by position, here and in the readers below, so the order must
    // follow the declaration. Two swapped counts would still compile.
    return {integerAt(json, "total_students"), integerAt(json, "marked"), integerAt(json, "present"),
            integerAt(json, "late"), integerAt(json, "absent")};
}

FeeSnapshot FeeSnapshot::fromJson(const Json& json) {
    return {realAt(json, "expected"), realAt(json, "collected"), realAt(json, "outstanding"),
            realAt(json, "collected_percent")};
}

LastAnnouncement LastAnnouncement::fromJson(const Json& json) {
    return {textAt(json, "title"), shortDate(textAt(json, "created_at"))};
}

AttentionItem AttentionItem::fromJson(const Json& json) {
    return {textAt(json, "kind"), textAt(json, "label"), textAt(json, "detail")};
}

ProprietorDashboard ProprietorDashboard::fromJson(const Json& json) {
    ProprietorDashboard dashboard;
    dashboard.term = textAt(json, "term");
    dashboard.session = textAt(json, "session");
    // A missing or mistyped section is read as an empty object, so its figures take their
    // missing-key values and the rest of the dashboard still loads.
    dashboard.attendance = AttendanceSnapshot::fromJson(objectAt(json, "attendance"));
    dashboard.fees = FeeSnapshot::fromJson(objectAt(json, "fees"));
    dashboard.enrolmentTotal = integerAt(objectAt(json, "enrolment"), "total");
    dashboard.staffTotal = integerAt(objectAt(json, "staff"), "total");
    dashboard.attention = readList<AttentionItem>(json, "attention");
    // Not read through objectAt, because an empty object would produce a blank announcement; this
    // way the field is left as it was when there is none.
    if (const Json* last = field(json, "last_announcement"); last && last->is_object()) {
        dashboard.lastAnnouncement = LastAnnouncement::fromJson(*last);
    }
    return dashboard;
}

ReportStatus ReportStatus::fromJson(const Json& json) {
    return {textAt(json, "class_name"), integerAt(json, "draft"), integerAt(json, "approved")};
}

SubmissionStatus SubmissionStatus::fromJson(const Json& json) {
    return {textAt(json, "class_name"), integerAt(json, "expected"), integerAt(json, "entered")};
}

ResultsSummary ResultsSummary::fromJson(const Json& json) {
    // Each list is read on its own, so a bad element in one does not affect the other.
    return {textAt(json, "term"), textAt(json, "session"), readList<SubmissionStatus>(json, "submission"),
            readList<ReportStatus>(json, "report_status")};
}

ClassAttendance ClassAttendance::fromJson(const Json& json) {
    return {textAt(json, "class_name"), integerAt(json, "total"),  integerAt(json, "present"),
            integerAt(json, "late"),    integerAt(json, "absent"), realAt(json, "percent")};
}

AttendanceSummary AttendanceSummary::fromJson(const Json& json) {
    return {textAt(json, "week_start"), readList<ClassAttendance>(json, "by_class")};
}

ClassCount ClassCount::fromJson(const Json& json) {
    return {textAt(json, "class_name"), integerAt(json, "count")};
}

EnrolmentPerson EnrolmentPerson::fromJson(const Json& json) {
    // "updated_at" stands in only for a null or missing "created_at", not for an empty one.
    const Json* date = field(json, "created_at");
    if (!date) {
        date = field(json, "updated_at");
    }
    // With neither date present the pointer is null, and readText and shortDate pass that on as
    // empty text.
    return {integerAt(json, "id"), textAt(json, "name"), textAt(json, "class_name"),
            readOptionalText(field(json, "admission_number")), shortDate(readText(date))};
}

EnrolmentData EnrolmentData::fromJson(const Json& json) {
    return {readList<ClassCount>(json, "by_class"), readList<EnrolmentPerson>(json, "new_joiners"),
            readList<EnrolmentPerson>(json, "leavers")};
}

ClassRankingRow ClassRankingRow::fromJson(const Json& json) {
    return {integerAt(json, "rank"),       integerAt(json, "student_id"),   textAt(json, "student_name"),
            realAt(json, "average_score"), integerAt(json, "num_subjects"), textAt(json, "grade"),
            textAt(json, "remark")};
}

ClassPerformance ClassPerformance::fromJson(const Json& reply) {
    const Json* data = field(reply, "data");
    // Accepts the figures either wrapped in "data" or at the top level of the reply. If "data" is
    // absent or not an object, the reply itself is read, and the keys it lacks read as missing.
    const Json& json = data && data->is_object() ? *data : reply;
    return {textAt(json, "class_name"),
            textAt(json, "term"),
            textAt(json, "session"),
            integerAt(json, "total_students"),
            realAt(json, "highest_average"),
            textAt(json, "highest_student"),
            realAt(json, "lowest_average"),
            realAt(json, "class_average"),
            readList<ClassRankingRow>(json, "ranking")};
}

ClassCollection ClassCollection::fromJson(const Json& json) {
    return {textAt(json, "class_name"), realAt(json, "expected"), realAt(json, "collected"), realAt(json, "percent")};
}

OutstandingStudent OutstandingStudent::fromJson(const Json& json) {
    return {integerAt(json, "student_id"), textAt(json, "name"),      textAt(json, "class_name"),
            realAt(json, "expected"),      realAt(json, "collected"), realAt(json, "balance")};
}

MethodTotal MethodTotal::fromJson(const Json& json) {
    return {textAt(json, "method"), integerAt(json, "count"), realAt(json, "total")};
}

RecentPayment RecentPayment::fromJson(const Json& json) {
    // Method and purpose stay optional so that a payment without them can be told from one that
    // has them; the other texts are simply empty when missing.
    return {integerAt(json, "id"),
            textAt(json, "student_name"),
            textAt(json, "class_name"),
            realAt(json, "amount_paid"),
            shortDate(textAt(json, "payment_date")),
            readOptionalText(field(json, "payment_method")),
            readOptionalText(field(json, "payment_purpose"))};
}

FeesSummary FeesSummary::fromJson(const Json& json) {
    return {textAt(json, "term"),
            textAt(json, "session"),
            readList<ClassCollection>(json, "by_class"),
            readList<OutstandingStudent>(json, "top_outstanding"),
            readList<MethodTotal>(json, "by_method"),
            readList<RecentPayment>(json, "recent_payments")};
}

StatementItem StatementItem::fromJson(const Json& json) {
    return {textAt(json, "name"), textAt(json, "kind"), integerAt(json, "size"), textAt(json, "size_formatted")};
}

QList<StatementItem> StatementItem::listFrom(const Json& reply) {
    return readList<StatementItem>(reply, "statements");
}

ProprietorDocument ProprietorDocument::fromJson(const Json& json, const QString& audience) {
    return {textAt(json, "name"), audience};
}

// The audience is the key that a list stands under and not part of a document, so it is handed to
// each one as it is read. {"public": [a, b], "staff": [c]} gives a and b as public, then c as
// staff.
QList<ProprietorDocument> ProprietorDocument::listFrom(const Json& reply) {
    QList<ProprietorDocument> documents;
    const Json* audiences = field(reply, "audiences");
    if (!audiences || !audiences->is_object()) {
        return documents;
    }
    // The JSON type keeps keys in the reply's order, so the audiences come out in that order too;
    // documentGroups depends on it for audiences it has no fixed place for.
    for (auto it = audiences->begin(); it != audiences->end(); ++it) {
        const QString audience = QString::fromStdString(it.key());
        // The lambda may capture the audience by reference because readList calls it only before
        // returning. An audience whose value is not a list adds no documents.
        documents.append(readList<ProprietorDocument>(
            &it.value(), [&audience](const Json& item) { return ProprietorDocument::fromJson(item, audience); }));
    }
    return documents;
}

}  // namespace zorvi::proprietor
