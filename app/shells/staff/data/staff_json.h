#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/format/json_fields.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// A staff record in a reply lacks a field it cannot do without (a numeric "id"). Raised to the caller of the
// repository operation instead of being returned; the message is fit to show in an error pane.
class StaffParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the StaffParseError of a record ("a student") that could not be read.
[[noreturn]] void throwUnreadable(const char* record);

// The number under key, truncated; anything else (absent and null included) throws StaffParseError naming
// the record ("a student").
qint64 requiredNumber(const Json& object, std::string_view key, const char* record);

// The number under key, truncated (optionalInteger) or as a real (optionalReal); nothing when absent or null.
// Any other value throws StaffParseError naming the record.
std::optional<qint64> optionalInteger(const Json& object, std::string_view key, const char* record);
std::optional<double> optionalReal(const Json& object, std::string_view key, const char* record);

// True only for the JSON boolean true.
bool flagField(const Json& object, std::string_view key);

// An ISO-8601 date and time ("T" or a blank between date and time; with a zone, or else local) in local time;
// nothing when absent, null or unreadable.
std::optional<QDateTime> localDateTimeField(const Json& object, std::string_view key);

// The reading rules of one record's keys, naming the record ("an exam") in a parse failure. Text keys read
// any value as text (absent or null: the fallback, or none); number keys read numbers only (absent or null:
// the fallback, or none) and throw StaffParseError for anything else.
class RecordReader {
public:
    RecordReader(const Json& json, const char* record) : m_json(json), m_record(record) {}

    // A number that must be there.
    qint64 id(std::string_view key) const { return requiredNumber(m_json, key, m_record); }
    qint64 integer(std::string_view key, qint64 fallback = 0) const {
        return optionalInteger(m_json, key, m_record).value_or(fallback);
    }
    std::optional<qint64> maybeInteger(std::string_view key) const { return optionalInteger(m_json, key, m_record); }
    double real(std::string_view key, double fallback = 0) const {
        return optionalReal(m_json, key, m_record).value_or(fallback);
    }
    std::optional<double> maybeReal(std::string_view key) const { return optionalReal(m_json, key, m_record); }
    // A key read only to check that it holds a number (or nothing).
    void expectNumber(std::string_view key) const { optionalReal(m_json, key, m_record); }
    QString text(std::string_view key, const QString& fallback = {}) const {
        return optionalFieldText(m_json, key).value_or(fallback);
    }
    std::optional<QString> maybeText(std::string_view key) const { return optionalFieldText(m_json, key); }
    bool flag(std::string_view key) const { return flagField(m_json, key); }

    const Json& json() const { return m_json; }

private:
    const Json& m_json;
    const char* m_record;
};

// A JSON string, or null for none.
inline Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json();
}

// Every element of the list under key as text, a null as "null"; none when it is not a list.
QStringList textsUnder(const Json& body, std::string_view key);

// A time of day as "HH:MM:SS", or nothing: a number counts seconds (rounded, hours not wrapped at 24); a text
// may be "H:MM[:SS]…" (the rest ignored), an ISO-8601 duration "PT…H…M…S" or a number of seconds. Absent,
// null, blank, negative and unreadable values give nothing.
std::optional<QString> asClock(const Json& value);
std::optional<QString> asClock(const Json& object, std::string_view key);

// The records of the list under key, in server order: not a list gives none, elements that are not
// objects are skipped, and a record that cannot be read fails the whole list (StaffParseError).
template <typename T, typename Parse = T (*)(const Json&)>
QList<T> recordsUnder(const Json& body, std::string_view key, Parse parse = &T::fromJson) {
    QList<T> records;
    const Json* list = presentField(body, key);
    if (!list || !list->is_array()) {
        return records;
    }
    for (const Json& item : *list) {
        if (item.is_object()) {
            records.append(parse(item));
        }
    }
    return records;
}

}  // namespace zorvi
