// The lesson-plan form, the hub and the status chip, over the fake backend.

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "core/auth/router/router.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_nav_request.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/teaching/lesson_plan_compose_controller.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_form_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_screen.h"
#include "shells/staff/widgets/lesson_plan_status_chip.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/segmented_pages.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/shells/staff/lesson_plans/lesson_plan_rig.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the recorded plan through fromJson, so a row can leave a key out, make it null or give it
// an odd value, and the form meets what the parser makes of that.
LessonPlanDetail formExisting(const char* json) {
    return LessonPlanDetail::fromJson(Json::parse(json));
}

// Stands for the attachment whose outcome the form can't learn from its reply. In
// retryAfterPartialSave the plan is then read back, and the list of stored files settles it.
FakeReply formCut() {
    // Stored, but the reply is cut off after its headers.
    FakeReply cut = FakeReply::json(R"({"success": true, "message": "Stored."})");
    cut.drop = FakeReply::Drop::MidBody;
    return cut;
}

// Ids run from 1 to count. A count of 0 skips the loop but still sends "plans" as an empty array,
// so "none waiting" is a successful reply and differs from the failed row.
FakeReply formPending(int count) {
    Json plans = Json::array();
    for (int i = 1; i <= count; ++i) {
        plans.push_back(Json{{"id", i}, {"title", "Plan"}});
    }
    return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"plans", plans}}.dump()));
}

}  // namespace

