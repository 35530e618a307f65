/*
 * Shows the register of one class and date, where students are marked singly or as a selected
 * group, and saves it through a controller shared by key. Marks go to the controller, and the
 * state it publishes comes back through showState, which picks the page, rebuilds rows if the
 * roster changed and refreshes counts and chips. The selection lives in this view alone, in
 * m_selected, and updateSelection brings the boxes and buttons into line with it. Width decides
 * between tiles in columns and plain rows: m_wide must be set before placeActions and updateWidth
 * run, as both read it.
 */
#include "shells/staff/screens/attendance/attendance_roster_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/divider.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "shells/staff/widgets/pull_refresh_error.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The order is a contract: chip i of a row and group button i both stand for kStatuses[i], and the
// lookups below pair them by index.
const std::array<QLatin1StringView, 3> kStatuses{AttendanceState::kPresent, AttendanceState::kLate,
                                                 AttendanceState::kAbsent};

constexpr int kTileGap = 8;
// Goes into the flow layout and again into the height sum in keepRowsInView, which must agree with
// it.
constexpr int kRowGap = 4;

}  // namespace

// ---- one student -------------------------------------------------------------------------------------------

AttendanceStudentRow::AttendanceStudentRow(const ClassStudent& student, QWidget* parent)
    : QWidget(parent), m_student(student) {
    setObjectName(u"studentRow"_s + QString::number(student.id));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    m_box = new QCheckBox;
    m_box->setAccessibleName(student.name);
    // clicked comes from the user and not from setChecked, so refreshing the box in showEntry or
    // updateSelection does not toggle the selection again.
    connect(m_box, &QCheckBox::clicked, this, [this] { Q_EMIT selectionToggled(); });
    row->addWidget(m_box);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A long name wraps rather than push the status choices out of a narrow window.
    auto* name = Theme::label(student.name, TextStyle::TitleSmall);
    name->setWordWrap(true);
    texts->addWidget(name);
    if (student.admissionNumber && !student.admissionNumber->isEmpty()) {
        texts->addWidget(
            Theme::label(*student.admissionNumber, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    }
    // Built once and hidden; showEntry shows it for a locked student, which makes the row taller.
    m_note = Theme::label(kLockedNote.toString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    QFont italic = m_note->font();
    italic.setItalic(true);
    m_note->setFont(italic);
    m_note->setWordWrap(true);
    m_note->hide();
    texts->addWidget(m_note);
    row->addLayout(texts, 1);

    for (const QLatin1StringView status : kStatuses) {
        auto* chip = new Chip(QString(status), Chip::Kind::Choice);
        chip->setToolTip(QString(status));
        chip->setObjectName(QString(status).toLower() + u"Segment"_s);
        // Qt has already flipped the chip when this runs, so it is first put back to the known
        // mark. Clicking the late chip of a present student unchecks it again and emits
        // statusChosen; it lights up once showEntry brings the new entry.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, status] {
            // A chosen segment stays chosen: a mark cannot be taken back to unmarked.
            chip->setChecked(m_status == status);
            if (m_status != status) {
                Q_EMIT statusChosen(QString(status));
            }
        });
        row->addWidget(chip);
        m_segments.append(chip);
    }
}

// A null entry means unmarked: the empty status matches no chip, so all are cleared. A lock
// disables the chips but leaves the selection box usable.
void AttendanceStudentRow::showEntry(const AttendanceEntry* entry, bool locked, bool selected) {
    m_status = entry ? entry->status : QString();
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        m_segments[i]->setChecked(m_status == kStatuses[size_t(i)]);
        m_segments[i]->setEnabled(!locked);
    }
    m_note->setVisible(locked);
    m_box->setChecked(selected);
}

// Narrow rows keep the first letter of each word; the tooltip set in the constructor still gives
// the whole word.
void AttendanceStudentRow::setShortLabels(bool shortLabels) {
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const QString word(kStatuses[size_t(i)]);
        m_segments[i]->setText(shortLabels ? word.left(1) : word);
    }
}

void AttendanceStudentRow::setLineBelow(bool line) {
    m_lineBelow = line;
    update();
}

// Returns null for a word that is not in kStatuses, so callers must check.
QAbstractButton* AttendanceStudentRow::statusSegment(const QString& status) const {
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (kStatuses[size_t(i)] == status) {
            return m_segments[i];
        }
    }
    return nullptr;
}

