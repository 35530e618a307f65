#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/api/api_result.h"
#include "shells/student/data/student_repository.h"

class QWidget;

namespace zorvi {

class ProviderContainer;

// Removes the snack bar of the context's window, if one shows.
void hideSnackBars(const QWidget* context);

// A failed start of an exam or a practice: replaces any snack bar with the message, a close icon and, when a
// retry is given, the action "Retry", for 8 seconds.
void showStartError(const QWidget* context, const QString& message, std::function<void()> retry);

// The server's reply to a start, or none when the request threw (timed out, unreachable): then why, for the user.
struct StartReply {
    std::optional<ApiResult<AttemptStart>> result;
    QString thrown;
};

// Asks for a new attempt within the student request limit.
QCoro::Task<StartReply> requestAttempt(ProviderContainer* container, QString requestId, std::optional<qint64> examId,
                                       qint64 studentId, StudentRepository::StartOptions options = {});

// Ends a start: its failure in the snack bar, with `retry` where another try may help; or the attempt made the
// active one and its page opened.
void finishStart(const QWidget* context, ProviderContainer& container, StartReply reply,
                 const std::function<void()>& retry);

}  // namespace zorvi
