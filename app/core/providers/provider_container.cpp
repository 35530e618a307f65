/*
 * Keeps a graph of cached provider elements up to date by pushing staleness and pulling values. A
 * new value bumps its element's version, which marks affected direct dependents Dirty and those
 * further down only Check; ensureFresh then rebuilds just what really needs it. Stale elements in
 * active use are refreshed by a zero-delay event-loop turn, which afterwards disposes of unused
 * auto-dispose ones. Deferred calls wait until the outermost BatchScope closes. The graph links
 * are raw pointers, so an element must leave both queues and its neighbours' lists before it is
 * freed.
 */
#include "core/providers/provider_container.h"

#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace zorvi {

namespace {

// Callbacks are user code; one that throws must not leave the container half updated.
void runGuarded(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("provider %s threw: %s", what, e.what());
    } catch (...) {
        qWarning("provider %s threw", what);
    }
}

// Removes a single occurrence, because m_dependents holds an element once per dependency and
// endBuild takes these off one at a time.
void eraseOne(std::vector<detail::ElementBase*>& v, detail::ElementBase* e) {
    auto it = std::find(v.begin(), v.end(), e);
    if (it != v.end()) {
        v.erase(it);
    }
}

// Takes a copy, so callers walk a snapshot. The sort is by address, so the resulting order carries
// no meaning.
std::vector<detail::ElementBase*> uniqueOf(std::vector<detail::ElementBase*> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

namespace detail {

void ElementBase::bump() {
    ++m_version;
    m_container->sourceChanged(*this);
}

void ElementBase::defer(std::function<void()> fn) {
    m_container->defer(std::move(fn));
}

void ElementBase::deferResume(std::function<void()> fn) {
    m_container->deferResume(std::move(fn));
}

void ElementBase::noteMaybeUnused() {
    m_container->noteMaybeUnused(*this);
}

// Scopes nest: with two open, closing the inner one takes the depth from 2 to 1 and runs nothing;
// closing the outer one reaches 0 and drains.
BatchScope::BatchScope(ProviderContainer& container) : m_container(container) {
    ++m_container.m_depth;
}

BatchScope::~BatchScope() {
    if (--m_container.m_depth == 0) {
        m_container.drain();
    }
}

// QCoro tasks start eagerly, so they overlap although they are awaited in list order. The vector
// is taken by value so that the coroutine frame owns the tasks while suspended.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks) {
    for (auto& task : tasks) {
        co_await task;
    }
}

}  // namespace detail

// ---- Subscription -------------------------------------------------------------------------------------------

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

Subscription::~Subscription() {
    cancel();
}

void Subscription::cancel() {
    if (!m_entry) {
        return;
    }
    // Emptying m_entry first makes a repeated cancel() a no-op, and the local pointer keeps the
    // entry alive while removeListener drops the one in the element's list.
    auto entry = std::move(m_entry);
    if (entry->element) {
        entry->element->container().removeListener(*entry);
    }
    entry->active = false;
}

// ---- Ref ----------------------------------------------------------------------------------------------------

detail::ElementBase& Ref::element() const {
    if (!mounted()) {
        throw ProviderDisposedError("This provider was rebuilt or disposed; its Ref can no longer be used.");
    }
    return *m_state->element;
}

void Ref::invalidateSelf() {
    auto& self = element();
    detail::BatchScope batch(self.container());
    // False records an invalidation rather than a dependency change, so the flag that sets
    // m_reloading is left alone.
    self.container().markDirty(self, false);
}

void Ref::onDispose(std::function<void()> fn) {
    element().m_onDispose.push_back(std::move(fn));
}

// Holds for the current build only: endBuild clears the flag, so a provider has to ask again each
// time it is built.
void Ref::keepAlive() {
    element().m_keepAlive = true;
}

void Ref::post(std::function<void()> fn) {
    auto& self = element();
    // The lambda holds the RefState of this build, not the element. A rebuild or disposal before
    // the event loop gets here nulls state->element, and the call is dropped.
    QTimer::singleShot(0, self.container().m_timerContext.get(), [state = m_state, fn = std::move(fn)] {
        if (state->element) {
            runGuarded(fn, "posted call");
        }
    });
}

// ---- ProviderContainer --------------------------------------------------------------------------------------

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : m_timerContext(std::make_unique<QObject>()) {
    for (auto& o : overrides) {
        if (o.m_wholeFamily) {
            m_familyOverrides[o.m_key.base] = std::move(o.m_make);
        } else {
            m_overrides[o.m_key] = std::move(o.m_make);
        }
    }
}

