#pragma once

// The class performance report the server computes for one class across all subjects, and what the class
// analysis and the exports work out from it: ranks, grades and remarks of entries that lack them, the class
// figures, the grade distribution and the best students of each subject.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zorvi {

using Json = nlohmann::ordered_json;

struct AssessmentProfile;
struct Grade;
struct ResultRow;

// "/results/class/<class>/performance?term=<term>&session=<session>": the class as one path segment, term and
// session as query values (a blank becomes "+").
QString classPerformancePath(const QString& className, const QString& term, const QString& session);

// The report inside a reply: its "data" when that is an object, else the reply itself.
const Json& performanceBody(const Json& reply);
// The objects of "ranking", in the server's order; empty when "ranking" is not a list.
QList<Json> rankingEntries(const Json& body);

// The object's value under key; null when the key is absent or the value is not an object. Read many times per
// entry of a long ranking, so one plain pass over the members.
const Json& memberOrNull(const Json& object, std::string_view key);

// A number as the analysis reads one: a JSON number, or a text that parses as a real (any other value as its
// text never does); otherwise none.
std::optional<double> lenientNumber(const Json& value);
// A number as the exports read one: only a JSON number.
std::optional<double> strictNumber(const Json& value);

// The entry's "rank" when it is a number (truncated), else its place from 1.
qint64 rankOf(const Json& entry, int index);
// The entry's "grade" (and "remark") as text when present, else the letter (and its interpretation) the profile
// gives its average; the average is read leniently or strictly, 0 when unreadable.
QString gradeOf(const Json& entry, const AssessmentProfile& profile, bool lenient);
Grade gradeAndRemarkOf(const Json& entry, const AssessmentProfile& profile, bool lenient);

// The class figures the analysis shows: the server's, else worked out from the entries' averages and the first
// entry's name.
struct ClassFigures {
    std::optional<double> classAverage;
    std::optional<double> highest;
    std::optional<double> lowest;
    std::optional<QString> topStudent;

    bool operator==(const ClassFigures&) const = default;
};
ClassFigures classFigures(const Json& body, const QList<Json>& ranking);

// One key of the grade distribution: the entries whose trimmed grade is the key ("?" for a blank grade).
struct GradeCount {
    QString grade;
    int count = 0;

    bool operator==(const GradeCount&) const = default;
};
// Keys sorted by character code; letter case tells keys apart.
QList<GradeCount> gradeDistribution(const QList<Json>& ranking, const AssessmentProfile& profile);

// The best students of one subject, from its saved rows totalled with the profile.
struct SubjectBest {
    QString subject;
    QStringList toppers;  // every row reaching the best total, in row order
    double bestTotal = 0;
    double average = 0;  // of the totals above 0
    int scored = 0;      // totals above 0

    bool operator==(const SubjectBest&) const = default;
};
// None when no row totals more than 0. Toppers are named from the roster, "Student <id>" when it lacks them.
std::optional<SubjectBest> subjectBest(const QString& subject, const QList<ResultRow>& rows,
                                       const AssessmentProfile& profile, const QHash<qint64, QString>& names);

// The sum of the active components' maxima, or 100 when that is not above 0.
double possibleTotal(const AssessmentProfile& profile);

}  // namespace zorvi
