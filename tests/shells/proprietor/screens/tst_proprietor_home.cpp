// The proprietor's dashboard over the fake backend: the attendance and fee cards as they read, the sections
// shown only with content, every attention item in order, and the loading and error states with their retry
// and refresh.

#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/screens/home/proprietor_home_screen.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// The rig matches replies and counts requests by this one path, so the load, the refresh and the
// retry all land on it.
const QString kHomeDashboard = u"/admin/proprietor/dashboard"_s;

// Term, session, 450 students and 38 staff are the same in each dashboard; a test varies the
// attendance and the fees alone. Both are taken by value and moved in. Attention items and the
// announcement are left out, so a test that wants them adds the keys to the result.
Json homeDashboard(Json attendance, Json fees) {
    return Json{{"term", "Second Term"},   {"session", "2024/2025"},        {"attendance", std::move(attendance)},
                {"fees", std::move(fees)}, {"enrolment", {{"total", 450}}}, {"staff", {{"total", 38}}}};
}

// Walks the whole tree below the screen, depth first, so the texts come in the order the widgets
// were added and hidden labels count too. A null name places no limit on the object name and gives
// the text of each label.
QStringList homeTexts(const QWidget* screen, const QString& name) {
    QStringList texts;
    for (const QLabel* label : screen->findChildren<QLabel*>(name)) {
        texts.append(label->text());
    }
    return texts;
}

}  // namespace

