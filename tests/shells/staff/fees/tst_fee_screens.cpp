// The fees destination over the fake backend through the real client: the permission, the tabs, the term
// bill with its balance brought forward and the payment form with the balance it depends on; what is sent,
// what the user is told, and what stays disabled until the chosen student's balance is in.

#include <QLabel>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/status_pill.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/finance/fee_balance_controller.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/fees/fees_home_screen.h"
#include "shells/staff/screens/fees/term_bill_screen.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kFeeBalanceA = u"/admin/fee/balance/41"_s;
const QString kFeeBalanceB = u"/admin/fee/balance/42"_s;
const QString kBill = u"/admin/fee/generate-bill"_s;
const QString kCreate = u"/admin/fee/create"_s;

QByteArray balanceWithRecord(double balance, double termTotal = 60000) {
    return R"({"success":true,"has_record":true,"term_total":)" + QByteArray::number(termTotal) +
           R"(,"current_balance":)" + QByteArray::number(balance, 'f', 3) + R"(,"status":"Partially Paid"})";
}

// The fees destination's world: a bursar (or another account) signed in, the second term of 2024/2025, two
// classes, a roster of two and the payment methods; 09:05 on 3 October 2024 on the test clock.
struct FeeRig {
    SessionHold hold;
    AuthScreenFixture f;

    explicit FeeRig(QStringList permissions = {u"fee.manage"_s}) : f({sessionFromTest(&hold)}) {
        f.clock->setNow(QDateTime(QDate(2024, 10, 3), QTime(9, 5, 40)));
        setTestSession(*f.container, makeSession(u"staff"_s, std::move(permissions), false, 3));
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(1100, 900);
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2024/2025"}})"));
        f.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
        f.backend.on("GET", u"/attendance/students"_s, FakeReply::json(R"({"success":true,"students":[
            {"id":41,"name":"Kemi Bello"},{"id":42,"name":"Tobi Ade"}]})"));
        f.backend.on("GET", u"/admin/fee/payment-methods"_s,
                     FakeReply::json(R"({"success":true,"payment_methods":["Cash","Bank Transfer"]})"));
    }
    ~FeeRig() {
        hold.open();
        f.backend.releaseHeld();
    }

    template <typename Screen>
    Screen* open() {
        auto* screen = new Screen(*f.container);
        f.showPage(screen);
        return screen;
    }
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    Json sent(const QString& path, int index = 0) const { return bodyOf(f.backend.requests("POST", path).at(index)); }
};

// Picks an entry of a drop-down as a person does.
void feePick(DropDown* dropDown, const QString& text) {
    const int index = int(dropDown->items().indexOf(text));
    QVERIFY2(index >= 0, qPrintable(text));
    dropDown->setCurrentIndex(index);
    Q_EMIT dropDown->activated(index, text);
}

// Chooses the class JS1 and, once its roster is in, the student.
void feeChooseStudent(FeeStudentPicker* picker, const QString& name) {
    QTRY_COMPARE(picker->classSlot()->dropDown()->items(), (QStringList{u"JS1"_s, u"JS2"_s}));
    if (picker->selectedClass() != u"JS1"_s) {
        feePick(picker->classSlot()->dropDown(), u"JS1"_s);
    }
    QTRY_COMPARE(picker->studentSlot()->dropDown()->items(), (QStringList{u"Kemi Bello"_s, u"Tobi Ade"_s}));
    feePick(picker->studentSlot()->dropDown(), name);
}

void typeAmount(TextField* field, const QString& text) {
    field->setText(QString());
    typeInto(field, text);
}

}  // namespace

class TstFeeScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Without the fee permission only the notice shows; granting it brings the four tabs, "Term Bill" first.
    void homeFollowsThePermission() {
        FeeRig rig({u"attendance.manage"_s});
        auto* home = rig.open<FeesHomeScreen>();
        QVERIFY(home->deniedText()->isVisible());
        QCOMPARE(home->deniedText()->text(), u"Fees is not available for this account."_s);
        QVERIFY(!home->page());
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {}, true, 3));
        QTRY_VERIFY(home->tabs()->isVisible());
        QStringList labels;
        for (int i = 0; i < home->tabs()->count(); ++i) {
            labels << home->tabs()->pageLabel(i);
        }
        QCOMPARE(labels, (QStringList{u"Term Bill"_s, u"Create Fee"_s, u"Update Fee"_s, u"All Fees"_s}));
        QVERIFY(qobject_cast<TermBillScreen*>(home->page()));
    }

    // Leaving a tab discards what was typed there.
    void leavingATabDiscardsItsEntries() {
        FeeRig rig;
        auto* home = rig.open<FeesHomeScreen>();
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        auto* form = qobject_cast<CreateFeeScreen*>(home->page());
        QVERIFY(form);
        typeAmount(form->amountField(), u"5000"_s);
        home->setTab(FeesHomeScreen::Tab::AllFees);
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        form = qobject_cast<CreateFeeScreen*>(home->page());
        QVERIFY(form);
        QCOMPARE(form->amountField()->text(), QString());
    }

    void termBillBringsTheBalanceForward_data() {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<double>("sentTotal");
        QTest::newRow("a debt") << balanceWithRecord(12500) << u"12500.00"_s << u"₦12,500.00"_s << u"₦47,500.00"_s
                                << QByteArray(R"([{"item_name":"Bill balance brought forward","amount":12500.0},)"
                                              R"({"item_name":"Tuition","amount":30000.0},)"
                                              R"({"item_name":"Item","amount":5000.0}])")
                                << 47500.0;
        QTest::newRow("a credit is shown, not sent")
            << balanceWithRecord(-3000) << u"-3000.00"_s << u"₦-3,000.00"_s << u"₦32,000.00"_s
            << QByteArray(R"([{"item_name":"Tuition","amount":30000.0},{"item_name":"Item","amount":5000.0}])")
            << 35000.0;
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
        rig.f.backend.on("POST", kBill,
                         FakeReply::json(R"({"success":true,"message":"Bill sent to the parent.\nTotal: 47,500"})"));
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        QCOMPARE(rig.f.backend.requests("GET", kFeeBalanceA).at(0).rawQuery,
                 QByteArray("term=First+Term&session=2024%2F2025"));
        BillRowCard* first = bill->rows().at(0);
        QVERIFY(first->isLocked());
        QVERIFY(!first->nameField()->isEnabled());
        QCOMPARE(first->nameField()->text(), u"Bill balance brought forward"_s);
        QCOMPARE(first->amountField()->text(), firstRow);
        QCOMPARE(bill->broughtForwardText()->text(), u"Balance brought forward "_s + banner);
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        typeInto(bill->rows().at(1)->nameField(), u"Tuition"_s);
        typeAmount(bill->rows().at(1)->amountField(), u"30000"_s);
        typeAmount(bill->rows().at(2)->amountField(), u"5000"_s);
        QCOMPARE(bill->totalText()->text(), shownTotal);
        saveScreenshot(&rig.f.window, u"fees_term_bill"_s);

        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("POST", kBill).size(), 1);
        const Json body = rig.sent(kBill);
        QCOMPARE(body["student_id"], 41);
        QCOMPARE(body["term"], "Second Term");
        QCOMPARE(body["session"], "2024/2025");
        QCOMPARE(body["items"].dump(), items.toStdString());
        QCOMPARE(body["total_amount"].get<double>(), sentTotal);
        // Sent: the first line of the server's message, one empty row, the class kept, no student.
        QTRY_COMPARE(rig.snack(), u"Bill sent to the parent."_s);
        QTRY_COMPARE(bill->rows().size(), 1);
        QCOMPARE(bill->rows().at(0)->amountField()->text(), QString());
        QVERIFY(!bill->rows().at(0)->isLocked());
        QCOMPARE(bill->picker()->selectedClass(), u"JS1"_s);
        QVERIFY(!bill->picker()->selectedStudent());
        QVERIFY(bill->broughtForwardBanner()->isHidden());
        QVERIFY(!bill->generateButton()->isEnabled());
    }

    // "Generate bill" waits for the chosen student's balance: disabled while it loads and after a failed read,
    // which shows its message with a retry; a late reply for a student no longer chosen changes nothing.
    void termBillWaitsForTheChosenStudentsBalance() {
        FeeRig rig;
        FakeReply held = FakeReply::json(balanceWithRecord(12500));
        held.held = true;
        rig.f.backend.on("GET", kFeeBalanceA, held);
        rig.f.backend.onSequence(
            "GET", kFeeBalanceB,
            {FakeReply::json(503, R"({"message":"Ledger offline"})"), FakeReply::json(balanceWithRecord(-3000))});
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(bill->broughtForwardText()->text(), u"Loading balance brought forward…"_s);
        QVERIFY(!bill->generateButton()->isEnabled());

        feePick(bill->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        QTRY_VERIFY(bill->broughtForwardRetry()->isVisible());
        QCOMPARE(bill->broughtForwardRetry()->message(), u"Ledger offline"_s);
        QVERIFY(!bill->generateButton()->isEnabled());
        saveScreenshot(&rig.f.window, u"fees_term_bill_balance_failed"_s);

        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.f.backend.heldCount(), 0);
        QTest::mouseClick(bill->broughtForwardRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        QCOMPARE(bill->rows().at(0)->amountField()->text(), u"-3000.00"_s);
        QCOMPARE(bill->balance().state().student->id, 42);
        QVERIFY(bill->broughtForwardRetry()->isHidden());
    }

    // No positive row: the error, nothing sent. A refused bill keeps the rows and shows the server's words.
    void termBillErrorsKeepTheEntries() {
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(R"({"success":true,"has_record":false})"));
        rig.f.backend.on("POST", kBill, FakeReply::json(400, R"({"success":false,"message":"Already billed."})"));
        auto* bill = rig.open<TermBillScreen>();
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->generateButton()->isEnabled());
        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(bill->errorBanner()->isVisible());
        QCOMPARE(bill->errorBanner()->text(), u"Add at least one item with an amount."_s);
        QCOMPARE(rig.f.backend.requests("POST", kBill).size(), 0);
        QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        typeAmount(bill->rows().at(1)->amountField(), u"100"_s);
        QTest::mouseClick(bill->generateButton(), Qt::LeftButton);
        QTRY_COMPARE(bill->errorBanner()->text(), u"Already billed."_s);
        QCOMPARE(bill->rows().size(), 2);
        QCOMPARE(bill->rows().at(1)->amountField()->text(), u"100"_s);
        QCOMPARE(bill->picker()->selectedStudent()->id, 41);
        QVERIFY(bill->generateButton()->isEnabled());
    }

    // At most fifteen rows; one row has no remove button; removing the first makes the next the unlocked first.
    void termBillRows() {
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balanceWithRecord(12500)));
        auto* bill = rig.open<TermBillScreen>();
        QVERIFY(bill->rows().at(0)->removeButton()->isHidden());
        QCOMPARE(bill->rows().at(0)->title()->text(), u"Item 1 · Brought forward"_s);
        feeChooseStudent(bill->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(bill->rows().at(0)->isLocked());
        while (bill->addButton()->isEnabled()) {
            QTest::mouseClick(bill->addButton(), Qt::LeftButton);
        }
        QCOMPARE(bill->rows().size(), TermBillScreen::kMaxRows);
        QCOMPARE(bill->addButton()->text(), u"Maximum 15 items"_s);
        QCOMPARE(bill->rows().at(14)->title()->text(), u"Item 15"_s);
        QTest::mouseClick(bill->rows().at(0)->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(bill->rows().size(), 14);
        QCOMPARE(bill->rows().at(0)->title()->text(), u"Item 1 · Brought forward"_s);
        QVERIFY(!bill->rows().at(0)->isLocked());
        QVERIFY(bill->addButton()->isEnabled());
        QCOMPARE(bill->totalText()->text(), u"₦0.00"_s);
    }

    // A payment is sent with the status its balance gives, the date and time as chosen; the card reloads and
    // the form keeps its values.
    void paymentIsSentAsRecorded() {
        FeeRig rig;
        rig.f.backend.onSequence(
            "GET", kFeeBalanceA,
            {FakeReply::json(balanceWithRecord(50000, 50000)), FakeReply::json(balanceWithRecord(30000, 50000))});
        rig.f.backend.on("POST", kCreate,
                         FakeReply::json(R"({"success":true,"message":"Payment recorded.\nBalance: 30,000"})"));
        auto* form = rig.open<CreateFeeScreen>();
        QCOMPARE(form->dateField()->text(), u"03/10/2024"_s);
        QCOMPARE(form->timeField()->text(), u"09:05"_s);
        QTRY_VERIFY(form->recordButton()->isEnabled());
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Please select a student."_s);
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->termTotalText()->isVisible());
        QCOMPARE(form->currentBalanceText()->text(), u"₦50,000.00"_s);
        QCOMPARE(form->statusChip()->text(), u"Partially Paid"_s);
        typeAmount(form->amountField(), u"20000"_s);
        QTRY_COMPARE(form->methodSlot()->dropDown()->items(), (QStringList{u"—"_s, u"Cash"_s, u"Bank Transfer"_s}));
        feePick(form->methodSlot()->dropDown(), u"Cash"_s);
        typeInto(form->purposeField(), u"School Fees"_s);
        saveScreenshot(&rig.f.window, u"fees_create_fee"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("POST", kCreate).size(), 1);
        QCOMPARE(QByteArray::fromStdString(rig.sent(kCreate).dump()),
                 QByteArray(R"({"student_id":41,"term":"Second Term","session":"2024/2025","term_total":50000.0,)"
                            R"("amount_paid":20000.0,"payment_date":"2024-10-03","payment_time":"09:05:00",)"
                            R"("status":"Partially Paid","payment_method":"Cash","payment_purpose":"School Fees"})"));
        QTRY_COMPARE(rig.snack(), u"Payment recorded."_s);
        QTRY_COMPARE(form->currentBalanceText()->text(), u"₦30,000.00"_s);
        QCOMPARE(rig.f.backend.requests("GET", kFeeBalanceA).size(), 2);
        QCOMPARE(form->amountField()->text(), u"20000"_s);
        QCOMPARE(form->purposeField()->text(), u"School Fees"_s);
        QVERIFY(form->errorBanner()->isHidden());
    }

    // "Record payment" is disabled while the balance loads and after a failed read, whose message shows with a
    // retry in the card; a balance without a record is sent with term total 0 and "Overpaid".
    void paymentWaitsForTheBalance() {
        FeeRig rig;
        FakeReply held = FakeReply::json(balanceWithRecord(12500));
        held.held = true;
        rig.f.backend.on("GET", kFeeBalanceA, held);
        rig.f.backend.onSequence("GET", kFeeBalanceB,
                                 {FakeReply::json(503, R"({"message":"Ledger offline"})"),
                                  FakeReply::json(R"({"success":true,"has_record":false})")});
        rig.f.backend.on("POST", kCreate, FakeReply::ok());
        auto* form = rig.open<CreateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(form->balanceProgress()->isVisible());
        QVERIFY(!form->recordButton()->isEnabled());

        feePick(form->picker()->studentSlot()->dropDown(), u"Tobi Ade"_s);
        QTRY_VERIFY(form->balanceRetry()->isVisible());
        QCOMPARE(form->balanceRetry()->message(), u"Ledger offline"_s);
        QVERIFY(!form->recordButton()->isEnabled());
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.f.backend.heldCount(), 0);
        QTest::mouseClick(form->balanceRetry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(form->recordButton()->isEnabled());
        QCOMPARE(form->statusChip()->text(), u"No Record"_s);
        QCOMPARE(form->balance().state().student->id, 42);

        typeAmount(form->amountField(), u"1500"_s);
        QTRY_VERIFY(!form->methodSlot()->dropDown()->items().isEmpty());
        feePick(form->methodSlot()->dropDown(), u"Bank Transfer"_s);
        typeInto(form->purposeField(), u"PTA Levy"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("POST", kCreate).size(), 1);
        const Json body = rig.sent(kCreate);
        QCOMPARE(body["student_id"], 42);
        QCOMPARE(body["term_total"].get<double>(), 0.0);
        QCOMPARE(body["status"], "Overpaid");
        QTRY_COMPARE(rig.snack(), u"Payment recorded successfully."_s);
    }

    // A refused payment keeps the form and shows the server's words; "—" as the method is refused first.
    void paymentErrors() {
        FeeRig rig;
        rig.f.backend.on("GET", kFeeBalanceA, FakeReply::json(balanceWithRecord(100)));
        rig.f.backend.on("POST", kCreate, FakeReply::json(422, R"({"detail":"Amount too large."})"));
        auto* form = rig.open<CreateFeeScreen>();
        feeChooseStudent(form->picker(), u"Kemi Bello"_s);
        QTRY_VERIFY(form->recordButton()->isEnabled());
        typeAmount(form->amountField(), u"100"_s);
        typeInto(form->purposeField(), u"Fees"_s);
        QTRY_VERIFY(!form->methodSlot()->dropDown()->items().isEmpty());
        feePick(form->methodSlot()->dropDown(), u"—"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Please select a payment method."_s);
        feePick(form->methodSlot()->dropDown(), u"Cash"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorBanner()->text(), u"Amount too large."_s);
        QCOMPARE(form->amountField()->text(), u"100"_s);
        QCOMPARE(rig.sent(kCreate)["status"], "Paid");
        QVERIFY(form->recordButton()->isEnabled());
    }

    // No session set: the pane says so and its "Try again" reads the settings again.
    void missingSessionPane() {
        FeeRig rig;
        rig.f.backend.on("GET", u"/results/admin/settings/all"_s,
                         FakeReply::json(R"({"success":true,"settings":{"current_term":"First Term"}})"));
        auto* bill = rig.open<TermBillScreen>();
        auto* pages = bill->findChild<AsyncPager*>();
        QTRY_COMPARE(pages->page(), AsyncPager::Page::Failure);
        auto* pane = qobject_cast<EmptyState*>(pages->pageWidget(AsyncPager::Page::Failure));
        QVERIFY(pane);
        QVERIFY(pane->title() == kFeeNoSession || pane->message() == kFeeNoSession);
    }
};

QTEST_MAIN(TstFeeScreens)
#include "tst_fee_screens.moc"
