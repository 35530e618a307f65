// Score entry through the outbox against the fake backend and a real database: what a whole-class batch
// holds after a visit, the autosave's quiet period on the test clock, saving now, closing with edits due,
// single-student saves, scores still waiting in the outbox when the class or the student is opened again, and
// what the save report says for each fate of the queued entry.

#include <QtTest>
#include <atomic>

#include "core/api/api_client.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_providers.h"
#include "shells/staff/data/results/result_single_controller.h"
#include "shells/staff/data/results/results_controller.h"
#include "shells/staff/data/staff_providers.h"
#include "tests/core/sync/outbox_test_rig.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using namespace zorvi::test;

Q_DECLARE_METATYPE(zorvi::ResultsSaveStatus)

namespace {

const ClassScoresKey kClass{u"JS 1"_s, u"2025/2026"_s, u"Maths"_s, u"First Term"_s};
const QString kBatchKey = u"results:JS 1:Maths:First Term:2025/2026"_s;
const QByteArray kRoster =
    R"({"success":true,"students":[{"id":1,"name":"Ada"},{"id":2,"name":"Bola"},{"id":3,"name":"Chidi"}]})";

QByteArray scoresReply(const QByteArray& scores) {
    return R"({"success":true,"scores":)" + scores + "}";
}

template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await task;
}

// "<student>:<sum of scores>" for each entry of a batch payload, in order.
QString describeEntries(const QString& payload) {
    QStringList parts;
    const Json batch = Json::parse(payload.toStdString());
    for (const Json& entry : batch["entries"]) {
        const ResultRow row = ResultRow::fromScores(entry, entry["student_id"].get<qint64>(), {}, {}, {});
        parts << QString::number(row.studentId) + u':' + QString::number(row.scoreSum());
    }
    return parts.join(u' ');
}

// The container of a signed-in teacher over a real outbox in a temporary folder, the fake backend and the
// test clock. The outbox's workspace is unset (nothing is sent) until the test goes online.
struct EntryRig {
    SessionHold hold;
    FakeBackend backend;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::weak_ptr<ApiClient> client;
    std::unique_ptr<ProviderContainer> container;

    explicit EntryRig(QString owner = u"user:5"_s) {
        if (!backend.start()) {
            qFatal("the fake backend did not start");
        }
        backend.setFallback(FakeReply::ok());
        backend.on("GET", u"/attendance/students"_s, FakeReply::json(kRoster));
        backend.on("GET", u"/results/class/JS%201/scores"_s, FakeReply::json(scoresReply("[]")));
        db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
        auto api = std::make_shared<ApiClient>(backend.baseUrl(), &ignoreSignOut, &outboxToken);
        client = api;
        container = std::make_unique<ProviderContainer>(std::initializer_list<Override>{
            sessionFromTest(&hold),
            appDatabaseProvider.overrideWithValue(db),
            apiClientProvider.overrideWithValue(api),
            reachabilityProvider.overrideWithValue(std::shared_ptr<Reachability>(std::make_shared<FakeReachability>())),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        });
        setTestSession(*container, makeSession(u"staff"_s, {}, false, 5));
        container->read(outboxOwnerProvider.controller())->set(std::move(owner));
    }

    // A send still running keeps the client; it must close its connections before the server stops.
    ~EntryRig() {
        hold.open();
        backend.releaseHeld();
        container.reset();
        static_cast<void>(QTest::qWaitFor([this] { return client.expired(); }, 10000));
    }

    void setOnline(bool online) {
        container->read(currentShellScopeProvider.controller())
            ->set(online ? std::optional<QString>(u"staff"_s) : std::nullopt);
    }

    // Requests the database worker had before this call are done.
    void settleDatabase() {
        const auto done = await(db->run<int>([](DbConnection&) { return 0; }));
        QVERIFY2(done.ok(), qPrintable(done.error));
    }

    // Moves the clock on and lets what fell due reach the database.
    void advance(std::chrono::milliseconds by) {
        clock->advance(by);
        settleDatabase();
    }

    QList<OutboxRow> rows(const QString& key) const {
        QList<OutboxRow> found;
        for (const OutboxRow& row : tableRows(dir.path())) {
            if (row.dedupeKey == key) {
                found << row;
            }
        }
        return found;
    }

    QList<RecordedRequest> batchesSent() const { return backend.requests("POST", u"/results/batch"_s); }

