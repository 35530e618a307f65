#pragma once

// Reading a kept book back from its file. A restore() checks what it takes with these before it changes the book:
// anything of another shape (a list element that is not an object, a field of another type, a missing id) throws
// UnreadableBook, and DemoSchool::keep() then sets the file aside and starts the book from its seeds.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "demo_server.h"

namespace zorvi::demo {

class UnreadableBook : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UnreadableBook with the message unless the condition holds.
void keptCheck(bool holds, const std::string& message);

// Whether the value is a whole number the routes can take as an int: beyond that range get<int>() would wrap (user
// 4294967297 would be user 1).
bool keptInt(const Json& value);

// Fields a kept value must hold, each with its kind: 'o' object, 'a' list, 'i' whole number in int range, 'n' number,
// 's' text, 'b' true or false, '*' any value; the capitals 'I', 'N' and 'S' allow null as well.
using KeptFields = std::initializer_list<std::pair<const char*, char>>;

// The value, which must be an object holding the fields; `what` names it in the message otherwise.
const Json& keptObject(const Json& value, KeptFields fields, const std::string& what = "the book");
// The list under `key` of the object (which must hold it), each element of the kind.
const Json& keptList(const Json& object, const char* key, char kind);
// The list under `key` of the object, each element an object holding the fields.
const Json& keptRows(const Json& object, const char* key, KeptFields fields);

}  // namespace zorvi::demo
