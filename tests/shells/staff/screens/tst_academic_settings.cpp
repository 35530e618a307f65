// Academic settings: the page's own request layer (request shapes, loose readers, the time bound and the text a
// failure is shown with) and the page itself with its three sections over the fake backend through the real
// client, driven as a person would.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/auth/token_store.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/academic/academic_api.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/academic/academic_settings_screen.h"
#include "shells/staff/screens/academic/add_subject_dialog.h"
#include "shells/staff/screens/academic/class_teachers_section.h"
#include "shells/staff/screens/academic/subjects_section.h"
#include "shells/staff/screens/academic/supervisors_section.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/widgets/inline_retry.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Goes both into the token store and into each session made here, so a session swapped in during a
// test still carries the stored token.
const QString kAcademicToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;
// The trailing slash belongs to the path: listing and assigning use it as it stands, while
// updating and removing put the row's id after it, as in /admin/class-teachers/9.
const QString kClassTeachers = u"/admin/class-teachers/"_s;
const QString kActiveStaff = u"/admin/staff/assignment/active-staff"_s;
const QString kSubjectTeachers = u"/results/admin/subject-teachers"_s;
const QString kAssignments = u"/admin/lesson-plans/assignments"_s;
// One path for two writes, POST to assign and DELETE to remove, so requests to it have to be
// counted by method.
const QString kAssignSupervisor = u"/admin/lesson-plans/assign-supervisor"_s;

// The rows are out of order on purpose of the sort: ignoring case, "adaeze" comes first. The null
// department leaves the label as "Kemi Alade (Staff ID: ST-022)", and the last row, with neither
// full_name nor staff_id, is labelled from its name and id as "Grace Okon (Staff ID: 8) -
// Languages". Tests pick entries by these exact labels.
const QByteArray kStaff = R"({"status":"success","data":[
    {"id":2,"full_name":"Musa Bello","staff_id":"ST-014","department":"Sciences"},
    {"id":1,"full_name":"adaeze Okafor","staff_id":"ST-001","department":"Administration"},
    {"id":5,"full_name":"Kemi Alade","staff_id":"ST-022","department":null},
    {"id":8,"name":"Grace Okon","department":"Languages"}]})";

// Staff 2 and 5 have a class here, the 5 given as text, which leaves staff 1 and 8 to be offered.
// "Basement" is not one of the school's fixed classes, and the last row's id cannot be read, which
// turns off its buttons. Changing a row shifts the counts and positions that several tests rely
// on.
const QByteArray kClassRows = R"({"success":true,"class_teachers":[
    {"id":11,"class_name":"JS1","staff_id":2,"full_name":"Musa Bello","phone_number":"08030000002",
     "department":"Sciences","created_at":"2024-09-01T08:15:00"},
    {"id":12,"class_name":"Basement","staff_id":"5","full_name":"Kemi Alade","created_at":"2024-9"},
    {"id":"x","class_name":"Creche","full_name":"Nobody"}]})";

// Subjects 3 and 4 have names that differ only in case and different teachers, 6 has no teacher
// and 7 has an empty name. The picker therefore offers two subjects while the list shows four
// rows.
const QByteArray kSubjectRows = R"({"success":true,"subjects":[
    {"id":3,"subject_name":"Mathematics","staff_id":2,"full_name":"Musa Bello","staff_code":"ST-014",
     "department":"Sciences"},
    {"id":4,"subject_name":"mathematics","staff_id":5,"full_name":"Kemi Alade","staff_code":"","department":""},
    {"id":6,"subject_name":"Basic Science"},
    {"id":7,"subject_name":""}]})";

// Teacher 5 has one supervisor, teacher 2 has two, and teacher 8 has none, so assigning to 8 needs
// no replacement. The "?" row has no usable teacher id to remove by.
const QByteArray kSupervisorRows = R"({"success":true,"assignments":[
    {"teacher_id":5,"teacher_name":"Kemi Alade","supervisor_name":"Musa Bello","created_at":"2025-09-15T09:00:00"},
    {"teacher_id":2,"teacher_name":"musa Bello","supervisor_name":"adaeze Okafor","created_at":""},
    {"teacher_id":2,"teacher_name":"musa Bello","supervisor_name":"Grace Okon"},
    {"teacher_id":"?","teacher_name":"Ghost","supervisor_name":"Kemi Alade"}]})";

// Keeps the order of the cards, so comparing the result with a list checks the sorting as well as
// the texts. Each card must hold a tile named "rowTile", since the lookup is used without a check.
QStringList titlesOf(const QList<Card*>& cards) {
    QStringList titles;
    for (Card* card : cards) {
        titles.append(card->findChild<ListTile*>(u"rowTile"_s)->title());
    }
    return titles;
}

QString subtitleOf(Card* card) {
    return card->findChild<ListTile*>(u"rowTile"_s)->subtitle();
}

// Acts as a person's pick: the index is set first, then activated is emitted by hand, so handlers
// of that signal run and find the new index in place. A text that is not offered gives index -1
// and fails the test, but QVERIFY2 returns from this helper alone and the calling test goes on.
void choose(DropDown* dropDown, const QString& text) {
    const int index = int(dropDown->items().indexOf(text));
    QVERIFY2(index >= 0, qPrintable(text));
    dropDown->setCurrentIndex(index);
    Q_EMIT dropDown->activated(index, text);
}

// A window with a session set by the test and the active staff, class teachers, subjects and supervisors.
struct AcademicRig {
    // Must stay above the fixture, which is given its address on construction and is destroyed
    // before it.
    SessionHold hold;
    AuthScreenFixture f;
    AcademicSettingsScreen* screen = nullptr;

    // The session is resolved before any page is made, so the gates are settled when the page
    // first reads them. Full access is the default; a test of single permissions has to pass
    // false. The four lists are scripted here, and a test that scripts the same method and path
    // again afterwards gets its own reply instead.
    explicit AcademicRig(QStringList permissions = {}, bool fullAccess = true) : f({sessionFromTest(&hold)}) {
        f.storage->setEntry(TokenStore::kToken, kAcademicToken);
        setTestSession(*f.container, makeSession(u"staff"_s, std::move(permissions), fullAccess, 1, kAcademicToken));
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(900, 1200);
        backend().on("GET", kActiveStaff, FakeReply::json(kStaff));
        backend().on("GET", kClassTeachers, FakeReply::json(kClassRows));
        backend().on("GET", kSubjectTeachers, FakeReply::json(kSubjectRows));
        backend().on("GET", kAssignments, FakeReply::json(kSupervisorRows));
    }
    // Ends what is still waiting, on the session or on a held reply, while the fixture is alive;
    // the members are destroyed only after this body.
    ~AcademicRig() {
        hold.open();
        backend().releaseHeld();
    }

    FakeBackend& backend() { return f.backend; }
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    int count(const QByteArray& method, const QString& path) const {
        return int(f.backend.requests(method, path).size());
    }
    // Takes the container's own client, so requests made straight through the API reach the same
    // fake backend, and the same request log, as those of the page.
    AcademicApi api() { return AcademicApi(f.container->read(apiClientProvider)); }

    // The page is made on the first call and handed back on later ones, so several sections can be
    // expanded on one page and their requests add up in one log.
    AcademicSettingsScreen* open() {
        if (!screen) {
            screen = f.show<AcademicSettingsScreen>();
        }
        return screen;
    }
    // Opens the section's card and waits for its first load.
    template <typename Section>
    Section* expand(const QString& key) {
        // The header is clicked only while the card is closed, since another click would close it
        // again. The section may be asked for by its base type, which lets one test run over all
        // three.
        CollapsibleCard* card = open()->entry(key);
        if (!card->isExpanded()) {
            QTest::mouseClick(card->header(), Qt::LeftButton);
        }
        auto* section = qobject_cast<Section*>(card->body());
        // A null section is caught before the wait, whose lambda uses the pointer. Either failure
        // prints a warning and does not fail the test by itself, so a test that could get null
        // should check the result.
        if (!section || !QTest::qWaitFor([section] { return !section->isLoading(); })) {
            qWarning("the section did not load");
        }
        return section;
    }
    // Polls, as a dialog may open a few event loop turns after the click; null once qWaitFor's
    // default five seconds have passed.
    AlertDialog* dialog() {
        AlertDialog* open = nullptr;
        (void)QTest::qWaitFor([&] {
            open = f.openDialog();
            return open != nullptr;
        });
        return open;
    }
    // Clicks in whichever dialog is open at the moment. Before a second dialog is answered, the
    // first should therefore be gone, or its button could be the one found. The QVERIFY leaves
    // this helper only.
    void answer(const QString& label) {
        AlertDialog* d = dialog();
        QVERIFY(d);
        QTest::mouseClick(d->action(label), Qt::LeftButton);
    }
};

// The co_return is never reached, but it is what makes this function a coroutine: the exception is
// kept in the task and comes out where guarded() awaits it. Without it the throw would leave the
// plain call, before guarded() was entered.
QCoro::Task<AcademicResult<int>> throwing() {
    throw std::runtime_error("lost");
    co_return AcademicResult<int>::ok(0);
}

}  // namespace

class TstAcademicSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends QStandardPaths to Qt's test locations, so the run does not read or write the user's
    // real application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- The request layer ------------------------------------------------------------------------------

    void writesSendTheirShape_data() {
        // The operation's name selects the API call, and the other columns give the request it
        // must produce and the text it must return. Query and body are compared byte for byte, so
        // the order of the keys counts too: teacher_id has to come before supervisor_id.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        // An accepted reply without a message; the outcome is then the operation's own word,
        // "Updated.", "Assigned." or "Removed.".
        const QByteArray plain = R"({"success":true})";
        // The server's message takes the place of the default text, and "status":"success" is
        // accepted just as "success":true is.
        QTest::newRow("assign class teacher") << u"assignClassTeacher"_s << QByteArray("POST") << kClassTeachers
                                              << QByteArray() << QByteArray(R"({"class_name":"JS2","staff_id":5})")
                                              << QByteArray(R"({"status":"success","message":"Done!"})") << u"Done!"_s;
        QTest::newRow("update both") << u"updateBoth"_s << QByteArray("PUT") << u"/admin/class-teachers/9"_s
                                     << QByteArray() << QByteArray(R"({"class_name":"SS1","staff_id":2})") << plain
                                     << u"Updated."_s;
        // An update carries only the fields given: with no teacher passed, staff_id is left out of
        // the body altogether and not sent as null. The next row shows the same for the class.
        QTest::newRow("update class only")
            << u"updateClass"_s << QByteArray("PUT") << u"/admin/class-teachers/9"_s << QByteArray()
            << QByteArray(R"({"class_name":"SS1"})") << plain << u"Updated."_s;
        QTest::newRow("update teacher only")
            << u"updateTeacher"_s << QByteArray("PUT") << u"/admin/class-teachers/9"_s << QByteArray()
            << QByteArray(R"({"staff_id":2})") << plain << u"Updated."_s;
        // A message that is a number is still shown, as the text "7". A removal has an empty body.
        QTest::newRow("remove class teacher")
            << u"removeClassTeacher"_s << QByteArray("DELETE") << u"/admin/class-teachers/9"_s << QByteArray()
            << QByteArray() << QByteArray(R"({"success":true,"message":7})") << u"7"_s;
        QTest::newRow("assign subject teacher")
            << u"assignSubjectTeacher"_s << QByteArray("PUT") << u"/results/admin/subjects/3/teacher"_s << QByteArray()
            << QByteArray(R"({"staff_id":5})") << plain << u"Assigned."_s;
        QTest::newRow("remove subject teacher")
            << u"removeSubjectTeacher"_s << QByteArray("DELETE") << u"/results/admin/subjects/3/teacher"_s
            << QByteArray() << QByteArray() << plain << u"Removed."_s;
        QTest::newRow("assign supervisor")
            << u"assignSupervisor"_s << QByteArray("POST") << kAssignSupervisor << QByteArray()
            << QByteArray(R"({"teacher_id":2,"supervisor_id":1})") << plain << u"Assigned."_s;
        // The id travels in the query and the body stays empty, unlike the POST to the same path.
        QTest::newRow("remove supervisor: the teacher in the query")
            << u"removeSupervisor"_s << QByteArray("DELETE") << kAssignSupervisor << QByteArray("teacher_id=2")
            << QByteArray() << plain << u"Removed."_s;
    }
    void writesSendTheirShape() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        AcademicRig rig;
        rig.backend().on(method, path, FakeReply::json(reply));
        const AcademicApi api = rig.api();
        // The lambda runs at once and hands back the task of the chosen call. It is not a
        // coroutine itself, so its captures need to last only for that call, while api stays in
        // scope until the task has been waited for. An operation without a branch of its own ends
        // at removeSupervisor.
        QCoro::Task<AcademicResult<QString>> call = [&] {
            if (operation == u"assignClassTeacher"_s)
                return api.assignClassTeacher(u"JS2"_s, 5);
            if (operation == u"updateBoth"_s)
                return api.updateClassTeacher(9, u"SS1"_s, 2);
            if (operation == u"updateClass"_s)
                return api.updateClassTeacher(9, u"SS1"_s, std::nullopt);
            if (operation == u"updateTeacher"_s)
                return api.updateClassTeacher(9, std::nullopt, 2);
            if (operation == u"removeClassTeacher"_s)
                return api.removeClassTeacher(9);
            if (operation == u"assignSubjectTeacher"_s)
                return api.assignSubjectTeacher(3, 5);
            if (operation == u"removeSubjectTeacher"_s)
                return api.removeSubjectTeacher(3);
            if (operation == u"assignSupervisor"_s)
                return api.assignSupervisor(2, 1);
            return api.removeSupervisor(2);
        }();
        const AcademicResult<QString> result = QCoro::waitFor(std::move(call));
        // The error text is asked for only when the result is a failure; an accepted one gives an
        // empty message.
        QVERIFY2(result.isOk(), qPrintable(result.isOk() ? QString() : result.errorText()));
        QCOMPARE(result.data(), outcome);
        const QList<RecordedRequest> sent = rig.backend().requests();
        // The page is never opened in this test, so the write under test is the one request in the
        // log, and a retry or an extra load would show here.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, method);
        QCOMPARE(sent[0].path, path);
        QCOMPARE(sent[0].rawQuery, query);
        QCOMPARE(sent[0].body, body);
        // The header is checked only where there is a body to describe; the DELETE rows send none.
        if (!body.isEmpty()) {
            QCOMPARE(sent[0].header("content-type"), QByteArray("application/json"));
        }
    }

    // Each failure has two texts: "error" is what the API result carries, "shown" is what
    // shownFailureText makes of it for the user. They differ only for refusals of permission,
    // which are shown in one fixed sentence.
    void failuresCarryTheirText_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refusal with its reason")
            << FakeReply::json(400, R"({"success":false,"message":"JS1 already has a class teacher."})")
            << u"JS1 already has a class teacher."_s << u"JS1 already has a class teacher."_s;
        // The body has no words, so the error is made up from the status. The 403 alone is enough
        // for the permission sentence, without any telling word in the text.
        QTest::newRow("403 without words") << FakeReply::json(403, "{}") << u"Request rejected (status 403)."_s
                                           << u"You are not allowed to do that."_s;
        // Here the status is a plain 400 and the word "denied" decides, whatever its case. The
        // next row does the same with "forbidden", and shows that the reason is read from "detail"
        // as well as from "error".
        QTest::newRow("denied in any case") << FakeReply::json(400, R"({"error":"Access DENIED"})")
                                            << u"Access DENIED"_s << u"You are not allowed to do that."_s;
        QTest::newRow("forbidden") << FakeReply::json(400, R"({"detail":"Forbidden action"})") << u"Forbidden action"_s
                                   << u"You are not allowed to do that."_s;
        // A gateway's failure may come after the change was made.
        const QString unavailable = u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade;
        // The body is not JSON, and its "oops" appears in neither text; the fixed sentence stands
        // in for it.
        QTest::newRow("server down") << FakeReply::json(502, "oops") << unavailable << unavailable;
        // Whatever its words say, a change that may have been made is never shown as a refusal.
        const QString denied = u"Access denied for user 'zorvi'@'localhost'. "_s + kWriteMayHaveBeenMade;
        // The message keeps its words and gains the warning after a full stop. Read by its words
        // alone, "denied" would turn it into the permission sentence, which would tell the user
        // that nothing had changed.
        QTest::newRow("database failed, its words a refusal's")
            << FakeReply::json(500, R"({"success":false,"message":"Access denied for user 'zorvi'@'localhost'"})")
            << denied << denied;
        // No status is given, so the reply comes as an accepted one, and "success":false in the
        // body makes it a failure. Its words are then judged as those of any refusal.
        QTest::newRow("refusal in an accepted reply")
            << FakeReply::json(R"({"success":false,"message":"Access denied"})") << u"Access denied"_s
            << u"You are not allowed to do that."_s;
        // Unlike the 500 and the 502 above, a 503 with its own message is passed on as it came,
        // without the warning that the change may have been made.
        QTest::newRow("not served") << FakeReply::json(503, R"({"message":"Nothing was changed."})")
                                    << u"Nothing was changed."_s << u"Nothing was changed."_s;
    }
    void failuresCarryTheirText() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        AcademicRig rig;
        rig.backend().on("POST", kAssignSupervisor, reply);
        // One write stands in for the others; what is tested is how a reply turns into text, and
        // both texts come from the same result.
        const AcademicResult<QString> result = QCoro::waitFor(rig.api().assignSupervisor(2, 1));
        QVERIFY(!result.isOk());
        QCOMPARE(result.errorText(), error);
        QCOMPARE(shownFailureText(result), shown);
    }

    // With neither a class nor a teacher the API answers with a failure of its own and never
    // reaches the client, which the request count of 0 shows.
    void updateWithoutChangesSendsNothing() {
        AcademicRig rig;
        const AcademicResult<QString> result =
            QCoro::waitFor(rig.api().updateClassTeacher(9, std::nullopt, std::nullopt));
        QVERIFY(!result.isOk());
        QCOMPARE(result.errorText(), u"No changes to save."_s);
        QCOMPARE(rig.backend().requestCount(), 0);
    }

    // The rule for the three lists: the list's own key comes first, "data" is the fallback, and
    // what is no object is dropped. A reply in the wrong shape counts as an accepted empty list,
    // not as a failure.
    void listsReadLoosely_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("rows");
        // Five entries, of which 3, "x" and null are no objects; the two with ids remain.
        QTest::newRow("class teachers under their key, non-objects dropped")
            << kClassTeachers << QByteArray(R"({"success":true,"class_teachers":[{"id":1},3,"x",null,{"id":2}]})") << 2;
        QTest::newRow("class teachers under data")
            << kClassTeachers << QByteArray(R"({"success":true,"data":[{"id":1}]})") << 1;
        // The key is present and not null, so it settles the matter: the object under it gives no
        // rows, and the one row under "data" is not looked at. Hence 0 and not 1.
        QTest::newRow("list key holding an object")
            << kSubjectTeachers << QByteArray(R"({"success":true,"subjects":{"id":1},"data":[{"id":1}]})") << 0;
        QTest::newRow("list key holding a number")
            << kAssignments << QByteArray(R"({"success":true,"assignments":4})") << 0;
        // A null counts as an absent key, so "data" is read. Its two empty objects are kept as
        // rows, since the list reader asks for objects and not for particular fields.
        QTest::newRow("null list key falls to data")
            << kAssignments << QByteArray(R"({"status":"success","assignments":null,"data":[{},{}]})") << 2;
        QTest::newRow("no list at all") << kSubjectTeachers << QByteArray(R"({"success":true})") << 0;
    }
    void listsReadLoosely() {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, rows);
        AcademicRig rig;
        rig.backend().on("GET", path, FakeReply::json(reply));
        const AcademicApi api = rig.api();
        // The path picks the call, so a table row needs no column for it; a path other than the
        // first two is read as the supervisors' list.
        const AcademicResult<AcademicRows> result =
            QCoro::waitFor(path == kClassTeachers ? api.listClassTeachers()
                                                  : (path == kSubjectTeachers ? api.listSubjectTeachers()
                                                                              : api.listSupervisorAssignments()));
        QVERIFY(result.isOk());
        QCOMPARE(result.data().size(), rows);
    }

    void activeStaffReadsLoosely_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("labels");
        // Traced by id: "17" reads as 17; 17.9 is cut to 17 and, its staff_id being empty, the
        // label shows that id; "seventeen", the row without an id and the bare text are dropped;
        // 42 becomes text; id 4 has no name and is called "Unknown". Two people with id 17 both
        // stay. A sort that minded case would put "ade" last instead of first.
        QTest::newRow("ids as text, reals and unreadable; sorted ignoring case")
            << QByteArray(R"({"status":"success","data":[
                {"id":"17","full_name":"Bola","staff_id":"ST-9","department":"Arts"},
                {"id":17.9,"full_name":"ade","staff_id":"","department":""},
                {"id":"seventeen","full_name":"Skipped"},{"full_name":"No id"},"not an object",
                {"id":3,"name":"Chi","staff_id":42},{"id":4,"department":"Music"}]})")
            << QStringList{u"ade (Staff ID: 17)"_s, u"Bola (Staff ID: ST-9) - Arts"_s, u"Chi (Staff ID: 42)"_s,
                           u"Unknown (Staff ID: 4) - Music"_s};
        // The "staff" key is read when "data" is absent. The label without a department ends after
        // the bracket, with no dash left over.
        QTest::newRow("under staff when data is absent")
            << QByteArray(R"({"success":true,"staff":[{"id":1,"full_name":"Ola"}]})")
            << QStringList{u"Ola (Staff ID: 1)"_s};
        // Text where a list belongs is an accepted reply with nobody in it, so the result is still
        // ok.
        QTest::newRow("a list that is not one") << QByteArray(R"({"success":true,"data":"none"})") << QStringList();
    }
    void activeStaffReadsLoosely() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, labels);
        AcademicRig rig;
        rig.backend().on("GET", kActiveStaff, FakeReply::json(reply));
        const AcademicResult<QList<StaffOption>> result = QCoro::waitFor(rig.api().listActiveStaff());
        QVERIFY(result.isOk());
        QStringList got;
        for (const StaffOption& option : result.data()) {
            got.append(option.label());
        }
        QCOMPARE(got, labels);
    }

    // Each value goes through both readers: asInt gives an id or nothing, str gives the text to
    // show. A value may well have a text but no integer.
    void valueReaders_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QByteArray("17") << std::optional<qint64>(17) << u"17"_s;
        // Cut towards zero, so -3.7 gives -3, where rounding down would give -4. The text keeps
        // the fraction.
        QTest::newRow("real truncated") << QByteArray("-3.7") << std::optional<qint64>(-3) << u"-3.7"_s;
        QTest::newRow("digits as text") << QByteArray(R"("42")") << std::optional<qint64>(42) << u"42"_s;
        // The whole text must be a number; the leading 4 is not taken on its own.
        QTest::newRow("other text") << QByteArray(R"("4x")") << std::optional<qint64>() << u"4x"_s;
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>() << QString();
        // A boolean is not read as 1 or 0, so a stray true can never pass for the id 1.
        QTest::newRow("boolean") << QByteArray("true") << std::optional<qint64>() << u"true"_s;
        // Converting a real that qint64 cannot hold is undefined in C++, so the reader has to give
        // nothing here instead of a number.
        QTest::newRow("real beyond any id") << QByteArray("1e300") << std::optional<qint64>() << u"1e+300"_s;
    }
    void valueReaders() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(QString, text);
        const Json json = Json::parse(value.toStdString());
        QCOMPARE(asInt(json), integer);
        QCOMPARE(str(json), text);
    }

    // Drives the time limit with the rig's clock, so thirty seconds pass without waiting for them.
    // The held reply keeps the request open until the limit is what ends it.
    void loadsGiveUpAfterThirtySeconds() {
        AcademicRig rig;
        FakeReply held = FakeReply::json(kClassRows);
        held.held = true;
        rig.backend().on("GET", kClassTeachers, held);
        auto clock = std::static_pointer_cast<Clock>(rig.f.clock);
        QCoro::Task<AcademicResult<AcademicRows>> bounded = guarded(clock, rig.api().listClassTeachers());
        // The clock is moved only once the backend holds the request, so the time limit strikes a
        // request that is under way.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.f.clock->advance(std::chrono::seconds(29));
        // 29 seconds are not enough; the one second added below makes 30 and ends the wait, which
        // pins the limit from both sides.
        QVERIFY(!bounded.isReady());
        rig.f.clock->advance(std::chrono::seconds(1));
        const AcademicResult<AcademicRows> result = QCoro::waitFor(std::move(bounded));
        QCOMPARE(result.errorText(), u"The request timed out. Check your connection and try again."_s);
        // The late reply changes nothing.
        rig.backend().releaseHeld();

        // An exception inside the call comes out as a failed result with the connection text. The
        // exception's own "lost" is not shown, and the caller has nothing to catch.
        const AcademicResult<int> thrown = QCoro::waitFor(guarded(clock, throwing()));
        QCOMPARE(thrown.errorText(), u"Could not reach the server. Check your connection and try again."_s);
    }

    // --- The page -----------------------------------------------------------------------------------------

    void cardsFollowTheirGates_data() {
        // The expected keys are listed in the order in which the test walks the cards, class
        // teachers, supervisors, profiles, subjects, and not in the order of the permissions. A
        // permission unrelated to this page leaves no card, and the notice has to show in their
        // place.
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("only result.assessment") << QStringList{u"result.assessment"_s} << QStringList{u"profiles"_s};
        QTest::newRow("class teachers and subjects") << QStringList{u"result.edit"_s, u"class_teacher.assignments"_s}
                                                     << QStringList{u"class_teachers"_s, u"subjects"_s};
        QTest::newRow("supervision") << QStringList{u"lesson_plan.supervision"_s} << QStringList{u"supervisors"_s};
        QTest::newRow("none") << QStringList{u"fee.manage"_s} << QStringList();
    }
    void cardsFollowTheirGates() {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, shown);
        // Full access is turned off so that the list alone decides; with it on, the sections open
        // even for an empty list.
        AcademicRig rig(permissions, false);
        AcademicSettingsScreen* screen = rig.open();
        QStringList visible;
        for (const QString& key : {u"class_teachers"_s, u"supervisors"_s, u"profiles"_s, u"subjects"_s}) {
            // The profiles entry has its own accessor and is not among the collapsible cards, so
            // both branches are brought to QWidget to share one type.
            QWidget* card = key == u"profiles"_s ? static_cast<QWidget*>(screen->profilesEntry()) : screen->entry(key);
            if (card->isVisible()) {
                visible.append(key);
            }
        }
        QCOMPARE(visible, shown);
        QCOMPARE(screen->noPermission()->isVisible(), shown.isEmpty());
        QCOMPARE(screen->noPermission()->text(), u"You do not have permission to view Academic Settings."_s);
        // Nothing loads before a card is opened.
        QCOMPARE(rig.backend().requestCount(), 0);
    }

    void aLostGateClosesItsSectionAndAReturnedOneLoadsAgain() {
        // The page stays open while the session under it is swapped twice in the same container,
        // so the gates are seen to follow the session and not just to be read when the page is
        // made.
        AcademicRig rig({u"class_teacher.assignments"_s}, false);
        rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        CollapsibleCard* card = rig.screen->entry(u"class_teachers"_s);
        // The new session holds result.edit in place of the class teachers' permission. The card
        // must hide and also drop its body, so that no section is left working behind a hidden
        // card.
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {u"result.edit"_s}, false, 1, kAcademicToken));
        QTRY_VERIFY(!card->isVisible());
        QVERIFY(!card->body());
        setTestSession(*rig.f.container,
                       makeSession(u"staff"_s, {u"class_teacher.assignments"_s}, false, 1, kAcademicToken));
        // Nobody clicks the header here: the card comes back already open with a new body. The
        // count of 2 is the first opening plus this return, so the rows are fetched again and not
        // kept from before.
        QTRY_VERIFY(card->isVisible() && card->body());
        QTRY_COMPARE(rig.count("GET", kClassTeachers), 2);
    }

    void theDestinationOpensThePage() {
        AcademicRig rig;
        // The test owns the page through the unique_ptr. It is declared after the rig, so it is
        // destroyed before the container it was built on.
        std::unique_ptr<QWidget> page(buildStaffDestination(*rig.f.container, u"academic_settings"_s, {}));
        QVERIFY(qobject_cast<AcademicSettingsScreen*>(page.get()));
    }

    // In a narrow window the profiles entry's subtitle takes a second line, shown whole inside its tile.
    void profilesSubtitleWrapsInANarrowWindow() {
        // With this one permission the profiles entry is the only card on the page, so nothing
        // else competes for the room.
        AcademicRig rig({u"result.assessment"_s}, false);
        rig.f.window.resize(400, 600);
        AcademicSettingsScreen* screen = rig.open();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.f.window));
        // The sizes read below mean something only after the layouts have run for the narrow
        // width.
        runPendingLayouts();
        auto* tile = screen->profilesEntry()->findChild<ListTile*>();
        QVERIFY(tile);
        ElidedLabel* subtitle = nullptr;
        // The tile may hold more than one elided label, so the right one is found by its text
        // being the tile's subtitle.
        for (ElidedLabel* label : tile->findChildren<ElidedLabel*>()) {
            if (label->text() == tile->subtitle()) {
                subtitle = label;
            }
        }
        QVERIFY(subtitle && subtitle->isVisible());
        QVERIFY(!subtitle->isElided());
        // The height the text wants at the width it was given. At least two line spacings proves
        // that the text wraps; the label must then really get that height, or the second line
        // would be cut off.
        const int needs = subtitle->heightForWidth(subtitle->width());
        QVERIFY2(needs >= 2 * subtitle->fontMetrics().lineSpacing(), qPrintable(QString::number(needs)));
        // Retried, since the height can settle a little later than the width.
        QTRY_VERIFY2(subtitle->height() >= needs,
                     qPrintable(u"%1 px high, needs %2"_s.arg(subtitle->height()).arg(needs)));
        // The label's rectangle is moved into the tile's coordinates and must lie wholly inside
        // it; the check after it does the same for the tile within the entry. Height alone would
        // not show a label that hangs over the edge.
        QVERIFY(
            QRect(QPoint(0, 0), tile->size()).contains(QRect(subtitle->mapTo(tile, QPoint(0, 0)), subtitle->size())));
        QVERIFY(QRect(QPoint(0, 0), screen->profilesEntry()->size())
                    .contains(QRect(tile->mapTo(screen->profilesEntry(), QPoint(0, 0)), tile->size())));
        QVERIFY(!saveScreenshot(&rig.f.window, u"academic_settings_narrow"_s).isNull());
    }

    // Apart from the picture being made, nothing about its look is compared; the files are for a
    // person to view.
    void picturesOfTheFullPage() {
        AcademicRig rig;
        rig.f.window.resize(1000, 2400);
        rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        rig.expand<SupervisorsSection>(u"supervisors"_s);
        rig.expand<SubjectsSection>(u"subjects"_s);
        for (const QString& key : {u"class_teachers"_s, u"supervisors"_s, u"subjects"_s}) {
            // The opening animation has ended when the body may take its full height.
            QWidget* holder = rig.screen->entry(key)->body()->parentWidget();
            // Without this wait the picture could catch a section half open, since expand()
            // returns when the data is in, not when the card has finished moving.
            QTRY_COMPARE(holder->maximumHeight(), QWIDGETSIZE_MAX);
        }
        const QImage picture = saveScreenshot(&rig.f.window, u"academic_settings_full"_s);
        QVERIFY(!picture.isNull());

        // A second rig with a container, backend and window of its own, so the closed page is a
        // fresh one and not the first with its cards shut.
        AcademicRig closed;
        closed.open();
        QVERIFY(QTest::qWaitForWindowExposed(&closed.f.window));
        QVERIFY(!saveScreenshot(&closed.f.window, u"academic_settings_closed"_s).isNull());
    }

    // --- Class teachers ---------------------------------------------------------------------------------

    void classTeachersListAndAssign() {
        AcademicRig rig;
        auto* section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        // Sorted by class name, case counting; the date cut to ten characters, a short one kept whole.
        QCOMPARE(titlesOf(section->rowCards()),
                 QStringList({u"Basement  ·  Kemi Alade"_s, u"Creche  ·  Nobody"_s, u"JS1  ·  Musa Bello"_s}));
        // The phone, the department and the date are joined by the bullet, and a part that is
        // absent leaves no gap: the row below has only a date, and the one without any of them has
        // an empty subtitle.
        QCOMPARE(subtitleOf(section->rowCards()[2]), u"08030000002  •  Sciences  •  Since 2024-09-01"_s);
        QCOMPARE(subtitleOf(section->rowCards()[0]), u"Since 2024-9"_s);
        QCOMPARE(subtitleOf(section->rowCards()[1]), QString());
        // A row without a readable id offers neither button.
        QVERIFY(!section->rowCards()[1]->findChild<IconButton*>(u"editButton"_s)->isEnabled());
        QVERIFY(!section->rowCards()[1]->findChild<IconButton*>(u"removeButton"_s)->isEnabled());

        // A class outside the fixed list takes none out; assigned teachers are not offered.
        QCOMPARE(section->classPicker()->items().size(), 14);
        QVERIFY(!section->classPicker()->items().contains(u"JS1"_s));
        QCOMPARE(section->classPicker()->currentText(), u"Nursery 1"_s);
        // Staff 2 and 5 are left out, and 5 stands as text in its row, so the ids are compared as
        // read and not as sent.
        QCOMPARE(section->teacherPicker()->items(), QStringList({u"adaeze Okafor (Staff ID: ST-001) - Administration"_s,
                                                                 u"Grace Okon (Staff ID: 8) - Languages"_s}));

        // The class picker starts on the first free class, so the teacher is the only choice still
        // open and the message asks for that alone.
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), u"Pick a teacher first."_s);
        QVERIFY(rig.f.snacks->isErrorShown());

        rig.backend().on("POST", kClassTeachers, FakeReply::json(R"({"success":true})"));
        choose(section->classPicker(), u"SS2"_s);
        choose(section->teacherPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Assigned."_s);
        QVERIFY(!rig.f.snacks->isErrorShown());
        // Shows that the chosen label was turned back into the id 8, sent as a number, and that
        // the class goes by its name.
        QCOMPARE(bodyOf(rig.backend().requests("POST", kClassTeachers)[0]).dump(),
                 std::string(R"({"class_name":"SS2","staff_id":8})"));
        // An accepted assignment loads the list again: one GET from the opening and one from here.
        QTRY_COMPARE(rig.count("GET", kClassTeachers), 2);
        QTRY_VERIFY(!section->isLoading());
        // The reloaded rows are the same as before and leave SS2 free, so the class stays chosen,
        // while the teacher is cleared to index -1.
        QCOMPARE(section->classPicker()->currentText(), u"SS2"_s);
        QCOMPARE(section->teacherPicker()->currentIndex(), -1);
    }

    void everyClassAssignedDisablesAssign() {
        AcademicRig rig;
        Json rows = Json::array();
        int id = 1;
        // The rows are made from the section's own class list, so the test still covers every
        // class if that list changes. They carry no staff_id, so no teacher is taken, and it is
        // the lack of a class that must disable the button.
        for (const QString& name : ClassTeachersSection::schoolClasses()) {
            rows.push_back(Json{{"id", id++}, {"class_name", name.toStdString()}, {"full_name", "T"}});
        }
        rig.backend().on("GET", kClassTeachers,
                         FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", rows}}.dump())));
        auto* section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        QVERIFY(section->everyClassAssigned()->isVisible());
        QVERIFY(!section->classPicker()->isVisible());
        QVERIFY(!section->assignButton()->isEnabled());
    }

    void classTeacherEditAndRemove() {
        AcademicRig rig;
        auto* section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        // This pointer is used for two edits. That holds because the first save changes nothing
        // and so loads nothing; after a reload the rows are new, and the cards have to be asked
        // for again, as is done further down.
        Card* basement = section->rowCards()[0];

        // The row's own class comes first; teachers who have a class are offered.
        QTest::mouseClick(basement->findChild<IconButton*>(u"editButton"_s), Qt::LeftButton);
        AlertDialog* dialog = rig.dialog();
        auto* classes = dialog->findChild<DropDown*>(u"editClassPicker"_s);
        auto* teachers = dialog->findChild<DropDown*>(u"editTeacherPicker"_s);
        // In the dialog, classes that are taken are offered too, so the picker holds the 16 fixed
        // ones with Basement put in front. Likewise all four staff are there, among them Musa, who
        // already has JS1.
        QCOMPARE(classes->items().first(), u"Basement"_s);
        QCOMPARE(classes->items().size(), 17);
        QCOMPARE(classes->currentText(), u"Basement"_s);
        QCOMPARE(teachers->currentText(), u"Kemi Alade (Staff ID: ST-022)"_s);
        QCOMPARE(teachers->items().size(), 4);
        // Saved with both pickers untouched: the section says so itself and sends no PUT.
        rig.answer(u"Save"_s);
        QTRY_COMPARE(rig.snack(), u"No changes."_s);
        QCOMPARE(rig.count("PUT", u"/admin/class-teachers/12"_s), 0);

        rig.backend().on("PUT", u"/admin/class-teachers/12"_s, FakeReply::json(R"({"success":true})"));
        QTest::mouseClick(basement->findChild<IconButton*>(u"editButton"_s), Qt::LeftButton);
        dialog = rig.dialog();
        choose(dialog->findChild<DropDown*>(u"editTeacherPicker"_s), u"Musa Bello (Staff ID: ST-014) - Sciences"_s);
        rig.answer(u"Save"_s);
        QTRY_COMPARE(rig.snack(), u"Updated."_s);
        // The class was left as it was, so the body has only the new teacher. The 12 in the path
        // is the row's id, not the staff id.
        QCOMPARE(bodyOf(rig.backend().requests("PUT", u"/admin/class-teachers/12"_s)[0]).dump(),
                 std::string(R"({"staff_id":2})"));
        // Both waits are needed before the next step: the second GET has gone out and its rows are
        // in place, so rowCards()[2] below is a card of the new list.
        QTRY_COMPARE(rig.count("GET", kClassTeachers), 2);
        QTRY_VERIFY(!section->isLoading());

        // Removing asks first; a refusal keeps the rows and loads nothing.
        rig.backend().on("DELETE", u"/admin/class-teachers/11"_s,
                         FakeReply::json(403, R"({"success":false,"message":"Forbidden"})"));
        // Card 2 is JS1 by the sort order, which is the row with id 11 that the DELETE above is
        // scripted for.
        QTest::mouseClick(section->rowCards()[2]->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
        dialog = rig.dialog();
        QCOMPARE(dialog->title(), u"Remove class teacher?"_s);
        QCOMPARE(dialog->text(), u"Musa Bello will no longer be the class teacher of JS1."_s);
        rig.answer(u"Cancel"_s);
        // The cancelled dialog has to be gone first, or the next answer() could find it instead of
        // the new one.
        QTRY_VERIFY(!rig.f.openDialog());
        QCOMPARE(rig.count("DELETE", u"/admin/class-teachers/11"_s), 0);
        QTest::mouseClick(section->rowCards()[2]->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
        rig.answer(u"Remove"_s);
        // The reply says "Forbidden", and the permission sentence is shown in its place, so the
        // page passes its failures through the same wording as the request layer's test.
        QTRY_COMPARE(rig.snack(), u"You are not allowed to do that."_s);
        QVERIFY(rig.f.snacks->isErrorShown());
        // Still 2 loads, the opening and the earlier edit: a refused removal changed nothing, so
        // there is nothing to fetch.
        QCOMPARE(rig.count("GET", kClassTeachers), 2);
        QCOMPARE(section->rowCards().size(), 3);
    }

    // The write is held open while its section is closed, so that the reply arrives when the
    // section that asked is no longer in the card.
    void closingDuringAWriteShowsNothing() {
        AcademicRig rig;
        auto* section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        FakeReply held = FakeReply::ok();
        held.held = true;
        rig.backend().on("POST", kClassTeachers, held);
        choose(section->teacherPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        // Checked right after the click, with no waiting: the button is off before the request is
        // answered, so a second press cannot send the same assignment twice.
        QVERIFY(section->isAssigning() && !section->assignButton()->isEnabled());
        QCOMPARE(section->assignButton()->text(), u"Assigning…"_s);
        // Makes sure that the request has reached the backend before the card is closed; otherwise
        // the test might close it before anything was under way.
        QTRY_COMPARE(rig.backend().heldCount(), 1);

        CollapsibleCard* card = rig.screen->entry(u"class_teachers"_s);
        QTest::mouseClick(card->header(), Qt::LeftButton);
        // The card gives up its body at once, so the old section pointer is not used again until
        // expand() below hands out a new one.
        QVERIFY(!card->body());
        rig.backend().releaseHeld();
        QTRY_COMPARE(rig.count("POST", kClassTeachers), 1);

        // Opening again starts over from the server; the write's outcome showed nothing and loaded nothing.
        section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        QCOMPARE(rig.snack(), QString());
        // Two loads, one for each opening. A reload started by the late reply would make it three.
        QCOMPARE(rig.count("GET", kClassTeachers), 2);
        QCOMPARE(section->teacherPicker()->currentIndex(), -1);
    }

    // --- Shared loading, per section --------------------------------------------------------------------

    void loadFailures_data() {
        // The three sections share their loading and differ only in these texts; the class
        // teachers' section speaks of teachers where the other two say staff.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("failureTitle");
        QTest::addColumn<QString>("staffMessage");
        QTest::newRow("class teachers") << u"class_teachers"_s << kClassTeachers << u"Could not load class teachers."_s
                                        << u"Teachers could not be loaded."_s;
        QTest::newRow("supervisors") << u"supervisors"_s << kAssignments << u"Could not load supervisor assignments."_s
                                     << u"Staff could not be loaded."_s;
        QTest::newRow("subjects") << u"subjects"_s << kSubjectTeachers << u"Could not load subjects."_s
                                  << u"Staff could not be loaded."_s;
    }
    void loadFailures() {
        QFETCH(QString, key);
        QFETCH(QString, listPath);
        QFETCH(QString, failureTitle);
        QFETCH(QString, staffMessage);
        AcademicRig rig;
        rig.backend().on("GET", listPath, FakeReply::json(403, R"({"detail":"Permission denied"})"));
        // Asked for by the base type, so the same steps run on each section; only members that all
        // of them share are used.
        auto* section = rig.expand<AcademicSection>(key);
        QVERIFY(section->loadErrorPane()->isVisible());
        QVERIFY(section->findChild<QLabel*>(u"loadErrorText"_s)->text() == u"You are not allowed to do that."_s);
        // The title is the first label in the pane, so a label put in front of it would break this
        // check.
        QVERIFY(section->loadErrorPane()->findChildren<QLabel*>().first()->text() == failureTitle);
        // The subjects keep their cards beside a failed list; the others show the failure alone.
        QCOMPARE(section->assignButton()->isVisible(), key == u"subjects"_s);

        // Retry loads both again; a failed staff list alone leaves the section usable.
        rig.backend().on("GET", listPath, FakeReply::json(R"({"success":true})"));
        // Now the two halves change places: the list is accepted and empty while the staff fail. A
        // failure of the staff must not hide the form, but only put its own retry beside it.
        rig.backend().on("GET", kActiveStaff, FakeReply::json(503, "{}"));
        QTest::mouseClick(section->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!section->isLoading());
        // Two requests for the staff, the opening and the retry, show that the retry asks again
        // for both halves, even though only the list had failed.
        QCOMPARE(rig.count("GET", kActiveStaff), 2);
        QVERIFY(!section->loadErrorPane()->isVisible());
        QVERIFY(section->assignButton()->isVisible());
        QVERIFY(section->staffRetry()->isVisible());
        QCOMPARE(section->staffRetry()->message(), staffMessage);
        QVERIFY(section->staffOptions().isEmpty());

        // The small retry mends the staff while the form is on screen, and the four people then
        // replace the empty options.
        rig.backend().on("GET", kActiveStaff, FakeReply::json(kStaff));
        QTest::mouseClick(section->staffRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!section->isLoading() && !section->staffFailed());
        QVERIFY(!section->staffRetry()->isVisible());
        QCOMPARE(section->staffOptions().size(), 4);
    }

    // --- Subjects ----------------------------------------------------------------------------------------

    void subjectsListAndAssign() {
        AcademicRig rig;
        auto* section = rig.expand<SubjectsSection>(u"subjects"_s);
        QCOMPARE(titlesOf(section->rowCards()), QStringList({u""_s, u"Basic Science"_s, u"Mathematics  ·  Musa Bello"_s,
                                                             u"mathematics  ·  Kemi Alade"_s}));
        QCOMPARE(subtitleOf(section->rowCards()[1]), u"No teacher assigned"_s);
        // A subject without a teacher has no remove button at all, unlike a class row with an
        // unreadable id, which keeps its buttons but disabled.
        QVERIFY(!section->rowCards()[1]->findChild<IconButton*>(u"removeButton"_s));
        QCOMPARE(subtitleOf(section->rowCards()[2]), u"Staff ID: ST-014  •  Sciences"_s);
        // An empty staff code and department are treated as absent, so neither the "Staff ID:"
        // words nor a bullet is left standing alone.
        QCOMPARE(subtitleOf(section->rowCards()[3]), QString());
        // Names that differ only in case are offered once; a nameless row not at all.
        QCOMPARE(section->subjectPicker()->items(), QStringList({u"Basic Science"_s, u"Mathematics"_s}));

        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), u"Pick both a subject and a teacher."_s);

        // The picker's single "Mathematics" stands for the rows 3 and 4. Kemi teaches row 4, spelt
        // in lower case, and not row 3, yet she is turned down: the check goes over all rows of
        // that name and not only over the one that would be sent.
        choose(section->subjectPicker(), u"Mathematics"_s);
        choose(section->teacherPicker(), u"Kemi Alade (Staff ID: ST-022)"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), u"Kemi Alade already teaches Mathematics."_s);
        QCOMPARE(rig.backend().requests("PUT", u"/results/admin/subjects/3/teacher"_s).size(), 0);

        rig.backend().on("PUT", u"/results/admin/subjects/3/teacher"_s,
                         FakeReply::json(R"({"success":true,"message":"Grace now teaches it."})"));
        // The first of the two rows gives the id, so the change goes to subject 3.
        choose(section->teacherPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Grace now teaches it."_s);
        QCOMPARE(bodyOf(rig.backend().requests("PUT", u"/results/admin/subjects/3/teacher"_s)[0]).dump(),
                 std::string(R"({"staff_id":8})"));
        QTRY_COMPARE(rig.count("GET", kSubjectTeachers), 2);
        QTRY_VERIFY(!section->isLoading());
        // The subject stays chosen and the teacher is cleared.
        QCOMPARE(section->subjectPicker()->currentText(), u"Mathematics"_s);
        QCOMPARE(section->teacherPicker()->currentIndex(), -1);

        // Removing asks, then sends for the row's subject.
        rig.backend().on("DELETE", u"/results/admin/subjects/4/teacher"_s, FakeReply::ok());
        // Card 3 is the lower-case "mathematics" with id 4. A removal works on its own row, so it
        // must not go to subject 3, which the picker would have chosen.
        QTest::mouseClick(section->rowCards()[3]->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
        AlertDialog* dialog = rig.dialog();
        QCOMPARE(dialog->text(), u"Kemi Alade will no longer teach mathematics."_s);
        rig.answer(u"Remove"_s);
        QTRY_COMPARE(rig.snack(), u"Removed."_s);
        // Three loads: the opening, the assignment and this removal.
        QTRY_COMPARE(rig.count("GET", kSubjectTeachers), 3);
    }

    void addSubjectDialog_data() {
        // Where nothing should go out, "sent" holds the marker text instead of a name, and the
        // test branches on it. Of the last two columns one is filled: an error under the field
        // keeps the dialog open, a snack bar text goes with a closed one.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("snack");
        const QString none = u"<nothing sent>"_s;
        // The ends are trimmed and each inner run of spaces becomes one, so "  Further   Maths "
        // is sent as "Further Maths".
        QTest::newRow("spaces tidied, added")
            << u"  Further   Maths "_s
            << FakeReply::json(R"({"success":true,"created":true,"subject":{"id":9,"subject_name":"Further Maths"}})")
            << u"Further Maths"_s << QString() << u"\"Further Maths\" added."_s;
        // "created":false is no failure. The name is sent as typed, and the text shows the
        // server's spelling with its capital letter.
        QTest::newRow("already there")
            << u"mathematics"_s
            << FakeReply::json(R"({"success":true,"created":false,"subject":{"id":3,"subject_name":"Mathematics"}})")
            << u"mathematics"_s << QString() << u"\"Mathematics\" already exists."_s;
        QTest::newRow("spaces only") << u"   "_s << FakeReply::ok() << none << u"Enter a subject name."_s << QString();
        // Under the field the server's words stay as they are; the permission sentence used in the
        // sections is not put in their place.
        QTest::newRow("refused: the message as it came")
            << u"Art"_s << FakeReply::json(403, R"({"success":false,"message":"Permission denied"})") << u"Art"_s
            << u"Permission denied"_s << QString();
        // The reply claims success, but the id "nine" cannot be read, so the dialog treats it as a
        // failure and does not report a subject as added.
        QTest::newRow("a subject that cannot be read")
            << u"Art"_s << FakeReply::json(R"({"success":true,"subject":{"id":"nine","subject_name":"Art"}})")
            << u"Art"_s << u"The server sent a subject that could not be read."_s << QString();
    }
    void addSubjectDialog() {
        QFETCH(QString, typed);
        QFETCH(FakeReply, reply);
        QFETCH(QString, sent);
        QFETCH(QString, fieldError);
        QFETCH(QString, snack);
        AcademicRig rig;
        auto* section = rig.expand<SubjectsSection>(u"subjects"_s);
        rig.backend().on("POST", u"/results/admin/subjects"_s, reply);
        // Loads the school's subjects once before the dialog opens. The same read at the end must
        // then cause a second request, which happens only if closing the dialog made the loaded
        // subjects stale.
        rig.f.container->read(staffSubjectsProvider);
        QTRY_COMPARE(rig.count("GET", u"/results/admin/subjects"_s), 1);
        QTest::mouseClick(section->addSubjectButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<AddSubjectDialog*>(rig.dialog());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Add subject"_s);
        typeInto(dialog->nameField(), typed);
        QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Return);
        const QList<RecordedRequest> posts = rig.backend().requests("POST", u"/results/admin/subjects"_s);
        // The dialog's own check answers at once, so the error is compared without retrying, and
        // the list of requests taken just after the key press must be empty.
        if (sent == u"<nothing sent>"_s) {
            QCOMPARE(dialog->nameField()->errorText(), fieldError);
            QCOMPARE(posts.size(), 0);
            rig.answer(u"Cancel"_s);
        } else if (!fieldError.isEmpty()) {
            // The server's refusal comes later, hence the retrying compare. The dialog is then
            // ready for another try, with the text as it was typed and not as it was tidied for
            // sending.
            QTRY_COMPARE(dialog->nameField()->errorText(), fieldError);
            QVERIFY(!dialog->isBusy() && dialog->addButton()->isEnabled());
            QCOMPARE(dialog->nameField()->text(), typed);
            rig.answer(u"Cancel"_s);
        } else {
            QTRY_VERIFY(!rig.f.openDialog());
            QCOMPARE(rig.snack(), snack);
            QVERIFY(!rig.f.snacks->isErrorShown());
        }
        if (sent != u"<nothing sent>"_s) {
            QTRY_COMPARE(rig.backend().requests("POST", u"/results/admin/subjects"_s).size(), 1);
            // Only the name is compared, so other fields in the body would not fail this test.
            QCOMPARE(bodyOf(rig.backend().requests("POST", u"/results/admin/subjects"_s)[0])["subject_name"],
                     Json(sent.toStdString()));
        }
        // However it closed, the school's subjects and the section load again.
        QTRY_COMPARE(rig.count("GET", kSubjectTeachers), 2);
        rig.f.container->read(staffSubjectsProvider);
        QTRY_COMPARE(rig.count("GET", u"/results/admin/subjects"_s), 2);
    }

    // While the name is sent, Escape and a click beside the dialog leave it open; the reply's outcome then shows: the
    // snack bar once it closed, or the refusal under the field in a dialog that Escape closes again.
    void addSubjectDialogStaysOpenWhileSending_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("snack");
        QTest::newRow("added") << FakeReply::json(
                                      R"({"success":true,"created":true,"subject":{"id":9,"subject_name":"Art"}})")
                               << QString() << u"\"Art\" added."_s;
        QTest::newRow("refused") << FakeReply::json(403, R"({"success":false,"message":"Permission denied"})")
                                 << u"Permission denied"_s << QString();
    }
    void addSubjectDialogStaysOpenWhileSending() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, fieldError);
        QFETCH(QString, snack);
        AcademicRig rig;
        auto* section = rig.expand<SubjectsSection>(u"subjects"_s);
        // Set here and not in the table, so that both rows are held in the same way and the busy
        // state can be looked at for as long as needed.
        reply.held = true;
        rig.backend().on("POST", u"/results/admin/subjects"_s, reply);
        // Key presses depend on the focus, and a window has to be active for its widgets to hold
        // it.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTest::mouseClick(section->addSubjectButton(), Qt::LeftButton);
        // A QPointer turns null when the dialog is deleted. If Escape or the click closed it after
        // all, the check below would fail cleanly instead of reading a dead object.
        QPointer<AddSubjectDialog> dialog = qobject_cast<AddSubjectDialog*>(rig.dialog());
        QVERIFY(dialog);
        typeInto(dialog->nameField(), u"Art"_s);
        QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(dialog->isBusy());

        // Escape goes to the widget that really has the focus, as a person's key press would.
        // While the name is being sent there may be none, and the dialog itself takes the key.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : dialog.data(), Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));  // on the scrim
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(rig.f.openDialog(), dialog.data());

        rig.backend().releaseHeld();
        if (snack.isEmpty()) {
            QTRY_COMPARE(dialog->nameField()->errorText(), fieldError);
            QVERIFY(dialog->isVisible() && !dialog->isBusy());
            // The same key that was ignored while sending now closes the dialog, so the block ends
            // with the request.
            QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Escape);
            QTRY_VERIFY(!rig.f.openDialog());
        } else {
            QTRY_VERIFY(!rig.f.openDialog());
            QCOMPARE(rig.snack(), snack);
        }
        // One request in either case: neither the ignored key and click nor the closing sent the
        // name again.
        QCOMPARE(rig.backend().requests("POST", u"/results/admin/subjects"_s).size(), 1);
    }

    // A choice refused by the section's own checks, pressed by keyboard, sends the focus to the picker (or field) to
    // mend; nothing is sent.
    void refusalsMoveTheFocusToMend_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("choices");  // the pickers' object names and the entries chosen, in turn
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("toMend");
        const QString grace = u"Grace Okon (Staff ID: 8) - Languages"_s;
        // A class is chosen from the start, so the teacher picker is the only one left to fill.
        QTest::newRow("class teacher without a teacher")
            << u"class_teachers"_s << QStringList() << u"Pick a teacher first."_s << u"teacherPicker"_s;
        // Both are empty, and the focus goes to the first of them; the next row fills the subject
        // and the focus moves on to the teacher.
        QTest::newRow("subject teacher with nothing chosen")
            << u"subjects"_s << QStringList() << u"Pick both a subject and a teacher."_s << u"subjectPicker"_s;
        QTest::newRow("subject teacher without a teacher")
            << u"subjects"_s << QStringList{u"subjectPicker"_s, u"Basic Science"_s}
            << u"Pick both a subject and a teacher."_s << u"teacherPicker"_s;
        QTest::newRow("subject teacher who already teaches it")
            << u"subjects"_s
            << QStringList{u"subjectPicker"_s, u"Mathematics"_s, u"teacherPicker"_s, u"Kemi Alade (Staff ID: ST-022)"_s}
            << u"Kemi Alade already teaches Mathematics."_s << u"teacherPicker"_s;
        QTest::newRow("supervisor without a teacher")
            << u"supervisors"_s << QStringList{u"supervisorPicker"_s, grace}
            << u"Pick both a teacher and a supervisor."_s << u"teacherPicker"_s;
        QTest::newRow("supervisor without a supervisor")
            << u"supervisors"_s << QStringList{u"teacherPicker"_s, grace} << u"Pick both a teacher and a supervisor."_s
            << u"supervisorPicker"_s;
        // Both pickers are filled, with the same person. The supervisor is the one to change, so
        // the teacher stays as chosen.
        QTest::newRow("supervisor of oneself")
            << u"supervisors"_s << QStringList{u"teacherPicker"_s, grace, u"supervisorPicker"_s, grace}
            << u"Teacher and supervisor must be different people."_s << u"supervisorPicker"_s;
    }
    void refusalsMoveTheFocusToMend() {
        QFETCH(QString, key);
        QFETCH(QStringList, choices);
        QFETCH(QString, snack);
        QFETCH(QString, toMend);
        AcademicRig rig;
        auto* section = rig.expand<AcademicSection>(key);
        QVERIFY(section);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        // The choices are flat pairs, so the step is two: an empty list runs no round, and four
        // entries run two, with i at 0 and 2.
        for (qsizetype i = 0; i + 1 < choices.size(); i += 2) {
            choose(section->findChild<DropDown*>(choices[i]), choices[i + 1]);
        }
        // Taken after the section has loaded, so the loads of the opening are not mistaken for
        // something the refused press sent.
        const int before = rig.backend().requestCount();
        pressWithKeyboard(section->assignButton());
        QCOMPARE(rig.snack(), snack);
        // The message is there at once, while the focus may follow a little later, so this check
        // is retried.
        QTRY_VERIFY(holdsFocus(section->findChild<DropDown*>(toMend)));
        QCOMPARE(rig.backend().requestCount(), before);
    }

    // The subject's name refused by the dialog's checks, "Add" pressed by keyboard: the focus goes to the name.
    void addSubjectRefusalMovesTheFocusToTheName() {
        AcademicRig rig;
        auto* section = rig.expand<SubjectsSection>(u"subjects"_s);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTest::mouseClick(section->addSubjectButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<AddSubjectDialog*>(rig.dialog());
        QVERIFY(dialog);
        typeInto(dialog->nameField(), u"   "_s);
        // Pressed from the keyboard, the button holds the focus itself, so finding it in the name
        // field afterwards shows that the dialog moved it.
        pressWithKeyboard(dialog->addButton());
        QCOMPARE(dialog->nameField()->errorText(), u"Enter a subject name."_s);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->nameField()->lineEdit());
        QCOMPARE(rig.backend().requests("POST", u"/results/admin/subjects"_s).size(), 0);
    }

    // "Assign" pressed by keyboard keeps the form on screen while the list loads again, and the focus on "Assign" (not
    // on the section below); it is enabled again once the list is in.
    void assignKeepsTheFocusInTheFormAcrossTheReload() {
        AcademicRig rig;
        auto* section = rig.expand<ClassTeachersSection>(u"class_teachers"_s);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        rig.backend().on("POST", kClassTeachers, FakeReply::json(R"({"success":true})"));
        FakeReply reloaded = FakeReply::json(kClassRows);
        reloaded.held = true;
        // Scripted after the section has loaded, so the opening is answered at once and only the
        // reload is held. The POST is not held, which makes the one held reply below the reload's.
        rig.backend().on("GET", kClassTeachers, reloaded);
        choose(section->teacherPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        pressWithKeyboard(section->assignButton());
        QTRY_COMPARE(rig.snack(), u"Assigned."_s);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(section->isLoading());
        QVERIFY(section->assignButton()->isVisible());
        // The button is off during the reload although it was pressed with the focus on it. Qt
        // passes the focus on when the focused widget is disabled, which is why the section below
        // is checked for it next.
        QVERIFY(!section->assignButton()->isEnabled());
        QVERIFY(section->teacherPicker()->isVisible());
        QVERIFY(!holdsFocus(rig.screen->entry(u"supervisors"_s)));
        rig.backend().releaseHeld();
        QTRY_VERIFY(!section->isLoading());
        QVERIFY(section->assignButton()->isEnabled());
        // Retried, because the focus has to be given back to the button after it is enabled again.
        QTRY_COMPARE(QApplication::focusWidget(), section->assignButton());
    }

    // A row's button pressed by keyboard: the rows are made anew by the reload after the change, and the same button
    // of the new rows takes the focus back.
    void rowButtonKeepsTheFocusAcrossTheReload() {
        AcademicRig rig;
        auto* section = rig.expand<SubjectsSection>(u"subjects"_s);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        rig.backend().on("DELETE", u"/results/admin/subjects/4/teacher"_s, FakeReply::ok());
        // Held in a QPointer so that its turning null proves the old row was deleted. Otherwise
        // the focus check at the end could pass on the very button that was pressed.
        QPointer<IconButton> pressed = section->rowCards()[3]->findChild<IconButton*>(u"removeButton"_s);
        QTRY_VERIFY(pressed->isVisible());
        pressWithKeyboard(pressed);
        rig.answer(u"Remove"_s);
        QTRY_COMPARE(rig.snack(), u"Removed."_s);
        QTRY_COMPARE(rig.count("GET", kSubjectTeachers), 2);
        QTRY_VERIFY(!section->isLoading());
        QVERIFY(!pressed);
        // The backend still answers with the same four rows, so card 3 is the same subject again,
        // and its new button can be compared directly.
        QTRY_COMPARE(QApplication::focusWidget(), section->rowCards()[3]->findChild<IconButton*>(u"removeButton"_s));
    }

    // --- Supervisors ------------------------------------------------------------------------------------

    void supervisorsListAndAssign() {
        AcademicRig rig;
        auto* section = rig.expand<SupervisorsSection>(u"supervisors"_s);
        QCOMPARE(titlesOf(section->rowCards()),
                 QStringList({u"Ghost  ·  Kemi Alade"_s, u"Kemi Alade  ·  Musa Bello"_s,
                              u"musa Bello  ·  adaeze Okafor"_s, u"musa Bello  ·  Grace Okon"_s}));
        QCOMPARE(subtitleOf(section->rowCards()[1]), u"Since 2025-09-15"_s);
        QCOMPARE(subtitleOf(section->rowCards()[2]), QString());
        // A removal is sent by the teacher's id, and this row's "?" gives none, so its button
        // stays disabled.
        QVERIFY(!section->rowCards()[0]->findChild<IconButton*>(u"removeButton"_s)->isEnabled());
        // Every option in both pickers.
        QCOMPARE(section->teacherPicker()->items(), section->supervisorPicker()->items());
        // All four people, although two of them already have a supervisor: unlike the class
        // teachers' form, this one takes nobody out, since a supervisor can be replaced.
        QCOMPARE(section->teacherPicker()->items().size(), 4);

        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), u"Pick both a teacher and a supervisor."_s);
        choose(section->teacherPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        choose(section->supervisorPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), u"Teacher and supervisor must be different people."_s);

        // A teacher without a supervisor: assigned straight away.
        rig.backend().on("POST", kAssignSupervisor, FakeReply::ok());
        // Grace, with id 8, appears in no row as a teacher, so there is nothing to replace: no
        // question is asked and no DELETE goes before the POST.
        choose(section->supervisorPicker(), u"Kemi Alade (Staff ID: ST-022)"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Assigned."_s);
        QVERIFY(!rig.f.openDialog());
        QCOMPARE(rig.count("DELETE", kAssignSupervisor), 0);
        QCOMPARE(bodyOf(rig.backend().requests("POST", kAssignSupervisor)[0]).dump(),
                 std::string(R"({"teacher_id":8,"supervisor_id":5})"));
        QTRY_COMPARE(rig.count("GET", kAssignments), 2);
        QTRY_VERIFY(!section->isLoading());
        // Both pickers are cleared after a success, where the other two sections keep their class
        // or subject.
        QCOMPARE(section->teacherPicker()->currentIndex(), -1);
        QCOMPARE(section->supervisorPicker()->currentIndex(), -1);
    }

    void replacingASupervisor_data() {
        QTest::addColumn<FakeReply>("assignReply");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("warning");  // kept above the list
        // The removal succeeds in all three rows; only the assignment after it differs. So in the
        // last two the old supervisor is already gone when the failure comes.
        QTest::newRow("assigned") << FakeReply::ok() << u"Assigned."_s << QString();
        QTest::newRow("assignment refused after the removal")
            << FakeReply::json(409, R"({"success":false,"message":"Grace is on leave."})") << u"Grace is on leave."_s
            << QString();
        // A proxy's failure in a refusal's words may come after the assignment was made: never a refusal.
        QTest::newRow("assignment failed at a proxy after the removal")
            << FakeReply::json(502, R"({"message":"Permission denied"})") << QString()
            << u"Permission denied. "_s + kWriteMayHaveBeenMade;
    }
    void replacingASupervisor() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, assignReply);
        QFETCH(QString, snack);
        QFETCH(QString, warning);
        AcademicRig rig;
        auto* section = rig.expand<SupervisorsSection>(u"supervisors"_s);
        rig.backend().on("DELETE", kAssignSupervisor, FakeReply::ok());
        rig.backend().on("POST", kAssignSupervisor, assignReply);
        // Kemi has one row in the list, so this pair needs the confirmation.
        choose(section->teacherPicker(), u"Kemi Alade (Staff ID: ST-022)"_s);
        choose(section->supervisorPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);

        // Cancel sends nothing.
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        AlertDialog* dialog = rig.dialog();
        QCOMPARE(dialog->title(), u"Replace supervisor?"_s);
        QCOMPARE(dialog->text(), u"Kemi Alade already has a supervisor. It will be replaced by Grace Okon."_s);
        rig.answer(u"Cancel"_s);
        QTRY_VERIFY(!rig.f.openDialog());
        // The two requests are the loads of the opening, the staff and the list.
        QCOMPARE(rig.backend().requestCount(), 2);

        // Replace removes the teacher's supervisors first, then assigns; after the removal the list is read again
        // whatever the assignment's outcome, so the old row never stays on screen.
        rig.backend().on("GET", kAssignments, FakeReply::json(R"({"success":true,"assignments":[
            {"teacher_id":2,"teacher_name":"Musa Bello","supervisor_name":"Grace Okon"}]})"));
        // The pickers still hold the pair after Cancel, so pressing again asks the same question.
        // The list scripted just above no longer has Kemi's row.
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        rig.answer(u"Replace"_s);
        // A clear outcome, good or bad, goes to the snack bar; an unclear one goes to the warning
        // and leaves the snack bar empty.
        if (warning.isEmpty()) {
            QTRY_COMPARE(rig.snack(), snack);
            QCOMPARE(rig.f.snacks->isErrorShown(), snack != u"Assigned."_s);
            QVERIFY(!section->writeWarning()->isVisible());
        } else {
            QTRY_VERIFY(section->writeWarning()->isVisible());
            QCOMPARE(section->writeWarning()->text(), warning);
            QCOMPARE(rig.snack(), QString());
        }
        // The first two entries are the opening loads and are skipped. What follows is the DELETE,
        // the POST and perhaps already the reload, so the size is only checked to be at least 2.
        const QList<RecordedRequest> writes = rig.backend().requests().mid(2);
        QCOMPARE(writes.size() >= 2, true);
        QCOMPARE(writes[0].method, QByteArray("DELETE"));
        QCOMPARE(writes[0].rawQuery, QByteArray("teacher_id=5"));
        QCOMPARE(writes[1].method, QByteArray("POST"));
        QCOMPARE(bodyOf(writes[1]).dump(), std::string(R"({"teacher_id":5,"supervisor_id":8})"));
        QTRY_COMPARE(rig.count("GET", kAssignments), 2);
        QTRY_VERIFY(!section->isLoading());
        QCOMPARE(titlesOf(section->rowCards()), QStringList{u"Musa Bello  ·  Grace Okon"_s});
        // The warning outlasts a toast, and goes with the section's next change.
        rig.f.clock->advance(6s);
        // After six seconds on the rig's clock the warning must still stand, and where there was
        // none it must not have appeared.
        QCOMPARE(section->writeWarning()->isVisible(), !warning.isEmpty());
        if (!warning.isEmpty()) {
            rig.backend().on("DELETE", kAssignSupervisor, FakeReply::ok());
            QTest::mouseClick(section->rowCards().first()->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
            rig.answer(u"Remove"_s);
            // The second DELETE belongs to this removal, the first to the replacement. The old
            // warning has to be gone by now, since it spoke of an earlier change.
            QTRY_COMPARE(rig.count("DELETE", kAssignSupervisor), 2);
            QVERIFY(!section->writeWarning()->isVisible());
        }
    }

    void refusedRemovalStopsTheReplacement() {
        AcademicRig rig;
        auto* section = rig.expand<SupervisorsSection>(u"supervisors"_s);
        // The reason stands under "error" here. Only the removal is scripted, as no assignment may
        // follow it.
        rig.backend().on("DELETE", kAssignSupervisor, FakeReply::json(409, R"({"success":false,"error":"Down"})"));
        choose(section->teacherPicker(), u"Kemi Alade (Staff ID: ST-022)"_s);
        choose(section->supervisorPicker(), u"Grace Okon (Staff ID: 8) - Languages"_s);
        QTest::mouseClick(section->assignButton(), Qt::LeftButton);
        rig.answer(u"Replace"_s);
        QTRY_COMPARE(rig.snack(), u"Down"_s);
        QVERIFY(rig.f.snacks->isErrorShown());
        // The busy state must end on this path too, or the form would stay blocked after a failed
        // first step.
        QVERIFY(!section->isAssigning() && section->assignButton()->isEnabled());
        QCOMPARE(rig.count("POST", kAssignSupervisor), 0);
        // One load only: nothing was removed or assigned, so the rows on screen still hold, and
        // the pickers keep the pair for another try.
        QCOMPARE(rig.count("GET", kAssignments), 1);
        QCOMPARE(section->teacherPicker()->currentText(), u"Kemi Alade (Staff ID: ST-022)"_s);
    }

    void removingASupervisorRemovesAllOfTheTeacher() {
        AcademicRig rig;
        auto* section = rig.expand<SupervisorsSection>(u"supervisors"_s);
        rig.backend().on("DELETE", kAssignSupervisor, FakeReply::json(R"({"success":true,"message":"Gone."})"));
        // Card 3 is the second of teacher 2's two rows. The request knows only the teacher's id,
        // so it takes both supervisors away, and the dialog has to say so before it is sent.
        QTest::mouseClick(section->rowCards()[3]->findChild<IconButton*>(u"removeButton"_s), Qt::LeftButton);
        AlertDialog* dialog = rig.dialog();
        QCOMPARE(dialog->title(), u"Remove supervisor?"_s);
        QCOMPARE(dialog->text(), u"All supervisors assigned to musa Bello will be removed (including Grace Okon)."_s);
        rig.answer(u"Remove"_s);
        QTRY_COMPARE(rig.snack(), u"Gone."_s);
        QCOMPARE(rig.backend().requests("DELETE", kAssignSupervisor)[0].rawQuery, QByteArray("teacher_id=2"));
        QTRY_COMPARE(rig.count("GET", kAssignments), 2);
    }
};

// Supplies main() with an application object. The class with Q_OBJECT lives in this .cpp, so the
// moc output has to be included below it.
QTEST_MAIN(TstAcademicSettings)
#include "tst_academic_settings.moc"
