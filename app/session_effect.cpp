#include "session_effect.h"

#include "core/auth/auth_providers.h"
#include "core/format/json_fields.h"
#include "core/sync/sync_providers.h"
#include "shells/parent/data/selected_child_id_provider.h"
#include "shells/student/data/current_student_id_provider.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> childIdOf(const Json& child) {
    const Json* id = presentField(child, "id");
    if (!id || !id->is_number()) {
        return std::nullopt;
    }
    return truncatedJsonNumber(*id);
}

void applySessionEffect(Ref& ref) {
    if (!ref.mounted()) {
        return;
    }
    const std::optional<qint64> selected = ref.read(selectedChildIdProvider);
    const auto update = sessionEffectUpdate(ref.read(studentModeProvider), ref.read(authSessionProvider), selected,
                                            ref.read(currentStudentIdProvider));
    if (!update) {
        return;
    }
    // Each change of either asks for a flush: coming in, the owner goes first, so that the scope's first
    // flush drains the right person's rows; going out, the scope goes first, so that none starts.
    const auto setOwner = [&] {
        ref.read(outboxOwnerProvider.controller())->set(update->outboxOwner.value_or(QString()));
    };
    if (update->scope) {
        setOwner();
    }
    ref.read(currentShellScopeProvider.controller())->set(update->scope);
    if (!update->scope) {
        setOwner();
    }
    ref.read(selectedChildIdProvider.controller())->set(update->selectedChild);
}

}  // namespace

std::optional<SessionEffectUpdate> sessionEffectUpdate(bool studentMode, const AsyncValue<AuthSession>& session,
                                                       std::optional<qint64> selectedChild,
                                                       std::optional<qint64> studentId) {
    if (studentMode) {
        // Answers carry no credential (the server knows the attempt by its id), so they belong to the
        // scope: the next student signed in on this computer sends what an earlier one left queued.
        return SessionEffectUpdate{u"student"_s, std::nullopt,
                                   studentId ? std::optional(QString(kStudentOutboxOwner)) : std::nullopt};
    }
    if (session.hasValue() && !session.hasError()) {
        const AuthSession& s = session.value();
        if (s.token && !s.token->isEmpty()) {
            SessionEffectUpdate update;
            update.scope = s.shell;
            if (s.identityId) {
                update.outboxOwner = u"user:"_s + QString::number(*s.identityId);
            } else if (s.phone && !s.phone->isEmpty()) {
                update.outboxOwner = u"phone:"_s + *s.phone;
            }
            if (s.shell == u"parent"_s) {
                QList<qint64> ids;
                for (const Json& child : s.children) {
                    if (const auto id = childIdOf(child)) {
                        ids.append(*id);
                    }
                }
                if (!ids.isEmpty()) {
                    update.selectedChild = selectedChild && ids.contains(*selectedChild) ? selectedChild : ids.first();
                }
            }
            return update;
        }
    }
    if (!session.hasValue() && !session.hasError()) {
        return std::nullopt;  // the first restore is still running
    }
    return SessionEffectUpdate{};
}

std::monostate makeSessionEffect(Ref& ref) {
    Ref self = ref;
    const auto apply = [self]() mutable { applySessionEffect(self); };
    ref.listen(authSessionProvider, [apply](const AsyncValue<AuthSession>&) {
        auto run = apply;
        run();
    });
    ref.listen(studentModeProvider, [apply](const bool&) {
        auto run = apply;
        run();
    });
    ref.listen(currentStudentIdProvider, [apply](const std::optional<qint64>&) {
        auto run = apply;
        run();
    });
    // Deferred: never write state while the providers are being built.
    ref.post(apply);
    return {};
}

const Provider<std::monostate> sessionEffectProvider(&makeSessionEffect);

}  // namespace zorvi
