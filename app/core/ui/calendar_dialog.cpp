/*
 * Builds the whole dialog in the constructor, stacking its rows from top to bottom in the
 * inherited content layout. Afterwards a subclass updates the headline through setHeadline() and
 * reaches the calendar and the OK button through their accessors.
 */
#include "core/ui/calendar_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/divider.h"
#include "core/ui/month_calendar.h"
#include "core/ui/theme.h"

namespace zorvi {

CalendarDialog::CalendarDialog(QWidget* parent, const QString& title, const QDate& first, const QDate& last)
    : AlertDialog(parent, QString()) {
    const ColorScheme& c = Theme::colors();
    contentLayout()->addWidget(Theme::label(title, TextStyle::LabelMedium, c.onSurfaceVariant, panel()));
    m_headline = Theme::label(QString(), TextStyle::HeadlineSmall, c.onSurface, panel());
    contentLayout()->addWidget(m_headline);
    contentLayout()->addWidget(new Divider(Qt::Horizontal, panel()));
    m_calendar = new MonthCalendar(panel());
    m_calendar->setRange(first, last);
    // The stretch gives spare height to the month grid.
    contentLayout()->addWidget(m_calendar, 1);
    addAction(tr("Cancel"), QDialog::Rejected);
    m_ok = addAction(tr("OK"), QDialog::Accepted);
    setPanelWidth(340, 380);
    // The base class was given an empty title, so the dialog is named here.
    setAccessibleName(title);
}

void CalendarDialog::setHeadline(const QString& text) {
    m_headline->setText(text);
}

}  // namespace zorvi