ProviderContainer::~ProviderContainer() {
    // Set before anything is torn down: from here on elementFor refuses to create elements, defer
    // drops its calls, no turn is scheduled and deferResume collects into m_finalResumes.
    m_destroying = true;
    std::vector<detail::ElementBase*> all;
    all.reserve(m_elements.size());
    for (const auto& [key, e] : m_elements) {
        all.push_back(e.get());
    }
    // Newest first, so that watchers normally go before what they watch. The pointers are copied
    // out because disposeElement erases from m_elements.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->m_seq > b->m_seq; });
    for (auto* e : all) {
        disposeElement(*e);
    }
    m_deferred.clear();
    // Coroutines still waiting for a value learn that it will not come.
    auto resumes = std::move(m_finalResumes);
    for (const auto& fn : resumes) {
        runGuarded(fn, "waiter");
    }
    // Destroying the context object cancels the zero-delay timers still pending on it, whose
    // lambdas may use this container.
    m_timerContext.reset();
}

detail::ElementBase* ProviderContainer::find(const detail::ProviderKey& key) const {
    auto it = m_elements.find(key);
    return it == m_elements.end() ? nullptr : it->second.get();
}

detail::ElementBase& ProviderContainer::elementFor(const detail::ProviderKey& key) {
    if (auto* e = find(key)) {
        return *e;
    }
    if (m_destroying) {
        throw ProviderDisposedError("The provider container is being destroyed.");
    }
    std::unique_ptr<detail::ElementBase> created;
    // An override for the exact key wins over one for the whole family, which applies only to keys
    // with an argument; otherwise the provider creates its own element.
    if (auto it = m_overrides.find(key); it != m_overrides.end()) {
        created = it->second(*this, key);
    } else if (auto fit = m_familyOverrides.find(key.base); key.arg && fit != m_familyOverrides.end()) {
        created = fit->second(*this, key);
    } else {
        created = key.base->createElement(*this, key);
    }
    auto* e = created.get();
    m_elements.emplace(key, std::move(created));
    return *e;
}

void ProviderContainer::ensureFresh(detail::ElementBase& e) {
    // Reaching an element whose build is still on the stack means the dependencies form a cycle.
    if (e.m_building) {
        throw std::logic_error("A provider depends on itself.");
    }
    if (e.m_disposed || e.m_state == State::Clean) {
        return;
    }
    // Check means that something upstream may have changed. Sources are refreshed in the order
    // they were recorded, and the loop stops at the first that makes this element Dirty. If none
    // does, it becomes Clean without a rebuild.
    if (e.m_state == State::Check) {
        for (size_t i = 0; i < e.m_deps.size() && e.m_state == State::Check; ++i) {
            detail::ElementBase* source = e.m_deps[i].source;
            ensureFresh(*source);
            if (e.m_state != State::Check) {
                break;  // the source changed and marked this one
            }
            auto& dep = e.m_deps[i];
            // If version 3 was seen and the source is now at 4, a dependency whose unchanged()
            // returns true just records 4; any other makes the element Dirty.
            if (source->m_version != dep.seenVersion) {
                if (dep.unchanged && dep.unchanged()) {
                    dep.seenVersion = source->m_version;
                } else {
                    e.m_state = State::Dirty;
                    e.m_dependencyChanged = true;
                }
            }
        }
        if (e.m_state == State::Check) {
            e.m_state = State::Clean;
            return;
        }
    }
    rebuild(e);
}

void ProviderContainer::rebuild(detail::ElementBase& e) {
    detail::BatchScope batch(*this);
    endBuild(e);
    e.m_state = State::Clean;  // before building: a change during the build marks it stale again
    e.m_reloading = e.m_dependencyChanged;
    e.m_dependencyChanged = false;
    e.m_invalidated = false;
    auto state = std::make_shared<detail::RefState>();
    state->element = &e;
    e.m_ref = state;
    Ref ref(state);
    e.m_building = true;
    try {
        e.build(ref);
    } catch (...) {
        e.m_building = false;
        // Zero means never built. A failed first build gets a number too, so the element still has
        // its place in the oldest-first and newest-first orders.
        if (e.m_seq == 0) {
            e.m_seq = ++m_nextSeq;
        }
        throw;
    }
    e.m_building = false;
    if (e.m_seq == 0) {
        // Creation order is when the first value exists, i.e. after everything it watched during its build.
        e.m_seq = ++m_nextSeq;
    }
    if (e.m_state != State::Clean) {
        noteActive(e);
    }
    noteMaybeUnused(e);
}

