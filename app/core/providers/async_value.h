#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zorvi {

// The state of an asynchronous provider: loading, a value, or an error message.
//
// While a provider that already had a result computes again, the state is "loading" and still carries that
// result (isRefreshing()), so readers keep showing it until the new one settles. isReloading() tells that the
// recompute was caused by a change of a provider it watches (the carried result then belongs to other inputs,
// e.g. the previous account's data), rather than by an invalidation or refresh of the provider itself.
template <typename T>
class AsyncValue {
public:
    using ValueType = T;

    AsyncValue() = default;  // loading, nothing known yet

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.m_loading = false;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(QString message) {
        AsyncValue v;
        v.m_loading = false;
        v.m_error = std::move(message);
        return v;
    }

    bool isLoading() const { return m_loading; }
    // Settled with a value or an error (not computing).
    bool isSettled() const { return !m_loading; }
    // Holds a value: the settled one or, while refreshing, the previous one.
    bool hasValue() const { return m_value.has_value(); }
    // Holds an error: the settled one or, while refreshing, the previous one.
    bool hasError() const { return m_error.has_value(); }
    bool isRefreshing() const { return m_loading && (m_value || m_error); }
    bool isReloading() const { return m_reloading; }

    // The value (settled or previous); throws std::bad_optional_access when there is none.
    const T& value() const { return m_value.value(); }
    std::optional<T> valueOrPrevious() const { return m_value; }
    // The error message, empty when there is no error.
    QString error() const { return m_error.value_or(QString()); }

    // This result carried into a new computation.
    AsyncValue toLoading(bool reloading) const {
        AsyncValue v = *this;
        v.m_loading = true;
        v.m_reloading = reloading && (m_value || m_error);
        return v;
    }

    // This state without the loading flags: what a waiting reader will get once it settles.
    AsyncValue settledPart() const {
        AsyncValue v = *this;
        v.m_loading = !(m_value || m_error);
        v.m_reloading = false;
        return v;
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires std::equality_comparable<T> {
        return a.m_loading == b.m_loading && a.m_reloading == b.m_reloading && a.m_value == b.m_value &&
               a.m_error == b.m_error;
    }

private:
    bool m_loading = true;
    bool m_reloading = false;
    std::optional<T> m_value;
    std::optional<QString> m_error;
};

// Thrown by readFuture()/watchFuture() when the awaited provider settles with an error; what() is its message.
class AsyncValueError : public std::runtime_error {
public:
    explicit AsyncValueError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace zorvi
