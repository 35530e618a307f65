#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace zorvi {

// A file the user chose in the file dialog.
struct PickedFile {
    QString path;
    QString name;  // the file name without its folder
    qint64 size = 0;

    bool operator==(const PickedFile&) const = default;
};

// Thrown when the file dialog cannot be shown at all. Its message is fit to show to the user.
class FileDialogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system's file dialogs. Extensions are given without a dot ("png"); none means any file.
// Choosing nothing (cancel) is a normal outcome.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    // One existing file, or nothing.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList extensions) = 0;
    // Several existing files in the order chosen; empty when none.
    virtual QCoro::Task<QList<PickedFile>> openFiles(QString title, QStringList extensions) = 0;
    // A path to save to, starting from the suggested name (or path), or nothing.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                         QStringList extensions) = 0;
};

}  // namespace zorvi
