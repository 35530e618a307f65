// The document opener against the fake backend: where each file is asked for and saved, what the user is
// told when something fails, and that only types meant for reading are opened (the others are saved).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "core/format/file_names.h"
#include "shells/shared/utils/document_opener.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/cut_reply_server.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

using Opener = std::function<QCoro::Task<>(QWidget*, ProviderContainer*)>;
// Lets a QtTest column hold an Opener, since rows travel as QVariant and that needs a registered
// metatype. The alias is needed too: the macro would split the bare std::function type at the
// comma between its two parameters.
Q_DECLARE_METATYPE(Opener)

namespace {

// Stored by Fixture as the session's token and compared again in the Authorization header, so both
// places must use this one constant.
const QString kToken = u"h.eyJ1c2VyX2lkIjo3fQ.s"_s;
// Thirteen bytes that stand in for every kind of document, CSV and Word rows included. The tests
// compare the saved bytes with it and never parse it.
const QByteArray kPdf = "%PDF-1.4 demo";

// Folders whose private folder cannot be made (it exists but is not closed to others, say).
class NoPrivateFolder : public TestFolders {
public:
    // Fixture::download() dereferences this value without a check, so a test that uses these
    // folders must not call it.
    std::optional<QString> privateTempFolder() override { return std::nullopt; }
};

// Member order matters: folders and opener come before f because the lambda that builds f's
// overrides reads both, and members are initialized in the order they are declared. On the way out
// f is destroyed first, while the fakes are still held here.
struct Fixture {
    std::shared_ptr<TestFolders> folders;
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    AuthScreenFixture f;

    // extra: further overrides (another server's address).
    explicit Fixture(bool signedIn = true, std::shared_ptr<TestFolders> withFolders = std::make_shared<TestFolders>(),
                     std::vector<Override> extra = {})
        : folders(std::move(withFolders)), f([&] {
              // The casts give the providers the base class, while the fixture keeps the concrete
              // fakes, so that a test can read opened or set result on the same objects.
              std::vector<Override> all{foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                                        fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener))};
              // Added behind the two fakes. The one test that passes any replaces baseUrlProvider,
              // which sends its requests to its own server instead of f.backend.
              all.insert(all.end(), extra.begin(), extra.end());
              return all;
          }()) {
        // The entries go straight into storage, with the last activity taken from the fixture's
        // clock instead of the system's. Without them the storage holds no token, the case behind
        // the "Session expired" message.
        if (signedIn) {
            f.storage->setEntry(TokenStore::kToken, kToken);
            f.storage->setEntry(TokenStore::kShell, u"staff"_s);
            f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        }
        f.window.show();
    }

    // Spins the event loop until the opener has finished, so what follows sees the final state. A
    // test that has to look at the window halfway must start the task itself and wait later.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
    QWidget* context() { return &f.window; }
    ProviderContainer* container() { return f.container.get(); }
    // A file below the private folder's "zorvi_docs".
    QString download(const QString& relative) { return *folders->privateTempFolder() + u"/zorvi_docs/"_s + relative; }
    // Empty when no snack bar is showing, so comparing the result with QString() checks that the
    // user was told nothing.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    // A file that cannot be opened reads as empty, just like an empty one. Comparing with
    // non-empty bytes therefore also proves that the file exists, but absence has to be checked
    // with QFile::exists.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

