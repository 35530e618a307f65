#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "shells/staff/data/assessment/assessment_profile.h"

namespace zorvi {

// The editable copy of a section's assessment profile. Edits replace whole items; the profile it came from
// keeps its own lists.
struct AssessmentDraft {
    qint64 version = 1;  // the loaded profile's version, sent back unchanged
    qint64 totalMarks = 100;
    QList<AssessmentComponent> components;
    QList<GradeBand> bands;
    bool skillsEnabled = true;
    QList<SkillGroup> skillGroups;
    SkillScale skillScale;
    AssessmentLayout layout;

    static AssessmentDraft fromProfile(const AssessmentProfile& profile);

    // What saving and previewing send, in the shape AssessmentProfile::fromServer reads. A component's maximum
    // goes out as a whole number (its fraction dropped); texts go out untrimmed.
    Json payload() const;
    // The sum of the enabled components' maximums as payload() sends them.
    double enabledSum() const;
    // Every problem that keeps the draft from being saved, in words; empty when it may be saved.
    QStringList validate() const;

    bool operator==(const AssessmentDraft&) const = default;
};

// A number as an editor field shows it: whole numbers without a point (80), others in their shortest form
// (79.5).
QString fieldNumberText(double value);
// A decimal the editor reads from a field: the trimmed text as a number, 0 when it is not one.
double fieldDecimal(const QString& text);
// A whole number the editor reads from a field, 0 when it is not one.
qint64 fieldInteger(const QString& text);
// Comma-separated texts: each piece trimmed, empty pieces dropped.
QStringList commaSeparated(const QString& text);

// The display name of a score slot ("ca1" is "CA 1"); other slots by their key.
QString slotDisplayName(const QString& slot);

}  // namespace zorvi
