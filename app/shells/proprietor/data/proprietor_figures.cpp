/*
 * Turns the raw numbers of a report into what a screen prints or colours: text for amounts and
 * percentages, a band for a class's fee collection, a share for a bar. The functions keep no state
 * and depend only on their arguments.
 */
#include "shells/proprietor/data/proprietor_figures.h"

#include <algorithm>
#include <cmath>

#include "core/format/text_format.h"
#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

QString formatNaira(double amount) {
    return naira(amount, 0);
}

QString wholeNumberText(double value) {
    return fixedDecimals(value, 0);
}

QString wholePercentText(double percent) {
    return wholeNumberText(percent) + u'%';
}

QString shortAmount(double amount) {
    if (amount >= 1'000'000) {
        return fixedDecimals(amount / 1'000'000, 1) + u'M';
    }
    if (amount >= 1'000) {
        return wholeNumberText(amount / 1'000) + u'k';
    }
    return wholeNumberText(amount);
}

std::optional<double> attendancePercent(const AttendanceSnapshot& snapshot) {
    if (snapshot.marked < 1) {
        return std::nullopt;
    }
    // The conversion to double comes before the division to keep the fraction: 18 present and 1
    // late of 20 marked give 95.
    const double percent = double(snapshot.present + snapshot.late) / double(snapshot.marked) * 100;
    return std::clamp(percent, 0.0, 100.0);
}

CollectionBand collectionBand(const ClassCollection& collection) {
    // Negated so that a NaN expected amount lands here too, since comparing NaN is false.
    if (!(collection.expected > 0)) {
        return CollectionBand::NoFeesSet;
    }
    if (collection.percent >= 70) {
        return CollectionBand::Good;
    }
    if (collection.percent >= 40) {
        return CollectionBand::Warning;
    }
    return CollectionBand::Bad;
}

double percentShare(double percent) {
    if (std::isnan(percent)) {
        return 0;
    }
    return std::clamp(percent / 100, 0.0, 1.0);
}

}  // namespace zorvi::proprietor
