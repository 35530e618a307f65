// The lesson-plan records' rules, the compose controller against the fake backend and the attachment picker.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/teaching/lesson_plan_compose_controller.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// The 7 in the two longer paths is the plan_id that ComposeRig's upload reply gives, so the three
// constants and that reply have to change together.
const QString kComposeUpload = u"/admin/lesson-plans/upload"_s;
const QString kComposeAttachments = u"/admin/lesson-plans/7/attachments"_s;
const QString kComposePlan = u"/admin/lesson-plans/7"_s;

// The sender sees a failure although the request arrived in full, so it cannot know whether the
// file was stored. The tests use this for the uncertain case, as opposed to an error status, which
// is a definite answer.
FakeReply composeCut() {
    // Stored, but the reply is cut off after its headers.
    FakeReply cut = FakeReply::json(R"({"success": true, "message": "Stored."})");
    cut.drop = FakeReply::Drop::MidBody;
    return cut;
}

// The plan as the server lists it after a save, with the named attachments.
FakeReply composeStoredPlan(const QStringList& names) {
    // The id is the 7 of kComposePlan, and the size 3 is the number of bytes ComposeRig::file()
    // writes, so a listed attachment agrees with the picked one in both name and size.
    Json attachments = Json::array();
    for (const QString& name : names) {
        attachments.push_back(Json{{"filename", name.toStdString()}, {"path", "/x"}, {"size", 3}});
    }
    return FakeReply::json(
        QByteArray::fromStdString(Json{{"success", true}, {"data", {{"id", 7}, {"attachments", attachments}}}}.dump()));
}

// Holds one controller with the files it is to send. Saves are repeated on the same controller,
// with the same document and extras, because what is tested is what it remembers between attempts.
struct ComposeRig {
    SessionRig session{makeSession(u"staff"_s, {}, false, 12)};
    QTemporaryDir dir;
    // Shared because save() is a static function that takes the pointer: the running save keeps
    // the controller alive even if the test lets go of it.
    std::shared_ptr<LessonPlanComposeController> controller;
    PickedAttachment document;
    QList<PickedAttachment> extras;
    // Attachment replies by file name; a name not listed is accepted.
    std::shared_ptr<QHash<QString, FakeReply>> extraReplies = std::make_shared<QHash<QString, FakeReply>>();

    // Passing an existing plan makes the controller start from that plan instead of a new one. The
    // extras are named extra1.pdf and upwards, the names by which extraReplies chooses a reply.
    explicit ComposeRig(std::optional<LessonPlanDetail> existing = std::nullopt, int extraCount = 3) {
        document = file(u"plan.docx"_s);
        for (int i = 1; i <= extraCount; ++i) {
            extras.append(file(u"extra%1.pdf"_s.arg(i)));
        }
        controller = std::make_shared<LessonPlanComposeController>(std::move(existing),
                                                                   session.container->read(staffRepositoryProvider));
        backend().on("POST", kComposeUpload, FakeReply::json(R"({"success": true, "plan_id": 7})"));
        // The handler shares the reply table instead of copying its contents, so replies a test
        // inserts or clears later take effect on the next request.
        backend().on("POST", kComposeAttachments, [replies = extraReplies](const RecordedRequest& request) {
            const RecordedPart* part = request.part("file");
            return replies->value(part ? QString::fromUtf8(part->filename) : QString(), FakeReply::ok());
        });
    }

    FakeBackend& backend() { return session.backend; }

    PickedAttachment file(const QString& name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("abc");
        return PickedAttachment{f.fileName(), name, 3};
    }

    // Runs a whole save and waits for it. True means that everything was stored; after false, the
    // controller's phase and message tell how far it got.
    bool save(bool submit = true) {
        LessonPlanUploadInput input{u"JS 1"_s, u"Maths"_s, u"First Term"_s, u"2025/2026"_s,
                                    3,         2,          u"2025-01-13"_s, u"2025-01-17"_s};
        input.submit = submit;
        return QCoro::waitFor(LessonPlanComposeController::save(controller, document, extras, input, 12));
    }

    // Lists each attachment request in the order made, including those whose reply was an error or
    // was lost. A name appears twice if the file was sent twice.
    QStringList attachmentNamesSent() const {
        QStringList names;
        for (const RecordedRequest& r : session.backend.requests("POST", kComposeAttachments)) {
            names.append(QString::fromUtf8(r.part("file")->filename));
        }
        return names;
    }
};

}  // namespace

