#include "core/ui/date_picker_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "core/ui/divider.h"
#include "core/ui/month_calendar.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

DatePickerDialog::DatePickerDialog(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                                   const QString& title)
    : AlertDialog(parent, QString()) {
    const ColorScheme& c = Theme::colors();
    auto* heading =
        Theme::label(title.isEmpty() ? tr("Select date") : title, TextStyle::LabelMedium, c.onSurfaceVariant, panel());
    contentLayout()->addWidget(heading);
    m_headline = Theme::label(QString(), TextStyle::HeadlineSmall, c.onSurface, panel());
    contentLayout()->addWidget(m_headline);
    contentLayout()->addWidget(new Divider(Qt::Horizontal, panel()));
    m_calendar = new MonthCalendar(panel());
    m_calendar->setRange(first, last);
    m_calendar->setSelectedDate(initial);
    contentLayout()->addWidget(m_calendar, 1);
    addAction(tr("Cancel"), QDialog::Rejected);
    addAction(tr("OK"), QDialog::Accepted);
    auto updateHeadline = [this] {
        m_headline->setText(
            QLocale(QLocale::English, QLocale::UnitedStates).toString(m_calendar->selectedDate(), u"ddd, MMM d"_s));
    };
    updateHeadline();
    connect(m_calendar, &MonthCalendar::selectionChanged, this, updateHeadline);
    connect(m_calendar, &MonthCalendar::activated, this, [this] { done(QDialog::Accepted); });
    setPanelWidth(340, 380);
    setAccessibleName(heading->text());
}

void DatePickerDialog::setStartWithYearList(bool yearsFirst) {
    m_yearsFirst = yearsFirst;
}

QDate DatePickerDialog::selectedDate() const {
    return m_calendar->selectedDate();
}

void DatePickerDialog::open() {
    AlertDialog::open();
    m_calendar->showYearList(m_yearsFirst);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget* parent, QDate initial, QDate first, QDate last,
                                                         QString title, bool startWithYearList) {
    auto* dialog = new DatePickerDialog(parent, initial, first, last, title);
    dialog->setStartWithYearList(startWithYearList);
    QDate picked;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &picked] { picked = dialog->selectedDate(); });
    const int result = co_await showModal(dialog);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

}  // namespace zorvi
