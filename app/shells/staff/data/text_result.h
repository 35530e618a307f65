#pragma once

// The outcome of the staff admin pages' own request layers (academic settings, school records, school settings): the
// data or one ready English text with the kind of failure it tells, never an exception; a bound on how long a load
// is waited for, measured on the Clock; and the wording a refusal is shown with.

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

// What kind of failure a text result tells: it decides, before any of its words (which a server writes as it likes),
// how the failure is worded for the person (shownFailureText) and whether what the call writes must be read again.
enum class FailureKind {
    Failed,           // no refusal: the network, a time-out, a server's own failure on a read, a local error
    Refused,          // the server refused: a 4xx other than 403, or a refusal in the body of an accepted reply
    Forbidden,        // the server refused with status 403
    MayHaveBeenMade,  // a write whose reply never came whole, or that the server failed: it may have been made
};

// A failure's ready text and its kind.
struct TextFailure {
    QString text;
    FailureKind kind = FailureKind::Failed;

    // A read's failure (or a write's that certainly was not made), its kind from the error.
    static TextFailure of(const ApiError& error);
    // A write's failure as the person is told it (asWriteFailure), and whether it may have been made.
    static TextFailure ofWrite(const ApiError& error);

    bool operator==(const TextFailure&) const = default;
};

// Either the data or a failure, never both.
template <typename T>
class TextResult {
public:
    // A result not yet filled in is an error (lets QCoro::waitFor declare one).
    TextResult() : m_value(std::in_place_index<1>, TextFailure{QStringLiteral("No result.")}) {}

    static TextResult ok(T data) { return TextResult(std::in_place_index<0>, std::move(data)); }
    static TextResult error(QString text, FailureKind kind = FailureKind::Failed) {
        return TextResult(std::in_place_index<1>, TextFailure{std::move(text), kind});
    }
    // A read's failure in the client's or the server's words.
    static TextResult readFailure(const ApiError& failure) {
        return TextResult(std::in_place_index<1>, TextFailure::of(failure));
    }
    // A write's failure as the person is told it (asWriteFailure), and whether it may have been made.
    static TextResult writeFailure(const ApiError& failure) {
        return TextResult(std::in_place_index<1>, TextFailure::ofWrite(failure));
    }
    // Another result's failure (only when !failed.isOk()), passed on by a layer that reads the reply further.
    template <typename U>
    static TextResult failureOf(const TextResult<U>& failed) {
        return TextResult(std::in_place_index<1>, failed.failure());
    }

    bool isOk() const { return m_value.index() == 0; }
    // A write that failed in a way that may have been made: the person is warned, and what it writes read again.
    bool mayHaveBeenMade() const { return !isOk() && failure().kind == FailureKind::MayHaveBeenMade; }
    // Whether what the call writes must be read again: it succeeded, or it was a write that may have been made.
    bool mayHaveChanged() const { return isOk() || mayHaveBeenMade(); }
    // Only when isOk().
    const T& data() const& { return std::get<0>(m_value); }
    T&& data() && { return std::get<0>(std::move(m_value)); }
    // Only when !isOk().
    const TextFailure& failure() const { return std::get<1>(m_value); }
    const QString& errorText() const { return failure().text; }

private:
    template <std::size_t I, typename V>
    TextResult(std::in_place_index_t<I> index, V&& value) : m_value(index, std::forward<V>(value)) {}

    std::variant<T, TextFailure> m_value;
};

// "The request timed out. Check your connection and try again."
QString requestTimeoutText();
// "Could not reach the server. Check your connection and try again."
QString serverUnreachableText();

// What the person is shown for a failure: a refusal with status 403 reads "You are not allowed to do that.", and so
// does another refusal whose text speaks of one ("denied", "403" or "forbidden" in any case); every other failure
// keeps its text. A write that may have been made is never a refusal, whatever its server's words say.
QString shownFailureText(const TextFailure& failure);
template <typename T>
QString shownFailureText(const TextResult<T>& failed) {
    return shownFailureText(failed.failure());
}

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
