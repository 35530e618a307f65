// The Reports tab over the fake backend: what the statement requests send, the date-order refusal, the result
// card's rows, a failure after a success, and a reply that cannot be read.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "core/auth/token_store.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "shells/staff/screens/accounts/accounts_home_screen.h"
#include "shells/staff/screens/accounts/report_screen.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Goes both into the token storage and into the test session made by ReportsRig, so the two name
// the same sign-in.
const QString kReportsToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;
const QString kTermReport = u"/admin/account/report/term"_s;
const QString kMonthlyReport = u"/admin/account/report/monthly"_s;

// A staff window on 15 March 2027 with the accounts permission.
struct ReportsRig {
    // Declared before f because f's initializer takes its address: members are built in
    // declaration order and destroyed in reverse, so the hold outlives the fixture that points to
    // it.
    SessionHold hold;
    AuthScreenFixture f;

    // The token, the clock and the session are in place before a test opens the screen. The
    // clock's 15 March 2027 is what the expected default month, last year and session in
    // requestsAsRecorded rest on.
    ReportsRig() : f({sessionFromTest(&hold)}) {
        f.storage->setEntry(TokenStore::kToken, kReportsToken);
        f.clock->setNow(QDateTime(QDate(2027, 3, 15), QTime(10, 0)));
        setTestSession(*f.container, makeSession(u"staff"_s, {u"accounts.manage"_s}, false, 1, kReportsToken));
        // Lets the session settle first, so a screen built afterwards does not start while it is
        // still being read.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
    }
    // A destructor's body runs before its members are destroyed, so whatever is still held is let
    // go while the backend and the container exist.
    ~ReportsRig() {
        hold.open();
        f.backend.releaseHeld();
    }
    ReportScreen* open() {
        auto* screen = new ReportScreen(*f.container);
        f.showPage(screen);
        return screen;
    }
    // Gives the body of the latest POST to the path. With none sent it gives an empty string, so a
    // comparison fails with a readable message where last() on an empty list would abort.
    QString body(const QString& path) const {
        const QList<RecordedRequest> sent = f.backend.requests("POST", path);
        return sent.isEmpty() ? QString() : QString::fromUtf8(sent.last().body);
    }
};

// Finds the value by object name, for example "reportRow:Period". A null card, a missing row and
// an empty value give the same empty string, so a caller that needs the card must check for it
// separately.
QString reportRow(QWidget* card, const QString& label) {
    auto* value = card ? card->findChild<QLabel*>(u"reportRow:"_s + label) : nullptr;
    return value ? value->text() : QString();
}

}  // namespace

// Each test builds its own rig, so replies, recorded requests and chosen values do not carry over
// from one test or data row to the next.
class TestAccountReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestsAsRecorded() {
        ReportsRig rig;
        rig.f.backend.on("POST", kMonthlyReport, FakeReply::json(R"({"success":true,"file_name":"m.pdf"})"));
        rig.f.backend.on("POST", kTermReport, FakeReply::json(R"({"success":true,"file_name":"t.pdf"})"));
        ReportScreen* screen = rig.open();
        QCOMPARE(screen->monthDropDown()->currentText(), u"March"_s);
        QCOMPARE(screen->yearDropDown()->items(), (QStringList{u"2024"_s, u"2025"_s, u"2026"_s, u"2027"_s}));
        QCOMPARE(screen->sessionDropDown()->currentText(), u"2027/2028"_s);
        QCOMPARE(screen->termDropDown()->currentText(), u"First Term"_s);
        QCoro::waitFor(screen->generateMonthly());
        // The drop-down shows "March" but the body carries the number 3. Bodies are compared as
        // text, so the order of the keys counts as well as their values.
        QCOMPARE(rig.body(kMonthlyReport), uR"({"year":2027,"month":3})"_s);
        QCOMPARE(screen->kind(), std::optional<QString>(u"monthly"_s));

