// Synchronous providers, state, controllers, families, overrides and disposal.

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <variant>

#include "core/providers/provider_container.h"

namespace zorvi {
namespace {

using namespace Qt::StringLiterals;

// Build and dispose counts, by provider name; reset before each test.
QHash<QString, int> gBuilds;
// Dispose events in the order they happen, for the tests that check order as well as occurrence.
QStringList gLog;

void built(const QString& name) {
    ++gBuilds[name];
}

// A diamond: number -> doubled, plusOne -> sum; and a chain where the middle value often stays the same.
inline const auto numberProvider = StateProvider<int>(1);
// With number n the sum is 2n + (n + 1): 4 for 1, 7 for 2 and 13 for 4.
inline const auto doubledProvider = Provider<int>([](Ref& ref) {
    built(u"doubled"_s);
    return ref.watch(numberProvider) * 2;
});
inline const auto plusOneProvider = Provider<int>([](Ref& ref) {
    built(u"plusOne"_s);
    return ref.watch(numberProvider) + 1;
});
inline const auto sumProvider = Provider<int>([](Ref& ref) {
    built(u"sum"_s);
    return ref.watch(doubledProvider) + ref.watch(plusOneProvider);
});
// Integer division hides small changes: 1 to 9 all give 0, and 12 gives 1. Changes that stop here
// must not rebuild the label.
inline const auto tensProvider = Provider<int>([](Ref& ref) {
    built(u"tens"_s);
    return ref.watch(numberProvider) / 10;
});
inline const auto tensLabelProvider = Provider<QString>([](Ref& ref) {
    built(u"tensLabel"_s);
    return u"tens: %1"_s.arg(ref.watch(tensProvider));
});

struct Session {
    QString token;
    QString name;
    friend bool operator==(const Session&, const Session&) = default;
};
inline const auto sessionProvider = StateProvider<Session>(Session{u"t1"_s, u"Ada"_s});
// Rebuilt only when the token changes.
inline const auto repositoryProvider = Provider<std::shared_ptr<QString>>([](Ref& ref) {
    built(u"repository"_s);
    // The selector makes the token alone decide about a rebuild; a new name in the same session
    // leaves the repository as it is.
    const QString token = ref.watch(sessionProvider, [](const Session& s) { return s.token; });
    // Each build makes a new object, so comparing pointers tells a rebuild from a cached value.
    return std::make_shared<QString>(u"repository for "_s + token);
});

// Lifetimes.
inline const auto tempProvider = Provider<int>(
    [](Ref& ref) {
        built(u"temp"_s);
        // The hook belongs to this build and has to be registered again by each new one.
        ref.onDispose([] { gLog << u"temp disposed"_s; });
        return 7;
    },
    Lifetime::AutoDispose);
inline const auto keptTempProvider = Provider<int>(
    [](Ref& ref) {
        built(u"keptTemp"_s);
        // Cancels the effect of AutoDispose for this build, so the provider stays after its last
        // listener has gone.
        ref.keepAlive();
        ref.onDispose([] { gLog << u"keptTemp disposed"_s; });
        return 8;
    },
    Lifetime::AutoDispose);
// Not auto-disposed itself, so once built it goes on watching tempProvider even when nobody
// listens.
inline const auto tempUserProvider = Provider<int>([](Ref& ref) { return ref.watch(tempProvider) + 1; });

// A family keyed by a record.
struct ClassKey {
    // All three fields take part in equality and in the hash. The two must agree, or equal keys
    // could miss each other in a hash table.
    QString className;
    QString session;
    QString term;
    friend bool operator==(const ClassKey&, const ClassKey&) = default;
    friend size_t qHash(const ClassKey& k, size_t seed = 0) { return qHashMulti(seed, k.className, k.session, k.term); }
};
// The session does not appear in the label but still separates keys: the same class and term in
// two sessions are two members. Builds are counted by class name.
inline const auto classLabelProvider = ProviderFamily<QString, ClassKey>([](Ref&, ClassKey key) -> QString {
    built(key.className);
    return key.className + u" / "_s + key.term;
});
// One family watching another with the same key, so an invalidated label also brings its length up
// to date.
inline const auto classLabelLengthProvider = ProviderFamily<qsizetype, ClassKey>(
    [](Ref& ref, ClassKey key) { return ref.watch(classLabelProvider(key)).size(); });

// Services and overrides.
inline const auto baseUrlProvider = Provider<QString>([](Ref&) { return u"https://school.example"_s; });
inline const auto endpointProvider =
    Provider<QString>([](Ref& ref) -> QString { return ref.watch(baseUrlProvider) + u"/api"_s; });
inline const auto permissionProvider =
    ProviderFamily<bool, QString>([](Ref&, QString code) { return code == u"fees.view"_s; });

// Disposal order.
inline const auto firstProvider = Provider<int>([](Ref& ref) {
    ref.onDispose([] { gLog << u"first"_s; });
    return 1;
});
inline const auto secondProvider = Provider<int>([](Ref& ref) {
    ref.onDispose([] { gLog << u"second"_s; });
    return ref.watch(firstProvider) + 1;
});
inline const auto thirdProvider = Provider<int>([](Ref& ref) {
    ref.onDispose([] { gLog << u"third"_s; });
    return ref.watch(secondProvider) + 1;
});

// A score sheet controller family: auto-disposed, its dispose hook queues unsaved edits to an outbox service.
struct Outbox {
    QStringList queued;
};
inline const auto outboxProvider = Provider<std::shared_ptr<Outbox>>([](Ref&) { return std::make_shared<Outbox>(); });

struct SheetState {
    // These defaults are what a newly built controller shows, whatever an earlier one for the same
    // key held.
    QString phase = u"ready"_s;
    int score = 0;
    friend bool operator==(const SheetState&, const SheetState&) = default;
};
// Changes go through setState(), which tells the listeners, and the last score is handed to the
// outbox when the container disposes the controller.
class SheetController final : public Controller<SheetState> {
public:
    SheetController(QString key, std::shared_ptr<Outbox> outbox) : m_key(std::move(key)), m_outbox(std::move(outbox)) {}
    void setScore(int score) {
        // Edits a copy and hands it over whole, so that the new state can be compared with the old
        // one.
        SheetState next = state();
        next.score = score;
        setState(next);
        // Set on each call, even when the score stays the same.
        m_unsaved = true;
    }
    void dispose() override {
        gLog << u"dispose "_s + m_key;
        // A sheet that was opened but not edited queues nothing. The state is still readable here,
        // so the entry holds the last score, such as "JSS 1:Maths=15".
        if (m_unsaved) {
            m_outbox->queued << u"%1=%2"_s.arg(m_key).arg(state().score);
        }
    }

private:
    QString m_key;
    // A share of its own, so the outbox it was built with still takes the entry when that outbox's
    // provider has been rebuilt in the meantime.
    std::shared_ptr<Outbox> m_outbox;
    bool m_unsaved = false;
};
inline const auto sheetControllerProvider = ControllerProviderFamily<SheetController, QString>(
    [](Ref& ref, QString key) {
        built(u"sheet "_s + key);
        // Watched, not read, so replacing the outbox also replaces the controller.
        return std::make_shared<SheetController>(key, ref.watch(outboxProvider));
    },
    Lifetime::AutoDispose);

// An effect: no value, installs a listener, first run deferred past the build.
inline const auto scopeProvider = StateProvider<QString>(QString());
inline const auto studentModeProvider = StateProvider<bool>(false);
// Uses read() for the mode, so running it adds no dependency to the effect; changes of the mode
// arrive through the listener below.
void applyScope(Ref ref) {
    const bool student = ref.read(studentModeProvider);
    ref.read(scopeProvider.controller())->set(student ? u"student"_s : u"staff"_s);
}
inline const auto scopeEffectProvider = Provider<std::monostate>([](Ref& ref) {
    built(u"effect"_s);
    // The lambdas copy the Ref, because the reference passed to the factory cannot be relied on
    // once the build has returned.
    ref.listen(studentModeProvider, [ref](bool) { applyScope(ref); });
    // Posted so that the scope is not changed in the middle of this build. The post is tied to the
    // build: if that ends first, the run is dropped.
    ref.post([ref] { applyScope(ref); });
    return std::monostate();
});

// Failures.
inline const auto failingProvider = Provider<int>([](Ref&) -> int {
    // Counted before the throw, so failed builds show up in the count.
    built(u"failing"_s);
    throw std::runtime_error("no settings");
});
// Fails while the number is 2.
inline const auto notTwoProvider = Provider<int>([](Ref& ref) -> int {
    // The number is watched before the throw, so even a failed build depends on it and a later
    // change can lead to recovery.
    const int number = ref.watch(numberProvider);
    if (number == 2) {
        throw std::runtime_error("two");
    }
    return number;
});
// Declared ahead so that loopAProvider can name it. The lambda uses it only when it is called, so
// the order in which the two are initialised does not matter.
extern const Provider<int> loopBProvider;
inline const auto loopAProvider = Provider<int>([](Ref& ref) { return ref.watch(loopBProvider); });
inline const Provider<int> loopBProvider = Provider<int>([](Ref& ref) { return ref.watch(loopAProvider); });

// Handles what is queued now and does not wait for more. Rebuilds for listeners and auto-dispose
// checks run in such a turn.
void processPendingEvents() {
    QCoreApplication::processEvents();
}

}  // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        gBuilds.clear();
        gLog.clear();
    }

    void diamondAndChainRebuildOnce() {
        ProviderContainer container;
        QCOMPARE(container.read(sumProvider), 4);
        QCOMPARE(container.read(tensLabelProvider), u"tens: 0"_s);
        // Cleared after the first builds, so that the counts below show rebuilds alone.
        gBuilds.clear();

        // Nobody listens: nothing is rebuilt until it is read, then each provider of the diamond once.
        container.read(numberProvider.controller())->set(2);
        processPendingEvents();
        QVERIFY(gBuilds.isEmpty());
        QCOMPARE(container.read(sumProvider), 7);
        QCOMPARE(gBuilds.value(u"doubled"_s), 1);
        QCOMPARE(gBuilds.value(u"plusOne"_s), 1);
        QCOMPARE(gBuilds.value(u"sum"_s), 1);

        // The middle of the chain keeps its value, so the end is not rebuilt.
        QCOMPARE(container.read(tensLabelProvider), u"tens: 0"_s);
        // The middle was built again to find out that 2 / 10 is still 0.
        QCOMPARE(gBuilds.value(u"tens"_s), 1);
        QCOMPARE(gBuilds.value(u"tensLabel"_s), 0);

        // With a listener the rebuild happens on the next turn, once for several changes.
        QList<int> seen;
        auto sub = container.listen(sumProvider, [&seen](int next) { seen << next; });
        gBuilds.clear();
        container.read(numberProvider.controller())->set(3);
        // Both changes come before the event loop runs, so one rebuild sees the 4 and gives 8 + 5
        // = 13. The 10 that belongs to 3 is never heard.
        container.read(numberProvider.controller())->set(4);
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen, QList<int>{13});
        QCOMPARE(gBuilds.value(u"sum"_s), 1);
        QCOMPARE(gBuilds.value(u"doubled"_s), 1);
        QCOMPARE(gBuilds.value(u"plusOne"_s), 1);
    }

    void selectorSuppressesRebuild() {
        ProviderContainer container;
        auto first = container.read(repositoryProvider);
        container.read(sessionProvider.controller())->set(Session{u"t1"_s, u"Grace"_s});
        // The name changed but the token did not, so the very same object comes back.
        QCOMPARE(container.read(repositoryProvider), first);
        QCOMPARE(gBuilds.value(u"repository"_s), 1);

        container.read(sessionProvider.controller())->set(Session{u"t2"_s, u"Grace"_s});
        auto second = container.read(repositoryProvider);
        QVERIFY(second != first);
        QCOMPARE(*second, u"repository for t2"_s);
        QCOMPARE(gBuilds.value(u"repository"_s), 2);
    }

    // A page closed (deleteLater) as a change comes in does not get what only it listened to rebuilt on its way
    // out; a listener that stays still hears the change.
    void closedPagesDoNotGetTheirProvidersRebuilt_data() {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("rebuilds wait for the deletion") << true;
        QTest::newRow("without waiting") << false;
    }
    void closedPagesDoNotGetTheirProvidersRebuilt() {
        QFETCH(bool, deferred);
        // The subscription is a member, so deleting the page is what ends its listening.
        struct Page : QObject {
            Subscription repository;
        };
        ProviderContainer container;
        // Turns null when the page is deleted, which the wait below relies on. The page has no
        // parent; deleteLater() is what frees it.
        QPointer<Page> page = new Page;
        page->repository = container.listen(repositoryProvider, [](const std::shared_ptr<QString>&) {});
        QList<int> sums;
        const Subscription stays = container.listen(sumProvider, [&sums](int next) { sums << next; });
        // Listening has already built the repository once, and that build must not count.
        gBuilds.clear();
        // As the router does it: in an event handler, the change comes, then the page is closed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                // Both changes are made before control returns to the event loop, so the rebuilds
                // and the deletion are all outstanding at the same time.
                container.read(sessionProvider.controller())->set(Session{u"t2"_s, u"Ada"_s});
                container.read(numberProvider.controller())->set(2);
                page->deleteLater();
                if (deferred) {
                    container.deferRebuildsPastDeletions();
                }
            },
            Qt::QueuedConnection);
        // The sum for 2 is 4 + 3 = 7, so the listener that stays is served in both cases.
        QTRY_COMPARE(sums, QList<int>{7});
        QTRY_VERIFY(!page);
        if (deferred) {
            // The page's subscription was gone before the rebuilds were done, so nobody needed the
            // repository.
            QCOMPARE(gBuilds.value(u"repository"_s), 0);
        } else {
            // Without the deferral it depends on whether the loop reaches the rebuild or the deletion first, which
            // a busy machine can turn either way: at most the one needless rebuild.
            QVERIFY(gBuilds.value(u"repository"_s) <= 1);
        }
    }

    void listenerSeesRealChangesOnly_data() {
        QTest::addColumn<bool>("fireImmediately");
        QTest::newRow("later only") << false;
        QTest::newRow("fire immediately") << true;
    }
    void listenerSeesRealChangesOnly() {
        QFETCH(bool, fireImmediately);
        ProviderContainer container;
        QList<std::pair<int, int>> calls;
        auto sub = container.listen(
            numberProvider,
            [&calls](const int& previous, const int& next) {
                calls.append({previous, next});
            },
            fireImmediately);
        QList<std::pair<int, int>> expected;
        if (fireImmediately) {
            // The immediate call has no earlier value to report and passes the current one twice.
            expected.append({1, 1});
        }
        QCOMPARE(calls, expected);

        auto number = container.read(numberProvider.controller());
        number->set(1);  // same value: nobody is told
        // Listeners of a state provider are called inside set(): the comparison below passes
        // without a turn of the event loop. Derived values, further down, need one.
        number->set(5);
        number->update([](int v) { return v + 1; });
        expected.append({1, 5});
        expected.append({5, 6});
        QCOMPARE(calls, expected);
        sub.cancel();
        number->set(9);
        QCOMPARE(calls, expected);

        // Derived values too: the listener of a derived value hears only when it really changed.
        QList<QString> labels;
        auto labelSub = container.listen(tensLabelProvider, [&labels](const QString& next) { labels << next; });
        // The number goes from 9 to 7 and the tens stay 0, so the label's listener must stay
        // silent; 12 then gives 1.
        number->set(7);
        processPendingEvents();
        QVERIFY(labels.isEmpty());
        number->set(12);
        QTRY_COMPARE(labels, QList<QString>{u"tens: 1"_s});
    }

    void autoDisposeAfterLastListener_data() {
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("auto-dispose") << false;
        QTest::newRow("keep alive") << true;
    }
    void autoDisposeAfterLastListener() {
        QFETCH(bool, keepAlive);
        ProviderContainer container;
        // Refers to one of the two global providers without copying it.
        const auto& provider = keepAlive ? keptTempProvider : tempProvider;
        const QString name = keepAlive ? u"keptTemp"_s : u"temp"_s;
        {
            auto sub = container.listen(provider, [](int) {});
            // A turn with the listener still in place shows that the check spares a provider in
            // use.
            processPendingEvents();
            QVERIFY(container.exists(provider));
        }
        // Checked on the next turn, not at once.
        QVERIFY(container.exists(provider));
        processPendingEvents();
        QCOMPARE(container.exists(provider), keepAlive);
        QCOMPARE(gLog.contains(name + u" disposed"_s), !keepAlive);

        // A plain read does not keep it either; coming back builds it afresh.
        QCOMPARE(container.read(provider), keepAlive ? 8 : 7);
        processPendingEvents();
        QCOMPARE(gBuilds.value(name), keepAlive ? 1 : 2);
    }

    void autoDisposeStaysWhileWatched() {
        ProviderContainer container;
        QCOMPARE(container.read(tempUserProvider), 8);
        processPendingEvents();
        // Nobody listens to either provider; being watched by tempUserProvider is enough to keep
        // this one.
        QVERIFY(container.exists(tempProvider));
        container.invalidate(tempUserProvider);
        // The rebuild gives up the old watch and takes a new one within the same turn. The dispose
        // check comes later and finds the provider in use, so it is built once in all.
        QCOMPARE(container.read(tempUserProvider), 8);
        processPendingEvents();
        QVERIFY(container.exists(tempProvider));
        QCOMPARE(gBuilds.value(u"temp"_s), 1);
    }

    void familyKeysAndInvalidation() {
        ProviderContainer container;
        const ClassKey jss1{u"JSS 1"_s, u"2024/2025"_s, u"First Term"_s};
        const ClassKey jss2{u"JSS 2"_s, u"2024/2025"_s, u"First Term"_s};
        QCOMPARE(container.read(classLabelProvider(jss1)), u"JSS 1 / First Term"_s);
        // A key put together separately but with equal fields finds the same member, so the build
        // count stays at 1.
        QCOMPARE(container.read(classLabelProvider(ClassKey{u"JSS 1"_s, u"2024/2025"_s, u"First Term"_s})),
                 u"JSS 1 / First Term"_s);
        // "JSS 2 / First Term" has 5 + 3 + 10 = 18 characters. Reading the length also builds the
        // label for this key.
        QCOMPARE(container.read(classLabelLengthProvider(jss2)), 18);
        QCOMPARE(gBuilds.value(u"JSS 1"_s), 1);
        QCOMPARE(gBuilds.value(u"JSS 2"_s), 1);
        // Only the session differs, which makes it another member; asking whether it exists does
        // not build it.
        QVERIFY(!container.exists(classLabelProvider(ClassKey{u"JSS 1"_s, u"2023/2024"_s, u"First Term"_s})));

        // Invalidates a single member: the label for the other class keeps its count of 1.
        container.invalidate(classLabelProvider(jss1));
        container.read(classLabelProvider(jss1));
        container.read(classLabelLengthProvider(jss2));
        QCOMPARE(gBuilds.value(u"JSS 1"_s), 2);
        QCOMPARE(gBuilds.value(u"JSS 2"_s), 1);

        // Without a key the whole family is invalidated, so both labels are built again.
        container.invalidate(classLabelProvider);
        container.read(classLabelProvider(jss1));
        container.read(classLabelLengthProvider(jss2));
        QCOMPARE(gBuilds.value(u"JSS 1"_s), 3);
        QCOMPARE(gBuilds.value(u"JSS 2"_s), 2);
    }

    void overrides() {
        ProviderContainer container({
            baseUrlProvider.overrideWithValue(u"http://127.0.0.1:8080"_s),
            permissionProvider(u"fees.edit"_s).overrideWithValue(true),
            classLabelProvider.overrideWith([](Ref&, ClassKey key) -> QString { return u"fake "_s + key.className; }),
            numberProvider.overrideWithValue(40),
            tensProvider.overrideWith([](Ref& ref) { return ref.watch(numberProvider) + 1; }),
        });
        // The endpoint itself is not overridden; it builds on the replaced base address.
        QCOMPARE(container.read(endpointProvider), u"http://127.0.0.1:8080/api"_s);
        QCOMPARE(container.read(permissionProvider(u"fees.edit"_s)), true);
        // Only "fees.edit" has an override, so the other codes still go to the original factory.
        QCOMPARE(container.read(permissionProvider(u"fees.view"_s)), true);
        QCOMPARE(container.read(permissionProvider(u"staff.edit"_s)), false);
        QCOMPARE(container.read(classLabelProvider(ClassKey{u"SS 3"_s, {}, {}})), u"fake SS 3"_s);
        // The replacement factory watches the overridden number: 40 + 1 = 41, where the original
        // would give 40 / 10 = 4.
        QCOMPARE(container.read(tensLabelProvider), u"tens: 41"_s);

        // Other containers are untouched.
        ProviderContainer plain;
        QCOMPARE(plain.read(endpointProvider), u"https://school.example/api"_s);
        QCOMPARE(plain.read(tensLabelProvider), u"tens: 0"_s);
    }

    void disposalInReverseCreationOrder() {
        {
            ProviderContainer container;
            QCOMPARE(container.read(thirdProvider), 3);
            // A rebuild keeps the original creation order.
            container.invalidate(firstProvider);
            QCOMPARE(container.read(firstProvider), 1);
            // Just the first provider's hook has run: nobody has read the other two since, so
            // their first builds are still in place.
            QCOMPARE(gLog, QStringList{u"first"_s});
            gLog.clear();
        }
        // Destroying the container at the end of the block disposes dependents before what they
        // depend on.
        QCOMPARE(gLog, (QStringList{u"third"_s, u"second"_s, u"first"_s}));
    }

    void controllerFamilyAutoDisposeRunsDisposeHook() {
        ProviderContainer container;
        // Held by the test so that it can look at the queue after the controller has gone, and
        // after the provider has been given a new outbox.
        auto outbox = container.read(outboxProvider);
        QList<int> scores;
        auto sub = container.listen(sheetControllerProvider(u"JSS 1:Maths"_s),
                                    [&scores](const SheetState& next) { scores << next.score; });
        auto controller = container.read(sheetControllerProvider(u"JSS 1:Maths"_s).controller());
        controller->setScore(12);
        controller->setScore(12);  // no change
        controller->setScore(15);
        QCOMPARE(scores, (QList<int>{12, 15}));
        QCOMPARE(container.read(sheetControllerProvider(u"JSS 1:Maths"_s)).score, 15);
        controller.reset();

        sub.cancel();
        // Cancelling does not dispose anything at once; that takes the next turn of the event
        // loop.
        QVERIFY(gLog.isEmpty());
        processPendingEvents();
        QCOMPARE(gLog, QStringList{u"dispose JSS 1:Maths"_s});
        QCOMPARE(outbox->queued, QStringList{u"JSS 1:Maths=15"_s});
        QVERIFY(!container.exists(sheetControllerProvider(u"JSS 1:Maths"_s)));

        // A new watcher gets a fresh controller; a replaced dependency rebuilds it and disposes the old one.
        gLog.clear();
        auto again = container.listen(sheetControllerProvider(u"JSS 1:Maths"_s), [&scores](const SheetState&) {});
        auto fresh = container.read(sheetControllerProvider(u"JSS 1:Maths"_s).controller());
        // The state went with the old controller, so the 15 does not come back.
        QCOMPARE(fresh->state().score, 0);
        QCOMPARE(gBuilds.value(u"sheet JSS 1:Maths"_s), 2);
        fresh->setScore(3);
        container.invalidate(outboxProvider);
        // The listener lets the rebuild happen on a later turn without a read.
        QTRY_COMPARE(gBuilds.value(u"sheet JSS 1:Maths"_s), 3);
        QCOMPARE(gLog, QStringList{u"dispose JSS 1:Maths"_s});
        QVERIFY(fresh->isDisposed());
        // The entry lands in the outbox the old controller was built with, which is the one the
        // test holds, and not in the new one.
        QCOMPARE(outbox->queued.last(), u"JSS 1:Maths=3"_s);
        // The old controller's changes reach no one any more.
        scores.clear();
        fresh->setScore(4);
        processPendingEvents();
        QVERIFY(scores.isEmpty());
        QVERIFY(container.read(sheetControllerProvider(u"JSS 1:Maths"_s).controller()) != fresh);
    }

    void effectRunsAfterBuildAndFollowsChanges() {
        ProviderContainer container;
        QList<QString> scopes;
        auto sub = container.listen(scopeProvider, [&scopes](const QString& next) { scopes << next; });
        // Read for its side effects alone. The provider is not auto-disposed, so the effect stays
        // installed without a listener.
        container.read(scopeEffectProvider);
        // The first run is deferred past the build.
        QCOMPARE(container.read(scopeProvider), QString());
        QTRY_COMPARE(scopes, QList<QString>{u"staff"_s});
        container.read(studentModeProvider.controller())->set(true);
        // No event loop turn is needed here: setting the mode calls the effect's listener, which
        // sets the scope inside the same call.
        QCOMPARE(scopes, (QList<QString>{u"staff"_s, u"student"_s}));
        QCOMPARE(gBuilds.value(u"effect"_s), 1);
    }

    void effectPostDroppedWhenBuildEnds() {
        {
            ProviderContainer container;
            container.read(scopeEffectProvider);
        }
        processPendingEvents();  // the posted first run must not reach the destroyed container
        ProviderContainer container;
        container.read(scopeEffectProvider);
        // Ends the first build before its posted run has had a turn; the scope is then set by the
        // run that the next build posts.
        container.invalidate(scopeEffectProvider);
        container.read(scopeEffectProvider);
        QTRY_COMPARE(container.read(scopeProvider), u"staff"_s);
        // One build in the destroyed container and two in this one.
        QCOMPARE(gBuilds.value(u"effect"_s), 3);
    }

    void failuresAreKeptUntilInvalidated() {
        ProviderContainer container;
        // The second read must throw the same error from the stored failure, without running the
        // factory again.
        for (int i = 0; i < 2; ++i) {
            try {
                container.read(failingProvider);
                QFAIL("expected the factory's error");
            } catch (const std::runtime_error& e) {
                QCOMPARE(QString::fromUtf8(e.what()), u"no settings"_s);
            }
        }
        QCOMPARE(gBuilds.value(u"failing"_s), 1);
        container.invalidate(failingProvider);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failingProvider));
        QCOMPARE(gBuilds.value(u"failing"_s), 2);

        // Each loop provider needs the other's value first. The container reports this as a
        // logic_error instead of recursing without end.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(loopAProvider));
    }

    // A listener hears the first value after a failed build, and a value that differs from the last one it heard.
    void listenerHearsRecoveryFromFailure_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("expected");
        // With no value heard before, the first one after the failure is passed as both previous
        // and next, hence "3>3".
        QTest::newRow("first build failed") << 2 << QList<int>{3, 4} << QStringList{u"3>3"_s, u"3>4"_s};
        // The failed build for 2 is not reported, and the previous value is the last good one,
        // hence "1>3".
        QTest::newRow("back to another value") << 1 << QList<int>{2, 3} << QStringList{u"1>3"_s};
        // After the failure the value returns to the 1 already heard, so there is no call until 5.
        QTest::newRow("back to the same value") << 1 << QList<int>{2, 1, 5} << QStringList{u"1>5"_s};
    }
    void listenerHearsRecoveryFromFailure() {
        QFETCH(int, initial);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, expected);
        // The override puts the starting number in place before the first build, so the first row
        // fails right from the start.
        ProviderContainer container({numberProvider.overrideWithValue(initial)});
        QStringList calls;
        auto sub = container.listen(notTwoProvider, [&calls](const int& previous, const int& next) {
            calls << u"%1>%2"_s.arg(previous).arg(next);
        });
        auto number = container.read(numberProvider.controller());
        for (int n : numbers) {
            number->set(n);
            // Each number gets a turn of its own. Without it the changes would merge into one
            // rebuild and the 2 might never be built.
            processPendingEvents();
        }
        QCOMPARE(calls, expected);
        QCOMPARE(container.read(notTwoProvider), numbers.last());
    }
};

}  // namespace zorvi

// The tests need an application object and its event loop for queued work, but no GUI.
QTEST_GUILESS_MAIN(zorvi::TestProviderContainer)
#include "tst_provider_container.moc"
