// The report-card workspace over the fake backend through the real client: the teacher's form (what enables its
// buttons, the preview and the submission), the head's review and approval, the signature upload, the gate and
// the tabs that keep their state.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/report_card/report_card_teacher_controller.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/report_card/report_card_home_screen.h"
#include "shells/staff/screens/report_card/report_card_pieces.h"
#include "shells/staff/screens/report_card/report_card_principal_screen.h"
#include "shells/staff/screens/report_card/report_card_teacher_screen.h"
#include "shells/staff/widgets/pull_refresh_error.h"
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

// The session built below and the rig's token storage both use this token, so the stored login and
// the session handed to the container agree.
const QString kReportCardToken = u"h.eyJ1c2VyX2lkIjo3fQ.s"_s;
// These bytes stand for a PDF wherever one is needed: the preview endpoint returns them as they
// are, and the approval rows send them in Base64. Tests compare them byte for byte, so nothing on
// the way may re-encode them.
const QByteArray kPdf = "%PDF-1.4\n% report card\n";

// The defaults describe a teacher: staff id 7 is the one that the rig's /attendance/my-classes
// reply ties to JS1. Pass std::nullopt for an account without a staff record, which changes what
// the form sends and what it refuses.
AuthSession reportCardSession(QStringList permissions = {u"report_card.stage1"_s, u"result.edit"_s},
                              std::optional<qint64> staffId = 7, QString shell = u"staff"_s) {
    AuthSession session = makeSession(shell, std::move(permissions), false, staffId, kReportCardToken);
    // The blanks around the name matter: the screens must show "Musa Bello", so a test that reads
    // a name field also checks the trimming.
    session.name = u"  Musa Bello "_s;
    return session;
}

// Chooses an item as a user would. The activated signal is emitted by hand rather than left to
// setCurrentIndex, and the list must already be filled, so callers wait for it first. A failed
// QVERIFY2 leaves only this helper: the test is marked as failed, but its caller runs on.
void chooseItem(DropDown* dropDown, const QString& text) {
    const int index = int(dropDown->items().indexOf(text));
    QVERIFY2(index >= 0, qPrintable(text));
    dropDown->setCurrentIndex(index);
    Q_EMIT dropDown->activated(index, text);
}

// Splices the text into the envelope without any escaping, so it must be a complete JSON value.
// With kContext the reply becomes {"success":true,"data":{"number_in_class":30,...}}.
FakeReply contextReply(const char* data) {
    return FakeReply::json(QByteArray(R"({"success":true,"data":)") + data + "}");
}

const char* kContext = R"({"number_in_class":30,"times_present":17,"times_school_opened":19})";

// The teacher's page by what it shows.
template <typename T>
T* named(QWidget* form, const QString& name) {
    // Finds a child by both type and object name, at any depth, and gives null when there is none.
    // The helpers below depend on the screen's object names, and most callers use the result
    // without a check, so renaming a widget breaks the tests here.
    return form->findChild<T*>(name);
}
// The pager tells which state the page is in; tests wait for Content before they touch the
// pickers, because the class list arrives only after a request.
AsyncPager::Page pageOf(QWidget* form) {
    return named<AsyncPager>(form, u"teacherPages"_s)->page();
}
// Each page that takes the place of the form keeps its text in a different widget. In the other
// states the result is an empty string, so wait for Failure or Empty before comparing.
QString pageMessage(QWidget* form) {
    switch (pageOf(form)) {
        case AsyncPager::Page::Failure:
            // Looked up by type alone, so this takes the first PullRefreshError below the form.
            return form->findChild<PullRefreshError*>()->title();
        case AsyncPager::Page::Empty:
            return named<QLabel>(form, u"noSession"_s)->text();
        default:
            return {};
    }
}
DropDown* classPicker(QWidget* form) {
    return named<DropDown>(form, u"classPicker"_s);
}
DropDown* studentPicker(QWidget* form) {
    return named<DropDown>(form, u"studentPicker"_s);
}
StaffButton* loadButton(QWidget* form) {
    return named<StaffButton>(form, u"loadStudentButton"_s);
}
TextField* teacherNameField(QWidget* form) {
    return named<TextField>(form, u"teacherNameField"_s);
}
TextArea* commentField(QWidget* form) {
    return named<TextArea>(form, u"commentField"_s);
}
CommentCounter* counter(QWidget* form) {
    return named<CommentCounter>(form, u"commentCounter"_s);
}
StaffButton* previewButton(QWidget* form) {
    return named<StaffButton>(form, u"previewButton"_s);
}
StaffButton* submitButton(QWidget* form) {
    return named<StaffButton>(form, u"submitButton"_s);
}
StaffButton* downloadPreviewButton(QWidget* form) {
    return named<StaffButton>(form, u"downloadPreviewButton"_s);
}
SignatureSection* signatureSection(QWidget* form) {
    return named<SignatureSection>(form, u"teacherSignature"_s);
}
// The banner in view: above the form while no student is loaded, else inside the form.
Banner* banner(QWidget* form, const QString& name) {
    const QList<Banner*> both = form->findChildren<Banner*>(name);
    // Both banners share one object name, so the position in the child list tells them apart: 0 is
    // the one above the form, 1 the one inside it. The submit button is visible only with the
    // form, which makes it the switch. The same call can therefore give another banner after a
    // submission than before it.
    return both.value(submitButton(form)->isVisibleTo(form) ? 1 : 0);
}
Banner* errorBanner(QWidget* form) {
    return banner(form, u"errorBanner"_s);
}
Banner* infoBanner(QWidget* form) {
    return banner(form, u"infoBanner"_s);
}

