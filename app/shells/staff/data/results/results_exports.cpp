/*
 * Builds two CSV exports and their file names: one student's results by subject, and the ranking
 * of a class. For the student export, the list from studentResultSubjects goes into
 * studentReportFigures, and both results go into studentReportCsv; the ranking export works
 * directly from the server's reply. Scores and averages are read strictly, so a number sent as
 * text does not count as one. Each table ends with a blank row and summary rows, which are padded
 * to the header's width so that their values line up with the columns above. The writers are
 * returned to the caller, and nothing is saved here.
 */
#include "shells/staff/data/results/results_exports.h"

#include "core/format/file_names.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/results_analysis.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

CsvCell twoDecimals(double value) {
    return CsvCell::number(fixedDecimals(value, 2));
}

CsvCell twoDecimalsOrNa(const std::optional<double>& value) {
    // A missing figure becomes "N/A", so it cannot be mistaken for an average of 0.00.
    return value ? twoDecimals(*value) : CsvCell(u"N/A"_s);
}

// A value from the server: a number when it is a JSON number, otherwise its text.
CsvCell jsonCell(const Json& value) {
    // A text made of digits stays text: "007" keeps its zeros.
    return value.is_number() ? CsvCell::number(jsonValueAsText(value)) : CsvCell(jsonValueAsText(value));
}

// A ranking entry's student id as a whole number: a number truncated, other values parsed as text.
std::optional<qint64> entryStudentId(const Json& entry) {
    const Json& id = memberOrNull(entry, "student_id");
    if (id.is_number()) {
        return truncatedJsonNumber(id);
    }
    bool ok = false;
    // " 12 " gives 12, while "12.5" and "abc" give none, as the whole text must be an integer.
    const qint64 parsed = jsonValueAsText(id).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

}  // namespace

QList<Json> studentResultSubjects(const Json& studentReply) {
    QList<Json> subjects;
    const Json& results = memberOrNull(studentReply, "results");
    if (results.is_array()) {
        for (const Json& item : results) {
            if (item.is_object()) {
                subjects.append(item);
            }
        }
    }
    return subjects;
}

// Without a class report the position and class figures stay unset, and the student's average
// comes from the subjects alone.
StudentReportFigures studentReportFigures(qint64 studentId, const QList<Json>& subjects,
                                          const std::optional<Json>& classBody) {
    StudentReportFigures figures;
    std::optional<Json> ownEntry;
    if (classBody) {
        const Json& body = performanceBody(*classBody);
        const Json& ranking = memberOrNull(body, "ranking");
        if (ranking.is_array()) {
            // Counts every element, objects or not, to match the index that rankOf falls back on
            // below.
            figures.rankingSize = int(ranking.size());
            for (int i = 0; i < int(ranking.size()); ++i) {
                const Json& entry = ranking[size_t(i)];
                // An entry without a readable id compares unequal to any student id. The first
                // match ends the search, so a repeated id takes its earlier place.
                if (entry.is_object() && entryStudentId(entry) == studentId) {
                    ownEntry = entry;
                    figures.position = rankOf(entry, i);
                    break;
                }
            }
        }
        figures.classAverage = strictNumber(memberOrNull(body, "class_average"));
        figures.highest = strictNumber(memberOrNull(body, "highest_average"));
    }
    // The server's average for the student comes first; the subjects are averaged only when it is
    // missing or not a JSON number.
    if (const std::optional<double> own =
            ownEntry ? strictNumber(memberOrNull(*ownEntry, "average_score")) : std::nullopt) {
        figures.studentAverage = *own;
    } else if (!subjects.isEmpty()) {
        double sum = 0;
        for (const Json& subject : subjects) {
            // A missing final score adds 0 but still counts in the divisor: 80, none and 70 give
            // 50. classFigures, by contrast, leaves unreadable averages out.
            sum += strictNumber(memberOrNull(subject, "final_score")).value_or(0);
        }
        figures.studentAverage = sum / double(subjects.size());
    }
    return figures;
}

