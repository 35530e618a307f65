// The gate QR management screen and its four tabs over the fake backend through the real client: what is
// sent, what the user is told, what is reloaded afterwards, and what shows.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "core/api/api_error.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/qr/qr_summaries.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/qr/qr_dashboard_tab.h"
#include "shells/staff/screens/qr/qr_failed_tab.h"
#include "shells/staff/screens/qr/qr_generate_tab.h"
#include "shells/staff/screens/qr/qr_management_screen.h"
#include "shells/staff/screens/qr/qr_student_picker.h"
#include "shells/staff/screens/qr/qr_student_status_tab.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The rig uses this one token twice: as the stored entry under TokenStore::kToken and inside the
// session qrSession makes. Change it here only, so that the two stay the same.
const QString kQrToken = u"h.eyJ1c2VyX2lkIjo3fQ.s"_s;
const QString kStatus = u"/admin/qr/status"_s;
const QString kFailed = u"/admin/qr/failed"_s;
const QString kGenerate = u"/admin/qr/generate"_s;
const QString kRetry = u"/admin/qr/retry-failed"_s;
const QString kClear = u"/admin/qr/clear-failed"_s;
const QString kResend = u"/admin/qr/resend"_s;
// The length is given because the text is binary: 8 bytes of PNG signature plus the 11 of
// "-the-image-" make 19. Editing the text means recounting, since a smaller number cuts the image
// and a larger one reads past the literal.
const QByteArray kPng("\x89PNG\r\n\x1a\n-the-image-", 19);

// The classes are deliberately out of order and differ in case, so the dashboard test can prove
// the sorting. The numbers cover the edges of coverage: 10 of 10, 3 of 4, a class with no
// students, and 399 of 1000, which is 39.9% and just under two fifths. Tests compare against these
// values literally.
const QByteArray kStatistics = R"({"success":true,
    "statistics":{"total_generated":40,"sent_count":30,"pending_count":6,"failed_count":4,"pending_failed_deliveries":3},
    "class_breakdown":[{"class_name":"Primary 2","total_students":10,"has_qr":10},
                       {"class_name":"JSS 1","total_students":4,"has_qr":3},
                       {"class_name":"Primary 10","total_students":0,"has_qr":0},
                       {"class_name":"jss 2","total_students":1000,"has_qr":399}]})";

// Three rows for two students. Row 1 has a parent but a blank name, so the phone has to stand in;
// row 2 has a null parent_id; row 3 repeats student 41, has no reason, an empty date and a padded
// last retry. Counts such as "Retry 2 deliveries" and the id list [41,42] follow from this mix.
const QByteArray kQueue = R"({"success":true,"data":[
    {"id":1,"student_id":41,"student_name":"Kemi Bello","class_name":"JS1","parent_id":9,"parent_name":"  ",
     "parent_phone":"08031112222","failure_reason":"Parent has not installed the app","failed_at":"2026-03-01 09:00",
     "retry_count":2},
    {"id":2,"student_id":42,"student_name":"Tobi Ade","class_name":"JS1","parent_id":null,
     "failure_reason":"No parent linked","failed_at":"2026-03-02 10:00","retry_count":0},
    {"id":3,"student_id":41,"student_name":"Kemi Bello","class_name":"JS1","parent_id":9,"parent_name":"Mrs Bello",
     "failed_at":"","retry_count":1,"last_retry_at":" 2026-03-03 08:00 "}]})";

// The default list holds the one permission these screens are opened with; a test passes another
// list to see the refusal.
AuthSession qrSession(QStringList permissions = {u"qr.manage"_s}) {
    return makeSession(u"staff"_s, std::move(permissions), false, 7, kQrToken);
}

// Both arguments are pasted into the JSON as they are. `extra` lands right after retry_count, so
// it has to begin with a comma, as in `,"sent_at":"2026-03-02 07:30"`, and must be valid JSON
// members.
QByteArray studentStatus(const char* sentStatus, const char* extra = "") {
    return QByteArray(
               R"({"success":true,"data":{"id":5,"student_id":42,"student_name":"Tobi Ade","class_name":"JS1",)") +
           R"("generated_at":"2026-03-01 09:00","sent_status":")" + sentStatus + R"(","retry_count":2)" + extra + "}}";
}

// A window with the staff services of these screens: the fake backend, a session set by the test, the
// clipboard, file opener and folders of the test.
struct QrRig {
    // Members are built in this order and destroyed in reverse. The initialiser of `f` takes the
    // address of `hold` and hands over the three fakes, so `f` has to stay the last member: it is
    // then built after them and gone before them.
    SessionHold hold;
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f;

    // Puts the overrides in place first, then the stored token and session, then the default
    // replies. A test that needs another reply calls backend().on() again for the same method and
    // path before it shows a tab.
    explicit QrRig(AuthSession session = qrSession())
        : f({sessionFromTest(&hold), fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             clipboardProvider.overrideWithValue(std::shared_ptr<Clipboard>(clipboard)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        f.storage->setEntry(TokenStore::kToken, kQrToken);
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        setTestSession(*f.container, std::move(session));
        // Waits until the session provider has its value, so that a screen built right after the
        // constructor decides on its permission with the session the test asked for.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // 1000 is wide enough for the generate tab to put its result card beside the form;
        // generateForPickedStudents later goes down to 899 to see it move below.
        f.window.resize(1000, 900);
        backend().on("GET", kStatus, FakeReply::json(kStatistics));
        backend().on("GET", kFailed, FakeReply::json(kQueue));
        backend().on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
        backend().on("GET", u"/attendance/students"_s, FakeReply::json(R"({"success":true,"students":[
            {"id":41,"name":"Kemi Bello"},{"id":42,"name":"Tobi Ade"},{"id":43,"name":"Ngozi, Jr"}]})"));
    }
    // Runs before the members are destroyed: the session hold is opened and held replies are let
    // go while the backend and the container still exist, so a test that stopped early leaves no
    // request waiting during teardown.
    ~QrRig() {
        hold.open();
        backend().releaseHeld();
    }

    // The screen is built on the wanted tab and shown as the fixture's page, which is why tests
    // can reach it later through rig.f.page. The cast gives null when the page is of another type
    // than `Tab`.
    template <typename Tab>
    Tab* showTab(QrManagementTab tab) {
        auto* screen = new QrManagementScreen(container(), tab);
        f.showPage(screen);
        return qobject_cast<Tab*>(screen->page());
    }
    ProviderContainer& container() { return *f.container; }
    FakeBackend& backend() { return f.backend; }
    // Gives an empty string when no toast shows, which is what the tests compare with to prove
    // that nothing was said.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    // Counts by path only. For kStatus that mixes the statistics with single students' records,
    // because both use the same path; use statisticsLoads() to tell them apart.
    int count(const QByteArray& method, const QString& path) const {
        return int(f.backend.requests(method, path).size());
    }
    // Requests for the statistics (not one student's status).
    int statisticsLoads() const {
        int n = 0;
        for (const RecordedRequest& r : f.backend.requests("GET", kStatus)) {
            // The query is the only difference between the two uses of the path: a student's
            // record is asked for with student_id=42, the statistics without a query. The bool
            // adds 1 or 0.
            n += r.rawQuery.isEmpty();
        }
        return n;
    }
    // Requests other than the loads of the failed queue and of the statistics, read from one snapshot: a
    // reload can reach the backend between two separate reads.
    int otherRequests() const {
        int n = 0;
        for (const RecordedRequest& r : f.backend.requests()) {
            const bool queueLoad = r.method == "GET" && r.path == kFailed;
            const bool statisticsLoad = r.method == "GET" && r.path == kStatus && r.rawQuery.isEmpty();
            // Whatever is neither reload counts, including requests for classes and students. On a
            // tab without a picker one action should therefore give exactly 1, its own POST.
            n += !queueLoad && !statisticsLoad;
        }
        return n;
    }
};

// A reply cut after the server acted, and a gateway's failure: what such a write is told with.
FakeReply cutQrReply() {
    // The body says success, but the connection drops before the reply arrives. The client cannot
    // know whether the server acted, which is the state these tests need.
    FakeReply cut = FakeReply::json(R"({"success":true})");
    cut.drop = FakeReply::Drop::BeforeReply;
    return cut;
}
// The whole text is the cause followed by the shared sentence that the write may have been made.
// That sentence comes from the application's constant, so a change of its wording does not break
// these tests.
const QString kQrCutText =
    u"The server closed the connection before the reply was complete. "_s + kWriteMayHaveBeenMade.toString();
const QString kQrGatewayText = u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString();

// What an ended action left: its toast, or (warned) its warning on the tab and no toast.
void expectQrOutcome(QrRig& rig, WriteWarning* warning, const std::function<bool()>& busy, const QString& message,
                     bool warned) {
    // A warned outcome shows no toast to wait for, so the end of the busy state is the signal;
    // otherwise the toast itself is. Checking the empty toast before the action has ended would
    // prove nothing.
    if (warned) {
        QTRY_VERIFY(!busy());
        QCOMPARE(warning->text(), message);
        QCOMPARE(rig.snack(), QString());
    } else {
        QTRY_COMPARE(rig.snack(), message);
    }
    // Checked both ways: a warned action has to show the warning, and an ordinary success or
    // refusal must leave it hidden.
    QCOMPARE(warning->isVisible(), warned);
}

// The warning outlasts a toast's time and goes at the next press of `button`, before its reply.
void expectQrWarningUntilTheNextPress(QrRig& rig, WriteWarning* warning, const QString& path, StaffButton* button) {
    using namespace std::chrono_literals;
    // The fake clock moves on by six seconds at once, so the test does not really wait for a
    // toast's time to pass.
    rig.f.clock->advance(6s);
    QVERIFY(warning->isVisible());
    FakeReply done = FakeReply::json(R"({"success":true,"sent":1,"failed":0})");
    // Holding the reply separates the two moments: the warning has to be gone while the request is
    // still waiting, so it is the press that removes it and not the answer.
    done.held = true;
    rig.backend().on("POST", path, done);
    button->click();
    QVERIFY(!warning->isVisible());
    QTRY_COMPARE(rig.backend().heldCount(), 1);
    rig.backend().releaseHeld();
    // Only asks for some toast, because this helper serves several actions whose sentences differ
    // for the same reply.
    QTRY_VERIFY(!rig.snack().isEmpty());
    QVERIFY(!warning->isVisible());
}

void pickStudent(QrStudentPicker* picker, const QString& className, const QString& entry) {
    // Each picker fills from its own request, so both steps wait: the class picker has to show
    // first, and the student picker appears and gets its items only after a class is chosen.
    // `entry` is the full item text, such as "Tobi Ade (ID: 42)".
    QTRY_VERIFY(picker->classPicker()->isVisible());
    pick(picker->classPicker(), className);
    QTRY_VERIFY(picker->studentPicker()->isVisible() && !picker->studentPicker()->items().isEmpty());
    pick(picker->studentPicker(), entry);
}

// Returns the names in the order of the cards given, so comparing the list checks the sorting as
// well as the content.
QStringList rowNames(const QList<Card*>& cards) {
    QStringList names;
    for (Card* card : cards) {
        names.append(card->findChild<QLabel*>(u"studentName"_s)->text());
    }
    return names;
}

QString rowDetail(Card* card, const QString& label) {
    auto* value = card->findChild<QLabel*>(label);
    return value ? value->text() : u"<none>"_s;
}

}  // namespace

