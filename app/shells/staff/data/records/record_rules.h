#pragma once

// How the school-records pages read the records the server sends (string-keyed maps of texts, numbers,
// booleans or nulls, kept as they come), the school's class ladder, and the checks of the record forms.
// Nothing here fails: a missing or odd value reads as the fallback, none or false.

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The record's value under key; null when the key is absent or the record is not an object.
const Json& recordValue(const Json& record, std::string_view key);

// The value's text, trimmed (numbers and booleans in their usual text); the fallback when it is null or blank.
QString recordText(const Json& value, const QString& fallback = {});
// recordText cut to its first ten characters: the date part of a date or time stamp.
QString recordDate(const Json& value);
// A number's integer part; any other value's text parsed as a decimal integer; else none.
std::optional<qint64> recordInt(const Json& value);
// True exactly for the number 1, the boolean true, and the texts "1" and "true".
bool recordIsActive(const Json& value);

// The school's sixteen classes in school order, "Creche" to "SS3".
const QStringList& schoolClasses();
// "No class": the class of a record that has none.
QString noClassText();
// The record's class under key, or "No class" when blank.
QString classOf(const Json& record, std::string_view key = "class_name");
// The classes that occur in the records under key, for a class filter: the school's classes in school order,
// then any other names sorted by character codes, then "No class" when some record has none.
QStringList classChoices(const QList<Json>& records, std::string_view key = "class_name");

// One choice of a record picker: the record's id, a name, a second line (may be empty) and the record itself.
struct RecordOption {
    qint64 id = 0;
    QString title;
    QString subtitle;
    Json record;

    bool operator==(const RecordOption&) const = default;
};

// Whether the option is shown for the search text (already trimmed and lower-cased; empty shows all): its title
// or subtitle, lower-cased, contains it.
bool optionMatches(const RecordOption& option, const QString& search);

// Whether a role code may set staff role titles: lower-cased and stripped to a-z and 0-9 it reads "superadmin"
// or "proprietor" (so "Super Admin", "super_admin" and "SUPER-ADMIN" count, "admin" does not).
bool maySetRoleTitles(const QString& roleCode);

// The form checks: the error message, or none for a valid text (which may be null).
std::optional<QString> validateRequired(const QString& value, const QString& label);
std::optional<QString> validatePhone(const QString& value);
std::optional<QString> validateEmail(const QString& value);
std::optional<QString> validateDate(const QString& value);

}  // namespace zorvi
