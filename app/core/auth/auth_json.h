#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// Readers of the loosely typed values of the session replies.
namespace authjson {

// A whole number: a JSON number gives its integer part, a text the integer it spells (sign allowed,
// surrounding blanks ignored); anything else, or a value beyond 64 bits, gives nothing.
std::optional<qint64> wholeNumber(const Json& value);

// The member as a whole number; nothing when it is missing or null.
std::optional<qint64> wholeNumberAt(const Json& object, const char* key);

// The member written as text and trimmed; nothing when it is missing or the text is empty.
std::optional<QString> trimmedTextAt(const Json& object, const char* key);

// True when the member is true or the number 1.
bool flagAt(const Json& object, const char* key);

// The elements of an array that are not null, written as text and trimmed, empty ones dropped;
// repeats dropped too when unique. Anything but an array gives an empty list.
QStringList textList(const Json& value, bool unique);

}  // namespace authjson

}  // namespace zorvi
