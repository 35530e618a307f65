/*
 * Runs provider factories, caches what they give and reports changes. A provider or family member
 * carries only a key and a factory; the container turns these into an element of the matching
 * kind, calls build() on it and reads it through the handle's get(). Elements compare new with old
 * to choose between notify(), which reaches listeners and watchers, and bump(), which reaches
 * watchers only. An asynchronous build starts a run that reports back through finish() unless
 * teardown() has cut it off first. A controller reports through a callback, which has to be cut
 * before its element goes away.
 */
#pragma once

// The provider kinds and their family forms. See provider_container.h for how to use them.

#include "core/providers/async_value.h"
#include "core/providers/controller.h"
#include "core/providers/provider_core.h"

#include <QCoroTask>
#include <QString>
#include <QStringBuilder>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zorvi {
namespace detail {

// Rethrowing is the only portable way to reach the exception's type and so its what(). The pointer
// must not be null, since rethrow_exception requires an exception to throw. Anything not derived
// from std::exception gets the fixed text.
inline QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// A factory lambda must not return a QStringBuilder (`return a + b;` with QT_USE_QSTRINGBUILDER): it refers to the
// lambda's locals and arguments, which are gone by the time it is turned into a QString. Declare `-> QString`.
template <typename R>
inline constexpr bool kIsStringBuilder = false;
template <typename A, typename B>
inline constexpr bool kIsStringBuilder<QStringBuilder<A, B>> = true;

// The constructors' is_invocable_r test alone would let a QStringBuilder through, because it
// converts to QString. This looks at what F itself returns, before std::function performs that
// conversion.
template <typename F, typename... Args>
constexpr void checkFactory() {
    static_assert(!kIsStringBuilder<std::decay_t<std::invoke_result_t<F&, Args...>>>,
                  "this factory returns a QStringBuilder that refers to its own locals; declare its return type");
}

// ---- Synchronous values -------------------------------------------------------------------------------------

template <typename T>
class ProviderElement final : public ValueElement<T> {
public:
    using Factory = std::function<T(Ref&)>;
    ProviderElement(ProviderContainer& c, ProviderKey key, Lifetime lifetime, Factory factory)
        : ValueElement<T>(c, std::move(key), lifetime), m_factory(std::move(factory)) {}

    // Four outcomes. A first value or a changed one is stored and reported; an equal one changes
    // nothing, so watchers need no rebuild; a throw stores the error and keeps m_value. Example:
    // 5, then a throw, then 5 again bumps twice and calls no listener; had the last result been 7,
    // listeners would get (5, 7).
    void build(Ref& ref) override {
        try {
            T next = m_factory(ref);
            // Listeners last heard of m_value (kept through a failure); watchers saw the failure itself.
            const bool recovered = m_error != nullptr;
            m_error = nullptr;
            if (!m_value) {
                m_value = std::move(next);
                if (recovered) {
                    this->notify(*m_value, *m_value);  // their first value, as an immediate call gives it
                } else {
                    this->bump();
                }
            } else if (differs(*m_value, next)) {
                // The old value is moved out because notify() needs both, and m_value must already
                // hold the new one when watchers are marked.
                T previous = std::exchange(*m_value, std::move(next));
                this->notify(previous, *m_value);
            } else if (recovered) {
                // The value equals the one listeners last heard, so they are not called, but
                // watchers that saw the error must still be rebuilt.
                this->bump();
            }
        } catch (...) {
            m_error = std::current_exception();
            this->bump();
        }
    }

