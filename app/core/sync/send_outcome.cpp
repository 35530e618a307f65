/*
 * Maps an API result to the verdict that decides whether the sync engine deletes, retries or fails
 * a row, testing for success first, then a server rejection by status, then a transport error.
 */
#include "core/sync/send_outcome.h"

using namespace Qt::StringLiterals;

namespace zorvi {

QString toString(SendVerdict verdict) {
    switch (verdict) {
        case SendVerdict::accepted:
            return u"SendVerdict.accepted"_s;
        case SendVerdict::retry:
            return u"SendVerdict.retry"_s;
        case SendVerdict::authRequired:
            return u"SendVerdict.authRequired"_s;
        case SendVerdict::uncertain:
            return u"SendVerdict.uncertain"_s;
        case SendVerdict::rejected:
            return u"SendVerdict.rejected"_s;
    }
    // Reached only by a value outside the enumerators; the result is a null string.
    return {};
}

SendOutcome SendOutcome::fromResult(const ApiResult<nlohmann::ordered_json>& result, bool idempotent) {
    const ApiError* error = result.errorIf();
    if (!error) {
        return {SendVerdict::accepted, std::nullopt, false};
    }
    const QString message = error->message();
    if (const ServerRejection* rejection = error->asServerRejection()) {
        // A rejection without a status counts as 0, matches no test below and ends as rejected.
        const int status = rejection->statusCode.value_or(0);
        if (status == 401) {
            return {SendVerdict::authRequired, QString(kSessionExpired), false};
        }
        // Must precede the general 5xx test: a 503 is retried even when the row is not idempotent,
        // whereas a 500 then gives uncertain.
        if (status == 502 || status == 503 || status == 504) {
            return {SendVerdict::retry, message, true};
        }
        if (status >= 500) {
            // The server may have applied the write before it failed.
            return idempotent ? SendOutcome{SendVerdict::retry, message, true}
                              : SendOutcome{SendVerdict::uncertain, message, false};
        }
        return {SendVerdict::rejected, message, false};
    }
    if (const TransportError* transport = error->asTransportError()) {
        // With tryOthers false the engine ends its pass here, so later rows keep their order.
        if (transport->notSent || idempotent) {
            return {SendVerdict::retry, message, false};
        }
        return {SendVerdict::uncertain, message, false};
    }
    return {SendVerdict::rejected, message, false};
}

}  // namespace zorvi
