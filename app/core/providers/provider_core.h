#pragma once

// The untyped machinery of the provider container. Code outside core/providers uses provider_container.h.

#include "core/providers/async_value.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace zorvi {

class ProviderContainer;
class Ref;

// KeepAlive: the value lives as long as the container. AutoDispose: it is disposed on the event-loop turn after
// its last listener or watcher went away, unless its factory called ref.keepAlive().
enum class Lifetime { KeepAlive, AutoDispose };

// A Ref was used after its provider was rebuilt or disposed (typically by a task that was still running then),
// or the container is being destroyed.
class ProviderDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

class ElementBase;
class ProviderBase;

template <typename T>
bool differs(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return !(a == b);
    } else {
        return true;
    }
}

struct ArgBase {
    virtual ~ArgBase() = default;
    // Only called for two arguments of the same family, hence of the same type.
    virtual bool equals(const ArgBase& other) const = 0;
};

template <typename A>
struct ArgHolder final : ArgBase {
    explicit ArgHolder(A v) : value(std::move(v)) {}
    bool equals(const ArgBase& other) const override { return value == static_cast<const ArgHolder&>(other).value; }
    A value;
};

template <typename A>
size_t hashArg(const A& a) {
    using ::qHash;
    if constexpr (requires {
                      { qHash(a) } -> std::convertible_to<size_t>;
                  }) {
        return qHash(a);
    } else {
        return std::hash<A>{}(a);
    }
}

// Identity of a provider in a container: the provider object, plus the argument for a family member.
struct ProviderKey {
    const ProviderBase* base = nullptr;
    std::shared_ptr<const ArgBase> arg;
    size_t hash = 0;

    static ProviderKey of(const ProviderBase* base) { return {base, nullptr, qHash(quintptr(base))}; }
    template <typename A>
    static ProviderKey of(const ProviderBase* base, A arg) {
        const size_t h = qHashMulti(0, quintptr(base), hashArg(arg));
        return {base, std::make_shared<const ArgHolder<A>>(std::move(arg)), h};
    }

    bool operator==(const ProviderKey& o) const {
        return base == o.base && hash == o.hash && (arg == o.arg || (arg && o.arg && arg->equals(*o.arg)));
    }
};

struct ProviderKeyHash {
    size_t operator()(const ProviderKey& k) const noexcept { return k.hash; }
};

using ElementMaker = std::function<std::unique_ptr<ElementBase>(ProviderContainer&, const ProviderKey&)>;

// A provider or a family: a global constant whose address is its identity.
class ProviderBase {
public:
    explicit ProviderBase(Lifetime lifetime) : m_lifetime(lifetime) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    Lifetime lifetime() const { return m_lifetime; }
    // Makes the element of `key` (this provider, or one member of this family).
    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container, const ProviderKey& key) const = 0;

private:
    Lifetime m_lifetime;
};

// What a Ref points at; the element is cleared when its build is superseded or disposed.
struct RefState {
    ElementBase* element = nullptr;
};

struct ListenerBase {
    virtual ~ListenerBase() = default;
    ElementBase* element = nullptr;
    bool active = true;
};

template <typename T>
struct Listener final : ListenerBase {
    std::function<void(const T&, const T&)> onChange;
};

}  // namespace detail

// Keeps a listener registered; cancels it when destroyed. Safe to outlive the container.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<detail::ListenerBase> entry) : m_entry(std::move(entry)) {}
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    void cancel();
    bool isActive() const { return m_entry && m_entry->active && m_entry->element; }

private:
    std::shared_ptr<detail::ListenerBase> m_entry;
};

// Replaces a provider (or one family member, or a whole family) in one container; for tests.
class Override {
public:
    Override(detail::ProviderKey key, bool wholeFamily, detail::ElementMaker make)
        : m_key(std::move(key)), m_wholeFamily(wholeFamily), m_make(std::move(make)) {}

private:
    friend class ProviderContainer;
    detail::ProviderKey m_key;
    bool m_wholeFamily;
    detail::ElementMaker m_make;
};

namespace detail {

struct Dependency {
    ElementBase* source = nullptr;
    quint64 seenVersion = 0;
    // Empty: any change of the source counts. Otherwise true while the watched part is the same.
    std::function<bool()> unchanged;
};

// The live instance of one provider (or family member) inside one container.
class ElementBase {
public:
    enum class State { Clean, Check, Dirty };

