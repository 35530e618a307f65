/*
 * Reads a freeze record from JSON and words it for display as a title and a detail line.
 */
#include "shells/staff/data/assessment/assessment_freeze.h"

#include "core/format/json_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AssessmentFreeze AssessmentFreeze::fromJson(const Json& json) {
    // Values go in by field position; the 0 holds the version's place until a numeric
    // profile_version replaces it below.
    AssessmentFreeze freeze{fieldText(json, "section"),   fieldText(json, "term"),     fieldText(json, "session"), 0,
                            fieldText(json, "frozen_by"), fieldText(json, "frozen_at")};
    if (const Json* version = presentField(json, "profile_version"); version && version->is_number()) {
        freeze.profileVersion = truncatedJsonNumber(*version);
    }
    return freeze;
}

QString AssessmentFreeze::title() const {
    return section + u" · "_s + term + u' ' + session;
}

QString AssessmentFreeze::detail() const {
    QString text = u"Profile v"_s + QString::number(profileVersion);
    if (!frozenBy.isEmpty()) {
        text += u" · by "_s + frozenBy;
    }
    if (!frozenAt.isEmpty()) {
        // Ten characters are the date part of an ISO timestamp: "2024-05-01T08:30" shows as
        // "2024-05-01".
        text += u" · "_s + (frozenAt.size() >= 10 ? frozenAt.left(10) : frozenAt);
    }
    return text;
}

}  // namespace zorvi
