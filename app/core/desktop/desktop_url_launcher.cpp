#include "core/desktop/desktop_url_launcher.h"

#include <QDesktopServices>

namespace zorvi {

using namespace Qt::StringLiterals;

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    // Web pages only: an address the server gave must not open a local file, a share or a program.
    const QString scheme = url.scheme();
    const bool web =
        scheme.compare(u"https"_s, Qt::CaseInsensitive) == 0 || scheme.compare(u"http"_s, Qt::CaseInsensitive) == 0;
    if (!url.isValid() || !web || url.host().isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace zorvi
