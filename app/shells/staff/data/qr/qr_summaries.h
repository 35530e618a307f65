#pragma once

// What the gate QR screens say and compute from the QR records: class coverage, the outcome sentences of the
// bulk actions, the failed-delivery queue's order and counts, and the per-student outcome as CSV.

#include <QList>
#include <QString>

#include "shells/staff/data/qr/qr_records.h"

namespace zorvi {

// How well a class is covered, by the share of its students who have a code.
enum class QrCoverageBand { Full, High, Partial, Low };

struct QrCoverage {
    double percent = 0;  // 0 when the class has no students; may exceed 100
    QrCoverageBand band = QrCoverageBand::Low;

    // The bar's fill, 0 to 1.
    double fill() const;
    // The percentage with one decimal and "%" ("120.0%").
    QString text() const;
};

// At least 100: Full; at least 75: High; at least 40: Partial; else Low.
QrCoverage qrCoverageOf(const QrClassCoverage& row);

// The breakdown ordered by class name, comparing character codes.
QList<QrClassCoverage> sortedByClassName(QList<QrClassCoverage> rows);

// "Generated <g>, sent <s>, failed <f>."
QString qrGenerateSummary(const QrGenerateResult& result);
// "Retried: <s> sent, <f> failed." and, with rows skipped, " <n> <skippedSentence>".
QString qrRetrySummary(const QrRetryResult& result, const QString& skippedSentence);
// "Resend: <s> sent, <f> failed." and, with students skipped, " <n> skipped.".
QString qrResendSummary(const QrResendResult& result);
// The reply's message, else "Cleared <n> failed record(s).".
QString qrClearSummary(const QrClearResult& result);

// The failed-delivery queue, newest first by the "failed_at" text (an empty one last).
QList<QrFailedDelivery> newestFirst(QList<QrFailedDelivery> rows);
// Rows that name a parent can be retried.
bool isRetryable(const QrFailedDelivery& row);
// The parent's name, else phone (each only when more than white space), else "No parent on file".
QString parentLabel(const QrFailedDelivery& row);
// The queue's student ids without repeats, in the order of their first row.
QList<qint64> distinctStudentIds(const QList<QrFailedDelivery>& rows);

// The header "student_id,student_name,class_name,qr_generated,sent,error" and one line per entry.
QString qrResultsCsv(const QList<QrGenerateStudentEntry>& entries);

}  // namespace zorvi
