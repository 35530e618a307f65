// The appraisal factors: the list's group order, the import card's lines, and the page over the fake backend:
// an import with rejected rows, a deletion asked first (and nothing deleted when the dialog is dismissed), and
// the add dialog's trimmed text.

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/text_area.h"
#include "shells/staff/data/admin/appraisal_rules.h"
#include "shells/staff/screens/admin/appraisal/appraisal_factors_screen.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"

// Checks two plain functions, groupAppraisalFactors and appraisalImportLines, from data tables,
// then drives the real page in three tests. Each page test builds its own FactorsRig and scripts
// the backend's replies before showing the page, since showing it starts the first read of the
// list. It then clicks widgets and waits for dialogs, texts and recorded requests. The number of
// GET requests is the evidence that a change made the page read its list again. Declaring the
// import result as a metatype lets it be a column of a data table.
Q_DECLARE_METATYPE(zorvi::AppraisalFactorImportResult)

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Serves both the list's GET and the add's POST, so requests are counted per method; import and
// deletion append to it.
const QString kFactorsPath = u"/admin/staff/appraisal/factors"_s;

// Row numbers start at 2, so 30 errors end at row 31. The counts stay at 12 imported and 3 skipped
// however many errors are asked for.
AppraisalFactorImportResult factorImport(qint64 errors, QString message = {}) {
    AppraisalFactorImportResult result{12, 3, std::move(message), {}};
    for (qint64 row = 1; row <= errors; ++row) {
        result.errors.append({row + 1, u"Unknown category."_s});
    }
    return result;
}

// The factors page over the fake backend, with a file dialog the test answers.
struct FactorsRig {
    // Declared before the fixture, which takes its address while being built and is destroyed
    // first.
    SessionHold hold;
    // Shared with the provider, so a test can set the answer and read the requests of the same
    // object the page uses.
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    AuthScreenFixture f{{sessionFromTest(&hold),
                         fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog))}};
    AppraisalFactorsScreen* screen = nullptr;

    // The session is in place before any page exists: staff id 1, no permissions, no full access.
    FactorsRig() {
        setTestSession(*f.container, makeSession(u"staff"_s, {}, false, 1));
        f.window.resize(900, 1400);
    }
    // The body runs before any member is destroyed, so the hold opens while the fixture still
    // exists.
    ~FactorsRig() { hold.open(); }
    void open() {
        screen = f.show<AppraisalFactorsScreen>();
        // The empty check comes first because first() needs an element. An empty list's text does
        // not end in " factors", so this wait suits only a reply that holds factors.
        QTRY_VERIFY(!screen->listTexts().isEmpty() && screen->listTexts().first().endsWith(u" factors"_s));
    }
    int factorReads() const { return int(f.backend.requests("GET", kFactorsPath).size()); }
    // Polls until a dialog is open and returns null on timeout instead of failing, so callers
    // verify the pointer before using it.
    AlertDialog* dialogShown() {
        AlertDialog* open = nullptr;
        static_cast<void>(QTest::qWaitFor([&] { return (open = f.openDialog()) != nullptr; }));
        return open;
    }
};

}  // namespace

