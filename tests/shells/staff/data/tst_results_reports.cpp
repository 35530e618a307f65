// The results workspace's reports worked out from server replies: the student report and class ranking CSVs
// (cells, order, quoting, UTF-8 after the byte-order mark) and their file names, and the class analysis's
// figures, grade distribution and subject bests from a small class.

#include <QtTest>

#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/results/results_analysis.h"
#include "shells/staff/data/results/results_exports.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// Each call builds its reply afresh from literal JSON, so a test can leave out a member or give it
// the wrong type without touching what another test reads.
Json parse(const char* text) {
    return Json::parse(text);
}

// The file's text after the byte-order mark, which must be there.
QString fileText(const CsvWriter& csv) {
    // QVERIFY cannot stand in a function that returns a value, because it leaves with a bare
    // return. A missing mark therefore comes back as a marker text, which makes the caller's
    // comparison fail with a readable reason.
    const QByteArray bytes = csv.toUtf8();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return u"<no byte-order mark>"_s;
    }
    return QString::fromUtf8(bytes.mid(3));
}

// The components are listed out of order on purpose: exam has order 2 and ca1 has order 1, so the
// report's columns must come out as ca1, exam. The disabled project gets no column and adds
// nothing to a total, which leaves 40 + 60 = 100 possible marks.
AssessmentProfile caAndExamOnly() {
    return AssessmentProfile::fromServer(parse(R"({"components":[
        {"slot":"exam","label":"Exam","max":60,"order":2},
        {"slot":"ca1","label":"CA1","max":40,"order":1},
        {"slot":"project","label":"Project","max":10,"order":3,"enabled":false}]})"));
}

