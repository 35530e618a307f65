/*
 * Shows the result of a submitted attempt and, once they have loaded, the corrections. The owner
 * passes each attempt state to showState, which fills the score and, on its first call, schedules
 * the fetch of the analysis and the timer that decides when loading counts as slow.
 * showCorrections draws the lower section from m_state and m_slow alone: a spinner, a notice with
 * a retry button, a perfect score or the missed questions. It replaces the whole section at a
 * fixed place in the column, so whoever changes either of the two has to call it afterwards.
 */
#include "shells/student/screens/exam_result_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/student/widgets/question_html.h"
#include "shells/shared/utils/question_markup.h"
#include "shells/student/widgets/refreshable_message.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* text(const QString& value, TextStyle style, const QColor& color, Qt::Alignment align = Qt::AlignCenter) {
    QLabel* label = Theme::label(value, style, color);
    label->setWordWrap(true);
    label->setAlignment(align);
    return label;
}

// The selector names the frame by its object name because QLabel is a QFrame too; a bare QFrame
// rule would draw the border and fill around each label inside. The name therefore has to work as
// a style sheet id. HexArgb keeps the alpha of the colours.
QFrame* box(const QString& name, const QColor& fill, const QColor& border) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
        name, fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return frame;
}

// Hands the value's label back through valueLabel, so that the page can set the text later; the
// cell owns the label.
QWidget* scoreCell(const QString& caption, const QString& value, QLabel** valueLabel) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* shown = text(value, TextStyle::TitleLarge, PaletteColors::kSuccess);
    QFont font = shown->font();
    font.setPixelSize(22);
    font.setBold(true);
    shown->setFont(font);
    column->addWidget(shown);
    QLabel* under = text(caption, TextStyle::BodySmall, PaletteColors::kInkMuted);
    column->addWidget(under);
    *valueLabel = shown;
    return cell;
}

// A missing or empty letter is shown as a dash. The object name hangs on the caption: anything but
// the exact text "Your answer" is named correctAnswer, so a change to that caption has to be made
// here as well.
QWidget* answerRow(const QString& label, const std::optional<QString>& letter, const QColor& color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* caption = Theme::label(label + u':', TextStyle::LabelMedium, PaletteColors::kInkMuted);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setFixedWidth(110);
    layout->addWidget(caption);
    const QString shown = letter && !letter->isEmpty() ? *letter : u"—"_s;
    QLabel* value = Theme::label(shown, TextStyle::BodyMedium, color);
    value->setObjectName(label == u"Your answer"_s ? u"yourAnswer"_s : u"correctAnswer"_s);
    QFont font = value->font();
    font.setPixelSize(13);
    font.setBold(true);
    value->setFont(font);
    layout->addWidget(value);
    layout->addStretch(1);
    return row;
}

}  // namespace

