// The proprietor repository and loaders against the fake backend through the real client: the request of each
// operation, the documents merge, what a failure becomes, and the loaders' lifetimes in the real container
// (cached across destinations, errors cached until retried, a new token reloads, refreshes settle all).

#include <QtTest>

#include "shells/proprietor/data/proprietor_providers.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::proprietor;
using namespace zorvi::test;

namespace {

// Takes the body by value, so adding "success" does not touch the caller's document. The body has
// to be a JSON object, because the flag is written under a string key.
FakeReply proprietorReply(Json body) {
    body["success"] = true;
    return FakeReply::json(QByteArray::fromStdString(body.dump()));
}

// A refusal carries both the HTTP status and "success": false with a message. The tests compare
// that message word for word with the error they get back, so it has to survive the trip through
// the client.
FakeReply proprietorRefusal(int status, const char* message) {
    return FakeReply::json(status, QByteArray::fromStdString(Json{{"success", false}, {"message", message}}.dump()));
}

// The term works as a marker: two dashboards that differ in nothing else can be told apart, which
// shows which reply a loader ended up with.
FakeReply dashboardOf(const char* term) {
    return proprietorReply(Json{{"term", term}});
}

const QString kDashboardPath = u"/admin/proprietor/dashboard"_s;
const QString kDocumentsPath = u"/admin/proprietor/documents/list"_s;
// Unlike the other two, this path is not under /admin/proprietor. It serves the second request of
// the documents merge.
const QString kPublicPath = u"/admin/settings/documents/parent-students"_s;

struct ProprietorRig : SessionRig {
    explicit ProprietorRig(QString token = u"owner-1"_s)
        : SessionRig(makeSession(u"proprietor"_s, {}, true, 4, std::move(token))) {}

    // Builds a new repository over the rig's client on each call, outside the container. Tests
    // about when the shared repository is rebuilt must therefore read proprietorRepositoryProvider
    // instead.
    ProprietorRepository repository() const { return ProprietorRepository(api); }
};

using ProprietorCall = std::function<void(const ProprietorRepository&)>;

}  // namespace

// Qt Test stores table columns as QVariant, so the std::function type has to be known to the
// metatype system before addColumn and QFETCH can use it. The macro has to stand at global scope,
// which is why the unnamed namespace is closed first.
Q_DECLARE_METATYPE(ProprietorCall)

class TstProprietorProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test and points QStandardPaths at its test locations, so that
    // whatever looks up a standard folder later does not get the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every operation is one GET of its path (the class encoded as one segment), its query in order.
    void requestShape_data() {
        // Each row holds the operation itself as a callable. The callable waits for its task, so
        // the request has been recorded by the time it returns.
        QTest::addColumn<ProprietorCall>("call");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery");
        // The query defaults to empty, and the comparison still runs, so a row that leaves it out
        // asserts that the operation sends no query at all.
        const auto row = [](const char* name, ProprietorCall call, QByteArray path, QByteArray query = {}) {
            QTest::newRow(name) << call << path << query;
        };
        row(
            "dashboard", [](const ProprietorRepository& r) { QCoro::waitFor(r.dashboard()); },
            "/admin/proprietor/dashboard");
        row(
            "attendance", [](const ProprietorRepository& r) { QCoro::waitFor(r.attendanceSummary()); },
            "/admin/proprietor/attendance-summary");
        row(
            "results", [](const ProprietorRepository& r) { QCoro::waitFor(r.resultsSummary()); },
            "/admin/proprietor/results-summary");
        row(
            "enrolment", [](const ProprietorRepository& r) { QCoro::waitFor(r.enrolment()); },
            "/admin/proprietor/enrolment");
        row(
            "fees", [](const ProprietorRepository& r) { QCoro::waitFor(r.feesSummary()); },
            "/admin/proprietor/fees-summary");
        row(
            "statements", [](const ProprietorRepository& r) { QCoro::waitFor(r.statementsList()); },
            "/admin/proprietor/statements/list");
        row(
            "class performance",
            [](const ProprietorRepository& r) {
                // The arguments go class, session, term, while the expected query puts term before
                // session. The class "JSS 1/A" becomes JSS%201%2FA in the path, where a bare slash
                // would split it into two segments. In the query a space is written as + instead,
                // so "First Term" becomes First+Term.
                QCoro::waitFor(r.classPerformance(u"JSS 1/A"_s, u"2024/2025"_s, u"First Term"_s));
            },
            "/results/class/JSS%201%2FA/performance", "term=First+Term&session=2024%2F2025");
    }
    void requestShape() {
        QFETCH(ProprietorCall, call);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, rawQuery);
        ProprietorRig rig;
        // The fallback answers whatever path is asked for, so a wrong path shows up as a readable
        // mismatch below. An empty object is enough of a body, since the parsed result is thrown
        // away.
        rig.backend.setFallback(proprietorReply(Json::object()));
        call(rig.repository());
        const QList<RecordedRequest> requests = rig.backend.requests();
        // Checked before the list is indexed: a failing QCOMPARE returns from the test function,
        // so requests[0] is not read from an empty list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "GET"_ba);
        // The encoded form is compared because decoding would hide the point of the class row:
        // after it, an escaped slash and a real separator look the same.
        QCOMPARE(requests[0].rawPath, rawPath);
        QCOMPARE(requests[0].rawQuery, rawQuery);
        QVERIFY(requests[0].body.isEmpty());
    }

    // A failure comes back with the client's message; a loader throws it as ProprietorApiException.
    void failureMessage() {
        ProprietorRig rig;
        // The one scripted reply serves both halves of the test, first the direct repository call
        // and then the loader's own request through the container.
        rig.backend.on("GET", kDashboardPath, proprietorRefusal(500, "Dashboard is down."));
        const ApiResult<ProprietorDashboard> result = QCoro::waitFor(rig.repository().dashboard());
        // Guards the dereference on the next line, since errorIf() is tested here as a pointer
        // that is null for a successful result.
        QVERIFY(result.errorIf());
        QCOMPARE(result.errorIf()->message(), u"Dashboard is down."_s);
        const AsyncValue<ProprietorDashboard> loaded = rig.settled(proprietorDashboardProvider);
        QCOMPARE(loaded.error(), u"Dashboard is down."_s);
    }

    void documentsMerge_data() {
        QTest::addColumn<QList<FakeReply>>("replies");  // the proprietor's list, then the public one
        QTest::addColumn<QStringList>("documents");     // audience/name, or the error's text
        // A.pdf is already public in the proprietor's own list, so the rows below can offer it
        // again in the second list and expect it once.
        const FakeReply own = proprietorReply(Json{
            {"audiences",
             {{"staff", Json::array({{{"name", "Policy.pdf"}}})}, {"public", Json::array({{{"name", "A.pdf"}}})}}}});
        // The second reply is a good one on purpose: the expected result is still the error, so
        // the public list cannot cover for a refused first list.
        QTest::newRow("first fails: its message")
            << QList<FakeReply>{proprietorRefusal(403, "Not allowed."), proprietorReply(Json{{"data", Json::array()}})}
            << QStringList{u"error: Not allowed."_s};
        QTest::newRow("second fails: the first alone") << QList<FakeReply>{own, proprietorRefusal(500, "Down.")}
                                                       << QStringList{u"staff/Policy.pdf"_s, u"public/A.pdf"_s};
        // Traced through the second list: C.pdf is added, A.pdf is already public, the bare string
        // "B.pdf" is not a map, the empty name and the entry without a name are dropped, B.pdf is
        // added, the second C.pdf is a repeat, and policy.pdf stays beside the staff's Policy.pdf.
        // That leaves the two own documents followed by C, B and policy in the order sent.
        QTest::newRow("repeats, empty names and non-maps dropped, order kept")
            << QList<FakeReply>{own, proprietorReply(Json{{"data", Json::array({{{"name", "C.pdf"}, {"folder", "x"}},
                                                                                {{"name", "A.pdf"}},
                                                                                "B.pdf",
                                                                                {{"name", ""}},
                                                                                {{"folder", "x"}},
                                                                                {{"name", "B.pdf"}},
                                                                                {{"name", "C.pdf"}},
                                                                                {{"name", "policy.pdf"}}})}})}
            << QStringList{u"staff/Policy.pdf"_s, u"public/A.pdf"_s, u"public/C.pdf"_s, u"public/B.pdf"_s,
                           u"public/policy.pdf"_s};
        // Here "data" is an object and not an array, so it counts as nothing to merge: Z.pdf does
        // not appear, and the result is no error either.
        QTest::newRow("no data list") << QList<FakeReply>{own, proprietorReply(Json{{"data", {{"name", "Z.pdf"}}}})}
                                      << QStringList{u"staff/Policy.pdf"_s, u"public/A.pdf"_s};
    }
    void documentsMerge() {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(QStringList, documents);
        ProprietorRig rig;
        // Both paths are scripted for every row, including the one where the second must not be
        // asked for. The request count below decides that, not a missing reply.
        rig.backend.on("GET", kDocumentsPath, replies[0]);
        rig.backend.on("GET", kPublicPath, replies[1]);
        const ApiResult<QList<ProprietorDocument>> result = QCoro::waitFor(rig.repository().documentsList());
        QStringList read;
        // Both outcomes are flattened into one list of strings, so a single column can expect
        // either documents or an error. The "error: " prefix keeps an error's text from passing as
        // a document.
        if (const ApiError* error = result.errorIf()) {
            read.append(u"error: "_s + error->message());
            // Nothing else is tried once the proprietor's own list failed.
            QCOMPARE(rig.count(kPublicPath), 0);
        } else {
            for (const ProprietorDocument& d : result.data()) {
                read.append(d.audience + u'/' + d.name);
            }
        }
        QCOMPARE(read, documents);
    }

    // Leaving a destination and coming back shows the cached report without a request.
    void cachedAcrossDestinations() {
        ProprietorRig rig;
        rig.backend.on("GET", kDashboardPath, dashboardOf("First Term"));
        {
            // The subscription lives as long as this inner block, so the closing brace plays the
            // part of leaving the destination.
            const Subscription home = rig.container->listen(proprietorDashboardProvider, [](const auto&) {});
            QTRY_VERIFY(rig.container->read(proprietorDashboardProvider).hasValue());
        }
        // Gives a removal queued on the event loop its chance to run. Without this, the loader
        // could still be there just because its cleanup had not come round yet.
        QCoreApplication::processEvents();
        const Subscription again = rig.container->listen(proprietorDashboardProvider, [](const auto&) {});
        // Read straight after listening, without waiting: the value has to be there at once, and
        // the count of 1 confirms that the second listener started no load.
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"First Term"_s);
        QCOMPARE(rig.count(kDashboardPath), 1);
    }

    // A failed report stays failed, with no new request, until retried; the retry rebuilds the repository.
    void errorCachedUntilRetried() {
        ProprietorRig rig;
        // The first request gets the failure and the second the good dashboard, so an unwanted
        // reload would show at once as "Second Term" in place of the error.
        rig.backend.onSequence("GET", kDashboardPath,
                               {proprietorRefusal(500, "Dashboard is down."), dashboardOf("Second Term")});
        QCOMPARE(rig.settled(proprietorDashboardProvider).error(), u"Dashboard is down."_s);
        // Kept for the last check, where the retry must have put a different repository in its
        // place.
        const auto repository = rig.container->read(proprietorRepositoryProvider);
        // A new listener arriving on a failed loader, followed by a turn of the event loop, is the
        // moment when an automatic reload would start. The error and the count of 1 show that none
        // did.
        const Subscription screen = rig.container->listen(proprietorDashboardProvider, [](const auto&) {});
        QCoreApplication::processEvents();
        QCOMPARE(rig.container->read(proprietorDashboardProvider).error(), u"Dashboard is down."_s);
        QCOMPARE(rig.count(kDashboardPath), 1);

        retryProvider(*rig.container, proprietorDashboardProvider);
        QTRY_VERIFY(rig.container->read(proprietorDashboardProvider).hasValue());
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"Second Term"_s);
        QCOMPARE(rig.count(kDashboardPath), 2);
        QVERIFY(rig.container->read(proprietorRepositoryProvider) != repository);
    }

    // Pulling on a report that shows data reloads it over the same repository.
    void refreshOverDataKeepsRepository() {
        ProprietorRig rig;
        rig.backend.onSequence("GET", kDashboardPath, {dashboardOf("First Term"), dashboardOf("Second Term")});
        QVERIFY(rig.settled(proprietorDashboardProvider).hasValue());
        const auto repository = rig.container->read(proprietorRepositoryProvider);
        // The task finishes only after the reload has, so the new term can be read on the next
        // line without a retrying check.
        QCoro::waitFor(refreshProvider(*rig.container, proprietorDashboardProvider));
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"Second Term"_s);
        // The counterpart of the retry test above: after an error the repository is replaced, but
        // over good data it must stay the same one.
        QCOMPARE(rig.container->read(proprietorRepositoryProvider), repository);
    }

    // A new token reloads: the screen sees the reload as such (not the old report as current) and then the new
    // account's report; the old report is never the settled value.
    void tokenChangeReloads() {
        ProprietorRig rig;
        // Replies are handed out by order of request, not by token, so "Owner B" can only come
        // from a second load.
        rig.backend.onSequence("GET", kDashboardPath, {dashboardOf("Owner A"), dashboardOf("Owner B")});
        QList<AsyncValue<ProprietorDashboard>> seen;
        // Collects the states passed to a listener, since reading the container afterwards would
        // show only the last one. The list is declared before the subscription and so outlives it,
        // which the captured reference depends on.
        const Subscription screen = rig.container->listen(
            proprietorDashboardProvider, [&seen](const AsyncValue<ProprietorDashboard>& next) { seen.append(next); });
        QTRY_VERIFY(rig.container->read(proprietorDashboardProvider).hasValue());
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"Owner A"_s);
        // Drops the states of the first load, so that the loop below judges only what came after
        // the token changed.
        seen.clear();

        rig.setSession(makeSession(u"proprietor"_s, {}, true, 9, u"owner-2"_s));
        // Relies on the loader reading as loading as soon as the session is replaced. If it still
        // read as settled, the wait would end at once and the next line would find "Owner A".
        QTRY_VERIFY(!rig.container->read(proprietorDashboardProvider).isLoading());
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"Owner B"_s);
        QCOMPARE(rig.count(kDashboardPath), 2);
        QVERIFY(!seen.isEmpty());
        for (const AsyncValue<ProprietorDashboard>& value : seen) {
            // A state that is still loading passes only when it is marked as a reload; a plain
            // loading state would fail.
            QVERIFY(!value.isLoading() || value.isReloading());
        }
    }

    // A refresh over four loaders where two fail completes; each keeps its own outcome.
    void refreshOfFourWithTwoFailing() {
        ProprietorRig rig;
        rig.backend.on("GET", kDashboardPath, dashboardOf("First Term"));
        rig.backend.on("GET", u"/admin/proprietor/fees-summary"_s, proprietorReply(Json{{"term", "First Term"}}));
        rig.backend.on("GET", u"/admin/proprietor/enrolment"_s, proprietorRefusal(500, "Enrolment is down."));
        rig.backend.on("GET", u"/admin/proprietor/statements/list"_s, proprietorRefusal(404, "No statements."));
        // Two of the four end in an error, yet the wait returns normally. The failures are left in
        // their own loaders, where the lines below read them.
        QCoro::waitFor(refreshProviders(*rig.container, proprietorDashboardProvider, proprietorFeesSummaryProvider,
                                        proprietorEnrolmentProvider, proprietorStatementsProvider));
        QCOMPARE(rig.container->read(proprietorDashboardProvider).value().term, u"First Term"_s);
        QCOMPARE(rig.container->read(proprietorFeesSummaryProvider).value().term, u"First Term"_s);
        QCOMPARE(rig.container->read(proprietorEnrolmentProvider).error(), u"Enrolment is down."_s);
        QCOMPARE(rig.container->read(proprietorStatementsProvider).error(), u"No statements."_s);

        // Again, now with failed loaders among them: the repository is rebuilt first, and every loader loads once.
        const auto repository = rig.container->read(proprietorRepositoryProvider);
        // The recorded requests go but the scripted replies stay, so the counts below cover the
        // second refresh alone.
        rig.backend.clearRequests();
        QCoro::waitFor(refreshProviders(*rig.container, proprietorDashboardProvider, proprietorEnrolmentProvider));
        QVERIFY(rig.container->read(proprietorRepositoryProvider) != repository);
        // One and not two: rebuilding the repository already makes the loaders that depend on it
        // stale, and the refresh must not add a second load on top of that.
        QCOMPARE(rig.count(kDashboardPath), 1);
        QCOMPARE(rig.count(u"/admin/proprietor/enrolment"_s), 1);
        QCOMPARE(rig.container->read(proprietorEnrolmentProvider).error(), u"Enrolment is down."_s);
    }

    // Family members are keyed by value (one load for equal keys) and dropped when no screen watches them.
    void classPerformanceFamily() {
        ProprietorRig rig;
        rig.backend.on("GET", u"/results/class/JS1/performance"_s, proprietorReply(Json{{"total_students", 30}}));
        // The fields go class, session, term, the same order as in the repository call.
        const ClassPerformanceKey key{u"JS1"_s, u"2025/2026"_s, u"First Term"_s};
        {
            const Subscription first = rig.container->listen(proprietorClassPerformanceProvider(key), [](auto&) {});
            // The key is built afresh from equal text, so the two listeners share a member only if
            // keys are compared by content. The single request below proves that they do.
            const Subscription second = rig.container->listen(
                proprietorClassPerformanceProvider(ClassPerformanceKey{u"JS1"_s, u"2025/2026"_s, u"First Term"_s}),
                [](auto&) {});
            QTRY_VERIFY(rig.container->read(proprietorClassPerformanceProvider(key)).hasValue());
            QCOMPARE(rig.container->read(proprietorClassPerformanceProvider(key)).value().totalStudents, 30);
            QCOMPARE(rig.count(u"/results/class/JS1/performance"_s), 1);
        }
        // Both subscriptions ended with the block above. The check retries because the member may
        // be removed on a later turn of the event loop.
        QTRY_VERIFY(!rig.container->exists(proprietorClassPerformanceProvider(key)));
    }
};

// The test class is declared in this source file, so moc's output has to be included right after
// this line; without it the Q_OBJECT members would have no definition.
QTEST_MAIN(TstProprietorProviders)
#include "tst_proprietor_providers.moc"
