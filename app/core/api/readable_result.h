#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

#include "core/api/api_result.h"

namespace zorvi {

// The call's result, with a reply the repository could not read (its record readers throw) turned into a
// ClientError carrying that message. A screen that awaits a repository call through it ends its busy state
// and shows the message like any other failure, whatever the reply held.
template <typename T>
QCoro::Task<ApiResult<T>> readableResult(QCoro::Task<ApiResult<T>> call) {
    try {
        co_return co_await call;
    } catch (const std::exception& e) {
        co_return ApiResult<T>(ClientError{QString::fromUtf8(e.what())});
    }
}

}  // namespace zorvi