ExamResultPage::ExamResultPage(ProviderContainer& container, AttemptStart attempt, std::function<void()> leave,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_attempt(std::move(attempt)), m_leave(std::move(leave)) {
    setObjectName(u"examResultPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"Result"_s);
    layout->addWidget(m_scaffold);
    IconButton* close = m_scaffold->addAction(u"close"_s, u"Close"_s);
    close->setObjectName(u"closeResultButton"_s);
    connect(close, &QToolButton::clicked, this, [this] { m_leave(); });
    // The scaffold's action and the button in the slow notice both run retryAnalysis, so the
    // corrections can be asked for before the notice appears.
    m_scaffold->setRefreshAction([this] { return retryAnalysis(); }, u"Load corrections"_s);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(u"resultContent"_s);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 24, 20, 24);
    m_column->setSpacing(12);
    m_column->addWidget(new IconLabel(u"check_circle"_s, PaletteColors::kSuccess, 64), 0, Qt::AlignHCenter);
    QLabel* headline = text(u"Exam submitted"_s, TextStyle::HeadlineSmall, Theme::colors().onSurface);
    headline->setObjectName(u"resultHeadline"_s);
    m_column->addWidget(headline);
    QLabel* subject = text(m_attempt.subject, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    subject->setObjectName(u"resultSubject"_s);
    m_column->addWidget(subject);

    m_scoreBox = new QWidget;
    auto* scoreColumn = new QVBoxLayout(m_scoreBox);
    scoreColumn->setContentsMargins(0, 0, 0, 0);
    scoreColumn->setSpacing(8);
    QFrame* card = box(u"scoreCard"_s, PaletteColors::kSuccessFill, PaletteColors::kSuccess);
    auto* cells = new QHBoxLayout(card);
    cells->setContentsMargins(16, 16, 16, 16);
    cells->addStretch(1);
    cells->addWidget(scoreCell(u"Score"_s, {}, &m_scoreValue));
    cells->addStretch(1);
    cells->addWidget(scoreCell(u"Percentage"_s, {}, &m_percentageValue));
    cells->addStretch(1);
    m_scoreValue->setObjectName(u"scoreValue"_s);
    m_percentageValue->setObjectName(u"percentageValue"_s);
    scoreColumn->addWidget(card);
    scoreColumn->addWidget(
        text(u"This is your objective (CBT) score. If the exam has an essay part, your teacher adds "
             "that score later."_s,
             TextStyle::BodySmall, PaletteColors::kInkMuted));
    m_column->addWidget(m_scoreBox);
    // Hidden until showState has both the score and the total.
    m_scoreBox->hide();

    m_corrections = new QWidget;
    m_column->addWidget(m_corrections);
    // The icon, headline, subject and score box come first, so the index is 4. It stays right
    // because later widgets are added below and showCorrections puts its section back at the same
    // place. A new widget above has to be added before this line.
    m_correctionsIndex = m_column->indexOf(m_corrections);

    auto* back = new Button(u"Back to my exams"_s, Button::Variant::Filled);
    back->setObjectName(u"backToExamsButton"_s);
    connect(back, &QPushButton::clicked, this, [this] { m_leave(); });
    m_column->addWidget(back);
    m_column->addStretch(1);
    scroll->setWidget(content);
    m_scaffold->setBody(scroll);

    // Created without a parent, so m_slowTimer alone owns it. It is started by armSlowTimer and
    // not here, so the wait does not begin before the first state is shown.
    m_slowTimer.reset(m_container.read(clockProvider)->createTimer(nullptr));
    m_slowTimer->setSingleShot(true);
    connect(m_slowTimer.get(), &ClockTimer::timeout, this, [this] { setSlow(true); });
}

ExamResultPage::~ExamResultPage() {
    m_slowTimer->stop();
}

std::shared_ptr<AttemptController> ExamResultPage::controller() const {
    return m_container.read(attemptControllerProvider.controller());
}

// Score and total come from the same source, the analysis if there is one and the final numbers
// otherwise, and are never mixed. With 17 of 40 and no analysis the text is "42.5%"; an analysis
// of 18 of 40 makes it "45.0%". A total of zero gives "0.0%" instead of a division by zero.
QString ExamResultPage::percentageOf(qint64 finalScore, qint64 finalTotal,
                                     const std::optional<AttemptAnalysis>& analysis) {
    const qint64 score = analysis ? analysis->score : finalScore;
    const qint64 total = analysis ? analysis->total : finalTotal;
    const double percent = total > 0 ? double(score) / double(total) * 100.0 : 0.0;
    return QString::number(percent, 'f', 1) + u'%';
}

// isHidden asks whether the box itself was hidden, so the text is also returned while the page as
// a whole is not on screen yet; isVisible would be false then.
QString ExamResultPage::scoreText() const {
    return m_scoreBox->isHidden() ? QString() : m_scoreValue->text();
}

QString ExamResultPage::percentageText() const {
    return m_scoreBox->isHidden() ? QString() : m_percentageValue->text();
}

void ExamResultPage::showState(const AttemptState& state) {
    // Compared before m_state is overwritten. The first call counts as a change, so the section is
    // drawn even when no analysis has come yet.
    const bool analysisChanged = !m_started || state.analysis != m_state.analysis;
    m_state = state;
    // Both numbers are needed; with one of them missing the box is hidden rather than half filled.
    if (state.finalScore && state.finalTotal) {
        m_scoreValue->setText(QString::number(*state.finalScore) + u" / "_s + QString::number(*state.finalTotal));
        m_percentageValue->setText(percentageOf(*state.finalScore, *state.finalTotal, state.analysis));
        m_scoreBox->show();
    } else {
        m_scoreBox->hide();
    }
    if (!m_started) {
        // Set at once and not in the timer's callback, so a second state that arrives before the
        // callback does not schedule another fetch.
        m_started = true;
        // After the first frame: fetch the corrections unless they came with the submission.
        QTimer::singleShot(0, this, [this] {
            armSlowTimer();
            if (std::shared_ptr<AttemptController> c = controller()) {
                c->ensureAnalysis();
            }
        });
    }
    if (analysisChanged) {
        showCorrections();
    }
}

// Stopping first gives a retry the full wait again instead of what was left of the earlier one.
void ExamResultPage::armSlowTimer() {
    m_slowTimer->stop();
    m_slowTimer->start(kSlowAfter);
}

// The timer is not stopped when the analysis arrives. If it fires later, the flag changes but the
// corrections on screen are not redrawn.
void ExamResultPage::setSlow(bool slow) {
    if (m_slow != slow) {
        m_slow = slow;
        if (!m_state.analysis) {
            showCorrections();
        }
    }
}

QCoro::Task<> ExamResultPage::retryAnalysis() {
    QPointer<ExamResultPage> self(this);
    // Puts the spinner back in place of the notice; the timer started next brings the notice back
    // if the corrections have still not come.
    setSlow(false);
    armSlowTimer();
    std::shared_ptr<AttemptController> c = controller();
    QCoro::Task<> fetching = c->ensureAnalysis();
    co_await fetching;
    Q_UNUSED(self);
}

// Builds a complete new section first and swaps it in at the end, so the column is never left
// without one. Run it after m_state or m_slow has changed, as it reads both.
void ExamResultPage::showCorrections() {
    // The old button goes away with its section, so the pointer is cleared here and set again only
    // when the notice is drawn.
    m_loadCorrections = nullptr;
    auto* section = new QWidget;
    section->setObjectName(u"corrections"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    if (!m_state.analysis) {
        if (!m_slow) {
            auto* spinner = new CircularProgress;
            spinner->setObjectName(u"correctionsSpinner"_s);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
        } else {
            QFrame* notice = box(u"correctionsSlow"_s, PaletteColors::kNoticeFill, PaletteColors::kNoticeBorder);
            auto* inner = new QVBoxLayout(notice);
            inner->setContentsMargins(16, 16, 16, 16);
            inner->setSpacing(10);
            QLabel* message = text(
                u"Your corrections have not loaded yet. Your exam was submitted and your score is safe. "
                "Check your connection and try again."_s,
                TextStyle::BodyMedium, PaletteColors::kNoticeText);
            message->setObjectName(u"correctionsSlowText"_s);
            inner->addWidget(message);
            m_loadCorrections = new Button(u"refresh"_s, u"Load corrections"_s, Button::Variant::Filled);
            m_loadCorrections->setObjectName(u"loadCorrectionsButton"_s);
            connect(m_loadCorrections, &QPushButton::clicked, this, [this] { retryAnalysis(); });
            inner->addWidget(m_loadCorrections, 0, Qt::AlignHCenter);
            inner->addWidget(refreshHint(), 0, Qt::AlignHCenter);
            column->addWidget(notice);
        }
    } else if (m_state.analysis->missed.isEmpty()) {
        QFrame* perfect = box(u"perfectScore"_s, PaletteColors::kSuccessFill, PaletteColors::kSuccess);
        auto* row = new QHBoxLayout(perfect);
        row->setContentsMargins(16, 14, 16, 14);
        row->addWidget(new IconLabel(u"emoji_events"_s, PaletteColors::kSuccess, 28));
        QLabel* message = text(u"Perfect score — you answered every question correctly."_s, TextStyle::BodyLarge,
                               PaletteColors::kSuccess, Qt::AlignLeft | Qt::AlignVCenter);
        message->setObjectName(u"perfectScoreText"_s);
        row->addWidget(message, 1);
        column->addWidget(perfect);
    } else {
        // An attempt with an exam id needs no scope, as the id is passed to QuestionHtml itself.
        // Standalone practice has none, so the class and the subject make up the scope instead.
        const std::optional<QString> scope =
            m_attempt.examId
                ? std::nullopt
                : std::optional<QString>(questionmarkup::standaloneScope(m_attempt.className, m_attempt.subject));
        QLabel* heading = text(u"Corrections ("_s + QString::number(m_state.analysis->missed.size()) + u" missed)"_s,
                               TextStyle::TitleMedium, Theme::colors().onSurface, Qt::AlignLeft);
        heading->setObjectName(u"correctionsHeading"_s);
        column->addWidget(heading);
        for (const MissedQuestion& missed : m_state.analysis->missed) {
            QFrame* card = box(u"correctionCard"_s, PaletteColors::kDangerFill, PaletteColors::kDangerEdge);
            auto* inner = new QVBoxLayout(card);
            inner->setContentsMargins(14, 12, 14, 12);
            inner->setSpacing(8);
            auto* top = new QHBoxLayout;
            top->addWidget(new IconLabel(u"cancel"_s, PaletteColors::kDanger, 20));
            QLabel* number = Theme::label(u"Q"_s + QString::number(missed.questionNumber), TextStyle::TitleSmall,
                                          PaletteColors::kDanger);
            QFont bold = number->font();
            bold.setBold(true);
            number->setFont(bold);
            top->addWidget(number);
            // A question left open gets the tag as well as the dash in its answer row. A letter
            // that is present but empty gets the dash without the tag.
            if (!missed.chosenOption) {
                QLabel* tag = Theme::label(u"not answered"_s, TextStyle::LabelSmall, PaletteColors::kInkMuted);
                tag->setObjectName(u"notAnsweredTag"_s);
                tag->setStyleSheet(
                    u"background: %1; border-radius: 4px; padding: 1px 6px;"_s.arg(PaletteColors::kTagFill.name()));
                top->addWidget(tag);
            }
            top->addStretch(1);
            inner->addLayout(top);
            inner->addWidget(
                new QuestionHtml(m_container, missed.questionText, {16, 1.45}, 260, m_attempt.examId, scope));
            inner->addWidget(answerRow(u"Your answer"_s, missed.chosenOption, PaletteColors::kDanger));
            inner->addWidget(answerRow(u"Correct answer"_s, missed.correctOption, PaletteColors::kSuccess));
            column->addWidget(card);
        }
    }
    // takeAt removes the layout's item but leaves the widget a child of the content, and the item
    // now belongs to the caller. So the widget and the item are disposed of separately below.
    QLayoutItem* old = m_column->takeAt(m_correctionsIndex);
    m_column->insertWidget(m_correctionsIndex, section);
    if (old) {
        if (QWidget* widget = old->widget()) {
            // Hidden at once so that it does not stay painted over the new section until it is
            // deleted. The deletion has to wait for the event loop: a click on the "Load
            // corrections" button gets here through retryAnalysis and setSlow while that button,
            // part of the old section, is still emitting its signal.
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    m_corrections = section;
}

}  // namespace zorvi
