#pragma once

// The picker choices and form bodies the records tabs share: options built from records (those without a usable
// id left out), the lines and searches made of several record values, and the "changed, non-empty" rule of an
// update's body.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "shells/staff/data/records/record_rules.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// "Unknown": a record's name where it has none.
QString unknownNameText();

// One option per record whose "id" reads as an integer, in order: the title is the record's text under titleKey
// (or "Unknown"), the subtitle what subtitle makes of the record; keep, when given, leaves records out.
QList<RecordOption> recordOptions(const QList<Json>& records, std::string_view titleKey,
                                  const std::function<QString(const Json&)>& subtitle,
                                  const std::function<bool(const Json&)>& keep = {});

// After the rows were read again under an update's warning: the record the update form compares with becomes the
// row as the server now holds it, while the form still shows that record (shown); what was typed stays, so a second
// press sends only what is still needed.
void followReread(std::optional<Json>& compared, const std::optional<RecordOption>& shown, const QList<Json>& rows);

// The parts that are not empty, joined by "  •  ".
QString joinRecordParts(const QStringList& parts);

// Whether the record's text under one of keys, lower-cased, contains the search (already trimmed and lower-cased).
bool recordMatchesAny(const Json& record, const QString& search, std::initializer_list<std::string_view> keys);

// Puts key = now into body when now is not empty and differs from before: a blank field never clears a value.
void putChanged(Json& body, const char* key, const QString& now, const QString& before);

// Students (over the active list): "<class>  •  Adm: <admission no.>", the class "No class" and the number "N/A"
// when missing; with a class, only the students whose class (or "No class") is exactly it.
QList<RecordOption> studentOptions(const QList<Json>& students, const std::optional<QString>& className = {});
// Staff members: the full name, and the staff ID and department with "inactive" for an inactive member; with
// activeOnly, active members only.
QList<RecordOption> staffOptions(const QList<Json>& staff, bool activeOnly = false);
// Parents of a drop-down list: the name, and the phone number as the second line.
QList<RecordOption> parentOptions(const QList<Json>& parents);

}  // namespace zorvi
