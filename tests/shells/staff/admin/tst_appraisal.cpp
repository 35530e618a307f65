// Staff appraisal: the summary figures and rating, the checks made before any request, the uploads' segment
// breakdown, the feedback saved before the report is generated (nothing sent when saving typed feedback fails), a
// reply the client cannot read, the screen over the fake backend from the pickers to the opened report, and its
// messages brought into view at 1280 × 800.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/text_area.h"
#include "shells/staff/data/admin/appraisal_home_controller.h"
#include "shells/staff/data/admin/appraisal_rules.h"
#include "shells/staff/screens/admin/appraisal/appraisal_factors_screen.h"
#include "shells/staff/screens/admin/appraisal/appraisal_home_screen.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The tests work at two levels over one fake backend. Some drive the controller directly through
// AppraisalRig, while others drive the real widgets, either through AppraisalScreenRig or a
// fixture built in the test. These three paths are used both to script a reply and to look up what
// was sent, so both sides of a check name the same endpoint. The order behind them is fixed:
// choose two people, upload at least one sheet, save the feedback, then ask for the report.
const QString kUploadPath = u"/admin/staff/appraisal/upload"_s;
const QString kCommentPath = u"/admin/staff/appraisal/comment"_s;
const QString kReportPath = u"/admin/staff/appraisal/generate-report"_s;
const TermSession kAppraisalTerm{u"2025/2026"_s, u"Second Term"_s};

// The segment is the score text of the one category just uploaded, while the two numbers are
// running totals over all categories. Nothing here ties them together, so the caller must pass
// figures that agree: 8/10 followed by 18/20 needs totals of 26 and 30.
QByteArray appraisalUploadReply(const char* segment, int obtained, int possible) {
    return QByteArray::fromStdString(Json{
        {"status", "success"},
        {"segment_total", segment},
        {"overall_obtained", obtained},
        {"overall_possible", possible}}.dump());
}

// The controller of an open appraisal screen, a file dialog the test answers and a score sheet on disk.
struct AppraisalRig {
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    SessionRig rig{makeSession(u"staff"_s, {}, false, 1)};
    // Listens to the provider for as long as the rig lives. The callback is empty because tests
    // read state() themselves. It is declared after rig because it is made from rig's container,
    // and members are destroyed in reverse order, so the subscription ends before the container
    // does.
    Subscription keep = rig.container->listen(appraisalHomeControllerProvider, [](const AppraisalHomeState&) {});
    QTemporaryDir dir;
    // Must stay below dir, whose path it is built from. The temporary directory and the sheet in
    // it are removed when the rig is destroyed.
    QString sheet = dir.filePath(u"scores.csv"_s);

    // The QFile closes as the constructor returns, so the whole sheet is on disk before an upload
    // reads it.
    AppraisalRig() {
        QFile file(sheet);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("factor,score\nPunctual,5\n");
        }
    }
    std::shared_ptr<AppraisalHomeController> controller() {
        return rig.container->read(appraisalHomeControllerProvider.controller());
    }
    // The shared pointer from controller() is released when this returns, so the reference is
    // valid only while something else still owns the controller. Read it afresh after each step
    // rather than keeping it.
    const AppraisalHomeState& state() { return controller()->state(); }
    // The two ids differ so that a swap of appraiser and appraisee would show in the request
    // bodies, which are checked for 1 and 2 respectively.
    void choosePair() {
        controller()->selectAppraiser(1);
        controller()->selectAppraisee(2);
    }
    // The dialog's answer is set first, because the controller asks for the file while the call is
    // already being waited on. waitFor runs the event loop until the upload has ended, so the
    // state can be checked straight after. The result is the success message, or nothing when the
    // upload failed.
    std::optional<QString> upload(const QString& category) {
        dialog->answerWith({FakeFileDialog::fileAt(sheet)});
        return QCoro::waitFor(controller()->uploadFor(dialog, category, kAppraisalTerm));
    }
    // Waits for both steps, the feedback save and the report request. An empty result means the
    // report was not made, and the reason is then in the state's banner.
    std::optional<AppraisalReportResult> generate(AppraisalFeedback feedback = {}) {
        return QCoro::waitFor(controller()->generateReport(feedback, kAppraisalTerm));
    }
    // Lists each recorded request as method and path in the order sent. It does not filter by
    // method, so a GET would appear too and would shift the positions a test counts on.
    QStringList posts() const {
        QStringList paths;
        for (const RecordedRequest& r : rig.backend.requests()) {
            paths.append(QString::fromUtf8(r.method) + u' ' + r.path);
        }
        return paths;
    }
};

