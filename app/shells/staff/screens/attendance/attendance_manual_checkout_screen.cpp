/*
 * Records a check-out for one student, picked by class and then from that class's roster, at the
 * current time or a chosen earlier one. Providers supply the class list and the roster; picks
 * update m_className, m_student and the time fields, and submit() sends them. A new class clears
 * the student, and a new class or student also returns the time to the current one. While a
 * request is under way m_submitting blocks a second one. Dialogs and requests are awaited, so the
 * page may be gone when they finish.
 */
#include "shells/staff/screens/attendance/attendance_manual_checkout_screen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/auth/auth_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/time_picker_dialog.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Drops the seconds, so 14:05:42 becomes 14:05:00, the precision the field shows.
QTime minuteOf(const QTime& time) {
    return QTime(time.hour(), time.minute());
}

}  // namespace

AttendanceManualCheckoutScreen::AttendanceManualCheckoutScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AttendanceManualCheckoutScreen"_s);
    m_shownTime = minuteOf(now().time());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* form = new QWidget;
    m_grid = new QGridLayout(form);
    m_grid->setContentsMargins(staffPagePadding());
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);
    scroll->setWidget(form);

    // This column and m_options start without a parent; placeColumns() puts them in the grid,
    // which gives them one.
    m_pickers = new QWidget;
    auto* pickers = new QVBoxLayout(m_pickers);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(12);
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"classPicker"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &AttendanceManualCheckoutScreen::chooseClass);
    connect(m_classSlot, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    pickers->addWidget(m_classSlot);

    m_studentSlot = new PickerSlot(u"Student"_s);
    m_studentSlot->dropDown()->setObjectName(u"studentPicker"_s);
    // Before a class is chosen there is no roster to reload, and m_className must not be
    // dereferenced.
    connect(m_studentSlot, &PickerSlot::retryRequested, this, [this] {
        if (m_className) {
            m_container.invalidate(classRosterProvider(*m_className));
        }
    });
    // The index is that of the entry in m_roster, which showRoster() keeps in the same order as
    // the names; the range check covers an index that no longer fits the list.
    connect(m_studentSlot->dropDown(), &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_roster.size()) {
            chooseStudent(m_roster[index]);
        }
    });
    m_studentSlot->hide();
    pickers->addWidget(m_studentSlot);
    pickers->addStretch(1);

    m_options = new QWidget;
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(12);
    m_timeField = new TextField(u"Check-out time"_s);
    m_timeField->setObjectName(u"checkOutTimeField"_s);
    m_timeField->setLeadingIcon(u"schedule"_s);
    m_timeField->setClickToOpen(true);
    // The time cannot be reopened for change while a check-out is being sent.
    connect(m_timeField, &TextField::clicked, this, [this] {
        if (!m_submitting) {
            pickTime();
        }
    });
    options->addWidget(m_timeField);
    m_currentTime = new Button(u"restart_alt"_s, u"Use current time"_s, Button::Variant::Text);
    m_currentTime->setObjectName(u"useCurrentTimeButton"_s);
    connect(m_currentTime, &QPushButton::clicked, this, &AttendanceManualCheckoutScreen::resetTime);
    options->addWidget(m_currentTime, 0, Qt::AlignLeft);
    m_notify = new QCheckBox(u"Notify parents"_s);
    m_notify->setObjectName(u"notifySwitch"_s);
    m_notify->setChecked(true);
    options->addWidget(m_notify);
    options->addWidget(Theme::label(u"Send a push notification to every linked parent."_s, TextStyle::BodySmall,
                                    Theme::colors().onSurfaceVariant));
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"checkoutWarning"_s);
    options->addWidget(m_warning);
    m_checkOut = new Button(u"logout"_s, u"Check out"_s, Button::Variant::Filled);
    m_checkOut->setObjectName(u"checkOutButton"_s);
    // The returned task is dropped: a QCoro task starts at once and runs on without its Task
    // object, which is why submit() checks for itself that the page still exists.
    connect(m_checkOut, &QPushButton::clicked, this, [this] { submit(); });
    options->addWidget(m_checkOut);
    options->addStretch(1);

    placeColumns();
    showTime();
    updateButtons();

    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refresh(); });
    // Subscribed last, when the widgets the callback fills are built. Passing m_className lets a
    // reloaded list show the class already chosen.
    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { m_classSlot->showList(next, m_className); },
        true);
}

