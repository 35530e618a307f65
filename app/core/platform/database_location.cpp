/*
 * Resolves the database folder, creating it if needed, and returns a cleaned path or nothing.
 */
#include "core/platform/database_location.h"

#include <QDir>
#include <QStandardPaths>

namespace zorvi {

std::optional<QString> AppDataDatabaseLocation::folder() {
    const QString path =
        m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_folder;
    // mkpath also succeeds when the folder already exists.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

}  // namespace zorvi
