#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The school's current term (default "First Term") and academic session (default "") from its settings.
struct TermSession {
    QString session;
    QString term;

    // From the settings object: text forms of "current_session" and "current_term", absent or null ones
    // taking the defaults.
    static TermSession fromSettings(const Json& settings);

    bool operator==(const TermSession&) const = default;
};

}  // namespace zorvi
