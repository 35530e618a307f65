/*
 * Takes the scores of one subject for a whole class. The screen gathers a class, a subject and the
 * current term and session; once these are known, updateBody builds a sheet for that key, and a
 * change in the key replaces the sheet. The sheet listens to the results controller of its key,
 * and showState turns a state into a page, the student rows and a count. An edit travels the other
 * way, from the score fields through the row's signal to the controller, whose next state comes
 * back to the rows. The helpers for the profile, the snack bar messages and the export outcome are
 * shared with the class view screen.
 */
#include "shells/staff/screens/results/results_batch_entry_screen.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/click_surface.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_label.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/results/score_fields.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

AssessmentProfile profileOf(const AsyncValue<AssessmentProfile>& value) {
    // A value that comes together with an error counts as failed, so it gives way to the default
    // too.
    if (value.hasValue() && !value.hasError()) {
        return value.value();
    }
    return defaultAssessmentProfile();
}

void showResultsMessage(const QWidget* context, const QString& text, bool error,
                        std::optional<std::chrono::milliseconds> duration) {
    SnackBarHost* host = SnackBarHost::of(context);
    // Without a host around the widget the message is dropped, so callers need not check for one.
    if (!host) {
        return;
    }
    host->hideCurrent();
    SnackBarMessage message;
    message.text = text;
    message.error = error;
    // With no duration given, the message keeps the one SnackBarMessage starts with.
    if (duration) {
        message.duration = *duration;
    }
    host->showMessage(message);
}

// The file is opened as part of choosing the message, and that happens only when there is no
// failure; after a failure the path is not looked at and may be empty.
void showExportOutcome(const QWidget* context, FileOpener& opener, const std::optional<QString>& failure,
                       const QString& path, const QString& done) {
    if (failure) {
        showResultsMessage(context, u"Export error: "_s + *failure, true);
    } else if (openSavedFile(opener, path) == OpenOutcome::Opened) {
        showResultsMessage(context, done, false);
    } else {
        // A file that did not open is still saved, so this is a plain message and not an error; it
        // tells the user where to find the file.
        showResultsMessage(context, u"Saved to "_s + QDir::toNativeSeparators(path), false);
    }
}

// ---- one student -------------------------------------------------------------------------------------------

StudentScoreRow::StudentScoreRow(const ClassStudent& student, const ResultRow& row, const AssessmentProfile& profile,
                                 QWidget* parent)
    : QWidget(parent), m_row(row), m_profile(profile) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(u"studentRowHeader"_s);
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget without a clicked signal, so eventFilter() handles its clicks,
    // keys and focus mark.
    m_header->installEventFilter(this);
    m_header->setAccessibleName(student.name);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 10, 12, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ElidedLabel(student.name);
    Theme::setTextStyle(m_title, TextStyle::TitleSmall);
    texts->addWidget(m_title);
    m_subtitle = Theme::label(subtitleFor(row, profile), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    texts->addWidget(m_subtitle);
    headerRow->addLayout(texts, 1);
    m_chevron = new IconLabel(u"expand_more"_s);
    headerRow->addWidget(m_chevron);
    column->addWidget(m_header);
}

QString StudentScoreRow::subtitleFor(const ResultRow& row, const AssessmentProfile& profile) {
    const double total = profile.totalOf(row);
    QString text = u"Total: "_s + fixedDecimals(total, 1);
    // A total of 0 gives just "Total: 0.0": gradeFor is not asked, so a student without scores is
    // not shown with the lowest grade.
    if (total > 0) {
        text += u" · "_s + profile.gradeFor(total).letter;
    }
    return text;
}

QString StudentScoreRow::title() const {
    return m_title->text();
}

QString StudentScoreRow::subtitle() const {
    return m_subtitle->text();
}

void StudentScoreRow::setRow(const ResultRow& row) {
    // An edit made in this row comes back here in the controller's next state. m_row already holds
    // it by then, so the call ends and the fields are not rewritten under the user's cursor.
    if (row == m_row) {
        return;
    }
    m_row = row;
    m_subtitle->setText(subtitleFor(row, m_profile));
    if (m_fields) {
        m_fields->setRow(row);
    }
}

void StudentScoreRow::setProfile(const AssessmentProfile& profile) {
    if (profile == m_profile) {
        return;
    }
    m_profile = profile;
    m_subtitle->setText(subtitleFor(m_row, profile));
    // A row that has not been opened yet has no fields to update; they take m_profile when
    // setExpanded() makes them.
    if (m_fields) {
        m_fields->setProfile(profile);
    }
}

