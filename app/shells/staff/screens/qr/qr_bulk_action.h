#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/ui/write_warning.h"
#include "shells/staff/screens/qr/qr_pieces.h"

namespace zorvi {

class ProviderContainer;

// Marks the QR counts and the failed-delivery queue stale: a bulk action changes both.
void reloadQrLists(ProviderContainer& container);

// One bulk action of a QR tab: `setBusy` brackets the request; then the snack bar tells the server's refusal or
// the summary of the result, and a success, or a failure that may have been made, reloads both QR lists. Such a
// failure is told on the tab's `warning` instead, which the next action clears. Nothing more happens once the tab
// is gone.
template <typename Result>
QCoro::Task<> runQrBulkAction(QPointer<QWidget> tab, ProviderContainer* container, QPointer<WriteWarning> warning,
                              std::function<void(bool)> setBusy, QCoro::Task<ApiResult<Result>> request,
                              std::function<QString(const Result&)> summary) {
    if (warning) {
        warning->clear();
    }
    setBusy(true);
    QCoro::Task<ApiResult<Result>> readable = readableResult(std::move(request));
    const ApiResult<Result> result = co_await readable;
    if (!tab) {
        co_return;
    }
    setBusy(false);
    if (mayHaveChanged(result)) {
        reloadQrLists(*container);
    }
    if (const ApiError* error = result.errorIf()) {
        tellWriteFailure(tab, warning, *error);
        co_return;
    }
    tellLater(tab, summary(result.data()));
}

}  // namespace zorvi
