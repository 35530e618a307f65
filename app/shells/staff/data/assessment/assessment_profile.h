#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

struct ResultRow;

// The records below are read from the server's profile object by AssessmentProfile::fromServer. A number key
// that holds anything but a number (absent and null take the default) throws StaffParseError; list elements
// of the wrong kind are skipped.

// One score component: which score slot it fills, its heading and maximum mark.
struct AssessmentComponent {
    QString slot;  // a ResultRow score key; any other contributes 0
    QString label;
    double max = 0;
    QString type = QStringLiteral("ca");  // "ca" or "exam"
    qint64 order = 99;
    bool enabled = true;  // false only for the JSON false

    static AssessmentComponent fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const AssessmentComponent&) const = default;
};

// A range of scores (both ends included) and its grade.
struct GradeBand {
    double min = 0;
    double max = 0;
    QString grade;
    QString interpretation;

    static GradeBand fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const GradeBand&) const = default;
};

// Skills rated together on the report card.
struct SkillGroup {
    QString name;
    QStringList skills;  // trimmed, not empty, no repeats

    static SkillGroup fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const SkillGroup&) const = default;
};

// The rating scale of the skills: the label of rating r is labels[r - min].
struct SkillScale {
    qint64 min = 1;
    qint64 max = 5;
    QStringList labels{QStringLiteral("Poor"), QStringLiteral("Fair"), QStringLiteral("Good"),
                       QStringLiteral("Very Good"), QStringLiteral("Excellent")};

    // No labels left gives the five default labels.
    static SkillScale fromJson(const Json& json);
    Json toJson() const;
    // "" for a rating outside the labels.
    QString labelFor(qint64 rating) const;
    bool operator==(const SkillScale&) const = default;
};

// The blocks of the printed report card; each switch is true unless the server sends the boolean false.
struct AssessmentLayout {
    bool showPosition = true;
    bool showClassAverage = true;
    bool showHighest = true;
    bool showAttendance = true;
    bool showTeacherComment = true;
    bool showPrincipalComment = true;
    bool showNextTerm = true;
    bool showCumulative = true;
    bool showGradingKey = true;

    static AssessmentLayout fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const AssessmentLayout&) const = default;
};

// A grade letter and its remark.
struct Grade {
    QString letter;
    QString interpretation;
    bool operator==(const Grade&) const = default;
};

// How a class is assessed: score components, grade bands, skills and the report card's layout. A value: built
// once per load and never changed in place.
struct AssessmentProfile {
    qint64 version = 1;
    qint64 totalMarks = 100;
    QList<AssessmentComponent> components;  // never empty: the seven defaults stand in
    QList<GradeBand> gradingBands;          // never empty: the six defaults stand in
    bool skillsEnabled = true;
    QList<SkillGroup> skillGroups;
    SkillScale skillScale;
    AssessmentLayout layout;
    std::optional<qint64> frozenVersion;  // read beside the profile by the caller

    // From the server's profile object; throws StaffParseError for a number key holding something else.
    static AssessmentProfile fromServer(const Json& profile, std::optional<qint64> frozenVersion = std::nullopt);

    // The profile in the shape fromServer reads (the frozen version is not part of it).
    Json toJson() const;
    // The enabled components by order; equal orders keep the profile's order.
    QList<AssessmentComponent> activeOrdered() const;
    // The sum of the row's active component scores, unclamped and unrounded.
    double totalOf(const ResultRow& row) const;
    // The first band holding the score, else a fixed ladder (80 A, 70 B, 60 C, 50 D, 40 E, else F) that does
    // not scale with the total marks. An empty band grade or remark reads "F" or "Fail".
    Grade gradeFor(double score) const;
    // Every skill of every group once, first occurrence first.
    QStringList flatSkills() const;

    bool operator==(const AssessmentProfile&) const = default;
};

// The fixed profile used whenever a class's profile cannot be loaded.
const AssessmentProfile& defaultAssessmentProfile();

}  // namespace zorvi
