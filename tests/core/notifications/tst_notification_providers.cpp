// The notification list, the unread count and the mark-as-read calls, against the fake backend.

#include <QtTest>

#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "core/notifications/notification_providers.h"
#include "core/platform/platform_providers.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::MemorySecureStorage;
using zorvi::test::TestClock;

namespace {

// These paths serve both to register replies and to count requests. They leave out the query,
// which is checked separately through rawQuery.
const QString kList = u"/admin/push/notifications"_s;
const QString kCount = u"/admin/push/notifications/unread-count"_s;

// A complete signed-in or signed-out app state for one test. The container is declared last and is
// therefore destroyed first, while the backend, storage and clock it was given still exist.
struct Fixture {
    FakeBackend backend;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<ProviderContainer> container;

    explicit Fixture(bool signedIn = true) {
        backend.start();
        if (signedIn) {
            // The storage is filled before the container exists, because the session is restored
            // from it at the end of this constructor. The same token must turn up in the
            // authorization header checked below.
            storage->setEntry(TokenStore::kToken, u"header.eyJ1c2VyX2lkIjozfQ.sig"_s);
            storage->setEntry(TokenStore::kShell, u"parent"_s);
            // The time comes from the clock that the container also receives, so the stored
            // activity and the session's current time agree.
            storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(clock->now()));
        }
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
        });
        // Waits until the session is restored, so that a test does not read the notification
        // providers while it is still unknown who is signed in.
        QCoro::waitFor(container->readFuture(authSessionProvider));
    }

    // Settled values, read the way a watching page reads them. (QCoro::waitFor never returns when the
    // awaited task throws, so errors are waited for through the provider's state.)
    AsyncValue<QList<AppNotification>> list() {
        // Held until the function returns, so the provider has a listener during the whole wait
        // and the final read.
        const Subscription keep = container->listen(notificationsProvider, [](const auto&) {});
        // Still loading after the wait: the callers' checks of a value or an error then fail.
        [[maybe_unused]] const bool settled =
            QTest::qWaitFor([this] { return container->read(notificationsProvider).isSettled(); });
        return container->read(notificationsProvider);
    }
    // Refreshing asks for a new value on each call, so two calls in a row can receive two
    // different replies. A failure comes back inside the AsyncValue.
    AsyncValue<qint64> count() { return QCoro::waitFor(container->refresh(notificationUnreadCountProvider)); }
    int requests(const QByteArray& method, const QString& path) { return int(backend.requests(method, path).size()); }
};

}  // namespace

