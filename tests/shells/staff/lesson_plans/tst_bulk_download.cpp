// The application-wide bulk download of approved lesson plans and its screen, over the fake backend.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "core/platform/app_messenger.h"
#include "core/platform/platform_providers.h"
#include "core/ui/drop_down.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/teaching/bulk_download_controller.h"
#include "shells/staff/screens/teaching/lesson_plans_bulk_download_screen.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// The download is a POST, while the status and history paths are GETs that the screen reads when
// it loads. The rig answers the two GETs itself and leaves the POST to each test.
const QString kZipPath = u"/admin/lesson-plans/bulk-download"_s;
const QString kStatusPath = u"/admin/lesson-plans/bulk-download/status"_s;
const QString kHistoryPath = u"/admin/lesson-plans/bulk-download/history"_s;

// A staff member with the documents folder, file opener, clock and message area of the test.
struct BulkRig {
    // The folders, opener, messenger and clock come before the session because its initialiser
    // copies these pointers into the provider overrides. The rig keeps its own copies so that a
    // test can change or inspect them afterwards.
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<AppMessenger> messenger = std::make_shared<AppMessenger>();
    // The seconds matter: this moment becomes the 20251213090507 at the end of each expected ZIP
    // name.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(QDateTime(QDate(2025, 12, 13), QTime(9, 5, 7)));
    SessionRig session{makeSession(u"staff"_s, {u"lesson_plan.bulkdownload"_s}, false, 12),
                       {foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                        fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                        bulkDownloadMessengerKey.overrideWithValue(messenger),
                        clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
                        staffSettingsProvider.overrideWithValue(Json{{"current_session", "2025/2026"}})}};
    QList<SnackBarMessage> notices;

    // The message handler captures this rig by address, so a rig has to stay where it was built.
    // The replies describe a school with three approved plans, no earlier download and an empty
    // history; a test that needs others sets them again.
    BulkRig() {
        applyThemeOnce();
        messenger->attach([this](const SnackBarMessage& message) { notices.append(message); });
        backend().on("GET", kStatusPath,
                     FakeReply::json(R"({"success": true, "total_approved_plans": 3, "last_download": null})"));
        backend().on("GET", kHistoryPath, FakeReply::json(R"({"success": true, "logs": []})"));
    }

    FakeBackend& backend() { return session.backend; }
    ProviderContainer& container() { return *session.container; }
    BulkDownloadController& controller() { return *container().read(bulkDownloadControllerProvider.controller()); }
    // Returns a copy of the state at the time of the call. Call it again after waiting, since an
    // earlier copy does not follow the job.
    BulkDownloadJob job() { return container().read(bulkDownloadControllerProvider); }
    // Has to name the same folder the controller saves to and lists from, or the checks for an
    // empty folder would look in the wrong place.
    QString downloads() { return QDir(folders->documentsFolder()).filePath(u"lesson_plan_downloads"_s); }

    // Writes a small file with a chosen modification time, so that sorting by age does not depend
    // on how fast the test runs. Qt can set the time only while the file is open. A failed open
    // returns from this helper alone, not from the test that called it.
    void touch(const QString& name, const QDateTime& modified) {
        QDir().mkpath(downloads());
        QFile file(QDir(downloads()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("zip");
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
};

}  // namespace

class TestBulkDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A blank or slash in the term becomes an underscore, while a slash, backslash or colon in the
    // session becomes a hyphen. So "Third/Term" with "a\b:c" gives Third_Term_a-b-c, a name with
    // no path separators left in it.
    void fileName_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"First Term"_s << u"2025/2026"_s
                               << u"lesson_plans_First_Term_2025-2026_20251213090507.zip"_s;
        QTest::newRow("second term") << u"Second Term"_s << u"2024/2025"_s
                                     << u"lesson_plans_Second_Term_2024-2025_20251213090507.zip"_s;
        QTest::newRow("separators of paths")
            << u"Third/Term"_s << u"a\\b:c"_s << u"lesson_plans_Third_Term_a-b-c_20251213090507.zip"_s;
    }
    void fileName() {
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(QString, name);
        QCOMPARE(bulkZipFileName(term, session, QDateTime(QDate(2025, 12, 13), QTime(9, 5, 7))), name);
    }