// Everything a test needs around a screen: a fake backend with a good reply for the usual
// requests, a signed-in session, and fakes for the file dialog, the opener and the folders. A test
// builds the rig, replaces the replies it wants to differ, shows a screen, and then checks the
// widgets, the teacher state and the recorded requests.
struct ReportCardRig {
    SessionHold hold;
    QTemporaryDir dir;
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    // Declared last because its overrides use the members above. Members are destroyed in reverse
    // order, so the container goes first, while the hold it points to and the temporary folder
    // still exist.
    AuthScreenFixture f;

    // The order counts: stored login and replies come first, then the session, then the waits that
    // start requests. A reply registered later by a test for the same method and path replaces the
    // default, but it must be in place before the screen asks for it.
    explicit ReportCardRig(AuthSession session = reportCardSession(), const char* session_ = "2025/2026")
        : f({sessionFromTest(&hold), fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        f.storage->setEntry(TokenStore::kToken, kReportCardToken);
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        // The time comes from the fixture's clock and not from the system, so by that clock the
        // stored login has just been active.
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        // The session name is put between JSON quotes as it stands, so it must not hold characters
        // that need escaping.
        backend().on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(QByteArray(R"({"success":true,"settings":{"current_session":")") + session_ +
                                     R"(","current_term":"First Term"}})"));
        backend().on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
        backend().on("GET", u"/attendance/my-classes"_s,
                     FakeReply::json(R"({"status":"success","class_teachers":[{"class_name":"JS1","staff_id":7}]})"));
        // Kemi's id 57 comes back in request bodies and in file names such as
        // preview_57_First_Term.pdf. The second student has no admission number, so the roster
        // must load without it.
        backend().on("GET", u"/attendance/students"_s,
                     FakeReply::json(R"({"success":true,"students":[{"id":57,"name":"Kemi Bello",)"
                                     R"("admission_number":"ZA/057"},{"id":58,"name":"Tobi Ade"}]})"));
        // English has no "ca2", so the form has to cope with a missing mark.
        backend().on("GET", u"/results/student/*"_s,
                     FakeReply::json(R"({"success":true,"results":[{"subject":"Mathematics","ca1":8,"ca2":7,)"
                                     R"("exam":52},{"subject":"English","ca1":6,"exam":40}]})"));
        backend().on("GET", u"/results/report-card/context/*"_s, contextReply(kContext));
        backend().on("GET", u"/results/signatures/*"_s, FakeReply::json(R"({"success":true,"has_signature":false})"));
        backend().on("POST", u"/results/report-card/preview"_s, FakeReply::bytes(kPdf, "application/pdf"));
        backend().on("POST", u"/results/report-card/submit"_s, FakeReply::json(R"({"success":true,"draft_id":3})"));
        // Draft 9 leads to the detail reply below. The same submission time is shown as 05/03/2024
        // on the list tile and as 2024-03-05 in the review.
        backend().on("GET", u"/results/report-card/pending"_s,
                     FakeReply::json(R"({"success":true,"data":[{"id":9,"student_id":57,"student_name":"Kemi Bello",)"
                                     R"("class_name":"JS1","term":"First Term","session":"2025/2026",)"
                                     R"("teacher_name":"Musa Bello","submitted_at":"2024-03-05T10:00:00"}]})"));
        // The review test reads its expected texts from this draft: the ratings 4 and 5 add up to
        // the 9 in "total_skills", out of 2 × 5 = 10, and Mathematics has no "ca2", which must
        // appear as a dash.
        backend().on("GET", u"/results/report-card/draft/9"_s,
                     FakeReply::json(R"({"success":true,"data":{"id":9,"student_id":57,"student_name":"Kemi Bello",)"
                                     R"("class_name":"JS1","admission_number":"ZA/057","term":"First Term",)"
                                     R"("session":"2025/2026","times_school_opened":19,"attendance_percent":89.5,)"
                                     R"("skills_ratings":{"Punctuality":4,"Neatness":5},"total_skills":9,)"
                                     R"("teacher_comment":"A careful worker.","teacher_name":"Musa Bello",)"
                                     R"("number_in_class":30,"submitted_at":"2024-03-05T10:00:00",)"
                                     R"("academic_results":[{"subject":"Mathematics","ca1":8,"exam":52}],)"
                                     R"("average_score":71.5}})"));
        setTestSession(*f.container, std::move(session));
        // Runs the event loop until the session is ready, so a screen shown afterwards starts out
        // signed in.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // The class profiles wait for the term; loading it first keeps them to one request each.
        settle(currentTermSessionProvider);
        f.window.resize(760, 1000);
    }
    ~ReportCardRig() {
        // Requests still waiting for a connection when the client goes would never complete.
        settle(assessmentProfileProvider(u"JS1"_s));
        settle(classRosterProvider(u"JS1"_s));
        hold.open();
    }

    template <typename P>
    void settle(const P& provider) {
        // Reading a provider that nobody has used would create it and start its request, the very
        // thing this is meant to wind down. Providers not yet in use are therefore left alone.
        if (!f.container->exists(provider)) {
            return;
        }
        // Only completion matters here, not the outcome: tests make some requests fail on purpose,
        // and an exception leaving the destructor would end the whole run.
        try {
            QCoro::waitFor(f.container->readFuture(provider));
        } catch (const std::exception&) {
        }
    }

    template <typename Screen>
    Screen* show() {
        return f.show<Screen>();
    }
    ProviderContainer& container() { return *f.container; }
    // What the teacher's page holds.
    ReportCardTeacherState teacher() { return f.container->read(reportCardTeacherControllerProvider); }
    FakeBackend& backend() { return f.backend; }

    // The QFile closes when the function returns, so the content is on disk before a caller uses
    // the path. The file lives as long as the rig, whose temporary folder removes it.
    QString makeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

