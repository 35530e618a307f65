#pragma once

#include <QDate>

#include "core/ui/alert_dialog.h"

namespace zorvi {

class MonthCalendar;

// The frame of the date pickers: a small title, a headline that shows what is chosen, the month grid
// limited to [first, last], and "Cancel" and "OK" (which accepts).
class CalendarDialog : public AlertDialog {
    Q_OBJECT
public:
    MonthCalendar* monthCalendar() const { return m_calendar; }

protected:
    CalendarDialog(QWidget* parent, const QString& title, const QDate& first, const QDate& last);

    void setHeadline(const QString& text);
    Button* okButton() const { return m_ok; }

private:
    MonthCalendar* m_calendar = nullptr;
    QLabel* m_headline = nullptr;
    Button* m_ok = nullptr;
};

}  // namespace zorvi
