#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the student workspace's page, until it is built.
class ExamTakingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExamTakingScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
