// The fees destination over the fake backend through the real client: the permission, the tabs, the term
// bill with its balance brought forward and the payment form with the balance it depends on; what is sent,
// what the user is told, and what stays disabled until the chosen student's balance is in.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/status_pill.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/finance/fee_balance_controller.h"
#include "shells/staff/data/staff_json.h"
#include "shells/staff/screens/fees/all_fees_screen.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/fees/fees_home_screen.h"
#include "shells/staff/screens/fees/term_bill_screen.h"
#include "shells/staff/screens/fees/update_fee_screen.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// 41 and 42 are the ids of Kemi Bello and Tobi Ade in FeeRig's roster, so picking a name in a
// screen leads to the matching path.
const QString kFeeBalanceA = u"/admin/fee/balance/41"_s;
const QString kFeeBalanceB = u"/admin/fee/balance/42"_s;
const QString kBill = u"/admin/fee/generate-bill"_s;
const QString kCreate = u"/admin/fee/create"_s;
const QString kStudentFeesA = u"/admin/fee/student/41"_s;
// The filters of the list travel in the query, so this one path serves them all and a handler
// looks at rawQuery to tell them apart.
const QString kAllFees = u"/admin/fee/"_s;

// Kemi's latest record is the dated one (5,000 owed); Tobi holds 200 in credit; 16,000 paid in all.
const QByteArray kAllFeeRecords = R"({"success":true,"data":[
    {"id":1,"student_id":41,"student_name":"Kemi Bello","class_name":"JS1","term":"Second Term",
     "session":"2024/2025","new_balance":5000,"amount_paid":1000,"payment_date":"2025-01-10","status":"Partially Paid"},
    {"id":2,"student_id":41,"student_name":"Kemi Bello","class_name":"JS1","term":"Second Term",
     "session":"2024/2025","new_balance":-200,"amount_paid":0,"status":"Unpaid"},
    {"id":3,"student_id":42,"student_name":"Tobi, Ade","class_name":"JS1","term":"Second Term","session":"2024/2025",
     "new_balance":-200,"amount_paid":15000,"payment_date":"2025-01-09","status":"Overpaid"}]})";
// The answer for the "Unpaid" filter. Its one record has 60,000 owed and nothing paid, which gives
// the summary a figure but leaves the transactions export with no payment to write.
const QByteArray kUnpaidFees = R"({"success":true,"data":[{"id":4,"student_id":43,"student_name":"Ngozi Uzo",
    "term":"Second Term","session":"2024/2025","term_total":60000,"new_balance":60000,"amount_paid":0,
    "status":"Unpaid"}]})";

// Ada's term bill (80,000) and the payment of 35,000 made on it the same day share the date and the creation
// time; the server holds the payment (45,000 left) as her latest record.
const QByteArray kAdaBill = R"({"id":7,"student_id":44,"student_name":"Ada Obi","class_name":"JS2",
    "term":"Second Term","session":"2024/2025","term_total":80000,"old_balance":80000,"new_balance":80000,
    "amount_paid":0,"payment_date":"2025-01-10","status":"Unpaid","payment_purpose":"Term bill",
    "created_at":"2025-01-10T09:00:00"})";
// The id is a parameter because it breaks the tie with the bill: 8 is greater than the bill's 7,
// while 7 leaves the order in the reply to decide.
QByteArray adaPayment(int id) {
    return R"({"id":)" + QByteArray::number(id) + R"(,"student_id":44,"student_name":"Ada Obi","class_name":"JS2",
        "term":"Second Term","session":"2024/2025","term_total":80000,"old_balance":80000,"new_balance":45000,
        "amount_paid":35000,"payment_date":"2025-01-10","status":"Partially Paid","payment_purpose":"School Fees",
        "created_at":"2025-01-10T09:00:00"})";
}

// Stands in for a write whose reply cannot be read. The reason is taken by value, since a
// coroutine may outlive the arguments of its call and a reference could dangle.
QCoro::Task<ApiResult<Json>> unreadableWrite(QString reason) {
    if (!reason.isEmpty()) {
        throw StaffParseError(reason.toStdString());
    }
    // The co_return is what makes this function a coroutine. The exception above is therefore kept
    // in the task and comes out where the task is awaited; in a plain function it would be thrown
    // at the call, before sendFeeWrite had started.
    co_return ApiResult<Json>(Json::object());
}

// The balance is written in fixed notation with three decimals, 12500 as 12500.000. The term total
// uses the default six significant digits, which is enough for the round figures given here.
QByteArray balanceWithRecord(double balance, double termTotal = 60000) {
    return R"({"success":true,"has_record":true,"term_total":)" + QByteArray::number(termTotal) +
           R"(,"current_balance":)" + QByteArray::number(balance, 'f', 3) + R"(,"status":"Partially Paid"})";
}

// The fees destination's world: a bursar (or another account) signed in, the second term of 2024/2025, two
// classes, a roster of two and the payment methods; 09:05 on 3 October 2024 on the test clock.
struct FeeRig {
    // The members are declared in the order they are needed: the constructor passes hold, opener
    // and folders to f, so they have to exist before it. Members are destroyed in reverse, so f
    // goes while they are still there.
    SessionHold hold;
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f;

    // The overrides replace the file opener and the folders with fakes that the tests can read
    // back. A test about access passes its own permissions instead of the default two.
    explicit FeeRig(QStringList permissions = {u"fee.manage"_s, u"school.settings"_s})
        : f({sessionFromTest(&hold), fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        // The forms preset their date and time from this clock and the exports put it in their
        // file names, down to the 40 seconds: 20241003090540.
        f.clock->setNow(QDateTime(QDate(2024, 10, 3), QTime(9, 5, 40)));
        setTestSession(*f.container, makeSession(u"staff"_s, std::move(permissions), false, 3));
        // Waits until the session set above has been read, so a screen opened next finds the
        // account already signed in.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // Large enough for the ordinary tests; those about narrow windows resize before they open
        // a screen.
        f.window.resize(1100, 900);
        // These settings make the second term the current one. Payments and bills are made for it,
        // while a bill asks for the balance of the term before, the first term of the same
        // session.
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2024/2025"}})"));
        f.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
        // The reply does not look at the class asked for, so JS2 would get the same two students
        // as JS1.
        f.backend.on("GET", u"/attendance/students"_s, FakeReply::json(R"({"success":true,"students":[
            {"id":41,"name":"Kemi Bello"},{"id":42,"name":"Tobi Ade"}]})"));
        f.backend.on("GET", u"/admin/fee/payment-methods"_s,
                     FakeReply::json(R"({"success":true,"payment_methods":["Cash","Bank Transfer"]})"));
    }
    // A check that fails leaves its test at once, possibly with a reply still held. Both kinds of
    // hold are let go here, before the members they concern are destroyed.
    ~FeeRig() {
        hold.open();
        f.backend.releaseHeld();
    }

    // Builds a screen on the rig's container and shows it in the window. Routes should be
    // registered before this call, since screens begin to read as they open; the tests use the
    // returned pointer without deleting it.
    template <typename Screen>
    Screen* open() {
        auto* screen = new Screen(*f.container);
        f.showPage(screen);
        return screen;
    }
    // Empty while no snack is showing, so a wait for a text also waits for the snack to appear.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    // Reads the body of a POST already received. QList's at() asserts on an index past the end, so
    // a caller waits for the request first.
    Json sent(const QString& path, int index = 0) const { return bodyOf(f.backend.requests("POST", path).at(index)); }
};

// Picks an entry of a drop-down as a person does.
void feePick(DropDown* dropDown, const QString& text) {
    // A text that is not in the list gives -1 and stops here. The check returns from this helper
    // only, so the calling test goes on and fails at a later step as well.
    const int index = int(dropDown->items().indexOf(text));
    QVERIFY2(index >= 0, qPrintable(text));
    // Setting the index is a change made by the program, so the activated signal that tells of a
    // person's choice is sent by hand. It comes second so that a listener finds the new entry
    // already current.
    dropDown->setCurrentIndex(index);
    Q_EMIT dropDown->activated(index, text);
}

// Chooses the class JS1 and, once its roster is in, the student.
void feeChooseStudent(FeeStudentPicker* picker, const QString& name) {
    // The class list comes from the backend, so picking has to wait until it is in.
    QTRY_COMPARE(picker->classSlot()->dropDown()->items(), (QStringList{u"JS1"_s, u"JS2"_s}));
    // Skipped when JS1 is already the class, as it is after a bill was sent, so the roster on
    // screen is not chosen a second time.
    if (picker->selectedClass() != u"JS1"_s) {
        feePick(picker->classSlot()->dropDown(), u"JS1"_s);
    }
    // The wait compares the whole roster, so the name is looked up in a list that is complete.
    QTRY_COMPARE(picker->studentSlot()->dropDown()->items(), (QStringList{u"Kemi Bello"_s, u"Tobi Ade"_s}));
    feePick(picker->studentSlot()->dropDown(), name);
}

// Empties the field before typing, so the digits are not added to an amount that is already there.
void typeAmount(TextField* field, const QString& text) {
    field->setText(QString());
    typeInto(field, text);
}

}  // namespace

