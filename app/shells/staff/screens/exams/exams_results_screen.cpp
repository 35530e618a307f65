/*
 * Builds and redraws a page where staff pick a class, an exam and an attempt, then read the missed
 * questions, enter an essay score or reset the attempt. User signals go to the controller, its
 * state change comes back through a container subscription, and showState redraws the page from
 * that state. showLists has to copy the loaded classes and exams first, because the selected exam
 * and attempt are found by id in lists that the show methods fill. Attempts and analysis are
 * watched per selection, and followSelection swaps those subscriptions when an id changes.
 */
#include "shells/staff/screens/exams/exams_results_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>

#include "core/format/text_format.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/exams/exam_page.h"
#include "shells/staff/widgets/focus_across_rebuild.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_page_padding.h"
#include "shells/staff/widgets/staff_question_html.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The attempts list's key names the mode only to tell cache entries apart.
CbtAttemptsKey examAttempts(qint64 examId) {
    return CbtAttemptsKey{examId, QStringLiteral("exam")};
}

// The services outlive this call, so they capture a copy of the Ref, not the reference parameter.
// The repository is read anew on each use rather than stored once.
std::shared_ptr<ExamResultsController> makeExamResultsController(Ref& ref) {
    Ref self = ref;
    ExamResultsController::Services services;
    services.repository = [self]() mutable -> std::shared_ptr<const StaffRepository> {
        return self.read(staffRepositoryProvider);
    };
    services.attemptsChanged = [self](qint64 examId) mutable {
        // The provider is auto-disposed, so this callback can run when its Ref is no longer
        // mounted; the cache is then left alone.
        if (self.mounted()) {
            self.invalidate(cbtExamAttemptsProvider(examAttempts(examId)));
        }
    };
    return std::make_shared<ExamResultsController>(std::move(services));
}

