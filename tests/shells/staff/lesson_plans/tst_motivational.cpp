// The daily motivational messages page and its cards, over the fake backend.

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/write_warning.h"
#include "shells/staff/screens/teaching/motivational_screen.h"
#include "shells/staff/screens/teaching/motivational_slot_card.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// The list is read from this path; a save goes to the same path with the group's name added, as in
// /admin/motivational/parent.
const QString kSlotsPath = u"/admin/motivational/"_s;

// Keys in extra are merged into the top level of the body, beside "data", and replace a key of the
// same name. The cards test passes max_length this way.
FakeReply motivationalReply(const Json& slots, const Json& extra = Json::object()) {
    Json body{{"success", true}, {"data", slots}};
    body.update(extra);
    return FakeReply::json(QByteArray::fromStdString(body.dump()));
}

// A null label leaves the key out altogether, which is how the tests get a card that falls back on
// its group name. The fixed 07:05 UTC shows on the cards as 8:05, one hour ahead.
Json motivationalSlot(const std::string& group, const std::string& message, Json label = nullptr) {
    Json slot{{"group", group}, {"message", message}, {"updated_at", "2026-03-03T07:05:00Z"}};
    if (!label.is_null()) {
        slot["label"] = std::move(label);
    }
    return slot;
}

// The order of the members matters. The clock comes first because the session's override takes it,
// and the window comes after the session, so it is destroyed before the container its pages were
// built on.
struct MotivationalRig {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    SessionRig session{makeSession(u"staff"_s, {u"motivational.save"_s}, false, 12),
                       {clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))}};
    QWidget window;
    SnackBarHost* snacks = nullptr;

    MotivationalRig() {
        applyThemeOnce();
        window.resize(900, 1200);
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        // The snack bars run on the test clock too, so a test can move past a toast's time without
        // waiting for it.
        snacks = SnackBarHost::install(&window, *clock);
    }

    FakeBackend& backend() { return session.backend; }

    // Returns once the pager has left Loading, for content or for failure, so loadFailureRetries
    // can use it as well. The caller deletes the page.
    MotivationalScreen* open() {
        auto* page = new MotivationalScreen(*session.container);
        window.layout()->addWidget(page);
        window.show();
        // QVERIFY can't be used in a function that returns a value, so a timeout only warns here
        // and the caller's own checks fail afterwards.
        if (!QTest::qWaitFor([page] { return page->pager()->page() != AsyncPager::Page::Loading; })) {
            qWarning("the messages did not load");
        }
        return page;
    }

    // Replaces the whole text through the inner editor, so the card hears of it by the editor's
    // change signals and not by a call of its own.
    void type(MotivationalSlotCard* card, const QString& text) { card->field()->editor()->setPlainText(text); }

    // Meant to be called while a task from card->clear() is pending: it waits for the dialog to
    // open, then clicks the action with that label, and the task can go on.
    void answer(const QString& label) {
        QTRY_VERIFY(!ModalOverlay::openDialogs(&window).isEmpty());
        auto* dialog = qobject_cast<AlertDialog*>(ModalOverlay::openDialogs(&window).first());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->action(label), Qt::LeftButton);
    }

    // Matches the path as it was sent, still percent-encoded, so an escaped slash in a group name
    // can be told from a real one.
    QList<RecordedRequest> saves(const QString& rawPath) {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : backend().requests()) {
            if (request.method == "PUT" && request.rawPath == rawPath.toUtf8()) {
                found.append(request);
            }
        }
        return found;
    }
};

}  // namespace

