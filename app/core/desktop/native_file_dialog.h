#pragma once

#include <QFileDialog>
#include <QPointer>

#include "core/platform/file_dialog.h"

namespace zorvi {

// FileDialog over QFileDialog, modal to the program's window whichever window is active, or none: a desktop that
// does not hand the window its activation back after a dialog (a bare X server) would otherwise leave the next dialog
// unattached, blocking nothing, and a second one could open beside it. One dialog at a time: asked while one is open,
// it shows none and chooses nothing. Throws FileDialogError when there is no widget application to show it in.
class NativeFileDialog : public FileDialog {
public:
    // The window the dialogs are modal to (the one the root view lives in). Until it is set, or once it is gone, the
    // active window; with none, a dialog is modal to the whole application.
    void setWindow(QWidget* window) { m_window = window; }

    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<QList<PickedFile>> openFiles(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions) override;

    // "Files (*.png *.jpg)", or "All files (*)" without extensions.
    static QString nameFilter(const QStringList& extensions);

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> m_window;
};

}  // namespace zorvi
