/*
 * Runs an exam attempt on screen, from loading through answering to the result, with one page
 * shown at a time. The attempt controller owns the state: key presses, buttons and dialogs call
 * it, and each state it publishes comes back through showState, which either swaps the page or
 * updates the present one. Page builders call setPage first and fill the member pointers
 * afterwards, because setPage clears them. Dialogs and image prefetching are coroutines that hold
 * a QPointer to the screen and test it after waiting. Without an active attempt there is no
 * subscription, just a way back to the exams.
 */
#include "shells/student/screens/exam_taking_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router_navigator.h"
#include "core/auth/token_store.h"
#include "core/platform/platform_providers.h"
#include "core/sync/widgets/sync_badge.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/button.h"
#include "core/ui/click_surface.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/press_gate.h"
#include "core/ui/theme.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/screens/exam_result_page.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/student/widgets/option_tile.h"
#include "shells/student/widgets/question_html.h"
#include "shells/shared/utils/question_markup.h"
#include "shells/student/widgets/refreshable_loading.h"
#include "shells/student/widgets/refreshable_message.h"
#include "shells/student/widgets/timer_chip.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Sets both which option letters get a tile and the order of the tiles, whatever order the
// question stores its options in.
const QStringList kLetters{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
const QString kExamsLocation = u"/student/exams"_s;

// A question's cell in the navigator; Return and Enter press it as they do the kit's buttons.
class NavigatorCell : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // pressOnEnter returns true when it has dealt with the key; other keys still need
    // QPushButton's own handling, such as Space to press.
    void keyPressEvent(QKeyEvent* event) override {
        if (!clickSurface::pressOnEnter(*this, event)) {
            QPushButton::keyPressEvent(event);
        }
    }
};

// Folds the controller's phases into pages. Submitting shares the Taking page, so the question
// stays visible with its controls disabled, and a submit that drops back to Taking needs no
// rebuild.
ExamTakingScreen::Mode modeOf(AttemptPhase phase) {
    switch (phase) {
        case AttemptPhase::Loading:
            return ExamTakingScreen::Mode::Loading;
        case AttemptPhase::Failed:
            return ExamTakingScreen::Mode::Failed;
        case AttemptPhase::Submitted:
            return ExamTakingScreen::Mode::Submitted;
        case AttemptPhase::Taking:
        case AttemptPhase::Submitting:
            break;
    }
    return ExamTakingScreen::Mode::Taking;
}

// Counts the entries of the answer map, so an unanswered question must have no entry at all. With
// 3 entries and 10 questions, answeredText gives "3 of 10 answered".
int answeredCount(const AttemptState& state) {
    return int(state.chosenByQuestionId.size());
}

QString answeredText(const AttemptState& state) {
    return QString::number(answeredCount(state)) + u" of "_s + QString::number(state.questions.size()) + u" answered"_s;
}