// The screen in a 1280 × 800 window over the fake backend: two active staff, a current term and a score sheet on
// disk; the test scripts the writes.
struct AppraisalScreenRig {
    // Declared before f, as are the three fakes below, because f's overrides are built from them.
    // They therefore also outlive f.
    SessionHold hold;
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    // Each fake is cast to a shared pointer of its interface, the type the provider hands out. The
    // rig keeps the pointer to the fake itself, so a test can still set answers and inspect what
    // was opened.
    AuthScreenFixture f{{sessionFromTest(&hold),
                         fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
                         fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                         foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}};
    QTemporaryDir dir;
    QString sheet = dir.filePath(u"general.csv"_s);
    // Null until open() is called. ready(), the pickers, uploadSheet() and page() all go through
    // it, so open() has to come first.
    AppraisalHomeScreen* screen = nullptr;

    AppraisalScreenRig() {
        QFile file(sheet);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("factor,score\nPunctual,5\n");
        }
        // The same token goes into the storage and into the session set on the next line, so that
        // the two agree. Change them together.
        f.storage->setEntry(TokenStore::kToken, u"h.eyJ1c2VyX2lkIjoxfQ.s"_s);
        setTestSession(*f.container, makeSession(u"staff"_s, {}, false, 1, u"h.eyJ1c2VyX2lkIjoxfQ.s"_s));
        f.window.resize(1280, 800);
        // Both GET replies are scripted before open() creates the screen. The settings reply
        // supplies the same term and session as kAppraisalTerm.
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                         "current_session":"2025/2026"}})"));
        // Only the second person has a department, which covers both label forms in the pickers:
        // the bare name "Adaeze Okafor" and "Musa Bello - Sciences". The choose helpers below pick
        // by these exact texts.
        f.backend.on("GET", u"/admin/staff/appraisal/active-staff"_s,
                     FakeReply::json(R"({"status":"success","data":[{"id":1,"full_name":"Adaeze Okafor"},
                         {"id":2,"full_name":"Musa Bello","department":"Sciences"}]})"));
    }
    // The body runs before any member is destroyed, so the hold is opened while the fixture and
    // its screen still exist.
    ~AppraisalScreenRig() { hold.open(); }

    // Opens the screen; the test waits for the pickers with ready().
    AppraisalHomeScreen* open() {
        screen = f.show<AppraisalHomeScreen>();
        return screen;
    }
    // isVisibleTo asks whether the picker would be seen if the screen itself were shown, so it
    // tells whether the screen has brought out its pickers. It changes only as the event loop
    // runs, so poll it with QTRY_VERIFY.
    bool ready() const { return screen->appraiseePicker()->isVisibleTo(screen); }
    void chooseAppraiser() { pick(screen->appraiserPicker(), u"Adaeze Okafor"_s); }
    void chooseAppraisee() { pick(screen->appraiseePicker(), u"Musa Bello - Sciences"_s); }
    // Chooses the pair and uploads the General Appraisal sheet (the upload's reply scripted by the test).
    void uploadSheet() {
        // Both people are chosen first because an upload is refused without them. upload() is
        // awaited directly instead of clicking the button, so the reply has been handled when this
        // returns.
        chooseAppraiser();
        chooseAppraisee();
        dialog->answerWith({FakeFileDialog::fileAt(sheet)});
        QCoro::waitFor(screen->upload());
    }
    QScrollArea* page() const { return screen->findChild<QScrollArea*>(); }
    // Whether the whole widget is inside the page's visible part.
    bool inView(const QWidget* widget) const {
        const QWidget* viewport = page()->viewport();
        // Moves the widget's rectangle into the viewport's coordinates, which already take the
        // scroll position into account. The whole of it must fit: in a viewport 700 high, a banner
        // 60 high at y 680 covers rows 680 to 739 and does not count as in view.
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return widget->isVisible() && viewport->rect().contains(shown);
    }
};
}  // namespace

