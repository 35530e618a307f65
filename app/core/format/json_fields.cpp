/*
 * Reads JSON fields whose type or presence is uncertain, falling back to a default instead of
 * throwing. presentField folds a missing key, a null and a non-object into nullptr, which the text
 * readers and integerOrZero take as absent.
 */
#include "core/format/json_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/format/text_format.h"

namespace zorvi {

qint64 truncatedJsonNumber(const Json& number) {
    if (number.is_number_integer()) {
        // Capped first, because a larger unsigned value would turn negative in the cast.
        return number.is_number_unsigned()
                   ? static_cast<qint64>(std::min<quint64>(number.get<quint64>(), std::numeric_limits<qint64>::max()))
                   : number.get<qint64>();
    }
    const double value = std::trunc(number.get<double>());
    // Written as a negation so that NaN, which fails every comparison, also ends here and gives
    // the minimum.
    if (!(value > static_cast<double>(std::numeric_limits<qint64>::min()))) {
        return std::numeric_limits<qint64>::min();
    }
    // As a double the maximum rounds up to 2^63, which no longer fits, hence ">=".
    if (value >= static_cast<double>(std::numeric_limits<qint64>::max())) {
        return std::numeric_limits<qint64>::max();
    }
    return static_cast<qint64>(value);
}

qint64 integerOrZero(const Json* value) {
    if (!value) {
        return 0;
    }
    if (value->is_number()) {
        return truncatedJsonNumber(*value);
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

const Json* presentField(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    // The pointer refers into the object, so it must not outlive it.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString fieldText(const Json& object, std::string_view key) {
    const Json* value = presentField(object, key);
    return value ? jsonValueAsText(*value) : QString();
}

std::optional<QString> optionalFieldText(const Json& object, std::string_view key) {
    const Json* value = presentField(object, key);
    if (!value) {
        return std::nullopt;
    }
    return jsonValueAsText(*value);
}

}  // namespace zorvi
