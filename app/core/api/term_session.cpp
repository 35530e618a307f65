/*
 * Builds the pair from one settings object, filling each default separately, so a missing term
 * does not discard a present session.
 */
#include "core/api/term_session.h"

#include "core/format/json_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

TermSession TermSession::fromSettings(const Json& settings) {
    return {.session = optionalFieldText(settings, "current_session").value_or(QString()),
            .term = optionalFieldText(settings, "current_term").value_or(u"First Term"_s)};
}

}  // namespace zorvi
