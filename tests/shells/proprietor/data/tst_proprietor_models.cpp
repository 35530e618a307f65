// The proprietor report readers over reply fragments: the reading rules, defaults for missing and mistyped keys,
// list elements of the wrong kind, short dates and the document audiences.

#include <QtTest>

#include "core/format/json_fields.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::proprietor;

namespace {

// Feeds JSON fragments to the proprietor readers and compares the records that come out. The basic
// rules for text, whole numbers and reals are tested first on single values, and the later tests
// show the same rules at work inside dashboards, lists, payments and documents. These readers are
// lenient: a missing or mistyped key gives a default, and a list element of the wrong kind is
// skipped, so no test here expects an exception. Every fragment passes through this one parsing
// helper, and no state is kept between tests.
Json parsedFragment(const char* text) {
    return Json::parse(text);
}

}  // namespace

class TstProprietorModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One value through every rule: its text, optional text, integer and real.
    void readingRules_data() {
        // Four results are expected for each value because the rules differ on purpose: a text may
        // be a valid real and yet no integer, and an empty text is a text but not an optional one.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("optionalText");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        // A null byte array stands for a key that is not there, while the next row holds the JSON
        // word null. Both must read the same through every rule.
        QTest::newRow("missing") << QByteArray() << u""_s << std::optional<QString>() << qint64(0) << 0.0;
        QTest::newRow("null") << "null"_ba << u""_s << std::optional<QString>() << qint64(0) << 0.0;
        QTest::newRow("integer") << "5"_ba << u"5"_s << std::optional<QString>(u"5"_s) << qint64(5) << 5.0;
        // The text form follows the JSON number, so 5.0 is not shortened to 5, although the
        // integer rule reads both as 5.
        QTest::newRow("whole real keeps its point")
            << "5.0"_ba << u"5.0"_s << std::optional<QString>(u"5.0"_s) << qint64(5) << 5.0;
        QTest::newRow("real truncates toward zero")
            << "12.9"_ba << u"12.9"_s << std::optional<QString>(u"12.9"_s) << qint64(12) << 12.9;
        // Truncation goes toward zero, giving -2; rounding down would give -3.
        QTest::newRow("negative real") << "-2.5"_ba << u"-2.5"_s << std::optional<QString>(u"-2.5"_s) << qint64(-2)
                                       << -2.5;
        QTest::newRow("text of a whole number")
            << "\"12\""_ba << u"12"_s << std::optional<QString>(u"12"_s) << qint64(12) << 12.0;
        // A JSON number 12.0 would be cut to 12, but the same digits as text must be a plain whole
        // number to count as an integer, so this gives 0. The real rule accepts it.
        QTest::newRow("text of a real is no integer")
            << "\"12.0\""_ba << u"12.0"_s << std::optional<QString>(u"12.0"_s) << qint64(0) << 12.0;
        // The real rule drops the grouping commas, so "1,200.50" is 1200.5. The integer rule does
        // not, and even "1,250" gives 0 there.
        QTest::newRow("grouped text: real only")
            << "\"1,200.50\""_ba << u"1,200.50"_s << std::optional<QString>(u"1,200.50"_s) << qint64(0) << 1200.5;
        QTest::newRow("grouped whole text")
            << "\"1,250\""_ba << u"1,250"_s << std::optional<QString>(u"1,250"_s) << qint64(0) << 1250.0;
        QTest::newRow("words") << "\"abc\""_ba << u"abc"_s << std::optional<QString>(u"abc"_s) << qint64(0) << 0.0;
        QTest::newRow("empty text") << "\"\""_ba << u""_s << std::optional<QString>() << qint64(0) << 0.0;
        // A boolean becomes its JSON word as text but is no number: true reads 0, not 1. A list
        // likewise gives its JSON text and zeros.
        QTest::newRow("boolean") << "true"_ba << u"true"_s << std::optional<QString>(u"true"_s) << qint64(0) << 0.0;
        QTest::newRow("list") << "[1]"_ba << u"[1]"_s << std::optional<QString>(u"[1]"_s) << qint64(0) << 0.0;
    }
    void readingRules() {
        QFETCH(QByteArray, value);
        // Tests for null rather than emptiness, since null is what marks the missing key in the
        // table.
        const std::optional<Json> json =
            value.isNull() ? std::nullopt : std::optional<Json>(parsedFragment(value.constData()));
        // The pointer refers into the optional above, which must therefore live until the last
        // reader has run. The readers take a null pointer as a missing key.
        const Json* in = json ? &*json : nullptr;
        QTEST(readText(in), "text");
        QTEST(readOptionalText(in), "optionalText");
        QTEST(integerOrZero(in), "integer");
        QTEST(readReal(in), "real");
    }

    // A text that starts with a four-digit year, month and day is cut to those ten characters;
    // anything else is returned unchanged. "09/01/2025" also has ten characters, and "25-01-09"
    // also has dashes, so neither the length nor the dashes alone decide.
    void shortDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("ISO time stamp") << u"2025-03-07T09:15:00Z"_s << u"2025-03-07"_s;
        QTest::newRow("date and clock") << u"2025-01-09 10:00:00"_s << u"2025-01-09"_s;
        QTest::newRow("date alone") << u"2025-01-09"_s << u"2025-01-09"_s;
        QTest::newRow("day first stays") << u"09/01/2025"_s << u"09/01/2025"_s;
        QTest::newRow("short year stays") << u"25-01-09"_s << u"25-01-09"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void shortDates() {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QCOMPARE(shortDate(text), date);
    }

    void emptyDashboardHasDefaults() {
        const ProprietorDashboard dashboard = ProprietorDashboard::fromJson(Json::object());
        // Ties the reader's fallback values to the defaults of the record itself, so changing one
        // without the other fails here.
        QCOMPARE(dashboard, ProprietorDashboard());
        QVERIFY(!dashboard.lastAnnouncement);
        QVERIFY(dashboard.attention.isEmpty());
    }

    void dashboardFromReply() {
        // The fragment mixes good and bad values to show each field's rule: "400" is read as 400,
        // 30.7 is cut to 30, "x" and null become 0. The grouped "2,000,000" works only because fee
        // amounts are read as reals; an integer field would give 0.
        const ProprietorDashboard d = ProprietorDashboard::fromJson(parsedFragment(R"({
            "success": true, "term": "Second Term", "session": "2024/2025",
            "attendance": {"total_students": 450, "marked": "400", "present": 350, "late": 30.7, "absent": "x"},
            "fees": {"expected": "2,000,000", "collected": 1250.5, "outstanding": null, "collected_percent": 33.5},
            "enrolment": {"total": 450}, "staff": 12,
            "attention": [{"kind": "chronic_absence", "label": "3 students", "detail": null}, 4, "x",
                          {"kind": "other"}],
            "last_announcement": {"title": "Sports", "created_at": "2025-03-07T09:15:00Z"}})"));
        QCOMPARE(d.term, u"Second Term"_s);
        QCOMPARE(d.session, u"2024/2025"_s);
        QCOMPARE(d.attendance, (AttendanceSnapshot{450, 400, 350, 30, 0}));
        QCOMPARE(d.fees, (FeeSnapshot{2000000, 1250.5, 0, 33.5}));
        QCOMPARE(d.enrolmentTotal, 450);
        QCOMPARE(d.staffTotal, 0);  // "staff" is no object: its keys read as missing
        // The 4 and the "x" are skipped and the two objects keep their order. A null detail and a
        // missing label both become empty text, so an incomplete item is still shown instead of
        // being dropped.
        QCOMPARE(d.attention,
                 (QList<AttentionItem>{{u"chronic_absence"_s, u"3 students"_s, u""_s}, {u"other"_s, u""_s, u""_s}}));
        // The time is cut off while reading, so the record already holds the short date.
        QCOMPARE(d.lastAnnouncement, std::optional<LastAnnouncement>(LastAnnouncement{u"Sports"_s, u"2025-03-07"_s}));
    }

    // Only an object counts as an announcement. An empty object is still one, with empty title and
    // date, so the screen data can tell "none" from "one without details".
    void lastAnnouncement_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("present");
        QTest::newRow("null") << R"({"last_announcement": null})"_ba << false;
        QTest::newRow("text") << R"({"last_announcement": "Sports"})"_ba << false;
        QTest::newRow("empty object: empty title and date") << R"({"last_announcement": {}})"_ba << true;
    }
    void lastAnnouncement() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, present);
        const ProprietorDashboard d = ProprietorDashboard::fromJson(parsedFragment(reply.constData()));
        QCOMPARE(d.lastAnnouncement.has_value(), present);
        // Dereferencing an empty optional is undefined. The comparison above leaves the function
        // when it fails, so at this point present truly says whether there is a value.
        if (present) {
            QCOMPARE(*d.lastAnnouncement, LastAnnouncement());
        }
    }

    // Lists keep the server's order and skip what is not an object; a list that is something else is empty.
    void listsSkipWrongElements_data() {
        // A single object in place of the list is not treated as a list of one; it gives no
        // classes, just like null.
        QTest::addColumn<QByteArray>("byClass");
        QTest::addColumn<QStringList>("classes");
        QTest::newRow("number, text and one object")
            << R"([1, "JS1", {"class_name": "JS2", "percent": "70"}])"_ba << QStringList{u"JS2"_s};
        QTest::newRow("order kept") << R"([{"class_name": "SS1"}, {"class_name": "JS1"}])"_ba
                                    << QStringList{u"SS1"_s, u"JS1"_s};
        QTest::newRow("an object") << R"({"class_name": "JS1"})"_ba << QStringList();
        QTest::newRow("null") << "null"_ba << QStringList();
    }
    void listsSkipWrongElements() {
        QFETCH(QByteArray, byClass);
        QFETCH(QStringList, classes);
        Json reply = Json::object();
        // The fees and attendance readers both use the key by_class, so one reply serves both and
        // proves that they follow the same list rule.
        reply["by_class"] = parsedFragment(byClass.constData());
        QStringList feeClasses;
        for (const ClassCollection& c : FeesSummary::fromJson(reply).byClass) {
            feeClasses.append(c.className);
        }
        QStringList attendanceClasses;
        for (const ClassAttendance& c : AttendanceSummary::fromJson(reply).byClass) {
            attendanceClasses.append(c.className);
        }
        QCOMPARE(feeClasses, classes);
        QCOMPARE(attendanceClasses, classes);
    }

    void enrolmentPeople() {
        // Three joiners cover the date and admission number cases: filled, null or empty. An id
        // sent as the text "7" is read as 7.
        const EnrolmentData data = EnrolmentData::fromJson(parsedFragment(R"({
            "new_joiners": [
                {"id": "7", "name": "Ada", "class_name": "JS1", "admission_number": "ZA/1",
                 "created_at": "2025-02-01T08:00:00Z", "updated_at": "2025-05-05"},
                {"id": 8, "admission_number": "", "created_at": null, "updated_at": "2025-01-09 10:00:00"},
                {"id": 9, "admission_number": null, "created_at": "", "updated_at": "2025-01-09"}],
            "leavers": [{"id": 10}],
            "by_class": [{"class_name": "JS1", "count": "1,250"}]})"));
        QCOMPARE(data.newJoiners.size(), 3);
        // created_at wins over the later updated_at and is shortened to its date.
        QCOMPARE(data.newJoiners[0], (EnrolmentPerson{7, u"Ada"_s, u"JS1"_s, u"ZA/1"_s, u"2025-02-01"_s}));
        // The fallback date applies to a null or missing "created_at" only, not to an empty one.
        QCOMPARE(data.newJoiners[1].date, u"2025-01-09"_s);
        // An empty admission number and a null one, two checks below, both become no value, so
        // callers have a single case to test for.
        QCOMPARE(data.newJoiners[1].admissionNumber, std::optional<QString>());
        QCOMPARE(data.newJoiners[2].date, u""_s);
        QCOMPARE(data.newJoiners[2].admissionNumber, std::optional<QString>());
        // A leaver with nothing but an id is kept, with empty texts and no admission number.
        QCOMPARE(data.leavers, (QList<EnrolmentPerson>{{10, {}, {}, std::nullopt, {}}}));
        // The count is a whole number, so the grouped text "1,250" reads 0, while the same text in
        // an amount would read 1250.
        QCOMPARE(data.byClass, (QList<ClassCount>{{u"JS1"_s, 0}}));
    }

    void recentPayments() {
        // The amount is a real, so "1,250.50" becomes 1250.5. The day-first date has no year in
        // front and stays as sent, while the time stamp of the second payment is cut to its date.
        // An empty method means no method.
        const FeesSummary fees = FeesSummary::fromJson(parsedFragment(R"({
            "recent_payments": [
                {"id": 1, "student_name": "Ada", "amount_paid": "1,250.50", "payment_date": "09/01/2025",
                 "payment_method": "", "payment_purpose": "Fees"},
                {"id": 2, "payment_date": "2025-01-09T10:00:00Z", "payment_method": "Cash"}]})"));
        QCOMPARE(fees.recentPayments.size(), 2);
        QCOMPARE(fees.recentPayments[0].amountPaid, 1250.5);
        QCOMPARE(fees.recentPayments[0].paymentDate, u"09/01/2025"_s);
        QCOMPARE(fees.recentPayments[0].paymentMethod, std::optional<QString>());
        QCOMPARE(fees.recentPayments[0].paymentPurpose, std::optional<QString>(u"Fees"_s));
        QCOMPARE(fees.recentPayments[1].paymentDate, u"2025-01-09"_s);
        QCOMPARE(fees.recentPayments[1].paymentMethod, std::optional<QString>(u"Cash"_s));
    }

    // The keys are read from "data" when it is an object, else from the reply itself.
    void classPerformance_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("students");
        QTest::addColumn<QStringList>("ranking");
        // Both levels carry total_students, 5 outside and 30 inside, so 30 proves that the inner
        // object is used. The 3 in the ranking is skipped without disturbing the order of the
        // names.
        QTest::newRow("under data") << R"({"success": true, "total_students": 5, "data": {"total_students": 30,
                  "ranking": [{"rank": 1, "student_name": "Ada"}, 3, {"rank": "2", "student_name": "Bola"}]}})"_ba
                                    << qint64(30) << QStringList{u"Ada"_s, u"Bola"_s};
        QTest::newRow("top level") << R"({"success": true, "total_students": 30, "ranking": []})"_ba << qint64(30)
                                   << QStringList();
        // A list under data does not hide the outer keys: the reader falls back to the reply and
        // still finds 30.
        QTest::newRow("data not an object")
            << R"({"data": [1], "total_students": 30})"_ba << qint64(30) << QStringList();
    }
    void classPerformance() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, students);
        QFETCH(QStringList, ranking);
        const ClassPerformance performance = ClassPerformance::fromJson(parsedFragment(reply.constData()));
        QCOMPARE(performance.totalStudents, students);
        QStringList names;
        for (const ClassRankingRow& row : performance.ranking) {
            names.append(row.studentName);
        }
        QCOMPARE(names, ranking);
    }

    void documentAudiences_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("documents");
        // The audiences come in the order of the reply, staff before public. This needs a JSON
        // type that keeps the order of its keys; one that sorts them would put public first. The
        // audience is taken from the key, as the public documents have no folder. An empty
        // audience adds nothing, and the name 5 becomes text.
        QTest::newRow("audiences in order")
            << R"({"audiences": {"staff": [{"name": "Policy.pdf", "folder": "staff"}], "reports": [],
                  "public": [{"name": "A.pdf"}, "x", {"name": 5}]}})"_ba
            << QStringList{u"staff/Policy.pdf"_s, u"public/A.pdf"_s, u"public/5"_s};
        QTest::newRow("audiences not an object") << R"({"audiences": [{"name": "A.pdf"}]})"_ba << QStringList();
        QTest::newRow("no audiences") << R"({})"_ba << QStringList();
    }
    void documentAudiences() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, documents);
        QStringList read;
        for (const ProprietorDocument& d : ProprietorDocument::listFrom(parsedFragment(reply.constData()))) {
            read.append(d.audience + u'/' + d.name);
        }
        QCOMPARE(read, documents);
    }

    void statements() {
        // The size sent as text becomes the number 2048, the formatted size is kept as sent, and
        // the null element is skipped.
        const QList<StatementItem> items = StatementItem::listFrom(parsedFragment(R"({
            "statements": [{"name": "fees.pdf", "kind": "fees", "size": "2048", "size_formatted": "2.0 KB"}, null]})"));
        QCOMPARE(items, (QList<StatementItem>{{u"fees.pdf"_s, u"fees"_s, 2048, u"2.0 KB"_s}}));
    }
};

// The readers need no window system, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TstProprietorModels)
#include "tst_proprietor_models.moc"
