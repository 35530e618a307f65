// The application router over the session: start-up redirects and the refresh signal.

#include <QtTest>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router_builder.h"
#include "core/auth/router/router_session_signal.h"
#include "core/auth/token_store.h"
#include "core/platform/platform_providers.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_token.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::MemorySecureStorage;
using zorvi::test::TestClock;
using zorvi::test::tokenForUser;

namespace {

// Builds the application router inside a provider container and follows it from the splash page to
// wherever the stored session leads. BuilderFixture replaces secure storage and the clock, so a
// test stores a session first, reads the router, and lets the event loop load the session before
// checking the location. Later edits to the storage take effect once authSessionProvider is
// invalidated. A separate provider counts the session signal's notifications, to show that a
// reload in progress causes none.
std::shared_ptr<Router> makeRouter(Ref& ref) {
    return buildRouter(ref, {});
}
const auto testRouterProvider = Provider<std::shared_ptr<Router>>(&makeRouter);

// Counts the notifications of the session signal.
int signalCount = 0;
// The provider's value carries nothing; reading it is what creates the signal. The raw pointer
// belongs to the dispose callback, which deletes it and with it the connection.
std::monostate makeSignalCounter(Ref& ref) {
    auto* signal = new RouterSessionSignal(ref);
    QObject::connect(signal, &RouterSessionSignal::changed, [] { ++signalCount; });
    ref.onDispose([signal] { delete signal; });
    return {};
}
const auto signalCounterProvider = Provider<std::monostate>(&makeSignalCounter);

// The storage and clock are shared with the container, so a test can still change them after the
// container is built. Being declared first, they also outlive it.
struct BuilderFixture {
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<ProviderContainer> container;

    BuilderFixture() {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        });
    }
    // Writes the entries straight to the storage, without telling the session provider. Call it
    // before the first router() call, or invalidate the provider afterwards.
    void storeSession(const QString& shell, bool mustChange = false) {
        storage->setEntry(TokenStore::kToken, tokenForUser(3));
        storage->setEntry(TokenStore::kShell, shell);
        storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(clock->now()));
        if (mustChange) {
            storage->setEntry(TokenStore::kMustChangePassword, u"1"_s);
        }
    }
    // The first call builds the router; later calls in the same container return that one.
    Router& router() { return *container->read(testRouterProvider); }
};

}  // namespace

class TstRouterBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpGoesThroughTheSplash_data() {
        QTest::addColumn<QString>("shell");  // empty: nothing stored
        QTest::addColumn<bool>("mustChange");
        QTest::addColumn<QString>("end");
        QTest::newRow("no session") << QString() << false << u"/login"_s;
        QTest::newRow("parent") << u"parent"_s << false << u"/parent/home"_s;
        QTest::newRow("proprietor") << u"proprietor"_s << false << u"/proprietor/home"_s;
        QTest::newRow("unknown shell") << u"admin"_s << false << u"/staff/home"_s;
        QTest::newRow("forced change") << u"staff"_s << true << u"/change-password"_s;
    }
    void startUpGoesThroughTheSplash() {
        QFETCH(QString, shell);
        QFETCH(bool, mustChange);
        QFETCH(QString, end);
        BuilderFixture f;
        if (!shell.isEmpty()) {
            f.storeSession(shell, mustChange);
        }
        // Checked before the event loop runs again, while the session is still loading.
        QCOMPARE(f.router().location(), u"/splash"_s);
        QTRY_COMPARE(f.router().location(), end);
        // Building the router also binds its navigator to the global key; the test compares
        // addresses to prove it is this router's.
        QCOMPARE(rootNavigatorKey.currentNavigator(), &f.router().navigator());
    }

    void storageFailureEndsOnTheSignInPage() {
        BuilderFixture f;
        f.storeSession(u"staff"_s);
        // The session is stored but can no longer be read. The failure must end on the sign-in
        // page, not leave the user on the splash.
        f.storage->failWith(u"No keyring"_s);
        QTRY_COMPARE(f.router().location(), u"/login"_s);
    }

    void followsSignOutAndTheForcedChange() {
        BuilderFixture f;
        f.storeSession(u"parent"_s, true);
        QTRY_COMPARE(f.router().location(), u"/change-password"_s);
        f.router().go(u"/notifications"_s);
        QCOMPARE(f.router().location(), u"/change-password"_s);
        // The change went through: the stored flag no longer says "1" and the session reloads.
        f.storage->setEntry(TokenStore::kMustChangePassword, QString());
        // Changing the storage notifies nobody, so the session has to be read afresh.
        f.container->invalidate(authSessionProvider);
        // The mode becomes adult and the page is left once.
        QTRY_COMPARE(f.router().location(), u"/parent/home"_s);
        // The forced change was used up by the move home, so opening the same page by choice now
        // stays.
        f.router().go(u"/change-password"_s);
        QCOMPARE(f.router().location(), u"/change-password"_s);
        // Signing out: back to the sign-in page.
        QCoro::waitFor(f.container->read(authControllerProvider)->logout());
        QTRY_COMPARE(f.router().location(), u"/login"_s);
    }

    void signalStaysQuietWhileTheSessionReloads() {
        BuilderFixture f;
        f.storeSession(u"staff"_s);
        // The counter is global and outlives a single test, so it starts from zero here.
        signalCount = 0;
        f.container->read(signalCounterProvider);
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        QTRY_COMPARE(signalCount, 2);  // the first settled value, and the mode it gives
        // Gives a surplus notification the chance to arrive before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(signalCount, 2);

        // A reload reads the store over several turns: its loading state must not notify.
        f.container->invalidate(authSessionProvider);
        QVERIFY(f.container->read(authSessionProvider).isLoading());
        QCoreApplication::processEvents();
        // Still loading after a round of events, so the unchanged count below really covers the
        // loading state.
        QVERIFY(f.container->read(authSessionProvider).isLoading());
        QCOMPARE(signalCount, 2);
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // One more for the settled session and none for the mode: 2 + 1 = 3.
        QTRY_COMPARE(signalCount, 3);  // settled again; the mode did not change
    }
};

QTEST_MAIN(TstRouterBuilder)
#include "tst_router_builder.moc"
