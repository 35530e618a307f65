// The activity log: the action labels and time text, the paging rules against the fake backend (cursor, end of
// the log, stale replies dropped, filters sent only when set, dates as UTC), and the screen over the backend:
// rows, footer, the fetch near the end of the list, the detail dialog and the refusal without the permission.

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QUrlQuery>
#include <QtTest>

#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/admin/activity_log_controller.h"
#include "shells/staff/screens/admin/activity_log/activity_log_screen.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Drives the activity log twice: first through its controller alone, then through the real screen
// in a fixture window, with a scripted backend answering the list requests in both cases.
// Generated pages have predictable ids, so a test can tell from entry counts, the last id and the
// recorded query string which request was sent and which reply was kept. Controller tests wait for
// each returned task before checking state, while screen tests poll with the QTRY macros because
// their loads start from widget events. Each test function builds its own rig, so no recorded
// request or filter carries over to the next.
const QString kActivityPath = u"/admin/activity-log"_s;

// A page of `count` entries with ids from `firstId` down; the cursor of the next page, or null.
QByteArray activityPage(int firstId, int count, std::optional<int> next) {
    // Ids alone decide the varied fields: odd ids are sign-ins and even ones fee deletions, and
    // multiples of 3 are failed. So id 9 is a failed auth.login and id 100 a successful
    // fee.delete. activityPage(100, 50, 50) yields ids 100 to 51, and activityPage(50, 50, {})
    // continues with 50 to 1 and a null cursor, so the two pages neither overlap nor leave a gap.
    Json entries = Json::array();
    for (int i = 0; i < count; ++i) {
        const int id = firstId - i;
        entries.push_back({{"id", id},
                           {"occurred_at", "2026-03-03T13:05:00Z"},
                           {"actor_name", "Musa Bello"},
                           {"actor_role", "teacher"},
                           {"action", id % 2 ? "auth.login" : "fee.delete"},
                           {"status", id % 3 ? "success" : "failed"}});
    }
    return QByteArray::fromStdString(
        Json{{"success", true}, {"data", entries}, {"next_cursor", next ? Json(*next) : Json(nullptr)}}.dump());
}

// Parses the query as it was sent, so tests can tell a parameter that is absent from one that is
// present but empty.
QUrlQuery activityQuery(const RecordedRequest& request) {
    return QUrlQuery(QString::fromUtf8(request.rawQuery));
}

// The controller of an open log, over the fake backend.
struct ActivityRig {
    // Declared before the subscription because that is taken from this rig's container; members
    // are destroyed in reverse order, so the subscription goes first.
    SessionRig rig{makeSession(u"staff"_s, {u"activity_log.read"_s})};
    Subscription keep = rig.container->listen(activityLogControllerProvider, [](const ActivityLogState&) {});
    std::shared_ptr<ActivityLogController> controller() {
        return rig.container->read(activityLogControllerProvider.controller());
    }
    // Returns a reference into the controller's state, so call it again after each awaited step
    // instead of keeping the result.
    const ActivityLogState& state() { return controller()->state(); }
    QList<RecordedRequest> requests() const { return rig.backend.requests("GET", kActivityPath); }
};