    // While an error is stored it wins over the kept m_value, so readers never get the value from
    // before the failure. Needs a finished build(): without one, m_value is empty.
    const T& value() const override {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return *m_value;
    }

private:
    Factory m_factory;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// ---- Asynchronous values ------------------------------------------------------------------------------------

template <typename T>
struct SettleWaiter {
    // Set once the element settles. Together with disposed it tells a finished wait from a pending
    // one.
    std::optional<AsyncValue<T>> result;
    bool disposed = false;
    // Stays empty until a coroutine really suspends on this waiter; whoever resumes it takes the
    // handle out first.
    std::coroutine_handle<> handle;
};

// Does not suspend when the waiter is already resolved or disposed. For a disposed waiter without
// a result, await_resume() gives a default-constructed AsyncValue, so a caller that must tell the
// cases apart has to check waiter->disposed itself, as awaitValue() does.
template <typename T>
struct SettleAwaiter {
    std::shared_ptr<SettleWaiter<T>> waiter;
    bool await_ready() const noexcept { return waiter->result.has_value() || waiter->disposed; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    AsyncValue<T> await_resume() { return waiter->result.value_or(AsyncValue<T>()); }
};

// The awaiters below are named locals: GCC 12 destroys a temporary awaiter in a co_await expression twice.
template <typename T>
QCoro::Task<AsyncValue<T>> awaitSettled(std::shared_ptr<SettleWaiter<T>> waiter) {
    SettleAwaiter<T> awaiter{waiter};
    co_return co_await awaiter;
}

// Turns the settled state back into plain coroutine terms: data is returned, an error is thrown as
// AsyncValueError. The waiter parameter lives in the coroutine frame, so it can still be examined
// after the element that resolved it is gone.
template <typename T>
QCoro::Task<T> awaitValue(std::shared_ptr<SettleWaiter<T>> waiter) {
    SettleAwaiter<T> awaiter{waiter};
    const AsyncValue<T> result = co_await awaiter;
    // Must come before result is examined: after a disposal, result is only the
    // default-constructed stand-by from await_resume().
    if (waiter->disposed) {
        throw ProviderDisposedError("The provider was disposed before its value settled.");
    }
    if (result.hasError()) {
        throw AsyncValueError(result.error());
    }
    co_return result.value();
}

// QCoro tasks start running at the call, so this one is finished when returned. A FutureElement
// that gets it settles within build() and shows no loading state for that run.
template <typename T>
QCoro::Task<T> readyTask(T value) {
    co_return value;
}

template <typename T>
class FutureElement;

// One run of an asynchronous factory. The Ref lives here, next to the task, so that the coroutine's Ref& stays
// valid across its suspensions however long it runs; `element` is cleared once the run is stale.
template <typename T>
struct Computation {
    explicit Computation(Ref r) : ref(std::move(r)) {}
    Ref ref;  // declared before task: outlives the coroutine frame the task owns
    QCoro::Task<T> task;
    // Null means that nobody wants the result any more. The driver checks it before it touches the
    // element, which may have been destroyed by then.
    FutureElement<T>* element = nullptr;
    // Filled when the run ends while build() is still on the stack, or when the factory throws
    // instead of returning a task.
    std::optional<AsyncValue<T>> syncResult;
};

template <typename T>
QCoro::Task<void> driveComputation(std::shared_ptr<Computation<T>> run);

template <typename T>
class FutureElement final : public ValueElement<AsyncValue<T>> {
public:
    static constexpr bool kAsync = true;
    using Factory = std::function<QCoro::Task<T>(Ref&)>;
    FutureElement(ProviderContainer& c, ProviderKey key, Lifetime lifetime, Factory factory)
        : ValueElement<AsyncValue<T>>(c, std::move(key), lifetime), m_factory(std::move(factory)) {}

    // Starts a new run and publishes either its result, if it ended at once, or the loading form
    // of the current value. Waiters left from an earlier run stay in m_waiters and are resolved by
    // this one.
    void build(Ref& ref) override {
        auto run = std::make_shared<Computation<T>>(ref);
        run->element = this;
        m_current = run;
        try {
            // The factory gets run->ref, not the ref parameter: the coroutine keeps the reference
            // across suspensions, so it must refer to an object that lives as long as the task.
            run->task = m_factory(run->ref);
        } catch (...) {
            run->syncResult = AsyncValue<T>::error(messageOf(std::current_exception()));
        }
        if (!run->syncResult) {
            // Marks the run as starting, so that a finish() call from inside driveComputation()
            // only leaves its result in syncResult. The value is then published once, below,
            // without a loading state before it.
            m_starting = run.get();
            // The returned task is not kept. The driver's own frame holds run, so a suspended
            // computation and its Ref live on even after m_current lets go of them.
            driveComputation<T>(run);
            m_starting = nullptr;
        }
        if (run->syncResult) {
            // finish() returned early for this run, or was never reached because the factory
            // threw, so its closing steps are done here.
            run->element = nullptr;
            m_current.reset();
            setValue(*run->syncResult);
            resolveWaiters();
        } else {
            setValue(m_value.toLoading(this->m_reloading));
        }
    }

    // Cuts the run off without stopping it: the coroutine may go on, but its driver finds element
    // null and drops the result. Waiters are left alone, since a rebuild can still settle them;
    // disposeValue() ends them.
    void teardown() override {
        if (m_current) {
            m_current->element = nullptr;  // its result, whenever it comes, is dropped
            m_current.reset();
        }
    }

