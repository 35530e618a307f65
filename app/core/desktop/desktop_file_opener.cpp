/*
 * Opens a local file in the system's default application, once the path is known to name an
 * existing file.
 */
#include "core/desktop/desktop_file_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace zorvi {

bool DesktopFileOpener::openFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace zorvi
