// The communication book, broadcasts, announcements and school documents, each screen built on its own over
// the fake backend through the real client: what is queued or sent, what the user is told, and what shows.

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/db/app_database.h"
#include "core/db/db_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/field_frame.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/segmented_button.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/messaging/announcement_repository.h"
#include "shells/staff/data/messaging/broadcast_target.h"
#include "shells/staff/data/messaging/communication_controller.h"
#include "shells/staff/screens/messaging/announcements_screen.h"
#include "shells/staff/screens/messaging/broadcast_screen.h"
#include "shells/staff/screens/messaging/communication_history_screen.h"
#include "shells/staff/screens/messaging/communication_pickers.h"
#include "shells/staff/screens/messaging/communication_screen.h"
#include "shells/staff/screens/messaging/communication_write_screen.h"
#include "shells/staff/screens/messaging/documents_screen.h"
#include "shells/staff/widgets/inline_retry.h"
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

// The session and the stored credentials both carry this one token, and the document downloads at
// the end of the tests must send it back as their bearer header.
const QString kToken = u"h.eyJ1c2VyX2lkIjo3fQ.s"_s;
// Outbox rows are filed by owner as well as by shell. The rig sets this owner on the container and
// pendingNotes asks for the same one, so the two must change together or the waiting rows are not
// found.
const QString kOwner = u"user:7"_s;
// New notes are posted to this path as it stands, with its final slash. The history test reads the
// same path with the student's id added, as in /admin/communication/41.
const QString kNotePath = u"/admin/communication/"_s;

// A gateway that cannot reach the school's server: the outbox keeps the note for later.
FakeReply unreachable() {
    return FakeReply::json(503, R"({"detail":"Service unavailable"})");
}

// The connection closes without a reply.
FakeReply droppedReply() {
    // Everything but the drop stays at its default, because no status or body ever reaches the
    // client. The screens have to cope with a transport failure here, not with an answer from the
    // server.
    FakeReply reply;
    reply.drop = FakeReply::Drop::BeforeReply;
    return reply;
}

// The default name is padded with blanks on purpose: the offline note test expects "Mrs Ade" in
// the payload, so it also proves that the name is trimmed on its way from the session. An empty
// permission list gives the account that the gated screens turn away.
AuthSession staffSession(QStringList permissions, std::optional<QString> name = u"  Mrs Ade  "_s) {
    AuthSession session = makeSession(u"staff"_s, std::move(permissions), false, 7, kToken);
    session.name = std::move(name);
    return session;
}

// A part that was not sent comes back as "<missing>", so it cannot be mistaken for a part sent
// with no content. The broadcast test relies on this: comparing class_name with an empty string
// passes only when the part is really there.
QString partText(const RecordedRequest& request, const char* name) {
    const RecordedPart* part = request.part(name);
    return part ? QString::fromUtf8(part->content) : u"<missing>"_s;
}

// A window with the staff workspace's services: the fake backend, a session set by the test, an outbox in a
// temporary folder, and the file dialog, file opener, folders and network of the test.
struct Rig {
    // Declared before the fixture, which is given its address. Members are destroyed in reverse
    // order, so the hold outlives the container that points to it.
    SessionHold hold;
    QTemporaryDir dir;
    // The folder's path is captured when this member is built, so dir has to be declared above it.
    // It also means the database folder is removed only after the rig's own reference to the
    // database is gone.
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
    std::shared_ptr<FakeReachability> network = std::make_shared<FakeReachability>();
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    // Declared last because its constructor arguments use the hold and the fakes above. For the
    // same reason it is the first member to be destroyed, while everything it was given still
    // exists.
    AuthScreenFixture f;

    // The default session may both send broadcasts and create announcements, so most tests need no
    // session of their own. The fakes are cast to their interface types because that is what the
    // providers hold, while the rig keeps the concrete types for scripting and inspection.
    explicit Rig(AuthSession session = staffSession({u"broadcast.send"_s, u"announcement.create"_s}))
        : f({sessionFromTest(&hold), appDatabaseProvider.overrideWithValue(db),
             reachabilityProvider.overrideWithValue(std::shared_ptr<Reachability>(network)),
             fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        // The stored entries describe the same signed-in staff user as the session set below, last
        // active at the fake clock's present time. They are written before the session provider is
        // first read here.
        f.storage->setEntry(TokenStore::kToken, kToken);
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        setTestSession(*f.container, std::move(session));
        // Waits until the session has resolved, so the scope and the owner are set on a container
        // that already has its user and a screen shown afterwards does not start in a loading
        // session.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // No shell is started in these tests, so the scope and the outbox owner that go with it
        // are set by hand. A queued note is then stored under "staff" and "user:7", which are the
        // values pendingNotes looks for.
        f.container->read(currentShellScopeProvider.controller())->set(u"staff"_s);
        f.container->read(outboxOwnerProvider.controller())->set(kOwner);
        f.window.resize(720, 900);
    }
    // A destructor's body runs before the members are destroyed, so the hold is opened while the
    // container and its services are still alive.
    ~Rig() { hold.open(); }

    template <typename Screen>
    Screen* show() {
        return f.show<Screen>();
    }
    ProviderContainer& container() { return *f.container; }
    FakeBackend& backend() { return f.backend; }
    // Gives an empty string when no toast is showing, so a test can compare with an empty text to
    // say that the user was told nothing in this way.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }

    // The waiting rows, once the engine is not sending any.
    QList<OutboxRow> pendingNotes() {
        auto engine = container().read(syncEngineProvider);
        // A row that is being sent could leave the outbox while it is read, so the engine gets up
        // to five seconds to come to rest. After that the log has a warning and the list is empty.
        if (!QTest::qWaitFor([&engine] { return !engine->isDraining(); }, 5000)) {
            qWarning("engine busy");
            return {};
        }
        auto outbox = container().read(outboxRepositoryProvider);
        QList<OutboxRow> rows;
        QSet<qint64> seen;
        // The outbox hands out one row at a time and leaves out the ids already seen. Adding each
        // id is what moves the loop on: with two waiting rows there are three calls, the last of
        // which finds nothing and ends it.
        while (auto row = QCoro::waitFor(outbox->nextPending(u"staff"_s, kOwner, seen))) {
            seen.insert(row->id);
            rows.append(*row);
        }
        return rows;
    }

    // A file of the test with these bytes.
    QString makeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        // The file is closed, and its bytes written out, when this local object goes out of scope.
        // The caller therefore gets a path whose content is complete.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

// Both pickers of the communication book load from these two replies. Kemi Bello has id 41, and
// that number comes back in the note payload and in the history path, so a change here has to be
// made there too.
void scriptRoster(FakeBackend& backend) {
    backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
    backend.on(
        "GET", u"/attendance/students"_s,
        FakeReply::json(R"({"success":true,"students":[{"id":41,"name":"Kemi Bello"},{"id":42,"name":"Tobi"}]})"));
}

// Picks the class and the student in a view's pickers once their lists have loaded.
void pickStudent(CommunicationPickers* pickers, const QString& student) {
    // The steps follow the way the lists load: a class can be picked only once the class picker is
    // shown, and the students arrive after that choice. Waiting for the student picker to be
    // visible is not enough, since it must also have items before a name can be picked.
    QTRY_VERIFY(pickers->classPicker()->isVisible());
    pick(pickers->classPicker(), u"JS1"_s);
    QTRY_VERIFY(pickers->studentPicker()->isVisible() && !pickers->studentPicker()->items().isEmpty());
    pick(pickers->studentPicker(), student);
}

// The titles keep the order of the rows on the screen, so comparing them with a list also checks
// which row comes first.
QStringList rowTitles(const QList<ListTile*>& rows) {
    QStringList titles;
    for (const ListTile* row : rows) {
        titles.append(row->title());
    }
    return titles;
}

}  // namespace

// Each test builds its own rig, so no session, outbox row or scripted reply passes from one to the
// next. A slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once for each row.
class TstStaffMessaging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends the standard locations to Qt's test folders, so that code which asks for the user's
    // data or cache folder does not touch the real one.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- Communication book ---