// Each test makes its own Fixture, so request counts, opened paths and stored tokens start afresh
// in every slot and every data row.
class TstDocumentOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points QStandardPaths at Qt's test locations, so that a lookup through it does not land in
    // the real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row wraps one opener in a lambda of the common signature, which hides the different
    // arguments. The lambdas return the opener's own task and are not coroutines themselves. path
    // and query are the bytes as sent, still percent-encoded; saved is relative to "zorvi_docs".
    void eachOpenerAsksForItsFileAndSavesItInItsFolder_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("saved");
        using Task = QCoro::Task<>;
        // The space is encoded as %20 in the request path but kept in the name on disk.
        QTest::newRow("appraisal report") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openAppraisalReport(w, c, u"Q1 report.pdf"_s);
        }) << QByteArray("/admin/staff/appraisal/download/Q1%20report.pdf")
                                          << QByteArray() << u"appraisal_reports/Q1 report.pdf"_s;
        // The last argument is used twice: "monthly" is the path segment before the file name and
        // also the end of the folder name, so equal names from two kinds of report do not collide.
        QTest::newRow("account report") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openAccountReport(w, c, u"march.pdf"_s, u"monthly"_s);
        }) << QByteArray("/admin/account/report/download/monthly/march.pdf")
                                        << QByteArray() << u"account_reports_monthly/march.pdf"_s;
        // No name is passed in, so the saved name is a fixed one.
        QTest::newRow("appraisal factor template")
            << Opener([](QWidget* w, ProviderContainer* c) -> Task { return openAppraisalFactorTemplate(w, c); })
            << QByteArray("/admin/staff/appraisal/factors/template") << QByteArray()
            << u"appraisal_templates/appraisal_factors_template.csv"_s;
        // Here the space becomes an underscore before the request is built, so it is not sent as
        // %20. "Teaching staff" gives Teaching_staff in the path and Teaching_staff_template.csv
        // on disk.
        QTest::newRow("appraisal category template") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openAppraisalCategoryTemplate(w, c, u"Teaching staff"_s);
        }) << QByteArray("/admin/staff/appraisal/template/Teaching_staff")
                                                     << QByteArray()
                                                     << u"appraisal_templates/Teaching_staff_template.csv"_s;
        // The two names have separate jobs: the first only names the saved file, the second is the
        // server's path. That one travels in the query, where a slash becomes %2F and a space
        // becomes "+" instead of %20.
        QTest::newRow("lesson plan attachment") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openLessonPlanAttachment(w, c, u"plan.docx"_s, u"plans/2026/plan a.docx"_s);
        }) << QByteArray("/admin/lesson-plans/download-file")
                                                << QByteArray("path=plans%2F2026%2Fplan+a.docx")
                                                << u"lesson_plans/plan.docx"_s;
        // " 1, 2 " is trimmed before encoding, which gives 1%2C+2. In the saved name the "?" of
        // "Basic Science?" turns into "_" and is followed by the separator, hence the double
        // underscore before W3. Spaces stay as they are.
        QTest::newRow("lesson plan template with periods")
            << Opener([](QWidget* w, ProviderContainer* c) -> Task {
                   return openLessonPlanTemplate(w, c,
                                                 {u"JSS 1"_s, u"Basic Science?"_s, u"First Term"_s, u"2025/2026"_s, 3,
                                                  u"2026-01-05"_s, u"2026-01-09"_s, 2, u" 1, 2 "_s});
               })
            << QByteArray("/admin/lesson-plans/template")
            << QByteArray(
                   "class_name=JSS+1&subject=Basic+Science%3F&term=First+Term&session=2025%2F2026&week=3"
                   "&start_date=2026-01-05&end_date=2026-01-09&period=2&periods_text=1%2C+2")
            << u"lesson_plan_templates/LessonPlan_JSS 1_Basic Science__W3_P2.docx"_s;
        // Periods of nothing but spaces leave periods_text out of the query altogether, rather
        // than sending it empty. Week 10 and period 1 become W10 and P1, without padding.
        QTest::newRow("lesson plan template, blank periods")
            << Opener([](QWidget* w, ProviderContainer* c) -> Task {
                   return openLessonPlanTemplate(w, c,
                                                 {u"SS2"_s, u"Maths"_s, u"Second Term"_s, u"2025/2026"_s, 10,
                                                  u"2026-03-02"_s, u"2026-03-06"_s, 1, u"   "_s});
               })
            << QByteArray("/admin/lesson-plans/template")
            << QByteArray(
                   "class_name=SS2&subject=Maths&term=Second+Term&session=2025%2F2026&week=10"
                   "&start_date=2026-03-02&end_date=2026-03-06&period=1")
            << u"lesson_plan_templates/LessonPlan_SS2_Maths_W10_P1.docx"_s;
        // Sent bare, the "?" would end the path and begin a query, so it must go out as %3F. On
        // disk it becomes "_".
        QTest::newRow("public document") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openPublicDocument(w, c, u"Fees?.pdf"_s);
        }) << QByteArray("/admin/settings/documents/parent-students/view/Fees%3F.pdf")
                                         << QByteArray() << u"documents_public/Fees_.pdf"_s;
        // Its folder differs from the one for public documents, so a file of the same name in both
        // lists is kept twice instead of one replacing the other.
        QTest::newRow("staff-only document") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openStaffOnlyDocument(w, c, u"Handbook.pdf"_s);
        }) << QByteArray("/admin/settings/documents/staff/view/Handbook.pdf")
                                             << QByteArray() << u"documents_staff/Handbook.pdf"_s;
        // The number 12 appears in the request path and in the folder name, which keeps t1.pdf of
        // one student apart from t1.pdf of another.
        QTest::newRow("result PDF") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openResultPdf(w, c, u"t1.pdf"_s, 12);
        }) << QByteArray("/results/student/12/pdfs/t1.pdf")
                                    << QByteArray() << u"results_12/t1.pdf"_s;
        QTest::newRow("statement") << Opener([](QWidget* w, ProviderContainer* c) -> Task {
            return openStatementDocument(w, c, u"jan.pdf"_s, u"bank"_s);
        }) << QByteArray("/admin/proprietor/statements/download/bank/jan.pdf")
                                   << QByteArray() << u"statements_bank/jan.pdf"_s;
        // Encoded slashes keep "legal/../x" a single segment of the request path. On disk they
        // become underscores, giving the one folder name proprietor_legal_.._x; with no separator
        // beside them, the dots no longer mean the parent folder.
        QTest::newRow("proprietor document, folder name from the server made safe")
            << Opener([](QWidget* w, ProviderContainer* c) -> Task {
                   return openProprietorDocument(w, c, u"legal/../x"_s, u"c of o.pdf"_s);
               })
            << QByteArray("/admin/proprietor/documents/download/legal%2F..%2Fx/c%20of%20o.pdf") << QByteArray()
            << u"proprietor_legal_.._x/c of o.pdf"_s;
    }
    void eachOpenerAsksForItsFileAndSavesItInItsFolder() {
        QFETCH(Opener, open);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QString, saved);
        Fixture t;
        // The fallback answers whatever is asked, so a wrong address still gets a file and shows
        // up in the path comparison below, with both values printed.
        t.f.backend.setFallback(FakeReply::bytes(kPdf, "application/pdf"));
        t.run(open(t.context(), t.container()));

        const QList<RecordedRequest> requests = t.f.backend.requests();
        // Exactly one request: the opener neither asks twice nor looks anything up first.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].rawPath, path);
        QCOMPARE(requests[0].rawQuery, query);
        QCOMPARE(requests[0].header("authorization"), "Bearer " + kToken.toUtf8());
        // Comparing the whole list checks the path and also that the file was handed over just
        // once.
        QCOMPARE(t.opener->opened, QStringList{t.download(saved)});
        QCOMPARE(Fixture::contents(t.download(saved)), kPdf);
        // A successful opening is silent, and the progress dialog is gone by the time the task
        // ends.
        QCOMPARE(t.snack(), QString());
        QVERIFY(!ModalOverlay::hasOpen(&t.f.window));
    }

    void filesGoToAFolderOnlyTheUserCanOpen() {
        Fixture t;
        t.f.backend.setFallback(FakeReply::bytes(kPdf, "application/pdf"));
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        const QFileInfo folder(*t.folders->privateTempFolder());
        QVERIFY(folder.isDir());
        // The slash added to the folder matters: without it a sibling such as "/tmp/ab/x" would
        // pass as being inside "/tmp/a".
        QVERIFY(t.download(u"documents_public/Fees.pdf"_s).startsWith(folder.absoluteFilePath() + u'/'));
        const QFile::Permissions permissions = QFile::permissions(folder.absoluteFilePath());
        QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // Only the group and other bits are compared, because Qt can also report the current
        // user's rights as separate flags and a comparison of the whole value would trip over
        // them. A folder with mode 0700 passes, one with 0750 fails.
        QCOMPARE(permissions & others, QFile::Permissions());
    }

    // The token is looked for before anything is sent, and its absence gives the same message as a
    // 401 from the server.
    void withoutATokenNothingIsSent() {
        Fixture t(false);
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(t.f.backend.requestCount(), 0);
        QCOMPARE(t.snack(), u"Session expired. Please log in again."_s);
        QVERIFY(t.opener->opened.isEmpty());
        QVERIFY(!ModalOverlay::hasOpen(&t.f.window));
    }

    // Only the 400 rows take their text from the body, and only when detail is a string with
    // something in it. The other statuses have fixed messages, whatever the server wrote.
    void refusalsAreExplained_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("400 with a detail, trimmed")
            << 400 << QByteArray(R"({"detail": "  The term is closed.  "})") << u"The term is closed."_s;
        // A detail that is not a string must fall back to the general text and not be shown as "7"
        // or raise a type error.
        QTest::newRow("400 with a numeric detail")
            << 400 << QByteArray(R"({"detail": 7})") << u"The server rejected the request."_s;
        QTest::newRow("400 with a blank detail")
            << 400 << QByteArray(R"({"detail": "   "})") << u"The server rejected the request."_s;
        // The body is not even JSON, so this row also checks that a failed parse stays inside the
        // opener.
        QTest::newRow("400 that is not JSON") << 400 << QByteArray("Bad") << u"The server rejected the request."_s;
        QTest::newRow("403") << 403 << QByteArray("{}") << u"You do not have access to this document."_s;
        QTest::newRow("404") << 404 << QByteArray("{}") << u"That file is no longer available."_s;
        // 418 has no message of its own, so the number itself is shown. From 500 up one shared
        // text is used, with or without a body.
        QTest::newRow("other status below 500") << 418 << QByteArray("{}") << u"Download failed (status 418)."_s;
        QTest::newRow("500") << 500 << QByteArray("{}") << u"The server had a problem. Try again shortly."_s;
        QTest::newRow("503") << 503 << QByteArray() << u"The server had a problem. Try again shortly."_s;
    }
    void refusalsAreExplained() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture t;
        t.f.backend.setFallback(FakeReply::json(status, body));
        t.run(openStaffOnlyDocument(t.context(), t.container(), u"Handbook.pdf"_s));
        QCOMPARE(t.snack(), message);
        QVERIFY(t.opener->opened.isEmpty());
        // Asked of the file system directly, because contents() would give the same empty answer
        // for a missing file and for an empty one.
        QVERIFY(!QFile::exists(t.download(u"documents_staff/Handbook.pdf"_s)));
        QVERIFY(!ModalOverlay::hasOpen(&t.f.window));
        // None of these statuses ends the session; among the refusals tested here, only a 401
        // removes the token.
        QVERIFY(t.f.storage->contains(TokenStore::kToken));
    }

    void unauthorizedSignsOutBeforeSaying() {
        Fixture t;
        t.f.backend.setFallback(FakeReply::json(401, R"({"detail": "expired"})"));
        bool signedOutFirst = false;
        // Storage is looked at in the moment the message appears. A check after the run would see
        // the token gone in either order and could not tell which came first.
        connect(t.f.snacks, &SnackBarHost::messageShown, &t.f.window,
                [&] { signedOutFirst = !t.f.storage->contains(TokenStore::kToken); });
        t.run(openStaffOnlyDocument(t.context(), t.container(), u"Handbook.pdf"_s));
        QCOMPARE(t.snack(), u"Session expired. Please log in again."_s);
        QVERIFY(signedOutFirst);
    }

    void anUnreachableServerIsNamed() {
        Fixture t;
        FakeReply dropped = FakeReply::bytes(kPdf, "application/pdf");
        // The connection goes before any reply, so there is no status to explain and the message
        // speaks of the connection instead.
        dropped.drop = FakeReply::Drop::BeforeReply;
        t.f.backend.setFallback(dropped);
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(t.snack(), u"Could not reach the server. Check your connection and try again."_s);
        QVERIFY(t.opener->opened.isEmpty());
    }

    // All three downloads go to the same path. The first two succeed, the third breaks off in the
    // middle of its body.
    void aSecondDownloadReplacesTheFirstAndABrokenOneKeepsIt() {
        Fixture t;
        const QString path = t.download(u"documents_public/Fees.pdf"_s);
        t.f.backend.setFallback(FakeReply::bytes("first", "application/pdf"));
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        t.f.backend.setFallback(FakeReply::bytes("second", "application/pdf"));
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(Fixture::contents(path), QByteArray("second"));

        FakeReply cut = FakeReply::bytes(QByteArray(64 * 1024, 'x'), "application/pdf");
        cut.drop = FakeReply::Drop::MidBody;
        t.f.backend.setFallback(cut);
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(t.snack(), u"Could not reach the server. Check your connection and try again."_s);
        // The old content survives, so the incoming bytes cannot have been written over the
        // existing file as they arrived.
        QCOMPARE(Fixture::contents(path), QByteArray("second"));
        // Fees.pdf is the only file listed in the folder: no partly written copy shows up beside
        // it.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{u"Fees.pdf"_s});
        // Two openings for three downloads: after the failure the older file is kept, but not
        // opened in place of the new one.
        QCOMPARE(t.opener->opened.size(), 2);
    }

    // A reply whose connection closes after half of the length it announced: nothing is saved, opened or
    // handed back, and the file saved before stays.
    void aReplyCutShortOfItsLengthGivesNothing() {
        // kPdf is 13 bytes, so 26 spaces fill the body up to 39. Half of that lies beyond the end
        // of kPdf, so the part that arrives begins with the complete text and only the announced
        // length shows that something is missing.
        const QByteArray whole = kPdf + QByteArray(39 - kPdf.size(), ' ');
        CutReplyServer server(whole, "application/pdf");
        QVERIFY(server.start());
        // The server has to be running before the fixture is built, because its address goes into
        // the overrides. Requests are then counted by server.answered(), not by the fixture's
        // backend.
        Fixture t(true, std::make_shared<TestFolders>(), {baseUrlProvider.overrideWithValue(server.baseUrl())});
        const QString path = t.download(u"documents_public/Fees.pdf"_s);
        // No download has succeeded in this fixture, so the test makes the folder and the earlier
        // file by hand.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("first");
        // Closing flushes the bytes to disk, so the opener and contents() find "first" there.
        before.close();

        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(server.answered(), 1);
        QCOMPARE(t.snack(), u"Could not reach the server. Check your connection and try again."_s);
        QCOMPARE(Fixture::contents(path), QByteArray("first"));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{u"Fees.pdf"_s});
        QVERIFY(t.opener->opened.isEmpty());

        // The preview call goes to the same server. The count of 2 shows that its request was
        // answered, so the missing result comes from the short reply and not from a request never
        // sent.
        const std::optional<QByteArray> preview =
            QCoro::waitFor(postJsonForPdf(t.context(), t.container(), Json::object(), u"/preview"_s));
        QCOMPARE(server.answered(), 2);
        QVERIFY(!preview);
    }

    void theWindowIsBlockedWhileItDownloads() {
        Fixture t;
        FakeReply held = FakeReply::bytes(kPdf, "application/pdf");
        held.held = true;
        t.f.backend.setFallback(held);
        // Started without waiting: the task runs up to its first suspension and must be kept alive
        // in this variable until it is awaited below.
        QCoro::Task<> running = openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s);
        // Lets the event loop run until the request has reached the backend, where the held reply
        // keeps the download in progress for the checks that follow.
        QTRY_COMPARE(t.f.backend.heldCount(), 1);
        QVERIFY(ModalOverlay::hasOpen(&t.f.window));
        auto* dialog = ModalOverlay::openDialogs(&t.f.window).value(0);
        QCOMPARE(dialog->objectName(), u"documentProgress"_s);
        // Escape would normally close a dialog; this one has to stay until the download ends.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(ModalOverlay::hasOpen(&t.f.window));
        // The reply must be released before waiting, otherwise the task would never finish and
        // waitFor would hang.
        t.f.backend.releaseHeld();
        QCoro::waitFor(std::move(running));
        QVERIFY(!ModalOverlay::hasOpen(&t.f.window));
        QCOMPARE(t.opener->opened.size(), 1);
    }

    void aFileNoAppOpensIsSaid() {
        Fixture t;
        // The fake now reports that nothing could open the file. The download itself succeeded, so
        // the message must tell the user where the file is.
        t.opener->result = false;
        t.f.backend.setFallback(FakeReply::bytes(kPdf, "application/pdf"));
        t.run(openPublicDocument(t.context(), t.container(), u"Fees.pdf"_s));
        QCOMPARE(t.snack(), u"No app on this phone could open the file. It was saved to "_s +
                                QDir::toNativeSeparators(t.download(u"documents_public/Fees.pdf"_s)) + u"."_s);
    }

    void typesNotMeantForReadingAreSavedButNeverOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << u"Setup.EXE"_s;
        QTest::newRow("HTML application") << u"timetable.hta"_s;
        // One letter away from plan.docx, which another test expects to be opened, so the decision
        // has to take in the whole extension.
        QTest::newRow("Word with macros") << u"lesson.docm"_s;
        QTest::newRow("no extension") << u"README"_s;
    }
    void typesNotMeantForReadingAreSavedButNeverOpened() {
        QFETCH(QString, name);
        Fixture t;
        t.f.backend.setFallback(FakeReply::bytes("MZ", "application/octet-stream"));
        t.run(openPublicDocument(t.context(), t.container(), name));
        const QString saved = t.download(u"documents_public/"_s + name);
        QCOMPARE(Fixture::contents(saved), QByteArray("MZ"));
        QVERIFY(t.opener->opened.isEmpty());
        QCOMPARE(t.snack(), u"Saved to "_s + QDir::toNativeSeparators(saved));

        // The same rule holds for bytes already in memory. They are saved directly in the private
        // folder, not below "zorvi_docs", which is why download() is not used for this path.
        t.run(openBytes(t.context(), t.container(), "#!/bin/sh", u"install.sh"_s));
        QVERIFY(t.opener->opened.isEmpty());
        QCOMPARE(t.snack(),
                 u"Saved to "_s + QDir::toNativeSeparators(*t.folders->privateTempFolder() + u"/install.sh"_s));
    }

    void aNameOfDotsNeverLeavesItsFolder() {
        Fixture t;
        t.f.backend.setFallback(FakeReply::bytes(kPdf, "application/pdf"));
        t.run(openPublicDocument(t.context(), t.container(), u".."_s));
        // As a path segment ".." could be resolved to the level above and ask for a different
        // address, so the opener gives up before sending and shows the general failure text.
        QCOMPARE(t.f.backend.requestCount(), 0);
        QCOMPARE(t.snack(), u"Download failed. Please try again."_s);

        // Saved as "document", which, without a type, is not opened either.
        t.run(openBytes(t.context(), t.container(), kPdf, u".."_s));
        const QString saved = *t.folders->privateTempFolder() + u"/document"_s;
        QCOMPARE(Fixture::contents(saved), kPdf);
        QVERIFY(t.opener->opened.isEmpty());
        QCOMPARE(t.snack(), u"Saved to "_s + QDir::toNativeSeparators(saved));
    }

    void openBytesWritesAndOpens() {
        Fixture t;
        t.run(openBytes(t.context(), t.container(), kPdf, u"report card?.pdf"_s));
        const QString path = *t.folders->privateTempFolder() + u"/report card_.pdf"_s;
        QCOMPARE(t.opener->opened, QStringList{path});
        QCOMPARE(Fixture::contents(path), kPdf);
        QCOMPARE(t.snack(), QString());

        // When the opener fails here, the message is the short "Saved to" one and not the "No app"
        // text used after a download. The second call also shows that the same name is
        // overwritten.
        t.opener->result = false;
        t.run(openBytes(t.context(), t.container(), "again", u"report card?.pdf"_s));
        QCOMPARE(Fixture::contents(path), QByteArray("again"));
        QCOMPARE(t.snack(), u"Saved to "_s + QDir::toNativeSeparators(path));
    }

    void openBytesWithoutItsFolderSaysSo() {
        // Without a private folder there is nowhere to write, so the call ends with a message and
        // never reaches the file opener.
        Fixture t(true, std::make_shared<NoPrivateFolder>());
        t.run(openBytes(t.context(), t.container(), kPdf, u"report.pdf"_s));
        QCOMPARE(t.snack(), u"Could not save the file."_s);
        QVERIFY(t.opener->opened.isEmpty());
    }

    void previewsComeBackAsBytes() {
        Fixture t;
        // Registered for this method and path alone, unlike the fallbacks elsewhere, so a request
        // sent to another address would not get these bytes.
        t.f.backend.on("POST", u"/results/report-card/preview"_s, FakeReply::bytes(kPdf, "application/pdf"));
        const std::optional<QByteArray> bytes = QCoro::waitFor(
            postJsonForPdf(t.context(), t.container(), Json{{"student_id", 4}}, u"/results/report-card/preview"_s));
        QCOMPARE(bytes, std::optional(kPdf));
        // value(0) gives a default request when none was recorded, so a missing request fails the
        // comparisons instead of crashing the test.
        const RecordedRequest request = t.f.backend.requests().value(0);
        QCOMPARE(request.body, QByteArray(R"({"student_id":4})"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("authorization"), "Bearer " + kToken.toUtf8());
    }

    void previewsThatFailGiveNothing_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The backend would answer with a good file here, so only the missing token can explain
        // the empty result.
        QTest::newRow("no token") << false << 200 << kPdf;
        // A 200 without any bytes counts as a failure: the caller gets nullopt and not an empty
        // array.
        QTest::newRow("empty reply") << true << 200 << QByteArray();
        QTest::newRow("refused") << true << 422 << QByteArray(R"({"detail": "No scores"})");
        // Differs from the openers, which remove the token on a 401. A preview leaves the session
        // alone.
        QTest::newRow("401 signs nobody out") << true << 401 << QByteArray("{}");
    }
    void previewsThatFailGiveNothing() {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture t(signedIn);
        t.f.backend.setFallback(FakeReply::bytes(body, "application/pdf", status));
        const std::optional<QByteArray> bytes =
            QCoro::waitFor(postJsonForPdf(t.context(), t.container(), Json::object(), u"/preview"_s));
        QVERIFY(!bytes);
        QCOMPARE(t.f.backend.requestCount(), signedIn ? 1 : 0);
        QCOMPARE(t.f.storage->contains(TokenStore::kToken), signedIn);
        // Not even the server's "No scores" is shown. A failed preview is silent, so telling the
        // user is left to the caller.
        QCOMPARE(t.snack(), QString());
    }
};

QTEST_MAIN(TstDocumentOpener)
#include "tst_document_opener.moc"