    // Four entries go in and two come out. PLANS.ZIP shows that the suffix is matched in any case,
    // notes.txt is dropped although it is the newest, and newer.zip is two days younger than
    // PLANS.ZIP and so comes first.
    void savedZipsNewestFirst() {
        BulkRig rig;
        const QDateTime day(QDate(2025, 12, 1), QTime(8, 0));
        rig.touch(u"PLANS.ZIP"_s, day);
        rig.touch(u"newer.zip"_s, day.addDays(2));
        rig.touch(u"notes.txt"_s, day.addDays(3));
        // A folder with a ZIP's name must not be listed, so the suffix alone is not enough to
        // count as a saved archive.
        QDir(rig.downloads()).mkdir(u"x.zip"_s);
        QStringList names;
        for (const QString& path : rig.controller().listSavedBulkZips()) {
            names.append(QFileInfo(path).fileName());
        }
        QCOMPARE(names, QStringList({u"newer.zip"_s, u"PLANS.ZIP"_s}));
        // The result of openBulkZip is a problem to show. A path with no file gives its own
        // message, distinct from the one for a file that exists but that no app opens.
        QCOMPARE(rig.controller().openBulkZip(rig.downloads() + u"/gone.zip"_s),
                 std::optional(u"That file is no longer on this phone."_s));
        // Makes the opener report failure for a file that does exist. The message then carries the
        // full path, so the user can still find the ZIP.
        rig.opener->result = false;
        const QString plans = QDir(rig.downloads()).filePath(u"PLANS.ZIP"_s);
        QCOMPARE(rig.controller().openBulkZip(plans),
                 std::optional(u"No app on this phone could open the ZIP. It is saved at "_s + plans + u"."_s));
    }

