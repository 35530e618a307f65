/*
 * Turns loaded fee records into the list's texts, its summary figures and two CSV tables. Most of
 * it rests on one order, newest first: the first record met for a student is that student's
 * latest, and its balance stands for the student. Payments, by contrast, are added up over all the
 * records given. The functions keep no state between calls, and the exports return no table when
 * they have no rows.
 */
#include "shells/staff/data/finance/fee_exports.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/format/file_names.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// Works as a strict ordering for the sort: each step decides only when the two values differ, and
// records with equal dates, creation times and ids count as equivalent.
bool feeLatestFirst(const FeeRecord& a, const FeeRecord& b) {
    const QString dateA = a.paymentDate.value_or(QString());
    const QString dateB = b.paymentDate.value_or(QString());
    // Handled apart from the text comparison so that a missing date and an empty one count the
    // same, and both go last.
    if (dateA.isEmpty() != dateB.isEmpty()) {
        return !dateA.isEmpty();
    }
    if (dateA != dateB) {
        // Comparing text gives calendar order only because ISO dates put the year first and pad
        // with zeros: "2025-02-01" is greater than "2025-01-31".
        return dateA > dateB;
    }
    const QString createdA = a.createdAt.value_or(QString());
    const QString createdB = b.createdAt.value_or(QString());
    if (createdA != createdB) {
        return createdA > createdB;
    }
    // A bill and the payment made on it the same day can share both texts: the later record has the greater id.
    return a.id > b.id;
}

QList<FeeRecord> feesLatestFirst(QList<FeeRecord> records) {
    // Records alike in all three keep the server's order reversed: the later one in the list is the newer.
    std::reverse(records.begin(), records.end());
    // The sort must be stable, or the reversal above would be lost for equal records.
    std::stable_sort(records.begin(), records.end(), feeLatestFirst);
    return records;
}

// Balances count once per student, payments once per record. Say student 7 paid 2000 leaving 5000,
// then 2000 leaving 3000, and student 9 paid 1200 leaving -200: owed is 3000, credit 200 and paid
// 5200. The count is 3 records under "All" and 2 students under another filter.
FeeSummary summarizeFees(const QList<FeeRecord>& records, const QString& statusFilter) {
    FeeSummary summary;
    QSet<qint64> seen;
    for (const FeeRecord& record : feesLatestFirst(records)) {
        // The records come newest first, so anything after a student's first record is an older
        // balance and would be counted twice.
        if (seen.contains(record.studentId)) {
            continue;
        }
        seen.insert(record.studentId);
        if (record.newBalance > 0) {
            summary.owed += record.newBalance;
        } else if (record.newBalance < 0) {
            // Subtracting a negative balance adds its size: -200 raises the credit by 200.
            summary.credit -= record.newBalance;
        }
    }
    for (const FeeRecord& record : records) {
        summary.paid += record.amountPaid;
    }
    summary.countsStudents = statusFilter != kAllStatuses;
    summary.count = summary.countsStudents ? seen.size() : records.size();
    return summary;
}

// The sign is dropped, so callers must say in words whether an amount is owed or in credit.
QString feeListAmount(double amount) {
    return groupedDecimals(std::fabs(amount), 2);
}

QString feeStudentLabel(const FeeRecord& record) {
    return record.studentName.value_or(u"Student #"_s + QString::number(record.studentId));
}

FeeBalanceText feeBalanceText(const FeeRecord& record) {
    if (record.newBalance > 0) {
        return {FeeBalanceText::Owed, u"₦"_s + feeListAmount(record.newBalance)};
    }
    if (record.newBalance < 0) {
        return {FeeBalanceText::Credit, u"Credit ₦"_s + feeListAmount(record.newBalance)};
    }
    return {FeeBalanceText::Settled, u"₦0.00"_s};
}

// With everything set this reads like "First Term 2024/2025 · 2025-01-10 · School Fees · paid
// ₦20,000.00". Missing and empty texts are both left out, so no separator is left dangling.
QString feeTileDetail(const FeeRecord& record) {
    QStringList parts{record.term + u' ' + record.session};
    if (const QString date = record.paymentDate.value_or(QString()); !date.isEmpty()) {
        parts.append(date);
    }
    if (const QString purpose = record.paymentPurpose.value_or(QString()); !purpose.isEmpty()) {
        parts.append(purpose);
    }
    if (record.amountPaid > 0) {
        parts.append(u"paid ₦"_s + feeListAmount(record.amountPaid));
    }
    return parts.join(u" · "_s);
}

