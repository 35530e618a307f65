// The parent results destination: the grade fallback and colours, the component and total texts, the report-card
// subtitle and list height; the cards and the table of the same results (switching reloads nothing); results for
// the term alone without a session; a failure of the results beside the term chip, selector and panel; the
// report-card panel's states; opening a report card through the document opener; another child.

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/elided_label.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "core/ui/segmented_button.h"
#include "core/ui/status_pill.h"
#include "core/ui/wide_table.h"
#include "shells/parent/screens/results/parent_results_screen.h"
#include "shells/parent/screens/results/result_rules.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// The paths serve both as keys for scripting the fake backend and as keys for counting requests,
// so a path changed here changes what is answered and what is counted together. They are written
// for child 5, whom the default rig shows first.
const QString kResultsSettings = u"/results/admin/settings/all"_s;
const QString kResultsOf5 = u"/results/student/5"_s;
const QString kResultsPdfs5 = u"/results/student/5/pdfs"_s;
// Sent as the body of the downloaded file and compared with what the opener saved, so the test
// checks the bytes on disk and not just that a file exists.
const QByteArray kReportCardBytes = "%PDF-1.4 report card";

// A null session leaves the key out of the settings instead of sending an empty value; that is how
// a test gets a term without a session.
FakeReply resultsSettingsReply(const char* session = "2025/2026") {
    Json settings{{"current_term", "Second Term"}};
    if (session) {
        settings["current_session"] = session;
    }
    return jsonReply(Json{{"success", true}, {"settings", settings}});
}

// Mathematics with the server's grade "B" and a remark; English without a grade nor an attendance score.
Json resultsTwoSubjects() {
    // The scores are picked so that the two views differ: 7.5 is "7.5" on a card and 8 in the
    // table, 12.34 is "12.3" and 12, 44.6 is "44.6" and 45. The first subject carries its total as
    // "final_score" and the second as "total", so both keys are read. The zeros of English cover
    // the dash and the attendance chip that is left out.
    return Json::array({Json{{"subject", "Mathematics"},
                             {"ca1", 8},
                             {"ca2", 7.5},
                             {"ca3", 9},
                             {"project", 10},
                             {"assignment", 12.34},
                             {"attendance_score", 5},
                             {"exam", 30},
                             {"final_score", 82},
                             {"grade", "B"},
                             {"remark", "Very good"}},
                        Json{{"subject", "English Language"},
                             {"ca1", 0},
                             {"ca2", 6},
                             {"ca3", 7},
                             {"project", 8},
                             {"assignment", 9},
                             {"attendance_score", 0},
                             {"exam", 44.6},
                             {"total", 74.6}}});
}

// An empty array is a successful reply too, and leads to the empty state instead of the failure
// view.
FakeReply resultsReply(Json results) {
    return jsonReply(Json{{"success", true}, {"results", std::move(results)}});
}

// Without a size the key is absent. The date is written unconditionally, so pass an empty string
// for no date, never a null pointer.
Json reportCardJson(const QString& name, const char* modified = "2025-12-19 14:20:00", const char* size = "48.2 KB") {
    Json pdf{{"name", name.toStdString()}, {"modified", modified}};
    if (size) {
        pdf["size_formatted"] = size;
    }
    return pdf;
}

// The report cards travel under "data", unlike the subjects, which travel under "results".
FakeReply reportCardsReply(Json pdfs) {
    return jsonReply(Json{{"success", true}, {"data", std::move(pdfs)}});
}

// The backend of child 5: the term with its session, two subjects and one report card.
void scriptResults(FakeBackend& backend) {
    // Call this before the screen is shown, so that its first loads find their replies. A test
    // that needs another outcome scripts the same path again afterwards, and the later reply
    // replaces the one set here.
    backend.on("GET", kResultsSettings, resultsSettingsReply());
    backend.on("GET", kResultsOf5, resultsReply(resultsTwoSubjects()));
    backend.on("GET", kResultsPdfs5, reportCardsReply(Json::array({reportCardJson(u"Chidi First Term.pdf"_s)})));
}

