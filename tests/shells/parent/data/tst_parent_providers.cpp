// The parent providers against the fake backend through the real client: the children and the selected child,
// the loaders' errors and keys, what a token change drops (every loader's value and the payment controller),
// and which balances an invalidation reloads.

#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/fee_controller_provider.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The id is taken as Json, not as a number, so a test can pass either 5 or the string "5" and
// exercise both forms in which an id may arrive.
Json childMap(Json id, const char* name) {
    return Json{{"id", std::move(id)}, {"name", name}, {"class_name", "JSS 1A"}};
}

// Everything but the token and the children is the same for each parent built here. Two sessions
// with different tokens therefore stand for two sign-ins, while the same token with other fields
// changed stands for an update of one sign-in.
AuthSession parentSession(QString token, QList<Json> children) {
    AuthSession session = makeSession(u"parent"_s, {}, false, 3, std::move(token));
    session.children = std::move(children);
    return session;
}

// Only the balance varies, so a test that registers a second amount for the same path can tell
// from the number which reply a loader is showing.
FakeReply balanceReply(double balance) {
    return FakeReply::json(QByteArray::fromStdString(
        Json{{"success", true}, {"data", {{"term", "First Term"}, {"balance", balance}, {"has_record", true}}}}
            .dump()));
}

// The parent's two children, and a browser that opens nothing.
std::optional<AuthSession> twoChildren() {
    return parentSession(u"t1"_s, {childMap(5, "Chidi"), childMap(6, "Ada")});
}

// Adds to the session rig a fake browser that the test can still inspect, because the container's
// override and the member share one launcher object.
struct Rig : SessionRig {
    std::shared_ptr<FakeUrlLauncher> browser;

    // The launcher has to exist before the base class is built, since the base receives the
    // override. A member is initialised only after the base, so the launcher is made here and
    // passed through the second constructor.
    explicit Rig(std::optional<AuthSession> session = twoChildren()) : Rig(std::move(session), make()) {}
    // The base is initialised first and gets a copy of the pointer; only then is the parameter
    // moved into the member. Moving it in the base's arguments would leave the member null.
    Rig(std::optional<AuthSession> session, std::shared_ptr<FakeUrlLauncher> launcher)
        : SessionRig(std::move(session), {urlLauncherProvider.overrideWithValue(launcherOf(launcher))}),
          browser(std::move(launcher)) {}

    static std::shared_ptr<FakeUrlLauncher> make() { return std::make_shared<FakeUrlLauncher>(); }
    // Converts the pointer to the interface type, so the override is given a UrlLauncher and not
    // the fake's own type.
    static std::shared_ptr<UrlLauncher> launcherOf(std::shared_ptr<FakeUrlLauncher> launcher) { return launcher; }

    // Runs the event loop until the provider's future finishes, then returns the plain value.
    // Tests that need the error or the loading state look at the AsyncValue instead.
    template <typename P>
    auto loaded(const P& provider) {
        return QCoro::waitFor(container->readFuture(provider));
    }
};

// Keeps the list's order, so a comparison with the result checks the order of the children as well
// as which ones are there.
QList<qint64> idsOf(const QList<Child>& children) {
    QList<qint64> ids;
    for (const Child& child : children) {
        ids.append(child.id);
    }
    return ids;
}

}  // namespace

