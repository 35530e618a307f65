/*
 * Lists the practice a student can start and starts one on request. The signed-in student drives
 * the page: a change of student swaps the subscription to that student's options, and each value
 * that arrives becomes either a list of tiles or the slot's view without content. A tile's start
 * request leads through a coroutine that marks one key as starting, sends the request and hands
 * the reply on. That key is shared state: while it is set, no tile can be started and further
 * starts return at once.
 */
#include "shells/student/screens/practice_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/widgets/loader_slot.h"
#include "shells/student/widgets/start_error.h"
#include "shells/student/widgets/start_tile.h"
#include "shells/student/widgets/student_navigation.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* sectionLabel(const QString& text) {
    QLabel* label = Theme::label(text.toUpper(), TextStyle::LabelSmall, PaletteColors::kInkMuted);
    label->setObjectName(u"sectionLabel"_s);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

}  // namespace

PracticeScreen::PracticeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"PracticeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"Practice"_s);
    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { goBack(); });
    outer->addWidget(m_scaffold);
    m_slot = new LoaderSlot(
        *container.read(clockProvider),
        {[this] { reload(); }, u"school"_s, u"No practice content is available for your class yet."_s, {}, {}});
    m_scaffold->setBody(m_slot);

    // The listener handles later changes; the explicit read after it fills the page with the
    // present student straight away.
    m_studentSubscription =
        container.listen(currentStudentProvider, [this](const std::optional<Student>& next) { showStudent(next); });
    showStudent(container.read(currentStudentProvider));
}

PracticeScreen::~PracticeScreen() = default;

// The value serves to match tiles with the running start; the request itself carries the subject
// text. Two sets with the same subject share a key, so both show as starting.
qint64 PracticeScreen::subjectKey(const QString& subject) {
    return qint64(qHash(subject));
}

QList<StartTile*> PracticeScreen::tiles() const {
    QList<StartTile*> tiles;
    for (const auto& [key, tile] : m_tiles) {
        tiles.append(tile);
    }
    return tiles;
}

void PracticeScreen::goBack() {
    goBackOr(u"/student/exams"_s);
}

// A student record that changes without a new id leaves the page as it is. The check on the slot's
// kind lets the first call through: with nobody signed in, both ids are empty and equal, yet the
// spinner still has to appear.
void PracticeScreen::showStudent(const std::optional<Student>& student) {
    const std::optional<qint64> id = student ? std::optional<qint64>(student->id) : std::nullopt;
    if (id == m_studentId && m_slot->kind() != LoaderSlot::Kind::None) {
        return;
    }
    m_studentId = id;
    // Tiles capture the student id, so they must be rebuilt even if the next student's options are
    // equal. An empty m_shown differs from any options and forces that.
    m_shown.reset();
    m_tiles.clear();
    if (!id) {
        m_optionsSubscription = {};
        m_scaffold->setRefreshAction({});
        m_slot->showSpinner();
        return;
    }
    const qint64 studentId = *id;
    m_scaffold->setRefreshAction([this, studentId] { return refreshOptions(&m_container, studentId); });
    m_optionsSubscription = m_container.listen(practiceOptionsProvider(studentId),
                                               [this](const AsyncValue<PracticeOptions>& next) { showOptions(next); });
    showOptions(m_container.read(practiceOptionsProvider(studentId)));
}

// Nothing is shown from here: the subscription made in showStudent passes the new state to
// showOptions.
void PracticeScreen::reload() {
    if (m_studentId) {
        m_container.invalidate(practiceOptionsProvider(*m_studentId));
    }
}

// Static and given the container instead of the page, so the coroutine touches no member and can
// finish after the page is gone.
QCoro::Task<> PracticeScreen::refreshOptions(ProviderContainer* container, qint64 studentId) {
    // The outcome shows in the pane; a failure stays there.
    QCoro::Task<AsyncValue<PracticeOptions>> refreshing = container->refresh(practiceOptionsProvider(studentId));
    co_await refreshing;
}

// Tiles appear for a value that is present, free of error and not empty. Options that arrive
// together with an error therefore give way to the slot's own view.
void PracticeScreen::showOptions(const AsyncValue<PracticeOptions>& value) {
    if (value.hasValue() && !value.hasError() && !value.value().isEmpty()) {
        // Equal options keep the tiles already on screen, so a refresh that changes nothing does
        // not rebuild the list.
        if (m_slot->kind() != LoaderSlot::Kind::Content || m_shown != value.value()) {
            m_shown = value.value();
            m_slot->showContent(buildOptions(value.value()));
        }
        return;
    }
    m_shown.reset();
    // m_tiles holds plain pointers, so it is emptied before the slot changes its view;
    // updateStarting must not reach tiles from an earlier list.
    m_tiles.clear();
    m_slot->showWithoutContent(value);
}

