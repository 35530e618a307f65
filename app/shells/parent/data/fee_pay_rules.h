#pragma once

// The pay screen's rules, apart from its widgets: what the amount field keeps, what the pay action accepts, and
// when the field is filled from the balance.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace zorvi {

// Only the leading match of this is kept after each edit of the amount: digits, one point, two decimals.
const QRegularExpression& payAmountPattern();

// The purposes a parent can give a payment, in the order offered ("School Fees" first).
const QStringList& paymentPurposes();

// The pay action's checks on the amount field's text, in order: a number above 0, at least ₦100.00, and not
// more than an outstanding balance (an extra payment is allowed without a balance or with none owed). Amount and
// balance are compared in whole kobo, each rounded as the money text writes it, so the amount filled from a
// balance is always accepted; a balance below half a kobo owes nothing.
struct PayAmountCheck {
    std::optional<double> amount;  // set when accepted
    QString problem;               // the message when refused

    bool operator==(const PayAmountCheck&) const = default;
};
PayAmountCheck checkPayAmount(const QString& text, std::optional<double> balance);

// Whether anything is owed once the balance is written to the kobo, as the money text rounds it: a residue below
// half a kobo (either side of zero) owes nothing, so nothing shows or asks for ₦0.00.
bool owesToTheKobo(double balance);

// Fills the amount field once per child and balance load, so that redraws never overwrite what the parent
// typed. forget() makes the next loaded balance fill it again (after another child, "Done", "Start over", a
// completed payment or a refresh).
class AmountPrefill {
public:
    // The screen shows this child with this balance (none while loading, reloading or failed): the text to put
    // in the field ("15000.00", "" when nothing is owed to the kobo), or none to leave the field alone.
    std::optional<QString> take(qint64 childId, std::optional<double> balance);
    void forget() { m_childId.reset(); }

private:
    std::optional<qint64> m_childId;
};

}  // namespace zorvi
