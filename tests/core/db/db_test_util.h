#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <optional>
#include <type_traits>

#include "core/db/database_error.h"

namespace zorvi::test {

// The value of an awaited request, or the message of the DatabaseError it failed with.
template <typename T>
struct Outcome {
    std::optional<T> value;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

template <>
struct Outcome<void> {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// QCoro::waitFor never returns when the awaited task throws, so tests await through this.
template <typename T, typename Awaitable>
QCoro::Task<Outcome<T>> captureOutcome(Awaitable awaitable) {
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(awaitable);
        } else {
            outcome.value = co_await std::move(awaitable);
        }
    } catch (const DatabaseError& e) {
        outcome.error = e.message().isEmpty() ? QStringLiteral("(empty message)") : e.message();
    }
    co_return outcome;
}

template <typename T>
Outcome<T> await(QCoro::Task<T> task) {
    return QCoro::waitFor(captureOutcome<T>(std::move(task)));
}

template <typename T>
Outcome<T> await(QFuture<T> future) {
    return QCoro::waitFor(captureOutcome<T>(std::move(future)));
}

}  // namespace zorvi::test