// A test builds its own Fixture, so replies, request counts and session state do not carry over
// from one test or row to the next.
class TstNotificationProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signedOutSendsNothing() {
        Fixture f(false);
        QCOMPARE(f.list().value(), QList<AppNotification>());
        QCOMPARE(f.count().value(), 0);
        // The count covers the whole backend, so restoring a signed-out session must not send a
        // request either.
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // An entry that is not an object is skipped without failing its neighbours, which leaves two
    // of the three. The ids 5 and 3 keep the order of the reply.
    void readsTheFirstPageInTheServersOrder() {
        Fixture f;
        f.backend.on("GET", kList, FakeReply::json(R"({"success": true, "data": [
            {"id": 5, "title": "Fee reminder", "is_read": false},
            "not an object",
            {"id": 3, "title": "Absence", "is_read": true}]})"));
        const auto list = f.list();
        QVERIFY(list.hasValue());
        QCOMPARE(list.value().size(), 2);
        QCOMPARE(list.value()[0].id, 5);
        QCOMPARE(list.value()[1].title, u"Absence"_s);
        const auto requests = f.backend.requests("GET", kList);
        // Listening, polling and the final read in list() must share one request.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].rawQuery, QByteArray("limit=100&offset=0"));
        QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer header.eyJ1c2VyX2lkIjozfQ.sig"));
    }

    // HTTP errors and a 200 reply with success false are both treated as nothing to show. They
    // give settled values, not provider errors.
    void failuresGiveAnEmptyListAndZero_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"success": false, "message": "Down"})");
        QTest::newRow("refused envelope") << 200 << QByteArray(R"({"success": false})");
        QTest::newRow("not found") << 404 << QByteArray("{}");
    }
    void failuresGiveAnEmptyListAndZero() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.backend.on("GET", kList, FakeReply::json(status, body));
        f.backend.on("GET", kCount, FakeReply::json(status, body));
        QCOMPARE(f.list().value(), QList<AppNotification>());
        QCOMPARE(f.count().value(), 0);
    }

    // A successful reply whose data is a single object is not wrapped into a list of one. It
    // counts as empty.
    void dataThatIsNotAListGivesAnEmptyList() {
        Fixture f;
        f.backend.on("GET", kList, FakeReply::json(R"({"success": true, "data": {"id": 1}})"));
        const auto list = f.list();
        QVERIFY(list.hasValue());
        QVERIFY(list.value().isEmpty());
    }

    void unreadableRepliesFailTheProvider() {
        Fixture f;
        // One entry with a text id makes fromJson throw, and that fails the whole list, unlike the
        // non-object entry that is skipped above. A count sent as text is likewise an error and
        // not 3.
        f.backend.on("GET", kList, FakeReply::json(R"({"success": true, "data": [{"id": "x"}]})"));
        f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": "3"})"));
        const auto list = f.list();
        QVERIFY(list.hasError());
        QVERIFY(list.error().contains(u"could not be read"_s));
        QVERIFY(f.count().hasError());
    }

    void countIsTruncatedAndMissingIsZero() {
        Fixture f;
        // The replies are handed out in order, one for each refresh by count(): first 4.8, cut to
        // 4, then a reply without a count, read as 0.
        f.backend.onSequence(
            "GET", kCount,
            {FakeReply::json(R"({"success": true, "count": 4.8})"), FakeReply::json(R"({"success": true})")});
        QCOMPARE(f.count().value(), 4);
        QCOMPARE(f.count().value(), 0);
    }

    // The refused rows matter as much as the accepted ones: list and count are read again after
    // either outcome.
    void markingReadReadsBothAgain_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("status");
        QTest::newRow("one, accepted") << false << 200;
        QTest::newRow("one, refused") << false << 404;
        QTest::newRow("all, accepted") << true << 200;
        QTest::newRow("all, refused") << true << 500;
    }
    void markingReadReadsBothAgain() {
        QFETCH(bool, all);
        QFETCH(int, status);
        Fixture f;
        // The second reply differs from the first, so a count of 1 at the end can come just from a
        // new request and not from a kept value.
        f.backend.onSequence(
            "GET", kCount,
            {FakeReply::json(R"({"success": true, "count": 2})"), FakeReply::json(R"({"success": true, "count": 1})")});
        f.backend.on("GET", kList, FakeReply::json(R"({"success": true, "data": []})"));
        const QString markPath = all ? u"/admin/push/notifications/read-all"_s : u"/admin/push/notifications/41/read"_s;
        f.backend.on("POST", markPath,
                     status == 200 ? FakeReply::ok() : FakeReply::json(status, R"({"success": false})"));

        // Stands in for an open page and stays alive to the end of the test, so the list is being
        // watched when marking makes it out of date.
        const Subscription listWatch = f.container->listen(notificationsProvider, [](const auto&) {});
        QCOMPARE(QCoro::waitFor(f.container->readFuture(notificationUnreadCountProvider)), 2);
        QCoro::waitFor(f.container->readFuture(notificationsProvider));
        // Taken after both first reads have finished and before marking, so one more request than
        // this is due to the mark call.
        const int listReads = f.requests("GET", kList);

        const bool ok =
            QCoro::waitFor(all ? markAllNotificationsRead(*f.container) : markNotificationRead(*f.container, 41));
        // The result tells whether the server accepted the change. It does not decide whether the
        // values are read again.
        QCOMPARE(ok, status == 200);
        QCOMPARE(f.requests("POST", markPath), 1);
        // The notification is named by the path alone, so the POST carries no body.
        QCOMPARE(f.backend.requests("POST", markPath)[0].body, QByteArray());
        QCOMPARE(QCoro::waitFor(f.container->readFuture(notificationUnreadCountProvider)), 1);
        // Nothing here awaits the new list request, so the check runs the event loop and retries
        // until it has reached the backend.
        QTRY_COMPARE(f.requests("GET", kList), listReads + 1);
    }

    void aNewSessionReadsAgain() {
        Fixture f;
        f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": 2})"));
        QCOMPARE(QCoro::waitFor(f.container->readFuture(notificationUnreadCountProvider)), 2);
        QCoro::waitFor(f.container->read(authControllerProvider)->logout());
        // The change follows the logout through the event loop, hence the retries. The -1 marks a
        // state with no value at all, so it cannot pass as the expected 0.
        QTRY_COMPARE(f.container->read(notificationUnreadCountProvider).valueOrPrevious().value_or(-1), 0);
        // Still the single request from before the logout: the zero for a signed-out session is
        // produced without asking the server.
        QCOMPARE(f.requests("GET", kCount), 1);
    }
};

QTEST_GUILESS_MAIN(TstNotificationProviders)
#include "tst_notification_providers.moc"
