// The fee records as read from replies, the rules the fee forms share (the period a bill brings its balance
// from, the items and total of a bill, the status of a payment, the checks before one is sent) and the balance
// read of a chosen student: failures kept, replies for a student no longer chosen dropped.

#include <QtTest>

#include "shells/staff/data/finance/fee_balance_controller.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "tests/shells/staff/data/staff_record_checks.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

using FeeRows = QList<BillRowText>;
using BillItems = QList<TermBillItem>;

// The account the balance tests sign in with; its permission list holds fee.manage alone.
AuthSession feeSession() {
    return makeSession(u"staff"_s, {u"fee.manage"_s}, false, 3);
}

// Builds the body of a balance reply with a record, a term total of 60000 and the given balance.
// QByteArray::number writes six significant digits by default, so 12500 and -3000 go out as they
// are, but 1234567 would become 1.23457e+06.
QByteArray feeBalanceReply(double balance) {
    return QByteArray(R"({"success":true,"has_record":true,"term_total":60000,"current_balance":)") +
           QByteArray::number(balance) + R"(,"status":"Partially Paid"})";
}

}  // namespace

// Q_DECLARE_METATYPE specialises a template of the global namespace, so these lines have to stand
// after the unnamed namespace is closed. The declared types can then travel through the QVariant
// of a test data column.
Q_DECLARE_METATYPE(FeeRows)
Q_DECLARE_METATYPE(BillItems)
Q_DECLARE_METATYPE(zorvi::PaymentProblem::Field)

class TstFeeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode sends the standard folders to places of their own, so a run does not touch the
    // user's settings or files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each value is a piece of raw JSON that the test splices into a record, so a string carries
    // its own quotes while 52200 and null go in bare.
    void paymentTime_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        // 52200 seconds are 14 hours (50400) and 30 minutes (1800), hence 14:30:00.
        QTest::newRow("seconds since midnight") << QByteArray("52200") << std::optional(u"14:30:00"_s);
        QTest::newRow("one-digit hour") << QByteArray(R"("9:05")") << std::optional(u"09:05:00"_s);
        QTest::newRow("fraction ignored") << QByteArray(R"("14:30:15.123456")") << std::optional(u"14:30:15"_s);
        QTest::newRow("duration") << QByteArray(R"("PT14H30M")") << std::optional(u"14:30:00"_s);
        // 90000 seconds are 25 hours. The hours are not wrapped at 24, so the result is a length
        // of time rather than a time of day.
        QTest::newRow("past a day") << QByteArray(R"("PT90000S")") << std::optional(u"25:00:00"_s);
        // From here on the value gives no time. The record is still read, with its payment time
        // left empty, instead of failing as a whole.
        QTest::newRow("empty") << QByteArray(R"("")") << none;
        QTest::newRow("blank") << QByteArray(R"("   ")") << none;
        QTest::newRow("a word") << QByteArray(R"("noon")") << none;
        QTest::newRow("null") << QByteArray("null") << none;
    }
    void paymentTime() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QString>, expected);
        // The id is there because the test is about the time alone; the value lands between the
        // key and the closing brace.
        const FeeRecord record = FeeRecord::fromJson(parse(R"({"id": 1, "payment_time": )" + value + "}"));
        QCOMPARE(record.paymentTime, expected);
    }

    // What a record or a balance holds for keys the reply leaves out, and the values that fail the read.
    void missingKeysAndUnreadableReplies() {
        // An id is enough for a record: the figures left out compare as 0 and the other fields as
        // empty.
        QCOMPARE(FeeRecord::fromJson(parse(R"({"id": 9})")),
                 (FeeRecord{9, 0, {}, {}, {}, {}, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}}));
        // A has_record that is the string "true" counts as false and does not fail the read. The
        // term total beside it is still taken, the missing balance is 0 and the missing status
        // becomes "No bill".
        QCOMPARE(FeeBalance::fromJson(parse(R"({"has_record": "true", "term_total": 5000})")),
                 (FeeBalance{false, 5000, 0, u"No bill"_s}));
        // Numbers are stricter than has_record: an id or a balance in quotes fails the read, so a
        // wrong type cannot pass for a figure of 0.
        QVERIFY(!failureOf<FeeRecord>(R"({"id": "9"})").isEmpty());
        QVERIFY(!failureOf<FeeRecord>(R"({"id": 9, "new_balance": "500"})").isEmpty());
        QVERIFY(!failureOf<FeeBalance>(R"({"current_balance": "500"})").isEmpty());
    }

    void previousPeriod_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("previousTerm");
        QTest::addColumn<QString>("previousSession");
        // Both years step back by one, 2024/2025 to 2023/2024, because the term before the first
        // belongs to the session before.
        QTest::newRow("first term: the last session's third")
            << u"First Term"_s << u"2024/2025"_s << u"Third Term"_s << u"2023/2024"_s;
        // Within a session the term alone moves back and the years stay.
        QTest::newRow("second term") << u"Second Term"_s << u"2024/2025"_s << u"First Term"_s << u"2024/2025"_s;
        QTest::newRow("third term") << u"Third Term"_s << u"2024/2025"_s << u"Second Term"_s << u"2024/2025"_s;
        // The step back needs two years parted by a slash. With a hyphen the term still turns to
        // the third, but the session text is passed through untouched.
        QTest::newRow("session with a hyphen kept")
            << u"First Term"_s << u"2024-2025"_s << u"Third Term"_s << u"2024-2025"_s;
        QTest::newRow("session not in years kept")
            << u"First Term"_s << u"2024/next"_s << u"Third Term"_s << u"2024/next"_s;
        // A third part after the years is enough to leave the session as it stands.
        QTest::newRow("three parts kept") << u"First Term"_s << u"2024/2025/1"_s << u"Third Term"_s << u"2024/2025/1"_s;
        // A term outside the three known ones gives back the period as it came, the session
        // included.
        QTest::newRow("unknown term unchanged") << u"Summer"_s << u"2024/2025"_s << u"Summer"_s << u"2024/2025"_s;
    }
    void previousPeriod() {
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(QString, previousTerm);
        QFETCH(QString, previousSession);
        // TermSession is filled session first, then term, the reverse of the data columns. Both
        // are strings, so a swap would compile.
        QCOMPARE(previousFeePeriod({session, term}), (TermSession{previousSession, previousTerm}));
    }

    // Each row feeds two functions: billItems gives what is sent, shownBillTotal what the form
    // displays. The two may differ, as the credit row shows.
    void bill_data() {
        QTest::addColumn<FeeRows>("rows");
        QTest::addColumn<BillItems>("items");
        QTest::addColumn<double>("shown");
        const BillRowText carried{u"Bill balance brought forward"_s, u"12500.00"_s};
        // 12500 + 30000 + 5000 = 47500; a positive balance is an item like the others, so here the
        // sum of the items is the total shown.
        QTest::newRow("a balance brought forward and two items")
            << FeeRows{carried, {u"Tuition"_s, u"30000"_s}, {u"Books"_s, u"5000"_s}}
            << BillItems{{u"Bill balance brought forward"_s, 12500}, {u"Tuition"_s, 30000}, {u"Books"_s, 5000}}
            << 47500.0;
        // The total shown is 30000 - 3000 = 27000, while the one item sent adds up to 30000,
        // because rows that are not above 0 are left out of the items.
        QTest::newRow("a credit lowers the total shown, is not sent")
            << FeeRows{{u"Bill balance brought forward"_s, u"-3000.00"_s}, {u"Tuition"_s, u"30000"_s}}
            << BillItems{{u"Tuition"_s, 30000}} << 27000.0;
        // One row of four survives: its blank name becomes "Item" and the spaces around 250.5 are
        // ignored. The empty amount, the one with two dots and the 0 yield no item and add nothing
        // to the total.
        QTest::newRow("blank name, blank, unreadable and zero amounts")
            << FeeRows{{u"  "_s, u" 250.5 "_s}, {u"Bus"_s, u""_s}, {u"Levy"_s, u"1.2.3"_s}, {u"Trip"_s, u"0"_s}}
            << BillItems{{u"Item"_s, 250.5}} << 250.5;
        QTest::newRow("nothing positive")
            << FeeRows{{u"Bill balance brought forward"_s, u"0.00"_s}} << BillItems{} << 0.0;
    }
    void bill() {
        QFETCH(FeeRows, rows);
        QFETCH(BillItems, items);
        QFETCH(double, shown);
        QCOMPARE(billItems(rows), items);
        QCOMPARE(shownBillTotal(rows), shown);
    }

    // The status comes from comparing the amount with the balance owed: equal is "Paid", less is
    // "Partially Paid", more is "Overpaid".
    void status_data() {
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("status");
        QTest::newRow("the whole balance") << 20000.0 << 20000.0 << u"Paid"_s;
        QTest::newRow("part of it") << 20000.0 << 5000.0 << u"Partially Paid"_s;
        QTest::newRow("more than owed") << 20000.0 << 25000.0 << u"Overpaid"_s;
        // Half a hundredth is still owed after paying 1000, and that is enough for "Partially
        // Paid": neither side is rounded to two decimals before the comparison.
        QTest::newRow("no rounding to kobo") << 1000.005 << 1000.0 << u"Partially Paid"_s;
        // With 0 owed a payment of 100 is already more than the balance, so a student without a
        // debt ends as "Overpaid".
        QTest::newRow("nothing owed") << 0.0 << 100.0 << u"Overpaid"_s;
    }
    void status() {
        QFETCH(double, owed);
        QFETCH(double, amount);
        QFETCH(QString, status);
        QCOMPARE(paymentStatus(owed, amount), status);
    }

    // Each row but the last breaks a single rule, so these rows fix the message and the field of
    // each problem but not the order in which the checks run.
    void paymentChecks_data() {
        QTest::addColumn<bool>("student");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<PaymentProblem::Field>("field");
        using Field = PaymentProblem::Field;
        QTest::newRow("no student") << false << u"100"_s << u"Cash"_s << u"Fees"_s << u"Please select a student."_s
                                    << Field::Student;
        QTest::newRow("unreadable amount") << true << u"1.2.3"_s << u"Cash"_s << u"Fees"_s
                                           << u"Amount paid must be greater than 0."_s << Field::Amount;
        // Empty text and unreadable text take the same way: neither gives an amount above 0, so
        // both end in the same message.
        QTest::newRow("empty amount") << true << u""_s << u"Cash"_s << u"Fees"_s
                                      << u"Amount paid must be greater than 0."_s << Field::Amount;
        QTest::newRow("no method") << true << u"100"_s << u""_s << u"Fees"_s << u"Please select a payment method."_s
                                   << Field::Method;
        QTest::newRow("blank purpose") << true << u"100"_s << u"Cash"_s << u"   "_s
                                       << u"Please enter a payment purpose."_s << Field::Purpose;
        // Spaces around the amount are accepted. No problem means an empty message together with
        // Field::None.
        QTest::newRow("ready") << true << u" 100.50 "_s << u"Cash"_s << u"Fees"_s << QString() << Field::None;
    }
    void paymentChecks() {
        QFETCH(bool, student);
        QFETCH(QString, amount);
        QFETCH(QString, method);
        QFETCH(QString, purpose);
        QFETCH(QString, problem);
        QFETCH(PaymentProblem::Field, field);
        // The typed text is turned into an amount first; the check itself sees the parsed value
        // and not the text.
        const PaymentProblem found = paymentProblem(student, typedAmount(amount), method, purpose);
        QCOMPARE(found.message, problem);
        QCOMPARE(found.field, field);
    }

    void fieldAmountsAndFirstLines() {
        // An amount for an input field has two decimals, a plain minus sign and no currency sign
        // or thousands separator.
        QCOMPARE(fieldAmount(12500), u"12500.00"_s);
        QCOMPARE(fieldAmount(-3000), u"-3000.00"_s);
        QCOMPARE(firstLine(u"Payment recorded.\nBalance: ₦0.00"_s), u"Payment recorded."_s);
        // Without a line break the text is returned whole.
        QCOMPARE(firstLine(u"One line"_s), u"One line"_s);
    }

    // A failed read is kept with its message (not taken for a zero balance) until it is run again; a reply
    // without a record is a balance like any other.
    void failedReadIsKeptUntilRetried() {
        SessionRig rig(feeSession());
        // The first read is answered with the 500 and the next one, made by reload, with the reply
        // that has no record.
        rig.backend.onSequence("GET", u"/admin/fee/balance/7"_s,
                               {FakeReply::json(500, R"({"message":"Ledger offline"})"),
                                FakeReply::json(R"({"success":true,"has_record":false})")});
        FeeBalanceController balance(*rig.container);
        balance.choose(ClassStudent{7, u"Ada"_s, {}, u"JS1"_s}, {u"2024/2025"_s, u"Third Term"_s});
        // Checked without waiting: choose has to report loading before the event loop runs again,
        // or a form could treat the new student as ready for a moment.
        QVERIFY(balance.state().loading);
        QVERIFY(!balance.state().settled());
        QTRY_VERIFY(!balance.state().loading);
        QCOMPARE(balance.state().error, std::optional(u"Ledger offline"_s));
        // Not loading is not the same as settled: after a failure both are false, and it is
        // settled that tells whether there is a balance to use.
        QVERIFY(!balance.state().settled());
        // Repeats the read for the student and period already chosen, so nothing has to be passed
        // again.
        balance.reload();
        QTRY_VERIFY(balance.state().settled());
        // The success has to clear the old message as well as fill in the balance.
        QCOMPARE(balance.state().error, std::nullopt);
        QCOMPARE(balance.state().balance, (FeeBalance{false, 0, 0, u"No bill"_s}));
        const RecordedRequest asked = rig.backend.requests("GET", u"/admin/fee/balance/7"_s).constLast();
        // The query is form encoded, a space as + and the slash of the session as %2F, with the
        // period exactly as it was given to choose.
        QCOMPARE(asked.rawQuery, QByteArray("term=Third+Term&session=2024%2F2025"));
    }

    // A's reply that comes after B was chosen is dropped, whichever order they arrive in.
    void lateReplyForAnotherStudentIsDropped() {
        SessionRig rig(feeSession());
        FakeReply held = FakeReply::json(feeBalanceReply(12500));
        // A held reply is kept back by the fake backend until releaseHeld, which makes the order
        // of the two replies certain.
        held.held = true;
        rig.backend.on("GET", u"/admin/fee/balance/1"_s, held);
        rig.backend.on("GET", u"/admin/fee/balance/2"_s, FakeReply::json(feeBalanceReply(-3000)));
        FeeBalanceController balance(*rig.container);
        const TermSession period{u"2024/2025"_s, u"First Term"_s};
        balance.choose(ClassStudent{1, u"A"_s, {}, u"JS1"_s}, period);
        // The first request has to be under way before the second student is chosen; otherwise
        // there would be no late reply to drop.
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        balance.choose(ClassStudent{2, u"B"_s, {}, u"JS1"_s}, period);
        QTRY_VERIFY(balance.state().settled());
        QCOMPARE(balance.state().balance->currentBalance, -3000.0);
        // Connected once the second student's balance is in, so the count covers what comes after
        // the release and nothing before it.
        QSignalSpy changes(&balance, &FeeBalanceController::changed);
        rig.backend.releaseHeld();
        QTRY_COMPARE(rig.backend.heldCount(), 0);
        // The released reply has reached the client once a later request has.
        balance.reload();
        QTRY_VERIFY(balance.state().settled());
        QCOMPARE(balance.state().student->id, 2);
        // The held reply carries 12500, so a late answer that was taken would show here.
        QCOMPARE(balance.state().balance->currentBalance, -3000.0);
        QCOMPARE(changes.size(), 2);  // the reload's loading and its reply, nothing from A
    }

    // A reply the record reader cannot read ends the read as a failure, not as a balance of 0.
    void unreadableBalanceIsAFailure() {
        SessionRig rig(feeSession());
        // The balance is a string here, which the record reader refuses although the status of the
        // reply is a success.
        rig.backend.on("GET", u"/admin/fee/balance/4"_s,
                       FakeReply::json(R"({"success":true,"has_record":true,"current_balance":"12500"})"));
        FeeBalanceController balance(*rig.container);
        balance.choose(ClassStudent{4, u"D"_s, {}, u"JS1"_s}, {u"2024/2025"_s, u"First Term"_s});
        QTRY_VERIFY(!balance.state().loading);
        // Error and balance are optionals, and exactly one of them is filled after this read, so a
        // form cannot mistake the failure for a figure.
        QVERIFY(balance.state().error);
        QVERIFY(!balance.state().balance);
    }
};

// The test class has Q_OBJECT and is defined in this source file, so the moc output has to be
// included after it.
QTEST_MAIN(TstFeeRules)
#include "tst_fee_rules.moc"
