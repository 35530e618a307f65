#pragma once

#include "core/platform/clipboard.h"

namespace zorvi {

// Clipboard over QGuiApplication::clipboard(); does nothing without a GUI application.
class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
};

}  // namespace zorvi
