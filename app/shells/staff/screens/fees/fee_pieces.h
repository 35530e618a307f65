#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/api/api_result.h"
#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/fee_exports.h"
#include "shells/staff/data/staff_models.h"

class QLabel;

namespace zorvi {

class Banner;
class PickerSlot;
class TermSessionPages;
class TextField;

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

    // Reloads the class list (and the payment methods when asked), and the chosen class's roster when it failed;
    // completes once they have settled, failed or not.
    QCoro::Task<> reloadClasses(bool paymentMethods = false);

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

// The payment fields of the fee forms, one under the other: "Amount paid (₦)" (digits and "."), "Payment date"
// (a date picker from 1 January 2020 to today), "Payment time" (hours and minutes), "Payment method" (the
// empty choice "—", the server's methods in its order, and the current choice when the server does not list
// it) and "Payment purpose".
class FeePaymentFields : public QWidget {
    Q_OBJECT
public:
    FeePaymentFields(ProviderContainer& container, const QString& purposeHint, QWidget* parent = nullptr);

    static QString noMethodEntry();

    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    QString method() const { return m_method; }
    void setDate(const QDate& date);
    void setTime(const QTime& time);
    // "—" chooses none.
    void chooseMethod(const QString& method);
    void setControlsEnabled(bool enabled);

    TextField* amountField() const { return m_amount; }
    TextField* dateField() const { return m_dateField; }
    TextField* timeField() const { return m_timeField; }
    PickerSlot* methodSlot() const { return m_methods; }
    TextField* purposeField() const { return m_purpose; }

private:
    void showMethods();
    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();

    ProviderContainer& m_container;
    QDate m_date;
    QTime m_time;
    QString m_method;
    TextField* m_amount = nullptr;
    TextField* m_dateField = nullptr;
    TextField* m_timeField = nullptr;
    PickerSlot* m_methods = nullptr;
    TextField* m_purpose = nullptr;
    Subscription m_methodList;
};

// The text and chip colours of a fee status on the update tab ("paid", "partially paid", "unpaid", "overpaid",
// any case; others grey).
struct FeeStatusColors {
    QColor text;
    QColor chip;
};
FeeStatusColors feeStatusColors(const QString& status);
// A status's colour in the all-fees list (others blue-grey).
QColor feeListStatusColor(const QString& status);
// Money owed red, held as credit blue, settled green.
QColor feeBalanceColor(FeeBalanceText::Kind kind);

// The term badge of the fee forms: a calendar icon and "<term> · <session>".
QWidget* feeTermBadge(QLabel** text = nullptr);
QString feeTermText(const TermSession& period);

// The pages of a fee tab for the current term and session: a spinner while they load, their failure or the
// missing session with "Try again" (reloading the staff reference data), else the tab's content. Returns the
// term and session when the content shows.
std::optional<TermSession> showFeeTermSession(TermSessionPages* pages, const AsyncValue<TermSession>& value);

// A fee form's error line: hidden while empty.
void showFeeFormError(Banner* line, const QString& text);

// A fee form's write: `busy` is set while it runs and `refresh` (the form's controls) called as it starts and when
// it is refused; a refusal, or a reply that cannot be read, shows on the form's error line, with `failed` when
// it gives no reason. `changed` (what marks the write's data stale) is called when the write was made, or may
// have been as its reply never came. The reply when the write succeeded; none when it was refused or the form is
// gone (the caller then touches nothing of it).
QCoro::Task<std::optional<Json>> sendFeeWrite(QWidget* form, bool* busy, Banner* errorLine,
                                              std::function<void()> refresh, QCoro::Task<ApiResult<Json>> sending,
                                              QString failed, std::function<void()> changed);

}  // namespace zorvi