bool AttendanceStudentRow::showsLockedNote() const {
    // isHidden tells whether the note itself was hidden, whereas isVisible would also be false
    // while the row or a parent is off screen.
    return !m_note->isHidden();
}

// A press that no child widget takes lands here, which makes the rest of the row a large target
// for the selection box.
void AttendanceStudentRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT selectionToggled();
    }
    QWidget::mousePressEvent(event);
}

void AttendanceStudentRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_lineBelow) {
        painter.setPen(Theme::colors().outlineVariant);
        painter.drawLine(0, height() - 1, width(), height() - 1);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Theme::colors().outlineVariant);
        painter.setBrush(Theme::colors().surface);
        // The half pixel inset puts the one pixel outline on pixel centres, so it stays sharp with
        // antialiasing and is not cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::kCornerSmall,
                                Theme::kCornerSmall);
    }
}

// ---- the register --------------------------------------------------------------------------------------------

AttendanceRosterView::AttendanceRosterView(ProviderContainer& container, QString className, QString date,
                                           std::optional<QString> arrivalTime, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_key{std::move(className), std::move(date)},
      m_arrivalTime(std::move(arrivalTime)) {
    setObjectName(u"AttendanceRosterView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new AsyncPager;
    outer->addWidget(m_stack);
    // The error page gets reload as its retry action, and the failure callback below puts the
    // current message in its title.
    m_error = new PullRefreshError(QString(kCouldNotLoad), [this] { return reload(); });
    m_stack->setFailurePage(m_error, [error = m_error](const QString& message, bool) { error->setTitle(message); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(8);
    m_present = new StatusPill(QString(), StatusPill::Tone::Success);
    m_late = new StatusPill(QString(), StatusPill::Tone::Warning);
    m_absent = new StatusPill(QString(), StatusPill::Tone::Error);
    for (StatusPill* pill : {m_present, m_late, m_absent}) {
        summary->addWidget(pill);
    }
    summary->addStretch(1);
    m_marked = Theme::label(QString(), TextStyle::TitleSmall);
    m_marked->setObjectName(u"markedCount"_s);
    summary->addWidget(m_marked);
    column->addLayout(summary);

    m_selectAll = new QCheckBox;
    m_selectAll->setObjectName(u"selectAllBox"_s);
    m_selectAll->setTristate(true);
    // A tristate box steps through its states by itself on a click. toggleSelectAll ignores that
    // step and works from m_selected, then updateSelection sets the state that fits.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { toggleSelectAll(); });
    column->addWidget(m_selectAll);
    column->addWidget(new Divider);

    auto* scroll = new QScrollArea;
    m_rowsArea = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport can change width while this widget does not, so resizeEvent alone would miss
    // it; eventFilter catches that case.
    scroll->viewport()->installEventFilter(this);
    m_list = new QWidget;
    m_list->setObjectName(u"rosterList"_s);
    m_flow = new RowFlowLayout(
        [this](int width, int count) {
            if (!m_wide) {
                return 1;
            }
            // Rounds up to the fewest columns that keep a tile within kTileMaxWidth. If that were
            // 400, a width of 1000 gives (1000 + 8 + 400 + 8 - 1) / 408 = 3 columns of about 328
            // pixels.
            const int columns = (width + kTileGap + kTileMaxWidth + kTileGap - 1) / (kTileMaxWidth + kTileGap);
            // No more columns than students, so a short register fills the line. The inner max
            // keeps the upper bound at 1 for an empty one, as std::clamp needs bounds in order.
            return std::clamp(columns, 1, std::max(1, count));
        },
        kTileGap, kRowGap, m_list);
    m_flow->setContentsMargins(0, 0, 0, 0);
    // The flow's minimum is its height at its narrowest, one row to a line: far taller than two columns at the
    // real width, and a scroll area keeps its content at least that tall, scrolling past the last row. The height
    // for the real width decides instead.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    // Left without a layout here; placeActions arranges the label and buttons and does so again
    // when the width class changes.
    m_actions = new QWidget;
    m_actions->setObjectName(u"rosterActions"_s);
    m_selectedLabel = Theme::label(QString(), TextStyle::LabelLarge);
    m_selectedLabel->setWordWrap(false);
    for (const QLatin1StringView status : kStatuses) {
        auto* button = new Button(QString(status), Button::Variant::Tonal);
        button->setObjectName(QString(status).toLower() + u"SelectedButton"_s);
        connect(button, &QPushButton::clicked, this, [this, status] { applyToSelected(QString(status)); });
        m_statusButtons.append(button);
    }
    m_restPresent = new Button(u"done_all"_s, u"Rest present"_s, Button::Variant::Outlined);
    m_restPresent->setObjectName(u"restPresentButton"_s);
    connect(m_restPresent, &QPushButton::clicked, this, &AttendanceRosterView::markRestPresent);
    m_save = new Button(u"save"_s, u"Save"_s, Button::Variant::Filled);
    m_save->setObjectName(u"saveButton"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_actions);
    m_stack->setContent(content);

    // Must come before the first showState: it gives the label and buttons their parent, and a
    // widget without one would open as a window of its own when made visible.
    placeActions();
    // Listening starts before the state is read, and the read below fills the view without waiting
    // for a change.
    m_subscription = m_container.listen(
        attendanceControllerProvider(m_key), [this](const AttendanceState& next) { showState(next); }, true);
    showState(m_container.read(attendanceControllerProvider(m_key)));
}

// Looked up by key at each use; callers hold the shared pointer for as long as they work with it.
std::shared_ptr<AttendanceController> AttendanceRosterView::controller() const {
    return m_container.read(attendanceControllerProvider(m_key).controller());
}

// The task tells the error page when loading has ended. What is shown in the meantime is decided
// by showState.
QCoro::Task<> AttendanceRosterView::reload() {
    QCoro::Task<> loading = controller()->loadClass(m_key.className, m_key.date);
    co_await loading;
}

void AttendanceRosterView::showState(const AttendanceState& state) {
    // Kept as a copy because selection, group marking and the summary read it between updates.
    m_state = state;
    switch (state.phase) {
        // Idle counts as loading, so a register that has not begun to load shows no empty list.
        // The early returns here and below leave the existing rows as they are.
        case AttendancePhase::Idle:
        case AttendancePhase::Loading:
            m_stack->showLoading();
            return;
        case AttendancePhase::Failed:
            m_stack->showFailure(state.failureMessage.value_or(QString(kCouldNotLoad)));
            return;
        case AttendancePhase::Ready:
        case AttendancePhase::Saving:
            break;
    }
    m_stack->showContent();
    // Marks change entries and not the roster, so an ordinary update reuses the row widgets. Rows
    // are rebuilt when the list of students itself differs.
    if (m_shownRoster != state.roster) {
        rebuildRows();
    }
    m_present->setText(QString::number(state.presentCount()) + u" present"_s);
    m_late->setText(QString::number(state.lateCount()) + u" late"_s);
    m_absent->setText(QString::number(state.absentCount()) + u" absent"_s);
    m_marked->setText(summaryText());
    // Saving keeps the content page up; here it blocks the save button and nothing else.
    const bool saving = state.phase == AttendancePhase::Saving;
    m_save->setEnabled(!saving);
    m_save->setBusy(saving);
    updateRows();
    keepRowsInView();  // a row's lock note changes its height
}

QString AttendanceRosterView::summaryText() const {
    // Marked over total: 12 marked of 30 students reads "12/30".
    return QString::number(m_state.markedCount()) + u'/' + QString::number(m_state.roster.size());
}

void AttendanceRosterView::rebuildRows() {
    // Clearing must follow at once, since the map would otherwise hold pointers to deleted rows.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_shownRoster = m_state.roster;
    for (const ClassStudent& student : std::as_const(m_shownRoster)) {
        auto* row = new AttendanceStudentRow(student, m_list);
        // The handlers capture the id by value, as the loop's reference to the student does not
        // outlive this function.
        const qint64 id = student.id;
        connect(row, &AttendanceStudentRow::selectionToggled, this, [this, id] { toggleSelected(id); });
        connect(row, &AttendanceStudentRow::statusChosen, this,
                [this, id](const QString& status) { controller()->setStatus(id, status); });
        // The flow receives rows in roster order, which is the order on screen; m_rows serves
        // lookup by id.
        m_flow->addWidget(row);
        m_rows.insert(id, row);
    }
    // New rows know nothing of the current width, so labels, line and height limit are applied
    // now.
    updateWidth();
}

void AttendanceRosterView::updateRows() {
    const std::shared_ptr<AttendanceController> c = controller();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        // Three sources meet in a row: the mark from the state, the lock from the controller and
        // the selection from this view.
        it.value()->showEntry(m_state.entryFor(it.key()), c->isLocked(it.key()), m_selected.contains(it.key()));
    }
    updateSelection();
}

void AttendanceRosterView::updateSelection() {
    const int n = int(m_selected.size());
    const int all = int(m_state.roster.size());
    m_selectAll->setText(n > 0 ? QString::number(n) + u" selected"_s : u"Select students to mark"_s);
    // With 30 students, 30 selected gives checked, 3 gives partial and 0 unchecked. The test for
    // all > 0 keeps an empty register from counting as fully selected.
    m_selectAll->setCheckState(all > 0 && n == all ? Qt::Checked : n > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it.value()->selectBox()->setChecked(m_selected.contains(it.key()));
    }
    m_selectedLabel->setText(QString::number(n) + u" selected:"_s);
    // The narrow layout has no place for this label, so it stays hidden there whatever the count.
    m_selectedLabel->setVisible(n > 0 && m_wide);
    for (Button* button : std::as_const(m_statusButtons)) {
        button->setVisible(n > 0);
    }
}

void AttendanceRosterView::toggleSelected(qint64 studentId) {
    // remove returns false if the id was not in the set, and that is the case in which it is
    // added.
    if (!m_selected.remove(studentId)) {
        m_selected.insert(studentId);
    }
    updateSelection();
}

void AttendanceRosterView::toggleSelectAll() {
    // A partial selection is completed first: with 3 of 30 selected one click selects 30, and the
    // next clears them.
    const bool everyone = !m_state.roster.isEmpty() && m_selected.size() == m_state.roster.size();
    m_selected.clear();
    if (!everyone) {
        for (const ClassStudent& student : std::as_const(m_state.roster)) {
            m_selected.insert(student.id);  // locked ones too
        }
    }
    updateSelection();
}

void AttendanceRosterView::applyToSelected(const QString& status) {
    const std::shared_ptr<AttendanceController> c = controller();
    int refused = 0;
    // Walks the roster rather than the set, so marks are applied in the order of the list.
    // setStatus returning false counts as a refusal: 5 selected with 2 refused gives a message
    // about 2.
    for (const ClassStudent& student : std::as_const(m_state.roster)) {
        if (m_selected.contains(student.id) && !c->setStatus(student.id, status)) {
            ++refused;
        }
    }
    // Cleared whether or not some were refused, so the next group starts empty.
    m_selected.clear();
    updateSelection();
    if (refused > 0) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(
                QString::number(refused) +
                u" student(s) already marked and left unchanged. Use the Update tab to change a record."_s);
        }
    }
}

void AttendanceRosterView::markRestPresent() {
    controller()->markAllPresent();
}

QCoro::Task<> AttendanceRosterView::save() {
    // The view can be destroyed during the save. The guarded pointer shows that afterwards, while
    // the local shared pointer keeps the controller alive until the task ends.
    QPointer<AttendanceRosterView> self(this);
    const std::shared_ptr<AttendanceController> c = controller();
    QCoro::Task<std::optional<QString>> saving = c->saveNow(m_arrivalTime);
    const std::optional<QString> failure = co_await saving;
    // Success needs no message here. Only a failure text, with the view still alive, goes on to
    // the snack bar.
    if (!self || !failure) {
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        host->showError(u"Could not keep the attendance on this device: "_s + *failure);
    }
}

Button* AttendanceRosterView::statusButton(const QString& status) const {
    for (qsizetype i = 0; i < m_statusButtons.size(); ++i) {
        if (kStatuses[size_t(i)] == status) {
            return m_statusButtons[i];
        }
    }
    return nullptr;
}

void AttendanceRosterView::placeActions() {
    // Deleting a layout frees its nested layouts but not the widgets, which stay children of
    // m_actions and are placed again below. On the first call there is no layout, and deleting
    // null does nothing.
    delete m_actions->layout();
    auto* grid = new QVBoxLayout(m_actions);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setSpacing(8);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    auto* endRow = new QHBoxLayout;
    endRow->setSpacing(8);
    if (m_wide) {
        statusRow->addWidget(m_selectedLabel);
        for (Button* button : std::as_const(m_statusButtons)) {
            statusRow->addWidget(button);
        }
        statusRow->addStretch(1);
        statusRow->addWidget(m_restPresent);
        statusRow->addWidget(m_save);
        grid->addLayout(statusRow);
        // Everything fits on one row in the wide form. This second row was given no parent, so
        // nothing else would free it.
        delete endRow;
    } else {
        for (Button* button : std::as_const(m_statusButtons)) {
            statusRow->addWidget(button, 1);
        }
        endRow->addWidget(m_restPresent, 1);
        endRow->addWidget(m_save, 1);
        grid->addLayout(statusRow);
        grid->addLayout(endRow);
        // In no layout here, the label still needs a parent so that it is owned; updateSelection
        // then keeps it hidden.
        m_selectedLabel->setParent(m_actions);
    }
    // The label's visibility depends on m_wide as well as on the selection, so it is set again
    // after each new arrangement.
    updateSelection();
}

void AttendanceRosterView::updateWidth() {
    for (AttendanceStudentRow* row : std::as_const(m_rows)) {
        row->setShortLabels(!m_wide);
        row->setLineBelow(!m_wide);
        // Tiles are capped at kTileHeight; QWIDGETSIZE_MAX lifts the cap so that narrow rows can
        // grow with wrapped names and the lock note.
        row->setMaximumHeight(m_wide ? kTileHeight : QWIDGETSIZE_MAX);
    }
    // The column function reads m_wide, a change the layout cannot notice by itself, so its cached
    // geometry has to be dropped.
    m_flow->invalidate();
    keepRowsInView();
}

// The list keeps room for the first rows of the register, however short the window: the page around it
// scrolls instead.
void AttendanceRosterView::keepRowsInView() {
    // Before the first layout the viewport may have no width yet; the view's own width then stands
    // in.
    const int width = m_rowsArea->viewport()->width() > 0 ? m_rowsArea->viewport()->width() : this->width();
    int height = 0;
    int counted = 0;
    for (const ClassStudent& student : std::as_const(m_shownRoster)) {
        if (counted == kRowsInView) {
            break;
        }
        const AttendanceStudentRow* row = m_rows.value(student.id);
        if (!row) {
            continue;
        }
        // Names wrap, so a row's height depends on the width. The plain size hint serves where the
        // row does not report such a dependence.
        const int rowHeight = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        // The hint knows nothing of the maximum set in updateWidth, hence the min. A row of 52
        // pixels adds 56 with its gap.
        height += std::min(rowHeight, row->maximumHeight()) + kRowGap;
        ++counted;
    }
    m_rowsArea->setMinimumHeight(height);
    // Said again on the view itself, as its content page's layout now needs it: the pages stacked around it do not
    // pass a child's minimum on.
    QWidget* content = m_stack->currentIndex() == 2 ? m_stack->currentWidget() : nullptr;
    // With a page other than the content showing, the minimum drops to 0 and the view may shrink
    // freely.
    setMinimumHeight(content ? content->minimumSizeHint().height() : 0);
}

bool AttendanceRosterView::eventFilter(QObject* watched, QEvent* event) {
    // The list's scroll bar coming or going changes the width its rows wrap at.
    if (watched == m_rowsArea->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->oldSize().width() != m_rowsArea->viewport()->width()) {
        // Setting minimum heights can resize the viewport in turn. Reacting to a changed width
        // alone keeps that from running in a circle.
        keepRowsInView();
    }
    // The event is watched, not consumed, so the scroll area still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void AttendanceRosterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideWidth;
    // Rearranging happens when the width crosses kWideWidth, not on each resize. updateWidth ends
    // in keepRowsInView, so the other branch calls just that when the width changed within the
    // same form.
    if (wide != m_wide) {
        m_wide = wide;
        placeActions();
        updateWidth();
    } else if (event->oldSize().width() != width()) {
        keepRowsInView();  // rows that wrap change height with the width
    }
}

}  // namespace zorvi
