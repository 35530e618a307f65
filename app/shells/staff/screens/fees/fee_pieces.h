#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_models.h"

class QLabel;

namespace zorvi {

class PickerSlot;
class TermSessionPages;

// What the fee tabs show when the school has no current session.
inline constexpr QLatin1StringView kFeeNoSession{"The current session has not been set. Contact the school office."};

// The fee forms' "Class" and "Student" pickers, one under the other: each a thin bar while its list loads and a
// one-line error with a retry when it fails; "Student" (the chosen class's roster, by name) once a class is
// chosen. Choosing a class clears the student.
class FeeStudentPicker : public QWidget {
    Q_OBJECT
public:
    explicit FeeStudentPicker(ProviderContainer& container, QWidget* parent = nullptr);

    std::optional<QString> selectedClass() const { return m_class; }
    std::optional<ClassStudent> selectedStudent() const { return m_student; }

    void chooseClass(const QString& className);
    void chooseStudent(const ClassStudent& student);
    void clearStudent();
    void setPickersEnabled(bool enabled);

    // Reloads the class list, and the chosen class's roster when it failed; completes once the class list has
    // settled, failed or not.
    QCoro::Task<> reloadClasses();

    PickerSlot* classSlot() const { return m_classSlot; }
    PickerSlot* studentSlot() const { return m_studentSlot; }

Q_SIGNALS:
    void classChosen(const QString& className);
    void studentChosen(const ClassStudent& student);

private:
    void showRoster(const AsyncValue<QList<ClassStudent>>& roster);
    void showChosenStudent();

    ProviderContainer& m_container;
    std::optional<QString> m_class;
    std::optional<ClassStudent> m_student;
    QList<ClassStudent> m_roster;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_studentSlot = nullptr;
    Subscription m_classes;
    Subscription m_rosterSubscription;
};

// The term badge of the fee forms: a calendar icon and "<term> · <session>".
QWidget* feeTermBadge(QLabel** text = nullptr);
QString feeTermText(const TermSession& period);

// The pages of a fee tab for the current term and session: a spinner while they load, their failure or the
// missing session with "Try again" (reloading the staff reference data), else the tab's content. Returns the
// term and session when the content shows.
std::optional<TermSession> showFeeTermSession(TermSessionPages* pages, const AsyncValue<TermSession>& value);

}  // namespace zorvi