    // Each row is one reply to the POST and the state the job must end in. The run count goes up
    // only for the saved row; the failures leave it at 0.
    void job_data() {
        QTest::addColumn<FakeReply>("reply");
        // True puts a plain file where the download folder belongs, so that saving fails after a
        // good reply.
        QTest::addColumn<bool>("folderBlocked");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("error");  // the start of it
        QTest::addColumn<int>("runCount");
        QTest::newRow("saved") << FakeReply::bytes("PK\x03\x04 archive", "application/zip") << false
                               << int(BulkJobPhase::Done) << QString() << 1;
        // A reply with the right content type but no bytes is a failure with its own message,
        // separate from the one for a body that is not an archive.
        QTest::newRow("empty archive") << FakeReply::bytes({}, "application/zip") << false << int(BulkJobPhase::Failed)
                                       << QString::fromLatin1(BulkDownloadController::kEmptyArchive) << 0;
        QTest::newRow("refused") << FakeReply::json(404, R"({"detail": "No plans for that term."})") << false
                                 << int(BulkJobPhase::Failed) << u"No plans for that term."_s << 0;
        QTest::newRow("the server's refusal, answered 200")
            << FakeReply::json(R"({"success": false, "message": "No approved lesson plans for First Term 2025/2026."})")
            << false << int(BulkJobPhase::Failed) << u"No approved lesson plans for First Term 2025/2026."_s << 0;
        // A refusal answered 200 is read as a refused download's: "detail", else "message".
        QTest::newRow("the server's refusal in a detail, answered 200")
            << FakeReply::json(R"({"detail": "Bulk download is switched off for this school."})") << false
            << int(BulkJobPhase::Failed) << u"Bulk download is switched off for this school."_s << 0;
        QTest::newRow("a detail wins over a message, answered 200")
            << FakeReply::json(R"({"success": false, "message": "m", "detail": "No plans were approved."})") << false
            << int(BulkJobPhase::Failed) << u"No plans were approved."_s << 0;
        // A null detail counts as absent. With no message either, the fixed text is shown instead
        // of an empty reason.
        QTest::newRow("a refusal with neither, answered 200")
            << FakeReply::json(R"({"success": false, "detail": null})") << false << int(BulkJobPhase::Failed)
            << QString::fromLatin1(BulkDownloadController::kNotAnArchive) << 0;
        // A message of blanks only is treated like a missing one, so the user is not shown an
        // empty reason.
        QTest::newRow("a refusal without a message")
            << FakeReply::json(R"({"success": false, "message": "  "})") << false << int(BulkJobPhase::Failed)
            << QString::fromLatin1(BulkDownloadController::kNotAnArchive) << 0;
        // Covers a body that is neither an archive nor JSON, answered with success. There is no
        // reason to read from it, so the fixed text is used.
        QTest::newRow("a network's sign-in page")
            << FakeReply::bytes("<html><body>Sign in to the hotel network</body></html>", "text/html") << false
            << int(BulkJobPhase::Failed) << QString::fromLatin1(BulkDownloadController::kNotAnArchive) << 0;
        // The reply here would be accepted, so the failure comes from the disk. Only the start of
        // the message is compared; the reason after the colon is left open.
        QTest::newRow("folder cannot be made") << FakeReply::bytes("PK", "application/zip") << true
                                               << int(BulkJobPhase::Failed) << u"Could not save the ZIP: "_s << 0;
    }
    // Runs one download from start to end and checks the request, the final state, the notice and
    // the folder. The start is kept as a task instead of being awaited at once, which leaves room
    // for a second start in between.
    void job() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, folderBlocked);
        QFETCH(int, phase);
        QFETCH(QString, error);
        QFETCH(int, runCount);
        BulkRig rig;
        // A file already holding the folder's name keeps the folder from being created. Its parent
        // has to exist first, or the blocker itself could not be written.
        if (folderBlocked) {
            QDir().mkpath(rig.folders->documentsFolder());
            QFile blocker(rig.downloads());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        rig.backend().on("POST", kZipPath, reply);
        // The coroutine runs as far as its first wait before returning, so the job is already
        // Running on the next line without the event loop having turned.
        QCoro::Task<> first = rig.controller().start(u"2025/2026"_s, u"First Term"_s);
        QCOMPARE(rig.job().phase, BulkJobPhase::Running);
        // A second start while one runs is ignored.
        QCoro::waitFor(rig.controller().start(u"2024/2025"_s, u"Third Term"_s));
        QCoro::waitFor(std::move(first));
        QCOMPARE(rig.backend().requests("POST", kZipPath).size(), 1);
        // The body holds the first call's session and term, which shows that the ignored second
        // call did not replace them.
        QCOMPARE(bodyOf(rig.backend().requests("POST", kZipPath)[0]),
                 Json({{"session", "2025/2026"}, {"term", "First Term"}}));
        const BulkDownloadJob job = rig.job();
        QCOMPARE(int(job.phase), phase);
        QCOMPARE(job.runCount, runCount);
        QCOMPARE(job.session, u"2025/2026"_s);
        // Exactly one notice: the finished job posts it, and the ignored start adds none of its
        // own.
        QCOMPARE(rig.notices.size(), 1);
        if (job.phase == BulkJobPhase::Done) {
            QCOMPARE(job.fileName, std::optional(u"lesson_plans_First_Term_2025-2026_20251213090507.zip"_s));
            QFile saved(*job.path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), reply.body);
            QCOMPARE(rig.notices[0].text, u"Lesson plans ZIP is ready."_s);
            QCOMPARE(rig.notices[0].actionLabel, u"Open"_s);
            // Runs the notice's action as a press on "Open" would; the opener must receive the
            // path of the file just saved.
            rig.notices[0].action();
            QCOMPARE(rig.opener->opened, QStringList{*job.path});
        } else {
            QVERIFY2(job.error.value_or(QString()).startsWith(error), qPrintable(job.error.value_or(QString())));
            QCOMPARE(job.path, std::nullopt);
            QCOMPARE(rig.notices[0].text, u"Bulk download failed: "_s + *job.error);
            QVERIFY(rig.controller().listSavedBulkZips().isEmpty());
            // Nothing at all was written, not even under another name.
            QCOMPARE(QDir(rig.downloads()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    // The notice reaches the window's message area whatever page it shows, and is skipped without one.
    void noticeOverAnyPage() {
        // The window holds only a plain label, so the notice cannot depend on the download screen
        // being shown.
        BulkRig rig;
        rig.backend().on("POST", kZipPath, FakeReply::bytes("PK", "application/zip"));
        QWidget window;
        window.resize(800, 600);
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(new QLabel(u"Attendance"_s));
        SnackBarHost* host = SnackBarHost::install(&window, *rig.clock);
        rig.messenger->attach([host](const SnackBarMessage& message) { host->showMessage(message); });
        window.show();
        QCoro::waitFor(rig.controller().start(u"2025/2026"_s, u"First Term"_s));
        QCOMPARE(host->currentText(), u"Lesson plans ZIP is ready."_s);

        // With nobody attached there is nowhere to show the notice, yet the next job must still
        // save its file and finish as Done.
        rig.messenger->detach();
        QCoro::waitFor(rig.controller().start(u"2025/2026"_s, u"Second Term"_s));
        QCOMPARE(rig.job().phase, BulkJobPhase::Done);
        // The count covers both runs, 1 + 1 = 2, so it is carried over from one job to the next
        // and the unseen notice does not affect it.
        QCOMPARE(rig.job().runCount, 2);
    }

    // Units step by 1024 and keep one decimal from a kilobyte up: 1536 / 1024 gives "1.5 KB", and
    // 1048576 is 1024 * 1024, so "1.0 MB". A size of -1 stands for a file that could not be read
    // and gives an empty text.
    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(500) << u"500 B"_s;
        QTest::newRow("one below a kilobyte") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("a kilobyte") << qint64(1024) << u"1.0 KB"_s;
        QTest::newRow("one and a half") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("a megabyte") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("unreadable") << qint64(-1) << QString();
    }
    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(bulkZipSizeText(bytes), text);
    }

    // A blank session is refused, "Generate" pressed by keyboard sending the focus to it; the next one is sent.
    void blankSessionRefused() {
        BulkRig rig;
        // An empty archive makes an accepted press end as Failed with a different banner, so the
        // refused press and the sent one can be told apart.
        rig.backend().on("POST", kZipPath, FakeReply::bytes({}, "application/zip"));
        auto* page = new LessonPlansBulkDownloadScreen(rig.container());
        page->show();
        page->activateWindow();
        // Keyboard focus is given only within an active window, so the focus check below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(page));
        // Waits for the served current session to appear, so that the blanks are typed after it
        // has been filled in.
        QTRY_COMPARE(page->sessionField()->text(), u"2025/2026"_s);
        page->sessionField()->setText(u"   "_s);
        pressWithKeyboard(page->generateButton());
        QCOMPARE(page->bannerTexts(), QStringList{u"Enter a session (e.g. 2025/2026)."_s});
        // The focus belongs to the inner line edit, not to the field widget around it.
        QTRY_COMPARE(QApplication::focusWidget(), page->sessionField()->lineEdit());
        QVERIFY(rig.backend().requests("POST", kZipPath).isEmpty());
        // The blanks around the session are trimmed before sending: " 2024/2025 " goes out as
        // "2024/2025". Emitting submitted() takes the field's own route to the download instead of
        // the button's.
        page->sessionField()->setText(u" 2024/2025 "_s);
        Q_EMIT page->sessionField()->submitted();
        QTRY_COMPARE(rig.job().phase, BulkJobPhase::Failed);
        QCOMPARE(bodyOf(rig.backend().requests("POST", kZipPath)[0])["session"], "2024/2025");
        // One banner only: the earlier request to enter a session is gone once a job has run.
        QCOMPARE(page->bannerTexts(), QStringList{QString::fromLatin1(BulkDownloadController::kEmptyArchive)});
        saveScreenshot(page, u"bulk_download_failed"_s);
        delete page;
    }

    // A 200 reply that is no archive names the server's reason on the page and leaves nothing saved.
    void refusalNamedOnThePage() {
        BulkRig rig;
        rig.backend().on(
            "POST", kZipPath,
            FakeReply::json(R"({"success": false, "message": "No approved lesson plans for First Term 2025/2026."})"));
        QWidget window;
        window.resize(900, 1100);
        window.setLayout(new QVBoxLayout);
        auto* page = new LessonPlansBulkDownloadScreen(rig.container());
        window.layout()->addWidget(page);
        window.show();
        QTRY_COMPARE(page->sessionField()->text(), u"2025/2026"_s);
        // The load has to be over before its count is taken, or a late first load would look like
        // a reload caused by the job.
        QTRY_VERIFY(!page->isLoading());
        const int loads = page->loadCount();
        QTest::mouseClick(page->generateButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.job().phase, BulkJobPhase::Failed);
        QCOMPARE(page->bannerTexts(), QStringList{u"No approved lesson plans for First Term 2025/2026."_s});
        QCOMPARE(rig.notices.size(), 1);
        QCOMPARE(rig.notices[0].text, u"Bulk download failed: No approved lesson plans for First Term 2025/2026."_s);
        QVERIFY(page->savedFiles().isEmpty());
        // The folder may not exist at all, since a refused job need not create it. Either state
        // means nothing was saved.
        QVERIFY(!QDir(rig.downloads()).exists() || QDir(rig.downloads()).isEmpty());
        // A failed job changes neither the history nor the saved files, so the page is expected
        // not to load again.
        QCOMPARE(page->loadCount(), loads);
        saveScreenshot(&window, u"bulk_download_refused"_s);
        delete page;
    }

    // Leaving and coming back while a job runs shows it running; its end reloads the page once.
    void jobOutlivesTheScreen() {
        BulkRig rig;
        // Four leading bytes and 2044 more make 2048, the 2 KB that the history entry below gives
        // as its size.
        FakeReply held = FakeReply::bytes("PK\x03\x04" + QByteArray(2044, 'z'), "application/zip");
        // The reply is kept back until releaseHeld(), which keeps the job Running while the screen
        // is deleted and built again.
        held.held = true;
        rig.backend().on("POST", kZipPath, held);
        QWidget window;
        window.resize(900, 1100);
        window.setLayout(new QVBoxLayout);
        auto* page = new LessonPlansBulkDownloadScreen(rig.container());
        window.layout()->addWidget(page);
        window.show();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->status()->totalApprovedPlans, 3);
        pick(page->termBox(), u"Second Term"_s);
        QTest::mouseClick(page->generateButton(), Qt::LeftButton);
        QCOMPARE(rig.job().phase, BulkJobPhase::Running);
        // The job's state is in the session's container, not in the page, so deleting the page
        // does not end it.
        delete page;

        page = new LessonPlansBulkDownloadScreen(rig.container());
        window.layout()->addWidget(page);
        QTRY_VERIFY(!page->isLoading());
        // The new page takes the term from the running job: "Second Term" was chosen on the page
        // that is gone.
        QCOMPARE(page->bannerTexts(), QStringList{u"Preparing Second Term 2025/2026. You can leave this screen."_s});
        QVERIFY(!page->sessionField()->isEnabled());
        QVERIFY(!page->termBox()->isEnabled());
        QVERIFY(!page->generateButton()->isEnabled());
        // Sends the signal although the field is disabled, so this route to a second download is
        // checked as well as the button. The count of requests stays at 1.
        Q_EMIT page->sessionField()->submitted();
        QCOMPARE(rig.backend().requests("POST", kZipPath).size(), 1);
        saveScreenshot(&window, u"bulk_download_running"_s);

        const int loads = page->loadCount();
        // Set before the held reply is let go, because the page reads the history again as soon as
        // the job ends.
        rig.backend().on("GET", kHistoryPath,
                         FakeReply::json(R"({"success": true, "logs": [{"id": 1, "term": "Second Term",
                                         "session": "2025/2026", "file_name": "lesson_plans.zip",
                                         "file_size_formatted": "2 KB", "plan_count": 1,
                                         "downloaded_at": "2025-12-13T09:05:07"}]})"));
        rig.backend().releaseHeld();
        QTRY_COMPARE(rig.job().phase, BulkJobPhase::Done);
        QTRY_COMPARE(page->history().size(), 1);
        // Compared with the count taken after the new page's own load, so the one extra load is
        // the job's.
        QCOMPARE(page->loadCount(), loads + 1);
        QCOMPARE(page->savedFiles().size(), 1);
        QCOMPARE(page->bannerTexts(), QStringList{u"Saved: lesson_plans_Second_Term_2025-2026_20251213090507.zip"_s});
        QVERIFY(page->sessionField()->isEnabled());
        saveScreenshot(&window, u"bulk_download_done"_s);

        // Deleting the file, even twice, leaves an empty list.
        const QString saved = page->savedFiles().first();
        page->deleteSaved(saved);
        page->deleteSaved(saved);
        QVERIFY(page->savedFiles().isEmpty());
        delete page;
    }
};

// QTEST_MAIN supplies the application object the widgets need. The moc file is included after it
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestBulkDownload)
#include "tst_bulk_download.moc"