// All tests but one build a FeeRig of their own, register the replies they need, open a screen and
// drive it through its widgets, so no state passes from one test to the next. Replies arrive
// through the event loop: what depends on one is awaited with a QTRY macro, and plain checks
// follow once that wait has ended. A count of requests proves that something was sent once, or not
// at all.
class TstFeeScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keeps the standard folders of the run apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Without the fee permission only the notice shows; granting it brings the four tabs, "Term Bill" first.
    void homeFollowsThePermission() {
        // Signed in, but with a permission of another destination.
        FeeRig rig({u"attendance.manage"_s});
        auto* home = rig.open<FeesHomeScreen>();
        QVERIFY(home->deniedText()->isVisible());
        QCOMPARE(home->deniedText()->text(), u"Fees is not available for this account."_s);
        // No tab is built behind the notice, so nothing there can start a read for an account
        // without access.
        QVERIFY(!home->page());
        // The permission list is empty here and the flag after it is set: access can come from the
        // flag without fee.manage being listed.
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {}, true, 3));
        QTRY_VERIFY(home->tabs()->isVisible());
        QStringList labels;
        for (int i = 0; i < home->tabs()->count(); ++i) {
            labels << home->tabs()->pageLabel(i);
        }
        QCOMPARE(labels, (QStringList{u"Term Bill"_s, u"Create Fee"_s, u"Update Fee"_s, u"All Fees"_s}));
        // The first tab is built as soon as the tabs show, without a call to setTab.
        QVERIFY(qobject_cast<TermBillScreen*>(home->page()));

        // Losing the permission discards the open tab; regaining it starts again from "Term Bill".
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        // A QPointer turns null when its widget is destroyed, which lets the test tell a discarded
        // tab from one that is merely hidden.
        QPointer<QWidget> form = home->page();
        QVERIFY(qobject_cast<CreateFeeScreen*>(form));
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {u"attendance.manage"_s}, false, 3));
        QTRY_VERIFY(home->deniedText()->isVisible());
        // The page is gone from the screen's view at once, whereas the widget itself may be
        // deleted a little later; hence the wait on the next line.
        QVERIFY(!home->page());
        QTRY_VERIFY(!form);
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {}, true, 3));
        QTRY_VERIFY(home->tabs()->isVisible());
        // "Create Fee" was open when the permission went, so a remembered tab would show up here.
        QCOMPARE(home->tab(), FeesHomeScreen::Tab::TermBill);
        QVERIFY(qobject_cast<TermBillScreen*>(home->page()));
    }

    // Leaving a tab discards what was typed there.
    void leavingATabDiscardsItsEntries() {
        FeeRig rig;
        auto* home = rig.open<FeesHomeScreen>();
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        auto* form = qobject_cast<CreateFeeScreen*>(home->page());
        QVERIFY(form);
        typeAmount(form->payment()->amountField(), u"5000"_s);
        // Going to another tab is enough to discard the form; nothing has to be confirmed or sent.
        home->setTab(FeesHomeScreen::Tab::AllFees);
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        // The page has to be asked for again: the earlier pointer belongs to the form that was
        // discarded.
        form = qobject_cast<CreateFeeScreen*>(home->page());
        QVERIFY(form);
        QCOMPARE(form->payment()->amountField()->text(), QString());
    }

    // shownTotal is what the form displays, sentTotal what goes into the body. They agree for a
    // debt and part ways for a credit, because a negative row lowers the display but is not an
    // item.
    void termBillBringsTheBalanceForward_data() {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<double>("sentTotal");
        // 12,500 + 30,000 + 5,000 = 47,500, shown and sent alike, with the balance as the first
        // item.
        QTest::newRow("a debt") << balanceWithRecord(12500) << u"12500.00"_s << u"₦12,500.00"_s << u"₦47,500.00"_s
                                << QByteArray(R"([{"item_name":"Bill balance brought forward","amount":12500.0},)"
                                              R"({"item_name":"Tuition","amount":30000.0},)"
                                              R"({"item_name":"Item","amount":5000.0}])")
                                << 47500.0;
        // Shown: 30,000 + 5,000 - 3,000 = 32,000. Sent: the two positive items, 35,000.
        QTest::newRow("a credit is shown, not sent")
            << balanceWithRecord(-3000) << u"-3000.00"_s << u"₦-3,000.00"_s << u"₦32,000.00"_s
            << QByteArray(R"([{"item_name":"Tuition","amount":30000.0},{"item_name":"Item","amount":5000.0}])")
            << 35000.0;
        // With has_record false the balance of 999 in the reply is ignored: the row holds 0.00,
        // and a row of 0 is not sent.
        QTest::newRow("no record gives 0")
            << QByteArray(R"({"success":true,"has_record":false,"current_balance":999})") << u"0.00"_s << u"₦0.00"_s
            << u"₦35,000.00"_s
            << QByteArray(R"([{"item_name":"Tuition","amount":30000.0},{"item_name":"Item","amount":5000.0}])")
            << 35000.0;
    }
    void termBillBringsTheBalanceForward() {
        QFETCH(QByteArray, balance);
        QFETCH(QString, firstRow);
        QFETCH(QString, banner);
        QFETCH(QString, shownTotal);
        QFETCH(QByteArray, items);
        QFETCH(double, sentTotal);
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balance));
        // The message has two lines and the snack is expected to show the first.
        rig.f.backend.on("POST", kBill,
                         FakeReply::json(R"({"success":true,"message":"Bill sent to the parent.\nTotal: 47,500"})"));
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        // The button becomes enabled when the balance is in, so after this wait the first row is
        // already filled.
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        // The current term is the second, so the balance is read for the first term of the same
        // session.
        QCOMPARE(rig.f.backend.requests("GET", kFeeBalanceA).at(0).rawQuery,
                 QByteArray("term=First+Term&session=2024%2F2025"));
        BillRowCard* first = bill->rows().at(0);
        // The brought-forward row is locked with its name disabled, so the balance cannot be
        // renamed into an ordinary item.
        QVERIFY(first->isLocked());
        QVERIFY(!first->nameField()->isEnabled());
        QCOMPARE(first->nameField()->text(), u"Bill balance brought forward"_s);
        QCOMPARE(first->amountField()->text(), firstRow);
        QCOMPARE(bill->broughtForwardText()->text(), u"Balance brought forward "_s + banner);
        // Two clicks add rows 1 and 2 below the brought-forward row at index 0.
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        typeInto(bill->rows().at(1)->nameField(), u"Tuition"_s);
        typeAmount(bill->rows().at(1)->amountField(), u"30000"_s);
        // The third row gets an amount but no name; it goes out as "Item".
        typeAmount(bill->rows().at(2)->amountField(), u"5000"_s);
        // Read without waiting: the total follows the typing at once.
        QCOMPARE(bill->totalText()->text(), shownTotal);
        saveScreenshot(&rig.f.window, u"fees_term_bill"_s);

        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        // The body can be read once the request has arrived, which happens after the click has
        // returned.
        QTRY_COMPARE(rig.f.backend.requests("POST", kBill).size(), 1);
        const Json body = rig.sent(kBill);
        QCOMPARE(body["student_id"], 41);
        QCOMPARE(body["term"], "Second Term");
        QCOMPARE(body["session"], "2024/2025");
        // Comparing the dumped text fixes more than the values: item_name comes before amount, and
        // amounts are written as floating-point numbers such as 12500.0.
        QCOMPARE(body["items"].dump(), items.toStdString());
        QCOMPARE(body["total_amount"].get<double>(), sentTotal);
        // Sent: the first line of the server's message, one empty row, the class kept, no student.
        QTRY_COMPARE(rig.snack(), u"Bill sent to the parent."_s);
        // The rows are cleared after the send, so a second press cannot bill the same items again.
        QTRY_COMPARE(bill->rows().size(), 1);
        QCOMPARE(bill->rows().at(0)->amountField()->text(), QString());
        // The lock came with the balance of the student just billed, so it goes when the form is
        // emptied.
        QVERIFY(!bill->rows().at(0)->isLocked());
        QCOMPARE(bill->picker()->selectedClass(), u"JS1"_s);
        QVERIFY(!bill->picker()->selectedStudent());
        QVERIFY(bill->broughtForwardBanner()->isHidden());
        // Without a student there is no balance to bring forward, so the button waits for the next
        // choice.
        QVERIFY(!bill->generateButton()->isEnabled());
    }

    // "Generate bill" waits for the chosen student's balance: disabled while it loads and after a failed read,
    // which shows its message with a retry; a late reply for a student no longer chosen changes nothing.
    void termBillWaitsForTheChosenStudentsBalance() {
        FeeRig rig;
        // Kemi's reply is kept back, so her balance stays in the loading state for as long as the
        // test needs it.
        FakeReply held = FakeReply::json(balanceWithRecord(12500));
        held.held = true;
        rig.f.backend.on("GET", kFeeBalanceA, held);
        // The first read of Tobi's balance fails and the second, started by the retry, gives a
        // credit of 3,000.
        rig.f.backend.onSequence(
            "GET", kFeeBalanceB,
            {FakeReply::json(503, R"({"message":"Ledger offline"})"), FakeReply::json(balanceWithRecord(-3000))});
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        // Her request is under way from here on, which is what makes its reply a late one after
        // the switch.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(bill->broughtForwardText()->text(), u"Loading balance brought forward…"_s);
        QVERIFY(!bill->generateButton()->isEnabled());

        // The student is changed while the first read is still open; the form does not have to
        // wait for it.
        feePick(bill->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        QTRY_VERIFY(bill->broughtForwardRetry()->isVisible());
        QCOMPARE(bill->broughtForwardRetry()->message(), u"Ledger offline"_s);
        QVERIFY(!bill->generateButton()->isEnabled());
        saveScreenshot(&rig.f.window, u"fees_term_bill_balance_failed"_s);

        // Let go while Tobi's failure is on screen. Were the reply taken, it would clear the retry
        // and put 12500.00 in the first row.
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.f.backend.heldCount(), 0);
        // The click needs the retry still to be there, so it also proves that the late reply did
        // not replace it.
        QTest::mouseClick(bill->broughtForwardRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        // The amount is Tobi's; a credit is a settled balance too and enables the button.
        QCOMPARE(bill->rows().at(0)->amountField()->text(), u"-3000.00"_s);
        QCOMPARE(bill->balance().state().student->id, 42);
        QVERIFY(bill->broughtForwardRetry()->isHidden());
    }

    // No positive row: the error, nothing sent. A refused bill keeps the rows and shows the server's words.
    void termBillErrorsKeepTheEntries() {
        FeeRig rig;
        // Without a record the first row is 0.00. The balance is known, so the button is enabled,
        // yet there is no amount to bill.
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(R"({"success":true,"has_record":false})"));
        rig.f.backend.on("POST", kBill, FakeReply::json(400, R"({"success":false,"message":"Already billed."})"));
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        // The press passes the button and is stopped by the form's own check.
        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(bill->errorBanner()->isVisible());
        QCOMPARE(bill->errorBanner()->text(), u"Add at least one item with an amount."_s);
        QCOMPARE(rig.f.backend.requests("POST", kBill).size(), 0);
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        // One positive row is enough for the bill to go out, and the refusal that follows comes
        // from the server.
        typeAmount(bill->rows().at(1)->amountField(), u"100"_s);
        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        // The new message takes the place of the form's own in the same banner.
        QTRY_COMPARE(bill->errorBanner()->text(), u"Already billed."_s);
        QCOMPARE(bill->rows().size(), 2);
        QCOMPARE(bill->rows().at(1)->amountField()->text(), u"100"_s);
        QCOMPARE(bill->picker()->selectedStudent()->id, 41);
        // Enabled again, so the bill can be corrected and sent without choosing the student anew.
        QVERIFY(bill->generateButton()->isEnabled());
    }

    // At most fifteen rows; one row has no remove button; removing the first makes the next the unlocked first.
    void termBillRows() {
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balanceWithRecord(12500)));
        auto* bill = rig.open<TermBillScreen>();
        // The form starts with one row. Its remove button is hidden, so a bill cannot lose its
        // last row.
        QVERIFY(bill->rows().at(0)->removeButton()->isHidden());
        // The title is there before a student is chosen: it goes with the first position, not with
        // a loaded balance.
        QCOMPARE(bill->rows().at(0)->title()->text(), u"Item 1 · Brought forward"_s);
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->rows().at(0)->isLocked());
        // The loop ends because the button is disabled once the limit is reached; a limit that did
        // not take hold would keep it running.
        while (bill->addButton()->isEnabled()) {
            QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        }
        QCOMPARE(bill->rows().size(), TermBillScreen::kMaxRows);
        QCOMPARE(bill->addButton()->text(), u"Maximum 15 items"_s);
        // Index 14 is the fifteenth row, as titles count from 1.
        QCOMPARE(bill->rows().at(14)->title()->text(), u"Item 15"_s);
        // The brought-forward row can be removed like the others as long as it is not alone.
        QTest::mouseClick(bill->rows().at(0)->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(bill->rows().size(), 14);
        QCOMPARE(bill->rows().at(0)->title()->text(), u"Item 1 · Brought forward"_s);
        // Title and lock part here: the title follows the position, while the lock went away with
        // the row that held the balance.
        QVERIFY(!bill->rows().at(0)->isLocked());
        // Below the limit again, so a row can be added.
        QVERIFY(bill->addButton()->isEnabled());
        // The 12,500 left with its row and the remaining rows are empty.
        QCOMPARE(bill->totalText()->text(), u"₦0.00"_s);
    }

    // A payment is sent with the status its balance gives, the date and time as chosen; the card reloads and
    // the form keeps its values.
    void paymentIsSentAsRecorded() {
        FeeRig rig;
        // 50,000 is owed before the payment and 30,000 after it. The second reply is used only if
        // the form reads the balance again by itself.
        rig.f.backend.onSequence(
            "GET", kFeeBalanceA,
            {FakeReply::json(balanceWithRecord(50000, 50000)), FakeReply::json(balanceWithRecord(30000, 50000))});
        rig.f.backend.on("POST", kCreate,
                         FakeReply::json(R"({"success":true,"message":"Payment recorded.\nBalance: 30,000"})"));
        auto* form = rig.open<CreateFeeScreen>();
        // Preset from the test clock, the date with the day first and the time without seconds.
        QCOMPARE(form->payment()->dateField()->text(), u"03/10/2024"_s);
        QCOMPARE(form->payment()->timeField()->text(), u"09:05"_s);
        // With no student chosen there is no balance to wait for, so the button is enabled and the
        // press explains what is missing.
        QTRY_VERIFY(form->recordButton()->isEnabled());
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Please select a student."_s);
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->termTotalText()->isVisible());
        QCOMPARE(form->currentBalanceText()->text(), u"₦50,000.00"_s);
        QCOMPARE(form->statusChip()->text(), u"Partially Paid"_s);
        // 20,000 against 50,000 owed is a part of the balance, so the payment goes out as
        // "Partially Paid".
        typeAmount(form->payment()->amountField(), u"20000"_s);
        // The list starts with a dash that stands for no method, followed by the methods from the
        // backend.
        QTRY_COMPARE(form->payment()->methodSlot()->dropDown()->items(),
                     (QStringList{u"—"_s, u"Cash"_s, u"Bank Transfer"_s}));
        feePick(form->payment()->methodSlot()->dropDown(), u"Cash"_s);
        typeInto(form->payment()->purposeField(), u"School Fees"_s);
        saveScreenshot(&rig.f.window, u"fees_create_fee"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("POST", kCreate).size(), 1);
        // The whole body is compared as text. The date shown as 03/10/2024 goes out as 2024-10-03,
        // the time gets 00 as its seconds because the field holds none, and the term total is the
        // one from the balance.
        QCOMPARE(QByteArray::fromStdString(rig.sent(kCreate).dump()),
                 QByteArray(R"({"student_id":41,"term":"Second Term","session":"2024/2025","term_total":50000.0,)"
                            R"("amount_paid":20000.0,"payment_date":"2024-10-03","payment_time":"09:05:00",)"
                            R"("status":"Partially Paid","payment_method":"Cash","payment_purpose":"School Fees"})"));
        QTRY_COMPARE(rig.snack(), u"Payment recorded."_s);
        QTRY_COMPARE(form->currentBalanceText()->text(), u"₦30,000.00"_s);
        // One read when the student was chosen and one after the payment, no more.
        QCOMPARE(rig.f.backend.requests("GET", kFeeBalanceA).size(), 2);
        // Unlike the term bill, which empties its rows, this form keeps what was typed after a
        // success.
        QCOMPARE(form->payment()->amountField()->text(), u"20000"_s);
        QCOMPARE(form->payment()->purposeField()->text(), u"School Fees"_s);
        QVERIFY(form->errorBanner()->isHidden());
    }

    // "Record payment" is disabled while the balance loads and after a failed read, whose message shows with a
    // retry in the card; a balance without a record is sent with term total 0 and "Overpaid".
    void paymentWaitsForTheBalance() {
        FeeRig rig;
        // The first student's balance is kept back to hold the card in its loading state.
        FakeReply held = FakeReply::json(balanceWithRecord(12500));
        held.held = true;
        rig.f.backend.on("GET", kFeeBalanceA, held);
        // A failed read first, then a reply without a record for the retry.
        rig.f.backend.onSequence("GET", kFeeBalanceB,
                                 {FakeReply::json(503, R"({"message":"Ledger offline"})"),
                                  FakeReply::json(R"({"success":true,"has_record":false})")});
        rig.f.backend.on("POST", kCreate, FakeReply::ok());
        auto* form = rig.open<CreateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(form->balanceProgress()->isVisible());
        // The status sent with a payment is worked out from the balance, so there must be no way
        // to send one while it is unknown.
        QVERIFY(!form->recordButton()->isEnabled());

        // Choosing another student does not have to wait for the open read.
        feePick(form->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        QTRY_VERIFY(form->balanceRetry()->isVisible());
        QCOMPARE(form->balanceRetry()->message(), u"Ledger offline"_s);
        QVERIFY(!form->recordButton()->isEnabled());
        // The late reply for the first student arrives while the second one's failure shows. It
        // must neither enable the button nor fill the card.
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.f.backend.heldCount(), 0);
        QTest::mouseClick(form->balanceRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(form->recordButton()->isEnabled());
        // A student without a record is a settled answer: the card says so and the button is
        // enabled.
        QCOMPARE(form->statusChip()->text(), u"No Record"_s);
        QCOMPARE(form->balance().state().student->id, 42);

        typeAmount(form->payment()->amountField(), u"1500"_s);
        // The methods come from a request of their own and may arrive after the balance.
        QTRY_VERIFY(!form->payment()->methodSlot()->dropDown()->items().isEmpty());
        feePick(form->payment()->methodSlot()->dropDown(), u"Bank Transfer"_s);
        typeInto(form->payment()->purposeField(), u"PTA Levy"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("POST", kCreate).size(), 1);
        const Json body = rig.sent(kCreate);
        QCOMPARE(body["student_id"], 42);
        // No record means a term total of 0 and nothing owed, so 1,500 is more than the balance
        // and the status is "Overpaid".
        QCOMPARE(body["term_total"].get<double>(), 0.0);
        QCOMPARE(body["status"], "Overpaid");
        // The wording is the form's own, used when the reply brings no message to show.
        QTRY_COMPARE(rig.snack(), u"Payment recorded successfully."_s);
    }

    // A refused payment keeps the form and shows the server's words; "—" as the method is refused first.
    void paymentErrors() {
        FeeRig rig;
        // 100 is owed, the amount typed below, so the status sent is "Paid".
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balanceWithRecord(100)));
        // The reason stands under detail here instead of message; it reaches the user all the
        // same.
        rig.f.backend.on("POST", kCreate, FakeReply::json(422, R"({"detail":"Amount too large."})"));
        auto* form = rig.open<CreateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->recordButton()->isEnabled());
        typeAmount(form->payment()->amountField(), u"100"_s);
        typeInto(form->payment()->purposeField(), u"Fees"_s);
        QTRY_VERIFY(!form->payment()->methodSlot()->dropDown()->items().isEmpty());
        // The dash is an entry of the list, yet it counts as no method chosen.
        feePick(form->payment()->methodSlot()->dropDown(), u"—"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Please select a payment method."_s);
        // With the method mended the same form can be sent; the other entries were left as typed.
        feePick(form->payment()->methodSlot()->dropDown(), u"Cash"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Amount too large."_s);
        QCOMPARE(form->payment()->amountField()->text(), u"100"_s);
        // The dump of the request shows the status of a payment that meets the balance exactly,
        // 100 against 100.
        QCOMPARE(rig.sent(kCreate)["status"], "Paid");
        // A refusal ends the busy state, so the payment can be tried again.
        QVERIFY(form->recordButton()->isEnabled());
    }

    // A payment refused by the form's own checks, "Record payment" pressed by keyboard: the focus goes to the field to
    // mend (the class first while none is chosen), and nothing is sent.
    void paymentRefusalMovesTheFocusToMend_data() {
        QTest::addColumn<QString>("chosen");  // "", the class "JS1", or a student of it
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("toMend");
        // The message speaks of the student, but the focus goes to the class, because a student
        // cannot be picked before one is chosen.
        QTest::newRow("no class") << QString() << u"100"_s << u"Cash"_s << u"Fees"_s << u"Please select a student."_s
                                  << u"class"_s;
        // With the class in place the same message sends the focus one step further, to the
        // student.
        QTest::newRow("no student") << u"JS1"_s << u"100"_s << u"Cash"_s << u"Fees"_s << u"Please select a student."_s
                                    << u"student"_s;
        QTest::newRow("no amount") << u"Kemi Bello"_s << u"0"_s << u"Cash"_s << u"Fees"_s
                                   << u"Amount paid must be greater than 0."_s << u"amount"_s;
        // The dash is picked, the entry for no method.
        QTest::newRow("no method") << u"Kemi Bello"_s << u"100"_s << u"—"_s << u"Fees"_s
                                   << u"Please select a payment method."_s << u"method"_s;
        // A single space counts as an empty purpose.
        QTest::newRow("no purpose") << u"Kemi Bello"_s << u"100"_s << u"Cash"_s << u" "_s
                                    << u"Please enter a payment purpose."_s << u"purpose"_s;
    }
    void paymentRefusalMovesTheFocusToMend() {
        QFETCH(QString, chosen);
        QFETCH(QString, amount);
        QFETCH(QString, method);
        QFETCH(QString, purpose);
        QFETCH(QString, error);
        QFETCH(QString, toMend);
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balanceWithRecord(100)));
        auto* form = rig.open<CreateFeeScreen>();
        rig.f.window.activateWindow();
        // Keyboard focus exists in the active window alone, so without this wait the focus check
        // below could fail for no fault of the form.
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        FeeStudentPicker* picker = form->picker();
        // Three starting points: nothing chosen, the class alone, or a student with the class. The
        // class alone is picked by hand, since feeChooseStudent would go on to a student.
        if (chosen == u"JS1"_s) {
            QTRY_COMPARE(picker->classSlot()->dropDown()->items(), (QStringList{u"JS1"_s, u"JS2"_s}));
            feePick(picker->classSlot()->dropDown(), chosen);
            // The student list has to be on screen before it can take the focus.
            QTRY_VERIFY(picker->studentSlot()->dropDown()->isVisible());
        } else if (!chosen.isEmpty()) {
            feeChooseStudent(picker, chosen);
        }
        // When a student was chosen this waits for the balance; the form's own checks run only
        // from a button that can be pressed.
        QTRY_VERIFY(form->recordButton()->isEnabled());
        typeAmount(form->payment()->amountField(), amount);
        QTRY_VERIFY(!form->payment()->methodSlot()->dropDown()->items().isEmpty());
        feePick(form->payment()->methodSlot()->dropDown(), method);
        typeInto(form->payment()->purposeField(), purpose);
        // Maps the words of the toMend column to the widgets they mean, so the data rows need no
        // pointers.
        const QHash<QString, QWidget*> fields{{u"class"_s, picker->classSlot()->dropDown()},
                                              {u"student"_s, picker->studentSlot()->dropDown()},
                                              {u"amount"_s, form->payment()->amountField()},
                                              {u"method"_s, form->payment()->methodSlot()->dropDown()},
                                              {u"purpose"_s, form->payment()->purposeField()}};
        // Pressed with the keyboard, the button holds the focus itself. If it ends up elsewhere
        // afterwards, the form moved it.
        pressWithKeyboard(form->recordButton());
        QCOMPARE(form->errorBanner()->text(), error);
        // The focus of a text field sits in the line edit inside it, so the check asks whether the
        // field holds it and does not compare with the focused widget directly.
        QTRY_VERIFY(holdsFocus(fields.value(toMend)));
        QCOMPARE(rig.f.backend.requests("POST", kCreate).size(), 0);
    }

    // A bill with no positive row, "Generate bill" pressed by keyboard: the focus goes to the first row's amount.
    void billRefusalMovesTheFocusToTheFirstAmount() {
        FeeRig rig;
        // No record leaves the form with a single row of 0.00, a bill with nothing to send.
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(R"({"success":true,"has_record":false})"));
        auto* bill = rig.open<TermBillScreen>();
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        // The button has to have the focus first for the move to the amount to be seen.
        pressWithKeyboard(bill->generateButton());
        QCOMPARE(bill->errorBanner()->text(), u"Add at least one item with an amount."_s);
        // The target is the line edit inside the field, as that is what receives the typing.
        QTRY_COMPARE(QApplication::focusWidget(), bill->rows().at(0)->amountField()->lineEdit());
        QCOMPARE(rig.f.backend.requests("POST", kBill).size(), 0);
    }

    // The last record of the reply is loaded and shown; saving sends only what changed (the time field keeps no
    // seconds), then closes the record.
    void updateLoadsTheLastRecordAndSavesChanges() {
        FeeRig rig;
        // The record with id 57 is last in the reply although its date is the earliest of the
        // three, so the choice goes by position and not by payment date.
        rig.f.backend.on("GET", kStudentFeesA, FakeReply::json(R"({"success":true,"data":[
            {"id":55,"student_id":41,"amount_paid":100,"payment_date":"2024-11-01"},
            {"id":56,"student_id":41,"amount_paid":200,"payment_date":"2024-12-01"},
            {"id":57,"student_id":41,"term_total":60000,"old_balance":50000,"new_balance":30000,"amount_paid":20000,
             "payment_date":"2024-10-03T00:00:00","payment_time":"14:30:15","status":"Partially Paid",
             "payment_method":"Cash","payment_purpose":"School Fees"}]})"));
        rig.f.backend.on("PUT", u"/admin/fee/update/57"_s, FakeReply::ok());
        auto* form = rig.open<UpdateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->record());
        QCOMPARE(form->record()->id, 57);
        // Unlike the balance of a bill, this read is for the current term, and it asks the server
        // to leave the other terms out.
        QCOMPARE(rig.f.backend.requests("GET", kStudentFeesA).at(0).rawQuery,
                 QByteArray("term=Second+Term&session=2024%2F2025&current_term_only=true"));
        // Figure 0 is the term total and figure 3 the new balance of the record.
        QCOMPARE(form->figure(0)->text(), u"₦60,000.00"_s);
        QCOMPARE(form->figure(3)->text(), u"₦30,000.00"_s);
        QCOMPARE(form->statusChip()->text(), u"Status: Partially Paid"_s);
        // An amount in a field is plain text with two decimals, without the currency sign and
        // separators of the figures above.
        QCOMPARE(form->payment()->amountField()->text(), u"20000.00"_s);
        // The stored date carries a time part, which the field drops.
        QCOMPARE(form->payment()->dateField()->text(), u"03/10/2024"_s);
        // 14:30:15 is shown as 14:30; the lost seconds matter when the record is saved.
        QCOMPARE(form->payment()->timeField()->text(), u"14:30"_s);
        saveScreenshot(&rig.f.window, u"fees_update_fee"_s);
        form->payment()->purposeField()->setText(u"PTA Levy"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("PUT", u"/admin/fee/update/57"_s).size(), 1);
        // The purpose was edited. Date and time go along because the fields no longer match the
        // stored text: 2024-10-03T00:00:00 became 2024-10-03 and 14:30:15 became 14:30:00. The
        // amount and the method are equal to the record's and stay out.
        QCOMPARE(bodyOf(rig.f.backend.requests("PUT", u"/admin/fee/update/57"_s).at(0)).dump(),
                 R"({"payment_date":"2024-10-03","payment_time":"14:30:00","payment_purpose":"PTA Levy"})");
        QTRY_COMPARE(rig.snack(), u"Fee record updated."_s);
        // The record is closed after a save, since its figures are no longer known to match the
        // server's.
        QVERIFY(!form->record());
        QVERIFY(form->loadButton()->isVisible());
        // Loading again reads the same student; the picker kept its choice.
        QTest::mouseClick(form->loadButton(), Qt::LeftButton);
        QTRY_VERIFY(form->record());
        QCOMPARE(rig.f.backend.requests("GET", kStudentFeesA).size(), 2);
    }

    // A failed load says why; only an empty list says no record was found.
    void updateLoadFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        // The server gave a reason, so that reason is shown and not the text for an empty list.
        QTest::newRow("refused") << FakeReply::json(503, R"({"message":"Ledger offline"})") << u"Ledger offline"_s;
        FakeReply dropped = FakeReply::ok();
        // The connection is closed before a reply is written, so there is no status and no message
        // from the server.
        dropped.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("no connection") << dropped
                                       << u"The server closed the connection before the reply was complete."_s;
        // A successful reply with no records is the one case for the form's own text.
        QTest::newRow("empty") << FakeReply::json(R"({"success":true,"data":[]})")
                               << QString(UpdateFeeScreen::kNoRecord);
    }
    void updateLoadFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        FeeRig rig;
        rig.f.backend.on("GET", kStudentFeesA, reply);
        auto* form = rig.open<UpdateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->errorBanner()->isVisible());
        QCOMPARE(form->errorBanner()->text(), shown);
        QVERIFY(!form->record());
        // After a failure the load can be started again without choosing the student anew.
        QVERIFY(form->loadButton()->isEnabled());
    }

    // A's list that comes after B was chosen is dropped.
    void updateDropsALateReply() {
        FeeRig rig;
        // Kemi's record has id 1 and Tobi's id 2, so the id alone tells whose list was taken.
        FakeReply held = FakeReply::json(R"({"success":true,"data":[{"id":1,"student_id":41,"amount_paid":5}]})");
        held.held = true;
        rig.f.backend.on("GET", kStudentFeesA, held);
        rig.f.backend.on("GET", u"/admin/fee/student/42"_s,
                         FakeReply::json(R"({"success":true,"data":[{"id":2,"student_id":42,"amount_paid":7}]})"));
        auto* form = rig.open<UpdateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        // While the list loads the class is locked, but the student can still be changed, which is
        // how a late reply comes about.
        QVERIFY(!form->picker()->classSlot()->dropDown()->isEnabled());
        feePick(form->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        QTRY_VERIFY(form->record());
        QCOMPARE(form->record()->id, 2);
        // Her list arrives when another student's record is already open.
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.f.backend.heldCount(), 0);
        // B chosen again: its reply comes after A's.
        feePick(form->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        // The second request shows that choosing the same student again reads the list again; by
        // the time it is answered the late reply has been dealt with.
        QTRY_COMPARE(rig.f.backend.requests("GET", u"/admin/fee/student/42"_s).size(), 2);
        QTRY_VERIFY(form->record());
        // An id of 1 would mean that the late list had replaced the open record.
        QCOMPARE(form->record()->id, 2);
        // A dropped reply is not an error, so it leaves no message either.
        QVERIFY(form->errorBanner()->isHidden());
    }

    // Delete asks first, with the record's id, amount and purpose; a confirmed delete closes the record.
    void deleteAsksFirst() {
        FeeRig rig;
        rig.f.backend.on("GET", kStudentFeesA, FakeReply::json(R"({"success":true,"data":[{"id":57,"student_id":41,
            "amount_paid":20000,"payment_purpose":"School Fees","status":"Paid"}]})"));
        rig.f.backend.on("DELETE", u"/admin/fee/57"_s, FakeReply::ok());
        // No delete has been asked for yet; the record is loaded as it is for an update.
        auto* form = rig.open<UpdateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->record());
        QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
        AlertDialog* dialog = nullptr;
        // The assignment stands inside the condition so that each try looks for the dialog again
        // and the pointer is set when it is found. The extra parentheses keep the macro and the
        // compiler content with it.
        QTRY_VERIFY((dialog = rig.f.openDialog()) != nullptr);
        QCOMPARE(dialog->title(), u"Delete this fee record?"_s);
        // The id, the amount and the purpose come from the record, so the user can see which one
        // is about to go.
        QCOMPARE(dialog->text(), u"#57 · ₦20,000.00 · School Fees"_s);
        QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.f.openDialog());
        // Cancelling leaves the server alone and the record open, which the second click relies
        // on.
        QCOMPARE(rig.f.backend.requests("DELETE", u"/admin/fee/57"_s).size(), 0);
        QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
        // The first dialog is gone, so its pointer is not used again; this finds the new one.
        QTRY_VERIFY((dialog = rig.f.openDialog()) != nullptr);
        QTest::mouseClick(dialog->action(u"Delete"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("DELETE", u"/admin/fee/57"_s).size(), 1);
        QTRY_COMPARE(rig.snack(), u"Fee record deleted."_s);
        // A deleted record must not stay open, or it could be saved or deleted once more.
        QVERIFY(!form->record());
    }

    // A delete or an update whose reply never came, or that a gateway failed, may have been made: it went out once,
    // the warning stays, and the record is read again (the fields keep what was typed after an update).
    void writeThatMayHaveBeenMadeReadsTheRecordAgain_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        // The warning is appended to the reason of the failure, so the user reads both what
        // happened and that the write may have gone through.
        const QString warning = kWriteMayHaveBeenMade.toString();
        const QString closed = u"The server closed the connection before the reply was complete. "_s + warning;
        const QString gateway = u"The server is temporarily unavailable. "_s + warning;
        QTest::newRow("delete, reply cut") << true << cut << closed;
        // The body is empty, so the reason is a general text for the status and not the server's
        // words.
        QTest::newRow("delete, bad gateway") << true << FakeReply::json(502, "") << gateway;
        QTest::newRow("update, reply cut") << false << cut << closed;
        // A time-out of the gateway is treated like the 502: the server behind it may have done
        // the work.
        QTest::newRow("update, gateway time-out") << false << FakeReply::json(504, "") << gateway;
    }
    void writeThatMayHaveBeenMadeReadsTheRecordAgain() {
        QFETCH(bool, deleting);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        FeeRig rig;
        rig.f.backend.on("GET", kStudentFeesA, FakeReply::json(R"({"success":true,"data":[{"id":57,"student_id":41,
            "amount_paid":20000,"payment_date":"2024-10-03","payment_time":"14:30:00","payment_method":"Cash",
            "payment_purpose":"School Fees","status":"Paid"}]})"));
        // Delete and update have different paths as well as different methods, so one row of the
        // data sets up one route.
        rig.f.backend.on(deleting ? "DELETE" : "PUT", deleting ? u"/admin/fee/57"_s : u"/admin/fee/update/57"_s, reply);
        auto* form = rig.open<UpdateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->record());
        // What the server holds once the write was made.
        rig.f.backend.on("GET", kStudentFeesA,
                         FakeReply::json(deleting ? R"({"success":true,"data":[]})" : R"({"success":true,"data":[
            {"id":57,"student_id":41,"amount_paid":20000,"payment_date":"2024-10-03","payment_time":"14:30:00",
             "payment_method":"Cash","payment_purpose":"PTA Levy","status":"Paid"}]})"));
        // A delete passes through its dialog first; an update goes out on the press itself.
        if (deleting) {
            QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
            AlertDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = rig.f.openDialog()) != nullptr);
            QTest::mouseClick(dialog->action(u"Delete"_s), Qt::LeftButton);
        } else {
            form->payment()->purposeField()->setText(u"PTA Levy"_s);
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        }
        // The first read opened the record and the second follows the uncertain write without the
        // user asking for it.
        QTRY_COMPARE(rig.f.backend.requests("GET", kStudentFeesA).size(), 2);
        // Two things have to end, the write and the read after it. Waiting for one of them could
        // look at the form too early.
        QTRY_VERIFY(!form->isBusy() && form->loadingBar()->isHidden());
        // A write that may have been made is not repeated automatically, since a second payment
        // change or delete could do harm.
        QCOMPARE(rig.f.backend
                     .requests(deleting ? "DELETE" : "PUT", deleting ? u"/admin/fee/57"_s : u"/admin/fee/update/57"_s)
                     .size(),
                 1);
        // The warning outlives the successful read that came after it; for the delete it is also
        // not replaced by the text for an empty list.
        QCOMPARE(form->errorBanner()->text(), shown);
        QVERIFY(form->errorBanner()->isVisible());
        if (deleting) {
            // The list came back empty, so the delete was made and there is no record left to
            // show.
            QVERIFY(!form->record());
            return;
        }
        QVERIFY(form->record());
        // The open record is now the server's, with the purpose that the cut-off update had
        // written.
        QCOMPARE(form->record()->paymentPurpose, std::optional<QString>(u"PTA Levy"_s));
        QCOMPARE(form->payment()->purposeField()->text(), u"PTA Levy"_s);
        // The update was made: pressing again sends nothing twice.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Record and fields agree, so there is nothing to send. Date and time do not count as
        // changes here, because the stored ones already have the form the fields produce.
        QTRY_COMPARE(form->errorBanner()->text(), u"No changes detected."_s);
        QCOMPARE(rig.f.backend.requests("PUT", u"/admin/fee/update/57"_s).size(), 1);
    }

    // While a record is read again after a write that may have been made, its form stays on screen, disabled, and the
    // keyboard's focus stays on the pressed button; a read that fails keeps the record and what was typed.
    void rereadKeepsTheFormOnScreen_data() {
        // The two flags choose the write and the outcome of the read that follows it; the typed
        // purpose has to survive in all three rows.
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("update, read again") << false << false;
        QTest::newRow("update, read fails") << false << true;
        QTest::newRow("delete, read fails") << true << true;
    }
    void rereadKeepsTheFormOnScreen() {
        QFETCH(bool, deleting);
        QFETCH(bool, readFails);
        FeeRig rig;
        // The record as the server still holds it, with the old purpose: here the update was not
        // made, so a successful read brings back "School Fees".
        const QByteArray kept = R"({"success":true,"data":[{"id":57,"student_id":41,"amount_paid":20000,
            "payment_date":"2024-10-03","payment_time":"14:30:00","payment_method":"Cash",
            "payment_purpose":"School Fees","status":"Paid"}]})";
        rig.f.backend.on("GET", kStudentFeesA, FakeReply::json(kept));
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        // The write loses its reply in all rows, which is what starts the second read.
        rig.f.backend.on(deleting ? "DELETE" : "PUT", deleting ? u"/admin/fee/57"_s : u"/admin/fee/update/57"_s, cut);
        auto* form = rig.open<UpdateFeeScreen>();
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->record());
        // The second read either fails or returns the unchanged record.
        FakeReply reread = readFails ? FakeReply::json(503, R"({"message":"Ledger offline"})") : FakeReply::json(kept);
        // Held, so that the form can be looked at while the read is under way.
        reread.held = true;
        // Replaces the route after the record was opened; set any earlier, it would have held the
        // first load.
        rig.f.backend.on("GET", kStudentFeesA, reread);
        // Typed before a delete as well, to see that the text is still there when the delete was
        // not confirmed.
        form->payment()->purposeField()->setText(u"PTA Levy"_s);
        // The cast gives both arms of the conditional the same type.
        QWidget* pressed = deleting ? static_cast<QWidget*>(form->deleteButton()) : form->saveButton();
        pressWithKeyboard(pressed);
        if (deleting) {
            AlertDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = rig.f.openDialog()) != nullptr);
            QTest::mouseClick(dialog->action(u"Delete"_s), Qt::LeftButton);
        }
        // A held request here is the second read, so the write has already ended.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(form->payment()->isVisible() && form->recordCards()->isVisible());
        // Neither write can be started while it is unknown what the last one did.
        QVERIFY(!form->saveButton()->isEnabled() && !form->deleteButton()->isEnabled());
        // What would be typed now could clash with the record being read, so the field is locked,
        // though its text stays.
        QVERIFY(!form->payment()->purposeField()->isEnabled());
        QVERIFY(form->loadingBar()->isVisible());

        rig.f.backend.releaseHeld();
        QTRY_VERIFY(!form->isBusy() && form->loadingBar()->isHidden());
        // Neither an unchanged record nor a failed read closes the form.
        QVERIFY(form->record());
        QVERIFY(form->payment()->isVisible());
        QVERIFY(form->saveButton()->isEnabled());
        // The edit is kept even when the record read again says "School Fees", so the user can
        // press save once more.
        QCOMPARE(form->payment()->purposeField()->text(), u"PTA Levy"_s);
        // The start of the message is left open; the warning at its end must be there whether or
        // not the second read failed.
        QVERIFY(form->errorBanner()->text().endsWith(kWriteMayHaveBeenMade.toString()));
        // The focus is checked for the update alone, as a delete goes on in a dialog that takes
        // the focus from the button.
        if (!deleting) {
            QTRY_COMPARE(QApplication::focusWidget(), pressed);
        }
    }

    // The summary follows the status chips (a reload each), and the class alone changes only the file names.
    void allFeesSummaryAndFilters() {
        FeeRig rig;
        // The handler sees the request, so a single route can answer with other records when the
        // status filter is set.
        rig.f.backend.on("GET", kAllFees, [](const RecordedRequest& request) {
            return request.rawQuery.contains("status=Unpaid") ? FakeReply::json(kUnpaidFees)
                                                              : FakeReply::json(kAllFeeRecords);
        });
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->summaryTitle()->text(), u"Second Term · 2024/2025"_s);
        // Kemi has two records, 5,000 owed on the dated one and 200 in credit on the undated one.
        // The latest per student counts, so the total is 5,000.
        QCOMPARE(list->owedText()->text(), u"₦5,000.00"_s);
        // Payments are added over all records and not per student: 1,000 + 0 + 15,000 = 16,000.
        QCOMPARE(list->paidText()->text(), u"₦16,000.00"_s);
        // Only Tobi's 200 is counted; with Kemi's older record it would be 400.
        QCOMPARE(list->creditText()->text(), u"₦200.00"_s);
        QCOMPARE(list->countLabel()->text(), u"RECORDS"_s);
        QCOMPARE(list->countText()->text(), u"3"_s);
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(list->exportButton()->isVisible());
        saveScreenshot(&rig.f.window, u"fees_all_fees"_s);
        // Chip 3 is "Unpaid", counting from "All" at 0.
        QTest::mouseClick(list->statusChips().at(3), Qt::LeftButton);
        // With this filter the count is of students and not of records, and its label says so. The
        // change also shows that the new list is in.
        QTRY_COMPARE(list->countLabel()->text(), u"STUDENTS"_s);
        QCOMPARE(list->countText()->text(), u"1"_s);
        QCOMPARE(list->owedText()->text(), u"₦60,000.00"_s);
        QVERIFY(rig.f.backend.requests("GET", kAllFees).constLast().rawQuery.contains("status=Unpaid"));
        // Remembered before the class is picked, to show below that the class causes no further
        // read of the list.
        const qsizetype loads = rig.f.backend.requests("GET", kAllFees).size();
        feePick(list->classPicker(), u"JS1"_s);
        // The class does fetch its roster, headed by an entry for all students; waiting for it
        // gives a stray reload of the fees time to appear.
        QTRY_COMPARE(list->studentPicker()->items(), (QStringList{u"All students"_s, u"Kemi Bello"_s, u"Tobi Ade"_s}));
        QCOMPARE(rig.f.backend.requests("GET", kAllFees).size(), loads);
        feePick(list->studentPicker(), u"Tobi Ade"_s);
        // A student, unlike a class, is a filter of the server's, so picking one reads the list
        // again with the id.
        QTRY_VERIFY(rig.f.backend.requests("GET", kAllFees).constLast().rawQuery.contains("student_id=42"));
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
    }

    // Both exports go to "fee_exports" under Documents, named by the time, the filter and the period, and open;
    // a file that does not open is named in the message; nothing to export writes nothing.
    void allFeesExports() {
        FeeRig rig;
        rig.f.backend.on("GET", kAllFees, [](const RecordedRequest& request) {
            return request.rawQuery.contains("status=Unpaid") ? FakeReply::json(kUnpaidFees)
                                                              : FakeReply::json(kAllFeeRecords);
        });
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // The class list has a request of its own and may come in after the records.
        QTRY_VERIFY(list->classPicker()->isEnabled());
        feePick(list->classPicker(), u"JS1"_s);
        // waitFor runs the event loop until the export has ended, so the file and the snack can be
        // checked without further waiting.
        QCoro::waitFor(list->exportTransactions());
        const QString folder = rig.folders->documentsFolder() + u"/fee_exports/"_s;
        // Time, kind, class, status, term and session make up the name. Spaces become underscores
        // and the slash of the session a hyphen, since a slash would be read as a folder.
        const QString transactions =
            folder + u"20241003090540-fees_transactions_JS1_all_statuses_Second_Term_2024-2025.csv"_s;
        QFile file(transactions);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The file starts with the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding.
        QVERIFY(written.startsWith("\xEF\xBB\xBFstudent_id,student_name,"));
        // The comma in the name forces quotes around it, or the row would gain a column. A column
        // with nothing to write stays empty between its commas.
        QVERIFY(written.contains("\n42,\"Tobi, Ade\",JS1,Second Term,2024/2025,2025-01-09,,15000.00,"));
        // Three lines: the header and two payments. Kemi's record with nothing paid is not a
        // payment and is left out.
        QCOMPARE(written.count('\n'), 3);
        QCOMPARE(rig.opener->opened, QStringList{transactions});
        QCOMPARE(rig.snack(), u"Exported 2 payment(s) as transactions CSV."_s);

        // The opener now reports a failure. The file is written all the same, and the message has
        // to say where it is.
        rig.opener->result = false;
        QCoro::waitFor(list->exportStudentSummary());
        const QString summary = folder + u"20241003090540-fees_summary_JS1_all_statuses_Second_Term_2024-2025.csv"_s;
        QVERIFY(QFile::exists(summary));
        // Two students come from three records, as the summary has one row for each student. The
        // path is shown with the separators of the platform.
        QCOMPARE(rig.snack(),
                 u"Exported 2 student(s) as summary CSV.\nSaved to "_s + QDir::toNativeSeparators(summary));

        // The "Unpaid" list has one record with 0 paid, so it holds no transaction.
        QTest::mouseClick(list->statusChips().at(3), Qt::LeftButton);
        QTRY_COMPARE(list->countLabel()->text(), u"STUDENTS"_s);
        QCoro::waitFor(list->exportTransactions());
        QCOMPARE(rig.snack(), u"No payments to export for this filter."_s);
        // Still the two files from before: an empty export does not leave a file with just a
        // header.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // A file that cannot be written ends the export with the reason.
    void allFeesExportThatCannotBeWritten() {
        FeeRig rig;
        rig.f.backend.on("GET", kAllFees, FakeReply::json(kAllFeeRecords));
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // The name can be known in advance because the test clock stands still; no class was
        // picked, so it says all_classes.
        const QString blocked =
            rig.folders->documentsFolder() +
            u"/fee_exports/20241003090540-fees_summary_all_classes_all_statuses_Second_Term_2024-2025.csv"_s;
        // A folder with the name of the file makes opening it for writing fail, without depending
        // on file permissions.
        QVERIFY(QDir().mkpath(blocked));
        QCoro::waitFor(list->exportStudentSummary());
        QVERIFY2(rig.snack().startsWith(u"Could not save the export: "_s), qPrintable(rig.snack()));
        // A file that was not written must not be handed to the opener.
        QVERIFY(rig.opener->opened.isEmpty());
        // The failure ends the export properly, so it can be tried again.
        QVERIFY(list->exportButton()->isEnabled());
    }

    // A write whose reply cannot be read ends like a refused one: the form is no longer busy, its controls are
    // refreshed and the reason is on its error line.
    void aWriteWhoseReplyCannotBeReadEndsAsAFailure() {
        // The helper that sends a fee write is tried on a bare widget, without a screen or a
        // backend.
        QWidget form;
        // The banner is a child of the form, which deletes it when the test ends.
        auto* line = new Banner(Banner::Kind::Error, QString(), &form);
        bool busy = false;
        int refreshed = 0;
        // The write passed in throws when it is awaited. busy and line are passed by pointer and
        // refreshed is captured by reference; all of them outlive the call because waitFor returns
        // only when it is done.
        const std::optional<Json> reply = QCoro::waitFor(sendFeeWrite(
            &form, &busy, line, [&refreshed] { ++refreshed; }, unreadableWrite(u"Could not read a fee record."_s),
            u"Could not save."_s, [] {}));
        // An empty result tells the caller that the write failed, so it does not carry on as after
        // a success.
        QVERIFY(!reply);
        QVERIFY(!busy);
        // Two refreshes for one write, so that the controls can follow the busy flag both when it
        // is set and when it is cleared.
        QCOMPARE(refreshed, 2);
        QVERIFY(!line->isHidden());
        // The reason in the exception is shown in preference to the general "Could not save."
        // passed along.
        QCOMPARE(line->text(), u"Could not read a fee record."_s);
    }

    // Each status chip but "All" carries a dot in its status's colour.
    void allFeesStatusChipsCarryTheirColours() {
        FeeRig rig;
        rig.f.backend.on("GET", kAllFees, FakeReply::json(kAllFeeRecords));
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // The picture of the window is what the colours are looked for in, so the test sees what
        // is painted and not a property of the chip.
        const QImage picture = saveScreenshot(&rig.f.window, u"fees_all_fees_chips"_s);
        // In the order of the chips that follow "All": the colour at index 0 belongs to chip 1.
        const QList<QColor> colours{QColor(0x2E, 0x7D, 0x32), QColor(0xB2, 0x6A, 0x00), QColor(0xC6, 0x28, 0x28),
                                    QColor(0x1A, 0x73, 0xE8)};
        const QList<Chip*> chips = list->statusChips();
        // Checked first, since the loops below index the chips and the four colours side by side.
        QCOMPARE(chips.size(), 5);
        QCOMPARE(chips.at(0)->text(), u"All"_s);
        // "All" must show none of the four, otherwise finding a colour on another chip would prove
        // little.
        for (const QColor& colour : colours) {
            QVERIFY2(!showsColor(picture, &rig.f.window, chips.at(0), colour), qPrintable(colour.name()));
        }
        // Starts at 1 to pass over "All", hence the i - 1 for the colour.
        for (int i = 1; i < chips.size(); ++i) {
            QVERIFY2(showsColor(picture, &rig.f.window, chips.at(i), colours.at(i - 1)),
                     qPrintable(chips.at(i)->text()));
        }
    }

    // On a narrow window a tile's details take a second line before they are cut; texts elsewhere fit.
    void allFeesTileDetailsTakeTwoLines() {
        FeeRig rig;
        // The first record's details fit in two lines. The second has a long purpose that cannot
        // fit, to make the cut happen.
        rig.f.backend.on("GET", kAllFees, FakeReply::json(R"({"success":true,"data":[
            {"id":1,"student_id":41,"student_name":"Kemi Bello","term":"Second Term","session":"2024/2025",
             "new_balance":5000,"amount_paid":35000,"payment_date":"2025-01-10","status":"Partially Paid"},
            {"id":2,"student_id":42,"student_name":"Tobi Ade","term":"Second Term","session":"2024/2025",
             "new_balance":0,"amount_paid":15000,"payment_date":"2025-01-09","status":"Paid",
             "payment_purpose":"School fees, PTA levy, ICT fee, sports levy, library fee and the end of term party"}]})"));
        // Narrowed before the screen is opened, so the tiles are laid out for 400 pixels from the
        // start.
        rig.f.window.resize(400, 600);
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // How the lines break depends on the width of the list, which is 0 until it has been laid
        // out.
        QTRY_VERIFY(list->list()->viewport()->width() > 0);
        const QString fitting = u"Second Term 2024/2025 · 2025-01-10 · paid ₦35,000.00"_s;
        // Waits for the wrapped state, as the tile takes its second line only after the narrow
        // layout is in place.
        QTRY_COMPARE(list->tileDetailLines(0).size(), 2);
        // Joined with a space the two lines give back the full text, so nothing was cut.
        QCOMPARE(list->tileDetailLines(0).join(u' '), fitting);
        // Too long for two lines: cut before the amount paid, which stays whole.
        const QStringList cut = list->tileDetailLines(1);
        QCOMPARE(cut.size(), 2);
        const QString paid = u" · paid ₦15,000.00"_s;
        // The first line is full text without an ellipsis; the second ends with the ellipsis and
        // then the amount, so the cut falls in the middle of the details and not at their end.
        QVERIFY2(!cut.at(0).endsWith(u'…') && cut.at(1).endsWith(u'…' + paid), qPrintable(cut.join(u'|')));
        saveScreenshot(&rig.f.window, u"fees_all_fees_narrow"_s);
        // The uncut details of the same record, to compare the shortened ones with.
        const QString tooLong = feeTileDetail(list->model()->records().at(1));
        // Chopping off the amount and the ellipsis leaves the part that was kept. Together with
        // the first line it has to be the beginning of the full text, so no word was skipped where
        // the line breaks.
        QVERIFY2(tooLong.startsWith(cut.at(0) + u' ' + cut.at(1).chopped(paid.size() + 1)), qPrintable(cut.join(u'|')));
        QStringList unfit;
        // The assignment inside the condition renews the list on each try, so a failure prints the
        // texts of the last one.
        QTRY_VERIFY2((unfit = textsCutWithoutEllipsis(&rig.f.window)).isEmpty(), qPrintable(unfit.join(u'\n')));
    }

    // At 400×600 the tab is one page: wheeling anywhere on it scrolls the filter bar away and brings every tile
    // whole into view; the list itself never scrolls. A school-fees payment keeps its amount whole on its tile.
    void allFeesScrollsAsOnePage() {
        FeeRig rig;
        Json records = Json::array();
        // Nine tiles, more than a window 600 high can show. Records 0, 3 and 6 are in credit, so
        // both signs of a balance are laid out.
        for (int i = 0; i < 9; ++i) {
            records.push_back(Json{{"id", i + 1},
                                   {"student_id", 100 + i},
                                   {"student_name", "Student " + std::to_string(i + 1)},
                                   {"term", "Second Term"},
                                   {"session", "2025/2026"},
                                   {"new_balance", i % 3 == 0 ? -3000 : 45000},
                                   {"amount_paid", 40000},
                                   {"payment_date", "2026-01-20"},
                                   {"payment_purpose", "School fees"},
                                   {"status", i % 3 == 0 ? "Overpaid" : "Partially Paid"}});
        }
        rig.f.backend.on("GET", kAllFees,
                         FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", records}}.dump())));
        rig.f.window.resize(400, 600);
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // The heights of the list and the page are compared below, so layouts still waiting have
        // to be done first.
        runPendingLayouts();

        QScrollArea* page = nullptr;
        // Climbs from the list's parent to the nearest scroll area. Starting at the parent leaves
        // out the list itself, which can scroll too.
        for (QWidget* up = list->list()->parentWidget(); up && !page; up = up->parentWidget()) {
            page = qobject_cast<QScrollArea*>(up);
        }
        QVERIFY2(page, "the tiles scroll in a list of their own");
        // The filters lie in the same scroll area as the tiles, so they move together.
        QVERIFY(page->isAncestorOf(list->classPicker()));
        // A range of 0 means the list is as tall as its tiles and has nothing of its own to
        // scroll.
        QCOMPARE(list->list()->verticalScrollBar()->maximum(), 0);
        QScrollBar* bar = page->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // The page must have somewhere to go, or the wheel below would test nothing.
        QVERIFY(bar->maximum() > 0);

        // Translates a rectangle of a widget into the coordinates of the page's viewport and asks
        // whether all of it lies inside; a tile cut by the edge does not count.
        const auto inView = [page](const QWidget* widget, const QRect& rect) {
            const QRect placed(widget->mapTo(page->viewport(), rect.topLeft()), rect.size());
            return page->viewport()->rect().contains(placed);
        };
        QSet<int> seen;
        // The bound ends the test when the wheel has no effect; the check on the scroll bar after
        // the loop then fails.
        for (int step = 0; step < 100; ++step) {
            // Looks at the tiles before turning the wheel, so those visible at the very top are
            // counted too.
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                if (inView(list->list()->viewport(), list->list()->visualRect(list->model()->index(row, 0)))) {
                    seen.insert(row);
                }
            }
            // Tested after the tiles were looked at, so the end position is covered before the
            // loop is left.
            if (bar->value() == bar->maximum()) {
                break;
            }
            // A turn of the wheel where the pointer rests, in the middle of the page, passed on to the parents
            // of what leaves it as the window system's events are.
            const QPoint middle = page->viewport()->rect().center();
            // The widget right under the pointer is often a child of the list, which is where a
            // real event would start.
            QWidget* under = page->viewport()->childAt(middle);
            QVERIFY(under);
            QPoint at = under->mapFrom(page->viewport(), middle);
            for (QWidget* target = under; target && !target->isWindow(); target = target->parentWidget()) {
                // An angle of -120 is one notch of an ordinary wheel, turned down. The event is
                // made anew for each target, because its position is relative to the widget that
                // receives it.
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                // An accepted event has been used for scrolling and goes no further up.
                if (QApplication::sendEvent(target, &wheel) && wheel.isAccepted()) {
                    break;
                }
                // Translated before the loop moves on, so the position is right for the parent
                // that comes next.
                at = target->mapToParent(at);
            }
        }
        QCOMPARE(bar->value(), bar->maximum());
        // Each tile was whole in view at some step, so no tile is skipped by a notch or hidden at
        // the end.
        QCOMPARE(seen.size(), list->model()->rowCount());
        // The list stayed where it was; all the movement was the page's.
        QCOMPARE(list->list()->verticalScrollBar()->value(), 0);
        // The lower edge of the class picker is at or above the top of the view, so the filters
        // have scrolled out completely.
        QVERIFY(list->classPicker()->mapTo(page->viewport(), QPoint(0, list->classPicker()->height())).y() <= 0);
        saveScreenshot(&rig.f.window, u"fees_all_fees_scrolled"_s);

        for (int row = 0; row < list->model()->rowCount(); ++row) {
            // Two lines at most, with the amount last and uncut, for the tiles of either sign.
            const QStringList lines = list->tileDetailLines(row);
            QVERIFY2(lines.size() <= 2 && lines.constLast().endsWith(u" · paid ₦40,000.00"_s),
                     qPrintable(lines.join(u'|')));
        }
        QStringList unfit;
        QTRY_VERIFY2((unfit = textsCutWithoutEllipsis(&rig.f.window)).isEmpty(), qPrintable(unfit.join(u'\n')));
    }

    // A reload that fails after a long list was shown, at the top of the page or scrolled to its end: the failure's
    // text and "Try again" are in view, not centred in a pane as tall as the list was.
    void allFeesFailureAfterAListIsInView_data() {
        // Each window size is tried from the top of the page and from its end, as the scroll
        // position could leave the message out of view in either case.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolledToEnd");
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("1280x800, scrolled") << QSize(1280, 800) << true;
        QTest::newRow("400x600") << QSize(400, 600) << false;
        QTest::newRow("400x600, scrolled") << QSize(400, 600) << true;
    }
    void allFeesFailureAfterAListIsInView() {
        QFETCH(QSize, size);
        QFETCH(bool, scrolledToEnd);
        FeeRig rig;
        Json records = Json::array();
        // Forty tiles make the page more than a screen longer than its view, even at 1280x800.
        for (int i = 0; i < 40; ++i) {
            records.push_back(Json{{"id", i + 1},
                                   {"student_id", 100 + i},
                                   {"student_name", "Student " + std::to_string(i + 1)},
                                   {"term", "Second Term"},
                                   {"session", "2024/2025"},
                                   {"new_balance", 45000},
                                   {"amount_paid", 15000},
                                   {"payment_date", "2025-01-20"},
                                   {"status", "Partially Paid"}});
        }
        // The list loads the first time and fails the second, when the refresh asks for it again.
        rig.f.backend.onSequence(
            "GET", kAllFees,
            {FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", records}}.dump())),
             FakeReply::json(500, R"({"message":"The fee records are unavailable."})")});
        rig.f.window.resize(size);
        // Opened through the home screen, since the refresh used below is the home screen's.
        auto* home = rig.open<FeesHomeScreen>();
        home->setTab(FeesHomeScreen::Tab::AllFees);
        auto* list = qobject_cast<AllFeesScreen*>(home->page());
        QVERIFY(list);
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        runPendingLayouts();
        // The same climb to the page's scroll area as above, this time starting from the pager.
        QScrollArea* page = nullptr;
        for (QWidget* up = list->recordsPager()->parentWidget(); up && !page; up = up->parentWidget()) {
            page = qobject_cast<QScrollArea*>(up);
        }
        QVERIFY(page);
        // The condition that makes the test worth something: in a pane still as tall as the list,
        // a centred message would lie outside the view.
        QVERIFY(page->verticalScrollBar()->maximum() > page->viewport()->height());
        if (scrolledToEnd) {
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        }

        // Returns when the refresh has ended; the pager may change its page a little later, hence
        // the wait that follows.
        QCoro::waitFor(home->refresh());
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Failure);
        // The pane replaces a long list, so the page has to take its new height before positions
        // are measured.
        runPendingLayouts();
        ErrorPane* pane = list->recordsPager()->errorPane();
        QVERIFY(pane);
        QCOMPARE(pane->title(), u"The fee records are unavailable."_s);
        QLabel* title = nullptr;
        // The label is found by its text, as the pane gives access to the title's text and not to
        // its widget.
        for (QLabel* label : pane->findChildren<QLabel*>()) {
            if (label->text() == pane->title()) {
                title = label;
            }
        }
        QVERIFY(title);
        // The part of the viewport that lies inside the window. A viewport that reached beyond the
        // window would otherwise count pixels nobody can see.
        const QRect visible = page->viewport()->rect().intersected(
            QRect(page->viewport()->mapFrom(&rig.f.window, QPoint(0, 0)), rig.f.window.size()));
        // The reason and the button are both needed: one without the other leaves the user either
        // uninformed or stuck.
        for (QWidget* shown : {static_cast<QWidget*>(title), static_cast<QWidget*>(pane->actionButton())}) {
            const QRect placed(shown->mapTo(page->viewport(), QPoint(0, 0)), shown->size());
            // Contained, not just touched: a title or button that is partly cut off fails too.
            QVERIFY2(shown->isVisible() && visible.contains(placed),
                     qPrintable(u"%1 at %2,%3 %4x%5 out of the %6 px view"_s
                                    .arg(QString::fromLatin1(shown->metaObject()->className()))
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(visible.height())));
        }
        // The size and the position are part of the name, so the four rows do not overwrite each
        // other's picture.
        saveScreenshot(&rig.f.window, u"fees_all_fees_failure_%1x%2%3"_s.arg(size.width())
                                          .arg(size.height())
                                          .arg(scrolledToEnd ? u"_scrolled"_s : QString()));
    }

    // Of a student's records with the same payment date and creation time the one with the greater id is the
    // latest, else the later in the reply: Owed and the summary export take the payment, not the bill.
    void allFeesLatestOfOneDay_data() {
        QTest::addColumn<QByteArray>("records");
        // Bill 7 and payment 8 share the date and the creation time, so the greater id decides.
        // The next row turns their order round to show that it has no say here.
        QTest::newRow("bill listed first") << QByteArray("[" + kAdaBill + "," + adaPayment(8) + "]");
        QTest::newRow("payment listed first") << QByteArray("[" + adaPayment(8) + "," + kAdaBill + "]");
        // With 7 on both, the later place in the reply decides, again for the payment.
        QTest::newRow("same id, payment later") << QByteArray("[" + kAdaBill + "," + adaPayment(7) + "]");
    }
    void allFeesLatestOfOneDay() {
        QFETCH(QByteArray, records);
        FeeRig rig;
        rig.f.backend.on("GET", kAllFees, FakeReply::json(QByteArray(R"({"success":true,"data":)" + records + "}")));
        auto* list = rig.open<AllFeesScreen>();
        QTRY_COMPARE(list->recordsPager()->page(), AsyncPager::Page::Content);
        // The bill would give 80,000, the payment gives 45,000; both records being added up would
        // give 125,000.
        QCOMPARE(list->owedText()->text(), u"₦45,000.00"_s);
        QCOMPARE(list->creditText()->text(), u"₦0.00"_s);
        // The amounts paid are summed over both records, 0 + 35,000, whichever is the latest.
        QCOMPARE(list->paidText()->text(), u"₦35,000.00"_s);
        QCoro::waitFor(list->exportStudentSummary());
        QFile file(rig.folders->documentsFolder() +
                   u"/fee_exports/20241003090540-fees_summary_all_classes_all_statuses_Second_Term_2024-2025.csv"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().split('\n').at(1),
                 QByteArray("44,Ada Obi,JS2,Second Term,2024/2025,80000.00,35000.00,45000.00,Partially Paid"));
    }

    // No session set: the pane says so and its "Try again" reads the settings again.
    void missingSessionPane() {
        FeeRig rig;
        // Replaces the settings that the rig registered; the term is there but current_session is
        // missing.
        rig.f.backend.on("GET", u"/results/admin/settings/all"_s,
                         FakeReply::json(R"({"success":true,"settings":{"current_term":"First Term"}})"));
        auto* bill = rig.open<TermBillScreen>();
        auto* pages = bill->findChild<AsyncPager*>();
        // Without a session no period can be formed, so the screen ends in the failure page
        // although the request itself succeeded.
        QTRY_COMPARE(pages->page(), AsyncPager::Page::Failure);
        // For this case the failure page is an EmptyState; the cast gives null for another kind of
        // widget, which the next line catches.
        auto* pane = qobject_cast<EmptyState*>(pages->pageWidget(AsyncPager::Page::Failure));
        QVERIFY(pane);
        // The text may stand as the title or as the message of the pane; either place is accepted.
        QVERIFY(pane->title() == kFeeNoSession || pane->message() == kFeeNoSession);
    }
};

// As Q_OBJECT is used in a source file, the moc output is included after the class it belongs to.
QTEST_MAIN(TstFeeScreens)
#include "tst_fee_screens.moc"
