#pragma once

#include <QString>
#include <optional>

namespace zorvi {

// The folders the program writes files to.
class Folders {
public:
    virtual ~Folders() = default;

    // The user's documents folder (exports are saved under it); empty when there is none.
    virtual QString documentsFolder() const = 0;
    // A folder private to this user (owner-only access) under the temporary folder, for files the
    // program writes for itself; created when missing. Nothing when it cannot be made, or when it
    // exists but is not a folder of this user closed to everyone else.
    virtual std::optional<QString> privateTempFolder() = 0;

    // A per-feature folder below the documents folder or the private temporary folder, created
    // with its parents. `relative` is one or more names joined by "/"; "..", "." and empty names,
    // backslashes and drive colons are refused (nothing).
    std::optional<QString> documentsSubfolder(const QString& relative);
    std::optional<QString> privateTempSubfolder(const QString& relative);

    static bool isSafeRelativePath(const QString& relative);
};

// Folders from QStandardPaths, or from given bases (tests, the demo).
class StandardFolders : public Folders {
public:
    StandardFolders() = default;
    StandardFolders(QString documentsFolder, QString tempBase)
        : m_documents(std::move(documentsFolder)), m_tempBase(std::move(tempBase)) {}

    QString documentsFolder() const override;
    std::optional<QString> privateTempFolder() override;

    // The private folder's name: the application name, and on Unix a hyphen and the user id.
    static QString privateTempFolderName();

private:
    QString m_documents;
    QString m_tempBase;
};

}  // namespace zorvi
