/*
 * Lets staff correct stored attendance records through one collapsible editor per record.
 * showRecords() matches the editors to each new list by record id; saveRecord() asks an editor
 * which values differ, sends those, and on success moves the editor's stored copy forward.
 * m_savingId is shared by both paths: while it is set, the Save buttons are disabled and a further
 * save returns at once. Any outcome that may have changed the server's data invalidates the
 * records provider.
 */
#include "shells/staff/screens/attendance/attendance_update_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/ui/button.h"
#include "core/ui/click_surface.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_mark.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QStringList& statusItems() {
    static const QStringList items{u"Present"_s, u"Absent"_s, u"Late"_s};
    return items;
}

// A time to send: trimmed, none when empty or equal to the stored one (a missing stored time is empty).
std::optional<QString> timeToSend(const QString& typed, const std::optional<QString>& stored) {
    const QString text = typed.trimmed();
    // With "08:00:00" stored, " 08:05:00 " is sent as "08:05:00", while " 08:00:00 " gives none. A
    // cleared field also gives none, so emptying it leaves the stored time as it is.
    if (text.isEmpty() || text == stored.value_or(QString())) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

AttendanceRecordEditor::AttendanceRecordEditor(const AttendanceRecord& record, QWidget* parent)
    : QWidget(parent), m_record(record) {
    setObjectName(u"recordEditor"_s + QString::number(record.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget;
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so the header's events are watched in eventFilter()
    // to open and close the body.
    m_header->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(Theme::label(record.studentName, TextStyle::TitleSmall));
    texts->addWidget(Theme::label(record.className + u" · "_s + record.attendanceDate, TextStyle::BodySmall,
                                  Theme::colors().onSurfaceVariant));
    headerRow->addLayout(texts, 1);
    m_storedStatus = Theme::label(record.status, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_storedStatus->setWordWrap(false);
    headerRow->addWidget(m_storedStatus);
    column->addWidget(m_header);

    m_body = new QWidget;
    auto* form = new QVBoxLayout(m_body);
    form->setContentsMargins(12, 4, 12, 12);
    form->setSpacing(10);
    m_status = new DropDown(u"Status"_s, statusItems());
    // A stored status outside the three choices is not put into the picker. If the picker's text
    // is empty, statusToSend() takes that as no change.
    if (statusItems().contains(record.status)) {
        m_status->setCurrentText(record.status);
    }
    m_checkIn = new TextField(u"Check-in (HH:MM:SS)"_s);
    m_checkIn->setText(record.checkInTime.value_or(QString()));
    m_checkOut = new TextField(u"Check-out (HH:MM:SS)"_s);
    m_checkOut->setText(record.checkOutTime.value_or(QString()));
    m_save = new Button(u"Save"_s, Button::Variant::Filled);
    m_save->setObjectName(u"saveButton"_s);
    connect(m_save, &QPushButton::clicked, this, &AttendanceRecordEditor::saveRequested);
    form->addWidget(m_status);
    form->addWidget(m_checkIn);
    form->addWidget(m_checkOut);
    form->addWidget(m_save, 0, Qt::AlignRight);
    m_body->hide();
    column->addWidget(m_body);
}

// Moves the base that the ...ToSend() methods compare with. With "Late" chosen over a stored
// "Absent", statusToSend() gives "Late"; once "Late" is stored here it gives none.
void AttendanceRecordEditor::setStored(const AttendanceRecord& record) {
    m_record = record;
    m_storedStatus->setText(record.status);
}

bool AttendanceRecordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header) {
        // Sees each header event first and does not end the handling, so the same event can still
        // toggle the editor below or go on to the base class.
        focusMark::paintOnto(m_header, event);
    }
    if (watched == m_header && clickSurface::togglesHeader(event)) {
        setExpanded(!m_expanded);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AttendanceRecordEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Theme::colors().outlineVariant);
    painter.setBrush(Theme::colors().surface);
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 instead of being clipped at the
    // edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::kCornerMedium, Theme::kCornerMedium);
}

void AttendanceRecordEditor::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
}

// The busy look belongs to the editor being saved, but the button is disabled for a save of any
// record, as the page sends one correction at a time.
void AttendanceRecordEditor::setSaving(bool thisOne, bool any) {
    m_save->setBusy(thisOne);
    m_save->setText(thisOne ? QString() : u"Save"_s);
    m_save->setEnabled(!any);
}

std::optional<QString> AttendanceRecordEditor::statusToSend() const {
    const QString choice = m_status->currentText();
    if (choice.isEmpty() || choice == m_record.status) {
        return std::nullopt;
    }
    return choice;
}

std::optional<QString> AttendanceRecordEditor::checkInToSend() const {
    return timeToSend(m_checkIn->text(), m_record.checkInTime);
}

std::optional<QString> AttendanceRecordEditor::checkOutToSend() const {
    return timeToSend(m_checkOut->text(), m_record.checkOutTime);
}

// ---- the tab -------------------------------------------------------------------------------------------------

AttendanceUpdateScreen::AttendanceUpdateScreen(ProviderContainer& container, QWidget* parent)
    : AttendanceRecordsFrame(container, u"No records to update for this filter."_s, parent) {
    setObjectName(u"AttendanceUpdateScreen"_s);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"editorList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    // This stretch stays the last item, since showRecords() inserts editors at indexes in front of
    // it; it takes up the spare height and keeps the editors at the top.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    // Over the list whatever it shows: a failed reread puts its pane in the list's place, not in the warning's.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"updateWarning"_s);
    setUp(m_warning, scroll);
}

QList<AttendanceRecordEditor*> AttendanceUpdateScreen::editors() const {
    QList<AttendanceRecordEditor*> shown;
    // Follows m_order because a QHash has no dependable order of its own.
    for (const qint64 id : m_order) {
        shown.append(m_editors.value(id));
    }
    return shown;
}

void AttendanceUpdateScreen::showRecords(const QList<AttendanceRecord>& records) {
    // Editors are kept by record id, with what was typed into them; a reload does not reset them.
    QHash<qint64, AttendanceRecordEditor*> kept;
    QList<qint64> order;
    for (const AttendanceRecord& record : records) {
        // A repeated id is skipped. Its editor has already been taken out of m_editors, so going
        // on would make a second one and overwrite the first in the new map, leaving that widget
        // without an owner in the map.
        if (kept.contains(record.id)) {
            continue;
        }
        // take() removes the editor from the old map, so what is left there after the loop belongs
        // to records that are no longer listed and can be deleted.
        AttendanceRecordEditor* editor = m_editors.take(record.id);
        if (!editor) {
            editor = new AttendanceRecordEditor(record);
            const qint64 id = record.id;
            // Captures the id, not the record, so that saveRecord() looks up the editor and its
            // latest stored copy when the click comes.
            connect(editor, &AttendanceRecordEditor::saveRequested, this, [this, id] { saveRecord(id); });
        } else {
            editor->setStored(record);
        }
        kept.insert(record.id, editor);
        order.append(record.id);
    }
    qDeleteAll(m_editors);
    m_editors = std::move(kept);
    m_order = std::move(order);
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        // Inserting a widget that is already in the layout moves it, so kept editors take the
        // order of the new list without being rebuilt.
        m_listLayout->insertWidget(int(i), m_editors.value(m_order[i]));
    }
    // Editors made during a running save start with an enabled button, so the saving state is
    // applied again.
    updateSaving();
}

