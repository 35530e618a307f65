#pragma once

#include <QDate>
#include <optional>
#include <utility>

#include "core/ui/calendar_dialog.h"

namespace zorvi {

// A date-range picker dialog limited to [first, last]: the first click picks the start, the second the end
// (a click before the start begins again); the range is highlighted and shown as a headline. "OK" is
// enabled once both ends are chosen. The start and end may be the same day.
class DateRangePickerDialog : public CalendarDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(QWidget* parent, const QDate& start, const QDate& end, const QDate& first, const QDate& last,
                          const QString& title = {});

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // As a click on date in the grid.
    void choose(const QDate& date);

    // The picked range (start, end), or nullopt when cancelled.
    static QCoro::Task<std::optional<std::pair<QDate, QDate>>> pick(QWidget* parent, QDate start, QDate end,
                                                                    QDate first, QDate last, QString title = {});

private:
    void refresh();

    QDate m_start;
    QDate m_end;
    QDate m_shownStart;
    QDate m_shownEnd;
};

}  // namespace zorvi