// Each test builds its own QrRig, so replies, session and recorded requests are not carried from
// one to the next. Most follow one pattern: hold the reply, act, check the busy state, release it,
// then check the message and the reloads. Functions ending in _data feed rows to the test of the
// same name.
class TstQrManagement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Moves the standard writable locations to test folders for the whole run, so nothing here
    // touches the real settings or data of the user running it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- What the screens compute -----------------------------------------------------------------------

    void coverage_data() {
        // The rows sit on both sides of each limit. `text` is the unrounded share for the reader,
        // `fill` is the length of a bar and has to stay between 0 and 1, so the two part ways
        // above 100%.
        QTest::addColumn<qint64>("hasQr");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("band");
        QTest::addColumn<double>("fill");
        // A total of zero must not be divided by; it counts as no coverage, with 0.0% in the
        // lowest band.
        QTest::newRow("no students") << 0LL << 0LL << u"0.0%"_s << int(QrCoverageBand::Low) << 0.0;
        QTest::newRow("all covered") << 10LL << 10LL << u"100.0%"_s << int(QrCoverageBand::Full) << 1.0;
        QTest::newRow("three quarters") << 3LL << 4LL << u"75.0%"_s << int(QrCoverageBand::High) << 0.75;
        // 749 / 1000 is 0.749, shown as 74.9% and still Partial, while 3 / 4 is exactly 0.75 and
        // already High. The limit itself belongs to the upper band.
        QTest::newRow("just under high") << 749LL << 1000LL << u"74.9%"_s << int(QrCoverageBand::Partial) << 0.749;
        QTest::newRow("two fifths") << 2LL << 5LL << u"40.0%"_s << int(QrCoverageBand::Partial) << 0.4;
        // 399 / 1000 gives 39.9% and Low, one step under the 2 / 5 of the row before, which is
        // Partial. Rounding to whole percents before choosing the band would put this row in the
        // wrong one.
        QTest::newRow("39.9 is low") << 399LL << 1000LL << u"39.9%"_s << int(QrCoverageBand::Low) << 0.399;
        // 12 / 10 is told honestly as 120.0%, but the fill stops at 1.0 so that a bar cannot run
        // past its end.
        QTest::newRow("more codes than students") << 12LL << 10LL << u"120.0%"_s << int(QrCoverageBand::Full) << 1.0;
        // A negative total is treated like zero; dividing would give -150%.
        QTest::newRow("negative total") << 3LL << -2LL << u"0.0%"_s << int(QrCoverageBand::Low) << 0.0;
    }
    void coverage() {
        QFETCH(qint64, hasQr);
        QFETCH(qint64, total);
        // Mind the order in the braces: class name, total, then codes. The test's columns have the
        // codes first, so copying that order would swap the two numbers.
        const QrCoverage coverage = qrCoverageOf({u"JS1"_s, total, hasQr});
        QTEST(coverage.text(), "text");
        QTEST(int(coverage.band), "band");
        QTEST(coverage.fill(), "fill");
    }

    // The fields of an entry are id, name, class, generated, sent and error. A missing id or error
    // gives an empty field, not a word such as "null". Commas, quotes and line breaks cause
    // quoting, and a quote inside is doubled: Said "no" becomes "Said ""no""".
    void csvQuotesOnlyWhatItMust() {
        const QList<QrGenerateStudentEntry> entries{
            {3, u"Ngozi, Jr"_s, u"JS1"_s, true, true, std::nullopt},
            {std::nullopt, u"Unknown"_s, u"JS2"_s, false, false, u"Said \"no\""_s},
            {4, u"Line\rBreak"_s, u"JS1"_s, true, false, u"two\nlines"_s},
        };
        // A lone carriage return is quoted too: a reader would otherwise start a new row there.
        QCOMPARE(qrResultsCsv(entries),
                 u"student_id,student_name,class_name,qr_generated,sent,error\n"
                 u"3,\"Ngozi, Jr\",JS1,true,true,\n"
                 u",Unknown,JS2,false,false,\"Said \"\"no\"\"\"\n"
                 u"4,\"Line\rBreak\",JS1,true,false,\"two\nlines\"\n"_s);
        // With no entries the header line is still written, with its line end.
        QCOMPARE(qrResultsCsv({}), u"student_id,student_name,class_name,qr_generated,sent,error\n"_s);
    }

    void outcomeSentences_data() {
        // The texts are computed while the rows are built, so a row simply pairs the sentence made
        // with the one expected. The counts are given as sent, failed, skipped; for the generate
        // row as generated, sent, failed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The words after the number of skipped deliveries come from the caller, because the
        // dashboard and the failed queue phrase them differently. With 0 skipped, as in the next
        // row, that second sentence is left out altogether.
        QTest::newRow("retry with skipped") << qrRetrySummary({3, 1, 2}, u"skipped (no parent registered)."_s)
                                            << u"Retried: 3 sent, 1 failed. 2 skipped (no parent registered)."_s;
        QTest::newRow("retry without skipped")
            << qrRetrySummary({3, 1, 0}, u"skipped (no parent registered)."_s) << u"Retried: 3 sent, 1 failed."_s;
        QTest::newRow("resend, one skipped") << qrResendSummary({1, 0, 1}) << u"Resend: 1 sent, 0 failed. 1 skipped."_s;
        QTest::newRow("resend, none skipped") << qrResendSummary({1, 0, 0}) << u"Resend: 1 sent, 0 failed."_s;
        // A message from the server wins over the count: 4 records were cleared, yet only "Done."
        // is shown.
        QTest::newRow("clear, server message") << qrClearSummary({4, u"Done."_s}) << u"Done."_s;
        // The noun follows the number: 1 takes "record", 0 takes "records".
        QTest::newRow("clear one") << qrClearSummary({1, {}}) << u"Cleared 1 failed record."_s;
        QTest::newRow("clear none") << qrClearSummary({0, {}}) << u"Cleared 0 failed records."_s;
        QTest::newRow("generate") << qrGenerateSummary({5, 4, 1, {}, {}}) << u"Generated 5, sent 4, failed 1."_s;
    }
    void outcomeSentences() {
        QFETCH(QString, text);
        QTEST(text, "expected");
    }

    void parentLabel_data() {
        // Both columns are optional because a missing value and a blank one have to lead to the
        // same choice: first the name, then the phone, then a fixed text.
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << std::optional<QString>(u"Mrs Bello"_s) << std::optional<QString>(u"0803"_s)
                              << u"Mrs Bello"_s;
        // A name of only a space and a tab counts as no name, so the phone 0803 is used.
        QTest::newRow("blank name, phone")
            << std::optional<QString>(u" \t"_s) << std::optional<QString>(u"0803"_s) << u"0803"_s;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>(u"  "_s)
                                 << u"No parent on file"_s;
    }
    void parentLabel() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, phone);
        QrFailedDelivery row;
        row.parentName = name;
        row.parentPhone = phone;
        // The qualification is needed: inside this class the plain name means the test slot above,
        // which hides the free function.
        QTEST(zorvi::parentLabel(row), "label");
    }

    // --- The frame ----------------------------------------------------------------------------------------

    void withoutThePermissionOnlyANoticeShows() {
        // A signed-in staff account with a different permission, so the refusal comes from the
        // missing qr.manage and not from a missing session.
        QrRig rig(qrSession({u"attendance.manage"_s}));
        auto* screen = new QrManagementScreen(rig.container());
        rig.f.showPage(screen);
        QVERIFY(!screen->isAllowed());
        // No tab is built at all. Tabs load their data when shown, so hiding a built one would
        // still send requests; the count at the end of the test checks that none was sent.
        QVERIFY(!screen->page());
        auto* notice = screen->findChild<QWidget*>(u"qrNotAvailable"_s);
        QVERIFY(notice && notice->isVisible());
        // The chips exist even without permission and are merely hidden, so tabChips() can be used
        // here.
        QVERIFY(!screen->tabChips().first()->isVisible());
        QStringList texts;
        for (QLabel* label : notice->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QCOMPARE(texts, QStringList({u"QR Management is not available for this account."_s,
                                     u"Only a super admin or proprietor can manage student QR codes."_s}));
        QCOMPARE(rig.statisticsLoads(), 0);
    }

    void chipsSwitchTabsAndLeavingDropsTheOutcome() {
        // The generate reply is held from the start so that the tab can be left in the middle of
        // its request. The default replies of the rig let the dashboard reach its content first.
        QrRig rig;
        FakeReply held = FakeReply::json(R"({"success":true,"generated":1,"sent":1,"failed":0})");
        held.held = true;
        rig.backend().on("POST", kGenerate, held);
        auto* dashboard = rig.showTab<QrDashboardTab>(QrManagementTab::dashboard);
        QVERIFY(dashboard);
        auto* screen = qobject_cast<QrManagementScreen*>(rig.f.page);
        QStringList labels;
        for (Button* chip : screen->tabChips()) {
            labels.append(chip->text());
        }
        QCOMPARE(labels,
                 QStringList({u"Dashboard"_s, u"Generate QR Codes"_s, u"Failed Deliveries"_s, u"Student QR Status"_s}));
        QCOMPARE(screen->tabChips().first()->variant(), Button::Variant::Filled);
        QTRY_COMPARE(dashboard->state(), QrDashboardTab::State::Content);

        // Leave while the generate request runs: its reply changes nothing and says nothing.
        dashboard->generateButton()->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        // The pointer turns null by itself once the old tab is destroyed. That can happen a little
        // after the switch, hence the wait further down instead of an immediate check.
        QPointer<QrDashboardTab> left(dashboard);
        screen->tabChips().at(1)->click();
        QVERIFY(qobject_cast<QrGenerateTab*>(screen->page()));
        QCOMPARE(screen->tabChips().at(1)->variant(), Button::Variant::Filled);
        QCOMPARE(screen->tabChips().first()->variant(), Button::Variant::Outlined);
        QTRY_VERIFY(!left);
        // The counts are taken after the old tab is gone and before its reply is let go, so a
        // later difference could only come from that reply.
        const int loads = rig.statisticsLoads();
        const int queueLoads = rig.count("GET", kFailed);
        rig.backend().releaseHeld();
        // There is no event to wait for when nothing should happen. The pause gives a late toast
        // or reload the time to appear before the checks.
        QTest::qWait(100);
        QCOMPARE(rig.snack(), QString());
        QCOMPARE(rig.statisticsLoads(), loads);
        QCOMPARE(rig.count("GET", kFailed), queueLoads);

        // Coming back builds the tab afresh.
        screen->tabChips().first()->click();
        // The generate request of the first visit belonged to the destroyed tab, so the new one
        // must not start out busy.
        QVERIFY(qobject_cast<QrDashboardTab*>(screen->page()));
        QVERIFY(!qobject_cast<QrDashboardTab*>(screen->page())->isBusy());
    }

    // --- Dashboard ----------------------------------------------------------------------------------------

    void dashboardShowsCountsAndSortedCoverage() {
        QrRig rig;
        auto* tab = rig.showTab<QrDashboardTab>(QrManagementTab::dashboard);
        QTRY_COMPARE(tab->state(), QrDashboardTab::State::Content);
        QCOMPARE(tab->tileValue(u"Total Generated"_s), u"40"_s);
        QCOMPARE(tab->tileValue(u"Sent to Parents"_s), u"30"_s);
        QCOMPARE(tab->tileValue(u"Pending"_s), u"6"_s);
        QCOMPARE(tab->tileValue(u"Failed"_s), u"4"_s);
        // The note under the failed count comes from pending_failed_deliveries, which is 3, and
        // not from failed_count, which is 4.
        QCOMPARE(tab->tileNote(u"Failed"_s), u"3 pending retry"_s);
        // A row reads class, codes / students, percent. The sorting compares characters as they
        // are: "Primary 10" comes before "Primary 2" because 1 is less than 2, and "jss 2" comes
        // last because lower case follows upper case.
        QCOMPARE(tab->coverageRows(), QStringList({u"JSS 1|3 / 4|75.0%"_s, u"Primary 10|0 / 0|0.0%"_s,
                                                   u"Primary 2|10 / 10|100.0%"_s, u"jss 2|399 / 1000|39.9%"_s}));
        saveScreenshot(&rig.f.window, u"qr_dashboard"_s);
        // The note under "Failed" makes its row taller, not only its tile; the row is no taller than that.
        auto* pending = tab->findChild<QWidget*>(u"tile:Pending"_s);
        // Both tiles are compared because they share a row. Equal heights alone would also pass if
        // the row were stretched, so the last check ties the height to what the taller tile asks
        // for at its present width.
        auto* failed = tab->findChild<QWidget*>(u"tile:Failed"_s);
        QCOMPARE(pending->height(), failed->height());
        QCOMPARE(failed->height(),
                 failed->hasHeightForWidth() ? failed->heightForWidth(failed->width()) : failed->sizeHint().height());

        // The same tab has to lose what no longer applies: with nothing pending the note is empty,
        // and with no classes the old rows give way to one sentence.
        rig.backend().on("GET", kStatus, FakeReply::json(R"({"success":true,"statistics":{"failed_count":0,
                             "pending_failed_deliveries":0},"class_breakdown":[]})"));
        // Waiting for the refresh to end means the new content can be compared at once, without
        // polling.
        QCoro::waitFor(tab->refresh());
        QCOMPARE(tab->tileNote(u"Failed"_s), QString());
        QCOMPARE(tab->coverageRows(), QStringList());
        QVERIFY(tab->coverageCard()->findChild<QLabel*>()->text() == u"No class data available."_s);
    }

    void dashboardFailureOffersRetry() {
        QrRig rig;
        // Replaces the rig's default reply before the tab is built, so already the first load
        // fails.
        rig.backend().on("GET", kStatus, FakeReply::json(500, R"({"success":false})"));
        auto* tab = rig.showTab<QrDashboardTab>(QrManagementTab::dashboard);
        QTRY_COMPARE(tab->state(), QrDashboardTab::State::Failure);
        QCOMPARE(tab->errorView()->title(), u"Could not load the QR dashboard."_s);
        QVERIFY(!tab->errorView()->message().isEmpty());
        QCOMPARE(tab->errorView()->actionButton()->text(), u"Retry"_s);

        rig.backend().on("GET", kStatus, FakeReply::json(kStatistics));
        tab->errorView()->actionButton()->click();
        QTRY_COMPARE(tab->state(), QrDashboardTab::State::Content);
        // One failed load and one after "Retry". A third would mean that the tab also tries again
        // on its own or asks twice per press.
        QCOMPARE(rig.statisticsLoads(), 2);
    }

    // An action's outcome is a toast; one that may have been made (its reply cut, a gateway's failure) is told over
    // the tab instead, still there after a toast's time, until the next action, and both lists are read again.
    void dashboardActions_data() {
        // `generate` selects which of the two buttons is pressed. `reloads` and `warned` are
        // separate because an ordinary success reloads without a warning, while an action of
        // unknown outcome does both.
        QTest::addColumn<bool>("generate");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("warned");
        // The failed count is sent as the text "1" on purpose: it has to be read as a number all
        // the same.
        QTest::newRow("generate all") << true
                                      << FakeReply::json(R"({"success":true,"generated":3,"sent":2,"failed":"1"})")
                                      << u"Generated 3, sent 2, failed 1."_s << true << false;
        // The status is 200, but the body has no "success", and that counts as a refusal. As the
        // reply brings no message either, the screen uses its own sentence.
        QTest::newRow("generate refused without message") << true << FakeReply::json(R"({"status":"success"})")
                                                          << u"Could not generate QR codes."_s << false << false;
        QTest::newRow("retry with skipped")
            << false << FakeReply::json(R"({"success":true,"sent":1,"failed":0,"skipped_no_parent":3})")
            << u"Retried: 1 sent, 0 failed. 3 skipped (no parent registered for the student)."_s << true << false;
        // When the refusal carries a message, it is shown unchanged in place of the screen's own
        // sentence.
        QTest::newRow("retry refused") << false << FakeReply::json(400, R"({"success":false,"message":"Busy now"})")
                                       << u"Busy now"_s << false << false;
        QTest::newRow("generate, reply cut") << true << cutQrReply() << kQrCutText << true << true;
        // A 502 with a page from the gateway does not tell whether the server behind it acted, so
        // it is treated like a cut reply and not like a refusal.
        QTest::newRow("retry, bad gateway")
            << false << FakeReply::bytes("<html>Gateway</html>", "text/html", 502) << kQrGatewayText << true << true;
    }
    void dashboardActions() {
        QFETCH(bool, generate);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, reloads);
        QFETCH(bool, warned);
        QrRig rig;
        // Without holding the reply, the busy state could be over before the checks on it run.
        reply.held = true;
        const QString path = generate ? kGenerate : kRetry;
        rig.backend().on("POST", path, reply);
        auto* tab = rig.showTab<QrDashboardTab>(QrManagementTab::dashboard);
        QTRY_COMPARE(tab->state(), QrDashboardTab::State::Content);
        // The dashboard itself does not read the failed queue. Listening to its provider loads the
        // queue and keeps it in use, so that marking it as out of date leads to a new request the
        // test can count.
        Subscription queue = rig.container().listen(
            qrFailedDeliveriesProvider, [](const auto&) {}, true);
        // The first load has to be on record before the press; the later "2" then stands for
        // exactly one reload.
        QTRY_COMPARE(rig.count("GET", kFailed), 1);

        StaffButton* button = generate ? tab->generateButton() : tab->retryButton();
        button->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(tab->isBusy());
        QVERIFY(!tab->generateButton()->isEnabled() && !tab->retryButton()->isEnabled());
        // Both buttons are disabled during either action, but only the pressed one shows that it
        // is working.
        QVERIFY(button->isBusy());
        // A second press while busy sends nothing.
        QCoro::waitFor(tab->generateAll());
        QCoro::waitFor(tab->retryFailed());
        rig.backend().releaseHeld();
        expectQrOutcome(
            rig, tab->writeWarning(), [tab] { return tab->isBusy(); }, message, warned);
        QVERIFY(!tab->isBusy() && tab->generateButton()->isEnabled());
        QCOMPARE(rig.count("POST", kGenerate) + rig.count("POST", kRetry), 1);
        const QList<RecordedRequest> sent = rig.backend().requests("POST", path);
        // Generating from the dashboard names no students, so student_ids is absent from the body;
        // a retry sends an empty object.
        QCOMPARE(sent.first().body, generate ? QByteArray(R"({"resend_failed":false})") : QByteArray("{}"));
        if (reloads) {
            QTRY_COMPARE(rig.statisticsLoads(), 2);
            QTRY_COMPARE(rig.count("GET", kFailed), 2);
        } else {
            // A refusal changed nothing, so nothing is read again. The short wait lets an unwanted
            // reload reach the backend before counting.
            QTest::qWait(50);
            QCOMPARE(rig.statisticsLoads(), 1);
            QCOMPARE(rig.count("GET", kFailed), 1);
        }
        if (warned) {
            expectQrWarningUntilTheNextPress(rig, tab->writeWarning(), path, button);
        }
    }

    // --- Generate -----------------------------------------------------------------------------------------

    void generateForPickedStudents() {
        QrRig rig;
        // The four results cover each kind of row: sent, failed with an error that contains
        // quotes, generated but not sent and without an id, and one with neither flag. Absent
        // flags count as false.
        rig.backend().on("POST", kGenerate, FakeReply::json(R"({"success":true,"generated":2,"sent":1,"failed":1,
            "message":"Done for 2.","results":[
              {"student_id":42,"student_name":"Tobi Ade","class_name":"JS1","qr_generated":true,"sent":true},
              {"student_id":43,"student_name":"Ngozi, Jr","class_name":"JS1","qr_generated":true,"sent":false,
               "error":"No parent \u0022linked\u0022"},
              {"student_name":"Ghost","class_name":"JS2","qr_generated":true,"sent":false},
              {"student_id":44,"student_name":"Nobody","class_name":"JS2"}]})"));
        auto* tab = rig.showTab<QrGenerateTab>(QrManagementTab::generate);
        QVERIFY(!tab->pickerCard()->isVisible());
        QCOMPARE(tab->generateButton()->text(), u"Generate & send QR codes"_s);
        tab->specificOption()->click();
        QVERIFY(tab->pickerCard()->isVisible());

        // Nothing picked, "Generate" pressed by keyboard: refused locally, the focus on the class to pick.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_VERIFY(tab->picker()->classPicker()->isVisible());
        // The button is pressed by keyboard because the focus matters afterwards: it has to move
        // to the field that needs attention, not stay on the button.
        pressWithKeyboard(tab->generateButton());
        QTRY_VERIFY(tab->pickerError()->isVisible());
        QCOMPARE(tab->pickerError()->text(), u"Add at least one student before generating."_s);
        QCOMPARE(rig.count("POST", kGenerate), 0);
        QTRY_VERIFY(holdsFocus(tab->picker()->classPicker()));

        QVERIFY(!tab->addButton()->isEnabled());
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        QVERIFY(tab->addButton()->isEnabled());
        tab->addButton()->click();
        QVERIFY(!tab->pickerError()->isVisible());
        // Adding uses up the pick, so the button is disabled until another student is chosen.
        QVERIFY(!tab->addButton()->isEnabled());
        QCOMPARE(tab->selectedLine()->text(), u"1 student selected"_s);
        pick(tab->picker()->studentPicker(), u"Ngozi, Jr (ID: 43)"_s);
        tab->addButton()->click();
        // The same student again, after going to another class and back.
        pick(tab->picker()->classPicker(), u"JS2"_s);
        // A student belongs to the class chosen, so changing the class drops the pick.
        QVERIFY(!tab->picker()->pickedStudent());
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        pressWithKeyboard(tab->addButton());
        // The repeat is recognised although the student was picked afresh from a reloaded class.
        // The list stays at two, and the focus goes to the student picker because the class is
        // already chosen.
        QCOMPARE(tab->pickerError()->text(), u"That student is already in the list."_s);
        QVERIFY(tab->pickerError()->isVisible());
        QTRY_VERIFY(holdsFocus(tab->picker()->studentPicker()));
        QCOMPARE(tab->selectedLine()->text(), u"2 students selected"_s);
        QCOMPARE(tab->chips().size(), 2);
        // The chip writes "ID 43" and the picker entry "ID: 43"; a test has to use the right form
        // for each.
        QCOMPARE(tab->chips().at(1)->text(), u"Ngozi, Jr (ID 43)"_s);

        // Scope all and back keeps the list.
        tab->allOption()->click();
        tab->specificOption()->click();
        QCOMPARE(tab->pickedList().size(), 2);

        // The switch changes both the button's text and the request: resend_failed becomes true.
        tab->resendFailedSwitch()->setChecked(true);
        QCOMPARE(tab->generateButton()->text(), u"Resend QR codes to failed deliveries"_s);
        tab->generateButton()->click();
        QTRY_VERIFY(tab->lastResult().has_value());
        QVERIFY(!tab->pickerError()->isVisible());
        // The ids are sent in the order in which the students were added. The comparison is on the
        // exact bytes, so the order of the keys counts too.
        QCOMPARE(rig.backend().requests("POST", kGenerate).first().body,
                 QByteArray(R"({"student_ids":[42,43],"resend_failed":true})"));
        // The list outlives a successful run, so the same students can be sent again without
        // picking them anew.
        QCOMPARE(tab->pickedList().size(), 2);

        QCOMPARE(tab->resultTileValue(u"Generated"_s), u"2"_s);
        QCOMPARE(tab->resultTileValue(u"Sent"_s), u"1"_s);
        // A failed count above zero takes the error colour; generateFailureKeepsEverything checks
        // that zero has the plain outline colour.
        QCOMPARE(tab->resultTileColor(u"Failed"_s), Theme::colors().error);
        // A row reads name, id and class, error, icon. The icon follows the result: sent gives
        // check_circle, an error gives error, generated without being sent gives hourglass_empty,
        // and neither gives remove_circle_outline. Without an id only the class is shown, as for
        // Ghost.
        QCOMPARE(
            tab->resultRows(),
            QStringList({u"Tobi Ade|ID 42 · JS1||check_circle"_s, u"Ngozi, Jr|ID 43 · JS1|No parent \"linked\"|error"_s,
                         u"Ghost|JS2||hourglass_empty"_s, u"Nobody|ID 44 · JS2||remove_circle_outline"_s}));
        QVERIFY(tab->isSideBySide());
        saveScreenshot(&rig.f.window, u"qr_generate"_s);

        tab->csvButton()->click();
        // The copied text is built from the results of the reply, not from the picked list, so it
        // has four rows although two students were picked.
        QCOMPARE(rig.clipboard->text,
                 u"student_id,student_name,class_name,qr_generated,sent,error\n"
                 u"42,Tobi Ade,JS1,true,true,\n"
                 u"43,\"Ngozi, Jr\",JS1,true,false,\"No parent \"\"linked\"\"\"\n"
                 u",Ghost,JS2,true,false,\n"
                 u"44,Nobody,JS2,false,false,\n"_s);
        QTRY_COMPARE(rig.snack(), u"CSV copied to clipboard."_s);

        // Narrower than 900: the card goes below the form.
        rig.f.window.resize(899 + 0, 900);
        // The tab is resized too, because the layout depends on the width of the tab itself and
        // the window's new size need not have reached it yet.
        tab->resize(899, tab->height());
        QTRY_VERIFY(!tab->isSideBySide());
        // Dismissing removes both the stored result and its card, so nothing old remains to copy.
        tab->dismissButton()->click();
        QVERIFY(!tab->lastResult());
        QVERIFY(!tab->resultCard());
    }

    void generateFailureKeepsEverything_data() {
        // Neither row warns: these replies are clear refusals, shown in the form itself and not as
        // a toast.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused, no message")
            << FakeReply::json(R"({"status":"success"})") << u"Could not generate QR codes."_s;
        QTest::newRow("refused with message")
            << FakeReply::json(422, R"({"success":false,"detail":"Term not open"})") << u"Term not open"_s;
    }
    void generateFailureKeepsEverything() {
        QFETCH(FakeReply, reply);
        QrRig rig;
        // The first press succeeds with an empty result list and the second gets the reply of the
        // row, so the test can see whether a failure wipes out an earlier result.
        rig.backend().onSequence(
            "POST", kGenerate,
            {FakeReply::json(R"({"success":true,"generated":0,"sent":0,"failed":0,"results":[]})"), reply});
        auto* tab = rig.showTab<QrGenerateTab>(QrManagementTab::generate);
        tab->generateButton()->click();
        QTRY_VERIFY(tab->lastResult().has_value());
        // An empty per-student list: counts only.
        QVERIFY(!tab->csvButton());
        QCOMPARE(tab->resultRows(), QStringList());
        QCOMPARE(tab->resultTileColor(u"Failed"_s), Theme::colors().outline);
        // With the scope left at all students, the body has no student_ids.
        QCOMPARE(rig.backend().requests("POST", kGenerate).first().body, QByteArray(R"({"resend_failed":false})"));
        const int loads = rig.statisticsLoads();

        tab->generateButton()->click();
        QTRY_VERIFY(tab->generateError()->isVisible());
        QTEST(tab->generateError()->text(), "message");
        // The result of the first run is still there beside the error of the second.
        QVERIFY(tab->lastResult().has_value());
        QVERIFY(!tab->isBusy() && tab->generateButton()->isEnabled());
        QCOMPARE(rig.statisticsLoads(), loads);
    }

    void generateBusyDisablesTheForm() {
        QrRig rig;
        FakeReply held = FakeReply::json(R"({"success":true})");
        held.held = true;
        rig.backend().on("POST", kGenerate, held);
        auto* tab = rig.showTab<QrGenerateTab>(QrManagementTab::generate);
        tab->specificOption()->click();
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        tab->addButton()->click();
        // Kemi is picked but deliberately not added. The "Add" button would be enabled now, so
        // finding it disabled below proves the busy state and not just a missing pick.
        pick(tab->picker()->studentPicker(), u"Kemi Bello (ID: 41)"_s);
        tab->generateButton()->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(tab->isBusy() && tab->generateButton()->isBusy());
        // The list names each control that could change the request while it runs, including one
        // chip of the picked list. The object name in the failure text tells which one was left
        // enabled.
        for (QWidget* control :
             QList<QWidget*>{tab->allOption(), tab->specificOption(), tab->resendFailedSwitch(),
                             tab->picker()->classPicker(), tab->picker()->studentPicker(), tab->addButton(),
                             tab->clearAllButton(), tab->chips().first(), tab->generateButton()}) {
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        }
        // Called directly, past the disabled button: the list must hold its one student until the
        // request has ended.
        tab->clearPicked();
        QCOMPARE(tab->pickedList().size(), 1);
        rig.backend().releaseHeld();
        QTRY_VERIFY(!tab->isBusy());
        // The pick made before the request is still in place, so the button comes back enabled.
        QVERIFY(tab->addButton()->isEnabled());
        QCOMPARE(rig.count("POST", kGenerate), 1);
    }

    // --- Failed deliveries --------------------------------------------------------------------------------

    void failedQueueShowsRowsNewestFirst() {
        QrRig rig;
        auto* tab = rig.showTab<QrFailedTab>(QrManagementTab::failed);
        QTRY_COMPARE(tab->state(), QrFailedTab::State::Content);
        QCOMPARE(tab->introTitle()->text(), u"3 pending failed deliveries"_s);
        // Three rows less the one whose parent_id is null leave 2 to retry. Row 1 counts as
        // retryable although its parent's name is blank, because it has a parent_id.
        QCOMPARE(tab->retryButton()->text(), u"Retry 2 deliveries"_s);
        QVERIFY(tab->noParentLine()->isVisible());
        QCOMPARE(tab->noParentLine()->text(),
                 u"1 of these has no parent registered and cannot be retried until one is added."_s);
        QVERIFY(!tab->nothingToRetry()->isVisible());
        const QList<Card*> rows = tab->rowCards();
        // The dates put row 2 (2 March) before row 1 (1 March). Row 3 has no date and goes last,
        // so undated rows do not push aside recent ones.
        QCOMPARE(rowNames(rows), QStringList({u"Tobi Ade"_s, u"Kemi Bello"_s, u"Kemi Bello"_s}));
        QCOMPARE(rows[0]->findChild<StatusPill*>(u"rowChip"_s)->text(), u"No parent"_s);
        QCOMPARE(rowDetail(rows[0], u"Parent"_s), u"No parent on file"_s);
        // A retry count of 0 leaves the detail out instead of showing a zero.
        QCOMPARE(rowDetail(rows[0], u"Retries"_s), u"<none>"_s);
        QCOMPARE(rows[1]->findChild<StatusPill*>(u"rowChip"_s)->text(), u"Retryable"_s);
        // The parent's name is two spaces, so the phone number is shown in its place.
        QCOMPARE(rowDetail(rows[1], u"Parent"_s), u"08031112222"_s);
        QCOMPARE(rowDetail(rows[1], u"Retries"_s), u"2"_s);
        QCOMPARE(rowDetail(rows[1], u"Reason"_s), u"Parent has not installed the app"_s);
        // An empty date becomes a dash and a missing reason becomes "Unknown error", so the labels
        // are not left without a value. The padded last retry is trimmed before it is added to the
        // count.
        QCOMPARE(rowDetail(rows[2], u"Failed at"_s), u"—"_s);
        QCOMPARE(rowDetail(rows[2], u"Reason"_s), u"Unknown error"_s);
        QCOMPARE(rowDetail(rows[2], u"Retries"_s), u"1 · last 2026-03-03 08:00"_s);
        saveScreenshot(&rig.f.window, u"qr_failed"_s);
    }

    void failedQueueEmptyOrUnreadable_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("state");
        // An empty queue is a successful load with nothing in it, so it is Content and not
        // Failure.
        QTest::newRow("empty") << FakeReply::json(R"({"success":true,"data":[]})") << int(QrFailedTab::State::Content);
        // The reply has status 200; it is the false "success" in the body that makes it a failure.
        QTest::newRow("refused") << FakeReply::json(R"({"success":false,"message":"No access"})")
                                 << int(QrFailedTab::State::Failure);
    }
    void failedQueueEmptyOrUnreadable() {
        QFETCH(FakeReply, reply);
        QFETCH(int, state);
        QrRig rig;
        rig.backend().on("GET", kFailed, reply);
        auto* tab = rig.showTab<QrFailedTab>(QrManagementTab::failed);
        QTRY_COMPARE(int(tab->state()), state);
        if (tab->state() == QrFailedTab::State::Content) {
            // The statistics of the rig still speak of 3 pending deliveries. The title and the
            // hidden actions follow the queue itself.
            QCOMPARE(tab->introTitle()->text(), u"No failed deliveries"_s);
            QVERIFY(tab->nothingToRetry()->isVisible());
            QVERIFY(!tab->actions()->isVisible());
            QVERIFY(tab->rowCards().isEmpty());
            return;
        }
        QCOMPARE(tab->errorView()->title(), u"Could not load failed deliveries."_s);
        QCOMPARE(tab->errorView()->message(), u"No access"_s);
        rig.backend().on("GET", kFailed, FakeReply::json(kQueue));
        // The action of the error view loads the queue again, and this time gets the three default
        // rows.
        tab->errorView()->actionButton()->click();
        QTRY_COMPARE(tab->state(), QrFailedTab::State::Content);
        QCOMPARE(tab->rowCards().size(), 3);
    }

    // As on the dashboard: an outcome is a toast, an action that may have been made a warning over the tab.
    void failedQueueActions_data() {
        // `action` decides the button, the path and whether a dialog comes first; the body is
        // compared byte for byte.
        QTest::addColumn<QString>("action");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("warned");
        QTest::newRow("retry") << u"retry"_s
                               << FakeReply::json(R"({"success":true,"sent":3,"failed":1,"skipped_no_parent":2})")
                               << QByteArray("{}") << u"Retried: 3 sent, 1 failed. 2 skipped (no parent registered)."_s
                               << true << false;
        QTest::newRow("retry refused") << u"retry"_s << FakeReply::json(R"({"status":"success"})") << QByteArray("{}")
                                       << u"Could not retry failed deliveries."_s << false << false;
        QTest::newRow("retry, reply cut")
            << u"retry"_s << cutQrReply() << QByteArray("{}") << kQrCutText << true << true;
        // Each student once, in the order of their first row in the reply.
        QTest::newRow("generate") << u"generate"_s
                                  << FakeReply::json(R"({"success":true,"generated":2,"sent":1,"failed":1})")
                                  << QByteArray(R"({"student_ids":[41,42],"resend_failed":false})")
                                  << u"Generated 2, sent 1, failed 1."_s << true << false;
        // An empty message counts as none, so the sentence is made from the count of 1.
        QTest::newRow("clear") << u"clear"_s << FakeReply::json(R"({"success":true,"cleared":1,"message":""})")
                               << QByteArray("{}") << u"Cleared 1 failed record."_s << true << false;
        QTest::newRow("clear refused") << u"clear"_s << FakeReply::json(R"({"status":"success"})") << QByteArray("{}")
                                       << u"Could not clear failed deliveries."_s << false << false;
        QTest::newRow("clear, gateway timed out")
            << u"clear"_s << FakeReply::bytes("<html>Gateway</html>", "text/html", 504) << QByteArray("{}")
            << kQrGatewayText << true << true;
    }
    void failedQueueActions() {
        QFETCH(QString, action);
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, reloads);
        QFETCH(bool, warned);
        QrRig rig;
        // Has to match the button chosen below: the held reply is registered for this path, and
        // the body is read from it afterwards.
        const QString path = action == u"retry"_s ? kRetry : action == u"generate"_s ? kGenerate : kClear;
        reply.held = true;
        rig.backend().on("POST", path, reply);
        auto* tab = rig.showTab<QrFailedTab>(QrManagementTab::failed);
        QTRY_COMPARE(tab->state(), QrFailedTab::State::Content);
        // This tab shows no statistics of its own. The listener loads them once and keeps them in
        // use, so the reload after an action can be seen as a second request.
        Subscription statistics = rig.container().listen(
            qrStatusProvider, [](const auto&) {}, true);
        QTRY_COMPARE(rig.statisticsLoads(), 1);

        StaffButton* button = action == u"retry"_s      ? tab->retryButton()
                              : action == u"generate"_s ? tab->generateButton()
                                                        : tab->clearButton();
        button->click();
        // Clearing cannot be undone from here, so it asks first. The test goes through the dialog
        // twice: "Cancel" must send nothing, and only "Clear all" sends the request.
        if (action == u"clear"_s) {
            AlertDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = rig.f.openDialog()));
            QCOMPARE(dialog->title(), u"Clear all failed records?"_s);
            // The dialog must be answered with one of its buttons; closing it in passing is not
            // offered.
            QVERIFY(!dialog->isDismissible());
            dialog->action(u"Cancel"_s)->click();
            QTRY_VERIFY(!rig.f.openDialog());
            // Leaves time for a request that "Cancel" might wrongly have started to reach the
            // backend before the count.
            QTest::qWait(20);
            QCOMPARE(rig.count("POST", kClear), 0);
            button->click();
            QTRY_VERIFY((dialog = rig.f.openDialog()));
            dialog->action(u"Clear all"_s)->click();
        }
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(tab->isBusy());
        QVERIFY(!tab->retryButton()->isEnabled() && !tab->generateButton()->isEnabled() &&
                !tab->clearButton()->isEnabled());
        // Direct calls while the action runs must return without sending. The single other request
        // counted below includes them.
        QCoro::waitFor(tab->retryDeliveries());
        QCoro::waitFor(tab->generateForQueue());
        rig.backend().releaseHeld();
        expectQrOutcome(
            rig, tab->writeWarning(), [tab] { return tab->isBusy(); }, message, warned);
        QCOMPARE(rig.otherRequests(), 1);
        QCOMPARE(rig.backend().requests("POST", path).first().body, body);
        if (reloads) {
            QTRY_COMPARE(rig.count("GET", kFailed), 2);
            QTRY_COMPARE(rig.statisticsLoads(), 2);
        } else {
            QTest::qWait(50);
            QCOMPARE(rig.count("GET", kFailed), 1);
            QCOMPARE(rig.statisticsLoads(), 1);
        }
        if (warned) {
            // The action has marked the queue for reloading; the retry button is used again only
            // once the rows are back.
            QTRY_COMPARE(tab->state(), QrFailedTab::State::Content);
            // The next press is a retry whatever action left the warning, which shows that any of
            // them is cleared by another action. For a clear it also avoids going through the
            // dialog again.
            expectQrWarningUntilTheNextPress(rig, tab->writeWarning(), kRetry, tab->retryButton());
        }
    }

    // A pressed action disables its buttons while it runs; the keyboard focus stays in the tab instead of
    // jumping to the window's first control (the drawer's menu button).
    void busyActionKeepsFocusInTheTab_data() {
        // The columns choose the tab and the button, giving both actions on both tabs.
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<bool>("generate");
        QTest::newRow("dashboard retry") << true << false;
        QTest::newRow("dashboard generate") << true << true;
        QTest::newRow("queue retry") << false << false;
        QTest::newRow("queue generate") << false << true;
    }
    void busyActionKeepsFocusInTheTab() {
        QFETCH(bool, dashboard);
        QFETCH(bool, generate);
        QrRig rig;
        FakeReply reply = FakeReply::json(R"({"success":true,"generated":1,"sent":1,"failed":0})");
        reply.held = true;
        rig.backend().on("POST", generate ? kGenerate : kRetry, reply);
        // Stands in for the drawer's menu button: a focusable control outside the tab, to which
        // the focus could jump when the pressed button is disabled. Adding it to the layout makes
        // the window its owner.
        auto* menu = new QToolButton;
        menu->setObjectName(u"menu"_s);
        menu->setFocusPolicy(Qt::StrongFocus);
        rig.f.window.layout()->addWidget(menu);
        // The two tabs are unrelated types, so the rest of the test works with the plain widget
        // and the button.
        QWidget* tab = nullptr;
        StaffButton* button = nullptr;
        if (dashboard) {
            auto* shown = rig.showTab<QrDashboardTab>(QrManagementTab::dashboard);
            QTRY_COMPARE(shown->state(), QrDashboardTab::State::Content);
            tab = shown;
            button = generate ? shown->generateButton() : shown->retryButton();
        } else {
            auto* shown = rig.showTab<QrFailedTab>(QrManagementTab::failed);
            QTRY_COMPARE(shown->state(), QrFailedTab::State::Content);
            tab = shown;
            button = generate ? shown->generateButton() : shown->retryButton();
        }
        // Without an active window there is no focus widget to examine.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        // The button has to hold the focus before the key press, as it would for someone working
        // by keyboard; a mouse click would not test the same thing.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(!button->isEnabled());
        QWidget* focused = QApplication::focusWidget();
        // isAncestorOf() is false for the tab itself, so the focus has to be on something inside
        // it.
        QVERIFY2(focused && tab->isAncestorOf(focused), focused ? qPrintable(focused->objectName()) : "nothing");
        rig.backend().releaseHeld();
        QTRY_VERIFY(button->isEnabled());
        // Enabling the button again must not throw the focus out of the tab either.
        QVERIFY(tab->isAncestorOf(QApplication::focusWidget()));
    }

    void queueWithoutParentsStillSendsTheRetry() {
        QrRig rig;
        // Neither row has a parent_id, so the tab counts no retryable deliveries out of two.
        rig.backend().on("GET", kFailed, FakeReply::json(R"({"success":true,"data":[
            {"id":1,"student_id":41,"failed_at":"2026-03-01"},{"id":2,"student_id":42,"failed_at":"2026-03-02"}]})"));
        rig.backend().on("POST", kRetry,
                         FakeReply::json(R"({"success":true,"sent":0,"failed":0,"skipped_no_parent":2})"));
        auto* tab = rig.showTab<QrFailedTab>(QrManagementTab::failed);
        QTRY_COMPARE(tab->state(), QrFailedTab::State::Content);
        QCOMPARE(tab->retryButton()->text(), u"No retryable deliveries"_s);
        QCOMPARE(tab->noParentLine()->text(),
                 u"2 of these have no parent registered and cannot be retried until one is added."_s);
        // The label says there is nothing to retry, yet the button stays enabled. The server
        // decides what it can send, and its reply of 2 skipped is what the user is told.
        QVERIFY(tab->retryButton()->isEnabled());
        tab->retryButton()->click();
        QTRY_COMPARE(rig.snack(), u"Retried: 0 sent, 0 failed. 2 skipped (no parent registered)."_s);
    }

    // --- One student's status -----------------------------------------------------------------------------

    void studentStatusShowsTheRecord_data() {
        // `tone` is kept as an int for the table. An empty `failure` means that no such detail is
        // expected.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("sentAt");
        QTest::addColumn<QString>("failure");
        // The record has no sent_at, so "Not sent" is shown instead of an empty value.
        QTest::newRow("pending, never sent")
            << studentStatus("pending") << u"Pending"_s << int(StatusPill::Tone::Warning) << u"Not sent"_s << QString();
        QTest::newRow("sent") << studentStatus("sent", R"(,"sent_at":"2026-03-02 07:30")") << u"Sent"_s
                              << int(StatusPill::Tone::Success) << u"2026-03-02 07:30"_s << QString();
        QTest::newRow("failed") << studentStatus("failed", R"(,"failed_status":"No parent linked")") << u"Failed"_s
                                << int(StatusPill::Tone::Error) << u"Not sent"_s << u"No parent linked"_s;
        // A status the screen does not know is shown as the server wrote it, in the neutral tone,
        // and not forced into one of the three known ones.
        QTest::newRow("other word") << studentStatus("queued") << u"queued"_s << int(StatusPill::Tone::Neutral)
                                    << u"Not sent"_s << QString();
    }
    void studentStatusShowsTheRecord() {
        QFETCH(QByteArray, reply);
        QrRig rig;
        // Both kinds of request share the path, so the reply is chosen by the exact query. A wrong
        // student id would get the statistics and the record would not show.
        rig.backend().on("GET", kStatus, [reply](const RecordedRequest& r) {
            return r.rawQuery == "student_id=42" ? FakeReply::json(reply) : FakeReply::json(kStatistics);
        });
        auto* tab = rig.showTab<QrStudentStatusTab>(QrManagementTab::studentStatus);
        // Before a pick nothing is asked for: the introduction shows, the button is disabled, and
        // the student picker stays hidden until a class is chosen.
        QCOMPARE(tab->area(), QrStudentStatusTab::Area::Intro);
        QVERIFY(!tab->checkButton()->isEnabled());
        QVERIFY(!tab->picker()->studentPicker()->isVisible());
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        tab->checkButton()->click();
        QTRY_COMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
        QCOMPARE(tab->statusCard()->findChild<QLabel*>(u"studentName"_s)->text(), u"Tobi Ade"_s);
        QCOMPARE(tab->statusCard()->findChild<QLabel*>(u"classLine"_s)->text(), u"JS1 · ID 42"_s);
        QTEST(tab->statusChip()->text(), "chip");
        QFETCH(int, tone);
        // The tone is checked by its colour, against a new pill made with the expected tone, so
        // the test follows the theme and names no colours.
        QCOMPARE(tab->statusChip()->foreground(), StatusPill(QString(), StatusPill::Tone(tone)).foreground());
        QCOMPARE(tab->detail(u"Generated"_s), u"2026-03-01 09:00"_s);
        QTEST(tab->detail(u"Sent at"_s), "sentAt");
        QCOMPARE(tab->detail(u"Retries"_s), u"2"_s);
        QTEST(tab->detail(u"Failure"_s), "failure");
        QVERIFY(tab->resendButton()->isVisible() && tab->downloadButton()->isVisible() &&
                tab->deleteButton()->isVisible());
        if (QTest::currentDataTag() == QByteArray("failed")) {
            saveScreenshot(&rig.f.window, u"qr_student_status"_s);
        }

        // The same student again: the loaded record, no new request.
        tab->checkButton()->click();
        QCOMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
        // Counts all requests on the path: the one for the student, with none for the statistics,
        // which this tab does not need.
        QCOMPARE(rig.backend().requests("GET", kStatus).size(), 1);
        // Another student hides the record until "Check status".
        pick(tab->picker()->studentPicker(), u"Kemi Bello (ID: 41)"_s);
        // Otherwise the record of student 42 would stand under a picker that names student 41,
        // with buttons acting on the wrong one of the two.
        QCOMPARE(tab->area(), QrStudentStatusTab::Area::Intro);
        QVERIFY(!tab->shownStudent());
    }

    void studentStatusFailureOffersTryAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // The reply gives no message, so the tab makes its own sentence with the id of the student
        // asked for.
        QTest::newRow("no code") << FakeReply::json(R"({"status":"success"})") << u"No QR code found for student 42."_s;
        QTest::newRow("server message") << FakeReply::json(404, R"({"success":false,"message":"Unknown student."})")
                                        << u"Unknown student."_s;
        // Success with null data is still a failure, because there is no record to show.
        QTest::newRow("empty data") << FakeReply::json(R"({"success":true,"data":null})")
                                    << u"Server returned an empty QR status."_s;
    }
    void studentStatusFailureOffersTryAgain() {
        QFETCH(FakeReply, reply);
        QrRig rig;
        rig.backend().on("GET", kStatus, reply);
        auto* tab = rig.showTab<QrStudentStatusTab>(QrManagementTab::studentStatus);
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        tab->checkButton()->click();
        QTRY_COMPARE(tab->area(), QrStudentStatusTab::Area::Failed);
        QTEST(tab->errorText()->text(), "message");
        // Replaced only now, so the first check fails and "Try again" succeeds. The two requests
        // counted below are exactly these.
        rig.backend().on("GET", kStatus, FakeReply::json(studentStatus("sent")));
        tab->tryAgainButton()->click();
        QTRY_COMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
        QCOMPARE(rig.backend().requests("GET", kStatus).size(), 2);
    }

    void resendReloadsTheRecordAndTheQueues() {
        QrRig rig;
        // The statistics and the record have to be told apart here because both are loaded in this
        // test.
        rig.backend().on("GET", kStatus, [](const RecordedRequest& r) {
            return r.rawQuery.isEmpty() ? FakeReply::json(kStatistics) : FakeReply::json(studentStatus("pending"));
        });
        FakeReply held = FakeReply::json(R"({"success":true,"sent":1,"failed":0,"skipped":0})");
        held.held = true;
        rig.backend().on("POST", kResend, held);
        auto* tab = showStudent(rig);
        // The listeners stand for other screens that use the two lists. They are added after the
        // record is shown, and each first load is awaited, so that the counts of 2 at the end mean
        // one reload each.
        Subscription statistics = rig.container().listen(
            qrStatusProvider, [](const auto&) {}, true);
        Subscription queue = rig.container().listen(
            qrFailedDeliveriesProvider, [](const auto&) {}, true);
        QTRY_COMPARE(rig.statisticsLoads(), 1);
        QTRY_COMPARE(rig.count("GET", kFailed), 1);
        tab->resendButton()->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(tab->isBusy());
        for (Button* button : {tab->resendButton(), tab->downloadButton(), tab->deleteButton(), tab->checkButton()}) {
            QVERIFY(!button->isEnabled());
        }
        // Nothing else starts meanwhile.
        tab->checkStatus();
        tab->openDeleteConfirmation();
        QVERIFY(!tab->isDeleteConfirmationOpen());
        rig.backend().releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Resend: 1 sent, 0 failed."_s);
        // The parsed values are compared here, so spacing in the body does not matter.
        QCOMPARE(bodyOf(rig.backend().requests("POST", kResend).first()), Json::parse(R"({"student_ids":[42]})"));
        // All requests on the path less those for the statistics leave the reads of the record:
        // the first check and the one after the resend.
        QTRY_COMPARE(rig.backend().requests("GET", kStatus).size() - rig.statisticsLoads(), 2);
        QTRY_COMPARE(rig.statisticsLoads(), 2);
        QTRY_COMPARE(rig.count("GET", kFailed), 2);
    }

    void downloadSavesAndOpensTheImage_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");  // %1: the file's path
        QTest::newRow("opened") << FakeReply::bytes(kPng, "image/png") << true << u"Saved to %1"_s;
        // Saving and opening are two steps. When only opening fails, the file is kept and the
        // message says both things, with the path, so the user can find it.
        QTest::newRow("opener fails") << FakeReply::bytes(kPng, "image/png") << false
                                      << u"Saved, but could not open: there are some errors when open %1"_s;
        // The status is 200, so only the content shows that this is no PNG. Nothing may be written
        // or opened in that case.
        QTest::newRow("not an image") << FakeReply::bytes("<html>oops</html>", "text/html") << true
                                      << u"Could not save the QR image: the server did not send a PNG image."_s;
        QTest::newRow("no code") << FakeReply::json(404, R"({"detail":"This student has no QR code."})") << true
                                 << u"This student has no QR code."_s;
    }
    void downloadSavesAndOpensTheImage() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QrRig rig;
        // Sets what the fake opener reports; whether the file was saved does not depend on it.
        rig.opener->result = opens;
        rig.backend().on("GET", kStatus, FakeReply::json(studentStatus("sent")));
        rig.backend().on("GET", u"/admin/qr/download/42"_s, reply);
        auto* tab = showStudent(rig);
        const QString path = QDir(rig.folders->documentsFolder()).filePath(u"qr_codes/QR_42.png"_s);
        // The placeholder for the path marks the rows in which a file is written, so no further
        // column is needed.
        const bool saves = message.contains(u"%1"_s);
        // Saved cases run twice to show that a second download replaces the file under the same
        // name: no numbered copy, and no failure because it exists.
        for (int time = 1; time <= (saves ? 2 : 1); ++time) {
            tab->downloadButton()->click();
            QTRY_COMPARE(rig.snack(), saves ? message.arg(QDir::toNativeSeparators(path)) : message);
            // The second round expects the same text. Without hiding the first toast, the wait
            // would be met by the old one.
            rig.f.snacks->hideCurrent();
        }
        QCOMPARE(QFile::exists(path), saves);
        if (saves) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file has to hold exactly the bytes that were sent, including the line breaks
            // inside the signature.
            QCOMPARE(file.readAll(), kPng);
            QCOMPARE(rig.opener->opened, QStringList({path, path}));
        } else {
            QVERIFY(rig.opener->opened.isEmpty());
        }
        QVERIFY(!tab->isBusy());
        QCOMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
    }

    // A deletion that may have been made (reply cut, a gateway's failure) keeps the student, reads the record and
    // the lists again, and is told over the record until the next press.
    void deleteAsksThenClearsTheStudent_data() {
        // `deleted` and `warned` are both false for a refusal, and they are not true together. The
        // three resulting cases each have their own branch at the end of the test.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("warned");
        QTest::newRow("deleted, no message")
            << FakeReply::json(R"({"success":true,"message":""})") << u"QR code deleted."_s << true << false;
        QTest::newRow("deleted with message")
            << FakeReply::json(R"({"success":true,"message":"Removed."})") << u"Removed."_s << true << false;
        // A refusal is certain: the code still exists, so the record stays and nothing is read
        // again.
        QTest::newRow("refused") << FakeReply::json(R"({"status":"success"})") << u"Could not delete the QR code."_s
                                 << false << false;
        QTest::newRow("reply cut") << cutQrReply() << kQrCutText << false << true;
        QTest::newRow("bad gateway") << FakeReply::bytes("<html>Gateway</html>", "text/html", 502) << kQrGatewayText
                                     << false << true;
    }
    void deleteAsksThenClearsTheStudent() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        QFETCH(bool, warned);
        QrRig rig;
        // The record stays available even after the deletion request, so in the warned cases the
        // second read finds it and the student can be shown again.
        rig.backend().on("GET", kStatus, [](const RecordedRequest& r) {
            return r.rawQuery.isEmpty() ? FakeReply::json(kStatistics) : FakeReply::json(studentStatus("sent"));
        });
        reply.held = true;
        rig.backend().on("DELETE", u"/admin/qr/delete/42"_s, reply);
        auto* tab = showStudent(rig);
        Subscription statistics = rig.container().listen(
            qrStatusProvider, [](const auto&) {}, true);
        Subscription queue = rig.container().listen(
            qrFailedDeliveriesProvider, [](const auto&) {}, true);
        QTRY_COMPARE(rig.count("GET", kFailed), 1);

        tab->deleteButton()->click();
        QVERIFY(tab->isDeleteConfirmationOpen());
        // The question takes the place of the action buttons, so a resend cannot be pressed while
        // it is open; "Keep" or cancelling brings them back.
        QVERIFY(!tab->resendButton()->isVisible());
        tab->cancelDeleteButton()->click();
        QVERIFY(!tab->isDeleteConfirmationOpen());
        QVERIFY(tab->resendButton()->isVisible());
        tab->deleteButton()->click();
        QVERIFY(tab->confirmDeleteButton()->isVisible());
        tab->confirmDeleteButton()->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        QVERIFY(tab->confirmDeleteButton()->isBusy());
        QVERIFY(!tab->confirmDeleteButton()->isEnabled() && !tab->cancelDeleteButton()->isEnabled());
        // A second deletion called directly while the first waits must do nothing; the count of
        // one DELETE below depends on it.
        QCoro::waitFor(tab->deleteCode());
        // Taken while the reply is still held, as the base for the one extra read of the record
        // that a warned outcome has to cause.
        const int recordReads = int(rig.backend().requests("GET", kStatus).size()) - rig.statisticsLoads();
        rig.backend().releaseHeld();
        WriteWarning* warning = tab->writeWarning();
        expectQrOutcome(
            rig, warning, [tab] { return tab->isBusy(); }, message, warned);
        // The question closes after each outcome, also after a refusal, so trying again means
        // being asked again.
        QVERIFY(!tab->isDeleteConfirmationOpen());
        QCOMPARE(rig.count("DELETE", u"/admin/qr/delete/42"_s), 1);
        if (deleted) {
            // The student's code is gone, so the record and the pick are dropped. The class stays
            // chosen, which lets the user go on with the next student of the same class.
            QCOMPARE(tab->area(), QrStudentStatusTab::Area::Intro);
            QVERIFY(!tab->shownStudent() && !tab->picker()->pickedStudent());
            QCOMPARE(tab->picker()->selectedClass(), std::optional<QString>(u"JS1"_s));
            QTRY_COMPARE(rig.statisticsLoads(), 2);
            QTRY_COMPARE(rig.count("GET", kFailed), 2);
        } else if (!warned) {
            QCOMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
            QVERIFY(tab->resendButton()->isVisible());
            QTest::qWait(50);
            QCOMPARE(rig.statisticsLoads(), 1);
            QCOMPARE(rig.count("GET", kFailed), 1);
        } else {
            // The record and both lists are read again, under the warning.
            QTRY_COMPARE(int(rig.backend().requests("GET", kStatus).size()) - rig.statisticsLoads(), recordReads + 1);
            QTRY_COMPARE(rig.statisticsLoads(), 2);
            QTRY_COMPARE(rig.count("GET", kFailed), 2);
            // The record is shown again after its reload, and the warning has to survive that
            // change of content.
            QTRY_COMPARE(tab->area(), QrStudentStatusTab::Area::Shown);
            QCOMPARE(tab->shownStudent(), std::optional<qint64>(42));
            using namespace std::chrono_literals;
            rig.f.clock->advance(6s);
            QVERIFY(warning->isVisible());
            QCOMPARE(warning->text(), message);
            if (QByteArray(QTest::currentDataTag()) == "reply cut") {
                saveScreenshot(&rig.f.window, u"qr_delete_may_have_been_made"_s);
            }
            FakeReply gone = FakeReply::json(R"({"success":true,"message":""})");
            // Held for the same reason as in the shared helper: the warning must be gone before
            // the reply comes. The helper is not used here because a deletion takes two presses,
            // the button and the confirmation.
            gone.held = true;
            rig.backend().on("DELETE", u"/admin/qr/delete/42"_s, gone);
            tab->deleteButton()->click();
            tab->confirmDeleteButton()->click();
            QVERIFY(!warning->isVisible());
            QTRY_COMPARE(rig.backend().heldCount(), 1);
            rig.backend().releaseHeld();
            QTRY_COMPARE(rig.snack(), u"QR code deleted."_s);
            QVERIFY(!warning->isVisible());
        }
    }

    void leavingTheStatusTabMidDownloadSaysNothing() {
        QrRig rig;
        // No statistics are loaded in this test, so one reply can serve the whole path.
        rig.backend().on("GET", kStatus, FakeReply::json(studentStatus("sent")));
        FakeReply held = FakeReply::bytes(kPng, "image/png");
        held.held = true;
        rig.backend().on("GET", u"/admin/qr/download/42"_s, held);
        auto* tab = showStudent(rig);
        tab->downloadButton()->click();
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        auto* screen = qobject_cast<QrManagementScreen*>(rig.f.page);
        // Waiting for this pointer to turn null makes sure the reply arrives when the tab no
        // longer exists; released earlier, it could still find the tab alive.
        QPointer<QrStudentStatusTab> left(tab);
        screen->setTab(QrManagementTab::generate);
        QTRY_VERIFY(!left);
        rig.backend().releaseHeld();
        QTest::qWait(100);
        QCOMPARE(rig.snack(), QString());
        // The abandoned download must not open an image over the tab the user has moved to.
        QVERIFY(rig.opener->opened.isEmpty());
    }

private:
    // Brings the tab to the loaded record of student 42. The caller has to register a student's
    // reply for kStatus first, because the rig's default answers that path with the statistics.
    static QrStudentStatusTab* showStudent(QrRig& rig) {
        auto* tab = rig.showTab<QrStudentStatusTab>(QrManagementTab::studentStatus);
        pickStudent(tab->picker(), u"JS1"_s, u"Tobi Ade (ID: 42)"_s);
        tab->checkButton()->click();
        // QVERIFY and its relatives return without a value and so cannot be used in a function
        // that returns the tab. A timeout of 5 seconds is therefore only logged, and the caller's
        // next checks fail.
        if (!QTest::qWaitFor([tab] { return tab->area() == QrStudentStatusTab::Area::Shown; }, 5000)) {
            qWarning("the status did not load");
        }
        return tab;
    }
};

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is defined
// in this source file, so the generated moc file has to be included after it.
QTEST_MAIN(TstQrManagement)
#include "tst_qr_management.moc"
