#include "core/api/list_reply_reader.h"

#include <QByteArrayView>
#include <QThread>
#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/api/reply_classifier.h"

namespace zorvi::reply {

namespace {

// The parser's events, with the depth counted: 1 inside the reply object, 2 inside the value of one of its keys
// (the list), 3 inside an element. An element is built the way the whole-tree parser builds every value.
class ListElementsSax {
public:
    ListElementsSax(std::string_view key, const std::function<void(const Json&)>& take) : m_key(key), m_take(take) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(Json(value)); }
    bool string(Json::string_t& value) { return scalar(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(Json::string_t& name) {
        if (building()) {
            // As the whole-tree parser: a repeated key keeps its place and takes the later value.
            m_slot = &(*m_stack.back())[std::move(name)];
        } else if (m_depth == 1) {
            ++m_topKeys;
            const bool list = name == m_key;
            if (list && m_listSeen) {
                return false;  // the later list would replace elements already given
            }
            m_listSeen = m_listSeen || list;
            m_topKey = name == "success" ? TopKey::Success : list ? TopKey::List : TopKey::Other;
        }
        return true;
    }

    bool succeeded() const { return m_success; }
    int topKeys() const { return m_topKeys; }

private:
    enum class TopKey { Other, Success, List };

    bool building() const { return !m_stack.empty(); }

    Json* place(Json&& value) {
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    bool scalar(Json&& value) {
        if (building()) {
            place(std::move(value));
            return true;
        }
        if (m_depth == 0) {
            return false;  // not an object
        }
        if (m_depth == 1 && m_topKey == TopKey::Success) {
            m_success = value.is_boolean() && value.get<bool>();
        }
        return true;
    }

    bool open(Json::value_t type) {
        if (++m_depth > kMaxJsonDepth) {
            return false;
        }
        if (building()) {
            m_stack.push_back(place(Json(type)));
        } else if (m_depth == 1) {
            return type == Json::value_t::object;
        } else if (m_depth == 2) {
            if (m_topKey == TopKey::Success) {
                m_success = false;
            }
            m_inList = m_topKey == TopKey::List && type == Json::value_t::array;
        } else if (m_depth == 3 && m_inList && type == Json::value_t::object) {
            // One value reused for every element: its storage is kept, so most elements allocate little.
            if (m_element.is_object()) {
                m_element.clear();
            } else {
                m_element = Json::object();
            }
            m_stack.push_back(&m_element);
        }
        return true;
    }

    bool close() {
        if (building()) {
            m_stack.pop_back();
            if (!building()) {
                try {
                    m_take(m_element);
                } catch (const std::exception&) {
                    --m_depth;
                    return false;
                }
            }
        } else if (m_depth == 2) {
            m_inList = false;
        }
        --m_depth;
        return true;
    }

    std::string_view m_key;
    const std::function<void(const Json&)>& m_take;
    int m_depth = 0;
    int m_topKeys = 0;
    TopKey m_topKey = TopKey::Other;
    bool m_success = false;
    bool m_listSeen = false;
    bool m_inList = false;
    Json m_element;
    std::vector<Json*> m_stack;  // the element and its open values
    Json* m_slot = nullptr;      // the value of the key last read in the open object
};

// Where the list under `key` opens ('[') when the reply is an object naming it at its top level with the key's
// plain spelling, found by following the reply's tokens up to it; -1 otherwise. It need not judge the text: the
// reply without its list is read in full afterwards, and for well-formed text this walk finds what a parser finds.
qsizetype listOpening(const QByteArray& bytes, std::string_view key) {
    const char* text = bytes.constData();
    const qsizetype size = bytes.size();
    const auto skipSpace = [&](qsizetype at) {
        while (at < size && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
            ++at;
        }
        return at;
    };
    int depth = 0;
    bool keyNext = false;
    for (qsizetype at = 0; at < size; ++at) {
        switch (text[at]) {
            case '{':
            case '[':
                ++depth;
                keyNext = depth == 1 && text[at] == '{';
                break;
            case '}':
            case ']':
                --depth;
                keyNext = false;
                break;
            case ',':
                keyNext = depth == 1;
                break;
            case '"': {
                qsizetype end = at + 1;
                while (end < size && text[end] != '"') {
                    end += text[end] == '\\' ? 2 : 1;
                }
                if (end >= size) {
                    return -1;
                }
                if (keyNext && std::string_view(text + at + 1, std::size_t(end - at - 1)) == key) {
                    qsizetype value = skipSpace(end + 1);
                    value = value < size && text[value] == ':' ? skipSpace(value + 1) : size;
                    return value < size && text[value] == '[' ? value : -1;
                }
                keyNext = false;
                at = end;
                break;
            }
            default:
                break;
        }
    }
    return -1;
}

// The reply cut at its list: `rest` is the reply with the list emptied, each piece a reply of its own,
// {"success":true,"<key>":[ ... ]}, holding a run of the list's elements. The cuts are made where one object
// element ends and the next begins ("},{"), and the list is taken to end at the reply's last ']', without judging
// whether either is inside a text: the rest and every piece are read in full, and when the rest is well-formed and
// each piece is too with no keys but its own two, each piece's text is a run of whole elements of the list, and
// the reply is well-formed with the pieces' elements in order as its list. Fewer than two pieces where the list is
// not worth cutting.
struct CutReply {
    QByteArray rest;
    std::vector<QByteArray> pieces;
};

CutReply cutAtList(const QByteArray& bytes, std::string_view key, int most, qsizetype pieceBytes) {
    CutReply cut;
    const qsizetype open = listOpening(bytes, key);
    const qsizetype close = open < 0 ? -1 : bytes.lastIndexOf(']');
    if (close <= open) {
        return cut;
    }
    const qsizetype first = open + 1;
    const int count = int(std::min<qsizetype>(most, (close - first) / std::max<qsizetype>(1, pieceBytes)));
    if (count < 2) {
        return cut;
    }
    const QByteArrayView text(bytes);
    const QByteArray head = "{\"success\":true,\"" + QByteArray(key.data(), qsizetype(key.size())) + "\":[";
    const auto piece = [&](qsizetype from, qsizetype to) {
        QByteArray reply;
        reply.reserve(head.size() + (to - from) + 2);
        reply.append(head).append(text.sliced(from, to - from)).append("]}");
        return reply;
    };
    qsizetype from = first;
    for (int k = 1; k < count; ++k) {
        const qsizetype target = std::max(from, first + (close - first) * k / count);
        const qsizetype seam = text.indexOf("},{", target);
        if (seam < 0 || seam + 2 >= close) {
            break;
        }
        cut.pieces.push_back(piece(from, seam + 1));
        from = seam + 2;
    }
    cut.pieces.push_back(piece(from, close));
    cut.rest = bytes.first(first) + bytes.sliced(close);
    return cut;
}

// readListElements, and when `topKeys` is given, whether the reply's object holds that many keys.
bool readElements(const QByteArray& bytes, std::string_view key, const std::function<void(const Json&)>& take,
                  std::optional<int> topKeys = std::nullopt) {
    ListElementsSax sax(key, take);
    try {
        return Json::sax_parse(bytes.cbegin(), bytes.cend(), &sax) && sax.succeeded() &&
               (!topKeys || sax.topKeys() == *topKeys);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool readListElements(const QByteArray& bytes, std::string_view key, const std::function<void(const Json&)>& take) {
    return readElements(bytes, key, take);
}

int mostListPieces() {
    return std::max(1, QThread::idealThreadCount());
}

int readListElementsInPieces(const QByteArray& bytes, std::string_view key, int most,
                             const std::function<void(int piece, const Json&)>& take, qsizetype pieceBytes) {
    const CutReply cut = cutAtList(bytes, key, most, pieceBytes);
    if (cut.pieces.size() < 2) {
        return readListElements(bytes, key, [&](const Json& element) { take(0, element); }) ? 1 : 0;
    }
    // A piece holds its two keys only: a cut run that closed the list early and went on with keys of the reply
    // would otherwise read as a reply of its own.
    const auto readPiece = [&](int piece, const QByteArray& reply) {
        return readElements(
            reply, key, [&](const Json& element) { take(piece, element); }, 2);
    };
    if (!readListElements(cut.rest, key, [](const Json&) {})) {
        return 0;
    }
    const int count = int(cut.pieces.size());
    // One flag per piece, each written by its own thread only.
    std::vector<char> read(std::size_t(count), 0);
    {
        std::vector<std::jthread> threads;
        threads.reserve(std::size_t(count - 1));
        for (int piece = 1; piece < count; ++piece) {
            threads.emplace_back(
                [&, piece] { read[std::size_t(piece)] = readPiece(piece, cut.pieces[std::size_t(piece)]); });
        }
        read[0] = readPiece(0, cut.pieces[0]);
    }
    return std::all_of(read.begin(), read.end(), [](char ok) { return ok != 0; }) ? count : 0;
}

}  // namespace zorvi::reply