// Opens the page over scripted replies and follows a message from the list to its card, through
// typing, to the PUT and the second read of the list. The backend's GET sequence plays the
// server's state: its first reply is what the page opens with and its second is what the reload
// finds. Most checks therefore come in pairs, one on the request that was sent and one on what the
// card shows once the reload is done.
class TestMotivational : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cards_data() {
        QTest::addColumn<Json>("slot");
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("clearEnabled");
        QTest::addColumn<QString>("lines");  // send time, note and last-saved lines shown, joined by "|"
        // This note is expected on the students' card alone; the other rows leave it out of their
        // lines.
        const QString studentNote =
            u"Students do not sign in on phones, so this message is delivered to all "
            u"parents' phones, as well as the Parents message."_s;
        // With no max_length in the reply the cap is 1500.
        QTest::newRow("student") << motivationalSlot("student", "Work hard.", "Students") << Json::object()
                                 << u"Students"_s << u"Write the daily message for students…"_s << 1500
                                 << u"Will be sent"_s << true
                                 << u"Sent daily at 6:20 AM|"_s + studentNote + u"|Last saved 3/3/2026 8:05"_s;
        // Three fallbacks in one row: without a label the group name is the title, a message of
        // spaces counts as empty and so can't be cleared, and a cap of 20.7 is cut down to 20.
        QTest::newRow("no label, blank message, capped")
            << motivationalSlot("parent", "   ") << Json{{"max_length", 20.7}} << u"parent"_s
            << u"Write the daily message for parent…"_s << 20 << u"Empty: nothing sent"_s << false
            << u"Sent daily at 6:40 AM|Last saved 3/3/2026 8:05"_s;
        // A group the page doesn't know still gets a card that can be edited, but no send time. A
        // time that can't be read drops the last-saved line, and a null cap means 1500 again.
        Json unknown = motivationalSlot("alumni", "Come back soon.", "Alumni");
        unknown["updated_at"] = "not a time";
        QTest::newRow("unknown group, bad time, null cap")
            << unknown << Json{{"max_length", nullptr}} << u"Alumni"_s << u"Write the daily message for alumni…"_s
            << 1500 << u"Will be sent"_s << true << QString();
    }
    void cards() {
        QFETCH(Json, slot);
        QFETCH(Json, extra);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(int, maxLength);
        QFETCH(QString, state);
        QFETCH(bool, clearEnabled);
        QFETCH(QString, lines);
        MotivationalRig rig;
        // The list also holds a plain string. It must be passed over without losing the slot
        // beside it, which is why exactly one card is expected.
        rig.backend().on("GET", kSlotsPath, motivationalReply(Json::array({slot, "not a slot"}), extra));
        MotivationalScreen* page = rig.open();
        QCOMPARE(page->cards().size(), 1);
        MotivationalSlotCard* card = page->cards()[0];
        QVERIFY(card->findChildren<QLabel*>().size() > 0);
        // Relies on the title being the first label among the card's children.
        QCOMPARE(card->findChildren<QLabel*>().first()->text(), title);
        QCOMPARE(card->field()->editor()->placeholderText(), hint);
        QCOMPARE(card->maxLength(), maxLength);
        QCOMPARE(card->stateLabel()->text(), state);
        QCOMPARE(card->clearButton()->isEnabled(), clearEnabled);
        // A card that has just been loaded has nothing unsaved, even where its message is blank.
        QVERIFY(!card->saveButton()->isEnabled());
        QVERIFY(!card->unsavedLabel()->isVisible());
        QStringList shown;
        // Only labels that can be seen count, and they are picked by how they begin. The joined
        // text also fixes their order: send time, note, last saved.
        for (QLabel* label : card->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (label->isVisible() && (text.startsWith(u"Sent daily"_s) || text.startsWith(u"Students do not"_s) ||
                                       text.startsWith(u"Last saved"_s))) {
                shown.append(text);
            }
        }
        QCOMPARE(shown.join(u'|'), lines);
        // The cap holds for typed text too.
        rig.type(card, QString(maxLength + 5, u'a'));
        // With a cap of 20, the 25 letters typed come down to 20; with 1500, 1505 come down to
        // 1500.
        QCOMPARE(card->field()->text().size(), maxLength);
        delete page;
    }

    // A save that may have been made (its reply cut, a gateway's failure) is told over the list instead of in a
    // toast, and stays past a toast's time until that group's next save; the list is read again under it, keeping
    // what was typed.
    void save_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<bool>("changedAfter");
        // The spaces disappear from the field only because the second read brings the stored text,
        // "Be kind.", back.
        QTest::newRow("untrimmed text") << u"  Be kind.  "_s
                                        << FakeReply::json(R"({"success": true, "message": "Parents message saved."})")
                                        << true << u"Parents message saved."_s << QString() << u"Be kind."_s << false;
        QTest::newRow("reply without a message")
            << u"Be kind."_s << FakeReply::ok() << true << u"Saved."_s << QString() << u"Be kind."_s << false;
        // A refusal is certain: nothing was stored. The text stays as typed, still counts as
        // unsaved, and the list isn't read again.
        QTest::newRow("refused") << u" Be kind."_s << FakeReply::json(400, R"({"detail": "Too long."})") << true
                                 << u"Too long."_s << QString() << u" Be kind."_s << true;
        // Changes are judged on the trimmed text. This trims to "Old words", the stored message,
        // so there is nothing to save.
        QTest::newRow("same after trimming") << u"  Old words \n"_s << FakeReply::ok() << false << QString()
                                             << QString() << u"  Old words \n"_s << false;
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        // The typed text keeps its leading space. The second read brings "Be kind.", which is the
        // same once trimmed, so the card no longer counts as changed.
        QTest::newRow("reply cut") << u" Be kind."_s << cut << true << QString()
                                   << u"The server closed the connection before the reply was complete. "_s +
                                          kWriteMayHaveBeenMade.toString()
                                   << u" Be kind."_s << false;
        // An HTML page with status 502 doesn't tell whether the write was made, so it is treated
        // like a cut reply and not like the 400 above.
        QTest::newRow("bad gateway") << u"Be kind."_s << FakeReply::bytes("<html>Gateway</html>", "text/html", 502)
                                     << true << QString()
                                     << u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString()
                                     << u"Be kind."_s << false;
    }
    void save() {
        QFETCH(QString, typed);
        QFETCH(FakeReply, reply);
        QFETCH(bool, saveEnabled);
        QFETCH(QString, snack);
        QFETCH(QString, warning);
        QFETCH(QString, fieldAfter);
        QFETCH(bool, changedAfter);
        MotivationalRig rig;
        // The first list is what the page opens with. The second stands for the server after the
        // write and is used only in rows where the save leads to a reload.
        rig.backend().onSequence("GET", kSlotsPath,
                                 {motivationalReply(Json::array({motivationalSlot("parent", "Old words", "Parents")})),
                                  motivationalReply(Json::array({motivationalSlot("parent", "Be kind.", "Parents")}))});
        rig.backend().on("PUT", u"/admin/motivational/parent"_s, reply);
        MotivationalScreen* page = rig.open();
        MotivationalSlotCard* card = page->card(u"parent"_s);
        QVERIFY(card);
        rig.type(card, typed);
        QCOMPARE(card->saveButton()->isEnabled(), saveEnabled);
        QCOMPARE(card->unsavedLabel()->isVisible(), saveEnabled);
        // With saving disabled there is no request to follow, so the row ends here.
        if (!saveEnabled) {
            delete page;
            return;
        }
        QCoro::waitFor(card->save());
        const QList<RecordedRequest> sent = rig.saves(u"/admin/motivational/parent"_s);
        QCOMPARE(sent.size(), 1);
        // The text is sent as typed, outer spaces included; trimming serves only to tell whether
        // it has changed.
        QCOMPARE(bodyOf(sent[0]), Json({{"message", typed.toStdString()}}));
        QCOMPARE(rig.snacks->currentText(), snack);
        QCOMPARE(page->writeWarning()->isVisible(), !warning.isEmpty());
        QCOMPARE(page->writeWarning()->text(), warning);
        // Two reads are the opening one and the reload. A refused save leaves it at one.
        QTRY_COMPARE(rig.backend().requests("GET", kSlotsPath).size(), changedAfter ? 1 : 2);
        // The reload's reply comes after the save is done, so the field and the changed state are
        // polled.
        QTRY_COMPARE(card->field()->text(), fieldAfter);
        QTRY_COMPARE(card->isChanged(), changedAfter);
        // The reload must keep the card object itself; a new one would lose the typed text and
        // leave this pointer dangling.
        QCOMPARE(page->card(u"parent"_s), card);
        QVERIFY(card->field()->isEnabled());
        if (!warning.isEmpty()) {
            using namespace std::chrono_literals;
            rig.clock->advance(6s);
            QVERIFY(page->writeWarning()->isVisible());
            QCOMPARE(page->writeWarning()->text(), warning);
            FakeReply saved = FakeReply::ok();
            // Holding this reply shows that the warning goes away when the next save starts, not
            // when it succeeds.
            saved.held = true;
            rig.backend().on("PUT", u"/admin/motivational/parent"_s, saved);
            rig.type(card, u"Be kinder."_s);
            // The task runs at once up to its first wait, so the warning can be checked on the
            // next line.
            QCoro::Task<> saving = card->save();
            QVERIFY(!page->writeWarning()->isVisible());
            QTRY_COMPARE(rig.backend().heldCount(), 1);
            rig.backend().releaseHeld();
            QCoro::waitFor(std::move(saving));
            QCOMPARE(rig.snacks->currentText(), u"Saved."_s);
        }
        delete page;
    }

    void clearAsksThenSendsEmpty() {
        MotivationalRig rig;
        // The second list, with an empty message, is what the page reads after the clear has been
        // sent.
        rig.backend().onSequence("GET", kSlotsPath,
                                 {motivationalReply(Json::array({motivationalSlot("staff", "Thank you.")})),
                                  motivationalReply(Json::array({motivationalSlot("staff", "")}))});
        rig.backend().on("PUT", u"/admin/motivational/staff"_s, FakeReply::ok());
        MotivationalScreen* page = rig.open();
        MotivationalSlotCard* card = page->card(u"staff"_s);
        // clear() waits on its dialog, so the task is kept and awaited only after the dialog has
        // been answered. Awaiting it first would never return.
        QCoro::Task<> cancelled = card->clear();
        rig.answer(u"Cancel"_s);
        QCoro::waitFor(std::move(cancelled));
        // Cancelling sends nothing and leaves the message in the field.
        QVERIFY(rig.saves(u"/admin/motivational/staff"_s).isEmpty());
        QCOMPARE(card->field()->text(), u"Thank you."_s);

        QCoro::Task<> clearing = card->clear();
        QTRY_VERIFY(!ModalOverlay::openDialogs(&rig.window).isEmpty());
        auto* dialog = qobject_cast<AlertDialog*>(ModalOverlay::openDialogs(&rig.window).first());
        // The slot has no label, so the question names the group, "staff".
        QCOMPARE(dialog->title(), u"Clear staff message?"_s);
        rig.answer(u"Clear"_s);
        QCoro::waitFor(std::move(clearing));
        const QList<RecordedRequest> sent = rig.saves(u"/admin/motivational/staff"_s);
        QCOMPARE(sent.size(), 1);
        // Clearing is an ordinary save of an empty message, sent as a PUT to the same path.
        QCOMPARE(bodyOf(sent[0]), Json({{"message", ""}}));
        // The state line changes, and with nothing left to clear or save, both buttons are off.
        QTRY_COMPARE(card->stateLabel()->text(), u"Empty: nothing sent"_s);
        QVERIFY(!card->clearButton()->isEnabled());
        QVERIFY(!card->saveButton()->isEnabled());
        delete page;
    }

    // A reload hands each group its card again: typed text stays, untouched fields follow the server.
    void reloadKeepsEdits() {
        MotivationalRig rig;
        // The second list has new texts and also the opposite order, so the test covers both
        // matching by group and the order of the cards.
        rig.backend().onSequence(
            "GET", kSlotsPath,
            {motivationalReply(Json::array({motivationalSlot("student", "A"), motivationalSlot("parent", "B")})),
             motivationalReply(Json::array({motivationalSlot("parent", "B2"), motivationalSlot("student", "A2")}))});
        MotivationalScreen* page = rig.open();
        MotivationalSlotCard* student = page->card(u"student"_s);
        MotivationalSlotCard* parent = page->card(u"parent"_s);
        rig.type(student, u"Typed by hand"_s);
        saveScreenshot(&rig.window, u"motivational_unsaved"_s);
        QCoro::waitFor(page->refresh());
        // Pointers are compared: the same two cards, now in the order of the new list.
        QCOMPARE(page->cards(), QList<MotivationalSlotCard*>({parent, student}));
        QCOMPARE(student->field()->text(), u"Typed by hand"_s);
        // The student's text differs from the server's new "A2" as well, so it still counts as
        // unsaved.
        QVERIFY(student->isChanged());
        QCOMPARE(parent->field()->text(), u"B2"_s);
        QVERIFY(!parent->isChanged());
        delete page;
    }

    // The group name holds a slash and a question mark. Unescaped, the first would split the path
    // and the second would start a query, so they have to go out as %2F and %3F.
    void groupIsOnePathSegment() {
        MotivationalRig rig;
        rig.backend().on("GET", kSlotsPath, motivationalReply(Json::array({motivationalSlot("a/b?c", "x")})));
        // The fallback answers whatever path the save uses, so a wrong one shows in the recorded
        // requests and not as a failed save.
        rig.backend().setFallback(FakeReply::ok());
        MotivationalScreen* page = rig.open();
        MotivationalSlotCard* card = page->cards().value(0);
        rig.type(card, u"y"_s);
        QCoro::waitFor(card->save());
        QCOMPARE(rig.saves(u"/admin/motivational/a%2Fb%3Fc"_s).size(), 1);
        delete page;
    }

    // The first read fails and the second succeeds. The server's own detail text becomes the title
    // of the error pane, and no card is shown until the retry.
    void loadFailureRetries() {
        MotivationalRig rig;
        rig.backend().onSequence("GET", kSlotsPath,
                                 {FakeReply::json(500, R"({"detail": "Messages are away."})"),
                                  motivationalReply(Json::array({motivationalSlot("staff", "Hi")}))});
        MotivationalScreen* page = rig.open();
        QCOMPARE(page->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(page->errorPane()->title(), u"Messages are away."_s);
        QVERIFY(page->cards().isEmpty());
        // Refreshing from the error pane runs the load again and takes the second reply of the
        // sequence.
        page->errorPane()->refresh();
        QTRY_COMPARE(page->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(page->cards().size(), 1);
        delete page;
    }
};

QTEST_MAIN(TestMotivational)
#include "tst_motivational.moc"
