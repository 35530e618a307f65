#pragma once

#include "core/platform/file_opener.h"

namespace zorvi {

// FileOpener over QDesktopServices.
class DesktopFileOpener : public FileOpener {
public:
    bool openFile(const QString& path) override;
};

}  // namespace zorvi