void ProviderContainer::endBuild(detail::ElementBase& e) {
    // Detaching the old RefState comes first, so a Ref kept from the previous build throws or
    // drops its posted calls from here on, even inside the callbacks below.
    if (e.m_ref) {
        e.m_ref->element = nullptr;
        e.m_ref.reset();
    }
    auto callbacks = std::move(e.m_onDispose);
    e.m_onDispose.clear();
    // Reverse order of registration, as with destructors, so later setup is undone before what it
    // may rest on.
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        runGuarded(*it, "onDispose callback");
    }
    auto subscriptions = std::move(e.m_ownSubscriptions);
    e.m_ownSubscriptions.clear();
    subscriptions.clear();
    auto deps = std::move(e.m_deps);
    e.m_deps.clear();
    for (const auto& dep : deps) {
        eraseOne(dep.source->m_dependents, &e);
        // The source may be queued here although the coming build watches it again; runTurn checks
        // its use once more before disposing.
        noteMaybeUnused(*dep.source);
    }
    e.m_keepAlive = false;
    runGuarded([&e] { e.teardown(); }, "dispose hook");
}

// The reason is recorded even when the element is already Dirty, so a dependency change that
// follows an invalidation still counts as a reload at the next rebuild.
void ProviderContainer::markDirty(detail::ElementBase& e, bool dependencyChanged) {
    if (dependencyChanged) {
        e.m_dependencyChanged = true;
    } else {
        e.m_invalidated = true;
    }
    if (e.m_state == State::Dirty) {
        return;
    }
    e.m_state = State::Dirty;
    noteActive(e);
    propagateCheck(e);
}

void ProviderContainer::propagateCheck(detail::ElementBase& e) {
    for (auto* d : uniqueOf(e.m_dependents)) {
        // With A watched by B and B by C, a Dirty A puts B and C in Check. Elements already stale
        // are skipped, which also keeps a shared dependent from being walked twice.
        if (d->m_state == State::Clean) {
            d->m_state = State::Check;
            noteActive(*d);
            propagateCheck(*d);
        }
    }
}

void ProviderContainer::noteActive(detail::ElementBase& e) {
    // The flag keeps an element in the queue at most once, which runTurn and disposeElement rely
    // on when they remove a single entry.
    if (e.isActive() && !e.m_inFlushQueue && !e.m_disposed) {
        e.m_inFlushQueue = true;
        m_flushQueue.push_back(&e);
        scheduleTurn();
    }
}

void ProviderContainer::noteMaybeUnused(detail::ElementBase& e) {
    if (e.m_lifetime == Lifetime::AutoDispose && !e.m_disposed && !e.m_inDisposeQueue && !e.inUse()) {
        e.m_inDisposeQueue = true;
        m_disposeQueue.push_back(&e);
        scheduleTurn();
    }
}

void ProviderContainer::sourceChanged(detail::ElementBase& source) {
    for (auto* d : uniqueOf(source.m_dependents)) {
        if (d->m_state == State::Dirty) {
            continue;
        }
        bool changed = false;
        for (auto& dep : d->m_deps) {
            if (dep.source != &source) {
                continue;
            }
            // A dependent may hold several dependencies on one source. Those with an unchanged()
            // that returns true just take the new version; one that is affected is enough to mark
            // the dependent.
            if (dep.unchanged && dep.unchanged()) {
                dep.seenVersion = source.m_version;
            } else {
                changed = true;
                break;
            }
        }
        if (changed) {
            markDirty(*d, true);
        }
    }
}

void ProviderContainer::addDependency(detail::ElementBase& dependent, detail::ElementBase& source,
                                      std::function<bool()> unchanged) {
    if (&dependent == &source) {
        throw std::logic_error("A provider depends on itself.");
    }
    // Plain dependencies on the same source are merged into one. Those with an unchanged() are
    // each kept, since they may test different things, and each adds its own entry to
    // m_dependents.
    if (!unchanged) {
        for (auto& dep : dependent.m_deps) {
            if (dep.source == &source && !dep.unchanged) {
                dep.seenVersion = source.m_version;
                return;
            }
        }
    }
    dependent.m_deps.push_back({&source, source.m_version, std::move(unchanged)});
    source.m_dependents.push_back(&dependent);
}

