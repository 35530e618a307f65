/*
 * Writes exported bytes to a time-stamped file in a subfolder of the documents folder, then opens
 * the file and tells the user how it went. saveAndOpenExport() builds on writeExport(), which
 * passes a failure back as text instead of showing it. Both read what they need from the container
 * before their first wait and do not touch it afterwards.
 */
#include "shells/staff/widgets/export_file.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/clock.h"
#include "core/platform/folders.h"
#include "core/platform/platform_providers.h"
#include "core/providers/provider_container.h"
#include "core/ui/snack_bar_host.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

void tellAboutExport(QWidget* context, const QString& text, bool error) {
    if (SnackBarHost* host = context ? SnackBarHost::of(context) : nullptr) {
        // Drops the message on show first, so the result of this export does not queue behind an
        // older one.
        host->hideCurrent();
        error ? host->showError(text) : host->showMessage(text);
    }
}

}  // namespace

QCoro::Task<WrittenExport> writeExport(ProviderContainer* container, QString folder, QString fileName,
                                       QByteArray bytes) {
    const std::shared_ptr<Folders> folders = container->read(foldersProvider);
    const QString stamp = exportTimestamp(container->read(clockProvider)->now());
    const std::optional<QString> place = folders->documentsSubfolder(folder);
    if (!place) {
        co_return WrittenExport{QString(), u"the documents folder cannot be written."_s};
    }
    // The name "plans.pdf" exported on 5 March 2024 at 14:07:09 becomes
    // "20240305140709-plans.pdf".
    const QString path = QDir(*place).filePath(stamp + u'-' + fileName);
    auto writing = writeFileInBackground(path, std::move(bytes));
    const std::optional<QString> failure = co_await writing;
    co_return WrittenExport{path, failure};
}

QCoro::Task<bool> saveAndOpenExport(QWidget* context, ProviderContainer* container, QString folder, QString fileName,
                                    QByteArray bytes, QString done, QString failed) {
    // Turns null if the widget is destroyed during the write; tellAboutExport() accepts null and
    // stays silent.
    QPointer<QWidget> shown(context);
    const std::shared_ptr<FileOpener> opener = container->read(fileOpenerProvider);
    auto writing = writeExport(container, std::move(folder), std::move(fileName), std::move(bytes));
    const WrittenExport written = co_await writing;
    if (written.failure) {
        tellAboutExport(shown, failed + *written.failure, true);
        co_return false;
    }
    // The file is on disk by now, so the answer is true even though it is neither opened nor
    // announced.
    if (!shown) {
        co_return true;
    }
    const QString saved = u"Saved to "_s + QDir::toNativeSeparators(written.path);
    // The path is shown when opening did not succeed, so that the user can find the file by hand.
    if (openSavedFile(*opener, written.path) != OpenOutcome::Opened) {
        tellAboutExport(shown, done.isEmpty() ? saved : done + u'\n' + saved, false);
    } else if (!done.isEmpty()) {
        tellAboutExport(shown, done, false);
    }
    co_return true;
}

}  // namespace zorvi
