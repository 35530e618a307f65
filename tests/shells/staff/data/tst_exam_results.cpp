// The exam results controller over the fake backend through the real client: the essay entry as sent, the
// grade message, the reset body, the choices a reload no longer holds, and the exams of a class.

#include <QtTest>

#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/teaching/exam_results_controller.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/test_metatypes.h"

// Drives the exam results controller against a fake backend and checks both what it sends and the
// state it leaves behind. ResultsRig joins a signed-in session, a repository over that session's
// client and the controller, and notes the exam ids the controller hands to its attemptsChanged
// callback. Tests put replies on the backend, change the selection or the essay entry, wait for
// the coroutine and then compare state, request bodies and noted reloads. A reply must be in place
// before the action that asks for it. The registration here lets attempts travel as column values
// in the data-driven tests.
Q_DECLARE_METATYPE(zorvi::CbtAttempt)

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

using OptionalText = std::optional<QString>;

// Both paths name attempt 6, so a test that relies on them has to grade or select an attempt with
// id 6.
const QString kGradePath = u"/admin/cbt/attempts/6/grade"_s;
const QString kResetPath = u"/admin/cbt/attempts/6/reset"_s;

// A results controller over the fake backend; `reloads` records the exams whose attempts it asked to reload.
struct ResultsRig {
    SessionRig rig{makeSession(u"staff"_s, {u"cbt.manage"_s}, false, 7)};
    QList<qint64> reloads;
    // Declared last and so destroyed first, before the session and the reload list that its
    // services reach.
    std::shared_ptr<ExamResultsController> controller;

    ResultsRig() {
        const auto repository = std::make_shared<const StaffRepository>(rig.api);
        ExamResultsController::Services services;
        // The lambda shares ownership of the repository, so it outlives the constructor and each
        // call hands out the same one.
        services.repository = [repository] { return repository; };
        // Captures this, so a rig must stay where it was built; a copy or a move would leave the
        // callback writing to the old object.
        services.attemptsChanged = [this](qint64 examId) { reloads.append(examId); };
        controller = std::make_shared<ExamResultsController>(std::move(services));
    }
    const ExamResultsState& state() const { return controller->state(); }
    FakeBackend& backend() { return rig.backend; }
};

// Leaving out raw and max gives an ungraded attempt; giving only raw gives a score without a
// maximum, which the controller shows as no entry.
CbtAttempt resultsAttempt(qint64 id, std::optional<double> raw = std::nullopt, std::optional<double> max = std::nullopt,
                          const QString& mode = u"exam"_s) {
    CbtAttempt attempt;
    attempt.id = id;
    attempt.mode = mode;
    attempt.essayRaw = raw;
    attempt.essayMax = max;
    return attempt;
}

// Fills in only the id and the class name, the two values that the class filter and the dropping
// of missing choices are tested on.
CbtExam resultsExam(qint64 id, const QString& className) {
    CbtExam exam;
    exam.id = id;
    exam.className = className;
    return exam;
}

}  // namespace

class TstExamResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grade_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("body");  // empty: refused before sending
        QTest::addColumn<OptionalText>("message");
        QTest::addColumn<OptionalText>("error");
        // The reply carries 12.25 and 36.25, and the message shows one decimal with the half
        // rounded up: 12.3 and 36.3.
        const OptionalText graded(u"Graded. CBT 24.0 + essay 12.3 = final 36.3."_s);
        const OptionalText earlier(u"Earlier."_s);
        // A refused entry sets the error but leaves the earlier success message in place, so both
        // columns have a value in these rows.
        QTest::newRow("no slash") << u"30"_s << QByteArray() << earlier
                                  << OptionalText(u"Enter the essay score as E_raw/E_max (e.g. 30/40)."_s);
        QTest::newRow("blank") << u"   "_s << QByteArray() << earlier
                               << OptionalText(u"Enter the essay score as E_raw/E_max (e.g. 30/40)."_s);
        // Only the outer blanks are cut. The spaces around the slash reach the server as typed,
        // because the whole entry goes out as one text.
        QTest::newRow("spaces kept inside") << u"30 / 40"_s << QByteArray(R"({"essay_score_input":"30 / 40"})")
                                            << graded << OptionalText();
        QTest::newRow("trimmed") << u"  25/40 "_s << QByteArray(R"({"essay_score_input":"25/40"})") << graded
                                 << OptionalText();
    }
    void grade() {
        QFETCH(QString, entry);
        QFETCH(QByteArray, body);
        ResultsRig r;
        r.backend().on("POST", kGradePath, FakeReply::json(R"({"success":true,
            "computation":{"cbt_derived":24,"essay_derived":12.25,"final":36.25}})"));
        // An earlier result, which a refused entry leaves on the page.
        r.controller->selectAttempt(resultsAttempt(6));
        r.backend().on("POST", kResetPath, FakeReply::json(R"({"success":true,"message":"Earlier."})"));
        r.controller->askReset();
        // This reset succeeds, which leaves "Earlier." as the page message and drops the
        // selection. The later grade call still works because it is given attempt id 6 itself.
        QCoro::waitFor(r.controller->reset(3));
        // The reset above noted a reload of exam 3 as well; without clearing it, the checks below
        // could not tell which reloads came from grading.
        r.reloads.clear();
        // Has to follow the reset, because a successful reset empties the essay entry.
        r.controller->setEssayScore(entry);
        QCoro::waitFor(r.controller->grade(6, 3));
        QTEST(r.state().pageMessage, "message");
        QTEST(r.state().pageError, "error");
        const QList<RecordedRequest> sent = r.backend().requests("POST", kGradePath);
        // An empty body marks a row whose entry is refused locally: no request goes out and no
        // reload is asked for.
        if (body.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QVERIFY(r.reloads.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(r.reloads, QList<qint64>{3});
        QVERIFY(!r.state().grading);
    }

    void gradeRefusedStillReloads() {
        ResultsRig r;
        r.backend().on("POST", kGradePath, FakeReply::json(400, R"({"success":false,"message":"E_raw above E_max."})"));
        r.controller->selectAttempt(resultsAttempt(6));
        // 50/40 has the right shape, so it passes the local check and it is the server that
        // refuses it. The attempts of exam 3 are reloaded even so.
        r.controller->setEssayScore(u"50/40"_s);
        QCoro::waitFor(r.controller->grade(6, 3));
        QCOMPARE(r.state().pageError, OptionalText(u"E_raw above E_max."_s));
        QCOMPARE(r.reloads, QList<qint64>{3});
    }

    void essayEntryOfAnAttempt_data() {
        QTest::addColumn<CbtAttempt>("attempt");
        QTest::addColumn<QString>("entry");
        QTest::newRow("graded 25 of 40") << resultsAttempt(1, 25.0, 40.0) << u"25/40"_s;
        // The entry holds whole numbers, so 12.5 of 20 becomes 13/20.
        QTest::newRow("a fraction rounds") << resultsAttempt(1, 12.5, 20.0) << u"13/20"_s;
        QTest::newRow("ungraded") << resultsAttempt(1) << QString();
        // Without a maximum no E_raw/E_max text can be formed, so the entry stays empty although a
        // raw score of 25 exists.
        QTest::newRow("no maximum") << resultsAttempt(1, 25.0) << QString();
    }
    void essayEntryOfAnAttempt() {
        QFETCH(CbtAttempt, attempt);
        ResultsRig r;
        // Text typed beforehand shows that selecting replaces the entry even when the attempt
        // gives an empty one.
        r.controller->setEssayScore(u"typed/10"_s);
        r.controller->selectAttempt(attempt);
        QTEST(r.state().essayScore, "entry");
        QCOMPARE(r.state().selectedAttemptId, std::optional<qint64>(attempt.id));
    }

    void reset_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<OptionalText>("message");
        QTest::addColumn<OptionalText>("error");
        QTest::newRow("with a reason") << u"  sat in the wrong room "_s
                                       << FakeReply::json(R"({"success":true,"message":"Reset done."})")
                                       << QByteArray(R"({"reason":"sat in the wrong room"})")
                                       << OptionalText(u"Reset done."_s) << OptionalText();
        // A reason of blanks counts as none: the body is an empty object without a reason key. A
        // reply without a message falls back to "Attempt reset."
        QTest::newRow("no reason, no message") << u"  "_s << FakeReply::ok() << QByteArray("{}")
                                               << OptionalText(u"Attempt reset."_s) << OptionalText();
        QTest::newRow("refused") << QString() << FakeReply::json(404, R"({"success":false,"message":"Gone."})")
                                 << QByteArray("{}") << OptionalText() << OptionalText(u"Gone."_s);
    }
    void reset() {
        QFETCH(QString, reason);
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, body);
        QFETCH(OptionalText, message);
        ResultsRig r;
        r.backend().on("POST", kResetPath, reply);
        // The scores 25 and 40 fill the entry with 25/40, so the last check can tell an entry that
        // was kept from one that was cleared.
        r.controller->selectAttempt(resultsAttempt(6, 25.0, 40.0));
        r.controller->askReset();
        r.controller->setResetReason(reason);
        QCoro::waitFor(r.controller->reset(3));
        QCOMPARE(r.state().pageMessage, message);
        QTEST(r.state().pageError, "error");
        QCOMPARE(r.backend().requests("POST", kResetPath).first().body, body);
        // Exam 3 is reloaded in the refused row too, not only after a reset that took.
        QCOMPARE(r.reloads, QList<qint64>{3});
        // Whatever the outcome, the confirmation closes and the typed reason is gone, so it cannot
        // carry over to the next reset.
        QVERIFY(!r.state().resetting && !r.state().confirmingReset && r.state().resetReason.isEmpty());
        // A reset that took drops the attempt and its entry; a refused one keeps them.
        QCOMPARE(r.state().selectedAttemptId.has_value(), !message.has_value());
        QCOMPARE(r.state().essayScore.isEmpty(), message.has_value());
    }

    // The confirmation opened for one attempt applies to the attempt chosen when it is confirmed; with none
    // chosen nothing is sent.
    void resetFollowsTheSelection() {
        ResultsRig r;
        r.backend().on("POST", u"/admin/cbt/attempts/8/reset"_s, FakeReply::ok());
        r.controller->selectAttempt(resultsAttempt(6));
        r.controller->askReset();
        r.controller->selectAttempt(resultsAttempt(8));
        QVERIFY(r.state().confirmingReset);
        QCoro::waitFor(r.controller->reset(3));
        QCOMPARE(r.backend().requests("POST", u"/admin/cbt/attempts/8/reset"_s).size(), 1);
        // The first reset took and dropped attempt 8, so this second call has no selection and the
        // request count stays at 1.
        QCoro::waitFor(r.controller->reset(3));
        QCOMPARE(r.backend().requestCount(), 1);
    }

    void examsOfAClass() {
        // Class names are compared exactly: "js1" differs in case and "JS1 " by its trailing
        // blank, so only exams 1 and 4 match, in list order.
        const QList<CbtExam> exams = {resultsExam(1, u"JS1"_s), resultsExam(2, u"js1"_s), resultsExam(3, u"JS1 "_s),
                                      resultsExam(4, u"JS1"_s)};
        QList<qint64> ids;
        for (const CbtExam& exam : ExamResultsController::examsOfClass(exams, u"JS1"_s)) {
            ids.append(exam.id);
        }
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ids, (QList<qint64>{1, 4}));
    }

    // A choice that the reloaded lists no longer hold is forgotten; choosing a class or exam clears what
    // depended on it.
    void choicesFollowTheLists() {
        ResultsRig r;
        r.controller->selectClass(u"JS1"_s);
        r.controller->selectExam(4);
        r.controller->selectAttempt(resultsAttempt(6, 30.0, 40.0));
        // Attempt 6 is in the list, so it stays selected although the listed record carries no
        // scores.
        r.controller->dropMissing({resultsExam(4, u"JS1"_s)}, QList<CbtAttempt>{resultsAttempt(6)});
        QCOMPARE(r.state().selectedAttemptId, std::optional<qint64>(6));
        r.controller->dropMissing({resultsExam(4, u"JS1"_s)}, QList<CbtAttempt>{resultsAttempt(7)});
        QVERIFY(!r.state().selectedAttemptId);
        QVERIFY(r.state().essayScore.isEmpty());
        // Exam 4 is still listed but now belongs to JS2 while JS1 is the chosen class, so the exam
        // choice goes. The nullopt stands for having no attempts list to compare with.
        r.controller->dropMissing({resultsExam(4, u"JS2"_s)}, std::nullopt);
        QVERIFY(!r.state().selectedExamId);

        r.controller->selectExam(4);
        r.controller->selectAttempt(resultsAttempt(6, 30.0, 40.0));
        // The attempt belonged to exam 4, so moving to exam 5 clears both the attempt and its
        // 30/40 entry.
        r.controller->selectExam(5);
        QVERIFY(!r.state().selectedAttemptId && r.state().essayScore.isEmpty());
        r.controller->selectClass(u"JS2"_s);
        QVERIFY(!r.state().selectedExamId);
    }
};

QTEST_MAIN(TstExamResults)
#include "tst_exam_results.moc"
