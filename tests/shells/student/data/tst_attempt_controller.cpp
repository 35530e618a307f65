// The attempt controller against a fake school (over HTTP) and the real outbox and sync engine: loading,
// the countdown on the test clock, answers queued in the order chosen, submission with the answer sync,
// the time-up submission retried while offline, re-entering an attempt whose answers are still queued, an
// answer replaced while on its way never landing after the newer one,
// and answers that reach the server once whatever statement of the database fails.

#include <QtTest>

#include "core/db/tables/outbox_entries.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_providers.h"
#include "shells/student/data/attempt_controller.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/data/student_repository.h"
#include "tests/core/sync/outbox_test_rig.h"
#include "tests/support/memory_secure_storage.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::await;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;

namespace {

constexpr qint64 kAttempt = 12;
const QString kOwner = u"student"_s;

QString attemptPath(const char* what) {
    return u"/admin/cbt/attempts/"_s + QString::number(kAttempt) + u'/' + QString::fromLatin1(what);
}

FakeReply dropped() {
    FakeReply reply = FakeReply::ok();
    reply.drop = FakeReply::Drop::BeforeReply;
    return reply;
}

FakeReply rejection(int status, const QString& message) {
    return FakeReply::json(status, QByteArray(R"({"success": false, "message": ")") + message.toUtf8() + "\"}");
}

using Answers = QMap<qint64, QString>;

// The school's side of one attempt with questions 1, 2 and 3: answers by idempotency key (each key applied
// once), the bulk sync and the submission. Offline, every request is cut before a reply.
struct School {
    std::mutex mutex;
    bool offline = false;
    QString syncRejection;  // answered to every sync when set
    Answers answers;
    QSet<QByteArray> appliedKeys;
    QList<Json> syncs;
    bool submitted = false;
    int submits = 0;  // submissions accepted as the first
    Answers answersAtSubmission;
    QByteArray submitReply = R"({"success": true, "analysis": {"score": 2, "total": 3, "missed": []}})";
    // "<question>:<letter>" of every answer request, in arrival order.
    QStringList answerPosts;
    // The next answer request waits for this gate; then its connection is lost, or it is applied.
    std::shared_ptr<test::Gate> holdNextAnswer;
    bool heldAnswerLost = false;
    // The held answer while it waits; a sync arriving meanwhile is applied, then lets the held answer land
    // and waits for it (as a slow network would), so an answer overtaken by the sync lands last.
    std::shared_ptr<test::Gate> holding;
    std::shared_ptr<test::Gate> heldApplied = std::make_shared<test::Gate>();

    // An answer's letter under the idempotency key, applied once per key.
    void applyAnswer(const RecordedRequest& request) {
        const QByteArray key = request.header("idempotency-key");
        if (!appliedKeys.contains(key)) {
            appliedKeys.insert(key);
            const Json body = Json::parse(request.body.toStdString());
            answers[body.at("question_id").get<qint64>()] =
                QString::fromStdString(body.at("chosen_option").get<std::string>());
        }
    }