DropDown* AttendanceManualCheckoutScreen::classPicker() const {
    return m_classSlot->dropDown();
}

DropDown* AttendanceManualCheckoutScreen::studentPicker() const {
    return m_studentSlot->dropDown();
}

QWidget* AttendanceManualCheckoutScreen::studentSlot() const {
    return m_studentSlot;
}

QDateTime AttendanceManualCheckoutScreen::now() const {
    return m_container.read(clockProvider)->now();
}

// A chosen time is sent with zero seconds, so 14:05 gives "14:05:00". Otherwise the clock is read
// at the moment of sending, not taken from the field: a page showing 14:05 and submitted at
// 14:20:10 sends "14:20:10".
QString AttendanceManualCheckoutScreen::checkOutTime() const {
    return m_customTime ? m_shownTime.toString(u"HH:mm"_s) + u":00"_s : now().time().toString(u"HH:mm:ss"_s);
}

// Runs for each state of the roster. Only a value replaces m_roster; loading and error change just
// what the slot shows.
void AttendanceManualCheckoutScreen::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    if (roster.hasValue()) {
        m_roster = roster.value();
        QStringList names;
        for (const ClassStudent& student : std::as_const(m_roster)) {
            names.append(student.name);
        }
        // Chosen by position: two students may share a name.
        m_studentSlot->showItems(names, std::nullopt);
        if (m_student) {
            // A reload may reorder the list, so the student's position is looked up again: third
            // in the new roster gives index 2, and no match gives -1, no selection.
            const auto at = std::find(m_roster.cbegin(), m_roster.cend(), *m_student);
            m_studentSlot->dropDown()->setCurrentIndex(at == m_roster.cend() ? -1 : int(at - m_roster.cbegin()));
        }
    } else if (roster.hasError()) {
        m_studentSlot->showError(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
}

void AttendanceManualCheckoutScreen::chooseClass(const QString& className) {
    m_className = className;
    m_classSlot->dropDown()->setCurrentText(className);
    // The old student and roster go before the new roster is shown, because showRoster() would
    // otherwise look for the former student in it.
    m_student.reset();
    m_roster.clear();
    m_studentSlot->dropDown()->setItems({});
    m_studentSlot->show();
    m_rosterSub = m_container.listen(classRosterProvider(className),
                                     [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); });
    // Shows the state the roster has right now, whether loaded, loading or failed, without waiting
    // for its next change.
    showRoster(m_container.read(classRosterProvider(className)));
    resetTime();
    updateButtons();
}

void AttendanceManualCheckoutScreen::chooseStudent(const ClassStudent& student) {
    m_student = student;
    resetTime();
    updateButtons();
}

// Takes a time up to the present minute and returns false, leaving the shown time as it was, for a
// later one. Both sides are compared as minutes of the day: at 14:05:30 the limit is 845, so 14:05
// passes and 14:06, being 846, is refused.
bool AttendanceManualCheckoutScreen::chooseTime(const QTime& time) {
    const QTime current = now().time();
    if (time.hour() * 60 + time.minute() > current.hour() * 60 + current.minute()) {
        showMessage(u"Check-out time cannot be later than now."_s, false);
        return false;
    }
    m_shownTime = minuteOf(time);
    m_customTime = true;
    showTime();
    return true;
}

// Goes back to following the clock. The field keeps the minute read here until the next reset or
// choice.
void AttendanceManualCheckoutScreen::resetTime() {
    m_shownTime = minuteOf(now().time());
    m_customTime = false;
    showTime();
}

// Must follow every change of m_shownTime or m_customTime, since the field, its helper text and
// the reset button are all drawn from these two. The US format shows 14:05 as 2:05 PM.
void AttendanceManualCheckoutScreen::showTime() {
    m_timeField->setText(QLocale(QLocale::English, QLocale::UnitedStates).toString(m_shownTime, QLocale::ShortFormat));
    m_timeField->setHelperText(m_customTime ? u"Custom time"_s : u"Current time (tap to change)"_s);
    m_currentTime->setVisible(m_customTime);
}

// Call after changing m_student or m_submitting; the buttons do not follow them on their own.
void AttendanceManualCheckoutScreen::updateButtons() {
    m_checkOut->setEnabled(m_student.has_value() && !m_submitting);
    m_checkOut->setBusy(m_submitting);
    m_currentTime->setEnabled(!m_submitting);
}

