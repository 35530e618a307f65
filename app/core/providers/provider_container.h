#pragma once

// Providers: typed, lazily built, cached cells of state and services, owned by one ProviderContainer.
//
// DECLARING (providers are global constants; the object's address is its identity). A header declares a
// provider `extern` and one source file of its module defines it: a provider's definition instantiates the
// container's whole machinery for its type, so an `inline` one in a header is compiled again by every file
// that includes the header (seconds each in the sanitizer build); the build refuses `inline` providers.
//
//   // A service. Convention: services are Provider<std::shared_ptr<Service>>; a rebuild makes a new instance,
//   // which counts as a change (shared_ptr compares by address), so everything that watches it is rebuilt.
//   extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;                          // header
//   const Provider<std::shared_ptr<ApiClient>> apiClientProvider([](Ref& ref) {                   // source
//       return std::make_shared<ApiClient>(ref.watch(baseUrlProvider));
//   });
//
//   // A value that code sets (initial value or factory(Ref&) -> T).
//   const StateProvider<bool> studentModeProvider(false);
//   container.read(studentModeProvider.controller())->set(true);     // or ->update([](bool v) { return !v; })
//
//   // Asynchronous: factory(Ref&) -> QCoro::Task<T>; readers see AsyncValue<T> (loading / data / error).
//   // The Ref stays valid across suspensions; once the run is stale (rebuilt or disposed) its result is dropped
//   // and any further use of the Ref throws ProviderDisposedError. Take everything else by value.
//   QCoro::Task<AuthSession> restoreSession(Ref& ref) {
//       auto store = ref.watch(tokenStoreProvider);           // watch before the first co_await
//       co_return co_await store->readSession();              // a throw becomes the error state (what())
//   }
//   const FutureProvider<AuthSession> authSessionProvider(&restoreSession);
//
//   // Another future's value: co_await ref.watchFuture(p) (rebuilds this one when p settles differently;
//   // p's error is rethrown as AsyncValueError with the same message).
//
//   // A controller: an object with state and actions (derives from Controller<State>, calls setState()).
//   class CounterController : public Controller<int> {
//   public:
//       void increment() { setState(state() + 1); }
//       void dispose() override { /* provider rebuilt or disposed: flush, stop timers */ }
//   };
//   const ControllerProvider<CounterController> counterProvider(
//       [](Ref&) { return std::make_shared<CounterController>(); }, Lifetime::AutoDispose);
//   container.read(counterProvider);                       // the state (int)
//   container.read(counterProvider.controller())->increment();   // the object; read it when acting, don't keep it
//
//   // Families: one instance per argument; a record key needs == and a hash (qHash or std::hash):
//   struct ClassKey {
//       QString className, session, term;
//       friend bool operator==(const ClassKey&, const ClassKey&) = default;
//       friend size_t qHash(const ClassKey& k, size_t seed = 0) { return qHashMulti(seed, k.className, k.session,
//       k.term); }
//   };
//   QCoro::Task<ClassPerformance> loadPerformance(Ref& ref, ClassKey key);   // argument by value
//   const FutureProviderFamily<ClassPerformance, ClassKey> classPerformanceProvider(&loadPerformance,
//                                                                                   Lifetime::AutoDispose);
//   container.read(classPerformanceProvider({u"JSS 1"_s, u"2024/2025"_s, u"First Term"_s}));
//   Also ProviderFamily<T, A>, StateProviderFamily<T, A>, ControllerProviderFamily<C, A>.
//
// Lambdas that build a string with + must declare `-> QString` (a QStringBuilder would outlive its operands;
// the constructors reject it). In coroutines, co_await a custom awaiter through a named local, not a temporary
// (GCC 12 destroys such temporaries twice).
//
// INSIDE A FACTORY (Ref): watch(p) / watch(p, selector) (rebuild only when the selected part changes),
// read(p) (no dependency), listen(p, fn, fireImmediately), invalidate(p), invalidateSelf(), onDispose(fn) (runs
// before each rebuild and on disposal, last registered first), keepAlive() (an AutoDispose provider stays),
// post(fn) (next event-loop turn, skipped if this build has ended — e.g. an effect's deferred first run).
// A provider with no value of its own (an effect that only installs listeners) is a Provider<std::monostate>.
//
// FROM A SCREEN (listening; keep the Subscription as a member so it ends with the widget):
//   m_sessionSub = container.listen(authSessionProvider,
//       [this](const AsyncValue<AuthSession>& previous, const AsyncValue<AuthSession>& next) { showSession(next); },
//       /*fireImmediately=*/true);                 // the immediate call passes the current value twice
//   The callback may also take only (next). It runs only on real changes (== where T has it), never during a
//   build: after the operation that caused the change, or on the next event-loop turn.
//
// OTHER CONTAINER CALLS: read(p), invalidate(p) (a family member, or a whole family: invalidate(family)),
// refresh(p) (an asynchronous p: a QCoro::Task<AsyncValue<T>> that completes when the new value settles; other
// kinds: rebuild and return the value), refreshAll(p1, p2, ...) (starts all, completes when all have settled),
// readFuture(p), exists(p).
//
// IN TESTS (overrides at construction):
//   ProviderContainer container({
//       apiClientProvider.overrideWithValue(fakeClient),
//       authSessionProvider.overrideWith([](Ref&) { return readyTask(session); }),   // or overrideWithValue
//       classRosterProvider(u"JSS 1"_s).overrideWithValue(roster),                    // one family member
//       classRosterProvider.overrideWith([](Ref&, QString name) { ... }),             // the whole family
//   });
//
// SEMANTICS: values are built on first use and cached. Invalidation marks a provider stale; it is rebuilt when next
// read, or on the next event-loop turn when something listens; chains and diamonds rebuild once. AutoDispose
// providers go on the turn after their last listener/watcher left. An asynchronous provider that recomputes
// keeps its previous value or error (AsyncValue::isRefreshing); an error is kept like a value until invalidated;
// a result that arrives after a newer run began is dropped. The container disposes everything in reverse order
// of creation when it is destroyed. Everything runs on the UI thread.

