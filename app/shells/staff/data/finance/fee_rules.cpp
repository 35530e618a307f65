#include "shells/staff/data/finance/fee_rules.h"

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
    if (current.term != kFirstTerm) {
        return current;
    }
    const QStringList years = current.session.split(u'/');
    bool firstRead = false;
    bool secondRead = false;
    const qint64 first = years.size() == 2 ? years[0].toLongLong(&firstRead) : 0;
    const qint64 second = years.size() == 2 ? years[1].toLongLong(&secondRead) : 0;
    if (!firstRead || !secondRead) {
        return {current.session, QString(kThirdTerm)};
    }
    return {QString::number(first - 1) + u'/' + QString::number(second - 1), QString(kThirdTerm)};
}

double typedAmount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString fieldAmount(double amount) {
    return fixedDecimals(amount, 2);
}

QList<TermBillItem> billItems(const QList<BillRowText>& rows) {
    QList<TermBillItem> items;
    for (const BillRowText& row : rows) {
        const double amount = typedAmount(row.amount);
        if (amount > 0) {
            const QString name = row.name.trimmed();
            items.append({name.isEmpty() ? u"Item"_s : name, amount});
        }
    }
    return items;
}

double shownBillTotal(const QList<BillRowText>& rows) {
    double total = 0;
    for (const BillRowText& row : rows) {
        total += typedAmount(row.amount);
    }
    return total;
}

QString paymentStatus(double currentBalance, double amount) {
    const double remaining = currentBalance - amount;
    if (remaining == 0) {
        return u"Paid"_s;
    }
    return remaining > 0 ? u"Partially Paid"_s : u"Overpaid"_s;
}

QString paymentProblem(bool studentChosen, double amount, const QString& method, const QString& purpose) {
    if (!studentChosen) {
        return u"Please select a student."_s;
    }
    if (amount <= 0) {
        return u"Amount paid must be greater than 0."_s;
    }
    if (method.isEmpty()) {
        return u"Please select a payment method."_s;
    }
    if (purpose.trimmed().isEmpty()) {
        return u"Please enter a payment purpose."_s;
    }
    return {};
}

QString firstLine(const QString& text) {
    return text.section(u'\n', 0, 0);
}

}  // namespace zorvi
