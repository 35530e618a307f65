/*
 * Connects the notification requests to the provider container. The two loaders wait for the
 * session to settle, ask the repository, and turn a failed result into an empty list or 0. The
 * mark-as-read actions send their call and then invalidate both loaders' providers, so that count
 * and list are fetched anew and not edited locally.
 */
#include "notification_providers.h"

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"

namespace zorvi {

namespace {

// Whether the settled session is a signed-in one. The providers wait for the session to settle, so a
// session that is being restored again (sign-in, sign-out, shell switch) sends nothing half-changed; a
// restore that failed counts as signed out.
QCoro::Task<bool> signedIn(Ref ref) {
    auto session = ref.watchFuture(authSessionProvider);
    try {
        const AuthSession settled = co_await std::move(session);
        // An empty token counts as signed out, like a missing one.
        co_return settled.token && !settled.token->isEmpty();
    } catch (const AsyncValueError&) {
        co_return false;
    }
}

}  // namespace

std::shared_ptr<NotificationRepository> makeNotificationRepository(Ref& ref) {
    return std::make_shared<NotificationRepository>(ref.watch(apiClientProvider));
}

QCoro::Task<QList<AppNotification>> loadNotifications(Ref& ref) {
    // Watched before the session check, so the dependency is registered on the signed-out path
    // too.
    const auto repository = ref.watch(notificationRepositoryProvider);
    if (!co_await signedIn(ref)) {
        co_return QList<AppNotification>();
    }
    ApiResult<QList<AppNotification>> result = co_await repository->fetchNotifications();
    // Only an error result becomes an empty list; a NotificationParseError thrown while the reply
    // is parsed passes through to the provider.
    if (!result.isSuccess()) {
        co_return QList<AppNotification>();
    }
    co_return std::move(result).data();
}

QCoro::Task<qint64> loadNotificationUnreadCount(Ref& ref) {
    const auto repository = ref.watch(notificationRepositoryProvider);
    if (!co_await signedIn(ref)) {
        co_return 0;
    }
    const ApiResult<qint64> result = co_await repository->fetchUnreadCount();
    co_return result.isSuccess() ? result.data() : 0;
}

QCoro::Task<bool> NotificationActions::markRead(qint64 id) {
    // Keeps this object alive while the request is suspended; without it, rereadAll could run on a
    // destroyed object.
    const auto self = shared_from_this();
    const auto repository = m_ref.read(notificationRepositoryProvider);
    const bool ok = co_await repository->markRead(id);
    self->rereadAll();
    co_return ok;
}

QCoro::Task<bool> NotificationActions::markAllRead() {
    const auto self = shared_from_this();
    const auto repository = m_ref.read(notificationRepositoryProvider);
    const bool ok = co_await repository->markAllRead();
    self->rereadAll();
    co_return ok;
}

void NotificationActions::rereadAll() {
    // The request may outlast the ref, so one that is no longer mounted is left alone.
    if (m_ref.mounted()) {
        m_ref.invalidate(notificationUnreadCountProvider);
        m_ref.invalidate(notificationsProvider);
    }
}

QCoro::Task<bool> markNotificationRead(ProviderContainer& container, qint64 id) {
    // The task starts at once and takes its own shared pointer, so it does not depend on the
    // temporary one returned by read.
    return container.read(notificationActionsProvider)->markRead(id);
}

QCoro::Task<bool> markAllNotificationsRead(ProviderContainer& container) {
    return container.read(notificationActionsProvider)->markAllRead();
}

const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider(&makeNotificationRepository);

const FutureProvider<QList<AppNotification>> notificationsProvider(&loadNotifications, Lifetime::AutoDispose);

const FutureProvider<qint64> notificationUnreadCountProvider(&loadNotificationUnreadCount);

// The object must be owned by a shared_ptr, because shared_from_this in the mark calls throws
// otherwise.
const Provider<std::shared_ptr<NotificationActions>> notificationActionsProvider([](Ref& ref) {
    return std::make_shared<NotificationActions>(ref);
});

}  // namespace zorvi