#include "core/providers/async_value.h"
#include "core/providers/controller.h"
#include "core/providers/provider_core.h"
#include "core/providers/providers.h"

#include <QObject>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zorvi {

namespace detail {
template <typename P>
concept ProviderHandle = requires(const P& p) {
    { p.key() } -> std::convertible_to<const ProviderKey&>;
    typename P::Element;
    typename P::Value;
};
template <typename F>
concept ProviderFamilyLike = std::is_base_of_v<FamilyTag, F> && std::is_base_of_v<ProviderBase, F>;
template <typename P>
concept AsyncHandle = ProviderHandle<P> && requires {
    P::Element::kAsync;
};

template <typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task) {
    co_await task;
}
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks);
}  // namespace detail

// A value that is ready at once, for factories and overrides of asynchronous providers.
using detail::readyTask;

class ProviderContainer {
public:
    ProviderContainer() : ProviderContainer(std::vector<Override>{}) {}
    explicit ProviderContainer(std::vector<Override> overrides);
    ProviderContainer(std::initializer_list<Override> overrides)
        : ProviderContainer(std::vector<Override>(overrides)) {}
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <detail::ProviderHandle P>
    typename P::Value read(const P& p);

    // onChange(previous, next) or onChange(next); with fireImmediately it is also called once with the current value.
    template <detail::ProviderHandle P, typename F>
    [[nodiscard]] Subscription listen(const P& p, F onChange, bool fireImmediately = false);

    template <detail::ProviderHandle P>
    void invalidate(const P& p);
    template <detail::ProviderFamilyLike F>
    void invalidate(const F& family);

    template <detail::ProviderHandle P>
    auto refresh(const P& p);
    template <detail::AsyncHandle... Ps>
    QCoro::Task<void> refreshAll(const Ps&... ps);

    // The value of an asynchronous provider once settled; throws AsyncValueError with its message when it fails.
    template <detail::AsyncHandle P>
    auto readFuture(const P& p);

    template <detail::ProviderHandle P>
    bool exists(const P& p) const {
        return m_elements.count(p.key()) > 0;
    }