// Null until the term has loaded, so tests wait for it first. Where the page may be built anew, as
// after a retry or a change of child, they call this again instead of keeping the pointer.
ResultsPage* resultsPageOf(ParentResultsScreen* screen) {
    return screen->page();
}

// A missing label gives "(none)" instead of a null dereference, so a test can also expect the
// absence, as for the subject without a remark. The search goes through all descendants; pass the
// smallest widget that holds the label.
QString resultsLabel(const QWidget* widget, const QString& name) {
    const auto* label = widget->findChild<QLabel*>(name);
    return label ? label->text() : u"(none)"_s;
}

// The components of a card as "label=score".
QStringList resultsComponents(const QWidget* card) {
    // Labels are looked up inside each component box, because every box uses the same two object
    // names. The comparison of the resulting list checks the order of the chips as well as their
    // texts.
    QStringList shown;
    for (const QWidget* box : card->findChildren<QWidget*>(u"component"_s)) {
        shown.append(resultsLabel(box, u"componentLabel"_s) + u'=' + resultsLabel(box, u"componentScore"_s));
    }
    return shown;
}

// A cell that is absent or is not an elided label reads "(none)", so the row keeps its full number
// of columns and a mismatch shows at which column it happened.
QStringList resultsTableRow(WideTable* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->columns().size(); ++column) {
        auto* cell = qobject_cast<ElidedLabel*>(table->cell(row, column));
        cells.append(cell ? cell->text() : u"(none)"_s);
    }
    return cells;
}

// Everything the screen has asked of the backend, by path.
QString resultsRequestCounts(ParentScreenRig& rig) {
    // One string holds the three counters, so a single comparison covers them all and a failure
    // prints which one moved. Only child 5 is counted for results and report cards.
    return u"settings %1, results %2, report cards %3"_s.arg(rig.count("GET", kResultsSettings))
        .arg(rig.count("GET", kResultsOf5))
        .arg(rig.count("GET", kResultsPdfs5));
}

}  // namespace