// Runs each screen in a PlanRig of its own, so the requests, snack text and picked files of one
// test or row don't reach the next. The form tests either open a bare form or take filledForm(),
// then drive it through its own methods and buttons and check three things: what the form shows,
// what the backend recorded and whether closed was emitted. Pages are built on the rig's
// container, so each test deletes its page while the rig is still alive.
class TestLessonPlanScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows give a recorded plan and what the form's boxes should show for it. They cover
    // values the boxes offer, values they don't offer, and keys that are null or missing.
    void reviseModeFill_data() {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("shownClass");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // The end date carries a time and a zone, yet only its day counts: "2025-02-07T00:00:00Z"
        // has to give 7 February.
        QTest::newRow("as recorded") << QString::fromLatin1(R"({"id": 4, "class_name": "JS 1", "subject": "English",
            "term": "Third Term", "week": 5, "period": 4, "session": "2024/2025", "topic": "Verbs",
            "start_date": "2025-02-03", "end_date": "2025-02-07T00:00:00Z"})")
                                     << u"JS 1"_s << u"Third Term"_s << 5 << 4 << QDate(2025, 2, 3)
                                     << QDate(2025, 2, 7);
        // Nothing here fits the boxes: "Summer" falls back to First Term, week 13 to Week 1 and a
        // null period to Period 1. With no start or end date, the lesson date's day, 4 March,
        // fills both.
        QTest::newRow("lesson date only")
            << QString::fromLatin1(R"({"id": 4, "class_name": "JS 1", "term": "Summer",
            "week": 13, "period": null, "lesson_date": "2025-03-04T08:00:00", "status": "rejected"})")
            << u"JS 1"_s << u"First Term"_s << 1 << 1 << QDate(2025, 3, 4) << QDate(2025, 3, 4);
        // A class missing from the list is left unchosen instead of being replaced by another one.
        // Period 0 falls back to Period 1, and the missing end date takes the start, 3 February.
        QTest::newRow("class no longer listed")
            << QString::fromLatin1(R"({"id": 4, "class_name": "SS 3", "week": 2,
            "period": 0, "start_date": "2025-02-03"})")
            << QString() << u"First Term"_s << 2 << 1 << QDate(2025, 2, 3) << QDate(2025, 2, 3);
    }
    void reviseModeFill() {
        QFETCH(QString, plan);
        QFETCH(QString, shownClass);
        QFETCH(QString, term);
        QFETCH(int, week);
        QFETCH(int, period);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        PlanRig rig;
        const LessonPlanDetail existing = formExisting(plan.toUtf8().constData());
        // Handing over an existing plan is what puts the form in revise mode;
        // newPlanTakesTheSchoolTermOnce passes std::nullopt instead.
        auto* form = rig.show(new LessonPlanFormScreen(rig.container(), existing));
        QVERIFY(form->isReviseMode());
        QCOMPARE(form->scaffold()->title(), u"Resubmit lesson plan"_s);
        QCOMPARE(form->classSlot()->dropDown()->currentText(), shownClass);
        QCOMPARE(form->termBox()->currentText(), term);
        QCOMPARE(form->weekBox()->currentText(), u"Week %1"_s.arg(week));
        QCOMPARE(form->periodBox()->currentText(), u"Period %1"_s.arg(period));
        QCOMPARE(form->startDay(), start);
        QCOMPARE(form->endDay(), end);
        // The field shows day before month, so 3 February 2025 reads 03/02/2025.
        QCOMPARE(form->startField()->text(), start.toString(u"dd/MM/yyyy"_s));
        // The school's term does not overwrite a revision.
        QCOMPARE(form->sessionField()->text(), existing.summary.session);
        // The plan's details are carried over but no document is, so one has to be picked for the
        // resubmission.
        QVERIFY(!form->document().has_value());
        QCOMPARE(form->submitButton()->text(), u"Upload & resubmit"_s);
        // Only the row with the unlisted class gets here. Saving has to stop at the class box,
        // with the error on it, before a request goes out.
        if (shownClass.isEmpty()) {
            QCoro::waitFor(form->save(true));
            QCOMPARE(form->classSlot()->dropDown()->errorText(), u"Choose a class"_s);
            QCOMPARE(rig.backend().requestCount(), 0);
        }
        delete form;
    }

    // With no plan to revise, the term and session come from the school's current ones, while the
    // start date stays unpicked and its field shows "Select".
    void newPlanTakesTheSchoolTermOnce() {
        PlanRig rig;
        auto* form = rig.show(new LessonPlanFormScreen(rig.container(), std::nullopt));
        QCOMPARE(form->scaffold()->title(), u"New lesson plan"_s);
        QCOMPARE(form->termBox()->currentText(), u"Second Term"_s);
        QCOMPARE(form->sessionField()->text(), u"2025/2026"_s);
        QCOMPARE(form->startField()->text(), u"Select"_s);
        delete form;
    }

    // Both rows begin with the range 13 to 17 January and then move the start. A start on the 20th
    // would pass the end, so the end moves to the 20th; a start on the 6th leaves the end on the
    // 17th.
    void dateRules_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("after the end moves it") << QDate(2025, 1, 20) << QDate(2025, 1, 20);
        QTest::newRow("before the end keeps it") << QDate(2025, 1, 6) << QDate(2025, 1, 17);
    }
    void dateRules() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        PlanRig rig;
        auto* form = rig.show(new LessonPlanFormScreen(rig.container(), std::nullopt));
        // The order of picks matters: the first start fills the empty end, pickEnd then sets a
        // real range, and only the second start tests the rule of the row.
        form->pickStart(QDate(2025, 1, 13));
        QCOMPARE(form->endDay(), QDate(2025, 1, 13));  // an empty end follows the start
        form->pickEnd(QDate(2025, 1, 17));
        form->pickStart(start);
        QCOMPARE(form->endDay(), end);
        delete form;
    }

    // Saves a draft and compares the complete list of fields the rig reports, so a field too many
    // fails the test just as a missing one does.
    void fieldsAsRecorded() {
        PlanRig rig;
        LessonPlanFormScreen* form = rig.filledForm();
        QSignalSpy closed(form, &LessonPlanFormScreen::closed);
        // A topic of spaces alone counts as empty: the expected list has no topic entry at all,
        // not one with an empty value.
        form->topicField()->setText(u"   "_s);
        form->periodsField()->setText(u"1 & 2"_s);
        QCoro::waitFor(form->save(false));
        // Values are compared as the text that was sent: the week as "3", dates as year-month-day
        // and the submit flag as "false", which marks the draft.
        QList<std::pair<QByteArray, QByteArray>> expected{
            {"staff_id", "12"},      {"class_name", "JS 2"},       {"subject", "Mathematics"},
            {"term", "Second Term"}, {"session", "2025/2026"},     {"week", "3"},
            {"period", "2"},         {"start_date", "2025-01-13"}, {"end_date", "2025-01-17"},
            {"submit", "false"},     {"file", "plan.docx"}};
        // The backend records parts by name; their order is the repository's test.
        QList<std::pair<QByteArray, QByteArray>> sent = rig.uploadFields();
        // Both lists are sorted by name and then by value, so the comparison doesn't hang on the
        // order in which either was built.
        std::sort(sent.begin(), sent.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sent, expected);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][0].toBool(), true);
        QCOMPARE(rig.snacks->currentText(), u"Lesson plan saved as draft."_s);
        delete form;
    }

    // Each row breaks one condition and leaves the rest of the form filled, so the message can
    // only come from that condition. The second row names no widget, as no field of the form can
    // supply a staff record.
    void saveChecks_data() {
        QTest::addColumn<bool>("document");
        QTest::addColumn<std::optional<qint64>>("staffId");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toMend");  // what takes the focus, if anything
        QTest::newRow("no document") << false << std::optional<qint64>(12) << u"Pick the completed .docx to upload."_s
                                     << u"chooseDocumentButton"_s;
        QTest::newRow("no staff record") << true << std::optional<qint64>()
                                         << u"Your account is not linked to a staff record."_s << QString();
    }
    void saveChecks() {
        QFETCH(bool, document);
        QFETCH(std::optional<qint64>, staffId);
        QFETCH(QString, message);
        QFETCH(QString, toMend);
        PlanRig rig(staffId);
        LessonPlanFormScreen* form = rig.filledForm();
        // Qt gives keyboard focus only within an active window. Without this wait focusWidget()
        // could stay null and the focus check below would fail for no fault of the form.
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // filledForm() comes with a document, so the row without one takes it out again by the
        // form's own button.
        if (!document) {
            form->removeDocumentButton()->click();
        }
        pressWithKeyboard(form->submitButton());
        QTRY_COMPARE(rig.snacks->currentText(), message);
        // The checks come before the upload, so a refused save leaves no request behind.
        QCOMPARE(rig.backend().requestCount(), 0);
        if (!toMend.isEmpty()) {
            // The widget is looked up by its object name, so renaming "chooseDocumentButton" in
            // the form breaks this row.
            QTRY_COMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(toMend));
        }
        delete form;
    }

    // After a partial save "Retry" sends only the missing extra and reports what the plan was stored as.
    void retryAfterPartialSave_data() {
        QTest::addColumn<bool>("submit");
        QTest::addColumn<QString>("message");
        QTest::newRow("draft") << false << u"Lesson plan saved as draft."_s;
        QTest::newRow("submitted") << true << u"Lesson plan submitted for approval."_s;
    }
    void retryAfterPartialSave() {
        QFETCH(bool, submit);
        QFETCH(QString, message);
        PlanRig rig;
        // The first two replies answer the save: a.pdf is accepted and the reply for b.pdf is cut.
        // The third is kept for the retry.
        rig.backend().onSequence("POST", kFormAttachments, {FakeReply::ok(), formCut(), FakeReply::ok()});
        // The plan as read back lists a.pdf but not b.pdf, which makes b.pdf the one extra still
        // missing, hence "1 of 2" in the banner.
        rig.backend().on("GET", u"/admin/lesson-plans/7"_s,
                         FakeReply::json(R"({"success": true, "data": {"id": 7, "attachments": [
                             {"filename": "plan.docx"}, {"filename": "a.pdf"}]}})"));
        LessonPlanFormScreen* form = rig.filledForm({u"a.pdf"_s, u"b.pdf"_s});
        QSignalSpy closed(form, &LessonPlanFormScreen::closed);
        QCoro::waitFor(form->save(submit));
        // A partial save is a state of its own: the page stays open with a banner and a retry
        // button, and closed isn't emitted yet.
        QCOMPARE(form->controller().phase(), LessonPlanComposePhase::Partial);
        QVERIFY(form->banner()->isVisible());
        QCOMPARE(form->banner()->text(), u"Your plan is saved, but 1 of 2 extra attachments did not upload."_s);
        QVERIFY(form->retryButton()->isVisible());
        // The plan itself is already stored, so what could change it or store it a second time is
        // hidden or disabled until the extras are settled.
        QVERIFY(!form->draftButton()->isVisible());
        QVERIFY(!form->setupSection()->isEnabled());
        QVERIFY(!form->templateStep()->isVisible());
        QCOMPARE(closed.size(), 0);
        saveScreenshot(&rig.window, submit ? u"lesson_plan_form_partial"_s : u"lesson_plan_form_partial_draft"_s);

        form->retryButton()->click();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed[0][0].toBool(), true);
        QCOMPARE(rig.snacks->currentText(), message);
        // One upload in all shows that the retry didn't send the plan again. The three attachment
        // requests are two from the save and one from the retry.
        QCOMPARE(rig.backend().requests("POST", kFormUpload).size(), 1);
        QCOMPARE(rig.backend().requests("POST", kFormAttachments).size(), 3);
        delete form;
    }

    void extrasListedOnceAndCapped() {
        PlanRig rig;
        LessonPlanFormScreen* form = rig.filledForm({u"a.pdf"_s});
        // a.pdf is already among the extras and must not be listed twice, while tool.exe is turned
        // down by its type. The list therefore stays at one file.
        rig.dialog->answerWith({rig.file(u"a.pdf"_s), rig.file(u"tool.exe"_s)});
        QCoro::waitFor(form->addFiles());
        QCOMPARE(form->extras().size(), 1);
        QCOMPARE(rig.snacks->currentText(), u"tool.exe: this file type is not allowed."_s);
        QList<PickedFile> more;
        // Numbers 2 to 10 give nine files, which with a.pdf make exactly the ten allowed.
        for (int i = 2; i <= 10; ++i) {
            more.append(rig.file(u"f%1.pdf"_s.arg(i)));
        }
        rig.dialog->answerWith(more);
        QCoro::waitFor(form->addFiles());
        QCOMPARE(form->extras().size(), 10);
        QCOMPARE(form->extrasCount()->text(), u"10 / 10"_s);
        QVERIFY(!form->addFilesButton()->isEnabled());
        saveScreenshot(&rig.window, u"lesson_plan_form_new"_s);
        // Dropping one file brings the list to nine, below the cap, so adding has to be possible
        // again.
        form->removeExtra(form->extras().first().path);
        QVERIFY(form->addFilesButton()->isEnabled());
        delete form;
    }

    // Back is refused while saving; the page going away mid-save leaves the save nothing to touch.
    void leavingWhileSaving() {
        PlanRig rig;
        FakeReply held = FakeReply::json(R"({"success": true, "plan_id": 7})");
        // The reply is held back until releaseHeld(), which keeps the save under way while the
        // checks below run.
        held.held = true;
        rig.backend().on("POST", kFormUpload, held);
        LessonPlanFormScreen* form = rig.filledForm({u"a.pdf"_s});
        QSignalSpy closed(form, &LessonPlanFormScreen::closed);
        // A QCoro task starts running at the call, up to its first wait, so the form is already in
        // its saving state on the next line. The task is kept to be awaited at the end.
        QCoro::Task<> saving = form->save(true);
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(!form->setupSection()->isEnabled());
        QVERIFY(form->progress()->isVisible());
        form->goBack();
        QCOMPARE(closed.size(), 0);
        // The upload must have reached the backend before the form is deleted; otherwise the test
        // would not cover a reply that arrives after its page has gone.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        delete form;
        rig.backend().releaseHeld();
        // The coroutine has to run to its end without the form. It then stops there: a.pdf was
        // picked, but no attachment request follows.
        QCoro::waitFor(std::move(saving));
        QCOMPARE(rig.backend().requests("POST", kFormAttachments).size(), 0);
    }

    // The label shows a number only when plans are waiting. A failed count reads the same as none
    // waiting, with no error in the label.
    void hubReviewCount_data() {
        QTest::addColumn<FakeReply>("pending");
        QTest::addColumn<QString>("label");
        QTest::newRow("three waiting") << formPending(3) << u"Review (3)"_s;
        QTest::newRow("none waiting") << formPending(0) << u"Review"_s;
        QTest::newRow("failed") << FakeReply::json(500, R"({"detail": "Down."})") << u"Review"_s;
    }
    void hubReviewCount() {
        QFETCH(FakeReply, pending);
        QFETCH(QString, label);
        PlanRig rig;
        // The reply is set before the hub is built, so it is in place for the first time the count
        // is asked for.
        rig.backend().on("GET", u"/admin/lesson-plans/pending"_s, pending);
        auto* hub = rig.show(new LessonPlansScreen(rig.container()));
        // The count comes with a reply, so the label is polled until it matches.
        QTRY_COMPARE(hub->reviewLabel(), label);
        QCOMPARE(hub->tab(), LessonPlansScreen::Tab::Mine);
        QVERIFY(hub->newPlanButton()->isVisible());
        QVERIFY(!hub->newPlanButton()->QPushButton::text().contains(u'\n'));  // one line, never wrapped
        if (label == u"Review (3)"_s) {
            saveScreenshot(&rig.window, u"lesson_plans_hub"_s);
        }
        // The new-plan button goes with the Mine tab and has to disappear when the Library is
        // shown.
        hub->setTab(LessonPlansScreen::Tab::Library);
        QVERIFY(!hub->newPlanButton()->isVisible());
        QCOMPARE(hub->page()->objectName(), u"LessonPlansLibraryScreen"_s);
        delete hub;
    }

    // A request waiting when the hub opens, and one made while it is shown, each open one detail page.
    void hubOpensEachRequestOnce() {
        PlanRig rig;
        rig.backend().on("GET", u"/admin/lesson-plans/pending"_s, formPending(0));
        Router router({Route{u"/staff/home"_s, [](ProviderContainer&, const RouteState&) { return new QWidget; }}}, {},
                      u"/staff/home"_s);
        // The key is shared beyond this test while the router is local, so it is bound here and
        // unbound at the end, before the router is destroyed.
        rootNavigatorKey.bind(&router.navigator());
        auto request = rig.container().read(lessonPlanOpenRequestProvider.controller());
        // Set before any hub exists, this is the request that is already waiting when the page
        // opens.
        request->set(LessonPlanOpenRequest{41, true});
        auto* hub = rig.show(new LessonPlansScreen(rig.container()));
        // Two entries are the home page and the one detail page opened over it.
        QTRY_COMPARE(router.entries().size(), 2);
        auto* detail = qobject_cast<LessonPlanDetailScreen*>(router.entries().last().page.data());
        QVERIFY(detail);
        QCOMPARE(detail->planId(), 41);
        QVERIFY(detail->isReview());
        // Opening the page also empties the provider. That is what keeps a request from being
        // opened twice.
        QCOMPARE(rig.container().read(lessonPlanOpenRequestProvider), std::nullopt);

        // A second hub finds the provider empty. Events are processed first, so that an opening
        // queued for later would show up as a third entry.
        auto* second = rig.show(new LessonPlansScreen(rig.container()));
        QCoreApplication::processEvents();
        QCOMPARE(router.entries().size(), 2);

        // Both hubs are alive now, yet the new request may add only one page: three entries, not
        // four.
        request->set(LessonPlanOpenRequest{42, false});
        QTRY_COMPARE(router.entries().size(), 3);
        QCOMPARE(qobject_cast<LessonPlanDetailScreen*>(router.entries().last().page.data())->planId(), 42);
        QCOMPARE(rig.container().read(lessonPlanOpenRequestProvider), std::nullopt);
        // The router's pages are deleted by hand, while the router and the container are still
        // there.
        for (const Router::Entry& entry : router.entries()) {
            delete entry.page.data();
        }
        delete second;
        delete hub;
        rootNavigatorKey.unbind(&router.navigator());
    }

    // An unknown status takes the same grey as a draft, so a new server value still gets a chip.
    void statusChip_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color");
        QTest::newRow("approved") << u"approved"_s << QColor(0x2E, 0x7D, 0x32);
        QTest::newRow("pending") << u"pending"_s << QColor(0xF9, 0xA8, 0x25);
        QTest::newRow("rejected") << u"rejected"_s << QColor(0xC6, 0x28, 0x28);
        QTest::newRow("draft") << u"draft"_s << QColor(0x9E, 0x9E, 0x9E);
        QTest::newRow("unknown") << u"archived"_s << QColor(0x9E, 0x9E, 0x9E);
    }
    void statusChip() {
        QFETCH(QString, status);
        QFETCH(QColor, color);
        const LessonPlanStatusChip chip(status);
        QCOMPARE(chip.text(), status);
        QCOMPARE(chip.foreground(), color);
        // rgb() leaves the alpha out, so this compares the colour alone. The tints are checked
        // apart: alpha 30 of 255 for the fill and 120 for the border, over a text in the full
        // colour.
        QCOMPARE(chip.background().rgb(), color.rgb());
        QCOMPARE(chip.background().alpha(), 30);
        QCOMPARE(chip.borderColor().alpha(), 120);
    }
};

QTEST_MAIN(TestLessonPlanScreens)
#include "tst_lesson_plan_screens.moc"
