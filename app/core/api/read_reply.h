#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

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

// readReply for a direct write, one that no outbox sends again: a failure that may have been applied says so
// (asWriteResult). Sign-in, a shell switch and a POST that only reads are not writes.
template <typename T>
QCoro::Task<ApiResult<T>> readWriteReply(std::shared_ptr<ApiClient> api, QCoro::Task<ApiResult<Json>> request,
                                         ReplyReader<T> read) {
    QCoro::Task<ApiResult<T>> reading = readReply(std::move(api), std::move(request), std::move(read));
    co_return asWriteResult(co_await reading);
}

}  // namespace zorvi
