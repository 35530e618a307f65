#include "shells/student/widgets/start_error.h"

#include "core/ui/snack_bar_host.h"

namespace zorvi {

using namespace Qt::StringLiterals;

void hideSnackBars(const QWidget* context) {
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrent();
    }
}

void showStartError(const QWidget* context, const QString& message, std::function<void()> retry) {
    SnackBarHost* host = SnackBarHost::of(context);
    if (!host) {
        return;
    }
    host->hideCurrent();
    SnackBarMessage shown;
    shown.text = message;
    shown.duration = std::chrono::seconds(8);
    shown.showCloseIcon = true;
    if (retry) {
        shown.actionLabel = u"Retry"_s;
        shown.action = std::move(retry);
    }
    host->showMessage(shown);
}

}  // namespace zorvi
