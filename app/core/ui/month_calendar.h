#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QListWidget;
class QStackedWidget;

namespace zorvi {

class Button;
class IconButton;

// The month grid of the date pickers: a "March 2025" button that switches to a list of the years in range,
// previous/next month buttons, and a calendar that offers only the dates from first to last (the others drawn greyed
// out). Keyboard: arrows move the day, Page Up/Down the month, Enter picks (activated()).
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    // The offered dates, both included.
    void setRange(const QDate& first, const QDate& last);
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    // Selects and shows date, held inside the range.
    void setSelectedDate(const QDate& date);
    QDate selectedDate() const;
    // Switches between the year list and the month grid.
    void showYearList(bool show);
    bool isYearListShown() const;

    QCalendarWidget* calendar() const { return m_calendar; }
    QListWidget* yearList() const { return m_years; }

    // date held inside [first, last]; an invalid date gives the date nearest to today.
    static QDate clamp(const QDate& date, const QDate& first, const QDate& last);

Q_SIGNALS:
    // A date was clicked (single click) in the grid.
    void clicked(const QDate& date);
    // Enter or a double click on a date.
    void activated(const QDate& date);
    void selectionChanged(const QDate& date);

private:
    void updateHeader();

    QDate m_first;
    QDate m_last;
    Button* m_monthButton = nullptr;
    IconButton* m_previous = nullptr;
    IconButton* m_next = nullptr;
    QStackedWidget* m_stack = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QListWidget* m_years = nullptr;
};

}  // namespace zorvi
