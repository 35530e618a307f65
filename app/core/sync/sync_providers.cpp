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
    const std::optional<QString> scope = ref.watch(currentShellScopeProvider);
    const QString owner = ref.watch(outboxOwnerProvider);
    if (!scope) {
        co_return 0;
    }
    std::shared_ptr<OutboxRepository> repository = ref.watch(outboxRepositoryProvider);
    // Counted for the owner watched here, whichever listener of the owner ran first.
    repository->setOwnerKey(outboxOwnerKey(owner));
    auto count = which == Count::Pending ? repository->pendingCount(*scope) : repository->failedCount(*scope);
    co_return co_await count;
}

}  // namespace

std::optional<QString> outboxOwnerKey(const QString& owner) {
    return owner.isEmpty() ? std::nullopt : std::optional<QString>(owner);
}

std::shared_ptr<OutboxRepository> makeOutboxRepository(Ref& ref) {
    auto repository = std::make_shared<OutboxRepository>(ref.watch(appDatabaseProvider), ref.watch(apiClientProvider));
    repository->setOwnerKey(outboxOwnerKey(ref.read(outboxOwnerProvider)));
    std::weak_ptr<OutboxRepository> weak = repository;
    ref.listen(outboxOwnerProvider, [weak](const QString& owner) {
        if (auto alive = weak.lock()) {
            alive->setOwnerKey(outboxOwnerKey(owner));
        }
    });
    return repository;
}

QCoro::Task<int> countPendingOutboxRows(Ref& ref) {
    return countRows(ref, Count::Pending);
}

QCoro::Task<int> countFailedOutboxRows(Ref& ref) {
    return countRows(ref, Count::Failed);
}

std::shared_ptr<SyncEngine> makeSyncEngine(Ref& ref) {
    const std::shared_ptr<OutboxRepository> repository = ref.read(outboxRepositoryProvider);
    auto engine = std::make_shared<SyncEngine>(repository, ref.read(reachabilityProvider), ref.read(clockProvider));
    const std::function<void()> refreshCounts = countRefresher(ref);
    engine->setDrainedCallback(refreshCounts);

    std::weak_ptr<SyncEngine> weak = engine;
    ref.listen(
        currentShellScopeProvider,
        [weak, refreshCounts](const std::optional<QString>& scope) {
            if (auto alive = weak.lock()) {
                alive->setShellScope(scope);
            }
            refreshCounts();
        },
        true);
    // The engine keeps its repository across rebuilds of the provider, so it is told the owner here too.
    // A pass running for the previous owner ends before its next row; the flush asked for here drains the
    // new owner's rows.
    ref.listen(outboxOwnerProvider, [weak, repository, refreshCounts](const QString& owner) {
        repository->setOwnerKey(outboxOwnerKey(owner));
        if (auto alive = weak.lock()) {
            alive->requestFlush();
        }
        refreshCounts();
    });
    ref.onDispose([weak] {
        if (auto alive = weak.lock()) {
            alive->dispose();
        }
    });
    return engine;
}

}  // namespace zorvi
