/*
 * Reads server JSON of uneven shape into typed values, in two manners. The number readers throw
 * StaffParseError when a field is there with the wrong type, while the flag, date, list and clock
 * readers fall back to false, none or an empty list. Object fields are looked up through
 * presentField. Clock values given as seconds or as a duration meet in clockFromSeconds, which
 * sets the limits and the format.
 */
#include "shells/staff/data/staff_json.h"

#include <QRegularExpression>
#include <cmath>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Whole seconds as "HH:MM:SS"; negative, non-finite or absurdly large values are no time of day.
std::optional<QString> clockFromSeconds(double seconds) {
    const double rounded = std::round(seconds);  // halves away from zero
    // Checked before the cast, because converting NaN, infinity or a value beyond qint64 to an
    // integer is undefined.
    if (!std::isfinite(rounded) || rounded < 0 || rounded > 1e15) {
        return std::nullopt;
    }
    const auto total = static_cast<qint64>(rounded);
    // Hours do not wrap at 24: 90061 seconds gives "25:01:01".
    return u"%1:%2:%3"_s.arg(total / 3600, 2, 10, QChar(u'0'))
        .arg(total % 3600 / 60, 2, 10, QChar(u'0'))
        .arg(total % 60, 2, 10, QChar(u'0'));
}

}  // namespace

// Does not return, and callers rely on that when they use the value after the check. The record
// text must fit in the middle of the sentence.
void throwUnreadable(const char* record) {
    throw StaffParseError(std::string("The server sent ") + record + " that could not be read.");
}

qint64 requiredNumber(const Json& object, std::string_view key, const char* record) {
    const Json* value = presentField(object, key);
    if (!value || !value->is_number()) {
        throwUnreadable(record);
    }
    return truncatedJsonNumber(*value);
}

// Absence is accepted, a wrong type is not: a field that is there goes through requiredNumber and
// throws unless it is a number.
std::optional<qint64> optionalInteger(const Json& object, std::string_view key, const char* record) {
    return presentField(object, key) ? std::optional<qint64>(requiredNumber(object, key, record)) : std::nullopt;
}

std::optional<double> optionalReal(const Json& object, std::string_view key, const char* record) {
    const Json* value = presentField(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        throwUnreadable(record);
    }
    return value->get<double>();
}

bool flagField(const Json& object, std::string_view key) {
    const Json* value = presentField(object, key);
    // A number 1 or the text "true" does not count as set.
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QDateTime> localDateTimeField(const Json& object, std::string_view key) {
    const Json* value = presentField(object, key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    QString text = jsonValueAsText(*value).trimmed();
    // A space at index 10, as in "2025-01-15 08:30:00", becomes the "T" of the ISO form. The size
    // check keeps the index in range for a bare date.
    if (text.size() > 10 && text[10] == u' ') {
        text[10] = u'T';
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // A time with its own offset is converted; one without is already read as local.
    return time.toLocalTime();
}

QStringList textsUnder(const Json& body, std::string_view key) {
    QStringList texts;
    if (const Json* list = presentField(body, key); list && list->is_array()) {
        for (const Json& item : *list) {
            // A null item keeps its place as the text "null", so the result has as many entries as
            // the list.
            texts.append(item.is_null() ? u"null"_s : jsonValueAsText(item));
        }
    }
    return texts;
}

std::optional<QString> asClock(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number()) {
        return clockFromSeconds(value.get<double>());
    }
    const QString text = jsonValueAsText(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Anchored at the start alone, so "08:30:00.000" matches and the fraction is dropped. "8:30"
    // gives "08:30:00".
    static const QRegularExpression kClock(uR"(^(\d{1,2}):(\d{2})(?::(\d{2}))?)"_s);
    if (const QRegularExpressionMatch m = kClock.match(text); m.hasMatch()) {
        const QString seconds = m.hasCaptured(3) ? m.captured(3) : u"00"_s;
        return m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2) + u':' + seconds;
    }
    static const QRegularExpression kDuration(uR"(^PT(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?$)"_s);
    if (const QRegularExpressionMatch m = kDuration.match(text); m.hasMatch()) {
        return clockFromSeconds(m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
                                m.captured(3).toDouble());
    }
    static const QRegularExpression kSeconds(uR"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"_s);
    // Seconds sent as text: "30600" and "3.06e4" both give "08:30:00". A minus sign matches too,
    // but clockFromSeconds refuses a negative result.
    if (kSeconds.match(text).hasMatch()) {
        return clockFromSeconds(text.toDouble());
    }
    return std::nullopt;
}

std::optional<QString> asClock(const Json& object, std::string_view key) {
    const Json* value = presentField(object, key);
    return value ? asClock(*value) : std::nullopt;
}

}  // namespace zorvi
