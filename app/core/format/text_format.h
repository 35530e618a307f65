#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A JSON value written as text: strings as themselves, integers without a point, reals in their
// shortest round-trip form with ".0" for whole values (60.0 -> "60.0"), "true"/"false", null as the
// empty text; arrays and objects as compact JSON.
QString jsonValueAsText(const Json& value);

// The value with exactly `places` decimals (0 to 20), halves rounded away from zero on the value's
// shortest decimal form, so 18.25 -> "18.3" and 2.675 -> "2.68". A result of zero carries no sign.
QString fixedDecimals(double value, int places);

// As fixedDecimals, with the whole part grouped in threes by commas: 1234567.5, 2 -> "1,234,567.50".
// A minus sign is never followed by a comma.
QString groupedDecimals(double value, int places);

// Money in naira: "₦" and groupedDecimals, the minus sign after the naira sign:
// 1234.5 -> "₦1,234.50", -50 -> "₦-50.00", naira(999.5, 0) -> "₦1,000".
QString naira(double amount, int decimals = 2);

// A file size: "1023 B" below 1024 bytes, whole kilobytes (halves away from zero) and " KB" below
// 1,048,576 bytes, else megabytes with one decimal and " MB" ("1.0 MB").
QString fileSizeLabel(qint64 bytes);

// Standard Base64 (RFC 4648: the standard alphabet, padded to a multiple of four, nothing else in it) decoded;
// none for text that breaks those rules and for the empty text.
std::optional<QByteArray> decodeBase64Strict(const QString& text);

// The local time as 14 digits, year to second (yyyyMMddHHmmss), as export file names begin.
QString exportTimestamp(const QDateTime& time);

// The local time as ISO-8601 with milliseconds and no zone offset: "2026-03-01T10:05:07.123".
QString isoLocalTimestamp(const QDateTime& time);

// The time converted to UTC as ISO-8601 with milliseconds and "Z": "2026-03-01T23:00:00.000Z".
QString isoUtcTimestamp(const QDateTime& time);

// A date, or a date and time, in the lenient ISO-8601 form servers send ("2024-03-05", "2024-03-05T14:07:00",
// a space instead of the "T", a fraction of a second, "Z" or a numeric offset); none when it does not parse. A
// date alone is the start of that local day; a time without a zone is local, one with a zone keeps it.
std::optional<QDateTime> parseIsoDateTime(QString text);

// A field's value as the text forms of records show it ("OutboxRow(id: 1, label: …)"): texts as they
// are, numbers in decimal, "true" / "false", date-times as local "yyyy-MM-dd HH:mm:ss.zzz", and an
// absent value as "null".
QString recordFieldText(const QString& value);
QString recordFieldText(qint64 value);
QString recordFieldText(int value);
QString recordFieldText(bool value);
QString recordFieldText(const QDateTime& value);
QString recordFieldText(const char*) = delete;  // would be taken for a bool
template <typename T>
QString recordFieldText(const std::optional<T>& value) {
    return value ? recordFieldText(*value) : QStringLiteral("null");
}

}  // namespace zorvi