std::optional<CsvWriter> feeTransactionsCsv(const QList<FeeRecord>& records) {
    CsvWriter csv({u"student_id"_s, u"student_name"_s, u"class_name"_s, u"term"_s, u"session"_s, u"payment_date"_s,
                   u"payment_time"_s, u"amount_paid"_s, u"payment_method"_s, u"payment_purpose"_s, u"status"_s},
                  CsvWriter::ByteOrderMark::Include);
    for (const FeeRecord& r : feesLatestFirst(records)) {
        // Records that paid nothing, such as a newly created bill, are not transactions.
        if (r.amountPaid <= 0) {
            continue;
        }
        // The cells must follow the header's column order. Amounts are written without thousands
        // separators, unlike those in the list, so they stay plain numbers.
        csv.addRow({CsvCell::number(r.studentId), feeStudentLabel(r), r.className.value_or(QString()), r.term,
                    r.session, r.paymentDate.value_or(QString()), r.paymentTime.value_or(QString()),
                    CsvCell::number(fixedDecimals(r.amountPaid, 2)), r.paymentMethod.value_or(QString()),
                    r.paymentPurpose.value_or(QString()), r.status});
    }
    return csv.rowCount() > 0 ? std::optional(csv) : std::nullopt;
}

// Groups the records by student, reduces each group to one row, then sorts the rows. Identity,
// term, balance and status come from the student's latest record, while the two totals are worked
// out over the whole group.
std::optional<CsvWriter> feeStudentSummaryCsv(const QList<FeeRecord>& records) {
    QList<qint64> order;
    QHash<qint64, QList<FeeRecord>> groups;
    for (const FeeRecord& record : records) {
        // QHash has no fixed iteration order, so this list holds each student's id once, in the
        // order first seen.
        if (!groups.contains(record.studentId)) {
            order.append(record.studentId);
        }
        groups[record.studentId].append(record);
    }
    struct Row {
        qint64 id;
        QString name;
        QList<CsvCell> cells;
    };
    QList<Row> rows;
    for (const qint64 id : std::as_const(order)) {
        const QList<FeeRecord> group = feesLatestFirst(groups.value(id));
        // Safe to take, since an id enters the order only together with its first record, so no
        // group is empty.
        const FeeRecord& latest = group.first();
        double termTotal = 0;
        double paid = 0;
        for (const FeeRecord& record : group) {
            // Records can repeat the same bill total, so the largest is taken instead of the sum:
            // three payments on a 50000 bill give 50000, not 150000.
            termTotal = std::max(termTotal, record.termTotal);
            paid += record.amountPaid;
        }
        const QString name = feeStudentLabel(latest);
        rows.append({id,
                     name,
                     {CsvCell::number(id), name, latest.className.value_or(QString()), latest.term, latest.session,
                      CsvCell::number(fixedDecimals(termTotal, 2)), CsvCell::number(fixedDecimals(paid, 2)),
                      CsvCell::number(fixedDecimals(latest.newBalance, 2)), latest.status}});
    }
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    // The id settles equal names, so namesakes come out in the same order on each export.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const QString nameA = a.name.toLower();
        const QString nameB = b.name.toLower();
        return nameA != nameB ? nameA < nameB : a.id < b.id;
    });
    CsvWriter csv({u"student_id"_s, u"student_name"_s, u"class_name"_s, u"term"_s, u"session"_s, u"term_total"_s,
                   u"total_paid"_s, u"balance"_s, u"status"_s},
                  CsvWriter::ByteOrderMark::Include);
    for (const Row& row : std::as_const(rows)) {
        csv.addRow(row.cells);
    }
    return csv;
}

QString feeExportSuffix(const std::optional<QString>& className, const QString& status, const QString& term,
                        const QString& session) {
    return QStringList{className ? exportNamePart(*className) : u"all_classes"_s,
                       status == kAllStatuses ? u"all_statuses"_s : exportNamePart(status), exportNamePart(term),
                       exportSessionPart(session)}
        .join(u'_');
}

}  // namespace zorvi
