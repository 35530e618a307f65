/*
 * Turns a JSON value into a 64-bit integer by its type, integer first, then floating point, then
 * text, and gives nothing where a plain conversion would overflow.
 */
#include "shells/staff/data/loose_json.h"

#include <QString>
#include <cmath>
#include <limits>

#include "core/format/text_format.h"

namespace zorvi {

std::optional<qint64> asInt(const Json& value) {
    if (value.is_number_integer()) {
        // An unsigned value above the signed maximum would turn negative in get<qint64>():
        // 9223372036854775808 would read as -9223372036854775808.
        return value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? std::nullopt
                   : std::optional<qint64>(value.get<qint64>());
    }
    if (value.is_number_float()) {
        // Truncation goes towards zero: 12.9 gives 12 and -12.9 gives -12. The limit of 9.2e18
        // lies just below 2^63, so the cast that follows stays defined.
        const double number = std::trunc(value.get<double>());
        // Beyond the integer range there is no id to name.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) {
            return std::nullopt;
        }
        return qint64(number);
    }
    bool parsed = false;
    // Null becomes an empty text, which fails to parse and so gives nothing.
    const qint64 number = (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                             : (value.is_null() ? QString() : jsonValueAsText(value)))
                              .toLongLong(&parsed, 10);
    return parsed ? std::optional<qint64>(number) : std::nullopt;
}

}  // namespace zorvi
