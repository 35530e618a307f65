// The attendance controller against the fake backend and the real outbox: the day's stored marks as a locked
// baseline, the marking and time rules, the batch as the server receives it, a later save replacing a batch
// that has not left (also after the register was left and opened again), and delivery once after an outage.

#include <QtTest>

#include "shells/staff/data/attendance/attendance_controller.h"
#include "shells/staff/data/attendance/attendance_export.h"
#include "tests/core/db/db_test_util.h"
#include "tests/shells/staff/attendance_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The blank in the class name is deliberate work for the tests: the request query must carry it as
// a plus sign (class_name=JSS+1A), while the dedupe key keeps it as it is (attendance:JSS
// 1A:2025-03-04).
const AttendanceKey kKey{u"JSS 1A"_s, u"2025-03-04"_s};

// Watches the controller of kKey (as the roster view does) and waits until its load is over.
struct Watched {
    // Held by reference, so the rig must outlive this watcher; the tests declare the rig first for
    // that reason.
    AttendanceRig& rig;
    // Each state the listener was handed, in order. Its size tells whether a call published
    // something, which comparing two states could not.
    QList<AttendanceState> seen;
    // Keeps the provider watched. Declared after the list, it is destroyed before it, so the
    // listener cannot append to a list that is already gone. Ending it is what lets the controller
    // be discarded.
    Subscription subscription;

    // Replies the load needs must be served on the rig before this runs, because the constructor
    // starts the load and waits it out.
    explicit Watched(AttendanceRig& r, AttendanceKey key = kKey) : rig(r) {
        // The callback holds this object's address, so a Watched must stay where it was built and
        // not be copied or moved.
        subscription = rig.container->listen(
            attendanceControllerProvider(key), [this](const AttendanceState& next) { seen.append(next); }, true);
        // Spins the event loop, so the fake backend's replies can arrive. Failed ends the wait as
        // well as Ready; otherwise the failure tests would sit through the whole timeout. The
        // lambda captures the parameter, since the member of the same name is not set yet.
        const bool settled = QTest::qWaitFor([this, key] {
            const AttendancePhase phase = rig.container->read(attendanceControllerProvider(key)).phase;
            return phase == AttendancePhase::Ready || phase == AttendancePhase::Failed;
        });
        // A constructor cannot make the test return, so a timeout is only logged; the test's own
        // check of the phase or the entries then fails.
        if (!settled) {
            qWarning("the attendance controller did not settle");
        }
        this->key = key;
    }
    AttendanceKey key;
    // Hands out a share in the controller's ownership. A test that expects the controller to go
    // must keep only a weak pointer, as a stored result of this call would hold it alive.
    std::shared_ptr<AttendanceController> controller() {
        return rig.container->read(attendanceControllerProvider(key).controller());
    }
    // Reads the current state at each call. A result kept in a variable does not follow later
    // marks, so the tests ask again after every change they check.
    AttendanceState state() { return rig.container->read(attendanceControllerProvider(key)); }
};

// The ids 5, 9 and 14 have gaps, so a mix-up between a student's id and the position in the roster
// shows up in the comparisons.
Json threeStudents() {
    return Json::array(
        {rosterStudent(5, "Ada Obi", "ZA/001"), rosterStudent(9, "Bayo Ade"), rosterStudent(14, "Chi Eze")});
}

}  // namespace

// Each slot builds its own rig and goes through the same steps: serve the roster and stored
// records, watch the register until it settles, then mark, save and compare. Delivery to the
// server runs on after a save returns, so checks of what arrived poll with the QTRY macros, while
// checks of the controller's own state can be made at once.
class TstAttendanceController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryAndStateRecords() {
        const AttendanceEntry entry{5, u"Late"_s, u"08:00:00"_s};
        // In copyWith an empty time means "keep the old one", so clearing it needs the separate
        // flag. Late at 08:00:00 becomes Absent without a time here; two lines down, the same call
        // without the flag keeps 08:00:00.
        QCOMPARE(entry.copyWith(u"Absent"_s, std::nullopt, true), (AttendanceEntry{5, u"Absent"_s, std::nullopt}));
        QCOMPARE(entry.copyWith(std::nullopt, u"09:00:00"_s), (AttendanceEntry{5, u"Late"_s, u"09:00:00"_s}));
        QCOMPARE(entry.copyWith(u"Present"_s), (AttendanceEntry{5, u"Present"_s, u"08:00:00"_s}));
        // The absent time is written as an explicit null, not left out. Comparing the dumped text
        // also fixes the order of the fields.
        QCOMPARE(QString::fromStdString(AttendanceEntry{9, u"Absent"_s, std::nullopt}.toJson().dump()),
                 uR"({"student_id":9,"status":"Absent","check_in_time":null})"_s);

