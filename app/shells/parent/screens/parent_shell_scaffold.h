#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the parent workspace, until it is built: its name, the notification bell and "Log out".
class ParentShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ParentShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
