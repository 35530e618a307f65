/*
 * Turns decoded reply objects into the parent workspace's value records. Each reader picks its
 * fields through a few small helpers that try the given keys in order, and the first one present
 * and not null decides, even when its value turns out to be unusable. An unreadable amount or
 * score becomes 0 and a missing text becomes empty or none, so a caller can't tell a missing score
 * from a real 0. The records are filled by position, so the arguments must keep the order of the
 * struct's fields: two swapped doubles or texts would still compile.
 */
#include "shells/parent/data/parent_models.h"

#include <QRegularExpression>
#include <QStringList>
#include <initializer_list>
#include <string_view>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

using Keys = std::initializer_list<std::string_view>;

// The value of the first key that is present and not null.
const Json* firstPresent(const Json& json, Keys keys) {
    // The order of the keys is their priority. The pointer that comes back points into json, so it
    // must not outlive that object.
    for (const std::string_view key : keys) {
        if (const Json* value = presentField(json, key)) {
            return value;
        }
    }
    return nullptr;
}

// An empty text counts as present: with "name" set to "" and "student_name" set to "Ada", the
// result is "".
QString textOrEmpty(const Json& json, Keys keys) {
    const Json* value = firstPresent(json, keys);
    return value ? jsonValueAsText(*value) : QString();
}