// Records the tile under its key, in call order, which is the order tiles() returns. The tile has
// no parent yet; the caller has to add it to a layout.
StartTile* PracticeScreen::addTile(qint64 key, const QString& title, const QString& subtitle, qint64 minutes) {
    auto* tile = new StartTile(u"play_arrow"_s, PaletteColors::kFocus, title, subtitle);
    tile->setOutlinedCard(true);
    tile->setTrailing(QString::number(minutes) + u" min"_s, PaletteColors::kInkMuted);
    m_tiles.append({key, tile});
    return tile;
}

QWidget* PracticeScreen::buildOptions(const PracticeOptions& options) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    m_tiles.clear();
    const qint64 studentId = m_studentId.value_or(0);
    if (!options.examPractice.isEmpty()) {
        column->addWidget(sectionLabel(u"From closed exams"_s));
        for (const ExamPracticeOption& option : options.examPractice) {
            StartTile* tile = addTile(option.examId, option.subject,
                                      option.term + u" · "_s + option.session + u" · "_s +
                                          QString::number(option.questionCount) + u" questions"_s,
                                      option.durationMinutes);
            tile->setObjectName(u"examPractice_"_s + QString::number(option.examId));
            // Copied because the option is a reference into a list that may be gone when the tile
            // is clicked.
            const qint64 examId = option.examId;
            connect(tile, &StartTile::startRequested, this,
                    [this, studentId, examId] { start(studentId, examId, {}, {}); });
            column->addWidget(tile);
        }
        column->addSpacing(20);
    }
    if (!options.standalonePractice.isEmpty()) {
        column->addWidget(sectionLabel(u"Standalone practice"_s));
        for (const StandalonePracticeOption& option : options.standalonePractice) {
            StartTile* tile =
                addTile(subjectKey(option.subject), option.subject,
                        option.className + u" · "_s + QString::number(option.questionCount) + u" questions"_s,
                        option.durationMinutes);
            tile->setObjectName(u"standalonePractice"_s);
            const QString subject = option.subject;
            const QString className = option.className;
            connect(tile, &StartTile::startRequested, this,
                    [this, studentId, subject, className] { start(studentId, std::nullopt, subject, className); });
            column->addWidget(tile);
        }
    }
    column->addSpacing(24);
    column->addStretch(1);
    QScrollArea* scroll = pageScrollArea(content);
    scroll->setObjectName(u"practiceList"_s);
    // Options can be rebuilt while a start is still waiting; the new tiles pick up the running
    // state here.
    updateStarting();
    return scroll;
}

// With m_starting at 7, the tile with key 7 shows as starting and all tiles are blocked. An empty
// m_starting equals no key, so the same loop also restores the tiles.
void PracticeScreen::updateStarting() {
    for (const auto& [key, tile] : m_tiles) {
        tile->setStarting(m_starting == key);
        tile->setStartable(!m_starting);
    }
}

// Tile clicks ignore the returned task; a QCoro task runs from the call on, without being awaited.
QCoro::Task<> PracticeScreen::start(qint64 studentId, std::optional<qint64> examId, QString subject,
                                    QString className) {
    return runStart(QPointer(this), studentId, examId, std::move(subject), std::move(className));
}

// The coroutine holds a QPointer instead of using this, because the page can be destroyed while
// the request is pending.
QCoro::Task<> PracticeScreen::runStart(QPointer<PracticeScreen> self, qint64 studentId, std::optional<qint64> examId,
                                       QString subject, QString className) {
    if (!self || self->m_starting) {
        co_return;
    }
    hideSnackBars(self);
    // Set before the first co_await, so a second click finds it and returns. Exam 42 gives key 42;
    // a standalone set has no exam id and gives the hash of its subject.
    self->m_starting = examId ? *examId : subjectKey(subject);
    self->updateStarting();

    // Fetched while the page is known to exist; after the wait it could no longer be read through
    // self.
    ProviderContainer* container = &self->m_container;
    // A new id for every start, retries included: each practice is an attempt of its own.
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCoro::Task<StartReply> requesting =
        requestAttempt(container, requestId, examId, studentId, {u"practice"_s, subject, className});
    StartReply reply = co_await requesting;
    if (!self) {
        co_return;
    }
    // Must be cleared before finishStart: the retry passed there calls start again, which would
    // return at once if a key were still set.
    self->m_starting.reset();
    self->updateStarting();
    finishStart(self, *container, std::move(reply), [self, studentId, examId, subject, className] {
        if (self) {
            self->start(studentId, examId, subject, className);
        }
    });
}

}  // namespace zorvi
