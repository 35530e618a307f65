#pragma once

// The rules the fee screens share: the period a term bill brings its balance forward from, how typed amounts
// read, which bill rows are sent, and the status a payment gives.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "core/api/term_session.h"
#include "shells/staff/data/finance/fee_records.h"

namespace zorvi {

// The three terms, in order.
inline constexpr QLatin1StringView kFirstTerm{"First Term"};
inline constexpr QLatin1StringView kSecondTerm{"Second Term"};
inline constexpr QLatin1StringView kThirdTerm{"Third Term"};

// The term and session before the given one: "First Term" of "2024/2025" gives "Third Term" of "2023/2024" (a
// session that is not two whole years joined by "/" stays as it is); an unknown term gives the period back.
TermSession previousFeePeriod(const TermSession& current);

// The trimmed text as a decimal number; none when it does not read.
std::optional<double> readDecimal(const QString& text);
// A typed amount: the trimmed text as a decimal number, 0 when it does not read.
double typedAmount(const QString& text);

// An amount as the fee forms fill a field with it: two decimals, no separators ("12500.00", "-3000.00").
QString fieldAmount(double amount);

// One row of a term bill as typed.
struct BillRowText {
    QString name;
    QString amount;
};

// The items a bill sends: the rows with a positive amount, in order, a blank name sent as "Item".
QList<TermBillItem> billItems(const QList<BillRowText>& rows);
// The total a bill shows: every row's amount, negative ones included.
double shownBillTotal(const QList<BillRowText>& rows);

// The status of a payment of `amount` against what is still owed, compared exactly: "Paid", "Partially Paid"
// or "Overpaid".
QString paymentStatus(double currentBalance, double amount);

// Why a payment cannot be sent yet (the first check that fails, and the field to mend), or the empty text.
struct PaymentProblem {
    enum class Field { None, Student, Amount, Method, Purpose };
    QString message;
    Field field = Field::None;
};
PaymentProblem paymentProblem(bool studentChosen, double amount, const QString& method, const QString& purpose);

// A server message's first line, as the fee screens show it after a success.
QString firstLine(const QString& text);
// The first line of a success reply's "message" as text, or of the fallback when it has none.
QString replyMessageLine(const Json& body, const QString& fallback);

// A record's clock time as the time field keeps it: the hours and minutes of "HH:MM…"; none for no text or
// parts that are not whole numbers.
std::optional<QTime> feeClockTime(const std::optional<QString>& text);
// A record's payment date: an ISO-8601 date, or the date of a date and time; none when it does not read.
std::optional<QDate> feeRecordDate(const FeeRecord& record);

// What the update form holds.
struct FeeEdits {
    QString amount;  // as typed
    QDate date;
    QTime time;       // hours and minutes
    QString method;   // empty: none chosen
    QString purpose;  // as typed
};
// The members to send: each edited field that differs from the record, in the order "amount_paid",
// "payment_date", "payment_time", "payment_method", "payment_purpose". An amount that does not read and an
// empty method are not sent; a cleared purpose is.
Json feeChanges(const FeeRecord& record, const FeeEdits& edits);

// The delete question's text: "#57 · ₦20,000.00 · School Fees" (the status when there is no purpose).
QString feeDeleteQuestion(const FeeRecord& record);

}  // namespace zorvi