        AttendanceState failed;
        failed = failed.copyWith(AttendancePhase::Failed, std::nullopt, std::nullopt, u"down"_s);
        const AttendanceState next = failed.copyWith(AttendancePhase::Loading, std::nullopt, std::nullopt);
        QVERIFY(!next.failureMessage);  // every other change clears the message
        QCOMPARE(AttendanceController::dedupeKey(u"JSS 1A"_s, u"2025-03-04"_s), u"attendance:JSS 1A:2025-03-04"_s);
    }

    // The stored marks of the day: dates cut to ten characters, statuses in any case with blanks, other
    // words unmarked, other days and other students ignored, the later record of a student winning.
    void loadLocksTheDaysStoredMarks() {
        AttendanceRig rig;
        rig.serveRoster(Json::array({rosterStudent(5, "Ada"), rosterStudent(9, "Bayo"), rosterStudent(14, "Chi"),
                                     rosterStudent(21, "Dayo"), rosterStudent(30, "Efe")}));
        // Traced by student: 5 has blanks and capitals and a time without seconds, giving Present
        // at 07:55:00; 9 has a word that is no mark; 14 was marked the day before; 21 has two
        // records, Late and then absent; 99 is not on the roster. Only 5 and 21 end up marked, and
        // 30 has no record at all.
        rig.serveRecords(Json::array({
            storedRecord(1, 5, "Ada", "2025-03-04T07:55:00", "  PRESENT ", "07:55"),
            storedRecord(2, 9, "Bayo", "2025-03-04", "Excused"),
            storedRecord(3, 14, "Chi", "2025-03-03", "Absent"),
            storedRecord(4, 21, "Dayo", "2025-03-04", "Late", "08:20:00"),
            storedRecord(5, 21, "Dayo", "2025-03-04", "absent"),
            storedRecord(6, 99, "Not here", "2025-03-04", "Present"),
        }));
        Watched w(rig);
        const AttendanceState state = w.state();
        QCOMPARE(state.phase, AttendancePhase::Ready);
        QCOMPARE(state.roster.size(), 5);
        // Student 21 takes the whole later record: the 08:20:00 of the earlier Late must not
        // survive beside Absent.
        QCOMPARE(state.entries,
                 (QList<AttendanceEntry>{{5, u"Present"_s, u"07:55:00"_s}, {21, u"Absent"_s, std::nullopt}}));
        auto c = w.controller();
        QVERIFY(c->isLocked(5) && c->isLocked(21));
        QVERIFY(!c->isLocked(9) && !c->isLocked(14) && !c->isLocked(30));
        // Marks that came from the server are already stored there, so they do not count as
        // unsaved.
        QCOMPARE(c->unsavedCount(), 0);
        QCOMPARE(c->userId(), 12);

        const QList<RecordedRequest> lists = rig.backend.requests("GET", u"/attendance/all"_s);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().rawQuery, QByteArray("class_name=JSS+1A&date=2025-03-04"));

        // A locked student is refused without a new state; an unlocked one is marked.
        const qsizetype published = w.seen.size();
        QVERIFY(!c->setStatus(5, u"Late"_s));
        // Lets a notification that was queued instead of delivered at once reach the listener, so
        // the count below would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(w.seen.size(), published);
        QVERIFY(c->setStatus(9, u"Late"_s));
        // A fresh mark has no arrival time yet; the time is filled in when the register is saved.
        QCOMPARE(w.state().entries.last(), (AttendanceEntry{9, u"Late"_s, std::nullopt}));
    }

    void loadFailures_data() {
        QTest::addColumn<FakeReply>("roster");
        QTest::addColumn<FakeReply>("records");
        QTest::addColumn<QString>("message");
        // A readable roster, so in the second row the records are the only possible cause of the
        // failure.
        const FakeReply students =
            FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"students", threeStudents()}}.dump()));
        QTest::newRow("roster refused") << FakeReply::json(R"({"success":false,"message":"Class closed."})")
                                        << FakeReply::json(R"({"records":[]})") << u"Class closed."_s;
        // The record names a student but lacks the other fields. An empty expected message means
        // that the wording is not pinned, only that there is one.
        QTest::newRow("records unreadable")
            << students << FakeReply::json(R"({"records":[{"student_id":5}]})") << QString();
    }
    void loadFailures() {
        QFETCH(FakeReply, roster);
        QFETCH(FakeReply, records);
        QFETCH(QString, message);
        AttendanceRig rig;
        rig.backend.on("GET", u"/attendance/students"_s, roster);
        rig.backend.on("GET", u"/attendance/all"_s, records);
        Watched w(rig);
        const AttendanceState state = w.state();
        QCOMPARE(state.phase, AttendancePhase::Failed);
        QVERIFY(state.failureMessage && !state.failureMessage->isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(*state.failureMessage, message);
        }
        // Without a loaded roster there is nobody to mark, so the call is refused.
        QVERIFY(!w.controller()->setStatus(5, u"Present"_s));

        // The retry loads again.
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        // Runs on the same controller, with the good replies now served in place of the failing
        // ones. It must lead from Failed to Ready and drop the old message.
        QCoro::waitFor(w.controller()->loadClass(kKey.className, kKey.date));
        QCOMPARE(w.state().phase, AttendancePhase::Ready);
        QVERIFY(!w.state().failureMessage);
    }

    // User 12 marks 5 Present and 9 Absent and saves at 08:10:30: the server gets exactly the batch, under
    // the class and date's key; Late → Absent → Present ends Present with the default time, Present → Absent
    // carries null.
    void savedBatchAsTheServerReceivesIt() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        Watched w(rig);
        auto c = w.controller();
        QVERIFY(c->setStatus(5, u"Late"_s));
        QVERIFY(c->setStatus(5, u"Absent"_s));
        QVERIFY(c->setStatus(5, u"Present"_s));
        QVERIFY(c->setStatus(9, u"Present"_s));
        QVERIFY(c->setStatus(9, u"Absent"_s));
        // Counts students, not calls: the five changes above touch two students.
        QCOMPARE(c->unsavedCount(), 2);
        QCOMPARE(QCoro::waitFor(c->saveNow(std::nullopt)), std::optional<QString>());
        QCOMPARE(w.state().phase, AttendancePhase::Ready);
        // Saving locks the marked students before delivery is checked; 14 was left unmarked and
        // stays open for a later save.
        QVERIFY(c->isLocked(5) && c->isLocked(9) && !c->isLocked(14));
        QVERIFY(!c->setStatus(9, u"Present"_s));

        // The save returns without promising that the batch has arrived, so the server's side is
        // polled.
        QTRY_COMPARE(rig.marks.appliedCount(), 1);
        QCOMPARE(QString::fromStdString(rig.marks.lastApplied().dump()),
                 uR"({"user_id":12,"class_name":"JSS 1A","date":"2025-03-04","records":[)"
                 uR"({"student_id":5,"status":"Present","check_in_time":"08:10:30"},)"
                 uR"({"student_id":9,"status":"Absent","check_in_time":null}]})"_s);
        const QList<RecordedRequest> posts = rig.backend.requests("POST", u"/attendance/mark"_s);
        QVERIFY(!posts.first().header("idempotency-key").isEmpty());
    }

    void arrivalTimes_data() {
        QTest::addColumn<std::optional<QString>>("arrival");
        QTest::addColumn<QString>("expected");
        QTest::newRow("custom") << std::optional<QString>(u"07:45:00"_s) << u"07:45:00"_s;
        QTest::newRow("none: now") << std::optional<QString>() << u"08:10:30"_s;
        // An optional that holds an empty string is different from an empty optional, yet both
        // must fall back to the clock.
        QTest::newRow("empty: now") << std::optional<QString>(QString()) << u"08:10:30"_s;
    }
    void arrivalTimes() {
        QFETCH(std::optional<QString>, arrival);
        QFETCH(QString, expected);
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        Watched w(rig);
        auto c = w.controller();
        c->setStatus(5, u"Present"_s);
        c->setStatus(9, u"Late"_s);
        c->setStatus(14, u"Absent"_s);
        QCoro::waitFor(c->saveNow(arrival));
        const QList<AttendanceEntry> entries = w.state().entries;
        // The arrival time goes to Present and Late alike. Absent stays without one even when a
        // custom time was given.
        QCOMPARE(entries, (QList<AttendanceEntry>{
                              {5, u"Present"_s, expected}, {9, u"Late"_s, expected}, {14, u"Absent"_s, std::nullopt}}));
    }

    // Offline: the first save stays queued; a second save of the same register replaces it (the first marks
    // with their first times plus the new one), and the server applies one batch once it is back.
    void laterSaveReplacesTheWaitingBatch() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        rig.marks.setDown(true);
        Watched w(rig);
        auto c = w.controller();
        c->setStatus(5, u"Present"_s);
        QCoro::waitFor(c->saveNow(std::nullopt));
        // The order of these two waits matters. The engine is also idle before it starts, so the
        // attempt is awaited first and the end of draining second; only then is the batch known to
        // be back in the queue and not on its way.
        QTRY_VERIFY(rig.marks.attemptCount() >= 1);
        QTRY_VERIFY(!rig.container->read(syncEngineProvider)->isDraining());
        QCOMPARE(rig.pendingRows(), 1);

        // Moves the clock so the two saves can be told apart: student 5 must keep 08:10:30 from
        // the first save, and only student 14 gets 08:30:00.
        rig.clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(8, 30, 0)));
        c->setStatus(14, u"Late"_s);
        QCoro::waitFor(c->saveNow(std::nullopt));
        QTRY_VERIFY(!rig.container->read(syncEngineProvider)->isDraining());
        // Still one row: a second batch queued beside the first would make it two.
        QCOMPARE(rig.pendingRows(), 1);
        QCOMPARE(rig.marks.appliedCount(), 0);

        rig.marks.setDown(false);
        rig.flush();
        QTRY_COMPARE(rig.marks.appliedCount(), 1);
        QCOMPARE(QString::fromStdString(rig.marks.lastApplied()["records"].dump()),
                 uR"([{"student_id":5,"status":"Present","check_in_time":"08:10:30"},)"
                 uR"({"student_id":14,"status":"Late","check_in_time":"08:30:00"}])"_s);
        QCOMPARE(rig.pendingRows(), 0);
        // With the queue empty, another flush must not deliver the batch again.
        rig.flush();
        QCOMPARE(rig.marks.appliedCount(), 1);
    }

    // The register saved offline, left and opened again: the waiting batch's students show saved (locked,
    // with their marks), and the next save replaces the batch with all of them plus the new mark.
    void reopenedRegisterKeepsTheWaitingBatch() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        rig.marks.setDown(true);
        // Weak, so the test can see the controller go without keeping it alive itself.
        std::weak_ptr<AttendanceController> first;
        {
            Watched w(rig);
            first = w.controller();
            w.controller()->setStatus(5, u"Present"_s);
            w.controller()->setStatus(9, u"Absent"_s);
            QCoro::waitFor(w.controller()->saveNow(std::nullopt));
        }
        // Without this wait the second watcher could be given the first controller, still holding
        // its marks, and the test would prove nothing about reading them back from the queue.
        QTRY_VERIFY(first.expired());
        QTRY_VERIFY(rig.marks.attemptCount() >= 1);
        QTRY_VERIFY(!rig.container->read(syncEngineProvider)->isDraining());
        QCOMPARE(rig.pendingRows(), 1);

        Watched again(rig);
        auto c = again.controller();
        QCOMPARE(again.state().phase, AttendancePhase::Ready);
        // The server's records are still empty, so these marks can only come from the waiting
        // batch.
        QCOMPARE(again.state().entries,
                 (QList<AttendanceEntry>{{5, u"Present"_s, u"08:10:30"_s}, {9, u"Absent"_s, std::nullopt}}));
        QVERIFY(c->isLocked(5) && c->isLocked(9) && !c->isLocked(14));
        QVERIFY(!c->setStatus(9, u"Present"_s));
        QVERIFY(c->setStatus(14, u"Late"_s));
        rig.clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(8, 40, 0)));
        QCoro::waitFor(c->saveNow(std::nullopt));
        QTRY_VERIFY(!rig.container->read(syncEngineProvider)->isDraining());
        QCOMPARE(rig.pendingRows(), 1);

        rig.marks.setDown(false);
        rig.flush();
        QTRY_COMPARE(rig.marks.appliedCount(), 1);
        // Students 5 and 9 are locked but must be in the new batch too. It replaces the old one,
        // so leaving them out would lose marks the server never received.
        QCOMPARE(QString::fromStdString(rig.marks.lastApplied()["records"].dump()),
                 uR"([{"student_id":5,"status":"Present","check_in_time":"08:10:30"},)"
                 uR"({"student_id":9,"status":"Absent","check_in_time":null},)"
                 uR"({"student_id":14,"status":"Late","check_in_time":"08:40:00"}])"_s);
        QCOMPARE(rig.pendingRows(), 0);
    }

    // A student the server already holds a mark for keeps the stored mark, even when a waiting batch has one.
    void storedMarkWinsOverAWaitingOne() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.marks.setDown(true);
        const QString key = AttendanceController::dedupeKey(kKey.className, kKey.date);
        const Json payload{{"user_id", 12},
                           {"class_name", "JSS 1A"},
                           {"date", "2025-03-04"},
                           {"records",
                            {{{"student_id", 5}, {"status", "Late"}, {"check_in_time", "08:20:00"}},
                             {{"student_id", 14}, {"status", "Present"}, {"check_in_time", "08:05:00"}},
                             {{"student_id", 77}, {"status", "Present"}, {"check_in_time", nullptr}}}}};
        // Queued before the register is opened, under the key the controller itself uses for this
        // class and date and with the rig's owner, so that the load finds it.
        QVERIFY(
            await(rig.outbox()->enqueue(key, u"/attendance/mark"_s, true, key, payload, u"staff"_s, rig.owner())).ok());
        rig.serveRecords(Json::array({storedRecord(1, 5, "Ada", "2025-03-04", "Present", "07:55:00")}));
        Watched w(rig);
        // Student 5 takes the stored Present at 07:55:00 over the waiting Late at 08:20:00, 14
        // comes from the batch, and 77 is dropped because the roster does not have that id.
        QCOMPARE(w.state().entries,
                 (QList<AttendanceEntry>{{5, u"Present"_s, u"07:55:00"_s}, {14, u"Present"_s, u"08:05:00"_s}}));
        // Student 14 is locked and still counted: the mark waits in the queue, and the server does
        // not have it yet. Locked and unsaved are therefore not opposites.
        QCOMPARE(w.controller()->unsavedCount(), 1);
        QVERIFY(w.controller()->isLocked(14));
    }

    // A batch whose reply is lost is sent again under its own key and applied once.
    void deliveredOnceAfterAnOutage() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        rig.marks.setDown(true);
        Watched w(rig);
        w.controller()->markAllPresent();
        QCOMPARE(w.state().markedCount(), 3);
        QCoro::waitFor(w.controller()->saveNow(std::nullopt));
        QTRY_VERIFY(rig.marks.attemptCount() >= 1);
        QTRY_VERIFY(!rig.container->read(syncEngineProvider)->isDraining());
        QCOMPARE(rig.pendingRows(), 1);

        rig.marks.setDown(false);
        rig.flush();
        // The second flush would apply the batch twice if the first had left it in the queue.
        rig.flush();
        QCOMPARE(rig.marks.appliedCount(), 1);
        QCOMPARE(rig.marks.lastApplied()["records"].size(), size_t(3));
        QCOMPARE(rig.pendingRows(), 0);
    }

    void markAllPresentKeepsExistingMarks() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array({storedRecord(1, 9, "Bayo", "2025-03-04", "Absent")}));
        Watched w(rig);
        auto c = w.controller();
        c->setStatus(14, u"Late"_s);
        c->markAllPresent();
        // The marks already there keep their places, the stored one first, and the newly filled
        // student 5 comes last; the list does not follow the roster's order.
        QCOMPARE(w.state().entries,
                 (QList<AttendanceEntry>{
                     {9, u"Absent"_s, std::nullopt}, {14, u"Late"_s, std::nullopt}, {5, u"Present"_s, std::nullopt}}));
        QCOMPARE(w.state().presentCount(), 1);
        QCOMPARE(w.state().lateCount(), 1);
        QCOMPARE(w.state().absentCount(), 1);
        // Students 14 and 5; the Absent of 9 came from the server.
        QCOMPARE(c->unsavedCount(), 2);
    }

    // Nothing to save, an empty roster or no staff id: nothing queued (the id is sent as it is, 0 included).
    void saveWithNothingToSaveQueuesNothing() {
        // No staff id for this rig, which the controller reports as 0 below.
        AttendanceRig rig(std::nullopt);
        rig.serveRoster(Json::array());
        rig.serveRecords(Json::array());
        Watched w(rig);
        // An empty roster is a successful load, not a failure.
        QCOMPARE(w.state().phase, AttendancePhase::Ready);
        w.controller()->markAllPresent();
        QCOMPARE(w.state().markedCount(), 0);
        QCoro::waitFor(w.controller()->saveNow(std::nullopt));
        QCOMPARE(rig.pendingRows(), 0);
        QCOMPARE(w.controller()->userId(), 0);
    }

    // Leaving the register discards it; a save under way still locks and flushes.
    void controllerGoesWhenNothingWatches() {
        AttendanceRig rig;
        rig.serveRoster(threeStudents());
        rig.serveRecords(Json::array());
        std::weak_ptr<AttendanceController> gone;
        {
            Watched w(rig);
            gone = w.controller();
            w.controller()->setStatus(5, u"Present"_s);
        }
        QTRY_VERIFY(gone.expired());
        Watched again(rig);
        // The mark was never saved, so neither the queue nor the server can bring it back.
        QCOMPARE(again.state().markedCount(), 0);
    }

    // The export file name: the examples of the records tab, and a session's characters no Windows file name
    // may hold made "_" ("/" still "-", blanks kept).
    void exportNames_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<std::optional<QString>>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        const std::optional<QString> jss(u"JSS 1A"_s);
        // The time stamp is 2025-03-02 14:30:05 written without separators. In the name, blanks in
        // the term and class become "_" and the slash of the session becomes "-"; the path keeps
        // the real values and only percent-encodes them.
        QTest::newRow("example") << u"First Term"_s << u"2024/2025"_s << jss
                                 << u"20250302143005-attendance_First_Term_2024-2025_JSS_1A.csv"_s
                                 << u"/attendance/export.csv?term=First+Term&session=2024%2F2025&class_name=JSS+1A"_s;
        QTest::newRow("all classes") << u"First Term"_s << u"2024/2025"_s << std::optional<QString>()
                                     << u"20250302143005-attendance_First_Term_2024-2025_all_classes.csv"_s
                                     << u"/attendance/export.csv?term=First+Term&session=2024%2F2025"_s;
        // A class with an empty name is no class: the export covers all classes and says so.
        QTest::newRow("empty class") << u"T"_s << u"S"_s << std::optional<QString>(QString())
                                     << u"20250302143005-attendance_T_S_all_classes.csv"_s
                                     << u"/attendance/export.csv?term=T&session=S"_s;
        // The same character is treated differently by field: a slash in the term becomes "_", not
        // "-", and a blank in the session stays.
        QTest::newRow("blank kept, slash in term")
            << u"1st/Term"_s << u"2024 2025"_s << jss << u"20250302143005-attendance_1st_Term_2024 2025_JSS_1A.csv"_s
            << u"/attendance/export.csv?term=1st%2FTerm&session=2024+2025&class_name=JSS+1A"_s;
        QTest::newRow("reserved characters")
            << u"First Term"_s << u"2024\\25:a*b?c\"d<e>f|g\th"_s << jss
            << u"20250302143005-attendance_First_Term_2024_25_a_b_c_d_e_f_g_h_JSS_1A.csv"_s
            << u"/attendance/export.csv?term=First+Term&session=2024%5C25%3Aa%2Ab%3Fc%22d%3Ce%3Ef%7Cg%09h&class_name=JSS+1A"_s;
        // With every slash replaced, the dots that remain in the session cannot climb out of a
        // folder. In the class each of the three characters of "../" becomes "_", which with the
        // separator before it makes four in a row.
        QTest::newRow("no escape from the folder")
            << u"T"_s << u"../../x"_s << std::optional<QString>(u"../b"_s)
            << u"20250302143005-attendance_T_..-..-x____b.csv"_s
            << u"/attendance/export.csv?term=T&session=..%2F..%2Fx&class_name=..%2Fb"_s;
    }
    void exportNames() {
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(std::optional<QString>, className);
        QFETCH(QString, name);
        QFETCH(QString, path);
        // A fixed local time whose one-digit parts show the padding with zeros: month 3, day 2 and
        // second 5 become 03, 02 and 05.
        const QDateTime at(QDate(2025, 3, 2), QTime(14, 30, 5));
        QCOMPARE(attendanceExportFileName(at, term, session, className), name);
        QCOMPARE(attendanceExportPath(term, session, className), path);
    }
};

// Supplies main and the application object whose event loop the waits above rely on. The moc file
// included after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TstAttendanceController)
#include "tst_attendance_controller.moc"
