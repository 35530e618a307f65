#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A JSON number truncated towards zero; reals beyond the integer range are clamped. Only for numbers.
qint64 truncatedJsonNumber(const Json& number);

// A number truncated toward zero; a text parsed as a whole number (0 when it does not: "1,200", "12.5"); anything
// else, null and absent (nullptr) included, 0.
qint64 integerOrZero(const Json* value);

// The object's value under key, unless the key is absent or null (or the value is not an object).
const Json* presentField(const Json& object, std::string_view key);

// The value's text form (jsonValueAsText); "" when absent or null.
QString fieldText(const Json& object, std::string_view key);

// The value's text form; nothing when absent or null.
std::optional<QString> optionalFieldText(const Json& object, std::string_view key);

}  // namespace zorvi
