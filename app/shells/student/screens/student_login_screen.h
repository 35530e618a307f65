#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the student workspace's page, until it is built.
class StudentLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentLoginScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
