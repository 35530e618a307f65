/*
 * Lets the user pick one date, with the calendar holding the selection and the headline repeating
 * it. pick() wraps the dialog as an awaitable call that yields the date or nothing.
 */
#include "core/ui/date_picker_dialog.h"

#include <QLocale>

#include "core/ui/month_calendar.h"

using namespace Qt::StringLiterals;

namespace zorvi {

DatePickerDialog::DatePickerDialog(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                                   const QString& title)
    : CalendarDialog(parent, title.isEmpty() ? tr("Select date") : title, first, last) {
    MonthCalendar* calendar = monthCalendar();
    calendar->setSelectedDate(initial);
    auto updateHeadline = [this, calendar] {
        setHeadline(
            QLocale(QLocale::English, QLocale::UnitedStates).toString(calendar->selectedDate(), u"ddd, MMM d"_s));
    };
    // Called once by hand, since the initial date was set before the signal was connected.
    updateHeadline();
    connect(calendar, &MonthCalendar::selectionChanged, this, updateHeadline);
    connect(calendar, &MonthCalendar::activated, this, [this] { done(QDialog::Accepted); });
}

void DatePickerDialog::setStartWithYearList(bool yearsFirst) {
    m_yearsFirst = yearsFirst;
}

QDate DatePickerDialog::selectedDate() const {
    return monthCalendar()->selectedDate();
}

void DatePickerDialog::open() {
    CalendarDialog::open();
    // The flag is read only here, so setStartWithYearList() has to be called before open().
    monthCalendar()->showYearList(m_yearsFirst);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget* parent, QDate initial, QDate first, QDate last,
                                                         QString title, bool startWithYearList) {
    auto* dialog = new DatePickerDialog(parent, initial, first, last, title);
    dialog->setStartWithYearList(startWithYearList);
    QDate picked;
    // The date is copied as the dialog is accepted, so nothing reads the dialog after the await.
    // The captured reference stays valid because picked lives in the suspended coroutine's frame.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &picked] { picked = dialog->selectedDate(); });
    const int result = co_await showModal(dialog);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

}  // namespace zorvi
