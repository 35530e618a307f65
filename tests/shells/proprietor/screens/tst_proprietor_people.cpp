// The proprietor's people screen over the fake backend: the three lists whole and in the server's order, the
// line under a person's name, the short dates, the empty sections' texts, and the error pane's retry.

#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_label.h"
#include "shells/proprietor/screens/people/proprietor_people_screen.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Used both to script the fake backend's reply and to count requests, so the retry test counts the
// same path it answers. It has to equal the path the screen requests.
const QString kPeopleEnrolment = u"/admin/proprietor/enrolment"_s;

}  // namespace

// Every test builds its own rig, so no reply or request count carries over between tests, and
// registers the reply before showing the screen, so it is in place whenever loading begins.
class TstProprietorPeople : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this once before the tests. Test mode points QStandardPaths at separate
    // locations, so a run leaves the user's own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Classes, joiners and leavers as sent (nothing sorted), an admission number only when there is one, dates
    // cut to their day, joiners in green and leavers in red.
    void listsInServerOrder() {
        ProprietorScreenRig rig;
        // The reply mixes the forms a field can take: a count as a number, as the string "12" and
        // as zero, an admission number that is filled, empty or null, and a leaver whose
        // created_at is null but whose updated_at is set.
        rig.f.backend.on("GET", kPeopleEnrolment,
                         proprietorJson(Json{{"by_class", Json::array({{{"class_name", "SS1"}, {"count", 30}},
                                                                       {{"class_name", "JS1"}, {"count", "12"}},
                                                                       {{"class_name", "Primary 5"}, {"count", 0}}})},
                                             {"new_joiners", Json::array({{{"name", "Ifeoma Nwankwo"},
                                                                           {"class_name", "JS1"},
                                                                           {"admission_number", "ZA/2025/091"},
                                                                           {"created_at", "2025-03-07T09:15:00Z"}},
                                                                          {{"name", "Samuel Okoro"},
                                                                           {"class_name", "Primary 5"},
                                                                           {"admission_number", ""},
                                                                           {"created_at", "2025-03-02"}}})},
                                             {"leavers", Json::array({{{"name", "Bola Ahmed"},
                                                                       {"class_name", "SS1"},
                                                                       {"admission_number", nullptr},
                                                                       {"created_at", nullptr},
                                                                       {"updated_at", "2025-01-09 10:00:00"}}})}}));
        auto* screen = rig.show<ProprietorPeopleScreen>();
        // The reply arrives through the event loop, so this polls until a class row exists. The
        // comparisons after it read the widgets once, without waiting.
        QTRY_VERIFY(screen->findChild<QWidget*>(u"ClassRow"_s));
        QCOMPARE(proprietorRowTexts(screen, u"ClassRow"_s, u"className"_s),
                 QStringList({u"SS1"_s, u"JS1"_s, u"Primary 5"_s}));
        // The string "12" reads the same as a number would, and a class with no students still
        // shows "0" and keeps its row.
        QCOMPARE(proprietorRowTexts(screen, u"ClassRow"_s, u"classCount"_s), QStringList({u"30"_s, u"12"_s, u"0"_s}));
        // Joiners and leavers share the row name PersonRow, so one list covers both sections: the
        // two joiners first, then the leaver.
        QCOMPARE(proprietorRowTexts(screen, u"PersonRow"_s, u"personName"_s),
                 QStringList({u"Ifeoma Nwankwo"_s, u"Samuel Okoro"_s, u"Bola Ahmed"_s}));
        // The separator appears only together with an admission number. Samuel's empty string and
        // Bola's null both leave the class name alone.
        QCOMPARE(proprietorRowTexts(screen, u"PersonRow"_s, u"personDetail"_s),
                 QStringList({u"JS1 · ZA/2025/091"_s, u"Primary 5"_s, u"SS1"_s}));
        // Three forms end as a plain day: "2025-03-07T09:15:00Z" loses its time after the T,
        // "2025-03-02" stays as it is, and "2025-01-09 10:00:00" is cut at the space. The last one
        // is Bola's updated_at, used because created_at is null.
        QCOMPARE(proprietorRowTexts(screen, u"PersonRow"_s, u"personDate"_s),
                 QStringList({u"2025-03-07"_s, u"2025-03-02"_s, u"2025-01-09"_s}));
        QStringList icons;
        QList<QColor> colors;
        // Names and colours are collected in the same pass, so the same index in both lists refers
        // to the same icon.
        for (const IconLabel* icon : screen->findChildren<IconLabel*>(u"personIcon"_s)) {
            icons.append(icon->iconName());
            colors.append(icon->color());
        }
        QCOMPARE(icons, QStringList({u"person_add_alt"_s, u"person_add_alt"_s, u"person_remove"_s}));
        // The expected colours come from the workspace's palette, so changing a shade there does
        // not break this test.
        const QColor good = proprietor::ProprietorColors::kGood;
        const QColor bad = proprietor::ProprietorColors::kBad;
        QCOMPARE(colors, QList<QColor>({good, good, bad}));
        // Only the three headings are expected. The helper also returns the texts of empty
        // sections, as the next test shows, so one appearing here by mistake would fail the
        // comparison.
        QCOMPARE(proprietorSectionTexts(screen),
                 QStringList({u"ENROLMENT BY CLASS"_s, u"NEW JOINERS THIS MONTH"_s, u"RECENT LEAVERS"_s}));
        saveScreenshot(&rig.f.window, u"proprietor_people"_s);
    }

    // A section without entries shows its own text in its place; the others still show theirs.
    void emptySections_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("headings");
        // Here by_class is an empty object instead of an array and leavers is missing altogether;
        // both count as empty. The joiners heading is followed directly by the next heading,
        // because that section has an entry.
        QTest::newRow("no classes, one joiner")
            << R"({"by_class": {}, "new_joiners": [{"name": "Ada", "class_name": "JS1"}]})"_ba
            << QStringList{u"ENROLMENT BY CLASS"_s, u"No active students found."_s, u"NEW JOINERS THIS MONTH"_s,
                           u"RECENT LEAVERS"_s, u"No recent leavers recorded."_s};
        // With all three keys missing the reply is still a valid report: the content page appears
        // with three empty texts, not the error pane.
        QTest::newRow("empty report") << "{}"_ba
                                      << QStringList{u"ENROLMENT BY CLASS"_s,     u"No active students found."_s,
                                                     u"NEW JOINERS THIS MONTH"_s, u"No new joiners this month."_s,
                                                     u"RECENT LEAVERS"_s,         u"No recent leavers recorded."_s};
    }
    void emptySections() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, headings);
        ProprietorScreenRig rig;
        rig.f.backend.on("GET", kPeopleEnrolment, proprietorJson(Json::parse(reply.toStdString())));
        auto* screen = rig.show<ProprietorPeopleScreen>();
        // Waits for the pager's page and not for a row, since the empty report never produces one.
        QTRY_COMPARE(screen->reportView()->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(proprietorSectionTexts(screen), headings);
    }

    // A failed report fills the screen with its message; "Try again" loads the enrolment again.
    void errorPaneRetriesTheEnrolment() {
        ProprietorScreenRig rig;
        // The replies are handed out in order: the first load fails and the second succeeds. The
        // class has no count, which does not keep its row from appearing.
        rig.f.backend.onSequence("GET", kPeopleEnrolment,
                                 {proprietorFailure("Enrolment is not ready."),
                                  proprietorJson(Json{{"by_class", Json::array({{{"class_name", "JS1"}}})}})});
        auto* screen = rig.show<ProprietorPeopleScreen>();
        QTRY_COMPARE(screen->reportView()->pager()->page(), AsyncPager::Page::Failure);
        ErrorPane* pane = screen->reportView()->errorPane();
        // The title is the message from the failed reply, word for word.
        QCOMPARE(pane->title(), u"Enrolment is not ready."_s);
        QTest::mouseClick(pane->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(proprietorRowTexts(screen, u"ClassRow"_s, u"className"_s), QStringList({u"JS1"_s}));
        // One request from showing the screen and one from the button. A higher number would mean
        // that the screen also reloads by itself or that a click loads twice.
        QCOMPARE(rig.count(kPeopleEnrolment), 2);
    }
};

}  // namespace zorvi::test

// Supplies main() with the application object that widgets need. The .moc include has to follow
// the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(zorvi::test::TstProprietorPeople)
#include "tst_proprietor_people.moc"
