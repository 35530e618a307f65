#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the staff workspace, until it is built: its name, the notification bell and "Log out".
class StaffShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit StaffShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
