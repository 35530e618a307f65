// What the update and all-fees tabs compute from loaded records: the change set an update sends, the delete
// question, the latest-record order with the summary built on it, the two CSV exports and their file names.

#include <QtTest>

#include "shells/staff/data/finance/fee_exports.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "tests/shells/staff/data/staff_record_checks.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// A null name, date or creation time leaves that field unset, which is how the tests build
// incomplete records. Class, term and session are the same for every record. The name is read as
// UTF-8 because one test uses "émile"; the other texts are plain ASCII.
FeeRecord feeFixture(qint64 id, qint64 student, const char* name, const char* date, const char* created, double balance,
                     double paid, double termTotal = 60000, const char* status = "Partially Paid") {
    FeeRecord r;
    r.id = id;
    r.studentId = student;
    if (name) {
        r.studentName = QString::fromUtf8(name);
    }
    r.className = u"JS1"_s;
    r.term = u"First Term"_s;
    r.session = u"2024/2025"_s;
    r.termTotal = termTotal;
    r.newBalance = balance;
    r.amountPaid = paid;
    if (date) {
        r.paymentDate = QString::fromLatin1(date);
    }
    if (created) {
        r.createdAt = QString::fromLatin1(created);
    }
    r.status = QString::fromLatin1(status);
    return r;
}

// The record the update tab loaded: 20000 paid on 3 October 2024 at 14:30:15 by cash for school fees.
FeeRecord loadedFee() {
    FeeRecord r = feeFixture(57, 12, "Ada", "2024-10-03", nullptr, 30000, 20000);
    r.paymentTime = u"14:30:15"_s;
    r.paymentMethod = u"Cash"_s;
    r.paymentPurpose = u"School Fees"_s;
    return r;
}

// No file and an empty text become the same value, so a row that expects an empty QByteArray
// checks that no export was made. A real export is never empty, since it starts with its header.
QByteArray csvText(const std::optional<CsvWriter>& csv) {
    return csv ? csv->toUtf8() : QByteArray();
}

}  // namespace

// Lets a list of records be a test data column for both CSV tests; the macro needs global scope.
Q_DECLARE_METATYPE(QList<zorvi::FeeRecord>)

