#pragma once

#include <QDate>
#include <optional>

#include "core/ui/calendar_dialog.h"

namespace zorvi {

// A date picker dialog limited to [first, last]: a title ("Select date" unless given), the chosen date as
// a headline, the month grid (or the year list first, when asked), "Cancel" and "OK". A start date outside
// the range opens on the nearest offered date. Enter on a date or "OK" picks it.
class DatePickerDialog : public CalendarDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                     const QString& title = {});

    // Opens on the list of years instead of the month grid.
    void setStartWithYearList(bool yearsFirst);
    QDate selectedDate() const;

    void open() override;

    // The picked date, or nullopt when cancelled.
    static QCoro::Task<std::optional<QDate>> pick(QWidget* parent, QDate initial, QDate first, QDate last,
                                                  QString title = {}, bool startWithYearList = false);

private:
    bool m_yearsFirst = false;
};

}  // namespace zorvi
