#pragma once

#include <QString>

namespace zorvi {

// Opens a page over the current one.
void pushPage(const QString& location);

// Closes the current page when one lies under it, else goes to `location` (a page opened directly).
void goBackOr(const QString& location);

}  // namespace zorvi
