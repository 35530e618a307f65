#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the proprietor workspace, until it is built: its name, the notification bell and "Log out".
class ProprietorShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ProprietorShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
