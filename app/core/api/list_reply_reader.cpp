#include "core/api/list_reply_reader.h"

#include <exception>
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
    TopKey m_topKey = TopKey::Other;
    bool m_success = false;
    bool m_listSeen = false;
    bool m_inList = false;
    Json m_element;
    std::vector<Json*> m_stack;  // the element and its open values
    Json* m_slot = nullptr;      // the value of the key last read in the open object
};

}  // namespace

bool readListElements(const QByteArray& bytes, std::string_view key, const std::function<void(const Json&)>& take) {
    ListElementsSax sax(key, take);
    try {
        return Json::sax_parse(bytes.cbegin(), bytes.cend(), &sax) && sax.succeeded();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zorvi::reply
