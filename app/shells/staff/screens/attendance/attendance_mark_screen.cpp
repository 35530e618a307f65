/*
 * Builds the marking form and keeps one roster view matched to the chosen class and date. Picker
 * signals and dialog results end in chooseClass, chooseDate, chooseTime or useCurrentTime, which
 * store the new value and bring the widgets into line. A new class or date rebuilds the roster
 * through replaceRoster, while a new time is only handed to the existing one through showTime. The
 * session subscription swaps the form for a notice page without touching the choices made so far.
 */
#include "shells/staff/screens/attendance/attendance_mark_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/button.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/time_picker_dialog.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/attendance/attendance_roster_view.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Leaves out the seconds, so a time within the present minute is not later than now: at 08:15:40
// both the clock and a picked 08:15 give 495.
int minuteOfDay(const QTime& time) {
    return time.hour() * 60 + time.minute();
}

// Fixed to US English so the field reads the same under every system locale: 14:05 shows as 2:05
// PM. For display only; arrivalTime() formats its own text.
QString shortTime(const QTime& time) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QLocale::ShortFormat);
}

}  // namespace

AttendanceMarkScreen::AttendanceMarkScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AttendanceMarkScreen"_s);
    const QDateTime opened = now();
    // Kept as ISO text because the roster takes it in this form and chooseDate and chooseTime
    // compare it as a string.
    m_date = opened.date().toString(u"yyyy-MM-dd"_s);
    m_shownTime = QTime(opened.time().hour(), opened.time().minute());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);

    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"classPicker"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &AttendanceMarkScreen::chooseClass);
    connect(m_classSlot, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });

    m_dateField = new TextField(u"Date"_s);
    m_dateField->setObjectName(u"dateField"_s);
    m_dateField->setLeadingIcon(u"calendar_today"_s);
    m_dateField->setClickToOpen(true);
    connect(m_dateField, &TextField::clicked, this, [this] { pickDate(); });

    m_timeField = new TextField(u"Arrival time"_s);
    m_timeField->setObjectName(u"arrivalTimeField"_s);
    m_timeField->setLeadingIcon(u"schedule"_s);
    m_timeField->setClickToOpen(true);
    connect(m_timeField, &TextField::clicked, this, [this] { pickTime(); });

    m_currentTime = new Button(u"restart_alt"_s, u"Use current time"_s, Button::Variant::Text);
    m_currentTime->setObjectName(u"useCurrentTimeButton"_s);
    connect(m_currentTime, &QPushButton::clicked, this, &AttendanceMarkScreen::useCurrentTime);

    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(12);
    m_fields->setVerticalSpacing(12);
    column->addLayout(m_fields);

    m_body = new QStackedWidget;
    auto* hint = Theme::label(u"Select a class to begin."_s, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    hint->setAlignment(Qt::AlignCenter);
    // The hint is page 0 of m_body, and replaceRoster goes back to it by that index, so it must be
    // added first.
    m_body->addWidget(hint);
    column->addWidget(m_body, 1);
    // A short window scrolls the page: the register keeps its rows in view (AttendanceRosterView).
    m_pages->addWidget(pageScrollArea(form));

    auto* noStaff = new QWidget;
    auto* noStaffColumn = new QVBoxLayout(noStaff);
    noStaffColumn->addStretch(1);
    auto* icon = new IconLabel(u"error_outline"_s, Theme::colors().error, 48);
    noStaffColumn->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = Theme::label(QString(kNoStaffRecord), TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    text->setAlignment(Qt::AlignCenter);
    noStaffColumn->addWidget(text);
    noStaffColumn->addStretch(1);
    // Must stay the second page: showSession and showsNoStaffRecord know it as index 1.
    m_pages->addWidget(noStaff);

    m_dateField->setText(m_date);
    showTime();
    placeFields();
    // Subscribed only after the pages and pickers exist, because both callbacks write to them.
    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { m_classSlot->showList(next, m_className); },
        true);
    m_session = m_container.listen(
        authSessionProvider, [this](const AsyncValue<AuthSession>& next) { showSession(next); }, true);
}

QDateTime AttendanceMarkScreen::now() const {
    return m_container.read(clockProvider)->now();
}

// Gives none for the current time instead of the shown one, since m_shownTime does not advance
// with the clock while the form stays open. A custom 07:45 gives "07:45:00".
std::optional<QString> AttendanceMarkScreen::arrivalTime() const {
    if (!m_customTime) {
        return std::nullopt;
    }
    return m_shownTime.toString(u"HH:mm"_s) + u":00"_s;
}

bool AttendanceMarkScreen::showsNoStaffRecord() const {
    return m_pages->currentIndex() == 1;
}

void AttendanceMarkScreen::showSession(const AsyncValue<AuthSession>& session) {
    // While the session loads the tab is shown as usual.
    const bool noStaff = session.hasValue() && !session.value().staffId();
    // A session that failed without a value also keeps the form; only a loaded one lacking a staff
    // id hides it.
    m_pages->setCurrentIndex(noStaff ? 1 : 0);
}

DropDown* AttendanceMarkScreen::classPicker() const {
    return m_classSlot->dropDown();
}

void AttendanceMarkScreen::chooseClass(const QString& className) {
    // Picking the same class again must not reach replaceRoster, which would throw away the marks
    // in the present view.
    if (m_className == className) {
        return;
    }
    // Stored before the drop-down is written, so a picked signal caused by that write would stop
    // at the check above.
    m_className = className;
    m_classSlot->dropDown()->setCurrentText(className);
    replaceRoster();
}