// Each test that shows the screen builds its own rig with its own backend, so replies, counts and
// the chosen view never pass from one test to the next. Loading is asynchronous: wait with the
// QTRY macros for the state a step needs before reading widgets or counts.
class TstParentResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this once before the first test. Test mode sends the standard paths to separate
    // locations, which keeps the user's own settings and files out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The badge and the total take the grade's colour; the grade comes from the total only when the server sent
    // none.
    void gradeLabelAndColor_data() {
        QTest::addColumn<std::optional<QString>>("grade");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // An empty text here means that the total's text is not checked for that row.
        QTest::addColumn<QString>("totalText");
        using Grade = std::optional<QString>;
        // The server's grade wins over the total: 82 alone would give "A", since 75 already does.
        QTest::newRow("B on 82: olive") << Grade(u"B"_s) << 82.0 << u"B"_s << QColor(PaletteColors::kReportGradeB)
                                        << u"82"_s;
        // The grade is taken from the unrounded total. 74.6 is below 75 and stays "B", although
        // the text beside it is rounded to 75; rounding first would turn it into "A".
        QTest::newRow("none on 74.6: B, total 75")
            << Grade() << 74.6 << u"B"_s << QColor(PaletteColors::kReportGradeB) << u"75"_s;
        QTest::newRow("none on 75") << Grade() << 75.0 << u"A"_s << QColor(PaletteColors::kReportGradeA) << u"75"_s;
        // The same rule one step lower: 64.99 is shown as 65 but graded "C".
        QTest::newRow("none on 64.99: C")
            << Grade() << 64.99 << u"C"_s << QColor(PaletteColors::kReportGradeC) << u"65"_s;
        QTest::newRow("none on 45") << Grade() << 45.0 << u"D"_s << QColor(PaletteColors::kReportGradeD) << u"45"_s;
        QTest::newRow("none on 40: E") << Grade() << 40.0 << u"E"_s << QColor(PaletteColors::kReportGradeE) << u"40"_s;
        // At the lowest limit 39.99 is shown as 40 and is still "F", while a true 40 in the row
        // above is "E".
        QTest::newRow("none on 39.99: F")
            << Grade() << 39.99 << u"F"_s << QColor(PaletteColors::kReportGradeF) << u"40"_s;
        // A grade of spaces counts as no grade, so the total decides.
        QTest::newRow("blank grade on 0: F, total 0")
            << Grade(u"  "_s) << 0.0 << u"F"_s << QColor(PaletteColors::kReportGradeF) << u"0"_s;
        // Every comparison with NaN is false, so a total that is not a number must still end at
        // "F" and not at the top grade.
        QTest::newRow("none on no number: F")
            << Grade() << std::nan("") << u"F"_s << QColor(PaletteColors::kReportGradeF) << QString();
        // The spaces around a grade are removed but its case is kept, and the colour is matched by
        // case: "a" is not "A" and gets the neutral grey, even on 91.
        QTest::newRow("\" a \": a, grey")
            << Grade(u" a "_s) << 91.0 << u"a"_s << QColor(PaletteColors::kInkMuted) << u"91"_s;
        // The whole label has to match, not its first letter, so "B2" is not coloured as "B".
        QTest::newRow("B2: grey") << Grade(u"B2"_s) << 66.0 << u"B2"_s << QColor(PaletteColors::kInkMuted) << u"66"_s;
        QTest::newRow("A on 30: green") << Grade(u"A"_s) << 30.0 << u"A"_s << QColor(PaletteColors::kReportGradeA)
                                        << u"30"_s;
    }
    void gradeLabelAndColor() {
        QFETCH(std::optional<QString>, grade);
        QFETCH(double, total);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QFETCH(QString, totalText);
        QCOMPARE(parent::gradeLabel(grade, total), label);
        // The colour is asked for the finished label, not for the raw grade, so it cannot disagree
        // with the letter in the badge even when that letter came from the total.
        QCOMPARE(parent::gradeColor(label), color);
        if (!totalText.isEmpty()) {
            QCOMPARE(parent::totalText(total), totalText);
        }
    }

    // A card shows one decimal where the score has a fraction; the table rounds; 0 is a dash in both.
    void scoreTexts_data() {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("table");
        QTest::newRow("0") << 0.0 << u"–"_s << u"–"_s;
        QTest::newRow("12") << 12.0 << u"12"_s << u"12"_s;
        QTest::newRow("12.34") << 12.34 << u"12.3"_s << u"12"_s;
        QTest::newRow("7.5") << 7.5 << u"7.5"_s << u"8"_s;
        // The dash is for exactly 0: a score of 0.25 rounds to 0 in the table and still shows the
        // digit. On the card the half goes up, 0.25 to "0.3", just as 7.5 becomes 8 in the table.
        QTest::newRow("0.25") << 0.25 << u"0.3"_s << u"0"_s;
    }
    void scoreTexts() {
        QFETCH(double, score);
        QFETCH(QString, card);
        QFETCH(QString, table);
        QCOMPARE(parent::componentText(score), card);
        QCOMPARE(parent::tableScoreText(score), table);
    }

    void reportCardSubtitle_data() {
        QTest::addColumn<QString>("modified");
        QTest::addColumn<std::optional<QString>>("size");
        QTest::addColumn<QString>("subtitle");
        using Size = std::optional<QString>;
        // The time of day is dropped, and the separator appears only when both parts are there.
        QTest::newRow("date and size") << u"2025-12-19 14:20:00"_s << Size(u"48.2 KB"_s)
                                       << u"Issued 19 Dec 2025 · 48.2 KB"_s;
        QTest::newRow("size only") << QString() << Size(u"48.2 KB"_s) << u"48.2 KB"_s;
        QTest::newRow("a blank date") << u"  "_s << Size() << QString();
        // A date that cannot be read is kept word for word after "Issued", so the parent still
        // sees what the school sent.
        QTest::newRow("not a date: as sent") << u"last week"_s << Size() << u"Issued last week"_s;
        QTest::newRow("neither") << QString() << Size() << QString();
    }
    void reportCardSubtitle() {
        QFETCH(QString, modified);
        QFETCH(std::optional<QString>, size);
        QFETCH(QString, subtitle);
        QCOMPARE(parent::reportCardSubtitle(ResultPdf{u"card.pdf"_s, size, modified}), subtitle);
    }

    void reportCardListLimit_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("limit");
        // The limit is a fifth of the window's height held between 72 and 150: 300 gives 60,
        // raised to 72; 520 gives 104 as it is; 1000 gives 200, cut to 150.
        QTest::newRow("short: never below 72") << 300 << 72;
        QTest::newRow("a fifth") << 520 << 104;
        QTest::newRow("tall: never above 150") << 1000 << 150;
    }
    void reportCardListLimit() {
        QFETCH(int, windowHeight);
        QFETCH(int, limit);
        QCOMPARE(parent::reportCardListLimit(windowHeight), limit);
    }

    // The same results as cards and as a table; switching draws them again and asks for nothing.
    void cardsAndTable() {
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ResultsPage* page = resultsPageOf(screen);
        // The page exists once the term is known, but its list only after the results have
        // arrived, hence the second wait.
        QTRY_VERIFY(page->resultsList());
        QVERIFY(!screen->showsTable());
        QCOMPARE(page->findChild<ElidedLabel*>(u"termText"_s)->text(), u"Second Term · 2025/2026"_s);

        const QList<QWidget*> cards = page->resultsList()->cards();
        QCOMPARE(cards.size(), 2);
        auto* badge = cards[0]->findChild<StatusPill*>(u"gradeBadge"_s);
        QCOMPARE(badge->text(), u"B"_s);
        QCOMPARE(badge->foreground(), PaletteColors::kReportGradeB);
        QCOMPARE(resultsLabel(cards[0], u"subjectTotal"_s), u"82"_s);
        QCOMPARE(cards[0]->findChild<QLabel*>(u"subjectTotal"_s)->palette().color(QPalette::WindowText),
                 PaletteColors::kReportGradeB);
        QCOMPARE(resultsLabel(cards[0], u"subjectRemark"_s), u"Very good"_s);
        QCOMPARE(resultsComponents(cards[0]), QStringList({u"CA 1=8"_s, u"CA 2=7.5"_s, u"CA 3=9"_s, u"Project=10"_s,
                                                           u"Assignment=12.3"_s, u"Attendance=5"_s, u"Exam=30"_s}));
        // No grade from the server: B from 74.6, shown as 75; no attendance score, no chip for it.
        QCOMPARE(cards[1]->findChild<StatusPill*>(u"gradeBadge"_s)->text(), u"B"_s);
        QCOMPARE(resultsLabel(cards[1], u"subjectTotal"_s), u"75"_s);
        QCOMPARE(resultsLabel(cards[1], u"subjectRemark"_s), u"(none)"_s);
        QCOMPARE(resultsComponents(cards[1]), QStringList({u"CA 1=–"_s, u"CA 2=6"_s, u"CA 3=7"_s, u"Project=8"_s,
                                                           u"Assignment=9"_s, u"Exam=44.6"_s}));
        // The report cards load beside the results. Their arrival is awaited before the counts are
        // taken, otherwise the snapshot could miss their request and the later comparison would
        // fail without any reload.
        QTRY_VERIFY(page->reportCards()->list());
        saveScreenshot(&rig.f.window, u"parent_results_cards"_s);
        const QString asked = resultsRequestCounts(rig);
        QCOMPARE(asked, u"settings 1, results 1, report cards 1"_s);

        // Segment 0 is the cards and segment 1 the table. The checks after the click do not wait,
        // so the switch has to be complete when the click returns.
        QTest::mouseClick(page->viewSelector()->segment(1), Qt::LeftButton);
        QVERIFY(screen->showsTable());
        WideTable* table = page->resultsList()->table();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(resultsTableRow(table, 0),
                 QStringList({u"Mathematics"_s, u"8"_s, u"8"_s, u"9"_s, u"10"_s, u"12"_s, u"5"_s, u"30"_s, u"82"_s}));
        // The table keeps the attendance column and fills it with a dash, where the card left the
        // chip out: columns must line up across subjects.
        QCOMPARE(resultsTableRow(table, 1), QStringList({u"English Language"_s, u"–"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s,
                                                         u"–"_s, u"45"_s, u"75"_s}));
        // Column 8 is the last of the nine, the total.
        QVERIFY(qobject_cast<ElidedLabel*>(table->cell(1, 8))->font().bold());
        // The sideways scroll of the kit's wide table: narrower than its columns, it scrolls.
        QVERIFY(table->minimumTableWidth() > 600);
        saveScreenshot(&rig.f.window, u"parent_results_table"_s);

        QTest::mouseClick(page->viewSelector()->segment(0), Qt::LeftButton);
        QVERIFY(!screen->showsTable());
        QCOMPARE(page->resultsList()->cards().size(), 2);
        QCOMPARE(resultsRequestCounts(rig), asked);

        // The refresh asks for the results and the report cards again, not for the term.
        QCoro::waitFor(screen->refresh());
        QTRY_COMPARE(resultsRequestCounts(rig), u"settings 1, results 2, report cards 2"_s);
        // The second load of the report cards is allowed to finish before the rig goes away, so
        // the test does not end with a reply still on its way.
        QTRY_VERIFY(!rig.container().read(childResultPdfsProvider(5)).isLoading());
    }

    // Without a session the chip shows the term alone and the results are asked for the term alone.
    void withoutASessionForTheTermAlone() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kResultsSettings, resultsSettingsReply(nullptr));
        rig.f.backend.on("GET", kResultsOf5, resultsReply(Json::array()));
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ResultsPage* page = resultsPageOf(screen);
        QCOMPARE(page->findChild<ElidedLabel*>(u"termText"_s)->text(), u"Second Term"_s);
        QTRY_COMPARE(page->resultsView()->pager()->page(), AsyncPager::Page::Content);
        auto* none = qobject_cast<EmptyState*>(page->resultsView()->content());
        QVERIFY(none);
        QCOMPARE(none->title(), u"No results published for this term yet."_s);
        const QList<RecordedRequest> asked = rig.f.backend.requests("GET", kResultsOf5);
        QCOMPARE(asked.size(), 1);
        // The whole query is compared, so a session parameter, even an empty one, would fail here.
        // The space of the term is encoded as a plus sign.
        QCOMPARE(asked[0].rawQuery, QByteArray("term=Second+Term"));
        QTRY_VERIFY(page->reportCards()->findChild<QLabel*>(u"noReportCards"_s));
        saveScreenshot(&rig.f.window, u"parent_results_no_session"_s);
    }

    // Failed results take the list's place only: the chip, the selector and the report cards stay.
    void failedResultsLeaveTheRest() {
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        // Replaces only the results reply set by the helper; the term and the report cards keep
        // succeeding.
        rig.f.backend.on("GET", kResultsOf5, FakeReply::json(500, R"({"message":"Results are being compiled."})"));
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ResultsPage* page = resultsPageOf(screen);
        QTRY_COMPARE(page->resultsView()->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(page->resultsView()->errorPane()->title(), u"Results are being compiled."_s);
        QVERIFY(page->termChip()->isVisible());
        QVERIFY(page->viewSelector()->isVisible());
        QTRY_COMPARE(page->reportCards()->entries().size(), 1);
        // The view can be switched while there are no results to draw. The choice must outlast the
        // failure, which the check for a table after the retry confirms.
        QTest::mouseClick(page->viewSelector()->segment(1), Qt::LeftButton);
        QVERIFY(screen->showsTable());
        saveScreenshot(&rig.f.window, u"parent_results_failed"_s);

        // The good reply has to be in place before the retry is emitted, or the second request
        // would meet the old failure.
        rig.f.backend.on("GET", kResultsOf5, resultsReply(resultsTwoSubjects()));
        Q_EMIT page->resultsView()->errorPane()->retryRequested();
        // The page is fetched afresh on each try and tested for null, since the reload may have
        // replaced it.
        QTRY_VERIFY(resultsPageOf(screen) && resultsPageOf(screen)->resultsList());
        QVERIFY(resultsPageOf(screen)->resultsList()->table());
        QCOMPARE(rig.count("GET", kResultsOf5), 2);
        QTRY_VERIFY(!rig.container().read(childResultPdfsProvider(5)).isLoading());
    }

    // The panel by the state of the child's report cards; a failure stays inside it, and its "Retry" asks again.
    void reportCardPanel_data() {
        QTest::addColumn<FakeReply>("reply");
        // The expected state in the words of the describe helper in the test: "error: ", "text: "
        // or "entry: " and the title with its subtitle. The "error" prefix also decides whether
        // the retry part runs.
        QTest::addColumn<QString>("shown");
        QTest::newRow("failed") << FakeReply::json(500, R"({"message":"Report cards are offline."})")
                                << u"error: Report cards are offline."_s;
        QTest::newRow("none") << reportCardsReply(Json::array())
                              << u"text: No report card PDF has been published yet."_s;
        QTest::newRow("no date, no size: an empty subtitle")
            << reportCardsReply(Json::array({reportCardJson(u"Old card.pdf"_s, "", nullptr)}))
            << u"entry: Old card.pdf | "_s;
        QTest::newRow("date and size") << reportCardsReply(Json::array({reportCardJson(u"Chidi First Term.pdf"_s)}))
                                       << u"entry: Chidi First Term.pdf | Issued 19 Dec 2025 · 48.2 KB"_s;
    }
    void reportCardPanel() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        rig.f.backend.on("GET", kResultsPdfs5, reply);
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ReportCardPanel* panel = resultsPageOf(screen)->reportCards();
        // Turns the panel's state into one text, looking for the error first, then the empty
        // message, then the first entry. While none is there it answers "loading", so the waiting
        // comparison simply tries again.
        const auto describe = [panel]() -> QString {
            if (auto* box = panel->stateSlot()->findChild<Banner*>(u"MiniError"_s)) {
                return u"error: "_s + box->text();
            }
            if (auto* none = panel->stateSlot()->findChild<QLabel*>(u"noReportCards"_s)) {
                return u"text: "_s + none->text();
            }
            if (!panel->entries().isEmpty()) {
                return u"entry: "_s + panel->entries()[0]->title() + u" | "_s + panel->entries()[0]->subtitle();
            }
            return u"loading"_s;
        };
        QTRY_COMPARE(describe(), shown);
        // The results must have arrived too, so that the count of 1 further down is settled and
        // proves that the panel's retry left them alone.
        QTRY_VERIFY(resultsPageOf(screen)->resultsList());
        if (shown.startsWith(u"error"_s)) {
            rig.f.backend.on("GET", kResultsPdfs5, reportCardsReply(Json::array({reportCardJson(u"Card.pdf"_s)})));
            Q_EMIT panel->stateSlot()->findChild<Banner*>(u"MiniError"_s)->actionTriggered();
            QTRY_COMPARE(panel->entries().size(), 1);
            QCOMPARE(rig.count("GET", kResultsPdfs5), 2);
            QCOMPARE(rig.count("GET", kResultsOf5), 1);
        }
    }

    // Six files on a short window: the list keeps at least 72 points and scrolls inside the panel.
    void sixReportCardsOnAShortWindow() {
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        Json six = Json::array();
        for (int i = 1; i <= 6; ++i) {
            six.push_back(reportCardJson(u"Report card %1.pdf"_s.arg(i)));
        }
        rig.f.backend.on("GET", kResultsPdfs5, reportCardsReply(six));
        // The size is set before the screen is shown. A fifth of 360 is exactly 72, the lower
        // limit.
        rig.f.window.resize(480, 360);
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ReportCardPanel* panel = resultsPageOf(screen)->reportCards();
        QTRY_COMPARE(panel->entries().size(), 6);
        QTRY_VERIFY(resultsPageOf(screen)->resultsList());
        // The window grows to the page's least height once the results are in (a little over 360 points): the list
        // takes its share of the height the window has, never under 72 points.
        QTRY_COMPARE(panel->list()->height(), parent::reportCardListLimit(rig.f.window.height()));
        saveScreenshot(&rig.f.window, u"parent_results_report_cards_short_window"_s);
        // A maximum above 0 means that the entries are taller than the list, so it is the list
        // that scrolls and not the panel that grows.
        QTRY_VERIFY(panel->list()->verticalScrollBar()->maximum() > 0);

        rig.f.window.resize(480, 700);
        // 700 / 5 = 140 lies between the two limits, so a taller window enlarges the list that is
        // already on screen.
        QTRY_COMPARE(panel->list()->height(), 140);
    }

    // An entry downloads the file through the document opener into the child's folder and opens it; a refusal
    // is told in the opener's words and nothing is opened.
    void openingAReportCard_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << FakeReply::bytes(kReportCardBytes, "application/pdf") << true << QString();
        // The message shown is the opener's own text for a missing file, not the "Not found" of
        // the reply.
        QTest::newRow("404") << FakeReply::json(404, R"({"detail":"Not found"})") << false
                             << u"That file is no longer available."_s;
    }
    void openingAReportCard() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        // The file name goes into the path percent-encoded, spaces as %20, while the saved file
        // keeps the plain name.
        rig.f.backend.on("GET", u"/results/student/5/pdfs/Chidi%20First%20Term.pdf"_s, reply);
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen));
        ReportCardPanel* panel = resultsPageOf(screen)->reportCards();
        QTRY_COMPARE(panel->entries().size(), 1);
        QTest::mouseClick(panel->entries()[0], Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("GET", u"/results/student/5/pdfs/Chidi%20First%20Term.pdf"_s).size(), 1);
        // The folder carries the child's number, so files of the same name for two children do not
        // overwrite each other.
        const QString saved = *rig.folders->privateTempFolder() + u"/zorvi_docs/results_5/Chidi First Term.pdf"_s;
        if (opened) {
            // The file is read only after the opener has been called, as the download is written
            // by then.
            QTRY_COMPARE(rig.opener->opened, QStringList{saved});
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kReportCardBytes);
        } else {
            QTRY_COMPARE(rig.f.snacks->currentText(), message);
            QVERIFY(rig.opener->opened.isEmpty());
        }
        // Whichever way the download ended, no overlay may stay open over the window.
        QTRY_VERIFY(!ModalOverlay::hasOpen(&rig.f.window));
    }

    // Another child: that child's results and report cards, shown the way the parent last chose.
    void followsTheSelectedChild() {
        ParentScreenRig rig;
        scriptResults(rig.f.backend);
        // Only the subject and its final score are sent, so this child's results also show that
        // the other fields may be absent.
        rig.f.backend.on("GET", u"/results/student/6"_s,
                         resultsReply(Json::array({Json{{"subject", "Basic Science"}, {"final_score", 55}}})));
        auto* screen = rig.show<ParentResultsScreen>();
        QTRY_VERIFY(resultsPageOf(screen) && resultsPageOf(screen)->resultsList());
        screen->setTableView(true);
        QVERIFY(resultsPageOf(screen)->resultsList()->table());

        rig.selectChild(6);
        // Safe to call at any moment of the change: a missing page, list, table or row gives an
        // empty text, and the wait goes on. Reading the first row without these checks could meet
        // a null pointer while the new child loads.
        const auto firstSubject = [screen]() -> QString {
            ResultsPage* page = resultsPageOf(screen);
            WideTable* table = page && page->resultsList() ? page->resultsList()->table() : nullptr;
            return table && table->rowCount() > 0 ? resultsTableRow(table, 0).first() : QString();
        };
        QTRY_COMPARE(firstSubject(), u"Basic Science"_s);
        // The selector has to agree with the table that is drawn, so the choice is kept for the
        // control as well as the content.
        QCOMPARE(resultsPageOf(screen)->viewSelector()->currentIndex(), 1);
        // The report cards are asked for beside the results, and may reach the backend after them.
        QTRY_COMPARE(rig.count("GET", u"/results/student/6/pdfs"_s), 1);
        // The term is shared by the children and is not asked for again when another one is
        // selected.
        QCOMPARE(rig.count("GET", kResultsSettings), 1);
    }

    // The state is there as soon as the screen is shown, without waiting, and not even the term is
    // requested.
    void noChildSelected() {
        ParentScreenRig rig(QList<Json>{});
        auto* screen = rig.show<ParentResultsScreen>();
        QVERIFY(screen->showsNoChild());
        QCOMPARE(screen->findChild<EmptyState*>()->title(), u"No child selected."_s);
        QCOMPARE(rig.count("GET", kResultsSettings), 0);
    }
};

}  // namespace zorvi::test

// The moc file below has to be included after the class, because a class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_MAIN(zorvi::test::TstParentResults)
#include "tst_parent_results.moc"
