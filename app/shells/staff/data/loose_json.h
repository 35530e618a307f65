#pragma once

// Reading loosely typed values of admin replies, where an id may come as a number or as its text.

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A number's integer part (truncated); any other value's text parsed as a decimal integer; else nothing (null,
// "12a", a number beyond the integer range).
std::optional<qint64> asInt(const Json& value);

}  // namespace zorvi
