#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "core/auth/auth_session.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// What the session effect writes for a session: the outbox scope the sync engine drains, the parent's
// selected child and the owner of new outbox entries.
struct SessionEffectUpdate {
    std::optional<QString> scope;
    std::optional<qint64> selectedChild;
    std::optional<QString> outboxOwner;

    bool operator==(const SessionEffectUpdate&) const = default;
};

// The apply step of the session effect; nothing while the first restore is still running.
// selectedChild is the child selected now; studentId the signed-in student, when known.
std::optional<SessionEffectUpdate> sessionEffectUpdate(bool studentMode, const AsyncValue<AuthSession>& session,
                                                       std::optional<qint64> selectedChild,
                                                       std::optional<qint64> studentId = std::nullopt);

// Keeps the outbox scope, its owner and the parent's selected child in step with the session and the
// student mode. No value of its own; created by the root view and kept for the life of the container.
std::monostate makeSessionEffect(Ref& ref);
extern const Provider<std::monostate> sessionEffectProvider;

}  // namespace zorvi
