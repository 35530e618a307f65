/*
 * Shows a QTimeEdit in a dialog and returns the time chosen in it. pick() creates the dialog,
 * waits on showModal() and copies selectedTime() out when the dialog is accepted. Times are cut to
 * whole minutes on the way in and on the way out.
 */
#include "core/ui/time_picker_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

TimePickerDialog::TimePickerDialog(QWidget* parent, const QTime& initial, const QString& title, const QTime& minimum,
                                   const QTime& maximum)
    : AlertDialog(parent, QString()) {
    const ColorScheme& c = Theme::colors();
    auto* heading =
        Theme::label(title.isEmpty() ? tr("Select time") : title, TextStyle::LabelMedium, c.onSurfaceVariant, panel());
    contentLayout()->addWidget(heading);
    m_edit = new QTimeEdit(panel());
    // A fixed locale keeps the AM/PM text in English whatever the system's language is.
    m_edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_edit->setDisplayFormat(u"hh:mm AP"_s);
    // The bounds lose their seconds like every other time here: a minimum of 08:30:45 would
    // otherwise rule out 08:30.
    m_edit->setTimeRange(QTime(minimum.hour(), minimum.minute()), QTime(maximum.hour(), maximum.minute()));
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setCurrentSection(QDateTimeEdit::HourSection);
    QFont big = Theme::font(TextStyle::HeadlineSmall);
    big.setPixelSize(44);
    m_edit->setFont(big);
    // The widget's own sheet wins over the application's rules for QTimeEdit. The two literals
    // join into one string before arg() fills it.
    m_edit->setStyleSheet(
        u"QTimeEdit { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px; }"
        u" QTimeEdit:focus { border: 2px solid %3; }"_s.arg(c.surfaceContainerHighest.name(), c.onSurface.name(),
                                                            c.primary.name()));
    m_edit->setAccessibleName(heading->text());
    contentLayout()->addWidget(m_edit);
    addAction(tr("Cancel"), QDialog::Rejected);
    addAction(tr("OK"), QDialog::Accepted);
    // Comes after the range, so an initial time outside it moves to the nearer bound: 20:15 with a
    // maximum of 17:00 shows 17:00.
    setSelectedTime(initial);
    setPanelWidth(300, 360);
    setAccessibleName(heading->text());
}

QTime TimePickerDialog::selectedTime() const {
    const QTime t = m_edit->time();
    return QTime(t.hour(), t.minute());
}

void TimePickerDialog::setSelectedTime(const QTime& time) {
    // An invalid time, such as a default QTime, stands for the current time.
    const QTime t = time.isValid() ? time : QTime::currentTime();
    m_edit->setTime(QTime(t.hour(), t.minute()));
}

void TimePickerDialog::open() {
    AlertDialog::open();
    m_edit->setFocus(Qt::OtherFocusReason);
    // Selects the hours again at each opening, so typing starts there.
    m_edit->setCurrentSection(QDateTimeEdit::HourSection);
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget* parent, QTime initial, QString title, QTime minimum,
                                                         QTime maximum) {
    auto* dialog = new TimePickerDialog(parent, initial, title, minimum, maximum);
    QTime picked;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &picked] { picked = dialog->selectedTime(); });
    const int result = co_await showModal(dialog);
    // picked starts out invalid, so only a time copied by the accepted handler is returned.
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

}  // namespace zorvi
