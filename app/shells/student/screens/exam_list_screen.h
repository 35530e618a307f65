#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the student workspace's page, until it is built.
class ExamListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExamListScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