class TstFeeExports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changes_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("purpose");
        // The expected body is kept as text and compared with the dumped JSON, so the order of the
        // keys and the number format, 25000.0 and not 25000, are checked too.
        QTest::addColumn<QByteArray>("expected");
        const QDate day(2024, 10, 3);
        // The record holds 14:30:15 but the form has only hours and minutes. 14:30 becomes
        // "14:30:00", differs from the stored time and is sent. The amount is compared as a
        // number, so "20000.00" is no change from 20000.
        QTest::newRow("nothing changed but the dropped seconds")
            << u"20000.00"_s << day << QTime(14, 30) << u"Cash"_s << u"School Fees"_s
            << QByteArray(R"({"payment_time":"14:30:00"})");
        // The purpose is trimmed from " PTA " to "PTA", and the time 9:05 is padded to "09:05:00".
        QTest::newRow("every field") << u"25000"_s << QDate(2024, 10, 4) << QTime(9, 5) << u"POS"_s << u" PTA "_s
                                     << QByteArray(R"({"amount_paid":25000.0,"payment_date":"2024-10-04",)"
                                                   R"("payment_time":"09:05:00","payment_method":"POS",)"
                                                   R"("payment_purpose":"PTA"})");
        // A blank purpose is a change from "School Fees" and goes out as an empty string, while an
        // empty method is simply left out.
        QTest::newRow("cleared purpose sent, no method not sent")
            << u"20000"_s << day << QTime(14, 30) << QString() << u"  "_s
            << QByteArray(R"({"payment_time":"14:30:00","payment_purpose":""})");
        QTest::newRow("zero sent, unreadable not") << u"0"_s << day << QTime(14, 30) << u"Cash"_s << u"School Fees"_s
                                                   << QByteArray(R"({"amount_paid":0.0,"payment_time":"14:30:00"})");
        // "1.2.3" is not a number, so the amount is left out of the body. It must not turn into 0,
        // which the row above shows is a value that does get sent.
        QTest::newRow("unreadable amount") << u"1.2.3"_s << day << QTime(14, 30) << u"Cash"_s << u"School Fees"_s
                                           << QByteArray(R"({"payment_time":"14:30:00"})");
    }
    void changes() {
        QFETCH(QString, amount);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, method);
        QFETCH(QString, purpose);
        QFETCH(QByteArray, expected);
        const Json sent = feeChanges(loadedFee(), {amount, date, time, method, purpose});
        QCOMPARE(QByteArray::fromStdString(sent.dump()), expected);
    }

    // A date and time is sent back as its date; with zero seconds and nothing else changed nothing is sent.
    void recordDatesAndTimes() {
        FeeRecord r = loadedFee();
        // Stored and sent dates are compared as text. The day is the same, but
        // "2024-10-03T00:00:00" is not "2024-10-03", so the short form is sent.
        r.paymentDate = u"2024-10-03T00:00:00"_s;
        r.paymentTime = u"14:30:00"_s;
        QCOMPARE(feeRecordDate(r), QDate(2024, 10, 3));
        const Json sent =
            feeChanges(r, {u"20000"_s, *feeRecordDate(r), *feeClockTime(r.paymentTime), u"Cash"_s, u"School Fees"_s});
        QCOMPARE(QByteArray::fromStdString(sent.dump()), QByteArray(R"({"payment_date":"2024-10-03"})"));
        // With the date stored in its short form as well, every field matches and the change set
        // is empty.
        r.paymentDate = u"2024-10-03"_s;
        QVERIFY(feeChanges(r, {u"20000"_s, QDate(2024, 10, 3), QTime(14, 30), u"Cash"_s, u"School Fees"_s}).empty());
        // Hours and minutes may have a single digit. Text without a colon, such as "14", and a
        // missing time give no value.
        QCOMPARE(feeClockTime(u"7:5"_s), QTime(7, 5));
        QCOMPARE(feeClockTime(u"noon"_s), std::nullopt);
        QCOMPARE(feeClockTime(u"14"_s), std::nullopt);
        QCOMPARE(feeClockTime(std::nullopt), std::nullopt);
    }

    void deleteQuestion() {
        QCOMPARE(feeDeleteQuestion(loadedFee()), u"#57 · ₦20,000.00 · School Fees"_s);
        FeeRecord noPurpose = loadedFee();
        // Without a purpose the last part of the question falls back to the record's status.
        noPurpose.paymentPurpose.reset();
        QCOMPARE(feeDeleteQuestion(noPurpose), u"#57 · ₦20,000.00 · Partially Paid"_s);
    }

    // The dated record is a student's latest; equal dates go by creation time; a balance of 0 counts nowhere.
    void latestRecordsMakeTheSummary() {
        // Record 1 has the latest creation time of all but no payment date, so it still sorts
        // last. Records 3 and 4 share a date, and the later creation time, 10:00 against 08:00,
        // puts 4 first.
        const QList<FeeRecord> records{feeFixture(1, 5, "Bo", nullptr, "2025-02-01T09:00:00", -200, 0),
                                       feeFixture(2, 5, "Bo", "2025-01-10", "2025-01-10T09:00:00", 5000, 1000),
                                       feeFixture(3, 6, "Cy", "2025-01-12", "2025-01-12T08:00:00", -300, 500),
                                       feeFixture(4, 6, "Cy", "2025-01-12", "2025-01-12T10:00:00", 0, 2500),
                                       feeFixture(5, 7, "Di", "2025-01-11", nullptr, -750, 100)};
        QList<qint64> order;
        for (const FeeRecord& r : feesLatestFirst(records)) {
            order.append(r.id);
        }
        QCOMPARE(order, (QList<qint64>{4, 3, 5, 2, 1}));
        // Each student's latest record gives the balance: 5000 owed by student 5, 0 for student 6,
        // and -750 for student 7, counted as 750 in credit. The older -200 and -300 are ignored.
        // Payments are added over all records: 0 + 1000 + 500 + 2500 + 100 = 4100. The count is
        // the five records.
        QCOMPARE(summarizeFees(records, u"All"_s), (FeeSummary{5000, 4100, 750, 5, false}));
        // Under a status filter the money figures stay as they were, but the count is 3, as many
        // as there are students, and the flag is set.
        QCOMPARE(summarizeFees(records, u"Unpaid"_s), (FeeSummary{5000, 4100, 750, 3, true}));
        QCOMPARE(summarizeFees({}, u"All"_s), (FeeSummary{}));
    }

    void listTexts() {
        FeeRecord r = loadedFee();
        QCOMPARE(feeTileDetail(r), u"First Term 2024/2025 · 2024-10-03 · School Fees · paid ₦20,000.00"_s);
        QCOMPARE(feeBalanceText(r).text, u"₦30,000.00"_s);
        // A negative balance is shown as a credit without its minus sign.
        r.newBalance = -1234567.5;
        QCOMPARE(feeBalanceText(r).text, u"Credit ₦1,234,567.50"_s);
        // Negative zero must read as plain zero, with neither "Credit" nor a minus sign.
        r.newBalance = -0.0;
        QCOMPARE(feeBalanceText(r).text, u"₦0.00"_s);
        // Parts with nothing to say, here a zero payment, a missing date and an empty purpose,
        // drop out of the line together with their separators. The missing name is replaced by the
        // student's id.
        r.amountPaid = 0;
        r.paymentDate.reset();
        r.paymentPurpose = u""_s;
        r.studentName.reset();
        QCOMPARE(feeTileDetail(r), u"First Term 2024/2025"_s);
        QCOMPARE(feeStudentLabel(r), u"Student #12"_s);
    }

    void transactionsCsv_data() {
        QTest::addColumn<QList<FeeRecord>>("records");
        QTest::addColumn<QByteArray>("expected");
        // The three leading bytes are the UTF-8 byte order mark, which spreadsheet programs use to
        // recognise the encoding. The hex escape ends because "s" is not a hex digit; a first
        // column starting with a to f would be read into the escape.
        const QByteArray header =
            "\xEF\xBB\xBFstudent_id,student_name,class_name,term,session,payment_date,"
            "payment_time,amount_paid,payment_method,payment_purpose,status\n";
        // The comma and the quotes in this name force the field into quotes, with each inner quote
        // doubled.
        FeeRecord quoted = feeFixture(1, 8, "Ngozi \"Jr\", Okafor", "2025-01-10", nullptr, 0, 15000);
        quoted.paymentTime = u"09:05:00"_s;
        quoted.paymentMethod = u"Cash"_s;
        // A missing class leaves its column empty, while a missing name is written as "Student
        // #9".
        FeeRecord unnamed = feeFixture(2, 9, nullptr, "2025-01-11", nullptr, 0, 250.5);
        unnamed.className.reset();
        // The third record is the newest but paid nothing, so it gets no row. The other two come
        // newest first, and 250.5 is written as 250.50.
        QTest::newRow("newest first, quotes and commas, no name")
            << QList<FeeRecord>{quoted, unnamed, feeFixture(3, 10, "Zero", "2025-01-12", nullptr, 0, 0)}
            << header +
                   "9,Student #9,,First Term,2024/2025,2025-01-11,,250.50,,,Partially Paid\n"
                   "8,\"Ngozi \"\"Jr\"\", Okafor\",JS1,First Term,2024/2025,2025-01-10,09:05:00,15000.00,Cash,,"
                   "Partially Paid\n";
        // When no record has a payment, the result is no file at all, not a file with only the
        // header.
        QTest::newRow("nothing paid: no file")
            << QList<FeeRecord>{feeFixture(3, 10, "Zero", nullptr, nullptr, 0, 0)} << QByteArray();
    }
    void transactionsCsv() {
        QFETCH(QList<FeeRecord>, records);
        QFETCH(QByteArray, expected);
        QCOMPARE(csvText(feeTransactionsCsv(records)), expected);
    }

    void summaryCsv_data() {
        QTest::addColumn<QList<FeeRecord>>("records");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray header =
            "\xEF\xBB\xBFstudent_id,student_name,class_name,term,session,term_total,total_paid,balance,status\n";
        // Student 20 has two records: the payments add up to 1000 + 2000 = 3000, while term total,
        // balance and status come from the later one. "bola" and "Bola" are equal without regard
        // to case, so the id puts 3 before 4. The term total of -5 is written as 0.00. Students
        // who paid nothing keep their row, unlike in the transactions export.
        QTest::newRow("one row per student, by name then id")
            << QList<FeeRecord>{feeFixture(1, 20, "émile", "2025-01-10", nullptr, 500, 1000, 60000),
                                feeFixture(2, 20, "émile", "2025-01-12", nullptr, -200, 2000, 65000, "Overpaid"),
                                feeFixture(3, 4, "Bola", nullptr, nullptr, 60000, 0, -5, "Unpaid"),
                                feeFixture(4, 3, "bola", nullptr, nullptr, 100, 0)}
            << header +
                   "3,bola,JS1,First Term,2024/2025,60000.00,0.00,100.00,Partially Paid\n"
                   "4,Bola,JS1,First Term,2024/2025,0.00,0.00,60000.00,Unpaid\n"
                   "20,émile,JS1,First Term,2024/2025,65000.00,3000.00,-200.00,Overpaid\n";
        QTest::newRow("no records: no file") << QList<FeeRecord>{} << QByteArray();
    }
    void summaryCsv() {
        QFETCH(QList<FeeRecord>, records);
        QFETCH(QByteArray, expected);
        QCOMPARE(csvText(feeStudentSummaryCsv(records)), expected);
    }

    void fileNameSuffix_data() {
        QTest::addColumn<std::optional<QString>>("className");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("suffix");
        // Spaces become underscores, "All" becomes "all_statuses", and the slash of the session
        // becomes a hyphen.
        QTest::newRow("the example") << std::optional(u"Primary 1"_s) << u"All"_s << u"First Term"_s << u"2024/2025"_s
                                     << u"Primary_1_all_statuses_First_Term_2024-2025"_s;
        // No class is written as "all_classes", and a chosen status keeps its capitals.
        QTest::newRow("no class, a status") << std::optional<QString>() << u"Partially Paid"_s << u"Second Term"_s
                                            << u"2024/2025"_s << u"all_classes_Partially_Paid_Second_Term_2024-2025"_s;
        // A slash in the class becomes an underscore, not the hyphen it becomes in a session. In
        // the session the backslash and the colon are replaced but the space stays, so "2024\2025:
        // B" ends as "2024_2025_ B".
        QTest::newRow("a session holding reserved characters")
            << std::optional(u"JSS 1/A"_s) << u"All"_s << u"Third Term"_s << u"2024\\2025: B"_s
            << u"JSS_1_A_all_statuses_Third_Term_2024_2025_ B"_s;
    }
    void fileNameSuffix() {
        QFETCH(std::optional<QString>, className);
        QFETCH(QString, status);
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(QString, suffix);
        QCOMPARE(feeExportSuffix(className, status, term, session), suffix);
    }
};

QTEST_MAIN(TstFeeExports)
#include "tst_fee_exports.moc"
