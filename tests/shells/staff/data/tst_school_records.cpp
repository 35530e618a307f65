// School records, without a screen: the readers, checks and class choices the record forms use, the CSV of the
// exports, and the request layer over the fake backend through the real client (request shapes, the lists' keys,
// the writes' fallbacks, uploads and their row reports, templates and the time bound of loads).

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/data/records/records_export.h"
#include "shells/staff/data/records/school_records_api.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Runs table-driven Qt Test cases over the records data layer: a slot ending in _data fills a
// table, and the slot it is named after then runs once per row, fetching the cells by column name.
// The earlier tests call plain functions directly. The request tests each build their own
// RecordsRig, so scripted replies and recorded requests do not carry over from one row to the
// next. There a reply is registered by method and path before the call starts, QCoro::waitFor runs
// the event loop until the task ends, and the test then compares the result and the recorded
// request with the row.
Json recordsJson(const char* text) {
    return Json::parse(text);
}

// An empty body becomes a null Json instead of being parsed, because parsing an empty text is an
// error and would end the test with an exception.
Json recordsBodyOf(const RecordedRequest& request) {
    return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
}

// The request layer over a fake backend, a test clock and folders of the test.
struct RecordsRig {
    // Members are destroyed in reverse order, so the api goes first, then its client, and the
    // backend goes last, after the objects that talk to it. Keep the backend first when adding
    // members.
    FakeBackend backend;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<SchoolRecordsApi> api;

    // The backend starts before the client is built because the client is given the backend's
    // address. The handler and the token reader are passed default-constructed, so these tests
    // supply no token of their own.
    RecordsRig() {
        backend.start();
        client =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        api = std::make_unique<SchoolRecordsApi>(client, clock, folders);
    }
    // Replies still held are let go before the members are destroyed, so a test that stops early
    // at a failed check does not leave a request waiting on the backend.
    ~RecordsRig() { backend.releaseHeld(); }
};

using RecordsAct = std::function<QCoro::Task<RecordResult<QString>>(const SchoolRecordsApi&)>;
using RecordsList = std::function<QCoro::Task<RecordResult<RecordRows>>(const SchoolRecordsApi&)>;

}  // namespace

// The calls themselves are cells of the test tables, so their types must be known to Qt's
// meta-type system. The macro specializes a Qt template and therefore has to stand at global
// scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(RecordsAct)
Q_DECLARE_METATYPE(RecordsList)

class TstSchoolRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. Test mode points QStandardPaths at separate
    // locations, so a run does not touch the user's real application files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Readers and checks ----------------------------------------------------------------------------------

    void readers_data() {
        // One value is read in four ways per row: as text with the fallback "fb", as a date, as a
        // whole number and as the active flag.
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<bool>("active");
        // The typed parameters turn 5, 3 or std::nullopt into std::optional<qint64> before they
        // reach the table. Qt Test wants each cell to have exactly its column's type, so streaming
        // a plain int into that column would fail.
        const auto row = [](const char* name, Json value, QString text, QString date, std::optional<qint64> integer,
                            bool active) { QTest::newRow(name) << value << text << date << integer << active; };
        row("null", Json(), u"fb"_s, QString(), std::nullopt, false);
        row("empty text", Json(""), u"fb"_s, QString(), std::nullopt, false);
        // Text made of blanks only counts as missing: the text reader gives the fallback, while
        // the date reader, which takes no fallback, gives an empty string.
        row("three blanks", Json("   "), u"fb"_s, QString(), std::nullopt, false);
        row("number 5", Json(5), u"5"_s, u"5"_s, 5, false);
        row("name with blanks", Json("  Ada Obi "), u"Ada Obi"_s, u"Ada Obi"_s, std::nullopt, false);
        // The date is the first ten characters of the text, while the text reader keeps the whole
        // value, zone included.
        row("date-time with zone", Json("2009-03-07T10:15:00+01:00"), u"2009-03-07T10:15:00+01:00"_s, u"2009-03-07"_s,
            std::nullopt, false);
        // Text shorter than a date is passed through whole by the date reader and not rejected, so
        // a result of recordDate need not be a full date. The same text also reads as the number
        // 2009.
        row("four characters", Json("2009"), u"2009"_s, u"2009"_s, 2009, false);
        // A real number is cut towards zero and not rounded: 3.9 gives 3.
        row("real 3.9", Json(3.9), u"3.9"_s, u"3.9"_s, 3, false);
        row("text 12", Json("12"), u"12"_s, u"12"_s, 12, false);
        // Text has to be a number as a whole. "12a" gives no value, not the 12 it begins with.
        row("text 12a", Json("12a"), u"12a"_s, u"12a"_s, std::nullopt, false);
        row("number 1", Json(1), u"1"_s, u"1"_s, 1, true);
        // A boolean counts for the active flag but not as a number, so the integer is absent here
        // although the record is active.
        row("boolean true", Json(true), u"true"_s, u"true"_s, std::nullopt, true);
        row("text 1", Json("1"), u"1"_s, u"1"_s, 1, true);
        row("text true", Json("true"), u"true"_s, u"true"_s, std::nullopt, true);
        row("number 0", Json(0), u"0"_s, u"0"_s, 0, false);
        row("text 0", Json("0"), u"0"_s, u"0"_s, 0, false);
        // The active flag takes the lower-case text "true" only; "True" and "yes" read as
        // inactive.
        row("text True", Json("True"), u"True"_s, u"True"_s, std::nullopt, false);
        row("text yes", Json("yes"), u"yes"_s, u"yes"_s, std::nullopt, false);
        row("boolean false", Json(false), u"false"_s, u"false"_s, std::nullopt, false);
    }
    void readers() {
        QFETCH(Json, value);
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(bool, active);
        QCOMPARE(recordText(value, u"fb"_s), text);
        QCOMPARE(recordDate(value), date);
        QCOMPARE(recordInt(value), integer);
        QCOMPARE(recordIsActive(value), active);
        // A missing key reads as null.
        QCOMPARE(recordText(recordValue(Json{{"other", value}}, "key"), u"fb"_s), u"fb"_s);
    }

    void checks_data() {
        // The first column names the validator to run, and an empty message means that the value
        // is accepted.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString digits = u"Enter 10 to 13 digits, e.g. 08012345678."_s;
        QTest::newRow("required blank") << u"required"_s << u"   "_s << u"Full name is required."_s;
        QTest::newRow("required none") << u"required"_s << QString() << u"Full name is required."_s;
        // Blanks around a value do not make it invalid, here or in the email row further down.
        QTest::newRow("required given") << u"required"_s << u" Ada "_s << QString();
        QTest::newRow("phone blank") << u"phone"_s << u" "_s << u"Phone number is required."_s;
        // Only digits are counted: without the plus, the space and the hyphens this is
        // 2348030000001, which has 13 digits and so sits at the upper limit.
        QTest::newRow("phone plus, spaces, hyphens") << u"phone"_s << u"+234 803-000-0001"_s << QString();
        QTest::newRow("phone 10 digits") << u"phone"_s << u"0803000000"_s << QString();
        QTest::newRow("phone 13 digits") << u"phone"_s << u"2348030000001"_s << QString();
        // This row and the next sit one step outside the range: 9 and 14 digits are refused, where
        // the rows before them show 10 and 13 accepted.
        QTest::newRow("phone 9 digits") << u"phone"_s << u"080300000"_s << digits;
        QTest::newRow("phone 14 digits") << u"phone"_s << u"23480300000011"_s << digits;
        // Email and date are optional, so an empty value passes, unlike the required and phone
        // checks, which answer emptiness with a message of their own.
        QTest::newRow("email empty") << u"email"_s << QString() << QString();
        QTest::newRow("email good") << u"email"_s << u" ada@school.ng "_s << QString();
        QTest::newRow("email no dot after at") << u"email"_s << u"ada@school"_s << u"Enter a valid email address."_s;
        QTest::newRow("email with a blank")
            << u"email"_s << u"ada obi@school.ng"_s << u"Enter a valid email address."_s;
        QTest::newRow("date empty") << u"date"_s << QString() << QString();
        QTest::newRow("date good") << u"date"_s << u"2010-05-09"_s << QString();
        // Month and day need two digits each; "2010-5-9" is refused although it names a real day.
        QTest::newRow("date short parts") << u"date"_s << u"2010-5-9"_s << u"Use YYYY-MM-DD."_s;
        QTest::newRow("date slashes") << u"date"_s << u"09/05/2010"_s << u"Use YYYY-MM-DD."_s;
    }
    // A validator returns no value when the input is fine and the message otherwise. Names other
    // than the first three go to the date check, so a new kind of check needs its own branch here.
    void checks() {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QString, message);
        std::optional<QString> result;
        if (check == u"required"_s) {
            result = validateRequired(value, u"Full name"_s);
        } else if (check == u"phone"_s) {
            result = validatePhone(value);
        } else if (check == u"email"_s) {
            result = validateEmail(value);
        } else {
            result = validateDate(value);
        }
        // A missing result is turned into an empty string so that it can be compared with the
        // table's empty message.
        QCOMPARE(result.value_or(QString()), message);
    }

    void classChoicesFollowTheLadder_data() {
        QTest::addColumn<Json>("records");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("choices");
        // Known classes come first in ladder order, then the unknown ones, then "No class" for the
        // blank entry. "Primary 2" occurs twice in the records and once in the choices, and it
        // goes before "SS1" although it comes later in the records.
        QTest::newRow("ladder, others, no class")
            << recordsJson(R"([{"class_name":"SS1"},{"class_name":"Primary 2"},{"class_name":"Annex"},
                               {"class_name":""},{"class_name":"Primary 2"}])")
            << u"class_name"_s << QStringList{u"Primary 2"_s, u"SS1"_s, u"Annex"_s, u"No class"_s};
        // "Creche" leads because it is on the ladder, not because of its spelling. The other two
        // follow by character code, where the capital B of "Basement" sorts before the small a of
        // "annex". The empty record and the blank class share one "No class" entry.
        QTest::newRow("others by character codes, missing key is no class")
            << recordsJson(R"([{"student_class":"annex"},{"student_class":"Basement"},{},
                               {"student_class":"Creche"},{"student_class":"  "}])")
            << u"student_class"_s << QStringList{u"Creche"_s, u"Basement"_s, u"annex"_s, u"No class"_s};
        // Without records there are no choices at all, not even "No class".
        QTest::newRow("none") << Json::array() << u"class_name"_s << QStringList();
    }
    void classChoicesFollowTheLadder() {
        QFETCH(Json, records);
        QFETCH(QString, key);
        QFETCH(QStringList, choices);
        // The function takes a QList, so the elements of the Json array are copied into one first.
        const QList<Json> list(records.begin(), records.end());
        QCOMPARE(classChoices(list, key.toStdString()), choices);
        // This pins the length of the ladder; adding or removing a class there means changing this
        // number too.
        QCOMPARE(schoolClasses().size(), 16);
    }

    void roleTitlesAndPickerSearch() {
        // Letter case, spaces, underscores and hyphens make no difference to the accepted role
        // codes. The code is also the failure message, so a failing run names the spelling.
        for (const char* code :
             {"superadmin", "Super Admin", "super_admin", "SUPER-ADMIN", "Super-Admin", "Proprietor"}) {
            QVERIFY2(maySetRoleTitles(QString::fromLatin1(code)), code);
        }
        // The code has to match as a whole: "super admin 2" is refused although it begins with an
        // accepted one, and so is an empty code.
        for (const char* code : {"admin", "principal", "", "super admin 2"}) {
            QVERIFY2(!maySetRoleTitles(QString::fromLatin1(code)), code);
        }
        // A search matches a part of either the name or the detail text, whatever the letter case:
        // "musa" is found in the first, "st-014" and "sciences" in the second. An empty search
        // matches, so an untouched picker shows its options.
        const RecordOption option{7, u"Musa Bello"_s, u"ST-014  •  Sciences"_s, Json::object()};
        QVERIFY(optionMatches(option, QString()));
        QVERIFY(optionMatches(option, u"sciences"_s));
        QVERIFY(optionMatches(option, u"st-014"_s));
        QVERIFY(optionMatches(option, u"musa"_s));
        QVERIFY(!optionMatches(option, u"arts"_s));
    }

    // ---- Export --------------------------------------------------------------------------------------------------

    void csvBytes() {
        const QStringList header{u"id"_s, u"full_name"_s, u"email"_s, u"active_status"_s, u"on_roll"_s};
        // The records are uneven on purpose of the test: email is null in the first and absent in
        // the second, on_roll is absent in the third, and active_status comes as a number and as
        // text.
        const Json records = Json::array(
            {Json{{"id", 1}, {"full_name", "Obi, Ada"}, {"email", nullptr}, {"active_status", 1}, {"on_roll", true}},
             Json{{"id", 2}, {"full_name", "Kemi \"KK\" Alade"}, {"active_status", 0}, {"on_roll", false}},
             Json{{"id", 3}, {"full_name", "=SUM(A1)"}, {"email", "x@y.ng"}, {"active_status", "1"}}});
        QList<QList<Json>> rows;
        for (const Json& record : records) {
            // The header decides which fields are taken and in what order, so every row has as
            // many cells as the header, and a missing field still holds its place.
            rows.append(recordCells(record, header));
        }
        const QByteArray bytes = recordsCsv(header, rows).toUtf8();
        // The export must not begin with a UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // A comma puts the cell in quotes, and quotes inside a cell are doubled. Null and missing
        // values are empty cells, so the third row ends in a comma. A cell starting with an equals
        // sign gets a leading apostrophe, which makes a spreadsheet show it as text instead of
        // running it as a formula.
        QCOMPARE(bytes, QByteArray("id,full_name,email,active_status,on_roll\n"
                                   "1,\"Obi, Ada\",,1,true\n"
                                   "2,\"Kemi \"\"KK\"\" Alade\",,0,false\n"
                                   "3,'=SUM(A1),x@y.ng,1,\n"));
        // The prefix is year, month, day, hour, minute and second, each padded to full width, so
        // second 2 is written 02. Names built this way sort by time.
        QCOMPARE(recordsExportFileName(QDateTime(QDate(2026, 12, 13), QTime(15, 17, 2)), u"staff.csv"_s),
                 u"20261213151702-staff.csv"_s);
    }

    // ---- Request layer -------------------------------------------------------------------------------------------

    void listsTakeTheFirstKeyHoldingAList_data() {
        // A cell holds the call as a RecordsList, so one test body serves all the list methods.
        // The rows wrap their lambdas in that type explicitly, since a bare lambda would not match
        // the column.
        QTest::addColumn<RecordsList>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<int>>("ids");
        const auto active = [](const SchoolRecordsApi& api) { return api.students(); };
        const auto inactive = [](const SchoolRecordsApi& api) { return api.students(true); };
        const auto staff = [](const SchoolRecordsApi& api) { return api.staff(); };
        const auto parents = [](const SchoolRecordsApi& api) { return api.parents(); };
        const auto links = [](const SchoolRecordsApi& api) { return api.links(); };
        const auto dropdown = [](const SchoolRecordsApi& api) { return api.parentsForStudents(); };
        // Both keys hold a list here and "students" wins, so id 9 is not read. Of its five entries
        // the number, the text and the null are dropped, which leaves 1 and 3.
        QTest::newRow("students under students, non-maps dropped in order")
            << RecordsList(active) << u"/admin/students/"_s
            << QByteArray(R"({"success":true,"students":[{"id":1},2,"x",null,{"id":3}],"data":[{"id":9}]})")
            << QList<int>{1, 3};
        QTest::newRow("inactive students: first key missing, second holds the list")
            << RecordsList(inactive) << u"/admin/students/inactive"_s
            << QByteArray(R"({"success":true,"data":[{"id":4}]})") << QList<int>{4};
        // A key counts only if it holds a list: "data" is a map here, so the reader moves on to
        // "staff". The reply also reports success through "status" instead of "success".
        QTest::newRow("staff: data not a list, staff is")
            << RecordsList(staff) << u"/admin/staff/"_s
            << QByteArray(R"({"status":"success","data":{"id":1},"staff":[{"id":5},{"id":6}]})") << QList<int>{5, 6};
        // A successful reply without a list is an empty result, not a failure.
        QTest::newRow("parents: neither key holds a list")
            << RecordsList(parents) << u"/admin/parents/"_s << QByteArray(R"({"success":true,"parents":null})")
            << QList<int>{};
        QTest::newRow("links under data") << RecordsList(links) << u"/admin/parents/links"_s
                                          << QByteArray(R"({"success":true,"data":[{"id":7}]})") << QList<int>{7};
        QTest::newRow("parents dropdown") << RecordsList(dropdown) << u"/admin/students/parents-dropdown"_s
                                          << QByteArray(R"({"success":true,"parents":[{"id":8}]})") << QList<int>{8};
    }
    void listsTakeTheFirstKeyHoldingAList() {
        QFETCH(RecordsList, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QList<int>, ids);
        RecordsRig rig;
        rig.backend.on("GET", path, FakeReply::json(reply));
        const RecordResult<RecordRows> result = QCoro::waitFor(call(*rig.api));
        QVERIFY(result.isOk());
        QList<int> got;
        for (const Json& row : result.data()) {
            got.append(row.at("id").get<int>());
        }
        QCOMPARE(got, ids);
        const QList<RecordedRequest> sent = rig.backend.requests();
        // One call makes one request without a query string; inactive students are chosen by the
        // path alone.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().rawQuery.isEmpty());
    }

    void writesSendTheirShapes_data() {
        QTest::addColumn<RecordsAct>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");  // "" for no body at all
        QTest::addColumn<QString>("fallback");
        // The parameters convert each row's lambda to RecordsAct and its literals to QByteArray,
        // so the cells have the exact types of their columns.
        const auto row = [](const char* name, RecordsAct call, QByteArray method, QString path, QByteArray body,
                            QString fallback) { QTest::newRow(name) << call << method << path << body << fallback; };
        // The lambdas below capture this record by value. They run only after this function has
        // returned, when a reference to it would dangle.
        const Json record{{"full_name", "Ada Obi"}, {"phone_number", "08030000009"}};
        row(
            "create student", [record](const SchoolRecordsApi& a) { return a.createStudent(record); }, "POST",
            u"/admin/students/create"_s, R"({"full_name":"Ada Obi","phone_number":"08030000009"})",
            u"Student created."_s);
        row(
            "update student",
            [](const SchoolRecordsApi& a) {
                return a.updateStudent(12, Json{{"class_name", "JS2"}});
            },
            "PUT", u"/admin/students/update/12"_s, R"({"class_name":"JS2"})", u"Student updated."_s);
        row(
            "deactivate student", [](const SchoolRecordsApi& a) { return a.deactivateStudent(12); }, "POST",
            u"/admin/students/deactivate"_s, R"({"student_id":12})", u"Student deactivated."_s);
        row(
            "promote", [](const SchoolRecordsApi& a) { return a.promote(12, u"JS3"_s); }, "POST",
            u"/admin/students/promote"_s, R"({"student_id":12,"new_class":"JS3"})", u"Student promoted."_s);
        row(
            "assign parent", [](const SchoolRecordsApi& a) { return a.assignParent(3, 12); }, "POST",
            u"/admin/students/assign-parent"_s, R"({"parent_id":3,"student_id":12})", u"Parent assigned."_s);
        row(
            "create staff", [record](const SchoolRecordsApi& a) { return a.createStaff(record); }, "POST",
            u"/admin/staff/create"_s, R"({"full_name":"Ada Obi","phone_number":"08030000009"})", u"Staff created."_s);
        row(
            "update staff",
            [](const SchoolRecordsApi& a) {
                return a.updateStaff(5, Json{{"active_status", 0}});
            },
            "PUT", u"/admin/staff/update/5"_s, R"({"active_status":0})", u"Staff updated."_s);
        // This PUT carries an empty map as its body. That differs from an empty cell in the body
        // column, which stands for no body and no content type.
        row(
            "deactivate staff: PUT with {}", [](const SchoolRecordsApi& a) { return a.deactivateStaff(5); }, "PUT",
            u"/admin/staff/deactivate/5"_s, "{}", u"Staff deactivated."_s);
        row(
            "staff password reset: POST with {}", [](const SchoolRecordsApi& a) { return a.resetStaffPassword(5); },
            "POST", u"/admin/staff/5/reset-password"_s, "{}", u"Password reset."_s);
        row(
            "create parent", [record](const SchoolRecordsApi& a) { return a.createParent(record); }, "POST",
            u"/admin/parents/create"_s, R"({"full_name":"Ada Obi","phone_number":"08030000009"})",
            u"Parent created."_s);
        row(
            "update parent",
            [](const SchoolRecordsApi& a) {
                return a.updateParent(3, Json{{"name", "N"}});
            },
            "PUT", u"/admin/parents/update/3"_s, R"({"name":"N"})", u"Parent updated."_s);
        row(
            "parent password reset", [](const SchoolRecordsApi& a) { return a.resetParentPassword(3); }, "POST",
            u"/admin/parents/3/reset-password"_s, "{}", u"Password reset."_s);
        row(
            "link", [](const SchoolRecordsApi& a) { return a.link(3, 12); }, "POST", u"/admin/parents/link-student"_s,
            R"({"parent_id":3,"student_id":12})", u"Linked."_s);
        row(
            "unlink: DELETE without a body", [](const SchoolRecordsApi& a) { return a.unlink(44); }, "DELETE",
            u"/admin/parents/links/44"_s, "", u"Link removed."_s);
    }
    void writesSendTheirShapes() {
        QFETCH(RecordsAct, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, fallback);
        RecordsRig rig;
        // No message, a blank one, and the server's own.
        rig.backend.onSequence(method, path,
                               {FakeReply::ok(), FakeReply::json(R"({"success":true,"message":"   "})"),
                                FakeReply::json(R"({"status":"success","message":"  Done by the server. "})")});
        // The same call is made three times, once per scripted reply. A missing or blank message
        // gives the fallback, and the server's own message comes back trimmed.
        for (const QString& expected : {fallback, fallback, u"Done by the server."_s}) {
            const RecordResult<QString> result = QCoro::waitFor(call(*rig.api));
            QVERIFY(result.isOk());
            QCOMPARE(result.data(), expected);
        }
        // Only the first of the three requests is examined, as the call and its arguments are the
        // same each time.
        const RecordedRequest sent = rig.backend.requests().first();
        QCOMPARE(sent.method, method);
        QVERIFY(sent.rawQuery.isEmpty());
        if (body.isEmpty()) {
            QVERIFY(sent.body.isEmpty());
            QVERIFY(!sent.hasHeader("content-type"));
        } else {
            // The bodies are compared as parsed Json, so the order of keys and the spacing do not
            // matter.
            QCOMPARE(recordsBodyOf(sent), Json::parse(body.toStdString()));
            QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        }
    }

    // A failure keeps the client's or the server's words, and is shown by its kind: a 403 reads as a refusal
    // whatever its words, another refusal when its words speak of one; a write that may have been made keeps its
    // warning whatever the server's words say (a database's "Access denied for user", a proxy's "Permission
    // denied"), and so does a read's server failure keep its words.
    void failuresAreShownByTheirKind_data() {
        QTest::addColumn<bool>("write");  // a staff create, else the staff list
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("mayHaveBeenMade");
        const QString refusal = u"You are not allowed to do that."_s;
        const QString warning = kWriteMayHaveBeenMade.toString();
        const QString database = u"SQLSTATE[HY000] [1045] Access denied for user 'zorvi'@'localhost'"_s;
        // The reply is built with QJsonDocument so that the message is escaped as JSON requires,
        // whatever characters it holds.
        const QByteArray databaseReply =
            QJsonDocument(QJsonObject{{u"success"_s, false}, {u"message"_s, database}}).toJson(QJsonDocument::Compact);
        QTest::newRow("duplicate") << true
                                   << FakeReply::json(409,
                                                      R"({"success":false,"message":"Phone number already exists"})")
                                   << u"Phone number already exists"_s << u"Phone number already exists"_s << false;
        QTest::newRow("403 saying so") << false << FakeReply::json(403, R"({"detail":"Permission denied"})")
                                       << u"Permission denied"_s << refusal << false;
        // With no words in the reply the client supplies its own text with the status in it; what
        // is shown is still the refusal.
        QTest::newRow("403 without words")
            << false << FakeReply::json(403, "{}") << u"Request rejected (status 403)."_s << refusal << false;
        QTest::newRow("403 in other words")
            << true << FakeReply::json(403, R"({"success":false,"message":"Only the head may add staff."})")
            << u"Only the head may add staff."_s << refusal << false;
        // Outside a 403 the words decide, and their letter case does not matter: a 400 saying
        // "FORBIDDEN" is shown as a refusal.
        QTest::newRow("refusal saying forbidden")
            << true << FakeReply::json(400, R"({"message":"FORBIDDEN"})") << u"FORBIDDEN"_s << refusal << false;
        // After a 500 the write may have gone through, so the warning is joined to the server's
        // words with ". ". The words "Access denied" must not turn this into a refusal, which
        // would hide that warning.
        QTest::newRow("write failed by the database")
            << true << FakeReply::json(500, databaseReply) << database + u". "_s + warning
            << database + u". "_s + warning << true;
        QTest::newRow("write failed at a proxy")
            << true << FakeReply::json(502, R"({"message":"Permission denied"})") << u"Permission denied. "_s + warning
            << u"Permission denied. "_s + warning << true;
        // The same reply to a read adds no warning, since a failed read leaves nothing half done.
        QTest::newRow("read failed by the database")
            << false << FakeReply::json(500, databaseReply) << database << database << false;
    }
    void failuresAreShownByTheirKind() {
        QFETCH(bool, write);
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QFETCH(bool, mayHaveBeenMade);
        RecordsRig rig;
        rig.backend.on(write ? "POST" : "GET", write ? u"/admin/staff/create"_s : u"/admin/staff/"_s, reply);
        const TextFailure failure = write ? QCoro::waitFor(rig.api->createStaff(Json::object())).failure()
                                          : QCoro::waitFor(rig.api->staff()).failure();
        // The stored text and the shown text are checked apart: for a 403 the failure keeps the
        // original words, and only shownFailureText replaces them.
        QCOMPARE(failure.text, error);
        QCOMPARE(shownFailureText(failure), shown);
        QCOMPARE(failure.kind == FailureKind::MayHaveBeenMade, mayHaveBeenMade);
    }

    void oneStudent_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");  // empty: the error
        QTest::newRow("under student") << QByteArray(R"({"success":true,"student":{"full_name":"Ada"},"data":{}})")
                                       << u"Ada"_s;
        // A null under "student" is passed over and "data" is used; in the row before, "student"
        // wins although "data" is a map too.
        QTest::newRow("student null, under data")
            << QByteArray(R"({"success":true,"student":null,"data":{"full_name":"Obi"}})") << u"Obi"_s;
        // A list is not accepted as a student, even with one fitting record inside, and with no
        // "data" to turn to the call fails.
        QTest::newRow("student not a map")
            << QByteArray(R"({"success":true,"student":[{"full_name":"Ada"}]})") << QString();
        QTest::newRow("nothing") << QByteArray(R"({"success":true})") << QString();
    }
    void oneStudent() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        RecordsRig rig;
        rig.backend.on("GET", u"/admin/students/12"_s, FakeReply::json(reply));
        const RecordResult<Json> result = QCoro::waitFor(rig.api->student(12));
        if (name.isEmpty()) {
            // A reply that reports success but holds no student is an error with its own text, not
            // an empty record.
            QCOMPARE(result.errorText(), u"Student record was not returned."_s);
        } else {
            QCOMPARE(recordText(recordValue(result.data(), "full_name")), name);
        }
    }

    void loadsGiveUpAfterThirtySecondsOnTheClock() {
        RecordsRig rig;
        FakeReply held = FakeReply::json(R"({"success":true,"data":[]})");
        // A held reply is kept back by the backend until releaseHeld, so both calls stay open
        // while the test moves the clock.
        held.held = true;
        rig.backend.on("GET", u"/admin/staff/"_s, held);
        rig.backend.on("PUT", u"/admin/staff/deactivate/5"_s, held);
        QCoro::Task<RecordResult<RecordRows>> loading = rig.api->staff();
        QCoro::Task<RecordResult<QString>> writing = rig.api->deactivateStaff(5);
        // Both requests must have reached the backend before time is moved, so that the clock
        // advances on calls that are really under way.
        QTRY_COMPARE(rig.backend.heldCount(), 2);
        // The limit is tested from both sides: at 29,999 ms the load is still waiting, and one
        // more millisecond makes 30,000 and ends it. The time is the test clock's, so the test
        // does not wait that long.
        rig.clock->advance(std::chrono::milliseconds(29'999));
        QVERIFY(!loading.isReady());
        rig.clock->advance(std::chrono::milliseconds(1));
        const RecordResult<RecordRows> result = QCoro::waitFor(std::move(loading));
        QCOMPARE(result.errorText(), u"The request timed out. Check your connection and try again."_s);
        // A write is not bounded here: it waits for the server's answer.
        rig.clock->advance(std::chrono::minutes(5));
        QVERIFY(!writing.isReady());
        // Releasing the reply completes the write, which shows that it was still waiting and had
        // not been given up.
        rig.backend.releaseHeld();
        QVERIFY(QCoro::waitFor(std::move(writing)).isOk());
    }

    void uploads_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("error");  // empty: a report comes back
        QTest::addColumn<int>("totalRows");  // of the report
        QTest::newRow("upper-case extension sent lower-cased")
            << u"Staff List.XLSX"_s << FakeReply::json(R"({"success":true,"total_rows":3,"successful":3,"failed":0})")
            << u"Staff List.xlsx"_s << QString() << 3;
        // Only the part after the last dot is lower-cased: "roll.2026.CSV" becomes
        // "roll.2026.csv". The reply has no total_rows, so the expected count is -1.
        QTest::newRow("last dot only") << u"roll.2026.CSV"_s << FakeReply::ok() << u"roll.2026.csv"_s << QString()
                                       << -1;
        // A 422 with row counts comes back as a result, so the caller can show which rows failed.
        // A successful result therefore does not mean that rows were created; here both of the 2
        // rows failed.
        QTest::newRow("refusal with a row report is a report")
            << u"parents.csv"_s
            << FakeReply::json(422, R"({"success":false,"message":"No rows were created.","total_rows":2,
                                       "successful":0,"failed":2,"errors":[{"row":2,"error":"Bad phone"}]})")
            << u"parents.csv"_s << QString() << 2;
        QTest::newRow("refusal without one")
            << u"parents.csv"_s << FakeReply::json(400, R"({"success":false,"message":"Unsupported file type"})")
            << u"parents.csv"_s << u"Unsupported file type"_s << -1;
        // A refusal without row counts is a plain failure, and its error text stays in the
        // server's words.
        QTest::newRow("forbidden") << u"parents.csv"_s << FakeReply::json(403, R"({"detail":"Forbidden"})")
                                   << u"parents.csv"_s << u"Forbidden"_s << -1;
    }
    void uploads() {
        QFETCH(QString, fileName);
        QFETCH(FakeReply, reply);
        QFETCH(QString, sentName);
        QFETCH(QString, error);
        QFETCH(int, totalRows);
        RecordsRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("full_name,phone_number\nAda,08030000009\n");
        // Closing writes the buffered bytes to disk. Without it the upload could read an empty or
        // partial file.
        file.close();
        rig.backend.on("POST", u"/admin/staff/bulk-upload"_s, reply);
        const RecordResult<Json> result = QCoro::waitFor(rig.api->upload(u"/admin/staff/bulk-upload"_s, path));
        const RecordedRequest sent = rig.backend.requests().first();
        // The form has a single part named "file". Its name is the adjusted one, while its content
        // must equal the file byte for byte.
        const RecordedPart* part = sent.part("file");
        QVERIFY(part);
        QCOMPARE(QString::fromUtf8(part->filename), sentName);
        QCOMPARE(part->content, QByteArray("full_name,phone_number\nAda,08030000009\n"));
        QCOMPARE(sent.parts.size(), 1);
        if (error.isEmpty()) {
            QVERIFY(result.isOk());
            // A report without total_rows reads as -1, a count that no real report would hold.
            QCOMPARE(recordInt(recordValue(result.data(), "total_rows")).value_or(-1), totalRows);
        } else {
            QCOMPARE(result.errorText(), error);
        }
    }

    void uploadOfAFileThatIsGoneSendsNothing() {
        RecordsRig rig;
        const RecordResult<Json> result =
            QCoro::waitFor(rig.api->upload(u"/admin/staff/bulk-upload"_s, rig.folders->root() + u"/gone.csv"_s));
        QCOMPARE(result.errorText(), u"File does not exist."_s);
        // The missing file is noticed before anything is sent, so no reply has to be registered in
        // this test.
        QCOMPARE(rig.backend.requestCount(), 0);
        // The upload name drops the folders, and a name without a dot is left unchanged.
        QCOMPARE(SchoolRecordsApi::uploadName(u"/x/no_extension"_s), u"no_extension"_s);
    }

    void templatesGoToThePrivateFolder() {
        RecordsRig rig;
        // The replies are used up in order: two downloads with different columns, so that the
        // second can be told from the first, and then a refusal.
        rig.backend.onSequence("GET", u"/admin/staff/template"_s,
                               {FakeReply::bytes("full_name,phone_number\n", "text/csv"),
                                FakeReply::bytes("full_name,phone_number,email\n", "text/csv"),
                                FakeReply::json(403, R"({"detail":"Permission denied"})")});
        const BulkPaths paths = BulkPaths::staff();
        const RecordResult<QString> first =
            QCoro::waitFor(rig.api->templateFile(paths.templatePath, paths.templateFileName));
        QVERIFY(first.isOk());
        // Asking for the private folder again has to give the one the template was saved in, as
        // the next check compares the two paths.
        const QString folder = *rig.folders->privateTempFolder();
        QCOMPARE(first.data(), QDir(folder).filePath(u"staff_template.csv"_s));
        QVERIFY(!first.data().startsWith(QDir::tempPath() + u"/staff_template.csv"_s));
#ifdef Q_OS_UNIX
        // The word struct is needed because stat is also the name of the function called below.
        // The block depends on sys/stat.h, which is included on Unix only.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask keeps the permission bits alone; 0700 lets the owner in and nobody else.
        QCOMPARE(st.st_mode & 0777, 0700u);
#endif
        // A second download replaces the first.
        const RecordResult<QString> second =
            QCoro::waitFor(rig.api->templateFile(paths.templatePath, paths.templateFileName));
        // The path stays the same, so the second download overwrites the file and does not save a
        // numbered copy beside it. The content check below shows that the new columns are in
        // place.
        QCOMPARE(second.data(), first.data());
        QFile saved(second.data());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("full_name,phone_number,email\n"));
        // A refusal passes the client's message on and leaves the saved file as it was.
        const RecordResult<QString> refused =
            QCoro::waitFor(rig.api->templateFile(paths.templatePath, paths.templateFileName));
        QCOMPARE(refused.errorText(), u"Permission denied"_s);
    }
};

// The macro supplies main with an application object, whose event loop the awaited requests need.
// The class has Q_OBJECT in a .cpp file, so the generated .moc file must be included after it, or
// the test would not link.
QTEST_MAIN(TstSchoolRecords)
#include "tst_school_records.moc"
