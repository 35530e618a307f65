/*
 * Holds the calculations and checks behind the fee forms, as functions without state of their own.
 * Typed text becomes numbers through readDecimal(), which keeps "not a number" apart from zero, or
 * typedAmount(), which does not. Bill rows, payment checks and status texts work on those amounts,
 * and feeChanges() compares an edited form with its record to find what to send.
 */
#include "shells/staff/data/finance/fee_rules.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

TermSession previousFeePeriod(const TermSession& current) {
    if (current.term == kSecondTerm) {
        return {current.session, QString(kFirstTerm)};
    }
    if (current.term == kThirdTerm) {
        return {current.session, QString(kSecondTerm)};
    }
    // The second and third terms stay within the session and are handled above, so only the first
    // term goes on to step back a year.
    if (current.term != kFirstTerm) {
        return current;
    }
    const QStringList years = current.session.split(u'/');
    bool firstRead = false;
    bool secondRead = false;
    // The size check guards the indexing as well: with other than two parts neither flag is set,
    // and the session is kept below.
    const qint64 first = years.size() == 2 ? years[0].toLongLong(&firstRead) : 0;
    const qint64 second = years.size() == 2 ? years[1].toLongLong(&secondRead) : 0;
    if (!firstRead || !secondRead) {
        return {current.session, QString(kThirdTerm)};
    }
    // Both years move by one: "2024/2025" becomes "2023/2024".
    return {QString::number(first - 1) + u'/' + QString::number(second - 1), QString(kThirdTerm)};
}

std::optional<double> readDecimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

double typedAmount(const QString& text) {
    return readDecimal(text).value_or(0);
}

QString fieldAmount(double amount) {
    return fixedDecimals(amount, 2);
}

QList<TermBillItem> billItems(const QList<BillRowText>& rows) {
    QList<TermBillItem> items;
    for (const BillRowText& row : rows) {
        const double amount = typedAmount(row.amount);
        // Unreadable text counts as 0, so blank and mistyped rows drop out here along with
        // negative ones.
        if (amount > 0) {
            const QString name = row.name.trimmed();
            items.append({name.isEmpty() ? u"Item"_s : name, amount});
        }
    }
    return items;
}

// Rows of "50000", "-3000" and "abc" give 47000, while billItems() keeps only the first.
double shownBillTotal(const QList<BillRowText>& rows) {
    double total = 0;
    for (const BillRowText& row : rows) {
        total += typedAmount(row.amount);
    }
    return total;
}

// With 5000 owed, paying 5000 leaves 0 and is "Paid", 2000 leaves 3000 and is "Partially Paid",
// and 6000 leaves -1000 and is "Overpaid".
QString paymentStatus(double currentBalance, double amount) {
    const double remaining = currentBalance - amount;
    if (remaining == 0) {
        return u"Paid"_s;
    }
    return remaining > 0 ? u"Partially Paid"_s : u"Overpaid"_s;
}

PaymentProblem paymentProblem(bool studentChosen, double amount, const QString& method, const QString& purpose) {
    using Field = PaymentProblem::Field;
    // The checks run in a fixed order and stop at the first failure, so only one problem is
    // reported at a time.
    if (!studentChosen) {
        return {u"Please select a student."_s, Field::Student};
    }
    // This also catches an amount that typedAmount() could not read, since that arrives as 0.
    if (amount <= 0) {
        return {u"Amount paid must be greater than 0."_s, Field::Amount};
    }
    if (method.isEmpty()) {
        return {u"Please select a payment method."_s, Field::Method};
    }
    if (purpose.trimmed().isEmpty()) {
        return {u"Please enter a payment purpose."_s, Field::Purpose};
    }
    return {};
}

QString firstLine(const QString& text) {
    return text.section(u'\n', 0, 0);
}

QString replyMessageLine(const Json& body, const QString& fallback) {
    const auto message = body.is_object() ? body.find("message") : body.end();
    // is_object() comes first so that the iterator is used only when it points into an object. A
    // null message counts as missing and gives the fallback, but an empty string is used as it is.
    const bool given = body.is_object() && message != body.end() && !message->is_null();
    return firstLine(given ? jsonValueAsText(*message) : fallback);
}

std::optional<QTime> feeClockTime(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // Anything after the minutes is ignored, so "14:05:30" gives 14:05.
    const QStringList parts = text->split(u':');
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts.size() >= 2 ? parts[0].toInt(&hoursRead) : 0;
    const int minutes = parts.size() >= 2 ? parts[1].toInt(&minutesRead) : 0;
    if (!hoursRead || !minutesRead) {
        return std::nullopt;
    }
    const QTime time(hours, minutes);
    // Whole numbers can still be out of range: "25:10" reads as two numbers but is no valid time,
    // so it gives none.
    return time.isValid() ? std::optional(time) : std::nullopt;
}

std::optional<QDate> feeRecordDate(const FeeRecord& record) {
    const std::optional<QDateTime> when = parseIsoDateTime(record.paymentDate.value_or(QString()));
    return when ? std::optional(when->date()) : std::nullopt;
}

Json feeChanges(const FeeRecord& record, const FeeEdits& edits) {
    Json changes = Json::object();
    // Uses readDecimal() and not typedAmount(), so a blank or mistyped amount leaves the record
    // alone instead of setting it to 0.
    if (const std::optional<double> amount = readDecimal(edits.amount); amount && *amount != record.amountPaid) {
        changes["amount_paid"] = *amount;
    }
    const QString date = edits.date.toString(u"yyyy-MM-dd"_s);
    // An absent date differs from any text, so a record without one always gets the form's date.
    // The time below behaves the same way.
    if (date != record.paymentDate) {
        changes["payment_date"] = date.toStdString();
    }
    // The added seconds match the record's "HH:MM:SS" form, so an untouched 14:05:00 compares
    // equal and is not sent.
    const QString time = edits.time.toString(u"HH:mm"_s) + u":00"_s;
    if (time != record.paymentTime) {
        changes["payment_time"] = time.toStdString();
    }
    if (!edits.method.isEmpty() && edits.method != record.paymentMethod) {
        changes["payment_method"] = edits.method.toStdString();
    }
    const QString purpose = edits.purpose.trimmed();
    // A missing purpose is treated as blank, so leaving the field empty is no change, while
    // clearing "School Fees" sends an empty text.
    if (purpose != record.paymentPurpose.value_or(QString())) {
        changes["payment_purpose"] = purpose.toStdString();
    }
    return changes;
}

QString feeDeleteQuestion(const FeeRecord& record) {
    const QString purpose = record.paymentPurpose.value_or(QString());
    return u"#"_s + QString::number(record.id) + u" · "_s + naira(record.amountPaid) + u" · "_s +
           (purpose.isEmpty() ? record.status : purpose);
}

}  // namespace zorvi
