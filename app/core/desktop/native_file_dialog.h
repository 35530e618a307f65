#pragma once

#include <QFileDialog>

#include "core/platform/file_dialog.h"

namespace zorvi {

// FileDialog over QFileDialog, window-modal over the active window. Throws FileDialogError when
// there is no widget application to show it in.
class NativeFileDialog : public FileDialog {
public:
    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<QList<PickedFile>> openFiles(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions) override;

    // "Files (*.png *.jpg)", or "All files (*)" without extensions.
    static QString nameFilter(const QStringList& extensions);
};

}  // namespace zorvi