    // No run will settle these waiters any more. Each is marked before it is resumed, so
    // awaitValue() throws ProviderDisposedError instead of reading a result.
    void disposeValue() override {
        auto waiters = std::exchange(m_waiters, {});
        this->m_waiterCount = 0;
        for (const auto& w : waiters) {
            w->disposed = true;
            resume(w);
        }
    }

    const AsyncValue<T>& value() const override { return m_value; }

    // Completes when the running computation (or a newer one) settles; at once when settled.
    std::shared_ptr<SettleWaiter<T>> waiter() {
        auto w = std::make_shared<SettleWaiter<T>>();
        if (m_value.isSettled()) {
            w->result = m_value;
        } else {
            m_waiters.push_back(w);
            // Waiters count as use in isActive(), so an AutoDispose element with a pending wait is
            // not treated as unused. The count has to be kept equal to the size of m_waiters.
            this->m_waiterCount = int(m_waiters.size());
        }
        return w;
    }

    // A run finished; called by its driver.
    void finish(Computation<T>* run, AsyncValue<T> result) {
        // Still inside build(), which publishes the result itself once the driver returns.
        if (m_starting == run) {
            run->syncResult = std::move(result);
            return;
        }
        // A newer run has taken over, or the element was torn down, so this result is stale.
        if (m_current.get() != run) {
            return;
        }
        // This call comes from a resumed coroutine, perhaps outside any container operation. The
        // scope holds listener calls back until the value is stored and the waiters are resolved.
        BatchScope batch(this->container());
        run->element = nullptr;
        auto keep = std::move(m_current);
        setValue(std::move(result));
        resolveWaiters();
        // Resolving the waiters set their count to 0, which may have removed the last use of an
        // AutoDispose element.
        this->noteMaybeUnused();
    }

private:
    // An equal state is dropped without a bump, so a rerun that ends where it began disturbs
    // neither listeners nor watchers. A type without == counts as different each time.
    void setValue(AsyncValue<T> next) {
        if (differs(m_value, next)) {
            AsyncValue<T> previous = std::exchange(m_value, std::move(next));
            this->notify(previous, m_value);
        }
    }

    void resolveWaiters() {
        // The list is emptied first, so a wait that begins later goes into a fresh list and cannot
        // be resolved with this result by mistake.
        auto waiters = std::exchange(m_waiters, {});
        this->m_waiterCount = 0;
        for (const auto& w : waiters) {
            w->result = m_value;
            resume(w);
        }
    }

    // Resuming is deferred because the coroutine may call back into the container, which must not
    // happen halfway through a build or disposal. The lambda owns the waiter, so it does not need
    // the element. Taking the handle out makes a second resume impossible; an empty one means
    // nothing is suspended.
    void resume(const std::shared_ptr<SettleWaiter<T>>& w) {
        this->deferResume([w] {
            if (auto h = std::exchange(w->handle, {})) {
                h.resume();
            }
        });
    }

    Factory m_factory;
    AsyncValue<T> m_value;
    std::shared_ptr<Computation<T>> m_current;
    Computation<T>* m_starting = nullptr;
    std::vector<std::shared_ptr<SettleWaiter<T>>> m_waiters;
};

// Awaits the factory's task and turns either outcome into an AsyncValue; a throw inside the
// coroutine arrives here at the co_await. The shared run keeps the Ref and the task alive until
// this function ends, also when the element has long dropped them.
template <typename T>
QCoro::Task<void> driveComputation(std::shared_ptr<Computation<T>> run) {
    AsyncValue<T> result;
    try {
        result = AsyncValue<T>::data(co_await run->task);
    } catch (...) {
        result = AsyncValue<T>::error(messageOf(std::current_exception()));
    }
    if (run->element) {
        run->element->finish(run.get(), std::move(result));
    }
}

// ---- Controllers --------------------------------------------------------------------------------------------

template <typename C>
class ControllerElement final : public ValueElement<typename C::State> {
public:
    using S = typename C::State;
    using Factory = std::function<std::shared_ptr<C>(Ref&)>;
    ControllerElement(ProviderContainer& c, ProviderKey key, Lifetime lifetime, Factory factory)
        : ValueElement<S>(c, std::move(key), lifetime), m_factory(std::move(factory)) {}

    // A controller is shared and may outlive the element. Its callback captures this, so it must
    // be cleared before the element's memory goes.
    ~ControllerElement() override { detach(); }

