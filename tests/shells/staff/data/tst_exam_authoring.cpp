// The exam authoring controller over the fake backend through the real client: the create body as the server
// receives it, the file choice, the upload feedback, the practice fallbacks and the question template on disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/teaching/exam_authoring_controller.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"

// QTest data columns and QFETCH carry values through QVariant, so the type is made known to the
// meta-type system here, outside any namespace and before statusControls_data uses it as a column.
Q_DECLARE_METATYPE(zorvi::ExamStatusControls)

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

using OptionalText = std::optional<QString>;

// The upload route carries exam id 4, so a test that registers it must also pass 4 to the
// controller or the request will not meet its prepared reply.
const QString kCreatePath = u"/admin/cbt/exams/create"_s;
const QString kQuestionsPath = u"/admin/cbt/exams/4/questions/upload"_s;
const QString kPracticePath = u"/admin/cbt/practice/upload"_s;
const QString kTemplatePath = u"/admin/cbt/questions/template"_s;
// Stands in for the school's current term and session in the tests that do not vary them; the
// table-driven tests build their own pair from the row.
const ExamTermSession kCurrent{u"Second Term"_s, u"2025/2026"_s};

// A controller over the fake backend with the test's file dialog, opener and folders; `changed` records every
// reload the controller asks for (-1: the exam list alone).
struct AuthoringRig {
    // Declared first and so destroyed last: the rig's hold on the controller, the last member, is
    // dropped before the session, the fakes and the `changed` list that the controller's callback
    // writes to.
    SessionRig rig{makeSession(u"staff"_s, {u"cbt.manage"_s}, false, 7)};
    // The fakes are shared pointers because the rig and the controller's services hold the same
    // objects. A test can therefore change an answer after the controller is built and read
    // afterwards what the fake was asked.
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    QList<qint64> changed;
    QTemporaryDir files;
    std::shared_ptr<ExamAuthoringController> controller;

    // Every service has to be filled in before the last statement, which moves the whole set into
    // the controller. The callback captures `this`, so a rig must stay where it was built; the
    // tests keep it as a local variable.
    AuthoringRig() {
        const auto repository = std::make_shared<const StaffRepository>(rig.api);
        ExamAuthoringController::Services services;
        // The controller gets a function that hands out the repository rather than the repository
        // itself. The lambda holds its own shared pointer, which keeps the repository alive after
        // this constructor returns.
        services.repository = [repository] { return repository; };
        services.dialog = dialog;
        services.opener = opener;
        services.folders = folders;
        // An upload for exam 4 is recorded as 4, while a callback without an id is recorded as -1,
        // so one list shows both the number of reloads and their kind.
        services.examsChanged = [this](std::optional<qint64> questionsOf) { changed.append(questionsOf.value_or(-1)); };
        controller = std::make_shared<ExamAuthoringController>(std::move(services));
    }

    // A file on disk that the dialog then answers with.
    QString pickable(const QString& name, const QByteArray& bytes = "PK-the-document") {
        const QString path = files.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. It is only logged, because QVERIFY normally
        // expands to a bare return, which a function returning a QString cannot contain.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qWarning("cannot write the test file");
        }
        // QFile buffers its writes, so the file is closed before the dialog is told about it; the
        // bytes are then on disk for the upload to read.
        file.close();
        dialog->answerWith({FakeFileDialog::fileAt(path)});
        return path;
    }
    const ExamAuthoringState& state() const { return controller->state(); }
    FakeBackend& backend() { return rig.backend; }
    QList<RecordedRequest> sent(const QString& path) const { return rig.backend.requests("POST", path); }
};

// A held reply leaves the request open until the backend is told to release it, which lets a test
// look at the controller's state while the download is still running.
FakeReply heldTemplate() {
    FakeReply reply = FakeReply::bytes("PK", "application/octet-stream");
    reply.held = true;
    return reply;
}

// A multipart request's text part, or none.
OptionalText partText(const RecordedRequest& request, const QByteArray& name) {
    // A part that was not sent gives no value, while a part sent empty gives an empty string. The
    // practice test relies on this difference to show that a missing session is left out of the
    // form.
    const RecordedPart* part = request.part(name);
    return part ? OptionalText(QString::fromUtf8(part->content)) : std::nullopt;
}

}  // namespace