    void install(test::FakeBackend& backend) {
        backend.on("GET", attemptPath("questions"), [this](const RecordedRequest&) {
            std::lock_guard lock(mutex);
            if (offline) {
                return dropped();
            }
            Json questions = Json::array();
            for (qint64 id = 1; id <= 3; ++id) {
                Json q{{"id", id}, {"question_text", "Q" + std::to_string(id)}, {"options", {{"a", "1"}, {"b", "2"}}}};
                q["chosen_option"] = answers.contains(id) ? Json(answers[id].toStdString()) : Json();
                questions.push_back(q);
            }
            return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"questions", questions}}.dump()));
        });
        backend.on("POST", attemptPath("answer"), [this](const RecordedRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            std::shared_ptr<test::Gate> gate;
            bool lost = false;
            {
                std::lock_guard lock(mutex);
                answerPosts << QString::number(body.at("question_id").get<qint64>()) + u':' +
                                   QString::fromStdString(body.at("chosen_option").get<std::string>());
                gate = std::exchange(holdNextAnswer, nullptr);
                lost = heldAnswerLost;
                holding = gate;
            }
            if (gate) {
                gate->wait();
            }
            std::lock_guard lock(mutex);
            if (gate) {
                holding.reset();
                if (lost) {
                    return dropped();
                }
            }
            if (offline) {
                return dropped();
            }
            if (submitted) {
                return rejection(409, u"Attempt already submitted."_s);
            }
            applyAnswer(request);
            if (gate) {
                heldApplied->release();
            }
            return FakeReply::ok();
        });
        backend.on("POST", attemptPath("sync"), [this](const RecordedRequest& request) {
            std::shared_ptr<test::Gate> overtaken;
            {
                std::lock_guard lock(mutex);
                if (offline) {
                    return dropped();
                }
                syncs.append(Json::parse(request.body.toStdString()));
                if (!syncRejection.isEmpty()) {
                    return rejection(409, syncRejection);
                }
                for (const Json& answer : syncs.last().at("answers")) {
                    answers[answer.at("question_id").get<qint64>()] =
                        QString::fromStdString(answer.at("chosen_option").get<std::string>());
                }
                overtaken = holding;
            }
            if (overtaken) {
                overtaken->release();
                heldApplied->wait();
            }
            return FakeReply::ok();
        });
        backend.on("POST", attemptPath("submit"), [this](const RecordedRequest&) {
            std::lock_guard lock(mutex);
            if (offline) {
                return dropped();
            }
            if (!submitted) {
                submitted = true;
                ++submits;
                answersAtSubmission = answers;
            }
            return FakeReply::json(submitReply);
        });
        backend.on("GET", attemptPath("analysis"),
                   FakeReply::json(R"({"success": true, "analysis": {"score": 2, "total": 3, "missed": [
                                      {"question_number": 3, "correct_option": "A"}]}})"));
    }

    void setOffline(bool value) {
        std::lock_guard lock(mutex);
        offline = value;
    }
    Answers serverAnswers() {
        std::lock_guard lock(mutex);
        return answers;
    }
    // The next answer request is held until the gate opens; then its connection is lost, or it is applied.
    void holdAnswer(std::shared_ptr<test::Gate> gate, bool lost) {
        std::lock_guard lock(mutex);
        holdNextAnswer = std::move(gate);
        heldAnswerLost = lost;
    }
    int postsOf(const QString& answer) {
        std::lock_guard lock(mutex);
        return int(answerPosts.count(answer));
    }
};

// The outbox rig with the school, the student repository and the attempt's own clock.
struct Rig : test::EngineRig {
    School school;
    std::shared_ptr<StudentRepository> students;

    Rig() {
        owner = kOwner;
        engine->setOwner(owner);
        school.install(backend);
        students = std::make_shared<StudentRepository>(api, clock);
    }
    // The school serves until the server has stopped (Qt may still repeat a dropped request at the end).
    ~Rig() {
        students.reset();
        shutDown();
    }

    AttemptStart start(int minutes) {
        const Json reply{{"attempt_id", kAttempt}, {"exam", {{"id", 4}, {"duration_minutes", minutes}}}};
        return AttemptStart::fromJson(reply, clock);
    }

    // A controller of the attempt, loaded (a failed load is tried again, as the page's retry does).
    std::shared_ptr<AttemptController> open(int minutes = 60) { return open(start(minutes)); }
    std::shared_ptr<AttemptController> open(AttemptStart attempt) {
        auto controller = std::make_shared<AttemptController>(std::move(attempt), students, repo, clock, owner);
        SyncEngine* sync = engine.get();
        controller->setOnAnswerQueued([sync] { sync->requestFlush(); });
        controller->setUntilSent([sync](QString prefix) { return sync->untilSent(std::move(prefix)); });
        for (int tries = 0; tries < 3; ++tries) {
            QCoro::waitFor(controller->load());
            if (controller->state().phase != AttemptPhase::Failed) {
                break;
            }
        }
        return controller;
    }

    // Answer B to question 1 is on its way (its request held at the school until the gate opens; then its
    // connection is lost, or it lands) and C has been chosen since: queued behind it.
    std::shared_ptr<AttemptController> openWithAnswerOnItsWay(std::shared_ptr<test::Gate> gate, bool lost) {
        engine->setShellScope(u"student"_s);
        auto controller = open();
        school.holdAnswer(gate, lost);
        controller->choose(1, u"B"_s);
        if (!QTest::qWaitFor([&gate] { return gate->isReached(); })) {
            return nullptr;
        }
        controller->choose(1, u"C"_s);
        return writesDone(*controller) ? controller : nullptr;
    }

    static bool writesDone(AttemptController& controller) {
        return QTest::qWaitFor([&] { return !controller.isWriting(); });
    }