    // The task's result. Whenever the task waits on a timer of its own, the clock moves on by one pause of the
    // delivery watch; timers running before (the engine's) are left alone.
    template <typename T>
    T drive(QCoro::Task<T> task) {
        const int running = clock->activeTimerCount();
        auto result = std::make_shared<std::optional<T>>();
        static_cast<void>(storeResult(std::move(task), result));
        while (!*result) {
            if (!QTest::qWaitFor([&] { return *result || clock->activeTimerCount() > running; }, 10000)) {
                qFatal("the task did not end");
            }
            if (!*result) {
                clock->advance(kDeliveryPause);
            }
        }
        return std::move(**result);
    }
};

// Watches one class's controller as the entry screen does, and gives it once loaded.
struct ClassEntry {
    EntryRig& rig;
    Subscription watch;

    explicit ClassEntry(EntryRig& r) : rig(r) {
        watch = rig.container->listen(resultsControllerProvider(kClass), [](const ResultsState&) {});
    }
    std::shared_ptr<ResultsController> controller() {
        return rig.container->read(resultsControllerProvider(kClass).controller());
    }
    ResultsState state() { return rig.container->read(resultsControllerProvider(kClass)); }
    bool waitReady() {
        return QTest::qWaitFor([this] { return state().phase == ResultsPhase::ready; }, 10000);
    }
    void set(qint64 student, double exam) { controller()->updateScore(student, ResultScores{.exam = exam}); }
    // Leaves the class (its controller goes) and opens it again.
    bool reopen() {
        const std::shared_ptr<ResultsController> left = controller();
        watch = {};
        if (!QTest::qWaitFor([&left] { return left->isDisposed(); })) {
            return false;
        }
        watch = rig.container->listen(resultsControllerProvider(kClass), [](const ResultsState&) {});
        return controller() != left && waitReady();
    }
};

}  // namespace

class TstResultsEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadsRosterAndSavedScores() {
        EntryRig rig;
        rig.backend.on(
            "GET", u"/results/class/JS%201/scores"_s,
            FakeReply::json(scoresReply(R"([{"student_id":3,"ca1":4,"exam":30},{"student_id":9,"exam":50}])")));
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        const ResultsState state = entry.state();
        QCOMPARE(state.roster.size(), 3);
        QCOMPARE(state.rows.size(), 3);
        QCOMPARE(state.rows[0], (ResultRow{1, u"Maths"_s, u"First Term"_s, u"2025/2026"_s}));
        QCOMPARE(state.rows[2].exam, 30.0);
        QCOMPARE(state.enteredCount(), 1);
        QVERIFY(!state.failureMessage);
        QCOMPARE(rig.backend.requests("GET", u"/results/class/JS%201/scores"_s).first().rawQuery,
                 QByteArray("subject=Maths&term=First+Term&session=2025%2F2026"));
    }

    // A new sign-in brings a new controller, which loads again; edits the old one still had due are queued
    // for the person who typed them.
    void newSignInRebuildsTheController() {
        EntryRig rig;
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        const std::shared_ptr<ResultsController> first = entry.controller();
        entry.set(2, 8);
        setTestSession(*rig.container, makeSession(u"staff"_s, {}, false, 5, u"token-2"_s));
        QTRY_VERIFY(entry.controller() != first);
        QVERIFY(first->isDisposed());
        QVERIFY(entry.waitReady());
        QCOMPARE(rig.backend.requests("GET", u"/attendance/students"_s).size(), 2);
        rig.settleDatabase();
        QCOMPARE(rig.rows(kBatchKey).size(), 1);
        QCOMPARE(describeEntries(rig.rows(kBatchKey)[0].payload), u"2:8"_s);
    }

    // A failed load keeps the rows of the last one and says why; the retry loads again.
    void loadFailures_data() {
        QTest::addColumn<FakeReply>("roster");
        QTest::addColumn<FakeReply>("scores");
        QTest::addColumn<QString>("message");
        const FakeReply noScores = FakeReply::json(scoresReply("[]"));
        QTest::newRow("roster refused") << FakeReply::json(R"({"success":false,"message":"Could not load students."})")
                                        << noScores << u"Could not load students."_s;
        QTest::newRow("roster unreachable")
            << FakeReply::json(503, "<html></html>") << noScores << u"The server is temporarily unavailable."_s;
        QTest::newRow("scores refused") << FakeReply::json(kRoster)
                                        << FakeReply::json(403, R"({"success":false,"message":"Not your class."})")
                                        << u"Not your class."_s;
        QTest::newRow("scores unreadable")
            << FakeReply::json(kRoster) << FakeReply::json(scoresReply(R"([{"student_id":1,"exam":"ten"}])"))
            << u"The server sent a score row that could not be read."_s;
    }
    void loadFailures() {
        QFETCH(FakeReply, roster);
        QFETCH(FakeReply, scores);
        EntryRig rig;
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        const ResultsState loaded = entry.state();

        rig.backend.on("GET", u"/attendance/students"_s, roster);
        rig.backend.on("GET", u"/results/class/JS%201/scores"_s, scores);
        static_cast<void>(entry.controller()->load());
        QCOMPARE(entry.state().phase, ResultsPhase::loading);
        QTRY_COMPARE(entry.state().phase, ResultsPhase::failed);
        QTEST(entry.state().failureMessage.value_or(QString()), "message");
        QCOMPARE(entry.state().rows, loaded.rows);
        entry.set(1, 10);  // not while failed
        QCOMPARE(entry.state().rowFor(1)->exam, 0.0);

        rig.backend.on("GET", u"/attendance/students"_s, FakeReply::json(kRoster));
        rig.backend.on("GET", u"/results/class/JS%201/scores"_s, FakeReply::json(scoresReply("[]")));
        static_cast<void>(entry.controller()->load());
        QVERIFY(entry.waitReady());
        QVERIFY(!entry.state().failureMessage);
    }

    // What the outbox holds for the class after a visit. Steps: "<student>=<exam score>" types a score,
    // "autosave" lets five quiet seconds pass, "deliver" lets the outbox reach the server. Expected: the
    // waiting batch as "<student>:<sum>" per entry, "-" for none.
    void batchContents_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("scores typed") << QByteArray("[]") << u"1=5 2=6 3=0 autosave"_s << u"1:5 2:6"_s;
        QTest::newRow("nothing typed queues nothing") << QByteArray("[]") << u"1=0 autosave"_s << u"-"_s;
        QTest::newRow("a saved row cleared goes as zeros")
            << QByteArray(R"([{"student_id":1,"exam":30},{"student_id":2,"exam":12}])") << u"1=0 autosave"_s
            << u"1:0 2:12"_s;
        QTest::newRow("saved rows off the roster stay out")
            << QByteArray(R"([{"student_id":9,"exam":50},{"student_id":2,"exam":10},{"student_id":2,"exam":14}])")
            << u"1=5 autosave"_s << u"1:5 2:14"_s;
        QTest::newRow("typed and cleared before any batch") << QByteArray("[]") << u"1=20 1=0 autosave"_s << u"-"_s;
        QTest::newRow("first saved this visit, then cleared")
            << QByteArray("[]") << u"1=20 autosave deliver 1=0 autosave"_s << u"1:0"_s;
        QTest::newRow("cleared while its batch waits")
            << QByteArray("[]") << u"2=7 1=20 autosave 1=0 autosave"_s << u"1:0 2:7"_s;
        QTest::newRow("cleared while its batch waits, nothing else")
            << QByteArray("[]") << u"1=20 autosave 1=0 autosave"_s << u"1:0"_s;
        // A batch still waiting when the class is opened again shows over the server's scores and goes on.
        QTest::newRow("reopened with its batch waiting") << QByteArray(R"([{"student_id":1,"exam":30}])")
                                                         << u"1=45 autosave reopen 2=14 autosave"_s << u"1:45 2:14"_s;
        QTest::newRow("reopened, then the waiting score cleared")
            << QByteArray("[]") << u"1=20 autosave reopen 1=0 autosave"_s << u"1:0"_s;
        QTest::newRow("a single student's waiting save shows in the class")
            << QByteArray(R"([{"student_id":3,"exam":30}])") << u"single:3=55 reopen 2=14 autosave"_s << u"2:14 3:55"_s;
    }
    void batchContents() {
        QFETCH(QByteArray, saved);
        QFETCH(QString, steps);
        QFETCH(QString, waiting);
        EntryRig rig;
        rig.backend.on("GET", u"/results/class/JS%201/scores"_s, FakeReply::json(scoresReply(saved)));
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        for (const QString& step : steps.split(u' ')) {
            if (step == u"autosave"_s) {
                rig.advance(ResultsController::kAutosaveDelay);
            } else if (step == u"reopen"_s) {
                QVERIFY(entry.reopen());
            } else if (step.startsWith(u"single:"_s)) {
                const QStringList score = step.mid(7).split(u'=');
                const ResultRow row{score[0].toLongLong(), kClass.subject, kClass.term, kClass.session};
                const QString key = ResultSingleController::saveKey(row);
                const Json payload{{"entries", Json::array({row.copyWith({.exam = score[1].toDouble()}).toJson()})}};
                QVERIFY(
                    await(rig.container->read(outboxRepositoryProvider)
                              ->enqueue(key, u"/results/batch"_s, true, key, payload, u"staff"_s, u"user:5"_s, true))
                        .ok());
            } else if (step == u"deliver"_s) {
                rig.setOnline(true);
                QTRY_VERIFY(rig.rows(kBatchKey).isEmpty());
                rig.setOnline(false);
            } else {
                const QStringList score = step.split(u'=');
                entry.set(score[0].toLongLong(), score[1].toDouble());
            }
        }
        const QList<OutboxRow> rows = rig.rows(kBatchKey);
        QCOMPARE(rows.size(), waiting == u"-"_s ? 0 : 1);
        if (!rows.isEmpty()) {
            QCOMPARE(describeEntries(rows[0].payload), waiting);
            QCOMPARE(rows[0].label, kBatchKey);
            QCOMPARE(rows[0].endpoint, u"/results/batch"_s);
            QCOMPARE(rows[0].shellScope, u"staff"_s);
            QCOMPARE(rows[0].ownerKey.value_or(QString()), u"user:5"_s);
            QVERIFY(rows[0].idempotent);
            const Json first = Json::parse(rows[0].payload.toStdString())["entries"][0];
            QCOMPARE(first["subject"].get<std::string>(), "Maths");
            QCOMPARE(first["session"].get<std::string>(), "2025/2026");
        }
    }

    void autosaveWaitsForFiveQuietSeconds() {
        EntryRig rig;
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        entry.set(1, 10);
        rig.advance(3s);
        entry.set(2, 20);
        rig.advance(4900ms);
        QVERIFY(rig.rows(kBatchKey).isEmpty());
        rig.advance(100ms);
        QCOMPARE(rig.rows(kBatchKey).size(), 1);
        QCOMPARE(describeEntries(rig.rows(kBatchKey)[0].payload), u"1:10 2:20"_s);
        QVERIFY(!entry.controller()->isAutosaveDue());
    }

    // Saving cancels the autosave: the batch reaches the server once, and nothing follows it.
    void saveNowCancelsTheAutosave() {
        EntryRig rig;
        rig.setOnline(true);
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        entry.set(1, 10);
        rig.advance(2s);
        const ResultsSaveReport report = rig.drive(entry.controller()->saveNow());
        QCOMPARE(report, (ResultsSaveReport{ResultsSaveStatus::delivered, u"Saved to the server."_s}));
        QCOMPARE(entry.state().phase, ResultsPhase::ready);
        QVERIFY(!entry.controller()->isAutosaveDue());
        rig.advance(10s);
        QVERIFY(rig.rows(kBatchKey).isEmpty());
        QCOMPARE(rig.batchesSent().size(), 1);
        const RecordedRequest sent = rig.batchesSent().first();
        const Json body = Json::parse(sent.body.toStdString());
        QCOMPARE(QString::fromStdString(body["client_request_id"].get<std::string>()),
                 QString::fromUtf8(sent.header("idempotency-key")));
    }

    // Offline, a save leaves one waiting entry for the class, replacing an autosaved one.
    void saveNowOfflineKeepsOneEntry() {
        EntryRig rig;
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        entry.set(1, 10);
        rig.advance(ResultsController::kAutosaveDelay);
        entry.set(2, 20);
        const ResultsSaveReport report = rig.drive(entry.controller()->saveNow());
        QCOMPARE(report,
                 (ResultsSaveReport{ResultsSaveStatus::queued,
                                    u"Saved on this device. It will send as soon as the connection allows."_s}));
        rig.advance(10s);
        QCOMPARE(rig.rows(kBatchKey).size(), 1);
        QCOMPARE(describeEntries(rig.rows(kBatchKey)[0].payload), u"1:10 2:20"_s);
    }

    void saveNowRefusals() {
        EntryRig rig;
        ClassEntry entry(rig);
        QCOMPARE(rig.drive(entry.controller()->saveNow()),
                 (ResultsSaveReport{ResultsSaveStatus::nothingToSave, u"Still loading. Try again in a moment."_s}));
        QVERIFY(entry.waitReady());
        QCOMPARE(rig.drive(entry.controller()->saveNow()),
                 (ResultsSaveReport{ResultsSaveStatus::nothingToSave, u"Enter at least one score before saving."_s}));
        rig.settleDatabase();
        QVERIFY(rig.rows(kBatchKey).isEmpty());
        QCOMPARE(entry.state().phase, ResultsPhase::ready);
    }

    // Scores typed during a save are ignored, and a second save is turned away until the first ends.
    void savingLocksTheRows() {
        EntryRig rig;
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        entry.set(1, 10);
        const std::shared_ptr<ResultsController> controller = entry.controller();
        auto saving = controller->saveNow();
        QCOMPARE(entry.state().phase, ResultsPhase::saving);
        entry.set(1, 99);
        QCOMPARE(entry.state().rowFor(1)->exam, 10.0);
        QVERIFY(!controller->isAutosaveDue());
        QCOMPARE(rig.drive(controller->saveNow()).message, u"Still loading. Try again in a moment."_s);
        QCOMPARE(rig.drive(std::move(saving)).status, ResultsSaveStatus::queued);
        QCOMPARE(entry.state().phase, ResultsPhase::ready);
        QCOMPARE(entry.state().rowFor(1)->exam, 10.0);
    }

    void saveFailsOnThisDevice() {
        EntryRig rig{QString()};  // nobody owns the outbox: the database refuses the write
        ClassEntry entry(rig);
        QVERIFY(entry.waitReady());
        entry.set(1, 10);
        const ResultsSaveReport report = rig.drive(entry.controller()->saveNow());
        QCOMPARE(report.status, ResultsSaveStatus::rejected);
        QVERIFY2(report.message.startsWith(u"Could not save: outbox_entries.owner_key"_s), qPrintable(report.message));
        QCOMPARE(entry.state().phase, ResultsPhase::ready);
    }

    // Leaving the pane with edits not yet autosaved queues them at once and sends them.
    void closingQueuesDueEdits() {
        EntryRig rig;
        rig.setOnline(true);
        {
            ClassEntry entry(rig);
            QVERIFY(entry.waitReady());
            entry.set(3, 15);
            rig.advance(2s);
            QCOMPARE(rig.batchesSent().size(), 0);
        }
        QTRY_COMPARE(rig.batchesSent().size(), 1);
        QCOMPARE(describeEntries(QString::fromUtf8(rig.batchesSent()[0].body)), u"3:15"_s);
        QTRY_VERIFY(rig.rows(kBatchKey).isEmpty());
        QVERIFY(!rig.container->exists(resultsControllerProvider(kClass)));
    }

    // The watch after a queued save: the entry's fate on the real outbox and engine, as the report tells it.
    void awaitDeliveryOutcomes_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<ResultsSaveStatus>("status");
        QTest::addColumn<QString>("message");
        FakeReply down;
        down.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("delivered") << FakeReply::ok() << ResultsSaveStatus::delivered << u"Score saved."_s;
        QTest::newRow("refused") << FakeReply::json(422, R"({"success":false,"message":"The term is closed."})")
                                 << ResultsSaveStatus::rejected << u"The term is closed."_s;
        QTest::newRow("network down") << down << ResultsSaveStatus::queued
                                      << u"Saved on this device but not sent yet: "_s;
        QTest::newRow("server busy") << FakeReply::json(503, R"({"success":false,"message":"Busy."})")
                                     << ResultsSaveStatus::queued << u"Saved on this device but not sent yet: Busy."_s;
    }
    void awaitDeliveryOutcomes() {
        QFETCH(FakeReply, reply);
        QFETCH(ResultsSaveStatus, status);
        QFETCH(QString, message);
        EntryRig rig;
        rig.setOnline(true);
        rig.backend.on("POST", u"/results/batch"_s, reply);
        Subscription watch = rig.container->listen(resultSingleControllerProvider, [](ResultSinglePhase) {});
        const auto controller = rig.container->read(resultSingleControllerProvider.controller());
        const ResultRow row{4, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 0, 0, 0, 0, 0, 0, 35};
        const ResultsSaveReport report = rig.drive(controller->saveRow(row));
        QCOMPARE(report.status, status);
        QVERIFY2(report.message.startsWith(message), qPrintable(report.message));
        QCOMPARE(rig.container->read(resultSingleControllerProvider),
                 status == ResultsSaveStatus::rejected ? ResultSinglePhase::failed : ResultSinglePhase::ready);
        // A connection dropped before the reply is tried again by the network stack itself.
        QVERIFY(!rig.batchesSent().isEmpty());
        const Json sent = Json::parse(rig.batchesSent()[0].body.toStdString());
        QCOMPARE(sent["entries"].size(), size_t(1));
        QCOMPARE(sent["entries"][0].dump(), row.toJson().dump());
    }

    // A drain already running: the save's flush returns at once, the entry waits its turn, and the watch
    // gives up after its twenty reads; the entry is sent once the server answers the one before it.
    void awaitDeliveryWhileTheServerIsSlow() {
        EntryRig rig;
        auto first = std::make_shared<std::atomic_bool>(true);
        rig.backend.on("POST", u"/results/batch"_s, [first](const RecordedRequest&) {
            FakeReply reply = FakeReply::ok();
            reply.held = first->exchange(false);
            return reply;
        });
        Subscription watch = rig.container->listen(resultSingleControllerProvider, [](ResultSinglePhase) {});
        const auto controller = rig.container->read(resultSingleControllerProvider.controller());
        const ResultRow earlier{4, u"Maths"_s, u"First Term"_s, u"2025/2026"_s};
        const ResultRow later{5, u"Maths"_s, u"First Term"_s, u"2025/2026"_s};
        const QString earlierKey = ResultSingleController::saveKey(earlier);
        QCOMPARE(earlierKey, u"results_single:4:Maths:First Term:2025/2026"_s);

        // The earlier save waits on this device until the drain reaches it.
        QCOMPARE(rig.drive(controller->saveRow(earlier)).status, ResultsSaveStatus::queued);
        rig.setOnline(true);
        QTRY_COMPARE(rig.backend.heldCount(), 1);

        auto saving = controller->saveRow(later);
        QCOMPARE(rig.drive(controller->saveRow(later)),
                 (ResultsSaveReport{ResultsSaveStatus::nothingToSave, u"A save is already in progress."_s}));
        QCOMPARE(rig.drive(std::move(saving)),
                 (ResultsSaveReport{ResultsSaveStatus::queued,
                                    u"Saved on this device. It will send as soon as the connection allows."_s}));
        QCOMPARE(rig.rows(ResultSingleController::saveKey(later)).size(), 1);

        rig.backend.releaseHeld();
        QTRY_COMPARE(rig.batchesSent().size(), 2);
        QTRY_VERIFY(rig.rows(earlierKey).isEmpty() && rig.rows(ResultSingleController::saveKey(later)).isEmpty());
    }

    // Offline, saving the same student twice leaves one entry; a row of zeros is queued too.
    void singleSavesOffline() {
        EntryRig rig;
        Subscription watch = rig.container->listen(resultSingleControllerProvider, [](ResultSinglePhase) {});
        const auto controller = rig.container->read(resultSingleControllerProvider.controller());
        QCOMPARE(rig.container->read(resultSingleControllerProvider), ResultSinglePhase::idle);
        const ResultRow zeros{4, u"Maths"_s, u"First Term"_s, u"2025/2026"_s};
        QCOMPARE(rig.drive(controller->saveRow(zeros.copyWith({.exam = 30}))).status, ResultsSaveStatus::queued);
        QCOMPARE(rig.drive(controller->saveRow(zeros)).status, ResultsSaveStatus::queued);
        const QList<OutboxRow> rows = rig.rows(ResultSingleController::saveKey(zeros));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(describeEntries(rows[0].payload), u"4:0"_s);
        QCOMPARE(rows[0].label, ResultSingleController::saveKey(zeros));
    }
};

QTEST_MAIN(TstResultsEntry)
#include "tst_results_entry.moc"
