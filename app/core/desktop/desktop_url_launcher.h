#pragma once

#include "core/platform/url_launcher.h"

namespace zorvi {

// UrlLauncher over QDesktopServices.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

}  // namespace zorvi
