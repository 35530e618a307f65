/*
 * Awaits a file dialog and reduces its outcomes to a file or nothing, reporting a FileDialogError
 * on the way; other exceptions reach the awaiting caller.
 */
#include "shells/staff/widgets/pick_file.h"

#include <QPointer>
#include <QWidget>

#include "core/desktop/desktop_providers.h"
#include "core/providers/provider_container.h"
#include "core/ui/snack_bar_host.h"

namespace zorvi {

QCoro::Task<std::optional<PickedFile>> pickOneFile(QWidget* context, ProviderContainer* container, QString title,
                                                   QStringList extensions) {
    // The widget may be destroyed while the dialog is open; the guarded pointer then turns null,
    // and is tested after the wait before any use.
    QPointer<QWidget> shown(context);
    std::optional<PickedFile> picked;
    try {
        auto choosing = container->read(fileDialogProvider)->openFile(std::move(title), std::move(extensions));
        picked = co_await choosing;
    } catch (const FileDialogError& e) {
        if (SnackBarHost* host = shown ? SnackBarHost::of(shown) : nullptr) {
            host->hideCurrent();
            host->showError(QString::fromUtf8(e.what()));
        }
        co_return std::nullopt;
    }
    // An empty path counts as no choice.
    if (!shown || !picked || picked->path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return picked;
}

}  // namespace zorvi
