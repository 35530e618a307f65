#pragma once

#include <QString>

namespace zorvi {

// The system clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's content with plain text.
    virtual void setText(const QString& text) = 0;
};

}  // namespace zorvi
