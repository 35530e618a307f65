/*
 * Wires the outbox, its sync engine and its two row counts into the provider container. A new
 * scope or owner reaches the engine through listeners set up in makeSyncEngine(), and the same
 * listeners invalidate the counts, which then query the repository again. The engine's drained
 * callback takes that second route too, so numbers on screen follow both session changes and
 * finished sends.
 */
#include "core/sync/sync_providers.h"

#include "core/auth/auth_providers.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"

namespace zorvi {

namespace {

// Re-reads both counts; does nothing once the provider that made it is gone.
std::function<void()> countRefresher(Ref& ref) {
    // The closure is kept by the engine and by both listeners and runs after this call has
    // returned, so it holds its own Ref instead of the reference parameter.
    Ref self = ref;
    return [self]() mutable {
        if (self.mounted()) {
            self.invalidate(pendingCountProvider);
            self.invalidate(failedCountProvider);
        }
    };
}

enum class Count { Pending, Failed };

QCoro::Task<int> countRows(Ref& ref, Count which) {
    // Both values are watched before the early return, so a count that ended at 0 for want of a
    // scope still depends on them and is computed again once one is set.
    const std::optional<QString> scope = ref.watch(currentShellScopeProvider);
    const QString owner = ref.watch(outboxOwnerProvider);
    if (!scope) {
        co_return 0;
    }
    std::shared_ptr<OutboxRepository> repository = ref.watch(outboxRepositoryProvider);
    // The local shared_ptr lives in the coroutine frame, so the repository outlasts the query even
    // if its provider is rebuilt meanwhile.
    auto count =
        which == Count::Pending ? repository->pendingCount(*scope, owner) : repository->failedCount(*scope, owner);
    co_return co_await count;
}

}  // namespace

std::shared_ptr<OutboxRepository> makeOutboxRepository(Ref& ref) {
    return std::make_shared<OutboxRepository>(ref.watch(appDatabaseProvider), ref.watch(apiClientProvider),
                                              ref.read(clockProvider));
}

QCoro::Task<int> countPendingOutboxRows(Ref& ref) {
    return countRows(ref, Count::Pending);
}

QCoro::Task<int> countFailedOutboxRows(Ref& ref) {
    return countRows(ref, Count::Failed);
}

std::shared_ptr<SyncEngine> makeSyncEngine(Ref& ref) {
    // read() adds no dependency, whereas watch() would have this function run again, and make a
    // second engine, when the repository is rebuilt.
    const std::shared_ptr<OutboxRepository> repository = ref.read(outboxRepositoryProvider);
    auto engine = std::make_shared<SyncEngine>(repository, ref.read(reachabilityProvider), ref.read(clockProvider));
    const std::function<void()> refreshCounts = countRefresher(ref);
    engine->setDrainedCallback(refreshCounts);

    // The callbacks hold the engine weakly, so a listener that is still registered does not keep
    // it alive.
    std::weak_ptr<SyncEngine> weak = engine;
    // The owner first, so that the first scope is drained for the right person. A pass running for
    // the previous owner ends before its next row; the engine then drains the new owner's rows.
    ref.listen(
        outboxOwnerProvider,
        [weak, refreshCounts](const QString& owner) {
            if (auto alive = weak.lock()) {
                alive->setOwner(owner);
            }
            refreshCounts();
        },
        true);
    ref.listen(
        currentShellScopeProvider,
        [weak, refreshCounts](const std::optional<QString>& scope) {
            if (auto alive = weak.lock()) {
                alive->setShellScope(scope);
            }
            refreshCounts();
        },
        true);
    ref.onDispose([weak] {
        if (auto alive = weak.lock()) {
            alive->dispose();
        }
    });
    return engine;
}

const StateProvider<std::optional<QString>> currentShellScopeProvider(std::optional<QString>{});

const StateProvider<QString> outboxOwnerProvider(QString{});

const Provider<std::shared_ptr<OutboxRepository>> outboxRepositoryProvider(&makeOutboxRepository);

const FutureProvider<int> pendingCountProvider(&countPendingOutboxRows);

const FutureProvider<int> failedCountProvider(&countFailedOutboxRows);

const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider(&makeSyncEngine);

}  // namespace zorvi
