/*
 * Converts loosely typed JSON values into plain Qt values and answers with nothing, false or an
 * empty list when a value does not fit. The readers that take a key fetch the member through
 * presentField first, so a caller cannot tell a missing member from an unusable one.
 */
#include "core/auth/auth_json.h"

#include <cmath>
#include <limits>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi::authjson {

std::optional<qint64> wholeNumber(const Json& value) {
    if (value.is_number_integer()) {
        // An unsigned value above the qint64 maximum would turn negative in the conversion below,
        // so 9223372036854775808 gives nothing.
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double whole = std::trunc(value.get<double>());
        // 2^63 itself is out of range; the cast would be undefined.
        if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<qint64>(whole);
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a decimal integer: " 12 " gives 12, while "12.5" and
        // "12a" give nothing.
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        if (ok) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<qint64> wholeNumberAt(const Json& object, const char* key) {
    const Json* value = presentField(object, key);
    return value ? wholeNumber(*value) : std::nullopt;
}

std::optional<QString> trimmedTextAt(const Json& object, const char* key) {
    const Json* value = presentField(object, key);
    if (!value) {
        return std::nullopt;
    }
    QString text = jsonValueAsText(*value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

bool flagAt(const Json& object, const char* key) {
    const Json* value = presentField(object, key);
    // The number 1.0 equals 1 and counts as true; the texts "1" and "true" do not.
    return value && ((value->is_boolean() && value->get<bool>()) || (value->is_number() && *value == 1));
}

QStringList textList(const Json& value, bool unique) {
    QStringList out;
    if (!value.is_array()) {
        return out;
    }
    for (const Json& element : value) {
        if (element.is_null()) {
            continue;
        }
        // Trimming comes before the repeat check, so with unique set "a" and " a " are one entry,
        // kept at its first position.
        const QString text = jsonValueAsText(element).trimmed();
        if (text.isEmpty() || (unique && out.contains(text))) {
            continue;
        }
        out.append(text);
    }
    return out;
}

}  // namespace zorvi::authjson