        // The term goes out as "second" rather than as the words shown, while the session is sent
        // as it reads, "2025/2026".
        pick(screen->termDropDown(), u"Second Term"_s);
        pick(screen->sessionDropDown(), u"2025/2026"_s);
        screen->chooseFrom(QDate(2026, 1, 5));
        screen->chooseTo(QDate(2026, 1, 5));  // the same day is accepted
        QCoro::waitFor(screen->generateTerm());
        QCOMPARE(rig.body(kTermReport),
                 uR"({"term":"second","session":"2025/2026","start_date":"2026-01-05","end_date":"2026-01-05"})"_s);
        QCOMPARE(screen->kind(), std::optional<QString>(u"term"_s));
    }

    // The range is wrong by one day, 2 March to 1 March, the nearest case to the equal dates
    // accepted in requestsAsRecorded. The unfiltered requests() at the end covers any method and
    // path.
    void toBeforeFromSendsNothing() {
        ReportsRig rig;
        ReportScreen* screen = rig.open();
        screen->chooseFrom(QDate(2027, 3, 2));
        screen->chooseTo(QDate(2027, 3, 1));
        QCoro::waitFor(screen->generateTerm());
        QCOMPARE(screen->errorBanner()->text(), u"The \"To\" date cannot be earlier than the \"From\" date."_s);
        QVERIFY(!screen->errorBanner()->isHidden());
        QVERIFY(rig.f.backend.requests().isEmpty());
    }

    void resultRows_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("rows");  // period, opening, income, expense, closing ("" when absent)
        // The figures agree with each other: 1,000 + 50,000 - 80,000.50 = -29,000.50. The minus
        // sign stands after the currency sign.
        QTest::newRow("all figures")
            << QByteArray(R"({"success":true,"file_name":"s.pdf","period":"March 2027","opening_balance":1000,)"
                          R"("total_income":50000,"total_expense":80000.5,"closing_balance":-29000.5})")
            << QStringList{u"March 2027"_s, u"₦1,000.00"_s, u"₦50,000.00"_s, u"₦80,000.50"_s, u"₦-29,000.50"_s};
        QTest::newRow("no totals") << QByteArray(R"({"success":true,"file_name":"s.pdf"})")
                                   << QStringList{QString(), QString(), QString(), QString(), QString()};
    }
    void resultRows() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, rows);
        ReportsRig rig;
        rig.f.backend.on("POST", kMonthlyReport, FakeReply::json(reply));
        ReportScreen* screen = rig.open();
        QCoro::waitFor(screen->generateMonthly());
        QWidget* card = screen->resultCard();
        // Needed before the rows are read: reportRow turns a null card into empty strings, which
        // would let "no totals" pass with no card on the page.
        QVERIFY(card);
        const QStringList labels{u"Period"_s, u"Opening balance"_s, u"Total income"_s, u"Total expense"_s,
                                 u"Closing balance"_s};
        // Labels and expected rows are matched by position, so a new figure must be added at the
        // same place in both lists.
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(reportRow(card, labels[i]), rows[i]);
        }
        saveScreenshot(&rig.f.window, u"accounts_reports_"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The statement's figures come into view below the button that asked for them, in the accounts page at the
    // window's largest and smallest sizes, with the focus kept in view as the root view keeps it; also when asked
    // again from further down the page.
    void resultComesIntoView_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("button");
        // How many statements are asked for in a row; with 2, the second press happens while the
        // first card is already on the page.
        QTest::addColumn<int>("times");
        QTest::newRow("1280x800, term") << QSize(1280, 800) << u"reportTermly"_s << 1;
        QTest::newRow("400x600, term") << QSize(400, 600) << u"reportTermly"_s << 1;
        QTest::newRow("400x600, monthly") << QSize(400, 600) << u"reportMonthly"_s << 1;
        QTest::newRow("400x600, term twice") << QSize(400, 600) << u"reportTermly"_s << 2;
    }
    void resultComesIntoView() {
        QFETCH(QSize, size);
        QFETCH(QString, button);
        QFETCH(int, times);
        ReportsRig rig;
        const QByteArray reply(R"({"success":true,"file_name":"s.pdf","period":"First Term 2026/2027",)"
                               R"("opening_balance":1000,"total_income":50000,"total_expense":80000.5,)"
                               R"("closing_balance":-29000.5})");
        rig.f.backend.on("POST", kMonthlyReport, FakeReply::json(reply));
        rig.f.backend.on("POST", kTermReport, FakeReply::json(reply));
        rig.f.window.resize(size);
        keepFocusInView(&rig.f.window);
        auto* home = new AccountsHomeScreen(*rig.f.container);
        rig.f.showPage(home);
        home->showTab(AccountsHomeScreen::Tab::Reports);
        auto* screen = qobject_cast<ReportScreen*>(home->page());
        QVERIFY(screen);
        // A key press and the focus it depends on need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        auto* generate = screen->findChild<Button*>(button);
        QScrollArea* page = nullptr;
        // Climbs from the button to the nearest enclosing scroll area. If there is none, the loop
        // ends at the top-level window with page still null, and the check below stops the test.
        for (QWidget* w = generate->parentWidget(); w && !page; w = w->parentWidget()) {
            page = qobject_cast<QScrollArea*>(w);
        }
        QVERIFY(page);
        for (int time = 0; time < times; ++time) {
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());  // reading the last figures
            // The focus is set after the scroll to the end, so the key is pressed from wherever
            // taking the focus leaves the page.
            generate->setFocus(Qt::TabFocusReason);
            runPendingLayouts();
            QTest::keyClick(generate, Qt::Key_Space);
            QTRY_VERIFY(!screen->isBusy());
            QVERIFY(screen->resultCard());
            // The card's place is read after the loop, so the layouts and the events they queue
            // have to be finished first.
            runPendingLayouts();
            QCoreApplication::processEvents();
        }
        QWidget* card = screen->resultCard();
        // The card's rectangle in the viewport's coordinates, where contains() asks for the whole
        // card: in a view 500 high, a card from y 100 to 399 passes, and one starting at y -5
        // fails.
        const QRect shown(card->mapTo(page->viewport(), QPoint(0, 0)), card->size());
        saveScreenshot(&rig.f.window, u"accounts_report_result_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(page->viewport()->rect().contains(shown),
                 qPrintable(u"the card from y %1 to %2 in a view %3 high"_s.arg(shown.top())
                                .arg(shown.bottom())
                                .arg(page->viewport()->height())));
    }

    void failureAfterSuccessLeavesNoCard() {
        ReportsRig rig;
        // The first POST gets the statement, the second the refusal, whose reason is the server's
        // own text and must reach the banner unchanged.
        rig.f.backend.onSequence("POST", kMonthlyReport,
                                 {FakeReply::json(R"({"success":true,"file_name":"s.pdf","total_income":5})"),
                                  FakeReply::json(R"({"success":false,"error":"No entries for that month."})")});
        ReportScreen* screen = rig.open();
        QCoro::waitFor(screen->generateMonthly());
        QVERIFY(screen->resultCard());
        QCoro::waitFor(screen->generateMonthly());
        // The card is given time to go, while the result behind it must be empty as soon as that
        // wait ends.
        QTRY_VERIFY(!screen->resultCard());
        QVERIFY(!screen->result());
        QCOMPARE(screen->errorBanner()->text(), u"No entries for that month."_s);
    }

    // A reply the client cannot read ends the wait like any failure, for either statement: the reason in the
    // banner, no card, and every choice and button usable again.
    void unreadableReplyEndsTheWait_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray totalAsText(R"({"success":true,"file_name":"s.pdf","total_income":"50000"})");
        // One figure is a proper number, the other an empty string: a single bad figure is enough
        // to refuse the whole reply.
        const QByteArray emptyFigure(
            R"({"success":true,"file_name":"s.pdf","opening_balance":1,"closing_balance":""})");
        QTest::newRow("monthly, a total as text") << u"reportMonthly"_s << totalAsText;
        QTest::newRow("monthly, a figure left empty") << u"reportMonthly"_s << emptyFigure;
        QTest::newRow("term, a total as text") << u"reportTermly"_s << totalAsText;
        QTest::newRow("term, a figure left empty") << u"reportTermly"_s << emptyFigure;
    }
    void unreadableReplyEndsTheWait() {
        QFETCH(QString, button);
        QFETCH(QByteArray, reply);
        ReportsRig rig;
        rig.f.backend.on("POST", kMonthlyReport, FakeReply::json(reply));
        rig.f.backend.on("POST", kTermReport, FakeReply::json(reply));
        ReportScreen* screen = rig.open();
        // A click returns without waiting for the reply, so the busy state can be checked in
        // between; waiting on the request itself would skip past it.
        QTest::mouseClick(screen->findChild<Button*>(button), Qt::LeftButton);
        QVERIFY(screen->isBusy());
        QTRY_VERIFY(!screen->isBusy());
        // The count covers both paths: the reply is not asked for again, and the other statement
        // is not requested.
        QCOMPARE(rig.f.backend.requestCount(), 1);
        QVERIFY(!screen->errorBanner()->isHidden());
        QCOMPARE(screen->errorBanner()->text(), u"The server sent a financial report that could not be read."_s);
        QVERIFY(!screen->resultCard());
        QVERIFY(!screen->result());
        // The controls are looked up by object name, and the name is the failure message, so a
        // missing control and a disabled one are both reported by name.
        for (const QString& name : {u"reportMonth"_s, u"reportYear"_s, u"reportTerm"_s, u"reportSession"_s,
                                    u"reportFrom"_s, u"reportTo"_s, u"reportMonthly"_s, u"reportTermly"_s}) {
            QWidget* control = screen->findChild<QWidget*>(name);
            QVERIFY2(control && control->isEnabled(), qPrintable(name));
        }
    }
};

// Supplies main() with a QApplication; the .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestAccountReports)
#include "tst_account_reports.moc"
