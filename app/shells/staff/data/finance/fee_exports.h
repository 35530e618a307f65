#pragma once

// What the all-fees list shows and exports from the records it loaded: the latest-record order, the summary
// of what is owed, paid and held as credit, and the two CSV exports with their file names.

#include <QList>
#include <QString>
#include <optional>

#include "core/format/csv_writer.h"
#include "shells/staff/data/finance/fee_records.h"

namespace zorvi {

inline constexpr QLatin1StringView kFeeExportFolder{"fee_exports"};
inline constexpr QLatin1StringView kAllStatuses{"All"};

// Whether a comes before b, newest first: the greater payment date (a record without one after every dated
// record), then the greater creation time, both compared as text; then the greater id.
bool feeLatestFirst(const FeeRecord& a, const FeeRecord& b);
// The records in that order; of records that tie, the later in the list comes first.
QList<FeeRecord> feesLatestFirst(QList<FeeRecord> records);

struct FeeSummary {
    double owed = 0;    // the positive balances of each student's latest record
    double paid = 0;    // every record's payment
    double credit = 0;  // the negative balances of each student's latest record, as positive amounts
    qsizetype count = 0;
    bool countsStudents = false;  // "Students" under a status filter, else "Records"

    bool operator==(const FeeSummary&) const = default;
};
FeeSummary summarizeFees(const QList<FeeRecord>& records, const QString& statusFilter);

// An amount as the list writes it after "₦": its absolute value, two decimals, grouped ("1,234,567.50").
QString feeListAmount(double amount);
// The student's name, or "Student #<id>" without one.
QString feeStudentLabel(const FeeRecord& record);

// How a record's balance reads in the list: owed ("₦5,000.00"), held as credit ("Credit ₦200.00") or settled
// ("₦0.00").
struct FeeBalanceText {
    enum Kind { Owed, Credit, Settled };
    Kind kind = Settled;
    QString text;
};
FeeBalanceText feeBalanceText(const FeeRecord& record);
// A tile's second line: term and session, the payment date, the purpose and "paid ₦…", those that are set.
QString feeTileDetail(const FeeRecord& record);

// The transaction export: one row per record that paid something, newest first; none when no record did.
std::optional<CsvWriter> feeTransactionsCsv(const QList<FeeRecord>& records);
// The student summary export: one row per student, by name without case, then id; none without records.
std::optional<CsvWriter> feeStudentSummaryCsv(const QList<FeeRecord>& records);

// "<class>_<status>_<term>_<session>" of the export names: the class ("all_classes" without one), the status
// ("all_statuses" for "All") and the term with every character but ASCII letters, digits, "_" and "-" made
// "_"; the session as every export file name has it.
QString feeExportSuffix(const std::optional<QString>& className, const QString& status, const QString& term,
                        const QString& session);

}  // namespace zorvi
