// The lesson-plan detail page and "My plans", over the fake backend.

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/elided_label.h"
#include "core/ui/field_frame.h"
#include "core/ui/icon_button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/text_prompt_dialog.h"
#include "core/ui/wide_table.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/teaching/lesson_plan_roles.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_my_plans_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_screen.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/shells/staff/lesson_plans/lesson_plan_rig.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the lesson-plan detail page and the "My plans" list as real widgets over a fake backend,
// checking buttons, texts, layout and the requests sent. DetailRig and MyPlansRig script the
// reply, show the page and return it once loaded. An action such as submit() is started as a
// coroutine, answered through its dialog and only then awaited, since it cannot end before the
// answer. Tests change the scripted plan or count its loads to prove that the page reads it again
// after a write. An outcome shows either as a toast or as a warning that stays over the plan.
const QString kDetailPath = u"/admin/lesson-plans/9"_s;

// A plan of staff 12 (the rig's own) or of someone else, with one extra attachment.
Json detailPlan(const std::string& status, qint64 ownerId) {
    // Ownership is decided by staff_id: tests pass 12 for the signed-in teacher and 30 for someone
    // else. Only the first attachment is marked as the plan document; the second has no such flag,
    // which is why the role tests expect at most one remove button for two files.
    return Json{{"id", 9},
                {"title", "Fractions"},
                {"subject", "Mathematics"},
                {"class_name", "JS 1"},
                {"week", 3},
                {"period", nullptr},
                {"term", "First Term"},
                {"status", status},
                {"staff_id", ownerId},
                {"teacher_name", "Musa Bello"},
                {"start_date", "2025-01-13"},
                {"end_date", "2025-01-17"},
                {"attachments",
                 Json::array({Json{{"filename", "plan.docx"},
                                   {"path", "/p/plan.docx"},
                                   {"size_formatted", "12 KB"},
                                   {"is_source_plan", true}},
                              Json{{"filename", "sheet.pdf"}, {"path", "/p/sheet.pdf"}, {"size_formatted", "3 KB"}}})}};
}

// A single plan travels under "data", while the listings use "plans".
FakeReply detailReply(const Json& plan) {
    return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", plan}}.dump()));
}

// Names are sorted, so expected lists must be alphabetical and say nothing of the layout order. A
// page without an actions block gives an empty list, the same as a block without buttons. The
// files' remove buttons are not included; roles() counts them separately.
QStringList detailButtons(const LessonPlanDetailScreen* page) {
    QStringList names;
    if (QWidget* block = page->content()->findChild<QWidget*>(u"actionsBlock"_s)) {
        for (StaffButton* b : block->findChildren<StaffButton*>()) {
            names.append(b->objectName());
        }
    }
    names.sort();
    return names;
}

// Unlike detailButtons, this keeps the order in which the labels are found, so content() checks
// the sequence of the sections and not only their presence.
QStringList detailSections(const LessonPlanDetailScreen* page) {
    QStringList titles;
    for (QLabel* label : page->content()->findChildren<QLabel*>(u"sectionTitle"_s)) {
        titles.append(label->text());
    }
    return titles;
}

// The lines a multi-line editor shows at its present height.
int shownLines(const QPlainTextEdit* editor) {
    // Integer division drops a partly visible line: a viewport of 70 pixels with a line spacing of
    // 16 counts as 4 lines.
    return editor->viewport()->height() / QFontMetrics(editor->font()).lineSpacing();
}

// The texts of the "REMOVED BY SUPERVISOR" rows: the file name, then its line when it has one.
QStringList removedRows(const LessonPlanDetailScreen* page) {
    // Builds one string per row, such as "copy.pdf | Copied from the internet · Adaeze Okafor".
    QStringList rows;
    for (QWidget* row : page->content()->findChildren<QWidget*>(u"removedRow"_s)) {
        QStringList texts;
        for (ElidedLabel* name : row->findChildren<ElidedLabel*>()) {
            texts.append(name->text());
        }
        for (QLabel* line : row->findChildren<QLabel*>()) {
            // An empty line is skipped, so a file with neither reason nor name reads "gone.pdf"
            // without a trailing separator.
            if (!line->text().isEmpty()) {
                texts.append(line->text());
            }
        }
        rows.append(texts.join(u" | "_s));
    }
    return rows;
}

// The area of a widget in the coordinates of another that holds it.
QRect areaIn(const QWidget* widget, const QWidget* holder) {
    // mapTo needs the holder to be an ancestor of the widget. In the returned QRect, bottom() is
    // the last pixel row inside the area (top + height - 1), which the overlap and clearance
    // checks further down count on.
    return {widget->mapTo(holder, QPoint(0, 0)), widget->size()};
}

// Bound to plan 9: the path, the page's id and the id in detailPlan have to agree.
struct DetailRig {
    PlanRig rig;

    // The reply is registered before the page is made, as the page loads on being shown. A plan
    // that never arrives only prints a warning, because a function with a return value cannot use
    // QVERIFY. The caller owns the page and deletes it at the end of the test.
    LessonPlanDetailScreen* open(const Json& plan, bool review) {
        rig.backend().on("GET", kDetailPath, detailReply(plan));
        auto* page = rig.show(new LessonPlanDetailScreen(rig.container(), 9, review));
        if (!QTest::qWaitFor([page] { return page->plan().has_value(); })) {
            qWarning("the plan did not load");
        }
        return page;
    }

    // Polls until a dialog is open, because an action opens its dialog at a moment the test does
    // not control. Returns null when the wait runs out or the first dialog is of another type, so
    // callers check the result. A TextPromptDialog is found too, being an AlertDialog that callers
    // cast further.
    AlertDialog* dialog() {
        AlertDialog* open = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            const QList<QDialog*> dialogs = ModalOverlay::openDialogs(&rig.window);
            open = dialogs.isEmpty() ? nullptr : qobject_cast<AlertDialog*>(dialogs.first());
            return open != nullptr;
        }));
        return open;
    }

    // Presses the dialog's button with the given label. Call it after the action has started and
    // before awaiting it. The QVERIFY returns from this helper alone, not from the test that
    // called it.
    void answer(const QString& label) {
        AlertDialog* d = dialog();
        QVERIFY(d);
        QTest::mouseClick(d->action(label), Qt::LeftButton);
    }

    // Counts the plan's GET requests. Tests note the number before an action and check that it
    // grew, without fixing how many reloads there are.
    int loads() { return int(rig.backend().requests("GET", kDetailPath).size()); }
};

