#pragma once

// The outcome of the staff admin pages' own request layers (academic settings, school records): the data or one
// ready English text, never an exception; a bound on how long a load is waited for, measured on the Clock; and
// the wording a refusal is shown with.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/api/api_error.h"

namespace zorvi {

class Clock;

// Either the data or an error text, never both.
template <typename T>
class TextResult {
public:
    // A result not yet filled in is an error (lets QCoro::waitFor declare one).
    TextResult() : m_value(std::in_place_index<1>, QStringLiteral("No result.")) {}

    static TextResult ok(T data) { return TextResult(std::in_place_index<0>, std::move(data)); }
    static TextResult error(QString text) { return TextResult(std::in_place_index<1>, std::move(text)); }
    // A write's failure as the person is told it (asWriteFailure), and whether it may have been made.
    static TextResult writeFailure(const ApiError& failure) {
        TextResult result = error(asWriteFailure(failure).message());
        result.m_mayHaveChanged = mayHaveBeenApplied(failure);
        return result;
    }
    // Another result's failure (only when !failed.isOk()), passed on by a layer that reads the reply further.
    template <typename U>
    static TextResult failureOf(const TextResult<U>& failed) {
        TextResult result = error(failed.errorText());
        result.m_mayHaveChanged = failed.mayHaveChanged();
        return result;
    }

    bool isOk() const { return m_value.index() == 0; }
    // Whether what the call writes must be read again: it succeeded, or it was a write that may have been made.
    bool mayHaveChanged() const { return isOk() || m_mayHaveChanged; }
    // Only when isOk().
    const T& data() const& { return std::get<0>(m_value); }
    T&& data() && { return std::get<0>(std::move(m_value)); }
    // Only when !isOk().
    const QString& errorText() const { return std::get<1>(m_value); }

private:
    template <std::size_t I, typename V>
    TextResult(std::in_place_index_t<I> index, V&& value) : m_value(index, std::forward<V>(value)) {}

    std::variant<T, QString> m_value;
    bool m_mayHaveChanged = false;
};

// "The request timed out. Check your connection and try again."
QString requestTimeoutText();
// "Could not reach the server. Check your connection and try again."
QString serverUnreachableText();

// What the user sees for an error text: "You are not allowed to do that." when it speaks of a refusal
// ("denied", "403" or "forbidden" in any case), else the text itself.
QString shownFailureText(const QString& error);

namespace detail {

// Settles once: by the call's end or by the clock, whichever comes first.
class BoundGuard : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    bool timedOut = false;
    bool thrown = false;

    void settle(bool byClock);

Q_SIGNALS:
    void done();
};

void startBoundClock(Clock& clock, BoundGuard* guard, std::chrono::milliseconds limit);
QCoro::Task<> awaitBound(BoundGuard* guard);

template <typename T>
QCoro::Task<> runBounded(std::shared_ptr<BoundGuard> guard, std::shared_ptr<std::optional<TextResult<T>>> slot,
                         QCoro::Task<TextResult<T>> call) {
    try {
        TextResult<T> result = co_await call;
        if (!guard->settled) {
            *slot = std::move(result);
        }
    } catch (...) {
        guard->thrown = !guard->settled;
    }
    guard->settle(false);
}

}  // namespace detail

// The call's result, or after `limit` on the clock without one the time-out text (the request goes on and its
// result is dropped); a call that throws gives the unreachable text.
template <typename T>
QCoro::Task<TextResult<T>> boundedCall(std::shared_ptr<Clock> clock, QCoro::Task<TextResult<T>> call,
                                       std::chrono::milliseconds limit) {
    auto guard = std::make_shared<detail::BoundGuard>();
    auto slot = std::make_shared<std::optional<TextResult<T>>>();
    detail::startBoundClock(*clock, guard.get(), limit);
    // The frame keeps the guard alive until the call ends, however late.
    detail::runBounded<T>(guard, slot, std::move(call));
    co_await detail::awaitBound(guard.get());
    if (guard->timedOut) {
        co_return TextResult<T>::error(requestTimeoutText());
    }
    if (guard->thrown || !*slot) {
        co_return TextResult<T>::error(serverUnreachableText());
    }
    co_return std::move(**slot);
}

}  // namespace zorvi
