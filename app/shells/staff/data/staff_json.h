#pragma once

#include <QList>
#include <QString>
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

// The number under key, truncated; anything else (absent and null included) throws StaffParseError naming
// the record ("a student").
qint64 requiredNumber(const Json& object, std::string_view key, const char* record);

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
