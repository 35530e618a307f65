/*
 * Hands valid absolute URLs to the desktop; a relative one such as "docs/a.html" returns false.
 */
#include "core/platform/desktop_url_launcher.h"

#include <QDesktopServices>

namespace zorvi {

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace zorvi
