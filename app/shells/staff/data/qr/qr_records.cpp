/*
 * Turns the JSON replies of the gate QR operations into plain value records. The fromJson
 * functions are built from a few small readers that replace a missing or unusable value with 0,
 * none or a fallback text, so no reader needs its own error path. The records are filled by
 * position, so the arguments must follow the order in which the header declares the fields;
 * swapping two counts would still compile. Replies that hold lists hand their rows to the row
 * type's own fromJson through recordsUnder.
 */
#include "shells/staff/data/qr/qr_records.h"

#include <QRegularExpression>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The reading rules the records share.

qint64 integer(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    if (!value) {
        return 0;
    }
    if (value->is_number()) {
        return truncatedJsonNumber(*value);
    }
    if (value->is_string()) {
        // The pattern decides before toLongLong does, because toLongLong alone would ignore
        // surrounding spaces: "+7" reads as 7, while " 12" and "12.5" give 0. Being static, it is
        // built once and reused by later calls.
        static const QRegularExpression kWhole(uR"(^[+-]?\d+$)"_s);
        const QString text = QString::fromStdString(value->get<std::string>());
        bool ok = false;
        // ok stays false when the pattern does not match. It is also false when the digits
        // overflow: "9223372036854775808" matches, but is one above the largest qint64 and so
        // gives 0.
        const qint64 parsed = kWhole.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
        return ok ? parsed : 0;
    }
    // Booleans, arrays and objects end here.
    return 0;
}

// Only absence gives none. A present value that integer() cannot read, such as "abc", gives 0, so
// callers can tell "not sent" from "sent" but not a real 0 from an unreadable one.
std::optional<qint64> optionalInteger(const Json& json, std::string_view key) {
    return presentField(json, key) ? std::optional<qint64>(integer(json, key)) : std::nullopt;
}

// Turns an empty text into none, so that text() can apply its fallback to missing and empty values
// alike. A text of white space only is not empty and is kept.
std::optional<QString> optionalText(const Json& json, std::string_view key) {
    std::optional<QString> text = optionalFieldText(json, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

QString text(const Json& json, std::string_view key, const QString& fallback = {}) {
    return optionalText(json, key).value_or(fallback);
}

const QString kUnknown = u"Unknown"_s;

}  // namespace

QrStatistics QrStatistics::fromJson(const Json& json) {
    return QrStatistics{integer(json, "total_generated"), integer(json, "sent_count"), integer(json, "pending_count"),
                        integer(json, "failed_count"), integer(json, "pending_failed_deliveries")};
}

QrClassCoverage QrClassCoverage::fromJson(const Json& json) {
    return QrClassCoverage{text(json, "class_name", kUnknown), integer(json, "total_students"),
                           integer(json, "has_qr")};
}

QrStatusResponse QrStatusResponse::fromJson(const Json& json) {
    const Json* statistics = presentField(json, "statistics");
    // The two parts are read independently: with "statistics" sent as an array, the five counts
    // are 0 and the class rows are still read.
    return QrStatusResponse{
        statistics && statistics->is_object() ? QrStatistics::fromJson(*statistics) : QrStatistics{},
        recordsUnder<QrClassCoverage>(json, "class_breakdown")};
}

// The student id stays optional so that an entry without one can be told from id 0; qrResultsCsv
// leaves that cell blank.
QrGenerateStudentEntry QrGenerateStudentEntry::fromJson(const Json& json) {
    return QrGenerateStudentEntry{optionalInteger(json, "student_id"),
                                  text(json, "student_name", kUnknown),
                                  text(json, "class_name", kUnknown),
                                  flagField(json, "qr_generated"),
                                  flagField(json, "sent"),
                                  optionalText(json, "error")};
}

QrGenerateResult QrGenerateResult::fromJson(const Json& json) {
    return QrGenerateResult{integer(json, "generated"), integer(json, "sent"), integer(json, "failed"),
                            text(json, "message"), recordsUnder<QrGenerateStudentEntry>(json, "results")};
}

QrResendResult QrResendResult::fromJson(const Json& json) {
    return QrResendResult{integer(json, "sent"), integer(json, "failed"), integer(json, "skipped")};
}

QrRetryResult QrRetryResult::fromJson(const Json& json) {
    return QrRetryResult{integer(json, "sent"), integer(json, "failed"), integer(json, "skipped_no_parent")};
}

// An absent message stays empty here, which is what makes qrClearSummary build its own sentence
// from the count.
QrClearResult QrClearResult::fromJson(const Json& json) {
    return QrClearResult{integer(json, "cleared"), text(json, "message")};
}

QrDeleteResult QrDeleteResult::fromJson(const Json& json) {
    return QrDeleteResult{text(json, "message")};
}

// The optional parent fields feed later choices: parent_id decides isRetryable, and the name and
// phone are tried in turn by parentLabel. A missing failed_at becomes an empty text, which
// newestFirst puts last.
QrFailedDelivery QrFailedDelivery::fromJson(const Json& json) {
    return QrFailedDelivery{integer(json, "id"),
                            integer(json, "student_id"),
                            text(json, "student_name", kUnknown),
                            text(json, "class_name", kUnknown),
                            optionalInteger(json, "parent_id"),
                            optionalText(json, "parent_name"),
                            optionalText(json, "parent_phone"),
                            text(json, "failure_reason", u"Unknown error"_s),
                            text(json, "failed_at"),
                            integer(json, "retry_count"),
                            optionalText(json, "last_retry_at")};
}

// sent_status falls back to "pending", while sent_at and failed_status remain none when missing or
// empty.
QrStudentStatus QrStudentStatus::fromJson(const Json& json) {
    return QrStudentStatus{integer(json, "id"),
                           integer(json, "student_id"),
                           text(json, "student_name", kUnknown),
                           text(json, "class_name", kUnknown),
                           text(json, "generated_at"),
                           optionalText(json, "sent_at"),
                           text(json, "sent_status", u"pending"_s),
                           integer(json, "retry_count"),
                           optionalText(json, "failed_status")};
}

}  // namespace zorvi
