/*
 * Wraps QCalendarWidget in a header of its own and stacks it with a list of years. The first and
 * last dates are the shared state: setRange gives them to the grid, fills the year list from them
 * and refreshes the header arrows. A page turn comes back through currentPageChanged to
 * updateHeader, so the header follows however the month was changed. Dates set by code or by
 * picking a year pass through setSelectedDate, which holds them in range.
 */
#include "core/ui/month_calendar.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/icon_button.h"
#include "core/ui/press_gate.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Qt draws the days outside the range like any other (it only refuses to select them): they are drawn greyed out
// here, as a disabled control's text, so that a person sees which days the picker takes before trying one.
class RangeCalendar : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

protected:
    // Both ends of the range count as inside. The other days are painted whole here, background
    // included, so the fill takes its colour from the inner table that shows the cells, or from
    // the calendar if no table is found.
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override {
        if (date >= minimumDate() && date <= maximumDate()) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        const QWidget* grid = findChild<QTableView*>();
        painter->save();
        painter->fillRect(rect, (grid ? grid : this)->palette().color(QPalette::Base));
        painter->setPen(Theme::withAlpha(Theme::colors().onSurface, 0.38));
        painter->setFont(font());
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

}  // namespace

MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent) {
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    m_monthButton = new Button(u"arrow_drop_down"_s, QString(), Button::Variant::Text, this);
    m_monthButton->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
    m_monthButton->setAccessibleName(tr("Select year"));
    header->addWidget(m_monthButton);
    header->addStretch(1);
    m_previous = new IconButton(u"chevron_left"_s, tr("Previous month"), this);
    m_next = new IconButton(u"chevron_right"_s, tr("Next month"), this);
    // Months are stepped through: every press counts.
    keepEveryPress(m_previous);
    keepEveryPress(m_next);
    header->addWidget(m_previous);
    header->addWidget(m_next);
    column->addLayout(header);

    m_stack = new QStackedWidget(this);
    m_calendar = new RangeCalendar(m_stack);
    // Fixed so that the day letters match the language of the month name updateHeader writes,
    // whatever the system's locale.
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setFont(Theme::body());
    QTextCharFormat headerFormat;
    headerFormat.setForeground(c.onSurface);
    headerFormat.setFont(Theme::labelLarge());
    m_calendar->setHeaderTextFormat(headerFormat);
    // QCalendarWidget draws weekends in red unless it is given a format for them.
    QTextCharFormat weekend;
    weekend.setForeground(c.onSurface);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    m_calendar->setMinimumSize(300, 240);
    m_stack->addWidget(m_calendar);

    m_years = new QListWidget(m_stack);
    m_years->setFont(Theme::bodyLarge());
    m_years->setFrameShape(QFrame::NoFrame);
    m_years->setStyleSheet(
        u"QListWidget { background: transparent; } QListWidget::item { padding: 8px; }"
        u" QListWidget::item:selected { background: %1; color: %2; border-radius: 16px; }"_s.arg(c.primary.name(),
                                                                                                 c.onPrimary.name()));
    m_stack->addWidget(m_years);
    column->addWidget(m_stack, 1);

    connect(m_monthButton, &QPushButton::clicked, this, [this] { showYearList(!isYearListShown()); });
    connect(m_previous, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { updateHeader(); });
    connect(m_calendar, &QCalendarWidget::clicked, this, &MonthCalendar::clicked);
    connect(m_calendar, &QCalendarWidget::activated, this, &MonthCalendar::activated);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(m_calendar->selectedDate()); });
    // The day is cut to the length of the month in the new year: 29 February 2024 moved to 2025
    // becomes 28 February. Uncut, the date would be invalid and clamp would turn it into today.
    // When one press raises both itemClicked and itemActivated, the second run just sets the same
    // date.
    auto pickYear = [this](QListWidgetItem* item) {
        const int year = item->data(Qt::UserRole).toInt();
        const QDate current = selectedDate();
        const QDate wanted(year, current.month(),
                           std::min(current.day(), QDate(year, current.month(), 1).daysInMonth()));
        setSelectedDate(wanted);
        showYearList(false);
    };
    connect(m_years, &QListWidget::itemClicked, this, pickYear);
    connect(m_years, &QListWidget::itemActivated, this, pickYear);
    // Has to come after the grid, the list and the header buttons exist, since it uses them all;
    // it also gives the month button its first text.
    setRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
}

// A bound that is not valid leaves its side open. Today stands in for an invalid date before the
// bounds are applied, so the result still lies in the range.
QDate MonthCalendar::clamp(const QDate& date, const QDate& first, const QDate& last) {
    const QDate d = date.isValid() ? date : QDate::currentDate();
    if (first.isValid() && d < first)
        return first;
    if (last.isValid() && d > last)
        return last;
    return d;
}

void MonthCalendar::setRange(const QDate& first, const QDate& last) {
    m_first = first;
    // A reversed range shrinks to its first day: 10 May to 3 May offers 10 May only.
    m_last = last.isValid() && first.isValid() && last < first ? first : last;
    m_calendar->setDateRange(m_first, m_last);
    m_years->clear();
    // One row per year without gaps: showYearList finds a row by subtracting the first year, so
    // 2025 in a list from 1900 is row 125.
    for (int year = m_first.year(); year <= m_last.year(); ++year) {
        auto* item = new QListWidgetItem(QString::number(year), m_years);
        item->setData(Qt::UserRole, year);
        item->setTextAlignment(Qt::AlignCenter);
    }
    updateHeader();
}

void MonthCalendar::setSelectedDate(const QDate& date) {
    const QDate d = clamp(date, m_first, m_last);
    m_calendar->setSelectedDate(d);
    // Selecting the date that is already selected does not turn the page, so the month is set too,
    // in case the user had browsed away from it.
    m_calendar->setCurrentPage(d.year(), d.month());
    updateHeader();
}

QDate MonthCalendar::selectedDate() const {
    return m_calendar->selectedDate();
}

// The stack switches first, so that the focus goes to a page already in view. The arrows are
// hidden with the grid, whose month they would otherwise turn unseen.
void MonthCalendar::showYearList(bool show) {
    m_stack->setCurrentWidget(show ? static_cast<QWidget*>(m_years) : m_calendar);
    m_previous->setVisible(!show);
    m_next->setVisible(!show);
    if (show) {
        const int row = selectedDate().year() - m_first.year();
        m_years->setCurrentRow(row);
        m_years->scrollToItem(m_years->item(row), QAbstractItemView::PositionAtCenter);
        m_years->setFocus(Qt::OtherFocusReason);
    } else if (auto* view = m_calendar->findChild<QTableView*>()) {
        view->setFocus(Qt::OtherFocusReason);
    }
}

bool MonthCalendar::isYearListShown() const {
    return m_stack->currentWidget() == m_years;
}

void MonthCalendar::updateHeader() {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDate page(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    m_monthButton->setText(us.toString(page, u"MMMM yyyy"_s));
    // Compared by the first day of the month. With a range ending on 5 June, the June page (1
    // June) is not before 1 June, so the next arrow is off; compared with 5 June itself it would
    // stay on.
    m_previous->setEnabled(page > QDate(m_first.year(), m_first.month(), 1));
    m_next->setEnabled(page < QDate(m_last.year(), m_last.month(), 1));
}

}  // namespace zorvi
