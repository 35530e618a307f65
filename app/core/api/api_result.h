#pragma once

#include <utility>
#include <variant>

#include "core/api/api_error.h"

namespace zorvi {

// The outcome of every API call and repository operation: either the data or an ApiError, never both.
template <typename T>
class ApiResult {
public:
    // A result not yet filled in holds a ClientError, never data (lets QCoro::waitFor and others declare one).
    ApiResult() : ApiResult(ClientError{QStringLiteral("No result.")}) {}
    ApiResult(T data) : m_value(std::in_place_index<0>, std::move(data)) {}
    ApiResult(ApiError error) : m_value(std::in_place_index<1>, std::move(error)) {}
    ApiResult(ServerRejection error) : ApiResult(ApiError(std::move(error))) {}
    ApiResult(TransportError error) : ApiResult(ApiError(std::move(error))) {}
    ApiResult(ClientError error) : ApiResult(ApiError(std::move(error))) {}

    bool isSuccess() const { return m_value.index() == 0; }
    bool hasError() const { return m_value.index() == 1; }

    // Only when isSuccess().
    const T& data() const& { return std::get<0>(m_value); }
    T&& data() && { return std::get<0>(std::move(m_value)); }
    // Only when hasError().
    const ApiError& error() const { return std::get<1>(m_value); }

    const T* dataIf() const { return std::get_if<0>(&m_value); }
    const ApiError* errorIf() const { return std::get_if<1>(&m_value); }

private:
    std::variant<T, ApiError> m_value;
};

// Whether what a write changes must be read again: it was made, or it may have been (mayHaveBeenApplied).
template <typename T>
bool mayHaveChanged(const ApiResult<T>& result) {
    const ApiError* error = result.errorIf();
    return !error || mayHaveBeenApplied(*error);
}

// A direct write's result as its caller is given it: a failure that may have been applied says so (asWriteFailure).
template <typename T>
ApiResult<T> asWriteResult(ApiResult<T> result) {
    if (const ApiError* error = result.errorIf()) {
        return asWriteFailure(*error);
    }
    return result;
}

}  // namespace zorvi