// The class has no fields, and each test that needs a session or backend builds its own, so no
// request, answer or selection carries over from one test to the next. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestAppraisal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The average is the obtained share scaled to 5: 18 of 20 is 0.9, so 90.0% and 4.50. The rows
    // at exactly 3.50 and 2.50 fix the rating given at those very values, where a change from "at
    // least" to "more than" would show.
    void summary_data() {
        QTest::addColumn<qint64>("obtained");
        QTest::addColumn<qint64>("possible");
        QTest::addColumn<QStringList>("figures");  // total, percentage, average, rating
        QTest::newRow("outstanding") << qint64(18) << qint64(20)
                                     << QStringList{u"18 / 20"_s, u"90.0%"_s, u"4.50 / 5"_s, u"\u2B50 Outstanding"_s};
        QTest::newRow("needs improvement")
            << qint64(7) << qint64(20)
            << QStringList{u"7 / 20"_s, u"35.0%"_s, u"1.75 / 5"_s, u"\U0001F4C8 Needs Improvement"_s};
        QTest::newRow("exactly 3.5") << qint64(7) << qint64(10)
                                     << QStringList{u"7 / 10"_s, u"70.0%"_s, u"3.50 / 5"_s, u"\u2705 Very Good"_s};
        QTest::newRow("exactly 2.5") << qint64(5) << qint64(10)
                                     << QStringList{u"5 / 10"_s, u"50.0%"_s, u"2.50 / 5"_s, u"\U0001F44D Good"_s};
        // With nothing possible there is no share to work out, so every figure must come out as
        // zero instead of a division by zero.
        QTest::newRow("nothing possible")
            << qint64(0) << qint64(0)
            << QStringList{u"0 / 0"_s, u"0.0%"_s, u"0.00 / 5"_s, u"\U0001F4C8 Needs Improvement"_s};
        // Halves round away from zero: 2/3 of 100 is 66.666…, 1/8 is 12.5.
        QTest::newRow("rounding") << qint64(1) << qint64(8)
                                  << QStringList{u"1 / 8"_s, u"12.5%"_s, u"0.63 / 5"_s,
                                                 u"\U0001F4C8 Needs Improvement"_s};
    }
    void summary() {
        QFETCH(qint64, obtained);
        QFETCH(qint64, possible);
        QFETCH(QStringList, figures);
        // The rounding row depends on the average: 1/8 of 5 is 0.625, which binary floating point
        // holds exactly. It must print as 0.63, where rounding halves to even would give 0.62.
        const AppraisalSummary s = appraisalSummary(obtained, possible);
        // The extra parentheses are needed because QCOMPARE is a macro: without them the commas
        // inside the braces would split the list into several macro arguments.
        QCOMPARE((QStringList{s.total, s.percentage, s.average, s.rating}), figures);
    }

    // Nothing is asked of the dialog or the server until both people are chosen and something was uploaded.
    void checksBeforeAnyRequest() {
        AppraisalRig a;
        // Only one of the two people is chosen, so both the upload and the report must stop at the
        // first check. The empty dialog list below shows that the check comes before the file is
        // asked for.
        a.controller()->selectAppraiser(1);
        QVERIFY(!QCoro::waitFor(a.controller()->uploadFor(a.dialog, appraisalCategories().first(), kAppraisalTerm)));
        QCOMPARE(a.state().banner, std::optional<QString>(u"Select both the appraiser and the appraisee first."_s));
        QVERIFY(a.dialog->requests.isEmpty());
        QVERIFY(!a.generate());
        QCOMPARE(a.state().banner, std::optional<QString>(u"Select both the appraiser and the appraisee first."_s));
        a.controller()->selectAppraisee(1);  // the same person may be both
        // With the pair complete the first check passes and the next one answers, so the banner
        // text changes. This fixes the order of the checks: people first, then uploads.
        QVERIFY(!a.generate());
        QCOMPARE(a.state().banner, std::optional<QString>(u"Upload at least one category first."_s));
        // A refused attempt must not leave the state marked as busy.
        QVERIFY(!a.state().generating);
        QCOMPARE(a.rig.backend.requestCount(), 0);

        // A cancelled dialog sends nothing and says nothing; one that cannot open says so.
        a.dialog->answerWith({});
        QVERIFY(!QCoro::waitFor(a.controller()->uploadFor(a.dialog, u"Leaders Appraisal"_s, kAppraisalTerm)));
        // Proves that this time the dialog really was asked, unlike the attempt without an
        // appraisee, and that it offered only CSV files.
        QCOMPARE(a.dialog->requests.last().extensions, QStringList{u"csv"_s});
        a.dialog->answerWithError(u"No portal"_s);
        QVERIFY(!QCoro::waitFor(a.controller()->uploadFor(a.dialog, u"Leaders Appraisal"_s, kAppraisalTerm)));
        QCOMPARE(a.state().banner, std::optional<QString>(u"Could not open the file picker."_s));
        QCOMPARE(a.rig.backend.requestCount(), 0);
    }

    // One line per category in the order first uploaded, each with its latest score; totals from the last reply.
    void uploadsBuildTheBreakdown() {
        AppraisalRig a;
        // The totals follow the story of the uploads. 8/10 alone gives 8 of 10, and 18/20 in a
        // second category brings them to 26 of 30. Uploading that category again at 19/20 replaces
        // the 18, which gives 8 + 19 = 27 of 30.
        a.rig.backend.onSequence("POST", kUploadPath,
                                 {FakeReply::json(appraisalUploadReply("8/10", 8, 10)),
                                  FakeReply::json(appraisalUploadReply("18/20", 26, 30)),
                                  FakeReply::json(appraisalUploadReply("19/20", 27, 30))});
        a.choosePair();
        QCOMPARE(a.upload(u"Leaders Appraisal"_s), std::optional<QString>(u"Leaders Appraisal: 8/10 uploaded."_s));
        QVERIFY(a.upload(u"General Appraisal"_s));
        QVERIFY(a.upload(u"General Appraisal"_s));
        // Three uploads leave two lines. The repeated category keeps its place and takes the new
        // score, so 18/20 is gone.
        QCOMPARE(a.state().segments,
                 (QList<AppraisalSegment>{{u"Leaders Appraisal"_s, u"8/10"_s}, {u"General Appraisal"_s, u"19/20"_s}}));
        // Taken as it stands from the third reply. Adding up the segment scores of all three
        // uploads would give 8 + 18 + 19 = 45.
        QCOMPARE(a.state().overallObtained, 27);
        QCOMPARE(a.state().overallPossible, 30);
        // The first upload is looked at, hence Leaders Appraisal. Form parts carry text, so the
        // ids are compared as strings, and the file is sent under its bare name without the
        // temporary directory.
        const RecordedRequest sent = a.rig.backend.requests("POST", kUploadPath).first();
        QCOMPARE(sent.part("appraiser_id")->content, "1");
        QCOMPARE(sent.part("appraisee_id")->content, "2");
        QCOMPARE(sent.part("category")->content, "Leaders Appraisal");
        QCOMPARE(sent.part("term")->content, "Second Term");
        QCOMPARE(sent.part("file")->filename, "scores.csv");
    }

    void uploadFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("banner");
        // The server's own message reaches the person unchanged.
        QTest::newRow("refused") << FakeReply::json(400,
                                                    R"({"status":"error","message":"Row 3: a score must be 1-5."})")
                                 << u"Row 3: a score must be 1-5."_s;
        // The status field decides, not the success flag: this reply says success true but its
        // status is not "success", so it is a failure. Having no message, it falls back to the
        // general text.
        QTest::newRow("no message") << FakeReply::json(R"({"success":true,"status":"pending"})") << u"Upload failed."_s;
        // Numbers the reply mistypes are a failure the person can read, not a crash or a silent zero.
        QTest::newRow("mistyped numbers")
            << FakeReply::json(R"({"status":"success","segment_total":"8/10","overall_obtained":"eight"})")
            << u"The server sent an appraisal reply that could not be read."_s;
    }
    void uploadFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, banner);
        AppraisalRig a;
        a.rig.backend.on("POST", kUploadPath, reply);
        a.choosePair();
        QVERIFY(!a.upload(u"General Appraisal"_s));
        QCOMPARE(a.state().banner, std::optional<QString>(banner));
        QVERIFY(!a.state().uploadingCategory);
        // A failed upload adds no line to the breakdown. This matters most for the mistyped row,
        // whose segment_total is readable: the reply must be accepted as a whole or not at all.
        QVERIFY(a.state().segments.isEmpty());
    }

    // The feedback is saved first (blank texts as null), then the report is asked for.
    void commentThenReport() {
        AppraisalRig a;
        a.rig.backend.on("POST", kUploadPath, FakeReply::json(appraisalUploadReply("18/20", 18, 20)));
        a.rig.backend.on("POST", kCommentPath, FakeReply::json(R"({"status":"success"})"));
        a.rig.backend.on("POST", kReportPath,
                         FakeReply::json(R"({"status":"success","download_url":"/files/reports/appraisal_12.pdf"})"));
        a.choosePair();
        QVERIFY(a.upload(u"General Appraisal"_s));
        // One text is only blanks and the other has spaces around it. The body checked below shows
        // the first sent as null and the second trimmed.
        const std::optional<AppraisalReportResult> report = a.generate({u"  "_s, u" Attend a workshop "_s});
        QVERIFY(report);
        // The file name is the last part of the download URL's path.
        QCOMPARE(report->fileName(), std::optional<QString>(u"appraisal_12.pdf"_s));
        // mid(1) drops the upload, which is the first request recorded. What remains must be
        // exactly the save and then the report, in that order.
        QCOMPARE(a.posts().mid(1), (QStringList{u"POST "_s + kCommentPath, u"POST "_s + kReportPath}));
        // The feedback is filed under the appraisee, so staff_id is 2. The appraiser's id is sent
        // only with the report request below.
        QCOMPARE(bodyOf(a.rig.backend.requests("POST", kCommentPath).first()),
                 (Json{{"staff_id", 2},
                       {"term", "Second Term"},
                       {"session", "2025/2026"},
                       {"comment", nullptr},
                       {"recommendations", "Attend a workshop"}}));
        QCOMPARE(bodyOf(a.rig.backend.requests("POST", kReportPath).first()), (Json{{"staff_id", 2},
                                                                                    {"term", "Second Term"},
                                                                                    {"session", "2025/2026"},
                                                                                    {"appraiser_id", 1},
                                                                                    {"appraisee_id", 2}}));
        QVERIFY(!a.state().generating);
        QVERIFY(!a.state().banner);
    }

    // A failed save sends no report (it cannot be taken back); pressing again retries both steps.
    void failedCommentStops() {
        AppraisalRig a;
        a.rig.backend.on("POST", kUploadPath, FakeReply::json(appraisalUploadReply("18/20", 18, 20)));
        // The first save fails and the second succeeds, which lets one test cover both the stop
        // and the retry.
        a.rig.backend.onSequence("POST", kCommentPath,
                                 {FakeReply::json(500, R"({"status":"error","message":"Database is busy."})"),
                                  FakeReply::json(R"({"status":"success"})")});
        a.rig.backend.on("POST", kReportPath, FakeReply::json(R"({"status":"success","download_url":""})"));
        a.choosePair();
        QVERIFY(a.upload(u"General Appraisal"_s));
        QVERIFY(!a.generate({u"Good year"_s, QString()}));
        // The server failed after the comment may have been saved.
        QCOMPARE(a.state().banner, std::optional<QString>(u"Database is busy. "_s + kWriteMayHaveBeenMade));
        QVERIFY(!a.state().generating);
        QCOMPARE(a.rig.backend.requests("POST", kReportPath).size(), 0);

        const std::optional<AppraisalReportResult> report = a.generate({u"Good year"_s, QString()});
        QVERIFY(report);
        QCOMPARE(report->fileName(), std::optional<QString>());
        // The second press does not resume at the report. It saves the feedback again, so there
        // are two saves but only one report.
        QCOMPARE(a.rig.backend.requests("POST", kCommentPath).size(), 2);
        QCOMPARE(a.rig.backend.requests("POST", kReportPath).size(), 1);
        // The message of the failed attempt must be gone once the retry succeeds.
        QVERIFY(!a.state().banner);
    }

    // The screen from the pickers to the opened report, with the summary drawn.
    void screenUploadsAndOpensTheReport() {
        SessionHold hold;
        auto dialog = std::make_shared<FakeFileDialog>();
        auto opener = std::make_shared<FakeFileOpener>();
        auto folders = std::make_shared<TestFolders>();
        AuthScreenFixture f({sessionFromTest(&hold),
                             fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
                             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))});
        f.storage->setEntry(TokenStore::kToken, u"h.eyJ1c2VyX2lkIjoxfQ.s"_s);
        setTestSession(*f.container, makeSession(u"staff"_s, {}, false, 1, u"h.eyJ1c2VyX2lkIjoxfQ.s"_s));
        f.window.resize(900, 1500);
        f.backend.on(
            "GET", u"/results/admin/settings/all"_s,
            FakeReply::json(
                R"({"success":true,"settings":{"current_term":"Second Term","current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/admin/staff/appraisal/active-staff"_s,
                     FakeReply::json(R"({"status":"success","data":[{"id":1,"full_name":"Adaeze Okafor"},
                         {"id":2,"full_name":"Musa Bello","department":"Sciences"}]})"));
        f.backend.on("POST", kUploadPath, FakeReply::json(appraisalUploadReply("18/20", 18, 20)));
        f.backend.on("POST", kCommentPath, FakeReply::json(R"({"status":"success"})"));
        f.backend.on("POST", kReportPath,
                     FakeReply::json(R"({"status":"success","download_url":"/api/v1/reports/appraisal_12.pdf"})"));
        // The report is fetched from the download path with only the file name taken from
        // download_url. The rest of that URL, here /api/v1/reports/, is not used, so this is the
        // path that has to be scripted.
        f.backend.on("GET", u"/admin/staff/appraisal/download/appraisal_12.pdf"_s,
                     FakeReply::bytes("%PDF-1.4 report", "application/pdf"));

        auto* screen = f.show<AppraisalHomeScreen>();
        QTRY_VERIFY(screen->appraiseePicker()->isVisibleTo(screen));
        QCOMPARE(screen->summaryTexts(),
                 QStringList{u"No appraisal data uploaded yet. Upload scores for each category to see the summary."_s});
        QVERIFY(screen->compulsoryNote()->isVisibleTo(screen));

        // The index is set before the signal is emitted because activated carries currentText(),
        // which must already be that of the chosen person.
        screen->appraiserPicker()->setCurrentIndex(0);
        Q_EMIT screen->appraiserPicker()->activated(0, screen->appraiserPicker()->currentText());
        QTemporaryDir dir;
        const QString sheet = dir.filePath(u"general.csv"_s);
        QFile file(sheet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("factor,score\nPunctual,5\n");
        // Closed by hand because file stays in scope to the end of the test, while the upload
        // further down needs the written rows on disk.
        file.close();
        // Without the appraisee, "Upload" pressed by keyboard: no file is asked for, the focus goes to the appraisee.
        f.window.activateWindow();
        // A widget gets the keyboard focus only in an active window, so without this wait the key
        // press and the focus check below could not be relied on.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        pressWithKeyboard(screen->uploadButton());
        QTRY_COMPARE(screen->banner()->text(), u"Select both the appraiser and the appraisee first."_s);
        QVERIFY(screen->banner()->isVisibleTo(screen));
        QVERIFY(dialog->requests.isEmpty());
        QTRY_VERIFY(holdsFocus(screen->appraiseePicker()));

        screen->appraiseePicker()->setCurrentIndex(1);
        Q_EMIT screen->appraiseePicker()->activated(1, screen->appraiseePicker()->currentText());
        dialog->answerWith({FakeFileDialog::fileAt(sheet)});
        // click() returns before the upload has finished, so the snack text is polled first. The
        // plain checks after it rely on that wait.
        screen->uploadButton()->click();
        QTRY_COMPARE(f.snacks->currentText(), u"General Appraisal: 18/20 uploaded."_s);
        // The earlier message about the missing appraisee must disappear once an upload succeeds.
        QVERIFY(!screen->banner()->isVisibleTo(screen));
        QCOMPARE(screen->segmentScore()->text(), u"Current segment score: 18/20"_s);
        QTRY_COMPARE(screen->summaryTexts(),
                     (QStringList{u"Appraisal Summary"_s, u"TOTAL SCORE"_s, u"18 / 20"_s, u"PERCENTAGE"_s, u"90.0%"_s,
                                  u"AVG / FACTOR"_s, u"4.50 / 5"_s, u"Rating: \u2B50 Outstanding"_s,
                                  u"SEGMENT BREAKDOWN"_s, u"General Appraisal"_s, u"18/20"_s}));
        screen->commentField()->setText(u"A steady term."_s);
        QVERIFY(!saveScreenshot(&f.window, u"appraisal_summary"_s).isNull());

        screen->generateButton()->click();
        QTRY_COMPARE(opener->opened.size(), 1);
        // The downloaded copy is saved in an appraisal_reports folder under the server's file
        // name, and that saved copy is what gets opened. Only the end of the path is compared
        // because the folder before it comes from TestFolders.
        QVERIFY(opener->opened.first().endsWith(u"/appraisal_reports/appraisal_12.pdf"_s));
        // Generating the report leaves the typed text in its field.
        QCOMPARE(screen->commentField()->text(), u"A steady term."_s);
        QVERIFY(screen->generateButton()->isVisibleTo(screen));
        hold.open();
    }

    // Through the screen: a failed save of typed feedback holds the report back and says why; with nothing typed
    // the report is generated all the same.
    void screenCommentFailure_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("recommendations");
        QTest::addColumn<bool>("generated");
        // The save fails in every row, so only the typed text decides the outcome. One filled
        // field is enough to hold the report back, while blanks and line breaks count as nothing
        // typed.
        QTest::newRow("comment typed") << u"A steady term."_s << QString() << false;
        QTest::newRow("recommendations typed") << QString() << u"Attend a workshop"_s << false;
        QTest::newRow("nothing typed") << QString() << QString() << true;
        QTest::newRow("only blanks typed") << u"   "_s << u"\n "_s << true;
    }
    void screenCommentFailure() {
        QFETCH(QString, comment);
        QFETCH(QString, recommendations);
        QFETCH(bool, generated);
        AppraisalScreenRig r;
        r.f.backend.on("POST", kUploadPath, FakeReply::json(appraisalUploadReply("18/20", 18, 20)));
        r.f.backend.on("POST", kCommentPath,
                       FakeReply::json(500, R"({"status":"error","message":"Database is busy."})"));
        r.f.backend.on("POST", kReportPath,
                       FakeReply::json(R"({"status":"success","download_url":"/api/v1/reports/appraisal_12.pdf"})"));
        r.f.backend.on("GET", u"/admin/staff/appraisal/download/appraisal_12.pdf"_s,
                       FakeReply::bytes("%PDF-1.4 report", "application/pdf"));
        AppraisalHomeScreen* screen = r.open();
        QTRY_VERIFY(r.ready());
        r.uploadSheet();
        QTRY_COMPARE(r.f.snacks->currentText(), u"General Appraisal: 18/20 uploaded."_s);
        screen->commentField()->setText(comment);
        screen->recommendationsField()->setText(recommendations);

        screen->generateButton()->click();
        QTRY_VERIFY(screen->generateButton()->isVisibleTo(screen));
        // One save is sent in every row, even with nothing typed. Empty feedback does not skip the
        // save; it only lets the flow carry on after the save has failed.
        QTRY_COMPARE(r.f.backend.requests("POST", kCommentPath).size(), 1);
        if (generated) {
            // Opening the file is the last step of the chain, so once it has happened the report
            // request can be counted without further waiting.
            QTRY_COMPARE(r.opener->opened.size(), 1);
            QCOMPARE(r.f.backend.requests("POST", kReportPath).size(), 1);
            QCOMPARE(r.f.snacks->currentText(), u"Report generated and sent to appraiser, appraisee and HR."_s);
            QVERIFY(!screen->banner()->isVisibleTo(screen));
        } else {
            // The wait for the banner has to come first. The checks that no report was sent and
            // nothing opened would pass trivially if they ran before the save had failed.
            QTRY_VERIFY(screen->banner()->isVisibleTo(screen));
            QCOMPARE(screen->banner()->text(), u"Database is busy. "_s + kWriteMayHaveBeenMade);
            QVERIFY(r.f.backend.requests("POST", kReportPath).isEmpty());
            QVERIFY(r.opener->opened.isEmpty());
            // What was typed must survive the failure, so the person can press the button again
            // without writing it anew.
            QCOMPARE(screen->commentField()->text(), comment);
            QCOMPARE(screen->recommendationsField()->text(), recommendations);
        }
    }

    // At 1280 × 800 with the page at its top, each message of the page scrolls into view when it appears, and
    // again when the same message comes back after the page was scrolled away from it.
    void messagesComeIntoView_data() {
        QTest::addColumn<QString>("setup");   // "appraiser", "pair" or "uploaded"
        QTest::addColumn<QString>("action");  // "upload", "picker fails" or "generate"
        QTest::addColumn<QString>("message");
        QTest::newRow("upload without the pair")
            << u"appraiser"_s << u"upload"_s << u"Select both the appraiser and the appraisee first."_s;
        QTest::newRow("generate without the pair")
            << u"appraiser"_s << u"generate"_s << u"Select both the appraiser and the appraisee first."_s;
        QTest::newRow("generate before an upload")
            << u"pair"_s << u"generate"_s << u"Upload at least one category first."_s;
        QTest::newRow("picker fails") << u"pair"_s << u"picker fails"_s << u"Could not open the file picker."_s;
        QTest::newRow("upload refused") << u"pair"_s << u"upload"_s << u"Row 3: a score must be 1-5."_s;
        QTest::newRow("report refused") << u"uploaded"_s << u"generate"_s << u"No factors are set for this term."_s;
    }
    void messagesComeIntoView() {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QString, message);
        AppraisalScreenRig r;
        // The upload's reply depends on the setup. The "uploaded" rows need a success to get as
        // far as the report request, and "upload refused" needs the 400. In the rows without a
        // full pair the upload never reaches the server.
        r.f.backend.on("POST", kUploadPath,
                       setup == u"uploaded"_s
                           ? FakeReply::json(appraisalUploadReply("18/20", 18, 20))
                           : FakeReply::json(400, R"({"status":"error","message":"Row 3: a score must be 1-5."})"));
        r.f.backend.on("POST", kCommentPath, FakeReply::json(R"({"status":"success"})"));
        r.f.backend.on("POST", kReportPath,
                       FakeReply::json(400, R"({"status":"error","message":"No factors are set for this term."})"));
        AppraisalHomeScreen* screen = r.open();
        QTRY_VERIFY(r.ready());
        if (setup == u"uploaded"_s) {
            r.uploadSheet();
            // Makes sure no message is showing yet, so the one checked later must come from the
            // report request.
            QVERIFY(!screen->banner()->isVisibleTo(screen));
        } else if (setup == u"pair"_s) {
            r.chooseAppraiser();
            r.chooseAppraisee();
        } else {
            r.chooseAppraiser();
        }
        // The second round produces the same text while the banner may still be showing. A screen
        // that scrolled only when the text or visibility changed would pass the first round and
        // fail this one.
        for (int time = 1; time <= 2; ++time) {
            r.page()->verticalScrollBar()->setValue(0);
            // If the whole page fitted the window, the banner would be in view without any
            // scrolling and the test would prove nothing.
            QVERIFY(r.page()->verticalScrollBar()->maximum() > 0);
            if (action == u"generate"_s) {
                QCoro::waitFor(screen->generate());
            } else {
                if (action == u"picker fails"_s) {
                    // The answer is set again in each round because every upload that passes the
                    // checks asks the dialog anew.
                    r.dialog->answerWithError(u"No portal"_s);
                } else {
                    r.dialog->answerWith({FakeFileDialog::fileAt(r.sheet)});
                }
                QCoro::waitFor(screen->upload());
            }
            QCOMPARE(screen->banner()->text(), message);
            // Polled because the scrolling may happen after the awaited call has returned. The
            // round number goes into the failure message, since the two rounds test different
            // things.
            QTRY_VERIFY2(r.inView(screen->banner()), qPrintable(u"time %1"_s.arg(time)));
            const QImage picture = saveScreenshot(&r.f.window, u"appraisal_message_in_view"_s);
            // The position alone does not show that the banner was painted, so its background
            // colour is looked for in the picture itself.
            QVERIFY(showsColor(picture, &r.f.window, screen->banner(), Theme::colors().errorContainer));
            QCOMPARE(textsCutWithoutEllipsis(&r.f.window), QStringList());
        }
    }

    // Without a current session only the note shows.
    void screenWithoutSession() {
        SessionHold hold;
        AuthScreenFixture f({sessionFromTest(&hold)});
        setTestSession(*f.container, makeSession(u"staff"_s, {}, false, 1));
        // The term is given but current_session is left out, so it is the missing session alone
        // that must bring up the note.
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term"}})"));
        f.backend.on("GET", u"/admin/staff/appraisal/active-staff"_s,
                     FakeReply::json(R"({"status":"success","data":[]})"));
        auto* screen = f.show<AppraisalHomeScreen>();
        QTRY_COMPARE(screen->placeholderText(), u"The current session has not been set. Contact the school office."_s);
        hold.open();
    }
};

// QTEST_MAIN supplies main() and the application object the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAppraisal)
#include "tst_appraisal.moc"
