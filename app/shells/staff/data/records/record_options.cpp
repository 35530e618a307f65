/*
 * Builds the choices of pickers from JSON records and holds the small text, search and change
 * rules that go with them. The student, staff and parent variants go through recordOptions and
 * differ only in title key, subtitle and filter. The functions keep no state.
 */
#include "shells/staff/data/records/record_options.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString unknownNameText() {
    return u"Unknown"_s;
}

QList<RecordOption> recordOptions(const QList<Json>& records, std::string_view titleKey,
                                  const std::function<QString(const Json&)>& subtitle,
                                  const std::function<bool(const Json&)>& keep) {
    QList<RecordOption> options;
    for (const Json& record : records) {
        const std::optional<qint64> id = recordInt(recordValue(record, "id"));
        // A record without a readable id is dropped before keep is asked. keep may be empty, but
        // subtitle may not: it is called for every record that remains.
        if (!id || (keep && !keep(record))) {
            continue;
        }
        options.append({*id, recordText(recordValue(record, titleKey), unknownNameText()), subtitle(record), record});
    }
    return options;
}

void followReread(std::optional<Json>& compared, const std::optional<RecordOption>& shown, const QList<Json>& rows) {
    if (!compared || !shown) {
        return;
    }
    for (const Json& row : rows) {
        // A row without a readable id never equals the shown id. If no row matches, for instance
        // because the record was deleted, compared keeps its old value.
        if (recordInt(recordValue(row, "id")) == shown->id) {
            compared = row;
            return;
        }
    }
}

QString joinRecordParts(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            present.append(part);
        }
    }
    return present.join(u"  •  "_s);
}

bool recordMatchesAny(const Json& record, const QString& search, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        // An empty search matches at the first key, because every text contains the empty text; an
        // empty search box thus hides nothing.
        if (recordText(recordValue(record, key)).toLower().contains(search)) {
            return true;
        }
    }
    return false;
}

void putChanged(Json& body, const char* key, const QString& now, const QString& before) {
    // With "Ann" stored, typing "Anna" adds the key, while "Ann" or a blank field adds nothing.
    if (!now.isEmpty() && now != before) {
        body[key] = now.toStdString();
    }
}

QList<RecordOption> studentOptions(const QList<Json>& students, const std::optional<QString>& className) {
    return recordOptions(
        students, "name",
        [](const Json& s) -> QString {
            return classOf(s) + u"  •  Adm: "_s + recordText(recordValue(s, "admission_number"), u"N/A"_s);
        },
        [&className](const Json& s) { return !className || classOf(s) == *className; });
}

QList<RecordOption> staffOptions(const QList<Json>& staff, bool activeOnly) {
    return recordOptions(
        staff, "full_name",
        [](const Json& s) -> QString {
            const bool active = recordIsActive(recordValue(s, "active_status"));
            // An active member contributes an empty last part, which joinRecordParts drops
            // together with its separator; an inactive one in Maths reads "S12  •  Maths  •
            // inactive".
            return joinRecordParts({recordText(recordValue(s, "staff_id")), recordText(recordValue(s, "department")),
                                    active ? QString() : u"inactive"_s});
        },
        [activeOnly](const Json& s) { return !activeOnly || recordIsActive(recordValue(s, "active_status")); });
}

QList<RecordOption> parentOptions(const QList<Json>& parents) {
    // No filter is passed, so every parent with a readable id becomes a choice.
    return recordOptions(parents, "name", [](const Json& p) { return recordText(recordValue(p, "phone_number")); });
}

}  // namespace zorvi
