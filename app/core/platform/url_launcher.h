#pragma once

#include <QUrl>

namespace zorvi {

// Opens an address in the default browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // True when something was opened; only http and https addresses are.
    virtual bool openUrl(const QUrl& url) = 0;
};

}  // namespace zorvi
