/*
 * Lets the user pick a start and an end date on one calendar. Each pick goes through choose(),
 * which updates the pair, and then refresh(), which repaints the highlight, the headline and the
 * OK button from it. pick() awaits the dialog and returns the pair only when it was accepted with
 * both ends set.
 */
#include "core/ui/date_range_picker_dialog.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QTextCharFormat>

#include "core/ui/month_calendar.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

DateRangePickerDialog::DateRangePickerDialog(QWidget* parent, const QDate& start, const QDate& end, const QDate& first,
                                             const QDate& last, const QString& title)
    : CalendarDialog(parent, title.isEmpty() ? tr("Select range") : title, first, last) {
    // A reversed or half-given range is dropped whole, leaving both ends unset. A valid one is cut
    // to the limits: 10 to 20 March with first on the 15th becomes 15 to 20.
    if (start.isValid() && end.isValid() && start <= end) {
        m_start = MonthCalendar::clamp(start, first, last);
        m_end = MonthCalendar::clamp(end, first, last);
    }
    MonthCalendar* calendar = monthCalendar();
    calendar->setSelectedDate(m_start.isValid() ? m_start : QDate::currentDate());
    connect(calendar, &MonthCalendar::clicked, this, &DateRangePickerDialog::choose);
    // Activating a date counts as a pick and does not close the dialog.
    connect(calendar, &MonthCalendar::activated, this, &DateRangePickerDialog::choose);
    refresh();
}

void DateRangePickerDialog::choose(const QDate& date) {
    if (!date.isValid() || date < monthCalendar()->first() || date > monthCalendar()->last())
        return;
    // With the 10th as start, the 14th completes the range and the 10th again makes a one-day
    // range, but the 8th becomes a new start. Once both ends are set, the next pick starts over.
    if (m_start.isValid() && !m_end.isValid() && date >= m_start) {
        m_end = date;
    } else {
        m_start = date;
        m_end = QDate();
    }
    refresh();
}

void DateRangePickerDialog::refresh() {
    const ColorScheme& c = Theme::colors();
    QCalendarWidget* calendar = monthCalendar()->calendar();
    // Clear the previous highlight, then paint the new range.
    if (m_shownStart.isValid()) {
        const QDate to = m_shownEnd.isValid() ? m_shownEnd : m_shownStart;
        for (QDate d = m_shownStart; d <= to; d = d.addDays(1))
            calendar->setDateTextFormat(d, QTextCharFormat());
    }
    if (m_start.isValid()) {
        const QDate to = m_end.isValid() ? m_end : m_start;
        QTextCharFormat inside;
        inside.setBackground(c.primaryContainer);
        inside.setForeground(c.onPrimaryContainer);
        QTextCharFormat edge;
        edge.setBackground(c.primary);
        edge.setForeground(c.onPrimary);
        // For 10 to 14 the 10th and 14th get the edge format and 11 to 13 the inside one; without
        // an end, the start alone is an edge.
        for (QDate d = m_start; d <= to; d = d.addDays(1))
            calendar->setDateTextFormat(d, (d == m_start || d == to) ? edge : inside);
    }
    // Saved after both loops, ready for the next call to clear.
    m_shownStart = m_start;
    m_shownEnd = m_end;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString startText = m_start.isValid() ? us.toString(m_start, u"MMM d"_s) : tr("Start date");
    const QString endText = m_end.isValid() ? us.toString(m_end, u"MMM d"_s) : tr("End date");
    setHeadline(startText + u" – "_s + endText);
    // A third pick clears the end, so OK is disabled again until a new end is chosen.
    okButton()->setEnabled(m_start.isValid() && m_end.isValid());
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> DateRangePickerDialog::pick(QWidget* parent, QDate start, QDate end,
                                                                                QDate first, QDate last,
                                                                                QString title) {
    auto* dialog = new DateRangePickerDialog(parent, start, end, first, last, title);
    std::pair<QDate, QDate> picked;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &picked] {
        picked = {dialog->start(), dialog->end()};
    });
    const int result = co_await showModal(dialog);
    if (result != QDialog::Accepted || !picked.first.isValid() || !picked.second.isValid())
        co_return std::nullopt;
    co_return picked;
}

}  // namespace zorvi