// The caller must hold its own pointer to the entry, since the erase below releases the one in the
// list.
void ProviderContainer::removeListener(detail::ListenerBase& entry) {
    auto* e = entry.element;
    entry.element = nullptr;
    entry.active = false;
    if (!e) {
        return;
    }
    auto& list = e->m_listeners;
    list.erase(std::remove_if(list.begin(), list.end(), [&entry](const auto& l) { return l.get() == &entry; }),
               list.end());
    noteMaybeUnused(*e);
}

void ProviderContainer::disposeElement(detail::ElementBase& e) {
    detail::BatchScope batch(*this);
    e.m_disposed = true;
    endBuild(e);
    runGuarded([&e] { e.disposeValue(); }, "dispose hook");
    for (const auto& l : e.m_listeners) {
        l->element = nullptr;
        l->active = false;
    }
    e.m_listeners.clear();
    // Watchers left only while the container is destroyed out of dependency order.
    for (auto* d : uniqueOf(e.m_dependents)) {
        auto& deps = d->m_deps;
        deps.erase(std::remove_if(deps.begin(), deps.end(), [&e](const auto& dep) { return dep.source == &e; }),
                   deps.end());
        if (!m_destroying) {
            markDirty(*d, true);
        }
    }
    e.m_dependents.clear();
    eraseOne(m_flushQueue, &e);
    eraseOne(m_disposeQueue, &e);
    // A copy, because erasing destroys the element and a reference to its m_key would dangle.
    // Nothing may touch e after the erase.
    const detail::ProviderKey key = e.m_key;
    m_elements.erase(key);
}

void ProviderContainer::defer(std::function<void()> fn) {
    if (!m_destroying) {
        m_deferred.push_back(std::move(fn));
    }
}

void ProviderContainer::deferResume(std::function<void()> fn) {
    if (m_destroying) {
        m_finalResumes.push_back(std::move(fn));
    } else {
        m_deferred.push_back(std::move(fn));
    }
}

void ProviderContainer::drain() {
    if (m_draining) {
        return;
    }
    m_draining = true;
    // Calls may queue further calls, so the loop goes by index and moves each one out before
    // running it; growth of the vector would invalidate a reference. A nested drain returns at
    // once and leaves its calls to this loop.
    for (size_t i = 0; i < m_deferred.size(); ++i) {
        auto fn = std::move(m_deferred[i]);
        runGuarded(fn, "listener");
    }
    m_deferred.clear();
    m_draining = false;
}

void ProviderContainer::scheduleTurn() {
    if (m_turnScheduled || m_destroying) {
        return;
    }
    m_turnScheduled = true;
    QTimer::singleShot(0, m_timerContext.get(), [this] { runTurn(); });
}

void ProviderContainer::deferRebuildsPastDeletions() {
    // A turn scheduled from now on is posted after those deletions anyway.
    m_turnDeferred = m_turnScheduled;
}

void ProviderContainer::runTurn() {
    // Cleared first, so that work noted during this turn can schedule another.
    m_turnScheduled = false;
    if (m_turnDeferred) {
        // Posted again, behind the deletions asked for since it was first posted.
        m_turnDeferred = false;
        scheduleTurn();
        return;
    }
    detail::BatchScope batch(*this);
    // Stale providers that someone listens to are rebuilt, oldest first (pulling rebuilds each one once). One that
    // goes stale again during this turn (e.g. it invalidates itself) waits for the next turn.
    std::vector<detail::ElementBase*> done;
    while (!m_flushQueue.empty()) {
        // The oldest is searched for anew each time, because a rebuild can add to the queue or
        // dispose of entries in it.
        auto it = std::min_element(m_flushQueue.begin(), m_flushQueue.end(),
                                   [](auto* a, auto* b) { return a->m_seq < b->m_seq; });
        auto* e = *it;
        if (std::find(done.begin(), done.end(), e) != done.end()) {
            scheduleTurn();
            break;
        }
        m_flushQueue.erase(it);
        e->m_inFlushQueue = false;
        done.push_back(e);
        if (e->isActive()) {
            runGuarded([this, e] { ensureFresh(*e); }, "rebuild");
        }
    }
    // Disposing an element can queue its sources, so a chain goes in one turn: when A alone
    // watches B, removing A queues B and the loop then takes B.
    while (!m_disposeQueue.empty()) {
        auto* e = m_disposeQueue.back();
        m_disposeQueue.pop_back();
        e->m_inDisposeQueue = false;
        if (!e->inUse() && !e->m_keepAlive) {
            disposeElement(*e);
        }
    }
}

}  // namespace zorvi
