#pragma once

#include <QWidget>

namespace zorvi {

class Card;
class ProviderContainer;

// The entry page of computer-based exams: a fixed menu of the results page and the authoring page, each pushed
// as a new page.
class ExamsHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExamsHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Card* resultsCard() const { return m_results; }
    Card* uploadCard() const { return m_upload; }

private:
    ProviderContainer& m_container;
    Card* m_results = nullptr;
    Card* m_upload = nullptr;
};

}  // namespace zorvi