// Each test function builds its own Rig, so replies, request counts and cached values do not carry
// over from one test or data row to the next.
class TstParentProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points QStandardPaths at test locations, so nothing run here touches the user's real
    // settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Children whose id reads as 0 are dropped; the selected child is the one with the selected id, else the
    // first listed.
    void selectedChild_data() {
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<qint64>("shown");
        QTest::newRow("nothing selected: the first") << std::optional<qint64>() << qint64(5);
        QTest::newRow("the selected one") << std::optional<qint64>(6) << qint64(6);
        QTest::newRow("an id of none: the first") << std::optional<qint64>(99) << qint64(5);
        QTest::newRow("a dropped child's id: the first") << std::optional<qint64>(0) << qint64(5);
    }
    void selectedChild() {
        QFETCH(std::optional<qint64>, selected);
        QFETCH(qint64, shown);
        // Three entries go in and two come out: id 0 is dropped, the string "5" is read as the
        // number 5, and 6 stays. The first listed child is therefore 5, not the first entry of the
        // session.
        Rig rig(parentSession(u"t1"_s, {childMap(0, "Nobody"), childMap("5", "Chidi"), childMap(6, "Ada")}));
        QCOMPARE(idsOf(rig.container->read(childrenProvider)), QList<qint64>({5, 6}));
        rig.container->read(selectedChildIdProvider.controller())->set(selected);
        QCOMPARE(rig.container->read(selectedChildProvider)->id, shown);
    }

    void noChildrenWithoutASession() {
        Rig rig(std::nullopt);
        QVERIFY(rig.container->read(childrenProvider).isEmpty());
        QVERIFY(!rig.container->read(selectedChildProvider));
        // A session whose only child is dropped has to end like no session at all: an empty list
        // and no selected child, rather than a fall back to a first child that does not exist.
        rig.setSession(parentSession(u"t1"_s, {childMap(0, "Nobody")}));
        QVERIFY(rig.container->read(childrenProvider).isEmpty());
        QVERIFY(!rig.container->read(selectedChildProvider));
        // The restore that was still waiting ends before the test does.
        rig.hold.open();
        QCoreApplication::processEvents();
    }

    // A failed request is the loader's error with the request's own message; the term defaults when the
    // settings say nothing.
    void loaderErrorsCarryTheMessage_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("the server's message")
            << FakeReply::json(500, R"({"success":false,"message":"Server down"})") << u"Server down"_s;
        // The status is 200, so the failure shows only in the success flag, and the text comes
        // from "detail" instead of "message".
        QTest::newRow("a rejection") << FakeReply::json(200, R"({"success":false,"detail":"Not your child"})")
                                     << u"Not your child"_s;
        QTest::newRow("the client's message for a reply that is not JSON")
            << FakeReply::bytes("<html>Bad gateway</html>", "text/html", 502)
            << u"The server is temporarily unavailable."_s;
    }
    void loaderErrorsCarryTheMessage() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        Rig rig;
        rig.backend.on("GET", u"/admin/fee/balance/5"_s, reply);
        const AsyncValue<parent::FeeBalance> balance = rig.settled(childFeeBalanceProvider(5));
        QVERIFY(balance.hasError());
        QCOMPARE(balance.error(), error);
        // The text shown to the parent is the loader's error unchanged.
        QCOMPARE(parentErrorText(balance.error()), error);
    }

    void termSessionDefaults() {
        Rig rig;
        rig.backend.on("GET", u"/results/admin/settings/all"_s, FakeReply::json(R"({"success":true})"));
        QCOMPARE(rig.loaded(parentTermSessionProvider), (TermSession{QString(), u"First Term"_s}));
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                          "current_session":"2024/2025"}})"));
        // The first answer is cached, so the new settings reply would not be asked for without
        // this.
        rig.container->invalidate(parentTermSessionProvider);
        QCOMPARE(rig.loaded(parentTermSessionProvider), (TermSession{u"2024/2025"_s, u"Second Term"_s}));
    }

    void equalAttendanceKeysShareOneRequest() {
        Rig rig;
        const QString path = u"/attendance/student/5"_s;
        rig.backend.on("GET", path, FakeReply::json(R"({"success":true,"records":[{"id":1,"status":"present"}]})"));
        const ChildAttendanceKey key{u"2024/2025"_s, 5, u"First Term"_s};
        // Neither read waits, so the second key, built separately from equal fields, meets a
        // request still under way and has to join it. The count of 1 below fails if keys are not
        // compared by value.
        rig.container->read(childAttendanceProvider(key));
        rig.container->read(childAttendanceProvider(ChildAttendanceKey{u"2024/2025"_s, 5, u"First Term"_s}));
        QCOMPARE(rig.loaded(childAttendanceProvider(key)).size(), 1);
        QCOMPARE(rig.count(path), 1);
        // Only the session differs, which makes it another key and brings the count for the same
        // path to 2.
        rig.loaded(childAttendanceProvider(ChildAttendanceKey{u"2023/2024"_s, 5, u"First Term"_s}));
        QCOMPARE(rig.count(path), 2);
        rig.backend.on("GET", u"/results/student/5"_s, FakeReply::json(R"({"success":true,"results":[]})"));
        // The session is left out here, which checks that two keys without one are also equal.
        const ChildResultsKey results{std::nullopt, 5, u"First Term"_s};
        rig.container->read(childResultsProvider(results));
        rig.loaded(childResultsProvider(ChildResultsKey{std::nullopt, 5, u"First Term"_s}));
        QCOMPARE(rig.count(u"/results/student/5"_s), 1);
    }

    // Invalidating one child's balance leaves the other's cached.
    void oneBalanceReloadsAlone() {
        Rig rig;
        rig.backend.on("GET", u"/admin/fee/balance/5"_s, balanceReply(1000));
        rig.backend.on("GET", u"/admin/fee/balance/6"_s, balanceReply(2000));
        QCOMPARE(rig.loaded(childFeeBalanceProvider(5)).balance, 1000.0);
        QCOMPARE(rig.loaded(childFeeBalanceProvider(6)).balance, 2000.0);
        rig.backend.on("GET", u"/admin/fee/balance/5"_s, balanceReply(0));
        rig.container->invalidate(childFeeBalanceProvider(5));
        QCOMPARE(rig.loaded(childFeeBalanceProvider(5)).balance, 0.0);
        QCOMPARE(rig.loaded(childFeeBalanceProvider(6)).balance, 2000.0);
        QCOMPARE(rig.count(u"/admin/fee/balance/5"_s), 2);
        QCOMPARE(rig.count(u"/admin/fee/balance/6"_s), 1);
    }

    // A confirmed payment reloads the balance and history of every child, not only the paying child's.
    void aCompletedPaymentReloadsEveryChild() {
        Rig rig;
        for (const QString& id : {u"5"_s, u"6"_s}) {
            rig.backend.on("GET", u"/admin/fee/balance/"_s + id, balanceReply(1000));
            rig.backend.on("GET", u"/admin/fee/student/"_s + id, FakeReply::json(R"({"success":true,"records":[]})"));
        }
        // Built as an object: a checkout address inside a raw string literal reads as a comment to moc.
        const Json started{{"success", true}, {"reference", "ZA-9"}, {"checkout_url", "https://pay.test/ZA-9"}};
        rig.backend.on("POST", u"/admin/fee/paystack/init"_s,
                       FakeReply::json(QByteArray::fromStdString(started.dump())));
        rig.backend.on("GET", u"/admin/fee/paystack/status/ZA-9"_s,
                       FakeReply::json(R"({"success":true,"data":{"status":"completed","fee_id":4}})"));
        // Loads everything once before paying, so each path stands at one request. Without this,
        // the first load after the payment would give a count of 1 and could not show a reload.
        for (qint64 id : {5, 6}) {
            rig.loaded(childFeeBalanceProvider(id));
            rig.loaded(childFeeHistoryProvider(id));
        }
        const auto controller = rig.container->read(feeControllerProvider.controller());
        QCoro::waitFor(controller->startPayment(5, 5000.0, u"School Fees"_s));
        // Keeps the event loop running until the phase is reached or the macro's timeout passes,
        // so the test does not depend on the status answer having arrived when startPayment
        // finishes.
        QTRY_COMPARE(rig.container->read(feeControllerProvider).phase, PayFlowPhase::Completed);
        QCOMPARE(rig.browser->opened.size(), 1);
        // The payment was for child 5 alone. A count of 2 is the load before plus one reload; had
        // child 6 been left out of the invalidation, its cached values would be returned and its
        // counts would stay at 1.
        for (qint64 id : {5, 6}) {
            rig.loaded(childFeeBalanceProvider(id));
            rig.loaded(childFeeHistoryProvider(id));
            QCOMPARE(rig.count(u"/admin/fee/balance/"_s + QString::number(id)), 2);
            QCOMPARE(rig.count(u"/admin/fee/student/"_s + QString::number(id)), 2);
        }
    }

    // Signing in as another parent: a new repository, every loader asks again (nothing of the first parent's
    // is a settled value any more) and the payment controller is a new, idle one. Other changes of the session
    // keep them.
    void anotherParentSeesNothingOfTheFirst() {
        Rig rig;
        rig.backend.on("GET", u"/admin/fee/balance/5"_s, balanceReply(1000));
        const auto repository = rig.container->read(parentRepositoryProvider);
        const auto controller = rig.container->read(feeControllerProvider.controller());
        QCOMPARE(rig.loaded(childFeeBalanceProvider(5)).balance, 1000.0);

        // The token is still t1 and only the name differs, so the repository, the controller and
        // the loaded balance must all survive.
        AuthSession renamed = parentSession(u"t1"_s, {childMap(5, "Chidi"), childMap(6, "Ada")});
        renamed.name = u"Mrs Eze"_s;
        rig.setSession(renamed);
        QCOMPARE(rig.container->read(parentRepositoryProvider), repository);
        QCOMPARE(rig.container->read(feeControllerProvider.controller()), controller);
        QVERIFY(!rig.container->read(childFeeBalanceProvider(5)).isLoading());

        rig.backend.on("GET", u"/admin/fee/balance/5"_s, balanceReply(70));
        // Child 5 belongs to both parents on purpose. The provider's key is the same before and
        // after, so only the token change can keep the first parent's 1000 from being shown to the
        // second.
        rig.setSession(parentSession(u"t2"_s, {childMap(5, "Bola")}));
        QVERIFY(rig.container->read(parentRepositoryProvider) != repository);
        const auto fresh = rig.container->read(feeControllerProvider.controller());
        QVERIFY(fresh != controller);
        QVERIFY(controller->isDisposed());
        QCOMPARE(rig.container->read(feeControllerProvider).phase, PayFlowPhase::Idle);
        // Read before the event loop runs again, so the new request cannot have been answered yet
        // and the state between the two parents is visible.
        const AsyncValue<parent::FeeBalance> reloading = rig.container->read(childFeeBalanceProvider(5));
        QVERIFY(reloading.isLoading());
        QVERIFY(reloading.isReloading());
        QCOMPARE(rig.loaded(childFeeBalanceProvider(5)).balance, 70.0);
        // One request for each token: the rename in between added none.
        QCOMPARE(rig.count(u"/admin/fee/balance/5"_s), 2);
    }
};

// Supplies main with the application object whose event loop the waits above run on. The moc file
// is included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TstParentProviders)
#include "tst_parent_providers.moc"