void AttendanceUpdateScreen::updateSaving() {
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        // An empty optional compares unequal to any id, so with no save running both arguments are
        // false.
        it.value()->setSaving(m_savingId == it.key(), m_savingId.has_value());
    }
}

// Sends one editor's changes and reports the outcome. It does nothing for an unknown id or while
// another save is running.
QCoro::Task<> AttendanceUpdateScreen::saveRecord(qint64 recordId) {
    AttendanceRecordEditor* editor = m_editors.value(recordId);
    if (!editor || m_savingId) {
        co_return;
    }
    // The screen can be destroyed while the request is awaited, for instance by a tab switch; this
    // pointer then turns null and tells the resumed coroutine not to touch members.
    QPointer<AttendanceUpdateScreen> self(this);
    m_warning->clear();
    // Read once before sending. The fields stay editable during the request, so these copies, not
    // the fields, say what was stored afterwards.
    const std::optional<QString> status = editor->statusToSend();
    const std::optional<QString> checkIn = editor->checkInToSend();
    const std::optional<QString> checkOut = editor->checkOutToSend();
    if (!status && !checkIn && !checkOut) {
        // Nothing differs from the stored record: the server would take no change.
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(u"No changes to save."_s);
        }
        co_return;
    }
    // The shared pointer lives in the coroutine frame and keeps the repository alive until the
    // reply is in.
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    // Set before the request starts, so a second click meets the check at the top and returns.
    m_savingId = recordId;
    updateSaving();
    QCoro::Task<ApiResult<std::monostate>> sending = repository->updateAttendance(recordId, status, checkIn, checkOut);
    const ApiResult<std::monostate> result = co_await sending;
    if (!self) {
        co_return;
    }
    m_savingId.reset();
    updateSaving();
    // A failure that may still have reached the records goes to the lasting warning over the list;
    // a definite failure or a success goes to the snack bar, if there is one.
    if (const ApiError* error = result.errorIf(); error && mayHaveBeenApplied(*error)) {
        m_warning->warn(error->message());
    } else if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        if (error) {
            host->showError(error->message());
        } else {
            host->showMessage(u"Attendance updated."_s);
        }
    }
    if (result.isSuccess()) {
        // Stored now, also for a second correction made before the lists reload.
        if (AttendanceRecordEditor* saved = m_editors.value(recordId)) {
            AttendanceRecord stored = saved->record();
            // Values that were not sent keep their stored state: after a save of the check-out
            // time alone, the status and check-in time stay as they were.
            stored.status = status.value_or(stored.status);
            stored.checkInTime = checkIn ? checkIn : stored.checkInTime;
            stored.checkOutTime = checkOut ? checkOut : stored.checkOutTime;
            saved->setStored(stored);
        }
    }
    // Wider than success: a write with a doubtful outcome also calls for a reread, which shows
    // what the server really holds.
    if (mayHaveChanged(result)) {
        m_container.invalidate(attendanceRecordsProvider);
    }
}

}  // namespace zorvi
