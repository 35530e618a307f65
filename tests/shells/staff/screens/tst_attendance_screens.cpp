// The attendance page driven as a person would against the fake backend and the real outbox: marking a
// register (offline, pending, delivered), the records list and its export, a correction and a manual
// check-out, with pictures of each tab.

#include <QCheckBox>
#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QtTest>
#include <algorithm>

#include "core/api/api_error.h"
#include "core/sync/widgets/sync_badge.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/screens/attendance/attendance_manual_checkout_screen.h"
#include "shells/staff/screens/attendance/attendance_mark_screen.h"
#include "shells/staff/screens/attendance/attendance_records_screen.h"
#include "shells/staff/screens/attendance/attendance_roster_view.h"
#include "shells/staff/screens/attendance/attendance_screen.h"
#include "shells/staff/screens/attendance/attendance_update_screen.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "tests/shells/staff/rig_window.h"
#include "tests/support/screenshots.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// QUrlQuery leaves '+' as it is, while a form-encoded query writes a space that way, so each plus
// becomes a space before parsing: "class_name=JSS+1A" gives "JSS 1A". The order matters, because a
// real plus travels as %2B and is decoded only afterwards. The inner QByteArray is a copy, as
// replace() changes its object in place. A key that is absent gives an empty string.
QString queryItem(const QByteArray& rawQuery, const QString& key) {
    return QUrlQuery(QString::fromUtf8(QByteArray(rawQuery).replace('+', ' '))).queryItemValue(key, QUrl::FullyDecoded);
}

// The ids 5, 9, 14 and 21 are the keys by which the tests look up rows, and the stored records
// refer to the same students. The last student is built without the third argument the others
// have.
Json jss1a() {
    return Json::array({rosterStudent(5, "Ada Obi", "ZA/001"), rosterStudent(9, "Bayo Ade", "ZA/002"),
                        rosterStudent(14, "Chi Eze", "ZA/003"), rosterStudent(21, "Dayo Musa")});
}

// A reply cut after the server made the change, and a gateway's failure: both may have made it.
FakeReply cutAttendanceReply() {
    FakeReply cut = FakeReply::json(R"({"success":true})");
    // The body says success, but the reply is dropped before it is sent, so the client learns only
    // that the connection closed. The tests that use this expect a warning, not a success or a
    // refusal.
    cut.drop = FakeReply::Drop::BeforeReply;
    return cut;
}

// The spelling of the statuses is mixed on purpose: "late" and "ABSENT" check that colours ignore
// case, and "late" also matches no choice in the editor's picker. Only record 31 has a check-out
// time. The order counts too, since a correction test changes the entry at index 2, which is
// record 33.
Json someRecords() {
    return Json::array({storedRecord(31, 5, "Ada Obi", "2025-03-03", "Present", "07:50:00", "14:05:00"),
                        storedRecord(32, 9, "Bayo Ade", "2025-03-03", "late", "08:25:00"),
                        storedRecord(33, 14, "Chi Eze", "2025-03-03", "ABSENT"),
                        storedRecord(34, 21, "Dayo Musa", "2025-03-03", "Excused")});
}

// The attendance page on the rig's world.
struct Screen : RigWindow<AttendanceScreen> {
    // By default the user has staff id 12 and no extra permissions; std::nullopt as the staff id
    // stands for a session without a staff record. The replies are registered before the window
    // opens so that the page's first requests already find them. A test that needs other data
    // replaces a reply afterwards, before the step that asks for it.
    explicit Screen(QStringList permissions = {}, std::optional<qint64> staffId = 12, QSize size = {1100, 760})
        : RigWindow(staffId, std::move(permissions)) {
        rig.serveRoster(jss1a());
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success":true,"settings":{"current_session":"2024/2025",)"
                                       R"("current_term":"First Term"}})"));
        // The order of the classes matters: a user limited to her own classes starts on the first,
        // JSS 1A. The staff_id of 12 matches the default session.
        rig.backend.on("GET", u"/attendance/my-classes"_s,
                       FakeReply::json(R"({"status":"success","class_teachers":[{"class_name":"JSS 1A","staff_id":12},)"
                                       R"({"class_name":"JSS 2B","staff_id":12}]})"));
        // This has to come last, because opening the page can start requests that need the replies
        // set above.
        open(size);
    }
};

}  // namespace

