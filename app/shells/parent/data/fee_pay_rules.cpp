#include "shells/parent/data/fee_pay_rules.h"

#include <cmath>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr double kMinimumPayment = 100;

// The amount in whole kobo as its two-decimal text writes it (halves away from zero on the decimal value), so a
// balance of 1000.185 (a binary 1000.18499…) is the 100019 kobo that the field was filled with and the money
// text names. None beyond the range of whole kobo.
std::optional<qint64> wholeKobo(double naira) {
    bool ok = false;
    const qint64 kobo = fixedDecimals(naira, 2).remove(u'.').toLongLong(&ok);
    return ok ? std::optional(kobo) : std::nullopt;
}

// Whether the amount is more than the balance, compared in whole kobo on both sides.
bool moreThan(double amount, double balance) {
    const std::optional<qint64> paying = wholeKobo(amount);
    const std::optional<qint64> owed = wholeKobo(balance);
    return paying && owed ? *paying > *owed : amount > balance;
}

}  // namespace

const QRegularExpression& payAmountPattern() {
    static const QRegularExpression pattern(u"^\\d*\\.?\\d{0,2}"_s);
    return pattern;
}

const QStringList& paymentPurposes() {
    static const QStringList purposes = {u"School Fees"_s, u"PTA Levy"_s,        u"ICT Fee"_s,       u"Library Fee"_s,
                                         u"Sports Fee"_s,  u"Science Lab Fee"_s, u"Excursion Fee"_s, u"Other"_s};
    return purposes;
}

PayAmountCheck checkPayAmount(const QString& text, std::optional<double> balance) {
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    // Not finite: "inf" parses, and would go to the gateway as no number at all.
    if (!ok || !std::isfinite(amount) || amount <= 0) {
        return {std::nullopt, u"Enter a valid amount."_s};
    }
    if (amount < kMinimumPayment) {
        return {std::nullopt, u"The minimum payment is "_s + naira(kMinimumPayment) + u"."_s};
    }
    if (balance && owesToTheKobo(*balance) && moreThan(amount, *balance)) {
        return {std::nullopt, u"That is more than the outstanding "_s + naira(*balance) + u"."_s};
    }
    return {amount, QString()};
}

// A residue below half a kobo owes nothing, or the field would be filled with 0.00 and every payment refused as
// more than the outstanding ₦0.00.
bool owesToTheKobo(double balance) {
    const std::optional<qint64> kobo = wholeKobo(balance);
    return kobo ? *kobo > 0 : balance > 0;
}

std::optional<QString> AmountPrefill::take(qint64 childId, std::optional<double> balance) {
    if (!balance || m_childId == childId) {
        return std::nullopt;
    }
    m_childId = childId;
    return owesToTheKobo(*balance) ? fixedDecimals(*balance, 2) : QString();
}

}  // namespace zorvi