// The teacher's form with Kemi Bello of JS1 loaded.
ReportCardTeacherScreen* loadedForm(ReportCardRig& rig) {
    // The steps depend on each other: the class list allows a choice of class, the class brings
    // its roster, and the student can then be loaded. Each wait ends after five seconds at the
    // latest. A null result means that a step did not arrive, so callers check it with QVERIFY.
    auto* form = rig.show<ReportCardTeacherScreen>();
    // QTRY_VERIFY cannot be used here, because on failure it returns without a value and this
    // function must return a pointer.
    if (!QTest::qWaitFor([form] { return pageOf(form) == AsyncPager::Page::Content; }, 5000)) {
        return nullptr;
    }
    chooseItem(classPicker(form), u"JS1"_s);
    // Visible and filled are both required: the picker exists from the start, but has no students
    // until the roster of the chosen class is there.
    if (!QTest::qWaitFor(
            [form] { return studentPicker(form)->isVisibleTo(form) && !studentPicker(form)->items().isEmpty(); },
            5000)) {
        return nullptr;
    }
    chooseItem(studentPicker(form), u"Kemi Bello"_s);
    loadButton(form)->click();
    // The state is read afresh at each poll, since teacher() returns a copy that does not change
    // later.
    if (!QTest::qWaitFor([&rig] { return rig.teacher().loaded.has_value(); }, 5000)) {
        return nullptr;
    }
    return form;
}

}  // namespace

