#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/attempt_controller.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zorvi {

class Banner;
class BottomSheet;
class Button;
class ExamResultPage;
class IconButton;
class OptionTile;
class PageScaffold;
class QuestionHtml;
class RefreshableLoading;
class TimerChip;

// The page of an open attempt ("/student/attempt"): loading, failure, the questions with the countdown, the
// navigator and the submission, then the result. All attempt logic is the controller's; the page follows its
// state and prefetches the attempt's images once. Keys: A to E choose an option, Up and Down move the choice,
// Left and Right move between questions; the platform's back key asks before leaving a running exam.
class ExamTakingScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { NoAttempt, Loading, Failed, Taking, Submitted };

    explicit ExamTakingScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ExamTakingScreen() override;

    Mode mode() const { return m_mode; }
    PageScaffold* scaffold() const { return m_scaffold; }
    RefreshableLoading* loadingPane() const { return m_loading; }
    Banner* banner() const { return m_banner; }
    TimerChip* timerChip() const { return m_timer; }
    IconButton* navigatorButton() const { return m_navigatorButton; }
    QuestionHtml* question() const { return m_question; }
    QList<OptionTile*> optionTiles() const { return m_tiles; }
    Button* previousButton() const { return m_previous; }
    Button* nextButton() const { return m_next; }
    QLabel* answeredLabel() const { return m_answered; }
    ExamResultPage* resultPage() const { return m_result; }
    // Whether the images were prefetched (once per page).
    bool prefetched() const { return m_prefetched; }

    // What the back key does: ask in a running exam, nothing while submitting, leave otherwise.
    void requestBack();
    // Opens the question navigator.
    void openNavigator();
    // Asks before submitting; submits on "Submit".
    QCoro::Task<> confirmSubmit();

private:
    void showState(const AttemptState& state);
    void showMode(Mode mode, const AttemptState& state);
    void buildNoAttempt();
    void buildLoading();
    void buildFailed(const AttemptState& state);
    void buildTaking();
    void buildResult();
    void updateTaking(const AttemptState& state, bool questionChanged);
    void buildQuestion(const AttemptState& state);
    void setPage(QWidget* page);
    void leave();
    void chooseKey(int key);
    std::shared_ptr<AttemptController> controller() const;
    std::optional<QString> standaloneScope() const;

    static QCoro::Task<> confirmLeave(QPointer<ExamTakingScreen> self);
    static QCoro::Task<> runConfirmSubmit(QPointer<ExamTakingScreen> self);
    static QCoro::Task<> prefetchImages(QPointer<ExamTakingScreen> self, ProviderContainer* container,
                                        QStringList urls);

    ProviderContainer& m_container;
    std::optional<AttemptStart> m_attempt;
    Subscription m_subscription;
    Mode m_mode = Mode::NoAttempt;
    bool m_modeShown = false;
    AttemptState m_state;
    bool m_prefetched = false;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_page = nullptr;
    PageScaffold* m_scaffold = nullptr;
    RefreshableLoading* m_loading = nullptr;
    ExamResultPage* m_result = nullptr;
    // The question page.
    TimerChip* m_timer = nullptr;
    IconButton* m_navigatorButton = nullptr;
    Banner* m_banner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_questionBody = nullptr;
    QuestionHtml* m_question = nullptr;
    QList<OptionTile*> m_tiles;
    QLabel* m_answered = nullptr;
    Button* m_previous = nullptr;
    Button* m_next = nullptr;
    QWidget* m_bottomBar = nullptr;
    QLabel* m_noQuestions = nullptr;
    int m_shownIndex = -1;
    qint64 m_shownQuestionId = -1;
};

}  // namespace zorvi
