/*
 * Shows file dialogs as coroutines, without blocking the event loop. The three public methods
 * share runDialog, which sets up a QFileDialog, shows it, suspends until it has finished or is
 * gone, and returns the chosen paths. The methods differ in the modes they pass and in how they
 * turn that list into a result, an empty list meaning that nothing was chosen. One static pointer,
 * shared by all instances, limits the program to a single open dialog.
 */
#include "core/desktop/native_file_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Resumes the waiting coroutine once the dialog has finished or was destroyed with its window.
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    explicit DialogWaiter(QFileDialog* dialog) {
        // Both endings feed one signal because the coroutine awaits just one. The waiter is not a
        // child of the dialog, so it outlives it.
        connect(dialog, &QDialog::finished, this, &DialogWaiter::done);
        connect(dialog, &QObject::destroyed, this, &DialogWaiter::done);
    }
Q_SIGNALS:
    void done();
};

// The waiter may be released while its own signal is still being delivered, so its deletion is
// left to the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The dialog of ours that is open, if any.
QPointer<QFileDialog>& shownFileDialog() {
    // QPointer turns null by itself when the dialog is deleted, so nobody has to reset it.
    static QPointer<QFileDialog> shown;
    return shown;
}

// The chosen paths; empty when the dialog was cancelled or closed, or not shown because another one is open.
QCoro::Task<QStringList> runDialog(QPointer<QWidget> parent, QString title, QStringList extensions,
                                   QFileDialog::FileMode mode, QFileDialog::AcceptMode acceptMode,
                                   QString suggestedName) {
    // Thrown inside a coroutine, the error reaches the caller when it awaits the task.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw FileDialogError("The file dialog cannot be shown.");
    }
    // Its modality keeps the person from opening a second one; this keeps the program from doing so.
    if (shownFileDialog() && shownFileDialog()->isVisible()) {
        // A finished dialog that still awaits its deferred deletion is hidden, so it does not
        // count as open.
        co_return QStringList();
    }
    // A parent window deletes the dialog along with itself, even during the wait below; the
    // QPointer makes that visible.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    shownFileDialog() = dialog;
    dialog->setFileMode(mode);
    dialog->setAcceptMode(acceptMode);
    dialog->setNameFilter(NativeFileDialog::nameFilter(extensions));
    if (acceptMode == QFileDialog::AcceptSave) {
        // With several extensions there is no single one to append, so no default is set.
        if (extensions.size() == 1) {
            dialog->setDefaultSuffix(extensions.first());
        }
        if (!suggestedName.isEmpty()) {
            dialog->selectFile(suggestedName);
        }
    }
    // Connected before the dialog is shown, so that its end cannot be missed.
    const std::unique_ptr<DialogWaiter, DeleteLater> waiter(new DialogWaiter(dialog));
    if (parent) {
        dialog->open();  // window-modal
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    co_await qCoro(waiter.get(), &DialogWaiter::done);
    // The dialog was destroyed during the wait and must not be touched any more.
    if (!dialog) {
        co_return QStringList();
    }
    // selectedFiles() can name something even after a cancel, so the result code decides.
    const QStringList files = dialog->result() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

PickedFile picked(const QString& path) {
    const QFileInfo info(path);
    return {info.absoluteFilePath(), info.fileName(), info.size()};
}

}  // namespace

QWidget* NativeFileDialog::dialogParent() const {
    return m_window ? m_window->window() : QApplication::activeWindow();
}

QString NativeFileDialog::nameFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) {
        // "png" and ".png" both give "*.png"; a lone "." leaves nothing and is skipped.
        const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
        if (!bare.isEmpty()) {
            patterns << u"*."_s + bare;
        }
    }
    if (patterns.isEmpty()) {
        return u"All files (*)"_s;
    }
    return u"Files ("_s + patterns.join(u' ') + u')';
}

QCoro::Task<std::optional<PickedFile>> NativeFileDialog::openFile(QString title, QStringList extensions) {
    const QStringList files = co_await runDialog(dialogParent(), std::move(title), std::move(extensions),
                                                 QFileDialog::ExistingFile, QFileDialog::AcceptOpen, {});
    if (files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return picked(files.first());
}

QCoro::Task<QList<PickedFile>> NativeFileDialog::openFiles(QString title, QStringList extensions) {
    const QStringList files = co_await runDialog(dialogParent(), std::move(title), std::move(extensions),
                                                 QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, {});
    QList<PickedFile> result;
    for (const QString& file : files) {
        result << picked(file);
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> NativeFileDialog::saveFile(QString title, QString suggestedName,
                                                               QStringList extensions) {
    // AnyFile allows a name that does not exist yet. Only the path is returned; no file is created
    // here.
    const QStringList files =
        co_await runDialog(dialogParent(), std::move(title), std::move(extensions), QFileDialog::AnyFile,
                           QFileDialog::AcceptSave, std::move(suggestedName));
    if (files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return files.first();
}

}  // namespace zorvi

#include "native_file_dialog.moc"