// Tests build their own rig, so requests, stored values and form state do not carry over from one
// to the next. A slot ending in _data supplies the rows for the slot of the same name, which Qt
// Test runs once per row.
class TstReportCardScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends the standard folders to test locations for the whole run, so the tests do not write
    // among the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- Teacher's form ---

    void teacherPreviewsAndSubmits() {
        ReportCardRig rig;
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        QCOMPARE(teacherNameField(form)->text(), u"Musa Bello"_s);
        // The student is loaded and the class figures are good, so the empty comment is all that
        // keeps both buttons off.
        QVERIFY(!submitButton(form)->isEnabled());
        QVERIFY(!previewButton(form)->isEnabled());
        QCOMPARE(rig.teacher().attendance(), 89.5);
        QVERIFY(!form->findChildren<QSlider*>().isEmpty());

        // The blanks at the ends must not reach the server: the submitted body is compared with
        // the trimmed text further down.
        commentField(form)->setText(u"  A careful worker. "_s);
        QVERIFY(submitButton(form)->isEnabled());
        QVERIFY(previewButton(form)->isEnabled());
        // A rating of 5 differs from the 3 that skills return to, so it proves both that the
        // choice is sent and that the form is reset afterwards.
        form->rate(u"Neatness"_s, 5);
        form->chooseNextTerm(QDate(2026, 4, 27));
        saveScreenshot(&rig.f.window, u"report_card_teacher_form"_s);

        previewButton(form)->click();
        QTRY_VERIFY(rig.teacher().preview.has_value());
        QCOMPARE(*rig.teacher().preview, kPdf);
        // The name is made of the student's id and the term, with the blank in "First Term" turned
        // into an underscore.
        QCOMPARE(rig.teacher().previewName, u"preview_57_First_Term.pdf"_s);
        QCOMPARE(infoBanner(form)->text(), u"Preview generated. Tap \"Download preview\" to save it."_s);
        // Kept for comparison with the submission. Both requests must describe the same report
        // card, so the form may not be edited between the two clicks.
        const Json previewBody = bodyOf(rig.backend().requests("POST", u"/results/report-card/preview"_s).at(0));
        QVERIFY(downloadPreviewButton(form)->isVisibleTo(form));
        downloadPreviewButton(form)->click();
        QTRY_COMPARE(rig.opener->opened.size(), 1);
        // Only the end of the path is fixed, as the folder differs from run to run.
        QVERIFY(rig.opener->opened[0].endsWith(u"/preview_57_First_Term.pdf"_s));

        submitButton(form)->click();
        // A successful submission unloads the student, while a failed one keeps it, so this wait
        // also tells that the server accepted the report card.
        QTRY_VERIFY(!rig.teacher().loaded.has_value());
        const QList<RecordedRequest> sent = rig.backend().requests("POST", u"/results/report-card/submit"_s);
        QCOMPARE(sent.size(), 1);
        const Json body = bodyOf(sent[0]);
        QCOMPARE(body, previewBody);
        QCOMPARE(body["student_id"], 57);
        QCOMPARE(body["attendance_percent"], 89.5);
        QCOMPARE(body["teacher_comment"], "A careful worker.");
        QCOMPARE(body["teacher_name"], "Musa Bello");
        // The teacher's id travels as text, whereas student_id above is a number.
        QCOMPARE(body["teacher_id"], "7");
        QCOMPARE(body["number_in_class"], 30);
        QCOMPARE(body["next_term_begins"], "2026-04-27");
        QCOMPARE(body["skills_ratings"]["Neatness"], 5);
        // Compared as text, because as numbers 0 and 0.0 would be equal and the test could not
        // tell which of them was sent.
        QCOMPARE(body["highest_in_class"].dump(), "0.0");

        // With the student unloaded, the helper now picks the banner above the form, so the
        // message must have been put there to be seen.
        QCOMPARE(infoBanner(form)->text(),
                 u"Report card submitted for Kemi Bello. The head of the school will review it."_s);
        QVERIFY(infoBanner(form)->isVisibleTo(form));
        // The class stays chosen while the student is cleared, so the teacher can go on with the
        // next one in the same class.
        QCOMPARE(rig.teacher().className, u"JS1"_s);
        QVERIFY(!rig.teacher().student);
        QCOMPARE(commentField(form)->text(), QString());
        // The loop's reference to the ratings keeps the temporary state alive until the loop ends.
        // Neatness, set to 5 earlier, must be back at 3 as well.
        for (const auto& [skill, rating] : rig.teacher().ratings) {
            QCOMPARE(rating, 3);
        }
        QVERIFY(rig.teacher().preview.has_value());  // the last preview stays
        saveScreenshot(&rig.f.window, u"report_card_teacher_submitted"_s);
    }

    // Both buttons follow one rule: the comment holds more than blanks, the class has at least one
    // student, and the school opened at least once. The first row meets all of it and the others
    // break a part, so a change to the rule needs a row here.
    void teacherButtonsFollowTheContext_data() {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ready") << QByteArray(kContext) << u"Good"_s << true;
        QTest::newRow("comment of blanks") << QByteArray(kContext) << u"   "_s << false;
        QTest::newRow("school never opened")
            << QByteArray(R"({"number_in_class":30,"times_present":0,"times_school_opened":0})") << u"Good"_s << false;
        QTest::newRow("nobody in class") << QByteArray(
                                                R"({"number_in_class":0,"times_present":17,"times_school_opened":19})")
                                         << u"Good"_s << false;
        // A count written as 30.0 is not taken as a whole number and is read as 0. This row
        // therefore ends like the two before it: 30 students become none, and 19 openings become
        // none.
        QTest::newRow("decimal numbers count 0")
            << QByteArray(R"({"number_in_class":30.0,"times_present":17,"times_school_opened":19.0})") << u"Good"_s
            << false;
    }
    void teacherButtonsFollowTheContext() {
        QFETCH(QByteArray, context);
        QFETCH(QString, comment);
        ReportCardRig rig;
        // Replaces the rig's default before the student is loaded, since the context is requested
        // at that moment.
        rig.backend().on("GET", u"/results/report-card/context/*"_s, contextReply(context.constData()));
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        commentField(form)->setText(comment);
        QTEST(submitButton(form)->isEnabled(), "enabled");
        QTEST(previewButton(form)->isEnabled(), "enabled");
    }

    void commentStopsAt200() {
        ReportCardRig rig;
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        // Exactly 200 characters are still allowed, so the buttons stay on and the counter shows
        // nothing left.
        commentField(form)->setText(QString(200, u'x'));
        QVERIFY(submitButton(form)->isEnabled());
        QCOMPARE(counter(form)->text(), u"200/200 (0 left)"_s);
        commentField(form)->editor()->setFocus();
        // This is character 201. It goes through the editor as typing does, a different path from
        // setText, and must be dropped without disturbing the 200 already there.
        QTest::keyClicks(commentField(form)->editor(), u"y"_s);
        QCOMPARE(commentField(form)->text().size(), 200);
    }

    // The first three rows fail while the student loads, the last two after a button is pressed.
    // The rows also fix which text wins: the server's detail for the context and the submission,
    // the status when the results bring no detail, and a fixed sentence for the preview even
    // though its reply carries "boom".
    void teacherFailuresAreShown_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("results refused") << u"/results/student/*"_s << FakeReply::json(500, R"({"success":false})")
                                         << u"Request rejected (status 500)."_s;
        QTest::newRow("context refused with detail")
            << u"/results/report-card/context/*"_s << FakeReply::json(R"({"status":"success","detail":"No term"})")
            << u"No term"_s;
        QTest::newRow("context without data")
            << u"/results/report-card/context/*"_s << FakeReply::json(R"({"success":true})")
            << u"Could not work out attendance and class size for this student."_s;
        QTest::newRow("submission refused")
            << u"/results/report-card/submit"_s << FakeReply::json(400, R"({"success":false,"detail":"Term closed"})")
            << u"Term closed"_s;
        QTest::newRow("preview refused") << u"/results/report-card/preview"_s
                                         << FakeReply::json(500, R"({"detail":"boom"})")
                                         << u"Could not generate the preview."_s;
    }
    void teacherFailuresAreShown() {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        ReportCardRig rig;
        // The backend matches method and path together, so an override under the wrong method
        // would leave the good default in place and the failure would never happen.
        const bool posted = path.endsWith(u"submit"_s) || path.endsWith(u"preview"_s);
        rig.backend().on(posted ? "POST" : "GET", path, reply);
        // loadedForm is no help here: it waits for a loaded student, which the first three rows
        // never get.
        auto* form = rig.show<ReportCardTeacherScreen>();
        QTRY_COMPARE(pageOf(form), AsyncPager::Page::Content);
        chooseItem(classPicker(form), u"JS1"_s);
        QTRY_VERIFY(!studentPicker(form)->items().isEmpty());
        chooseItem(studentPicker(form), u"Kemi Bello"_s);
        loadButton(form)->click();
        if (posted) {
            QTRY_VERIFY(rig.teacher().loaded.has_value());
            commentField(form)->setText(u"Good"_s);
            (path.endsWith(u"submit"_s) ? submitButton(form) : previewButton(form))->click();
            QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));
            // A refused submission or preview keeps the student and the comment, so the teacher
            // can try again without typing anything twice.
            QVERIFY(rig.teacher().loaded.has_value());
            QCOMPARE(commentField(form)->text(), u"Good"_s);
        } else {
            QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));
            QVERIFY(!rig.teacher().loaded.has_value());
        }
        QCOMPARE(errorBanner(form)->text(), message);
    }

    void teacherPageStates_data() {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("classes");
        QTest::addColumn<QString>("message");
        QTest::newRow("session not set") << QByteArray("") << QByteArray(R"(["JS1"])")
                                         << u"The current session has not been set. Contact the school office."_s;
        // The rig's /attendance/my-classes reply still names JS1 for this teacher, so the row
        // shows that an empty class list alone is enough for the message.
        QTest::newRow("no class") << QByteArray("2025/2026") << QByteArray("[]")
                                  << u"You have not been assigned to any class. Contact the school office."_s;
    }
    void teacherPageStates() {
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, classes);
        ReportCardRig rig(reportCardSession(), session.constData());
        rig.backend().on("GET", u"/attendance/classes"_s,
                         FakeReply::json(QByteArray(R"({"success":true,"classes":)") + classes + "}"));
        auto* form = rig.show<ReportCardTeacherScreen>();
        // Either page may carry the message, so the wait accepts both and pageMessage reads the
        // one in view.
        QTRY_VERIFY(pageOf(form) == AsyncPager::Page::Empty || pageOf(form) == AsyncPager::Page::Failure);
        QTEST(pageMessage(form), "message");
    }

    void teacherUploadsSignature() {
        ReportCardRig rig;
        // The 7 in the path is the staff id of the signed-in session.
        rig.backend().on("POST", u"/results/signatures/teacher/7"_s, FakeReply::json(R"({"success":true})"));
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        // 2048 bytes make exactly the "2 KB" expected on the label and give a plain size to check
        // in the upload.
        const QString path = rig.makeFile(u"sign.png"_s, QByteArray(2048, 'p'));
        // The answer has to be set before the click, as the fake dialog has no user to wait for.
        rig.dialog->answerWith({FakeFileDialog::fileAt(path)});
        signatureSection(form)->chooseButton()->click();
        QTRY_VERIFY(signatureSection(form)->uploadButton()->isVisibleTo(form));
        QCOMPARE(rig.dialog->requests.at(0).extensions, (QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s}));
        QCOMPARE(signatureSection(form)->pickedLabel()->text(), u"sign.png  (2 KB)"_s);
        // Changed before the upload button is pressed, so a check made after the upload finds the
        // signature on file.
        rig.backend().on("GET", u"/results/signatures/*"_s,
                         FakeReply::json(R"({"success":true,"has_signature":true})"));
        signatureSection(form)->uploadButton()->click();
        QTRY_VERIFY(signatureSection(form)->onFileNote()->isVisibleTo(form));
        const RecordedRequest sent = rig.backend().requests("POST", u"/results/signatures/teacher/7"_s).at(0);
        QCOMPARE(sent.part("file")->filename, QByteArray("sign.png"));
        QCOMPARE(sent.part("file")->content.size(), 2048);
        QCOMPARE(infoBanner(form)->text(), u"Signature uploaded."_s);
        QCOMPARE(signatureSection(form)->chooseButton()->text(), u"Replace signature"_s);

        // A picker that cannot open is reported beside the signature and not in the form's banner,
        // which belongs to requests.
        rig.dialog->answerWithError(u"no display"_s);
        signatureSection(form)->chooseButton()->click();
        QTRY_COMPARE(signatureSection(form)->errorLabel()->text(), u"Could not open the file picker."_s);
    }

    // The picked signature cleared by keyboard: its box and "Upload signature" go, and the focus goes to the choose
    // button shown in their place, not on to the next part of the form.
    void clearedSignatureLeavesTheFocusOnChoose() {
        ReportCardRig rig;
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        // QApplication::focusWidget gives null while no window of the application is active, so
        // the focus check needs an active window first.
        form->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form->window()));
        rig.dialog->answerWith({FakeFileDialog::fileAt(rig.makeFile(u"s.png"_s, "png"))});
        SignatureSection* section = signatureSection(form);
        section->chooseButton()->click();
        QTRY_VERIFY(section->uploadButton()->isVisibleTo(form));
        section->clearButton()->setFocus(Qt::TabFocusReason);
        // The key goes to the window and not straight to the button, so Qt delivers it to whatever
        // holds the focus, as with a real keyboard.
        QTest::keyClick(form->window()->windowHandle(), Qt::Key_Return);
        // Checked without a wait: clearing is local work and has finished when the key press
        // returns.
        QVERIFY(section->uploadButton()->isHidden());
        QCOMPARE(QApplication::focusWidget(), section->chooseButton());
    }

    void noStaffIdSendsZeroAndUploadsNothing() {
        // Without a staff id the signature upload is refused but a report card can still be
        // submitted. Approval by the head is stricter and needs the id, as approvalWithoutStaffId
        // shows.
        ReportCardRig rig(reportCardSession({u"report_card.stage1"_s, u"result.edit"_s}, std::nullopt));
        ReportCardTeacherScreen* form = loadedForm(rig);
        QVERIFY(form);
        rig.dialog->answerWith({FakeFileDialog::fileAt(rig.makeFile(u"s.png"_s, "png"))});
        signatureSection(form)->chooseButton()->click();
        QTRY_VERIFY(signatureSection(form)->uploadButton()->isVisibleTo(form));
        signatureSection(form)->uploadButton()->click();
        QTRY_COMPARE(signatureSection(form)->errorLabel()->text(), u"Your account is not linked to a staff record."_s);
        // Looks through all requests because the id that a wrong upload would put in the path is
        // not known.
        for (const RecordedRequest& request : rig.backend().requests()) {
            QVERIFY(!(request.method == "POST" && request.path.startsWith(u"/results/signatures/"_s)));
        }
        commentField(form)->setText(u"Good"_s);
        // A name of blanks counts as no name, so the body falls back to "Teacher", just as the
        // missing staff id becomes "0".
        teacherNameField(form)->setText(u"   "_s);
        submitButton(form)->click();
        QTRY_COMPARE(rig.backend().requests("POST", u"/results/report-card/submit"_s).size(), 1);
        const Json body = bodyOf(rig.backend().requests("POST", u"/results/report-card/submit"_s).at(0));
        QCOMPARE(body["teacher_id"], "0");
        QCOMPARE(body["teacher_name"], "Teacher");
    }

    // --- Principal's review ---

    void approvalPath_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("fileName");  // empty: no PDF held
        const QString pdf = QString::fromLatin1(kPdf.toBase64());
        const QString withPdf = u"Report card approved. Tap \"Download final report card\" below to save it."_s;
        const QString withoutPdf =
            u"Report card approved, but the server did not return the PDF. The parent can "
            u"still download it from their app."_s;
        // The reply would approve the report card if it were asked for, so the error in this row
        // can only come from the check made before sending.
        QTest::newRow("blank comment") << u"  "_s << FakeReply::json(R"({"success":true})") << false
                                       << u"Enter your comment before approving."_s << QString() << QString();
        QTest::newRow("with PDF") << u"Well done"_s
                                  << FakeReply::json(
                                         QByteArray(R"({"success":true,"file_name":"kemi.pdf","file_data":")") +
                                         pdf.toLatin1() + "\"}")
                                  << true << QString() << withPdf << u"kemi.pdf"_s;
        // Without a name from the server, the file is named after the draft's student: id 57 gives
        // report_card_57.pdf.
        QTest::newRow("PDF without a name")
            << u"Well done"_s
            << FakeReply::json(QByteArray(R"({"success":true,"file_data":")") + pdf.toLatin1() + "\"}") << true
            << QString() << withPdf << u"report_card_57.pdf"_s;
        QTest::newRow("no PDF") << u"Well done"_s << FakeReply::json(R"({"success":true})") << true << QString()
                                << withoutPdf << QString();
        // The approval itself has succeeded, so data that cannot be decoded is treated like a
        // missing PDF and not as an error.
        QTest::newRow("not Base64") << u"Well done"_s
                                    << FakeReply::json(R"({"success":true,"file_data":"%PDF not base64"})") << true
                                    << QString() << withoutPdf << QString();
        QTest::newRow("refused") << u"Well done"_s
                                 << FakeReply::json(R"({"success":false,"message":"Already approved."})") << true
                                 << u"Already approved."_s << QString() << QString();
        // Only the "success" flag counts as approval here; a "status" of success without it is an
        // error.
        QTest::newRow("status success without the flag")
            << u"Well done"_s << FakeReply::json(R"({"status":"success"})") << true
            << u"Could not approve the report card."_s << QString() << QString();
    }
    void approvalPath() {
        QFETCH(QString, comment);
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        QFETCH(QString, success);
        QFETCH(QString, fileName);
        // Staff id 4 is the reviewer's and must come back as principal_id "4" in the request body.
        ReportCardRig rig(reportCardSession({u"report_card.stage2"_s}, 4));
        rig.backend().on("POST", u"/results/report-card/approve"_s, reply);
        auto* review = rig.show<ReportCardPrincipalScreen>();
        QTRY_COMPARE(review->pendingTiles().size(), 1);
        QCOMPARE(review->pendingTiles()[0]->caption(), u"Submitted by Musa Bello · 05/03/2024"_s);
        Q_EMIT review->pendingTiles()[0]->clicked();
        QTRY_VERIFY(review->openDraft().has_value());
        QCOMPARE(review->teacherNameField()->text(), u"Musa Bello"_s);
        // The reviewer's name is filled in from the session. It equals the teacher's only because
        // the test data uses one name for both.
        QCOMPARE(review->nameField()->text(), u"Musa Bello"_s);
        review->commentField()->setText(comment);
        review->approveButton()->click();
        QFETCH(bool, sent);
        if (sent) {
            QTRY_COMPARE(rig.backend().requests("POST", u"/results/report-card/approve"_s).size(), 1);
            // The button is enabled again when the reply has been handled; before that, the
            // messages checked below may not be set yet.
            QTRY_VERIFY(review->approveButton()->isEnabled());
            const Json body = bodyOf(rig.backend().requests("POST", u"/results/report-card/approve"_s).at(0));
            // Comparing the text of the body also fixes the order of the keys and the types:
            // draft_id is a number, principal_id a string.
            QCOMPARE(QByteArray::fromStdString(body.dump()),
                     QByteArray(R"({"draft_id":9,"principal_comment":"Well done","principal_name":"Musa Bello",)"
                                R"("principal_id":"4","teacher_name":"Musa Bello","principal_title":"Principal"})"));
        } else {
            // A request that must not happen cannot be waited for, so a short pause gives a stray
            // one time to show up before the count.
            QTest::qWait(50);
            QCOMPARE(rig.backend().requests("POST", u"/results/report-card/approve"_s).size(), 0);
        }
        QCOMPARE(review->error().value_or(QString()), error);
        QCOMPARE(review->successMessage().value_or(QString()), success);
        // The draft stays open after success as well as after failure, because the download button
        // and the messages are shown with it.
        QVERIFY(review->openDraft().has_value());
        QCOMPARE(review->downloadButton()->isVisibleTo(review), !fileName.isEmpty());
        if (!fileName.isEmpty()) {
            // The held PDF must equal the original bytes, which proves that the Base64 text was
            // decoded.
            QCOMPARE(*review->finalPdf(), kPdf);
            review->downloadButton()->click();
            QTRY_COMPARE(rig.opener->opened.size(), 1);
            QVERIFY(rig.opener->opened[0].endsWith(u'/' + fileName));
            saveScreenshot(&rig.f.window, u"report_card_approved"_s);
        }
        if (!error.isEmpty()) {
            QCOMPARE(review->commentField()->text(), comment);
        }
    }

    // "Approve" pressed by keyboard without a comment: the focus goes to the comment, and nothing is sent.
    void approvalWithoutACommentTakesTheFocusThere() {
        ReportCardRig rig(reportCardSession({u"report_card.stage2"_s}, 4));
        auto* review = rig.show<ReportCardPrincipalScreen>();
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_COMPARE(review->pendingTiles().size(), 1);
        Q_EMIT review->pendingTiles()[0]->clicked();
        QTRY_VERIFY(review->openDraft().has_value());
        review->commentField()->setText(u"  "_s);
        // Going through the keyboard matters because the button must hold the focus before the
        // refusal can move it to the comment.
        pressWithKeyboard(review->approveButton());
        QCOMPARE(review->error().value_or(QString()), u"Enter your comment before approving."_s);
        QTRY_VERIFY(holdsFocus(review->commentField()));
        QCOMPARE(rig.backend().requests("POST", u"/results/report-card/approve"_s).size(), 0);
    }

    void reviewShowsTheDraft() {
        ReportCardRig rig(reportCardSession({u"report_card.stage2"_s}, 4));
        auto* review = rig.show<ReportCardPrincipalScreen>();
        QTRY_COMPARE(review->pendingTiles().size(), 1);
        saveScreenshot(&rig.f.window, u"report_card_pending"_s);
        Q_EMIT review->pendingTiles()[0]->clicked();
        QTRY_VERIFY(review->openDraft().has_value());
        QCOMPARE(review->commentHeading()->text(), u"Principal's comment (required)"_s);
        // The typed text appears in the heading exactly as written, in lower case, while the
        // second position chip still counts as the chosen one.
        review->positionField()->setText(u"head teacher"_s);
        QVERIFY(review->positionChips()[1]->isChecked());
        QVERIFY(!review->positionChips()[0]->isChecked());
        QCOMPARE(review->commentHeading()->text(), u"head teacher's comment (required)"_s);
        review->positionChips()[0]->click();
        QCOMPARE(review->positionField()->text(), u"Principal"_s);
        // An empty position falls back to "Principal", so the heading is never left without a
        // title.
        review->positionField()->setText(QString());
        QCOMPARE(review->commentHeading()->text(), u"Principal's comment (required)"_s);
        QStringList texts;
        // Gathers the texts of all labels at any depth in the card, so the layout may change as
        // long as the words stay the same.
        for (const QLabel* label : review->reviewCard()->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        // The derived texts follow from the draft reply: Punctuality 4 gives four filled stars out
        // of five, and the missing second mark shows a dash instead of a zero that could be
        // mistaken for a score.
        for (const QString& shown :
             {u"Class: JS1  ·  Admission: ZA/057"_s, u"Teacher: Musa Bello · submitted 2024-03-05"_s, u"89.5%"_s,
              u"71.5%"_s, u"★★★★☆"_s, u"Total Skills Score: 9/10"_s, u"A careful worker."_s, u"Exam 52"_s,
              u"CA2 –"_s}) {
            QVERIFY2(texts.contains(shown), qPrintable(shown));
        }
        review->positionField()->setText(u"Principal"_s);
        // One character over the limit, set from code: the field itself cuts it to 200, apart from
        // the typing limit tested on the teacher's form.
        review->commentField()->setText(QString(201, u'x'));
        QCOMPARE(review->commentField()->text().size(), 200);
        review->commentField()->setText(u"Kemi works with care and should read more widely."_s);
        saveScreenshot(&rig.f.window, u"report_card_review"_s);
        review->closeDraft();
        QVERIFY(review->listArea()->isVisibleTo(review));
    }

    // Takes one open screen through its list states in turn. Each new reply is registered before
    // the refresh or retry that fetches it, and the order matters because every step starts from
    // the state the last one left.
    void pendingListStates() {
        ReportCardRig rig(reportCardSession({u"report_card.stage2"_s}, 4));
        rig.backend().on("GET", u"/results/report-card/pending"_s, FakeReply::json(R"({"success":true,"data":[]})"));
        auto* review = rig.show<ReportCardPrincipalScreen>();
        QTRY_VERIFY(review->emptyList()->isVisibleTo(review));
        QCOMPARE(review->emptyList()->title(), u"No report cards are waiting for review."_s);

        // The status alone does not decide which page appears. This 403 has a message of its own
        // and is shown as an ordinary failure; the next one says only "Access denied" and brings
        // up the page for accounts that are not the principal.
        rig.backend().on("GET", u"/results/report-card/pending"_s,
                         FakeReply::json(403, R"({"success":false,"message":"Only the principal can review."})"));
        QCoro::waitFor(review->refresh());
        QTRY_VERIFY(review->listFailure()->isVisibleTo(review));
        QCOMPARE(review->listFailure()->text(), u"Only the principal can review."_s);
        QVERIFY(!review->showsNotPrincipal());

        rig.backend().on("GET", u"/results/report-card/pending"_s,
                         FakeReply::json(403, R"({"success":false,"detail":"Access denied"})"));
        QCoro::waitFor(review->refresh());
        QTRY_VERIFY(review->showsNotPrincipal());
        saveScreenshot(&rig.f.window, u"report_card_not_principal"_s);
        rig.backend().on("GET", u"/results/report-card/pending"_s, FakeReply::json(R"({"success":true,"data":[]})"));
        review->notPrincipalRetry()->click();
        QTRY_VERIFY(!review->showsNotPrincipal());
    }

    void approvalWithoutStaffId() {
        ReportCardRig rig(reportCardSession({u"report_card.stage2"_s}, std::nullopt, u"proprietor"_s));
        auto* review = rig.show<ReportCardPrincipalScreen>();
        QTRY_COMPARE(review->pendingTiles().size(), 1);
        Q_EMIT review->pendingTiles()[0]->clicked();
        QTRY_VERIFY(review->openDraft().has_value());
        review->commentField()->setText(u"Fine"_s);
        review->approveButton()->click();
        // Read straight after the click, since the missing staff id is noticed before anything is
        // sent.
        QCOMPARE(review->error(), u"Your account is not linked to a staff record. Contact admin."_s);
        QVERIFY(!review->signatureSection()->onFileNote()->isVisibleTo(review));
        QCOMPARE(rig.backend().requests("POST", u"/results/report-card/approve"_s).size(), 0);
    }

    // --- Workspace ---

    void gateAndTabs() {
        // This account has no permissions, so the workspace shows a sentence in place of the tabs.
        // The rig stays alive beside the second one until the test ends; they share no session or
        // backend.
        ReportCardRig denied(reportCardSession({}, std::nullopt, u"parent"_s));
        auto* closed = denied.show<ReportCardHomeScreen>();
        QVERIFY(!closed->showsTabs());
        QCOMPARE(closed->unavailableText()->text(), u"Report cards are not available for this account."_s);

        ReportCardRig rig;
        auto* home = rig.show<ReportCardHomeScreen>();
        QVERIFY(home->showsTabs());
        QCOMPARE(home->tabs()->pageLabel(0), u"Submit"_s);
        // The default session holds no stage2 permission and still gets the Review tab, so the
        // tabs are not hidden one by one according to that permission.
        QCOMPARE(home->tabs()->pageLabel(1), u"Review"_s);
        QCOMPARE(home->tabs()->currentIndex(), 0);
        QTRY_COMPARE(pageOf(home->teacherTab()), AsyncPager::Page::Content);
        chooseItem(classPicker(home->teacherTab()), u"JS1"_s);
        // The comment is set with no student loaded: the field exists even while the form around
        // it is hidden.
        commentField(home->teacherTab())->setText(u"Kept"_s);
        saveScreenshot(&rig.f.window, u"report_card_submit_tab"_s);
        home->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(home->principalTab()->pendingTiles().size(), 1);
        saveScreenshot(&rig.f.window, u"report_card_review_tab"_s);
        // Going to the other tab and back must not rebuild the teacher's page, or the unsent
        // comment would be lost. The chosen class is checked in the state, the comment in the
        // widget.
        home->tabs()->setCurrentIndex(0);
        QCOMPARE(commentField(home->teacherTab())->text(), u"Kept"_s);
        QCOMPARE(rig.teacher().className, u"JS1"_s);
    }
};

// Supplies main() with an application object, which widgets need before they are created. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TstReportCardScreens)
#include "tst_report_card_screens.moc"
