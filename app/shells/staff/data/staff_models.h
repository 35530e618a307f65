#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The reference records that several staff features share. Each fromJson takes one object of a reply and
// throws StaffParseError when a field it cannot do without is missing or of the wrong type.

// One student of a class roster.
struct ClassStudent {
    qint64 id = 0;
    QString name;
    std::optional<QString> admissionNumber;
    QString className;

    // "id" must be a number.
    static ClassStudent fromJson(const Json& json);

    bool operator==(const ClassStudent&) const = default;
};

// A school subject and the staff who teach it.
struct Subject {
    qint64 id = 0;
    QString subjectName;
    QList<qint64> teacherIds;  // first-seen order, no repeats

    // "id" must be a number; "staff_ids" keeps the numbers (truncated) and the texts that spell an integer.
    static Subject fromJson(const Json& json);

    bool isTaughtBy(qint64 staffId) const { return teacherIds.contains(staffId); }

    bool operator==(const Subject&) const = default;
};

// One class-teacher assignment of the signed-in teacher.
struct MyClassTeacher {
    QString className;
    qint64 staffId = 0;

    // "staff_id" absent or null gives 0; a value that is not a number fails the parse.
    static MyClassTeacher fromJson(const Json& json);

    bool operator==(const MyClassTeacher&) const = default;
};

// Whether a signature image is on file.
struct SignatureStatus {
    bool hasSignature = false;

    // True only for the JSON boolean true.
    static SignatureStatus fromJson(const Json& json);

    bool operator==(const SignatureStatus&) const = default;
};

// An active staff member as the staff pickers offer them (permission management and appraisal).
struct ActiveStaff {
    qint64 id = 0;                   // required; the value the pickers and permission calls use
    std::optional<QString> staffId;  // the school's own staff identifier
    QString fullName;
    std::optional<QString> department;
    std::optional<QString> roleTitle;

    // "id" must be a number (a number written as text is refused).
    static ActiveStaff fromJson(const Json& json);

    // "Ada Bello (Staff ID: ST-014) - Sciences"; an empty staff id or department adds nothing.
    QString displayLabel() const;

    bool operator==(const ActiveStaff&) const = default;
};

}  // namespace zorvi