// Each test builds its own rig, registers the replies before the screen is shown and then polls
// for the result, so no state passes from one test to the next. Columns filled in a _data slot are
// fetched by name and type in the slot it belongs to; both must match when one is changed.
class TstProprietorHome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt calls this once before the first test. From here on QStandardPaths gives the test
    // locations, which keeps files and settings of the run away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The headline, the line under it and the four columns, in the not-marked state too.
    void attendanceCard_data() {
        // The attendance is raw JSON, so a row can leave a key out altogether, as the last one
        // does with "absent".
        QTest::addColumn<QByteArray>("attendance");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("columns");
        // With nothing marked there is no share to work out, so the headline is a dash and not 0%.
        // The 450 unmarked students are not counted as absent either: that column stays 0.
        QTest::newRow("not marked") << R"({"total_students": 450, "marked": 0})"_ba << u"—"_s
                                    << u"Attendance has not been marked yet today."_s
                                    << QStringList{u"0"_s, u"0"_s, u"0"_s, u"450"_s};
        // The share is taken of those marked, not of the roll: (350 + 30) / 400 = 95%. Divided by
        // the 450 on roll it would read 84%.
        QTest::newRow("late counts as attending")
            << R"({"total_students": 450, "marked": 400, "present": 350, "late": 30, "absent": 20})"_ba << u"95%"_s
            << u"400 of 450 marked"_s << QStringList{u"350"_s, u"30"_s, u"20"_s, u"450"_s};
        // (5 + 3) / 5 would be 160%, so the headline is capped, while the columns still show the
        // counts as sent. The missing "absent" reads as 0.
        QTest::newRow("inconsistent counts stop at 100%")
            << R"({"total_students": 10, "marked": 5, "present": 5, "late": 3})"_ba << u"100%"_s << u"5 of 10 marked"_s
            << QStringList{u"5"_s, u"3"_s, u"0"_s, u"10"_s};
    }
    void attendanceCard() {
        QFETCH(QByteArray, attendance);
        QFETCH(QString, headline);
        QFETCH(QString, line);
        QFETCH(QStringList, columns);
        ProprietorScreenRig rig;
        rig.f.backend.on("GET", kHomeDashboard,
                         proprietorJson(homeDashboard(Json::parse(attendance.toStdString()), Json::object())));
        auto* screen = rig.show<ProprietorHomeScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"AttendanceCard"_s));
        QCOMPARE(proprietorLabel(screen, u"attendanceHeadline"_s), headline);
        QCOMPARE(proprietorLabel(screen, u"attendanceLine"_s), line);
        // The order here must follow the order of the "columns" lists: present, late, absent, on
        // roll.
        const QStringList shown{
            proprietorLabel(screen, u"statValue_Present"_s), proprietorLabel(screen, u"statValue_Late"_s),
            proprietorLabel(screen, u"statValue_Absent"_s), proprietorLabel(screen, u"statValue_On roll"_s)};
        QCOMPARE(shown, columns);
    }

    // Short amounts and the percentage as sent (not clamped), the bar filled to at most all of it.
    void feesCard() {
        ProprietorScreenRig rig;
        // The amounts sit at the edges of the short form: 2,460,000 rounds to 2.5M, 999,999 is
        // below a million and so stays in thousands as 1000k, and -2500 is written out in full.
        // The amounts would give 246% collected, so a headline of 120% can come from the sent
        // percentage alone.
        rig.f.backend.on(
            "GET", kHomeDashboard,
            proprietorJson(homeDashboard(
                Json::object(),
                {{"expected", 999999}, {"collected", 2460000}, {"outstanding", -2500}, {"collected_percent", 120}})));
        auto* screen = rig.show<ProprietorHomeScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"FeesCard"_s));
        QCOMPARE(proprietorLabel(screen, u"feesHeadline"_s), u"120%"_s);
        // The bar's value is an optional, so the expected number is wrapped in the same type. 120%
        // would be 1.2 and is held at 1.0.
        QCOMPARE(screen->findChild<LinearProgress*>(u"feesBar"_s)->value(), std::optional<double>(1.0));
        QCOMPARE(proprietorLabel(screen, u"statValue_Collected"_s), u"₦2.5M"_s);
        QCOMPARE(proprietorLabel(screen, u"statValue_Outstanding"_s), u"₦-2500"_s);
        QCOMPARE(proprietorLabel(screen, u"statValue_Expected"_s), u"₦1000k"_s);
        // These two figures come from the fixed enrolment and staff totals in homeDashboard.
        QCOMPARE(proprietorLabel(screen, u"bigStat_Students on roll"_s), u"450"_s);
        QCOMPARE(proprietorLabel(screen, u"bigStat_Staff on roll"_s), u"38"_s);
    }

    // Every attention item in the server's order (an unknown kind in grey), a detail only when sent, the last
    // announcement with its short date; without them the list ends after the stat row.
    void sections() {
        ProprietorScreenRig rig;
        Json dashboard = homeDashboard({{"total_students", 450}, {"marked", 412}, {"present", 371}, {"late", 18}},
                                       {{"expected", 18500000}, {"collected", 12460000}, {"collected_percent", 67.35}});
        // The kinds are chosen to cover an icon each, with "fees_deadline" as the one the screen
        // does not know. One item has a detail, one has an empty detail and two have none.
        dashboard["attention"] =
            Json::array({{{"kind", "results_missing"}, {"label", "Results missing"}},
                         {{"kind", "attendance_unmarked"}, {"label", "2 classes"}, {"detail", "JS2, SS1"}},
                         {{"kind", "fees_deadline"}, {"label", "Deadline"}, {"detail", ""}},
                         {{"kind", "chronic_absence"}, {"label", "3 students"}}});
        dashboard["last_announcement"] = {{"title", "Sports day"}, {"created_at", "2025-03-07T09:15:00Z"}};
        // The first reply serves the opening load and the second the refresh further down; the
        // second has neither attention items nor an announcement.
        rig.f.backend.onSequence("GET", kHomeDashboard,
                                 {proprietorJson(dashboard), proprietorJson(homeDashboard({}, {}))});
        auto* screen = rig.show<ProprietorHomeScreen>();
        QTRY_VERIFY(screen->findChild<QWidget*>(u"AttendanceCard"_s));
        QCOMPARE(homeTexts(screen, u"attentionLabel"_s),
                 QStringList({u"Results missing"_s, u"2 classes"_s, u"Deadline"_s, u"3 students"_s}));
        // One text for four items: the empty detail of "Deadline" is treated like a missing one.
        QCOMPARE(homeTexts(screen, u"attentionDetail"_s), QStringList({u"JS2, SS1"_s}));
        QStringList icons;
        for (const IconLabel* icon : screen->findChildren<IconLabel*>(u"attentionIcon"_s)) {
            icons.append(icon->iconName());
        }
        QCOMPARE(icons, QStringList({u"grade"_s, u"edit_off"_s, u"info_outline"_s, u"person_off"_s}));
        QCOMPARE(homeTexts(screen, u"SectionLabel"_s), QStringList({u"NEEDS ATTENTION"_s, u"LAST ANNOUNCEMENT"_s}));
        // The date label is not looked up by name, so the null name collects all label texts and
        // the date must be among them, cut from 2025-03-07T09:15:00Z.
        QVERIFY(homeTexts(screen, QString()).contains(u"2025-03-07"_s));
        QCOMPARE(screen->findChild<proprietor::TermBanner*>()->text(), u"Second Term · 2024/2025"_s);
        saveScreenshot(&rig.f.window, u"proprietor_home"_s);

        // waitFor runs the event loop until the refresh has finished. The check after it still
        // polls, until no section label of the first reply is left below the screen.
        QCoro::waitFor(screen->refresh());
        QTRY_COMPARE(homeTexts(screen, u"SectionLabel"_s), QStringList());
        QVERIFY(screen->findChildren<QWidget*>(u"AttentionTile"_s).isEmpty());
    }

    // Loading until the reply; a failed dashboard shows only the error pane with the server's message; "Try
    // again" rebuilds the repository and loads again.
    void errorPaneAndRetry() {
        ProprietorScreenRig rig;
        // A held reply stays with the backend until it is released, which keeps the loading state
        // in place long enough to be checked.
        FakeReply held = proprietorFailure("The dashboard is not ready.");
        held.held = true;
        rig.f.backend.onSequence("GET", kHomeDashboard, {held, proprietorJson(homeDashboard({}, {}))});
        auto* screen = rig.show<ProprietorHomeScreen>();
        QCOMPARE(screen->reportView()->pager()->page(), AsyncPager::Page::Loading);
        // The request must have reached the backend before the release, or there would be no held
        // reply to let go.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(screen->reportView()->pager()->page(), AsyncPager::Page::Failure);
        ErrorPane* pane = screen->reportView()->errorPane();
        QCOMPARE(pane->title(), u"The dashboard is not ready."_s);
        QVERIFY(!screen->findChild<QWidget*>(u"AttendanceCard"_s));
        saveScreenshot(&rig.f.window, u"proprietor_error"_s);

        // Read before the click, since the last check compares it with what the provider gives
        // after the retry.
        const auto repository = rig.container().read(proprietorRepositoryProvider);
        QTest::mouseClick(pane->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->findChild<QWidget*>(u"AttendanceCard"_s));
        // One request from the opening load and one from the retry.
        QCOMPARE(rig.count(kHomeDashboard), 2);
        QVERIFY(rig.container().read(proprietorRepositoryProvider) != repository);
    }
};

}  // namespace zorvi::test

// Supplies main() with the application object the widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(zorvi::test::TstProprietorHome)
#include "tst_proprietor_home.moc"
