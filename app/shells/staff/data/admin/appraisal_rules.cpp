/*
 * Works out what the appraisal screens display: summary figures, ratings, grouped factors and
 * import lines. The functions keep no state, taking records or totals and returning new values.
 * The fixed category list also sets the order of the groups.
 */
#include "shells/staff/data/admin/appraisal_rules.h"

#include <algorithm>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Declared as qsizetype so that std::min gets two arguments of the same type.
constexpr qsizetype kShownImportErrors = 30;

}  // namespace

const QStringList& appraisalCategories() {
    static const QStringList categories = {u"General Appraisal"_s, u"Leaders Appraisal"_s,
                                           u"Academic Staff Appraisal"_s, u"Non-academic Staff Appraisal"_s,
                                           u"Other Appraisal Factors"_s};
    return categories;
}

QString appraisalRating(double average) {
    if (average >= 4.5) {
        return u"\u2B50 Outstanding"_s;
    }
    if (average >= 3.5) {
        return u"\u2705 Very Good"_s;
    }
    if (average >= 2.5) {
        return u"\U0001F44D Good"_s;
    }
    return u"\U0001F4C8 Needs Improvement"_s;
}

// For 33 of 50 the percentage is 66, and each point of the five-point scale is worth 50 / 5 = 10,
// so the average is 3.3, rated Good. A possible total below 1 gives zeros instead of a division by
// zero, and with them the lowest rating.
AppraisalSummary appraisalSummary(qint64 obtained, qint64 possible) {
    const double o = double(obtained);
    const double p = double(possible);
    const double percentage = possible < 1 ? 0.0 : o / p * 100.0;
    const double average = possible < 1 ? 0.0 : o / (p / 5.0);
    return {QString::number(obtained) + u" / "_s + QString::number(possible), fixedDecimals(percentage, 1) + u'%',
            fixedDecimals(average, 2) + u" / 5"_s, appraisalRating(average)};
}

QList<AppraisalFactorGroup> groupAppraisalFactors(const QList<AppraisalFactor>& factors) {
    QList<AppraisalFactorGroup> groups;
    for (const AppraisalFactor& factor : factors) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const AppraisalFactorGroup& g) { return g.category == factor.category; });
        if (group == groups.end()) {
            groups.append({factor.category, {factor}});
        } else {
            group->factors.append(factor);
        }
    }
    const QStringList& known = appraisalCategories();
    std::stable_sort(groups.begin(), groups.end(), [&known](const AppraisalFactorGroup& a, const AppraisalFactorGroup& b) {
        const qsizetype ia = known.indexOf(a.category);
        const qsizetype ib = known.indexOf(b.category);
        // An index of -1 marks an unknown category. A known one goes before an unknown one (2
        // against -1 is true, the reverse false), and two known ones go by index.
        if (ia >= 0 || ib >= 0) {
            return ia >= 0 && (ib < 0 || ia < ib);
        }
        return a.category < b.category;  // UTF-16 code units
    });
    return groups;
}

QStringList appraisalImportLines(const AppraisalFactorImportResult& result) {
    QStringList lines{result.message.isEmpty() ? u"Imported "_s + QString::number(result.imported) + u", skipped "_s +
                                                     QString::number(result.skipped) + u'.'
                                               : result.message};
    for (qsizetype i = 0; i < std::min(result.errors.size(), kShownImportErrors); ++i) {
        const AppraisalFactorImportError& error = result.errors.at(i);
        lines.append(u"Row "_s + QString::number(error.row) + u": "_s + error.error);
    }
    // With 42 refused rows the list shows 30 of them and ends with "…and 12 more."
    if (result.errors.size() > kShownImportErrors) {
        lines.append(u"\u2026and "_s + QString::number(result.errors.size() - kShownImportErrors) + u" more."_s);
    }
    return lines;
}

}  // namespace zorvi
