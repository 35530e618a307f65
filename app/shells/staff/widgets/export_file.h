#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace zorvi {

class ProviderContainer;

// An export written as "<Documents>/<folder>/<yyyyMMddHHmmss>-<fileName>" (replacing a file of that name once
// the new one is complete), or the reason it could not be ("the documents folder cannot be written.").
struct WrittenExport {
    QString path;
    std::optional<QString> failure;
};
QCoro::Task<WrittenExport> writeExport(ProviderContainer* container, QString folder, QString fileName,
                                       QByteArray bytes);

// Saves an export the user asked for as "<Documents>/<folder>/<yyyyMMddHHmmss>-<fileName>" (replacing a file of
// that name once the new one is complete), opens it with its default application while `context` is still
// shown, and tells the user in a snack bar: `done` when the file opened; `done`, a line break and "Saved to "
// with the full path when it did not (only "Saved to " and the path when `done` is empty, and nothing when it
// opened); `failed` and the reason when it could not be written. Returns whether the file was written.
QCoro::Task<bool> saveAndOpenExport(QWidget* context, ProviderContainer* container, QString folder, QString fileName,
                                    QByteArray bytes, QString done,
                                    QString failed = QStringLiteral("Could not save the export: "));

}  // namespace zorvi
