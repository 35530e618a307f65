#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/api/api_result.h"

namespace zorvi {

// What became of sending one outbox row.
enum class SendVerdict {
    accepted,      // the server took the write
    retry,         // send it again later
    authRequired,  // the session has ended; keep the row for after the next sign-in
    uncertain,     // a write that must not be applied twice may or may not have arrived; not sent again
    rejected,      // the server or the client refused the write; not sent again
};

// "SendVerdict.accepted" and so on.
QString toString(SendVerdict verdict);

// The classified result of sending one row, read by the sync engine.
struct SendOutcome {
    static constexpr QLatin1StringView kSessionExpired{"Session expired. Sign in again to send."};

    SendVerdict verdict = SendVerdict::accepted;
    // Recorded as the row's last error.
    std::optional<QString> message;
    // After a retry: whether the engine may set this row aside and go on with the next one.
    bool tryOthers = false;

    bool operator==(const SendOutcome& other) const = default;

    // The verdict on an API result for a row that is (or is not) safe to apply twice.
    static SendOutcome fromResult(const ApiResult<nlohmann::ordered_json>& result, bool idempotent);
};

}  // namespace zorvi