    // Lets any flush run to its end, then runs one of its own.
    void flush() {
        QCoro::waitFor(test::untilIdle(engine.get()));
        static_cast<void>(await(engine->flushCurrentShell()));
        QCoro::waitFor(test::untilIdle(engine.get()));
    }

    // The attempt's rows: (question id, letter) of each payload, by row id.
    QList<std::pair<qint64, QString>> queued() const {
        QList<std::pair<qint64, QString>> answers;
        for (const OutboxRow& row : rows()) {
            if (row.label.startsWith(u"attempt:12:"_s)) {
                const Json payload = Json::parse(row.payload.toStdString());
                answers.append({payload.at("question_id").get<qint64>(),
                                QString::fromStdString(payload.at("chosen_option").get<std::string>())});
            }
        }
        return answers;
    }

    int requests(const QString& path) const { return int(backend.requests("POST", path).size()); }
};

int phaseOf(const AttemptController& controller) {
    return int(controller.state().phase);
}
constexpr int kTaking = int(AttemptPhase::Taking);
constexpr int kSubmitted = int(AttemptPhase::Submitted);
constexpr int kFailed = int(AttemptPhase::Failed);

const QString kTimeUpOffline =
    u"Time is up. No connection right now. Your answers are saved on this phone and will be submitted as soon as "
    "you are online."_s;
const QString kOffline =
    u"No connection. Your answers are saved on this phone. Try submitting again when you are online."_s;

}  // namespace

class TstAttemptController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadsTheQuestionsWithTheServersAnswersAndCountsDown() {
        Rig rig;
        rig.school.answers = {{2, u"B"_s}};
        auto c = rig.open(60);
        QCOMPARE(phaseOf(*c), kTaking);
        QCOMPARE(c->state().questions.size(), 3);
        QCOMPARE(c->state().questions[0].options.first().first, u"A"_s);
        QCOMPARE(c->state().chosenByQuestionId, ChosenAnswers({{2, u"B"_s}}));
        QCOMPARE(c->state().remaining, std::chrono::microseconds(60min));
        QVERIFY(!c->state().isTimeUp());