    // The previous controller, already disposed by teardown(), is still in m_controller here, so
    // its last state can be compared with the new one. Listeners hear of a rebuild only if the
    // state differs, while watchers are marked in either case, because notify() bumps too.
    void build(Ref& ref) override {
        std::shared_ptr<C> next;
        try {
            next = m_factory(ref);
            if (!next) {
                throw std::logic_error("A controller provider made no controller.");
            }
        } catch (...) {
            m_error = std::current_exception();
            m_controller.reset();
            this->bump();
            return;
        }
        m_error = nullptr;
        std::shared_ptr<C> old = std::exchange(m_controller, next);
        // Connected only once the factory has succeeded: a controller that was never stored cannot
        // report to this element.
        next->m_onChange = [this](const S& previous, const S& current) { stateChanged(previous, current); };
        if (old && differs(old->state(), next->state())) {
            this->notify(old->state(), next->state());
        } else {
            this->bump();  // a new instance: watchers of .controller() must see it
        }
    }

    void teardown() override {
        if (m_controller && !m_controller->m_disposed) {
            // Detached before dispose(), so a state change made while the controller cleans up no
            // longer reaches listeners. The m_disposed flag set there also keeps a second
            // teardown() from disposing it again.
            detach();
            m_controller->dispose();
        }
    }

    void disposeValue() override { m_controller.reset(); }

    const S& value() const override { return controller()->state(); }

    const std::shared_ptr<C>& controller() const {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return m_controller;
    }

private:
    void detach() {
        if (m_controller) {
            m_controller->m_onChange = nullptr;
            m_controller->m_disposed = true;
        }
    }

    // Reached from setState(), often outside any container operation, hence the scope of its own.
    // Setting an equal state is not reported.
    void stateChanged(const S& previous, const S& current) {
        if (differs(previous, current)) {
            BatchScope batch(this->container());
            this->notify(previous, current);
        }
    }

    Factory m_factory;
    std::shared_ptr<C> m_controller;
    std::exception_ptr m_error;
};

// ---- Kinds --------------------------------------------------------------------------------------------------

template <typename T>
struct ValueKind {
    using Value = T;
    using Element = ProviderElement<T>;
    using Result = T;
    static Result fromValue(T v) { return v; }
};

// fromValue() wraps the value in a finished task, so an overridden asynchronous provider has its
// data right after the first build.
template <typename T>
struct FutureKind {
    using Value = AsyncValue<T>;
    using Element = FutureElement<T>;
    using Result = QCoro::Task<T>;
    static Result fromValue(T v) { return readyTask<T>(std::move(v)); }
};

// ControllerType is what makes controller() available on providers and members of this kind. There
// is no fromValue(), so overrideWithValue() does not compile here; use overrideWith() with a
// factory.
template <typename C>
struct ControllerKind {
    using Value = typename C::State;
    using Element = ControllerElement<C>;
    using Result = std::shared_ptr<C>;
    using ControllerType = C;
};

// Inherits ControllerType, so controller() works, and adds fromValue(), which makes a new
// StateController on each build.
template <typename T>
struct StateKind : ControllerKind<StateController<T>> {
    static std::shared_ptr<StateController<T>> fromValue(T v) {
        return std::make_shared<StateController<T>>(std::move(v));
    }
};

// read(p.controller()) gives the controller object; watching it rebuilds when the instance is replaced.
template <typename C>
class ControllerHandle {
public:
    using Value = std::shared_ptr<C>;
    using Element = ControllerElement<C>;
    explicit ControllerHandle(ProviderKey key) : m_key(std::move(key)) {}
    const ProviderKey& key() const { return m_key; }
    static Value get(const Element& e) { return e.controller(); }
    // A state change bumps the element's version too, but this edge still answers true, so
    // watchers of the controller object are rebuilt only for a new instance or an error. The weak
    // pointer does not keep an old controller alive, and unlike a raw address it cannot match a
    // new controller that was allocated in the same place.
    static std::function<bool()> watchEdge(const Element& e) {
        std::weak_ptr<C> seen = e.controller();
        const Element* element = &e;
        return [element, seen] {
            try {
                return element->controller() == seen.lock();
            } catch (...) {
                return false;
            }
        };
    }

private:
    ProviderKey m_key;
};

// What read/watch/listen need from a provider or family member.
template <typename Kind>
class Handle {
public:
    using Value = typename Kind::Value;
    using Element = typename Kind::Element;
    using Factory = std::function<typename Kind::Result(Ref&)>;