QLabel* resultsHeading(const QString& text) {
    QLabel* label = Theme::label(text, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// Wraps its text, unlike the headings, because help and error sentences can be longer than the
// page is wide.
QLabel* resultsText(const QString& text, TextStyle style, const QColor& color = {}) {
    QLabel* label = Theme::label(text, style, color);
    label->setWordWrap(true);
    return label;
}

// For a subject "Biology", term "First", session "2024/2025" and status "draft" the entry reads
// "Biology — First 2024/2025 (draft)".
QString examEntry(const CbtExam& exam) {
    return exam.subject + u" — "_s + exam.term + u' ' + exam.session + u" ("_s + exam.status + u')';
}

}  // namespace

const ControllerProvider<ExamResultsController> examResultsControllerProvider(&makeExamResultsController,
                                                                              Lifetime::AutoDispose);

// Builds the widget tree once, then subscribes, then draws. The subscriptions come after the tree
// because their callbacks write to widgets created here.
ExamsResultsScreen::ExamsResultsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ExamsResultsScreen"_s);
    m_scaffold = examPageScaffold(this, u"Exam Results"_s, [this] { return refresh(); });

    // This outer pager covers the class and exam lists that the whole page depends on. The
    // attempts get a pager of their own further down, so a failure there leaves the two drop-downs
    // usable.
    m_pager = new AsyncPager;
    m_listError = Theme::label({}, TextStyle::BodyLarge);
    m_listError->setObjectName(u"listError"_s);
    m_listError->setAlignment(Qt::AlignCenter);
    m_listError->setWordWrap(true);
    m_pager->setFailurePage(m_listError, [this](const QString& message, bool) { m_listError->setText(message); });

    QVBoxLayout* list = nullptr;
    QWidget* content = examColumn(&list, 14);
    list->setContentsMargins(staffPagePadding());
    m_classDrop = new DropDown(u"Class"_s);
    m_classDrop->setObjectName(u"classDrop"_s);
    connect(m_classDrop, &DropDown::activated, this, [this](int index, const QString&) {
        // Entry 0 is the "—" that showState puts before the classes, so entry 3 means
        // m_classes.at(2). Entry 0 or an index past the end passes nullopt, which stands for no
        // class.
        controller()->selectClass(index >= 1 && index <= m_classes.size() ? std::optional(m_classes.at(index - 1))
                                                                          : std::nullopt);
    });
    list->addWidget(m_classDrop);
    m_noExams = resultsText(u"No exams for this class yet."_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_noExams->setObjectName(u"noExams"_s);
    list->addWidget(m_noExams);
    m_examDrop = new DropDown(u"Exam"_s);
    m_examDrop->setObjectName(u"examDrop"_s);
    showExamEntriesOnTwoLines(m_examDrop, false);
    connect(m_examDrop, &DropDown::activated, this, [this](int index, const QString&) {
        // This list has no "—" entry, so the index applies to m_classExams directly. The range
        // check also rejects the -1 of an empty selection.
        if (index >= 0 && index < m_classExams.size()) {
            controller()->selectExam(m_classExams.at(index).id);
        }
    });
    list->addWidget(m_examDrop);

    QVBoxLayout* attempts = nullptr;
    m_attemptsSection = examColumn(&attempts, 10);
    m_attemptsSection->setObjectName(u"attemptsSection"_s);
    m_attemptsPager = new AsyncPager;
    m_attemptsPager->setSizedToPage(true);
    m_attemptsError = resultsText({}, TextStyle::BodyMedium);
    m_attemptsError->setObjectName(u"attemptsError"_s);
    m_attemptsPager->setFailurePage(m_attemptsError,
                                    [this](const QString& message, bool) { m_attemptsError->setText(message); });
    m_noAttempts =
        resultsText(u"No attempts yet for this exam."_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_noAttempts->setObjectName(u"noAttempts"_s);
    m_attemptsPager->setEmptyPage(m_noAttempts);
    QVBoxLayout* cardsLayout = nullptr;
    QWidget* cards = examColumn(&cardsLayout, 8);
    cardsLayout->addWidget(resultsHeading(u"ATTEMPTS"_s));
    // The cards sit in a column of their own, so showAttempts can empty m_cards without removing
    // the ATTEMPTS heading above it.
    QWidget* cardList = examColumn(&m_cards, 8);
    cardList->setObjectName(u"attemptCards"_s);
    cardsLayout->addWidget(cardList);
    m_attemptsPager->setContent(cards);
    attempts->addWidget(m_attemptsPager);
    // The detail is part of the attempts section, so it disappears with the section when no exam
    // is selected.
    attempts->addWidget(buildDetail());
    list->addWidget(m_attemptsSection);

    m_pageError = new Banner(Banner::Kind::Error, {});
    m_pageError->setObjectName(u"pageError"_s);
    list->addWidget(m_pageError);
    m_pageMessage = new Banner(Banner::Kind::Success, {});
    m_pageMessage->setObjectName(u"pageMessage"_s);
    list->addWidget(m_pageMessage);
    list->addStretch(1);
    m_pager->setContent(pageScrollArea(content));
    m_scaffold->setBody(m_pager);

    // The callbacks ignore the value they are handed, and the show methods read the providers
    // again. Both list providers therefore share showLists, whichever of them changed, and
    // m_subscriptions holds the handles for the life of the page.
    m_subscriptions.push_back(m_container.listen(
        examResultsControllerProvider, [this](const ExamResultsState&) { showState(); }, false));
    m_subscriptions.push_back(m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>&) { showLists(); }, false));
    m_subscriptions.push_back(m_container.listen(
        cbtExamsProvider, [this](const AsyncValue<QList<CbtExam>>&) { showLists(); }, false));
    // The first draw. It shows the loading or failure page of the first list without a value, or
    // goes on to showState when both lists are there.
    showLists();
}

ExamsResultsScreen::~ExamsResultsScreen() = default;

std::shared_ptr<ExamResultsController> ExamsResultsScreen::controller() const {
    return m_container.read(examResultsControllerProvider.controller());
}

