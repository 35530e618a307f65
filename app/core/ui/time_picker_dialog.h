#pragma once

#include <QTime>
#include <optional>

#include "core/ui/alert_dialog.h"

class QTimeEdit;

namespace zorvi {

// A time picker dialog: a title ("Select time" unless given), the time in large hours, minutes and AM/PM
// (Up/Down change the part under the cursor, digits type it, Left/Right move between parts), "Cancel" and
// "OK". Offers only times from minimum to maximum; seconds are always 0.
class TimePickerDialog : public AlertDialog {
    Q_OBJECT
public:
    TimePickerDialog(QWidget* parent, const QTime& initial, const QString& title = {},
                     const QTime& minimum = QTime(0, 0), const QTime& maximum = QTime(23, 59));

    QTime selectedTime() const;
    void setSelectedTime(const QTime& time);
    QTimeEdit* timeEdit() const { return m_edit; }

    void open() override;

    // The picked time, or nullopt when cancelled.
    static QCoro::Task<std::optional<QTime>> pick(QWidget* parent, QTime initial, QString title = {},
                                                  QTime minimum = QTime(0, 0), QTime maximum = QTime(23, 59));

private:
    QTimeEdit* m_edit = nullptr;
};

}  // namespace zorvi
