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

// readListElements for a big reply: its list cut into up to `most` pieces of `pieceBytes` or more (below a
// megabyte a thread costs more than it saves), each read on a thread of its own. `take(piece, element)` is given the
// elements of each piece in order, the pieces numbered in the list's order, and is called from several threads at once
// (one per piece). Returns how many pieces were read, or 0 where readListElements would return false, and also where a
// cut did not fall between two elements (the caller then decodes the reply as usual). A reply too small to be worth
// cutting is read as one piece.
int readListElementsInPieces(const QByteArray& bytes, std::string_view key, int most,
                             const std::function<void(int piece, const Json&)>& take,
                             qsizetype pieceBytes = qsizetype(1) << 20);

// How many pieces a list is best read in: one per core.
int mostListPieces();

}  // namespace zorvi::reply