    void notePayloadFollowsTheTextsAndTheSession_data() {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QByteArray>("expected");  // without "client_request_id"
        QTest::newRow("both, trimmed") << u" Read chapter 4 "_s << u"Well done\n"_s << u" Mrs Ade "_s
                                       << QByteArray(R"({"student_id":41,"teacher_name":"Mrs Ade",)"
                                                     R"("assignment":"Read chapter 4","teacher_comment":"Well done"})");
        // A text of nothing but blanks is sent as null, not as an empty string and not left out.
        // The member is always in the payload, whichever of the two texts is missing.
        QTest::newRow("blank assignment is null")
            << u"   "_s << u"Good"_s << u"Mrs Ade"_s
            << QByteArray(R"({"student_id":41,"teacher_name":"Mrs Ade","assignment":null,"teacher_comment":"Good"})");
        // The teacher's name is the one field that has a substitute: when nothing is left after
        // trimming, "Teacher" is sent in its place. The comment is a null string here and becomes
        // null just as a blank one does.
        QTest::newRow("blank name is Teacher")
            << u"Task"_s << QString() << u"  "_s
            << QByteArray(R"({"student_id":41,"teacher_name":"Teacher","assignment":"Task","teacher_comment":null})");
    }
    void notePayloadFollowsTheTextsAndTheSession() {
        QFETCH(QString, assignment);
        QFETCH(QString, comment);
        QFETCH(QString, teacher);
        QFETCH(QByteArray, expected);
        Json payload = communicationNotePayload(41, teacher, assignment, comment, u"id-1"_s);
        // The order of the members is part of what is checked, since the payload is compared as
        // bytes. The student id has to come first and the request id last; sorted by name, the
        // assignment would lead. The request id is then taken out, so that the expected texts in
        // the table need not repeat it.
        QCOMPARE(QByteArray::fromStdString(payload.back().dump()), QByteArray(R"("id-1")"));
        QCOMPARE(QByteArray::fromStdString(payload.items().begin().key()), QByteArray("student_id"));
        payload.erase("client_request_id");
        QCOMPARE(QByteArray::fromStdString(payload.dump()), expected);
    }

