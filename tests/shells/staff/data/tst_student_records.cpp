// The Students tab without widgets: the bodies its forms send, the promotion's next class, the picker options,
// the class filter and the loads in sequence over the fake backend through the real client.

#include <QtTest>

#include "core/api/api_client.h"
#include "shells/staff/data/records/record_options.h"
#include "shells/staff/data/records/student_records.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Requests are compared with these strings exactly, so the trailing slash is part of the roll's
// path. The tests use the same constants to register a reply and to check what was asked.
const QString kStudentsPath = u"/admin/students/"_s;
const QString kInactivePath = u"/admin/students/inactive"_s;
const QString kParentsDropDown = u"/admin/students/parents-dropdown"_s;

// A student record of the roll.
const Json kStudentRecord = Json::parse(R"({"id":7,"name":"Ada Obi","class_name":"JS1","admission_number":"ZA/7",
    "gender":"Female","date_of_birth":"2012-03-04T00:00:00Z"})");

// The controller over a fake backend through the real client.
struct StudentRecordsRig {
    // Declared first so that it is destroyed last: the client and the controller built on its
    // address go before it.
    FakeBackend backend;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<StudentRecordsController> controller;
    QStringList toasts;

    // The backend is started before its address is read for the client. The client gets a
    // default-constructed unauthorized handler and token reader, so no test here depends on a
    // session.
    StudentRecordsRig() {
        backend.start();
        client =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        controller = std::make_unique<StudentRecordsController>(std::make_shared<const SchoolRecordsApi>(
            client, std::make_shared<TestClock>(), std::make_shared<TestFolders>()));
        // The lambda holds the rig's own address, so the rig has to stay where it was built. The
        // unique_ptr member and the declared destructor see to that: the struct can be neither
        // copied nor moved. The signal's bool is dropped, since the tests compare only the texts.
        QObject::connect(controller.get(), &RecordsTabController::toast,
                         [this](const QString& text, bool) { toasts.append(text); });
    }
    // The body runs before any member is destroyed, so a reply still held when a failed check
    // leaves the test early is let go while the backend and the controller both exist.
    ~StudentRecordsRig() { backend.releaseHeld(); }

    // Serving a path again replaces its earlier reply. The tests use this to change the roll
    // between two loads.
    void serve(const QString& path, const char* body) { backend.on("GET", path, FakeReply::json(body)); }
    // The paths asked, in order.
    QStringList asked() const {
        // Covers what came in since the last clearRequests(), so a test clears first when it wants
        // to see the requests of one step alone.
        QStringList paths;
        for (const RecordedRequest& r : backend.requests()) {
            paths.append(r.path);
        }
        return paths;
    }
};

// Joins both texts of an option into one string, so a single comparison checks titles, subtitles,
// their order and their number. An empty subtitle still leaves the separator, as in "Mr Eze | ".
QStringList studentOptionTitles(const QList<RecordOption>& options) {
    QStringList titles;
    for (const RecordOption& o : options) {
        titles.append(o.title + u" | "_s + o.subtitle);
    }
    return titles;
}

}  // namespace

// Lets the fields struct travel as a test data column for updateChanges. The macro has to stand at
// global scope with the qualified name, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(zorvi::StudentFields)

class TstStudentRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and moves the standard paths to Qt's test locations, so
    // nothing here reads or writes the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Bodies --------------------------------------------------------------------------------------------------

    void createBody_data() {
        QTest::addColumn<QString>("dateOfBirth");
        QTest::addColumn<QString>("admission");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<std::optional<qint64>>("parent");
        QTest::addColumn<Json>("body");
        // An optional field that is empty or only spaces is left out of the body altogether; it is
        // not sent as an empty string or null. The three spaces of the admission number cover the
        // blank case.
        QTest::newRow("name and class only") << QString() << u"   "_s << QString() << std::optional<qint64>()
                                             << Json::parse(R"({"name":"Ada Obi","class_name":"JS1"})");
        // The date and the admission number are typed with spaces around them and expected
        // without: " ZA/9 " goes out as "ZA/9".
        QTest::newRow("everything") << u" 2012-03-04 "_s << u" ZA/9 "_s << u"Female"_s << std::optional<qint64>(4)
                                    << Json::parse(R"({"name":"Ada Obi","class_name":"JS1","date_of_birth":"2012-03-04",
                                        "admission_number":"ZA/9","gender":"Female","parent_id":4})");
    }
    void createBody() {
        QFETCH(QString, dateOfBirth);
        QFETCH(QString, admission);
        QFETCH(QString, gender);
        QFETCH(std::optional<qint64>, parent);
        QFETCH(Json, body);
        // The name is padded in both rows, so each also checks that "  Ada Obi " is trimmed. The
        // braces fill the struct by position: name, class, date of birth, admission number,
        // gender, parent.
        const Json sent = studentCreateBody({u"  Ada Obi "_s, u"JS1"_s, dateOfBirth, admission, gender, parent});
        // JSON equality takes 4 and 4.0 as the same number, so this comparison cannot tell an
        // integer parent from a floating one; the check after it does.
        QCOMPARE(sent, body);
        // The parent goes out as a JSON integer.
        QVERIFY(!sent.contains("parent_id") || sent["parent_id"].is_number_integer());
    }

    void updateChanges_data() {
        QTest::addColumn<StudentFields>("fields");
        QTest::addColumn<Json>("changes");
        // Matches the stored record field by field. The record's date is "2012-03-04T00:00:00Z",
        // and only its first ten characters, "2012-03-04", are compared with the form's. Each
        // later row copies this value and alters just what it tests.
        const StudentFields same{u"Ada Obi"_s, u"JS1"_s, u"2012-03-04"_s, u"ZA/7"_s, u"Female"_s, {}};
        QTest::newRow("unchanged, its stored date cut to ten characters") << same << Json::object();
        StudentFields gender = same;
        gender.gender = u"Male"_s;
        QTest::newRow("gender alone") << gender << Json::parse(R"({"gender":"Male"})");
        // The blank admission number and the cleared date both differ from the stored values, yet
        // neither is sent. Emptying a field in the form therefore leaves the stored value alone.
        StudentFields emptied = same;
        emptied.admissionNumber = u"  "_s;
        emptied.dateOfBirth.clear();
        QTest::newRow("emptied fields are not sent") << emptied << Json::object();
        // The name is trimmed before it goes out, and the changed class joins it in the same body;
        // the untouched date, admission number and gender stay out.
        StudentFields renamed = same;
        renamed.name = u" Ada Obi-Eze "_s;
        renamed.className = u"JS2"_s;
        QTest::newRow("name trimmed, and class")
            << renamed << Json::parse(R"({"name":"Ada Obi-Eze","class_name":"JS2"})");
    }
    void updateChanges() {
        QFETCH(StudentFields, fields);
        QFETCH(Json, changes);
        QCOMPARE(studentChanges(kStudentRecord, fields), changes);
    }

    // ---- Promotion, classes, options -----------------------------------------------------------------------------

    void promotion_data() {
        // The offered counts follow from a ladder of 16 classes with the student's own taken out:
        // 16 - 1 = 15. A class that is not on the ladder removes nothing and leaves 16.
        QTest::addColumn<QString>("own");
        QTest::addColumn<std::optional<QString>>("next");
        QTest::addColumn<int>("offered");
        QTest::newRow("Creche") << u"Creche"_s << std::optional<QString>(u"Nursery 1"_s) << 15;
        QTest::newRow("Reception") << u"Reception"_s << std::optional<QString>(u"Primary 1"_s) << 15;
        // The next class crosses from one school stage to another, here from primary to junior
        // secondary, and in the JS3 row from junior to senior.
        QTest::newRow("Primary 6") << u"Primary 6"_s << std::optional<QString>(u"JS1"_s) << 15;
        QTest::newRow("JS3") << u"JS3"_s << std::optional<QString>(u"SS1"_s) << 15;
        // The last class has no next one but is still on the ladder, so the other 15 stay on
        // offer.
        QTest::newRow("SS3") << u"SS3"_s << std::optional<QString>() << 15;
        QTest::newRow("Grade 7") << u"Grade 7"_s << std::optional<QString>() << 16;
        // An empty class counts as off the ladder: no next class is suggested and all 16 are
        // offered.
        QTest::newRow("no class") << QString() << std::optional<QString>() << 16;
    }
    void promotion() {
        QFETCH(QString, own);
        QFETCH(std::optional<QString>, next);
        QFETCH(int, offered);
        QCOMPARE(nextClassAfter(own), next);
        const QStringList classes = promotionClasses(own);
        QCOMPARE(classes.size(), offered);
        QVERIFY(!classes.contains(own));
    }

    // A stored class outside the ladder is put first in the list, trimmed, so the form can show it
    // and keep it. A ladder class or an empty one leaves the list as it is.
    void updateFormKeepsAClassOffTheLadder() {
        QCOMPARE(updateClassItems(Json{{"class_name", " Grade 7 "}}).first(), u"Grade 7"_s);
        QCOMPARE(updateClassItems(Json{{"class_name", "JS1"}}), schoolClasses());
        QCOMPARE(updateClassItems(Json{{"class_name", ""}}), schoolClasses());
    }

    void studentAndParentOptions() {
        // The ids cover the accepted forms: a number, a numeric string "2", and 4.9, which is cut
        // to 4. The record with "x3" has no readable id and gets no option. Blank or missing texts
        // turn into "Unknown", "No class" and "N/A".
        const QList<Json> students{
            Json::parse(R"({"id":1,"name":" Ada ","class_name":"JS1","admission_number":"A1"})"),
            Json::parse(R"({"id":"2","name":"","class_name":""})"),
            Json::parse(R"({"id":"x3","name":"No id","class_name":"JS1"})"),
            Json::parse(R"({"id":4.9,"name":"Bola","class_name":"Grade 7"})"),
        };
        QCOMPARE(studentOptionTitles(studentOptions(students)),
                 QStringList({u"Ada | JS1  •  Adm: A1"_s, u"Unknown | No class  •  Adm: N/A"_s,
                              u"Bola | Grade 7  •  Adm: N/A"_s}));
        // Bola is the fourth record but the third option, because the one with the unreadable id
        // was skipped.
        QCOMPARE(studentOptions(students).at(2).id, 4);
        // This filter goes by the label shown, so "No class" finds the student whose class is
        // empty. studentsInClass behaves differently: there the same text matches nobody.
        QCOMPARE(studentOptionTitles(studentOptions(students, u"No class"_s)),
                 QStringList{u"Unknown | No class  •  Adm: N/A"_s});
        // Two records are in JS1, but one of them has the unreadable id, so one option is left.
        QCOMPARE(studentOptions(students, u"JS1"_s).size(), 1);
        // A null id drops the parent, the phone number is trimmed, and a missing phone number
        // gives an empty subtitle.
        const QList<Json> parents{Json::parse(R"({"id":9,"name":"Mrs Obi","phone_number":" 0803 "})"),
                                  Json::parse(R"({"id":null,"name":"Gone"})"),
                                  Json::parse(R"({"id":10,"name":"Mr Eze"})")};
        QCOMPARE(studentOptionTitles(parentOptions(parents)), QStringList({u"Mrs Obi | 0803"_s, u"Mr Eze | "_s}));
    }

    void classFilterIsExact() {
        const QList<Json> students{Json{{"id", 1}, {"class_name", "JS1"}}, Json{{"id", 2}, {"class_name", ""}},
                                   Json{{"id", 3}, {"class_name", " JS1 "}}, Json{{"id", 4}}};
        // Records 1 and 3 match, since " JS1 " is trimmed before it is compared. No class at all,
        // std::nullopt, means no filter and returns all four.
        QCOMPARE(studentsInClass(students, u"JS1"_s).size(), 2);
        QCOMPARE(studentsInClass(students, std::nullopt).size(), 4);
        // Students without a class show only under all classes.
        QCOMPARE(studentsInClass(students, u"No class"_s).size(), 0);
    }

    // ---- Loads ---------------------------------------------------------------------------------------------------

    void loadsOneAfterAnother() {
        StudentRecordsRig rig;
        rig.serve(kStudentsPath, R"({"success":true,"students":[{"id":1,"name":"Ada","class_name":"JS1"}]})");
        // The parents stand under "data" here and under "parents" in the tests below; the
        // controller reads both shapes.
        rig.serve(kParentsDropDown, R"({"success":true,"data":[{"id":9,"name":"Mrs Obi"}]})");
        rig.serve(kInactivePath, R"({"success":true,"students":[{"id":2,"name":"Gone"}]})");
        // A new controller already counts as loading before load() is called.
        QVERIFY(rig.controller->isLoading());
        // waitFor runs the event loop until the coroutine ends, so the requests made by the load
        // are over when the checks start.
        QCoro::waitFor(rig.controller->load());
        QVERIFY(!rig.controller->isLoading());
        // In the active view the inactive roll is not asked for, although the backend has a reply
        // ready for it.
        QCOMPARE(rig.asked(), QStringList({kStudentsPath, kParentsDropDown}));
        QCOMPARE(rig.controller->active().size(), 1);
        QCOMPARE(rig.controller->parents().size(), 1);
        QCOMPARE(rig.controller->classChoices(), QStringList{u"JS1"_s});

        // The inactive view fetches its list at once, and a refresh then reloads it too, after the parents.
        QCoro::waitFor(rig.controller->setInactiveView(true));
        QCOMPARE(rig.controller->inactive().size(), 1);
        // Forgets the requests so far, so the next comparison shows the refresh alone.
        rig.backend.clearRequests();
        QCoro::waitFor(rig.controller->load(true));
        QCOMPARE(rig.asked(), QStringList({kStudentsPath, kParentsDropDown, kInactivePath}));
        // Back to the active view: no request.
        rig.backend.clearRequests();
        QCoro::waitFor(rig.controller->setInactiveView(false));
        QVERIFY(rig.asked().isEmpty());
        QCOMPARE(rig.controller->shownList().size(), 1);
    }

    void sideListsThatFailKeepTheirRows() {
        StudentRecordsRig rig;
        rig.serve(kStudentsPath, R"({"success":true,"students":[{"id":1,"name":"Ada"}]})");
        rig.serve(kParentsDropDown, R"({"success":true,"parents":[{"id":9,"name":"Mrs Obi"}]})");
        rig.serve(kInactivePath, R"({"success":true,"students":[{"id":2,"name":"Gone"}]})");
        // The inactive view is switched on before the first load, so both loads below include the
        // inactive list and there are rows to keep when it fails.
        QCoro::waitFor(rig.controller->setInactiveView(true));
        QCoro::waitFor(rig.controller->load());
        QCOMPARE(rig.controller->parents().size(), 1);
        rig.backend.on("GET", kParentsDropDown, FakeReply::json(500, R"({"message":"Parents are down"})"));
        rig.backend.on("GET", kInactivePath, FakeReply::json(500, R"({"message":"Roll is down"})"));
        // The roll grows from one student to two, which shows that the refresh applied the main
        // list while both side lists failed.
        rig.serve(kStudentsPath, R"({"success":true,"students":[{"id":1,"name":"Ada"},{"id":3,"name":"Chi"}]})");
        QCoro::waitFor(rig.controller->load(true));
        QCOMPARE(rig.controller->active().size(), 2);
        QVERIFY(rig.controller->parentsFailed());
        QVERIFY(rig.controller->inactiveFailed());
        // One parent and one inactive student remain from the first load. A failed side list
        // raises its own flag but neither empties its rows nor sets the load error or a toast.
        QCOMPARE(rig.controller->parents().size(), 1);
        QCOMPARE(rig.controller->inactive().size(), 1);
        QVERIFY(!rig.controller->loadError());
        QVERIFY(rig.toasts.isEmpty());
        // Switching to the inactive view while its list fails: a toast, the old list kept.
        QCoro::waitFor(rig.controller->setInactiveView(false));
        QCoro::waitFor(rig.controller->setInactiveView(true));
        QCOMPARE(rig.toasts, QStringList{u"Roll is down"_s});
        QCOMPARE(rig.controller->inactive().size(), 1);
    }

    void mainListFailure_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("full load: the error pane") << false;
        QTest::newRow("silent load: a toast") << true;
    }
    void mainListFailure() {
        QFETCH(bool, silent);
        StudentRecordsRig rig;
        rig.serve(kStudentsPath, R"({"success":true,"students":[{"id":1,"name":"Ada"}]})");
        // A first load that succeeds puts one student in place, so the failure afterwards has a
        // row it could lose.
        QCoro::waitFor(rig.controller->load());
        rig.backend.clearRequests();
        rig.backend.on("GET", kStudentsPath, FakeReply::json(403, R"({"detail":"FORBIDDEN for this role"})"));
        QCoro::waitFor(rig.controller->load(silent));
        // Nothing else is asked after the roll failed.
        QCOMPARE(rig.asked(), QStringList{kStudentsPath});
        // The old roll survives the failure in both modes, and loading ends in both; only the way
        // the error is shown differs.
        QCOMPARE(rig.controller->active().size(), 1);
        QVERIFY(!rig.controller->isLoading());
        // The same 403 reply reads differently in each mode: the toast has a general sentence for
        // it, while the error pane shows the server's own detail text.
        if (silent) {
            QVERIFY(!rig.controller->loadError());
            QCOMPARE(rig.toasts, QStringList{u"You are not allowed to do that."_s});
        } else {
            // With no error set this compares an empty string, so the test fails with a readable
            // message and does not dereference a missing value.
            QCOMPARE(rig.controller->loadError() ? rig.controller->loadError()->text : QString(),
                     u"FORBIDDEN for this role"_s);
            QVERIFY(rig.toasts.isEmpty());
        }
    }

    void overlappingLoadsApplyInArrivalOrder() {
        StudentRecordsRig rig;
        // The first load's roll is held; the second's comes at once; the first then arrives last and wins.
        rig.backend.onSequence("GET", kStudentsPath,
                               {[] {
                                    FakeReply r = FakeReply::json(R"({"success":true,"students":[{"id":1}]})");
                                    // Keeps the first answer back until releaseHeld(), which fixes
                                    // the order of arrival without relying on timing.
                                    r.held = true;
                                    return r;
                                }(),
                                FakeReply::json(R"({"success":true,"students":[{"id":1},{"id":2}]})")});
        rig.serve(kParentsDropDown, R"({"success":true,"parents":[]})");
        // The task starts running at once and is kept unfinished, so the second load can overlap
        // it.
        QCoro::Task<> first = rig.controller->load(true);
        // Waits until the first request has reached the backend. Replies are handed out in order
        // of request, so without this the second load could take the held one.
        QTRY_COMPARE(rig.backend.requests("GET", kStudentsPath).size(), 1);
        QCoro::waitFor(rig.controller->load(true));
        // The second load has finished with its two students while the first still waits for its
        // roll.
        QCOMPARE(rig.controller->active().size(), 2);
        rig.backend.releaseHeld();
        QCoro::waitFor(std::move(first));
        // The late reply with one student replaces the newer two: what arrives last is applied,
        // whichever load began first.
        QCOMPARE(rig.controller->active().size(), 1);
    }
};

QTEST_MAIN(TstStudentRecords)
#include "tst_student_records.moc"
