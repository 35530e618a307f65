#pragma once

// The two CSV reports of the results workspace, saved under the documents folder ("results_exports"): one
// student's subjects for a term with the class figures, and a class's ranking across all subjects. Both are
// UTF-8 after a byte-order mark, by the CSV rule of CsvWriter.

#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/format/csv_writer.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

struct AssessmentProfile;

inline constexpr QLatin1StringView kResultsExportFolder{"results_exports"};

// Who the student report is about and for which term.
struct StudentReportSubject {
    qint64 studentId = 0;
    QString studentName;
    QString className;
    QString term;
    QString session;
};

// The class figures of the student report, read from the class performance report.
struct StudentReportFigures {
    std::optional<qint64> position;
    int rankingSize = 0;
    std::optional<double> classAverage;
    std::optional<double> highest;
    double studentAverage = 0;

    bool operator==(const StudentReportFigures&) const = default;
};

// The student's subject objects ("results" when a list, its objects only).
QList<Json> studentResultSubjects(const Json& studentReply);

// The student's place in the ranking (matched by "student_id", a number or numeric text), the class average and
// highest of classBody (none when the class request failed), and the student's average: the ranking entry's,
// else the mean of the subjects' numeric final scores (0 for one without), else 0.
StudentReportFigures studentReportFigures(qint64 studentId, const QList<Json>& subjects,
                                          const std::optional<Json>& classBody);

// Header, one line per subject, an empty line and the four summary lines.
CsvWriter studentReportCsv(const StudentReportSubject& student, const QList<Json>& subjects,
                           const StudentReportFigures& figures, const AssessmentProfile& profile);

// <yyyyMMddHHmmss>-<student>_<class>_<term>_<session>.csv
QString studentReportFileName(const QDateTime& now, const StudentReportSubject& student);

// Header, one line per ranking entry, an empty line and the four summary lines; none when the ranking is empty
// or not a list. Only JSON numbers count as numbers here.
std::optional<CsvWriter> classRankingCsv(const Json& body, const QString& className, const QString& term,
                                         const QString& session, const AssessmentProfile& profile);

// <yyyyMMddHHmmss>-ranking_<class>_<term>_<session>.csv
QString classRankingFileName(const QDateTime& now, const QString& className, const QString& term,
                             const QString& session);

}  // namespace zorvi