    ElementBase(ProviderContainer& container, ProviderKey key, Lifetime lifetime)
        : m_container(&container), m_key(std::move(key)), m_lifetime(lifetime) {}
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    ProviderContainer& container() const { return *m_container; }
    bool isActive() const { return !m_listeners.empty() || m_waiterCount > 0; }
    bool inUse() const { return isActive() || !m_dependents.empty(); }

    // Computes the value with a fresh Ref; user exceptions are kept as the element's error.
    virtual void build(Ref& ref) = 0;
    // The current build ends (before a rebuild and on disposal).
    virtual void teardown() {}
    // The element goes away for good.
    virtual void disposeValue() {}

    // The value changed: newer version, dependents marked.
    void bump();
    // Runs fn once the current container operation is over (never in the middle of a build).
    void defer(std::function<void()> fn);
    // Like defer, but also runs when the container is being destroyed (to resume waiting coroutines).
    void deferResume(std::function<void()> fn);
    void noteMaybeUnused();

    ProviderContainer* m_container;
    ProviderKey m_key;
    Lifetime m_lifetime;
    quint64 m_seq = 0;
    quint64 m_version = 0;
    State m_state = State::Dirty;
    bool m_building = false;
    bool m_invalidated = false;
    bool m_dependencyChanged = false;
    bool m_reloading = false;  // the running build was caused by a change of a watched provider
    bool m_keepAlive = false;
    bool m_disposed = false;
    bool m_inFlushQueue = false;
    bool m_inDisposeQueue = false;
    int m_waiterCount = 0;
    std::shared_ptr<RefState> m_ref;
    std::vector<Dependency> m_deps;
    std::vector<ElementBase*> m_dependents;  // one entry per edge
    std::vector<std::shared_ptr<ListenerBase>> m_listeners;
    std::vector<Subscription> m_ownSubscriptions;
    std::vector<std::function<void()>> m_onDispose;
};

// Groups container work; listener calls queued inside run when the outermost scope ends.
class BatchScope {
public:
    explicit BatchScope(ProviderContainer& container);
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    ProviderContainer& m_container;
};

// A typed element whose value readers see.
template <typename T>
class ValueElement : public ElementBase {
public:
    using Value = T;
    using ElementBase::ElementBase;

    // The current value; rethrows the error of a failed synchronous factory.
    virtual const T& value() const = 0;

protected:
    // The value changed from previous to next: listeners are told after the current operation.
    void notify(const T& previous, const T& next) {
        if (!m_listeners.empty()) {
            auto values = std::make_shared<const std::pair<T, T>>(previous, next);
            for (const auto& entry : m_listeners) {
                auto listener = std::static_pointer_cast<Listener<T>>(entry);
                defer([listener, values] {
                    if (listener->active) {
                        listener->onChange(values->first, values->second);
                    }
                });
            }
        }
        bump();
    }
};

}  // namespace detail

// Handed to every factory. A cheap handle: copies may be kept (e.g. by callbacks and running tasks); once the
// build it belongs to is superseded or disposed, mounted() is false and every other call throws
// ProviderDisposedError, so a stale task can never touch freed state.
class Ref {
public:
    explicit Ref(std::shared_ptr<detail::RefState> state) : m_state(std::move(state)) {}

    bool mounted() const { return m_state && m_state->element; }

    // The value of p; this provider is rebuilt when it changes.
    template <typename P>
    typename P::Value watch(const P& p);
    // Only the part that selector picks is watched: this provider is rebuilt when that part changes.
    template <typename P, typename F>
    auto watch(const P& p, F selector);
    // The value of p without depending on it.
    template <typename P>
    typename P::Value read(const P& p);
    // For an asynchronous p: its value once settled (throws AsyncValueError with its message when it fails);
    // this provider is rebuilt when p settles with a different result. Call before the first co_await.
    template <typename P>
    auto watchFuture(const P& p);
    template <typename P>
    auto readFuture(const P& p);
    // Calls onChange(previous, next) (or onChange(next)) on every real change of p while this build lives.
    template <typename P, typename F>
    void listen(const P& p, F onChange, bool fireImmediately = false);
    template <typename P>
    void invalidate(const P& p);
    void invalidateSelf();
    // Runs when this build ends: before the provider is rebuilt, or when it is disposed. Last registered, first run.
    void onDispose(std::function<void()> fn);
    // An auto-dispose provider stays after its last listener went (until it is rebuilt).
    void keepAlive();
    // Runs fn on the next event-loop turn, unless this build has ended by then.
    void post(std::function<void()> fn);

private:
    detail::ElementBase& element() const;
    std::shared_ptr<detail::RefState> m_state;
};

}  // namespace zorvi
