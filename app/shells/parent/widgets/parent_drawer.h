#pragma once

#include "shells/shared/widgets/workspace_drawer.h"

namespace zorvi {

// The parent workspace's side menu: "Parent" in the header and the nine parent destinations.
class ParentDrawer : public WorkspaceDrawer {
    Q_OBJECT
public:
    // select: switches the shell to a destination key (after the drawer has closed).
    ParentDrawer(ProviderContainer& container, const QString& selectedKey, std::function<void(const QString&)> select,
                 QWidget* parent);
};

}  // namespace zorvi