void StudentScoreRow::setExpanded(bool expanded) {
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    // The fields are made from m_row and m_profile as they are now, so changes that arrived while
    // the row was closed are in them. Making them late also spares a large class a full set of
    // inputs for each student.
    if (expanded && !m_fields) {
        m_fields = new ScoreFieldsPublic(m_row, m_profile);
        m_fields->setContentsMargins(16, 4, 16, 12);
        connect(m_fields, &ScoreFieldsPublic::rowChanged, this, [this](const ResultRow& row) {
            // m_row is set before rowEdited goes out: the signal reaches the controller, and
            // setRow() must find an equal row if the new state comes back during the call.
            m_row = row;
            m_subtitle->setText(subtitleFor(row, m_profile));
            Q_EMIT rowEdited(row);
        });
        layout()->addWidget(m_fields);
    }
    if (m_fields) {
        // Closing hides the fields but keeps them, so opening the row again shows the same widgets
        // and adds no second connection.
        m_fields->setVisible(expanded);
    }
    m_chevron->setIconName(expanded ? u"expand_less"_s : u"expand_more"_s);
}

bool StudentScoreRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header) {
        // The focus mark sees each header event first, and the event then goes on; only an event
        // that toggles the row is consumed.
        focusMark::paintOnto(m_header, event);
    }
    if (watched == m_header && clickSurface::togglesHeader(event)) {
        setExpanded(!m_expanded);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the sheet ---------------------------------------------------------------------------------------------

ResultsBatchView::ResultsBatchView(ProviderContainer& container, ClassScoresKey key, QWidget* parent)
    : QWidget(parent), m_container(container), m_key(std::move(key)) {
    setObjectName(u"ResultsBatchView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new AsyncPager;
    outer->addWidget(m_pages);
    // The retry asks for the controller when it runs, not now, so the pane holds no reference of
    // its own to it.
    m_error = new PullRefreshError(QString(kCouldNotLoad), [this] { return controller()->load(); });
    m_pages->setFailurePage(m_error, [error = m_error](const QString& message, bool) { error->setMessage(message); });

    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget;
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    m_entered = Theme::label(QString(), TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    m_entered->setObjectName(u"enteredCount"_s);
    stripRow->addWidget(m_entered, 1);
    m_saving = new CircularProgress(18, 2);
    m_saving->hide();
    stripRow->addWidget(m_saving);
    column->addWidget(strip);
    auto* fallback = new ProfileFallbackBanner(m_container, m_key.className);
    fallback->setContentsMargins(16, 0, 16, 8);
    column->addWidget(fallback);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // This stretch keeps a short list at the top. It has to stay the last item: rebuildRows()
    // inserts before it and clears the layout down to this one item.
    m_list->addStretch(1);
    scroll->setWidget(listHolder);
    column->addWidget(scroll, 1);

    auto* bottom = new QWidget;
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    m_save = new Button(u"save"_s, u"Save batch"_s, Button::Variant::Filled);
    m_save->setObjectName(u"saveBatchButton"_s);
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Nobody waits for the task that save() returns, so save() itself has to cope with the view
    // going away in the meantime.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bottomRow->addWidget(m_save);
    column->addWidget(bottom);
    m_pages->setContent(sheet);

    // The profile is read before the controller's state is listened to, because showState() may
    // build rows and these are made with m_profile.
    m_profile = profileOf(m_container.read(assessmentProfileProvider(m_key.className)));
    m_profileWatch = m_container.listen(
        assessmentProfileProvider(m_key.className),
        [this](const AsyncValue<AssessmentProfile>& next) { showProfile(profileOf(next)); }, false);
    m_state = m_container.listen(
        resultsControllerProvider(m_key), [this](const ResultsState& next) { showState(next); }, true);
}

std::shared_ptr<ResultsController> ResultsBatchView::controller() const {
    return m_container.read(resultsControllerProvider(m_key).controller());
}

bool ResultsBatchView::showsSpinner() const {
    return m_pages->page() == AsyncPager::Page::Loading;
}

QString ResultsBatchView::enteredText() const {
    return m_entered->text();
}

void ResultsBatchView::showProfile(const AssessmentProfile& profile) {
    if (profile == m_profile) {
        return;
    }
    // Kept as well as handed on, since rows built later by rebuildRows() start from it. The scores
    // are untouched; what changes is how they are totalled and graded.
    m_profile = profile;
    for (StudentScoreRow* row : std::as_const(m_rows)) {
        row->setProfile(profile);
    }
}

void ResultsBatchView::showState(const ResultsState& state) {
    // The phases without a usable roster change the page and return, leaving the rows as they are.
    // If the same roster is ready again afterwards, for instance after a reload, those rows are
    // updated and stay open or closed as the user left them.
    switch (state.phase) {
        case ResultsPhase::idle:
        case ResultsPhase::loading:
            m_pages->showLoading();
            return;
        case ResultsPhase::failed:
            m_pages->showFailure(state.failureMessage.value_or(QString(kCouldNotLoad)));
            return;
        case ResultsPhase::ready:
        case ResultsPhase::saving:
            break;
    }
    QList<qint64> ids;
    for (const ClassStudent& student : state.roster) {
        ids.append(student.id);
    }
    // Ids are compared in order, so [3, 7] turning into [7, 3] rebuilds the list, while a changed
    // score does not. Rebuilding deletes the row widgets, which would close an open row and take
    // the focus from a user who is typing.
    if (ids != m_rosterIds) {
        rebuildRows(state);
    } else {
        for (const ResultRow& row : state.rows) {
            // value() gives null for a student who has no row on the sheet, and that result is
            // passed over.
            if (StudentScoreRow* shown = m_rows.value(row.studentId)) {
                shown->setRow(row);
            }
        }
    }
    // With 12 of 30 students entered this reads "12/30 entered". The second number is the size of
    // the roster, so it also counts students who have no row on the sheet.
    m_entered->setText(QString::number(state.enteredCount()) + u'/' + QString::number(state.roster.size()) +
                       u" entered"_s);
    // Saving keeps the sheet on screen: the small spinner appears and the button is disabled
    // against a second click, while the rows stay in place.
    const bool saving = state.phase == ResultsPhase::saving;
    m_saving->setVisible(saving);
    m_save->setEnabled(!saving);
    m_pages->showContent();
}

void ResultsBatchView::rebuildRows(const ResultsState& state) {
    // The pointers go first, so that m_rows never refers to a widget deleted by the loop below.
    m_rows.clear();
    while (m_list->count() > 1) {
        // takeAt() hands over the item, but a layout item does not own its widget, so both are
        // deleted here. For the same reason the loop stops at one item, the stretch.
        QLayoutItem* item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_rosterIds.clear();
    // The next place in the layout, counting dividers as well as rows: the first student goes to
    // 0, a divider to 1, the second student to 2, and the stretch is pushed along behind them.
    int at = 0;
    for (const ClassStudent& student : state.roster) {
        // Noted even for a student who is skipped below. showState() compares this list with the
        // whole roster, and a missing id would make it rebuild the sheet on each state.
        m_rosterIds.append(student.id);
        const ResultRow* row = state.rowFor(student.id);
        if (!row) {
            continue;  // a student without a row shows nothing
        }
        if (at > 0) {
            m_list->insertWidget(at++, new Divider);
        }
        auto* shown = new StudentScoreRow(student, *row, m_profile);
        // The connection outlives this loop and the state passed in, so it captures a copy of the
        // id and not the student.
        const qint64 id = student.id;
        connect(shown, &StudentScoreRow::rowEdited, this, [this, id](const ResultRow& edited) {
            // The scores are passed by position, so their order has to agree with what
            // updateScore() expects.
            controller()->updateScore(id, {edited.ca1, edited.ca2, edited.ca3, edited.project, edited.assignment,
                                           edited.attendanceScore, edited.exam});
        });
        m_rows.insert(id, shown);
        m_list->insertWidget(at++, shown);
    }
}

QCoro::Task<> ResultsBatchView::save() {
    // The user may pick another class or subject during the wait, which deletes this view; the
    // guard is checked before any member is touched again.
    QPointer<ResultsBatchView> self(this);
    // This shared pointer keeps the controller alive until the save has ended, even if the view
    // and its subscription are gone by then.
    const std::shared_ptr<ResultsController> running = controller();
    auto saving = running->saveNow();
    const ResultsSaveReport report = co_await saving;
    if (!self) {
        co_return;
    }
    // Both outcomes leave something for the user to do, so they are shown as errors for 8 seconds;
    // other reports stay for 3.
    const bool failed =
        report.status == ResultsSaveStatus::rejected || report.status == ResultsSaveStatus::nothingToSave;
    showResultsMessage(this, report.message, failed, failed ? 8000ms : 3000ms);
    // A sheet with nothing entered (not one still loading): the first student's first score is where to start.
    if (report.status == ResultsSaveStatus::nothingToSave && running->state().phase == ResultsPhase::ready) {
        focusFirstScore();
    }
}

void ResultsBatchView::focusFirstScore() {
    // Goes through the ids in roster order because m_rows is a hash and has no order. Students
    // without a row are passed over, and an empty sheet leaves the focus where it was.
    for (const qint64 id : std::as_const(m_rosterIds)) {
        if (StudentScoreRow* row = m_rows.value(id)) {
            // Opened first: fields() is null until then, and a hidden field could not take the
            // focus.
            row->setExpanded(true);
            const QList<ScoreField*> fields = row->fields() ? row->fields()->fields() : QList<ScoreField*>();
            // A profile that yields no score fields leaves the header as the place to focus.
            focusToMend(fields.isEmpty() ? row->header() : static_cast<QWidget*>(fields.first()));
            return;
        }
    }
}

// ---- the pane ----------------------------------------------------------------------------------------------

ResultsBatchEntryScreen::ResultsBatchEntryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ResultsBatchEntryScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(m_container);
    outer->addWidget(m_pages);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* pickers = new QHBoxLayout;
    pickers->setContentsMargins(16, 8, 16, 8);
    pickers->setSpacing(12);

    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"classPicker"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &ResultsBatchEntryScreen::chooseClass);
    pickers->addWidget(m_classSlot, 1);
    m_subjectSlot = new PickerSlot(u"Subject"_s);
    m_subjectSlot->dropDown()->setObjectName(u"subjectPicker"_s);
    connect(m_subjectSlot, &PickerSlot::picked, this, &ResultsBatchEntryScreen::chooseSubject);
    pickers->addWidget(m_subjectSlot, 1);
    column->addLayout(pickers);

    m_body = new QStackedWidget;
    auto* hint = Theme::label(
        u"Select a class and subject to begin.\n\nThe current session must be set before scores can be entered."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    hint->setObjectName(u"batchHint"_s);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    m_hint = hint;
    m_body->addWidget(m_hint);
    column->addWidget(m_body, 1);
    m_pages->setContent(form);

    m_classesWatch = listStaffClasses(m_container, m_classSlot, m_className);
    m_subjectsWatch = listMySubjects(m_container, m_subjectSlot, m_subject);
    // Listened to after the widgets are made, since showTermSession() works on both m_pages and
    // m_body.
    m_termWatch = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>& next) { showTermSession(next); }, true);
}

bool ResultsBatchEntryScreen::showsHint() const {
    return m_body->currentWidget() == m_hint;
}

void ResultsBatchEntryScreen::showTermSession(const AsyncValue<TermSession>& value) {
    // The pages show the loading or failure of the term by themselves and give back the term and
    // session, if there is one. Without one, updateBody() takes the sheet away.
    m_termSession = m_pages->showTermSession(value);
    updateBody();
}

DropDown* ResultsBatchEntryScreen::classPicker() const {
    return m_classSlot->dropDown();
}

DropDown* ResultsBatchEntryScreen::subjectPicker() const {
    return m_subjectSlot->dropDown();
}

InlineRetry* ResultsBatchEntryScreen::classRetry() const {
    return m_classSlot->retry();
}

InlineRetry* ResultsBatchEntryScreen::subjectRetry() const {
    return m_subjectSlot->retry();
}

void ResultsBatchEntryScreen::chooseClass(const QString& className) {
    m_className = className;
    // Set here and not left to the picker, so that a choice made from code shows in the drop-down
    // as well.
    m_classSlot->dropDown()->setCurrentText(className);
    updateBody();
}

void ResultsBatchEntryScreen::chooseSubject(const QString& subject) {
    m_subject = subject;
    m_subjectSlot->dropDown()->setCurrentText(subject);
    updateBody();
}

void ResultsBatchEntryScreen::updateBody() {
    std::optional<ClassScoresKey> key;
    // A term record with an empty session counts as not set: scores could not be filed under a
    // session, so the hint stays.
    if (m_className && m_subject && m_termSession && !m_termSession->session.isEmpty()) {
        // Filled by position as class, session, subject, term. These are strings, so the compiler
        // would not notice two of them swapped.
        key = ClassScoresKey{*m_className, m_termSession->session, *m_subject, m_termSession->term};
    }
    // A sheet is bound to its key for life, so going from one subject to another means a new
    // sheet. Choosing the same values again leaves the key equal and the sheet, with its open
    // rows, untouched.
    if (m_view && (!key || m_view->key() != *key)) {
        // Removing the sheet releases its controller, which queues edits whose autosave is still due.
        m_body->removeWidget(m_view);
        m_view->deleteLater();
        // Cleared at once although the widget itself goes later, from the event loop; the next
        // block relies on null to build the new sheet.
        m_view = nullptr;
    }
    if (key && !m_view) {
        m_view = new ResultsBatchView(m_container, *key);
        m_body->addWidget(m_view);
    }
    // QStackedWidget does not switch to a page merely because it was added, so the page to show is
    // set each time.
    m_body->setCurrentWidget(m_view ? static_cast<QWidget*>(m_view) : m_hint);
}

}  // namespace zorvi