class TestLessonPlanCompose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit is 20 * 1024 * 1024 = 20971520 bytes and is itself allowed; one byte more is
    // refused. The type is checked before the size, so the empty virus.exe is reported for its
    // type. Only the part after the last dot counts, which refuses plan.pdf.zip.
    void problemWith_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<std::optional<QString>>("problem");
        const std::optional<QString> none;
        QTest::newRow("upper-case extension") << u"notes.PDF"_s << qint64(10) << none;
        QTest::newRow("no extension") << u"scan"_s << qint64(10)
                                      << std::optional(u"scan: this file type is not allowed."_s);
        QTest::newRow("type before size")
            << u"virus.exe"_s << qint64(0) << std::optional(u"virus.exe: this file type is not allowed."_s);
        QTest::newRow("empty") << u"a.pdf"_s << qint64(0) << std::optional(u"a.pdf: the file is empty."_s);
        QTest::newRow("one byte over") << u"a.pdf"_s << qint64(20971521)
                                       << std::optional(u"a.pdf: larger than 20 MB."_s);
        QTest::newRow("exactly 20 MB") << u"a.pdf"_s << qint64(20971520) << none;
        QTest::newRow("last dot counts") << u"plan.pdf.zip"_s << qint64(5)
                                         << std::optional(u"plan.pdf.zip: this file type is not allowed."_s);
    }
    void problemWith() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(std::optional<QString>, problem);
        QCOMPARE(LessonPlanAttachmentRules::problemWith(name, size), problem);
    }

    // The result is lower-cased and has no dot. A name ending in a dot has an empty extension, the
    // same as a name without any dot.
    void extensionOf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << u"a.docx"_s << u"docx"_s;
        QTest::newRow("lower-cased") << u"Scan.JPEG"_s << u"jpeg"_s;
        QTest::newRow("last dot") << u"a.b.xlsx"_s << u"xlsx"_s;
        QTest::newRow("none") << u"README"_s << QString();
        QTest::newRow("trailing dot") << u"odd."_s << QString();
    }
    void extensionOf() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(LessonPlanAttachmentRules::extensionOf(name), extension);
    }

    // Kilobytes are rounded to whole numbers and megabytes keep one decimal: 1536 / 1024 = 1.5
    // becomes "2 KB", while 1572864 / 1048576 = 1.5 stays "1.5 MB". The unit changes at exactly
    // 1024 and 1048576.
    void sizeLabel_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("half a kilobyte rounds up") << qint64(1536) << u"2 KB"_s;
        QTest::newRow("first kilobyte") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("megabytes") << qint64(1572864) << u"1.5 MB"_s;
        QTest::newRow("first megabyte") << qint64(1048576) << u"1.0 MB"_s;
    }
    void sizeLabel() {
        QFETCH(qint64, size);
        QFETCH(QString, label);
        QCOMPARE((PickedAttachment{u"/x"_s, u"x"_s, size}.sizeLabel()), label);
    }

    // Three attachments cover the three roles: the PDF of the plan, an ordinary extra, and the
    // source document.
    void attachmentReaders() {
        const Json json = Json::parse(R"({"id": 3, "attachments": [
            {"filename": "plan.pdf", "is_lesson_plan_pdf": true},
            {"filename": "worksheet.pdf", "is_source_plan": "true"},
            {"filename": "plan.docx", "is_source_plan": true}]})");
        const LessonPlanDetail plan = LessonPlanDetail::fromJson(json);
        QVERIFY(!plan.attachments[1].isSourcePlan);  // the text "true" is not the flag
        // The flagged PDF is chosen although plan.docx carries the source flag. Both are kept out
        // of the extras, which leaves only the worksheet.
        QCOMPARE(plan.sourcePlan()->filename, u"plan.pdf"_s);
        QCOMPARE(plan.extraAttachments().size(), 1);
        QCOMPARE(plan.extraAttachments()[0].filename, u"worksheet.pdf"_s);
        // A plan without an attachments key is read as having none, and asking for its source
        // gives no value instead of failing.
        QCOMPARE(LessonPlanDetail::fromJson(Json::parse(R"({"id": 3})")).sourcePlan(), std::nullopt);
    }

    void planUploadFailureIsRepeatedWithTheSameRequestId() {
        ComposeRig rig;
        // The first upload's reply is lost and the second is answered in full, so the same
        // controller goes through both outcomes.
        rig.backend().onSequence("POST", kComposeUpload,
                                 {composeCut(), FakeReply::json(R"({"success": true, "plan_id": 7})")});
        QVERIFY(!rig.save());
        // Without a reply there is no plan id to attach anything to. The phase returns to Editing,
        // not Partial, and no extra is sent.
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Editing);
        QVERIFY(!rig.controller->planUploaded());
        QVERIFY(rig.controller->message().has_value());
        QVERIFY(rig.attachmentNamesSent().isEmpty());

        QVERIFY(rig.save());
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Done);
        const QList<RecordedRequest> uploads = rig.backend().requests("POST", kComposeUpload);
        QCOMPARE(uploads.size(), 2);
        const QByteArray id = uploads[0].part("client_request_id")->content;
        // fromString() gives a null id for text that is not a UUID, so this checks the format
        // before the two uploads are compared.
        QVERIFY(!QUuid::fromString(QString::fromLatin1(id)).isNull());
        // The repeated id is what lets a server recognise the second upload as the first one sent
        // again, and not as another plan.
        QCOMPARE(uploads[1].part("client_request_id")->content, id);
        QCOMPARE(rig.controller->planId(), 7);
        QCOMPARE(rig.attachmentNamesSent(), (QStringList{u"extra1.pdf"_s, u"extra2.pdf"_s, u"extra3.pdf"_s}));
    }

    // Extra 2 reaches the server but its reply is lost: extra 3 waits, and the next save finds extra 2 stored.
    void partialSaveReconcilesBeforeResending() {
        ComposeRig rig;
        // Extra 1 is accepted and extra 2 is cut off. The save stops there, so 2 of 3 are reported
        // missing: one uncertain and one not tried.
        rig.extraReplies->insert(u"extra2.pdf"_s, composeCut());
        rig.backend().on("GET", kComposePlan, composeStoredPlan({u"plan.docx"_s, u"extra1.pdf"_s, u"extra2.pdf"_s}));
        QVERIFY(!rig.save(false));
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Partial);
        QCOMPARE(rig.controller->message(), u"Your plan is saved, but 2 of 3 extra attachments did not upload."_s);
        QCOMPARE(rig.attachmentNamesSent(), (QStringList{u"extra1.pdf"_s, u"extra2.pdf"_s}));
        // Extras are tracked by path, not by name. Extra 2 is both failed and unconfirmed, while
        // extra 3 has no failure because it was not sent.
        QVERIFY(rig.controller->unconfirmedExtras().contains(rig.extras[1].path));
        QVERIFY(rig.controller->failureForExtra(rig.extras[1].path).has_value());
        QCOMPARE(rig.controller->failureForExtra(rig.extras[2].path), std::nullopt);

        rig.extraReplies->clear();
        // Forgets the first save's requests, so the counts below belong to the second save alone.
        rig.backend().clearRequests();
        QVERIFY(rig.save(true));
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Done);
        // The plan itself is already stored, so the second save skips its upload. It reads the
        // plan once, finds extra 2 there, and sends only extra 3.
        QCOMPARE(rig.backend().requests("POST", kComposeUpload).size(), 0);
        QCOMPARE(rig.backend().requests("GET", kComposePlan).size(), 1);
        QCOMPARE(rig.attachmentNamesSent(), (QStringList{u"extra3.pdf"_s}));
        // The plan was stored as a draft; the retry's flag changes nothing on the server.
        QCOMPARE(rig.controller->storedAsSubmitted(), false);
    }

    // A file of the same name that was on the plan before does not count as the lost upload.
    void reconcileLeavesEarlierAttachmentsOut() {
        // The plan already has an extra1.pdf, and the new extra has the same name. Seeing that
        // name on the server proves nothing about the new upload.
        LessonPlanDetail existing;
        existing.summary.id = 7;
        existing.attachments = {LessonPlanAttachment{u"extra1.pdf"_s, u"/p"_s, u"1 KB"_s, false, false}};
        ComposeRig rig(existing, 1);
        rig.extraReplies->insert(u"extra1.pdf"_s, composeCut());
        // One extra1.pdf is listed, no more than before the save, so the lost upload did not
        // arrive and has to be sent again.
        rig.backend().on("GET", kComposePlan, composeStoredPlan({u"plan.docx"_s, u"extra1.pdf"_s}));
        QVERIFY(!rig.save());
        // The wording follows the total, not the number that failed: "1 of 1 extra attachment"
        // here, but "1 of 3 extra attachments" elsewhere.
        QCOMPARE(rig.controller->message(), u"Your plan is saved, but 1 of 1 extra attachment did not upload."_s);
        rig.extraReplies->clear();
        QVERIFY(rig.save());
        QCOMPARE(rig.attachmentNamesSent(), (QStringList{u"extra1.pdf"_s, u"extra1.pdf"_s}));
    }

    // The reply goes to extra 1. A 400 concerns that file alone, so the other two are still sent
    // and 1 of 3 is missing. After a 401 or a lost reply the save stops, so all 3 are missing.
    // Only the lost reply leaves the file unconfirmed, since an error status is a definite answer.
    void failedExtras_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unconfirmed");
        const QStringList all{u"extra1.pdf"_s, u"extra2.pdf"_s, u"extra3.pdf"_s};
        QTest::newRow("400 goes on") << FakeReply::json(400, R"({"detail": "Too big."})") << all
                                     << u"Your plan is saved, but 1 of 3 extra attachments did not upload."_s << false;
        QTest::newRow("401 stops") << FakeReply::json(401, R"({"detail": "Expired."})") << QStringList{u"extra1.pdf"_s}
                                   << u"Your plan is saved, but 3 of 3 extra attachments did not upload."_s << false;
        QTest::newRow("network stops") << composeCut() << QStringList{u"extra1.pdf"_s}
                                       << u"Your plan is saved, but 3 of 3 extra attachments did not upload."_s << true;
    }
    void failedExtras() {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QFETCH(bool, unconfirmed);
        ComposeRig rig;
        rig.extraReplies->insert(u"extra1.pdf"_s, reply);
        QVERIFY(!rig.save());
        QCOMPARE(rig.attachmentNamesSent(), sent);
        QCOMPARE(rig.controller->message(), message);
        QCOMPARE(rig.controller->unconfirmedExtras().contains(rig.extras[0].path), unconfirmed);
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Partial);
    }

    void unreadableExtraDoesNotStopTheOthers() {
        ComposeRig rig(std::nullopt, 2);
        // Only the path changes, to a file that does not exist; the name stays extra1.pdf. That is
        // why the failure is expected to mention extra1.pdf and not gone.pdf.
        rig.extras[0].path = rig.dir.filePath(u"gone.pdf"_s);
        QVERIFY(!rig.save());
        // The unreadable file fails before any request is made, so it is missing from the list
        // while extra 2 goes through.
        QCOMPARE(rig.attachmentNamesSent(), QStringList{u"extra2.pdf"_s});
        QVERIFY(rig.controller->failureForExtra(rig.extras[0].path)->contains(u"extra1.pdf"_s));
        QCOMPARE(rig.controller->message(), u"Your plan is saved, but 1 of 2 extra attachments did not upload."_s);
    }

    void listenersAreToldEachStep() {
        // With two extras the expected number of signals is 1 + 1 + 2 + 1 = 5; another number of
        // extras would change the total.
        ComposeRig rig(std::nullopt, 2);
        QSignalSpy changes(rig.controller.get(), &LessonPlanComposeController::changed);
        QVERIFY(rig.save());
        // Save started, plan upload started, one per extra, save ended.
        QCOMPARE(changes.size(), 5);
    }

    void secondSaveWhileSavingIsRefused() {
        ComposeRig rig(std::nullopt, 0);
        FakeReply held = FakeReply::json(R"({"success": true, "plan_id": 7})");
        held.held = true;
        rig.backend().on("POST", kComposeUpload, held);
        LessonPlanUploadInput input;
        // The first save runs up to its first wait and has set the phase to Saving by the time the
        // call returns. The second call is refused on that phase while the first is still open.
        QCoro::Task<bool> first = LessonPlanComposeController::save(rig.controller, rig.document, {}, input, 12);
        QCOMPARE(rig.controller->phase(), LessonPlanComposePhase::Saving);
        QVERIFY(!QCoro::waitFor(LessonPlanComposeController::save(rig.controller, rig.document, {}, input, 12)));
        // The request has to reach the backend before it is released; releasing earlier would find
        // nothing held, and the first save would go on waiting.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.backend().releaseHeld();
        QVERIFY(QCoro::waitFor(std::move(first)));
        QCOMPARE(rig.backend().requests("POST", kComposeUpload).size(), 1);
    }

    // The owner goes while the plan upload is on its way: the save ends quietly, touching nothing freed.
    void disposedMidSave() {
        ComposeRig rig;
        FakeReply held = FakeReply::json(R"({"success": true, "plan_id": 7})");
        held.held = true;
        rig.backend().on("POST", kComposeUpload, held);
        // Takes the place of a page that listens to the controller. It is on the heap so that it
        // can be deleted in the middle of the save.
        auto* listener = new QObject;
        int told = 0;
        QObject::connect(rig.controller.get(), &LessonPlanComposeController::changed, listener, [&told] { ++told; });
        LessonPlanUploadInput input;
        QCoro::Task<bool> saving =
            LessonPlanComposeController::save(rig.controller, rig.document, rig.extras, input, 12);
        // Taken after the save has begun, so the signals sent on the way to its first wait are
        // already counted.
        const int before = told;
        // Disposing comes before the pointer is dropped, as the controller can no longer be
        // reached through the rig afterwards.
        rig.controller->dispose();
        rig.controller.reset();  // only the running save still holds it
        delete listener;
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.backend().releaseHeld();
        // The upload is answered with success, yet the save returns false and sends none of the
        // three extras, because the controller was disposed meanwhile.
        QVERIFY(!QCoro::waitFor(std::move(saving)));
        QCOMPARE(told, before);
        QVERIFY(rig.attachmentNamesSent().isEmpty());
    }

    // A plan takes 10 extra files. With 9 attached there is room for one: a.pdf is accepted and
    // the next two are skipped by name. A refused type is dropped before the room is counted, so
    // tool.exe does not take the last place from a.pdf.
    void picker_data() {
        QTest::addColumn<int>("attached");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("nine attached") << 9 << QStringList{u"a.pdf"_s, u"b.pdf"_s, u"c.docx"_s}
                                       << QStringList{u"a.pdf"_s}
                                       << QStringList{u"b.pdf: skipped, the limit is 10 extra files per plan."_s,
                                                      u"c.docx: skipped, the limit is 10 extra files per plan."_s};
        QTest::newRow("refused type uses no room")
            << 9 << QStringList{u"tool.exe"_s, u"a.pdf"_s} << QStringList{u"a.pdf"_s}
            << QStringList{u"tool.exe: this file type is not allowed."_s};
        QTest::newRow("ten attached") << 10 << QStringList{u"a.pdf"_s} << QStringList{}
                                      << QStringList{u"A lesson plan can have at most 10 extra files."_s};
        // The extension check ignores case, and the accepted name keeps its own spelling.
        QTest::newRow("room for all") << 0 << QStringList{u"a.pdf"_s, u"b.PNG"_s} << QStringList{u"a.pdf"_s, u"b.PNG"_s}
                                      << QStringList{};
    }
    void picker() {
        QFETCH(int, attached);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, problems);
        auto dialog = std::make_shared<FakeFileDialog>();
        QList<PickedFile> files;
        for (const QString& name : chosen) {
            files.append(PickedFile{u"/home/t/"_s + name, name, 100});
        }
        dialog->answerWith(files);
        const std::optional<AttachmentPickOutcome> outcome =
            QCoro::waitFor(pickLessonPlanAttachments(dialog, attached));
        QVERIFY(outcome.has_value());
        QStringList names;
        for (const PickedAttachment& file : outcome->files) {
            names.append(file.name);
        }
        QCOMPARE(names, accepted);
        QCOMPARE(outcome->problems, problems);
        // With no room left the dialog is not opened at all; the user gets the limit message
        // instead of choosing files in vain.
        QCOMPARE(dialog->requests.size(), attached >= 10 ? 0 : 1);
        if (!dialog->requests.isEmpty()) {
            QCOMPARE(dialog->requests[0].extensions, LessonPlanAttachmentRules::allowedExtensions());
        }
    }

    void pickerCancelledOrBroken() {
        auto dialog = std::make_shared<FakeFileDialog>();
        // The dialog has been given no answer, which is its way of being cancelled. The result is
        // no value, so a caller can tell it from an outcome with an empty file list.
        QCOMPARE(QCoro::waitFor(pickLessonPlanAttachments(dialog, 0)), std::nullopt);
        // A dialog that fails does give an outcome, with no files and one problem. The dialog's
        // own text is replaced by a general message.
        dialog->answerWithError(u"No portal."_s);
        QCOMPARE(QCoro::waitFor(pickLessonPlanAttachments(dialog, 0)),
                 (AttachmentPickOutcome{{}, {u"Could not open the file picker."_s}}));
    }
};

// The moc include after this line supplies the meta-object code for the test class, which is
// declared in this source file.
QTEST_MAIN(TestLessonPlanCompose)
#include "tst_lesson_plan_compose.moc"