// A window whose session the test sets.
struct ActivityScreenRig {
    // Must stay above the fixture, whose initializer takes its address.
    SessionHold hold;
    AuthScreenFixture f{{sessionFromTest(&hold)}};
    // The destructor body runs before the members are destroyed, so the hold is opened while the
    // fixture still exists.
    ~ActivityScreenRig() { hold.open(); }
};

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the slot it is named after. Renaming one of a pair means renaming the other.
class TestActivityLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first five rows have wording of their own. The rest show the general rule: the part
    // before the first dot names the module, with underscores as spaces and a capital first
    // letter, and the ending is "delete" only when the last dotted part is delete, otherwise
    // "change". So inventory.item.delete drops "item", and a bare "delete" has no dot and counts
    // as the module.
    void describe_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::newRow("sign-in") << u"auth.login"_s << u"Signed in"_s;
        QTest::newRow("failed sign-in") << u"auth.login_failed"_s << u"Failed sign-in"_s;
        QTest::newRow("password") << u"auth.change_password"_s << u"Changed password"_s;
        QTest::newRow("switch") << u"auth.switch_shell"_s << u"Switched view"_s;
        QTest::newRow("log opened") << u"activity_log.view"_s << u"Opened the activity log"_s;
        QTest::newRow("delete") << u"fee.delete"_s << u"Fee: delete"_s;
        QTest::newRow("underscores") << u"report_card.stage1"_s << u"Report card: change"_s;
        QTest::newRow("deep delete") << u"inventory.item.delete"_s << u"Inventory: delete"_s;
        QTest::newRow("no dot") << u"backup"_s << u"Backup: change"_s;
        QTest::newRow("lone delete is a module") << u"delete"_s << u"Delete: change"_s;
        QTest::newRow("empty") << QString() << u": change"_s;
        QTest::newRow("other auth code") << u"auth.logout"_s << u"Auth: change"_s;
    }
    void describe() {
        QFETCH(QString, action);
        QFETCH(QString, label);
        QCOMPARE(describeActivityAction(action), label);
    }

    void when_data() {
        QTest::addColumn<std::optional<QString>>("stamp");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<QString>() << u"Unknown time"_s;
        // The tests run at UTC+1.
        QTest::newRow("utc to local") << std::optional<QString>(u"2026-03-03T13:05:00Z"_s) << u"3 Mar 2026, 14:05"_s;
        QTest::newRow("unreadable") << std::optional<QString>(u"yesterday"_s) << u"Unknown time"_s;
    }
    // Goes through fromJson instead of building a date, so parsing is covered as well: a missing
    // stamp and an unreadable one both have to end as "Unknown time".
    void when() {
        QFETCH(std::optional<QString>, stamp);
        QFETCH(QString, text);
        Json json{{"id", 1}};
        if (stamp) {
            json["occurred_at"] = stamp->toStdString();
        }
        QCOMPARE(activityTimeText(ActivityLogEntry::fromJson(json).occurredAt), text);
    }

    // Pages follow the cursor; a null cursor ends the log and no later scroll asks again until a reset.
    void pagesFollowTheCursorToTheEnd() {
        ActivityRig a;
        // Answers by the presence of before_id, not by call order, so the reset at the end of the
        // test gets the first page again.
        a.rig.backend.on("GET", kActivityPath, [](const RecordedRequest& request) {
            return FakeReply::json(activityQuery(request).hasQueryItem(u"before_id"_s) ? activityPage(50, 50, {})
                                                                                       : activityPage(100, 50, 50));
        });
        QCoro::waitFor(a.controller()->load(true));
        QCOMPARE(a.state().entries.size(), 50);
        QCOMPARE(a.state().nextCursor, std::optional<qint64>(50));
        QVERIFY(!a.state().endReached);

        // The bound is exclusive: a distance of exactly kPrefetchDistance sends nothing, while 299
        // does.
        QCoro::waitFor(a.controller()->scrolled(ActivityLogController::kPrefetchDistance));  // not near enough
        QCOMPARE(a.requests().size(), 1);
        QCoro::waitFor(a.controller()->scrolled(299));
        QCOMPARE(a.requests().size(), 2);
        QCOMPARE(activityQuery(a.requests().last()).queryItemValue(u"before_id"_s), u"50"_s);
        QCOMPARE(a.state().entries.size(), 100);
        QCOMPARE(a.state().entries.last().id, 1);
        QVERIFY(a.state().endReached);

        // Both ways of asking for more, a scroll to the very end and a plain load(), must leave
        // the count at 2 once the end is reached.
        QCoro::waitFor(a.controller()->scrolled(0));
        QCoro::waitFor(a.controller()->load());
        QCOMPARE(a.requests().size(), 2);

        // load(true) forgets the cursor and replaces the list: the request has no before_id and 50
        // entries remain, not 150.
        QCoro::waitFor(a.controller()->load(true));
        QCOMPARE(a.requests().size(), 3);
        QVERIFY(!activityQuery(a.requests().last()).hasQueryItem(u"before_id"_s));
        QCOMPARE(a.state().entries.size(), 50);
    }

    // A failed page keeps what was shown; scrolling does not retry while the error shows, "Try again" does.
    void failedPageKeepsEntries() {
        ActivityRig a;
        // Replies are used up in order: the first page, a server error, then the second page for
        // the retry. An extra request anywhere would shift the later replies.
        a.rig.backend.onSequence("GET", kActivityPath,
                                 {FakeReply::json(activityPage(100, 50, 50)), FakeReply::json(500, "oops"),
                                  FakeReply::json(activityPage(50, 50, {}))});
        QCoro::waitFor(a.controller()->load(true));
        QCoro::waitFor(a.controller()->scrolled(0));
        QCOMPARE(a.state().entries.size(), 50);
        QCOMPARE(a.state().error, std::optional<QString>(u"The server is temporarily unavailable."_s));
        // The count stays at 2, the first page and the failed one, because a visible error blocks
        // fetching by scroll.
        QCoro::waitFor(a.controller()->scrolled(0));
        QCOMPARE(a.requests().size(), 2);
        // load() without a reset is the retry path: it continues after the 50 kept entries,
        // appends the next 50 and clears the error.
        QCoro::waitFor(a.controller()->load());
        QCOMPARE(a.requests().size(), 3);
        QCOMPARE(a.state().entries.size(), 100);
        QVERIFY(!a.state().error);
    }

    // The whole query string is compared, so these rows also fix the parameter order and catch any
    // filter sent when unset. Both "all" and an empty status mean no status filter, and a phone of
    // only spaces counts as none.
    void filtersSentOnlyWhenSet_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("query");
        QTest::newRow("none") << u"all"_s << QString() << false << u"limit=50"_s;
        QTest::newRow("blank phone, empty status") << QString() << u"   "_s << false << u"limit=50"_s;
        QTest::newRow("status and trimmed phone")
            << u"failed"_s << u" 0803 "_s << false << u"limit=50&phone=0803&status=failed"_s;
        // One day, 5 March, at UTC+1: both local midnights in UTC.
        QTest::newRow("one day") << u"all"_s << QString() << true
                                 << u"limit=50&date_from=2026-03-04T23:00:00.000Z&date_to=2026-03-05T23:00:00.000Z"_s;
    }
    void filtersSentOnlyWhenSet() {
        QFETCH(QString, status);
        QFETCH(QString, phone);
        QFETCH(bool, range);
        QFETCH(QString, query);
        ActivityRig a;
        a.rig.backend.on("GET", kActivityPath, FakeReply::json(activityPage(3, 3, {})));
        // Setting the phone sends nothing by itself; the setStatus call below makes the request
        // and takes the typed phone with it, trimmed.
        a.controller()->setPhone(phone);
        if (range) {
            QCoro::waitFor(a.controller()->setRange(ActivityLogRange{QDate(2026, 3, 5), QDate(2026, 3, 5)}));
        }
        // Nothing has been loaded in the rows without a range, so setStatus must send a request
        // even for "all", or last() would have nothing to return. With a range this is the second
        // request, and it must still carry the dates.
        QCoro::waitFor(a.controller()->setStatus(status));
        // Decoded first, so the expected text can hold plain colons in the times.
        QCOMPARE(QUrl::fromPercentEncoding(a.requests().last().rawQuery), query);
    }

    // A status change while a page loads: the old reply, arriving last, is dropped.
    void staleReplyDropped() {
        ActivityRig a;
        a.rig.backend.on("GET", kActivityPath, [](const RecordedRequest& request) {
            if (activityQuery(request).queryItemValue(u"status"_s) == u"failed"_s) {
                return FakeReply::json(activityPage(9, 1, {}));
            }
            FakeReply held = FakeReply::json(activityPage(100, 50, 50));
            // A held reply stays in the backend until releaseHeld(), which lets the newer request
            // finish first.
            held.held = true;
            return held;
        });
        // Not awaited here: the task must stay pending while the status changes.
        QCoro::Task<> first = a.controller()->load(true);
        // Makes sure the first request has reached the backend; otherwise the status could change
        // before there was any old reply to drop.
        QTRY_COMPARE(a.rig.backend.heldCount(), 1);
        QCoro::waitFor(a.controller()->setStatus(u"failed"_s));
        QCOMPARE(a.state().entries.size(), 1);
        a.rig.backend.releaseHeld();
        // Waits for the old load to run to its end, so the checks below see the state after it has
        // handled its late reply. The task is moved because it cannot be copied.
        QCoro::waitFor(std::move(first));
        QCOMPARE(a.state().entries.size(), 1);
        QCOMPARE(a.state().entries.first().id, 9);
        // The old page carried cursor 50, so accepting it would have reopened the log as well as
        // replaced the entry.
        QVERIFY(a.state().endReached);
        QVERIFY(!a.state().loading);
    }

    // Typing without Enter changes no filter: the next page asks with the phone the list was loaded for.
    void nextPageKeepsAppliedPhone() {
        ActivityRig a;
        a.rig.backend.onSequence(
            "GET", kActivityPath,
            {FakeReply::json(activityPage(100, 50, 50)), FakeReply::json(activityPage(50, 50, {}))});
        a.controller()->setPhone(u"0803"_s);
        QCoro::waitFor(a.controller()->applyPhone());
        // This text is only typed, never applied. Sending it with the old cursor would mix two
        // different filters in one list.
        a.controller()->setPhone(u"0803999"_s);
        QCoro::waitFor(a.controller()->scrolled(0));
        QCOMPARE(activityQuery(a.requests().last()).queryItemValue(u"phone"_s), u"0803"_s);
    }

    void screenShowsRowsAndDetails() {
        ActivityScreenRig rig;
        AuthScreenFixture& f = rig.f;
        setTestSession(*f.container, makeSession(u"staff"_s, {u"activity_log.read"_s}));
        // The entries carry less and less, to exercise the fallbacks: the first is complete, the
        // second has a phone but no name, role or time, and the third has no actor at all. The
        // titles therefore use the name, then the phone, then "Unknown".
        const Json entries = Json::array(
            {{{"id", 3},
              {"occurred_at", "2026-03-03T13:05:00Z"},
              {"actor_name", "Adaeze Okafor"},
              {"actor_role", "admin"},
              {"actor_phone", "08030000001"},
              {"shell", "staff"},
              {"action", "fee.delete"},
              {"summary", "DELETE /admin/fee/7"},
              {"status", "success"},
              {"status_code", 0},
              {"ip", "10.0.0.4"}},
             {{"id", 2}, {"actor_phone", "08039999999"}, {"action", "auth.login_failed"}, {"status", "failed"}},
             {{"id", 1}, {"action", "auth.login"}, {"status", "failed"}}});
        f.backend.on("GET", kActivityPath,
                     FakeReply::json(QByteArray::fromStdString(
                         Json{{"success", true}, {"data", entries}, {"next_cursor", nullptr}}.dump())));
        auto* screen = f.show<ActivityLogScreen>();
        QTRY_COMPARE(screen->footerText(), u"End of the log"_s);
        ActivityLogModel* model = screen->model();
        QCOMPARE(model->rowCount(), 4);  // and the footer
        QCOMPARE(model->index(0).data().toString(), u"Adaeze Okafor: Fee: delete"_s);
        QCOMPARE(model->index(0).data(ActivityLogModel::SubtitleRole).toString(),
                 u"admin  \u00B7  3 Mar 2026, 14:05"_s);
        QCOMPARE(model->index(1).data().toString(), u"08039999999: Failed sign-in"_s);
        QCOMPARE(model->index(2).data().toString(), u"Unknown: Signed in"_s);
        // With no role the separator goes too, leaving the time text alone.
        QCOMPARE(model->index(2).data(ActivityLogModel::SubtitleRole).toString(), u"Unknown time"_s);
        QVERIFY(!model->index(0).data(ActivityLogModel::FailedRole).toBool());
        QVERIFY(model->index(2).data(ActivityLogModel::FailedRole).toBool());

        // The click goes to the viewport because that widget receives a list view's mouse events,
        // and visualRect() is in its coordinates.
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {},
                          screen->listView()->visualRect(model->index(0)).center());
        AlertDialog* dialog = nullptr;
        // The assignment sits inside the macro so that each retry looks again; the extra
        // parentheses keep it a single expression.
        QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
        QCOMPARE(dialog->title(), u"Fee: delete"_s);
        // Captures the dialog pointer by reference, so the same helper reads the second dialog
        // once the pointer is reassigned. A missing line gives an empty string, which fails the
        // comparison instead of dereferencing null.
        const auto line = [&dialog](const QString& label) {
            auto* value = dialog->findChild<QLabel*>(u"activityDetail:"_s + label);
            return value ? value->text() : QString();
        };
        QCOMPARE(line(u"When"_s), u"3 Mar 2026, 14:05"_s);
        // A status code of 0 is a value and must be shown; only an absent code hides the line, as
        // the second dialog checks.
        QCOMPARE(line(u"HTTP status"_s), u"0"_s);
        QCOMPARE(line(u"Result"_s), u"Succeeded"_s);
        QCOMPARE(line(u"Action code"_s), u"fee.delete"_s);
        QCOMPARE(line(u"IP address"_s), u"10.0.0.4"_s);
        QVERIFY(!saveScreenshot(&f.window, u"activity_log_details"_s).isNull());
        dialog->action(u"Close"_s)->click();
        // Wait until the first dialog is gone, or the next openDialog() could find it again.
        QTRY_VERIFY(!f.openDialog());

        // Keyboard: Enter on the selected row opens its details; a missing status code hides its line.
        screen->listView()->setFocus();
        screen->listView()->setCurrentIndex(model->index(1));
        QTest::keyClick(screen->listView(), Qt::Key_Return);
        QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
        QVERIFY(!dialog->findChild<QLabel*>(u"activityDetail:HTTP status"_s));
        QCOMPARE(line(u"Result"_s), u"Failed"_s);
        QCOMPARE(line(u"When"_s), u"Unknown time"_s);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!f.openDialog());
    }

    // Near the end of a long list the next page is fetched as the reader scrolls; a filter starts over.
    void screenFetchesNearTheEnd() {
        ActivityScreenRig rig;
        AuthScreenFixture& f = rig.f;
        setTestSession(*f.container, makeSession(u"staff"_s, {u"activity_log.read"_s}));
        // Any request with a status gets an empty page, whatever else it asks for, so the later
        // steps can rely on the empty text.
        f.backend.on("GET", kActivityPath, [](const RecordedRequest& request) {
            const QUrlQuery query = activityQuery(request);
            if (query.hasQueryItem(u"status"_s)) {
                return FakeReply::json(R"({"success":true,"data":[],"next_cursor":null})");
            }
            return FakeReply::json(query.hasQueryItem(u"before_id"_s) ? activityPage(50, 50, {})
                                                                      : activityPage(100, 50, 50));
        });
        auto* screen = f.show<ActivityLogScreen>();
        QTRY_COMPARE(screen->model()->entries().size(), 50);
        // Showing the first page at the top of the list must not fetch the second one already.
        QCOMPARE(f.backend.requests("GET", kActivityPath).size(), 1);
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(screen->model()->entries().size(), 100);
        QTRY_COMPARE(screen->footerText(), u"End of the log"_s);
        QCOMPARE(f.backend.requests("GET", kActivityPath).size(), 2);

        screen->statusFilter()->setCurrentIndex(2);
        // Emitted by hand to stand for a user's choice; the index is set first so that the control
        // shows the same choice the signal reports.
        Q_EMIT screen->statusFilter()->activated(2, u"Failed"_s);
        QTRY_COMPARE(screen->emptyText(), u"No activity matches these filters."_s);
        QCOMPARE(activityQuery(f.backend.requests("GET", kActivityPath).last()).queryItemValue(u"status"_s),
                 u"failed"_s);

        // Enter in the phone field reloads; the clear button empties it and reloads again.
        typeInto(screen->phoneField(), u"0803"_s);
        QVERIFY(screen->clearPhoneButton()->isVisibleTo(screen));
        // Still 3, for the two pages and the status change: typing shows the clear button but
        // sends nothing.
        QCOMPARE(f.backend.requests("GET", kActivityPath).size(), 3);
        QTest::keyClick(screen->phoneField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.backend.requests("GET", kActivityPath).size(), 4);
        QTRY_COMPARE(screen->emptyText(), u"No activity matches these filters."_s);
        screen->clearPhoneButton()->click();
        QTRY_COMPARE(f.backend.requests("GET", kActivityPath).size(), 5);
        QVERIFY(!activityQuery(f.backend.requests("GET", kActivityPath).last()).hasQueryItem(u"phone"_s));
        // The fake sends entries when no status is asked for, so the empty text also relies on the
        // status filter outliving the cleared phone.
        QTRY_COMPARE(screen->emptyText(), u"No activity matches these filters."_s);
    }

    // Every result choice shows whole in the filter row, at the window's largest and smallest sizes.
    void statusChoicesShowWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("400x600") << QSize(400, 600);
    }
    void statusChoicesShowWhole() {
        QFETCH(QSize, size);
        ActivityScreenRig rig;
        AuthScreenFixture& f = rig.f;
        setTestSession(*f.container, makeSession(u"staff"_s, {u"activity_log.read"_s}));
        f.backend.on("GET", kActivityPath, FakeReply::json(activityPage(3, 3, {})));
        f.window.resize(size);
        auto* screen = f.show<ActivityLogScreen>();
        QTRY_COMPARE(screen->model()->entries().size(), 3);
        // Widths are measured below, so layouts still pending must be applied first.
        runPendingLayouts();
        const QComboBox* combo = screen->statusFilter()->comboBox();
        // Each choice is selected in turn because only the current one is drawn in the closed
        // control, and a longer text may be cut where a shorter one fits.
        for (const QString& choice : screen->statusFilter()->items()) {
            screen->statusFilter()->setCurrentText(choice);
            QCOMPARE(combo->toolTip(), QString());  // drawn whole, not cut with "…"
            const QStringList cut = textsCutWithoutEllipsis(&f.window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        }
        // The choices must not get their room by squeezing the phone field below 120 pixels.
        QVERIFY(screen->phoneField()->width() >= 120);
        // The row name is part of the file name, so the two sizes do not overwrite each other's
        // picture.
        saveScreenshot(&f.window, u"activity_log_filters_"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    void screenWithoutPermission() {
        ActivityScreenRig rig;
        AuthScreenFixture& f = rig.f;
        // The session is signed in and has a permission, just not activity_log.read, so the
        // refusal comes from that one missing permission.
        setTestSession(*f.container, makeSession(u"staff"_s, {u"fee.manage"_s}));
        auto* screen = f.show<ActivityLogScreen>();
        QVERIFY(screen->refusal()->isVisibleTo(screen));
        QCOMPARE(screen->refusal()->text(), u"Not available for your role."_s);
        // Gives a request queued during show() the chance to go out; without this the zero count
        // could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(f.backend.requests("GET", kActivityPath).size(), 0);
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestActivityLog)
#include "tst_activity_log.moc"
