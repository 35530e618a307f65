#pragma once

#include <QByteArray>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace zorvi {

using Json = nlohmann::ordered_json;

}  // namespace zorvi

namespace zorvi::reply {

// Reads the elements of the list under `key` of a reply whose "success" is true straight from its bytes: each
// element that is an object is built as a JSON value of its own and given to `take`, in order, and the reply is
// never held as one tree (for a list of 100,000 entries that tree costs most of the time and hundreds of
// megabytes). The elements are those the whole reply parsed would hold: its last "success" and last `key` count,
// a key repeated inside an element keeps its last value, `key` absent or not a list gives none.
// Returns false when the bytes are not such a reply (not JSON, not an object, "success" not the boolean true,
// nested deeper than kMaxJsonDepth), name the list twice or `take` threw; `take` may then have been given some
// elements, and the caller decodes the reply as usual, which gives the same result or the same failure.
bool readListElements(const QByteArray& bytes, std::string_view key, const std::function<void(const Json&)>& take);

}  // namespace zorvi::reply
