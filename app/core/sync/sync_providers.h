#pragma once

// The outbox in the provider container: the repository, the sync engine, the scope and owner it
// follows, and the counts the screens show.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

class OutboxRepository;
class SyncEngine;

// The workspace whose outbox is drained ("staff", "parent", "proprietor", "student"); none while nobody
// is signed in. Written only by the root view's session effect.
extern const StateProvider<std::optional<QString>> currentShellScopeProvider;

// Who owns the outbox rows queued now: "user:<identity id>", "phone:<phone>", or kStudentOutboxOwner
// while a student is signed in; empty while nobody is signed in. Written by the root view's session
// effect. Writes are queued for this owner (none can be queued while it is empty); the engine drains and
// the counts count only its rows (and rows queued before rows had owners).
extern const StateProvider<QString> outboxOwnerProvider;

// The owner of the student scope's rows: the scope, not one student (see OutboxRepository).
inline constexpr QLatin1StringView kStudentOutboxOwner{"student"};

// Built from the database, the HTTP client and the clock, rebuilt when the database or the client changes.
std::shared_ptr<OutboxRepository> makeOutboxRepository(Ref& ref);
extern const Provider<std::shared_ptr<OutboxRepository>> outboxRepositoryProvider;

// Rows of the current scope and owner that are "pending" / "failed"; 0 without a scope.
QCoro::Task<int> countPendingOutboxRows(Ref& ref);
QCoro::Task<int> countFailedOutboxRows(Ref& ref);
extern const FutureProvider<int> pendingCountProvider;
extern const FutureProvider<int> failedCountProvider;

// The engine, for the life of the container. It keeps the repository it was made with (later rebuilds
// of outboxRepositoryProvider are not followed), follows the scope from the first value on and the owner,
// and re-reads both counts after every flush and every change of scope or owner. Disposing the provider
// disposes the engine.
std::shared_ptr<SyncEngine> makeSyncEngine(Ref& ref);
extern const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider;

}  // namespace zorvi