class TestAppraisalFactors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupOrder_data() {
        QTest::addColumn<QStringList>("categories");  // of the factors, in the server's order
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("known in their order")
            << QStringList{u"Other Appraisal Factors"_s, u"General Appraisal"_s, u"Leaders Appraisal"_s,
                           u"General Appraisal"_s}
            << QStringList{u"General Appraisal"_s, u"Leaders Appraisal"_s, u"Other Appraisal Factors"_s};
        // Unknown categories compare case-sensitively: "A" (65) precedes "T" (84), which precedes
        // "a" (97), so "Attendance" and "attendance" are separate groups at opposite ends.
        QTest::newRow("others after, by character codes")
            << QStringList{u"Teaching Skills"_s, u"Attendance"_s, u"Leaders Appraisal"_s, QString(), u"attendance"_s}
            << QStringList{u"Leaders Appraisal"_s, QString(), u"Attendance"_s, u"Teaching Skills"_s, u"attendance"_s};
    }
    void groupOrder() {
        QFETCH(QStringList, categories);
        QFETCH(QStringList, groups);
        QList<AppraisalFactor> factors;
        for (const QString& category : categories) {
            // Ids count up from 1 in list order, so rising ids inside a group prove that the
            // original order was kept.
            factors.append({factors.size() + 1, u"Factor "_s + QString::number(factors.size() + 1), category});
        }
        QStringList shown;
        qsizetype counted = 0;
        for (const AppraisalFactorGroup& group : groupAppraisalFactors(factors)) {
            shown.append(group.category);
            counted += group.factors.size();
            // The server's order inside a group.
            for (qsizetype i = 1; i < group.factors.size(); ++i) {
                QVERIFY(group.factors.at(i - 1).id < group.factors.at(i).id);
            }
        }
        QCOMPARE(shown, groups);
        // The group names alone would not reveal a lost or doubled factor: the first row has four
        // factors but only three groups.
        QCOMPARE(counted, factors.size());
    }

    void importLines_data() {
        QTest::addColumn<AppraisalFactorImportResult>("result");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // One message line, 30 error rows and one closing line make 32; 45 - 30 leaves the 15 it
        // mentions.
        QTest::newRow("45 errors") << factorImport(45, u"Imported 12 factors."_s) << 32 << u"Imported 12 factors."_s
                                   << u"\u2026and 15 more."_s;
        // The boundary: 1 + 30 lines and no closing line, so the last error itself comes last.
        QTest::newRow("exactly 30") << factorImport(30, u"Done."_s) << 31 << u"Done."_s << u"Row 31: Unknown category."_s;
        // Without a message the first line is built from the counts, and being the only line it is
        // also the last.
        QTest::newRow("no message, no errors") << factorImport(0) << 1 << u"Imported 12, skipped 3."_s
                                               << u"Imported 12, skipped 3."_s;
    }
    void importLines() {
        QFETCH(AppraisalFactorImportResult, result);
        QFETCH(int, lines);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList shown = appraisalImportLines(result);
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.first(), first);
        QCOMPARE(shown.last(), last);
    }

    void pageImportsAndGroups() {
        FactorsRig rig;
        rig.f.backend.on("GET", kFactorsPath, FakeReply::json(R"({"status":"success","data":[
            {"id":1,"factor":"Uses teaching aids","category":"Teaching Skills"},
            {"id":2,"factor":"Arrives on time","category":"General Appraisal"},
            {"id":3,"factor":"Keeps records","category":"General Appraisal"}]})"));
        Json errors = Json::array();
        // Rows 2 to 46 give 45 errors, matching the skipped count in the reply below.
        for (int row = 2; row < 47; ++row) {
            errors.push_back({{"row", row}, {"error", "Unknown category."}});
        }
        rig.f.backend.on("POST", kFactorsPath + u"/bulk-upload"_s,
                         FakeReply::json(QByteArray::fromStdString(
                             Json{{"status", "success"}, {"imported", 3}, {"skipped", 45}, {"message", ""}, {"errors", errors}}
                                 .dump())));
        rig.open();
        QCOMPARE(rig.screen->listTexts(), (QStringList{u"3 factors"_s, u"General Appraisal (2)"_s,
                                                       u"Teaching Skills (1)"_s}));
        // isVisibleTo asks about the card relative to the page, so the result does not depend on
        // the window being shown.
        QVERIFY(!rig.screen->importCard()->isVisibleTo(rig.screen));

        QTemporaryDir dir;
        QFile file(dir.filePath(u"factors.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("factor,category\n");
        file.close();
        // The answer has to be ready before the click that opens the file dialog.
        rig.dialog->answerWith({FakeFileDialog::fileAt(file.fileName())});
        rig.screen->uploadButton()->click();
        QTRY_VERIFY(rig.screen->importCard()->isVisibleTo(rig.screen));
        QCOMPARE(rig.dialog->requests.first().extensions, QStringList{u"csv"_s});
        QTRY_COMPARE(rig.screen->importLines().size(), 32);
        const QStringList lines = rig.screen->importLines();
        QCOMPARE(lines.first(), u"Imported 3, skipped 45."_s);
        QCOMPARE(lines.at(1), u"Row 2: Unknown category."_s);
        QCOMPARE(lines.last(), u"\u2026and 15 more."_s);
        // One read from opening the page and one after the import. The scripted list never
        // changes, so only the count can show the second.
        QTRY_COMPARE(rig.factorReads(), 2);
        // Waits for the page to accept uploads again, so the screenshot shows it settled.
        QTRY_VERIFY(rig.screen->uploadButton()->isEnabled());
        QVERIFY(!saveScreenshot(&rig.f.window, u"appraisal_factors"_s).isNull());
    }

    // The delete asks first: dismissing sends nothing; "Delete" sends it and reads the list again.
    void deleteAsksFirst() {
        FactorsRig rig;
        rig.f.backend.on("GET", kFactorsPath, FakeReply::json(R"({"status":"success","data":[
            {"id":7,"factor":"Arrives on time","category":"General Appraisal"}]})"));
        rig.f.backend.on("DELETE", kFactorsPath + u"/7"_s, FakeReply::json(R"({"status":"success"})"));
        rig.open();
        rig.screen->deleteButton(7)->click();
        AlertDialog* ask = rig.dialogShown();
        QVERIFY(ask);
        QCOMPARE(ask->title(), u"Delete factor?"_s);
        QCOMPARE(ask->text(), u"\"Arrives on time\" will be removed from General Appraisal. Appraisal reports that "
                              u"already scored this factor may lose its line."_s);
        QTest::keyClick(ask, Qt::Key_Escape);
        // The first dialog must be gone before the second click, or dialogShown() could return it
        // again.
        QTRY_VERIFY(!rig.f.openDialog());
        // Lets queued events run first, so a request that was merely pending would not pass as
        // none sent.
        QCoreApplication::processEvents();
        QCOMPARE(rig.f.backend.requests("DELETE", kFactorsPath + u"/7"_s).size(), 0);

        rig.screen->deleteButton(7)->click();
        ask = rig.dialogShown();
        QVERIFY(ask);
        ask->action(u"Delete"_s)->click();
        // Counts over the whole test, so exactly one also confirms that the dismissed dialog sent
        // nothing.
        QTRY_COMPARE(rig.f.backend.requests("DELETE", kFactorsPath + u"/7"_s).size(), 1);
        QTRY_COMPARE(rig.factorReads(), 2);
        // The scripted list still holds factor 7, so its button is there again after the reload
        // and is looked up afresh.
        QTRY_VERIFY(rig.screen->deleteButton(7));
    }

    // Each row fills either the snack or the error; an empty snack selects the refused branch in
    // the test.
    void addFactorTrimsAndRefuses_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("error");
        QTest::newRow("added") << FakeReply::json(R"({"status":"success"})") << u"Factor added."_s << QString();
        QTest::newRow("refused") << FakeReply::json(400, R"({"status":"error","message":"Already there."})")
                                 << QString() << u"Already there."_s;
    }
    void addFactorTrimsAndRefuses() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, snack);
        QFETCH(QString, error);
        FactorsRig rig;
        rig.f.backend.on("GET", kFactorsPath, FakeReply::json(R"({"status":"success","data":[]})"));
        rig.f.backend.on("POST", kFactorsPath, reply);
        // Shown directly instead of through open(), whose wait would not match the text of an
        // empty list.
        rig.screen = rig.f.show<AppraisalFactorsScreen>();
        QTRY_COMPARE(rig.screen->listTexts(),
                     QStringList{u"No factors yet. Download the template and upload it to get started."_s});
        rig.screen->addButton()->click();
        AlertDialog* dialog = rig.dialogShown();
        QVERIFY(dialog);
        auto* text = dialog->findChild<TextArea*>(u"addFactorText"_s);
        QTRY_VERIFY(text->editor()->hasFocus());
        // Blank text must keep "Add" disabled. These spaces stay in the editor, so the text typed
        // later has blanks at both ends for the trimming to remove.
        QTest::keyClicks(text->editor(), u"   "_s);
        QVERIFY(!dialog->action(u"Add"_s)->isEnabled());
        auto* category = dialog->findChild<DropDown*>(u"addFactorCategory"_s);
        // The category preselected when the dialog opens; the test then picks another, so the body
        // checked below proves the choice is sent.
        QCOMPARE(category->currentText(), u"General Appraisal"_s);
        category->setCurrentText(u"Leaders Appraisal"_s);
        QTest::keyClicks(text->editor(), u"Mentors new staff  "_s);
        QVERIFY(dialog->action(u"Add"_s)->isEnabled());
        dialog->action(u"Add"_s)->click();
        QTRY_COMPARE(rig.f.backend.requests("POST", kFactorsPath).size(), 1);
        QCOMPARE(bodyOf(rig.f.backend.requests("POST", kFactorsPath).first()),
                 (Json{{"factor", "Mentors new staff"}, {"category", "Leaders Appraisal"}}));
        if (snack.isEmpty()) {
            QTRY_COMPARE(rig.screen->errorLine()->text(), error);
            QVERIFY(rig.screen->errorLine()->isVisibleTo(rig.screen));
            // Checked once the error is showing: a refused add leaves the list as first read.
            QCOMPARE(rig.factorReads(), 1);
        } else {
            QTRY_COMPARE(rig.f.snacks->currentText(), snack);
            // The first load plus the reload that follows a successful add.
            QTRY_COMPARE(rig.factorReads(), 2);
            QVERIFY(!rig.screen->errorLine()->isVisibleTo(rig.screen));
        }
    }
};

// Supplies main() with the application object that widgets need; the moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAppraisalFactors)
#include "tst_appraisal_factors.moc"