        rig.clock->advance(1s);
        QCOMPARE(c->state().remaining, std::chrono::microseconds(60min - 1s));
        rig.clock->advance(90s);
        QCOMPARE(c->state().remaining, std::chrono::microseconds(60min - 91s));
        c->dispose();
    }

    void loadFailureOffersARetry() {
        Rig rig;
        rig.backend.onSequence("GET", attemptPath("questions"),
                               {rejection(404, u"Attempt not found."_s), FakeReply::json(R"({"success": true})")});
        auto c = rig.open(60);
        QCOMPARE(phaseOf(*c), kTaking);  // the second load
        QVERIFY(c->state().questions.isEmpty());

        auto failed = std::make_shared<AttemptController>(rig.start(60), rig.students, rig.repo, rig.clock, kOwner);
        rig.backend.on("GET", attemptPath("questions"), rejection(404, u"Attempt not found."_s));
        QCoro::waitFor(failed->load());
        QCOMPARE(phaseOf(*failed), kFailed);
        QCOMPARE(failed->state().failureMessage, u"Attempt not found."_s);
        QCOMPARE(rig.clock->activeTimerCount(), 1);  // the first controller's tick; a failed load has none
        c->dispose();
    }

    void goToStaysWithinTheQuestions_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");  // 0: goTo(target), 1: next, -1: previous
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("index");
        QTest::newRow("to the last") << 0 << 0 << 2 << 2;
        QTest::newRow("before the first") << 1 << 0 << -1 << 1;
        QTest::newRow("past the last") << 1 << 0 << 3 << 1;
        QTest::newRow("next on the last") << 2 << 1 << 0 << 2;
        QTest::newRow("previous on the first") << 0 << -1 << 0 << 0;
        QTest::newRow("next") << 0 << 1 << 0 << 1;
    }
    void goToStaysWithinTheQuestions() {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, target);
        QFETCH(int, index);
        Rig rig;
        auto c = rig.open();
        c->goTo(from);
        step == 0 ? c->goTo(target) : step > 0 ? c->next() : c->previous();
        QCOMPARE(c->state().currentIndex, index);
        c->dispose();
    }

    // Offline: each answer shows at once and is queued in the order chosen; a later answer replaces the
    // question's waiting row.
    void answersAreQueuedInTheOrderChosen() {
        Rig rig;
        auto c = rig.open();
        rig.school.setOffline(true);
        c->choose(2, u"B"_s);
        QCOMPARE(c->state().chosenByQuestionId, ChosenAnswers({{2, u"B"_s}}));
        c->choose(1, u"A"_s);
        c->choose(2, u"C"_s);
        QCOMPARE(c->state().chosenByQuestionId, ChosenAnswers({{2, u"C"_s}, {1, u"A"_s}}));
        QVERIFY(Rig::writesDone(*c));
        QCoro::waitFor(test::untilIdle(rig.engine.get()));

        const QList<OutboxRow> rows = rig.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].label, u"attempt:12:q:1"_s);
        QCOMPARE(rows[0].dedupeKey, u"attempt:12:q:1"_s);
        QCOMPARE(rows[0].endpoint, u"/admin/cbt/attempts/12/answer"_s);
        QCOMPARE(rows[0].shellScope, u"student"_s);
        QCOMPARE(rows[0].ownerKey, kOwner);
        QVERIFY(rows[0].idempotent);
        QCOMPARE(rows[0].payload,
                 uR"({"question_id":1,"chosen_option":"A","client_answered_at":"2026-01-05T09:00:00.000"})"_s);
        QCOMPARE(rig.queued(), (QList<std::pair<qint64, QString>>{{1, u"A"_s}, {2, u"C"_s}}));
        c->dispose();
    }

    // Time runs out offline: the first tick at zero submits, every 5 seconds after that again, until the
    // school is back; the answers and the submission then arrive once.
    void timeUpSubmitsAndRetriesEveryFiveSecondsWhileOffline() {
        Rig rig;
        rig.engine->setShellScope(u"student"_s);
        auto c = rig.open(1);
        rig.school.setOffline(true);
        c->choose(1, u"A"_s);
        c->choose(3, u"B"_s);
        QVERIFY(Rig::writesDone(*c));

        rig.clock->advance(59s);
        QCOMPARE(rig.requests(attemptPath("sync")), 0);
        rig.clock->advance(1s);  // zero
        QVERIFY(c->state().isTimeUp());
        c->choose(2, u"A"_s);  // too late
        QTRY_COMPARE(c->state().failureMessage, kTimeUpOffline);
        QCOMPARE(phaseOf(*c), kTaking);
        QCOMPARE(c->state().chosenByQuestionId, ChosenAnswers({{1, u"A"_s}, {3, u"B"_s}}));
        // Counted as "more than before": Qt sends a request again once when a kept-alive connection drops.
        const int syncs = rig.requests(attemptPath("sync"));
        QVERIFY(syncs > 0);

        rig.clock->advance(4s);
        QTest::qWait(20);
        QCOMPARE(rig.requests(attemptPath("sync")), syncs);
        rig.clock->advance(1s);
        // Each retry is a round trip through the engine and the backend: slow on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(rig.requests(attemptPath("sync")) > syncs, 20000);
        QTRY_COMPARE(c->state().failureMessage, kTimeUpOffline);

        rig.school.setOffline(false);
        rig.clock->advance(5s);
        QTRY_COMPARE_WITH_TIMEOUT(phaseOf(*c), kSubmitted, 20000);
        QCOMPARE(rig.school.submits, 1);
        QCOMPARE(rig.school.answersAtSubmission, (Answers{{1, u"A"_s}, {3, u"B"_s}}));
        QCOMPARE(c->state().finalScore, 2);
        QCOMPARE(c->state().finalTotal, 3);
        QVERIFY(c->state().analysis);
        QVERIFY(!c->state().failureMessage);
        QVERIFY(rig.queued().isEmpty());

        // Submitted: the next tick stops the countdown, nothing more is sent.
        const int sent = rig.backend.requestCount();
        rig.clock->advance(30s);
        QTest::qWait(20);
        QCOMPARE(rig.requests(attemptPath("submit")), 1);
        QVERIFY(rig.backend.requestCount() <= sent + 1);  // at most the engine's timer flush, finding nothing
        c->dispose();
    }

    // A submission the student asks for while time remains is not retried by itself.
    void offlineSubmissionWithTimeLeftWaitsForTheStudent() {
        Rig rig;
        auto c = rig.open(60);
        c->choose(1, u"B"_s);
        rig.school.setOffline(true);
        QCoro::waitFor(c->submit());
        QCOMPARE(phaseOf(*c), kTaking);
        QCOMPARE(c->state().failureMessage, kOffline);
        const int syncs = rig.requests(attemptPath("sync"));
        rig.clock->advance(20s);
        QTest::qWait(20);
        QCOMPARE(rig.requests(attemptPath("sync")), syncs);
        QCOMPARE(phaseOf(*c), kTaking);
        c->choose(2, u"A"_s);  // still accepted
        QCOMPARE(c->state().chosenByQuestionId.size(), 2);
        QVERIFY(Rig::writesDone(*c));

        // The network comes back: the notice goes, and the submission still waits for the student.
        c->watchConnection(*rig.reachability);
        rig.school.setOffline(false);
        rig.reachability->setConnectionKinds({});
        QCOMPARE(c->state().failureMessage, kOffline);
        rig.reachability->setConnectionKinds({ConnectionKind::Wifi});
        QVERIFY(!c->state().failureMessage);
        QCOMPARE(phaseOf(*c), kTaking);
        QCOMPARE(rig.requests(attemptPath("submit")), 0);
        c->dispose();
    }

    // When the time is up and the submission failed offline, the network coming back submits at once, without
    // waiting for the next 5-second retry.
    void timeUpSubmitsAsSoonAsTheNetworkReturns() {
        Rig rig;
        auto c = rig.open(1);
        c->watchConnection(*rig.reachability);
        c->choose(1, u"A"_s);
        QVERIFY(Rig::writesDone(*c));
        rig.school.setOffline(true);
        rig.clock->advance(60s);
        QTRY_COMPARE(c->state().failureMessage, kTimeUpOffline);
        rig.school.setOffline(false);
        rig.reachability->setConnectionKinds({ConnectionKind::Ethernet});
        QTRY_COMPARE_WITH_TIMEOUT(phaseOf(*c), kSubmitted, 20000);
        QVERIFY(!c->state().failureMessage);
        QCOMPARE(rig.school.answersAtSubmission, (Answers{{1, u"A"_s}}));
        c->dispose();
    }

    void syncRejection_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("submits");
        QTest::newRow("already submitted, capitals") << u"Attempt ALREADY SUBMITTED"_s << true;
        QTest::newRow("already submitted, mixed case") << u"This attempt was Already Submitted."_s << true;
        QTest::newRow("another refusal") << u"Answers are closed."_s << false;
    }
    void syncRejection() {
        QFETCH(QString, message);
        QFETCH(bool, submits);
        Rig rig;
        rig.school.syncRejection = message;
        auto c = rig.open();
        c->choose(1, u"A"_s);
        QCoro::waitFor(c->submit());
        QCOMPARE(rig.requests(attemptPath("submit")), submits ? 1 : 0);
        QCOMPARE(phaseOf(*c), submits ? kSubmitted : kTaking);
        QCOMPARE(c->state().failureMessage, submits ? std::nullopt : std::optional<QString>(message));
        QVERIFY(Rig::writesDone(*c));
        c->dispose();
    }

    // No answer: no sync. A reply without an analysis leaves it to ensureAnalysis. A second submit after
    // the first went through does nothing.
    void submissionWithoutAnswersOrAnalysis() {
        Rig rig;
        rig.school.submitReply = R"({"success": true, "cbt_correct": 0, "cbt_total": 3})";
        auto c = rig.open();
        QCoro::waitFor(c->submit());
        QCOMPARE(phaseOf(*c), kSubmitted);
        QCOMPARE(rig.requests(attemptPath("sync")), 0);
        QCOMPARE(c->state().finalTotal, 3);
        QVERIFY(!c->state().analysis);
        QCoro::waitFor(c->ensureAnalysis());
        QVERIFY(c->state().analysis);
        QCOMPARE(c->state().analysis->missed.size(), 1);
        QCoro::waitFor(c->ensureAnalysis());
        QCoro::waitFor(c->submit());
        QCOMPARE(rig.requests(attemptPath("submit")), 1);
        QCOMPARE(int(rig.backend.requests("GET", attemptPath("analysis")).size()), 1);
        c->dispose();
    }

    // Every row of attempt 12 goes after the submission, whatever its status; attempt 123's stay.
    void submissionDeletesOnlyThisAttemptsRows() {
        Rig rig;
        for (const QString& label : {u"attempt:12:q:1"_s, u"attempt:12:q:2"_s, u"attempt:123:q:1"_s}) {
            QVERIFY(
                await(rig.repo->enqueue(label, u"/x"_s, true, label, Json{{"question_id", 9}}, u"student"_s, kOwner))
                    .ok());
        }
        test::execSql(*rig.db, u"UPDATE outbox_entries SET status = 'failed' WHERE label = 'attempt:12:q:2'"_s);
        auto c = rig.open();
        QCoro::waitFor(c->submit());
        QCOMPARE(phaseOf(*c), kSubmitted);
        const QList<OutboxRow> rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].label, u"attempt:123:q:1"_s);
        c->dispose();
    }

    // B is on its way when the connection drops; C is chosen meanwhile. B comes back beside C and is dropped,
    // so after the reconnection the school grades C, and B is not sent again.
    void answerReplacedWhileOnItsWayIsNeverSentAgain() {
        Rig rig;
        auto gate = std::make_shared<test::Gate>();
        auto c = rig.openWithAnswerOnItsWay(gate, true);
        QVERIFY(c);
        rig.school.setOffline(true);
        gate->release();
        QCoro::waitFor(test::untilIdle(rig.engine.get()));
        QCOMPARE(rig.queued(), (QList<std::pair<qint64, QString>>{{1, u"C"_s}}));

        // Qt may repeat a request once by itself when a kept-alive connection drops: counted from here.
        const int postsOfB = rig.school.postsOf(u"1:B"_s);
        rig.school.setOffline(false);
        QCoro::waitFor(c->submit());
        QCOMPARE(phaseOf(*c), kSubmitted);
        QCOMPARE(rig.school.answersAtSubmission, (Answers{{1, u"C"_s}}));
        QCOMPARE(rig.school.postsOf(u"1:B"_s), postsOfB);
        c->dispose();
    }

    // B is still on its way when the student submits after choosing C: the submission waits until B has
    // landed, so the sync's C comes after it and is graded, even on a network that lets B arrive late.
    void submissionWaitsForAnAnswerOnItsWay() {
        Rig rig;
        auto gate = std::make_shared<test::Gate>();
        auto c = rig.openWithAnswerOnItsWay(gate, false);
        QVERIFY(c);
        // Waiting for the engine opens the gate: B lands while the submission waits.
        SyncEngine* engine = rig.engine.get();
        c->setUntilSent([engine, gate](QString prefix) {
            gate->release();
            return engine->untilSent(std::move(prefix));
        });
        QCoro::waitFor(c->submit());
        QCOMPARE(phaseOf(*c), kSubmitted);
        QCOMPARE(rig.school.answersAtSubmission, (Answers{{1, u"C"_s}}));
        c->dispose();
    }

    // Answers queued offline survive leaving the attempt: a new controller shows them over the server's,
    // and the submission carries them.
    void reenteringShowsAndSubmitsTheQueuedAnswers() {
        Rig rig;
        rig.school.answers = {{1, u"B"_s}, {3, u"A"_s}};
        auto first = rig.open();
        rig.school.setOffline(true);
        first->choose(1, u"A"_s);
        first->choose(2, u"B"_s);
        QVERIFY(Rig::writesDone(*first));
        first->dispose();
        first.reset();

        rig.school.setOffline(false);
        auto again = rig.open();
        QCOMPARE(phaseOf(*again), kTaking);
        QCOMPARE(again->state().chosenByQuestionId, ChosenAnswers({{1, u"A"_s}, {3, u"A"_s}, {2, u"B"_s}}));
        QCoro::waitFor(again->submit());
        QCOMPARE(phaseOf(*again), kSubmitted);
        QCOMPARE(rig.school.syncs.size(), 1);
        QCOMPARE(rig.school.syncs[0], Json::parse(R"({"answers": [{"question_id": 1, "chosen_option": "A"},
            {"question_id": 3, "chosen_option": "A"}, {"question_id": 2, "chosen_option": "B"}]})"));
        QCOMPARE(rig.school.answersAtSubmission, (Answers{{1, u"A"_s}, {2, u"B"_s}, {3, u"A"_s}}));
        QVERIFY(rig.queued().isEmpty());
        again->dispose();
    }

    // Disposed: results that arrive later change nothing, but an answer already chosen is still stored.
    void disposeDropsLaterResultsButKeepsTheAnswer() {
        Rig rig;
        auto c = rig.open();
        const auto gate = rig.holdWorker();
        c->choose(2, u"A"_s);
        const AttemptState before = c->state();
        c->dispose();
        gate->release();
        QVERIFY(Rig::writesDone(*c));
        QCOMPARE(rig.queued(), (QList<std::pair<qint64, QString>>{{2, u"A"_s}}));
        QCoro::waitFor(c->submit());
        QCOMPARE(c->state(), before);
        QCOMPARE(rig.clock->activeTimerCount(), 0);
    }

    // The provider: none without an open attempt; otherwise a controller that loads at once, queues for
    // the outbox owner of the moment and asks the engine to flush.
    void providerBuildsTheControllerOfTheOpenAttempt() {
        test::FakeBackend backend;
        backend.start();
        School school;
        school.install(backend);
        QTemporaryDir folder;
        auto clock = std::make_shared<test::TestClock>();
        ProviderContainer container({
            secureStorageProvider.overrideWithValue(
                std::shared_ptr<SecureStorage>(std::make_shared<test::MemorySecureStorage>())),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
            databaseLocationProvider.overrideWithValue(
                std::shared_ptr<DatabaseLocation>(std::make_shared<AppDataDatabaseLocation>(folder.path()))),
            reachabilityProvider.overrideWithValue(
                std::shared_ptr<Reachability>(std::make_shared<test::FakeReachability>())),
        });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(attemptControllerProvider.controller()));

        container.read(outboxOwnerProvider.controller())->set(kOwner);
        container.read(currentShellScopeProvider.controller())->set(u"student"_s);
        container.read(activeAttemptProvider.controller())
            ->set(AttemptStart::fromJson(Json{{"attempt_id", kAttempt}}, clock));
        container.invalidate(attemptControllerProvider);
        const Subscription watching = container.listen(attemptControllerProvider, [](const AttemptState&) {});
        QTRY_COMPARE(int(container.read(attemptControllerProvider).phase), kTaking);
        container.read(attemptControllerProvider.controller())->choose(3, u"B"_s);
        QTRY_COMPARE(school.serverAnswers(), (Answers{{3, u"B"_s}}));
    }

    // The N-th statement of the database fails, for every N until a run goes through untouched: whether it
    // hits loading, queueing, draining or the deletion, every answer reaches the school with its last
    // letter, leaving and re-entering the attempt included, and the attempt is submitted once.
    void answersReachTheSchoolOnceDespiteAFailureAtEveryStatement() {
        for (int n = 1;; ++n) {
            const QString what = u"failing statement "_s + QString::number(n);
            Rig rig;
            rig.db->failStatementForTesting(n);
            rig.engine->setShellScope(u"student"_s);

            auto first = rig.open();
            QVERIFY2(phaseOf(*first) == kTaking, qPrintable(what));
            rig.school.setOffline(true);
            first->choose(1, u"A"_s);
            first->choose(2, u"B"_s);
            first->choose(1, u"C"_s);
            QVERIFY(Rig::writesDone(*first));
            first->dispose();
            first.reset();
            QCoro::waitFor(test::untilIdle(rig.engine.get()));

            rig.school.setOffline(false);
            auto again = rig.open();
            QVERIFY2(phaseOf(*again) == kTaking, qPrintable(what));
            ChosenAnswers shown = again->state().chosenByQuestionId;
            std::sort(shown.begin(), shown.end());
            QVERIFY2(shown == ChosenAnswers({{1, u"C"_s}, {2, u"B"_s}}), qPrintable(what));
            again->choose(3, u"A"_s);
            QVERIFY(Rig::writesDone(*again));
            // Drained before the submission (a failed flush leaves the rest to the next one), so that no
            // older row of a question can arrive between the sync and the submission.
            rig.flush();
            rig.flush();
            QCoro::waitFor(again->submit());
            QVERIFY2(phaseOf(*again) == kSubmitted, qPrintable(what));

            const Answers expected{{1, u"C"_s}, {2, u"B"_s}, {3, u"A"_s}};
            QVERIFY2(rig.school.answersAtSubmission == expected, qPrintable(what));
            QVERIFY2(rig.school.submits == 1, qPrintable(what));
            again->dispose();
            if (rig.db->failurePendingForTesting()) {
                QVERIFY(n > 20);  // every statement of the scenario had its turn
                break;
            }
            QVERIFY(n < 400);
        }
    }
};

QTEST_GUILESS_MAIN(TstAttemptController)
#include "tst_attempt_controller.moc"
