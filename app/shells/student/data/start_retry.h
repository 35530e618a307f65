#pragma once

#include "core/api/api_error.h"

namespace zorvi {

// Whether a failed start of an exam or a practice may be offered again: never for a refused session (401),
// otherwise when the same call may succeed later (no connection, a server error of 500 and above).
inline bool offerStartRetry(const ApiError* failure) {
    if (!failure || (failure->isServerRejection() && failure->statusCode() == 401)) {
        return false;
    }
    return isRetryable(*failure);
}

}  // namespace zorvi
