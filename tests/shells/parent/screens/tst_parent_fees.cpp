// The parent fees destination: the pay action's checks and the amount field, the fill from the balance, the
// online payment as the pay tab drives and shows it (against the fake backend, the recording URL launcher, the
// test clock and a lifecycle the test drives), the balance and history tabs, and the Pay segment's spinner.

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/segmented_button.h"
#include "shells/parent/data/fee_pay_rules.h"
#include "shells/parent/screens/fees/parent_fees_balance_screen.h"
#include "shells/parent/screens/fees/parent_fees_history_screen.h"
#include "shells/parent/screens/fees/parent_fees_pay_screen.h"
#include "shells/parent/screens/fees/parent_fees_screen.h"
#include "shells/parent/screens/fees/pay_summary_sheet.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "shells/parent/widgets/parent_ui.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets the data tables hold optional amounts. It has to stand outside the namespaces, as it
// specializes a Qt template.
Q_DECLARE_METATYPE(std::optional<double>)

namespace zorvi::test {

namespace {

const QString kBalance5 = u"/admin/fee/balance/5"_s;
const QString kHistory5 = u"/admin/fee/student/5"_s;
const QString kSettings = u"/results/admin/settings/all"_s;
const QString kInit = u"/admin/fee/paystack/init"_s;
// Ends in the reference that scriptPayment's checkout reply hands out; the two have to be changed
// together.
const QString kStatus = u"/admin/fee/paystack/status/ref-1"_s;

FakeReply statusReply(const char* status, const char* reason = nullptr) {
    Json data{{"status", status}};
    // Without a reason the key is left out, which is how the tests bring about the fallback text
    // of a failed payment.
    if (reason) {
        data["failed_reason"] = reason;
    }
    return jsonReply(Json{{"success", true}, {"data", data}});
}

// The backend of a payment: a balance of 15000 for child 5, the school's term, a checkout for ref-1, and the
// payment pending until the test says otherwise.
void scriptPayment(FakeBackend& backend) {
    // These are starting replies: a test scripts a path again afterwards to replace a single one,
    // for instance to turn the pending status into a completed one.
    backend.on("GET", kBalance5, balanceReply(15000));
    backend.on("GET", kSettings,
               jsonReply(Json{{"success", true},
                              {"settings", {{"current_term", "Second Term"}, {"current_session", "2025/2026"}}}}));
    // The reply is fixed, so amount_naira is 5000 whatever amount the request carried.
    // startPayment pays exactly that, which keeps the messages consistent.
    backend.on("POST", kInit,
               jsonReply(Json{{"success", true},
                              {"reference", "ref-1"},
                              {"authorization_url", "https://checkout.test/ref-1"},
                              {"amount_naira", 5000}}));
    backend.on("GET", kStatus, statusReply("pending"));
}

// Waits for a dialog over the window and gives the first, or null when none opens in time or it is
// of another type. Callers must check the result, because a wait that fails in here does not end
// their test.
PaySummarySheet* openSheet(QWidget& window) {
    QList<QDialog*> open;
    // On failure the macro executes a plain return, which a function with a return value does not
    // allow; the lambda takes that return, and the code goes on with the list still empty.
    [&] { QTRY_VERIFY(!(open = ModalOverlay::openDialogs(&window)).isEmpty()); }();
    return open.isEmpty() ? nullptr : qobject_cast<PaySummarySheet*>(open.first());
}

// Gathers the shown, non-empty label texts into one string, so a test can look for a part without
// knowing which label holds it and can print the whole on failure.
QString labelTexts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts.join(u" | "_s);
}

QString snackText(ParentScreenRig& rig) {
    return rig.f.snacks->currentText();
}

// Types the amount and asks to pay: the sheet, if the checks let it open.
void payAmount(ParentFeesPayScreen* pay, const QString& amount) {
    // The field is usually already filled from the balance, so it is emptied first; otherwise the
    // typed digits would meet the old ones. Each typed character is an edit of its own, unlike a
    // setText, which counts as one.
    pay->amountField()->setText(QString());
    typeInto(pay->amountField(), amount);
    QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
}

// The amount of 5000 confirmed for "PTA Levy": the checkout page opens and the first status check is answered.
void startPayment(ParentScreenRig& rig, ParentFeesPayScreen* pay) {
    // The fill has to be over before anything is typed, or a balance arriving later could
    // overwrite the 5000. A failed check in this helper returns only from the helper, not from the
    // test that called it.
    QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
    // The term has to be loaded as well, since a payment started without it is sent with neither
    // term nor session.
    QTRY_VERIFY(rig.container().read(parentTermSessionProvider).hasValue());
    payAmount(pay, u"5000"_s);
    PaySummarySheet* sheet = openSheet(rig.f.window);
    QVERIFY(sheet);
    pick(sheet->purposePicker(), u"PTA Levy"_s);
    QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
    QTRY_COMPARE(rig.launcher->opened.size(), 1);
    // The clock has not been moved, so this first status check belongs to the start itself and not
    // to the later polling.
    QTRY_COMPARE(rig.count("GET", kStatus), 1);
    // Waiting for the answer means that the next advance of the clock meets a flow with no check
    // under way, so a caller can script a new status for the following one.
    QTRY_VERIFY(!rig.controller()->isStatusInFlight());
    QCOMPARE(rig.phase(), PayFlowPhase::AwaitingConfirmation);
}

}  // namespace