// Replaces the message on display instead of queueing behind it. With no host found, the text is
// dropped.
void AttendanceManualCheckoutScreen::showMessage(const QString& text, bool error) {
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        error ? host->showError(text) : host->showMessage(text);
    }
}

QCoro::Task<> AttendanceManualCheckoutScreen::submit() {
    if (!m_student || m_submitting) {
        co_return;
    }
    m_warning->clear();
    // A session without a staff id and an id of 0 are treated alike: nothing is sent.
    const qint64 staffId = staffIdOf(m_container.read(authSessionProvider)).value_or(0);
    if (staffId == 0) {
        showMessage(QString(kNoStaffRecord), true);
        co_return;
    }
    // The page can be closed during the await, so members are touched afterwards only if this
    // pointer is still set. The repository is held by a shared pointer in the coroutine and
    // outlives the page if need be.
    QPointer<AttendanceManualCheckoutScreen> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    // Set before the request starts, so a second press returns at the top of submit().
    m_submitting = true;
    updateButtons();
    QCoro::Task<ApiResult<Json>> sending =
        repository->manualCheckout(m_student->id, staffId, checkOutTime(), m_notify->isChecked());
    const ApiResult<Json> result = co_await sending;
    if (!self) {
        co_return;
    }
    m_submitting = false;
    // Reloads the attendance records whenever the result leaves room for a change on the server,
    // which can include some errors.
    if (mayHaveChanged(result)) {
        m_container.invalidate(attendanceRecordsProvider);
    }
    if (const ApiError* error = result.errorIf(); error && mayHaveBeenApplied(*error)) {
        // Kept on the form, with the student and the time, until the next press.
        m_warning->warn(error->message());
    } else if (error) {
        showMessage(error->message(), true);
    } else {
        const Json& body = result.data();
        // The note is optional: a body that is not an object, a missing key and a null value all
        // lead to the plain message.
        const auto note = body.is_object() ? body.find("notification_note") : body.end();
        if (body.is_object() && note != body.end() && !note->is_null()) {
            showMessage(u"Checked out. "_s + jsonValueAsText(*note), false);
        } else {
            showMessage(u"Student checked out."_s, false);
        }
        // Clearing the student disables the button until another is picked, so the same check-out
        // is not sent twice. The class and the notify choice stay for the next student.
        m_student.reset();
        m_studentSlot->dropDown()->setCurrentIndex(-1);
        resetTime();
    }
    updateButtons();
}

// Cancelling the dialog gives no time and changes nothing; a picked time still has to pass the
// check in chooseTime().
QCoro::Task<> AttendanceManualCheckoutScreen::pickTime() {
    QPointer<AttendanceManualCheckoutScreen> self(this);
    auto picking = TimePickerDialog::pick(this, m_shownTime, u"Check-out time"_s);
    const std::optional<QTime> picked = co_await picking;
    if (self && picked) {
        chooseTime(*picked);
    }
}

// Touches no member after the await, so it needs no check that the page still exists.
QCoro::Task<> AttendanceManualCheckoutScreen::refresh() {
    auto reloading = reloadStaffReference(m_container, m_className);
    co_await reloading;
}

// Moves the two existing widgets between layouts, so their contents and state survive. On the
// first call, from the constructor, there is nothing to remove yet.
void AttendanceManualCheckoutScreen::placeColumns() {
    m_grid->removeWidget(m_pickers);
    m_grid->removeWidget(m_options);
    // Stretch belongs to the column and stays when its widget leaves. Without the reset, an empty
    // second column would go on taking half the width after a change to one column.
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 0);
    if (m_twoColumns) {
        m_grid->addWidget(m_pickers, 0, 0);
        m_grid->addWidget(m_options, 0, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    } else {
        m_grid->addWidget(m_pickers, 0, 0);
        m_grid->addWidget(m_options, 1, 0);
        m_grid->setColumnStretch(0, 1);
    }
}

void AttendanceManualCheckoutScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool two = width() >= kTwoColumnWidth;
    // Lays out again only when the width crosses the limit, not at each step of a resize. A width
    // equal to kTwoColumnWidth already gives two columns.
    if (two != m_twoColumns) {
        m_twoColumns = two;
        placeColumns();
    }
}

}  // namespace zorvi