// A column centred in the height it gets, scrolling when taller.
QScrollArea* centredScroll(const QList<QWidget*>& children) {
    auto* scroll = new QScrollArea;
    QWidget* content = refreshablePaneContent(scroll);
    // The column is the layout refreshablePaneContent has put on the pane, and it has to be a
    // QVBoxLayout for the cast to give one.
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    for (QWidget* child : children) {
        column->addWidget(child, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return scroll;
}

QLabel* centredText(const QString& text, TextStyle style = TextStyle::BodyLarge) {
    QLabel* label = Theme::label(text, style, PaletteColors::kInk);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// The active attempt is read once, here, and kept for the life of the screen. Later changes to
// activeAttemptProvider, such as the reset in leave(), don't alter m_attempt.
ExamTakingScreen::ExamTakingScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_attempt(container.read(activeAttemptProvider)) {
    setObjectName(u"ExamTakingScreen"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    // The context limits these shortcuts to times when the focus is on this screen or a child of
    // it, so they don't fire for a window elsewhere in the app.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { requestBack(); });
    }
    for (const int key : {int(Qt::Key_A), int(Qt::Key_B), int(Qt::Key_C), int(Qt::Key_D), int(Qt::Key_E),
                          int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { chooseKey(key); });
    }

    // Leaving before the subscription keeps the controller out of the no-attempt case. The code
    // reached through showState relies on this when it dereferences m_attempt unchecked.
    if (!m_attempt) {
        buildNoAttempt();
        return;
    }
    m_subscription =
        m_container.listen(attemptControllerProvider, [this](const AttemptState& next) { showState(next); });
    // Shows the state as it stands now; the listener above takes care of the changes that follow.
    showState(m_container.read(attemptControllerProvider));
}

ExamTakingScreen::~ExamTakingScreen() = default;

// Looked up on each call instead of being stored, so a button pressed late acts on the controller
// the container holds at that moment.
std::shared_ptr<AttemptController> ExamTakingScreen::controller() const {
    return m_container.read(attemptControllerProvider.controller());
}

// Gives a scope built from class and subject when the attempt has no exam id, and nothing
// otherwise. Image lookups receive the exam id and this value together, so at most one of the two
// is set.
std::optional<QString> ExamTakingScreen::standaloneScope() const {
    if (!m_attempt || m_attempt->examId) {
        return std::nullopt;
    }
    return questionmarkup::standaloneScope(m_attempt->className, m_attempt->subject);
}

// Replaces the page and resets every pointer into the old one. The old page goes through
// deleteLater because the swap can start in a click handler of one of its own buttons, and it is
// hidden at once so that both pages don't share the layout until then. m_scaffold isn't reset
// here, so each builder must assign it.
void ExamTakingScreen::setPage(QWidget* page) {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->addWidget(page);
    m_loading = nullptr;
    m_result = nullptr;
    m_timer = nullptr;
    m_navigatorButton = nullptr;
    m_banner = nullptr;
    m_scroll = nullptr;
    m_questionBody = nullptr;
    m_question = nullptr;
    m_tiles.clear();
    m_answered = nullptr;
    m_previous = nullptr;
    m_next = nullptr;
    m_bottomBar = nullptr;
    m_noQuestions = nullptr;
    // An index and id of -1 match no question, so the next updateTaking builds the question
    // afresh.
    m_shownIndex = -1;
    m_shownQuestionId = -1;
}

// Entry point for every state. A change of mode builds a new page. Within Taking, the question is
// rebuilt when the index or the question list differs; a timer tick or a new answer just refreshes
// the labels and tiles, which keeps scroll position and focus.
void ExamTakingScreen::showState(const AttemptState& state) {
    const Mode mode = modeOf(state.phase);
    // m_state is replaced before any page is built, since the handlers connected there read it.
    // The former value is kept for the comparison below.
    const AttemptState previous = std::exchange(m_state, state);
    if (!m_modeShown || mode != m_mode) {
        showMode(mode, state);
    } else if (mode == Mode::Taking) {
        updateTaking(state, state.currentIndex != previous.currentIndex || state.questions != previous.questions);
    } else if (mode == Mode::Failed) {
        // A further failed state builds the whole page again, so a new failure message replaces
        // the old one.
        buildFailed(state);
    } else if (mode == Mode::Submitted && m_result) {
        m_result->showState(state);
    }
    // Runs once per screen, on the first Taking state. The flag is set before the work is queued,
    // so later ticks don't queue it again. Option texts are searched as well as question texts, as
    // either may hold images.
    if (mode == Mode::Taking && !m_prefetched) {
        m_prefetched = true;
        QStringList texts;
        for (const student::CbtQuestion& question : state.questions) {
            texts << question.questionText;
            for (const auto& option : question.options) {
                texts << option.second;
            }
        }
        const QStringList urls = questionmarkup::extractImageUrls(m_container.read(baseUrlProvider).toString(), texts,
                                                                  m_attempt->examId, standaloneScope());
        // After the current frame.
        QTimer::singleShot(0, this, [this, urls] { prefetchImages(QPointer(this), &m_container, urls); });
    }
}

// The mode is recorded before the page is built. buildTaking and buildResult create just the
// frame, so they are followed by a call that fills it from the state; the failed page takes the
// state directly.
void ExamTakingScreen::showMode(Mode mode, const AttemptState& state) {
    m_mode = mode;
    m_modeShown = true;
    switch (mode) {
        case Mode::NoAttempt:
            buildNoAttempt();
            break;
        case Mode::Loading:
            buildLoading();
            break;
        case Mode::Failed:
            buildFailed(state);
            break;
        case Mode::Taking:
            buildTaking();
            updateTaking(state, true);
            break;
        case Mode::Submitted:
            buildResult();
            m_result->showState(state);
            break;
    }
}

void ExamTakingScreen::buildNoAttempt() {
    // The constructor calls this builder directly, without showMode, so the mode has to be
    // recorded here too; requestBack depends on it.
    m_mode = Mode::NoAttempt;
    m_modeShown = true;
    auto* scaffold = new PageScaffold(u"Exam"_s);
    setPage(scaffold);
    m_scaffold = scaffold;
    scaffold->setBackButtonVisible(true);
    connect(scaffold, &PageScaffold::backRequested, this, [] { rootNavigatorKey.go(kExamsLocation); });
    auto* back = new Button(u"Back to my exams"_s, Button::Variant::Filled);
    back->setObjectName(u"backToExamsButton"_s);
    connect(back, &QPushButton::clicked, this, [] { rootNavigatorKey.go(kExamsLocation); });
    QLabel* text = centredText(u"No exam is open."_s);
    text->setObjectName(u"noExamText"_s);
    scaffold->setBody(centredScroll({text, back}));
}

// Building this page doesn't start a load. It hands load() to the refresh action and to the
// loading widget. Going back from here needs no confirmation, as no question is on screen yet.
void ExamTakingScreen::buildLoading() {
    auto* scaffold = new PageScaffold(u"Exam"_s);
    setPage(scaffold);
    m_scaffold = scaffold;
    scaffold->setBackButtonVisible(true);
    connect(scaffold, &PageScaffold::backRequested, this, [this] { leave(); });
    scaffold->setRefreshAction([this]() -> QCoro::Task<> { return controller()->load(); });
    m_loading = new RefreshableLoading(
        *m_container.read(clockProvider), [this] { controller()->load(); }, std::chrono::seconds(10), u"Go back"_s,
        [this] { leave(); });
    scaffold->setBody(m_loading);
}

void ExamTakingScreen::buildFailed(const AttemptState& state) {
    auto* scaffold = new PageScaffold(u"Exam"_s);
    setPage(scaffold);
    m_scaffold = scaffold;
    scaffold->setBackButtonVisible(true);
    connect(scaffold, &PageScaffold::backRequested, this, [this] { requestBack(); });
    scaffold->setRefreshAction([this]() -> QCoro::Task<> { return controller()->load(); });
    auto* icon = new IconLabel(u"error"_s, Theme::colors().error, 56);
    // A missing message and an empty one both end in the same general text, so the page never
    // shows an icon with no explanation.
    const QString message = state.failureMessage.value_or(u"Something went wrong."_s);
    QLabel* text = centredText(message.isEmpty() ? u"Something went wrong."_s : message);
    text->setObjectName(u"failureText"_s);
    auto* retry = new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Filled);
    retry->setObjectName(u"tryAgainButton"_s);
    connect(retry, &QPushButton::clicked, this, [this] { controller()->load(); });
    auto* back = new Button(u"Go back"_s, Button::Variant::Outlined);
    back->setObjectName(u"goBackButton"_s);
    connect(back, &QPushButton::clicked, this, [this] { leave(); });
    scaffold->setBody(centredScroll({icon, text, retry, refreshHint(), back}));
}

void ExamTakingScreen::buildResult() {
    m_result = nullptr;
    auto* page = new ExamResultPage(m_container, *m_attempt, [this] { leave(); });
    setPage(page);
    // Assigned after setPage, which would otherwise clear it. The scaffold belongs to the result
    // page, so it is borrowed from there instead of being created here.
    m_result = page;
    m_scaffold = page->scaffold();
}

// Builds the parts that stay the same from question to question: timer, banner, scroll area and
// bottom bar. It puts no question in; updateTaking must follow to fill the labels, choose what is
// visible and call buildQuestion.
void ExamTakingScreen::buildTaking() {
    auto* scaffold = new PageScaffold(u"Exam"_s);
    setPage(scaffold);
    m_scaffold = scaffold;
    scaffold->setBackButtonVisible(true);
    connect(scaffold, &PageScaffold::backRequested, this, [this] { requestBack(); });
    m_timer = new TimerChip;
    scaffold->addActionWidget(m_timer);
    scaffold->addActionWidget(new SyncBadge(m_container));
    m_navigatorButton = scaffold->addAction(u"grid_view"_s, u"All questions"_s);
    m_navigatorButton->setObjectName(u"allQuestionsButton"_s);
    connect(m_navigatorButton, &QToolButton::clicked, this, [this] { openNavigator(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new Banner(u"info"_s, {}, PaletteColors::kNoticeText, PaletteColors::kNoticeFill);
    m_banner->setObjectName(u"examBanner"_s);
    m_banner->hide();
    auto* bannerBox = new QWidget;
    auto* bannerLayout = new QVBoxLayout(bannerBox);
    bannerLayout->setContentsMargins(16, 12, 16, 0);
    bannerLayout->addWidget(m_banner);
    column->addWidget(bannerBox);

    m_scroll = pageScrollArea();
    column->addWidget(m_scroll, 1);
    m_noQuestions = centredText(u"This exam has no questions."_s);
    m_noQuestions->setObjectName(u"noQuestionsText"_s);
    m_noQuestions->hide();
    // Shares the column with the scroll area at the same stretch. updateTaking shows one and hides
    // the other, so whichever is visible takes the free height.
    column->addWidget(m_noQuestions, 1);

    m_bottomBar = new QFrame;
    m_bottomBar->setObjectName(u"bottomBar"_s);
    // The selector names the bar's object, so the border and background don't spread to the label
    // and buttons inside it.
    m_bottomBar->setStyleSheet(
        u"QFrame#bottomBar { background: white; border-top: 1px solid %1; }"_s.arg(PaletteColors::kHairline.name()));
    auto* bar = new QVBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 8, 16, 12);
    bar->setSpacing(8);
    m_answered = Theme::label({}, TextStyle::BodySmall, PaletteColors::kInkMuted);
    m_answered->setObjectName(u"answeredText"_s);
    m_answered->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_answered);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_previous = new Button(u"arrow_back"_s, u"Previous"_s, Button::Variant::Outlined);
    m_previous->setObjectName(u"previousButton"_s);
    connect(m_previous, &QPushButton::clicked, this, [this] { controller()->previous(); });
    m_next = new Button(u"arrow_forward"_s, u"Next"_s, Button::Variant::Filled);
    m_next->setObjectName(u"nextButton"_s);
    // Questions are stepped through: every press counts (the submit on the last one asks first).
    keepEveryPress(m_previous);
    keepEveryPress(m_next);
    connect(m_next, &QPushButton::clicked, this, [this] {
        // Read at the time of the press, not when the button was built, because this one button
        // serves as Next, Submit and Retry submit. With 10 questions, index 9 is the last and
        // opens the dialog; index 4 moves on. Once time is up, a press on any question submits
        // without asking.
        const AttemptState& state = m_state;
        const bool last = state.currentIndex >= state.questions.size() - 1;
        if (!last && !state.isTimeUp()) {
            controller()->next();
        } else if (state.isTimeUp()) {
            controller()->submit();
        } else {
            confirmSubmit();
        }
    });
    buttons->addWidget(m_previous, 1);
    buttons->addWidget(m_next, 1);
    bar->addLayout(buttons);
    column->addWidget(m_bottomBar);
    scaffold->setBody(body);
}

// Builds the body for state.currentIndex, which must be a valid index into a list that isn't
// empty; updateTaking returns early for an empty one. Everything is created before the old body is
// taken out, so the swap is a single step.
void ExamTakingScreen::buildQuestion(const AttemptState& state) {
    const student::CbtQuestion& question = state.questions.at(state.currentIndex);
    auto* content = new QWidget;
    content->setObjectName(u"questionBody"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    m_question =
        new QuestionHtml(m_container, question.questionText, {16, 1.45}, 260, m_attempt->examId, standaloneScope());
    column->addWidget(m_question);
    column->addSpacing(6);
    m_tiles.clear();
    // Copied for the tile handlers, which outlive this call and the state passed to it. An answer
    // is thus tied to the question its tile was made for.
    const qint64 questionId = question.id;
    for (const QString& letter : kLetters) {
        const auto option = std::find_if(question.options.begin(), question.options.end(),
                                         [&letter](const auto& entry) { return entry.first == letter; });
        // A letter the question doesn't offer gets no tile, so m_tiles can be shorter than
        // kLetters and a position in it doesn't stand for a fixed letter. With options A, B and D,
        // position 2 is D.
        if (option == question.options.end()) {
            continue;
        }
        auto* tile = new OptionTile(m_container, letter, option->second, m_attempt->examId, standaloneScope());
        connect(tile, &OptionTile::chosen, this,
                [this, questionId, letter] { controller()->choose(questionId, letter); });
        column->addWidget(tile);
        m_tiles.append(tile);
    }
    column->addStretch(1);
    // Focus inside the question being replaced would fall to the next button (a later Return would press it).
    if (const QWidget* shown = m_scroll->widget(); shown && shown->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
    // setWidget deletes the widget it replaces at once. Taking the old body out first lets it go
    // through deleteLater, so a handler still running in one of its tiles can finish.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old) {
        old->deleteLater();
    }
    m_questionBody = content;
    m_shownIndex = state.currentIndex;
    m_shownQuestionId = questionId;
}

// Brings the Taking page in line with the state; safe to repeat on every tick. Submitting disables
// tiles and buttons alike. When time is up the tiles lock, but Previous still works and the other
// button turns into Retry submit.
void ExamTakingScreen::updateTaking(const AttemptState& state, bool questionChanged) {
    const bool submitting = state.phase == AttemptPhase::Submitting;
    const bool timeUp = state.isTimeUp();
    const bool locked = submitting || timeUp;
    m_timer->setRemaining(state.remaining);
    m_navigatorButton->setEnabled(!submitting);

    // A failure message takes precedence over the time-up text. The colours depend on the time
    // alone, so a failed submit after the end is shown in the danger colours with its own message.
    std::optional<QString> message = state.failureMessage;
    if (!message && timeUp) {
        message = u"Time is up. Submitting your exam…"_s;
    }
    m_banner->setVisible(message.has_value());
    if (message) {
        m_banner->setText(*message);
        m_banner->setColors(timeUp ? PaletteColors::kDanger : PaletteColors::kNoticeText,
                            timeUp ? PaletteColors::kDangerFill : PaletteColors::kNoticeFill);
    }

    if (state.questions.isEmpty()) {
        m_scaffold->setTitle(u"Exam"_s);
        m_scroll->hide();
        m_bottomBar->hide();
        m_navigatorButton->hide();
        m_noQuestions->show();
        return;
    }
    m_scroll->show();
    m_bottomBar->show();
    m_navigatorButton->show();
    m_noQuestions->hide();
    // Needs at least one question: with none the upper bound would be -1, below the lower one,
    // which std::clamp doesn't allow. The return above rules that out.
    const int index = std::clamp(state.currentIndex, 0, int(state.questions.size()) - 1);
    m_scaffold->setTitle(u"Q"_s + QString::number(index + 1) + u" of "_s + QString::number(state.questions.size()));
    // The flag covers changes between two states, while the stored index and id cover a page that
    // has just been built and holds no question yet.
    if (questionChanged || m_shownIndex != index || m_shownQuestionId != state.questions.at(index).id) {
        buildQuestion(state);
    }
    const std::optional<QString> chosen = chosenFor(state.chosenByQuestionId, state.questions.at(index).id);
    for (OptionTile* tile : std::as_const(m_tiles)) {
        tile->setSelected(chosen && *chosen == tile->letter());
        tile->setEnabled(!locked);
    }

    m_answered->setText(answeredText(state));
    m_previous->setEnabled(index != 0 && !submitting);
    const bool last = index == state.questions.size() - 1;
    if (last || timeUp) {
        m_next->setIconName({});
        // While submitting, the button is busy and its text is empty. The object name follows its
        // present role, so a lookup by name finds submitButton here and nextButton otherwise.
        m_next->setBusy(submitting);
        m_next->setText(submitting ? QString() : (timeUp ? u"Retry submit"_s : u"Submit"_s));
        m_next->setObjectName(u"submitButton"_s);
        m_next->setEnabled(!submitting);
    } else {
        m_next->setBusy(false);
        m_next->setIconName(u"arrow_forward"_s);
        m_next->setText(u"Next"_s);
        m_next->setObjectName(u"nextButton"_s);
        m_next->setEnabled(!submitting);
    }
}

// Handles the shortcuts made in the constructor. They are ignored while a modal is open, so a
// letter typed over a dialog can't change an answer behind it. Left and Right are held back just
// while submitting; the answer keys also stop once time is up.
void ExamTakingScreen::chooseKey(int key) {
    if (m_mode != Mode::Taking || m_state.questions.isEmpty() || ModalOverlay::hasOpen(window())) {
        return;
    }
    const AttemptState& state = m_state;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (state.phase == AttemptPhase::Submitting) {
            return;
        }
        key == Qt::Key_Left ? controller()->previous() : controller()->next();
        return;
    }
    if (state.phase != AttemptPhase::Taking || state.isTimeUp() || m_tiles.isEmpty()) {
        return;
    }
    const qint64 questionId = state.questions.at(state.currentIndex).id;
    QString letter;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const std::optional<QString> chosen = chosenFor(state.chosenByQuestionId, questionId);
        int at = -1;
        // Finds the position of the chosen tile, or leaves -1 when nothing is chosen or no tile
        // has that letter.
        for (int i = 0; i < m_tiles.size(); ++i) {
            if (chosen && m_tiles.at(i)->letter() == *chosen) {
                at = i;
            }
        }
        const int step = key == Qt::Key_Down ? 1 : -1;
        // With no answer yet, Down starts at the first tile and Up at the last. Otherwise the
        // choice moves one place and stops at the ends: among 4 tiles, Down from position 1 gives
        // 2, and Down from 3 stays at 3.
        at = at < 0 ? (step > 0 ? 0 : int(m_tiles.size()) - 1) : std::clamp(at + step, 0, int(m_tiles.size()) - 1);
        letter = m_tiles.at(at)->letter();
        m_tiles.at(at)->setFocus(Qt::OtherFocusReason);
    } else {
        // Qt's letter keys are consecutive, so the distance from Key_A is the distance from 'A':
        // Key_C is 2 further and gives "C". The test below drops letters this question doesn't
        // offer.
        letter = QString(QChar(u'A' + (key - Qt::Key_A)));
        const bool offered = std::any_of(m_tiles.begin(), m_tiles.end(),
                                         [&letter](const OptionTile* tile) { return tile->letter() == letter; });
        if (!offered) {
            return;
        }
    }
    controller()->choose(questionId, letter);
}

// The one decision point for back requests by key and from most pages. Taking asks first, because
// the attempt goes on after leaving; the other modes leave at once.
void ExamTakingScreen::requestBack() {
    switch (m_mode) {
        case Mode::NoAttempt:
            rootNavigatorKey.go(kExamsLocation);
            return;
        case Mode::Taking:
            if (m_state.phase == AttemptPhase::Taking) {
                confirmLeave(QPointer(this));
            }
            return;  // ignored while submitting
        case Mode::Loading:
        case Mode::Failed:
        case Mode::Submitted:
            leave();
            return;
    }
}

void ExamTakingScreen::leave() {
    // Bound to a local before navigating, so the reset below doesn't have to reach through a
    // member of the screen, which the navigation may have removed.
    ProviderContainer& container = m_container;
    rootNavigatorKey.go(kExamsLocation);
    container.read(activeAttemptProvider.controller())->set(std::nullopt);
}

QCoro::Task<> ExamTakingScreen::confirmLeave(QPointer<ExamTakingScreen> self) {
    auto* dialog =
        new AlertDialog(self, u"Leave the exam?"_s,
                        u"The timer keeps running while you are away. Your answers are saved, and you can come "
                        "back by starting the exam again."_s);
    dialog->setObjectName(u"leaveExamDialog"_s);
    dialog->addAction(u"Stay"_s, QDialog::Rejected);
    dialog->addAction(u"Leave"_s, QDialog::Accepted, Button::Variant::Filled);
    QCoro::Task<int> shown = showModal(dialog);
    const int answer = co_await shown;
    // The screen can be destroyed while the dialog is open, in which case the QPointer is null and
    // there is nothing left to leave.
    if (answer == QDialog::Accepted && self) {
        self->leave();
    }
}

// Hands over a QPointer instead of running as a member coroutine, whose bare this could dangle
// across the wait for the dialog.
QCoro::Task<> ExamTakingScreen::confirmSubmit() {
    return runConfirmSubmit(QPointer(this));
}

QCoro::Task<> ExamTakingScreen::runConfirmSubmit(QPointer<ExamTakingScreen> self) {
    if (!self) {
        co_return;
    }
    const AttemptState state = self->m_state;
    // Counts questions without an entry in the answer map. With 10 questions and 7 of them
    // answered, the dialog warns about 3; at 0 it uses the other wording.
    const auto unanswered =
        std::count_if(state.questions.begin(), state.questions.end(), [&state](const student::CbtQuestion& question) {
            return !chosenFor(state.chosenByQuestionId, question.id).has_value();
        });
    const QString text =
        unanswered > 0
            ? QString::number(unanswered) + u" question(s) are not answered and will be marked wrong. Submit anyway?"_s
            : u"You have answered every question. Submit now?"_s;
    auto* dialog = new AlertDialog(self, u"Submit exam?"_s, text);
    dialog->setObjectName(u"submitExamDialog"_s);
    dialog->addAction(u"Keep working"_s, QDialog::Rejected);
    dialog->addAction(u"Submit"_s, QDialog::Accepted, Button::Variant::Filled);
    QCoro::Task<int> shown = showModal(dialog);
    const int answer = co_await shown;
    if (answer != QDialog::Accepted || !self) {
        co_return;
    }
    // The local shared pointer keeps the controller alive until submit() has finished, even if the
    // screen and its container entry go away meanwhile.
    std::shared_ptr<AttemptController> c = self->controller();
    QCoro::Task<> submitting = c->submit();
    co_await submitting;
}

void ExamTakingScreen::openNavigator() {
    if (m_mode != Mode::Taking || m_state.phase == AttemptPhase::Submitting || m_state.questions.isEmpty()) {
        return;
    }
    // A copy taken when the sheet opens: the heading and the cells show that moment and aren't
    // updated while it is open.
    const AttemptState state = m_state;
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(u"questionNavigator"_s);
    sheet->setShowDragHandle(true);
    sheet->setDraggable(true);
    QVBoxLayout* content = sheet->contentLayout();
    QLabel* heading = Theme::label(answeredText(state), TextStyle::TitleMedium, Theme::colors().onSurface);
    heading->setObjectName(u"navigatorHeading"_s);
    content->addWidget(heading);
    auto* gridBox = new QWidget;
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(8);
    for (int i = 0; i < state.questions.size(); ++i) {
        // Two facts shown separately: the fill tells whether a question is answered, the border
        // whether it is the current one. For a question that is both, the focus-coloured border
        // wins over the success one.
        const bool answered = chosenFor(state.chosenByQuestionId, state.questions.at(i).id).has_value();
        const bool current = i == state.currentIndex;
        auto* cell = new NavigatorCell(QString::number(i + 1));
        cell->setObjectName(u"navCell_"_s + QString::number(i + 1));
        cell->setFixedSize(48, 48);
        cell->setCursor(Qt::PointingHandCursor);
        const QString focus = PaletteColors::kFocus.name();
        const QString border = current    ? u"2.5px solid "_s + focus
                               : answered ? u"1px solid "_s + PaletteColors::kSuccess.name()
                                          : u"1px solid "_s + PaletteColors::kHairline.name();
        cell->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; font-weight: 600; }"
            "QPushButton:focus { border: 2.5px solid %4; }"_s.arg(
                (answered ? PaletteColors::kSuccess : PaletteColors::kWhite).name(),
                (answered ? PaletteColors::kWhite : PaletteColors::kInk).name(), border, focus));
        cell->setProperty("answered", answered);
        // The sheet is the connection's context, so the handler goes away with it. The index is
        // captured by value, giving each cell its own target.
        connect(cell, &QPushButton::clicked, sheet, [this, sheet, i] {
            controller()->goTo(i);
            sheet->accept();
        });
        // Six cells to a row: question 8 has i = 7, which lands in row 1, column 1, both counted
        // from 0.
        grid->addWidget(cell, i / 6, i % 6);
    }
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->addWidget(new FitScrollArea(gridBox), 1);
    auto* submit = new Button(u"send"_s, u"Submit exam"_s, Button::Variant::Filled);
    submit->setObjectName(u"navigatorSubmitButton"_s);
    connect(submit, &QPushButton::clicked, this, [this, sheet] {
        // The sheet is closed before the question is asked, so the confirmation dialog doesn't
        // open on top of it.
        sheet->accept();
        confirmSubmit();
    });
    content->addWidget(submit);
    showModal(sheet);
}

QCoro::Task<> ExamTakingScreen::prefetchImages(QPointer<ExamTakingScreen> self, ProviderContainer* container,
                                               QStringList urls) {
    if (!self || urls.isEmpty()) {
        co_return;
    }
    // Cache and token store are fetched before the wait and held by shared pointers, so the
    // container pointer isn't used after the coroutine resumes.
    std::shared_ptr<NetworkImageCache> cache = container->read(networkImageCacheProvider);
    std::shared_ptr<TokenStore> store = container->read(tokenStoreProvider);
    std::optional<QString> token;
    try {
        QCoro::Task<std::optional<QString>> reading = store->readToken();
        token = co_await reading;
    } catch (const std::exception&) {
        token.reset();  // the images are still asked for, without the token
    }
    // If the screen went away while the token was being read, its images are no longer needed and
    // no requests are started.
    if (!self) {
        co_return;
    }
    for (const QString& url : std::as_const(urls)) {
        cache->load(url, token.value_or(QString()));
    }
}

}  // namespace zorvi