// Serves the list of teacher 12, the signed-in staff member, so the id in the path must match the
// session's.
struct MyPlansRig {
    PlanRig rig;

    LessonPlansMyPlansScreen* open(const Json& plans, int width) {
        rig.backend().on("GET", u"/admin/lesson-plans/teacher/12"_s,
                         FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"plans", plans}}.dump())));
        // The width is set before the page is shown because it decides the form: 1000 gives the
        // table and 600 the tiles.
        rig.window.resize(width, 700);
        auto* page = rig.show(new LessonPlansMyPlansScreen(rig.container()));
        if (!QTest::qWaitFor([page] { return page->shownState() != u"loading"_s; })) {
            qWarning("the plans did not load");
        }
        return page;
    }
};

// Odd ids get period 3 and even ids none, so one list covers both cases: plan 1 reads "Period 3"
// in its line and plan 2 has no such part.
Json myPlansSummary(int id, const std::string& status, Json feedback = nullptr) {
    return Json{{"id", id},
                {"title", "Plan " + std::to_string(id)},
                {"subject", "Maths"},
                {"class_name", "JS 1"},
                {"week", 2},
                {"period", id % 2 ? Json(3) : Json(nullptr)},
                {"status", status},
                {"feedback", std::move(feedback)},
                {"start_date", "2025-01-13"},
                {"end_date", "2025-01-17"}};
}

// A plan whose texts run long: the layout must wrap or cut them, never overlap them.
Json myPlansLongSummary(int id, const std::string& status) {
    // Only a rejected plan carries feedback here, so tiles of different heights come together in
    // one list.
    Json plan = myPlansSummary(id, status,
                               status == "rejected" ? Json("Add the homework, the board summary and "
                                                           "the key vocabulary before you resubmit.")
                                                    : Json(nullptr));
    plan["title"] = "Adding and subtracting fractions with unlike denominators, week " + std::to_string(id);
    plan["subject"] = "Basic Science and Technology";
    plan["class_name"] = "JSS 2 Gold";
    return plan;
}

}  // namespace