// Creates the panel for the opened attempt once. Only the analysis column is emptied and refilled
// later, by showAnalysis; the fields and buttons are updated in place by showAttempts, so a redraw
// does not replace a field someone is typing in.
QWidget* ExamsResultsScreen::buildDetail() {
    QVBoxLayout* layout = nullptr;
    m_detail = examColumn(&layout, 10);
    m_detail->setObjectName(u"attemptDetail"_s);
    layout->addWidget(resultsHeading(u"CBT ANALYSIS"_s));
    QWidget* analysis = examColumn(&m_analysisHost, 8);
    analysis->setObjectName(u"analysis"_s);
    layout->addWidget(analysis);

    layout->addWidget(resultsHeading(u"ESSAY SCORE"_s));
    m_essayHelp = resultsText({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_essayHelp->setObjectName(u"essayHelp"_s);
    layout->addWidget(m_essayHelp);
    m_essayScore = new TextField(u"Essay score"_s);
    m_essayScore->setObjectName(u"essayScore"_s);
    connect(m_essayScore, &TextField::textChanged, this, [this](const QString& text) {
        // showAttempts also writes this field, with the text already held in the state. Comparing
        // first stops that write from going back to the controller as if it had been typed.
        if (text != controller()->state().essayScore) {
            controller()->setEssayScore(text);
        }
    });
    layout->addWidget(m_essayScore);
    m_gradeButton = new StaffButton(u"Compute Final Score"_s, u"calculate"_s, true);
    m_gradeButton->setObjectName(u"gradeButton"_s);
    connect(m_gradeButton, &QPushButton::clicked, this, [this] {
        const std::optional<CbtAttempt> attempt = selectedAttempt();
        const std::optional<CbtExam> exam = selectedExam();
        // Both must still be found in the loaded lists. If a reload has removed the exam or the
        // attempt, the click does nothing.
        if (attempt && exam) {
            controller()->grade(attempt->id, exam->id);
            // Refused on the spot: the message is at the foot of the page, under the reset.
            if (controller()->state().pageError) {
                scrollIntoView(m_pageError);
            }
        }
    });
    layout->addWidget(m_gradeButton);

    auto* box = new QFrame;
    box->setObjectName(u"breakdown"_s);
    // The #breakdown selector keeps the fill on this frame. QLabel derives from QFrame, so a plain
    // QFrame rule would paint the labels inside as well.
    box->setStyleSheet(
        u"QFrame#breakdown { background: %1; border-radius: 8px; }"_s.arg(PaletteColors::kTagFill.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->addWidget(resultsHeading(u"FINAL SCORE BREAKDOWN"_s));
    // The order matters: each value label is appended to m_breakdownValues, and showAttempts fills
    // them by position, 0 for CBT-derived up to 3 for the total obtainable. Change both places
    // together.
    for (const QString& label : {u"CBT-derived"_s, u"Essay-derived"_s, u"Final exam"_s, u"Total obtainable"_s}) {
        // A score row: the label left, the value right.
        auto* row = new QHBoxLayout;
        row->addWidget(Theme::label(label, TextStyle::BodyMedium), 1);
        QLabel* value = Theme::label({}, TextStyle::BodyMedium);
        value->setObjectName(u"score:"_s + label);
        if (label == u"Final exam"_s) {
            QFont bold = value->font();
            bold.setWeight(QFont::Bold);
            value->setFont(bold);
        }
        row->addWidget(value);
        boxLayout->addLayout(row);
        m_breakdownValues.append(value);
    }
    m_breakdown = box;
    layout->addWidget(box);

    layout->addWidget(resultsHeading(u"RESET ATTEMPT"_s));
    layout->addWidget(resultsText(
        u"Deletes this attempt and its answers so the student can retake the exam. Only for exam-mode attempts."_s,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    m_resetButton = new StaffButton(u"Reset this attempt"_s, u"restart_alt"_s, false);
    m_resetButton->setObjectName(u"resetButton"_s);
    // Deleting takes a second click on m_confirmReset. showAttempts swaps this button for the
    // confirmation column while state.confirmingReset is set.
    connect(m_resetButton, &QPushButton::clicked, this, [this] { controller()->askReset(); });
    layout->addWidget(m_resetButton);
    QVBoxLayout* confirm = nullptr;
    m_resetConfirm = examColumn(&confirm, 8);
    m_resetConfirm->setObjectName(u"resetConfirm"_s);
    confirm->addWidget(resultsText(u"This cannot be undone. Type a reason if you want it logged."_s,
                                   TextStyle::BodyMedium, PaletteColors::kDanger));
    m_resetReason = new TextField(u"Reason (optional)"_s);
    m_resetReason->setObjectName(u"resetReason"_s);
    connect(m_resetReason, &TextField::textChanged, this, [this](const QString& text) {
        // The same guard as on the essay score: text that showAttempts copied from the state is
        // not sent back.
        if (text != controller()->state().resetReason) {
            controller()->setResetReason(text);
        }
    });
    confirm->addWidget(m_resetReason);
    m_confirmReset = new StaffButton(u"Confirm reset"_s, u"check"_s, true);
    m_confirmReset->setObjectName(u"confirmReset"_s);
    m_cancelReset = new StaffButton(u"Cancel"_s, {}, false);
    m_cancelReset->setObjectName(u"cancelReset"_s);
    connect(m_confirmReset, &QPushButton::clicked, this, [this] {
        if (const std::optional<CbtExam> exam = selectedExam()) {
            // Only the exam id is passed. Unlike grade, the call does not name the attempt.
            controller()->reset(exam->id);
        }
    });
    connect(m_cancelReset, &QPushButton::clicked, this, [this] { controller()->cancelReset(); });
    confirm->addWidget(new StaffButtonPair(m_confirmReset, m_cancelReset));
    layout->addWidget(m_resetConfirm);
    return m_detail;
}

// Looks the id up in m_classExams, not in m_exams, so an exam outside the chosen class counts as
// not selected. showState has to refresh m_classExams before it calls this. The result is a copy
// and stays valid when the lists are replaced.
std::optional<CbtExam> ExamsResultsScreen::selectedExam() const {
    const std::optional<qint64> id = controller()->state().selectedExamId;
    for (const CbtExam& exam : m_classExams) {
        if (id && exam.id == *id) {
            return exam;
        }
    }
    return std::nullopt;
}

// Gives nullopt while the attempts have not loaded, and also when the selected id is not among
// them. An id in the state alone is therefore not enough to open the detail panel.
std::optional<CbtAttempt> ExamsResultsScreen::selectedAttempt() const {
    const std::optional<qint64> id = controller()->state().selectedAttemptId;
    if (id && m_attempts) {
        for (const CbtAttempt& attempt : *m_attempts) {
            if (attempt.id == *id) {
                return attempt;
            }
        }
    }
    return std::nullopt;
}

// Copies the two lists and redraws once both have a value. The test is hasValue, not isLoading, so
// a reload that still carries its earlier list leaves the content on screen.
void ExamsResultsScreen::showLists() {
    const AsyncValue<QStringList> classes = m_container.read(staffClassesProvider);
    const AsyncValue<QList<CbtExam>> exams = m_container.read(cbtExamsProvider);
    // Classes, then exams: the first that has not loaded decides what the page shows.
    if (!classes.hasValue()) {
        m_pager->show(classes);
        return;
    }
    if (!exams.hasValue()) {
        m_pager->show(exams);
        return;
    }
    m_classes = classes.value();
    m_exams = exams.value();
    m_pager->showContent();
    // A value that is still loading may be the previous list, so choices are checked for missing
    // exams only against a settled one. The nullopt says that no attempt list is being compared
    // here.
    if (!exams.isLoading()) {
        controller()->dropMissing(m_exams, std::nullopt);
    }
    // Called directly because new lists have to be drawn even when the controller's state stays
    // the same and its listener does not run.
    showState();
}

// Watches the attempts of the chosen exam and the analysis of the chosen attempt.
void ExamsResultsScreen::followSelection() {
    const ExamResultsState& state = controller()->state();
    // Comparing with the watched id means that a redraw for another reason, such as typing, keeps
    // the running subscription.
    if (state.selectedExamId != m_watchedExam) {
        m_watchedExam = state.selectedExamId;
        // The old exam's attempts have to go at once. Until the new list arrives showAttempts
        // draws whatever m_attempts holds, which would otherwise be cards of the wrong exam.
        m_attempts.reset();
        // The assignment replaces the subscription to the previous exam; without an exam an empty
        // Subscription takes its place. No draw is needed here, as showState calls showAttempts
        // itself.
        m_attemptsWatch = m_watchedExam ? m_container.listen(
                                              cbtExamAttemptsProvider(examAttempts(*m_watchedExam)),
                                              [this](const AsyncValue<QList<CbtAttempt>>&) { showAttempts(); }, false)
                                        : Subscription();
    }
    if (state.selectedAttemptId != m_watchedAttempt) {
        m_watchedAttempt = state.selectedAttemptId;
        m_analysisWatch = m_watchedAttempt ? m_container.listen(
                                                 cbtAttemptAnalysisProvider(*m_watchedAttempt),
                                                 [this](const AsyncValue<CbtAnalysis>&) { showAnalysis(); }, false)
                                           : Subscription();
        // The listener covers later changes only. This call removes the previous attempt's
        // analysis and shows the new one, or its progress bar, straight away.
        showAnalysis();
    }
}

// Redraws from one copied snapshot of the state. The order counts: followSelection drops outdated
// attempts before showAttempts draws, and m_classExams is refilled before selectedExam searches
// it.
void ExamsResultsScreen::showState() {
    const ExamResultsState state = controller()->state();
    followSelection();

    const QStringList classItems = QStringList{u"—"_s} + m_classes;
    {
        // Signals stay blocked while the items and the index are set, so a redraw cannot be taken
        // for a choice made by the user. The items are replaced only when they differ.
        const QSignalBlocker block(m_classDrop);
        if (m_classDrop->items() != classItems) {
            m_classDrop->setItems(classItems);
        }
        // The reverse of the mapping in the activated handler: the class at position 2 is entry 3.
        // No class, or one no longer listed, gives -1 and so the "—" at entry 0.
        const qsizetype index = state.selectedClass ? m_classes.indexOf(*state.selectedClass) : -1;
        m_classDrop->setCurrentIndex(index < 0 ? 0 : int(index) + 1);
    }
    m_classDrop->setEnabled(!state.busy());

    // Without a class the list is empty, which hides the exam drop-down. The "no exams" text needs
    // a class as well, so neither shows before a class is chosen.
    m_classExams =
        state.selectedClass ? ExamResultsController::examsOfClass(m_exams, *state.selectedClass) : QList<CbtExam>();
    m_noExams->setVisible(state.selectedClass && m_classExams.isEmpty());
    m_examDrop->setVisible(!m_classExams.isEmpty());
    {
        QStringList entries;
        for (const CbtExam& exam : m_classExams) {
            entries.append(examEntry(exam));
        }
        const QSignalBlocker block(m_examDrop);
        if (m_examDrop->items() != entries) {
            m_examDrop->setItems(entries);
        }
        // Stays -1 when no exam is selected, since this drop-down has no "—" entry to fall back
        // on.
        int index = -1;
        for (qsizetype i = 0; i < m_classExams.size(); ++i) {
            if (state.selectedExamId && m_classExams.at(i).id == *state.selectedExamId) {
                index = int(i);
            }
        }
        m_examDrop->setCurrentIndex(index);
    }
    m_examDrop->setEnabled(!state.busy());

    const std::optional<CbtExam> exam = selectedExam();
    m_attemptsSection->setVisible(exam.has_value());
    showAttempts();

    // A new outcome shows where it is, at the foot of the page, rather than out of sight under the attempt.
    const bool newError = state.pageError && state.pageError != m_shownError;
    const bool newMessage = state.pageMessage && state.pageMessage != m_shownMessage;
    // An absent message is recorded too, so the same text counts as new after it was cleared: "A",
    // none, "A" scrolls twice, while "A", "A" scrolls once.
    m_shownError = state.pageError;
    m_shownMessage = state.pageMessage;
    m_pageError->setVisible(state.pageError.has_value());
    m_pageError->setText(state.pageError.value_or(QString()));
    m_pageMessage->setVisible(state.pageMessage.has_value());
    m_pageMessage->setText(state.pageMessage.value_or(QString()));
    // When an error and a message are both new, the page scrolls to the error.
    if (newError) {
        scrollIntoView(m_pageError);
    } else if (newMessage) {
        scrollIntoView(m_pageMessage);
    }
}

// Redraws the cards and the detail panel. It is reached from showState and from the attempts
// subscription, so it looks up the exam and the state itself and does not rely on a caller.
void ExamsResultsScreen::showAttempts() {
    const ExamResultsState state = controller()->state();
    const std::optional<CbtExam> exam = selectedExam();
    if (!exam) {
        m_detail->hide();
        return;
    }
    const AsyncValue<QList<CbtAttempt>> loaded = m_container.read(cbtExamAttemptsProvider(examAttempts(exam->id)));
    if (loaded.hasValue()) {
        // An unset m_attempts differs from any loaded list, even an empty one, so the first load
        // counts as a change. The list is stored before dropMissing because a state change there
        // can lead back here through showState; the nested call then finds nothing changed and
        // does not ask again.
        const bool changed = m_attempts != loaded.value();
        m_attempts = loaded.value();
        if (changed && !loaded.isLoading()) {
            controller()->dropMissing(m_exams, m_attempts);
        }
    }
    // The second argument selects the "no attempts" page. It is true only for a list that has a
    // value and is empty, not for one still on its way.
    m_attemptsPager->show(loaded, loaded.hasValue() && loaded.value().isEmpty());

    // The cards are made anew on every change: a card that held the focus (chosen by keyboard) has its new self take it
    // back, once enabled again after a busy step.
    QWidget* cards = m_cards->parentWidget();
    // Taken before the cards are cleared, while a focused card still exists. m_cardsFocus is
    // overwritten only when a card holds the focus now, so a further rebuild during a busy step
    // does not erase the earlier record.
    if (FocusAcrossRebuild focus(cards); focus.held()) {
        m_cardsFocus = focus;
    }
    examClearLayout(m_cards);
    for (const CbtAttempt& attempt : m_attempts.value_or(QList<CbtAttempt>())) {
        const bool chosen = state.selectedAttemptId == attempt.id;
        auto* card = new Card(Card::Style::Outlined);
        card->setObjectName(u"attempt:"_s + QString::number(attempt.id));
        card->setClickable(true);
        card->setEnabled(!state.busy());
        if (chosen) {
            card->setBackground(Theme::colors().primaryContainer);
        }
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* name = Theme::label(attempt.studentName, TextStyle::BodyLarge);
        QFont bold = name->font();
        bold.setWeight(QFont::Bold);
        name->setFont(bold);
        texts->addWidget(name);
        texts->addWidget(Theme::label(u"Adm: "_s + attempt.admissionNumber.value_or(u"—"_s) + u" · "_s + attempt.status,
                                      TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
        // 18 correct of 40 with a final score of 47.5 reads "CBT 18/40 · Final 47.5". Missing
        // counts show as 0, and the final part is left out until there is a score.
        QString result = u"CBT "_s + QString::number(attempt.cbtCorrect.value_or(0)) + u'/' +
                         QString::number(attempt.cbtTotal.value_or(0));
        if (attempt.finalScore) {
            result += u" · Final "_s + fixedDecimals(*attempt.finalScore, 1);
        }
        QLabel* figures = Theme::label(result, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        figures->setObjectName(u"attemptFigures"_s);
        texts->addWidget(figures);
        row->addLayout(texts, 1);
        row->addWidget(chosen ? new IconLabel(u"check_circle"_s, PaletteColors::kSuccess, 22)
                              : new IconLabel(u"chevron_right"_s, Theme::colors().onSurfaceVariant, 22),
                       0, Qt::AlignVCenter);
        card->contentLayout()->addLayout(row);
        // The attempt is captured by value because m_attempts may be replaced while the card is
        // still on screen.
        connect(card, &Card::clicked, this, [this, attempt] { controller()->selectAttempt(attempt); });
        m_cards->addWidget(card);
    }
    m_cardsFocus.restoreSoon(cards);

    const std::optional<CbtAttempt> attempt = selectedAttempt();
    m_detail->setVisible(attempt.has_value());
    if (!attempt) {
        return;
    }
    // With a maximum of 40 the hint becomes "e.g. 30/40"; the 30 is fixed text, only the maximum
    // varies.
    const QString essayMax = fixedDecimals(exam->essayMax, 0);
    m_essayHelp->setText(u"Enter as E_raw/E_max. Configured essay max: "_s + essayMax + u". CBT share: "_s +
                         examRealText(exam->cbtShare) + u" · Essay share: "_s + examRealText(exam->essayShare));
    m_essayScore->setHint(u"e.g. 30/"_s + essayMax);
    // Each keystroke changes the state and so leads back here. Writing only a differing text
    // leaves the cursor where the user is typing.
    if (m_essayScore->text() != state.essayScore) {
        m_essayScore->setText(state.essayScore);
    }
    m_essayScore->setEnabled(!state.busy());
    m_gradeButton->setBusy(state.grading);
    m_gradeButton->setEnabled(!state.busy());

    // Hidden until a final score exists, so the zeros filled in for missing values below are not
    // seen on an ungraded attempt.
    m_breakdown->setVisible(attempt->finalScore.has_value());
    m_breakdownValues[0]->setText(fixedDecimals(attempt->cbtDerived.value_or(0), 2));
    m_breakdownValues[1]->setText(fixedDecimals(attempt->essayDerived.value_or(0), 2));
    m_breakdownValues[2]->setText(fixedDecimals(attempt->finalScore.value_or(0), 2));
    m_breakdownValues[3]->setText(examRealText(exam->totalObtainable));

    m_resetButton->setVisible(!state.confirmingReset);
    // The button stays visible but disabled for an attempt whose mode is not "exam".
    m_resetButton->setEnabled(!state.busy() && attempt->mode == u"exam"_s);
    m_resetConfirm->setVisible(state.confirmingReset);
    if (m_resetReason->text() != state.resetReason) {
        m_resetReason->setText(state.resetReason);
    }
    m_resetReason->setEnabled(!state.resetting);
    m_confirmReset->setBusy(state.resetting);
    m_confirmReset->setEnabled(!state.resetting);
    m_cancelReset->setEnabled(!state.resetting);
}

// Rebuilds the analysis column from nothing on each call. Without a watched attempt it stays
// empty; without a value it holds the error or a progress bar; with no missed question it holds
// one line; otherwise it holds the score and one box per missed question.
void ExamsResultsScreen::showAnalysis() {
    examClearLayout(m_analysisHost);
    if (!m_watchedAttempt) {
        return;
    }
    const AsyncValue<CbtAnalysis> analysis = m_container.read(cbtAttemptAnalysisProvider(*m_watchedAttempt));
    // The value is tested before the error, so a failure is shown only when there is no analysis
    // to draw.
    if (!analysis.hasValue()) {
        if (analysis.hasError()) {
            QLabel* failure = resultsText(analysis.error(), TextStyle::BodyMedium, Theme::colors().error);
            failure->setObjectName(u"analysisError"_s);
            m_analysisHost->addWidget(failure);
        } else {
            m_analysisHost->addWidget(new LinearProgress);
        }
        return;
    }
    const CbtAnalysis& a = analysis.value();
    if (a.missed.isEmpty()) {
        QLabel* all = resultsText(u"All CBT questions correct."_s, TextStyle::BodyMedium, PaletteColors::kSuccess);
        all->setObjectName(u"allCorrect"_s);
        m_analysisHost->addWidget(all);
        return;
    }
    QLabel* score = Theme::label(u"Score: "_s + QString::number(a.score) + u" / "_s + QString::number(a.total),
                                 TextStyle::BodyMedium);
    QFont bold = score->font();
    bold.setWeight(QFont::Bold);
    score->setFont(bold);
    score->setObjectName(u"analysisScore"_s);
    m_analysisHost->addWidget(score);
    // The exam id named by the analysis comes first, then the selected exam, then 0 when neither
    // is known.
    const qint64 examId = a.examId.value_or(controller()->state().selectedExamId.value_or(0));
    for (const CbtMissedQuestion& missed : a.missed) {
        auto* box = new QFrame;
        box->setObjectName(u"missedQuestion"_s);
        box->setStyleSheet(
            u"QFrame#missedQuestion { background: %1; border-radius: 8px; }"_s.arg(PaletteColors::kDangerFill.name()));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(6);
        QLabel* number = Theme::label(u"Q"_s + QString::number(missed.questionNumber), TextStyle::BodyMedium,
                                      PaletteColors::kDanger);
        number->setFont(bold);
        layout->addWidget(number);
        layout->addWidget(
            new StaffQuestionHtml(m_container, missed.questionText, 13, 1.35, 200, examId, a.standaloneScope()));
        // An absent option and an empty one are both shown as "—".
        const QString chosen = missed.chosenOption.value_or(QString());
        QLabel* answer = Theme::label(u"Your answer: "_s + (chosen.isEmpty() ? u"—"_s : chosen), TextStyle::BodyMedium,
                                      PaletteColors::kDanger);
        answer->setObjectName(u"yourAnswer"_s);
        layout->addWidget(answer);
        layout->addWidget(
            Theme::label(u"Correct: "_s + missed.correctOption, TextStyle::BodyMedium, PaletteColors::kSuccess));
        m_analysisHost->addWidget(box);
    }
}

// The attempts are invalidated but not awaited; their own subscription redraws them when they
// arrive. Without a selected exam only the exam list is reloaded.
QCoro::Task<> ExamsResultsScreen::refresh() {
    m_container.invalidate(cbtExamsProvider);
    if (const std::optional<qint64> examId = controller()->state().selectedExamId) {
        m_container.invalidate(cbtExamAttemptsProvider(examAttempts(*examId)));
    }
    // The future is read after the invalidation, so it stands for the new load. Catching the
    // failure lets the refresh end normally, since the pager already reports it.
    try {
        auto loading = m_container.readFuture(cbtExamsProvider);
        co_await loading;
    } catch (const std::exception&) {
        // The failure shows on the page.
    }
}

}  // namespace zorvi
