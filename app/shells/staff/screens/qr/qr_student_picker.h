#pragma once

#include <QList>
#include <QObject>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_models.h"

class QWidget;

namespace zorvi {

class AsyncPager;
class DropDown;
class InlineRetry;

// The QR tabs' "Class" and "Student" fields: the classes the staff member may pick, then the chosen class's
// roster as "<name> (ID: <id>)". Each field shows a spinner while its list loads and the load error with a
// "Try again" button on failure; the student field stays empty and disabled until a class is chosen. The two
// fields are separate widgets so that each tab lays them out its own way; they belong to the tab.
class QrStudentPicker : public QObject {
    Q_OBJECT
public:
    QrStudentPicker(ProviderContainer& container, QWidget* owner);

    QWidget* classField() const;
    QWidget* studentField() const;
    DropDown* classPicker() const { return m_classPicker; }
    DropDown* studentPicker() const { return m_studentPicker; }
    InlineRetry* classRetry() const { return m_classRetry; }
    InlineRetry* studentRetry() const { return m_studentRetry; }

    std::optional<QString> selectedClass() const { return m_class; }
    std::optional<qint64> pickedStudent() const { return m_picked; }
    // The selected class's roster as loaded (empty while it loads or failed).
    QList<ClassStudent> roster() const { return m_roster; }

    void chooseClass(const QString& className);
    // Picks the roster entry with this id (nothing when the roster does not hold it).
    void chooseStudent(qint64 studentId);
    void clearPickedStudent();
    void setEnabled(bool enabled);

Q_SIGNALS:
    void classChosen();
    void studentChosen();

private:
    void showClasses(const AsyncValue<QStringList>& classes);
    void showRoster(const AsyncValue<QList<ClassStudent>>& roster);
    void showPicked();

    ProviderContainer& m_container;
    std::optional<QString> m_class;
    std::optional<qint64> m_picked;
    QList<ClassStudent> m_roster;
    AsyncPager* m_classSlot = nullptr;
    DropDown* m_classPicker = nullptr;
    InlineRetry* m_classRetry = nullptr;
    AsyncPager* m_studentSlot = nullptr;
    DropDown* m_noClass = nullptr;
    DropDown* m_studentPicker = nullptr;
    InlineRetry* m_studentRetry = nullptr;
    Subscription m_classes;
    Subscription m_rosterSubscription;
};

}  // namespace zorvi
