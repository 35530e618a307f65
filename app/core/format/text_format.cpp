/*
 * Converts JSON values, reals, sizes, Base64 and timestamps between their typed and text forms.
 * Reals go through shortestDecimal, which yields decimal digits and the place of the point;
 * shortestRealText lays these out unrounded, while roundedParts cuts them to fixed places for
 * joinParts to assemble. Rounding therefore works on the digits a person would see, not on the
 * binary value. The digit code expects finite input, so its callers turn NaN and infinities away
 * first.
 */
#include "core/format/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A finite double as its shortest round-trip decimal digits: value = ±0.digits × 10^pointPos.
struct ShortestDecimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; "0" for zero
    // 123.45 has the digits "12345" and pointPos 3; 0.00123 has "123" and -2.
    int pointPos = 1;
};

ShortestDecimal shortestDecimal(double value) {
    ShortestDecimal d;
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    d.negative = std::signbit(value);
    if (value == 0) {
        d.digits = "0";
        return d;
    }
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // which fits easily in the buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string text(buf, res.ptr);  // "d.ddde±XX"
    const auto e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    const char* expBegin = text.data() + e + 1;
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over.
    if (*expBegin == '+') {
        ++expBegin;
    }
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    // Scientific form has the point after the first digit, this one before it, hence the one more:
    // 1.2345e+02 gives 3.
    d.pointPos = exponent + 1;
    return d;
}

QString nonFinite(double value) {
    // Tested first because NaN < 0 is false and would come out as "Infinity".
    if (std::isnan(value)) {
        return u"NaN"_s;
    }
    return value < 0 ? u"-Infinity"_s : u"Infinity"_s;
}

// The shortest form of a real as numbers are written in JSON texts: plain decimals from 1e-6 up to
// 1e21 (whole values with ".0"), exponent notation outside that range.
QString shortestRealText(double value) {
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    const ShortestDecimal d = shortestDecimal(value);
    const int k = static_cast<int>(d.digits.size());
    const int n = d.pointPos;
    std::string out = d.negative ? "-" : "";
    if (d.digits == "0") {
        out += "0.0";
    } else if (k <= n && n <= 21) {
        // Whole values are padded up to the point: 1500 has the digits "15" and n = 4, giving
        // "1500.0".
        out += d.digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += d.digits.substr(0, static_cast<std::size_t>(n)) + '.' + d.digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00123 has n = -2, so two zeros go in front of "123". The last power of ten written
        // this way is 1e-6 with n = -5.
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + d.digits;
    } else {
        // One digit before the point: 1.5e21 has n = 22 and becomes "1.5e+21", 1e-7 becomes
        // "1e-7".
        out += d.digits.substr(0, 1);
        if (k > 1) {
            out += '.' + d.digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(out);
}

// Whole and fraction digits of |value| rounded to `places` decimals, halves away from zero.
struct RoundedParts {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

RoundedParts roundedParts(double value, int places) {
    // Starting from the shortest digits makes 1.005 at two places "1.01", though the stored double
    // lies slightly below 1.005.
    const ShortestDecimal d = shortestDecimal(value);
    const auto k = static_cast<int>(d.digits.size());
    const int n = d.pointPos;
    std::string whole;
    std::string fraction;
    if (n <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-n), '0') + d.digits;
    } else if (n >= k) {
        whole = d.digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else {
        whole = d.digits.substr(0, static_cast<std::size_t>(n));
        fraction = d.digits.substr(static_cast<std::size_t>(n));
    }
    const auto keep = static_cast<std::size_t>(places);
    bool roundUp = false;
    if (fraction.size() > keep) {
        // The first dropped digit decides alone: from 5 on, the rest is at least a half whatever
        // follows.
        roundUp = fraction[keep] >= '5';
        fraction.resize(keep);
    }
    fraction.resize(keep, '0');
    if (roundUp) {
        // Whole and fraction are joined so that a carry can cross the point: 9.96 at one place
        // gives "99", then "00", then "100" with the inserted 1, which splits into "10" and "0".
        std::string all = whole + fraction;
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            all.insert(all.begin(), '1');
        }
        whole = all.substr(0, all.size() - keep);
        fraction = all.substr(all.size() - keep);
    }
    const auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    // A value that rounds to zero loses its minus sign: -0.004 at two places is "0.00".
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    return {d.negative && !zero, whole, fraction};
}

int clampPlaces(int places) {
    // A negative count would become a huge size when roundedParts casts it to size_t.
    return std::clamp(places, 0, 40);
}

QString joinParts(const RoundedParts& parts, bool grouped) {
    std::string out = parts.negative ? "-" : "";
    if (grouped) {
        const std::size_t len = parts.whole.size();
        for (std::size_t i = 0; i < len; ++i) {
            // A comma goes wherever the digits still to come are a multiple of three: for 1234567,
            // before indexes 1 and 4.
            if (i > 0 && (len - i) % 3 == 0) {
                out += ',';
            }
            out += parts.whole[i];
        }
    } else {
        out += parts.whole;
    }
    if (!parts.fraction.empty()) {
        out += '.' + parts.fraction;
    }
    return QString::fromStdString(out);
}

}  // namespace

