#pragma once

#include <QTime>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_models.h"

class QCheckBox;
class QGridLayout;

namespace zorvi {

class Button;
class DropDown;
class PickerSlot;
class TextField;
class WriteWarning;

// The Checkout tab: records by hand when one student left school (now, or a picked time no later than now)
// and can have the server notify the parents. Straight to the server; nothing is queued. A check-out that may
// have been made is told on the form until the next press, and the attendance records are read again.
class AttendanceManualCheckoutScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;
    static constexpr QLatin1StringView kNoStaffRecord{"Your session has no staff record. Contact admin."};

    explicit AttendanceManualCheckoutScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void chooseClass(const QString& className);
    void chooseStudent(const ClassStudent& student);
    // False when refused (later than the present minute).
    bool chooseTime(const QTime& time);
    void resetTime();
    QCoro::Task<> submit();
    // The check-out time to send: the shown HH:MM:00 with a custom time, else the present HH:MM:SS.
    QString checkOutTime() const;

    std::optional<QString> selectedClass() const { return m_className; }
    std::optional<ClassStudent> selectedStudent() const { return m_student; }
    bool hasCustomTime() const { return m_customTime; }
    bool isSubmitting() const { return m_submitting; }
    QTime shownTime() const { return m_shownTime; }

    DropDown* classPicker() const;
    DropDown* studentPicker() const;
    QWidget* studentSlot() const;
    TextField* timeField() const { return m_timeField; }
    Button* currentTimeButton() const { return m_currentTime; }
    QCheckBox* notifySwitch() const { return m_notify; }
    Button* checkOutButton() const { return m_checkOut; }
    WriteWarning* writeWarning() const { return m_warning; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRoster(const AsyncValue<QList<ClassStudent>>& roster);
    void showTime();
    void updateButtons();
    void placeColumns();
    QDateTime now() const;
    QCoro::Task<> pickTime();
    QCoro::Task<> refresh();
    void showMessage(const QString& text, bool error);

    ProviderContainer& m_container;
    std::optional<QString> m_className;
    std::optional<ClassStudent> m_student;
    QList<ClassStudent> m_roster;
    QTime m_shownTime;
    bool m_customTime = false;
    bool m_submitting = false;
    bool m_twoColumns = true;

    QGridLayout* m_grid = nullptr;
    QWidget* m_pickers = nullptr;
    QWidget* m_options = nullptr;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_studentSlot = nullptr;
    TextField* m_timeField = nullptr;
    Button* m_currentTime = nullptr;
    QCheckBox* m_notify = nullptr;
    WriteWarning* m_warning = nullptr;
    Button* m_checkOut = nullptr;
    Subscription m_classes;
    Subscription m_rosterSub;
};

}  // namespace zorvi