// QtTest calls a slot's _data twin first and then runs the slot once for each row, so a rig built
// in the slot is new for every row.
class TestLessonPlanPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which buttons appear depends on three things together: the status, whether the plan is the
    // user's own, and whether the page was opened to review. Button names are listed
    // alphabetically to match detailButtons.
    void roles_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("review");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("removeButtons");
        QTest::newRow("owner draft") << u"draft"_s << true << false
                                     << QStringList{u"addFilesButton"_s, u"deleteButton"_s, u"replaceButton"_s,
                                                    u"submitButton"_s}
                                     << 1;
        // Ownership wins over the review flag: the owner gets no approve or reject button for
        // their own plan. While it is pending they may add files but not remove any, hence the 0.
        QTest::newRow("owner pending, opened to review")
            << u"pending"_s << true << true << QStringList{u"addFilesButton"_s} << 0;
        // A rejected plan swaps submit for resubmit and offers no button to add files, yet the
        // extra attachment can still be removed.
        QTest::newRow("owner rejected") << u"rejected"_s << true << false
                                        << QStringList{u"deleteButton"_s, u"resubmitButton"_s} << 1;
        QTest::newRow("owner approved") << u"approved"_s << true << false << QStringList{} << 0;
        // The reviewer may also remove the extra attachment, but only while the plan is pending;
        // the two rows below expect no buttons after a decision.
        QTest::newRow("reviewer pending")
            << u"pending"_s << false << true << QStringList{u"approveButton"_s, u"rejectButton"_s} << 1;
        QTest::newRow("reviewer approved") << u"approved"_s << false << true << QStringList{} << 0;
        QTest::newRow("reviewer rejected") << u"rejected"_s << false << true << QStringList{} << 0;
        // Being someone else is not enough to decide on a plan: without the review flag a
        // colleague sees no actions at all.
        QTest::newRow("colleague pending, not reviewing") << u"pending"_s << false << false << QStringList{} << 0;
    }
    void roles() {
        QFETCH(QString, status);
        QFETCH(bool, owner);
        QFETCH(bool, review);
        QFETCH(QStringList, buttons);
        QFETCH(int, removeButtons);
        DetailRig d;
        LessonPlanDetailScreen* page = d.open(detailPlan(status.toStdString(), owner ? 12 : 30), review);
        QCOMPARE(detailButtons(page), buttons);
        QCOMPARE(page->content()->findChildren<Button*>(u"removeFileButton"_s).size(), removeButtons);
        // No user may hold both roles for one plan, whatever the row says about owner and review.
        QVERIFY(!(page->roles().ownerActions && page->roles().reviewerActions));
        // Only two of the rows are kept as pictures, one for each role.
        if (status == u"draft"_s && owner) {
            saveScreenshot(&d.rig.window, u"lesson_plan_detail_owner"_s);
        } else if (status == u"pending"_s && !owner && review) {
            saveScreenshot(&d.rig.window, u"lesson_plan_detail_reviewer"_s);
        }
        delete page;
    }

    // Three layouts are covered. Template fields bring their own sections; a plan with just a
    // document shows no sections even though its plain texts are filled; and with neither, the
    // plain texts appear under a notice that the document is missing.
    void content_data() {
        QTest::addColumn<bool>("templateFields");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("notice");
        QTest::newRow("template fields") << true << true
                                         << QStringList{u"TOPIC"_s, u"TIME"_s, u"LEARNING OBJECTIVES"_s,
                                                        u"LESSON DEVELOPMENT"_s, u"EVALUATION"_s}
                                         << false;
        QTest::newRow("document only") << false << true << QStringList{} << false;
        QTest::newRow("neither") << false << false
                                 << QStringList{u"TOPIC"_s, u"OBJECTIVES"_s, u"LESSON CONTENT"_s, u"ASSESSMENT"_s}
                                 << true;
    }
    void content() {
        QFETCH(bool, templateFields);
        QFETCH(bool, document);
        QFETCH(QStringList, sections);
        QFETCH(bool, notice);
        Json plan = detailPlan("approved", 30);
        // Activities and theme hold only spaces and must count as absent: the "neither" row
        // expects no section for them, while the four filled texts each get one.
        plan.update(Json{{"topic", "Fractions"},
                         {"objectives", "Add fractions"},
                         {"activities", "   "},
                         {"lesson_content", "Halves"},
                         {"assessment", "Quiz"},
                         {"theme", " "}});
        // The first step is the introduction and has no number, so the second is "Step 1". Minutes
        // are trimmed (" 5 " gives "· 5 min") and left out when empty. The empty duration does not
        // keep the TIME section from showing, since the lesson time is set.
        if (templateFields) {
            plan.update(Json{{"lesson_time", "08:00"},
                             {"duration", ""},
                             {"objective_cognitive", "Explain"},
                             {"objective_psychomotor", "Fold"},
                             {"evaluation", "Which is larger?"},
                             {"lesson_steps", Json::array({Json{{"minutes", " 5 "}, {"teacher", "Reviews"}},
                                                           Json{{"minutes", ""}, {"student", "Build"}}})}});
        }
        if (!document) {
            plan["attachments"] = Json::array();
        }
        DetailRig d;
        LessonPlanDetailScreen* page = d.open(plan, false);
        QCOMPARE(detailSections(page), sections);
        QCOMPARE(page->content()->findChild<QWidget*>(u"missingDocumentNotice"_s) != nullptr, notice);
        if (document) {
            // The 12 KB belongs to the attachment marked as the plan document; 3 KB here would
            // mean that the other file was taken.
            QCOMPARE(page->content()->findChild<QLabel*>(u"planDocumentLine"_s)->text(), u"Approved plan · 12 KB"_s);
        }
        if (templateFields) {
            QStringList steps;
            for (QLabel* heading : page->content()->findChildren<QLabel*>(u"stepHeading"_s)) {
                steps.append(heading->text());
            }
            // The extra parentheses are needed: the preprocessor does not treat braces as grouping
            // and would split the macro's argument at the comma.
            QCOMPARE(steps, (QStringList{u"Introduction (linking prior knowledge) · 5 min"_s, u"Step 1"_s}));
        }
        // The detail page writes the year in both dates, unlike the short range of the lists
        // (13/01 – 17/01/2025).
        QCOMPARE(page->content()->findChild<QLabel*>(u"planDates"_s)->text(), u"13/01/2025 – 17/01/2025"_s);
        // The period is null in this plan, so the line goes from the week straight to the term.
        QCOMPARE(page->content()->findChild<QLabel*>(u"planMeta"_s)->text(),
                 u"Mathematics · JS 1 · Week 3 · First Term"_s);
        delete page;
    }

    void submitReloadsThePlan() {
        DetailRig d;
        d.rig.backend().on("POST", u"/admin/lesson-plans/submit/9"_s, FakeReply::ok());
        LessonPlanDetailScreen* page = d.open(detailPlan("draft", 12), false);
        const int before = d.loads();
        QCoro::Task<> submitting = page->submit();
        // Swapped while the confirmation is still open, so the first load saw a draft and any load
        // after the submission sees a pending plan. The status below can change only if the page
        // reads the plan again.
        d.rig.backend().on("GET", kDetailPath, detailReply(detailPlan("pending", 12)));
        d.answer(u"Submit"_s);
        QCoro::waitFor(std::move(submitting));
        QCOMPARE(d.rig.snacks->currentText(), u"Submitted for approval."_s);
        // The reload may end after the submit coroutine has, so the new status is waited for.
        QTRY_COMPARE(page->plan()->summary.status, u"pending"_s);
        QVERIFY(d.loads() > before);
        QCOMPARE(detailButtons(page), QStringList{u"addFilesButton"_s});
        // The buttons are disabled or replaced while an action runs; this checks that the page
        // does not stay in that state after the reload.
        QVERIFY(page->content()->findChild<StaffButton*>(u"addFilesButton"_s)->isEnabled());
        delete page;
    }

    void decisionsCloseThePage_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("approve") << u"approve"_s << u"/admin/lesson-plans/approve/9"_s << u"Plan approved."_s;
        QTest::newRow("reject") << u"reject"_s << u"/admin/lesson-plans/reject/9"_s << u"Plan rejected."_s;
        // Deleting uses the same path as loading the plan; only the method tells the two requests
        // apart.
        QTest::newRow("delete") << u"delete"_s << kDetailPath << u"Lesson plan deleted."_s;
    }
    void decisionsCloseThePage() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, message);
        DetailRig d;
        const bool deleting = action == u"delete"_s;
        d.rig.backend().on(deleting ? "DELETE" : "POST", path, FakeReply::ok());
        // Deleting needs the user's own draft (staff 12), the two decisions a pending plan of
        // staff 30. The review flag is true for all three, which the owner's delete must not mind.
        LessonPlanDetailScreen* page = d.open(detailPlan(deleting ? "draft" : "pending", deleting ? 12 : 30), true);
        // The spy is attached before the action starts, as the signal comes while the action is
        // being awaited.
        QSignalSpy closed(page, &LessonPlanDetailScreen::closed);
        QCoro::Task<> running = action == u"approve"_s  ? page->approve()
                                : action == u"reject"_s ? page->reject()
                                                        : page->deletePlan();
        if (action == u"reject"_s) {
            auto* prompt = qobject_cast<TextPromptDialog*>(d.dialog());
            QVERIFY(prompt);
            // Blank feedback is refused inside the dialog, which stays open for the second try.
            // That nothing was sent for it follows from the single request counted below.
            prompt->area()->setText(u"   "_s);
            QTest::mouseClick(prompt->action(u"Reject"_s), Qt::LeftButton);
            QCOMPARE(prompt->input()->errorText(), u"Required"_s);
            prompt->area()->setText(u"  Add the homework. "_s);
            QTest::mouseClick(prompt->action(u"Reject"_s), Qt::LeftButton);
        } else {
            d.answer(deleting ? u"Delete"_s : u"Approve"_s);
        }
        QCoro::waitFor(std::move(running));
        QCOMPARE(closed.size(), 1);
        // The signal's argument is true for all three actions, so a caller can tell that something
        // changed.
        QCOMPARE(closed[0][0].toBool(), true);
        QCOMPARE(d.rig.snacks->currentText(), message);
        const QList<RecordedRequest> sent = d.rig.backend().requests(deleting ? "DELETE" : "POST", path);
        QCOMPARE(sent.size(), 1);
        if (action == u"reject"_s) {
            // The whole body is compared: the feedback is trimmed at both ends, and no other key
            // may be sent with it.
            QCOMPARE(bodyOf(sent[0]), Json({{"feedback", "Add the homework."}}));
        }
        delete page;
    }

    // A file whose reply was cut may have been added: the outcome is a warning over the plan, which is read again,
    // past a toast's time until the next action.
    void addFilesStopsOnANetworkFailure() {
        using namespace std::chrono_literals;
        DetailRig d;
        FakeReply cut = FakeReply::json(R"({"success": true})");
        // The reply breaks off in its body, so the page cannot know whether the server stored the
        // file.
        cut.drop = FakeReply::Drop::MidBody;
        // The first upload succeeds and the second is cut. The third file, c.pdf, has no reply
        // because it must not be sent.
        d.rig.backend().onSequence("POST", u"/admin/lesson-plans/9/attachments"_s, {FakeReply::ok(), cut});
        LessonPlanDetailScreen* page = d.open(detailPlan("pending", 12), false);
        const int before = d.loads();
        d.rig.dialog->answerWith({d.rig.file(u"a.pdf"_s), d.rig.file(u"b.pdf"_s), d.rig.file(u"c.pdf"_s)});
        QCoro::waitFor(page->addFiles());
        // Two requests for three files: the upload stops at the cut reply instead of going on over
        // a broken connection.
        QCOMPARE(d.rig.backend().requests("POST", u"/admin/lesson-plans/9/attachments"_s).size(), 2);
        WriteWarning* warning = page->writeWarning();
        QVERIFY(warning->isVisible());
        // The file that was never sent counts as failed too: a.pdf is the 1 added, b.pdf and c.pdf
        // are the 2 failed.
        QVERIFY2(warning->text().startsWith(u"1 added, 2 failed: "_s), qPrintable(warning->text()));
        QVERIFY2(warning->text().endsWith(kWriteMayHaveBeenMade), qPrintable(warning->text()));
        QCOMPARE(d.rig.snacks->currentText(), QString());
        QTRY_VERIFY(d.loads() > before);
        QVERIFY(!page->isBusy());
        // The clock is the test's own, so six seconds pass at once. A toast would be gone by then,
        // but the warning has to remain.
        d.rig.clock->advance(6s);
        QVERIFY(warning->isVisible());
        // Later uploads succeed again, so the next action can end well; this must clear the
        // warning and report through the toast.
        d.rig.backend().on("POST", u"/admin/lesson-plans/9/attachments"_s, FakeReply::ok());
        d.rig.dialog->answerWith({d.rig.file(u"c.pdf"_s)});
        QCoro::waitFor(page->addFiles());
        QVERIFY(!warning->isVisible());
        QCOMPARE(d.rig.snacks->currentText(), u"File added."_s);
        delete page;
    }

    // An action that may have been made (its reply cut, a gateway's failure) is told over the plan, which is read
    // again, and the warning stays past a toast's time until the next action; a refusal is a toast.
    void actionThatMayHaveBeenMadeWarnsOverThePlan_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");  // empty: the refusal "Not now." as a toast
        // Here the connection closes before any reply arrives. The request had been sent, so the
        // server may have acted on it.
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        const QString cutText =
            u"The server closed the connection before the reply was complete. "_s + kWriteMayHaveBeenMade.toString();
        // Used for both 502 and 504. The gateway's HTML body must not reach the user; the page
        // shows its own sentence instead.
        const QString gateway = u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString();
        // A 400 with a detail is a definite no: nothing was changed, so a short toast is enough
        // and the plan needs no warning.
        const FakeReply refused = FakeReply::json(400, R"({"detail":"Not now."})");
        QTest::newRow("submit, reply cut") << u"submit"_s << cut << cutText;
        QTest::newRow("submit, refused") << u"submit"_s << refused << QString();
        QTest::newRow("delete, bad gateway")
            << u"delete"_s << FakeReply::bytes("<html>Gateway</html>", "text/html", 502) << gateway;
        QTest::newRow("approve, reply cut") << u"approve"_s << cut << cutText;
        QTest::newRow("remove a file, gateway timed out")
            << u"remove"_s << FakeReply::bytes("<html>Gateway</html>", "text/html", 504) << gateway;
    }
    void actionThatMayHaveBeenMadeWarnsOverThePlan() {
        using namespace std::chrono_literals;
        QFETCH(QString, action);
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        // Maps an action to the method and path it sends. A new action in the data rows needs an
        // entry here, among the answers and in the choice inside the lambda; otherwise value()
        // returns an empty pair.
        const QHash<QString, QPair<QByteArray, QString>> requests{
            {u"submit"_s, {"POST", u"/admin/lesson-plans/submit/9"_s}},
            {u"delete"_s, {"DELETE", kDetailPath}},
            {u"approve"_s, {"POST", u"/admin/lesson-plans/approve/9"_s}},
            {u"remove"_s, {"DELETE", u"/admin/lesson-plans/9/attachments/sheet.pdf"_s}}};
        const auto [method, path] = requests.value(action);
        DetailRig d;
        d.rig.backend().on(method, path, reply);
        // Approving needs a pending plan of someone else and the review flag; the other three
        // actions run on the user's own draft.
        const bool review = action == u"approve"_s;
        LessonPlanDetailScreen* page = d.open(detailPlan(review ? "pending" : "draft", review ? 30 : 12), review);
        // Runs the chosen action from start to end: start it, press its confirmation, await it. It
        // is called twice, first for the uncertain outcome and then for the next action.
        const auto act = [&] {
            QCoro::Task<> running = action == u"submit"_s   ? page->submit()
                                    : action == u"delete"_s ? page->deletePlan()
                                    : review                ? page->approve()
                                                            : page->removeAttachment(u"sheet.pdf"_s);
            const QHash<QString, QString> answers{{u"submit"_s, u"Submit"_s},
                                                  {u"delete"_s, u"Delete"_s},
                                                  {u"approve"_s, u"Approve"_s},
                                                  {u"remove"_s, u"Remove"_s}};
            d.answer(answers.value(action));
            QCoro::waitFor(std::move(running));
        };
        // Noted after the page has opened, so only loads caused by the action count.
        const int loads = d.loads();
        act();
        // One request, also after a cut reply: a write that may have been made is not repeated
        // automatically.
        QCOMPARE(d.rig.backend().requests(method, path).size(), 1);
        WriteWarning* shown = page->writeWarning();
        // The refusal row ends here; what follows concerns the warning, which a refusal does not
        // show.
        if (warning.isEmpty()) {
            QCOMPARE(d.rig.snacks->currentText(), u"Not now."_s);
            QVERIFY(!shown->isVisible());
            delete page;
            return;
        }
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        QCOMPARE(d.rig.snacks->currentText(), QString());
        QTRY_VERIFY(d.loads() > loads);
        QVERIFY(!page->isBusy());
        d.rig.clock->advance(6s);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);

        // The same action is tried again, now with a definite refusal. The old warning must go
        // although this attempt fails too, so that the user reads only the latest outcome.
        d.rig.backend().on(method, path, FakeReply::json(400, R"({"detail":"Not now."})"));
        act();
        QVERIFY(!shown->isVisible());
        QCOMPARE(d.rig.snacks->currentText(), u"Not now."_s);
        delete page;
    }

    // A button of the plan pressed by keyboard: the content is made anew for the busy step and after the reload;
    // meanwhile the focus waits on no control of the page (a key presses nothing), then it is on the same button again.
    void rebuiltContentGivesTheFocusBack() {
        DetailRig d;
        // Holding the reply keeps the upload under way until releaseHeld(), which gives the test
        // time to look at the busy page.
        FakeReply held = FakeReply::ok();
        held.held = true;
        d.rig.backend().on("POST", u"/admin/lesson-plans/9/attachments"_s, held);
        LessonPlanDetailScreen* page = d.open(detailPlan("draft", 12), false);
        // QApplication::focusWidget() is null unless a window of the application is active, so
        // without this wait the focus checks would mean nothing.
        d.rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d.rig.window));
        const int before = d.loads();
        d.rig.dialog->answerWith({d.rig.file(u"a.pdf"_s)});
        pressWithKeyboard(page->content()->findChild<StaffButton*>(u"addFilesButton"_s));
        // Once a reply is held, the request has reached the backend, and the page is certain to be
        // in its busy step.
        QTRY_COMPARE(d.rig.backend().heldCount(), 1);
        QVERIFY(page->isBusy());
        QWidget* waiting = QApplication::focusWidget();
        // No focus at all is accepted, and so is focus outside the page. Focus on a control of the
        // page would let a second key press trigger it.
        QVERIFY2(!waiting || !page->isAncestorOf(waiting), waiting ? qPrintable(waiting->objectName()) : "");
        d.rig.backend().releaseHeld();
        QTRY_VERIFY(!page->isBusy());
        QTRY_VERIFY(d.loads() > before);
        // The button is looked up again on every try, because the rebuilt content holds a new
        // object under the same name; a pointer taken before the upload could dangle.
        QTRY_COMPARE(QApplication::focusWidget(), page->content()->findChild<StaffButton*>(u"addFilesButton"_s));
        delete page;
    }

    // A 404 means that the file is no longer there, which is what the user wanted, so the page
    // reports success and reads the plan again instead of showing the error.
    void removalAnswered404IsDone() {
        DetailRig d;
        d.rig.backend().on("DELETE", u"/admin/lesson-plans/9/attachments/sheet.pdf"_s,
                           FakeReply::json(404, R"({"detail": "Attachment not found."})"));
        LessonPlanDetailScreen* page = d.open(detailPlan("draft", 12), false);
        const int before = d.loads();
        QCoro::Task<> removing = page->removeAttachment(u"sheet.pdf"_s);
        AlertDialog* confirm = d.dialog();
        QVERIFY(confirm);
        QVERIFY(!qobject_cast<TextPromptDialog*>(confirm));  // the owner gives no reason
        QTest::mouseClick(confirm->action(u"Remove"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(removing));
        QCOMPARE(d.rig.snacks->currentText(), u"File removed."_s);
        QTRY_VERIFY(d.loads() > before);
        const QList<RecordedRequest> sent =
            d.rig.backend().requests("DELETE", u"/admin/lesson-plans/9/attachments/sheet.pdf"_s);
        QCOMPARE(sent.size(), 1);
        // The owner gives no reason, so the request carries no query at all, not even an empty
        // reason. textPrompts covers the reviewer, who must give one.
        QVERIFY(sent[0].rawQuery.isEmpty());
        delete page;
    }

    // The refused files stay named after the upload of the others has ended.
    void addFilesNamesTheRefusedFiles_data() {
        // The upload reply is used for the accepted files; a refused one is named from its file
        // type and does not depend on that reply.
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<FakeReply>("upload");
        QTest::addColumn<QString>("message");
        QTest::newRow("one refused, one added") << QStringList{u"notes.exe"_s, u"a.pdf"_s} << FakeReply::ok()
                                                << u"notes.exe: this file type is not allowed.\nFile added."_s;
        // Refused files are left out of the count: three were picked, two refused, and the last
        // line speaks of the one upload that failed.
        QTest::newRow("two refused, the other fails")
            << QStringList{u"notes.exe"_s, u"run.sh"_s, u"a.pdf"_s}
            << FakeReply::json(413, R"({"detail": "The file is too large."})")
            << u"notes.exe: this file type is not allowed.\nrun.sh: this file type is not allowed.\n"
               u"0 added, 1 failed: The file is too large."_s;
        QTest::newRow("none refused") << QStringList{u"a.pdf"_s, u"b.png"_s} << FakeReply::ok() << u"2 files added."_s;
    }
    void addFilesNamesTheRefusedFiles() {
        QFETCH(QStringList, picked);
        QFETCH(FakeReply, upload);
        QFETCH(QString, message);
        DetailRig d;
        d.rig.backend().on("POST", u"/admin/lesson-plans/9/attachments"_s, upload);
        LessonPlanDetailScreen* page = d.open(detailPlan("pending", 12), false);
        QList<PickedFile> files;
        for (const QString& name : picked) {
            files.append(d.rig.file(name));
        }
        d.rig.dialog->answerWith(files);
        // Attached after the page has opened, so it records only what adding the files shows.
        QSignalSpy shown(d.rig.snacks, &SnackBarHost::messageShown);
        QCoro::waitFor(page->addFiles());
        QCOMPARE(d.rig.snacks->currentText(), message);
        // Nothing else was shown after the refused files were named.
        QCOMPARE(shown.last().at(0).toString(), message);
        // A line break means that refused files are named, and such a message must offer its close
        // button. isVisibleTo asks about the button within the bar, whether or not the bar itself
        // is on screen.
        if (message.contains(u'\n')) {
            QVERIFY(d.rig.snacks->closeButton()->isVisibleTo(d.rig.snacks));
        }
        delete page;
    }

    // The reviewer's feedback and reason are typed in a field of several lines that grows by two, then scrolls;
    // blank text is still refused.
    void textPrompts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("minLines");
        QTest::addColumn<QString>("path");
        // The starting heights differ: feedback opens with 4 lines and the removal reason with 2.
        // Both may grow by two, to 6 and 4.
        QTest::newRow("reject feedback") << u"reject"_s << 4 << u"/admin/lesson-plans/reject/9"_s;
        QTest::newRow("removal reason") << u"remove"_s << 2 << u"/admin/lesson-plans/9/attachments/sheet.pdf"_s;
    }
    void textPrompts() {
        QFETCH(QString, action);
        QFETCH(int, minLines);
        QFETCH(QString, path);
        DetailRig d;
        const bool rejecting = action == u"reject"_s;
        d.rig.backend().on(rejecting ? "POST" : "DELETE", path, FakeReply::ok());
        // A pending plan of staff 30 opened to review: in this role removing a file asks for a
        // reason, where an owner gets a plain confirmation.
        LessonPlanDetailScreen* page = d.open(detailPlan("pending", 30), true);
        QCoro::Task<> running = rejecting ? page->reject() : page->removeAttachment(u"sheet.pdf"_s);
        auto* prompt = qobject_cast<TextPromptDialog*>(d.dialog());
        QVERIFY(prompt);
        auto* editor = prompt->findChild<QPlainTextEdit*>();
        QVERIFY(editor);
        QTRY_COMPARE(shownLines(editor), minLines);
        // The editor has the focus as soon as the dialog opens, so the user can type at once.
        QCOMPARE(QApplication::focusWidget(), editor);

        // Long text wraps instead of scrolling sideways, and the field grows by two lines at most.
        const QString start = u"Start of the feedback."_s;
        QTest::keyClicks(editor, start + QString(u" The objectives do not match the activities."_s).repeated(12));
        QTRY_COMPARE(shownLines(editor), minLines + 2);
        // The text has no line break, so it is a single block, and its layout's line count is the
        // number of wrapped lines. More lines than the field shows proves both the wrapping and
        // the need to scroll.
        QVERIFY(editor->document()->firstBlock().layout()->lineCount() > minLines + 2);
        // The dialog grows with its field: every line of it is on show.
        QTRY_VERIFY(editor->parentWidget()->rect().contains(editor->geometry()));
        QTRY_VERIFY(prompt->panel()->rect().contains(areaIn(editor, prompt->panel())));
        QCOMPARE(editor->horizontalScrollBar()->value(), 0);
        // A maximum above zero means that some text lies outside the field and can be reached by
        // scrolling.
        QVERIFY(editor->verticalScrollBar()->maximum() > 0);
        editor->verticalScrollBar()->setValue(0);
        // Scrolled back up, the text's start is at the top left.
        QVERIFY(editor->cursorForPosition(QPoint(4, 4)).position() < 3);
        if (rejecting) {
            saveScreenshot(&d.rig.window, u"lesson_plan_reject_prompt"_s);
        }

        auto* field = prompt->findChild<FieldFrame*>();
        QVERIFY(field);
        // Line breaks count as blank too, so this text is refused like spaces alone.
        editor->setPlainText(u"  \n  \n"_s);
        QTest::mouseClick(prompt->action(rejecting ? u"Reject"_s : u"Remove"_s), Qt::LeftButton);
        QCOMPARE(field->errorText(), u"Required"_s);
        QVERIFY(prompt->isVisible());
        // Typing clears the error without another press of the button. setPlainText left the
        // cursor at the start, so the new text goes in front of the blank lines, which stay behind
        // it.
        QTest::keyClicks(editor, u"Line one"_s);
        QCOMPARE(field->errorText(), QString());
        QTest::keyClick(editor, Qt::Key_Return);  // a new line, not the confirmation
        QTest::keyClicks(editor, u"line two "_s);
        QVERIFY(prompt->isVisible());
        QTest::mouseClick(prompt->action(rejecting ? u"Reject"_s : u"Remove"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(running));
        const QList<RecordedRequest> sent = d.rig.backend().requests(rejecting ? "POST" : "DELETE", path);
        QCOMPARE(sent.size(), 1);
        // The break inside the text is kept, while the space after "two" and the blank lines left
        // in the editor are trimmed away.
        const QString typed = u"Line one\nline two"_s;
        if (rejecting) {
            QCOMPARE(bodyOf(sent[0]), Json({{"feedback", typed.toStdString()}}));
        } else {
            // Form encoding: "+" for a space.
            QCOMPARE(QUrl::fromPercentEncoding(QByteArray(sent[0].rawQuery).replace('+', ' ')), u"reason="_s + typed);
        }
        delete page;
    }

    void removedFiles_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("rows");
        // Musa Bello is the plan's own teacher_name, so this removal was not a supervisor's and
        // gives no row.
        QTest::newRow("the owner's own removal")
            << uR"([{"filename": "old.pdf", "reason": "", "deleted_by": "Musa Bello"}])"_s << QStringList{};
        // Four removals give three rows: the teacher's own is dropped, and one with an empty
        // remover is kept. The second line holds the reason and the name joined by a dot, or
        // whichever of them is there.
        QTest::newRow("a supervisor's, with and without reason")
            << uR"([{"filename": "old.pdf", "reason": "", "deleted_by": "Musa Bello"},
                    {"filename": "copy.pdf", "reason": "Copied from the internet", "deleted_by": "Adaeze Okafor"},
                    {"filename": "blank.pdf", "reason": "", "deleted_by": "Adaeze Okafor"},
                    {"filename": "kept.pdf", "reason": "Wrong week", "deleted_by": ""}])"_s
            << QStringList{u"copy.pdf | Copied from the internet · Adaeze Okafor"_s, u"blank.pdf | Adaeze Okafor"_s,
                           u"kept.pdf | Wrong week"_s};
        QTest::newRow("nothing known but the name") << uR"([{"filename": "gone.pdf"}])"_s << QStringList{u"gone.pdf"_s};
    }
    void removedFiles() {
        QFETCH(QString, deleted);
        QFETCH(QStringList, rows);
        Json plan = detailPlan("draft", 12);
        // Added only here, since detailPlan has no removals; the plan belongs to staff 12, so the
        // teacher sees what others took away.
        plan["deleted_attachments"] = Json::parse(deleted.toStdString());
        DetailRig d;
        LessonPlanDetailScreen* page = d.open(plan, false);
        QCOMPARE(removedRows(page), rows);
        QStringList headings;
        for (QLabel* label : page->content()->findChildren<QLabel*>()) {
            headings.append(label->text());
        }
        // The heading appears only together with rows; the owner's own removals must not leave an
        // empty section behind.
        QCOMPARE(headings.contains(u"REMOVED BY SUPERVISOR"_s), !rows.isEmpty());
        delete page;
    }

    void myPlansFilter_data() {
        QTest::addColumn<QString>("plans");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        // The plans go through the data table as JSON text and are parsed again in the test.
        const QString some = QString::fromStdString(
            Json::array({myPlansSummary(1, "draft"), myPlansSummary(2, "pending"), myPlansSummary(3, "approved")})
                .dump());
        const QString hint = u"You have not created any lesson plans yet.\nTap \"New plan\" to start one."_s;
        QTest::newRow("all") << some << u"all"_s << u"table"_s << QString() << 3;
        QTest::newRow("pending") << some << u"pending"_s << u"table"_s << QString() << 1;
        // There are plans but none with this status, so the message names the filter. This differs
        // from the rows below, where the teacher has no plans and gets the hint on how to start,
        // whatever the filter.
        QTest::newRow("none rejected") << some << u"rejected"_s << u"nomatch"_s << u"No rejected plans."_s << 0;
        QTest::newRow("no plans, all") << u"[]"_s << u"all"_s << u"none"_s << hint << 0;
        QTest::newRow("no plans, rejected") << u"[]"_s << u"rejected"_s << u"none"_s << hint << 0;
    }
    void myPlansFilter() {
        QFETCH(QString, plans);
        QFETCH(QString, filter);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(int, shown);
        MyPlansRig m;
        LessonPlansMyPlansScreen* page = m.open(Json::parse(plans.toStdString()), 1000);
        // Applied after the load and checked at once, without waiting: choosing a filter has to
        // work on the plans already there.
        page->setFilter(filter);
        QCOMPARE(page->shownState(), state);
        QCOMPARE(page->shownText(), text);
        QCOMPARE(page->shownPlans().size(), shown);
        // The table's row count is compared only when the table is what is shown; in the other
        // states the text stands in its place.
        if (state == u"table"_s) {
            QCOMPARE(page->table()->rowCount(), shown);
        }
        delete page;
    }

    void myPlansDateRange_data() {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<std::optional<QString>>("range");
        const std::optional<QString> none;
        // Within one year the start goes without it: 13/01 – 17/01/2025.
        QTest::newRow("range") << std::optional(u"2025-01-13"_s) << std::optional(u"2025-01-17"_s)
                               << std::optional(u"13/01 – 17/01/2025"_s);
        QTest::newRow("end only") << none << std::optional(u"2025-01-17"_s) << std::optional(u"17/01/2025"_s);
        // Equal dates collapse to one, the same text as a plan with just an end.
        QTest::newRow("same day") << std::optional(u"2025-01-17"_s) << std::optional(u"2025-01-17"_s)
                                  << std::optional(u"17/01/2025"_s);
        QTest::newRow("none") << none << none << none;
        // A text that is not a date is passed through unchanged instead of being dropped.
        QTest::newRow("unsplittable") << std::optional(u"soon"_s) << none << std::optional(u"soon"_s);
    }
    void myPlansDateRange() {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(std::optional<QString>, range);
        // The function is called directly, as it needs neither a page nor a backend. No dates at
        // all give an empty optional, not an empty string.
        QCOMPARE(lessonPlanDateRange(start, end), range);
    }

    // The hub's "My plans" at a desktop width shows every column without scrolling sideways; on a narrow window
    // the tiles' lines stack without overlapping and the last tile ends clear of the floating "New plan".
    void myPlansFitTheirPane_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("state");
        QTest::newRow("1280 x 800") << QSize(1280, 800) << u"table"_s;
        QTest::newRow("400 x 600") << QSize(400, 600) << u"tiles"_s;
    }
    void myPlansFitTheirPane() {
        QFETCH(QSize, size);
        QFETCH(QString, state);
        PlanRig rig;
        Json plans = Json::array();
        for (int id = 1; id <= 8; ++id) {
            // The remainder picks the status: ids 1, 2 and 3 are pending, approved and draft, and
            // 4 is rejected. Eight plans give each status twice, so two tiles carry the long
            // feedback.
            plans.push_back(myPlansLongSummary(id, std::array{"rejected", "pending", "approved", "draft"}[id % 4]));
        }
        rig.backend().on("GET", u"/admin/lesson-plans/teacher/12"_s,
                         FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"plans", plans}}.dump())));
        rig.backend().on("GET", u"/admin/lesson-plans/pending"_s, FakeReply::json(R"({"success": true, "plans": []})"));
        rig.window.resize(size);
        // The whole hub is shown, not just the page, because its surroundings take room and its
        // floating button may cover the list.
        auto* hub = rig.show(new LessonPlansScreen(rig.container()));
        auto* page = qobject_cast<LessonPlansMyPlansScreen*>(hub->page());
        QVERIFY(page);
        QTRY_COMPARE(page->shownState(), state);
        QCOMPARE(page->shownPlans().size(), 8);
        // Lets pending layout work finish, as the checks below read positions and sizes.
        QCoreApplication::processEvents();
        const QString name = u"lesson_plans_my_plans_"_s + (state == u"table"_s ? u"wide"_s : u"narrow"_s);
        QVERIFY(!saveScreenshot(&rig.window, name).isNull());
        // A long text may end in an ellipsis or wrap; one that is simply cut off is listed here
        // and printed on failure.
        const QStringList cut = textsCutWithoutEllipsis(&rig.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

        if (state == u"table"_s) {
            WideTable* table = page->table();
            // A scroll maximum of 0 means that all columns together fit the width.
            QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
            QStringList titles;
            for (ElidedLabel* title : table->headerWidget()->findChildren<ElidedLabel*>()) {
                QVERIFY2(table->viewport()->rect().contains(areaIn(title, table->viewport())),
                         qPrintable(title->text()));
                // A column without a title must still lie inside the view, but is not checked for
                // cutting and not counted among the eight titles.
                if (!title->text().isEmpty()) {
                    QVERIFY2(!title->isElided(), qPrintable(title->text()));
                    titles.append(title->text());
                }
            }
            QCOMPARE(titles.size(), 8);
            QVERIFY(titles.contains(u"FEEDBACK"_s) && titles.contains(u"STATUS"_s));
            for (int row = 0; row < table->rowCount(); ++row) {
                // Column 8 holds the status chip. It is checked row by row because a cell that
                // sticks out at the side would not show in the header check.
                QWidget* chip = table->cell(row, 8);
                QVERIFY(table->viewport()->rect().contains(areaIn(chip, table->viewport())));
            }
            return;
        }
        for (QWidget* tile : page->tiles()) {
            QList<QWidget*> lines;
            for (QWidget* line : tile->findChildren<QWidget*>()) {
                // Picks the widgets that hold a tile's lines: elided labels and those whose object
                // name starts with "tile". Containers without such a name are skipped, as they
                // would overlap their own contents.
                const bool text = qobject_cast<ElidedLabel*>(line) || line->objectName().startsWith(u"tile"_s);
                // A line that is hidden within its tile takes no room, so it must not take part in
                // the overlap check.
                if (text && line->isVisibleTo(tile)) {
                    lines.append(line);
                }
            }
            QVERIFY(lines.size() >= 3);  // the title, the subject line and the dates
            // findChildren follows the object tree, not the screen, so the lines are sorted from
            // top to bottom before neighbours are compared.
            std::sort(lines.begin(), lines.end(),
                      [tile](QWidget* a, QWidget* b) { return areaIn(a, tile).top() < areaIn(b, tile).top(); });
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // bottom() is the last row inside the upper line, so lines may touch but not share
                // a row: 19 above 20 passes, 20 above 20 fails.
                QVERIFY2(areaIn(lines[i - 1], tile).bottom() < areaIn(lines[i], tile).top(),
                         qPrintable(u"line %1 of a tile overlaps the one above"_s.arg(i)));
            }
        }
        // Three steps up from a tile: the scrolled content, the viewport that QScrollArea puts
        // around it, and the scroll area itself. Another layer around the tiles would break this,
        // and the cast would give null.
        auto* scroll = qobject_cast<QScrollArea*>(page->tiles().last()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The last tile's clearance can be judged only at the very end of the list.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const int lastBottom = areaIn(page->tiles().last(), hub).bottom();
        // Counts the pixel rows below the tile. In a hub 600 high, a tile whose last row is 511
        // leaves 600 - 1 - 511 = 88, which just passes.
        QVERIFY2(hub->height() - 1 - lastBottom >= 88, qPrintable(QString::number(hub->height() - 1 - lastBottom)));
        QVERIFY(lastBottom < hub->newPlanButton()->geometry().top());
        saveScreenshot(&rig.window, name + u"_end"_s);
    }

    void myPlansWidthSwitchKeepsTheFilter() {
        MyPlansRig m;
        LessonPlansMyPlansScreen* page =
            m.open(Json::array({myPlansSummary(1, "rejected", "   "), myPlansSummary(2, "rejected", " Add homework "),
                                myPlansSummary(4, "draft")}),
                   1000);
        page->setFilter(u"rejected"_s);
        QCOMPARE(page->shownState(), u"table"_s);
        saveScreenshot(&m.rig.window, u"lesson_plans_my_plans_table"_s);
        // Narrowing the window swaps the table for tiles on the same page; the filter chosen
        // before must survive it, so two tiles are expected and not three.
        m.rig.window.resize(600, 700);
        QTRY_COMPARE(page->shownState(), u"tiles"_s);
        QCOMPARE(page->filter(), u"rejected"_s);
        QCOMPARE(page->tiles().size(), 2);
        // Blank feedback adds no line to the tile; the second plan, with real text, must have one.
        QCOMPARE(page->tiles()[0]->findChild<QWidget*>(u"tileFeedback"_s), nullptr);
        QVERIFY(page->tiles()[1]->findChild<QWidget*>(u"tileFeedback"_s));
        // Plan 1 has an odd id and so a period; plan 2 has none, and its line ends with the week.
        QCOMPARE(page->tiles()[0]->findChild<QLabel*>(u"tileMeta"_s)->text(), u"Maths · JS 1 · Week 2 · Period 3"_s);
        QCOMPARE(page->tiles()[1]->findChild<QLabel*>(u"tileMeta"_s)->text(), u"Maths · JS 1 · Week 2"_s);
        saveScreenshot(&m.rig.window, u"lesson_plans_my_plans_tiles"_s);
        delete page;
    }
};

QTEST_MAIN(TestLessonPlanPages)
#include "tst_lesson_plan_pages.moc"