QString jsonValueAsText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return {};
        case Json::value_t::string:
            return QString::fromStdString(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return value.get<bool>() ? u"true"_s : u"false"_s;
        case Json::value_t::number_integer:
            return QString::number(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return QString::number(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return shortestRealText(value.get<double>());
        case Json::value_t::array:
        case Json::value_t::object:
        case Json::value_t::binary:
            // Compact JSON. The replace handler puts a substitute character for invalid UTF-8,
            // where the default would throw.
            return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return {};
}

QString fixedDecimals(double value, int places) {
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    return joinParts(roundedParts(value, clampPlaces(places)), false);
}

QString groupedDecimals(double value, int places) {
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    return joinParts(roundedParts(value, clampPlaces(places)), true);
}

QString naira(double amount, int decimals) {
    // The currency sign comes before a minus sign: -1500 with two decimals is "₦-1,500.00".
    return u"₦"_s + groupedDecimals(amount, decimals);
}

QString fileSizeLabel(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * 1024;
    // 1572864 bytes give "1.5 MB". One byte short of a megabyte is still counted in KB and rounds
    // to "1024 KB".
    if (bytes >= kMega) {
        return fixedDecimals(static_cast<double>(bytes) / kMega, 1) + u" MB"_s;
    }
    if (bytes < kKilo) {
        return QString::number(bytes) + u" B"_s;
    }
    return QString::number(std::llround(static_cast<double>(bytes) / kKilo)) + u" KB"_s;
}

std::optional<QByteArray> decodeBase64Strict(const QString& text) {
    // Qt would also decode a text without its padding, so "QUI" is refused by length while "QUI="
    // gives "AB".
    if (text.isEmpty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    // Qt's own check refuses characters outside the alphabet and misplaced padding; the length is ours.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into "?", which is outside the alphabet, so they
    // are refused as well.
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    return decoded.decoded;
}

QString exportTimestamp(const QDateTime& time) {
    if (!time.isValid()) {
        return {};
    }
    // Fixed-width fields from year to second, so the texts sort by local time.
    return time.toLocalTime().toString(u"yyyyMMddHHmmss"_s);
}

QString isoLocalTimestamp(const QDateTime& time) {
    if (!time.isValid()) {
        return {};
    }
    return time.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

QString isoUtcTimestamp(const QDateTime& time) {
    if (!time.isValid()) {
        return {};
    }
    // The "Z" is literal text, which is true only because of the conversion to UTC just before it.
    return time.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

std::optional<QDateTime> parseIsoDateTime(QString text) {
    // Accepts the SQL style "2025-01-31 08:00:00", whose space stands at index 10; the size test
    // keeps that index in range. A text without a zone is read as local time.
    if (text.size() > 10 && text[10] == u' ') {
        text[10] = u'T';
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        time = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

QString recordFieldText(const QString& value) {
    // The identity overload lets code that writes out records make the same call for text fields
    // as for the others.
    return value;
}

QString recordFieldText(qint64 value) {
    return QString::number(value);
}

QString recordFieldText(int value) {
    return QString::number(value);
}

QString recordFieldText(bool value) {
    return value ? u"true"_s : u"false"_s;
}

QString recordFieldText(const QDateTime& value) {
    // Written in the value's own time zone, without conversion; an invalid time gives an empty
    // text.
    return value.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

}  // namespace zorvi