    void eachNoteIsItsOwnOutboxRow() {
        Rig rig;
        // With the server out of reach, saved notes stay in the outbox, where the test can read
        // them back. A reply of success would let the engine deliver and remove them first.
        rig.backend().on("POST", kNotePath, unreachable());
        ProviderContainer& c = rig.container();
        // Held until the test ends, so that the controller's provider has a listener for as long
        // as the controller is in use.
        Subscription keep = c.listen(communicationControllerProvider, [](const bool&) {});
        auto controller = c.read(communicationControllerProvider.controller());

        // With both texts blank the save reports false and adds nothing. That is why the count
        // further down is two, not three.
        QVERIFY(!QCoro::waitFor(CommunicationController::saveNote(controller, u" "_s, 41, u"\t"_s, u"T"_s)));
        QVERIFY(QCoro::waitFor(CommunicationController::saveNote(controller, u"Same"_s, 41, QString(), u"T"_s)));
        // The same student, text and teacher a second time is a second note, not a repeat of the
        // first. Both calls must succeed and both rows must remain, so the key that tells
        // duplicates apart cannot be made from the content.
        QVERIFY(QCoro::waitFor(CommunicationController::saveNote(controller, u"Same"_s, 41, QString(), u"T"_s)));
        QVERIFY(!controller->saving());

        const QList<OutboxRow> rows = rig.pendingNotes();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].dedupeKey != rows[1].dedupeKey);
        for (const OutboxRow& row : rows) {
            const Json payload = Json::parse(row.payload.toStdString());
            const QString uuid = QString::fromStdString(payload["client_request_id"].get<std::string>());
            // A random UUID is asked for, and this also checks the format: a string that is no
            // UUID parses to a null one, whose version is not Random.
            QCOMPARE(QUuid::fromString(uuid).version(), QUuid::Random);
            // The key and the label are both built from the request id in the payload, as "comm:"
            // and the UUID. A row can thus be matched to the note it carries without parsing
            // anything else.
            QCOMPARE(row.dedupeKey, u"comm:"_s + uuid);
            QCOMPARE(row.label, u"comm:"_s + uuid);
            QCOMPARE(row.endpoint, kNotePath);
            QCOMPARE(row.method, u"POST"_s);
            QCOMPARE(row.shellScope, u"staff"_s);
            // The row must not be marked idempotent, although its payload carries a request id of
            // its own.
            QVERIFY(!row.idempotent);
        }
    }

    void noteWrittenOfflineIsQueuedThenDeliveredOnce() {
        Rig rig;
        scriptRoster(rig.backend());
        // An empty set of connection kinds stands for a device that is offline. The reply scripted
        // below also fails, so the note cannot get through even if a send is tried.
        rig.network->setConnectionKinds({});
        rig.backend().on("POST", kNotePath, unreachable());
        auto* screen = rig.show<CommunicationScreen>();
        auto* write = qobject_cast<CommunicationWriteScreen*>(screen->view());
        QVERIFY(write);
        // Queueing needs a student first, so the button stays disabled until the pickers hold one.
        // Blank texts do not disable it; they are refused on the press, with a message.
        QVERIFY(!write->queueButton()->isEnabled());
        pickStudent(write->pickers(), u"Kemi Bello"_s);
        QVERIFY(write->queueButton()->isEnabled());

        // Both texts blank, "Queue" pressed by keyboard: nothing is queued, the focus goes to the assignment.
        rig.f.window.activateWindow();
        // Keyboard focus is given only to widgets in the active window, so the checks on the focus
        // below would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        pressWithKeyboard(write->queueButton());
        QTRY_COMPARE(rig.snack(), u"Enter an assignment or a comment before saving."_s);
        QVERIFY(rig.pendingNotes().isEmpty());
        QTRY_VERIFY(holdsFocus(write->assignmentField()));

        write->commentField()->setText(u"Kemi did well in today's test."_s);
        saveScreenshot(&rig.f.window, u"communication_write"_s);
        write->queueButton()->click();
        QTRY_COMPARE(rig.snack(), u"Note queued for sending."_s);
        // A queued note clears the texts and the student but keeps the class, ready for the next
        // pupil of the same class. With no student chosen the button is disabled again, so a
        // second press cannot queue the note twice.
        QCOMPARE(write->commentField()->text(), QString());
        QCOMPARE(write->pickers()->chosenClass(), u"JS1"_s);
        QVERIFY(!write->pickers()->chosenStudent());
        QVERIFY(!write->queueButton()->isEnabled());

        // In the outbox at once, whatever the network says.
        QList<OutboxRow> rows = rig.pendingNotes();
        QCOMPARE(rows.size(), 1);
        const Json payload = Json::parse(rows[0].payload.toStdString());
        // The request id is random, so it is taken from the payload itself and set into the
        // expected text; everything around it is fixed. The apostrophe is written as a hex escape,
        // which ends before the s because s is not a hex digit.
        const QByteArray expected =
            "{\"student_id\":41,\"teacher_name\":\"Mrs Ade\",\"assignment\":null,"
            "\"teacher_comment\":\"Kemi did well in today\x27s test.\",\"client_request_id\":" +
            QByteArray::fromStdString(payload["client_request_id"].dump()) + "}";
        QCOMPARE(QByteArray::fromStdString(payload.dump()), expected);
        // An attempt must have been made before the record of requests is cleared below. If it
        // came later, it would be counted with the delivery and the count of one would no longer
        // hold.
        QTRY_VERIFY(!rig.backend().requests("POST", kNotePath).isEmpty());  // the attempt failed

        rig.backend().clearRequests();
        rig.backend().on("POST", kNotePath, FakeReply::ok());
        // Going from no connection to Wi-Fi is the only prompt given here: the test does not press
        // anything or start the engine itself. The new reply is in place first, so the send that
        // follows can succeed.
        rig.network->setConnectionKinds({ConnectionKind::Wifi});
        QTRY_VERIFY(rig.pendingNotes().isEmpty());
        const QList<RecordedRequest> sent = rig.backend().requests("POST", kNotePath);
        QCOMPARE(sent.size(), 1);
        // The delivered note carries the id it was queued with, so a retry stays the same note to
        // the server.
        QCOMPARE(bodyOf(sent[0])["client_request_id"], payload["client_request_id"]);
        // The idempotency key in the header is a value of its own. Using the note's request id for
        // it as well would break this check.
        QVERIFY(sent[0].header("idempotency-key") !=
                QByteArray::fromStdString(payload["client_request_id"].get<std::string>()));
    }

    void historyShowsTheStudentsNotes_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("state");
        // An empty message means that the text is not compared. It is left empty for the failed
        // row, where the test asks only that some text is shown.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("notes");
        using State = CommunicationHistoryScreen::State;
        // Three entries give two notes: the bare string is passed over, while the last object is
        // kept although it has neither an assignment nor a comment.
        QTest::newRow("notes")
            << FakeReply::json(
                   R"({"success":true,"communications":[{"id":1,"teacher_name":"Mrs Ade","assignment":"Read","teacher_comment":null,"created_at":"2026-12-01 10:00"},"x",{"id":2,"teacher_name":"Mr Obi","created_at":"2026-12-02"}]})")
            << int(State::Listed) << QString() << 2;
        // An object where the list should be is read as having no notes, so the user sees the
        // empty message and not an error.
        QTest::newRow("not a list") << FakeReply::json(R"({"success":true,"communications":{}})") << int(State::Empty)
                                    << u"No communication notes yet."_s << 0;
        // A note without an id is treated more strictly than a stray string: it fails the whole
        // reply instead of being skipped.
        QTest::newRow("note without id") << FakeReply::json(
                                                R"({"success":true,"communications":[{"teacher_name":"A"}]})")
                                         << int(State::Failed) << QString() << 0;
    }
    void historyShowsTheStudentsNotes() {
        QFETCH(FakeReply, reply);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(int, notes);
        Rig rig;
        scriptRoster(rig.backend());
        rig.backend().on("GET", u"/admin/communication/41"_s, reply);
        auto* screen = rig.show<CommunicationScreen>();
        // The second entry of the switch is the history. The view is replaced at once, so the one
        // fetched on the next line is already the new one, with pickers of its own that have
        // nothing chosen.
        screen->viewSwitch()->setCurrentIndex(1);
        auto* history = qobject_cast<CommunicationHistoryScreen*>(screen->view());
        QVERIFY(history);
        QCOMPARE(history->messageLabel()->text(), u"Select a class and student."_s);
        pickStudent(history->pickers(), u"Kemi Bello"_s);
        QTRY_COMPARE(int(history->state()), state);
        QCOMPARE(history->notes().size(), notes);
        if (!message.isEmpty()) {
            QCOMPARE(history->messageLabel()->text(), message);
        }
        if (history->state() == CommunicationHistoryScreen::State::Failed) {
            QVERIFY(!history->messageLabel()->text().isEmpty());
        }
        if (notes > 0) {
            saveScreenshot(&rig.f.window, u"communication_history"_s);
        }
    }

    // --- Broadcasts ---

    void broadcastSendsFieldsAndFilesAsParts() {
        Rig rig;
        rig.backend().on("POST", u"/admin/broadcast"_s,
                         FakeReply::json(R"({"success":true,"broadcast_id":9,"recipients":3,"sent":2})"));
        const QString a = rig.makeFile(u"term plan.pdf"_s, "%PDF a");
        // The size of 1536 bytes is exactly one and a half kilobytes, which the label must round
        // up to "2 KB".
        const QString b = rig.makeFile(u"photo.png"_s, QByteArray(1536, 'x'));
        auto* screen = rig.show<BroadcastScreen>();
        // The first file is picked twice. Of three picks two stay, in the order they were picked,
        // and that order decides which becomes media1 and which media2.
        rig.dialog->answerWith({FakeFileDialog::fileAt(a), FakeFileDialog::fileAt(b), FakeFileDialog::fileAt(a)});
        QCoro::waitFor(screen->addFiles());
        QCOMPARE(screen->files().size(), 2);
        QCOMPARE(screen->fileCounter()->text(), u"2 / 10"_s);
        QCOMPARE(screen->files()[1].sizeLabel(), u"2 KB"_s);

        screen->titleField()->setText(u" Open day "_s);
        screen->messageField()->setText(u"Parents are welcome."_s);
        pick(screen->targetPicker(), u"JS2"_s);
        QVERIFY(screen->classBanner()->isVisible());
        QCOMPARE(screen->classBanner()->text(), u"Sending broadcast to parents of JS2 students"_s);
        saveScreenshot(&rig.f.window, u"broadcast_compose"_s);
        QCoro::waitFor(screen->send());

        const QList<RecordedRequest> sent = rig.backend().requests("POST", u"/admin/broadcast"_s);
        QCOMPARE(sent.size(), 1);
        QStringList names;
        for (const RecordedPart& part : sent[0].parts) {
            names.append(QString::fromUtf8(part.name));
        }
        names.sort();  // the server side reads the parts by name
        // The six text fields are sent every time, including those that do not apply to the
        // target, and the files are numbered from one. Two files therefore make eight parts.
        QCOMPARE(names, (QStringList{u"class_name"_s, u"department"_s, u"leadership_cadre"_s, u"media1"_s, u"media2"_s,
                                     u"message"_s, u"target_type"_s, u"title"_s}));
        QCOMPARE(partText(sent[0], "title"), u"Open day"_s);
        // A class travels as the target type itself: "JS2" is sent here, while class_name is
        // present but empty. The two are not filled together.
        QCOMPARE(partText(sent[0], "target_type"), u"JS2"_s);
        QCOMPARE(partText(sent[0], "class_name"), QString());
        QCOMPARE(partText(sent[0], "department"), QString());
        QCOMPARE(sent[0].part("media1")->filename, QByteArray("term plan.pdf"));
        QCOMPARE(sent[0].part("media1")->content, QByteArray("%PDF a"));
        QCOMPARE(sent[0].part("media2")->content, QByteArray(1536, 'x'));

        QVERIFY(screen->resultCard()->isVisible());
        QCOMPARE(screen->lastResult()->recipients, 3);
        const QList<QLabel*> labels = screen->resultCard()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(u"Broadcast sent"_s));
        QVERIFY(texts.contains(u"Successfully sent"_s));
        // After a successful send the title and the files are cleared but the target stays, so
        // another message to the same parents can follow directly.
        QCOMPARE(screen->titleField()->text(), QString());
        QVERIFY(screen->files().isEmpty());
        QCOMPARE(screen->targetPicker()->currentText(), u"JS2"_s);
        saveScreenshot(&rig.f.window, u"broadcast_sent"_s);
    }

    void broadcastRefusesBeforeSending_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("mend");  // the field that takes the focus, if any
        QTest::newRow("no title") << u"  "_s << u"M"_s << u"all_parents"_s << u"Title is required."_s << u"title"_s;
        QTest::newRow("no message") << u"T"_s << u" "_s << u"all_parents"_s << u"Message is required."_s
                                    << u"message"_s;
        // Some targets need a second field to be filled in. The test types only blanks into the
        // department and never fills the cadre, so each of these two rows meets the refusal for
        // its own target.
        QTest::newRow("no department") << u"T"_s << u"M"_s << u"department_staff"_s
                                       << u"Department is required for \"department_staff\"."_s << u"department"_s;
        QTest::newRow("no cadre") << u"T"_s << u"M"_s << u"leadership_staff"_s
                                  << u"Leadership cadre is required for \"leadership_staff\"."_s << u"cadre"_s;
        // The file is removed before sending in every row, yet only this one, whose fields are all
        // in order, complains about it. The fields are therefore checked before any file is read.
        // No field can mend this, so none is named for the focus.
        QTest::newRow("unreadable file") << u"T"_s << u"M"_s << u"all_parents"_s
                                         << u"Could not read \"gone.pdf\" from the device."_s << QString();
    }
    void broadcastRefusesBeforeSending() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, target);
        QFETCH(QString, banner);
        QFETCH(QString, mend);
        Rig rig;
        auto* screen = rig.show<BroadcastScreen>();
        screen->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen->window()));
        const QString gone = rig.makeFile(u"gone.pdf"_s, "x");
        rig.dialog->answerWith({FakeFileDialog::fileAt(gone)});
        QCoro::waitFor(screen->addFiles());
        // The file has to exist while it is picked and be gone when it is sent, as when a user
        // deletes it in between. Removing it any earlier would test the picking instead.
        QFile::remove(gone);
        screen->titleField()->setText(title);
        screen->messageField()->setText(message);
        pick(screen->targetPicker(), target);
        screen->departmentField()->setText(u"  "_s);
        QCoro::waitFor(screen->send());
        QVERIFY(screen->errorBanner()->isVisible());
        QCOMPARE(screen->errorBanner()->text(), banner);
        // A refusal must leave the server untouched and the form as it was, with the file still
        // listed and the message still in its field.
        QCOMPARE(rig.backend().requests("POST", u"/admin/broadcast"_s).size(), 0);
        QCOMPARE(screen->files().size(), 1);
        QCOMPARE(screen->messageField()->text(), message);
        // A field's own refusal sends the focus there to mend it.
        const QHash<QString, FieldFrame*> fields{{u"title"_s, screen->titleField()},
                                                 {u"message"_s, screen->messageField()},
                                                 {u"department"_s, screen->departmentField()},
                                                 {u"cadre"_s, screen->cadreField()}};
        // A name that is not in the table gives a null pointer, so the row with an empty name
        // skips the check on the focus.
        if (FieldFrame* field = fields.value(mend)) {
            QTRY_VERIFY(field->hasFocusWithin());
        }
    }

    void broadcastKeepsAtMostTenFiles() {
        Rig rig;
        auto* screen = rig.show<BroadcastScreen>();
        QList<PickedFile> picked;
        for (int i = 1; i <= 15; ++i) {
            // The test never creates these files. Adding works from the picked details alone, and
            // the content is needed only when the broadcast is sent.
            picked.append({u"/tmp/f%1.txt"_s.arg(i), u"f%1.txt"_s.arg(i), i});
        }
        rig.dialog->answerWith(picked);
        QCoro::waitFor(screen->addFiles());
        // Of fifteen picks the first ten are kept and the rest are dropped; the selection is not
        // refused as a whole. At the limit the button is disabled, and removing one file, which
        // leaves nine, enables it again.
        QCOMPARE(screen->files().size(), 10);
        QCOMPARE(screen->files().last().name, u"f10.txt"_s);
        QVERIFY(!screen->addFilesButton()->isEnabled());
        screen->removeButtons().first()->click();
        QCOMPARE(screen->files().size(), 9);
        QVERIFY(screen->addFilesButton()->isEnabled());

        rig.dialog->answerWithError(u"no portal"_s);
        QCoro::waitFor(screen->addFiles());
        QCOMPARE(rig.snack(), u"Could not open the file picker: no portal"_s);
    }

    void broadcastReportsTheServerAndTheNetwork_data() {
        QTest::addColumn<FakeReply>("reply");
        // A star stands for any text that is not empty. It is used for the lost connection, where
        // the wording comes from the client's own error and not from the server.
        QTest::addColumn<QString>("banner");  // empty: accepted
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("recipientsRow");
        QTest::newRow("no recipients") << FakeReply::json(R"({"success":true,"status":"Completed","recipients":0})")
                                       << QString() << u"No recipients matched"_s << true;
        // The server may accept a broadcast without saying how many it reached. The heading is the
        // same as for a count of zero, but the row with the number is left out, so that no zero is
        // shown which the server never gave.
        QTest::newRow("recipients unknown") << FakeReply::json(R"({"success":true,"broadcast_id":4})") << QString()
                                            << u"No recipients matched"_s << false;
        QTest::newRow("refused") << FakeReply::json(400, R"({"success":false,"message":"Choose a department."})")
                                 << u"Choose a department."_s << QString() << false;
        QTest::newRow("no network") << droppedReply() << u"*"_s << QString() << false;
    }
    void broadcastReportsTheServerAndTheNetwork() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, banner);
        QFETCH(QString, heading);
        QFETCH(bool, recipientsRow);
        Rig rig;
        rig.backend().on("POST", u"/admin/broadcast"_s, reply);
        auto* screen = rig.show<BroadcastScreen>();
        screen->titleField()->setText(u"T"_s);
        screen->messageField()->setText(u"M"_s);
        QCoro::waitFor(screen->send());
        QVERIFY(!screen->isSending());
        QVERIFY(screen->sendButton()->isEnabled());
        if (banner.isEmpty()) {
            QVERIFY(!screen->errorBanner()->isVisible());
            QStringList texts;
            for (const QLabel* label : screen->resultCard()->findChildren<QLabel*>()) {
                texts.append(label->text());
            }
            QVERIFY2(texts.contains(heading), qPrintable(texts.join(u'|')));
            QCOMPARE(texts.contains(u"Recipients found"_s), recipientsRow);
            QCOMPARE(screen->titleField()->text(), QString());
        } else {
            QVERIFY(screen->errorBanner()->isVisible());
            if (banner != u"*"_s) {
                QCOMPARE(screen->errorBanner()->text(), banner);
            }
            QVERIFY(!screen->errorBanner()->text().isEmpty());
            // Only an accepted broadcast empties the form. After a refusal or a lost connection
            // the button works again and the title is still there.
            QCOMPARE(screen->titleField()->text(), u"T"_s);  // kept for another try
        }
    }

    void gatedScreensSayWhy() {
        // An account with no permissions at all gets a text in place of the form, and each of the
        // two screens words its own.
        Rig rig(staffSession({}));
        auto* broadcast = rig.show<BroadcastScreen>();
        QVERIFY(broadcast->deniedText()->isVisible());
        QCOMPARE(broadcast->deniedText()->text(), u"Broadcast is not available for this account."_s);
        auto* announcements = rig.show<AnnouncementsScreen>();
        QTRY_VERIFY(announcements->deniedText()->isVisible());
        QCOMPARE(announcements->deniedText()->text(), u"Only administrators can publish or edit announcements."_s);
        // The refusal is made on the device: the list of announcements is not even asked for when
        // the account may not manage it.
        QCOMPARE(rig.backend().requests("GET", u"/admin/communication/announcement/all"_s).size(), 0);
    }

    void broadcastTargets() {
        const QList<BroadcastTarget>& targets = BroadcastTarget::all();
        QCOMPARE(targets.size(), 27);
        // The braces are wrapped in parentheses because the macro would otherwise take the comma
        // between the two strings as the start of another argument.
        QCOMPARE(targets.first(), (BroadcastTarget{u"all_parents"_s, u"all"_s}));
        QCOMPARE(targets.last(), (BroadcastTarget{u"SS3"_s, u"SS3"_s}));
        QVERIFY(targets[11].isClass());
        QVERIFY(!targets[0].isClass());
        // Only the upper-case code names a class. A target spelled "js1" is not one, so the
        // spelling in the list matters.
        QVERIFY(!(BroadcastTarget{u"js1"_s, u"js1"_s}).isClass());
    }

    // --- Announcements ---

    // A publish that may have been made (its reply cut, a gateway's failure) is told on the form instead of in a
    // toast, past a toast's time, until the next press; the texts and the request id stay, and the list is read
    // again.
    void announcementRepliesAreJudgedBySuccess_data() {
        QTest::addColumn<FakeReply>("reply");
        // Each row fills either the toast or the warning, never both. A clear answer goes to the
        // toast; an outcome that is not known goes to the form.
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("warning");
        // A status of "success" does not count as success. Without the success flag the reply is a
        // failure, and as it holds no explanation the screen falls back on its own text.
        QTest::newRow("status only") << FakeReply::json(R"({"status":"success"})")
                                     << u"Could not publish the announcement."_s << QString();
        // A null message is passed over and the detail is shown instead, even though the HTTP
        // status is 200.
        QTest::newRow("status with detail")
            << FakeReply::json(R"({"status":"success","message":null,"detail":"Title taken"})") << u"Title taken"_s
            << QString();
        QTest::newRow("refused") << FakeReply::json(403, R"({"detail":"Not allowed"})") << u"Not allowed"_s
                                 << QString();
        QTest::newRow("accepted") << FakeReply::ok() << u"Announcement published."_s << QString();
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("reply cut") << cut << QString()
                                   << u"The server closed the connection before the reply was complete. "_s +
                                          kWriteMayHaveBeenMade.toString();
        // A gateway's HTML page holds no message for the user and does not say whether the
        // school's server acted, so it is handled like the reply that was cut.
        QTest::newRow("bad gateway") << FakeReply::bytes("<html>Gateway</html>", "text/html", 502) << QString()
                                     << u"The server is temporarily unavailable. "_s + kWriteMayHaveBeenMade.toString();
    }
    void announcementRepliesAreJudgedBySuccess() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, snack);
        QFETCH(QString, warning);
        Rig rig;
        rig.backend().on("GET", u"/admin/communication/announcement/all"_s,
                         FakeReply::json(R"({"success":true,"data":[]})"));
        rig.backend().on("POST", u"/admin/communication/announcement/create"_s, reply);
        auto* screen = rig.show<AnnouncementsScreen>();
        screen->titleField()->setText(u" Open day "_s);
        screen->messageField()->setText(u"Come along"_s);
        QCoro::waitFor(screen->submit());
        QCOMPARE(rig.snack(), snack);
        const QList<RecordedRequest> sent =
            rig.backend().requests("POST", u"/admin/communication/announcement/create"_s);
        QCOMPARE(sent.size(), 1);
        const Json body = bodyOf(sent[0]);
        QCOMPARE(QByteArray::fromStdString(body.dump()),
                 QByteArray(R"({"title":"Open day","message":"Come along","client_request_id":)") +
                     QByteArray::fromStdString(body["client_request_id"].dump()) + "}");
        const bool published = snack == u"Announcement published."_s;
        QCOMPARE(screen->titleField()->text().isEmpty(), published);
        // The request id is kept after every outcome but success, plain refusals included, ready
        // for the next attempt with the same texts.
        QCOMPARE(screen->pendingRequestId().has_value(), !published);
        QCOMPARE(screen->writeWarning()->isVisible(), !warning.isEmpty());
        QCOMPARE(screen->writeWarning()->text(), warning);
        if (published || !warning.isEmpty()) {  // the list is read again
            // One reading comes from opening the screen and the second from the publish. An
            // announcement that was made although its reply was lost can then appear in the list.
            QTRY_COMPARE(rig.backend().requests("GET", u"/admin/communication/announcement/all"_s).size(), 2);
        }
        if (warning.isEmpty()) {
            return;
        }
        using namespace std::chrono_literals;
        // Only the fake clock moves, so six seconds pass without any waiting. A warning that faded
        // like a toast would be gone by the next line.
        rig.f.clock->advance(6s);
        QVERIFY(screen->writeWarning()->isVisible());
        FakeReply ok = FakeReply::ok();
        // Holding the reply stops the publish halfway, so that the test can see the form between
        // the press and the answer. The call runs up to its first wait before it returns, and the
        // old warning has to be hidden by then.
        ok.held = true;
        rig.backend().on("POST", u"/admin/communication/announcement/create"_s, ok);
        QCoro::Task<> publishing = screen->submit();
        QVERIFY(!screen->writeWarning()->isVisible());
        // The request must have reached the backend before it is released; otherwise there would
        // be nothing to let go, and the publish would wait on.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        rig.backend().releaseHeld();
        QCoro::waitFor(std::move(publishing));
        QCOMPARE(rig.snack(), u"Announcement published."_s);
        // Sent again under the same request id, so the server can tell it from a new one.
        const QList<RecordedRequest> again =
            rig.backend().requests("POST", u"/admin/communication/announcement/create"_s);
        QCOMPARE(bodyOf(again[1])["client_request_id"], bodyOf(again[0])["client_request_id"]);
    }

    void publishAgainUnchangedKeepsTheRequestId() {
        Rig rig;
        rig.backend().on("GET", u"/admin/communication/announcement/all"_s,
                         FakeReply::json(R"({"success":true,"data":[]})"));
        rig.backend().on("POST", u"/admin/communication/announcement/create"_s,
                         FakeReply::json(503, R"({"detail":"Try again later."})"));
        auto* screen = rig.show<AnnouncementsScreen>();
        // The text is typed, with its letters swapped, so that it can later be mended with real
        // key presses as a user would do it.
        typeInto(screen->titleField(), u"Open dya"_s);
        screen->messageField()->setText(u"Come along"_s);
        QCoro::waitFor(screen->submit());
        QVERIFY(!rig.snack().isEmpty());
        QCoro::waitFor(screen->submit());
        // Two backspaces turn "Open dya" into "Open d", and the two letters typed after them make
        // it "Open day". Changed texts are a new announcement, so the third request must have an
        // id of its own, while the first two, sent unchanged, share one.
        QTest::keyClick(screen->titleField()->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(screen->titleField()->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(screen->titleField()->lineEdit(), u"ay"_s);
        QCoro::waitFor(screen->submit());
        const QList<RecordedRequest> sent =
            rig.backend().requests("POST", u"/admin/communication/announcement/create"_s);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(bodyOf(sent[0])["client_request_id"], bodyOf(sent[1])["client_request_id"]);
        QVERIFY(bodyOf(sent[2])["client_request_id"] != bodyOf(sent[1])["client_request_id"]);
        QCOMPARE(bodyOf(sent[2])["title"], Json("Open day"));
    }

    void announcementFormRefusesIncompleteInput() {
        Rig rig;
        rig.backend().on("GET", u"/admin/communication/announcement/all"_s,
                         FakeReply::json(R"({"success":true,"data":[]})"));
        auto* screen = rig.show<AnnouncementsScreen>();
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        // The refusal sends the focus to the first blank field.
        screen->titleField()->setText(u"   "_s);
        screen->messageField()->setText(u"  "_s);
        pressWithKeyboard(screen->submitButton());
        QCOMPARE(rig.snack(), u"Enter both a title and a message."_s);
        QTRY_COMPARE(QApplication::focusWidget(), screen->titleField()->lineEdit());
        // With the title filled in, the message is now the first blank field, so the same press
        // must send the focus there instead.
        screen->titleField()->setText(u"T"_s);
        pressWithKeyboard(screen->submitButton());
        QTRY_VERIFY(holdsFocus(screen->messageField()));
        screen->modeSwitch()->setCurrentIndex(1);
        // Changing the mode empties the fields, so both are filled again. With that done, the
        // missing choice of an announcement is all that is left to refuse.
        screen->titleField()->setText(u"T"_s);
        screen->messageField()->setText(u"M"_s);
        QCoro::waitFor(screen->submit());
        QCOMPARE(rig.snack(), u"Choose the announcement to edit."_s);
        QTRY_VERIFY(screen->pickerEmpty()->isVisible());
        // Counting every request, of whatever kind, shows that none of the three refusals reached
        // the server.
        QCOMPARE(rig.backend().requestCount(), 1);  // the list only
    }

    void editLoadsAndSavesTheChosenAnnouncement() {
        Rig rig(staffSession({u"announcement.update"_s}));
        // Three entries give two choices: the string is skipped, while the object whose id and
        // title are null is kept and listed as "(untitled)". A null id is accepted here, unlike
        // the id of the wrong type in the retry test, which fails the list.
        rig.backend().on(
            "GET", u"/admin/communication/announcement/all"_s,
            FakeReply::json(
                R"({"success":true,"data":[{"id":4,"title":"Sports day","message":"Friday","created_at":"x"},)"
                R"("skip",{"id":null,"title":null,"message":"No title"}]})"));
        rig.backend().on("PUT", u"/admin/communication/announcement/update/4"_s, FakeReply::ok());
        auto* screen = rig.show<AnnouncementsScreen>();
        QCOMPARE(screen->submitButton()->text(), u"Publish"_s);  // "New" is offered to either permission
        screen->modeSwitch()->setCurrentIndex(1);
        QCOMPARE(screen->submitButton()->text(), u"Save changes"_s);
        QTRY_VERIFY(screen->picker()->isVisible());
        QCOMPARE(screen->picker()->items(), (QStringList{u"Sports day"_s, u"(untitled)"_s}));
        pick(screen->picker(), u"Sports day"_s);
        QCOMPARE(screen->titleField()->text(), u"Sports day"_s);
        QCOMPARE(screen->messageField()->text(), u"Friday"_s);
        screen->messageField()->setText(u"Friday at 9"_s);
        saveScreenshot(&rig.f.window, u"announcements_edit"_s);
        QCoro::waitFor(screen->submit());
        QCOMPARE(rig.snack(), u"Announcement updated."_s);
        const QList<RecordedRequest> sent =
            rig.backend().requests("PUT", u"/admin/communication/announcement/update/4"_s);
        QCOMPARE(sent.size(), 1);
        // An update carries only the title and the message. It has no client_request_id, which
        // belongs to new announcements; the announcement is named by the 4 in the path.
        QCOMPARE(sent[0].body, QByteArray(R"({"title":"Sports day","message":"Friday at 9"})"));
        // Unlike a publish, a saved edit leaves the choice and the texts in place, so the user can
        // go on editing the same announcement.
        QCOMPARE(screen->chosenId(), 4);
        QCOMPARE(screen->messageField()->text(), u"Friday at 9"_s);

        // Back to "New" and to "Edit" again: the choice and the texts are gone.
        screen->modeSwitch()->setCurrentIndex(0);
        // Leaving the edit mode drops the choice for good. Otherwise the form could come back with
        // the texts of one announcement and none, or another, selected in the picker.
        screen->modeSwitch()->setCurrentIndex(1);
        QVERIFY(!screen->chosenId());
        QCOMPARE(screen->titleField()->text(), QString());
        QCOMPARE(screen->picker()->currentIndex(), -1);
    }

    void unreadableAnnouncementListOffersRetry() {
        Rig rig;
        // The replies are used up in order. The first has an id that is not a number, which makes
        // the whole list unreadable; the second is what the retry gets.
        rig.backend().onSequence("GET", u"/admin/communication/announcement/all"_s,
                                 {FakeReply::json(R"({"success":true,"data":[{"id":"x"}]})"),
                                  FakeReply::json(R"({"success":true,"data":[{"id":1,"title":"A"}]})")});
        auto* screen = rig.show<AnnouncementsScreen>();
        screen->modeSwitch()->setCurrentIndex(1);
        QTRY_VERIFY(screen->pickerError()->isVisible());
        QVERIFY(!screen->pickerError()->message().isEmpty());
        // The signal is emitted directly, so the test covers what the screen does on a retry and
        // does not depend on how the widget's button is laid out.
        Q_EMIT screen->pickerError()->retryRequested();
        QTRY_VERIFY(screen->picker()->isVisible());
        QCOMPARE(screen->picker()->items(), QStringList{u"A"_s});
    }

    // --- Documents ---

    void documentShelvesBecomeSections_data() {
        QTest::addColumn<FakeReply>("publicShelf");
        QTest::addColumn<FakeReply>("staffShelf");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("rows");
        const FakeReply down = droppedReply();
        // The string is skipped, but the empty object stays as a row with an empty title. That is
        // why the expected rows hold an empty string between the two names.
        QTest::newRow("both") << FakeReply::json(
                                     R"({"success":true,"data":[{"name":"Fees.pdf","folder":"p"},"skip",{}]})")
                              << FakeReply::json(R"({"success":true,"data":[{"name":"Rota.pdf"}]})")
                              << QStringList{u"School documents"_s, u"Staff only"_s}
                              << QStringList{u"Fees.pdf"_s, QString(), u"Rota.pdf"_s};
        // A shelf that cannot be reached is left out along with its heading, and the other is
        // still shown. One failure does not cost the user both.
        QTest::newRow("only staff answers")
            << down << FakeReply::json(R"({"success":true,"data":[{"name":"Rota.pdf"}]})")
            << QStringList{u"Staff only"_s} << QStringList{u"Rota.pdf"_s};
        // A null list counts as an empty shelf. An empty shelf gets no heading, so with both empty
        // the screen shows its empty state and no sections.
        QTest::newRow("both empty") << FakeReply::json(R"({"success":true,"data":[]})")
                                    << FakeReply::json(R"({"success":true,"data":null})") << QStringList()
                                    << QStringList();
    }
    void documentShelvesBecomeSections() {
        QFETCH(FakeReply, publicShelf);
        QFETCH(FakeReply, staffShelf);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, rows);
        Rig rig;
        rig.backend().on("GET", u"/admin/settings/documents/parent-students"_s, publicShelf);
        rig.backend().on("GET", u"/admin/settings/documents/staff"_s, staffShelf);
        auto* screen = rig.show<DocumentsScreen>();
        // The expected lists may be empty, and they would match a screen that is still loading, so
        // the loading has to end before anything is compared.
        QTRY_VERIFY(screen->state() != DocumentsScreen::State::Loading);
        QCOMPARE(screen->sections(), sections);
        QCOMPARE(rowTitles(screen->rows()), rows);
        if (rows.isEmpty()) {
            QCOMPARE(screen->state(), DocumentsScreen::State::Empty);
            QCOMPARE(screen->emptyState()->title(), u"No documents available."_s);
        } else if (sections.size() == 2) {
            saveScreenshot(&rig.f.window, u"documents_listed"_s);
        }
    }

    void documentsOpenThroughTheirShelfAndRefreshBringsThemBack() {
        Rig rig;
        const FakeReply down = droppedReply();
        rig.backend().on("GET", u"/admin/settings/documents/parent-students"_s, down);
        rig.backend().on("GET", u"/admin/settings/documents/staff"_s, down);
        auto* screen = rig.show<DocumentsScreen>();
        // With both shelves out of reach the screen ends in the same empty state as when there are
        // no documents. The refresh below must be able to lead out of it.
        QTRY_COMPARE(screen->state(), DocumentsScreen::State::Empty);

        rig.backend().on("GET", u"/admin/settings/documents/parent-students"_s,
                         FakeReply::json(R"({"success":true,"data":[{"name":"Fees 2026.pdf"}]})"));
        rig.backend().on("GET", u"/admin/settings/documents/staff"_s,
                         FakeReply::json(R"({"success":true,"data":[{"name":"Rota.pdf"}]})"));
        QCoro::waitFor(screen->refresh());
        QTRY_COMPARE(screen->sections(), (QStringList{u"School documents"_s, u"Staff only"_s}));

        // The star matches whatever file name the screen asks for. The exact paths are checked
        // afterwards, on the recorded requests.
        rig.backend().on("GET", u"/admin/settings/documents/parent-students/view/*"_s,
                         FakeReply::bytes("%PDF public", "application/pdf"));
        rig.backend().on("GET", u"/admin/settings/documents/staff/view/*"_s,
                         FakeReply::bytes("%PDF staff", "application/pdf"));
        for (ListTile* row : screen->rows()) {
            // Rows have to be usable from the keyboard, so each is given the focus and opened with
            // Return. The second is started without waiting for the first.
            row->setFocus();
            QTest::keyClick(row, Qt::Key_Return);
        }
        QTRY_COMPARE(rig.opener->opened.size(), 2);
        // The blank in the name is sent as %20 in the request, but the file that is opened has the
        // plain name again, as the check on its path shows.
        const auto pub =
            rig.backend().requests("GET", u"/admin/settings/documents/parent-students/view/Fees%202026.pdf"_s);
        const auto staff = rig.backend().requests("GET", u"/admin/settings/documents/staff/view/Rota.pdf"_s);
        QCOMPARE(pub.size(), 1);
        QCOMPARE(staff.size(), 1);
        // The documents are not public addresses: each download has to carry the session's token,
        // for the shared shelf as much as for the staff one.
        QCOMPARE(pub[0].header("authorization"), "Bearer " + kToken.toUtf8());
        QCOMPARE(staff[0].header("authorization"), "Bearer " + kToken.toUtf8());
        // The two downloads run at once, so either may be opened first.
        QStringList opened = rig.opener->opened;
        // Sorting puts documents_public before documents_staff, whichever finished first. The
        // separate folders also keep files of the same name on the two shelves from replacing each
        // other.
        opened.sort();
        QVERIFY2(opened[0].endsWith(u"documents_public/Fees 2026.pdf"_s), qPrintable(opened.join(u", "_s)));
        QVERIFY2(opened[1].endsWith(u"documents_staff/Rota.pdf"_s), qPrintable(opened.join(u", "_s)));
    }
};

// The test class is declared in this source file, so the generated meta-object code has to be
// included after it; without it the Q_OBJECT class would not link.
QTEST_MAIN(TstStaffMessaging)
#include "tst_staff_messaging.moc"