    static const Value& get(const Element& e) { return e.value(); }
    // An empty function means that any bump of the source counts as a change.
    static std::function<bool()> watchEdge(const Element&) { return {}; }

    // The lifetime is taken from key.base, so an overridden provider keeps the Lifetime it was
    // declared with. The factory is copied into each element, as one maker may serve several.
    static ElementMaker makerFor(Factory factory) {
        return [factory = std::move(factory)](ProviderContainer& c, const ProviderKey& key) {
            return std::make_unique<Element>(c, key, key.base->lifetime(), factory);
        };
    }
};

template <typename Kind>
class BasicProvider : public ProviderBase, public Handle<Kind> {
public:
    using typename Handle<Kind>::Factory;

    // The key holds this object's address. That stays right because ProviderBase forbids copying.
    template <typename F>
    requires std::is_invocable_r_v<typename Kind::Result, F&, Ref&>
    explicit BasicProvider(F factory, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(lifetime), m_factory(std::move(factory)), m_key(ProviderKey::of(this)) {
        checkFactory<F, Ref&>();
    }

    const ProviderKey& key() const { return m_key; }

    template <typename F>
    requires std::is_invocable_r_v<typename Kind::Result, F&, Ref&> Override overrideWith(F factory)
    const {
        checkFactory<F, Ref&>();
        return Override(m_key, false, this->makerFor(std::move(factory)));
    }
    template <typename V>
    Override overrideWithValue(V value) const {
        // The value is captured once and handed out again on each build, so a rebuild of an
        // overridden shared_ptr provider gives the same pointer and does not count as a change.
        return overrideWith([value](Ref&) { return Kind::fromValue(value); });
    }

    auto controller() const requires requires { typename Kind::ControllerType; }
    { return ControllerHandle<typename Kind::ControllerType>(m_key); }

    std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const ProviderKey& key) const override {
        return std::make_unique<typename Kind::Element>(c, key, lifetime(), m_factory);
    }

private:
    Factory m_factory;
    ProviderKey m_key;
};

// Lets ProviderFamilyLike recognise a family without knowing its template arguments, which selects
// the invalidate() overload for whole families.
struct FamilyTag {};

template <typename Kind, typename A>
class BasicFamily : public ProviderBase, public FamilyTag {
public:
    using Arg = A;
    using FamilyFactory = std::function<typename Kind::Result(Ref&, A)>;

    // A light handle made anew by each family(arg) call. Two handles with equal arguments have
    // equal keys and so reach the same element in a container. The key shares ownership of the
    // argument, so a copied key stays usable after the handle is gone.
    class Member : public Handle<Kind> {
    public:
        using typename Handle<Kind>::Factory;
        Member(const BasicFamily* family, A arg) : m_key(ProviderKey::of(family, std::move(arg))) {}
        const ProviderKey& key() const { return m_key; }
        // The cast is valid because m_key is built in the constructor from an argument of type A.
        const A& arg() const { return static_cast<const ArgHolder<A>&>(*m_key.arg).value; }

        template <typename F>
        requires std::is_invocable_r_v<typename Kind::Result, F&, Ref&> Override overrideWith(F factory)
        const {
            checkFactory<F, Ref&>();
            return Override(m_key, false, this->makerFor(std::move(factory)));
        }
        template <typename V>
        Override overrideWithValue(V value) const {
            return overrideWith([value](Ref&) { return Kind::fromValue(value); });
        }
        auto controller() const requires requires { typename Kind::ControllerType; }
        { return ControllerHandle<typename Kind::ControllerType>(m_key); }

    private:
        ProviderKey m_key;
    };

