#pragma once

// The appraisal screens' own rules: the categories, the summary figures of an appraisal, the factor list's
// groups and the lines of an import's result.

#include <QList>
#include <QString>
#include <QStringList>

#include "shells/staff/data/admin/appraisal_records.h"

namespace zorvi {

// The five categories in their fixed order; the first is the default and compulsory one. Sent to the server as
// they stand.
const QStringList& appraisalCategories();

// The figures of the summary card, from the overall obtained and possible totals.
struct AppraisalSummary {
    QString total;       // "18 / 20"
    QString percentage;  // "90.0%"
    QString average;     // "4.50 / 5": the average per factor on a five-point scale
    QString rating;      // "⭐ Outstanding" …

    bool operator==(const AppraisalSummary&) const = default;
};
AppraisalSummary appraisalSummary(qint64 obtained, qint64 possible);
// The rating of an average per factor; first match wins: 4.5, 3.5, 2.5.
QString appraisalRating(double average);

// The factors of one category, in the server's order.
struct AppraisalFactorGroup {
    QString category;
    QList<AppraisalFactor> factors;

    bool operator==(const AppraisalFactorGroup&) const = default;
};
// The known categories first in their order, then any other category text (the empty one included) ascending by
// character codes.
QList<AppraisalFactorGroup> groupAppraisalFactors(const QList<AppraisalFactor>& factors);

// The import card's lines: the headline, then at most 30 rejected rows and "…and N more." beyond them.
QStringList appraisalImportLines(const AppraisalFactorImportResult& result);

}  // namespace zorvi