// The id must stay 17, the number the figures are asked for, since the report's rows take their id
// from here and their position from those figures.
const StudentReportSubject kAda{17, u"Ada Obi"_s, u"JSS 1A"_s, u"First Term"_s, u"2025/2026"_s};

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The class has no fields, so a test depends on nothing an earlier one left behind.
class TstResultsReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void studentReportFile() {
        // Four elements go in and three come out: the bare string is dropped, while the object
        // without a subject name stays and still counts in the average.
        const QList<Json> subjects = studentResultSubjects(parse(R"({"success":true,"results":[
            {"subject":"Maths","ca1":30,"exam":45.5,"final_score":75.5},
            "not a subject",
            {"subject":"English, Lang","ca1":20,"final_score":"61"},
            {"ca1":null,"exam":12,"final_score":12}]})"));
        QCOMPARE(subjects.size(), 3);
        const StudentReportFigures figures = zorvi::studentReportFigures(17, subjects, parse(R"({"success":true,"data":{
            "ranking":[{"student_id":3,"rank":1},{"student_id":"17"},{"student_id":9}],
            "class_average":58.125,"highest_average":"80"}})"));
        // The student's entry carries its id as text and has no rank, so the position comes from
        // its place in the list: index 1 gives 2.
        QCOMPARE(figures.position, std::optional<qint64>(2));
        QCOMPARE(figures.rankingSize, 3);
        QCOMPARE(figures.classAverage, std::optional<double>(58.125));
        QCOMPARE(figures.highest, std::nullopt);  // numeric text is not a number here
        // No "average_score" for the student: the subjects' numeric final scores over all three subjects.
        QCOMPARE(figures.studentAverage, (75.5 + 0 + 12) / 3);

        // Component cells keep the server's number (45.5) and stay blank when null or absent,
        // while final scores and averages get two decimals: 87.5 / 3 becomes 29.17. The text "61"
        // is not taken as a number, so that subject shows 0.00 and grade F. The summary rows fill
        // all eleven columns too, with their figure under final_score.
        QCOMPARE(fileText(studentReportCsv(kAda, subjects, figures, caAndExamOnly())),
                 u"student_id,student_name,class_name,term,session,subject,ca1,exam,final_score,grade,remark\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,Maths,30,45.5,75.50,B,Upper Credit\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,\"English, Lang\",20,,0.00,F,Fail\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,,,12,12.00,F,Fail\n"
                 "\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,Student average,,,29.17,,\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,Class average,,,58.13,,\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,Highest in class,,,N/A,,\n"
                 "17,Ada Obi,JSS 1A,First Term,2025/2026,Position,,,2 of 3,,\n"_s);
    }

    void reportFigures_data() {
        QTest::addColumn<QString>("subjects");
        QTest::addColumn<QString>("classBody");  // empty: the class request failed
        QTest::addColumn<QString>("position");
        QTest::addColumn<double>("average");
        // The id 17.9 is matched as 17, and without a rank the third place counts. An empty
        // subject list must give an average of 0 rather than a division by zero.
        QTest::newRow("third without rank")
            << u"[]"_s << uR"({"ranking":[{"student_id":1},{"student_id":2},{"student_id":17.9}]})"_s << u"3 of 3"_s
            << 0.0;
        // The server's rank is used as it is, even when it exceeds the size of the list, and its
        // average of 66.5 is preferred to the 10 worked out from the subjects.
        QTest::newRow("own average wins")
            << uR"([{"final_score":10}])"_s << uR"({"ranking":[{"student_id":17,"rank":4,"average_score":66.5}]})"_s
            << u"4 of 1"_s << 66.5;
        // A subject without a final score still counts in the divisor: (70 + 80 + 0) / 3 = 50. A
        // student who is not in the ranking has no position.
        QTest::newRow("70, 80 and none") << uR"([{"final_score":70},{"final_score":80},{"subject":"Art"}])"_s
                                         << uR"({"ranking":[{"student_id":2}]})"_s << u"N/A"_s << 50.0;
        QTest::newRow("class request failed") << uR"([{"final_score":70}])"_s << QString() << u"N/A"_s << 70.0;
    }
    void reportFigures() {
        QFETCH(QString, subjects);
        QFETCH(QString, classBody);
        QFETCH(QString, position);
        QFETCH(double, average);
        QList<Json> list;
        for (const Json& s : Json::parse(subjects.toStdString())) {
            list.append(s);
        }
        const std::optional<Json> body =
            classBody.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(classBody.toStdString()));
        const StudentReportFigures figures = zorvi::studentReportFigures(17, list, body);
        // Position and list size are joined so that one column checks both. Without a position the
        // size is not compared.
        const QString shown =
            figures.position ? QString::number(*figures.position) + u" of "_s + QString::number(figures.rankingSize)
                             : u"N/A"_s;
        QCOMPARE(shown, position);
        QCOMPARE(figures.studentAverage, average);
        if (classBody.isEmpty()) {
            QCOMPARE(figures.classAverage, std::nullopt);
        }
    }

    void studentReportNonLatinName() {
        const StudentReportSubject who{5, u"Chidínma Ọ̀kọ́"_s, u"SS 2"_s, u"First Term"_s, u"2025/2026"_s};
        // No subjects and default figures are passed, so the name has to reach the file through
        // the summary rows. The raw bytes are searched, which catches letters lost in the
        // encoding.
        const QByteArray bytes = studentReportCsv(who, {}, {}, defaultAssessmentProfile()).toUtf8();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains(u"Chidínma Ọ̀kọ́"_s.toUtf8()));
    }

    // Outside the session, each character other than a plain letter or digit becomes one
    // underscore and runs are not merged, so the comma and blank in "Y, Z" give two. A slash in
    // the session becomes a dash instead, as in 2025-2026.
    void exportFileNames_data() {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("studentFile");
        QTest::addColumn<QString>("rankingFile");
        QTest::newRow("slashes") << u"Ada Obi"_s << u"JSS 1/A"_s << u"2025/2026"_s
                                 << u"20260302140309-Ada_Obi_JSS_1_A_First_Term_2025-2026.csv"_s
                                 << u"20260302140309-ranking_JSS_1_A_First_Term_2025-2026.csv"_s;
        QTest::newRow("apostrophe and comma")
            << u"X'Y, Z"_s << u"SS1"_s << u"2025/2026"_s << u"20260302140309-X_Y__Z_SS1_First_Term_2025-2026.csv"_s
            << u"20260302140309-ranking_SS1_First_Term_2025-2026.csv"_s;
        QTest::newRow("non-Latin class") << u"Ada"_s << u"Clássé Ünö"_s << u"2025/2026"_s
                                         << u"20260302140309-Ada_Cl_ss___n__First_Term_2025-2026.csv"_s
                                         << u"20260302140309-ranking_Cl_ss___n__First_Term_2025-2026.csv"_s;
        // The server's session picks no folder and no reserved character reaches the name; blanks stay in the
        // ranking's name, whose session keeps its own letters.
        QTest::newRow("unsafe session") << u"Ada"_s << u"SS1"_s << u"..\\2025:26 <a>"_s
                                        << u"20260302140309-Ada_SS1_First_Term____2025_26__a_.csv"_s
                                        << u"20260302140309-ranking_SS1_First_Term_.._2025_26 _a_.csv"_s;
    }
    void exportFileNames() {
        QFETCH(QString, student);
        QFETCH(QString, className);
        QFETCH(QString, session);
        QFETCH(QString, studentFile);
        QFETCH(QString, rankingFile);
        // Month, day, minute and second are single digits, so a stamp without zero padding would
        // not match.
        const QDateTime at(QDate(2026, 3, 2), QTime(14, 3, 9));
        QCOMPARE(studentReportFileName(at, {1, student, className, u"First Term"_s, session}), studentFile);
        QCOMPARE(classRankingFileName(at, className, u"First Term"_s, session), rankingFile);
    }

    void rankingFile() {
        const Json reply = parse(R"({"success":true,"data":{"ranking":[
            {"rank":2.0,"student_id":4,"student_name":"Obi, \u0022Ada\u0022","num_subjects":9,"total_score":412,
             "average_score":68.666},
            {"student_id":"7","student_name":"Ngozi","total_score":"300","average_score":"72.5"},
            {"student_id":8,"student_name":"Tunde","num_subjects":8,"average_score":55,"grade":"C+","remark":"Good"}],
            "class_average":65.5,"highest_average":"90","highest_student":"Ngozi"}})");
        const std::optional<CsvWriter> csv =
            classRankingCsv(reply, u"JSS 1/Á"_s, u"First Term"_s, u"2025/2026"_s, defaultAssessmentProfile());
        QVERIFY(csv);
        // A rank of 2.0 prints as 2, and entries without one take their place, so 2 appears twice.
        // An id given as text is accepted, but a total or average given as text counts as 0.00,
        // hence Ngozi's F. Grade and remark are worked out from the average only where the server
        // sent none: 68.67 gives C, while Tunde keeps C+.
        QCOMPARE(fileText(*csv),
                 u"rank,student_id,student_name,class_name,term,session,num_subjects,total_score,average_score,grade,"
                 u"remark\n"
                 "2,4,\"Obi, \"\"Ada\"\"\",JSS 1/Á,First Term,2025/2026,9,412.00,68.67,C,Credit\n"
                 "2,7,Ngozi,JSS 1/Á,First Term,2025/2026,,0.00,0.00,F,Fail\n"
                 "3,8,Tunde,JSS 1/Á,First Term,2025/2026,8,0.00,55.00,C+,Good\n"
                 "\n"
                 "Class average,,,JSS 1/Á,First Term,2025/2026,,,65.50,,\n"
                 "Highest in class,,,JSS 1/Á,First Term,2025/2026,,,N/A,,\n"
                 "Lowest in class,,,JSS 1/Á,First Term,2025/2026,,,N/A,,\n"
                 "Top student,,,JSS 1/Á,First Term,2025/2026,,,Ngozi,,\n"_s);
    }

    // Server texts a spreadsheet would run are written as text; numbers, negative ones too, as they are.
    void reportsKeepFormulasOut() {
        // The type decides, not the look: student_id is the number -4 and stays bare, while
        // num_subjects is the text "-2" and gets an apostrophe in front.
        Json entry{{"rank", 1},           {"student_id", -4}, {"num_subjects", "-2"}, {"total_score", -12.5},
                   {"average_score", -1}, {"grade", "@A"},    {"remark", "+Good"}};
        entry["student_name"] = "=HYPERLINK(\"http://x\",\"Ada\")";
        const Json ranking{{"ranking", Json::array({entry})}, {"class_average", -0.5}, {"highest_student", "-Bisi"}};
        const std::optional<CsvWriter> csv =
            classRankingCsv(ranking, u"SS1"_s, u"First Term"_s, u"2025/2026"_s, defaultAssessmentProfile());
        QVERIFY(csv);
        // Section 1 is the first row under the header. The apostrophe goes in before the CSV
        // quoting, so it sits inside the outer quotes.
        QCOMPARE(
            fileText(*csv).section(u'\n', 1, 1),
            u"1,-4,\"'=HYPERLINK(\"\"http://x\"\",\"\"Ada\"\")\",SS1,First Term,2025/2026,'-2,-12.50,-1.00,'@A,'+Good"_s);
        // The single entry is followed by a blank line, which puts the class average in section 3
        // and the top student in section 6.
        QCOMPARE(fileText(*csv).section(u'\n', 3, 3), u"Class average,,,SS1,First Term,2025/2026,,,-0.50,,"_s);
        QCOMPARE(fileText(*csv).section(u'\n', 6, 6), u"Top student,,,SS1,First Term,2025/2026,,,'-Bisi,,"_s);

        const QList<Json> subjects = studentResultSubjects(
            parse(R"({"results":[{"subject":"-Maths","ca1":-2,"exam":"=1+1","final_score":-3}]})"));
        const StudentReportSubject who{17, u"@Ada"_s, u"JSS 1A"_s, u"First Term"_s, u"2025/2026"_s};
        QCOMPARE(fileText(studentReportCsv(who, subjects, {}, caAndExamOnly())).section(u'\n', 1, 1),
                 u"17,'@Ada,JSS 1A,First Term,2025/2026,'-Maths,-2,'=1+1,-3.00,F,Fail"_s);
    }

    void rankingWithoutEntriesWritesNothing_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty") << uR"({"success":true,"ranking":[]})"_s;
        // An object in place of the list counts as no entries, even though it has a member.
        QTest::newRow("not a list") << uR"({"success":true,"data":{"ranking":{"a":1}}})"_s;
        QTest::newRow("absent") << uR"({"success":true})"_s;
    }
    void rankingWithoutEntriesWritesNothing() {
        QFETCH(QString, reply);
        // The result is an empty optional rather than a file with only a header, so callers must
        // check it before writing.
        QVERIFY(!classRankingCsv(Json::parse(reply.toStdString()), u"SS1"_s, u"First Term"_s, u"2025/2026"_s,
                                 defaultAssessmentProfile()));
    }

    // The analysis reads numeric text as numbers and fills what the server left out.
    void classFiguresFromEntries_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("figures");  // average|highest|lowest|top
        QTest::newRow("server's own") << uR"({"ranking":[{"average_score":50,"student_name":"A"}],
            "class_average":61.25,"highest_average":"88","lowest_average":40,"highest_student":"Bisi"})"_s
                                      << u"61.25|88|40|Bisi"_s;
        // Entries without a readable average are skipped, not counted as 0: (72.5 + 50) / 2 =
        // 61.25, and the lowest is 50.
        QTest::newRow("from the entries") << uR"({"ranking":[{"average_score":"72.5","student_name":"Chi"},
            {"average_score":50},{"average_score":"n/a"},{"student_name":"Dayo"}]})"_s
                                          << u"61.25|72.5|50|Chi"_s;
        QTest::newRow("nothing readable") << uR"({"ranking":[{"average_score":"x"},{}]})"_s << u"-|-|-|-"_s;
    }
    void classFiguresFromEntries() {
        QFETCH(QString, body);
        QFETCH(QString, figures);
        const Json parsed = Json::parse(body.toStdString());
        const ClassFigures got = classFigures(parsed, rankingEntries(parsed));
        const auto text = [](const std::optional<double>& v) { return v ? QString::number(*v) : u"-"_s; };
        QCOMPARE(
            QStringList({text(got.classAverage), text(got.highest), text(got.lowest), got.topStudent.value_or(u"-"_s)})
                .join(u'|'),
            figures);
    }

    void gradeDistributionKeys() {
        const Json body = parse(R"({"ranking":[{"grade":"b+"},{"average_score":85},{"grade":"  "},{"grade":"A"},
            {"average_score":"72.5"},{"grade":"a"},{"average_score":10}]})");
        QList<QString> shown;
        for (const GradeCount& count : gradeDistribution(rankingEntries(body), defaultAssessmentProfile())) {
            shown << count.grade + u':' + QString::number(count.count);
        }
        // Given grades keep their case, so "a" and "A" are counted apart. A:2 is the given "A"
        // plus the average of 85, and a blank grade with no average falls under "?". The order is
        // by character code: "?", then capitals, then small letters.
        QCOMPARE(shown, (QList<QString>{u"?:1"_s, u"A:2"_s, u"B:1"_s, u"F:1"_s, u"a:1"_s, u"b+:1"_s}));
    }

    void ranks() {
        const Json body = parse(R"({"ranking":[{"rank":1},{"rank":1},{"rank":3},{}]})");
        const QList<Json> entries = rankingEntries(body);
        QList<qint64> got;
        for (int i = 0; i < entries.size(); ++i) {
            got << rankOf(entries[i], i);
        }
        // Equal ranks from the server are kept, and the entry without one gets its index plus one:
        // 3 + 1 = 4.
        QCOMPARE(got, (QList<qint64>{1, 1, 3, 4}));
    }

    void subjectBests() {
        const AssessmentProfile profile = caAndExamOnly();  // ca1 + exam count, project does not
        const QHash<qint64, QString> names{{1, u"Ada"_s}, {2, u"Bola"_s}};
        // The project score comes last in the arguments because most rows leave it out; mind the
        // order when adding rows.
        const auto row = [](qint64 id, double ca1, double exam, double project = 0) {
            ResultRow r;
            r.studentId = id;
            r.ca1 = ca1;
            r.project = project;
            r.exam = exam;
            return r;
        };
        // A tie, listed in row order; an unnamed student; a row with only a disabled component counts 0.
        const std::optional<SubjectBest> tie = subjectBest(
            u"Maths"_s, {row(3, 10, 8.25), row(2, 0, 0, 9), row(1, 18.25, 0), row(9, 18, 0.25)}, profile, names);
        QVERIFY(tie);
        QCOMPARE(tie->toppers, (QStringList{u"Student 3"_s, u"Ada"_s, u"Student 9"_s}));
        QCOMPARE(tie->bestTotal, 18.25);
        // Bola's total is 0 because only the disabled project was filled, so that row is left out
        // of the count and the average: 54.75 / 3 = 18.25, where four rows would give less.
        // Quarters are exact in binary, so the three totals tie exactly.
        QCOMPARE(tie->scored, 3);
        QCOMPARE(tie->average, 18.25);
        QVERIFY(!subjectBest(u"Art"_s, {row(1, 0, 0, 5)}, profile, names));
        QCOMPARE(possibleTotal(profile), 100.0);
        // A profile whose only component has a maximum of 0 still gives 100 as the possible total.
        QCOMPARE(possibleTotal(AssessmentProfile::fromServer(parse(R"({"components":[{"slot":"ca1","max":0}]})"))),
                 100.0);
    }

    void performancePath() {
        // The path and the query encode a blank differently, as %20 and as a plus sign. The slash
        // in the class name must become %2F, or it would split the name into two path segments.
        QCOMPARE(classPerformancePath(u"JSS 1/A"_s, u"First Term"_s, u"2025/2026"_s),
                 u"/results/class/JSS%201%2FA/performance?term=First+Term&session=2025%2F2026"_s);
    }
};

// This main creates a QCoreApplication, so the tests run without a display; a test that needs GUI
// classes would need a different main.
QTEST_GUILESS_MAIN(TstResultsReports)
#include "tst_results_reports.moc"
