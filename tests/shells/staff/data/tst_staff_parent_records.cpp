// The Staff and Parents tabs without widgets: the bodies their forms send, the picker options, the links' class
// filter, and the Parents tab's loads in sequence over the fake backend through the real client.

#include <QtTest>

#include "core/api/api_client.h"
#include "shells/staff/data/records/parent_records.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/staff_records.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Checks the data side of the staff and parent records. Table rows edit a form filled from a
// record and compare the JSON body built from it; further tests cover lists, picker options and
// parent bodies. The controller tests script replies on a fake backend, run `load()` to its end
// and then inspect what the controller shows, including after a reload. This record is the common
// starting point of most staff rows; it holds an empty field and a date with a time part on
// purpose of comparison, since an untouched form must yield no changes.
const Json kStaffMember = Json::parse(R"({"id":6,"full_name":"Tunde Bakare","phone_number":"08031220006",
    "staff_id":"ST-006","email":"tunde@school.ng","gender":"Male","department":"Mathematics",
    "role_title":"Head of Department","leadership_cadre":"","employment_status":"Full time","qualification":"B.Sc",
    "salary_grade":"GL 09","date_joined":"2016-09-07","date_of_birth":"1986-07-15T00:00:00.000Z",
    "active_status":1})");

// The staff form as loaded from kStaffMember.
StaffFields staffFormOf(const Json& record) {
    // Fills the form through the same field helpers for whatever record is passed, even one with
    // most keys missing. Gender and the active switch have members of their own and are not part
    // of `texts`.
    StaffFields fields;
    for (const QString& key : staffFieldKeys()) {
        fields.texts.insert(key, staffFieldValue(record, key));
    }
    fields.gender = recordText(recordValue(record, "gender"));
    fields.active = recordIsActive(recordValue(record, "active_status"));
    return fields;
}

// Flattens options to text so that a failed comparison shows id, title and subtitle at once, as in
// "4 Bola | Arts".
QStringList staffParentOptionLines(const QList<RecordOption>& options) {
    QStringList lines;
    for (const RecordOption& o : options) {
        lines.append(QString::number(o.id) + u' ' + o.title + u" | "_s + o.subtitle);
    }
    return lines;
}

// The Parents tab's controller over a fake backend.
struct ParentRecordsRig {
    FakeBackend backend;
    std::unique_ptr<ParentRecordsController> controller;

    ParentRecordsRig() {
        // The backend has to be started before its base URL is read for the client. It is also
        // declared before the controller, so it is still there while the controller is destroyed.
        backend.start();
        auto client =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        controller = std::make_unique<ParentRecordsController>(std::make_shared<const SchoolRecordsApi>(
            client, std::make_shared<TestClock>(), std::make_shared<TestFolders>()));
    }
};

}  // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template at global
// scope. Without it `StaffFields` could not be a test column.
Q_DECLARE_METATYPE(zorvi::StaffFields)

class TstStaffParentRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and points the standard writable locations at test directories,
    // away from the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Staff bodies --------------------------------------------------------------------------------------------

    void staffChanges_data() {
        QTest::addColumn<Json>("record");
        QTest::addColumn<StaffFields>("fields");
        QTest::addColumn<bool>("canSetRoleTitle");
        QTest::addColumn<Json>("changes");
        const StaffFields loaded = staffFormOf(kStaffMember);
        // The birth date in the record is "1986-07-15T00:00:00.000Z". Loading it into the form and
        // comparing it again must not count as an edit, or every save would send the date.
        QTest::newRow("as loaded, its date with a time part included")
            << kStaffMember << loaded << true << Json::object();
        // Changes one key per row and expects exactly that key in the body, so a field that drags
        // another along is caught.
        for (const QString& key : staffFieldKeys()) {
            StaffFields changed = loaded;
            // Date keys get a well-formed date, the others a padded text: "  New department " must
            // arrive as "New department".
            const QString value = isStaffDateKey(key) ? u"2001-02-03"_s : u"  New "_s + key + u' ';
            changed.texts[key] = value;
            Json expected = Json::object();
            expected[key.toStdString()] = value.trimmed().toStdString();
            QTest::newRow(qPrintable(key + u" alone"_s)) << kStaffMember << changed << true << expected;
        }
        StaffFields gender = loaded;
        gender.gender = u"Female"_s;
        QTest::newRow("gender alone") << kStaffMember << gender << true << Json::parse(R"({"gender":"Female"})");
        StaffFields blanked = loaded;
        // Blanks alone count as no value, so the stored e-mail is left as it is and not cleared.
        blanked.texts[u"email"_s] = u"  "_s;
        QTest::newRow("a blanked e-mail is not sent") << kStaffMember << blanked << true << Json::object();
        StaffFields off = loaded;
        off.active = false;
        // The switch travels as the number 0 or 1, not as a JSON boolean.
        QTest::newRow("switched inactive") << kStaffMember << off << true << Json::parse(R"({"active_status":0})");
        StaffFields role = loaded;
        role.texts[u"role_title"_s] = u"Principal"_s;
        // The same edit is tried twice. Without the right the role title is dropped silently and
        // the body stays empty; with it the new title is sent.
        QTest::newRow("role title without the right") << kStaffMember << role << false << Json::object();
        QTest::newRow("role title with it")
            << kStaffMember << role << true << Json::parse(R"({"role_title":"Principal"})");
        // Here the status is the string "0". It has to be read as inactive, or switching the
        // member on would look like no change. The many keys this record lacks must not appear in
        // the body either.
        const Json inactive{{"id", 2}, {"active_status", "0"}};
        StaffFields back = staffFormOf(inactive);
        back.active = true;
        QTest::newRow("an inactive member switched on")
            << inactive << back << false << Json::parse(R"({"active_status":1})");
    }
    void staffChanges() {
        QFETCH(Json, record);
        QFETCH(StaffFields, fields);
        QFETCH(bool, canSetRoleTitle);
        QFETCH(Json, changes);
        // The qualifier is required: inside the class the plain name finds this test slot, which
        // hides the free function.
        QCOMPARE(zorvi::staffChanges(record, fields, canSetRoleTitle), changes);
    }

    void staffCreateBody_data() {
        QTest::addColumn<bool>("canSetRoleTitle");
        QTest::addColumn<Json>("body");
        QTest::newRow("with the right") << true << Json::parse(R"({"full_name":"Ada Obi","phone_number":"0803 123 4567",
                                                          "role_title":"Teacher","gender":"Female"})");
        QTest::newRow("without it") << false << Json::parse(R"({"full_name":"Ada Obi","phone_number":"0803 123 4567",
                                                      "gender":"Female"})");
    }
    // One form is used for both rows, so only the right to set the role title makes the
    // difference. The name is trimmed, the blank e-mail is left out, and the phone number keeps
    // its inner spaces. Switching `active` off leaves no trace in the body of a new member.
    void staffCreateBody() {
        QFETCH(bool, canSetRoleTitle);
        QFETCH(Json, body);
        StaffFields fields;
        fields.texts = {{u"full_name"_s, u" Ada Obi "_s},
                        {u"phone_number"_s, u"0803 123 4567"_s},
                        {u"email"_s, u" "_s},
                        {u"role_title"_s, u"Teacher"_s}};
        fields.gender = u"Female"_s;
        fields.active = false;
        QCOMPARE(zorvi::staffCreateBody(fields, canSetRoleTitle), body);
    }

    void staffListAndOptions() {
        // The records mix the forms an id and a status may take: numbers, strings and booleans.
        // Ids 1, "T-3" and 4 count as active, which gives "3 active of 4", and "2" with status "0"
        // is the inactive one.
        const QList<Json> staff{
            Json::parse(R"({"id":1,"full_name":"Ada","staff_id":"ST-1","department":"Sciences","active_status":1})"),
            Json::parse(R"({"id":"2","full_name":" ","active_status":"0"})"),
            Json::parse(R"({"id":"T-3","full_name":"No id","active_status":true})"),
            Json::parse(R"({"id":4,"full_name":"Bola","department":"Arts","active_status":"true"})")};
        QCOMPARE(staffCountText(staff), u"3 active of 4"_s);
        QCOMPARE(staffInView(staff, StaffView::inactive).size(), 1);
        QCOMPARE(staffInView(staff, StaffView::all).size(), 4);
        // The id "2" is turned into a number, while "T-3" cannot be and drops out of the options,
        // although it still counts in the list. The blank name becomes "Unknown", and the inactive
        // member is marked in the subtitle.
        QCOMPARE(staffParentOptionLines(staffOptions(staff)),
                 QStringList({u"1 Ada | ST-1  •  Sciences"_s, u"2 Unknown | inactive"_s, u"4 Bola | Arts"_s}));
        // With the flag set, inactive members go too, so id 2 disappears and two options remain.
        QCOMPARE(staffParentOptionLines(staffOptions(staff, true)),
                 QStringList({u"1 Ada | ST-1  •  Sciences"_s, u"4 Bola | Arts"_s}));
        QCOMPARE(staffRowSubtitle(kStaffMember), u"ST-006  •  Mathematics  •  Head of Department  •  08031220006"_s);
    }

    // ---- Parent bodies and links ---------------------------------------------------------------------------------

    void parentBodies() {
        // Only the outer blanks of the phone number are removed; the plus sign, dash and inner
        // spaces are sent as typed. A blank birth date leaves its key out altogether.
        QCOMPARE(parentCreateBody(u" Mrs Obi "_s, u" +234 803-123 4567 "_s, u" "_s),
                 Json::parse(R"({"name":"Mrs Obi","phone_number":"+234 803-123 4567"})"));
        QCOMPARE(parentCreateBody(u"Mrs Obi"_s, u"08031234567"_s, u"1980-01-02"_s)["date_of_birth"],
                 Json("1980-01-02"));
        const Json parent = Json::parse(R"({"id":9,"name":"Mrs Obi","phone_number":"0803","date_of_birth":
                                            "1980-01-02 00:00:00"})");
        // The stored "1980-01-02 00:00:00" and the form's "1980-01-02" are the same day, so
        // nothing has changed.
        QCOMPARE(parentChanges(parent, u"Mrs Obi"_s, u"0803"_s, u"1980-01-02"_s), Json::object());
        // An empty date does not clear the stored one: only the new phone number is sent.
        QCOMPARE(parentChanges(parent, u"Mrs Obi"_s, u"0803 555-1234"_s, QString()),
                 Json::parse(R"({"phone_number":"0803 555-1234"})"));
    }

    void linksFilterCountsOnlyAmongItsChoices() {
        ParentRecordsRig rig;
        rig.backend.on("GET", u"/admin/parents/"_s, FakeReply::json(R"({"success":true,"parents":[]})"));
        rig.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(R"({"success":true,"data":[
                           {"link_id":1,"parent_name":"A","student_name":"X","student_class":"JS1"},
                           {"link_id":2,"parent_name":"B","student_name":"Y","student_class":""},
                           {"parent_name":"","student_name":"","student_class":"JS1"}]})"));
        rig.backend.on("GET", u"/admin/students/"_s, FakeReply::json(R"({"success":true,"students":[]})"));
        QCoro::waitFor(rig.controller->load());
        // Two links are in JS1 but the class is offered once, and the link with an empty class is
        // offered as "No class".
        QCOMPARE(rig.controller->linkClassChoices(), QStringList({u"JS1"_s, u"No class"_s}));
        rig.controller->setLinkFilter(u"No class"_s);
        QCOMPARE(rig.controller->shownLinks().size(), 1);
        rig.controller->setLinkFilter(u"JS1"_s);
        // The third link has neither a link id nor names, yet it is kept because its class
        // matches. It comes second in the filtered list and shows the two placeholder names.
        QCOMPARE(rig.controller->shownLinks().size(), 2);
        QCOMPARE(linkParentName(rig.controller->shownLinks()[1]), u"Unknown parent"_s);
        QCOMPARE(linkStudentName(rig.controller->shownLinks()[1]), u"Unknown student"_s);
        // A reload after which no link is in JS1: every link shows again.
        rig.backend.on("GET", u"/admin/parents/links"_s,
                       FakeReply::json(R"({"success":true,"data":[{"link_id":2,"student_class":"SS1"}]})"));
        QCoro::waitFor(rig.controller->load(true));
        // JS1 is no longer among the choices, so the filter is dropped. Keeping it would leave the
        // list empty with a filter the user could not see among the choices.
        QVERIFY(!rig.controller->linkFilter());
        QCOMPARE(rig.controller->shownLinks().size(), 1);
    }

    void sideListsFailingKeepThePreviousOnes_data() {
        QTest::addColumn<bool>("linksFail");
        QTest::addColumn<bool>("studentsFail");
        QTest::newRow("links") << true << false;
        QTest::newRow("students") << false << true;
        QTest::newRow("both") << true << true;
    }
    void sideListsFailingKeepThePreviousOnes() {
        QFETCH(bool, linksFail);
        QFETCH(bool, studentsFail);
        ParentRecordsRig rig;
        rig.backend.on("GET", u"/admin/parents/"_s, FakeReply::json(R"({"success":true,"parents":[{"id":1}]})"));
        rig.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(R"({"success":true,"data":[{"link_id":1}]})"));
        rig.backend.on("GET", u"/admin/students/"_s, FakeReply::json(R"({"success":true,"students":[{"id":5}]})"));
        // This first load must succeed, because it supplies the one link and one student that a
        // later failure has to leave in place.
        QCoro::waitFor(rig.controller->load());
        const FakeReply down = FakeReply::json(500, R"({"message":"down"})");
        if (linksFail) {
            rig.backend.on("GET", u"/admin/parents/links"_s, down);
        }
        if (studentsFail) {
            rig.backend.on("GET", u"/admin/students/"_s, down);
        }
        // The parents reply grows from one to two, which proves that the second load took effect
        // even when both side lists fail.
        rig.backend.on("GET", u"/admin/parents/"_s,
                       FakeReply::json(R"({"success":true,"parents":[{"id":1},{"id":2}]})"));
        // Clears the three requests of the first load, so that the count and the positions below
        // refer to the reload alone.
        rig.backend.clearRequests();
        QCoro::waitFor(rig.controller->load(true));
        // One after another, whatever the links returned.
        QCOMPARE(rig.backend.requests().size(), 3);
        QCOMPARE(rig.backend.requests()[1].path, u"/admin/parents/links"_s);
        QCOMPARE(rig.backend.requests()[2].path, u"/admin/students/"_s);
        QCOMPARE(rig.controller->parents().size(), 2);
        // Each side list reports its own failure, so one failing must not flag the other.
        QCOMPARE(rig.controller->linksFailed(), linksFail);
        QCOMPARE(rig.controller->studentsFailed(), studentsFail);
        // One entry is right in all rows: a failed list keeps its old entry, and a list that
        // succeeds receives the same single entry again.
        QCOMPARE(rig.controller->links().size(), 1);
        QCOMPARE(rig.controller->students().size(), 1);
    }
};

QTEST_MAIN(TstStaffParentRecords)
#include "tst_staff_parent_records.moc"
