/*
 * Reads loosely typed server records into display text, flags and class names, and checks what is
 * typed into the record forms. Lookups go through recordValue, which yields a null value instead
 * of failing, so classOf and classChoices can read a record without testing for a missing key
 * first. The form checks share one convention: a returned message means rejected, an empty
 * optional means accepted. Nothing is kept between calls except constant function-local statics.
 */
#include "shells/staff/data/records/record_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/loose_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

const Json& recordValue(const Json& record, std::string_view key) {
    // Static because the function returns a reference, so the null must outlive the call. A value
    // that is found is also handed out by reference, so do not hold on to it longer than the
    // record.
    static const Json none;
    const Json* value = presentField(record, key);
    return value ? *value : none;
}

QString recordText(const Json& value, const QString& fallback) {
    if (value.is_null()) {
        return fallback;
    }
    // Trimming comes before the emptiness test, so a text of spaces alone also gives the fallback.
    const QString text = jsonValueAsText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

QString recordDate(const Json& value) {
    // "2026-12-13T15:17:02" gives "2026-12-13"; a shorter text comes back whole and a null comes
    // back empty.
    return recordText(value).left(10);
}

std::optional<qint64> recordInt(const Json& value) {
    return asInt(value);
}

bool recordIsActive(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer()) {
        return value.get<qint64>() == 1;
    }
    if (value.is_number_float()) {
        return value.get<double>() == 1.0;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The comparison is exact, without trimming or case folding: "True" and " 1" both read as
        // inactive.
        return text == "1" || text == "true";
    }
    return false;
}

const QStringList& schoolClasses() {
    static const QStringList classes{u"Creche"_s,    u"Nursery 1"_s, u"Nursery 2"_s, u"Reception"_s,
                                     u"Primary 1"_s, u"Primary 2"_s, u"Primary 3"_s, u"Primary 4"_s,
                                     u"Primary 5"_s, u"Primary 6"_s, u"JS1"_s,       u"JS2"_s,
                                     u"JS3"_s,       u"SS1"_s,       u"SS2"_s,       u"SS3"_s};
    return classes;
}

QString noClassText() {
    return u"No class"_s;
}

QString classOf(const Json& record, std::string_view key) {
    return recordText(recordValue(record, key), noClassText());
}

QStringList classChoices(const QList<Json>& records, std::string_view key) {
    QSet<QString> present;
    for (const Json& record : records) {
        present.insert(classOf(record, key));
    }
    QStringList choices;
    for (const QString& name : schoolClasses()) {
        // remove() reports whether the name was there and takes it out, so after the loop the set
        // holds only names outside the ladder. Classes SS1, Alpha, a blank and Creche come out as
        // Creche, SS1, Alpha, No class.
        if (present.remove(name)) {
            choices.append(name);
        }
    }
    // Taken out before the sort, otherwise "No class" would land alphabetically among the other
    // names instead of last.
    const bool noClass = present.remove(noClassText());
    QStringList others(present.begin(), present.end());
    // Plain character codes: capitals before small letters.
    std::sort(others.begin(), others.end());
    choices.append(others);
    if (noClass) {
        choices.append(noClassText());
    }
    return choices;
}

bool optionMatches(const RecordOption& option, const QString& search) {
    return search.isEmpty() || option.title.toLower().contains(search) || option.subtitle.toLower().contains(search);
}

bool maySetRoleTitles(const QString& roleCode) {
    QString letters;
    for (const QChar c : roleCode.toLower()) {
        // Digits are kept on purpose to the comparison: "Super Admin 2" becomes "superadmin2" and
        // does not match.
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            letters.append(c);
        }
    }
    return letters == u"superadmin"_s || letters == u"proprietor"_s;
}

std::optional<QString> validateRequired(const QString& value, const QString& label) {
    if (value.trimmed().isEmpty()) {
        return label + u" is required."_s;
    }
    return std::nullopt;
}

std::optional<QString> validatePhone(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        return u"Phone number is required."_s;
    }
    // Only ASCII digits count, so spaces, dashes and a plus sign do not matter: "+234 801 234
    // 5678" has 13 digits and passes.
    const auto digits = std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digits < 10 || digits > 13) {
        return u"Enter 10 to 13 digits, e.g. 08012345678."_s;
    }
    return std::nullopt;
}

std::optional<QString> validateEmail(const QString& value) {
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
    const QString text = value.trimmed();
    if (text.isEmpty() || pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return u"Enter a valid email address."_s;
}

std::optional<QString> validateDate(const QString& value) {
    // ASCII digits only: \d would also take other scripts' digits.
    static const QRegularExpression pattern(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    const QString text = value.trimmed();
    // Blank passes here too; a mandatory date needs validateRequired as well.
    if (text.isEmpty() || pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return u"Use YYYY-MM-DD."_s;
}

}  // namespace zorvi
