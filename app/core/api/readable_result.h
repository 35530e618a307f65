#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

#include "core/api/api_result.h"

namespace zorvi {

// The call's result, with a reply the repository could not read (its record readers throw) turned into a
// ClientError carrying that message. A screen that awaits a repository call through it ends its busy state
// and shows the message like any other failure, whatever the reply held.
// GCC 12 sees the catch's result moved through the coroutine's frame and takes an optional member of the
// variant's other alternatives for uninitialised (a false positive of optimised builds).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename T>
QCoro::Task<ApiResult<T>> readableResult(QCoro::Task<ApiResult<T>> call) {
    try {
        co_return co_await call;
    } catch (const std::exception& e) {
        co_return ApiResult<T>(ClientError{QString::fromUtf8(e.what())});
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace zorvi