    // Rebuilds already due wait until the objects whose deletion was asked for so far (QObject::deleteLater)
    // are gone. A page being closed then no longer listens when they run, and what only it listened to is
    // not rebuilt (a workspace closing at sign-out would otherwise load its data once more, without a token).
    void deferRebuildsPastDeletions();

private:
    friend class Ref;
    friend class Subscription;
    friend class detail::ElementBase;
    friend class detail::BatchScope;
    using State = detail::ElementBase::State;

    template <detail::ProviderHandle P>
    typename P::Element& elementOf(const P& p) {
        return static_cast<typename P::Element&>(elementFor(p.key()));
    }
    template <detail::ProviderHandle P, typename F>
    Subscription addListener(const P& p, F onChange, bool fireImmediately);

    detail::ElementBase& elementFor(const detail::ProviderKey& key);
    detail::ElementBase* find(const detail::ProviderKey& key) const;
    void ensureFresh(detail::ElementBase& e);
    void rebuild(detail::ElementBase& e);
    void endBuild(detail::ElementBase& e);
    void markDirty(detail::ElementBase& e, bool dependencyChanged);
    void propagateCheck(detail::ElementBase& e);
    void noteActive(detail::ElementBase& e);
    void noteMaybeUnused(detail::ElementBase& e);
    void sourceChanged(detail::ElementBase& source);
    void addDependency(detail::ElementBase& dependent, detail::ElementBase& source, std::function<bool()> unchanged);
    void removeListener(detail::ListenerBase& entry);
    void disposeElement(detail::ElementBase& e);
    void defer(std::function<void()> fn);
    void deferResume(std::function<void()> fn);
    void scheduleTurn();
    void runTurn();
    void drain();

    std::unordered_map<detail::ProviderKey, std::unique_ptr<detail::ElementBase>, detail::ProviderKeyHash> m_elements;
    std::unordered_map<detail::ProviderKey, detail::ElementMaker, detail::ProviderKeyHash> m_overrides;
    std::unordered_map<const detail::ProviderBase*, detail::ElementMaker> m_familyOverrides;
    std::vector<detail::ElementBase*> m_flushQueue;
    std::vector<detail::ElementBase*> m_disposeQueue;
    std::vector<std::function<void()>> m_deferred;
    std::vector<std::function<void()>> m_finalResumes;
    std::unique_ptr<QObject> m_timerContext;
    quint64 m_nextSeq = 0;
    int m_depth = 0;
    bool m_draining = false;
    bool m_turnScheduled = false;
    bool m_turnDeferred = false;
    bool m_destroying = false;
};

// ---- Template definitions -----------------------------------------------------------------------------------

template <detail::ProviderHandle P>
typename P::Value ProviderContainer::read(const P& p) {
    detail::BatchScope batch(*this);
    auto& e = elementOf(p);
    ensureFresh(e);
    noteMaybeUnused(e);  // a read alone does not keep an auto-dispose provider alive
    return P::get(e);
}

template <detail::ProviderHandle P, typename F>
Subscription ProviderContainer::listen(const P& p, F onChange, bool fireImmediately) {
    detail::BatchScope batch(*this);
    return addListener(p, std::move(onChange), fireImmediately);
}

template <detail::ProviderHandle P, typename F>
Subscription ProviderContainer::addListener(const P& p, F onChange, bool fireImmediately) {
    using T = typename P::Value;
    static_assert(std::is_same_v<T, typename P::Element::Value>, "listen to the provider, not to its controller");
    auto& e = elementOf(p);
    ensureFresh(e);
    auto entry = std::make_shared<detail::Listener<T>>();
    if constexpr (std::is_invocable_v<F&, const T&, const T&>) {
        entry->onChange = std::move(onChange);
    } else {
        static_assert(std::is_invocable_v<F&, const T&>, "onChange(previous, next) or onChange(next)");
        entry->onChange = [fn = std::move(onChange)](const T&, const T& next) mutable { fn(next); };
    }
    entry->element = &e;
    e.m_listeners.push_back(entry);
    if (fireImmediately) {
        try {
            auto current = std::make_shared<const T>(P::get(e));
            defer([entry, current] {
                if (entry->active) {
                    entry->onChange(*current, *current);
                }
            });
        } catch (...) {
            // a failed synchronous provider has no value to report
        }
    }
    return Subscription(entry);
}

