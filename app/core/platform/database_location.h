#pragma once

#include <QString>
#include <optional>

namespace zorvi {

// Where the local database lives: the application-support folder. The file name is the database's own.
class DatabaseLocation {
public:
    virtual ~DatabaseLocation() = default;

    // The folder, created with its parents when missing; nothing when it cannot be created.
    virtual std::optional<QString> folder() = 0;
};

// The application-support folder of QStandardPaths (AppDataLocation), named after the organisation
// and application names, or a given folder.
class AppDataDatabaseLocation : public DatabaseLocation {
public:
    AppDataDatabaseLocation() = default;
    explicit AppDataDatabaseLocation(QString folder) : m_folder(std::move(folder)) {}

    std::optional<QString> folder() override;

private:
    QString m_folder;
};

}  // namespace zorvi
