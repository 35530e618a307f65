/*
 * Computes and words what is shown from QR records already read: coverage bands, result sentences,
 * the order of the failed deliveries and a CSV export. The functions keep no state and do no input
 * or output, so a result depends on the arguments alone. The sorting functions take their list by
 * value and return the reordered copy, leaving the caller's list as it was.
 */
#include "shells/staff/data/qr/qr_summaries.h"

#include <QSet>
#include <algorithm>

#include "core/format/csv_writer.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Only exactly 1 takes the singular: "1 failed record." but "0 failed records."
QString plural(qint64 count, const QString& one, const QString& many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

}  // namespace

double QrCoverage::fill() const {
    // The percentage may exceed 100 when more codes than students are counted. At 120 the bar
    // stops at 1.0, while text() still says 120.0%.
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

QString QrCoverage::text() const {
    return fixedDecimals(percent, 1) + u'%';
}

QrCoverage qrCoverageOf(const QrClassCoverage& row) {
    QrCoverage coverage;
    // The test avoids dividing by zero for an empty class, and the casts avoid integer division: 3
    // of 4 gives 75, not 0.
    coverage.percent = row.totalStudents > 0 ? double(row.hasQr) / double(row.totalStudents) * 100.0 : 0.0;
    // The limits are tested from the top down on the unrounded value, so 2999 of 3000 (about
    // 99.97) is High, not Full. Below 40 no branch applies and the band keeps its default, Low.
    if (coverage.percent >= 100) {
        coverage.band = QrCoverageBand::Full;
    } else if (coverage.percent >= 75) {
        coverage.band = QrCoverageBand::High;
    } else if (coverage.percent >= 40) {
        coverage.band = QrCoverageBand::Partial;
    }
    return coverage;
}

QList<QrClassCoverage> sortedByClassName(QList<QrClassCoverage> rows) {
    // Rows with equal names keep their incoming order. Character codes put "10A" before "9A" and
    // "Z" before "a".
    std::stable_sort(rows.begin(), rows.end(), [](const QrClassCoverage& a, const QrClassCoverage& b) {
        return QString::compare(a.className, b.className, Qt::CaseSensitive) < 0;
    });
    return rows;
}

QString qrGenerateSummary(const QrGenerateResult& result) {
    return u"Generated "_s + QString::number(result.generated) + u", sent "_s + QString::number(result.sent) +
           u", failed "_s + QString::number(result.failed) + u'.';
}

QString qrRetrySummary(const QrRetryResult& result, const QString& skippedSentence) {
    QString text =
        u"Retried: "_s + QString::number(result.sent) + u" sent, "_s + QString::number(result.failed) + u" failed."_s;
    // The caller's sentence follows the number directly, so it must read well after it and bring
    // its own full stop.
    if (result.skippedNoParent > 0) {
        text += u' ' + QString::number(result.skippedNoParent) + u' ' + skippedSentence;
    }
    return text;
}

QString qrResendSummary(const QrResendResult& result) {
    QString text =
        u"Resend: "_s + QString::number(result.sent) + u" sent, "_s + QString::number(result.failed) + u" failed."_s;
    if (result.skipped > 0) {
        text += u' ' + QString::number(result.skipped) + u" skipped."_s;
    }
    return text;
}

QString qrClearSummary(const QrClearResult& result) {
    if (!result.message.isEmpty()) {
        return result.message;
    }
    return u"Cleared "_s + plural(result.cleared, u"failed record."_s, u"failed records."_s);
}

QList<QrFailedDelivery> newestFirst(QList<QrFailedDelivery> rows) {
    // The order is that of the texts, which matches time only while the stamps share one format
    // with the largest unit first. The comparison must stay strict, as the sort requires; equal
    // stamps keep their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [](const QrFailedDelivery& a, const QrFailedDelivery& b) {
        return QString::compare(a.failedAt, b.failedAt, Qt::CaseSensitive) > 0;
    });
    return rows;
}

bool isRetryable(const QrFailedDelivery& row) {
    return row.parentId.has_value();
}

QString parentLabel(const QrFailedDelivery& row) {
    // Trimming serves only the test; the name is returned as stored, with any outer spaces.
    if (row.parentName && !row.parentName->trimmed().isEmpty()) {
        return *row.parentName;
    }
    if (row.parentPhone && !row.parentPhone->trimmed().isEmpty()) {
        return *row.parentPhone;
    }
    return u"No parent on file"_s;
}

QList<qint64> distinctStudentIds(const QList<QrFailedDelivery>& rows) {
    QList<qint64> ids;
    // The set answers whether an id was seen, and the list keeps the order, which a QSet does not:
    // 7, 3, 7 gives 7, 3. Rows whose student id could not be read share the id 0 and add it once.
    QSet<qint64> seen;
    for (const QrFailedDelivery& row : rows) {
        if (!seen.contains(row.studentId)) {
            seen.insert(row.studentId);
            ids.append(row.studentId);
        }
    }
    return ids;
}

QString qrResultsCsv(const QList<QrGenerateStudentEntry>& entries) {
    CsvWriter csv({u"student_id"_s, u"student_name"_s, u"class_name"_s, u"qr_generated"_s, u"sent"_s, u"error"_s});
    for (const QrGenerateStudentEntry& entry : entries) {
        // The cells must stay in the order of the header above. An entry without an id gets an
        // empty cell rather than 0, and one without an error gets an empty text.
        csv.addRow({entry.studentId ? CsvCell::number(*entry.studentId) : CsvCell(), entry.studentName, entry.className,
                    entry.qrGenerated ? u"true"_s : u"false"_s, entry.sent ? u"true"_s : u"false"_s,
                    entry.error.value_or(QString())});
    }
    return csv.text();
}

}  // namespace zorvi