// Absent for a missing or null key and for an empty text.
std::optional<QString> optionalText(const Json& json, std::string_view key) {
    std::optional<QString> text = optionalFieldText(json, key);
    // Nothing is trimmed here, so a text of blanks alone is still a value.
    if (text && text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

qint64 integerOf(const Json& json, Keys keys) {
    return integerOrZero(firstPresent(json, keys));
}

// A number as it is; a text without its thousands commas ("1,250.50" gives 1250.5); anything else 0.
double realOf(const Json& json, Keys keys) {
    const Json* value = firstPresent(json, keys);
    if (!value) {
        return 0;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    // Every comma goes before the parse, so a comma can only group digits and never marks the
    // decimals. Booleans, arrays and objects fall through to the 0 at the end.
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).remove(u',').trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

// The number under key cut toward zero, none when absent or null; any other value fails the record.
std::optional<qint64> requiredNumberOrNone(const Json& json, std::string_view key) {
    // Stricter than integerOf: the text "12" throws here, while an absent or null key is an
    // ordinary none.
    const Json* value = presentField(json, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        throw ParentParseError("A class teacher's \"" + std::string(key) + "\" is not a number.");
    }
    return truncatedJsonNumber(*value);
}

// A character outside the basic plane takes two UTF-16 units, and cutting after the first would
// leave half a character, so both are kept. The result can be longer than one letter, since
// upper-casing "ß" gives "SS".
QString firstLetterUpper(const QString& word) {
    const qsizetype length = word.size() > 1 && word.front().isHighSurrogate() ? 2 : 1;
    return word.left(length).toUpper();
}

}  // namespace

QString Child::initials() const {
    // Static, so the pattern is compiled once and not on each call.
    static const QRegularExpression kBlanks(u"\\s+"_s);
    const QStringList words = name.trimmed().split(kBlanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return u"?"_s;
    }
    if (words.size() == 1) {
        return firstLetterUpper(words.front());
    }
    // Middle words are passed over: "Ada Mary Obi" gives "AO".
    return firstLetterUpper(words.front()) + firstLetterUpper(words.back());
}

// A record without an id gets 0, which childrenOf later uses to leave the child out.
Child Child::fromJson(const Json& json) {
    return Child{integerOf(json, {"id", "student_id"}), textOrEmpty(json, {"name", "student_name"}),
                 textOrEmpty(json, {"class_name"}), optionalText(json, "admission_number")};
}

parent::FeeBalance parent::FeeBalance::fromJson(const Json& json) {
    const Json* data = presentField(json, "data");
    // Once "data" is an object, all fields come from it alone; a key that it lacks is not looked
    // up in the outer object. A "data" of another type is ignored.
    const Json& source = data && data->is_object() ? *data : json;
    const Json* hasRecord = presentField(source, "has_record");
    // The balance is the server's own figure, not expected less paid. The record counts as
    // existing unless "has_record" is the boolean false: a missing key, a null, a 0 or the text
    // "false" all leave it true.
    return FeeBalance{textOrEmpty(source, {"term"}),
                      textOrEmpty(source, {"session"}),
                      realOf(source, {"total_expected", "term_total", "expected"}),
                      realOf(source, {"total_paid", "paid"}),
                      realOf(source, {"balance", "current_balance"}),
                      !(hasRecord && hasRecord->is_boolean() && !hasRecord->get<bool>())};
}

FeePayment FeePayment::fromJson(const Json& json) {
    return FeePayment{integerOf(json, {"id"}),
                      realOf(json, {"amount_paid"}),
                      textOrEmpty(json, {"payment_date"}),
                      optionalText(json, "payment_method"),
                      optionalText(json, "payment_purpose"),
                      optionalText(json, "receipt_number")};
}

// A reply without a reference or link gives empty texts and no error, so whoever uses the result
// has to check them before opening a page.
PaystackInitResult PaystackInitResult::fromJson(const Json& json) {
    return PaystackInitResult{textOrEmpty(json, {"reference"}),
                              textOrEmpty(json, {"checkout_url", "authorization_url"}),
                              realOf(json, {"amount_naira", "amount"})};
}

PaystackStatus PaystackStatus::fromJson(const Json& json) {
    const Json* given = presentField(json, "status");
    // Lower-cased first, so "SUCCESS" and "Success" are matched as well.
    const QString status = given ? jsonValueAsText(*given).toLower() : u"pending"_s;
    // Pending is the fallback for a missing status and for each word not matched below, so an
    // unknown answer such as "processing" never ends a payment as paid or failed.
    PaystackStatusValue value = PaystackStatusValue::Pending;
    if (status == "completed"_L1 || status == "success"_L1) {
        value = PaystackStatusValue::Completed;
    } else if (status == "failed"_L1) {
        value = PaystackStatusValue::Failed;
    }
    const Json* feeId = presentField(json, "fee_id");
    // A missing fee id stays none, so it can't be mistaken for a record numbered 0.
    return PaystackStatus{value, realOf(json, {"amount"}),
                          feeId ? std::optional<qint64>(integerOrZero(feeId)) : std::nullopt,
                          optionalText(json, "failed_reason")};
}

// The final score is read from the reply and not added up from the parts, so it may differ from
// their sum.
ChildSubjectResult ChildSubjectResult::fromJson(const Json& json) {
    return ChildSubjectResult{textOrEmpty(json, {"subject"}),
                              realOf(json, {"ca1"}),
                              realOf(json, {"ca2"}),
                              realOf(json, {"ca3"}),
                              realOf(json, {"project"}),
                              realOf(json, {"assignment"}),
                              realOf(json, {"attendance_score"}),
                              realOf(json, {"exam"}),
                              realOf(json, {"final_score", "total"}),
                              optionalText(json, "grade"),
                              optionalText(json, "remark")};
}

ResultPdf ResultPdf::fromJson(const Json& json) {
    return ResultPdf{textOrEmpty(json, {"name"}), optionalText(json, "size_formatted"),
                     textOrEmpty(json, {"modified"})};
}

ChildAttendanceRecord ChildAttendanceRecord::fromJson(const Json& json) {
    return ChildAttendanceRecord{integerOf(json, {"id"}), textOrEmpty(json, {"attendance_date"}),
                                 textOrEmpty(json, {"status"}), optionalText(json, "check_in_time"),
                                 optionalText(json, "check_out_time")};
}

// For the counts and the rate the first key wins over the second when a reply has both. The rate
// is taken as sent and not worked out from the counts.
ChildAttendanceAnalytics ChildAttendanceAnalytics::fromJson(const Json& json) {
    return ChildAttendanceAnalytics{integerOf(json, {"total_days"}), integerOf(json, {"present_count", "present_days"}),
                                    integerOf(json, {"late_count", "late_days"}),
                                    integerOf(json, {"absent_count", "absent_days"}),
                                    realOf(json, {"attendance_percentage", "attendance_rate"})};
}

Announcement Announcement::fromJson(const Json& json) {
    return Announcement{integerOf(json, {"id"}), textOrEmpty(json, {"title"}), textOrEmpty(json, {"body", "message"}),
                        optionalText(json, "audience"), textOrEmpty(json, {"created_at"})};
}

ClassTeacher ClassTeacher::fromJson(const Json& json) {
    // Called only for its check: the number is dropped, but a "staff_id" that is not a number has
    // to fail the record just as a wrong "id" does.
    requiredNumberOrNone(json, "staff_id");
    return ClassTeacher{requiredNumberOrNone(json, "id"), textOrEmpty(json, {"class_name"}),
                        textOrEmpty(json, {"full_name", "teacher_name"}), optionalText(json, "phone_number"),
                        optionalText(json, "department")};
}

// Both sides are trimmed and lower-cased, so " jss 1A" finds "JSS 1a"; blanks inside the name
// still count. The teacher comes back as a copy, independent of the list.
std::optional<ClassTeacher> findForClass(const QList<ClassTeacher>& teachers, const QString& className) {
    const QString wanted = className.trimmed().toLower();
    // Without this early return, a blank class would match the first teacher whose own class is
    // blank.
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const ClassTeacher& teacher : teachers) {
        if (teacher.className.trimmed().toLower() == wanted) {
            return teacher;
        }
    }
    return std::nullopt;
}

ChildCommunicationEntry ChildCommunicationEntry::fromJson(const Json& json) {
    return ChildCommunicationEntry{integerOf(json, {"id"}), textOrEmpty(json, {"teacher_name"}),
                                   optionalText(json, "assignment"), optionalText(json, "teacher_comment"),
                                   textOrEmpty(json, {"created_at"})};
}

// A reply without an image still gives a record, with an empty imageBase64, which hasImage()
// reports as false.
ChildQrCode ChildQrCode::fromJson(const Json& json) {
    return ChildQrCode{textOrEmpty(json, {"student_name"}), textOrEmpty(json, {"class_name"}),
                       textOrEmpty(json, {"image_base64"})};
}

}  // namespace zorvi
