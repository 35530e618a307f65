// The proprietor's money screen over the fake backend: the collection colour bands and amounts of each class,
// every list whole and in the server's order, the empty sections' texts and the term banner.

#include <QtTest>
#include <algorithm>

#include "core/ui/linear_progress.h"
#include "shells/proprietor/screens/money/proprietor_money_screen.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// The screen's one request in these tests; the lists and the term banner are all filled from its
// reply.
const QString kMoneyFees = u"/admin/proprietor/fees-summary"_s;

}  // namespace

// collectionRows checks a single class row against a table of percentages, sectionsInServerOrder a
// reply with several lists, and emptySummary a reply with nothing in it. Each registers its reply
// first and waits for a row or an empty box before reading any text, as the sections appear once
// the reply has been handled.
class TstProprietorMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The band follows the sent percentage (70 green, 40 amber, below red); no fees set shows neither bar nor
    // amounts, whatever its percentage.
    void collectionRows_data() {
        // "percent" is what the server sends and "figure" what the row prints. They are kept apart
        // because the colour follows the first and rounding changes the second.
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("amounts");
        const QColor good = proprietor::ProprietorColors::kGood;
        const QColor warning = proprietor::ProprietorColors::kWarning;
        const QColor bad = proprietor::ProprietorColors::kBad;
        // 70 itself belongs to the green band. The amount is 200,000 × 70 / 100 = 140,000.
        QTest::newRow("70 green") << 200000.0 << 70.0 << u"70%"_s << good << u"₦140,000 of ₦200,000"_s;
        // The band is chosen before rounding: 69.9 prints as 70% but stays amber, since it is
        // below 70.
        QTest::newRow("69.9 amber, shown as 70%")
            << 200000.0 << 69.9 << u"70%"_s << warning << u"₦139,800 of ₦200,000"_s;
        // 40 itself is still amber; the next row lies just under it and prints the same 40% in
        // red.
        QTest::newRow("40 amber") << 200000.0 << 40.0 << u"40%"_s << warning << u"₦80,000 of ₦200,000"_s;
        QTest::newRow("39.9 red") << 200000.0 << 39.9 << u"40%"_s << bad << u"₦79,800 of ₦200,000"_s;
        // More collected than expected is printed as it is, 112% and ₦112,000 of ₦100,000; the bar
        // alone stops at full.
        QTest::newRow("112 full bar") << 100000.0 << 112.0 << u"112%"_s << good << u"₦112,000 of ₦100,000"_s;
        // An expected amount of 0 decides the row before the 90% is looked at, so the figure turns
        // into a text in the disabled ink. "(none)" stands for an amounts label that is not there.
        QTest::newRow("no fees set") << 0.0 << 90.0 << u"No fees set"_s << QColor(PaletteColors::kInkDisabled)
                                     << u"(none)"_s;
    }
    void collectionRows() {
        QFETCH(double, expected);
        QFETCH(double, percent);
        QFETCH(QString, figure);
        QFETCH(QColor, color);
        QFETCH(QString, amounts);
        ProprietorScreenRig rig;
        // The collected amount is worked out from the other two columns, so the amounts text and
        // the percentage agree in each row. The remaining lists are left out of the reply.
        rig.f.backend.on("GET", kMoneyFees,
                         proprietorJson(Json{{"by_class", Json::array({{{"class_name", "JS1"},
                                                                        {"expected", expected},
                                                                        {"collected", expected * percent / 100},
                                                                        {"percent", percent}}})}}));
        auto* screen = rig.show<ProprietorMoneyScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"ClassCollectionRow"_s));
        // The labels and the bar are looked up below this row, which keeps texts of other sections
        // out of the comparison.
        QWidget* row = screen->findChild<QWidget*>(u"ClassCollectionRow"_s);
        QCOMPARE(proprietorLabel(row, u"collectionFigure"_s), figure);
        // A QLabel draws its text in the WindowText colour of its palette, so that is where the
        // band shows.
        QCOMPARE(row->findChild<QLabel*>(u"collectionFigure"_s)->palette().color(QPalette::WindowText), color);
        QCOMPARE(proprietorLabel(row, u"collectionAmounts"_s), amounts);
        const auto* bar = row->findChild<LinearProgress*>(u"collectionBar"_s);
        // The bar must exist exactly when fees are set. In the row without fees it is null, and
        // the value check below is skipped.
        QCOMPARE(bar != nullptr, expected > 0);
        if (bar) {
            // 112 / 100 = 1.12 is clamped to 1.0, while 69.9 gives 0.699. Optionals are compared
            // exactly, without the tolerance QCOMPARE allows for plain doubles.
            QCOMPARE(bar->value(), std::optional<double>(std::clamp(percent / 100, 0.0, 1.0)));
        }
    }

    // Lists whole and in order, amounts in whole naira, a payment without a method under its class alone, the
    // empty sections' own texts, and the term alone without a session.
    void sectionsInServerOrder() {
        ProprietorScreenRig rig;
        // SS1 is sent before JS1 and Cash before Bank transfer, so a list sorted by name would
        // fail the checks. The outstanding list is sent empty, the session is an empty text, and
        // the first payment has no method.
        rig.f.backend.on(
            "GET", kMoneyFees,
            proprietorJson(
                Json{{"term", "First Term"},
                     {"session", ""},
                     {"by_class", Json::array({{{"class_name", "SS1"}, {"expected", 100}, {"percent", 10}},
                                               {{"class_name", "JS1"}, {"expected", 100}, {"percent", 90}}})},
                     {"top_outstanding", Json::array()},
                     {"by_method", Json::array({{{"method", "Cash"}, {"count", 3}, {"total", 1500.4}},
                                                {{"method", "Bank transfer"}, {"count", 12}, {"total", 999.5}}})},
                     {"recent_payments", Json::array({{{"student_name", "Ada"},
                                                       {"class_name", "JS1"},
                                                       {"amount_paid", 30000},
                                                       {"payment_date", "2025-01-09T10:00:00Z"}},
                                                      {{"student_name", "Chidi"},
                                                       {"class_name", "SS1"},
                                                       {"amount_paid", 75000},
                                                       {"payment_method", "Cash"},
                                                       {"payment_date", "09/01/2025"}}})}}));
        auto* screen = rig.show<ProprietorMoneyScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"ClassCollectionRow"_s));
        QCOMPARE(proprietorRowTexts(screen, u"ClassCollectionRow"_s, u"collectionFigure"_s),
                 QStringList({u"10%"_s, u"90%"_s}));
        // Rounded to whole naira: 1500.4 goes down to 1,500 and 999.5 up to 1,000, where the
        // thousands separator appears.
        QCOMPARE(proprietorRowTexts(screen, u"MethodRow"_s, u"total"_s), QStringList({u"₦1,500"_s, u"₦1,000"_s}));
        QCOMPARE(proprietorRowTexts(screen, u"MethodRow"_s, u"methodCount"_s), QStringList({u"3"_s, u"12"_s}));
        // Without a method the separator goes too, leaving "JS1"; with one the two are joined as
        // "SS1 · Cash".
        QCOMPARE(proprietorRowTexts(screen, u"RecentPaymentRow"_s, u"paymentDetail"_s),
                 QStringList({u"JS1"_s, u"SS1 · Cash"_s}));
        QCOMPARE(proprietorRowTexts(screen, u"RecentPaymentRow"_s, u"amount"_s),
                 QStringList({u"₦30,000"_s, u"₦75,000"_s}));
        QStringList empty;
        // Gathers the text of each box in tree order. The lookup without a name takes the first
        // label inside a box, so a box must hold at least one.
        for (const QWidget* box : screen->findChildren<QWidget*>(u"EmptyBox"_s)) {
            empty.append(box->findChild<QLabel*>()->text());
        }
        // The other three lists have content, so this is the only box.
        QCOMPARE(empty, QStringList({u"No outstanding balances. Well done."_s}));
        // The empty session drops the " · " along with it.
        QCOMPARE(screen->findChild<proprietor::TermBanner*>()->text(), u"First Term"_s);
        QVERIFY(!screen->findChild<QWidget*>(u"termBannerIcon"_s));
        saveScreenshot(&rig.f.window, u"proprietor_money"_s);
    }

    // A reply without any keys is not an error: a missing list counts as an empty one, and each of
    // the four sections shows its own text.
    void emptySummary() {
        ProprietorScreenRig rig;
        rig.f.backend.on("GET", kMoneyFees, proprietorJson(Json::object()));
        auto* screen = rig.show<ProprietorMoneyScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"EmptyBox"_s));
        QStringList empty;
        for (const QWidget* box : screen->findChildren<QWidget*>(u"EmptyBox"_s)) {
            empty.append(box->findChild<QLabel*>()->text());
        }
        // The order is that of the sections on the screen: classes, outstanding balances, payment
        // methods, recent payments.
        QCOMPARE(empty, QStringList({u"No fee records for this term yet."_s, u"No outstanding balances. Well done."_s,
                                     u"No payments recorded yet."_s, u"No recent payments."_s}));
    }
};

}  // namespace zorvi::test

// Starts the application and runs the slots above; the moc file after it completes the QObject
// class declared in this source file.
QTEST_MAIN(zorvi::test::TstProprietorMoney)
#include "tst_proprietor_money.moc"