// Most slots come in pairs: the `_data` slot fills a table, and its partner runs once per row with
// a fresh AuthoringRig where one is needed, so no state leaks between rows. A controller test
// prepares the backend's replies and the dialog's answer first, then runs the action to its end
// with QCoro::waitFor, and only then checks the state, the recorded requests and the reloads. The
// static helpers of the controller are tested directly, without a rig.
class TstExamAuthoring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void termAndSessionFromSettings_data() {
        QTest::addColumn<Json>("settings");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::newRow("both") << Json{{"current_term", "Third Term"}, {"current_session", "2025/2026"}}
                              << u"Third Term"_s << u"2025/2026"_s;
        // A missing term falls back to "First Term", but a missing session has no fallback and
        // stays empty, which is what later makes the create action refuse.
        QTest::newRow("no term, no session") << Json::object() << u"First Term"_s << QString();
        // A key that is present but empty is kept as it is, so the "First Term" fallback applies
        // to a missing key alone. The session given as the number 2026 is read as the text "2026".
        QTest::newRow("empty term") << Json{{"current_term", ""}, {"current_session", 2026}} << QString()
                                    << u"2026"_s;
    }
    void termAndSessionFromSettings() {
        QFETCH(Json, settings);
        const ExamTermSession read = ExamTermSession::fromSettings(settings);
        QTEST(read.term, "term");
        QTEST(read.session, "session");
    }

    // What the create action sends, or why it sends nothing.
    void createExam_data() {
        QTest::addColumn<OptionalText>("subject");
        QTest::addColumn<OptionalText>("className");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("fields");  // duration, total, CBT share, essay share, essay max
        QTest::addColumn<QByteArray>("body");     // empty: nothing sent
        QTest::addColumn<OptionalText>("error");
        const OptionalText maths(u"Mathematics"_s);
        const OptionalText js1(u"JS1"_s);
        const QStringList defaults{u"60"_s, u"60"_s, u"40"_s, u"20"_s, u"40"_s};
        // The body is compared byte for byte, so key order and number format count: the duration
        // goes out as the integer 60, and the four marks as reals with a point, such as 60.0, even
        // when they are whole.
        QTest::newRow("defaults, reals with a point")
            << maths << js1 << u"Second Term"_s << u"2025/2026"_s << defaults
            << QByteArray(R"({"subject":"Mathematics","class_name":"JS1","term":"Second Term","session":"2025/2026",)"
                          R"("duration_minutes":60,"total_obtainable":60.0,"cbt_share":40.0,"essay_share":20.0,)"
                          R"("essay_max":40.0})")
            << OptionalText();
        // Traced by field: "abc" is no number, so the duration falls back to 60; the empty total
        // becomes 0.0; " 40.5 " is trimmed to 40.5; "inf" is not accepted as a number and becomes
        // 0.0; " 30 " becomes 30.0. The empty term does not stop the request and is sent as an
        // empty string.
        QTest::newRow("letters, empty, a fraction, blanks")
            << maths << js1 << QString() << u"2025/2026"_s
            << QStringList{u"abc"_s, u""_s, u" 40.5 "_s, u"inf"_s, u" 30 "_s}
            << QByteArray(R"({"subject":"Mathematics","class_name":"JS1","term":"","session":"2025/2026",)"
                          R"("duration_minutes":60,"total_obtainable":0.0,"cbt_share":40.5,"essay_share":0.0,)"
                          R"("essay_max":30.0})")
            << OptionalText();
        QTest::newRow("no subject") << OptionalText() << js1 << u"Second Term"_s << u"2025/2026"_s << defaults
                                    << QByteArray() << OptionalText(u"Select a subject and a class."_s);
        QTest::newRow("no class") << maths << OptionalText() << u"Second Term"_s << u"2025/2026"_s << defaults
                                  << QByteArray() << OptionalText(u"Select a subject and a class."_s);
        // Unlike an empty term, an empty session stops the request, and the message points to the
        // school settings because the session is not a field of the create form.
        QTest::newRow("no session") << maths << js1 << u"Second Term"_s << QString() << defaults << QByteArray()
                                    << OptionalText(u"The current session is not set in school settings."_s);
    }
    void createExam() {
        QFETCH(OptionalText, subject);
        QFETCH(OptionalText, className);
        QFETCH(QString, term);
        QFETCH(QString, session);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, body);
        AuthoringRig r;
        // The id 14 in this reply must come back in the success message and as the selected exam,
        // which shows that both are taken from the server's answer.
        r.backend().on("POST", kCreatePath, FakeReply::json(R"({"success":true,"exam_id":14})"));
        r.controller->setCreateSubject(subject);
        r.controller->setCreateClass(className);
        QCoro::waitFor(r.controller->createExam({fields[0], fields[1], fields[2], fields[3], fields[4]},
                                                ExamTermSession{term, session}));
        // Checked ahead of the branch below, so it covers both kinds of row: the refusal text
        // where nothing is sent, and no error where the exam is created.
        QTEST(r.state().createError, "error");
        const QList<RecordedRequest> sent = r.sent(kCreatePath);
        // A refused form must leave no trace: no request reaches the backend and no reload is
        // asked for. The success checks after this block would make no sense for such a row.
        if (body.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QVERIFY(r.changed.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(r.state().createSuccess, OptionalText(u"Exam created (ID: 14)."_s));
        QCOMPARE(r.state().selectedExamId, std::optional<qint64>(14));
        QVERIFY(!r.state().creating);
        // Exactly one reload, of the exam list alone; a new exam does not ask for a reload of its
        // questions.
        QCOMPARE(r.changed, QList<qint64>{-1});
    }

    void createRefused() {
        AuthoringRig r;
        // The server's own message has to reach the user even though the status is 400.
        r.backend().on("POST", kCreatePath, FakeReply::json(400, R"({"success":false,"message":"Shares too big."})"));
        r.controller->setCreateSubject(u"Mathematics"_s);
        r.controller->setCreateClass(u"JS1"_s);
        QCoro::waitFor(r.controller->createExam({u"60"_s, u"60"_s, u"40"_s, u"20"_s, u"40"_s}, kCurrent));
        QCOMPARE(r.state().createError, OptionalText(u"Shares too big."_s));
        // After a refusal the busy flag is down again and nothing is selected, so the form can be
        // sent once more.
        QVERIFY(!r.state().createSuccess && !r.state().creating && !r.state().selectedExamId);
        QVERIFY(r.changed.isEmpty());
    }

    // The file choice of every upload, seen through the question upload.
    void pickFile_data() {
        QTest::addColumn<QString>("fileName");  // empty: cancelled; "!": the dialog cannot be shown
        QTest::addColumn<QString>("sentName");  // empty: nothing sent
        QTest::addColumn<OptionalText>("message");
        QTest::addColumn<OptionalText>("error");
        const OptionalText earlier(u"Earlier result."_s);
        // The extension is compared without regard to case, and the name is sent to the server as
        // the user has it, not in lower case.
        QTest::newRow("capitals accepted") << u"EXAM.DOCX"_s << u"EXAM.DOCX"_s
                                           << OptionalText(u"8 questions uploaded."_s) << OptionalText();
        QTest::newRow("wrong extension")
            << u"exam.doc"_s << QString() << OptionalText()
            << OptionalText(u"Please choose a .docx file. \"exam.doc\" is not one."_s);
        // A cancelled choice is not an error and not a new result: the message of the upload
        // before it stays on the page.
        QTest::newRow("cancelled") << QString() << QString() << earlier << OptionalText();
        // The dialog's own reason is placed behind a fixed introduction. No earlier message is
        // expected here, as this row runs no upload first.
        QTest::newRow("dialog failure") << u"!"_s << QString() << OptionalText()
                                        << OptionalText(u"Could not open the file picker: No portal."_s);
    }
    void pickFile() {
        QFETCH(QString, fileName);
        QFETCH(QString, sentName);
        AuthoringRig r;
        r.backend().on("POST", kQuestionsPath,
                       FakeReply::json(R"({"success":true,"message":"8 questions uploaded."})"));
        if (fileName.isEmpty()) {
            // A result of an earlier upload, which a cancelled choice leaves alone.
            r.backend().on("POST", kQuestionsPath, FakeReply::json(R"({"success":true,"message":"Earlier result."})"));
            // The first upload uses this file and leaves "Earlier result." in the state. No new
            // answer is given to the dialog before the second upload, which this row counts on
            // being a cancelled choice.
            r.pickable(u"first.docx"_s);
            QCoro::waitFor(r.controller->uploadQuestions(4));
            // The earlier upload's request and reload are wiped, so the checks below count what
            // the cancelled call did and nothing else.
            r.backend().clearRequests();
            r.changed.clear();
        } else if (fileName == u"!"_s) {
            r.dialog->answerWithError(u"No portal."_s);
        } else {
            r.pickable(fileName);
        }
        QCoro::waitFor(r.controller->uploadQuestions(4));
        // For the cancelled row this is the message left by the first upload; for the other rows
        // it comes from the single call above.
        QTEST(r.state().pageMessage, "message");
        QTEST(r.state().pageError, "error");
        QVERIFY(!r.state().uploadingQuestions);
        const QList<RecordedRequest> sent = r.sent(kQuestionsPath);
        QCOMPARE(sent.size(), sentName.isEmpty() ? 0 : 1);
        if (!sentName.isEmpty()) {
            QCOMPARE(sent.first().part("file")->filename, sentName.toUtf8());
            QCOMPARE(sent.first().part("file")->content, QByteArray("PK-the-document"));
            // A question upload reports the exam's id, not -1, so the questions of exam 4 are
            // reloaded as well.
            QCOMPARE(r.changed, QList<qint64>{4});
        }
    }

    // Both kinds of slash are separators whatever system the test runs on. In the mixed row the
    // name starts after the last backslash, and the space inside it is kept.
    void uploadName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix") << u"/home/ada/exams/maths.docx"_s << u"maths.docx"_s;
        QTest::newRow("windows") << u"C:\\Users\\Ada\\maths.docx"_s << u"maths.docx"_s;
        QTest::newRow("mixed") << u"C:\\Users/Ada\\essay paper.pdf"_s << u"essay paper.pdf"_s;
    }
    void uploadName() {
        QFETCH(QString, path);
        QTEST(ExamAuthoringController::uploadName(path), "name");
        // These two checks do not depend on the row. No value means the file is accepted; a
        // refusal lists the allowed extensions in the given order, joined with "or", and quotes
        // the file's name.
        QCOMPARE(ExamAuthoringController::fileRefusal(u"a.PDF"_s, {u"docx"_s, u"pdf"_s}), OptionalText());
        QCOMPARE(ExamAuthoringController::fileRefusal(u"a.txt"_s, {u"docx"_s, u"pdf"_s}),
                 OptionalText(u"Please choose a .docx or .pdf file. \"a.txt\" is not one."_s));
    }

    void withWarnings_data() {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("feedback");
        // Rows are numbered from 1, so the text of an item tells its place in the list and the
        // expected feedback shows which ones were kept.
        const auto errors = [](int count) {
            Json list = Json::array();
            for (int i = 1; i <= count; ++i) {
                list.push_back("Row " + std::to_string(i) + ": no answer.");
            }
            return list;
        };
        // At most five errors are listed, and the rest are counted: six errors give five lines and
        // "…and 1 more.", seven give "…and 2 more.". The text starts with a line break so that it
        // can be joined directly to the message.
        const QString five = u"\n• Row 1: no answer.\n• Row 2: no answer.\n• Row 3: no answer.\n"
                             u"• Row 4: no answer.\n• Row 5: no answer."_s;
        QTest::newRow("no errors") << Json{{"message", "Done well."}, {"errors", errors(0)}} << u"Done well."_s;
        QTest::newRow("five") << Json{{"message", "Done."}, {"errors", errors(5)}} << u"Done."_s + five;
        QTest::newRow("six") << Json{{"message", "Done."}, {"errors", errors(6)}}
                             << u"Done."_s + five + u"\n…and 1 more."_s;
        QTest::newRow("seven, no message") << Json{{"errors", errors(7)}}
                                           << u"Questions uploaded."_s + five + u"\n…and 2 more."_s;
        // Errors that are not a list are ignored instead of shown, and a message that is a number
        // is turned into text.
        QTest::newRow("errors not a list") << Json{{"message", 12}, {"errors", "bad row"}} << u"12"_s;
        // Items need not be text: the number 3 is shown as "3", and a null keeps its bullet with
        // nothing after it.
        QTest::newRow("items as text") << Json{{"message", "Done."}, {"errors", {3, nullptr}}}
                                       << u"Done.\n• 3\n• "_s;
        QTest::newRow("no reply") << Json() << u"Questions uploaded."_s;
    }
    void withWarnings() {
        QFETCH(Json, reply);
        QTEST(ExamAuthoringController::withWarnings(reply, u"Questions uploaded."_s), "feedback");
    }

    void uploadReplies_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<OptionalText>("message");
        QTest::addColumn<OptionalText>("error");
        QTest::newRow("essay") << u"essay"_s << FakeReply::json(R"({"success":true,"message":"Essay on file."})")
                               << OptionalText(u"Essay on file."_s) << OptionalText();
        // Each upload has its own fallback text for a successful reply without a message: this one
        // for essays, another for questions.
        QTest::newRow("essay without message")
            << u"essay"_s << FakeReply::ok() << OptionalText(u"Essay uploaded."_s) << OptionalText();
        QTest::newRow("essay refused") << u"essay"_s
                                       << FakeReply::json(422, R"({"success":false,"message":"Not a PDF."})")
                                       << OptionalText() << OptionalText(u"Not a PDF."_s);
        // The status is 200 but the body is not JSON, so the upload counts as failed, and the
        // message names the status because there is no server text to show.
        QTest::newRow("questions unreadable reply")
            << u"questions"_s << FakeReply::json(R"(<html>)") << OptionalText()
            << OptionalText(u"Unexpected response from the server (200)."_s);
    }
    void uploadReplies() {
        QFETCH(QString, which);
        QFETCH(FakeReply, reply);
        AuthoringRig r;
        // The kind picks the route, the file and the controller call together. They have to agree:
        // the question upload takes a .docx file, so the PDF used for the essay would be refused
        // before any request.
        const bool essay = which == u"essay"_s;
        r.backend().on("POST", essay ? u"/admin/cbt/exams/4/essay/upload"_s : kQuestionsPath, reply);
        r.pickable(essay ? u"paper.pdf"_s : u"q.docx"_s);
        QCoro::waitFor(essay ? r.controller->uploadEssay(4) : r.controller->uploadQuestions(4));
        QTEST(r.state().pageMessage, "message");
        QTEST(r.state().pageError, "error");
        QVERIFY(!r.state().uploadingEssay && !r.state().uploadingQuestions);
        // A reload follows exactly when the upload gave a success message; a refused or unreadable
        // reply asks for none.
        QCOMPARE(int(r.changed.size()), r.state().pageMessage ? 1 : 0);
    }

    void unreadableFile() {
        AuthoringRig r;
        // The dialog answers with a file that was never written. Its extension is acceptable, so
        // the upload passes that check and fails only when it reads the file, still before any
        // request is made.
        r.dialog->answerWith({PickedFile{r.files.filePath(u"gone.docx"_s), u"gone.docx"_s, 0}});
        QCoro::waitFor(r.controller->uploadQuestions(4));
        QCOMPARE(r.state().pageError, OptionalText(u"Could not read \"gone.docx\" from the device."_s));
        QCOMPARE(r.backend().requestCount(), 0);
    }

    // The term and session sent with a practice set: typed, else the school's current ones, else not at all.
    void practiceUpload_data() {
        QTest::addColumn<QStringList>("fields");  // duration, term, session
        QTest::addColumn<QString>("currentSession");
        QTest::addColumn<QStringList>("parts");  // the part names sent
        QTest::addColumn<OptionalText>("term");
        QTest::addColumn<OptionalText>("session");
        QTest::addColumn<QString>("duration");
        // Typed values win over the current ones, and blanks around them are trimmed: " Third Term
        // " is sent as "Third Term", and " 45 " as "45".
        QTest::newRow("typed") << QStringList{u" 45 "_s, u" Third Term "_s, u"2024/2025"_s} << u"2025/2026"_s
                               << QStringList{u"subject"_s, u"class_name"_s, u"term"_s, u"session"_s,
                                              u"duration_minutes"_s, u"file"_s}
                               << OptionalText(u"Third Term"_s) << OptionalText(u"2024/2025"_s) << u"45"_s;
        // A term of spaces alone counts as not typed, just like an empty one, so both fields take
        // the current values. "ten" is no number, so the duration falls back to 60.
        QTest::newRow("blank: the current ones")
            << QStringList{u"ten"_s, u"  "_s, u""_s} << u"2025/2026"_s
            << QStringList{u"subject"_s, u"class_name"_s, u"term"_s, u"session"_s, u"duration_minutes"_s, u"file"_s}
            << OptionalText(u"Second Term"_s) << OptionalText(u"2025/2026"_s) << u"60"_s;
        // With no session typed and none current, the part is left out altogether instead of being
        // sent empty, so five parts arrive where the other rows have six.
        QTest::newRow("no session anywhere")
            << QStringList{u"60"_s, u""_s, u""_s} << QString()
            << QStringList{u"subject"_s, u"class_name"_s, u"term"_s, u"duration_minutes"_s, u"file"_s}
            << OptionalText(u"Second Term"_s) << OptionalText() << u"60"_s;
    }
    void practiceUpload() {
        QFETCH(QStringList, fields);
        QFETCH(QString, currentSession);
        QFETCH(QStringList, parts);
        AuthoringRig r;
        r.backend().on("POST", kPracticePath, FakeReply::ok());
        r.controller->setPracticeSubject(u"Basic Science"_s);
        r.controller->setPracticeClass(u"JS1"_s);
        r.pickable(u"practice.docx"_s);
        QCoro::waitFor(r.controller->uploadPractice({fields[0], fields[1], fields[2]},
                                                    ExamTermSession{u"Second Term"_s, currentSession}));
        QCOMPARE(r.state().pageMessage, OptionalText(u"Standalone questions uploaded."_s));
        // A practice set belongs to no exam, so its upload must not ask for any reload.
        QVERIFY(r.changed.isEmpty());
        const QList<RecordedRequest> sent = r.sent(kPracticePath);
        QCOMPARE(sent.size(), 1);
        QStringList names;
        for (const RecordedPart& part : sent.first().parts) {
            names.append(QString::fromUtf8(part.name));
        }
        // The fake backend keeps parts by name, not in the order sent.
        names.sort();
        parts.sort();
        QCOMPARE(names, parts);
        QCOMPARE(partText(sent.first(), "subject"), OptionalText(u"Basic Science"_s));
        QCOMPARE(partText(sent.first(), "class_name"), OptionalText(u"JS1"_s));
        QTEST(partText(sent.first(), "term"), "term");
        QTEST(partText(sent.first(), "session"), "session");
        // A missing duration turns into an empty string here, which matches no row, so leaving the
        // part out would fail the test.
        QTEST(partText(sent.first(), "duration_minutes").value_or(QString()), "duration");
    }

    void practiceNeedsSubjectAndClass() {
        AuthoringRig r;
        // The class is left unset on purpose. The check must come before the file dialog, so the
        // user is not asked to pick a file for an upload that cannot go ahead.
        r.controller->setPracticeSubject(u"Basic Science"_s);
        QCoro::waitFor(r.controller->uploadPractice({u"60"_s, {}, {}}, kCurrent));
        QCOMPARE(r.state().pageError, OptionalText(u"Select subject and class."_s));
        QVERIFY(r.dialog->requests.isEmpty());
        QCOMPARE(r.backend().requestCount(), 0);
    }

    void templateDownload_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<OptionalText>("message");  // "<path>" stands for the saved file's path
        QTest::addColumn<OptionalText>("error");
        // The dash also ends the escape before it: a hexadecimal escape in C++ takes in all the
        // hex digits that follow it.
        const FakeReply document = FakeReply::bytes("PK\x03\x04-template", "application/octet-stream");
        QTest::newRow("opened") << document << true
                                << OptionalText(
                                       u"Template opened. Save a copy from your Word app, fill it in, then upload it "
                                       u"here."_s)
                                << OptionalText();
        // Failing to open the file is not an error, since the download itself worked: the file
        // stays on disk and the message says where it is.
        QTest::newRow("not opened") << document << false
                                    << OptionalText(u"Template saved to <path>. Open it with a Word app."_s)
                                    << OptionalText();
        // A reply without content is treated as a failure, and no empty document is left on disk
        // or opened.
        QTest::newRow("empty") << FakeReply::bytes({}, "application/octet-stream") << true << OptionalText()
                               << OptionalText(u"The server returned an empty template."_s);
        // The reason is here under "detail" instead of "message", and it has to reach the user all
        // the same.
        QTest::newRow("refused") << FakeReply::json(403, R"({"detail":"Not allowed."})") << true << OptionalText()
                                 << OptionalText(u"Not allowed."_s);
    }
    void templateDownload() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, opens);
        QFETCH(OptionalText, message);
        AuthoringRig r;
        r.opener->result = opens;
        r.backend().on("GET", kTemplatePath, reply);
        QCoro::waitFor(r.controller->downloadTemplate());
        const QString folder = QDir(*r.folders->privateTempFolder()).filePath(u"zorvi_docs/cbt_template"_s);
        const QString path = QDir(folder).filePath(u"CBT_Questions_Template.docx"_s);
        // The private folder is known only at run time, so the placeholder is filled in here, with
        // the separators the user's system shows. Rows without the placeholder are unchanged by
        // the replacement.
        if (message) {
            message->replace(u"<path>"_s, QDir::toNativeSeparators(path));
        }
        // Compared with the local copy because QTEST would read the row's original text, which
        // still has the placeholder in it.
        QCOMPARE(r.state().pageMessage, message);
        QTEST(r.state().pageError, "error");
        QVERIFY(!r.state().downloadingTemplate);
        // The file exists exactly when there is a success message, so a failed download leaves
        // nothing behind under the final name.
        QCOMPARE(QFileInfo::exists(path), message.has_value());
        if (message) {
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("PK\x03\x04-template"));
            // This holds for the "not opened" row too: the opener was asked once with this path
            // and answered that it could not open it.
            QCOMPARE(r.opener->opened, QStringList{path});
            // Private to this user: the template is written where no one else can plant a file first.
            QCOMPARE(QFileInfo(*r.folders->privateTempFolder()).permissions() &
                         (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        } else {
            // The opener is set to succeed in both failing rows, so an empty list means that it
            // was never asked.
            QVERIFY(r.opener->opened.isEmpty());
        }
    }

    void statusControls_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<ExamStatusControls>("controls");
        // Uploads are offered for a draft alone; once an exam is published or closed, its status
        // no longer allows them.
        QTest::newRow("draft") << u"draft"_s << ExamStatusControls{.publish = true, .close = false, .reopen = false, .uploads = true};
        QTest::newRow("published") << u"published"_s << ExamStatusControls{.publish = false, .close = true, .reopen = true, .uploads = false};
        QTest::newRow("closed") << u"closed"_s << ExamStatusControls{.publish = false, .close = false, .reopen = true, .uploads = false};
        // The status is matched with regard to case, so "Draft" is not a draft. An unknown status
        // gets the same controls as a closed exam: reopening and nothing else.
        QTest::newRow("any other state") << u"Draft"_s << ExamStatusControls{.publish = false, .close = false, .reopen = true, .uploads = false};
    }
    void statusControls() {
        QFETCH(QString, status);
        CbtExam exam;
        exam.status = status;
        QTEST(ExamStatusControls::forExam(exam), "controls");
    }

    // Publish, close, reopen, essay visibility and delete: what is sent, what is told, what reloads.
    void lifecycle_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<OptionalText>("message");
        QTest::addColumn<OptionalText>("error");
        QTest::addColumn<bool>("reloads");
        // Shared wording for a refusal of a status change; the delete rows have replies of their
        // own because their status code and text decide the outcome.
        const FakeReply refused = FakeReply::json(409, R"({"success":false,"message":"Students have submitted."})");
        QTest::newRow("publish, no message") << u"publish"_s << u"/admin/cbt/exams/4/publish"_s << FakeReply::ok()
                                             << QByteArray() << OptionalText(u"Done."_s) << OptionalText() << true;
        QTest::newRow("close") << u"close"_s << u"/admin/cbt/exams/4/close"_s
                               << FakeReply::json(R"({"success":true,"message":"Exam closed."})") << QByteArray()
                               << OptionalText(u"Exam closed."_s) << OptionalText() << true;
        // A refused status change shows the error and reloads as well, so the list can catch up
        // with what the server holds.
        QTest::newRow("reopen refused, still reloads")
            << u"reopen"_s << u"/admin/cbt/exams/4/reopen"_s << refused << QByteArray() << OptionalText()
            << OptionalText(u"Students have submitted."_s) << true;
        // The request asks for the essay to be shown, but the message follows the "essay_enabled"
        // value in the reply, not the value that was asked for. The next row checks the opposite
        // direction.
        QTest::newRow("enable, server keeps it hidden")
            << u"show essay"_s << u"/admin/cbt/exams/4/essay-visibility"_s
            << FakeReply::json(R"({"success":true,"essay_enabled":false})") << QByteArray(R"({"enabled":true})")
            << OptionalText(u"Essay paper is now hidden from students."_s) << OptionalText() << true;
        QTest::newRow("hide, server shows it")
            << u"hide essay"_s << u"/admin/cbt/exams/4/essay-visibility"_s
            << FakeReply::json(R"({"success":true,"essay_enabled":true})") << QByteArray(R"({"enabled":false})")
            << OptionalText(u"Essay paper is now visible to students."_s) << OptionalText() << true;
        QTest::newRow("delete") << u"delete"_s << u"/admin/cbt/exams/4"_s << FakeReply::ok() << QByteArray()
                                << OptionalText(u"Exam deleted."_s) << OptionalText() << true;
        // A 404 whose message says the exam is already deleted counts as success, whatever its
        // capitals: the user sees "Exam deleted." and the list reloads.
        QTest::newRow("delete already done")
            << u"delete"_s << u"/admin/cbt/exams/4"_s
            << FakeReply::json(404, R"({"success":false,"message":"Exam ALREADY DELETED"})") << QByteArray()
            << OptionalText(u"Exam deleted."_s) << OptionalText() << true;
        // Any other refusal of a delete shows the server's message, asks for no reload and keeps
        // the exam selected, unlike a refused status change.
        QTest::newRow("delete refused") << u"delete"_s << u"/admin/cbt/exams/4"_s
                                        << FakeReply::json(403, R"({"success":false,"message":"Forbidden."})")
                                        << QByteArray() << OptionalText() << OptionalText(u"Forbidden."_s) << false;
    }
    void lifecycle() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, body);
        QFETCH(bool, reloads);
        AuthoringRig r;
        const bool deleting = action == u"delete"_s;
        r.backend().on(deleting ? "DELETE" : "POST", path, reply);
        // An exam is selected beforehand so that the check further down can tell a dropped
        // selection from one that was never made.
        r.controller->selectExam(4);
        CbtExam exam;
        exam.id = 4;
        // The toggle sends the opposite of the exam's present state: a visible essay gives
        // {"enabled":false}, a hidden one {"enabled":true}.
        exam.essayEnabled = action == u"hide essay"_s;
        if (action == u"publish"_s) {
            QCoro::waitFor(r.controller->changeStatus(4, ExamStatusChange::Publish));
        } else if (action == u"close"_s) {
            QCoro::waitFor(r.controller->changeStatus(4, ExamStatusChange::Close));
        } else if (action == u"reopen"_s) {
            QCoro::waitFor(r.controller->changeStatus(4, ExamStatusChange::Reopen));
        } else if (deleting) {
            // The delete starts from an open confirmation, as it does for a user. The flag check
            // below then shows that it is closed afterwards, also when the server refuses.
            r.controller->askDelete();
            QCoro::waitFor(r.controller->deleteExam(4));
        } else {
            QCoro::waitFor(r.controller->toggleEssay(exam));
        }
        QTEST(r.state().pageMessage, "message");
        QTEST(r.state().pageError, "error");
        QCOMPARE(r.changed, reloads ? QList<qint64>{-1} : QList<qint64>());
        const ExamAuthoringState& s = r.state();
        QVERIFY(!s.changingStatus && !s.togglingEssay && !s.deleting && !s.confirmingDelete);
        // A delete that counted drops the selection; the list's first exam is shown next.
        QCOMPARE(s.selectedExamId.has_value(), !(deleting && reloads));
        const QList<RecordedRequest> sent = r.backend().requests(deleting ? "DELETE" : "POST", path);
        // One action makes one request, so a refusal is not followed by a second try.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // Each action's busy flag is its own, and the exam shown falls back to the first when the id is gone.
    void selectionAndControls() {
        CbtExam published;
        published.id = 3;
        published.status = u"published"_s;
        CbtExam draft;
        draft.id = 5;
        const QList<CbtExam> exams = {published, draft};
        // Three cases on one list: id 5 is found, id 9 is not there and gives the first exam, 3,
        // and no id at all gives the first one too. An empty list has nothing to fall back to.
        QCOMPARE(ExamAuthoringController::selectedExam(exams, 5)->id, 5);
        QCOMPARE(ExamAuthoringController::selectedExam(exams, 9)->id, 3);
        QCOMPARE(ExamAuthoringController::selectedExam(exams, std::nullopt)->id, 3);
        QVERIFY(!ExamAuthoringController::selectedExam({}, 3));

        AuthoringRig r;
        r.backend().on("GET", kTemplatePath, heldTemplate());
        // The task is kept in a variable and not waited for, so the download stays unfinished
        // while the upload below runs from start to end.
        QCoro::Task<> downloading = r.controller->downloadTemplate();
        QTRY_VERIFY(r.state().downloadingTemplate);
        r.controller->setPracticeSubject(u"Basic Science"_s);
        r.controller->setPracticeClass(u"JS1"_s);
        r.pickable(u"set.docx"_s);
        r.backend().on("POST", kPracticePath, FakeReply::ok());
        QCoro::waitFor(r.controller->uploadPractice({u"60"_s, {}, {}}, kCurrent));
        // The finished upload must not lower the download's flag. With a flag shared between the
        // actions, this is where the test would fail.
        QVERIFY(r.state().downloadingTemplate);
        QCOMPARE(r.state().pageMessage, OptionalText(u"Standalone questions uploaded."_s));
        // The release is only of use once the request has arrived and is being held, so the test
        // waits for that first; released too early, the download could wait forever.
        QTRY_COMPARE(r.backend().heldCount(), 1);
        r.backend().releaseHeld();
        // A QCoro task can be moved but not copied, hence the move. Waiting for it here also ends
        // the download before the rig it works on is destroyed.
        QCoro::waitFor(std::move(downloading));
        QVERIFY(!r.state().downloadingTemplate);
    }
};

// Supplies main with an application object, which the coroutine waits and the QTRY checks need for
// their event loop. The moc file is included after it because the test class is declared in this
// source file.
QTEST_MAIN(TstExamAuthoring)
#include "tst_exam_authoring.moc"
