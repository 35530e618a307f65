// Reading the staff records from reply objects: the reference models, the attendance, communication and
// broadcast records, the gate QR records and the clock rule, with the values that must fail the parse.

#include <QtTest>

#include "shells/staff/data/attendance/attendance_record.h"
#include "shells/staff/data/messaging/broadcast_records.h"
#include "shells/staff/data/messaging/communication_entry.h"
#include "shells/staff/data/qr/qr_records.h"
#include "shells/staff/data/staff_json.h"
#include "shells/staff/data/staff_models.h"
#include "tests/shells/staff/data/staff_record_checks.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

using zorvi::test::failureOf;
using zorvi::test::parse;

namespace {

using OptionalText = std::optional<QString>;
// Typed as the optional itself, not as std::nullopt, because a table cell is stored under its
// argument's own type and QtTest stops the run when that differs from the type named in addColumn.
const OptionalText kNone = std::nullopt;

}  // namespace

// QtTest runs the private slots one after another; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The class has no fields, so no slot depends
// on what another left behind.
class TstStaffRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The value column holds raw JSON: text needs its own quotes inside the literal, while 30600,
    // true and null stand bare. That lets one table mix JSON types. kNone means that no clock
    // comes back, which is a different result from midnight.
    void clock_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("H:MM") << QByteArray(R"("8:05")") << OptionalText(u"08:05:00"_s);
        // Everything after the seconds is cut, not applied: the fraction .123 does not round and
        // the offset +01 does not shift the hour.
        QTest::newRow("rest ignored") << QByteArray(R"("08:30:15.123+01")") << OptionalText(u"08:30:15"_s);
        QTest::newRow("date-less time with blanks") << QByteArray(R"("  7:45:09  ")") << OptionalText(u"07:45:09"_s);
        QTest::newRow("past midnight kept") << QByteArray(R"("25:00")") << OptionalText(u"25:00:00"_s);
        QTest::newRow("duration") << QByteArray(R"("PT8H30M")") << OptionalText(u"08:30:00"_s);
        // A duration without any parts counts as zero and gives midnight, whereas blank text
        // further down gives no clock.
        QTest::newRow("empty duration") << QByteArray(R"("PT")") << OptionalText(u"00:00:00"_s);
        QTest::newRow("fractional seconds round half up") << QByteArray(R"("PT1.5S")") << OptionalText(u"00:00:02"_s);
        // A bare number is a count of seconds: 30600 is 8 x 3600 + 30 x 60, hence 08:30:00.
        QTest::newRow("number of seconds") << QByteArray("30600") << OptionalText(u"08:30:00"_s);
        QTest::newRow("seconds as text") << QByteArray(R"("30600")") << OptionalText(u"08:30:00"_s);
        // Rounding comes before the split into hours, minutes and seconds: 59.5 becomes 60 and
        // carries into the minutes, so the result is 00:01:00 and not 00:00:60.
        QTest::newRow("real seconds round") << QByteArray("59.5") << OptionalText(u"00:01:00"_s);
        // 90000 seconds are 25 x 3600. The hours run on past 24, as they do for the text 25:00, so
        // the result must not be taken for a time of day without a check.
        QTest::newRow("hours not wrapped") << QByteArray("90000") << OptionalText(u"25:00:00"_s);
        // Minutes need two digits while hours may have one: 8:05 is read and 8:5 is not.
        // Three-digit hours are refused too, although the value 25 is accepted.
        QTest::newRow("one-digit minutes") << QByteArray(R"("8:5")") << kNone;
        QTest::newRow("three-digit hours") << QByteArray(R"("123:45")") << kNone;
        QTest::newRow("blank") << QByteArray(R"("   ")") << kNone;
        QTest::newRow("null") << QByteArray("null") << kNone;
        QTest::newRow("words") << QByteArray(R"("noon")") << kNone;
        QTest::newRow("boolean") << QByteArray("true") << kNone;
        QTest::newRow("negative seconds") << QByteArray("-30") << kNone;
        QTest::newRow("not a number") << QByteArray(R"("NaN")") << kNone;
        // Twenty nines are about 10^20, beyond the 9.2 x 10^18 a signed 64-bit integer holds. The
        // count has to be refused, since a wrapped or clamped one would come out as a believable
        // time.
        QTest::newRow("overflowing duration") << QByteArray(R"("PT99999999999999999999H")") << kNone;
    }
    void clock() {
        QFETCH(QByteArray, value);
        QFETCH(OptionalText, expected);
        QCOMPARE(asClock(parse(value)), expected);
    }

    void classStudent_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptionalText>("admission");
        QTest::addColumn<QString>("className");
        QTest::newRow("every field") << QByteArray(R"({"id": 7, "name": "Ada", "admission_number": "ZA/001",
                                                    "class_name": "JS1"})")
                                     << qint64(7) << u"Ada"_s << OptionalText(u"ZA/001"_s) << u"JS1"_s;
        // A numeric id with a fraction is cut, not rounded, so 7.9 gives 7. The missing keys fall
        // back by field: the name and class become empty text, the admission number stays unset.
        QTest::newRow("only the id, a fraction")
            << QByteArray(R"({"id": 7.9})") << qint64(7) << QString() << kNone << QString();
        // A null name reads like a missing one, and a number where text is expected is taken as
        // its text, so 42 becomes "42".
        QTest::newRow("nulls and numbers") << QByteArray(R"({"id": 1, "name": null, "admission_number": 42,
                                                        "class_name": null})")
                                           << qint64(1) << QString() << OptionalText(u"42"_s) << QString();
    }
    void classStudent() {
        QFETCH(QByteArray, json);
        const ClassStudent s = ClassStudent::fromJson(parse(json));
        // QTEST fetches the named column itself and compares it with the first argument, which is
        // why the expectations have no QFETCH of their own.
        QTEST(s.id, "id");
        QTEST(s.name, "name");
        QTEST(s.admissionNumber, "admission");
        QTEST(s.className, "className");
    }

    void subjectTeachers() {
        const Subject s = Subject::fromJson(parse(R"({"id": 4, "subject_name": "Music",
                                                       "staff_ids": [3, "3", "x", 4.7, null, "12", true]})"));
        QCOMPARE(s.id, 4);
        QCOMPARE(s.subjectName, u"Music"_s);
        // Traced through the list: 3 is kept, "3" is the same id again and adds nothing, "x", null
        // and true are skipped, 4.7 is cut to 4 and "12" is read as 12. Text is accepted here,
        // though not for the subject's own id.
        QCOMPARE(s.teacherIds, (QList<qint64>{3, 4, 12}));
        QVERIFY(s.isTaughtBy(12));
        QVERIFY(!s.isTaughtBy(5));
        // A lone value where the list belongs gives no teachers; it is neither wrapped into a list
        // nor a reason to fail the subject.
        QVERIFY(Subject::fromJson(parse(R"({"id": 4, "staff_ids": "3"})")).teacherIds.isEmpty());
    }

    void classTeacherAndSignature() {
        // A class without a staff_id is valid and reads as 0, so 0 means that no teacher is set. A
        // staff_id that is present but is text fails the parse, as the table below shows.
        QCOMPARE(MyClassTeacher::fromJson(parse(R"({"class_name": "SS1"})")), (MyClassTeacher{u"SS1"_s, 0}));
        QCOMPARE(MyClassTeacher::fromJson(parse(R"({"class_name": "SS1", "staff_id": 5.5, "full_name": "K"})")),
                 (MyClassTeacher{u"SS1"_s, 5}));
        // Only the JSON value true counts as a signature. The text "true" and the number 1 both
        // read as no signature and raise nothing.
        QVERIFY(SignatureStatus::fromJson(parse(R"({"has_signature": true, "user_id": 3})")).hasSignature);
        QVERIFY(!SignatureStatus::fromJson(parse(R"({"has_signature": "true"})")).hasSignature);
        QVERIFY(!SignatureStatus::fromJson(parse(R"({"has_signature": 1})")).hasSignature);
    }

    // Every record that needs a numeric id refuses the object; the message names what could not be read.
    void requiredFieldsFailTheParse_data() {
        // The parse happens while the table is being filled: failureOf takes the record type as a
        // template argument, which a column cannot carry, so the row stores just the resulting
        // message.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("what");
        QTest::newRow("student without id") << failureOf<ClassStudent>(R"({"name": "A"})") << u"a student"_s;
        QTest::newRow("student id as text") << failureOf<ClassStudent>(R"({"id": "7"})") << u"a student"_s;
        QTest::newRow("subject id null") << failureOf<Subject>(R"({"id": null, "staff_ids": [1]})") << u"a subject"_s;
        QTest::newRow("class teacher staff id as text")
            << failureOf<MyClassTeacher>(R"({"class_name": "SS1", "staff_id": "5"})") << u"a class-teacher row"_s;
        QTest::newRow("attendance without id")
            << failureOf<AttendanceRecord>(R"({"student_id": 3})") << u"an attendance record"_s;
        QTest::newRow("attendance student id as text")
            << failureOf<AttendanceRecord>(R"({"id": 1, "student_id": "3"})") << u"an attendance record"_s;
        QTest::newRow("note without id") << failureOf<CommunicationEntry>(R"({"teacher_name": "T"})")
                                         << u"a communication note"_s;
        QTest::newRow("note with a text student id")
            << failureOf<CommunicationEntry>(R"({"id": 1, "student_id": "3"})") << u"a communication note"_s;
    }
    void requiredFieldsFailTheParse() {
        QFETCH(QString, failure);
        QFETCH(QString, what);
        QCOMPARE(failure, u"The server sent %1 that could not be read."_s.arg(what));
    }

    void attendanceRecord() {
        // The id 3.2 is cut to 3, the null name becomes empty text and 7:45 is padded to 07:45:00.
        // The text "later" is no clock, and it leaves the check-out unset without failing the
        // record. The term and the two checked_in_by keys have no effect on the result.
        const AttendanceRecord r = AttendanceRecord::fromJson(parse(R"({
            "id": 11, "student_id": 3.2, "student_name": null, "class_name": "JS1", "attendance_date": "2026-03-02",
            "status": "present", "check_in_time": "7:45", "check_out_time": "later", "term": 2,
            "checked_in_by": "x", "checked_in_by_name": 5})"));
        QCOMPARE(r, (AttendanceRecord{11, 3, QString(), u"JS1"_s, u"2026-03-02"_s, u"present"_s, u"07:45:00"_s,
                                      std::nullopt}));
    }

    void communicationEntry() {
        // A null student_id is accepted, while text there fails the parse above. A null assignment
        // stays unset, but the empty assignment of the second note is kept as empty text, so the
        // two cases remain distinct.
        QCOMPARE(CommunicationEntry::fromJson(parse(R"({"id": 2, "student_id": null, "teacher_name": "Musa",
                                                        "assignment": null, "teacher_comment": "Good work"})")),
                 (CommunicationEntry{2, u"Musa"_s, std::nullopt, u"Good work"_s, QString()}));
        QCOMPARE(CommunicationEntry::fromJson(
                     parse(R"({"id": 2, "student_id": 9, "assignment": "", "created_at": "2026-03-02T10:00:00Z"})")),
                 (CommunicationEntry{2, QString(), u""_s, std::nullopt, u"2026-03-02T10:00:00Z"_s}));
    }

    void broadcastResult_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("success");
        QTest::addColumn<qint64>("sent");  // -1: none
        QTest::newRow("success true") << QByteArray(R"({"success": true, "sent": 4.9})") << true << qint64(4);
        // Success may come from the status instead of the flag, whatever its capitals. The count
        // is stricter: "4" as text gives no count, while 4.9 as a number in the row above gives 4.
        QTest::newRow("completed in capitals")
            << QByteArray(R"({"status": "COMPLETED", "sent": "4"})") << true << qint64(-1);
        QTest::newRow("status success") << QByteArray(R"({"status": "Success"})") << true << qint64(-1);
        QTest::newRow("success as text") << QByteArray(R"({"success": "true", "sent": null})") << false << qint64(-1);
        QTest::newRow("queued") << QByteArray(R"({"status": "queued"})") << false << qint64(-1);
    }
    void broadcastResult() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, sent);
        const BroadcastResult r = BroadcastResult::fromJson(parse(json));
        QTEST(r.success, "success");
        // The column uses -1 for a missing count, which keeps a reply without a count apart from
        // one that reports 0 sent.
        QCOMPARE(r.sent, sent < 0 ? std::nullopt : std::optional<qint64>(sent));
    }

    void broadcastResultKeepsIdsAndMessage() {
        const BroadcastResult r = BroadcastResult::fromJson(
            parse(R"({"success": true, "broadcast_id": 31, "recipients": 120, "sent": 118, "message": "Sent."})"));
        QCOMPARE(r, (BroadcastResult{true, 31, 120, 118, u"Sent."_s}));
    }

    void sizeLabel_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("one kilobyte") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("half rounds up") << qint64(1536) << u"2 KB"_s;
        // The unit is chosen from the byte count before rounding: 1048575 is still below 1048576,
        // and divided by 1024 it rounds to 1024, hence 1024 KB and not 1.0 MB.
        QTest::newRow("just under a megabyte") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("one megabyte") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("megabytes, one decimal") << qint64(5 * 1048576 + 524288) << u"5.5 MB"_s;
    }
    void sizeLabel() {
        QFETCH(qint64, size);
        QTEST((PickedBroadcastFile{u"/tmp/a"_s, u"a"_s, size}.sizeLabel()), "label");
    }

    void qrInteger_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("number") << QByteArray("12") << qint64(12);
        QTest::newRow("real truncates") << QByteArray("12.7") << qint64(12);
        QTest::newRow("text") << QByteArray(R"("12")") << qint64(12);
        QTest::newRow("signed text") << QByteArray(R"("-3")") << qint64(-3);
        // Text has to be a plain integer from end to end, so "12.7" and " 12" give 0 although the
        // number 12.7 gives 12. A count that cannot be read falls to 0 and does not fail the
        // record.
        QTest::newRow("real as text") << QByteArray(R"("12.7")") << qint64(0);
        QTest::newRow("padded text") << QByteArray(R"(" 12")") << qint64(0);
        QTest::newRow("too large text") << QByteArray(R"("99999999999999999999")") << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(0);
    }
    void qrInteger() {
        QFETCH(QByteArray, value);
        // The rule for counts is tested through the sent field of one result. The value is joined
        // in as raw JSON, so each row keeps its own type.
        QTEST(QrResendResult::fromJson(parse("{\"sent\": " + value + "}")).sent, "count");
    }

    void qrStatusResponse() {
        const QrStatusResponse r = QrStatusResponse::fromJson(parse(R"({"success": true,
            "statistics": {"total_generated": 40, "sent_count": "30", "pending_count": 6, "failed_count": 4,
                           "pending_failed_deliveries": null},
            "class_breakdown": [{"class_name": "JS1", "total_students": 20, "has_qr": 18}, 5, "JS2",
                                {"class_name": "", "total_students": "x"}, {"class_name": 7}]})"));
        QCOMPARE(r.statistics, (QrStatistics{40, 30, 6, 4, 0}));
        // The entries 5 and "JS2" are no objects and are skipped. An empty class name turns into
        // Unknown, the number 7 into its text, and the unreadable total "x" into 0.
        QCOMPARE(r.classBreakdown, (QList<QrClassCoverage>{{u"JS1"_s, 20, 18}, {u"Unknown"_s, 0, 0}, {u"7"_s, 0, 0}}));

        // A missing section and one of the wrong shape end alike, in zero counts and no classes,
        // with nothing raised.
        for (const QByteArray& json : {QByteArray("{}"), QByteArray(R"({"statistics": [1, 2], "class_breakdown":
                                                                           {"class_name": "JS1"}})")}) {
            const QrStatusResponse empty = QrStatusResponse::fromJson(parse(json));
            QCOMPARE(empty.statistics, QrStatistics{});
            QVERIFY(empty.classBreakdown.isEmpty());
        }
    }

    void qrGenerateResult() {
        const QrGenerateResult r = QrGenerateResult::fromJson(parse(R"({"generated": 2, "sent": 1, "failed": "1",
            "message": null, "results": [
                {"student_id": 3, "student_name": "Ada", "class_name": "JS1", "qr_generated": true, "sent": true,
                 "error": ""},
                {"student_id": "x", "qr_generated": 1, "sent": "true", "error": "No parent"},
                {"student_id": null}]})"));
        QCOMPARE(r.generated, 2);
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.message, QString());
        // The id "x" reads as 0 but a null id stays unset. The 1 and the "true" are not the JSON
        // value true, so both flags are false. An empty error text counts as no error, and missing
        // names become Unknown.
        QCOMPARE(r.results, (QList<QrGenerateStudentEntry>{
                                {3, u"Ada"_s, u"JS1"_s, true, true, std::nullopt},
                                {0, u"Unknown"_s, u"Unknown"_s, false, false, u"No parent"_s},
                                {std::nullopt, u"Unknown"_s, u"Unknown"_s, false, false, std::nullopt}}));
    }

    void qrSmallResults() {
        QCOMPARE(QrRetryResult::fromJson(parse(R"({"sent": 2, "failed": 1, "skipped_no_parent": "3"})")),
                 (QrRetryResult{2, 1, 3}));
        QCOMPARE(QrClearResult::fromJson(parse(R"({"cleared": 4, "message": "Cleared 4."})")),
                 (QrClearResult{4, u"Cleared 4."_s}));
        QCOMPARE(QrDeleteResult::fromJson(parse(R"({"message": 5})")).message, u"5"_s);
        // The failed count is absent from this reply and reads as 0, which is the middle value
        // expected.
        QCOMPARE(QrResendResult::fromJson(parse(R"({"sent": 1, "skipped": 2})")), (QrResendResult{1, 0, 2}));
    }

    void qrFailedDelivery_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("parentId");
        QTest::newRow("parent missing") << QByteArray("{}") << std::optional<qint64>();
        QTest::newRow("parent null") << QByteArray(R"({"parent_id": null})") << std::optional<qint64>();
        QTest::newRow("parent as text") << QByteArray(R"({"parent_id": "9"})") << std::optional<qint64>(9);
        // A parent_id that is present but unreadable gives 0, whereas a missing or null one gives
        // no id; code that tests for a parent therefore sees the two differently.
        QTest::newRow("parent unreadable") << QByteArray(R"({"parent_id": "nine"})") << std::optional<qint64>(0);
    }
    void qrFailedDelivery() {
        QFETCH(QByteArray, json);
        const QrFailedDelivery d = QrFailedDelivery::fromJson(parse(json));
        QTEST(d.parentId, "parentId");
        // No row supplies these fields, so the fallbacks hold for each of them. The time of
        // failure has no placeholder and stays empty, and the optional fields stay unset.
        QCOMPARE(d.studentName, u"Unknown"_s);
        QCOMPARE(d.failureReason, u"Unknown error"_s);
        QCOMPARE(d.failedAt, QString());
        QVERIFY(!d.parentName && !d.parentPhone && !d.lastRetryAt);
    }

    void qrStudentStatus() {
        // Empty texts are treated field by field: an empty sent_at becomes unset, while an empty
        // sent_status becomes "pending".
        QCOMPARE(QrStudentStatus::fromJson(parse(R"({"id": 5, "student_id": 42, "student_name": "Ada",
            "class_name": "JS1", "generated_at": "2026-03-01 09:00", "sent_at": "", "sent_status": "",
            "retry_count": 2, "failed_status": "No device"})")),
                 (QrStudentStatus{5, 42, u"Ada"_s, u"JS1"_s, u"2026-03-01 09:00"_s, std::nullopt, u"pending"_s, 2,
                                  u"No device"_s}));
    }
};

// Starts the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp and its meta-object code has to be
// compiled along with it.
QTEST_GUILESS_MAIN(TstStaffRecords)
#include "tst_staff_records.moc"