    template <typename F>
    requires std::is_invocable_r_v<typename Kind::Result, F&, Ref&, A>
    explicit BasicFamily(F factory, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(lifetime), m_factory(std::move(factory)) {
        checkFactory<F, Ref&, A>();
    }

    Member operator()(A arg) const { return Member(this, std::move(arg)); }

    // Replaces the factory of every member.
    template <typename F>
    requires std::is_invocable_r_v<typename Kind::Result, F&, Ref&, A> Override overrideWith(F factory)
    const {
        checkFactory<F, Ref&, A>();
        // The key here has no argument and serves only to name the family; the maker is later
        // called with the key of the member being created.
        return Override(ProviderKey::of(this), true, makerFor(std::move(factory)));
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const ProviderKey& key) const override {
        return makerFor(m_factory)(c, key);
    }

private:
    static ElementMaker makerFor(FamilyFactory factory) {
        return [factory = std::move(factory)](ProviderContainer& c, const ProviderKey& key) {
            // Needs a member key of this family: key.arg must be set and hold an A. The copy is
            // bound into the factory, so elements can be built from a plain Factory and each
            // rebuild sees the same argument.
            A arg = static_cast<const ArgHolder<A>&>(*key.arg).value;
            typename Handle<Kind>::Factory bound = [factory, arg](Ref& ref) { return factory(ref, arg); };
            return std::make_unique<typename Kind::Element>(c, key, key.base->lifetime(), std::move(bound));
        };
    }

    FamilyFactory m_factory;
};

}  // namespace detail

// A value computed by factory(Ref&) -> T.
template <typename T>
class Provider final : public detail::BasicProvider<detail::ValueKind<T>> {
public:
    using detail::BasicProvider<detail::ValueKind<T>>::BasicProvider;
};

// An asynchronous value: factory(Ref&) -> QCoro::Task<T>; readers see AsyncValue<T>.
template <typename T>
class FutureProvider final : public detail::BasicProvider<detail::FutureKind<T>> {
public:
    using detail::BasicProvider<detail::FutureKind<T>>::BasicProvider;
};

// Owns a controller made by factory(Ref&) -> std::shared_ptr<C> (C derives from Controller<S>); readers see S.
template <typename C>
class ControllerProvider final : public detail::BasicProvider<detail::ControllerKind<C>> {
public:
    using detail::BasicProvider<detail::ControllerKind<C>>::BasicProvider;
};

// A value that code sets: read(p.controller())->set(v). Made from an initial value or factory(Ref&) -> T.
template <typename T>
class StateProvider final : public detail::BasicProvider<detail::StateKind<T>> {
    using Base = detail::BasicProvider<detail::StateKind<T>>;

public:
    // Each build starts from initial again, so invalidating the provider discards what was set.
    // Example: with false as initial and true set later, a rebuild tells listeners (true, false).
    explicit StateProvider(T initial, Lifetime lifetime = Lifetime::KeepAlive)
        : Base([initial](Ref&) { return std::make_shared<StateController<T>>(initial); }, lifetime) {}
    // Calls the factory on each build to get the starting state; what it watches through ref
    // therefore resets the state when it changes. The wrapper is mutable so that factories with a
    // non-const call operator are accepted.
    template <typename F>
    requires std::is_invocable_r_v<T, F&, Ref&>
    explicit StateProvider(F initial, Lifetime lifetime = Lifetime::KeepAlive)
        : Base([initial = std::move(initial)](
                   Ref& ref) mutable { return std::make_shared<StateController<T>>(initial(ref)); },
               lifetime) {}
};

// Families: one instance per argument A (== and qHash or std::hash). family(arg) is used like a provider.
template <typename T, typename A>
class ProviderFamily final : public detail::BasicFamily<detail::ValueKind<T>, A> {
public:
    using detail::BasicFamily<detail::ValueKind<T>, A>::BasicFamily;
};

// Each argument has its own element, hence its own run, value, error and waiters.
template <typename T, typename A>
class FutureProviderFamily final : public detail::BasicFamily<detail::FutureKind<T>, A> {
public:
    using detail::BasicFamily<detail::FutureKind<T>, A>::BasicFamily;
};

template <typename C, typename A>
class ControllerProviderFamily final : public detail::BasicFamily<detail::ControllerKind<C>, A> {
public:
    using detail::BasicFamily<detail::ControllerKind<C>, A>::BasicFamily;
};

template <typename T, typename A>
class StateProviderFamily final : public detail::BasicFamily<detail::StateKind<T>, A> {
    using Base = detail::BasicFamily<detail::StateKind<T>, A>;

public:
    // Takes only a factory, so a starting value that is the same for all members needs a lambda
    // that ignores its argument.
    template <typename F>
    requires std::is_invocable_r_v<T, F&, Ref&, A>
    explicit StateProviderFamily(F initial, Lifetime lifetime = Lifetime::KeepAlive)
        : Base(
              [initial = std::move(initial)](Ref& ref, A arg) mutable {
                  // arg is this call's own copy, so moving it leaves the member's stored argument
                  // intact for the next rebuild.
                  return std::make_shared<StateController<T>>(initial(ref, std::move(arg)));
              },
              lifetime) {}
};

}  // namespace zorvi
