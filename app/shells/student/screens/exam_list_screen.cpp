/*
 * Shows the signed-in student's exams and runs the start of one. Changes of the student arrive in
 * showStudent, which points the exam subscription at that student; its values go through
 * showExams, and buildList turns them into tiles. A start request from a tile leads to runStart,
 * which marks the exam in m_starting, waits for the reply and hands it to finishStart with a
 * callback for trying again. updateStarting derives the progress bar, the practice button and the
 * tiles from m_starting and m_shownExams, so it has to run after m_starting changes and after
 * tiles are made anew.
 */
#include "shells/student/screens/exam_list_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/sync/sync_providers.h"
#include "core/sync/widgets/sync_badge.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/logout_flow.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/widgets/loader_slot.h"
#include "shells/student/widgets/start_error.h"
#include "shells/student/widgets/start_tile.h"
#include "shells/student/widgets/student_navigation.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {}  // namespace

ExamListScreen::ExamListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ExamListScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"My exams"_s);
    outer->addWidget(m_scaffold);
    m_practiceAction = m_scaffold->addAction(u"school"_s, u"Practice"_s);
    m_practiceAction->setObjectName(u"practiceAction"_s);
    connect(m_practiceAction, &QToolButton::clicked, this, [] { pushPage(u"/student/practice"_s); });
    m_scaffold->addActionWidget(new SyncBadge(container));
    m_logOut = m_scaffold->addAction(u"logout"_s, u"Log out"_s);
    m_logOut->setObjectName(u"logOutButton"_s);
    connect(m_logOut, &QToolButton::clicked, this, [this] { confirmLogout(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget;
    m_header->setObjectName(u"studentHeader"_s);
    // A plain widget paints its palette's window colour only with this set; without it the green
    // band would not show.
    m_header->setAutoFillBackground(true);
    QPalette band = m_header->palette();
    band.setColor(QPalette::Window, PaletteColors::kSuccessFill);
    m_header->setPalette(band);
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(16, 14, 16, 14);
    header->setSpacing(2);
    m_name = Theme::label({}, TextStyle::TitleLarge, PaletteColors::kSuccessStrong);
    m_name->setObjectName(u"studentName"_s);
    m_details = Theme::label({}, TextStyle::BodySmall, PaletteColors::kInkSecondary);
    m_details->setObjectName(u"studentDetails"_s);
    header->addWidget(m_name);
    header->addWidget(m_details);
    column->addWidget(m_header);

    m_practiceBox = new QWidget;
    auto* practice = new QVBoxLayout(m_practiceBox);
    practice->setContentsMargins(16, 12, 16, 8);
    m_practiceButton = new Button(u"school"_s, u"Practice questions"_s, Button::Variant::Outlined);
    m_practiceButton->setObjectName(u"practiceButton"_s);
    m_practiceButton->setMinimumHeight(44);
    connect(m_practiceButton, &QPushButton::clicked, this, [] { pushPage(u"/student/practice"_s); });
    practice->addWidget(m_practiceButton);
    column->addWidget(m_practiceBox);

    m_progress = new LinearProgress;
    m_progress->setObjectName(u"startProgress"_s);
    m_progress->setFixedHeight(3);
    // Hidden until updateStarting finds a start under way; a hidden widget takes no room in the
    // column.
    m_progress->hide();
    column->addWidget(m_progress);

    m_slot = new LoaderSlot(*container.read(clockProvider),
                            {[this] { reload(); }, u"inbox"_s, u"No published exams for your class yet."_s, {}, {}});
    column->addWidget(m_slot, 1);
    m_scaffold->setBody(body);

    // Comes after the header, the practice box and the slot are built, because showStudent uses
    // them. The read that follows fills the page with the present student without waiting for a
    // change.
    m_studentSubscription =
        container.listen(currentStudentProvider, [this](const std::optional<Student>& next) { showStudent(next); });
    showStudent(container.read(currentStudentProvider));
}

ExamListScreen::~ExamListScreen() = default;

// Called for a new student, for changed details of the same one and for none. The same id updates
// the header texts and keeps the exam subscription and the list; another id starts both over.
void ExamListScreen::showStudent(const std::optional<Student>& student) {
    // Compared before m_student is overwritten, or the two ids would be equal whenever a student
    // is there.
    const bool sameStudent = m_student && student && m_student->id == student->id;
    m_student = student;
    m_header->setVisible(student.has_value());
    m_practiceBox->setVisible(student.has_value());
    if (!student) {
        // Without a student the old exam subscription must go, or a late value could put that
        // student's exams back on the page.
        m_examsSubscription = {};
        m_shownExams.reset();
        m_tiles.clear();
        m_scaffold->setRefreshAction({});
        m_slot->showSpinner();
        return;
    }
    m_name->setText(student->name);
    m_details->setText(student->className + u" · "_s + student->admissionNumber);
    if (sameStudent) {
        return;
    }
    const qint64 id = student->id;
    // Forgotten so that showExams builds the list anew even when the new student's exams equal
    // those of the one before.
    m_shownExams.reset();
    m_scaffold->setRefreshAction([this, id] { return refreshExams(&m_container, id); });
    m_examsSubscription = m_container.listen(studentExamsProvider(id),
                                             [this](const AsyncValue<QList<StudentExam>>& next) { showExams(next); });
    showExams(m_container.read(studentExamsProvider(id)));
}

void ExamListScreen::reload() {
    if (m_student) {
        m_container.invalidate(studentExamsProvider(m_student->id));
    }
}

// Takes the container and the id instead of the page, so nothing of the page is touched if it
// closes during the refresh.
QCoro::Task<> ExamListScreen::refreshExams(ProviderContainer* container, qint64 studentId) {
    // The outcome shows in the list; a failure stays in its pane.
    QCoro::Task<AsyncValue<QList<StudentExam>>> refreshing = container->refresh(studentExamsProvider(studentId));
    co_await refreshing;
}

// An error is looked at before the value, so a failed refresh shows the failure even if older
// exams are still in the value. The branches without a list also clear m_tiles, as those pointers
// belong to content the slot is about to replace.
void ExamListScreen::showExams(const AsyncValue<QList<StudentExam>>& value) {
    const bool busy = value.isLoading();
    if (value.hasError()) {
        m_shownExams.reset();
        m_tiles.clear();
        m_slot->showFailure(value.error(), busy);
    } else if (value.hasValue()) {
        const QList<StudentExam>& exams = value.value();
        if (exams.isEmpty()) {
            m_shownExams.reset();
            m_tiles.clear();
            m_slot->showEmpty(busy);
        } else if (m_slot->kind() != LoaderSlot::Kind::Content || m_shownExams != exams) {
            // Set before buildList, whose call to updateStarting looks up in m_shownExams which
            // tiles may be started.
            m_shownExams = exams;
            m_slot->showContent(buildList(exams));
        }
    } else {
        m_shownExams.reset();
        m_tiles.clear();
        m_slot->showLoading();
    }
}

QWidget* ExamListScreen::buildList(const QList<StudentExam>& exams) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tiles.clear();
    for (const StudentExam& exam : exams) {
        // m_tiles was cleared just above, so it is empty for the first exam alone: three exams get
        // two dividers.
        if (!m_tiles.isEmpty()) {
            column->addWidget(new Divider);
        }
        const bool ready = exam.questionCount > 0;
        auto* tile = new StartTile(u"note"_s, ready ? PaletteColors::kSuccess : PaletteColors::kInkDisabled,
                                   exam.subject, exam.term + u" · "_s + exam.session);
        tile->setObjectName(u"examTile_"_s + QString::number(exam.id));
        tile->setTrailing(ready ? QString::number(exam.questionCount) + u" questions"_s : u"Not ready"_s,
                          ready ? PaletteColors::kInk : PaletteColors::kInkDisabled,
                          QString::number(exam.durationMinutes) + u" min"_s, true);
        if (exam.essayVisible) {
            auto* essay = new IconButton(u"description"_s, u"View essay paper"_s);
            essay->setObjectName(u"essayButton"_s);
            const QString location = u"/student/essay?examId="_s + QString::number(exam.id);
            connect(essay, &QToolButton::clicked, this, [location] { pushPage(location); });
            tile->addExtra(essay);
        }
        // The exam is captured by value, since the list it comes from can be replaced while the
        // tile still exists.
        connect(tile, &StartTile::startRequested, this, [this, exam] { startExam(exam); });
        column->addWidget(tile);
        m_tiles.insert(exam.id, tile);
    }
    column->addStretch(1);
    QScrollArea* scroll = pageScrollArea(content);
    scroll->setObjectName(u"examList"_s);
    // New tiles know nothing of a start already running; this gives them its state when a refresh
    // rebuilds the list in the middle of one.
    updateStarting();
    return scroll;
}

// With exams 7 and 9 listed and 7 starting, tile 7 is marked as starting, neither tile can be
// started and the practice button is off. Once m_starting is empty, a tile can be started if its
// exam has at least one question.
void ExamListScreen::updateStarting() {
    const bool starting = m_starting.has_value();
    m_progress->setVisible(starting);
    m_practiceButton->setEnabled(!starting);
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        const bool ready = m_shownExams && std::any_of(m_shownExams->begin(), m_shownExams->end(),
                                                       [id = it.key()](const StudentExam& exam) {
                                                           return exam.id == id && exam.questionCount > 0;
                                                       });
        // An empty m_starting equals no key, so no tile is marked when nothing is starting.
        it.value()->setStarting(m_starting == it.key());
        it.value()->setStartable(ready && !starting);
    }
}