// Each test builds its own Screen, so no backend reply, clock setting or outbox entry carries over
// to the next. QTRY_ checks wait for what arrives through the event loop, such as replies, layouts
// and deliveries; plain QCOMPARE and QVERIFY check what must already hold when the call or click
// returns. A slot ending in _data supplies the rows for the test of the same name.
class TstAttendanceScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsReplaceTheirPages() {
        Screen s;
        QCOMPARE(s.page->tabBar()->count(), 4);
        QCOMPARE(s.page->tabBar()->label(3), u"Checkout"_s);
        QVERIFY(qobject_cast<AttendanceMarkScreen*>(s.page->page()));
        QCOMPARE(s.page->tabBar()->segmentIcon(0), u"checklist"_s);
        // A QPointer turns null when its widget is destroyed, so the later check proves that the
        // old tab's page is deleted and not merely hidden.
        QPointer<QWidget> mark = s.page->page();
        s.page->tabBar()->setCurrentIndex(1);
        QVERIFY(qobject_cast<AttendanceRecordsScreen*>(s.page->page()));
        // The wait allows for the old page being deleted on a later pass of the event loop.
        QTRY_VERIFY(!mark);
        s.window.resize(400, 700);
        // At 400 px wide the segments give up their icons. This follows from the resize, so it is
        // polled.
        QTRY_COMPARE(s.page->tabBar()->segmentIcon(0), QString());
    }

    // At the window's smallest size the register keeps at least five students in view (the page scrolls rather
    // than squeeze it), and no text on the page is cut without an ellipsis.
    void markTabInANarrowWindow() {
        // Four students could not show that five rows fit, so three more are added, one with a
        // long name to strain the text check at 360 px. The new roster is served before a class is
        // picked, and waiting for row 24 proves that it is the one on screen.
        Screen s({}, 12, QSize(360, 520));
        Json students = jss1a();
        students.push_back(rosterStudent(22, "Oluwaseun Adebayo-Williamson", "ZA/2024/022"));
        students.push_back(rosterStudent(23, "Emeka Obi", "ZA/024"));
        students.push_back(rosterStudent(24, "Fatima Bello", "ZA/025"));
        s.rig.serveRoster(students);
        // Student 21 already has a record for the day, so the narrow layout is measured with a
        // marked row among the unmarked ones.
        s.rig.serveRecords(Json::array({storedRecord(40, 21, "Dayo Musa", "2025-03-04", "Present", "07:40:00")}));
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        QTRY_VERIFY(mark->classPicker()->isVisible());
        pick(mark->classPicker(), u"JSS 1A"_s);
        // The pointer is tested first because the roster view may not exist yet while the choice
        // of class takes effect.
        QTRY_VERIFY(mark->rosterView() && mark->rosterView()->row(24));
        AttendanceRosterView* roster = mark->rosterView();
        QCoreApplication::processEvents();
        auto* list = roster->findChild<QWidget*>(u"rosterList"_s);
        // The list's parent is the scroll area's viewport, so row positions mapped to it can be
        // compared directly with its height.
        QWidget* listView = list->parentWidget();
        // Counted once the page has settled: under load the layout can still move after the last row appears.
        const auto wholeRows = [&] {
            int whole = 0;
            for (const qint64 id : {5, 9, 14, 21, 22, 23, 24}) {
                AttendanceStudentRow* row = roster->row(id);
                // QRect::bottom() is y + height - 1, so a row is whole when its bottom is strictly
                // less than the view's height: a row 60 px high at y = 0 ends at 59 and fits in a
                // view of 60. The top needs no check because the list has not been scrolled.
                if (QRect(row->mapTo(listView, QPoint(0, 0)), row->size()).bottom() < listView->height()) {
                    ++whole;
                }
            }
            return whole;
        };
        QTRY_VERIFY2(wholeRows() >= 5, qPrintable(QString::number(wholeRows())));
        // The pages around the register take its new minimum on the next layout pass.
        QStringList cut;
        // The assignment inside the condition collects the cut texts afresh on each poll, so a
        // failure prints the latest list and not one taken before the layout settled.
        QTRY_VERIFY2((cut = textsCutWithoutEllipsis(&s.window)).isEmpty(), qPrintable(cut.join(u'\n')));
        QVERIFY(!saveScreenshot(&s.window, u"attendance_mark_narrow"_s).isNull());
    }

    // The register scrolls no further than its last student: scrolled to its end, the lowest row is at the foot of
    // the list's view (or the list does not scroll at all), not above an empty band.
    void rosterScrollsToItsLastRow_data() {
        // The sizes and counts vary how far the register overflows its view. The test takes both
        // outcomes, a list that scrolls and one that fits.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("students");
        QTest::newRow("1280x800, 11 students") << QSize(1280, 800) << 11;
        QTest::newRow("1280x800, 40 students") << QSize(1280, 800) << 40;
        QTest::newRow("400x600, 11 students") << QSize(400, 600) << 11;
    }
    void rosterScrollsToItsLastRow() {
        QFETCH(QSize, size);
        QFETCH(int, students);
        Screen s({}, 12, size);
        Json roster = Json::array();
        for (int i = 0; i < students; ++i) {
            // Ids run from 100 while names and numbers start at 1, so 11 students get ids 100 to
            // 110 and the last is always 100 + students - 1.
            roster.push_back(rosterStudent(100 + i, "Student " + std::to_string(i + 1), "ZA/" + std::to_string(i + 1)));
        }
        s.rig.serveRoster(roster);
        s.rig.serveRecords(Json::array());
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        QTRY_VERIFY(mark->classPicker()->isVisible());
        pick(mark->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(mark->rosterView() && mark->rosterView()->row(100 + students - 1));
        AttendanceRosterView* view = mark->rosterView();
        QTRY_VERIFY(view->row(100 + students - 1)->isVisible());
        // The scroll bar's range comes from the layout, so pending layouts are run first;
        // otherwise maximum() could still describe an earlier size and the list would not really
        // be at its end.
        runPendingLayouts();
        // From the list widget the first parent is the viewport and the second is the scroll area.
        // The cast gives null if that nesting changes, and the next check then stops the test
        // before the pointer is used.
        auto* area =
            qobject_cast<QScrollArea*>(view->findChild<QWidget*>(u"rosterList"_s)->parentWidget()->parentWidget());
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The lowest edge is taken over all rows, so the test does not depend on the order in
        // which the register shows them.
        int lowest = 0;
        for (int i = 0; i < students; ++i) {
            const AttendanceStudentRow* row = view->row(100 + i);
            lowest = std::max(lowest, row->mapTo(area->viewport(), QPoint(0, row->height())).y());
        }
        // No row may end below the viewport once the list is scrolled to its end, or part of the
        // last student would be out of reach.
        QVERIFY2(lowest <= area->viewport()->height(), qPrintable(QString::number(lowest)));
        // A list that fits may leave free space under its rows, so the lower bound holds only when
        // there is something to scroll. One pixel is allowed: in a view 500 px high the last row
        // must end at 499 or 500.
        if (bar->maximum() > 0) {
            QVERIFY2(lowest >= area->viewport()->height() - 1,
                     qPrintable(u"the last row ends at %1 in a view %2 px high"_s.arg(lowest).arg(
                         area->viewport()->height())));
        }
        saveScreenshot(&s.window, u"attendance_mark_scrolled_%1_%2"_s.arg(size.width()).arg(students));
    }

    // Offline: the teacher marks and saves; the batch waits in the outbox (the badge shows it) and the
    // students lock; once the server is back it is delivered once and the badge goes.
    void markOfflineThenDelivered() {
        Screen s;
        // Student 21 is already marked for the date the page opens on, which makes him the locked
        // row in the steps below.
        s.rig.serveRecords(Json::array({storedRecord(40, 21, "Dayo Musa", "2025-03-04", "Present", "07:40:00")}));
        // The server is taken down before anything is saved, so the first delivery attempt has to
        // fail and the batch has to wait.
        s.rig.marks.setDown(true);
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        QTRY_VERIFY(mark->classPicker()->isVisible());
        QCOMPARE(mark->dateField()->text(), u"2025-03-04"_s);
        // The expected text is formatted by QLocale and not written out, because the space before
        // AM or PM depends on Qt's locale data. The rig's clock stands at 08:10:30, of which the
        // field shows only the minute.
        QCOMPARE(mark->timeField()->text(),
                 QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(8, 10), QLocale::ShortFormat));
        pick(mark->classPicker(), u"JSS 1A"_s);
        AttendanceRosterView* roster = mark->rosterView();
        QVERIFY(roster);
        QTRY_VERIFY(roster->row(5));
        // The summary counts students who have a status, stored or newly chosen: only student 21
        // at first, so 1/4, then 3/4 once students 5 and 9 are marked below.
        QCOMPARE(roster->summaryText(), u"1/4"_s);
        QVERIFY(roster->row(21)->showsLockedNote());

        QTest::mouseClick(roster->row(5)->statusSegment(u"Present"_s), Qt::LeftButton);
        QTest::mouseClick(roster->row(9)->statusSegment(u"Late"_s), Qt::LeftButton);
        QCOMPARE(roster->row(9)->currentStatus(), u"Late"_s);
        QCOMPARE(roster->summaryText(), u"3/4"_s);

        // Select all, then Absent: the locked student is left as he was and reported.
        QVERIFY(!roster->statusButton(u"Absent"_s)->isVisible());
        // The click is aimed near the left edge, since a check box reacts only over its indicator
        // and text and the middle of a wide one may miss both.
        QTest::mouseClick(roster->selectAllBox(), Qt::LeftButton, {}, QPoint(10, roster->selectAllBox()->height() / 2));
        QCOMPARE(roster->selectAllBox()->checkState(), Qt::Checked);
        // The locked student is counted in the selection; he is left out only when a status is
        // applied.
        QCOMPARE(roster->selectAllBox()->text(), u"4 selected"_s);
        // Clicking the row takes student 14 out of the selection, leaving 5, 9 and 21 and a partly
        // checked box. He therefore stays unmarked when Absent is applied.
        QTest::mouseClick(roster->row(14), Qt::LeftButton);
        QCOMPARE(roster->selectAllBox()->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(roster->statusButton(u"Absent"_s), Qt::LeftButton);
        // Of the three selected, 5 and 9 change to Absent, replacing the Present and Late chosen
        // earlier, and 21 is the one reported. Applying a status also clears the selection.
        QCOMPARE(s.snacks->currentText(),
                 u"1 student(s) already marked and left unchanged. Use the Update tab to change a record."_s);
        QCOMPARE(roster->selectAllBox()->text(), u"Select students to mark"_s);
        QCOMPARE(roster->row(5)->currentStatus(), u"Absent"_s);
        QCOMPARE(roster->row(14)->currentStatus(), QString());
        // This button fills in only students without a status. Student 14 becomes Present, while 5
        // and 9 stay Absent, as the delivered batch confirms at the end.
        QTest::mouseClick(roster->restPresentButton(), Qt::LeftButton);
        QCOMPARE(roster->row(14)->currentStatus(), u"Present"_s);
        saveScreenshot(&s.window, u"attendance_mark"_s);

        QTest::mouseClick(roster->saveButton(), Qt::LeftButton);
        // The rows lock as soon as the batch is in the outbox, without waiting for delivery, so
        // the same students cannot be marked a second time while it is pending.
        QTRY_VERIFY(roster->row(5)->showsLockedNote());
        QVERIFY(!roster->row(5)->statusSegment(u"Late"_s)->isEnabled());
        QTRY_VERIFY(s.rig.marks.attemptCount() >= 1);
        // The badge counts batches and not students: three marks saved together make one pending
        // entry.
        QTRY_COMPARE(s.badge->pendingCount(), 1);
        QVERIFY(s.badge->isVisible());
        saveScreenshot(&s.window, u"attendance_mark_pending"_s);

        s.rig.marks.setDown(false);
        // Asking for a flush delivers the batch now, so the test does not depend on when the
        // engine would next try by itself.
        s.rig.container->read(syncEngineProvider)->requestFlush();
        // The count of applied batches shows that the earlier failed attempts did not lead to a
        // second delivery.
        QTRY_COMPARE(s.rig.marks.appliedCount(), 1);
        QTRY_COMPARE(s.badge->pendingCount(), 0);
        const Json records = s.rig.marks.lastApplied()["records"];
        // Absent students carry a null check-in time. The present one gets the clock's full time,
        // 08:10:30, because no arrival time was picked, although the field shows only 8:10.
        // Student 21 is not in the batch, since his record was already stored.
        QCOMPARE(QString::fromStdString(records.dump()),
                 uR"([{"student_id":5,"status":"Absent","check_in_time":null},)"
                 uR"({"student_id":9,"status":"Absent","check_in_time":null},)"
                 uR"({"student_id":14,"status":"Present","check_in_time":"08:10:30"}])"_s);
    }

    void arrivalTimeRules() {
        Screen s;
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        // The 20 seconds make the rule's precision visible: times are compared by the minute, so
        // 15:00 is accepted and 15:01 is refused.
        s.rig.clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(15, 0, 20)));
        // Later than now on today's date is refused; the present minute is accepted.
        QVERIFY(!mark->chooseTime(QTime(15, 1)));
        QCOMPARE(s.snacks->currentText(), u"Arrival time cannot be later than now."_s);
        QVERIFY(!mark->hasCustomTime());
        QVERIFY(mark->chooseTime(QTime(15, 0)));
        // A picked time is sent with zero seconds, unlike the unpicked case, where the clock's own
        // seconds are used.
        QCOMPARE(mark->arrivalTime(), std::optional<QString>(u"15:00:00"_s));
        QVERIFY(mark->currentTimeButton()->isVisible());

        // 16:00 on yesterday's date, then back to today before 16:00: reset to now.
        mark->chooseDate(QDate(2025, 3, 3));
        // On a past date the hour is not held against the clock, so 16:00 is accepted although it
        // is only 15:00 now.
        QVERIFY(mark->chooseTime(QTime(16, 0)));
        mark->chooseDate(QDate(2025, 3, 4));
        // Moving the date to today brings the limit back. As 16:00 is later than 15:00, the picked
        // time is dropped, the field shows the current minute, and arrivalTime() is empty again.
        QVERIFY(!mark->hasCustomTime());
        QCOMPARE(mark->shownTime(), QTime(15, 0));
        QVERIFY(!mark->arrivalTime());
        QVERIFY(!mark->currentTimeButton()->isVisible());

        // The same after 16:00 keeps it.
        mark->chooseDate(QDate(2025, 3, 3));
        QVERIFY(mark->chooseTime(QTime(16, 0)));
        // The clock moves on to 16:30 before the date returns to today, so the picked 16:00 now
        // lies in the past and survives the change.
        s.rig.clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(16, 30)));
        mark->chooseDate(QDate(2025, 3, 4));
        QCOMPARE(mark->arrivalTime(), std::optional<QString>(u"16:00:00"_s));
    }

    void markTabWithoutStaffRecord() {
        // The session has no staff id, and the mark tab must say so instead of offering a
        // register.
        Screen s({}, std::nullopt);
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        QTRY_VERIFY(mark->showsNoStaffRecord());
    }

    void rosterFailureRetries() {
        Screen s;
        // Only the request for stored records fails; the students are still served. The register
        // needs both, because without the records it could not tell who is already marked, so it
        // shows its error pane.
        s.rig.backend.on("GET", u"/attendance/all"_s, FakeReply::json(500, R"({"message":"Records offline."})"));
        auto* mark = qobject_cast<AttendanceMarkScreen*>(s.page->page());
        QTRY_VERIFY(mark->classPicker()->isVisible());
        pick(mark->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(mark->rosterView()->errorPane()->isVisible());
        QVERIFY(!mark->rosterView()->errorPane()->title().isEmpty());
        // The working reply has to be in place before refresh(), which asks again at once through
        // the same path as a user's retry.
        s.rig.serveRecords(Json::array());
        mark->rosterView()->errorPane()->refresh();
        QTRY_VERIFY(mark->rosterView()->row(5) && mark->rosterView()->row(5)->isVisible());
    }

    // A teacher sees the records of the first of her classes; the export is saved under the documents folder
    // and opened.
    void recordsListAndExport() {
        // With this permission the class filter opens on "All classes" and the export row is
        // visible. teacherSeesHerFirstClass opens the same tab without it and finds neither.
        Screen s({u"school.settings"_s});
        s.rig.serveRecords(someRecords());
        s.rig.backend.on("GET", u"/attendance/export.csv"_s,
                         FakeReply::bytes("student,status\nAda Obi,Present\n", "text/csv"));
        auto* records = s.tab<AttendanceRecordsScreen>(AttendanceScreen::Tab::Records);
        QTRY_COMPARE(records->model()->rowCount(), 4);
        QCOMPARE(records->classFilter()->items().first(), u"All classes"_s);
        QCOMPARE(records->classFilter()->currentText(), u"All classes"_s);
        QCOMPARE(AttendanceRecordListModel::detailLine(records->model()->records().first()),
                 u"JSS 1A · 2025-03-03 · in 07:50:00 · out 14:05:00"_s);
        // Colours are looked up without regard to case, so "ABSENT" and "late" get the error and
        // warning colours. "Excused" takes the neutral one.
        QCOMPARE(AttendanceRecordDelegate::statusColor(u"ABSENT"_s), Theme::colors().error);
        QCOMPARE(AttendanceRecordDelegate::statusColor(u"late"_s), Theme::colors().warning);
        QCOMPARE(AttendanceRecordDelegate::statusColor(u"Excused"_s), Theme::colors().onSurfaceVariant);
        QVERIFY(records->exportRow()->isVisible());
        const QImage picture = saveScreenshot(&s.window, u"attendance_records"_s);
        // Looking for the success colour in the picture checks that the delegate really paints the
        // status of the Present record, which calling statusColor() alone would not show.
        QVERIFY(showsColor(picture, &s.window, records->listView(), Theme::colors().success));

        pick(records->classFilter(), u"JSS 1A"_s);
        // The emptiness test comes first because last() must not be called on an empty list. The
        // poll then waits for a request that carries the chosen class.
        QTRY_VERIFY(!s.rig.backend.requests("GET", u"/attendance/all"_s).isEmpty() &&
                    s.rig.backend.requests("GET", u"/attendance/all"_s).last().rawQuery.contains("class_name"));
        // The file name is built from this moment: 2 March 2025 at 14:30:05 becomes the prefix
        // 20250302143005.
        s.rig.clock->setNow(QDateTime(QDate(2025, 3, 2), QTime(14, 30, 5)));
        QTest::mouseClick(records->exportButton(), Qt::LeftButton);
        // The export state is set within the click itself, and the disabled button keeps a second
        // export from starting while the first runs.
        QVERIFY(records->isExporting());
        QVERIFY(!records->exportButton()->isEnabled());
        QTRY_VERIFY(!records->isExporting());
        const RecordedRequest sent = s.rig.backend.requests("GET", u"/attendance/export.csv"_s).first();
        // The raw query is compared to pin the encoding: spaces go as '+' and the slash in the
        // session as %2F.
        QCOMPARE(sent.rawQuery, QByteArray("term=First+Term&session=2024%2F2025&class_name=JSS+1A"));
        // Characters unsuited to a file name are replaced: spaces become underscores and the slash
        // in "2024/2025" becomes a hyphen, since it would otherwise name a folder.
        const QString file =
            QDir(s.rig.folders->documentsFolder())
                .filePath(u"attendance_exports/20250302143005-attendance_First_Term_2024-2025_JSS_1A.csv"_s);
        QCOMPARE(s.rig.opener->opened, QStringList{file});
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("student,status\nAda Obi,Present\n"));

        // Not opened: where it was saved; refused: the server's words.
        s.rig.opener->result = false;
        QTest::mouseClick(records->exportButton(), Qt::LeftButton);
        QTRY_VERIFY(s.snacks->currentText().startsWith(u"Saved to "_s));
        s.rig.backend.on("GET", u"/attendance/export.csv"_s, FakeReply::json(403, R"({"message":"Not allowed."})"));
        QTest::mouseClick(records->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"Not allowed."_s);
        QVERIFY(s.snacks->isErrorShown());
    }

    void recordsPageStates_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("myClasses");
        QTest::addColumn<QString>("shown");
        // An empty myClasses value means the reply set up by Screen is kept, so this row differs
        // from a working page only in the absent session.
        QTest::newRow("no session") << QStringList()
                                    << QByteArray(R"({"success":true,"settings":{"current_term":"First Term"}})")
                                    << QByteArray()
                                    << u"The current session has not been set. Contact the school office."_s;
        QTest::newRow("no classes") << QStringList()
                                    << QByteArray(R"({"success":true,"settings":{"current_session":"2024/2025"}})")
                                    << QByteArray(R"({"status":"success","class_teachers":[]})")
                                    << u"You have not been assigned to any class. Contact the school office."_s;
        // The failure comes in an ordinary JSON reply with success set to false, and its message
        // must reach the page as the title.
        QTest::newRow("settings fail") << QStringList() << QByteArray(R"({"success":false,"message":"Settings down."})")
                                       << QByteArray() << u"Settings down."_s;
    }
    void recordsPageStates() {
        QFETCH(QStringList, permissions);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, myClasses);
        QFETCH(QString, shown);
        Screen s(permissions);
        s.rig.backend.on("GET", u"/results/admin/settings/all"_s, FakeReply::json(settings));
        if (!myClasses.isEmpty()) {
            s.rig.backend.on("GET", u"/attendance/my-classes"_s, FakeReply::json(myClasses));
        }
        // Screen has already opened with good settings, so a value read from them may be held.
        // Invalidating the provider makes the tab read the settings again and meet this row's
        // reply.
        s.rig.container->invalidate(currentTermSessionProvider);
        // The call switches to the Update tab, whose page is not a records screen, so the typed
        // result is null. The real page is then fetched with its own type.
        auto* records = s.tab<AttendanceRecordsScreen>(AttendanceScreen::Tab::Update);
        QVERIFY(!records);
        auto* update = qobject_cast<AttendanceUpdateScreen*>(s.page->page());
        QTRY_VERIFY(update->pageError());
        QTRY_COMPARE(update->pageError()->title(), shown);
    }

    // A teacher restricted to her classes sees the first one; nothing to export without the right; an empty
    // list says so.
    void teacherSeesHerFirstClass() {
        Screen s;
        s.rig.serveRecords(Json::array());
        auto* records = s.tab<AttendanceRecordsScreen>(AttendanceScreen::Tab::Records);
        QTRY_VERIFY(records->showsEmptyList());
        QCOMPARE(records->classFilter()->items(), (QStringList{u"JSS 1A"_s, u"JSS 2B"_s}));
        QCOMPARE(records->classFilter()->currentText(), u"JSS 1A"_s);
        QVERIFY(!records->exportRow()->isVisible());
        // The last request must already be limited to her class; it is not enough that the filter
        // shows it.
        QCOMPARE(queryItem(s.rig.backend.requests("GET", u"/attendance/all"_s).last().rawQuery, u"class_name"_s),
                 u"JSS 1A"_s);
    }

    // One correction: only what changed is sent; every Save is disabled while it runs; both lists reload.
    void correctionSendsWhatChanged() {
        Screen s;
        s.rig.serveRecords(someRecords());
        FakeReply held = FakeReply::json(R"({"status":"success"})");
        // A held reply keeps the save unfinished until releaseHeld(), which gives the test time to
        // look at the buttons while the request is under way.
        held.held = true;
        s.rig.backend.on("PUT", u"/attendance/update/*"_s, held);
        auto* update = s.tab<AttendanceUpdateScreen>(AttendanceScreen::Tab::Update);
        QTRY_COMPARE(update->editors().size(), 4);
        AttendanceRecordEditor* ada = update->editor(31);
        AttendanceRecordEditor* bayo = update->editor(32);
        QCOMPARE(bayo->statusPicker()->currentText(), QString());  // "late" is no exact choice
        QTest::mouseClick(ada->header(), Qt::LeftButton);
        QVERIFY(ada->isExpanded());
        // The spaces around the time must be trimmed: the body checked below holds "15:30:00"
        // without them.
        ada->checkOutField()->setText(u" 15:30:00 "_s);
        saveScreenshot(&s.window, u"attendance_update"_s);
        const int listsBefore = int(s.rig.backend.requests("GET", u"/attendance/all"_s).size());
        QTest::mouseClick(ada->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.backend.heldCount(), 1);
        // Only the pressed button shows progress. The other editors' buttons are merely disabled,
        // so two corrections cannot run at once.
        QVERIFY(ada->saveButton()->isBusy());
        QVERIFY(!bayo->saveButton()->isEnabled() && !bayo->saveButton()->isBusy());
        s.rig.backend.releaseHeld();
        QTRY_COMPARE(s.snacks->currentText(), u"Attendance updated."_s);
        const RecordedRequest put = s.rig.backend.requests("PUT", u"/attendance/update/31"_s).first();
        // The status and check-in time were left alone, so the body holds the check-out time and
        // nothing else.
        QCOMPARE(put.body, QByteArray(R"({"check_out_time":"15:30:00"})"));
        QTRY_VERIFY(int(s.rig.backend.requests("GET", u"/attendance/all"_s).size()) > listsBefore);
        QVERIFY(bayo->saveButton()->isEnabled());

        // Nothing changed: nothing is sent, and nothing claims an update. A refusal shows the server's words.
        s.rig.backend.on("PUT", u"/attendance/update/*"_s,
                         FakeReply::json(R"({"success":false,"message":"The term is closed."})"));
        QTest::mouseClick(bayo->header(), Qt::LeftButton);
        QTest::mouseClick(bayo->saveButton(), Qt::LeftButton);
        // The stored "late" matches no choice and leaves the picker empty. That empty picker must
        // not count as a change, or this press would send one.
        QCOMPARE(s.snacks->currentText(), u"No changes to save."_s);
        QVERIFY(s.rig.backend.requests("PUT", u"/attendance/update/32"_s).isEmpty());
        bayo->statusPicker()->setCurrentText(u"Absent"_s);
        QTest::mouseClick(bayo->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"The term is closed."_s);
        QCOMPARE(s.rig.backend.requests("PUT", u"/attendance/update/32"_s).first().body,
                 QByteArray(R"({"status":"Absent"})"));
    }

    // A correction undone: Present to Absent, saved, then back to Present, saved. Each save compares with
    // the record as last stored, so the second one is sent too and the server ends with Present.
    void undoneCorrectionIsSent() {
        Screen s;
        // The backend's two handlers and the test share this status. The shared pointer keeps it
        // alive as long as a handler holds it, and the mutex guards it in case handlers run
        // outside the test's thread.
        auto status = std::make_shared<std::pair<std::mutex, std::string>>();
        status->second = "Present";
        s.rig.backend.on("GET", u"/attendance/all"_s, [status](const RecordedRequest&) {
            std::lock_guard lock(status->first);
            const Json records = Json::array({storedRecord(31, 5, "Ada Obi", "2025-03-03", status->second)});
            return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"records", records}}.dump()));
        });
        s.rig.backend.on("PUT", u"/attendance/update/31"_s, [status](const RecordedRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            std::lock_guard lock(status->first);
            // Like a real update, a body without a status leaves the stored one as it is.
            if (body.contains("status")) {
                status->second = body["status"].get<std::string>();
            }
            return FakeReply::json(R"({"success":true})");
        });
        auto* update = s.tab<AttendanceUpdateScreen>(AttendanceScreen::Tab::Update);
        QTRY_COMPARE(update->editors().size(), 1);
        AttendanceRecordEditor* ada = update->editor(31);
        QTest::mouseClick(ada->header(), Qt::LeftButton);

        // Both saves end with the same message, so the old one is hidden first; otherwise the
        // second wait would succeed on the first save's message. The number of list reads is noted
        // before the click so that the reload after it can be told apart from earlier ones.
        const auto save = [&](const QString& choice) {
            const qsizetype lists = s.rig.backend.requests("GET", u"/attendance/all"_s).size();
            s.snacks->hideCurrent();
            ada->statusPicker()->setCurrentText(choice);
            QTest::mouseClick(ada->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(s.snacks->currentText(), u"Attendance updated."_s);
            QTRY_VERIFY(s.rig.backend.requests("GET", u"/attendance/all"_s).size() > lists);
        };
        save(u"Absent"_s);
        // The second save is compared with the editor's record, so the reload must have brought
        // Absent into it first. Against the older Present, choosing Present would look like no
        // change and nothing would be sent.
        QTRY_COMPARE(ada->record().status, u"Absent"_s);
        save(u"Present"_s);
        const QList<RecordedRequest> puts = s.rig.backend.requests("PUT", u"/attendance/update/31"_s);
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts[1].body, QByteArray(R"({"status":"Present"})"));
        std::lock_guard lock(status->first);
        QCOMPARE(status->second, std::string("Present"));
    }

    // A correction that may have been made (its reply cut, a gateway's failure) is told over the list, which is read
    // again, and the warning stays past a toast's time; the next press clears it and finds the record as the server
    // holds it, with nothing left to send. A 503 (not served) stays a toast, and nothing is read again.
    void correctionThatMayHaveBeenMadeWarnsOverTheList_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");  // empty: the toast "Nothing was changed."
        const QString made = kWriteMayHaveBeenMade.toString();
        QTest::newRow("reply cut") << cutAttendanceReply()
                                   << u"The server closed the connection before the reply was complete. "_s + made;
        // A gateway's page is not JSON and has no message of its own, so the warning opens with a
        // general sentence and adds the shared text about a write that may have been made.
        QTest::newRow("bad gateway") << FakeReply::bytes("<html>Gateway</html>", "text/html", 502)
                                     << u"The server is temporarily unavailable. "_s + made;
        QTest::newRow("not served") << FakeReply::json(503, R"({"success":false,"message":"Nothing was changed."})")
                                    << QString();
    }
    void correctionThatMayHaveBeenMadeWarnsOverTheList() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        Screen s;
        s.rig.serveRecords(someRecords());
        s.rig.backend.on("PUT", u"/attendance/update/*"_s, reply);
        auto* update = s.tab<AttendanceUpdateScreen>(AttendanceScreen::Tab::Update);
        QTRY_COMPARE(update->editors().size(), 4);
        AttendanceRecordEditor* chi = update->editor(33);
        QTest::mouseClick(chi->header(), Qt::LeftButton);
        chi->statusPicker()->setCurrentText(u"Present"_s);
        // The server makes the correction: a read from now on lists it.
        Json after = someRecords();
        after[2]["status"] = "Present";
        // The editor still holds the record from the first read, so choosing Present counts as a
        // change and is sent. Only a read after the save will find the new status.
        s.rig.serveRecords(after);
        const qsizetype lists = s.rig.backend.requests("GET", u"/attendance/all"_s).size();
        QTest::mouseClick(chi->saveButton(), Qt::LeftButton);
        // Nothing is being saved before the click takes effect either, so the wait also requires
        // that the request has reached the backend.
        QTRY_VERIFY(!update->savingId() && !s.rig.backend.requests("PUT", u"/attendance/update/33"_s).isEmpty());
        WriteWarning* shown = update->writeWarning();
        if (warning.isEmpty()) {
            QCOMPARE(s.snacks->currentText(), u"Nothing was changed."_s);
            QVERIFY(!shown->isVisible());
            // The count is unchanged because a reply that rules the change out gives no reason to
            // read the list again.
            QCOMPARE(s.rig.backend.requests("GET", u"/attendance/all"_s).size(), lists);
            return;
        }
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        QCOMPARE(s.snacks->currentText(), QString());
        QTRY_COMPARE(chi->record().status, u"Present"_s);
        QVERIFY(s.rig.backend.requests("GET", u"/attendance/all"_s).size() > lists);
        // The rig's clock is moved past a toast's time without any real waiting; the warning must
        // not be tied to that time.
        s.rig.clock->advance(6s);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        if (QByteArray(QTest::currentDataTag()) == "reply cut") {
            saveScreenshot(&s.window, u"attendance_update_may_have_been_made"_s);
        }

        // The picker still says Present, and the record read again now says so too. The press
        // finds nothing to send, so the backend has seen one PUT in all, and the correction is not
        // made twice.
        QTest::mouseClick(chi->saveButton(), Qt::LeftButton);
        QCOMPARE(s.snacks->currentText(), u"No changes to save."_s);
        QVERIFY(!shown->isVisible());
        QCOMPARE(s.rig.backend.requests("PUT", u"/attendance/update/33"_s).size(), 1);
    }

    void manualCheckout_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("note") << QByteArray(R"({"success":true,"notification_note":"2 parents notified"})") << true
                              << u"Checked out. 2 parents notified"_s << true;
        // A null note must not appear in the message; the plain sentence is used instead. This row
        // also turns the notification off, which shows in the body that is sent.
        QTest::newRow("no note, switch off")
            << QByteArray(R"({"success":true,"notification_note":null})") << false << u"Student checked out."_s << true;
        // A check-out counts as done only with success set to true. A correction is less strict:
        // correctionSendsWhatChanged accepts a reply with only this status.
        QTest::newRow("status alone is refused")
            << QByteArray(R"({"status":"success"})") << true << u"Check-out failed."_s << false;
        QTest::newRow("refused with words") << QByteArray(R"({"success":false,"error":"Not checked in today."})")
                                            << true << u"Not checked in today."_s << false;
    }
    void manualCheckout() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, notify);
        QFETCH(QString, message);
        QFETCH(bool, cleared);
        Screen s;
        s.rig.backend.on("POST", u"/attendance/manual-checkout"_s, FakeReply::json(reply));
        auto* checkout = s.tab<AttendanceManualCheckoutScreen>(AttendanceScreen::Tab::Checkout);
        // The button stays disabled until both a class and a student have been chosen.
        QVERIFY(!checkout->checkOutButton()->isEnabled());
        QTRY_VERIFY(checkout->classPicker()->isVisible());
        pick(checkout->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(checkout->studentPicker()->isVisible());
        pick(checkout->studentPicker(), u"Bayo Ade"_s);
        QVERIFY(checkout->checkOutButton()->isEnabled());
        if (!notify) {
            // The click lands near the left edge, on the switch itself, because the middle of a
            // wide widget may miss the part that reacts.
            QTest::mouseClick(checkout->notifySwitch(), Qt::LeftButton, {},
                              QPoint(10, checkout->notifySwitch()->height() / 2));
            QVERIFY(!checkout->notifySwitch()->isChecked());
        }
        saveScreenshot(&s.window, u"attendance_checkout"_s);
        // The clock is moved after the form is filled in, so 13:02:09 in the body proves that the
        // time is taken at the press and not when the student was chosen.
        s.rig.clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(13, 2, 9)));
        QTest::mouseClick(checkout->checkOutButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), message);
        const RecordedRequest sent = s.rig.backend.requests("POST", u"/attendance/manual-checkout"_s).first();
        QCOMPARE(sent.body,
                 QByteArray(R"({"student_id":9,"user_id":12,"check_out_time":"13:02:09","send_notification":)") +
                     (notify ? "true}" : "false}"));
        // A completed check-out clears the student, while a refused one keeps him for another try.
        // The class stays chosen in both cases, ready for the next student.
        QCOMPARE(checkout->selectedStudent().has_value(), !cleared);
        QCOMPARE(checkout->selectedClass(), std::optional<QString>(u"JSS 1A"_s));
    }

    // A check-out that may have been made (its reply cut, a server's failure in a refusal's words) is told on the
    // form, with the student still chosen, past a toast's time, until the next press; the records are read again
    // when next shown. A refusal is a toast.
    void checkoutThatMayHaveBeenMadeStaysOnTheForm_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");  // empty: the refusal's toast
        const QString made = kWriteMayHaveBeenMade.toString();
        QTest::newRow("reply cut") << cutAttendanceReply()
                                   << u"The server closed the connection before the reply was complete. "_s + made;
        // The body looks like an ordinary refusal, but status 500 decides: the server failed and
        // may have made the change first. The same shape with status 400, in the last row, is a
        // plain refusal.
        QTest::newRow("server failed, in a refusal's words")
            << FakeReply::json(500, R"({"success":false,"message":"SQLSTATE[HY000] [1045] Access denied for user"})")
            << u"SQLSTATE[HY000] [1045] Access denied for user. "_s + made;
        QTest::newRow("refused") << FakeReply::json(400, R"({"success":false,"error":"Not checked in today."})")
                                 << QString();
    }
    void checkoutThatMayHaveBeenMadeStaysOnTheForm() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        const QString refused = u"Not checked in today."_s;
        Screen s;
        s.rig.serveRecords(someRecords());
        // The records tab is loaded first so that there is a list which the check-out can make out
        // of date. The number of reads is noted before leaving the tab.
        auto* records = s.tab<AttendanceRecordsScreen>(AttendanceScreen::Tab::Records);
        QTRY_COMPARE(records->model()->records().size(), 4);
        const qsizetype lists = s.rig.backend.requests("GET", u"/attendance/all"_s).size();
        s.rig.backend.on("POST", u"/attendance/manual-checkout"_s, reply);
        auto* checkout = s.tab<AttendanceManualCheckoutScreen>(AttendanceScreen::Tab::Checkout);
        QTRY_VERIFY(checkout->classPicker()->isVisible());
        pick(checkout->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(checkout->studentPicker()->isVisible());
        pick(checkout->studentPicker(), u"Bayo Ade"_s);
        QTest::mouseClick(checkout->checkOutButton(), Qt::LeftButton);
        QTRY_VERIFY(!checkout->isSubmitting());
        WriteWarning* shown = checkout->writeWarning();
        if (warning.isEmpty()) {
            QCOMPARE(s.snacks->currentText(), refused);
            QVERIFY(!shown->isVisible());
            return;
        }
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        QCOMPARE(s.snacks->currentText(), QString());
        s.rig.clock->advance(6s);
        QVERIFY(shown->isVisible());
        QCOMPARE(checkout->selectedStudent()->name, u"Bayo Ade"_s);

        // The second press gets a clear refusal, so the test can tell the old warning going away
        // from a new one being shown.
        s.rig.backend.on("POST", u"/attendance/manual-checkout"_s,
                         FakeReply::json(400, R"({"success":false,"error":"Not checked in today."})"));
        QTest::mouseClick(checkout->checkOutButton(), Qt::LeftButton);
        // The warning goes with the press itself, before the reply arrives. It is checked again
        // after the refusal, which must not bring it back.
        QVERIFY(!shown->isVisible());
        QTRY_COMPARE(s.snacks->currentText(), refused);
        QVERIFY(!shown->isVisible());
        s.tab<AttendanceRecordsScreen>(AttendanceScreen::Tab::Records);
        // Exactly one more read is expected: the uncertain check-out marks the records as out of
        // date, and showing them again fetches them once.
        QTRY_COMPARE(s.rig.backend.requests("GET", u"/attendance/all"_s).size(), lists + 1);
    }

    // A future time is refused before anything is sent; a picked time goes as HH:MM:00 and is dropped when
    // another student is chosen; without a staff record nothing is sent.
    void checkoutTimeRules() {
        Screen s;
        s.rig.backend.on("POST", u"/attendance/manual-checkout"_s, FakeReply::json(R"({"success":true})"));
        auto* checkout = s.tab<AttendanceManualCheckoutScreen>(AttendanceScreen::Tab::Checkout);
        QTRY_VERIFY(checkout->classPicker()->isVisible());
        pick(checkout->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(checkout->studentPicker()->isVisible());
        pick(checkout->studentPicker(), u"Ada Obi"_s);
        // The rig's clock stands at 08:10:30, so 08:11 is the first minute to be refused.
        QVERIFY(!checkout->chooseTime(QTime(8, 11)));
        QCOMPARE(s.snacks->currentText(), u"Check-out time cannot be later than now."_s);
        QVERIFY(checkout->chooseTime(QTime(7, 30)));
        QCOMPARE(checkout->checkOutTime(), u"07:30:00"_s);
        pick(checkout->studentPicker(), u"Chi Eze"_s);
        // The picked time belonged to the previous student. Keeping it would record 07:30 for the
        // next one, so the time falls back to the clock, seconds included.
        QVERIFY(!checkout->hasCustomTime());
        QCOMPARE(checkout->checkOutTime(), u"08:10:30"_s);
        QCOMPARE(s.rig.backend.requests("POST", u"/attendance/manual-checkout"_s).size(), 0);

        // The session loses its staff id while the form is already filled in. The button can still
        // be pressed, so the check has to happen at the press, before a request is made.
        setTestSession(*s.rig.container, makeSession(u"staff"_s, {}, false, std::nullopt));
        QTest::mouseClick(checkout->checkOutButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"Your session has no staff record. Contact admin."_s);
        QCOMPARE(s.rig.backend.requests("POST", u"/attendance/manual-checkout"_s).size(), 0);
    }
};

// This supplies main(), which runs the slots in the order they are declared. The include after it
// is needed because a class with Q_OBJECT is defined in a .cpp file, so its generated code has to
// be compiled in here.
QTEST_MAIN(TstAttendanceScreens)
#include "tst_attendance_screens.moc"
