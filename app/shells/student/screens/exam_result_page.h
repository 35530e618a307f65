#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "shells/student/data/attempt_controller.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Button;
class ClockTimer;
class PageScaffold;
class ProviderContainer;

// The result of a submitted attempt: the confirmation, the objective score and its percentage, and the
// corrections, which come with the submission or are fetched here; after 10 seconds without them a notice
// offers "Load corrections". The page only asks the controller for its analysis.
class ExamResultPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSlowAfter{10};

    ExamResultPage(ProviderContainer& container, AttemptStart attempt, std::function<void()> leave,
                   QWidget* parent = nullptr);
    ~ExamResultPage() override;

    // Follows the controller's state.
    void showState(const AttemptState& state);

    bool isSlow() const { return m_slow; }
    PageScaffold* scaffold() const { return m_scaffold; }
    // The score cell values ("7 / 10", "70.0%"); empty without a score.
    QString scoreText() const;
    QString percentageText() const;
    Button* loadCorrectionsButton() const { return m_loadCorrections; }

    // "<score> / <total>" and the percentage with one decimal: of the analysis when there is one.
    static QString percentageOf(qint64 finalScore, qint64 finalTotal, const std::optional<AttemptAnalysis>& analysis);

    // Shows the spinner again, restarts the 10-second wait and fetches the corrections if still missing.
    QCoro::Task<> retryAnalysis();

private:
    void armSlowTimer();
    void setSlow(bool slow);
    void showCorrections();
    std::shared_ptr<AttemptController> controller() const;

    ProviderContainer& m_container;
    AttemptStart m_attempt;
    std::function<void()> m_leave;
    AttemptState m_state;
    bool m_slow = false;
    bool m_started = false;
    std::unique_ptr<ClockTimer> m_slowTimer;
    PageScaffold* m_scaffold = nullptr;
    QWidget* m_scoreBox = nullptr;
    QLabel* m_scoreValue = nullptr;
    QLabel* m_percentageValue = nullptr;
    QWidget* m_corrections = nullptr;
    QVBoxLayout* m_column = nullptr;
    Button* m_loadCorrections = nullptr;
    int m_correctionsIndex = 0;
};

}  // namespace zorvi
