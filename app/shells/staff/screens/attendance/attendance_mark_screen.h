#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>
#include <optional>

#include "core/auth/auth_session.h"
#include "core/providers/provider_container.h"

class QGridLayout;
class QStackedWidget;

namespace zorvi {

class AttendanceRosterView;
class Button;
class DropDown;
class PickerSlot;
class TextField;

// The marking tab: a class, a date (1 January of last year to today) and an arrival time over the roster
// view of that class and date. Without a staff record in a loaded session the tab shows only why marking
// is not possible.
class AttendanceMarkScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOneRowWidth = 760;

    explicit AttendanceMarkScreen(ProviderContainer& container, QWidget* parent = nullptr);

    std::optional<QString> selectedClass() const { return m_className; }
    QString date() const { return m_date; }
    QTime shownTime() const { return m_shownTime; }
    bool hasCustomTime() const { return m_customTime; }
    // The arrival time handed to a save: the chosen HH:MM:00 with a custom time, else none.
    std::optional<QString> arrivalTime() const;

    // What the pickers do with a picked value (the dialogs call these).
    void chooseClass(const QString& className);
    void chooseDate(const QDate& date);
    // False when refused (a time later than now on today's date).
    bool chooseTime(const QTime& time);
    void useCurrentTime();

    DropDown* classPicker() const;
    TextField* dateField() const { return m_dateField; }
    TextField* timeField() const { return m_timeField; }
    Button* currentTimeButton() const { return m_currentTime; }
    AttendanceRosterView* rosterView() const { return m_roster; }
    bool showsNoStaffRecord() const;

    static constexpr QLatin1StringView kNoStaffRecord{
        "Your account is not linked to a staff record, so attendance cannot be marked. Contact the administrator."};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSession(const AsyncValue<AuthSession>& session);
    void showTime();
    void placeFields();
    void replaceRoster();
    QDateTime now() const;
    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();

    ProviderContainer& m_container;
    std::optional<QString> m_className;
    QString m_date;
    QTime m_shownTime;
    bool m_customTime = false;
    bool m_oneRow = true;

    QStackedWidget* m_pages = nullptr;
    QGridLayout* m_fields = nullptr;
    PickerSlot* m_classSlot = nullptr;
    TextField* m_dateField = nullptr;
    TextField* m_timeField = nullptr;
    Button* m_currentTime = nullptr;
    QStackedWidget* m_body = nullptr;
    AttendanceRosterView* m_roster = nullptr;
    Subscription m_classes;
    Subscription m_session;
};

}  // namespace zorvi
