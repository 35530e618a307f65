#pragma once

#include "shells/shared/widgets/workspace_drawer.h"

namespace zorvi {

// The proprietor's side menu: "Proprietor" in the header and the five proprietor destinations.
class ProprietorDrawer : public WorkspaceDrawer {
    Q_OBJECT
public:
    // select: switches the shell to a destination key, after the drawer has closed.
    ProprietorDrawer(ProviderContainer& container, const QString& selectedKey,
                     std::function<void(const QString&)> select, QWidget* parent);
};

}  // namespace zorvi
