// The parent attendance destination: the status styles, the percentage and the times line; the page of a child
// and term (banner, summary, records) against the fake backend; the message without a session; the summary and
// the records failing and retrying on their own; the refresh; another child; no child.

#include <QLabel>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/elided_label.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/status_pill.h"
#include "shells/parent/screens/attendance/attendance_rules.h"
#include "shells/parent/screens/attendance/parent_attendance_screen.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;


namespace zorvi::test {

namespace {

// The 5 in the two attendance paths is the child the rig selects first, so a change of the rig's
// default children has to be made here too.
const QString kAttendanceSettings = u"/results/admin/settings/all"_s;
const QString kAttendanceAnalytics5 = u"/attendance/analytics/5"_s;
const QString kAttendanceRecords5 = u"/attendance/student/5"_s;

// The school's settings: "Second Term" of the session, or no session at all.
FakeReply attendanceSettingsReply(const char* session = "2025/2026") {
    Json settings{{"current_term", "Second Term"}};
    // With a null session the key is left out of the reply altogether, while the term is still
    // sent.
    if (session) {
        settings["current_session"] = session;
    }
    return jsonReply(Json{{"success", true}, {"settings", settings}});
}

// The percentage is passed on its own and not worked out from the counts, so a test can send
// figures that disagree. The default counts already do: 20 + 3 + 1 is 24, against a total of 25.
FakeReply attendanceAnalyticsReply(double percentage, int present = 20, int late = 3, int absent = 1, int total = 25) {
    return jsonReply(Json{{"success", true},
                          {"analytics",
                           {{"total_days", total},
                            {"present_count", present},
                            {"late_count", late},
                            {"absent_count", absent},
                            {"attendance_percentage", percentage}}}});
}

// A time that is not given goes out as a JSON null, so both time keys are present in every record.
Json attendanceRecordJson(int id, const char* date, const char* status, Json checkIn = nullptr,
                          Json checkOut = nullptr) {
    return Json{{"id", id},
                {"attendance_date", date},
                {"status", status},
                {"check_in_time", std::move(checkIn)},
                {"check_out_time", std::move(checkOut)}};
}

// An empty list has to be passed as Json::array(), because a default-built Json would be sent as
// null.
FakeReply attendanceRecordsReply(Json records) {
    return jsonReply(Json{{"success", true}, {"records", std::move(records)}});
}

// Three days of child 5: on time without a check-out, excused without times, late with both.
Json attendanceThreeDays() {
    return Json::array({attendanceRecordJson(1, "2026-01-14", "Present", "07:45:10"),
                        attendanceRecordJson(2, "2026-01-13", "excused"),
                        attendanceRecordJson(3, "2026-01-12", "Late", "08:17:00", "14:05:00")});
}

// Null while no page is there and also when the page is another widget, such as the message
// without a session, so a test can wait on the result directly.
AttendanceRecordsPage* attendancePage(ParentAttendanceScreen* screen) {
    return qobject_cast<AttendanceRecordsPage*>(screen->page());
}

// A missing label and a hidden one both give "(none)", which keeps them apart from a label that is
// shown with empty text. Visibility is judged relative to the given widget, not to the screen. A
// null name matches a QLabel of whatever name, which the card without records makes use of.
QString attendanceLabel(const QWidget* widget, const QString& name) {
    const auto* label = widget->findChild<QLabel*>(name);
    return label && label->isVisibleTo(widget) ? label->text() : u"(none)"_s;
}

// The rows a section shows now (rows replaced by a reload may wait for their deletion).
QList<QWidget*> attendanceShownRows(QWidget* section) {
    QList<QWidget*> rows;
    for (QWidget* row : section->findChildren<QWidget*>(u"attendanceRow"_s)) {
        if (row->isVisibleTo(section)) {
            rows.append(row);
        }
    }
    return rows;
}

// A banner that exists but is hidden counts as no error, so the tests can wait for the box to go
// away as well as to appear.
Banner* attendanceErrorBox(QWidget* section) {
    Banner* box = section->findChild<Banner*>(u"MiniError"_s);
    return box && box->isVisibleTo(section) ? box : nullptr;
}

}  // namespace

// The slots that need a screen each build their own rig, so no session, backend script or request
// count passes from one to the next and a slot can be run alone. The slots ending in _data supply
// the rows for the slot of the same name.
class TstParentAttendance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode moves the standard paths to separate locations, so that the run leaves the user's
    // own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void statusStyles_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Present, any case") << u"Present"_s << QColor(PaletteColors::kSuccess) << u"check_circle"_s;
        QTest::newRow("late") << u"late"_s << QColor(PaletteColors::kPending) << u"schedule"_s;
        QTest::newRow("ABSENT") << u"ABSENT"_s << QColor(PaletteColors::kDanger) << u"cancel"_s;
        QTest::newRow("excused: grey") << u"excused"_s << QColor(PaletteColors::kInkMuted) << u"info"_s;
        // Only the case is ignored in the comparison: a leading blank makes the status unknown,
        // and an unknown status gets the same grey style as "excused".
        QTest::newRow("blanks are not trimmed") << u" present"_s << QColor(PaletteColors::kInkMuted) << u"info"_s;
        QTest::newRow("empty") << QString() << QColor(PaletteColors::kInkMuted) << u"info"_s;
    }
    void statusStyles() {
        QFETCH(QString, status);
        QFETCH(QColor, color);
        QFETCH(QString, icon);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(attendanceStatusStyle(status), (AttendanceStatusStyle{color, icon}));
    }

    void percentText_data() {
        QTest::addColumn<double>("percentage");
        QTest::addColumn<QString>("text");
        QTest::newRow("a half rounds up") << 87.5 << u"88%"_s;
        // Rounding goes to the nearest whole number, so 87.49 drops to 87 while the 87.5 above
        // goes up to 88.
        QTest::newRow("below a half") << 87.49 << u"87%"_s;
        QTest::newRow("0") << 0.0 << u"0%"_s;
        QTest::newRow("100") << 100.0 << u"100%"_s;
    }
    void percentText() {
        QFETCH(double, percentage);
        QFETCH(QString, text);
        QCOMPARE(attendancePercentText(percentage), text);
    }

    void timesLine_data() {
        QTest::addColumn<std::optional<QString>>("checkIn");
        QTest::addColumn<std::optional<QString>>("checkOut");
        QTest::addColumn<QString>("line");
        using Time = std::optional<QString>;
        QTest::newRow("in only, seconds dropped") << Time(u"07:45:10"_s) << Time() << u"in 7:45 AM"_s;
        // The clock is turned to twelve hours: 14:05:00 loses its seconds and becomes 2:05 PM. The
        // dot separates the two halves only when both times are there.
        QTest::newRow("both") << Time(u"08:17:00"_s) << Time(u"14:05:00"_s) << u"in 8:17 AM · out 2:05 PM"_s;
        QTest::newRow("out only") << Time() << Time(u"14:05"_s) << u"out 2:05 PM"_s;
        QTest::newRow("neither") << Time() << Time() << QString();
        // A text that cannot be read as a time is kept as it came, still with its "in " in front.
        QTest::newRow("not a clock: as received") << Time(u"at the gate"_s) << Time() << u"in at the gate"_s;
    }
    void timesLine() {
        QFETCH(std::optional<QString>, checkIn);
        QFETCH(std::optional<QString>, checkOut);
        QFETCH(QString, line);
        // Only the two times are set, as the line is made from them alone; the other fields keep
        // their defaults.
        ChildAttendanceRecord record;
        record.checkInTime = checkIn;
        record.checkOutTime = checkOut;
        QCOMPARE(attendanceTimesLine(record), line);
    }

    // The term's banner, the server's figures as they are, and one row per record in the server's order, asked
    // for the child with the school's term and session.
    void recordsOfTheTerm() {
        ParentScreenRig rig;
        // The replies are scripted before show(), since the screen may ask for them as soon as it
        // is built. Paths a test leaves out are answered by the rig's fallback.
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        // Counts that do not add up to the total are shown as sent.
        rig.f.backend.on("GET", kAttendanceAnalytics5, attendanceAnalyticsReply(87.5, 20, 3, 1, 30));
        rig.f.backend.on("GET", kAttendanceRecords5, attendanceRecordsReply(attendanceThreeDays()));
        auto* screen = rig.show<ParentAttendanceScreen>();
        // The attendance page needs the term and session, so it appears only once the settings
        // have been answered.
        QTRY_VERIFY(attendancePage(screen));
        AttendanceRecordsPage* page = attendancePage(screen);
        QCOMPARE(page->findChild<ElidedLabel*>(u"termText"_s)->text(), u"Second Term · 2025/2026"_s);
        QTRY_COMPARE(attendanceLabel(page->summarySection(), u"attendancePercent"_s), u"88%"_s);
        // The three counts add up to 24 and the total says 30, so a total summed on the client
        // would show here. The same goes for the percentage: 20 days of 30 would be 67%, not the
        // 88% made from the 87.5 sent.
        QCOMPARE(attendanceLabel(page->summarySection(), u"figurePresent"_s), u"20"_s);
        QCOMPARE(attendanceLabel(page->summarySection(), u"figureLate"_s), u"3"_s);
        QCOMPARE(attendanceLabel(page->summarySection(), u"figureAbsent"_s), u"1"_s);
        QCOMPARE(attendanceLabel(page->summarySection(), u"figureTotal"_s), u"30"_s);

        // The records load apart from the summary, so they need a wait of their own.
        QTRY_COMPARE(attendanceShownRows(page->recordsSection()).size(), 3);
        const QList<QWidget*> rows = attendanceShownRows(page->recordsSection());
        struct Shown {
            QString date, times, chip;
            QColor color;
            QString icon;
        };
        // The chip keeps the spelling the server sent, hence the small "excused" beside "Present"
        // and "Late". The "(none)" in the second row stands for a times label that is missing or
        // hidden, as that day has no times.
        const QList<Shown> expected = {
            {u"14 Jan 2026"_s, u"in 7:45 AM"_s, u"Present"_s, PaletteColors::kSuccess, u"check_circle"_s},
            {u"13 Jan 2026"_s, u"(none)"_s, u"excused"_s, PaletteColors::kInkMuted, u"info"_s},
            {u"12 Jan 2026"_s, u"in 8:17 AM · out 2:05 PM"_s, u"Late"_s, PaletteColors::kPending, u"schedule"_s},
        };
        // The index stays inside the expected list because the wait above has already ended the
        // test unless there are exactly 3 rows.
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(attendanceLabel(rows[i], u"attendanceDate"_s), expected[i].date);
            QCOMPARE(attendanceLabel(rows[i], u"attendanceTimes"_s), expected[i].times);
            auto* chip = rows[i]->findChild<StatusPill*>(u"attendanceStatus"_s);
            QCOMPARE(chip->text(), expected[i].chip);
            QCOMPARE(chip->foreground(), expected[i].color);
            QVERIFY(chip->borderColor().isValid());
            auto* icon = rows[i]->findChild<IconLabel*>(u"statusIcon"_s);
            QCOMPARE(icon->iconName(), expected[i].icon);
            QCOMPARE(icon->color(), expected[i].color);
        }

        const QList<RecordedRequest> asked = rig.f.backend.requests("GET", kAttendanceRecords5);
        QCOMPARE(asked.size(), 1);
        // The raw query is compared byte for byte, so the order of the two parameters counts as
        // well as the encoding: the space becomes "+" and the slash "%2F".
        QCOMPARE(asked[0].rawQuery, QByteArray("term=Second+Term&session=2025%2F2026"));
        saveScreenshot(&rig.f.window, u"parent_attendance"_s);
    }

    // Without a session the term is not set, whatever the term; nothing is asked of the child's attendance, and
    // the refresh reads the settings again.
    void noSessionMeansTheTermIsNotSet() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply(nullptr));
        auto* screen = rig.show<ParentAttendanceScreen>();
        // Waits for whatever page comes first; the cast on the next line then tells the message
        // from the attendance page.
        QTRY_VERIFY(screen->page());
        auto* message = qobject_cast<EmptyState*>(screen->page());
        QVERIFY(message);
        QCOMPARE(message->title(), u"The current term has not been set yet."_s);
        QCOMPARE(message->message(), u"Please check back later."_s);
        QVERIFY(!message->actionButton());
        saveScreenshot(&rig.f.window, u"parent_attendance_no_session"_s);

        // A second script for the same path replaces the first, so the refresh finds the session
        // that was missing before.
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        // waitFor runs the event loop until the refresh has finished, which is why the count can
        // be compared at once on the next line.
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.count("GET", kAttendanceSettings), 2);
        QTRY_VERIFY(attendancePage(screen));
        QTRY_COMPARE(rig.count("GET", kAttendanceRecords5), 1);
        QCOMPARE(rig.count("GET", kAttendanceAnalytics5), 1);
        // The rig is destroyed when the slot ends; waiting here lets the last request finish while
        // its container still exists.
        QTRY_VERIFY(!rig.container().read(childAttendanceAnalyticsProvider(5)).isLoading());
    }

    // A failed reading of the settings is the whole screen's: its message and "Try again".
    void settingsFailure() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kAttendanceSettings, FakeReply::json(500, R"({"message":"Settings are offline."})"));
        auto* screen = rig.show<ParentAttendanceScreen>();
        QTRY_COMPARE(screen->view()->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(screen->view()->errorPane()->title(), u"Settings are offline."_s);
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        // The signal is emitted straight from the pane, which tests the screen's answer to it
        // without depending on where the button lies.
        Q_EMIT screen->view()->errorPane()->retryRequested();
        QTRY_VERIFY(attendancePage(screen));
        // The key is made of the session, the child and the term, in that order, and has to carry
        // the same values as the page's own, or the wait would be on a different entry.
        QTRY_VERIFY(!rig.container().read(childAttendanceProvider({u"2025/2026"_s, 5, u"Second Term"_s})).isLoading());
        QTRY_VERIFY(!rig.container().read(childAttendanceAnalyticsProvider(5)).isLoading());
    }

    // One section failing leaves the other; its "Retry" asks again for it alone.
    void sectionsFailOnTheirOwn_data() {
        QTest::addColumn<bool>("summaryFails");
        QTest::newRow("the summary") << true;
        QTest::newRow("the records") << false;
    }
    void sectionsFailOnTheirOwn() {
        QFETCH(bool, summaryFails);
        ParentScreenRig rig;
        const FakeReply failure = FakeReply::json(500, R"({"message":"The register is closed."})");
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        rig.f.backend.on("GET", kAttendanceAnalytics5, summaryFails ? failure : attendanceAnalyticsReply(90));
        rig.f.backend.on("GET", kAttendanceRecords5,
                         summaryFails ? attendanceRecordsReply(attendanceThreeDays()) : failure);
        auto* screen = rig.show<ParentAttendanceScreen>();
        QTRY_VERIFY(attendancePage(screen));
        AttendanceRecordsPage* page = attendancePage(screen);
        QWidget* failing = summaryFails ? page->summarySection() : page->recordsSection();
        QWidget* other = summaryFails ? page->recordsSection() : page->summarySection();
        QTRY_VERIFY(attendanceErrorBox(failing));
        QCOMPARE(attendanceErrorBox(failing)->text(), u"The register is closed."_s);
        // What counts as loaded differs by section: the records show at least one row, the summary
        // shows its card.
        QTRY_VERIFY(summaryFails ? !attendanceShownRows(other).isEmpty()
                                 : other->findChild<QWidget*>(u"analyticsCard"_s) != nullptr);
        // Checked only after the other section has loaded, because one still loading has no error
        // box either and would pass for the wrong reason.
        QVERIFY(!attendanceErrorBox(other));
        saveScreenshot(&rig.f.window, u"parent_attendance_failed_"_s + (summaryFails ? u"summary"_s : u"records"_s));

        const QString failingPath = summaryFails ? kAttendanceAnalytics5 : kAttendanceRecords5;
        const QString otherPath = summaryFails ? kAttendanceRecords5 : kAttendanceAnalytics5;
        // Both paths now succeed, so a retry that reloaded both sections would look the same on
        // the screen; only the request counts below tell the difference.
        rig.f.backend.on("GET", kAttendanceAnalytics5, attendanceAnalyticsReply(90));
        rig.f.backend.on("GET", kAttendanceRecords5, attendanceRecordsReply(attendanceThreeDays()));
        Q_EMIT attendanceErrorBox(failing)->actionTriggered();
        QTRY_VERIFY(!attendanceErrorBox(failing));
        // Two requests are the failed one and the retry. The other section and the settings stay
        // at the one request of the first load.
        QCOMPARE(rig.count("GET", failingPath), 2);
        QCOMPARE(rig.count("GET", otherPath), 1);
        QCOMPARE(rig.count("GET", kAttendanceSettings), 1);
    }

    // No records this term: the grey card. The refresh asks for both sections again.
    void noRecordsAndRefresh() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        rig.f.backend.on("GET", kAttendanceAnalytics5, attendanceAnalyticsReply(0, 0, 0, 0, 0));
        rig.f.backend.on("GET", kAttendanceRecords5, attendanceRecordsReply(Json::array()));
        auto* screen = rig.show<ParentAttendanceScreen>();
        QTRY_VERIFY(attendancePage(screen));
        AttendanceRecordsPage* page = attendancePage(screen);
        QTRY_VERIFY(page->recordsSection()->findChild<QWidget*>(u"noAttendanceRecords"_s));
        QCOMPARE(attendanceLabel(page->recordsSection()->findChild<QWidget*>(u"noAttendanceRecords"_s), QString()),
                 u"No attendance records for this term yet."_s);
        QTRY_COMPARE(attendanceLabel(page->summarySection(), u"attendancePercent"_s), u"0%"_s);

        // Only the records change; the summary is asked again and gets the same zeros.
        rig.f.backend.on("GET", kAttendanceRecords5, attendanceRecordsReply(attendanceThreeDays()));
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.count("GET", kAttendanceRecords5), 2);
        QTRY_COMPARE(rig.count("GET", kAttendanceAnalytics5), 2);  // the refresh does not wait for the summary
        // The refresh works inside the existing page, so the pointer taken before it may still be
        // used for the rows below.
        QCOMPARE(attendancePage(screen), page);
        QTRY_COMPARE(attendanceShownRows(page->recordsSection()).size(), 3);
        QTRY_VERIFY(!rig.container().read(childAttendanceAnalyticsProvider(5)).isLoading());
    }

    // Another child: that child's summary and records, asked for afresh; the school's term is not read again.
    void followsTheSelectedChild() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kAttendanceSettings, attendanceSettingsReply());
        // The two children get different percentages, 87.5 shown as 88% and 61.2 shown as 61%, so
        // the label tells whose summary is on the screen.
        rig.f.backend.on("GET", kAttendanceAnalytics5, attendanceAnalyticsReply(87.5));
        rig.f.backend.on("GET", kAttendanceRecords5, attendanceRecordsReply(attendanceThreeDays()));
        rig.f.backend.on("GET", u"/attendance/analytics/6"_s, attendanceAnalyticsReply(61.2));
        rig.f.backend.on("GET", u"/attendance/student/6"_s,
                         attendanceRecordsReply(Json::array({attendanceRecordJson(9, "2026-01-14", "Absent")})));
        auto* screen = rig.show<ParentAttendanceScreen>();
        QTRY_VERIFY(attendancePage(screen));
        QTRY_COMPARE(attendanceLabel(attendancePage(screen)->summarySection(), u"attendancePercent"_s), u"88%"_s);

        rig.selectChild(6);
        // The page is looked up again in each line instead of being kept, so the checks hold
        // whether or not the screen builds a new page for the new child.
        QTRY_VERIFY(attendancePage(screen));
        QTRY_COMPARE(attendanceLabel(attendancePage(screen)->summarySection(), u"attendancePercent"_s), u"61%"_s);
        QTRY_COMPARE(attendanceShownRows(attendancePage(screen)->recordsSection()).size(), 1);
        QCOMPARE(rig.count("GET", kAttendanceSettings), 1);
        QCOMPARE(rig.count("GET", u"/attendance/student/6"_s), 1);
    }

    void noChildSelected() {
        ParentScreenRig rig(QList<Json>{});
        auto* screen = rig.show<ParentAttendanceScreen>();
        // Checked without a wait: with no child there is nothing to load first, and the settings
        // are not asked for either.
        QVERIFY(screen->showsNoChild());
        auto* message = screen->findChild<EmptyState*>();
        QVERIFY(message);
        QCOMPARE(message->title(), u"No child selected."_s);
        QCOMPARE(rig.count("GET", kAttendanceSettings), 0);
    }
};

}  // namespace zorvi::test

// The class carries Q_OBJECT inside a source file, so its generated meta-object code has to be
// included after it; without that line the program does not link.
QTEST_MAIN(zorvi::test::TstParentAttendance)
#include "tst_parent_attendance.moc"
