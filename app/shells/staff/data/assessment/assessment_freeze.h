#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A frozen (section, term, session): report cards of that term keep the profile version in force when the
// freeze was made. Read leniently: a missing or unreadable field reads empty, a version that is not a number 0.
struct AssessmentFreeze {
    QString section;
    QString term;
    QString session;
    qint64 profileVersion = 0;
    QString frozenBy;
    QString frozenAt;

    static AssessmentFreeze fromJson(const Json& json);

    // "<section> · <term> <session>"
    QString title() const;
    // "Profile v<version>", then " · by <who>" and " · <date>" (the first ten characters) when known.
    QString detail() const;

    bool operator==(const AssessmentFreeze&) const = default;
};

}  // namespace zorvi