QCoro::Task<> ExamListScreen::startExam(StudentExam exam) {
    return runStart(QPointer(this), std::move(exam));
}

// Static with a guarded pointer, because the page can be closed while the request runs. A second
// click during a start ends at the first check, as m_starting is set before the wait.
QCoro::Task<> ExamListScreen::runStart(QPointer<ExamListScreen> self, StudentExam exam) {
    if (!self || self->m_starting || !self->m_student) {
        co_return;
    }
    hideSnackBars(self);
    // The id is made at the first start of an exam and found again by later ones, including a
    // retry after a lost reply.
    QString& stored = self->m_requestIds[exam.id];
    if (stored.isEmpty()) {
        stored = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // Copied out of the hash, because a reference into it could dangle once another entry is
    // inserted.
    const QString requestId = stored;
    const qint64 studentId = self->m_student->id;
    const qint64 examId = exam.id;
    self->m_starting = examId;
    self->updateStarting();

    ProviderContainer* container = &self->m_container;
    QCoro::Task<StartReply> requesting = requestAttempt(container, requestId, examId, studentId);
    StartReply reply = co_await requesting;
    if (!self) {
        co_return;
    }
    // Reset before finishStart gets the retry callback; with m_starting still set, the retry would
    // return at the first check of runStart.
    self->m_starting.reset();
    self->updateStarting();
    finishStart(self, *container, std::move(reply), [self, exam] {
        if (self) {
            self->startExam(exam);
        }
    });
}

QCoro::Task<> ExamListScreen::confirmLogout() {
    return runLogout(QPointer(this));
}

// The page can be closed while the question is open, so signing out needs both the confirmation
// and a page that still exists.
QCoro::Task<> ExamListScreen::runLogout(QPointer<ExamListScreen> self) {
    if (!self) {
        co_return;
    }
    ProviderContainer* container = &self->m_container;
    // Read once; a count not yet known counts as nothing waiting.
    const AsyncValue<int> pending = container->read(pendingCountProvider);
    const int count = pending.hasValue() && !pending.hasError() ? pending.value() : 0;
    QCoro::Task<bool> asking = AlertDialog::confirm(self, u"Log out?"_s, studentLogoutDialogText(count), u"Log out"_s);
    const bool confirmed = co_await asking;
    if (confirmed && self) {
        signOutStudent(*container);
    }
}

}  // namespace zorvi