// Each slot that shows a screen has its own rig, and with it its own backend script, clock,
// launcher and payment flow. Time in the flow passes only when a test advances the clock, so
// request counts stay exact however slowly the test runs.
class TstParentFees : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The checks in their order: a number above 0, at least ₦100.00, not above an outstanding balance.
    void payAmountChecks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("balance");
        QTest::addColumn<std::optional<double>>("accepted");
        QTest::addColumn<QString>("problem");
        const std::optional<double> none;
        QTest::newRow("the whole balance")
            << u"15000"_s << std::optional(15000.0) << std::optional(15000.0) << QString();
        QTest::newRow("a kobo more than owed")
            << u"15000.01"_s << std::optional(15000.0) << none << u"That is more than the outstanding ₦15,000.00."_s;
        // The comparison with the balance is made in whole kobo: 15000.004 rounds to 15000.00 and
        // is let through. The accepted amount is still the number as typed, not the rounded one.
        QTest::newRow("less than half a kobo more")
            << u"15000.004"_s << std::optional(15000.0) << std::optional(15000.004) << QString();
        QTest::newRow("below the minimum")
            << u"99.99"_s << std::optional(15000.0) << none << u"The minimum payment is ₦100.00."_s;
        QTest::newRow("empty") << QString() << std::optional(15000.0) << none << u"Enter a valid amount."_s;
        // With no balance known the first check still applies, so an empty field is refused before
        // any limit is looked at.
        QTest::newRow("blank") << u"  "_s << none << none << u"Enter a valid amount."_s;
        QTest::newRow("zero") << u"0"_s << std::optional(15000.0) << none << u"Enter a valid amount."_s;
        QTest::newRow("a point alone") << u"."_s << none << none << u"Enter a valid amount."_s;
        // The text "inf" can be read as a floating point number, so being a number above 0 is not
        // enough; it has to be finite too.
        QTest::newRow("not finite") << u"inf"_s << none << none << u"Enter a valid amount."_s;
        QTest::newRow("no balance: any amount from 100") << u"100"_s << none << std::optional(100.0) << QString();
        // With nothing owed there is no upper limit, otherwise a balance of 0 would refuse every
        // payment.
        QTest::newRow("paid up: an extra payment")
            << u"250000"_s << std::optional(0.0) << std::optional(250000.0) << QString();
        QTest::newRow("in credit: an extra payment")
            << u"100"_s << std::optional(-2500.0) << std::optional(100.0) << QString();
        QTest::newRow("blanks around") << u" 120.5 "_s << std::optional(15000.0) << std::optional(120.5) << QString();
        // 0.0049999 rounds to 0.00, so this child counts as paid up and the 100 is not held
        // against the balance.
        QTest::newRow("less than half a kobo owed: an extra payment")
            << u"100"_s << std::optional(0.0049999) << std::optional(100.0) << QString();
    }
    void payAmountChecks() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, balance);
        QFETCH(std::optional<double>, accepted);
        QFETCH(QString, problem);
        // In every row the result has either an amount and no problem, or a problem and no amount.
        const PayAmountCheck check = checkPayAmount(text, balance);
        QCOMPARE(check.amount, accepted);
        QCOMPARE(check.problem, problem);
    }

    // What is typed into the amount keeps only its leading match after each edit; a refusal names its reason in
    // the snack bar, opens no sheet and sends the focus to the amount.
    void amountField_data() {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("typed: two decimals at most")
            << false << u"12.345"_s << u"12.34"_s << u"The minimum payment is ₦100.00."_s;
        // An empty message marks a row whose amount passes: 150 lies between the minimum of 100
        // and the balance of 15000, so the sheet opens.
        QTest::newRow("typed: a letter after the digits") << false << u"150a"_s << u"150"_s << QString();
        // The edits run one by one: "1.2." is cut back to "1.2", and the 3 that follows makes
        // "1.23". As one paste the same text would end at "1.2".
        QTest::newRow("typed: a second point is dropped")
            << false << u"1.2.3"_s << u"1.23"_s << u"The minimum payment is ₦100.00."_s;
        QTest::newRow("typed: over the balance")
            << false << u"15000.01"_s << u"15000.01"_s << u"That is more than the outstanding ₦15,000.00."_s;
        QTest::newRow("pasted: the leading match only")
            << true << u"12.3456abc"_s << u"12.34"_s << u"The minimum payment is ₦100.00."_s;
        // The match has to begin at the first character, so a leading letter loses the digits
        // behind it when all arrives in one edit.
        QTest::newRow("pasted: a letter first keeps nothing")
            << true << u"x500"_s << QString() << u"Enter a valid amount."_s;
    }
    void amountField() {
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, message);
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        auto* pay = rig.show<ParentFeesPayScreen>();
        // Keyboard focus exists only in an active window, so without this the focus check for a
        // refused amount could not succeed.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
        if (pasted) {
            pay->amountField()->setText(text);
            QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        } else {
            payAmount(pay, text);
        }
        QCOMPARE(pay->amountField()->text(), kept);
        if (message.isEmpty()) {
            PaySummarySheet* sheet = openSheet(rig.f.window);
            QVERIFY(sheet);
            // Closes the sheet without confirming, which is also why no payment request may be
            // found at the end.
            sheet->reject();
        } else {
            QCOMPARE(snackText(rig), message);
            QVERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());
            // The focus may move a little after the refusal, hence the wait. It lands on the inner
            // line edit and not on the field widget around it.
            QTRY_COMPARE(QApplication::focusWidget(), pay->amountField()->lineEdit());
        }
        QCOMPARE(rig.count("POST", kInit), 0);
    }

    // The banners and the amount follow the balance: filled once per child and load, left alone by a reload
    // of the same child, filled again by a refresh and for another child.
    void prefillAndBanners_data() {
        QTest::addColumn<FakeReply>("balance");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<bool>("outstanding");
        QTest::addColumn<bool>("paid");
        QTest::newRow("owed") << balanceReply(15000) << u"15000.00"_s << true << false;
        // The field is filled with two decimals and no thousands separators, so 1234.5 becomes
        // "1234.50".
        QTest::newRow("owed, with kobo") << balanceReply(1234.5) << u"1234.50"_s << true << false;
        QTest::newRow("paid up") << balanceReply(0) << QString() << false << true;
        QTest::newRow("in credit") << balanceReply(-2500) << QString() << false << true;
        // The banners round the balance to the kobo as the field and the money text do.
        QTest::newRow("less than half a kobo") << balanceReply(0.0049999) << QString() << false << true;
        QTest::newRow("0.0049") << balanceReply(0.0049) << QString() << false << true;
        QTest::newRow("-0.0049") << balanceReply(-0.0049) << QString() << false << true;
        // The limit between owing and not owing: 0.005 rounds up to 0.01 and is owed, while 0.0049
        // above rounds to 0.00 and counts as paid.
        QTest::newRow("half a kobo") << balanceReply(0.005) << u"0.01"_s << true << false;
        QTest::newRow("a kobo") << balanceReply(0.01) << u"0.01"_s << true << false;
        // Without a bill neither banner is shown, though the amount is still filled from the
        // balance that came along.
        QTest::newRow("no bill") << balanceReply(15000, "", "", false) << u"15000.00"_s << false << false;
        QTest::newRow("failed") << FakeReply::json(500, "{}") << QString() << false << false;
    }
    void prefillAndBanners() {
        QFETCH(FakeReply, balance);
        QFETCH(QString, filled);
        QFETCH(bool, outstanding);
        QFETCH(bool, paid);
        ParentScreenRig rig;
        rig.f.backend.on("GET", kBalance5, balance);
        rig.f.backend.on("GET", u"/admin/fee/balance/6"_s, balanceReply(700));
        auto* pay = rig.show<ParentFeesPayScreen>();
        // Loading ends on failure too, so the same wait serves the row with the 500 reply.
        QTRY_VERIFY(!rig.container().read(childFeeBalanceProvider(5)).isLoading());
        QCOMPARE(pay->amountField()->text(), filled);
        QCOMPARE(pay->outstandingBanner()->isVisibleTo(pay), outstanding);
        QCOMPARE(pay->paidBanner()->isVisibleTo(pay), paid);
        // The expected text is built from the filled amount and not from the raw balance, which
        // ties the banner to the field: for 0.005 both have to say 0.01.
        if (outstanding) {
            QCOMPARE(pay->outstandingBanner()->findChild<QLabel*>(u"outstandingAmount"_s)->text(),
                     formatNaira(filled.toDouble()));
        }

        pay->amountField()->setText(u"300"_s);
        // Makes the provider load again without going through the screen's refresh; the second
        // request proves that a reload took place, and the 300 must outlast it.
        rig.container().invalidate(childFeeBalanceProvider(5));
        QTRY_VERIFY(!rig.container().read(childFeeBalanceProvider(5)).isLoading());
        QCOMPARE(rig.count("GET", kBalance5), 2);
        QCOMPARE(pay->amountField()->text(), u"300"_s);

        QCoro::waitFor(pay->refresh());
        QCOMPARE(rig.count("GET", kBalance5), 3);
        // A refresh fills the field anew, which for a child who owes nothing means emptying it. A
        // failed one has no balance to fill from, so the 300 stays.
        QCOMPARE(pay->amountField()->text(), balance.status == 500 ? u"300"_s : filled);

        rig.selectChild(6);
        QTRY_COMPARE(pay->amountField()->text(), u"700.00"_s);
    }

    // A balance with a half kobo fills the field as the money text rounds it; that very amount is accepted and
    // sent, and a kobo more is refused naming the same outstanding amount.
    void halfKoboBalanceIsPaidInFull_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("koboMore");
        QTest::addColumn<QString>("outstanding");
        // Decimal halves such as 1000.185 have no exact binary form and may be stored slightly
        // below the half. The field and the money text have to round them up alike all the same,
        // or the filled amount and the limit would drift apart.
        QTest::newRow("1000.185") << 1000.185 << u"1000.19"_s << u"1000.20"_s << u"₦1,000.19"_s;
        QTest::newRow("1000.435") << 1000.435 << u"1000.44"_s << u"1000.45"_s << u"₦1,000.44"_s;
        QTest::newRow("15000.005") << 15000.005 << u"15000.01"_s << u"15000.02"_s << u"₦15,000.01"_s;
    }
    void halfKoboBalanceIsPaidInFull() {
        QFETCH(double, balance);
        QFETCH(QString, filled);
        QFETCH(QString, koboMore);
        QFETCH(QString, outstanding);
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        rig.f.backend.on("GET", kBalance5, balanceReply(balance));
        auto* pay = rig.show<ParentFeesPayScreen>();
        // The filled 1000.19 is larger than the raw 1000.185, so a check against the unrounded
        // balance could refuse the very amount the field offers.
        QTRY_COMPARE(pay->amountField()->text(), filled);
        QTRY_VERIFY(rig.container().read(parentTermSessionProvider).hasValue());

        // As filled: the confirmation opens.
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        PaySummarySheet* sheet = openSheet(rig.f.window);
        // A missing sheet means the amount was refused, so the failure prints the snack bar's
        // reason.
        QVERIFY2(sheet, qPrintable(snackText(rig)));
        sheet->reject();
        QTRY_VERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());

        // One kobo over the rounded balance: 1000.20 against 1000.19 is refused, and the message
        // names the rounded figure.
        payAmount(pay, koboMore);
        QCOMPARE(snackText(rig), u"That is more than the outstanding "_s + outstanding + u"."_s);
        QVERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());

        payAmount(pay, filled);
        sheet = openSheet(rig.f.window);
        QVERIFY2(sheet, qPrintable(snackText(rig)));
        QVERIFY2(labelTexts(sheet).contains(outstanding), qPrintable(labelTexts(sheet)));
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.count("POST", kInit), 1);
        const QByteArray body = rig.f.backend.requests("POST", kInit).first().body;
        // The trailing comma ends the number, so an unrounded 1000.185 or longer digits such as
        // 1000.191 would not match. None of the filled amounts ends in a zero, which is why the
        // field's text and the JSON number are written alike.
        const QByteArray sent = QByteArray(R"({"student_id":5,"amount":)") + filled.toLatin1() + ',';
        QVERIFY2(body.startsWith(sent), body.constData());
    }

    // Another child with the Pay tab open: the field empties at once and stays empty while that child's balance
    // loads and when it fails, so Pay sends nothing; the first child again fills it from that child's balance.
    void switchingChildLeavesNoAmountOfTheOther() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        FakeReply failing = FakeReply::json(500, R"({"message":"Fees are being updated."})");
        // A held reply stays back until releaseHeld(), which keeps the second child's balance
        // loading for as long as the checks need.
        failing.held = true;
        rig.f.backend.on("GET", u"/admin/fee/balance/6"_s, failing);
        auto* pay = rig.show<ParentFeesPayScreen>();
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);

        rig.selectChild(6);
        // One held reply shows that the request has reached the backend, so what follows is tested
        // while the balance is loading.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(pay->amountField()->text(), QString());
        QVERIFY(!pay->outstandingBanner()->isVisibleTo(pay));
        rig.f.backend.releaseHeld();
        QTRY_VERIFY(rig.container().read(childFeeBalanceProvider(6)).hasError());
        // Repeated after the failure, because the error must not bring back the first child's
        // 15000.00 either.
        QCOMPARE(pay->amountField()->text(), QString());

        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        QCOMPARE(snackText(rig), u"Enter a valid amount."_s);
        QVERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());
        // Gives a request queued by the click the chance to go out; without this the zero on the
        // next line would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(rig.count("POST", kInit), 0);
        QCOMPARE(rig.phase(), PayFlowPhase::Idle);

        rig.selectChild(5);
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
    }

    // Dismissing the confirmation sends nothing and leaves the flow idle.
    void dismissedSheetSendsNothing() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        auto* pay = rig.show<ParentFeesPayScreen>();
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        PaySummarySheet* sheet = openSheet(rig.f.window);
        QVERIFY(sheet);
        QCOMPARE(sheet->purpose(), u"School Fees"_s);
        // The picker offers the whole list in its order, and the preselected purpose is the first
        // entry.
        QCOMPARE(sheet->purposePicker()->items(), paymentPurposes());
        QCOMPARE(paymentPurposes(),
                 QStringList({u"School Fees"_s, u"PTA Levy"_s, u"ICT Fee"_s, u"Library Fee"_s, u"Sports Fee"_s,
                              u"Science Lab Fee"_s, u"Excursion Fee"_s, u"Other"_s}));
        const QString summary = labelTexts(sheet);
        // Child, class, amount and method are looked for as parts of the joined label texts, so
        // the layout of the sheet may change without breaking the test.
        for (const QString& part : {u"Confirm payment"_s, u"Chidi Eze"_s, u"JSS 1A"_s, u"₦15,000.00"_s,
                                    u"Online (Paystack)"_s, u"Recorded automatically once Paystack confirms"_s}) {
            QVERIFY2(summary.contains(part), qPrintable(summary));
        }
        saveScreenshot(&rig.f.window, u"parent_fees_pay_sheet"_s);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());
        // Lets anything the dismissal may have queued run before the request count and the phase
        // are read.
        QCoreApplication::processEvents();
        QCOMPARE(rig.count("POST", kInit), 0);
        QCOMPARE(rig.phase(), PayFlowPhase::Idle);
        QVERIFY(rig.launcher->opened.isEmpty());
    }

    // A payment from the confirmation to its completion, in the shell: the request, the browser, the tab's
    // controls and status in each phase, the spinner of "Pay" on every tab and after leaving the destination,
    // and after completion the reloaded balance and history, the refilled field and "Done".
    void paymentToCompletion() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        // The history tab is opened later on the way, so it needs a reply of its own; an empty
        // list is enough.
        rig.f.backend.on("GET", kHistory5, jsonReply(Json{{"success", true}, {"records", Json::array()}}));
        auto* shell = rig.show<ParentShellScaffold>();
        shell->select(u"fees"_s);
        auto* fees = qobject_cast<ParentFeesScreen*>(shell->body());
        QVERIFY(fees);
        QCOMPARE(fees->currentTab(), ParentFeesScreen::Tab::Balance);
        fees->open(ParentFeesScreen::Tab::Pay);
        // The tab is built when it is opened, so its pointer can be taken only after open().
        auto* pay = qobject_cast<ParentFeesPayScreen*>(fees->tab());
        QVERIFY(pay);
        QVERIFY(!pay->statusBox()->isVisibleTo(pay));
        QCOMPARE(pay->actionButton()->text(), u"Pay with Paystack"_s);
        saveScreenshot(&rig.f.window, u"parent_fees_pay_idle"_s);

        startPayment(rig, pay);
        const QList<RecordedRequest> inits = rig.f.backend.requests("POST", kInit);
        QCOMPARE(inits.size(), 1);
        // The body is compared as a whole: the keys in this order, the amount as a floating point
        // number (5000.0), and the term and session from the school's settings.
        QCOMPARE(inits.first().body,
                 QByteArray(R"({"student_id":5,"amount":5000.0,"payment_purpose":"PTA Levy","term":"Second Term",)"
                            R"("session":"2025/2026"})"));
        QCOMPARE(rig.launcher->opened.first(), QUrl(u"https://checkout.test/ref-1"_s));
        QCOMPARE(pay->actionButton()->text(), u"Processing…"_s);
        // While the flow waits for confirmation both the button and the amount are locked, so no
        // second payment can be started from this tab.
        QVERIFY(!pay->actionButton()->isEnabled());
        QVERIFY(pay->actionButton()->isBusy());
        QVERIFY(!pay->amountField()->isEnabled());
        QVERIFY(!pay->startOverButton()->isVisibleTo(pay));
        QCOMPARE(pay->statusBox()->text(),
                 u"Complete the payment in the browser. When you return here, the balance refreshes automatically."_s);
        // Segments are counted from 0, so 2 is the Pay segment. The spinner is on the tab bar,
        // which stays visible while another tab is open.
        QVERIFY(fees->tabBar()->isSegmentBusy(2));
        saveScreenshot(&rig.f.window, u"parent_fees_pay_awaiting"_s);

        fees->open(ParentFeesScreen::Tab::Balance);
        QVERIFY(fees->tabBar()->isSegmentBusy(2));
        fees->open(ParentFeesScreen::Tab::History);
        QVERIFY(fees->tabBar()->isSegmentBusy(2));
        saveScreenshot(&rig.f.window, u"parent_fees_history_while_paying"_s);

        // The flow outlives the destination: back on "fees" it still waits, with its spinner.
        shell->select(u"home"_s);
        shell->select(u"fees"_s);
        // The destination and its tab are looked up again, because the earlier pointers belong to
        // the body that was shown before leaving for "home".
        fees = qobject_cast<ParentFeesScreen*>(shell->body());
        QVERIFY(fees->tabBar()->isSegmentBusy(2));
        fees->open(ParentFeesScreen::Tab::Pay);
        pay = qobject_cast<ParentFeesPayScreen*>(fees->tab());
        QVERIFY(pay->statusBox()->isVisibleTo(pay));
        QCOMPARE(pay->actionButton()->text(), u"Processing…"_s);

        // Both replies are changed before the clock moves, as the completion reloads the balance
        // at once: 15000 less the 5000 paid leaves 10000.
        rig.f.backend.on("GET", kBalance5, balanceReply(10000));
        rig.f.backend.on("GET", kStatus, statusReply("completed"));
        // The history was already asked for when its tab was open, so the later check counts from
        // here and not from zero.
        const int histories = rig.count("GET", kHistory5);
        // Three seconds are enough for the next status check, which now finds the payment
        // completed.
        rig.f.clock->advance(3s);
        QTRY_COMPARE(rig.phase(), PayFlowPhase::Completed);
        QCOMPARE(pay->statusBox()->text(), u"Payment of ₦5,000.00 received. Your balance has been updated."_s);
        QCOMPARE(pay->statusBox()->kind(), Banner::Kind::Success);
        QCOMPARE(pay->actionButton()->text(), u"Done"_s);
        QVERIFY(pay->actionButton()->isEnabled());
        QVERIFY(pay->amountField()->isEnabled());
        QVERIFY(!fees->tabBar()->isSegmentBusy(2));
        QTRY_COMPARE(pay->amountField()->text(), u"10000.00"_s);
        // The first load and the reload after the payment; leaving the destination and coming back
        // added no request.
        QCOMPARE(rig.count("GET", kBalance5), 2);
        // The completion makes the kept history out of date: at this read it is loading, and
        // exactly one more request follows.
        QVERIFY(rig.container().read(childFeeHistoryProvider(5)).isLoading());
        QTRY_COMPARE(rig.count("GET", kHistory5), histories + 1);
        QTRY_VERIFY(!rig.container().read(childFeeHistoryProvider(5)).isLoading());
        saveScreenshot(&rig.f.window, u"parent_fees_pay_completed"_s);

        // Puts another amount in the field, so that the 10000.00 after "Done" can only come from a
        // new fill.
        pay->amountField()->setText(u"400"_s);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        QCOMPARE(rig.phase(), PayFlowPhase::Idle);
        QVERIFY(!pay->statusBox()->isVisibleTo(pay));
        QCOMPARE(pay->amountField()->text(), u"10000.00"_s);
        QCOMPARE(pay->actionButton()->text(), u"Pay with Paystack"_s);
    }

    // Without a school term loaded, the payment goes without term and session.
    void noTermWithoutSettings() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        rig.f.backend.on("GET", kSettings, FakeReply::json(500, "{}"));
        auto* pay = rig.show<ParentFeesPayScreen>();
        // Waits for the error itself, so that the missing term in the body is due to the failed
        // settings and not to a reply still on its way.
        QTRY_VERIFY(rig.container().read(parentTermSessionProvider).hasError());
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        PaySummarySheet* sheet = openSheet(rig.f.window);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.count("POST", kInit), 1);
        // The whole body is compared, so a term or session sent as null or as an empty text would
        // fail here as well.
        QCOMPARE(rig.f.backend.requests("POST", kInit).first().body,
                 QByteArray(R"({"student_id":5,"amount":15000.0,"payment_purpose":"School Fees"})"));
    }

    // A refused payment shows its reason, or the fallback, and "Try again" returns to idle.
    void failedPayment_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a reason") << u"Card declined"_s << u"Card declined"_s;
        QTest::newRow("without") << QString() << u"Paystack reported the payment as failed."_s;
    }
    void failedPayment() {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        auto* pay = rig.show<ParentFeesPayScreen>();
        startPayment(rig, pay);
        // Kept in a variable because statusReply takes a plain pointer, which must stay valid
        // until the reply has been built.
        const QByteArray reasonText = reason.toUtf8();
        rig.f.backend.on("GET", kStatus, statusReply("failed", reason.isEmpty() ? nullptr : reasonText.constData()));
        // Moves on to the next status check, the first to see the failed status.
        rig.f.clock->advance(3s);
        QTRY_COMPARE(rig.phase(), PayFlowPhase::Failed);
        QCOMPARE(pay->statusBox()->text(), shown);
        QCOMPARE(pay->statusBox()->kind(), Banner::Kind::Error);
        QCOMPARE(pay->actionButton()->text(), u"Try again"_s);
        QVERIFY(pay->amountField()->isEnabled());
        saveScreenshot(&rig.f.window, u"parent_fees_pay_failed"_s);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        QCOMPARE(rig.phase(), PayFlowPhase::Idle);
        // Going back to idle fills the field from the balance again, in place of the 5000 that was
        // tried.
        QCOMPARE(pay->amountField()->text(), u"15000.00"_s);
    }

    // No start: the backend's message in the status box; an empty one gives the fallback, never an empty box.
    void startRefused_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("detail") << QByteArray(R"({"detail":"Online payments are closed."})")
                                << u"Online payments are closed."_s;
        QTest::newRow("empty message") << QByteArray(R"({"message":""})") << u"Payment failed."_s;
        QTest::newRow("empty error") << QByteArray(R"({"error":""})") << u"Payment failed."_s;
        // A message of blanks alone is treated like an empty one, so the box does not come up
        // looking empty.
        QTest::newRow("blank message") << QByteArray(R"({"message":"  "})") << u"Payment failed."_s;
    }
    void startRefused() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        // The refusal comes before there is any reference, so the flow fails without opening the
        // browser or checking a status.
        rig.f.backend.on("POST", kInit, FakeReply::json(400, reply));
        auto* pay = rig.show<ParentFeesPayScreen>();
        QTRY_COMPARE(pay->amountField()->text(), u"15000.00"_s);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        PaySummarySheet* sheet = openSheet(rig.f.window);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.phase(), PayFlowPhase::Failed);
        QCOMPARE(pay->statusBox()->text(), shown);
        QCOMPARE(pay->statusBox()->kind(), Banner::Kind::Error);
        QVERIFY(pay->statusBox()->isVisibleTo(pay));
        QVERIFY(rig.launcher->opened.isEmpty());
    }

    // Pending past the window: the time-out's message, "Check again" (a new window with a check at once) and
    // "Start over".
    void timeOut() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        auto* pay = rig.show<ParentFeesPayScreen>();
        startPayment(rig, pay);
        // The long step sets off one more check, still pending. Its answer is awaited before the
        // next 3 seconds pass, 124 in all, after which the flow has given up.
        rig.f.clock->advance(121s);
        QTRY_VERIFY(!rig.controller()->isStatusInFlight());
        rig.f.clock->advance(3s);
        QTRY_COMPARE(rig.phase(), PayFlowPhase::TimedOut);
        // Compared with the controller's own constant, so the wording is kept in one place.
        QCOMPARE(pay->statusBox()->text(), FeeController::kNotConfirmed.toString());
        QCOMPARE(pay->statusBox()->kind(), Banner::Kind::Warning);
        QCOMPARE(pay->actionButton()->text(), u"Check again"_s);
        QVERIFY(pay->startOverButton()->isVisibleTo(pay));
        // The longest status text, shown whole (the box grows to its lines).
        QTRY_VERIFY2(textsCutWithoutEllipsis(&rig.f.window).isEmpty(),
                     qPrintable(textsCutWithoutEllipsis(&rig.f.window).join(u'\n')));
        saveScreenshot(&rig.f.window, u"parent_fees_pay_timed_out"_s);

        // The number of checks made so far is not fixed here; only the one added by "Check again"
        // matters.
        const int asked = rig.count("GET", kStatus);
        QTest::mouseClick(pay->actionButton(), Qt::LeftButton);
        QCOMPARE(rig.phase(), PayFlowPhase::AwaitingConfirmation);
        // The clock has not moved since the click, so this check comes from the button and not
        // from the polling.
        QTRY_COMPARE(rig.count("GET", kStatus), asked + 1);
        QVERIFY(!pay->startOverButton()->isVisibleTo(pay));

        // The same two steps time out again, which shows that "Check again" started a full new
        // window and a flow that can end the same way.
        rig.f.clock->advance(121s);
        QTRY_VERIFY(!rig.controller()->isStatusInFlight());
        rig.f.clock->advance(3s);
        QTRY_COMPARE(rig.phase(), PayFlowPhase::TimedOut);
        // The 200 must give way to the balance, as "Start over" fills the field like the other
        // ways back to idle.
        pay->amountField()->setText(u"200"_s);
        QTest::mouseClick(pay->startOverButton(), Qt::LeftButton);
        QCOMPARE(rig.phase(), PayFlowPhase::Idle);
        QCOMPARE(pay->amountField()->text(), u"15000.00"_s);
    }

    // Back in the application while the pay tab is shown: one status request at once; after the tab is gone,
    // none.
    void resumeChecksAtOnce() {
        ParentScreenRig rig;
        scriptPayment(rig.f.backend);
        auto* fees = rig.show<ParentFeesScreen>();
        fees->open(ParentFeesScreen::Tab::Pay);
        auto* pay = qobject_cast<ParentFeesPayScreen*>(fees->tab());
        startPayment(rig, pay);
        rig.lifecycle->hide();
        rig.lifecycle->deactivate();
        // Leaving the application asks for nothing by itself; the one request is still the one
        // from the start.
        QCOMPARE(rig.count("GET", kStatus), 1);
        rig.lifecycle->resume();
        QTRY_COMPARE(rig.count("GET", kStatus), 2);
        QTRY_VERIFY(!rig.controller()->isStatusInFlight());
        QCoreApplication::processEvents();
        // Still two after the queued events have run, so the return causes a single check even
        // though the application was both hidden and deactivated. The clock stands still
        // throughout, which rules out the polling as a source.
        QCOMPARE(rig.count("GET", kStatus), 2);

        fees->open(ParentFeesScreen::Tab::Balance);
        // Widgets released with deleteLater are removed only by a deferred delete event, which
        // processEvents() alone need not deliver here. This makes sure that the old pay tab is
        // gone before the next resume.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rig.lifecycle->hide();
        rig.lifecycle->resume();
        QCoreApplication::processEvents();
        QVERIFY(!rig.controller()->isStatusInFlight());
        QCOMPARE(rig.count("GET", kStatus), 2);
    }

    // The balance tab: paid up with a credit, owed, and no bill (whose empty term and session leave two blanks).
    void balanceTab_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // A negative balance is shown as nothing owed, ₦0.00, and its size appears only in the
        // credit line: -2500 gives a credit of ₦2,500.00.
        QTest::newRow("in credit")
            << balanceReply(-2500) << u"Fees fully paid"_s
            << QStringList{u"BALANCE"_s,    u"₦0.00"_s,       u"First Term · 2025/2026"_s,
                           u"Expected"_s,   u"₦25,000.00"_s,  u"Paid so far"_s,
                           u"₦10,000.00"_s, u"Outstanding"_s, u"You have a credit of ₦2,500.00 on this account."_s}
            << QStringList{u"Open the Pay tab"_s};
        // With an empty session the term stands alone, so the dot that joins the two must be
        // missing as well.
        QTest::newRow("owed") << balanceReply(15000, "First Term", "") << u"Fees outstanding"_s
                              << QStringList{u"₦15,000.00"_s, u"First Term"_s,
                                             u"Open the Pay tab to make a payment. Payments are processed "
                                             u"securely by Paystack."_s}
                              << QStringList{u"credit"_s, u" · "_s};
        // A residue under half a kobo either way is nothing owed and no credit, as the Pay tab has it.
        QTest::newRow("under half a kobo owed")
            << balanceReply(0.0049) << u"Fees fully paid"_s << QStringList{u"₦0.00"_s}
            << QStringList{u"Fees outstanding"_s, u"Open the Pay tab"_s, u"credit"_s};
        QTest::newRow("under half a kobo in credit")
            << balanceReply(-0.0049) << u"Fees fully paid"_s << QStringList{u"₦0.00"_s}
            << QStringList{u"Fees outstanding"_s, u"Open the Pay tab"_s, u"credit"_s};
        // From 0.005 on the amount rounds to a kobo and is owed, so the title and the hint towards
        // the Pay tab both change.
        QTest::newRow("half a kobo owed")
            << balanceReply(0.005) << u"Fees outstanding"_s << QStringList{u"₦0.01"_s, u"Open the Pay tab"_s}
            << QStringList{u"Fees fully paid"_s};
        // An empty title means that none is looked for. The word "Fees" must not appear either,
        // which covers both titles, paid and outstanding.
        QTest::newRow("no bill, no term")
            << balanceReply(0, "", "", false) << QString() << QStringList{u"No fee bill has been generated for  yet."_s}
            << QStringList{u"BALANCE"_s, u"Fees"_s};
        QTest::newRow("no bill") << balanceReply(0, "Second Term", "2025/2026", false) << QString()
                                 << QStringList{u"No fee bill has been generated for Second Term 2025/2026 yet."_s}
                                 << QStringList{u"BALANCE"_s};
    }
    void balanceTab() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        ParentScreenRig rig;
        rig.f.backend.on("GET", kBalance5, reply);
        auto* tab = rig.show<ParentFeesBalanceScreen>();
        QTRY_COMPARE(tab->view()->pager()->page(), AsyncPager::Page::Content);
        QString texts = labelTexts(tab->view()->content());
        // Banner texts are added through text(), so the check does not depend on how a banner
        // draws them. Unlike the labels, hidden banners are included too.
        for (const Banner* banner : tab->view()->content()->findChildren<Banner*>()) {
            texts += u" | "_s + banner->text();
        }
        if (!title.isEmpty()) {
            QVERIFY2(texts.contains(title), qPrintable(texts));
        }
        for (const QString& part : shown) {
            // On failure both the missing part and everything shown are printed, as the row name
            // alone would not tell which text was wrong.
            QVERIFY2(texts.contains(part), qPrintable(part + u" in "_s + texts));
        }
        for (const QString& part : absent) {
            QVERIFY2(!texts.contains(part), qPrintable(part + u" in "_s + texts));
        }
        // The row's name becomes part of the file name: "no bill, no term" turns into
        // "no_bill_no_term", so the rows do not overwrite each other's picture.
        saveScreenshot(
            &rig.f.window,
            u"parent_fees_balance_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u','));
    }

    // A failed balance: the loader's message with "Try again", which asks again.
    void balanceFailure() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kBalance5, FakeReply::json(500, R"({"message":"Fees are being updated."})"));
        auto* tab = rig.show<ParentFeesBalanceScreen>();
        QTRY_COMPARE(tab->view()->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(tab->view()->errorPane()->title(), u"Fees are being updated."_s);
        rig.f.backend.on("GET", kBalance5, balanceReply(100));
        // Calls the view's retry directly; the second request counted below shows that it really
        // asks again and does not reuse the failure.
        tab->view()->retry();
        QTRY_COMPARE(tab->view()->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(rig.count("GET", kBalance5), 2);
    }

    // The history: the total of the listed payments and one card each in the repository's order; none, a
    // message.
    void historyTab() {
        ParentScreenRig rig;
        // The records cover the uneven forms a payment can take: an amount as a number or as a
        // text with a thousands separator, a date with or without a time, and missing method,
        // purpose and receipt.
        const Json records = Json::array(
            {Json{{"id", 1}, {"amount_paid", 10000}, {"payment_date", "2025-09-10"}, {"payment_method", "Cash"}},
             Json{{"id", 2}, {"amount_paid", 0}, {"payment_date", "2025-09-11"}},
             Json{{"id", 3},
                  {"amount_paid", "2,500.50"},
                  {"payment_date", "2025-10-02T09:15:00"},
                  {"payment_method", "Online"},
                  {"payment_purpose", "PTA Levy"},
                  {"receipt_number", "RCP-0003"}}});
        rig.f.backend.on("GET", kHistory5, jsonReply(Json{{"success", true}, {"records", records}}));
        rig.f.backend.on("GET", u"/admin/fee/student/6"_s,
                         jsonReply(Json{{"success", true}, {"records", Json::array()}}));
        auto* tab = rig.show<ParentFeesHistoryScreen>();
        QTRY_COMPARE(tab->view()->pager()->page(), AsyncPager::Page::Content);
        QWidget* content = tab->view()->content();
        // 10000 and 2500.50 make 12500.50, so the text "2,500.50" has been read as a number with
        // its comma skipped.
        QCOMPARE(content->findChild<QLabel*>(u"historyTotalAmount"_s)->text(), u"₦12,500.50"_s);
        QStringList amounts;
        QStringList details;
        for (const QLabel* label : content->findChildren<QLabel*>(u"paymentAmount"_s)) {
            amounts.append(label->text());
        }
        for (const QLabel* label : content->findChildren<QLabel*>(u"paymentDetails"_s)) {
            details.append(label->text());
        }
        // The payment of 0 gets no card, and the newest payment comes first although the server
        // sent the oldest first.
        QCOMPARE(amounts, QStringList({u"₦2,500.50"_s, u"₦10,000.00"_s}));
        // Missing parts leave no empty place between the dots, and the time of day is dropped from
        // the date.
        QCOMPARE(details, QStringList({u"2 Oct 2025 · Online · PTA Levy"_s, u"10 Sep 2025 · Cash"_s}));
        const QList<QLabel*> receipts = content->findChildren<QLabel*>(u"paymentReceipt"_s);
        // Only the payment with a receipt number has this label; the cash payment leaves it out
        // instead of showing an empty one.
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts.first()->text(), u"Receipt RCP-0003"_s);
        saveScreenshot(&rig.f.window, u"parent_fees_history"_s);

        rig.selectChild(6);
        // For a child without payments the content is itself the message, so it is fetched from
        // the view again and the pointer taken above is not used.
        QTRY_VERIFY(qobject_cast<EmptyState*>(tab->view()->content()));
        QCOMPARE(qobject_cast<EmptyState*>(tab->view()->content())->title(), u"No payments recorded yet."_s);
    }

    // A parent without a linked child: every tab says so.
    void noChildSelected() {
        ParentScreenRig rig(QList<Json>{});
        auto* fees = rig.show<ParentFeesScreen>();
        QVERIFY(qobject_cast<ParentFeesBalanceScreen*>(fees->tab())->showsNoChild());
        fees->open(ParentFeesScreen::Tab::History);
        QVERIFY(qobject_cast<ParentFeesHistoryScreen*>(fees->tab())->showsNoChild());
        fees->open(ParentFeesScreen::Tab::Pay);
        auto* pay = qobject_cast<ParentFeesPayScreen*>(fees->tab());
        QVERIFY(pay->showsNoChild());
        // Without a child the refresh still has to finish, or waitFor would not return; it asks
        // for no balance.
        QCoro::waitFor(pay->refresh());
        QCOMPARE(rig.count("GET", kBalance5), 0);
        // The school's term does not depend on a child, so it may still be loading here; the wait
        // ends it before the rig is destroyed.
        QTRY_VERIFY(!rig.container().read(parentTermSessionProvider).isLoading());
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TstParentFees)
#include "tst_parent_fees.moc"