void AttendanceMarkScreen::chooseDate(const QDate& date) {
    const QString text = date.toString(u"yyyy-MM-dd"_s);
    const QDateTime current = now();
    // Compared before m_date is overwritten; the same date again keeps the roster and its marks.
    const bool changed = text != m_date;
    m_date = text;
    m_dateField->setText(m_date);
    // A custom time that was fine on an earlier day can lie ahead once the date is today: 15:30
    // (930) against a clock of 09:10 (550) falls back to the current time. This comes before
    // replaceRoster so the new view starts with the corrected time.
    if (m_customTime && date == current.date() && minuteOfDay(m_shownTime) > minuteOfDay(current.time())) {
        useCurrentTime();
    }
    if (changed) {
        replaceRoster();
    }
}

bool AttendanceMarkScreen::chooseTime(const QTime& time) {
    const QDateTime current = now();
    // Only today's date limits the time; on another date any time passes. With the clock at
    // 09:10:30, 09:10 is accepted and 09:11 refused, and a refusal leaves the stored time and the
    // field as they were.
    if (m_date == current.date().toString(u"yyyy-MM-dd"_s) && minuteOfDay(time) > minuteOfDay(current.time())) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(u"Arrival time cannot be later than now."_s);
        }
        return false;
    }
    m_shownTime = QTime(time.hour(), time.minute());
    m_customTime = true;
    showTime();
    return true;
}

void AttendanceMarkScreen::useCurrentTime() {
    const QTime current = now().time();
    m_shownTime = QTime(current.hour(), current.minute());
    m_customTime = false;
    showTime();
}

// Brings the field, its helper line, the reset button and the roster into line with m_shownTime
// and m_customTime, so both must be set before the call. There is no roster during construction or
// until a class is chosen.
void AttendanceMarkScreen::showTime() {
    m_timeField->setText(shortTime(m_shownTime));
    m_timeField->setHelperText(m_customTime ? u"Custom time"_s : u"Current time (tap to change)"_s);
    m_currentTime->setVisible(m_customTime);
    if (m_roster) {
        m_roster->setArrivalTime(arrivalTime());
    }
}

void AttendanceMarkScreen::replaceRoster() {
    // A new class or date gets a new roster view, selection and controller; unsaved marks go.
    if (m_roster) {
        // removeWidget only takes the view out of the stack. deleteLater puts off its destruction
        // to the event loop, so a handler of the old view that is still running can finish, and
        // the cleared pointer keeps showTime away from it.
        m_body->removeWidget(m_roster);
        m_roster->deleteLater();
        m_roster = nullptr;
    }
    if (!m_className) {
        m_body->setCurrentIndex(0);
        return;
    }
    // Built with the present arrival time; later changes reach it through showTime.
    m_roster = new AttendanceRosterView(m_container, *m_className, m_date, arrivalTime());
    m_body->addWidget(m_roster);
    m_body->setCurrentWidget(m_roster);
}

QCoro::Task<> AttendanceMarkScreen::pickDate() {
    // The screen may be destroyed while the dialog is open, so the guard is checked before any
    // member is used after the wait.
    QPointer<AttendanceMarkScreen> self(this);
    const QDate today = now().date();
    auto picking = DatePickerDialog::pick(this, today, QDate(today.year() - 1, 1, 1), today);
    const std::optional<QDate> picked = co_await picking;
    if (self && picked) {
        chooseDate(*picked);
    }
}

QCoro::Task<> AttendanceMarkScreen::pickTime() {
    QPointer<AttendanceMarkScreen> self(this);
    auto picking = TimePickerDialog::pick(this, m_shownTime, u"Arrival time"_s);
    const std::optional<QTime> picked = co_await picking;
    // A cancelled dialog gives no value and changes nothing. A picked time still has to pass the
    // check in chooseTime.
    if (self && picked) {
        chooseTime(*picked);
    }
}

// Fills the same grid for either arrangement, so the fields are taken out first and all four
// stretches cleared. Otherwise columns 2 and 3, unused in the two-row form, could keep a stretch
// from the one-row form and hold space empty.
void AttendanceMarkScreen::placeFields() {
    for (QWidget* field : {static_cast<QWidget*>(m_classSlot), static_cast<QWidget*>(m_dateField),
                           static_cast<QWidget*>(m_timeField), static_cast<QWidget*>(m_currentTime)}) {
        m_fields->removeWidget(field);
    }
    for (int c = 0; c < 4; ++c) {
        m_fields->setColumnStretch(c, 0);
    }
    // Top-aligned: the time field's helper line makes its row taller than the other fields.
    if (m_oneRow) {
        m_fields->addWidget(m_classSlot, 0, 0, Qt::AlignTop);
        m_fields->addWidget(m_dateField, 0, 1, Qt::AlignTop);
        m_fields->addWidget(m_timeField, 0, 2, Qt::AlignTop);
        m_fields->addWidget(m_currentTime, 0, 3, Qt::AlignTop);
        // Spare width is shared 3:2:2 between class, date and time; the button's column has no
        // stretch and keeps to its own width.
        m_fields->setColumnStretch(0, 3);
        m_fields->setColumnStretch(1, 2);
        m_fields->setColumnStretch(2, 2);
    } else {
        m_fields->addWidget(m_classSlot, 0, 0);
        m_fields->addWidget(m_dateField, 0, 1);
        m_fields->addWidget(m_timeField, 1, 0);
        m_fields->addWidget(m_currentTime, 1, 1, Qt::AlignLeft | Qt::AlignTop);
        m_fields->setColumnStretch(0, 1);
        m_fields->setColumnStretch(1, 1);
    }
}

void AttendanceMarkScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool oneRow = width() >= kOneRowWidth;
    // The grid is laid out again only when the width crosses the limit: 759 gives two rows, 760
    // one. The constructor starts with one row, so a narrower first size is corrected here.
    if (oneRow != m_oneRow) {
        m_oneRow = oneRow;
        placeFields();
    }
}

}  // namespace zorvi
