#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "core/api/api_result.h"

namespace zorvi {

class ApiClient;

// Turns an accepted reply into an operation's result. It may return a rejection of its own.
template <typename T>
using ReplyReader = std::function<ApiResult<T>(const Json& body)>;

// Awaits the client's request (the client held until it is over) and reads an accepted reply. A failure of the
// request comes back unchanged; a reader that throws ends in a ClientError with its message, so that the
// operation never throws whatever the reply held.
template <typename T>
QCoro::Task<ApiResult<T>> readReply(std::shared_ptr<ApiClient> api, QCoro::Task<ApiResult<Json>> request,
                                    ReplyReader<T> read) {
    const ApiResult<Json> reply = co_await request;
    static_cast<void>(api);
    if (const ApiError* error = reply.errorIf()) {
        co_return ApiResult<T>(*error);
    }
    try {
        co_return read(reply.data());
    } catch (const std::exception& e) {
        co_return ApiResult<T>(ClientError{QString::fromUtf8(e.what())});
    }
}

}  // namespace zorvi