CsvWriter studentReportCsv(const StudentReportSubject& student, const QList<Json>& subjects,
                           const StudentReportFigures& figures, const AssessmentProfile& profile) {
    // Taken once, so the header, the subject rows and the padding of the summary rows agree on the
    // number and order of components.
    const QList<AssessmentComponent> components = profile.activeOrdered();
    QStringList header{u"student_id"_s, u"student_name"_s, u"class_name"_s, u"term"_s, u"session"_s, u"subject"_s};
    for (const AssessmentComponent& component : components) {
        // The slot is both the column title and the key under which the score is looked up in each
        // subject.
        header << component.slot;
    }
    header << u"final_score"_s << u"grade"_s << u"remark"_s;
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8, which matters for
    // names with accents.
    CsvWriter csv(header, CsvWriter::ByteOrderMark::Include);

    const QList<CsvCell> who{CsvCell::number(student.studentId), student.studentName, student.className, student.term,
                             student.session};
    for (const Json& subject : subjects) {
        QList<CsvCell> cells = who;
        cells << jsonCell(memberOrNull(subject, "subject"));
        for (const AssessmentComponent& component : components) {
            cells << jsonCell(memberOrNull(subject, component.slot.toStdString()));
        }
        const double finalScore = strictNumber(memberOrNull(subject, "final_score")).value_or(0);
        // The grade is worked out from the final score with the profile; a grade in the reply is
        // not read, unlike in the ranking export.
        const Grade grade = profile.gradeFor(finalScore);
        cells << twoDecimals(finalScore) << grade.letter << grade.interpretation;
        csv.addRow(cells);
    }
    csv.addRow({});
    // The label goes under "subject" and the value under "final_score". With 4 components a row
    // has 5 + 1 + 4 + 3 = 13 cells, as many as the header.
    const auto summaryRow = [&](const QString& label, const CsvCell& value) {
        QList<CsvCell> cells = who;
        cells << label;
        for (qsizetype i = 0; i < components.size(); ++i) {
            cells << CsvCell();
        }
        cells << value << CsvCell() << CsvCell();
        csv.addRow(cells);
    };
    summaryRow(u"Student average"_s, twoDecimals(figures.studentAverage));
    summaryRow(u"Class average"_s, twoDecimalsOrNa(figures.classAverage));
    summaryRow(u"Highest in class"_s, twoDecimalsOrNa(figures.highest));
    // Rank 3 among 28 entries reads "3 of 28".
    summaryRow(u"Position"_s,
               figures.position ? QString::number(*figures.position) + u" of "_s + QString::number(figures.rankingSize)
                                : u"N/A"_s);
    return csv;
}

QString studentReportFileName(const QDateTime& now, const StudentReportSubject& student) {
    // The session is cleaned like every export's, then held to the name rule of the other parts.
    return exportTimestamp(now) + u'-' + exportNamePart(student.studentName) + u'_' +
           exportNamePart(student.className) + u'_' + exportNamePart(student.term) + u'_' +
           exportNamePart(exportSessionPart(student.session)) + u".csv"_s;
}

std::optional<CsvWriter> classRankingCsv(const Json& reply, const QString& className, const QString& term,
                                         const QString& session, const AssessmentProfile& profile) {
    const Json& body = performanceBody(reply);
    const Json& ranking = memberOrNull(body, "ranking");
    // No ranking means no file. A list holding no objects still gives one, with just the header
    // and the summary.
    if (!ranking.is_array() || ranking.empty()) {
        return std::nullopt;
    }
    CsvWriter csv({u"rank"_s, u"student_id"_s, u"student_name"_s, u"class_name"_s, u"term"_s, u"session"_s,
                   u"num_subjects"_s, u"total_score"_s, u"average_score"_s, u"grade"_s, u"remark"_s},
                  CsvWriter::ByteOrderMark::Include);
    for (int i = 0; i < int(ranking.size()); ++i) {
        const Json& entry = ranking[size_t(i)];
        // Skipped elements still use up a place: in [{A}, null, {B}] without ranks, A gets 1 and B
        // gets 3.
        if (!entry.is_object()) {
            continue;
        }
        // Graded from the strictly read average, so the grade fits the column beside it: an
        // average sent as "71" is written as 0.00 and graded as 0, unless the entry brings its own
        // grade.
        const Grade grade = gradeAndRemarkOf(entry, profile, false);
        csv.addRow({CsvCell::number(rankOf(entry, i)), jsonCell(memberOrNull(entry, "student_id")),
                    jsonCell(memberOrNull(entry, "student_name")), className, term, session,
                    jsonCell(memberOrNull(entry, "num_subjects")),
                    twoDecimals(strictNumber(memberOrNull(entry, "total_score")).value_or(0)),
                    twoDecimals(strictNumber(memberOrNull(entry, "average_score")).value_or(0)), grade.letter,
                    grade.interpretation});
    }
    csv.addRow({});
    const auto summaryRow = [&](const QString& label, const CsvCell& value) {
        // The label stands under "rank" and the value is the ninth of eleven cells, under
        // "average_score". A changed header needs the same change here and in the entry rows.
        csv.addRow({label, {}, {}, className, term, session, {}, {}, value, {}, {}});
    };
    // The summary repeats what the server sent; a missing figure becomes "N/A" and is not worked
    // out from the entries as classFigures does.
    summaryRow(u"Class average"_s, twoDecimalsOrNa(strictNumber(memberOrNull(body, "class_average"))));
    summaryRow(u"Highest in class"_s, twoDecimalsOrNa(strictNumber(memberOrNull(body, "highest_average"))));
    summaryRow(u"Lowest in class"_s, twoDecimalsOrNa(strictNumber(memberOrNull(body, "lowest_average"))));
    const Json& top = memberOrNull(body, "highest_student");
    // No fallback to the first entry's name here, unlike in classFigures.
    summaryRow(u"Top student"_s, top.is_null() ? CsvCell(u"N/A"_s) : jsonCell(top));
    return csv;
}

QString classRankingFileName(const QDateTime& now, const QString& className, const QString& term,
                             const QString& session) {
    // The session passes through exportSessionPart alone, without the further name rule that the
    // student file applies to it.
    return exportTimestamp(now) + u"-ranking_"_s + exportNamePart(className) + u'_' + exportNamePart(term) + u'_' +
           exportSessionPart(session) + u".csv"_s;
}

}  // namespace zorvi