template <detail::ProviderHandle P>
void ProviderContainer::invalidate(const P& p) {
    detail::BatchScope batch(*this);
    if (auto* e = find(p.key())) {
        markDirty(*e, false);
    }
}

template <detail::ProviderFamilyLike F>
void ProviderContainer::invalidate(const F& family) {
    detail::BatchScope batch(*this);
    std::vector<detail::ElementBase*> members;
    for (const auto& [key, e] : m_elements) {
        if (key.base == &family) {
            members.push_back(e.get());
        }
    }
    for (auto* e : members) {
        markDirty(*e, false);
    }
}

template <detail::ProviderHandle P>
auto ProviderContainer::refresh(const P& p) {
    detail::BatchScope batch(*this);
    auto& e = elementOf(p);
    markDirty(e, false);
    ensureFresh(e);
    noteMaybeUnused(e);
    if constexpr (detail::AsyncHandle<P>) {
        return detail::awaitSettled(e.waiter());
    } else {
        return typename P::Value(P::get(e));
    }
}

template <detail::AsyncHandle... Ps>
QCoro::Task<void> ProviderContainer::refreshAll(const Ps&... ps) {
    std::vector<QCoro::Task<void>> tasks;
    (tasks.push_back(detail::discardResult(refresh(ps))), ...);
    return detail::awaitAll(std::move(tasks));
}

template <detail::AsyncHandle P>
auto ProviderContainer::readFuture(const P& p) {
    detail::BatchScope batch(*this);
    auto& e = elementOf(p);
    ensureFresh(e);
    noteMaybeUnused(e);
    return detail::awaitValue(e.waiter());
}

template <typename P>
typename P::Value Ref::watch(const P& p) {
    auto& self = element();
    auto& c = self.container();
    detail::BatchScope batch(c);
    auto& source = c.elementOf(p);
    c.ensureFresh(source);
    c.addDependency(self, source, P::watchEdge(source));
    return P::get(source);
}

template <typename P, typename F>
auto Ref::watch(const P& p, F selector) {
    using Selected = std::decay_t<std::invoke_result_t<F&, const typename P::Value&>>;
    static_assert(std::equality_comparable<Selected>, "a selector must return something comparable with ==");
    auto& self = element();
    auto& c = self.container();
    detail::BatchScope batch(c);
    auto& source = c.elementOf(p);
    c.ensureFresh(source);
    auto seen = std::make_shared<const Selected>(selector(P::get(source)));
    const auto* src = &source;
    c.addDependency(self, source, [src, seen, selector]() mutable {
        try {
            return selector(P::get(*src)) == *seen;
        } catch (...) {
            return false;
        }
    });
    return Selected(*seen);
}

template <typename P>
typename P::Value Ref::read(const P& p) {
    return element().container().read(p);
}

template <typename P>
auto Ref::watchFuture(const P& p) {
    static_assert(detail::AsyncHandle<P>, "watchFuture needs an asynchronous provider");
    auto& self = element();
    auto& c = self.container();
    detail::BatchScope batch(c);
    auto& source = c.elementOf(p);
    c.ensureFresh(source);
    // The baseline is the result this run will get: the settled one, or the next one while p is computing.
    using Av = typename P::Value;
    auto seen = std::make_shared<std::optional<Av>>();
    if (source.value().isSettled()) {
        *seen = source.value().settledPart();
    }
    const auto* src = &source;
    c.addDependency(self, source, [src, seen]() {
        const Av& now = src->value();
        if (!seen->has_value()) {
            if (now.isSettled()) {
                *seen = now.settledPart();
            }
            return true;
        }
        return !detail::differs(now.settledPart(), **seen);
    });
    return detail::awaitValue(source.waiter());
}

template <typename P>
auto Ref::readFuture(const P& p) {
    return element().container().readFuture(p);
}

template <typename P, typename F>
void Ref::listen(const P& p, F onChange, bool fireImmediately) {
    auto& self = element();
    auto& c = self.container();
    detail::BatchScope batch(c);
    Subscription s = c.addListener(p, std::move(onChange), fireImmediately);
    self.m_ownSubscriptions.push_back(std::move(s));
}

template <typename P>
void Ref::invalidate(const P& p) {
    element().container().invalidate(p);
}

}  // namespace zorvi
